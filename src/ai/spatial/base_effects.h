#pragma once
// Effects that characters and weapons spawn often (footsteps, hits, deaths,
// muzzle flashes): a copy of a template is shown for three seconds, then
// deactivated and kept for the next placement of the same template, so a
// fight reuses a handful of scene objects instead of creating new ones.
//
// The pools belong to the world (EffectPools) and are shared by every effect
// component in it; they are keyed by template and aged once per frame, after
// the frame's updates, however many effect components there are.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI {

class BaseEffects : public Holdout::Behaviour {
  HOLDOUT_CLASS(BaseEffects, Holdout::Behaviour)
 public:
  // An active copy is retired when its age reaches this many seconds.
  static constexpr float Lifetime = 3.0f;

  // One spawned copy.
  struct Instance {
    Holdout::Ref<Holdout::GameObject> Object;
    float Age = 0.0f;  // seconds since it was last placed
  };

  // The pool of one template.
  struct InstanceStorage {
    std::vector<Instance> Active;  // shown now
    std::vector<Instance> Old;     // deactivated, ready for reuse
  };

  // Shows one copy of `prefab` (none allowed: nothing happens) at `position`.
  void Instantiate(const Holdout::GameObject* prefab, Holdout::Vector3 position);
  // Shows one copy attached to `parent` with the local placement given.
  void InstantiateLocal(const Holdout::GameObject* prefab, Holdout::GameObject* parent,
                        Holdout::Vector3 localPosition, Holdout::Quaternion localRotation);
  // The same after `delay` seconds of game time, unless this component is
  // disabled first.
  void InstantiateIn(float delay, const Holdout::GameObject* prefab, Holdout::Vector3 position);
  void InstantiateLocallyIn(float delay, const Holdout::GameObject* prefab, Holdout::GameObject* parent,
                            Holdout::Vector3 localPosition, Holdout::Quaternion localRotation);
  // Retires every shown copy of `prefab` at once.
  void Disable(const Holdout::GameObject* prefab);

  // Ages one pool by `dt` seconds: retires copies that reached the lifetime
  // and drops copies the scene destroyed.
  static void UpdateInstances(InstanceStorage& pool, float dt);
  // The template's pool, created and registered when missing.
  InstanceStorage& getStorage(const Holdout::GameObject* prefab);

  // Delayed placements started and not yet done.
  std::size_t PendingCount() const { return pending_.size(); }

  void LateUpdate() override;
  void OnDisable() override;

 private:
  // A copy of `prefab` made visible: a reused live copy from Old, or a new one.
  Holdout::GameObject& Place(const Holdout::GameObject& prefab);
  Holdout::Routine PlaceLater(std::uint64_t ticket, float delay, Holdout::Ref<Holdout::GameObject> prefab,
                              Holdout::Ref<Holdout::GameObject> parent, bool local, Holdout::Vector3 position,
                              Holdout::Quaternion rotation);
  void StartPlacing(float delay, const Holdout::GameObject* prefab, Holdout::GameObject* parent, bool local,
                    Holdout::Vector3 position, Holdout::Quaternion rotation);

  struct Pending {
    std::uint64_t Ticket = 0;
    Holdout::RoutineHandle Handle;  // none once the placement has happened
  };
  std::vector<Pending> pending_;
  std::uint64_t nextTicket_ = 1;
};

// The effect pools of one world: one pool per template, in creation order,
// and the number of the last frame in which they were aged.
class EffectPools final : public Holdout::WorldSystem {
 public:
  explicit EffectPools(Holdout::World&) {}

  // The pool of `prefab`, or null when it was never placed.
  BaseEffects::InstanceStorage* Find(const Holdout::GameObject& prefab);
  BaseEffects::InstanceStorage& GetOrCreate(const Holdout::GameObject& prefab);
  // Ages every pool once per frame number; false when this frame was done.
  bool AgeOnce(long long frame, float dt);

  std::size_t PoolCount() const { return instances_.size(); }

 private:
  using Key = std::pair<std::uint32_t, std::uint32_t>;  // slot and generation of the template
  std::map<Key, std::size_t> instanceMap_;
  std::vector<std::unique_ptr<BaseEffects::InstanceStorage>> instances_;
  long long frame_ = -1;
};

}  // namespace Flintmarch::AI
