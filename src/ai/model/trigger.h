#pragma once
// A custom trigger that actions can set off by identifier, with the
// arguments it carries.
#include <string>
#include <vector>

#include "ai/model/value.h"

namespace Flintmarch::AI {

struct TriggerValue {
  std::string Name;
  ValueType Type = ValueType::Unknown;
};

class Trigger {
 public:
  std::string Name;
  std::vector<TriggerValue> Values;

  void AddValue(const std::string& name, ValueType type) { Values.push_back({name, type}); }
  // Nothing when index is negative or not below the length.
  void RemoveValueAt(int index) {
    if (index >= 0 && index < static_cast<int>(Values.size())) Values.erase(Values.begin() + index);
  }
};

}  // namespace Flintmarch::AI
