#pragma once
// A line of text on a panel (a caption, a counter).
#include <string>

#include "engine/scene/component.h"

namespace Holdout {

class Text : public Behaviour {
  HOLDOUT_CLASS(Text, Behaviour)
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

}  // namespace Holdout
