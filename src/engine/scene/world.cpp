/*
 * Owns the game objects and drives their lives: creation, activation, frame phases, routines,
 * deferred destruction and scene changes. An activated behaviour gets Awake, then OnEnable, then
 * waits in pendingStart_ for Start, and only after that joins the phase lists that Step walks. In
 * a dormant world objects are built without these callbacks, and Instantiate or the scene loader
 * activates them once they are complete. Callbacks may change the hierarchy while it is being
 * walked, so loops rely on handles, copies or fixed counts, and emptied list entries stay null
 * until the end of Step.
 */
#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/app/log.h"

namespace Holdout {

namespace {
// Indices into lists_ and at the same time bit numbers in phases_: a mask of 5 has bits 0 and 2
// set, which means FixedUpdate and LateUpdate.
constexpr int kListFixed = 0, kListUpdate = 1, kListLate = 2;

// Parent-first list of `root` and every descendant.
void CollectTree(GameObject& root, std::vector<GameObject*>& out) {
  out.push_back(&root);
  for (Transform* child : root.transform().children()) CollectTree(child->gameObject(), out);
}
}  // namespace

World::World() : slots_(this) {}

World::~World() {
  // Works on a copy, since a listener may add or remove listeners while it runs.
  const auto listeners = teardownListeners_;
  for (const auto& [id, fn] : listeners) fn(*this);
  DestroyRoots(false);
  // A coroutine still suspended has to be destroyed through its handle; FinishTask empties top, so
  // finished ones are not destroyed twice.
  for (auto& task : routines_)
    if (task->top) task->top.destroy();
  routines_.clear();
  objects_.clear();
  systems_.clear();
}

// --- slots -------------------------------------------------------------------

void World::Register(Object& o) {
  std::uint32_t slot;
  // Freed slots are reused before the table grows. Unregister has already raised their generation,
  // so handles to the former occupant do not match the new one.
  if (!slots_.free_.empty()) {
    slot = slots_.free_.back();
    slots_.free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.slots_.size());
    slots_.slots_.push_back({nullptr, 1});
  }
  slots_.slots_[slot].object = &o;
  o.table_ = &slots_;
  o.slot_ = slot;
  o.generation_ = slots_.slots_[slot].generation;
}

void World::Unregister(Object& o) {
  auto& s = slots_.slots_[o.slot_];
  s.object = nullptr;
  ++s.generation;  // every handle to the old occupant now reads null
  slots_.free_.push_back(o.slot_);
  o.destroyRequested_ = true;
}

// --- objects -------------------------------------------------------------------

GameObject& World::CreateGameObject(std::string name) {
  auto go = std::make_unique<GameObject>();
  GameObject& ref = *go;
  Register(ref);
  ref.name_ = std::move(name);
  auto t = std::make_unique<Transform>();
  t->gameObject_ = &ref;
  Register(*t);
  ref.transform_ = t.get();
  ref.components_.push_back(std::move(t));
  // The position in objects_, by which DestroyNow releases the object without a search.
  ref.ownerIndex_ = objects_.size();
  objects_.push_back(std::move(go));
  ++liveObjects_;
  if (!dormant_) ActivateTree(ref);
  return ref;
}

void World::AttachComponent(GameObject& go, std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.gameObject_ = &go;
  ref.behaviour_ = dynamic_cast<Behaviour*>(&ref);
  Register(ref);
  go.components_.push_back(std::move(c));
  ref.OnAttached();
  Behaviour* b = ref.behaviour_;
  // A behaviour that leaves here gets its Awake later from ActivateTree, which looks at awoken_.
  if (!b || dormant_ || !go.activeInHierarchy_) return;
  b->awoken_ = true;
  b->Awake();
  // Awake may have disabled the behaviour, deactivated its object or already led to OnEnable, so
  // the state is read again.
  if (b->enabled_ && b->IsAlive() && go.activeInHierarchy_ && !b->enabledCalled_) EnableBehaviour(*b);
}

void World::SetActive(GameObject& go, bool on) {
  if (go.activeSelf_ == on) return;
  go.activeSelf_ = on;
  if (!on && go.activeInHierarchy_) DeactivateTree(go);
  if (!on || dormant_) return;  // a loader activates dormant objects itself
  const Transform* parent = go.transform_->parent();
  // Under an inactive parent only activeSelf_ is recorded; the object wakes when the parent's own
  // ActivateTree reaches it.
  const bool parentActive = !parent || parent->gameObject().activeInHierarchy_;
  if (parentActive && !go.activeInHierarchy_) ActivateTree(go);
}

void World::OnReparented(Transform& t) {
  if (dormant_) return;
  GameObject& go = t.gameObject();
  const Transform* parent = t.parent();
  // The state the object should have under its new parent. Callbacks run only if it differs from
  // the present one, for example when an active object moves below an inactive one.
  const bool should = go.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  if (should && !go.activeInHierarchy_) ActivateTree(go);
  if (!should && go.activeInHierarchy_) DeactivateTree(go);
}

void World::Activate(GameObject& root) {
  const Transform* parent = root.transform_->parent();
  if (root.activeSelf_ && !root.activeInHierarchy_ && (!parent || parent->gameObject().activeInHierarchy_))
    ActivateTree(root);
}

void World::ActivateTree(GameObject& root) {
  // Mark the whole subtree first, so a callback sees a consistent hierarchy.
  std::vector<GameObject*> woke;
  // An inactive child ends the descent, so its children stay inactive even if their own
  // activeSelf_ is true. Parents are listed before children and wake in that order.
  auto mark = [&](auto& self, GameObject& go) -> void {
    if (!go.activeSelf_ || !go.IsAlive()) return;
    go.activeInHierarchy_ = true;
    woke.push_back(&go);
    for (Transform* child : go.transform_->children()) self(self, child->gameObject());
  };
  mark(mark, root);
  // Awake and OnEnable can destroy objects further down the list; their handles then read null,
  // where raw pointers would dangle.
  std::vector<ObjectRef> objects(woke.begin(), woke.end());
  for (const ObjectRef& ref : objects) {
    auto* go = static_cast<GameObject*>(ref.Get());
    if (!go || !go->activeInHierarchy_) continue;
    std::vector<ObjectRef> comps;
    for (const auto& c : go->components_) comps.emplace_back(c.get());
    for (const ObjectRef& cref : comps) {
      const auto* c = static_cast<Component*>(cref.Get());
      Behaviour* b = c ? c->behaviour_ : nullptr;
      if (!b || !b->IsAlive() || !go->activeInHierarchy_) continue;
      if (!b->awoken_) {
        // Set before the call, so that a nested activation from inside Awake does not run it a
        // second time.
        b->awoken_ = true;
        b->Awake();
      }
      if (b->enabled_ && b->IsAlive() && go->activeInHierarchy_ && !b->enabledCalled_) EnableBehaviour(*b);
    }
  }
}

void World::DeactivateTree(GameObject& root) {
  std::vector<GameObject*> tree;
  auto mark = [&](auto& self, GameObject& go) -> void {
    if (!go.activeInHierarchy_) return;
    go.activeInHierarchy_ = false;
    tree.push_back(&go);
    for (Transform* child : go.transform_->children()) self(self, child->gameObject());
  };
  // The whole subtree is marked inactive before the first OnDisable runs, so that callback already
  // sees the final state.
  mark(mark, root);
  std::vector<ObjectRef> objects(tree.begin(), tree.end());
  for (const ObjectRef& ref : objects) {
    auto* go = static_cast<GameObject*>(ref.Get());
    if (!go) continue;
    std::vector<ObjectRef> comps;
    for (const auto& c : go->components_) comps.emplace_back(c.get());
    for (const ObjectRef& cref : comps)
      if (const auto* c = static_cast<Component*>(cref.Get()); c && c->behaviour_ && c->behaviour_->enabledCalled_)
        DisableBehaviour(*c->behaviour_);
  }
}

void World::SetEnabled(Behaviour& b, bool on) {
  if (b.enabled_ == on) return;
  b.enabled_ = on;
  // While the object is inactive only the flag changes; ActivateTree reads it when the object
  // wakes.
  if (dormant_ || !b.IsAlive() || !b.gameObject().activeInHierarchy_) return;
  if (on && !b.enabledCalled_) EnableBehaviour(b);
  if (!on && b.enabledCalled_) DisableBehaviour(b);
}

void World::EnableBehaviour(Behaviour& b) {
  // Set before the call, so that SetEnabled(false) from inside OnEnable finds it and runs
  // DisableBehaviour.
  b.enabledCalled_ = true;
  b.OnEnable();
  if (!b.enabledCalled_ || !b.IsAlive()) return;  // OnEnable turned it off again
  if (!b.started_) {
    // A behaviour switched off and on again before its Start is still queued; startPending_ keeps
    // it from being queued twice.
    if (!b.startPending_) {
      b.startPending_ = true;
      pendingStart_.emplace_back(&b);
    }
  } else {
    AddToLists(b);
  }
}

void World::DisableBehaviour(Behaviour& b) {
  b.enabledCalled_ = false;
  RemoveFromLists(b);
  // Invoke tasks go on while the behaviour is disabled; they are stopped when it is destroyed.
  StopRoutines(b, RoutineSet::Routines);
  b.OnDisable();
}

void World::AddToLists(Behaviour& b) {
  for (int i = 0; i < 3; ++i) {
    // An index of 0 or more means the behaviour is already in that list; a second entry would call
    // it twice per phase.
    if (!(b.phases_ & (1u << i)) || b.listIndex_[i] >= 0) continue;
    b.listIndex_[i] = static_cast<std::int32_t>(lists_[i].size());
    lists_[i].push_back(&b);
  }
}

void World::RemoveFromLists(Behaviour& b) {
  for (int i = 0; i < 3; ++i) {
    if (b.listIndex_[i] < 0) continue;
    // Erasing here would shift the entries that RunPhase is walking, so the place is only emptied
    // and CompactLists closes the gap later.
    lists_[i][static_cast<std::size_t>(b.listIndex_[i])] = nullptr;
    b.listIndex_[i] = -1;
    listsDirty_ = true;
  }
}

void World::CompactLists() {
  if (!listsDirty_) return;
  for (int i = 0; i < 3; ++i) {
    auto& list = lists_[i];
    std::erase(list, nullptr);
    // Positions have changed and must be written back: [A, null, B] becomes [A, B], and B goes
    // from index 2 to 1. RemoveFromLists would otherwise clear someone else's entry.
    for (std::size_t k = 0; k < list.size(); ++k) list[k]->listIndex_[i] = static_cast<std::int32_t>(k);
  }
  listsDirty_ = false;
}

void World::RunPendingStarts() {
  // Start can enable further behaviours. They land in the emptied queue and are started by the
  // next turn of this loop, within the same call.
  while (!pendingStart_.empty()) {
    std::vector<ObjectRef> batch;
    batch.swap(pendingStart_);
    for (const ObjectRef& ref : batch) {
      auto* b = static_cast<Behaviour*>(ref.Get());
      if (!b) continue;
      b->startPending_ = false;
      // A behaviour disabled while it waited is dropped without Start. As startPending_ is already
      // cleared, enabling it later queues it again.
      if (b->started_ || !b->enabledCalled_) continue;
      b->started_ = true;
      b->Start();
      if (b->IsAlive() && b->enabledCalled_) AddToLists(*b);
    }
  }
}

void World::RunPhase(int list, void (Behaviour::*fn)()) {
  // Behaviours enabled during the phase join it next frame.
  const std::size_t n = lists_[list].size();
  // Entries are read by index on each turn, because a callback can append to the list and move its
  // storage.
  for (std::size_t i = 0; i < n; ++i)
    if (Behaviour* b = lists_[list][i]) (b->*fn)();
}

GameObject& World::Instantiate(const GameObject& original) {
  return Instantiate(original, original.transform().position(), original.transform().rotation());
}

GameObject& World::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation) {
  std::vector<std::pair<const Object*, Object*>> map;
  GameObject* copy;
  {
    Dormant dormant(*this);
    copy = &CloneTree(original, nullptr, map);
    copy->transform_->SetPositionAndRotation(position, rotation);
    // The copy has no parent and takes only the local scale: an original at 1 under a parent of 2
    // gives a copy of world scale 1.
    copy->transform_->localScale_ = original.transform().localScale_;
    copy->transform_->Moved();
  }
  // Comes after the Dormant scope has ended, so that objects which Awake creates are not held back
  // by it.
  Activate(*copy);
  return *copy;
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  std::vector<std::pair<const Object*, Object*>> map;
  GameObject* copy;
  {
    Dormant dormant(*this);
    copy = &CloneTree(original, nullptr, map);
    // The copy is first given the original's world placement, and SetParent then converts it:
    // world scale 2 below a parent of 4 ends as local 0.5. Without worldPositionStays the copied
    // local values are kept and now count relative to the new parent.
    if (worldPositionStays) {
      copy->transform_->SetPositionAndRotation(original.transform().position(), original.transform().rotation());
      copy->transform_->localScale_ = original.transform().lossyScale();
      copy->transform_->Moved();
    }
    if (parent) copy->transform_->SetParent(parent, worldPositionStays);
  }
  Activate(*copy);
  return *copy;
}

GameObject& World::CloneTree(const GameObject& src, Transform* parent,
                             std::vector<std::pair<const Object*, Object*>>& map) {
  // First build every object and component, then copy the fields, so that a
  // reference anywhere in the hierarchy finds its copy.
  struct Builder {
    World& world;
    std::vector<std::pair<const Object*, Object*>>& map;
    GameObject& Build(const GameObject& s, Transform* p) {
      GameObject& go = world.CreateGameObject(s.name_);
      go.tag_ = s.tag_;
      go.layer_ = s.layer_;
      go.activeSelf_ = s.activeSelf_;
      go.transform_->localPosition_ = s.transform_->localPosition_;
      go.transform_->localRotation_ = s.transform_->localRotation_;
      go.transform_->localScale_ = s.transform_->localScale_;
      if (p) {
        // Linked by hand because the copied local values are already relative to this parent;
        // SetParent would convert them by default.
        go.transform_->parent_ = p;
        p->children_.push_back(go.transform_);
      }
      go.transform_->Moved();
      map.emplace_back(&s, &go);
      map.emplace_back(s.transform_, go.transform_);
      for (const auto& c : s.components_) {
        // CreateGameObject has already made the Transform, and components marked for destruction
        // are not carried over.
        if (c.get() == s.transform_ || !c->IsAlive()) continue;
        const ClassInfo& cls = c->GetClassInfo();
        Component* made = go.AddComponent(cls);
        if (!made) {
          Log::Error("Instantiate: component " + cls.name + " on '" + s.name_ + "' cannot be copied");
          continue;
        }
        if (auto* sb = dynamic_cast<const Behaviour*>(c.get())) static_cast<Behaviour*>(made)->enabled_ = sb->enabled_;
        map.emplace_back(c.get(), made);
      }
      for (Transform* child : s.transform_->children()) Build(child->gameObject(), go.transform_);
      return go;
    }
  } builder{*this, map};
  GameObject& copy = builder.Build(src, parent);

  std::unordered_map<const Object*, Object*> lookup(map.begin(), map.end());
  // A reference into the copied tree is redirected to its copy; others, null included, stay as
  // they are. A copied object that points at its own child gets the new child, but shares a target
  // outside the tree with the original.
  const RefRemap remap = [&lookup](const ObjectRef& r) -> ObjectRef {
    const auto it = lookup.find(r.Get());
    return it == lookup.end() ? r : ObjectRef(it->second);
  };
  for (const auto& [from, to] : map) {
    // Game objects and transforms received their values in Build; the other components are copied
    // through their registered fields.
    if (!dynamic_cast<const Component*>(from) || dynamic_cast<const Transform*>(from)) continue;
    for (const FieldInfo* f : from->GetClassInfo().AllFields()) f->copy(*const_cast<Object*>(to), *from, remap);
  }
  return copy;
}

void World::Destroy(Object* object, float delay) {
  if (!object || !object->IsAlive()) return;
  if (delay > 0.0f) {
    // The target stays alive until it is due: with the clock at 10 and a delay of 0.5, it goes at
    // the end of the first frame whose time reaches 10.5.
    pendingDestroy_.push_back({ObjectRef(object), time_.time + delay});
    return;
  }
  // Minus infinity lies before every clock value, so the next ProcessDestroys takes this entry.
  pendingDestroy_.push_back({ObjectRef(object), -std::numeric_limits<double>::infinity()});
  // Looks gone to game code at once; the object itself goes at the end of the frame.
  object->destroyRequested_ = true;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    std::vector<GameObject*> tree;
    CollectTree(*go, tree);
    for (GameObject* g : tree) {
      g->destroyRequested_ = true;
      for (auto& c : g->components_) c->destroyRequested_ = true;
    }
  }
}

void World::DestroyImmediate(Object* object) {
  // Slot numbers only have meaning in the table that gave them out, so objects of another world
  // are ignored.
  if (!object || object->table_ != &slots_) return;
  if (auto* go = dynamic_cast<GameObject*>(object))
    DestroyNow(*go);
  else if (auto* c = dynamic_cast<Component*>(object))
    DestroyComponentNow(*c);
}

void World::DontDestroyOnLoad(GameObject& object) { object.transform().root().gameObject().dontDestroyOnLoad_ = true; }

void World::ProcessDestroys(bool all) {
  // OnDestroy may destroy more; keep going until nothing due is left.
  for (bool again = true; again;) {
    again = false;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& p : pendingDestroy_) (all || p.at <= time_.time ? due : later).push_back(p);
    // Entries not yet due go back before any callback runs. What OnDestroy adds therefore joins
    // them in pendingDestroy_ and is looked at in the next pass.
    pendingDestroy_.swap(later);
    for (const auto& p : due) {
      Object* o = p.target.Get();
      if (!o) continue;
      again = true;
      DestroyImmediate(o);
    }
  }
}

void World::DestroyNow(GameObject& root) {
  // Goes on only if the object still occupies its slot in this world.
  if (root.table_ != &slots_ || slots_.Find(root.slot_, root.generation_) != &root) return;
  // Deactivating first makes OnDisable come before OnDestroy and takes the behaviours out of the
  // phase lists.
  if (root.activeInHierarchy_) DeactivateTree(root);
  std::vector<GameObject*> tree;
  CollectTree(root, tree);
  std::vector<ObjectRef> refs(tree.begin(), tree.end());
  for (const ObjectRef& ref : refs) {
    auto* go = static_cast<GameObject*>(ref.Get());
    if (!go) continue;
    go->destroyRequested_ = true;
    for (const auto& c : go->components_) {
      Behaviour* b = c->behaviour_;
      if (!b) continue;
      StopRoutines(*b, RoutineSet::All);
      RemoveFromLists(*b);
      if (b->awoken_) {
        // Cleared before the call, so that a nested destruction of the same object does not run
        // OnDestroy again.
        b->awoken_ = false;
        b->OnDestroy();
      }
    }
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnObjectDestroyed(*go);
  }
  // A callback above may have re-parented or destroyed part of the tree.
  tree.clear();
  if (slots_.Find(root.slot_, root.generation_) != &root) return;
  CollectTree(root, tree);
  // Only the root has to be unlinked from outside; links within the tree go away with their
  // objects.
  if (Transform* parent = root.transform_->parent_) std::erase(parent->children_, root.transform_);
  root.transform_->parent_ = nullptr;
  root.transform_->Moved();
  // Handles to the whole tree are cut before the first object is freed, so a destructor that reads
  // one gets null and not a freed neighbour.
  for (GameObject* go : tree) {
    for (auto& c : go->components_) Unregister(*c);
    Unregister(*go);
    --liveObjects_;
  }
  // Leaves a null entry instead of erasing, so other objects' ownerIndex_ and the start index held
  // by DoLoadScene remain valid until CompactObjects runs.
  for (GameObject* go : tree) objects_[go->ownerIndex_].reset();
  objectsDirty_ = true;
}

void World::DestroyRoots(bool keepPersistent) {
  // By handle: a callback of one root may destroy another.
  std::vector<ObjectRef> roots;
  for (GameObject* root : RootObjects())
    if (!keepPersistent || !root->dontDestroyOnLoad_) roots.emplace_back(root);
  for (const ObjectRef& r : roots)
    if (auto* go = static_cast<GameObject*>(r.Get())) DestroyNow(*go);
}

void World::DestroyComponentNow(Component& c) {
  // A game object keeps a raw pointer to its Transform and uses it for every hierarchy walk, so
  // the two can only go together.
  if (dynamic_cast<Transform*>(&c)) {
    Log::Error("Can't destroy Transform component of '" + c.GetName() + "'; destroy the object instead");
    return;
  }
  GameObject& go = c.gameObject();
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    if (b->enabledCalled_) DisableBehaviour(*b);
    StopRoutines(*b, RoutineSet::All);
    RemoveFromLists(*b);
    if (b->awoken_) {
      b->awoken_ = false;
      b->OnDestroy();
    }
  }
  auto it = std::find_if(go.components_.begin(), go.components_.end(), [&](const auto& p) { return p.get() == &c; });
  // OnDestroy may already have removed the component from its object; then nothing is left to
  // release.
  if (it == go.components_.end()) return;
  Unregister(c);
  go.components_.erase(it);
}

GameObject* World::FindWithTag(std::string_view tag) const {
  // objects_ keeps creation order, so of several matches the oldest active one is returned.
  for (const auto& go : objects_)
    if (go && go->IsAlive() && go->activeInHierarchy_ && go->tag_ == tag) return go.get();
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& go : objects_)
    if (go && go->IsAlive() && go->activeInHierarchy_ && go->tag_ == tag) out.push_back(go.get());
  return out;
}

GameObject* World::Find(std::string_view name) const {
  for (const auto& go : objects_)
    if (go && go->IsAlive() && go->activeInHierarchy_ && go->name_ == name) return go.get();
  return nullptr;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  // Inactive roots are included, unlike in the searches above, while roots marked for destruction
  // are left out.
  for (const auto& go : objects_)
    if (go && go->IsAlive() && !go->transform_->parent()) out.push_back(go.get());
  return out;
}

// --- frames ----------------------------------------------------------------------

void World::Step(float unscaledDeltaTime) {
  // A NaN, infinite or negative input would spoil the running clocks for good; it counts as a
  // frame of length 0.
  if (!std::isfinite(unscaledDeltaTime) || unscaledDeltaTime < 0.0f) unscaledDeltaTime = 0.0f;
  // time: advance the clocks.
  ++time_.frameCount;
  time_.unscaledDeltaTime = unscaledDeltaTime;
  time_.unscaledTime += unscaledDeltaTime;
  // The cap applies before the scale: a frame of 0.5 s with a cap of 0.1 and a timeScale of 2
  // gives 0.2. A negative timeScale stops the clock and does not turn it back.
  time_.deltaTime = std::min(unscaledDeltaTime, time_.maximumDeltaTime) * std::max(0.0f, time_.timeScale);
  time_.time += time_.deltaTime;
  time_.timeSinceLevelLoad = time_.time - levelLoadTime_;

  // start: behaviours enabled since last frame.
  RunPendingStarts();

  // fixed: as many fixed steps as the scaled time owes.
  fixedAccumulator_ += time_.deltaTime;
  const float frameDelta = time_.deltaTime;
  // With 0.05 s owed and a step of 0.02, two steps run and 0.01 is carried to the next frame. The
  // 1e-9 keeps a tiny rounding shortfall from delaying a step, and a step length of 0 must be
  // excluded or the loop would not end.
  while (time_.fixedDeltaTime > 0.0f && fixedAccumulator_ + 1e-9 >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = true;
    // Code that reads deltaTime during the fixed step gets the step length; the frame's own value
    // is put back afterwards.
    time_.deltaTime = time_.fixedDeltaTime;
    RunPhase(kListFixed, &Behaviour::FixedUpdate);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnFixedStep(time_.fixedDeltaTime);
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }

  // update: behaviours created in the fixed step start first.
  RunPendingStarts();
  RunPhase(kListUpdate, &Behaviour::Update);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnUpdate(time_.deltaTime);

  // routines: resume what is due.
  RunRoutines();

  // animate: animation systems raise clip events here.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnAnimate(time_.deltaTime);

  // late: followers see this frame's final placements.
  RunPhase(kListLate, &Behaviour::LateUpdate);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnLateUpdate(time_.deltaTime);

  // end: deferred destruction, then a requested scene load.
  ProcessDestroys(false);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnEndOfFrame();
  if (!pendingScene_.empty()) {
    std::string name;
    // The request is taken out before loading, so a LoadScene call made by the new scene's
    // callbacks stays queued for the next frame.
    name.swap(pendingScene_);
    std::string error;
    DoLoadScene(name, error);
    if (!error.empty()) Log::Error(error);
  }
  // Indices into the lists and into objects_ change here, so this has to follow the phases and the
  // scene load.
  CompactLists();
  CompactObjects();
}

void World::CompactObjects() {
  if (!objectsDirty_) return;
  std::erase(objects_, nullptr);
  for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->ownerIndex_ = i;
  objectsDirty_ = false;
}

// --- routines ---------------------------------------------------------------------

RoutineHandle World::StartRoutine(Behaviour& owner, Routine routine, RoutineKind kind) {
  if (!routine.valid() || !owner.IsAlive()) return {};
  // Invoke tasks may start on a disabled behaviour; only Routine tasks need an active and enabled
  // owner.
  if (kind == RoutineKind::Routine && !owner.isActiveAndEnabled()) {
    Log::Warning("Routine not started: '" + owner.GetName() + "' is inactive or disabled");
    return {};
  }
  auto task = std::make_unique<RoutineTask>();
  task->world = this;
  task->id = nextRoutineId_++;
  task->owner = ObjectRef(&owner);
  task->kind = kind;
  task->top = routine.release();
  task->top.promise().task = task.get();
  task->current = task->top;
  RoutineTask& ref = *task;
  // Stored before the first step, so StopRoutines can find the task if that step disables its
  // owner. The reference survives growth of routines_, because the vector holds pointers.
  routines_.push_back(std::move(task));
  Resume(ref);
  return {ref.id};
}

void World::Resume(RoutineTask& task) {
  task.running = true;
  // Cleared so that the previous wait does not carry over; with no new condition set, the task
  // counts as due on its next turn.
  task.wait = {};
  task.current.resume();
  task.running = false;
  if (task.stop || task.top.done()) FinishTask(task);
}

// Frees the coroutine but leaves the task in routines_, marked done, because the list may be in
// the middle of a walk; RunRoutines removes it at its end.
void World::FinishTask(RoutineTask& task) {
  if (task.top) task.top.destroy();
  task.top = {};
  task.done = true;
}

void World::StopRoutine(Behaviour& owner, RoutineHandle handle) {
  for (auto& task : routines_) {
    if (task->done || task->id != handle.id || task->owner.Get() != &owner) continue;
    // A coroutine must not be destroyed while it is executing. One that stops itself is flagged
    // instead, and Resume finishes it once control is back.
    if (task->running)
      task->stop = true;
    else
      FinishTask(*task);
  }
}

void World::StopRoutines(Behaviour& owner, RoutineSet which) {
  for (auto& task : routines_) {
    if (task->done || task->owner.Get() != &owner) continue;
    const bool isInvoke = task->kind == RoutineKind::Invoke;
    if ((which == RoutineSet::Routines && isInvoke) || (which == RoutineSet::Invokes && !isInvoke)) continue;
    if (task->running)
      task->stop = true;
    else
      FinishTask(*task);
  }
}

std::size_t World::RunningRoutineCount() const {
  std::size_t n = 0;
  for (const auto& task : routines_) n += !task->done;
  return n;
}

void World::RunRoutines() {
  // Routines started during this pass lie beyond n; StartRoutine has already run their first step.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineTask& task = *routines_[i];
    // A task whose suspendFrame is the current frame has had its step and waits for the next one.
    if (task.done || task.suspendFrame >= time_.frameCount) continue;
    // A destroyed owner, or one whose destruction is requested, runs no more steps.
    if (const Object* owner = task.owner.Get(); !owner || !owner->IsAlive()) {
      FinishTask(task);
      continue;
    }
    bool due = false;
    // With a timeScale of 0 the scaled clock stands still, so ScaledTime waits hold while
    // UnscaledTime waits still run out.
    switch (task.wait.kind) {
      case RoutineWait::Kind::None:
      case RoutineWait::Kind::Frame: due = true; break;
      case RoutineWait::Kind::ScaledTime: due = time_.time >= task.wait.until; break;
      case RoutineWait::Kind::UnscaledTime: due = time_.unscaledTime >= task.wait.until; break;
    }
    if (due) Resume(task);
  }
  std::erase_if(routines_, [](const auto& t) { return t->done; });
}

int World::AddTeardownListener(std::function<void(World&)> fn) {
  // Teardown and scene listeners draw from the same counter, so an id of one kind does not match
  // an entry of the other.
  const int id = nextListenerId_++;
  teardownListeners_.emplace_back(id, std::move(fn));
  return id;
}

void World::RemoveTeardownListener(int id) {
  std::erase_if(teardownListeners_, [id](const auto& p) { return p.first == id; });
}

// --- scenes -----------------------------------------------------------------------

void World::RegisterScene(std::string name, SceneBuilder build) { scenes_[std::move(name)] = std::move(build); }

bool World::HasScene(std::string_view name) const { return scenes_.count(std::string(name)) > 0; }

void World::LoadScene(std::string name) {
  if (!HasScene(name)) {
    sceneLoadError_ = "Scene '" + name + "' couldn't be loaded because it is not registered";
    Log::Error(sceneLoadError_);
    return;
  }
  // Only the name is kept, and Step loads it at the end of the frame. A second request before then
  // replaces the first.
  pendingScene_ = std::move(name);
}

bool World::LoadSceneNow(const std::string& name, std::string& error) {
  if (!HasScene(name)) {
    error = "Scene '" + name + "' couldn't be loaded because it is not registered";
    return false;
  }
  // Success is judged by error alone, so the string has to be empty on entry.
  DoLoadScene(name, error);
  return error.empty();
}

void World::DoLoadScene(const std::string& name, std::string& error) {
  const auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    error = "Scene '" + name + "' couldn't be loaded because it is not registered";
    sceneLoadError_ = error;
    return;
  }
  // Roots marked by DontDestroyOnLoad stay. DestroyRoots passes over objects already marked for
  // destruction, so ProcessDestroys has to follow and clear those.
  DestroyRoots(true);
  ProcessDestroys(true);

  // New objects are appended, so the scene's own begin here: with 3 entries present, its first
  // object has index 3.
  const std::size_t before = objects_.size();
  bool ok;
  {
    Dormant dormant(*this);
    ok = it->second(*this, error);
  }
  if (!ok) {
    // Nothing of a failed scene stays behind.
    for (std::size_t i = before; i < objects_.size(); ++i)
      if (objects_[i] && !objects_[i]->transform_->parent()) DestroyNow(*objects_[i]);
    if (error.empty()) error = "Scene '" + name + "' failed to build";
    sceneLoadError_ = error;
    return;
  }
  // Collected before the first Activate, as Awake may add objects of its own or destroy another
  // root of the scene.
  std::vector<ObjectRef> created;
  for (std::size_t i = before; i < objects_.size(); ++i)
    if (objects_[i] && !objects_[i]->transform_->parent()) created.emplace_back(objects_[i].get());
  for (const ObjectRef& r : created)
    if (auto* go = static_cast<GameObject*>(r.Get())) Activate(*go);

  // Clock and scene name change only after activation: Awake and OnEnable still see the old
  // values, while Start, which runs in a later RunPendingStarts, sees the new ones.
  levelLoadTime_ = time_.time;
  time_.timeSinceLevelLoad = 0.0;
  activeScene_ = name;
  loadedScenes_.push_back(name);
  const auto listeners = sceneListeners_;
  for (const auto& [id, fn] : listeners) fn(name);
}

int World::AddSceneLoadedListener(std::function<void(const std::string&)> fn) {
  const int id = nextListenerId_++;
  sceneListeners_.emplace_back(id, std::move(fn));
  return id;
}

void World::RemoveSceneLoadedListener(int id) {
  std::erase_if(sceneListeners_, [id](const auto& p) { return p.first == id; });
}

}  // namespace Holdout
