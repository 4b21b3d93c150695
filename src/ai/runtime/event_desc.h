#pragma once
// One event as the runtime queues it: what happened and up to four arguments.
#include <string>

#include "ai/model/ai_event.h"
#include "ai/model/value.h"

namespace Flintmarch::AI {

struct EventDesc {
  AIEvent Type = AIEvent::Trigger;
  // For Trigger events: the brain's custom trigger, or 0 (then Name decides).
  int ID = 0;
  std::string Name;
  AI::Value Value0;
  AI::Value Value1;
  AI::Value Value2;
  AI::Value Value3;

  // Argument `index` (0-3); an empty value for any other index.
  const AI::Value& GetValue(int index) const;
};

}  // namespace Flintmarch::AI
