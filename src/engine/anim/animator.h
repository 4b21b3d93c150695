#pragma once
// The animation state machine of an object: parameters, one current state
// per layer, transitions and clip events, driven by a shared controller
// asset. The world's AnimationSystem advances every enabled animator once
// per frame in the animation phase (after routines, before LateUpdate); clip
// events are delivered then, to every component of the animator's object
// that registers a method of the event's name (arity 0, or 1 taking the
// event's argument).
//
// Requests (Play) take effect at the next animation step. Playing the state
// that is already playing — or that the running transition leads to —
// leaves it running instead of restarting it; give a normalized time to
// restart on purpose.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/scene/component.h"

namespace Holdout {

class AnimationSystem;

struct AnimatorStateInfo {
  int shortNameHash = 0;
  int fullPathHash = 0;
  float normalizedTime = 0.0f;  // integer part: completed loops
  float length = 0.0f;          // clip length in seconds
  float speed = 1.0f;
  bool loop = false;
  // True for the state's own name or its "<layer>.<state>" path.
  bool IsName(std::string_view name) const;
};

class Animator : public Behaviour {
  HOLDOUT_CLASS(Animator, Behaviour)
 public:
  // Editor fields.
  std::string controller;  // controller asset path, relative to the data root
  bool keepAnimatorStateOnDisable = false;

  static int StringToHash(std::string_view name) { return AnimatorHash(name); }

  // Binds a controller now: states and parameters start from their defaults.
  // The `controller` field takes the controller's path, so copies load the same.
  void SetController(std::shared_ptr<const AnimatorController> c);
  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
  // Every layer back to its default state, every parameter to its default.
  void Rebind();

  // --- parameters ------------------------------------------------------------------
  void SetFloat(std::string_view name, float value);
  void SetFloat(int id, float value);
  float GetFloat(std::string_view name) const;
  float GetFloat(int id) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int id, bool value);
  bool GetBool(std::string_view name) const;  // triggers read as set or not
  bool GetBool(int id) const;
  void SetInteger(std::string_view name, int value);
  void SetInteger(int id, int value);
  int GetInteger(std::string_view name) const;
  int GetInteger(int id) const;
  // A trigger stays set until a transition that tests it fires, or ResetTrigger.
  void SetTrigger(std::string_view name);
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int id);
  bool HasParameter(std::string_view name) const;

  // --- states ----------------------------------------------------------------------
  // On the first layer that has the state.
  void Play(std::string_view state);
  void Play(std::string_view state, int layer);
  // Restarts at `normalizedTime` even when the state is already playing.
  void Play(std::string_view state, int layer, float normalizedTime);
  void Play(int stateHash, int layer = -1);
  bool HasState(int layer, int stateHash) const;

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // The destination of the running transition (empty info when none).
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;

  // --- layers ----------------------------------------------------------------------
  int layerCount() const;
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(std::string_view name) const;
  // The first layer always weighs 1. Events fire only on layers of weight above 0.
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  // Playback speed multiplier (0 or more).
  float speed() const { return speed_; }
  void SetSpeed(float s);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimationSystem;

  union Value {
    float f;
    int i;
    bool b;
  };
  struct PlayRequest {
    int state = -1;
    float normalizedTime = 0.0f;
    bool restart = false;
  };
  struct LayerState {
    int state = 0;
    // Normalized clip times, unbounded for loops; double so that a state
    // looping for hours still advances by exact frame steps.
    double time = 0.0;
    bool fresh = true;   // entered since the last advance: events at its start time fire
    int next = -1;       // destination of the running transition
    double nextTime = 0.0;
    bool nextFresh = true;
    float elapsed = 0.0f;  // seconds into the transition
    float duration = 0.0f;
    float weight = 1.0f;
    PlayRequest request;
  };
  struct PendingEvent {
    int layer, state, event;
  };
  // Components of the object that receive one event function, cached until
  // the object's component list changes.
  struct Receiver {
    ObjectRef component;
    const MethodInfo* method;
  };

  // One animation step; events are delivered after every layer has moved.
  void Step(float dt);
  void ApplyRequest(LayerState& l);
  void Advance(int layer, int state, double& time, bool& fresh, float seconds);
  bool ExitTimeReached(const AnimatorState& s, const AnimatorTransition& t, double before, double after) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  void StartTransition(LayerState& l, const AnimatorTransition& t);
  void EvaluateTransitions(int layer, double before);
  void DeliverEvents();
  const std::vector<Receiver>& ReceiversOf(int function);

  int Parameter(std::string_view name, AnimatorControllerParameterType type, const char* op) const;
  int Parameter(int id, AnimatorControllerParameterType type, const char* op) const;
  int StateIndexIn(int layer, std::string_view name) const;
  void RequestPlay(int layer, int state, float normalizedTime, bool restart);
  void PlayByName(std::string_view state, int layer, float normalizedTime, bool restart);
  AnimatorStateInfo Info(int layer, int state, double time) const;
  AnimationSystem& system() const;
  // "Animator on '<object>': ", the start of this animator's log lines.
  std::string Who() const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Value> values_;
  std::vector<LayerState> layers_;
  float speed_ = 1.0f;
  std::uint64_t binding_ = 0;  // changes whenever the controller or its state is reset

  std::vector<PendingEvent> pending_;
  std::vector<ObjectRef> receiverSignature_;
  std::vector<std::vector<Receiver>> receivers_;
  std::vector<bool> receiversResolved_;
};

}  // namespace Holdout
