#pragma once
// The crouching extension.
#include "ai/model/base_extension.h"

namespace Flintmarch::AI {

// Keeps the body crouched.
class CrouchExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(CrouchExtension, BaseExtension)
 public:
  void Update(State& state, int layer, ExtensionState& values) override;
};

}  // namespace Flintmarch::AI
