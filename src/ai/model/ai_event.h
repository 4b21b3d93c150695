#pragma once
// The events an agent's runtime raises and feeds to its layers, and the
// arguments each carries (what event node triggers declare).
#include <cstdint>
#include <string>

#include "ai/model/value.h"

namespace Flintmarch::AI {

enum class AIEvent : std::int32_t {
  Trigger = 0,
  GetHit = 1,
  HearEnemySound = 2,
  NewTarget = 3,
  NoTarget = 4,
  NewTargetPosition = 5,
  Investigate = 6,
  Search = 7,
  TargetVisible = 8,
  TargetInvisible = 9,
  TargetTooClose = 10,
  HearFriendTarget = 11,
  Dead = 12,
  SelfDead = 13,
  TargetDead = 14,
  FriendDead = 15,
  EnemyDead = 16,
  Resurrected = 17,
  SelfResurrected = 18,
  FriendResurrected = 19,
  EnemyResurrected = 20,
  Spawned = 21,
  SelfSpawned = 22,
  FriendSpawned = 23,
  EnemySpawned = 24,
};

std::string EnumText(AIEvent e);

// Name and type of argument `index` (0-3) of event `e`. False, with an empty
// name and type Unknown, when the event has no such argument. A custom
// trigger's arguments are declared by the Trigger itself, not here.
bool GetInfo(AIEvent e, int index, std::string& name, ValueType& type);

}  // namespace Flintmarch::AI
