#pragma once
// The pool configuration asset: the pools a scene creates when it starts.
// Written in a scene file inline or as the path of a JSON file:
//
//   "enemyPoolData": {"poolConfigurations": [
//     {"scriptName": "EnemyController", "prefab": {"ref": "enemyTemplate"},
//      "poolSize": 20, "preSeed": true}]}
#include <string>
#include <vector>

#include "engine/scene/game_object.h"

namespace Kestrivane {

// Most instances one pool may hold: well above a level of a thousand enemies
// with their diamonds, far below what would exhaust a phone's memory.
inline constexpr int kMaxPoolSize = 50000;

struct PoolConfiguration {
  std::string scriptName;                    // the pooled component's class name
  Holdout::Ref<Holdout::GameObject> prefab;  // the template object
  int poolSize = 0;                          // number of instances, 0 to kMaxPoolSize
  bool preSeed = false;                      // build at creation rather than at the first spawn

  static void DescribeFields(Holdout::RecordBuilder<PoolConfiguration>& b);
};

struct ObjectPoolData {
  std::vector<PoolConfiguration> poolConfigurations;

  static void DescribeFields(Holdout::RecordBuilder<ObjectPoolData>& b);
};

}  // namespace Kestrivane
