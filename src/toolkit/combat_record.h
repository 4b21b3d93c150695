#pragma once
// What the weapons of one world did, for whoever watches a fight (a match
// report, a replay): every bullet with where it went and what it hurt, every
// thrown grenade and every blast. Weapons write here only while the world
// carries a CombatRecord (a watcher creates it), so an unwatched fight pays
// one lookup per shot. The watcher takes the entries after each frame.
#include <vector>

#include "ai/spatial/base_actor.h"
#include "engine/math/vector.h"
#include "engine/scene/object.h"
#include "engine/scene/world.h"

namespace Flintmarch {

struct ShotEntry {
  Holdout::Ref<AI::BaseActor> Shooter;  // the actor carrying the gun; may be none
  Holdout::Vector3 From;
  Holdout::Vector3 To;   // where the bullet stopped, or the end of its reach
  bool Damaged = false;  // it hit something that takes damage
  Holdout::ObjectRef Hit;  // the object it stopped in, if any
};

struct ThrowEntry {
  Holdout::Ref<AI::BaseActor> Thrower;
  Holdout::Vector3 From;
  Holdout::Vector3 To;  // the last point of its arc
};

struct BlastEntry {
  Holdout::Ref<AI::BaseActor> Thrower;
  Holdout::Vector3 At;
  int Damaged = 0;  // colliders hurt
};

class CombatRecord final : public Holdout::WorldSystem {
 public:
  explicit CombatRecord(Holdout::World&) {}
  // The world's record when someone watches, else null.
  static CombatRecord* Watching(Holdout::World& world) { return world.FindSystem<CombatRecord>(); }

  std::vector<ShotEntry> Shots;
  std::vector<ThrowEntry> Throws;
  std::vector<BlastEntry> Blasts;

  void Clear() {
    Shots.clear();
    Throws.clear();
    Blasts.clear();
  }
};

}  // namespace Flintmarch
