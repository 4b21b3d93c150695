/*
 * Spawns short-lived effect copies and recycles them through pools shared by the whole world. A
 * placement takes a retired copy from the template's Old list or instantiates one, puts it in
 * Active, positions it and then switches it on. LateUpdate ages the pools and moves expired copies
 * back to Old. Delayed placements run as routines owned by the component that started them,
 * tracked in pending_ so that disabling it can stop them.
 */
#include "ai/spatial/base_effects.h"

#include <algorithm>

#include "engine/scene/transform.h"

namespace Flintmarch::AI {

using Holdout::GameObject;
using Holdout::Quaternion;
using Holdout::Ref;
using Holdout::Vector3;

namespace {

// A reference may still resolve to an object that is no longer alive, so both are checked.
bool Exists(const BaseEffects::Instance& i) { return i.Object.Get() != nullptr && i.Object->IsAlive(); }

// Drops, from the back, the entries whose object the scene destroyed.
void DropDestroyed(std::vector<BaseEffects::Instance>& list) {
  // Walking backwards means an erase shifts only entries already visited.
  for (std::size_t i = list.size(); i-- > 0;)
    if (!Exists(list[i])) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace

HOLDOUT_REGISTER_CLASS(BaseEffects, "BaseEffects", nullptr)

BaseEffects::InstanceStorage* EffectPools::Find(const GameObject& prefab) {
  // The generation is part of the key, so a new object that takes over a destroyed template's slot
  // does not inherit its pool.
  const auto it = instanceMap_.find({prefab.slot(), prefab.generation()});
  return it == instanceMap_.end() ? nullptr : instances_[it->second].get();
}

BaseEffects::InstanceStorage& EffectPools::GetOrCreate(const GameObject& prefab) {
  if (BaseEffects::InstanceStorage* pool = Find(prefab)) return *pool;
  // The size before the push is the index of the new pool, so this must come before push_back.
  // Pools are held by pointer, which keeps returned references valid when the vector grows.
  instanceMap_.emplace(Key{prefab.slot(), prefab.generation()}, instances_.size());
  instances_.push_back(std::make_unique<BaseEffects::InstanceStorage>());
  return *instances_.back();
}

// The first component to call in a frame does the work and later calls return early. With three
// components and a 0.02 s frame, copies age by 0.02 s, not 0.06 s. Starting frame_ at -1 lets
// frame 0 count.
bool EffectPools::AgeOnce(long long frame, float dt) {
  if (frame <= frame_) return false;
  frame_ = frame;
  for (auto& pool : instances_) BaseEffects::UpdateInstances(*pool, dt);
  return true;
}

// `prefab` is dereferenced without a check, so it must not be null.
BaseEffects::InstanceStorage& BaseEffects::getStorage(const GameObject* prefab) {
  return world().System<EffectPools>().GetOrCreate(*prefab);
}

// The copy is already listed as Active, but a reused one is still switched off; callers place it
// first and then activate it.
GameObject& BaseEffects::Place(const GameObject& prefab) {
  InstanceStorage& pool = getStorage(&prefab);
  while (!pool.Old.empty()) {
    Instance reused = pool.Old.back();
    pool.Old.pop_back();
    // Copies destroyed while waiting in Old are discarded here and the search goes on.
    if (!Exists(reused)) continue;
    reused.Age = 0.0f;
    pool.Active.push_back(reused);
    return *reused.Object;
  }
  GameObject& copy = world().Instantiate(prefab, static_cast<Holdout::Transform*>(nullptr), true);
  pool.Active.push_back({Ref<GameObject>(&copy), 0.0f});
  return copy;
}

void BaseEffects::Instantiate(const GameObject* prefab, Vector3 position) {
  if (!prefab) return;
  GameObject& copy = Place(*prefab);
  copy.transform().SetPosition(position);
  copy.SetActive(true);
}

void BaseEffects::InstantiateLocal(const GameObject* prefab, GameObject* parent, Vector3 localPosition,
                                   Quaternion localRotation) {
  if (!prefab) return;
  GameObject& copy = Place(*prefab);
  // The parent comes first because the local position and rotation are relative to it. A null
  // parent detaches a reused copy from its earlier one.
  copy.transform().SetParent(parent ? &parent->transform() : nullptr, false);
  copy.transform().SetLocalPosition(localPosition);
  copy.transform().SetLocalRotation(localRotation);
  copy.SetActive(true);
}

void BaseEffects::InstantiateIn(float delay, const GameObject* prefab, Vector3 position) {
  StartPlacing(delay, prefab, nullptr, false, position, Quaternion::identity());
}

void BaseEffects::InstantiateLocallyIn(float delay, const GameObject* prefab, GameObject* parent,
                                       Vector3 localPosition, Quaternion localRotation) {
  StartPlacing(delay, prefab, parent, true, localPosition, localRotation);
}

void BaseEffects::StartPlacing(float delay, const GameObject* prefab, GameObject* parent, bool local,
                               Vector3 position, Quaternion rotation) {
  // The routine is created before its handle is known, so it carries a ticket by which it can find
  // its own entry in pending_.
  const std::uint64_t ticket = nextTicket_++;
  const Holdout::RoutineHandle handle =
      StartRoutine(PlaceLater(ticket, delay, Ref<GameObject>(const_cast<GameObject*>(prefab)),
                              Ref<GameObject>(parent), local, position, rotation));
  // A placement without a template ends inside StartRoutine: nothing pends.
  if (handle && prefab) pending_.push_back({ticket, handle});
}

// Arguments are taken by value because the routine outlives the call that starts it. The
// references let it notice a template destroyed during the wait, in which case nothing is placed.
Holdout::Routine BaseEffects::PlaceLater(std::uint64_t ticket, float delay, Ref<GameObject> prefab,
                                         Ref<GameObject> parent, bool local, Vector3 position,
                                         Quaternion rotation) {
  if (!prefab) co_return;
  co_await Holdout::WaitForSeconds{delay};
  if (local)
    InstantiateLocal(prefab.Get(), parent.Get(), position, rotation);
  else
    Instantiate(prefab.Get(), position);
  // Only the handle is cleared; LateUpdate removes the entry, and until then PendingCount still
  // includes it.
  for (Pending& p : pending_)
    if (p.Ticket == ticket) p.Handle = {};
}

void BaseEffects::UpdateInstances(InstanceStorage& pool, float dt) {
  if (pool.Active.empty()) return;
  for (std::size_t i = pool.Active.size(); i-- > 0;) {
    Instance& entry = pool.Active[i];
    if (!Exists(entry)) {
      pool.Active.erase(pool.Active.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    entry.Age += dt;
    // A copy aged 2.75 s in a frame of 0.25 s reaches 3 and is retired in that same frame.
    if (entry.Age >= Lifetime) {
      entry.Object->SetActive(false);
      // The entry is copied to Old before the erase, which invalidates the reference to it.
      pool.Old.push_back(entry);
      pool.Active.erase(pool.Active.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  DropDestroyed(pool.Old);
}

void BaseEffects::Disable(const GameObject* prefab) {
  if (!prefab) return;
  // Find is used so that disabling a template that was never placed creates no pool. Delayed
  // placements are not cancelled and may still show a copy later.
  InstanceStorage* pool = world().System<EffectPools>().Find(*prefab);
  if (!pool) return;
  for (Instance& entry : pool->Active) {
    if (!Exists(entry)) continue;
    entry.Object->SetActive(false);
    pool->Old.push_back(entry);
  }
  pool->Active.clear();
  DropDestroyed(pool->Old);
}

void BaseEffects::LateUpdate() {
  const Holdout::Time& time = world().time();
  world().System<EffectPools>().AgeOnce(time.frameCount, time.deltaTime);
  std::erase_if(pending_, [](const Pending& p) { return !p.Handle; });
}

// Stops only this component's waiting placements; copies already shown stay in the shared pools.
void BaseEffects::OnDisable() {
  for (const Pending& p : pending_)
    if (p.Handle) StopRoutine(p.Handle);
  pending_.clear();
}

}  // namespace Flintmarch::AI
