#pragma once
// A test enemy kind for the pool test harness; it has no behaviour.
#include "engine/scene/component.h"

namespace Kestrivane {

class Enemy : public Holdout::Behaviour {
  HOLDOUT_CLASS(Enemy, Holdout::Behaviour)
};

}  // namespace Kestrivane
