#pragma once
// Static object pools of pre-built, deactivated copies of a template object,
// keyed by the component class that a script name resolves to through the
// class registry. An instance is free while its object is inactive and taken
// while active; nothing else records ownership. Pools never grow.
//
// The state exists once per T for the whole process and survives scene loads;
// the objects belong to the scene they were built in and die with it. An
// instance whose object is gone is neither free nor taken: it is skipped. When
// a world is torn down, every pool whose template lived there is forgotten and
// every handle into it dropped.
//
// Copies are made in the template's world. Destruction is deferred to the end
// of the frame, as game code expects of Destroy; a destroyed instance leaves
// its pool's list at once.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "core/pool_managers.h"
#include "core/world_teardown_hooks.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"

namespace Kestrivane {

template <class T>
class GenericPoolManager {
 public:
  struct PoolEntry {
    const Holdout::ClassInfo* objectType = nullptr;  // the pool's key
    std::vector<Holdout::Ref<T>> instances;          // in creation order
    bool preSeeded = false;                          // the instances have been built
    int poolSize = 0;                                // instances the pool builds
    Holdout::Ref<Holdout::GameObject> prefab;        // the template copied to build them
  };

  // Parent of newly built instances; each successful CreatePool replaces it.
  inline static thread_local Holdout::Ref<Holdout::GameObject> dedfaultParent;

  static void CreatePool(Holdout::Ref<Holdout::GameObject> prefab, const std::string& scriptName, int poolSize,
                         bool preseed) {
    Touch();
    const Holdout::ClassInfo* type = Holdout::ClassRegistry::Global().Find(scriptName);
    if (!type) {
      Holdout::Log::Error("Failed to get Type for script: " + scriptName);
      return;
    }
    if (FindByClass(*type)) {
      Holdout::Log::Warning("Pool already exists for the specified object type.");
      return;
    }
    Holdout::GameObject* tpl = Usable(prefab);
    if (!tpl) {
      Holdout::Log::Error(MissingTemplate(scriptName));
      return;
    }
    Holdout::World& world = tpl->world();
    if (WorldTeardownHooks::IsTearingDown(world)) return;
    Watch(world);
    dedfaultParent = &world.CreateGameObject(scriptName + "ParentObject");

    PoolEntry& entry = pools.emplace_back();
    entry.objectType = type;
    entry.poolSize = poolSize;
    entry.prefab = prefab;
    if (preseed) static_cast<void>(Seed(entry, scriptName));
  }

  // Template of the pool for that class; null when there is none (or it is gone).
  static Holdout::GameObject* GetPoolPrefab(const std::string& scriptName) {
    Touch();
    const PoolEntry* entry = FindByName(scriptName);
    return entry ? LiveObject(entry->prefab) : nullptr;
  }

  static int GetPoolSize(const std::string& scriptName) {
    Touch();
    const PoolEntry* entry = FindByName(scriptName);
    return entry ? entry->poolSize : 0;
  }

  // The first free instance, placed and then activated (so code that runs on
  // activation sees the new place); null when there is none.
  static T* Spawn(const std::string& scriptName, Holdout::Vector3 spawnPosition, Holdout::Quaternion spawnRotation) {
    Touch();
    PoolEntry* entry = Lookup(scriptName);
    if (!entry) return nullptr;
    if (!entry->preSeeded && entry->poolSize >= 1) {
      entry = Seed(*entry, scriptName);
      if (!entry) return nullptr;  // the copies' own activation cleared the pools
    }
    T* instance = FirstFree(*entry);
    if (!instance) {
      Holdout::Log::Warning("No inactive objects in the pool for " + scriptName + ". Consider increasing pool size.");
      return nullptr;
    }
    instance->transform().SetPositionAndRotation(spawnPosition, spawnRotation);
    instance->gameObject().SetActive(true);
    return instance;
  }

  // As above, then re-parented under `parent` (null: the scene root) with its
  // world placement kept.
  static T* Spawn(const std::string& scriptName, Holdout::Vector3 spawnPosition, Holdout::Quaternion spawnRotation,
                  Holdout::Transform* parent) {
    T* instance = Spawn(scriptName, spawnPosition, spawnRotation);
    if (instance) PlaceUnder(instance->gameObject(), parent);
    return instance;
  }

  // As above; when the pool's template is not `replacePrefab`, the instance
  // is swapped for a copy of `replacePrefab` in its place in the pool. The
  // pool's template stays, so the swap repeats on every such call. A null
  // `replacePrefab` swaps nothing.
  static T* Spawn(const std::string& scriptName, Holdout::Vector3 spawnPosition, Holdout::Quaternion spawnRotation,
                  Holdout::Transform* parent, Holdout::Ref<Holdout::GameObject> replacePrefab) {
    Touch();
    T* instance = Spawn(scriptName, spawnPosition, spawnRotation, parent);
    if (!instance) return nullptr;
    // Code run by the activation may have cleared the pools.
    PoolEntry* entry = FindByName(scriptName);
    if (entry && replacePrefab.IsSet() && !(entry->prefab == replacePrefab))
      instance = ReplacePrefabForInstance(instance, *entry, spawnPosition, spawnRotation, parent, replacePrefab);
    if (!instance) return nullptr;
    PlaceUnder(instance->gameObject(), parent);
    instance->transform().SetPositionAndRotation(spawnPosition, spawnRotation);
    instance->gameObject().SetActive(true);
    return instance;
  }

  // Returns an instance to its pool by deactivating its object, when T has a
  // pool for that class; membership is not checked and the object stays where
  // it is. `objectToDespawn` may be any component on the pooled object.
  static void Despawn(Holdout::Component* objectToDespawn, const std::string& scriptName) {
    Touch();
    if (!objectToDespawn || !objectToDespawn->IsAlive() || !FindByName(scriptName)) return;
    objectToDespawn->gameObject().SetActive(false);
  }

  // Swaps `pooledObject` for a copy of `replacePrefab` at the same place in
  // the pool of the entry's class and returns the copy, active; the old object
  // is destroyed. When the swap cannot happen (no usable template, or
  // `pooledObject` is not in that pool) `pooledObject` is returned untouched.
  static T* ReplacePrefabForInstance(T* pooledObject, PoolEntry& poolEntry, Holdout::Vector3 spawnPosition,
                                     Holdout::Quaternion spawnRotation, Holdout::Transform* parent,
                                     Holdout::Ref<Holdout::GameObject> replacePrefab) {
    Touch();
    const Holdout::Ref<T> pooled = pooledObject;
    if (!pooledObject || !SlotOf(poolEntry, pooled)) return pooledObject;
    const Holdout::ClassInfo& type = *poolEntry.objectType;
    Holdout::GameObject* tpl = Usable(replacePrefab);
    if (!tpl) {
      Holdout::Log::Error(MissingTemplate(type.name));
      return pooledObject;
    }
    Holdout::World& world = tpl->world();
    if (WorldTeardownHooks::IsTearingDown(world)) return pooledObject;
    Watch(world);
    // From here on foreign code runs (the copy's and the old object's
    // activation steps); the pool is found again by its class each time.
    Holdout::GameObject& copy = world.Instantiate(*tpl);
    const Holdout::Ref<T> made = copy.GetComponent<T>();
    if (!made) {  // its own activation removed it
      world.Destroy(&copy);
      return pooledObject;
    }
    copy.SetActive(false);
    PlaceUnder(copy, parent);
    copy.transform().SetLocalPosition(spawnPosition);
    copy.transform().SetRotation(spawnRotation);

    if (T* old = Live(pooled)) old->gameObject().SetActive(false);
    PoolEntry* entry = FindByClass(type);
    Holdout::Ref<T>* slot = entry ? SlotOf(*entry, pooled) : nullptr;
    if (!slot || !Live(made)) {
      // The old instance left the pool, or the copy died, while they were being put away.
      world.Destroy(&copy);
      return nullptr;
    }
    *slot = made;
    if (T* old = Live(pooled)) old->world().Destroy(&old->gameObject());
    copy.SetActive(true);
    return made.Get();
  }

  // Rebuilds a whole pool from another template: every instance, free or
  // taken, is destroyed and poolSize copies of `newPrefab` take their place.
  // Nothing changes when there is no such pool or `newPrefab` is unusable.
  static void ReplacePrefab(const std::string& scriptName, Holdout::Ref<Holdout::GameObject> newPrefab) {
    Touch();
    PoolEntry* entry = FindByName(scriptName);
    if (!entry) return;
    Holdout::GameObject* tpl = Usable(newPrefab);
    if (!tpl) {
      Holdout::Log::Error(MissingTemplate(scriptName));
      return;
    }
    if (WorldTeardownHooks::IsTearingDown(tpl->world())) return;
    Watch(tpl->world());
    while (!entry->instances.empty()) {
      if (T* instance = Live(entry->instances.back())) instance->world().Destroy(&instance->gameObject());
      entry->instances.pop_back();
    }
    entry->prefab = newPrefab;
    // Marks the pool seeded, so that an unseeded pool is not built a second
    // time at its first spawn.
    static_cast<void>(Seed(*entry, scriptName));
    Holdout::Log::Info("Prefab replaced for " + scriptName + " pool.");
  }

  // Forgets every pool of T; the objects stay in the scene as they are.
  static void ClearAllPools() {
    Touch();
    for (PoolEntry& entry : pools) entry.instances.clear();
    pools.clear();
  }

  // Destroys every pooled object of T and forgets every pool of T.
  static void ClearAllPoolsAndDestroyObject() {
    Touch();
    for (PoolEntry& entry : pools) {
      while (!entry.instances.empty()) {
        if (T* instance = Live(entry.instances.back())) instance->world().Destroy(&instance->gameObject());
        entry.instances.pop_back();
      }
    }
    pools.clear();
  }

  // The pools of T in creation order, for inspection.
  static const std::vector<PoolEntry>& Pools() { return pools; }

 private:
  inline static thread_local std::vector<PoolEntry> pools;
  inline static const bool registered_ = PoolManagers::Add(T::StaticClass(), &CreatePool);

  // Every public operation mentions the registration so that using the
  // manager anywhere enters it in PoolManagers.
  static void Touch() { static_cast<void>(registered_); }

  static std::string MissingTemplate(const std::string& scriptName) {
    return "Pool template for " + scriptName + " is missing or has no " + T::StaticClass().name + " component.";
  }

  static Holdout::GameObject* LiveObject(const Holdout::Ref<Holdout::GameObject>& ref) {
    Holdout::GameObject* go = ref.Get();
    return go && go->IsAlive() ? go : nullptr;
  }
  // A template that exists and carries a T.
  static Holdout::GameObject* Usable(const Holdout::Ref<Holdout::GameObject>& ref) {
    Holdout::GameObject* go = LiveObject(ref);
    return go && go->GetComponent<T>() ? go : nullptr;
  }
  static T* Live(const Holdout::Ref<T>& ref) {
    T* t = ref.Get();
    return t && t->IsAlive() && t->gameObject().IsAlive() ? t : nullptr;
  }

  static PoolEntry* FindByClass(const Holdout::ClassInfo& type) {
    for (PoolEntry& entry : pools)
      if (entry.objectType == &type) return &entry;
    return nullptr;
  }
  // A class has exactly one registered name, so matching the entries' class
  // names is resolving the name; the registry is asked only on a miss.
  static PoolEntry* FindByName(const std::string& scriptName) {
    for (PoolEntry& entry : pools)
      if (entry.objectType->name == scriptName) return &entry;
    if (pools.empty()) return nullptr;
    const Holdout::ClassInfo* type = Holdout::ClassRegistry::Global().Find(scriptName);
    return type ? FindByClass(*type) : nullptr;
  }
  static PoolEntry* Lookup(const std::string& scriptName) {
    if (pools.empty()) {
      Holdout::Log::Error("Pool not created. Call CreatePool first.");
      return nullptr;
    }
    PoolEntry* entry = FindByName(scriptName);
    if (!entry) Holdout::Log::Error("Pool not found for the specified object type. Call CreatePool first.");
    return entry;
  }

  static Holdout::Ref<T>* SlotOf(PoolEntry& entry, const Holdout::Ref<T>& instance) {
    const auto it = std::find(entry.instances.begin(), entry.instances.end(), instance);
    return it == entry.instances.end() ? nullptr : &*it;
  }

  static T* FirstFree(const PoolEntry& entry) {
    for (const Holdout::Ref<T>& ref : entry.instances)
      if (T* t = Live(ref); t && !t->gameObject().activeSelf()) return t;
    return nullptr;
  }

  // Parents across worlds cannot exist; such a copy stays at the root.
  static void PlaceUnder(Holdout::GameObject& go, Holdout::Transform* parent) {
    if (parent && &parent->world() != &go.world()) parent = nullptr;
    go.transform().SetParent(parent, true);
  }

  // Builds the entry's poolSize instances from its template under the
  // current dedfaultParent; the entry counts as seeded once one is built.
  // Copies of an active template wake as they are made and may run any code,
  // even code that changes the pools, so the entry is found again by its
  // class afterwards; the result is that entry, or null when it is gone.
  static PoolEntry* Seed(PoolEntry& entry, const std::string& scriptName) {
    const Holdout::ClassInfo& type = *entry.objectType;
    const int count = entry.poolSize;
    Holdout::GameObject* tpl = Usable(entry.prefab);
    if (!tpl) {
      Holdout::Log::Error(MissingTemplate(scriptName));
      return &entry;
    }
    Holdout::World& world = tpl->world();
    if (WorldTeardownHooks::IsTearingDown(world)) return &entry;
    const Holdout::Ref<Holdout::GameObject> source = tpl;
    const Holdout::Ref<Holdout::GameObject> parent = dedfaultParent;
    std::vector<Holdout::Ref<T>> built;
    for (int i = 0; i < count; ++i) {
      Holdout::GameObject* from = LiveObject(source);
      if (!from) break;
      Holdout::GameObject& copy = world.Instantiate(*from);
      T* component = copy.GetComponent<T>();
      if (!component) {  // its own activation removed it
        world.Destroy(&copy);
        continue;
      }
      copy.SetActive(false);
      if (Holdout::GameObject* p = LiveObject(parent)) PlaceUnder(copy, &p->transform());
      built.emplace_back(component);
    }
    PoolEntry* found = FindByClass(type);
    if (!found) return nullptr;
    found->instances.insert(found->instances.end(), built.begin(), built.end());
    if (!found->instances.empty()) found->preSeeded = true;
    return found;
  }

  static void Watch(Holdout::World& world) {
    WorldTeardownHooks::Watch(world, &pools, [](Holdout::World& gone) {
      const auto in = [&gone](const Holdout::ObjectRef& r) { return r.IsSet() && r.world() == &gone; };
      std::erase_if(pools, [&in](const PoolEntry& e) { return in(e.prefab.untyped()); });
      for (PoolEntry& e : pools) std::erase_if(e.instances, [&in](const Holdout::Ref<T>& r) { return in(r.untyped()); });
      if (in(dedfaultParent.untyped())) dedfaultParent = nullptr;
    });
  }
};

}  // namespace Kestrivane
