/*
 * Turns each configured script name into a class, then the class into its pool-creating function,
 * and calls that with the entry's own settings. A failed lookup is logged and skips just that
 * entry, so the pools listed after it are still created.
 */
#include "core/pool_init_manager.h"

#include "core/pool_managers.h"
#include "engine/app/log.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(PoolInitManager, "PoolInitManager",
                       [](auto& c) { c.Field("enemyPoolData", &PoolInitManager::enemyPoolData); })

void PoolInitManager::Start() {
  // Held here so that a pool's creation cannot release the asset mid-walk.
  const std::shared_ptr<ObjectPoolData> data = enemyPoolData;
  if (!data) return;
  for (const PoolConfiguration& config : data->poolConfigurations) {
    const Holdout::ClassInfo* type = Holdout::ClassRegistry::Global().Find(config.scriptName);
    if (!type) {
      Holdout::Log::Error("Failed to get Type for script: " + config.scriptName);
      continue;
    }
    const PoolManagers::CreatePoolFn createPool = PoolManagers::Find(*type);
    if (!createPool) {
      Holdout::Log::Error("Failed to get pool manager for script: " + config.scriptName);
      continue;
    }
    createPool(config.prefab, config.scriptName, config.poolSize, config.preSeed);
  }
}

}  // namespace Kestrivane
