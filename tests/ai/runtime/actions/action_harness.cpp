/*
 * Builds and drives the one-agent rig declared in the header. The constructor creates the body,
 * motor and State, Install gives the State a brain, and each Frame clears the motor's record,
 * advances the clock, updates the State and returns what the observer caught. An action therefore
 * has to be installed before the first Frame.
 */
#include "ai/runtime/actions/action_harness.h"

#include "ai/model/action_node.h"

namespace Flintmarch::AI::ActionTest {

HOLDOUT_REGISTER_CLASS(TestGun, "ActionTestGun", nullptr)
HOLDOUT_REGISTER_CLASS(TestMelee, "ActionTestMelee", nullptr)
HOLDOUT_REGISTER_CLASS(TestInventory, "ActionTestInventory", nullptr)
HOLDOUT_REGISTER_CLASS(TestMotor, "ActionTestMotor", nullptr)

void TestMotor::Clear() {
  // Clears requests but not read-outs, so the weapon and flags a test has set persist from frame
  // to frame.
  moves.clear();
  movements.clear();
  looks.clear();
  aims.clear();
  throws.clear();
  rolls.clear();
  equipsOf.clear();
  fires = reloads = equips = unequips = melees = blocks = crouches = takeCovers = leaveCovers = 0;
}

void TestMotor::InputTakeCover() {
  ++takeCovers;
  if (coverToTake) GetComponent<Actor>()->OnEnterCover(*coverToTake);
}

// The results the agent's node reported, by frame.
struct ActionRig::Results : StateObserver {
  const ActionRig* owner = nullptr;
  AIResult last;
  std::vector<EventDesc> fed;
  void OnTransition(const TransitionRecord&) override {}
  // Frame does not clear this list, so events pile up over the rig's whole life.
  void OnEventFed(const State&, const EventDesc& desc, bool) override { fed.push_back(desc); }
  void OnEventConsumed(const State&, int, int, const EventDesc&) override {}
  void OnActionResult(const State&, int, int id, const AIResult& result) override {
    // Results of other nodes are ignored, and a later result in the same frame replaces an earlier
    // one.
    if (id == owner->node) last = result;
  }
};

ActionRig::ActionRig() : results_(std::make_unique<Results>()) {
  results_->owner = this;
  idle_.AddLayer("Idle");
  agent = &scene.AddActor("agent", {0, 0, 0});
  motor = &agent->gameObject().AddComponent<TestMotor>();
  state.SetObserver(results_.get());
  StateRegistry::Of(world).Register(state, agent->gameObject());
}

// The registry belongs to the world, so every State must leave it before the members holding them
// are destroyed.
ActionRig::~ActionRig() {
  StateRegistry& registry = StateRegistry::Of(world);
  registry.Unregister(state);
  for (const auto& other : others_) registry.Unregister(*other);
}

void ActionRig::Install(std::unique_ptr<BaseAction> action) {
  const int layer = brain.AddLayer("Actions");
  node = brain.AddAction(layer, 0, std::move(action), {0, 0});
  // The entry has to point at the node before Setup hands the brain to the State.
  brain.GetNodeTrigger(brain.Layers[static_cast<std::size_t>(layer)].Entry.Init)->Target = node;
  state.Setup(&brain, agent);
}

AIResult ActionRig::Frame(float dt) {
  // Must come before Update, or the requests of two frames would add up.
  motor->Clear();
  results_->last = AIResult();
  world.time().deltaTime = dt;
  ++world.time().frameCount;
  state.Update();
  return results_->last;
}

const ActionState& ActionRig::Values() const {
  static const ActionState none;
  const LayerState& layer = state.Layers.front();
  const NodeState* s = layer.ActionStates.Find(node);
  // Before the node has any state, callers get a shared empty scratch pad instead of a null.
  return s ? s->Values : none;
}

const std::vector<EventDesc>& ActionRig::SelfFed() const { return results_->fed; }

void ActionRig::Restart() { state.Layers.front().ReInit(); }

void ActionRig::Place(Vector3 position) {
  agent->transform().SetPosition(position);
  // Pushes the moved transform into physics, so that queries in the next frame see the new
  // position.
  Holdout::Physics::SyncTransforms(world);
}

// Frame does not update these agents; they just receive events. Listeners are held by pointer, so
// the returned reference survives later additions.
Listener& ActionRig::AddAgent(const std::string& name, Vector3 at, int side) {
  Actor& body = scene.AddActor(name, at, side);
  body.gameObject().AddComponent<TestMotor>();
  auto& other = others_.emplace_back(std::make_unique<State>(world));
  auto& listener = listeners_.emplace_back(std::make_unique<Listener>());
  other->SetObserver(listener.get());
  other->Setup(&idle_, &body);
  StateRegistry::Of(world).Register(*other, body.gameObject());
  return *listener;
}

// The gun is not put in the agent's hands; the caller assigns it to the motor or an inventory.
WeaponDescription ActionRig::Gun(WeaponType type, TestGun** gun) {
  Holdout::GameObject& item = world.CreateGameObject("gun");
  TestGun& g = item.AddComponent<TestGun>();
  g.type = type;
  if (gun) *gun = &g;
  return WeaponDescription(&item);
}

WeaponDescription ActionRig::Melee(WeaponType type) {
  Holdout::GameObject& item = world.CreateGameObject("melee");
  item.AddComponent<TestMelee>().type = type;
  return WeaponDescription(&item);
}

}  // namespace Flintmarch::AI::ActionTest
