/*
 * Holds one number inside a range. The setters meet in Apply, which stores the clamped value and,
 * when asked to notify, invokes the event if the result differs from what readers saw before.
 * Registration exposes the raw fields, so value() clamps again on every read.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(Slider, "Slider", [](auto& c) {
  c.Field("minValue", &Slider::minValue_);
  c.Field("maxValue", &Slider::maxValue_);
  c.Field("wholeNumbers", &Slider::wholeNumbers_);
  c.Field("value", &Slider::value_);
  c.Field("onValueChanged", &Slider::onValueChanged);
  c.Method("SetValue", &Slider::SetValue);
})

float Slider::Clamp(float v) const {
  const float lo = std::min(minValue_, maxValue_);
  const float hi = std::max(minValue_, maxValue_);
  // NaN fails every comparison and could slip through the clamp, so it becomes the low bound.
  if (std::isnan(v)) v = lo;
  v = Mathf::Clamp(v, lo, hi);
  return wholeNumbers_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
  if (std::isnan(v)) return;
  Apply(v, value(), notify);
}

void Slider::Apply(float raw, float before, bool notify) {
  value_ = Clamp(raw);
  if (notify && value_ != before) onValueChanged.Invoke(*this, "onValueChanged", value_);
}

void Slider::SetMinValue(float v) {
  if (std::isnan(v) || v == minValue_) return;
  const float before = value();
  minValue_ = v;
  Apply(before, before, true);
}

void Slider::SetMaxValue(float v) {
  if (std::isnan(v) || v == maxValue_) return;
  // Read before the bound moves: with value 0.8 and the maximum going from 1 to 0.5, before is
  // 0.8, Apply stores 0.5 and listeners hear 0.5.
  const float before = value();
  maxValue_ = v;
  Apply(before, before, true);
}

void Slider::SetWholeNumbers(bool on) {
  if (on == wholeNumbers_) return;
  const float before = value();
  wholeNumbers_ = on;
  Apply(before, before, true);
}

float Slider::normalizedValue() const {
  const float span = maxValue_ - minValue_;
  // Reversed bounds work because both differences change sign: minimum 10, maximum 0 and value 8
  // give -2 / -10 = 0.2.
  return span == 0.0f ? 0.0f : Mathf::Clamp01((value() - minValue_) / span);
}

void Slider::SetNormalizedValue(float t) {
  if (std::isnan(t)) return;
  SetValue(minValue_ + (maxValue_ - minValue_) * Mathf::Clamp01(t));
}

// A scene file writes the fields as they stand; bring the stored value into
// range without telling anyone, as nothing changed from a listener's view.
void Slider::OnEnable() { value_ = value(); }

}  // namespace Holdout
