/*
 * Runs a bound brain for one agent. Each Update refreshes timers, life and target knowledge, then
 * steps the layers from the highest index down until one freezes the rest. Within a layer,
 * triggers consume queued events and lead to Go, which escapes the old node and enters the new
 * one; a node that stays is updated, and its result may fire a further trigger. Expressions,
 * stored values and variables all resolve through Evaluate. Setup has to bind a brain first, as
 * Update does nothing without one.
 */
#include "ai/runtime/state.h"

#include <algorithm>
#include <limits>

#include "ai/model/expression_node.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI {

namespace {
// A hold ends once the remaining time drops below the smallest positive float.
constexpr float kHoldEpsilon = std::numeric_limits<float>::denorm_min();
// Parent chains longer than this are a broken graph; walks over them stop.
constexpr int kMaxParentChain = 1024;
// How deeply expressions may hand one another's references back.
constexpr int kMaxEvaluationDepth = 256;
// Room for the events of a busy frame, so that the queues seldom grow later.
constexpr std::size_t kEventRoom = 8;

// Reserving happens here, so a layer reset through this function has room for its events before
// the first one arrives.
LayerState FreshLayer() {
  LayerState layer;
  layer.CurrentEvents.reserve(kEventRoom);
  layer.FutureEvents.reserve(kEventRoom);
  return layer;
}
}  // namespace

State::State(Holdout::World& world) : world_(world) {}

State::~State() = default;

float State::RandomRange(float min, float max) const { return world_.random().Range(min, max); }

int State::GetCurrentNode(int layer) const {
  // An index outside the layers reads as 0, the same answer as a layer with no current node.
  if (layer < 0 || layer >= static_cast<int>(Layers.size())) return 0;
  return Layers[static_cast<std::size_t>(layer)].CurrentNode;
}

// --- Binding ------------------------------------------------------------------

void State::Setup(const AI::Brain* value, AI::Actor* actor) {
  bindActor(actor);
  if (value) {
    const std::size_t count = value->Layers.size();
    if (Layers.size() != count) {
      // Running nodes are escaped through the brain still bound, so this has to happen before
      // _brain is replaced below.
      if (_brain)
        for (std::size_t i = 0; i < Layers.size(); ++i) {
          const int id = Layers[i].CurrentNode;
          if (id < 1) continue;
          if (const ActionNode* node = _brain->GetAction(id)) node->Escape(*this, static_cast<int>(i), id);
          Layers[i] = LayerState{};
        }
      Layers.clear();
      Layers.resize(count);
    }
  }
  _brain = value;
  // Unbinding leaves the layer records in place; Update returns early until a brain is bound
  // again.
  if (!value) return;
  for (std::size_t i = 0; i < value->Layers.size(); ++i) {
    const int id = Layers[i].CurrentNode;
    // A layer whose current node id also exists in the same layer of the new brain keeps its
    // states and events. Any other layer starts over from its entry.
    if (id != 0 && value->Layers[i].ContainsAction(id)) continue;
    Layers[i] = FreshLayer();
  }
}

// --- The frame ----------------------------------------------------------------

void State::Update() {
  if (!_brain) return;
  // A brain given layers (or losing some) after it was bound is bound again,
  // so that every brain layer has its layer state.
  if (Layers.size() != _brain->Layers.size()) Setup(_brain, _actor);
  _dt = world_.time().deltaTime;
  const bool hasActor = _actor != nullptr;
  const bool alive = hasActor && actorIsAlive();
  if (hasActor) {
    if (!alive) {
      _isDead = true;
      // With StopOnDeath the frame ends here, so no timer, trigger or node runs and queued events
      // wait.
      if (_brain->StopOnDeath) {
        _timeAlive = 0.0f;
        return;
      }
    } else if (_isDead) {
      // _isDead is still set from an earlier frame, which is how a return to life is noticed. It
      // is cleared afterwards so that the reset happens once per life.
      if (!_brain->ContinueOnResurrection) resetForLife();
      _isDead = false;
    }
  }

  // The wait stops falling once it is below zero. A list that fills after a quiet spell is
  // therefore checked by the next update that gets here, and after that every half second.
  if (_deathCheckWait >= 0.0f) _deathCheckWait -= _dt;
  if ((!_deathCheck.empty() || !_spawnCheck.empty()) && _deathCheckWait <= 0.0f) {
    CheckDeathsAndSpawns();
    _deathCheckWait = 0.5f;
  }

  // An agent without an actor counts as alive for this clock; a dead actor's time stands still.
  if (!hasActor || alive) _timeAlive += _dt;

  _closeUpdateDelay -= _dt;
  if (_closeUpdateDelay <= 0.0f) {
    updateFriendsAndCloseEnemies();
    // The random interval helps to spread the scans of many agents over different frames.
    _closeUpdateDelay = RandomRange(0.4f, 0.8f);
  }

  if (_targetSearchDelay >= 0.0f) _targetSearchDelay -= _dt;

  if (_visibilityDelay >= 0.0f) _visibilityDelay -= _dt;
  if (_visibilityDelay <= 0.0f) {
    UpdateTargetVisibility(IsTargetVisible);
    _visibilityDelay = RandomRange(0.1f, 0.2f);
  }

  if (_brain->SetVeryCloseTargets) checkVeryCloseEnemies();

  trackTarget();

  for (int layer = static_cast<int>(Layers.size()) - 1; layer >= 0; --layer)
    if (updateLayer(layer)) break;

  // The shift comes after the layers have run, so during a frame the nodes still see the previous
  // frame's sender in TargetSenderLastFrame.
  TargetSenderLastFrame = TargetSenderThisFrame;
  TargetSenderThisFrame = nullptr;
}

// Returns true when the layers with lower indexes must be skipped this frame.
bool State::updateLayer(int layer) {
  LayerState& state = Layers[static_cast<std::size_t>(layer)];
  // A current node the brain no longer knows cannot be updated or escaped, so the layer goes back
  // to its entry.
  if (state.CurrentNode != 0 && !_brain->GetAction(state.CurrentNode)) {
    state.IsEntry = true;
    state.CurrentNode = 0;
  }
  countDownHolds(state);
  EvaluateGlobalSaves(layer);
  // From here until EndUpdate, events fed to this layer wait for the next pass, so a node cannot
  // keep the present pass busy by feeding itself.
  Layers[static_cast<std::size_t>(layer)].BeginUpdate();

  updateSpecificLayer(layer, 0);

  // Nested levels, from the outside in, until one of them moves the layer.
  bool nestedTransition = false;
  int root = _brain->GetRootActionId(GetCurrentNode(layer));
  while (root != 0) {
    const ActionNode* node = _brain->GetAction(root);
    if (!node || !node->IsSuperAction()) break;
    if (updateSpecificLayer(layer, root)) {
      nestedTransition = true;
      break;
    }
    // The current node is read again because entering this level may have moved it from the super
    // node to a child.
    root = _brain->GetRootActionIdTill(GetCurrentNode(layer), root);
  }

  // The layer is looked up again because node code has run since, and a resize of Layers would
  // leave an older reference dangling.
  LayerState& after = Layers[static_cast<std::size_t>(layer)];
  after.EndUpdate();
  // After a nested move the lower layers still run in this frame, whatever the freeze settings
  // say.
  if (nestedTransition) return false;
  // The override wins outright, even when it says false. Without it, the brain's setting counts
  // only while the layer has a valid current node.
  if (after.HasFreezeValue) return after.IsFreezingAboveLayers;
  return _brain->Layers[static_cast<std::size_t>(layer)].IsFreezingLayersAbove &&
         _brain->GetAction(after.CurrentNode) != nullptr;
}

void State::countDownHolds(LayerState& layer) {
  for (auto& [id, node] : layer.ActionStates) {
    if (!node.IsHolding) continue;
    node.Hold -= _dt;
    // Exactly zero also ends the hold: 0.5 with frames of 0.25 goes to 0.25, then 0, and is
    // released on the second countdown.
    if (node.Hold < kHoldEpsilon) node.IsHolding = false;
  }
}

void State::resetForLife() {
  Target = nullptr;
  TargetActor = nullptr;
  TargetSenderThisFrame = nullptr;
  TargetSenderLastFrame = nullptr;
  IsTargetVisible = false;
  WasTargetLastSeenNearCover = false;
  WasInvestigationTriggered = false;
  WasSearchTriggered = false;
  WasTargetTooClose = false;
  TargetVisibleTime = 0.0f;
  TargetInvisibleTime = 0.0f;
  TargetSendTimer = 0.0f;
  TargetPosition = Holdout::Vector3();
  for (std::size_t i = 0; i < Layers.size(); ++i) {
    const int id = Layers[i].CurrentNode;
    // Escape runs before the record is replaced, so the node can still read its own state while it
    // cleans up.
    if (id > 0)
      if (const ActionNode* node = _brain->GetAction(id)) node->Escape(*this, static_cast<int>(i), id);
    LayerState fresh = FreshLayer();
    // Events already waiting survive the restart, while those in FutureEvents are dropped.
    // Assigning copies them into the reserved storage instead of replacing it.
    fresh.CurrentEvents.assign(Layers[i].CurrentEvents.begin(), Layers[i].CurrentEvents.end());
    Layers[i] = std::move(fresh);
  }
}

// --- One level of a layer -------------------------------------------------------

bool State::updateSpecificLayer(int layer, int parentId) {
  bool result = false;
  bool hadAny = false;
  int cycles = 0;
  do {
    hadAny = false;
    if (updateSpecificLayer(layer, parentId, true, hadAny)) {
      result = true;
      for (int i = 0; i < 99 && updateSpecificLayer(layer, parentId, false, hadAny); ++i) {
      }
    }
    // An Any trigger that stays true beside an event nobody consumes would
    // repeat the cycle for ever; the cycles of one pass are bounded.
  } while (hadAny && !Layers[static_cast<std::size_t>(layer)].CurrentEvents.empty() && ++cycles < kMaxSettleCycles);
  return result;
}

// Evaluates one level once, in the order Any, entry, the node's own triggers, the node's update,
// its result. True means that a trigger fired and the level should be evaluated again.
bool State::updateSpecificLayer(int layer, int parentId, bool updateAny, bool& hadAny) {
  const ActionNode* parent = parentId != 0 ? _brain->GetAction(parentId) : nullptr;
  const int current = GetCurrentNode(layer);
  const EntryNode* entry;
  const TriggeredNode* any;
  bool entering;
  if (parent) {
    entry = parent->Entry.get();
    any = parent->Any.get();
    // A nested level is entered when the super node itself is current, meaning that none of its
    // children has been chosen yet.
    entering = entry && current == parentId;
  } else {
    const Layer& brainLayer = _brain->Layers[static_cast<std::size_t>(layer)];
    entry = &brainLayer.Entry;
    any = &brainLayer.Any;
    // The top level also needs IsEntry, which Go clears on its first real move.
    entering = current <= 0 && Layers[static_cast<std::size_t>(layer)].IsEntry;
  }

  if (updateAny && any && evaluateTriggers(layer, parent, &any->Triggers, TransitionKind::Any)) {
    hadAny = true;
  } else if (entering && entry) {
    // Init is the fallback when none of the entry triggers fires. Its null source means there is
    // no enclosing node, so an Exit or Fail target leads nowhere here.
    if (!evaluateTriggers(layer, parent, &entry->Triggers, TransitionKind::Entry)) {
      _cause = {TransitionKind::Init, entry->Init, 0, 0};
      Trigger(layer, static_cast<const ActionNode*>(nullptr), entry->Init);
      _cause = {};
    }
  }

  // The node of this level on the way to the current node.
  int id = GetCurrentNode(layer);
  if (id == 0) return false;
  const ActionNode* node = _brain->GetAction(id);
  // Climbs from the current node to its ancestor directly below parentId. With node 7 inside super
  // node 3, the top level stops at 3 and the level of 3 stops at 7.
  for (int steps = 0;; ++steps) {
    if (!node || steps > kMaxParentChain) return false;
    if (node->Parent == parentId) break;
    id = node->Parent;
    node = _brain->GetAction(id);
  }

  // The node's own triggers go first, so a node that is being left is not updated by this
  // evaluation.
  if (evaluateTriggers(layer, parent, &node->Triggers, TransitionKind::Event)) return true;
  node->EditorDebugValue = 1.0f;

  // The update works on a copy, because node code may add or remove records and so move the stored
  // ones. A node without a record starts from a default one, with no time added.
  NodeState nodeState;
  if (const NodeState* stored = Layers[static_cast<std::size_t>(layer)].ActionStates.Find(id)) {
    nodeState = *stored;
    nodeState.Duration += _dt;
  }

  // A finished node is not updated again. This default result makes its success trigger be tried
  // on later passes until one of them moves on.
  AIResult result(AIResultType::Finish);
  if (!nodeState.HasFinished) {
    result = node->Update(*this, layer, id, nodeState);
    if (result.Type == AIResultType::Finish) nodeState.HasFinished = true;
    if (result.Type == AIResultType::Hold) {
      nodeState.IsHolding = true;
      nodeState.Hold = result.Time;
    }
  }
  // Storing has to come before the result fires: done after a move, it would put back a record
  // that leaving the node may have removed.
  Layers[static_cast<std::size_t>(layer)].SetState(id, nodeState);
  if (_observer && result.Type != AIResultType::Nothing) _observer->OnActionResult(*this, layer, id, result);

  switch (result.Type) {
    case AIResultType::Success:
    case AIResultType::Finish:
      if (fireResult(layer, node, node->SuccessTrigger, result.Values, TransitionKind::Success)) return true;
      // Success led nowhere, so the result turns into a hold of result.Time. Clearing HasFinished
      // lets the next evaluation call the node's Update again.
      if (result.CanHold) {
        nodeState.IsHolding = true;
        nodeState.HasFinished = false;
        nodeState.Hold = result.Time;
        Layers[static_cast<std::size_t>(layer)].SetState(id, nodeState);
      }
      break;
    case AIResultType::Failure:
      if (fireResult(layer, node, node->FailureTrigger, result.Values, TransitionKind::Failure)) return true;
      break;
    case AIResultType::TimeOut:
      if (fireResult(layer, node, node->TimeOutTrigger, result.Values, TransitionKind::TimeOut)) return true;
      break;
    case AIResultType::Triggered:
      return true;
    case AIResultType::Nothing:
    case AIResultType::Hold:
      break;
  }

  // Reached only when nothing above moved the layer, so a success beats a limit that runs out in
  // the same update. The limit is dereferenced each time and may therefore change while the node
  // runs.
  if (node->HasLimitedTime && nodeState.Duration >= Dereference(node->TimeLimit).Float())
    if (fireResult(layer, node, node->TimeOutTrigger, result.Values, TransitionKind::TimeOut)) return true;
  return false;
}

bool State::fireResult(int layer, const ActionNode* node, int trigger, const ValueList& values, TransitionKind kind) {
  // Go copies _cause into the observer's record, so it is set before the trigger fires and cleared
  // afterwards to keep it from labelling a later move.
  _cause = {kind, trigger, 0, 0};
  const bool moved = resultTrigger(layer, node, trigger, &values);
  _cause = {};
  return moved;
}

// The first trigger in list order whose condition holds wins, and the rest are not looked at. The
// result is true even if the chain it starts ends without reaching a node.
bool State::evaluateTriggers(int layer, const ActionNode* parent, const std::vector<int>* triggers,
                             TransitionKind origin) {
  if (!triggers) return false;
  for (int id : *triggers) {
    const NodeTrigger* trigger = _brain->GetNodeTrigger(id);
    // Skipping triggers with no target before the event search keeps them from consuming events
    // that a later trigger could use.
    if (!trigger || trigger->Target == 0) continue;
    TransitionKind kind = origin;
    switch (trigger->Type) {
      case NodeTriggerType::Event:
        if (!searchForEvent(layer, _eventScratch, trigger->Event, 0)) continue;
        break;
      case NodeTriggerType::Custom:
        if (!searchForEvent(layer, _eventScratch, AIEvent::Trigger, trigger->ID)) continue;
        // Only a node's own triggers get the finer kind; those of Any and Entry keep their origin.
        if (origin == TransitionKind::Event) kind = TransitionKind::Custom;
        break;
      case NodeTriggerType::Expression:
        if (Dereference(trigger->Expression).Bool() != trigger->ExpressionValue) continue;
        if (origin == TransitionKind::Event) kind = TransitionKind::Expression;
        break;
      case NodeTriggerType::Basic:
      default:
        continue;
    }
    if (trigger->Type != NodeTriggerType::Expression) {
      // An event carries four arguments, so a trigger listing six variables has the first four
      // written and the other two left alone.
      const std::size_t slots = std::min<std::size_t>(trigger->Values.size(), 4);
      for (std::size_t j = 0; j < slots; ++j) Values[trigger->Values[j]] = _eventScratch.GetValue(static_cast<int>(j));
      if (_observer) _observer->OnEventConsumed(*this, layer, id, _eventScratch);
    }
    _cause = {kind, id, 0, 0};
    Trigger(layer, parent, trigger);
    _cause = {};
    return true;
  }
  return false;
}

// Takes the oldest matching event out of the queue, so one event serves one trigger. With id 0 the
// type alone decides.
bool State::searchForEvent(int layer, EventDesc& desc, AIEvent type, int id) {
  auto& events = Layers[static_cast<std::size_t>(layer)].CurrentEvents;
  const AI::Trigger* custom = id != 0 ? _brain->GetTrigger(id) : nullptr;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const EventDesc& e = events[i];
    if (e.Type != type) continue;
    // An event without an ID may still match by name, provided the brain knows the custom trigger.
    // An event with a different nonzero ID is rejected even if the names agree.
    if (id != 0 && e.ID != id && !(e.ID == 0 && custom && e.Name == custom->Name)) continue;
    desc = std::move(events[i]);
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

// --- Triggers and moves ---------------------------------------------------------

const ActionNode* State::enclosing(const ActionNode* node) const {
  return node && node->Parent != 0 ? _brain->GetAction(node->Parent) : nullptr;
}

bool State::Trigger(int layer, int id) {
  return Trigger(layer, enclosing(_brain->GetAction(GetCurrentNode(layer))), _brain->GetNodeTrigger(id));
}

bool State::Trigger(int layer, const ActionNode* source, int id) {
  return Trigger(layer, enclosing(source), _brain->GetNodeTrigger(id));
}

bool State::Trigger(int layer, const NodeTrigger* trigger) {
  return Trigger(layer, enclosing(_brain->GetAction(GetCurrentNode(layer))), trigger);
}

// Follows a trigger to a node, climbing out of super nodes on the way. An Exit target continues
// with the parent's SuccessTrigger, and a Fail target with its FailureTrigger. If a child's
// trigger and its parent's SuccessTrigger both say Exit, the grandparent's SuccessTrigger picks
// the node and ExitClimbs ends at 2.
bool State::Trigger(int layer, const ActionNode* parent, const NodeTrigger* trigger) {
  if (!trigger) return false;
  for (int climbs = 0; trigger->Target != 0 && climbs <= kMaxParentChain; ++climbs) {
    // Each trigger on the climb has its saves evaluated, and before Go, so they still see the node
    // being left as the current one.
    for (int save : trigger->Saves) EvaluateSave(save);
    const int target = trigger->Target;
    if (target > 0) {
      Go(layer, target);
      return true;
    }
    if (target != ExitID && target != FailID) return false;
    if (!parent) return false;
    const NodeTrigger* next =
        _brain->GetNodeTrigger(target == ExitID ? parent->SuccessTrigger : parent->FailureTrigger);
    if (!next || next->Target == 0) return false;
    trigger->EditorDebugValue = 1.0f;
    next->EditorDebugValue = 1.0f;
    ++(target == ExitID ? _cause.ExitClimbs : _cause.FailClimbs);
    trigger = next;
    parent = enclosing(parent);
  }
  return false;
}

bool State::resultTrigger(int layer, const ActionNode* source, int id, const ValueList* values) {
  const NodeTrigger* trigger = _brain->GetNodeTrigger(id);
  if (!trigger) return false;
  if (values && !trigger->Values.empty()) {
    const std::size_t n = std::min(values->size(), trigger->Values.size());
    // The values are resolved and stored before the trigger runs, so its saves and the next node's
    // Enter can read them. Surplus values or variables are ignored.
    for (std::size_t i = 0; i < n; ++i) Values[trigger->Values[i]] = Dereference((*values)[i]);
  }
  if (!source) return false;
  return Trigger(layer, enclosing(source), trigger);
}

void State::Go(int layer, int value) {
  if (layer < 0 || layer >= static_cast<int>(Layers.size())) return;
  LayerState* state = &Layers[static_cast<std::size_t>(layer)];
  // A move requested while a node is being escaped only changes the destination. The outer Go then
  // enters it, which avoids a nested Escape and Enter.
  if (_isAlreadyMovingToANode) {
    state->CurrentNode = value;
    return;
  }
  // Global saves run while the old node is still current, so their expressions see the state being
  // left.
  EvaluateGlobalSaves(layer);
  state = &Layers[static_cast<std::size_t>(layer)];
  const int old = state->CurrentNode;
  state->CurrentNode = value;
  // Moving to 0 leaves IsEntry as it was, so such a move does not by itself send the layer back
  // through its entry.
  if (value != 0) state->IsEntry = false;
  if (old >= 1) {
    const ActionNode* next = _brain->GetAction(value);
    // Entering a child of the old node leaves the old (super) node running.
    if (!(next && next->Parent == old))
      if (const ActionNode* previous = _brain->GetAction(old)) {
        _isAlreadyMovingToANode = true;
        previous->Escape(*this, layer, old);
        _isAlreadyMovingToANode = false;
      }
  }
  // Read again because Escape may have redirected the move. It is also taken before Enter, so the
  // record names the node entered here even if Enter moves on.
  const int current = GetCurrentNode(layer);
  if (const ActionNode* node = _brain->GetAction(current)) node->Enter(*this, layer, current);
  if (_observer) {
    TransitionRecord record;
    record.Frame = world_.time().frameCount;
    record.Agent = this;
    record.Layer = layer;
    record.From = old;
    record.To = current;
    record.Trigger = _cause.Trigger;
    record.Kind = _cause.Kind;
    record.ExitClimbs = _cause.ExitClimbs;
    record.FailClimbs = _cause.FailClimbs;
    _observer->OnTransition(record);
  }
}

// --- Values -------------------------------------------------------------------

AI::Value State::GetValue(int id) const {
  const AI::Value* v = Values.Find(id);
  return v ? *v : AI::Value();
}

AI::Value State::Evaluate(int id) {
  // Negative ids name built-in values: -3 asks for built-in 3. They resolve even without a brain.
  if (id < 0) return GetBuiltin(static_cast<BuiltinValue>(-id));
  if (!_brain) return AI::Value();
  if (const ExpressionNode* expression = _brain->GetExpression(id)) {
    // An expression handing back a reference to itself (or a ring of them)
    // would recurse without end.
    if (_evaluationDepth >= kMaxEvaluationDepth) return AI::Value();
    ++_evaluationDepth;
    AI::Value result = expression->Evaluate(id, *this);
    // The depth stays raised during this call, so a chain of references from one expression to the
    // next counts against the limit too.
    result = Dereference(result);
    --_evaluationDepth;
    return result;
  }
  // A value stored at run time hides the variable's default from the brain. An id known to neither
  // gives an empty value.
  if (const AI::Value* v = Values.Find(id)) return *v;
  if (const Variable* variable = _brain->GetVariable(id)) return variable->Value;
  return AI::Value();
}

AI::Value State::Dereference(const AI::Value& value) {
  if (value.IsConstant()) return value;
  return Evaluate(value.ID);
}

ValueList& State::GetArray(int id, int reserved) { return *GetSharedArray(id, reserved); }

ValueArray State::GetSharedArray(int id, int reserved) {
  const std::size_t size = static_cast<std::size_t>(std::max(reserved, 0));
  ValueArray* existing = Arrays.Find(id);
  if (!existing || !*existing) return Arrays.Set(id, std::make_shared<ValueList>(size));
  // A shorter array becomes a new one of empty values, in the same storage.
  if ((*existing)->size() < size) **existing = ValueList(size);
  return *existing;
}

void State::EvaluateSave(int id) {
  if (!_brain) return;
  if (const ExpressionNode* expression = _brain->GetExpression(id)) {
    if (_evaluationDepth >= kMaxEvaluationDepth) return;
    ++_evaluationDepth;
    // The result is dropped; a save is evaluated for what the expression does to the state.
    expression->Evaluate(id, *this);
    --_evaluationDepth;
  }
}

void State::EvaluateGlobalSaves(int layerIndex) {
  const AI::Layer* layer = _brain ? _brain->GetLayer(layerIndex) : nullptr;
  if (!layer) return;
  for (int id : layer->GlobalSaves) EvaluateSave(id);
}

ValueType State::GetBuiltinValueType(BuiltinValue id) { return GetBuiltinType(id); }

// --- Directions -----------------------------------------------------------------

namespace {
Holdout::Vector3 normalised(Holdout::Vector3 v) {
  const float m = v.magnitude();
  // Vectors too short to divide by reliably become zero, so callers have to expect a zero
  // direction.
  return m > 0.00001f ? v / m : Holdout::Vector3();
}

// The direction of `d` relative to forward `f`; false (out untouched) for a
// number outside the table.
bool relativeDirection(int d, Holdout::Vector3 f, Holdout::Vector3& out) {
  // With f = (0, 0, 1) this gives (1, 0, 0), and ForwardRight comes out near (0.71, 0, 0.71). A
  // tilted f makes r shorter than 1, and Left and Right return it unscaled.
  const Holdout::Vector3 r = Holdout::Vector3::Cross(Holdout::Vector3::up(), f);
  switch (static_cast<AI::Direction>(d)) {
    case AI::Direction::Forward: out = f; return true;
    case AI::Direction::ForwardRight: out = normalised(f + r); return true;
    case AI::Direction::Right: out = r; return true;
    case AI::Direction::BackwardRight: out = normalised(r - f); return true;
    case AI::Direction::Backward: out = -f; return true;
    case AI::Direction::BackwardLeft: out = normalised(-f - r); return true;
    case AI::Direction::Left: out = -r; return true;
    case AI::Direction::ForwardLeft: out = normalised(f - r); return true;
  }
  return false;
}
}  // namespace

Holdout::Vector3 State::GetPosition(const AI::Value& value) {
  const AI::Value v = Dereference(value);
  if (v.Type == ValueType::SceneObject) {
    if (const Holdout::GameObject* object = sceneObjectOf(v)) return positionOf(*object);
    // A reference to no object falls back to the agent's own position.
    return selfPosition();
  }
  return v.Vector;
}

Holdout::Vector3 State::GetDirection(const AI::Value& value) {
  const AI::Value v = Dereference(value);
  if (v.Type == ValueType::SceneObject) {
    // With an actor, a missing object resolves to the agent's own position, so the difference is
    // zero and so is the direction.
    Holdout::Vector3 p = GetPosition(v);
    if (_actor) p = p - selfPosition();
    return normalised(p);
  }
  if (v.Type == ValueType::RelativeDirection) {
    const Holdout::Vector3 f = _actor ? selfForward() : Holdout::Vector3::forward();
    Holdout::Vector3 out;
    return relativeDirection(v.Int(), f, out) ? out : f;
  }
  // A plain vector is taken as a direction and returned without being normalised, whereas
  // GetFacing treats it as a point to look at.
  return v.Vector;
}

bool State::GetFacing(const AI::Value& value, Holdout::Vector3 forward, Holdout::Vector3& result) {
  const AI::Value v = Dereference(value);
  result = Holdout::Vector3();
  switch (v.Type) {
    case ValueType::Vector3:
    case ValueType::SceneObject: {
      if (!_actor) return false;
      const Holdout::Vector3 point = v.Type == ValueType::Vector3 ? v.Vector : GetPosition(v);
      // A point at the agent's own position still returns true, with a zero result.
      result = normalised(point - selfPosition());
      return true;
    }
    case ValueType::RelativeDirection:
      // For a number outside the table this returns false and leaves the zero vector set above.
      return relativeDirection(v.Int(), forward, result);
    case ValueType::Facing:
      switch (v.Facing()) {
        case CharacterFacing::Front: result = forward; return true;
        case CharacterFacing::Back: result = -forward; return true;
        case CharacterFacing::Left: result = Holdout::Vector3(forward.z, forward.y, -forward.x); return true;
        case CharacterFacing::Right: result = Holdout::Vector3(-forward.z, forward.y, forward.x); return true;
        case CharacterFacing::None: break;
      }
      result = Holdout::Vector3();
      return false;
    default:
      return false;
  }
}

}  // namespace Flintmarch::AI
