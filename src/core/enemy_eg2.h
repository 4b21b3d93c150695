#pragma once
// A test enemy kind for the pool test harness; it has no behaviour.
#include "engine/scene/component.h"

namespace Kestrivane {

class EnemyEG2 : public Holdout::Behaviour {
  HOLDOUT_CLASS(EnemyEG2, Holdout::Behaviour)
};

}  // namespace Kestrivane
