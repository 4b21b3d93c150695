#pragma once
// What the benchmarks that run the shipped Gameplay level share: the data
// folder, the level loaded behind the menu, and the count of live enemies.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/generic_pool_manager.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "gameplay/enemy_controller.h"

namespace bench_support {

inline std::string DataFolder() {
  if (const char* env = std::getenv("HOLDOUT_DATA"); env && *env) return env;
  if (std::filesystem::is_directory("data/scenes")) return "data";
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data").string();
}

inline bool LoadScenes(Holdout::World& world, std::string& error) {
  Holdout::SetDataRoot(DataFolder());
  Holdout::RegisterSceneFolder(world, Holdout::DataRoot() + "/scenes", error);
  return error.empty();
}

// The menu brings the UI manager that the level's panels register with.
inline bool LoadLevel(Holdout::World& world, std::string& error) {
  return LoadScenes(world, error) && world.LoadSceneNow("MainMenu", error) && world.LoadSceneNow("Gameplay", error);
}

inline int LiveEnemies() {
  int n = 0;
  for (const auto& entry : Kestrivane::GenericPoolManager<Kestrivane::EnemyController>::Pools())
    for (const auto& e : entry.instances)
      if (e && e->gameObject().activeSelf()) ++n;
  return n;
}

}  // namespace bench_support
