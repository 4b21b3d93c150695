#pragma once
// The world: owns every object, steps frames in engine order, loads scenes.
//
// One frame (Step) is a flat sequence of named phases:
//   1. time        advance scaled and unscaled clocks
//   2. start       Start of behaviours enabled since the last frame
//   3. fixed       FixedUpdate and the fixed-step systems (physics and its
//                  callbacks), as many 0.02 s steps as the scaled time owes
//   4. update      Update, then the update systems (navigation agents)
//   5. routines    resume routines and invokes that are due
//   6. animate     animation systems and clip events
//   7. late        LateUpdate, then the late systems (camera followers, effects)
//   8. end         deferred Destroy, then a requested scene load
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/app/application.h"
#include "engine/math/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/routine.h"
#include "engine/storage/key_value_store.h"

namespace Holdout {

struct Time {
  float deltaTime = 0.0f;          // scaled, clamped by maximumDeltaTime
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  double time = 0.0;               // scaled seconds since the world started
  double unscaledTime = 0.0;
  double fixedTime = 0.0;
  double timeSinceLevelLoad = 0.0;
  long long frameCount = 0;
  bool inFixedStep = false;
};

// An engine service that takes part in the frame (physics, navigation,
// animation, ad services …). Created on first use by World::System<S>().
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void OnFixedStep(float /*dt*/) {}
  virtual void OnUpdate(float /*dt*/) {}
  virtual void OnAnimate(float /*dt*/) {}
  virtual void OnLateUpdate(float /*dt*/) {}
  virtual void OnEndOfFrame() {}
  // An object is about to be destroyed (after its OnDestroy).
  virtual void OnObjectDestroyed(GameObject&) {}
};

struct RoutineTask;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- objects -------------------------------------------------------------
  // A new root object, active, at the origin.
  GameObject& CreateGameObject(std::string name = "GameObject");
  // Deep copy of a hierarchy: components and their editor fields are copied,
  // references into the copied hierarchy point at the copies. The copy takes
  // the original's placement and active state; when active, its Awake and
  // OnEnable run before this returns.
  GameObject& Instantiate(const GameObject& original);
  GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation);
  GameObject& Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays = false);
  // Destroys at the end of the frame (or after `delay` seconds of game time).
  void Destroy(Object* object, float delay = 0.0f);
  // Destroys now; for tools and teardown, not for game code mid-frame.
  void DestroyImmediate(Object* object);
  void DontDestroyOnLoad(GameObject& object);

  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // First active object with this name.
  GameObject* Find(std::string_view name) const;
  std::vector<GameObject*> RootObjects() const;
  std::size_t ObjectCount() const { return liveObjects_; }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

  // --- frames ----------------------------------------------------------------
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  // Runs one frame of `unscaledDeltaTime` seconds.
  void Step(float unscaledDeltaTime);

  // What the platform gives the game: OpenURL, Quit, reachability.
  Application& application() { return application_; }
  // The persistent key-value store; in memory unless a file-backed one is set.
  KeyValueStore& prefs() { return *prefs_; }
  void SetPrefs(std::unique_ptr<KeyValueStore> store) { prefs_ = std::move(store); }
  // The world's seeded random source.
  Random& random() { return random_; }

  template <class S>
  S& System();
  template <class S>
  S* FindSystem() const;

  // --- scenes ----------------------------------------------------------------
  using SceneBuilder = std::function<bool(World&, std::string& error)>;
  void RegisterScene(std::string name, SceneBuilder build);
  bool HasScene(std::string_view name) const;
  // Loads at the end of the frame: objects not marked DontDestroyOnLoad are
  // destroyed, the scene is built and the scene-loaded listeners are told.
  void LoadScene(std::string name);
  // Loads now (start-up, tools); false with an error when the scene fails.
  bool LoadSceneNow(const std::string& name, std::string& error);
  const std::string& activeSceneName() const { return activeScene_; }
  const std::vector<std::string>& loadedScenes() const { return loadedScenes_; }
  // Why the latest scene load that failed did (not registered, or its
  // document did not build); empty while every load has succeeded. A deferred
  // load only logs its failure, so a run checks here to stop.
  const std::string& sceneLoadError() const { return sceneLoadError_; }
  int AddSceneLoadedListener(std::function<void(const std::string&)> fn);
  void RemoveSceneLoadedListener(int id);

  // --- routines (used by Behaviour) ---------------------------------------
  enum class RoutineKind { Routine, Invoke };
  enum class RoutineSet { Routines, Invokes, All };
  RoutineHandle StartRoutine(Behaviour& owner, Routine routine, RoutineKind kind = RoutineKind::Routine);
  void StopRoutine(Behaviour& owner, RoutineHandle handle);
  void StopRoutines(Behaviour& owner, RoutineSet which);
  std::size_t RunningRoutineCount() const;

  // Called when the world is torn down, before any object dies; for process-wide
  // state (static pools, singletons) that holds handles into this world.
  int AddTeardownListener(std::function<void(World&)> fn);
  void RemoveTeardownListener(int id);

  // --- used by GameObject/Behaviour; not for game code ------------------
  void AttachComponent(GameObject& go, std::unique_ptr<Component> c);
  void SetActive(GameObject& go, bool on);
  void SetEnabled(Behaviour& b, bool on);
  void OnReparented(Transform& t);
  // Objects built by a loader stay dormant (no Awake/OnEnable) until released.
  struct Dormant {
    World& world;
    explicit Dormant(World& w) : world(w) { ++w.dormant_; }
    ~Dormant() { --world.dormant_; }
  };
  // Runs the activation step of a hierarchy built while dormant.
  void Activate(GameObject& root);
  const SlotTable& slots() const { return slots_; }

 private:
  friend struct RoutineTask;
  friend class RoutineScheduler;
  struct PendingDestroy {
    ObjectRef target;
    double at;
  };

  void Register(Object& o);
  void Unregister(Object& o);
  void ActivateTree(GameObject& go);
  void DeactivateTree(GameObject& go);
  void EnableBehaviour(Behaviour& b);
  void DisableBehaviour(Behaviour& b);
  void AddToLists(Behaviour& b);
  void RemoveFromLists(Behaviour& b);
  void RunPendingStarts();
  void RunPhase(int list, void (Behaviour::*fn)());
  void CompactLists();
  void CompactObjects();
  void RunRoutines();
  void Resume(RoutineTask& task);
  void FinishTask(RoutineTask& task);
  void ProcessDestroys(bool all);
  void DestroyNow(GameObject& go);
  void DestroyRoots(bool keepPersistent);
  void DestroyComponentNow(Component& c);
  void DoLoadScene(const std::string& name, std::string& error);
  GameObject& CloneTree(const GameObject& src, Transform* parent,
                        std::vector<std::pair<const Object*, Object*>>& map);

  SlotTable slots_;
  Application application_;
  std::unique_ptr<KeyValueStore> prefs_ = std::make_unique<KeyValueStore>();
  Random random_;
  // Owning storage of every object in creation order; destroyed entries are
  // null until the end of the frame compacts them away.
  std::vector<std::unique_ptr<GameObject>> objects_;
  bool objectsDirty_ = false;
  std::size_t liveObjects_ = 0;
  Time time_;
  double fixedAccumulator_ = 0.0;
  int dormant_ = 0;

  std::vector<Behaviour*> lists_[3];
  bool listsDirty_ = false;
  std::vector<ObjectRef> pendingStart_;
  std::vector<PendingDestroy> pendingDestroy_;

  std::vector<std::unique_ptr<RoutineTask>> routines_;
  std::uint64_t nextRoutineId_ = 1;

  std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems_;

  std::unordered_map<std::string, SceneBuilder> scenes_;
  std::string activeScene_;
  std::string pendingScene_;
  std::string sceneLoadError_;
  std::vector<std::string> loadedScenes_;
  std::vector<std::pair<int, std::function<void(const std::string&)>>> sceneListeners_;
  std::vector<std::pair<int, std::function<void(World&)>>> teardownListeners_;
  double levelLoadTime_ = 0.0;
  int nextListenerId_ = 1;
};

// One started routine: the top-level coroutine, the innermost one suspended,
// and what it waits for.
struct RoutineTask {
  World* world = nullptr;
  std::uint64_t id = 0;
  ObjectRef owner;
  World::RoutineKind kind = World::RoutineKind::Routine;
  Routine::Handle top;
  std::coroutine_handle<> current;
  RoutineWait wait;
  long long suspendFrame = -1;
  bool running = false;
  bool stop = false;
  bool done = false;
};

// ---------------------------------------------------------------------------

template <class T>
T& GameObject::AddComponent() {
  static_assert(std::is_same_v<typename T::ThisClass, T>, "declare HOLDOUT_CLASS(T, Base) in the class");
  auto c = std::make_unique<T>();
  if constexpr (std::derived_from<T, Behaviour>) c->SetPhases(PhasesOf<T>());
  T& ref = *c;
  world().AttachComponent(*this, std::move(c));
  return ref;
}

template <class S>
S& World::System() {
  for (auto& [type, sys] : systems_)
    if (type == std::type_index(typeid(S))) return static_cast<S&>(*sys);
  auto sys = std::make_unique<S>(*this);
  S& ref = *sys;
  systems_.emplace_back(std::type_index(typeid(S)), std::move(sys));
  return ref;
}

template <class S>
S* World::FindSystem() const {
  for (auto& [type, sys] : systems_)
    if (type == std::type_index(typeid(S))) return static_cast<S*>(sys.get());
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (const auto& root : RootObjects())
    for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

}  // namespace Holdout
