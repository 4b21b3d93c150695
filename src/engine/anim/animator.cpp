/*
 * Plays a controller's states on each layer, moves between them and calls the methods named by
 * clip events. Rebind builds the parameter values and layer states in the same order as the
 * asset's lists, so one index serves both. Play calls only store a request and setters only write
 * values; the next Step acts on them. Step takes each layer through request, time and transitions,
 * queuing events on the way, and delivers the queue once all layers are done. Handlers may change
 * the animator, so delivery works on its own copy of the queue and watches the binding number.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/app/log.h"
#include "engine/math/mathf.h"
#include "engine/scene/world.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(Animator, "Animator", [](auto& c) {
  c.Field("controller", &Animator::controller);
  c.Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);
})

namespace {
using ParamType = AnimatorControllerParameterType;
// A frame that spans more loops than this (a tiny clip at a huge speed)
// raises the events of the last loops only.
constexpr double kMaxLoopsPerStep = 8.0;
}  // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const {
  // Tested first so that the empty info returned for a bad layer cannot match through its hash
  // values.
  if (length <= 0.0f) return false;  // no state
  const int h = AnimatorHash(name);
  return h == shortNameHash || h == fullPathHash;
}

AnimationSystem& Animator::system() const { return world().System<AnimationSystem>(); }

std::string Animator::Who() const { return "Animator on '" + GetName() + "': "; }

// --- binding ---------------------------------------------------------------------------

void Animator::Awake() {
  // A controller set from code before Awake takes precedence over the path in the field.
  if (controller_ || controller.empty()) return;
  if (auto c = system().Controller(controller)) SetController(std::move(c));
}

void Animator::OnEnable() { system().Register(*this); }

void Animator::OnDisable() {
  system().Unregister(*this);
  // Puts states and parameters back to their defaults and drops requests and queued events, so an
  // object taken from a pool starts afresh. With the flag set it resumes where it stopped.
  if (!keepAnimatorStateOnDisable) Rebind();
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  controller_ = std::move(c);
  if (controller_) controller = controller_->path;
  // The cached receivers are indexed by the old controller's event names; an empty signature makes
  // ReceiversOf rebuild them.
  receiverSignature_.clear();
  Rebind();
}

void Animator::Rebind() {
  // Tells a DeliverEvents call that is still running that its remaining events belong to an
  // earlier binding.
  ++binding_;
  pending_.clear();
  values_.clear();
  layers_.clear();
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters) {
    Value v{};
    switch (p.type) {
      case ParamType::Float: v.f = p.defaultFloat; break;
      case ParamType::Int: v.i = p.defaultInt; break;
      case ParamType::Bool: v.b = p.defaultBool; break;
      case ParamType::Trigger: v.b = false; break;
    }
    // One value is pushed per parameter whatever its type, which keeps values_ in step with the
    // controller's parameter list.
    values_.push_back(v);
  }
  for (std::size_t i = 0; i < controller_->layers.size(); ++i) {
    LayerState l;
    l.state = controller_->layers[i].defaultState;
    // The base layer starts at full weight whatever the asset says, and SetLayerWeight leaves it
    // there.
    l.weight = i == 0 ? 1.0f : controller_->layers[i].defaultWeight;
    layers_.push_back(l);
  }
}

// --- parameters -------------------------------------------------------------------------

int Animator::Parameter(std::string_view name, ParamType type, const char* op) const {
  // The result is an index into values_, or -1 when the parameter cannot be used. Having no
  // controller is not reported; an unknown name or a wrong type is, once per key.
  if (!controller_) return -1;
  const int index = controller_->FindParameter(AnimatorHash(name));
  // The name is compared as well as the hash, since two names can share a hash.
  if (index < 0 || controller_->parameters[static_cast<std::size_t>(index)].name != name) {
    if (system().FirstReport("parameter:" + std::string(name)))
      Log::Warning(Who() + "parameter '" + std::string(name) + "' does not exist");
    return -1;
  }
  const AnimatorParameter& p = controller_->parameters[static_cast<std::size_t>(index)];
  // A trigger reads like a bool (set or not); it is only written as a trigger.
  const bool readsTrigger = type == ParamType::Bool && p.type == ParamType::Trigger && std::string_view(op) == "GetBool";
  // GetBool on a trigger passes here, while SetBool on the same trigger warns and returns -1.
  if (p.type != type && !readsTrigger) {
    // The key includes the operation, so a wrong SetFloat and a wrong GetFloat on one parameter
    // are each logged once.
    if (system().FirstReport("parameter type:" + p.name + ":" + op))
      Log::Warning(Who() + op + " on parameter '" + p.name + "', which is a " + AnimatorParameterTypeName(p.type));
    return -1;
  }
  return index;
}

int Animator::Parameter(int id, ParamType type, const char* op) const {
  if (!controller_) return -1;
  const int index = controller_->FindParameter(id);
  if (index < 0) {
    if (system().FirstReport("parameter id:" + std::to_string(id)))
      Log::Warning(Who() + "no parameter with hash " + std::to_string(id));
    return -1;
  }
  // Goes on through the name overload so that the type rules and their warnings are kept in one
  // place.
  return Parameter(controller_->parameters[static_cast<std::size_t>(index)].name, type, op);
}

void Animator::SetFloat(std::string_view name, float value) {
  // A result of -1 leaves the values untouched; Parameter has already dealt with the warning. The
  // other setters work the same way.
  if (const int i = Parameter(name, ParamType::Float, "SetFloat"); i >= 0) values_[static_cast<std::size_t>(i)].f = value;
}
void Animator::SetFloat(int id, float value) {
  if (const int i = Parameter(id, ParamType::Float, "SetFloat"); i >= 0) values_[static_cast<std::size_t>(i)].f = value;
}
float Animator::GetFloat(std::string_view name) const {
  const int i = Parameter(name, ParamType::Float, "GetFloat");
  // A failed read gives 0, which a caller cannot tell from a stored 0; HasParameter tells them
  // apart.
  return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.0f;
}
float Animator::GetFloat(int id) const {
  const int i = Parameter(id, ParamType::Float, "GetFloat");
  return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (const int i = Parameter(name, ParamType::Bool, "SetBool"); i >= 0) values_[static_cast<std::size_t>(i)].b = value;
}
void Animator::SetBool(int id, bool value) {
  if (const int i = Parameter(id, ParamType::Bool, "SetBool"); i >= 0) values_[static_cast<std::size_t>(i)].b = value;
}
bool Animator::GetBool(std::string_view name) const {
  const int i = Parameter(name, ParamType::Bool, "GetBool");
  return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}
bool Animator::GetBool(int id) const {
  const int i = Parameter(id, ParamType::Bool, "GetBool");
  return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (const int i = Parameter(name, ParamType::Int, "SetInteger"); i >= 0) values_[static_cast<std::size_t>(i)].i = value;
}
void Animator::SetInteger(int id, int value) {
  if (const int i = Parameter(id, ParamType::Int, "SetInteger"); i >= 0) values_[static_cast<std::size_t>(i)].i = value;
}
int Animator::GetInteger(std::string_view name) const {
  const int i = Parameter(name, ParamType::Int, "GetInteger");
  return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}
int Animator::GetInteger(int id) const {
  const int i = Parameter(id, ParamType::Int, "GetInteger");
  return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}
void Animator::SetTrigger(std::string_view name) {
  // Stays set until a transition with this trigger among its conditions starts, or until
  // ResetTrigger or Rebind clears it.
  if (const int i = Parameter(name, ParamType::Trigger, "SetTrigger"); i >= 0) values_[static_cast<std::size_t>(i)].b = true;
}
void Animator::SetTrigger(int id) {
  if (const int i = Parameter(id, ParamType::Trigger, "SetTrigger"); i >= 0) values_[static_cast<std::size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (const int i = Parameter(name, ParamType::Trigger, "ResetTrigger"); i >= 0)
    values_[static_cast<std::size_t>(i)].b = false;
}
void Animator::ResetTrigger(int id) {
  if (const int i = Parameter(id, ParamType::Trigger, "ResetTrigger"); i >= 0)
    values_[static_cast<std::size_t>(i)].b = false;
}

bool Animator::HasParameter(std::string_view name) const {
  // Asks without logging, unlike the getters, so it suits optional parameters.
  if (!controller_) return false;
  const int i = controller_->FindParameter(AnimatorHash(name));
  return i >= 0 && controller_->parameters[static_cast<std::size_t>(i)].name == name;
}

// --- states --------------------------------------------------------------------------------

int Animator::StateIndexIn(int layer, std::string_view name) const {
  // The caller must have checked that there is a controller and that the layer exists, as neither
  // is tested here.
  const int s = controller_->FindState(layer, AnimatorHash(name));
  if (s < 0) return -1;
  const AnimatorControllerLayer& l = controller_->layers[static_cast<std::size_t>(layer)];
  const std::string& stateName = l.states[static_cast<std::size_t>(s)].name;
  // Accepts the bare state name or the layer name, a dot and the state name. For layer "Base" and
  // state "Run", "Base.Run" has 4 + 1 + 3 = 8 characters with the dot at index 4.
  const bool exact = name == stateName || (name.size() == l.name.size() + 1 + stateName.size() &&
                                           name.starts_with(l.name) && name[l.name.size()] == '.' &&
                                           name.ends_with(stateName));
  return exact ? s : -1;
}

void Animator::RequestPlay(int layer, int state, float normalizedTime, bool restart) {
  // Each layer has one request slot, so the last Play before a step wins.
  PlayRequest& r = layers_[static_cast<std::size_t>(layer)].request;
  r.state = state;
  // A negative or non-finite start time becomes 0, which keeps NaN out of the layer's clock.
  r.normalizedTime = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f;
  r.restart = restart;
}

void Animator::PlayByName(std::string_view state, int layer, float normalizedTime, bool restart) {
  if (!controller_) return;
  if (layer >= layerCount()) {
    if (system().FirstReport("layer:" + std::to_string(layer)))
      Log::Warning(Who() + "layer " + std::to_string(layer) + " does not exist");
    return;
  }
  // A negative layer means all of them, searched from layer 0; the first one that has the state
  // gets the request and the rest are left alone.
  const int first = layer < 0 ? 0 : layer;
  const int last = layer < 0 ? layerCount() - 1 : layer;
  for (int l = first; l <= last; ++l)
    if (const int s = StateIndexIn(l, state); s >= 0) {
      RequestPlay(l, s, normalizedTime, restart);
      return;
    }
  if (system().FirstReport("state:" + std::string(state)))
    Log::Warning(Who() + "state '" + std::string(state) + "' could not be found");
}

// Without a start time, a state that is already playing keeps running, so this can be called every
// frame.
void Animator::Play(std::string_view state) { PlayByName(state, -1, 0.0f, false); }
void Animator::Play(std::string_view state, int layer) { PlayByName(state, layer, 0.0f, false); }
// Giving a start time, even 0, restarts the state although it is already playing.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  PlayByName(state, layer, normalizedTime, true);
}

void Animator::Play(int stateHash, int layer) {
  if (!controller_) return;
  const int first = layer < 0 ? 0 : layer;
  // A layer past the end gives an empty range: with 2 layers, layer 5 runs from 5 to 1, so nothing
  // is searched and the warning below follows.
  const int last = layer < 0 ? layerCount() - 1 : std::min(layer, layerCount() - 1);
  for (int l = first; l <= last; ++l)
    if (const int s = controller_->FindState(l, stateHash); s >= 0) {
      RequestPlay(l, s, 0.0f, false);
      return;
    }
  if (system().FirstReport("state hash:" + std::to_string(stateHash)))
    Log::Warning(Who() + "no state with hash " + std::to_string(stateHash));
}

bool Animator::HasState(int layer, int stateHash) const {
  return controller_ && controller_->FindState(layer, stateHash) >= 0;
}

AnimatorStateInfo Animator::Info(int layer, int state, double time) const {
  const AnimatorState& s =
      controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  // The time counts whole loops as well: 2.25 is a quarter of the way through the third pass.
  return {s.nameHash, s.fullPathHash, static_cast<float>(time), s.length, s.speed, s.loop};
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (!controller_ || layer < 0 || layer >= layerCount()) return {};
  const LayerState& l = layers_[static_cast<std::size_t>(layer)];
  return Info(layer, l.state, l.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  // This also covers a missing controller and a bad layer, so the index below is in range.
  if (!IsInTransition(layer)) return {};
  const LayerState& l = layers_[static_cast<std::size_t>(layer)];
  return Info(layer, l.next, l.nextTime);
}

bool Animator::IsInTransition(int layer) const {
  // A next index of 0 or more is the sole mark of a running transition; -1 means none.
  return controller_ && layer >= 0 && layer < layerCount() && layers_[static_cast<std::size_t>(layer)].next >= 0;
}

// --- layers -----------------------------------------------------------------------------------

int Animator::layerCount() const { return controller_ ? static_cast<int>(controller_->layers.size()) : 0; }

std::string Animator::GetLayerName(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return controller_->layers[static_cast<std::size_t>(layer)].name;
}

int Animator::GetLayerIndex(std::string_view name) const {
  for (int i = 0; i < layerCount(); ++i)
    if (controller_->layers[static_cast<std::size_t>(i)].name == name) return i;
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || layer >= layerCount()) return 0.0f;
  return layers_[static_cast<std::size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
  // Layer 0 is refused along with bad indexes, and a NaN weight is dropped because clamping might
  // not remove it.
  if (layer <= 0 || layer >= layerCount() || !std::isfinite(weight)) return;
  layers_[static_cast<std::size_t>(layer)].weight = Mathf::Clamp01(weight);
}

// A speed of -2 becomes 0, which freezes the animator, while NaN or infinity falls back to normal
// speed.
void Animator::SetSpeed(float s) { speed_ = std::isfinite(s) ? std::max(0.0f, s) : 1.0f; }

// --- the animation step -------------------------------------------------------------------------

void Animator::Step(float dt) {
  if (!controller_) return;
  const float seconds = dt * speed_;
  for (int i = 0; i < layerCount(); ++i) {
    LayerState& l = layers_[static_cast<std::size_t>(i)];
    // Comes before the advance, so a requested state is entered and receives this step's time at
    // once.
    ApplyRequest(l);
    // Read after the request is applied: exit times must be measured from where the state now
    // playing began this step.
    const double before = l.time;
    Advance(i, l.state, l.time, l.fresh, seconds);
    // During a transition both states advance, and both can raise events.
    if (l.next >= 0) {
      Advance(i, l.next, l.nextTime, l.nextFresh, seconds);
      // Counted in seconds scaled by the animator's speed but not by a state's own speed, so a
      // speed of 0 also halts transitions.
      l.elapsed += seconds;
      if (l.elapsed >= l.duration) {
        l.state = l.next;
        // The incoming state keeps the time it gathered during the transition, so it does not jump
        // back to its start.
        l.time = l.nextTime;
        l.fresh = l.nextFresh;
        l.next = -1;
      }
    } else {
      // Reached only when no transition was running at the start of this step, so one transition
      // cannot interrupt another. One started here first advances in the next step.
      EvaluateTransitions(i, before);
    }
  }
  // Left until the layer loop is over, because a handler may call Rebind, which empties layers_.
  DeliverEvents();
}

void Animator::ApplyRequest(LayerState& l) {
  // Taking the request out also clears it, so it is applied once.
  const PlayRequest r = std::exchange(l.request, PlayRequest{});
  if (r.state < 0) return;
  if (!r.restart) {
    if (l.next == r.state) return;  // already on its way there
    if (l.state == r.state) {       // already playing: keep it running
      // Asking for the state that is being left cancels the transition; its time runs on without a
      // jump.
      l.next = -1;
      return;
    }
  }
  l.state = r.state;
  l.time = r.normalizedTime;
  // Makes the next advance include events lying exactly at the start time.
  l.fresh = true;
  l.next = -1;
}

void Animator::Advance(int layer, int state, double& time, bool& fresh, float seconds) {
  const AnimatorState& s =
      controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  const double before = time;
  // Time is measured in clip lengths: 0.5 seconds at state speed 2 in a 4-second clip adds 0.25.
  // The length must be above zero.
  const double after = before + static_cast<double>(seconds) * s.speed / s.length;
  time = after;
  // Cleared before the early return, so a layer whose weight rises later does not treat its old
  // start as newly entered.
  const bool inclusive = std::exchange(fresh, false);
  // A layer without weight still keeps time but raises no events.
  if (s.events.empty() || layers_[static_cast<std::size_t>(layer)].weight <= 0.0f) return;

  // An event fires when the clip time passes it: (before, after], and on the
  // step that enters the state also at its very start.
  auto passes = [&](double t, bool atStart) { return (atStart ? t >= before : t > before) && t <= after; };
  // The clock runs on past 1 in a clip that does not loop, so an event it has passed is not met
  // again.
  if (!s.loop) {
    for (std::size_t e = 0; e < s.events.size(); ++e)
      if (passes(s.events[e].normalizedTime, inclusive)) pending_.push_back({layer, state, static_cast<int>(e)});
    return;
  }
  // Each loop number is added to the event's own time. Going from 0.9 to 2.1 with an event at 0.95
  // tries 0.95, 1.95 and 2.95, and the first two fire.
  const double lastLoop = std::floor(after);
  // Going from 0 to 20.5 starts at loop 12 instead of 0, so loops 12 to 20 are visited.
  const double firstLoop = std::max(std::floor(before), lastLoop - kMaxLoopsPerStep);
  for (double k = firstLoop; k <= lastLoop; k += 1.0)
    for (std::size_t e = 0; e < s.events.size(); ++e)
      if (passes(k + s.events[e].normalizedTime, inclusive && k == std::floor(before)))
        pending_.push_back({layer, state, static_cast<int>(e)});
}

bool Animator::ExitTimeReached(const AnimatorState& s, const AnimatorTransition& t, double before,
                               double after) const {
  if (!t.hasExitTime) return true;
  const double e = t.exitTime;
  // Here the exit time counts from the state's entry: 2.5 in a looping state means after two and a
  // half passes.
  if (!s.loop || e >= 1.0) return after >= e;
  // Within a loop: from the exit time to the end of every loop, and never
  // missed when one step jumps over it.
  if (after - std::floor(after) >= e) return true;
  // Finds the latest loop whose exit point is not after the current time. With exit time 0.8 and a
  // step from 0.7 to 1.1, k is 0 and 0.8 > 0.7, so the jump counts; from 0.9 it does not. A
  // negative k means the first exit point is still ahead.
  const double k = std::floor(after - e);
  return k >= 0.0 && k + e > before;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  // All conditions must hold, and a transition with none passes.
  for (const AnimatorCondition& c : t.conditions) {
    const Value& v = values_[static_cast<std::size_t>(c.parameter)];
    const ParamType type = controller_->parameters[static_cast<std::size_t>(c.parameter)].type;
    const float x = type == ParamType::Float ? v.f : static_cast<float>(v.i);
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v.b; break;
      case AnimatorConditionMode::IfNot: ok = !v.b; break;
      case AnimatorConditionMode::Greater: ok = x > c.threshold; break;
      case AnimatorConditionMode::Less: ok = x < c.threshold; break;
      // Equality works on the integer value, and the threshold loses its fraction: 2.9 compares as
      // 2.
      case AnimatorConditionMode::Equals: ok = v.i == static_cast<int>(c.threshold); break;
      case AnimatorConditionMode::NotEqual: ok = v.i != static_cast<int>(c.threshold); break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::StartTransition(LayerState& l, const AnimatorTransition& t) {
  // Uses up the triggers this transition names, whether it cuts or takes time. Other triggers stay
  // set for later transitions.
  for (const AnimatorCondition& c : t.conditions)
    if (controller_->parameters[static_cast<std::size_t>(c.parameter)].type == ParamType::Trigger)
      values_[static_cast<std::size_t>(c.parameter)].b = false;
  // A transition without duration switches at once; the new state gets its first time in the next
  // step.
  if (t.duration <= 0.0f) {
    l.state = t.destination;
    l.time = t.offset;
    l.fresh = true;
    return;
  }
  // The old state stays the current one until Step sees the duration used up.
  l.next = t.destination;
  l.nextTime = t.offset;
  l.nextFresh = true;
  l.elapsed = 0.0f;
  l.duration = t.duration;
}

void Animator::EvaluateTransitions(int layer, double before) {
  LayerState& l = layers_[static_cast<std::size_t>(layer)];
  const AnimatorControllerLayer& def = controller_->layers[static_cast<std::size_t>(layer)];
  const AnimatorState& s = def.states[static_cast<std::size_t>(l.state)];
  // Any-state transitions are tried before the state's own, and the first that passes is taken, so
  // list order is priority. Their exit times are measured on the state now playing.
  for (const AnimatorTransition& t : def.anyStateTransitions) {
    // Otherwise a condition that stays true would enter the same state again and again.
    if (t.destination == l.state && !t.canTransitionToSelf) continue;
    if (ExitTimeReached(s, t, before, l.time) && ConditionsHold(t)) return StartTransition(l, t);
  }
  for (const AnimatorTransition& t : s.transitions)
    if (ExitTimeReached(s, t, before, l.time) && ConditionsHold(t)) return StartTransition(l, t);
}

// --- clip events -----------------------------------------------------------------------------------

const std::vector<Animator::Receiver>& Animator::ReceiversOf(int function) {
  const auto& components = gameObject().components();
  // The cache holds as long as the object has the same components in the same order; adding,
  // removing or reordering one discards it.
  bool same = components.size() == receiverSignature_.size();
  for (std::size_t i = 0; same && i < components.size(); ++i)
    same = receiverSignature_[i] == ObjectRef(components[i].get());
  if (!same) {
    receiverSignature_.clear();
    for (const auto& c : components) receiverSignature_.emplace_back(c.get());
    receivers_.assign(controller_->eventNames.size(), {});
    receiversResolved_.assign(controller_->eventNames.size(), false);
  }
  const auto f = static_cast<std::size_t>(function);
  // Looked up on first need. The flag is separate from the list, so a function that found no
  // receiver is not searched for again.
  if (!receiversResolved_[f]) {
    receiversResolved_[f] = true;
    for (const auto& c : components)
      if (const MethodInfo* m = c->GetClassInfo().FindMethod(controller_->eventNames[f]))
        receivers_[f].push_back({ObjectRef(c.get()), m});
  }
  return receivers_[f];
}

void Animator::DeliverEvents() {
  if (pending_.empty()) return;
  std::vector<PendingEvent> events;
  // Events queued while handlers run go into a new queue and do not disturb this loop.
  events.swap(pending_);
  // A handler may rebind this animator, swap its controller, deactivate or
  // destroy its object: keep the asset alive and stop as soon as it does.
  const std::shared_ptr<const AnimatorController> asset = controller_;
  const std::uint64_t binding = binding_;
  const Ref<Animator> self(this);
  AnimationSystem& sys = system();
  // Copied beforehand because the error text is built after a handler has run, when this animator
  // may be gone.
  const std::string owner = GetName();
  // The handle is tested first, since the members may be read only while the animator still
  // exists.
  auto stillBound = [&] { return self && binding_ == binding && isActiveAndEnabled(); };

  for (const PendingEvent& pe : events) {
    // The stored indexes fit this asset, because Rebind empties the queue whenever the controller
    // changes.
    const AnimationEvent& ev = asset->layers[static_cast<std::size_t>(pe.layer)]
                                   .states[static_cast<std::size_t>(pe.state)]
                                   .events[static_cast<std::size_t>(pe.event)];
    const std::string& name = asset->eventNames[static_cast<std::size_t>(ev.function)];
    // A copy, so the walk does not depend on the cached list while handlers run.
    const std::vector<Receiver> receivers = ReceiversOf(ev.function);
    bool delivered = false;
    for (const Receiver& r : receivers) {
      Object* target = r.component.Get();
      // An earlier receiver may have destroyed this one.
      if (!target || !target->IsAlive()) continue;
      // Set before the call, so a rejected argument is not reported as a missing receiver too.
      delivered = true;
      // A method with one parameter gets the event's argument; otherwise a null JSON value is
      // passed.
      const std::string err = r.method->invoke(*target, r.method->arity == 1 ? ev.argument : nlohmann::json());
      if (!err.empty() && sys.FirstReport("event argument:" + name))
        Log::Error("AnimationEvent '" + name + "' on '" + owner + "': " + target->GetClassInfo().name +
                   "." + name + " " + err);
      // Drops the remaining receivers and events, which belong to a binding that has ended or an
      // animator now disabled.
      if (!stillBound()) return;
    }
    if (!delivered && sys.FirstReport("event receiver:" + name))
      Log::Error("AnimationEvent '" + name + "' on '" + owner + "' has no receiver");
  }
  events.clear();
  // Skipped when new events have been queued meanwhile, as the swap would take them out of the
  // queue.
  if (pending_.empty()) pending_.swap(events);  // keep the buffer's capacity
}

}  // namespace Holdout
