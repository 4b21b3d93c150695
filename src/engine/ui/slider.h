#pragma once
// A value between minValue and maxValue (a loading bar, a volume control).
// Every write is clamped into the range, and changing the range re-clamps the
// value; a write that changes the value runs onValueChanged with the new one.
// Reversed bounds are read as the same range; a NaN write is ignored.
#include "engine/ui/persistent_call.h"
#include "engine/ui/selectable.h"

namespace Holdout {

class Slider : public Selectable {
  HOLDOUT_CLASS(Slider, Selectable)
 public:
  using SliderEvent = UiEvent<float>;
  SliderEvent onValueChanged;

  // Always within the range (and whole when wholeNumbers), even right after a
  // scene file set the fields.
  float value() const { return Clamp(value_); }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool on);

  // The value as a fraction of the range, 0 to 1 (0 for an empty range).
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnEnable() override;

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  // Stores raw clamped; notifies when that differs from `before`.
  void Apply(float raw, float before, bool notify);

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
};

}  // namespace Holdout
