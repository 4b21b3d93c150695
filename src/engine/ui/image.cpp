/*
 * Registers the image's fields and keeps the fill within 0 to 1 on reading as well as on setting,
 * since registration exposes the raw member.
 */
#include "engine/ui/image.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(Image, "Image", [](auto& c) {
  c.Field("sprite", &Image::sprite_);
  c.Field("fillAmount", &Image::fillAmount_);
  c.Method("SetFillAmount", &Image::SetFillAmount);
})

float Image::fillAmount() const { return std::isnan(fillAmount_) ? 0.0f : Mathf::Clamp01(fillAmount_); }

void Image::SetFillAmount(float amount) {
  if (!std::isnan(amount)) fillAmount_ = Mathf::Clamp01(amount);
}

}  // namespace Holdout
