#pragma once
// Editor layout widths shared by nodes and node triggers.

namespace Flintmarch::AI {

class Brain;

class Editable {
 public:
  Editable() = default;
  Editable(const Editable&) = default;
  Editable(Editable&&) = default;
  Editable& operator=(const Editable&) = default;
  Editable& operator=(Editable&&) = default;
  virtual ~Editable() = default;

  float LabelWidth = 100.0f;
  float CurrentLabelWidth = 0.0f;
  float PropertyWidth = 200.0f;
  float CurrentPropertyWidth = 0.0f;

  virtual void AdjustPropertyWidth(const Brain& brain);
};

}  // namespace Flintmarch::AI
