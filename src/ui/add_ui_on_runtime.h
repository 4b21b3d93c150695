#pragma once
// Registers the panel it sits on with the UI manager while the panel exists,
// for screens that live in a scene rather than in the manager's asset.
#include "engine/scene/component.h"
#include "ui/ui_states.h"

namespace Kestrivane {

class AddUIOnRuntime : public Holdout::Behaviour {
  HOLDOUT_CLASS(AddUIOnRuntime, Holdout::Behaviour)
 public:
  AllScreenSpaceUiState uiState = AllScreenSpaceUiState::Loading;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Kestrivane
