#pragma once
// A picture on a panel: shown while enabled. fillAmount (0 to 1) is the
// drawn fraction of a filled image such as a radial timer.
#include <string>

#include "engine/scene/component.h"

namespace Holdout {

class Image : public Behaviour {
  HOLDOUT_CLASS(Image, Behaviour)
 public:
  const std::string& sprite() const { return sprite_; }
  void SetSprite(std::string name) { sprite_ = std::move(name); }
  float fillAmount() const;
  // Clamped into 0..1; NaN is ignored.
  void SetFillAmount(float amount);

 private:
  std::string sprite_;
  float fillAmount_ = 1.0f;
};

}  // namespace Holdout
