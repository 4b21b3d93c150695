#pragma once
// Creates the pools listed in its configuration asset when it starts.
#include <memory>

#include "core/object_pool_data.h"
#include "engine/scene/component.h"

namespace Kestrivane {

class PoolInitManager : public Holdout::Behaviour {
  HOLDOUT_CLASS(PoolInitManager, Holdout::Behaviour)
 public:
  std::shared_ptr<ObjectPoolData> enemyPoolData;

  // Each configuration in order: its script name picks the pool manager of
  // that class; a name that resolves to no class is reported and skipped.
  void Start() override;
};

}  // namespace Kestrivane
