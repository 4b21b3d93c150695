// The generic actions and the built-in extensions, run through a layer.
#include <cmath>

#include "ai/runtime/actions/aim_extensions.h"
#include "ai/runtime/actions/crouch_extension.h"
#include "ai/runtime/actions/flow_actions.h"
#include "ai/runtime/actions/layer_actions.h"
#include "ai/runtime/actions/move_extensions.h"
#include "ai/runtime/actions/object_actions.h"
#include "ai/runtime/actions/target_actions.h"
#include "ai/runtime/actions/value_actions.h"
#include "ai/runtime/speed_factor.h"
#include "engine/app/log.h"
#include "runtime_fixture.h"

namespace Flintmarch::AI::RuntimeTest {
namespace {

// Each test builds its graph on one layer, then calls Start, and either runs frames through the
// layer or calls an action's Update directly with a scratch ActionState.
class Actions : public BrainFixture {
 protected:
  int layer = AddLayer();

  // Places `action` as the layer's first node.
  template <class A>
  A& First(std::unique_ptr<A> action, int& id) {
    // The reference is taken before the move. Only ownership passes to the brain, the object stays
    // where it is on the heap, so a test can still change or read the action afterwards.
    A& ref = *action;
    id = brain.AddAction(layer, 0, std::move(action), {0, 0});
    Target(InitOf(layer), id);
    return ref;
  }
  // A node the success trigger of `id` leads to.
  Scripted& After(int id, int& next) {
    // AddScripted writes the new node's identifier into `next`, so it has to run before Target
    // reads it.
    Scripted& s = AddScripted(layer, 0, next);
    Target(SuccessOf(id), next);
    return s;
  }
};

TEST_F(Actions, WaitHoldsForItsDurationWithItsExtensionsRunningThenFinishes) {
  int w, next, ext;
  auto wait = std::make_unique<Wait>();
  wait->Duration = AI::Value(2.0f);
  First(std::move(wait), w);
  Counting& counting = AddCounting(w, ext);
  After(w, next);
  Start();
  Frame(0.5f);  // entered, holds 2 s
  for (int i = 0; i < 3; ++i) Frame(0.5f);
  EXPECT_EQ(Current(), w) << "0.5 s of the hold left";
  Frame(0.5f);
  EXPECT_EQ(Current(), next);
  // Five frames were run and each updated the extension: the first began the hold of 2 s, the next
  // three took it to 1.5, 1.0 and 0.5, and the fifth used it up and left the node.
  EXPECT_EQ(counting.Updates, 5) << "extensions run while the action is held";
  EXPECT_EQ(counting.Ends, 1);
}

// The first update enters the node and stays, the second leaves it. Frame length plays no part,
// unlike with Wait.
TEST_F(Actions, NextFrameTakesExactlyTwoUpdates) {
  int n, next;
  First(std::make_unique<NextFrame>(), n);
  After(n, next);
  Start();
  Frame();
  EXPECT_EQ(Current(), n);
  Frame();
  EXPECT_EQ(Current(), next);
}

TEST_F(Actions, HoldNeverSucceedsAndLeavesByItsTimeOut) {
  int h, out;
  First(std::make_unique<Hold>(), h);
  AddScripted(layer, 0, out);
  ActionNode& node = *brain.GetAction(h);
  // Identifier 0 stands for no trigger, so the time-out trigger added below is the only way out
  // that this node has.
  EXPECT_EQ(node.SuccessTrigger, 0) << "Hold has no result triggers";
  node.HasLimitedTime = true;
  node.TimeLimit = AI::Value(3.0f);
  node.AddTimeOutTrigger(brain);
  Target(node.TimeOutTrigger, out);
  Start();
  // Five frames bring the node's duration to 2.5, still under the limit of 3; the sixth reaches
  // 3.0 and fires the time-out.
  for (int i = 0; i < 5; ++i) Frame(0.5f);
  EXPECT_EQ(Current(), h);
  Frame(0.5f);
  EXPECT_EQ(Current(), out);
}

TEST_F(Actions, ChanceIfAtTheEndsOfTheFraction) {
  for (const float fraction : {0.0f, 1.0f}) {
    Holdout::World w;
    // The seed makes the draws repeatable. At fractions 0 and 1 the outcome must not depend on the
    // draw at all, which the 50 rounds below check against rounding at the edges of the range.
    w.random().InitState(7);
    State s(w);
    Brain b;
    const int l = b.AddLayer("L");
    auto chance = std::make_unique<ChanceIf>();
    ChanceIf& c = *chance;
    c.Fraction = AI::Value(fraction);
    b.AddAction(l, 0, std::move(chance), {0, 0});
    s.Setup(&b, nullptr);
    ActionState scratch;
    for (int i = 0; i < 50; ++i) {
      // Update is called without a layer pass, so no transition takes place and the same action
      // can be asked again and again.
      const AIResult r = c.Update(s, 0, scratch);
      EXPECT_EQ(r.Type, fraction == 0.0f ? AIResultType::Failure : AIResultType::Success);
      EXPECT_TRUE(r.CanHold);
    }
  }
}

TEST_F(Actions, AddToGrowsTheAgentsArrayByOneAndRemoveFromTakesEveryMatch) {
  const int v = brain.AddVariable(ValueType::Array, "List", VariableClass::Listed);
  AddTo add;
  add.Variable = {v};
  RemoveFrom remove;
  remove.Variable = {v};
  Start();
  ActionState scratch;
  add.Value = AI::Value(1.0f);
  // AddTo and RemoveFrom are run directly against the agent's state. The variable starts without
  // an array, so the first addition also has to create one, and it must belong to the agent: the
  // brain's value is shared as the starting point.
  add.Update(state, 0, scratch);
  add.Value = AI::Value(Vector3(1, 0, 0), ValueType::Vector3);
  add.Update(state, 0, scratch);
  AI::Value list = state.GetValue(v);
  ASSERT_EQ(list.Type, ValueType::Array);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Array->size(), 2u);
  EXPECT_EQ(list.SubType, ValueType::Vector3) << "the element type of the last value added";
  EXPECT_TRUE(brain.GetVariable(v)->Value.Array == nullptr) << "the brain's initial value is untouched";

  add.Value = AI::Value(1.0f);
  add.Update(state, 0, scratch);
  add.Value = AI::Value(2.0f);
  add.Update(state, 0, scratch);  // [1, (1,0,0), 1, 2]
  remove.Value = AI::Value(1.0f);
  // Both elements equal to 1 go, at indices 0 and 2, and the survivors close up in order at the
  // front: [(1,0,0), 2]. The count falls from 4 to 2 while the storage keeps four slots, so
  // readers must go by Count() and not by the storage's size.
  remove.Update(state, 0, scratch);
  list = state.GetValue(v);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ((*list.Array)[0].Type, ValueType::Vector3);
  EXPECT_FLOAT_EQ((*list.Array)[1].Float(), 2.0f);
  EXPECT_EQ(list.Array->size(), 4u) << "the storage keeps its length";
  remove.Value = AI::Value(5.0f);
  remove.Update(state, 0, scratch);
  EXPECT_EQ(state.GetValue(v).Count(), 2) << "an absent value changes nothing";
  add.Value = AI::Value(3.0f);
  // The new value goes into the slot at index 2, just past the count, so the count becomes 3
  // without the storage growing.
  add.Update(state, 0, scratch);
  EXPECT_EQ(state.GetValue(v).Array->size(), 4u) << "a spare slot is reused";
  EXPECT_EQ(state.GetValue(v).Count(), 3);
}

TEST_F(Actions, SetValueAndGenerateEventWorkOnTheAgentsOwnState) {
  const int v = brain.AddVariable(ValueType::Float, "X", VariableClass::Listed);
  int s, g;
  auto set = std::make_unique<SetValue>();
  set->Variable = {v};
  set->Value = AI::Value(4.0f);
  First(std::move(set), s);
  auto gen = std::make_unique<GenerateEvent>();
  gen->Event = AIEvent::Search;
  // This value refers to variable `v` instead of holding a number. It is resolved when the event
  // is fed, by which time SetValue has stored 4 in the same frame.
  gen->Value0 = AI::Value::Variable(ValueType::Float, v);
  GenerateEvent& generate = *gen;
  g = brain.AddAction(layer, 0, std::move(gen), {0, 0});
  Target(SuccessOf(s), g);
  int end;
  AddScripted(layer, 0, end);
  // The event is fed during the layer's own pass, so this trigger cannot take it until the next
  // frame. That is why a second Frame is needed before `end` becomes current.
  const int heard = NodeEvent(g, AIEvent::Search, end);
  Start();
  Frame();  // SetValue finishes and moves to GenerateEvent, which feeds and finishes (no success trigger)
  EXPECT_FLOAT_EQ(state.GetValue(v).Float(), 4.0f);
  EXPECT_EQ(generate.GetEvent(brain), AIEvent::Search);
  ASSERT_FALSE(recorder.fed.empty());
  EXPECT_EQ(recorder.fed.back(), AIEvent::Search);
  EXPECT_FLOAT_EQ(state.Layers[0].CurrentEvents.at(0).Value0.Float(), 4.0f) << "values are dereferenced";
  (void)heard;
  Frame();
  EXPECT_EQ(Current(), end);
}

TEST_F(Actions, RestartLayerAndRestartNode) {
  const int super = brain.AddSuperAction(layer, 0, {0, 0});
  int child, restart;
  Scripted& leaf = AddScripted(layer, super, child);
  Target(InitOf(layer), super);
  Target(SuperInitOf(super), child);
  // RestartNode is placed inside the super action, at the same level as the child, and it is this
  // enclosing super action that it enters again.
  restart = brain.AddAction(layer, super, std::make_unique<RestartNode>(), {0, 0});
  // A single scripted success: the update after the restart gives no further one, so the child
  // stays current instead of circling back to RestartNode.
  leaf.Results = {AIResult::Success()};
  Target(SuccessOf(child), restart);
  Start();
  Frame();
  // The child moved to RestartNode, which entered the super action afresh;
  // the nested pass then chose the child again through the entry.
  EXPECT_EQ(Current(), child);
  EXPECT_EQ(leaf.Enters, 2);

  Holdout::World w;
  State s(w);
  Brain b;
  const int l = b.AddLayer("L");
  auto first = std::make_unique<Scripted>();
  Scripted& a = *first;
  const int id = b.AddAction(l, 0, std::move(first), {0, 0});
  const int r = b.AddAction(l, 0, std::make_unique<RestartLayer>(), {0, 0});
  // The fixture's helpers work on its own brain, so the triggers of this separate brain are
  // connected by hand.
  b.GetNodeTrigger(b.Layers[0].Entry.Init)->Target = id;
  b.GetNodeTrigger(b.GetAction(id)->SuccessTrigger)->Target = r;
  a.Results = {AIResult::Success()};
  s.Setup(&b, nullptr);
  w.time().deltaTime = 0.1f;
  s.Update();
  // RestartLayer sends the layer to its entry, and the level settles in the
  // same pass: the entry chooses the first node again.
  EXPECT_EQ(s.GetCurrentNode(0), id);
  // Entered and updated once before the restart and once after it, all within the one Update.
  EXPECT_EQ(a.Enters, 2);
  EXPECT_EQ(a.Updates, 2);
  EXPECT_FALSE(s.Layers[0].IsEntry);
}

TEST_F(Actions, FreezeAndUnfreezeSetTheOverride) {
  int f;
  First(std::make_unique<FreezeAboveLayers>(), f);
  Start();
  Frame();
  EXPECT_TRUE(state.Layers[0].HasFreezeValue);
  EXPECT_TRUE(state.Layers[0].IsFreezingAboveLayers);
  ActionState scratch;
  UnfreezeAboveLayers().Update(state, 0, scratch);
  // Unfreezing does not remove the override; it leaves one in place that says "not freezing". The
  // brain layer's own flag therefore stays out of play after either action.
  EXPECT_TRUE(state.Layers[0].HasFreezeValue);
  EXPECT_FALSE(state.Layers[0].IsFreezingAboveLayers);
}

TEST_F(Actions, LogWritesItsTextOnce) {
  Holdout::LogCapture capture;
  int l;
  auto log = std::make_unique<Log>();
  log->Value = AI::Value("sentry awake");
  First(std::move(log), l);
  Start();
  Frame();
  // The second frame must not write again: a finished action without a way out is not updated any
  // more.
  Frame();
  EXPECT_EQ(capture.CountOf("sentry awake"), 1u);
}

TEST_F(Actions, ActivateSwitchesEveryObjectOfAnArraysStorage) {
  Holdout::GameObject& a = world.CreateGameObject("a");
  Holdout::GameObject& b = world.CreateGameObject("b");
  // The empty value in the middle must be passed over, and with a count of 1 the last object is
  // reached only because the whole storage is walked.
  auto storage = std::make_shared<ValueList>(ValueList{AI::Value(&a), AI::Value(), AI::Value(&b)});
  Start();
  ActionState scratch;
  Deactivate off;
  off.Object = AI::Value(storage, 1, ValueType::SceneObject);  // one in use, three in storage
  EXPECT_EQ(off.Update(state, 0, scratch).Type, AIResultType::Finish);
  EXPECT_FALSE(a.activeSelf());
  EXPECT_FALSE(b.activeSelf());
  Activate on;
  on.Object = AI::Value(&a);
  EXPECT_EQ(on.Update(state, 0, scratch).Type, AIResultType::Finish);
  EXPECT_TRUE(a.activeSelf());
  // A null object and, below, a number both fail, so the action reports Finish only when it had an
  // object to switch.
  on.Object = AI::Value(static_cast<Holdout::GameObject*>(nullptr));
  EXPECT_EQ(on.Update(state, 0, scratch).Type, AIResultType::Failure);
  on.Object = AI::Value(3.0f);
  EXPECT_EQ(on.Update(state, 0, scratch).Type, AIResultType::Failure);
}

TEST_F(Actions, InstantiateAtCopiesTheObjectThereAndReturnsTheCopy) {
  Holdout::GameObject& original = world.CreateGameObject("crate");
  original.transform().SetPosition({1, 0, 1});
  Start();
  ActionState scratch;
  InstantiateAt copy;
  copy.Object = AI::Value(&original);
  copy.Position = AI::Value(Vector3(5, 0, 5), ValueType::Vector3);
  const AIResult r = copy.Update(state, 0, scratch);
  ASSERT_EQ(r.Type, AIResultType::Finish);
  // The copy is handed on as the action's only result value, which lets a success trigger store it
  // for later nodes.
  ASSERT_EQ(r.Values.size(), 1u);
  auto* made = static_cast<Holdout::GameObject*>(r.Values[0].SceneObject().Get());
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, &original);
  EXPECT_EQ(made->transform().position(), Vector3(5, 0, 5));
  // No Object was set, so there is nothing to copy and the action fails.
  Instantiate none;
  EXPECT_EQ(none.Update(state, 0, scratch).Type, AIResultType::Failure);
}

TEST(SpeedFactor, WalkRunSprint) {
  EXPECT_FLOAT_EQ(SpeedFactor(CharacterSpeed::Walk), 0.5f);
  EXPECT_FLOAT_EQ(SpeedFactor(CharacterSpeed::Run), 1.0f);
  EXPECT_FLOAT_EQ(SpeedFactor(CharacterSpeed::Sprint), 2.0f);
  // A value outside the three named speeds falls back to the running factor of 1.
  EXPECT_FLOAT_EQ(SpeedFactor(static_cast<CharacterSpeed>(7)), 1.0f);
}

TEST(ExtensionClasses, NamesAndClassesComeFromTheRegisteredDescriptors) {
  EXPECT_EQ(BaseExtension::GetName(MaintainDistanceExtension::StaticAttachment()), "MaintainDistance");
  EXPECT_EQ(MoveToExtension().Class(), ExtensionClass::Move);
  EXPECT_EQ(TurnExtension().Class(), ExtensionClass::Aim);
  EXPECT_EQ(CrouchExtension().Class(), ExtensionClass::Crouch);
  EXPECT_TRUE(Hold().AllowMoveExtension());
  EXPECT_TRUE(Hold().AllowFireExtension());
  EXPECT_FALSE(If().AllowAimExtension());
}

// Extensions on a node of an agent with a body.
class BodyExtensions : public Actions {
 protected:
  Actor& body = AddBody(world, Vector3(0, 0, 0), 0, "agent");
  RecordingMotor& motor = MotorOf(body);

  template <class E>
  E& Attach() {
    int h;
    // Hold never succeeds, so the node stays current and the extension is updated in every frame
    // the test runs.
    First(std::make_unique<Hold>(), h);
    auto extension = std::make_unique<E>();
    E& ref = *extension;
    const int id = brain.AddExtension(layer, 0, std::move(extension));
    // The link is made in both directions: the extension knows its node, and the node lists the
    // extension.
    brain.GetExtension(id)->Parent = h;
    brain.GetAction(h)->AddExtension(id);
    // The state is bound only after the graph is complete, and with the body, because these
    // extensions act through its motor. Tests using Attach therefore do not call Start.
    state.Setup(&brain, &body);
    return ref;
  }
};

TEST_F(BodyExtensions, MaintainDistanceChargesFollowsRestsAndBacksAway) {
  auto& keep = Attach<MaintainDistanceExtension>();
  struct Case {
    float distance;
    int moves;        // InputMoveTo calls
    float speed;      // of the last move or movement
    int movements;    // InputMovement calls
  };
  // From the body at the origin, 10 away means sprinting to the point (factor 2), 4 away running
  // (1), 2 away standing still, and 0.5 away stepping back at walking factor (0.5). Approaching
  // uses InputMoveTo, backing away uses InputMovement.
  for (const Case& c : {Case{10, 1, 2.0f, 0}, Case{4, 1, 1.0f, 0}, Case{2, 0, 0, 0}, Case{0.5f, 0, 0.5f, 1}}) {
    keep.Position = AI::Value(Vector3(0, 0, c.distance), ValueType::Vector3);
    // Cleared for each case, since the same motor records them all and the counts below are for
    // one frame.
    motor.moves.clear();
    motor.movements.clear();
    Frame();
    EXPECT_EQ(static_cast<int>(motor.moves.size()), c.moves) << c.distance;
    EXPECT_EQ(static_cast<int>(motor.movements.size()), c.movements) << c.distance;
    if (!motor.moves.empty()) {
      EXPECT_FLOAT_EQ(motor.moves.back().second, c.speed) << c.distance;
    }
    if (!motor.movements.empty()) {
      EXPECT_FLOAT_EQ(motor.movements.back().Magnitude, c.speed);
      EXPECT_EQ(motor.movements.back().Direction, Vector3(0, 0, -1)) << "straight away";
    }
  }
}

TEST_F(BodyExtensions, TurnLooksAHundredMetresAlongTheDirection) {
  auto& turn = Attach<TurnExtension>();
  turn.Direction = AI::Value(AI::Direction::Right);
  Frame();
  ASSERT_FALSE(motor.looks.empty());
  // Right of the unturned body is +x, and the look target is a point 100 units that way from its
  // position at the origin.
  EXPECT_EQ(motor.looks.back(), Vector3(100, 0, 0));
}

TEST_F(BodyExtensions, MoveSteersWithTheSpeedFactor) {
  auto& move = Attach<MoveExtension>();
  move.Speed = AI::Value(CharacterSpeed::Sprint);
  Frame();
  ASSERT_EQ(motor.movements.size(), 1u);
  // Direction was left at its default, which gives forward, +z for this body.
  EXPECT_EQ(motor.movements[0].Direction, Vector3(0, 0, 1));
  EXPECT_FLOAT_EQ(motor.movements[0].Magnitude, 2.0f);
  EXPECT_FLOAT_EQ(motor.movements[0].MinDuration, 0.0f);
  EXPECT_FALSE(motor.movements[0].IsSlowedDown);
}

TEST_F(BodyExtensions, CrouchEveryFrame) {
  Attach<CrouchExtension>();
  Frame();
  Frame();
  // The request is repeated in each frame rather than made once on entry.
  EXPECT_EQ(motor.crouches, 2);
}

TEST_F(BodyExtensions, CustomActionAsksUntilTheBodyPerformsThenFinishesWhenItStops) {
  int c, next;
  auto custom = std::make_unique<CustomAction>();
  custom->Name = AI::Value("wave");
  First(std::move(custom), c);
  After(c, next);
  state.Setup(&brain, &body);
  Frame();
  Frame();
  // The motor is not performing yet, so each of the two frames asks again.
  EXPECT_EQ(motor.customActions.size(), 2u);
  motor.performing = true;
  Frame();
  Frame();
  // While the motor performs, no new request is made and the node stays current. Only the change
  // from performing to not performing finishes the action, so a body that has not started yet is
  // not taken for one that is done.
  EXPECT_EQ(motor.customActions.size(), 2u);
  EXPECT_EQ(Current(), c);
  motor.performing = false;
  Frame();
  EXPECT_EQ(Current(), next);
}

}  // namespace
}  // namespace Flintmarch::AI::RuntimeTest
