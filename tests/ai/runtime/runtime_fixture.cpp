/*
 * Builds small brains and physical bodies for the runtime tests and records what the runtime does
 * with them. The builder methods hand each new action, extension or trigger to the brain, which
 * owns it, and link it by id. A test wires these up before Setup, and later frames drive the
 * scripted nodes while the recorder collects transitions and fed events in order.
 */
#include "runtime_fixture.h"

#include "ai/model/ai_event.h"

namespace Flintmarch::AI::RuntimeTest {

AIResult Scripted::Update(State& state, int layer, ActionState&) {
  ++Updates;
  // A hook takes over completely and leaves Results untouched. Without one, two queued results
  // answer the first two calls, and Otherwise answers from the third on.
  if (Hook) return Hook(state, layer);
  if (!Results.empty()) {
    AIResult r = Results.front();
    Results.erase(Results.begin());
    return r;
  }
  return Otherwise;
}

FLINTMARCH_REGISTER_ATTACHMENT(Scripted, [](auto& c) {
  c.Class(SuccessAttribute{"Done"}, FailureAttribute{"Failed"}, AllowMoveAttribute{}, AllowAimAndFireAttribute{});
})

FLINTMARCH_REGISTER_ATTACHMENT(Counting, [](auto& c) { c.Class(ExtensionAttribute{ExtensionClass::Move}); })

HOLDOUT_REGISTER_CLASS(RecordingMotor, "Flintmarch.AI.RuntimeTest.RecordingMotor", nullptr)

void Recorder::OnTransition(const TransitionRecord& r) {
  transitions.push_back(r);
  lines.push_back("L" + std::to_string(r.Layer) + " " + std::to_string(r.From) + ">" + std::to_string(r.To) + " " +
                  TransitionKindName(r.Kind));
}

void Recorder::OnEventFed(const State&, const EventDesc& desc, bool) { fed.push_back(desc.Type); }

Scripted& BrainFixture::AddScripted(int layer, int parent, int& id, const std::string& name) {
  auto action = std::make_unique<Scripted>();
  // Taken before the pointer is moved. The move passes on ownership but not the object, so the
  // reference holds as long as the brain keeps the node.
  Scripted& ref = *action;
  id = brain.AddAction(layer, parent, std::move(action), {0, 0});
  if (!name.empty()) brain.GetAction(id)->Name = name;
  return ref;
}

Counting& BrainFixture::AddCounting(int action, int& id) {
  auto extension = std::make_unique<Counting>();
  Counting& ref = *extension;
  const ActionNode& node = *brain.GetAction(action);
  int layer = 0;
  for (std::size_t i = 0; i < brain.Layers.size(); ++i)
    if (brain.Layers[i].ContainsAction(action)) layer = static_cast<int>(i);
  id = brain.AddExtension(layer, node.Parent, std::move(extension));
  // The link is stored on both sides, so the extension's Parent and the action's own list have to
  // be set together.
  brain.GetExtension(id)->Parent = action;
  brain.GetAction(action)->AddExtension(id);
  return ref;
}

int BrainFixture::AnyEvent(int layer, int super, AIEvent e, int to) {
  const int t = brain.AddNodeTrigger(EnumText(e), e);
  Target(t, to);
  brain.GetAny(layer, super)->AddTrigger(t);
  return t;
}

int BrainFixture::NodeEvent(int action, AIEvent e, int to) {
  const int t = brain.AddNodeTrigger(EnumText(e), e);
  Target(t, to);
  brain.GetAction(action)->AddTrigger(t);
  return t;
}

Actor& AddBody(Holdout::World& world, Vector3 position, int side, const std::string& name) {
  Holdout::GameObject& go = world.CreateGameObject(name);
  go.transform().SetPosition(position);
  go.SetLayer(Layers::LayerOf(Layers::Character));
  auto& capsule = go.AddComponent<Holdout::CapsuleCollider>();
  capsule.SetRadius(0.4f);
  capsule.SetHeight(1.8f);
  // Half the height of 1.8 puts the bottom of the capsule at the object's position and the top 1.8
  // above it.
  capsule.SetCenter({0, 0.9f, 0});
  go.AddComponent<Holdout::Rigidbody>().isKinematic = true;
  go.AddComponent<RecordingMotor>();
  Actor& actor = go.AddComponent<Actor>();
  actor.Side = side;
  // Brings physics up to date with the new transform, so sight checks made before the next step
  // find the body in the right place.
  Holdout::Physics::SyncTransforms(world);
  return actor;
}

}  // namespace Flintmarch::AI::RuntimeTest
