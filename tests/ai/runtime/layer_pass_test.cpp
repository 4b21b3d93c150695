// The order in which a layer takes its entry, its triggers, its action's
// results and its nested levels.
#include "runtime_fixture.h"

namespace Flintmarch::AI::RuntimeTest {
namespace {

using LayerPass = BrainFixture;

TEST_F(LayerPass, UnsetBrainDoesNothingNotEvenPerception) {
  state.Setup(nullptr, nullptr);
  // The draw comes from a temporary Random made from the world's generator, which leaves the
  // world's own sequence where it was. An equal value after the frame therefore means that the
  // state drew nothing in between.
  const float before = Holdout::Random(world.random()).value();
  Frame();
  // Without a brain there are no layers to hold an event, so feeding is ignored and not even
  // recorded.
  state.Feed(AIEvent::Investigate, false);
  EXPECT_TRUE(state.Layers.empty());
  EXPECT_TRUE(recorder.fed.empty());
  EXPECT_FLOAT_EQ(Holdout::Random(world.random()).value(), before) << "no random draw either";
  EXPECT_FLOAT_EQ(state.TimeAlive(), 0.0f);
}

TEST_F(LayerPass, InitTriggerEntersAndUpdatesInTheSamePass) {
  const int layer = AddLayer();
  int a;
  Scripted& action = AddScripted(layer, 0, a);
  Target(InitOf(layer), a);
  Start();
  Frame();
  EXPECT_EQ(Current(), a);
  EXPECT_EQ(action.Enters, 1);
  EXPECT_EQ(action.Updates, 1);
  ASSERT_EQ(recorder.lines.size(), 1u);
  // A recorded line gives the layer, the node left and the node entered, then the kind of
  // transition. Node 0 on the left means that the layer came from its entry.
  EXPECT_EQ(recorder.lines[0], "L0 0>" + std::to_string(a) + " init");
  Frame();
  EXPECT_EQ(action.Enters, 1);
  EXPECT_EQ(action.Updates, 2);
}

TEST_F(LayerPass, EntryTriggersWinOverInitAndConsumeTheirEvent) {
  const int layer = AddLayer();
  int a, b;
  AddScripted(layer, 0, a);
  Scripted& second = AddScripted(layer, 0, b);
  Target(InitOf(layer), a);
  const int t = brain.AddNodeTrigger("hit", AIEvent::GetHit);
  Target(t, b);
  // The trigger belongs to the entry, beside the init trigger. The entry's own triggers are tried
  // first, and init is the fallback when none of them matches.
  brain.Layers[0].Entry.AddTrigger(t);
  Start();
  // Fed before the first frame, while the layer is still at its entry; later, an entry trigger
  // would not be looked at.
  state.Feed(AIEvent::GetHit, false);
  Frame();
  EXPECT_EQ(Current(), b);
  EXPECT_EQ(second.Updates, 1);
  EXPECT_TRUE(state.Layers[0].CurrentEvents.empty());
  EXPECT_EQ(recorder.transitions.back().Kind, TransitionKind::Entry);
}

TEST_F(LayerPass, EventIntoExitAtTheTopLevelIsConsumedAndTheLayerStays) {
  const int layer = AddLayer();
  int a;
  Scripted& action = AddScripted(layer, 0, a);
  Target(InitOf(layer), a);
  // ExitID means leaving the enclosing super action. At the top level there is none, so the target
  // leads nowhere.
  NodeEvent(a, AIEvent::Investigate, ExitID);
  Start();
  Frame();
  state.Feed(AIEvent::Investigate, false);
  state.Feed(AIEvent::Investigate, false);
  Frame();
  EXPECT_EQ(Current(), a);
  EXPECT_EQ(action.Exits, 0);
  // One event consumed by the trigger; the other is dropped at the end of the pass.
  EXPECT_TRUE(state.Layers[0].CurrentEvents.empty());
  EXPECT_EQ(action.Updates, 2) << "the trigger matched but did not move, so the action still runs";
}

TEST_F(LayerPass, NestedExitsClimbToTheOuterSuccessTrigger) {
  const int layer = AddLayer();
  const int outer = brain.AddSuperAction(layer, 0, {0, 0});
  const int inner = brain.AddSuperAction(layer, outer, {0, 0});
  int child, after;
  Scripted& leaf = AddScripted(layer, inner, child);
  Scripted& next = AddScripted(layer, 0, after);
  Target(InitOf(layer), outer);
  Target(SuperInitOf(outer), inner);
  Target(SuperInitOf(inner), child);
  // The one success travels outward: the child's trigger exits `inner`, whose success trigger
  // exits `outer`, whose success trigger leads to `after`. Two exits are passed on the way, hence
  // ExitClimbs of 2, and all of it is recorded as one transition.
  leaf.Results = {AIResult::Success()};
  Target(SuccessOf(child), ExitID);
  Target(SuccessOf(inner), ExitID);
  Target(SuccessOf(outer), after);
  Start();
  Frame();  // enters outer, inner and child, and runs the child once
  EXPECT_EQ(Current(), after);
  EXPECT_EQ(leaf.Updates, 1);
  EXPECT_EQ(next.Enters, 1);
  const TransitionRecord& last = recorder.transitions.back();
  EXPECT_EQ(last.To, after);
  EXPECT_EQ(last.Kind, TransitionKind::Success);
  EXPECT_EQ(last.ExitClimbs, 2);
  // Leaving by climbing escapes only the node that was current; the super
  // actions keep their node states.
  EXPECT_TRUE(state.Layers[0].ActionStates.ContainsKey(outer));
  EXPECT_TRUE(state.Layers[0].ActionStates.ContainsKey(inner));
  EXPECT_FALSE(state.Layers[0].ActionStates.ContainsKey(child));
}

TEST_F(LayerPass, FailIdClimbsThroughTheFailureTrigger) {
  const int layer = AddLayer();
  const int super = brain.AddSuperAction(layer, 0, {0, 0});
  int child, rescue;
  Scripted& leaf = AddScripted(layer, super, child);
  AddScripted(layer, 0, rescue);
  Target(InitOf(layer), super);
  Target(SuperInitOf(super), child);
  leaf.Results = {AIResult::Failure()};
  // FailID leaves the super action like ExitID does, but continues at its failure trigger instead
  // of its success trigger. Here that is one climb, from the child's level to `super`, which leads
  // to `rescue`.
  Target(FailureOf(child), FailID);
  Target(FailureOf(super), rescue);
  Start();
  Frame();
  EXPECT_EQ(Current(), rescue);
  EXPECT_EQ(recorder.transitions.back().FailClimbs, 1);
  EXPECT_EQ(recorder.transitions.back().Kind, TransitionKind::Failure);
}

TEST_F(LayerPass, SuccessWithoutAWayOutKeepsRunningWhileFinishStops) {
  struct Case {
    AIResultType type;
    int updatesAfterThreeFrames;
  };
  // Neither type has a connected trigger at first. Success then means the action is updated again
  // in each frame, giving 3 updates, while Finish stops the updates after the first.
  for (const Case c : {Case{AIResultType::Success, 3}, Case{AIResultType::Finish, 1}}) {
    Holdout::World w;
    Brain b;
    State s(w);
    const int layer = b.AddLayer("L");
    auto action = std::make_unique<Scripted>();
    Scripted& a = *action;
    const int id = b.AddAction(layer, 0, std::move(action), {0, 0});
    b.GetNodeTrigger(b.Layers[0].Entry.Init)->Target = id;
    a.Otherwise = AIResult(c.type);
    s.Setup(&b, nullptr);
    for (int i = 0; i < 3; ++i) {
      w.time().deltaTime = 0.1f;
      s.Update();
    }
    EXPECT_EQ(a.Updates, c.updatesAfterThreeFrames) << static_cast<int>(c.type);
    // Connecting the success trigger later: the finished node offers it at once.
    int other = b.AddAction(layer, 0, std::make_unique<Scripted>(), {0, 0});
    // The success trigger has existed since the node was added; only its target is filled in here,
    // while the state is already running.
    b.GetNodeTrigger(b.GetAction(id)->SuccessTrigger)->Target = other;
    // From now on the action itself would no longer report success. If the layer still moves, it
    // does so because it remembers that the node had finished.
    if (c.type == AIResultType::Finish) a.Otherwise = AIResult(AIResultType::Nothing);
    s.Update();
    EXPECT_EQ(s.GetCurrentNode(0), other) << static_cast<int>(c.type);
    // The Success node needs a fourth update to report success again before it can leave. The
    // finished node leaves without another update and stays at 1.
    EXPECT_EQ(a.Updates, c.updatesAfterThreeFrames + (c.type == AIResultType::Finish ? 0 : 1));
  }
}

TEST_F(LayerPass, SuccessOrHoldThatLeadsNowhereHoldsTheNode) {
  const int layer = AddLayer();
  int a;
  Scripted& action = AddScripted(layer, 0, a);
  Target(InitOf(layer), a);
  // The second argument is the hold, 0.25 s. With no target connected the result cannot move the
  // layer, so the hold applies and puts off the next update.
  action.Otherwise = AIResult(AIResultType::Success, 0.25f);
  Start();
  Frame(0.1f);
  Frame(0.1f);  // held: 0.15 left
  Frame(0.1f);  // held: 0.05 left
  EXPECT_EQ(action.Updates, 1);
  // 0.05 is left and the frame takes 0.1. Timers are advanced before the node is looked at, so the
  // update comes in this same frame.
  Frame(0.1f);  // the hold runs out before the pass
  EXPECT_EQ(action.Updates, 2);
}

TEST_F(LayerPass, TimeLimitFiresTheTimeOutTriggerOnceTheDurationReachesIt) {
  const int layer = AddLayer();
  int a, b;
  Scripted& action = AddScripted(layer, 0, a);
  AddScripted(layer, 0, b);
  Target(InitOf(layer), a);
  ActionNode& node = *brain.GetAction(a);
  node.HasLimitedTime = true;
  node.TimeLimit = AI::Value(2.0f);
  node.AddTimeOutTrigger(brain);
  Target(node.TimeOutTrigger, b);
  Start();
  // The entry frame counts: the node is entered and updated in it.
  for (int i = 0; i < 3; ++i) Frame(0.5f);
  EXPECT_EQ(Current(), a) << "duration 1.5";
  Frame(0.5f);
  EXPECT_EQ(Current(), b) << "duration 2";
  // The fourth frame still updates the action before the time-out moves the layer, so the limit
  // does not cut that update off.
  EXPECT_EQ(action.Updates, 4);
  EXPECT_EQ(action.Exits, 1);
  EXPECT_EQ(recorder.transitions.back().Kind, TransitionKind::TimeOut);
}

TEST_F(LayerPass, TriggeredResultEndsTheLevelsPass) {
  const int layer = AddLayer();
  int a, b;
  Scripted& first = AddScripted(layer, 0, a);
  Scripted& second = AddScripted(layer, 0, b);
  Target(InitOf(layer), a);
  // The action moves the layer itself and returns Triggered to say so. The layer then leaves its
  // result triggers alone and goes on with the node that is current now.
  first.Hook = [&](State& s, int l) {
    s.Go(l, b);
    return AIResult(AIResultType::Triggered);
  };
  Start();
  Frame();
  EXPECT_EQ(Current(), b);
  EXPECT_EQ(second.Enters, 1);
  EXPECT_EQ(second.Updates, 1) << "the level settles in the same pass";
  EXPECT_EQ(first.Exits, 1);
}

TEST_F(LayerPass, EventsFedDuringTheLayersOwnPassWaitForTheNextFrame) {
  const int layer = AddLayer();
  int a, b;
  Scripted& first = AddScripted(layer, 0, a);
  AddScripted(layer, 0, b);
  Target(InitOf(layer), a);
  NodeEvent(a, AIEvent::Investigate, b);
  first.Hook = [&](State& s, int) {
    s.Feed(AIEvent::Investigate, false);
    return AIResult(AIResultType::Nothing);
  };
  Start();
  Frame();
  EXPECT_EQ(Current(), a);
  ASSERT_EQ(state.Layers[0].CurrentEvents.size(), 1u) << "it becomes current at the end of the pass";
  // Without this the second frame could feed another event. The move to `b` has to come from the
  // one that waited.
  first.Hook = nullptr;
  Frame();
  EXPECT_EQ(Current(), b);
}

TEST_F(LayerPass, EventsFedOutsideAPassLiveForOnePass) {
  const int layer = AddLayer();
  int a;
  AddScripted(layer, 0, a);
  Target(InitOf(layer), a);
  Start();
  Frame();
  state.Feed(AIEvent::Search, false);
  // Outside a pass the event becomes current at once, unlike one fed from inside an action, so the
  // next frame is its only chance to be consumed.
  EXPECT_EQ(state.Layers[0].CurrentEvents.size(), 1u);
  Frame();
  EXPECT_TRUE(state.Layers[0].CurrentEvents.empty()) << "dropped after the pass that could consume it";
}

TEST_F(LayerPass, FreezingLayerPausesTheLayersAboveAndTheirEventsPileUp) {
  // The layer added first has index 0 and counts as above the one with index 1, so `bottom` is
  // able to freeze `top` and not the other way round.
  const int top = AddLayer("top");
  const int bottom = AddLayer("bottom");
  int held, freezer;
  Scripted& upper = AddScripted(top, 0, held);
  Scripted& lower = AddScripted(bottom, 0, freezer);
  Target(InitOf(top), held);
  Target(InitOf(bottom), freezer);
  upper.Otherwise = AIResult::Hold(0.3f);
  brain.Layers[static_cast<std::size_t>(bottom)].IsFreezingLayersAbove = true;
  Start();
  // HasFreezeValue makes the state's own value override the brain layer's flag. Its value is still
  // false, so `top` runs in the first frame although the flag was just set.
  state.Layers[static_cast<std::size_t>(bottom)].HasFreezeValue = true;  // not freezing yet
  Frame(0.1f);
  EXPECT_EQ(upper.Updates, 1);
  // The hold left after the first frame is kept for comparison; the upper action has been updated
  // once and is waiting.
  const float hold = state.Layers[0].GetActionState(held).Hold;
  state.Layers[static_cast<std::size_t>(bottom)].IsFreezingAboveLayers = true;
  for (int i = 0; i < 5; ++i) {
    state.Feed(AIEvent::Search, false);
    Frame(0.1f);
  }
  EXPECT_EQ(upper.Updates, 1);
  // One update before freezing and five during it: a freezing layer goes on running itself.
  EXPECT_EQ(lower.Updates, 6);
  EXPECT_FLOAT_EQ(state.Layers[0].GetActionState(held).Hold, hold) << "hold timers pause";
  // Events are dropped at the end of a layer's pass, and a frozen layer has none, so one is added
  // per frame. The running layer below dropped its own each time.
  EXPECT_EQ(state.Layers[0].CurrentEvents.size(), 5u) << "events pile up in the frozen layer";
  EXPECT_TRUE(state.Layers[1].CurrentEvents.empty());
  // Without the override the brain layer's flag decides (it freezes while it has a node).
  state.Layers[static_cast<std::size_t>(bottom)].HasFreezeValue = false;
  Frame(0.1f);
  EXPECT_EQ(upper.Updates, 1);
  brain.Layers[static_cast<std::size_t>(bottom)].IsFreezingLayersAbove = false;
  Frame(0.1f);
  // Once thawed, the timer resumes where it stopped and loses just this one frame, not the time
  // spent frozen.
  EXPECT_FLOAT_EQ(state.Layers[0].GetActionState(held).Hold, hold - 0.1f);
  EXPECT_TRUE(state.Layers[0].CurrentEvents.empty()) << "consumable in the thawed pass, then dropped";
}

TEST_F(LayerPass, AnExpressionAnyTriggerBesideAnUnconsumedEventCannotHangTheFrame) {
  const int layer = AddLayer();
  int a, b;
  Scripted& first = AddScripted(layer, 0, a);
  Scripted& second = AddScripted(layer, 0, b);
  Target(InitOf(layer), a);
  const int toggle = brain.AddNodeExpressionTrigger("always", true);
  // No target was ever given to this agent, so the expression is true whenever it is tested, and
  // the trigger never runs out the way an event trigger does.
  brain.GetNodeTrigger(toggle)->Expression = AI::Value::Builtin(BuiltinValue::HasNoTarget);
  // The Any trigger leads back to the node that is already current, so each time it fires the node
  // is entered again and the level has to settle anew.
  Target(toggle, a);
  brain.Layers[0].Any.AddTrigger(toggle);
  Start();
  Frame();
  // Counted after the first frame, so that the entry transition and whatever else happened there
  // stay out of the figure.
  const std::size_t before = recorder.transitions.size();
  state.Feed(AIEvent::Search, false);  // nobody consumes it
  Frame();
  const std::size_t moves = recorder.transitions.size() - before;
  // Each settling cycle makes one move, and the cap is what ends the frame. Raising
  // kMaxSettleCycles lengthens the worst case by as many moves.
  EXPECT_EQ(moves, static_cast<std::size_t>(State::kMaxSettleCycles));
  EXPECT_EQ(Current(), a);
  EXPECT_GT(first.Enters, 1);
  EXPECT_EQ(second.Enters, 0);
}

TEST_F(LayerPass, AnyTriggerLeavesANestedLevelToTheTopLevel) {
  const int layer = AddLayer();
  const int super = brain.AddSuperAction(layer, 0, {0, 0});
  int child, alarm;
  Scripted& leaf = AddScripted(layer, super, child);
  AddScripted(layer, 0, alarm);
  Target(InitOf(layer), super);
  Target(SuperInitOf(super), child);
  // The trigger sits at level 0, the top, yet it has to be seen while the current node is one
  // level down inside `super`. Levels are therefore checked outward as well, not only the one the
  // node is in.
  AnyEvent(layer, 0, AIEvent::GetHit, alarm);
  Start();
  Frame();
  EXPECT_EQ(Current(), child);
  state.Feed(AIEvent::GetHit, false);
  Frame();
  EXPECT_EQ(Current(), alarm);
  EXPECT_EQ(leaf.Exits, 1);
  EXPECT_EQ(recorder.transitions.back().Kind, TransitionKind::Any);
}

TEST_F(LayerPass, SuperActionRunsItsExtensionsWhileAChildIsActive) {
  const int layer = AddLayer();
  const int super = brain.AddSuperAction(layer, 0, {0, 0});
  int child, ext;
  AddScripted(layer, super, child);
  Counting& counting = AddCounting(super, ext);
  Target(InitOf(layer), super);
  Target(SuperInitOf(super), child);
  Start();
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(Current(), child);
  // The super action counts as active from its entry on, so its extension begins once, is updated
  // in each of the three frames and does not end while the child runs.
  EXPECT_EQ(counting.Begins, 1);
  EXPECT_EQ(counting.Updates, 3);
  EXPECT_EQ(counting.Ends, 0);
}

TEST_F(LayerPass, ActionResultValuesFillTheTriggersSlots) {
  const int layer = AddLayer();
  int a, b;
  Scripted& first = AddScripted(layer, 0, a);
  AddScripted(layer, 0, b);
  Target(InitOf(layer), a);
  Target(SuccessOf(a), b);
  NodeTrigger& done = *brain.GetNodeTrigger(SuccessOf(a));
  // AddValue makes a variable in the brain to receive the result's first value, and Values[0] is
  // its identifier. The agent's copy is then read through the state, like any other variable.
  done.AddValue(brain, "Where", ValueType::Vector3);
  const int slot = done.Values[0];
  first.Results = {AIResult::Success({AI::Value(Vector3(1, 2, 3), ValueType::Vector3)})};
  Start();
  Frame();
  EXPECT_EQ(Current(), b);
  EXPECT_EQ(state.GetValue(slot).Vector, Vector3(1, 2, 3));
}

TEST_F(LayerPass, CustomTriggerMatchesByIdOrByName) {
  const int layer = AddLayer();
  int a, b;
  AddScripted(layer, 0, a);
  AddScripted(layer, 0, b);
  Target(InitOf(layer), a);
  const int custom = brain.AddTrigger("Alarm");
  const int t = brain.AddNodeCustomTrigger("alarm", custom);
  Target(t, b);
  brain.GetAction(a)->AddTrigger(t);
  brain.GetNodeTrigger(t)->AddValue(brain, "Where", ValueType::Float);
  const int slot = brain.GetNodeTrigger(t)->Values[0];
  Start();
  Frame();
  EventDesc other;
  other.Type = AIEvent::Trigger;
  // An event of the right type is not enough: this one names another trigger, so the layer stays
  // at `a`.
  other.Name = "Other";
  state.Feed(other, false);
  Frame();
  EXPECT_EQ(Current(), a);
  EventDesc byName;
  byName.Type = AIEvent::Trigger;
  // The name alone makes the match, as an event from an agent with another brain would carry it;
  // identifiers are only meaningful within one brain. Value0 then lands in the trigger's first
  // slot.
  byName.Name = "Alarm";
  byName.Value0 = AI::Value(7.0f);
  state.Feed(byName, false);
  Frame();
  EXPECT_EQ(Current(), b);
  EXPECT_FLOAT_EQ(state.GetValue(slot).Float(), 7.0f);
  EXPECT_EQ(recorder.transitions.back().Kind, TransitionKind::Custom);
}

TEST_F(LayerPass, RebindingToABrainWithAnotherLayerCountEscapesTheOldNodes) {
  const int layer = AddLayer();
  int a;
  Scripted& action = AddScripted(layer, 0, a);
  int ext;
  Counting& counting = AddCounting(a, ext);
  Target(InitOf(layer), a);
  Start();
  Frame();
  Brain other;
  const int l0 = other.AddLayer("one");
  other.AddLayer("two");
  auto fresh = std::make_unique<Scripted>();
  Scripted& replacement = *fresh;
  const int r = other.AddAction(l0, 0, std::move(fresh), {0, 0});
  other.GetNodeTrigger(other.Layers[0].Entry.Init)->Target = r;
  // The old brain has one layer and the new one two, so the states cannot be matched up. The old
  // node is exited and its extension ended first, then new layer states are made.
  state.Setup(&other, nullptr);
  EXPECT_EQ(action.Exits, 1);
  EXPECT_EQ(counting.Ends, 1);
  ASSERT_EQ(state.Layers.size(), 2u);
  // Binding only resets the layers to their entry. The new node is entered by the next Frame.
  EXPECT_EQ(state.Layers[0].CurrentNode, 0);
  EXPECT_TRUE(state.Layers[0].IsEntry);
  Frame();
  EXPECT_EQ(replacement.Updates, 1);
}

TEST_F(LayerPass, RebindingWithTheSameLayerCountKeepsLayersWhoseNodeSurvives) {
  const int layer = AddLayer();
  int a;
  Scripted& action = AddScripted(layer, 0, a);
  Target(InitOf(layer), a);
  Start();
  Frame();
  Brain other;
  other.AddLayer("one");
  // One layer before and one after, so the layer state is kept and only its current node is
  // checked against the new brain.
  state.Setup(&other, nullptr);
  EXPECT_EQ(state.Layers[0].CurrentNode, 0) << "the new brain has no such node: reset without escape";
  EXPECT_EQ(action.Exits, 0);
  // The layer is at its entry again, so going back to the first brain enters the node a second
  // time instead of resuming it.
  state.Setup(&brain, nullptr);
  Frame();
  EXPECT_EQ(Current(), a);
  EXPECT_EQ(action.Enters, 2);
}

TEST_F(LayerPass, ABrainGivenAnotherLayerAfterBindingIsBoundAgain) {
  const int layer = AddLayer();
  int a;
  Scripted& first = AddScripted(layer, 0, a);
  Target(InitOf(layer), a);
  Start();
  Frame();
  const int second = AddLayer("late");
  int b;
  Scripted& late = AddScripted(second, 0, b);
  Target(InitOf(second), b);
  // Setup is not called after the layer was added. The frame notices that the brain's layer count
  // has changed from 1 to 2 and binds again before it runs the layers.
  Frame();
  ASSERT_EQ(state.Layers.size(), 2u);
  EXPECT_EQ(Current(1), b);
  EXPECT_EQ(late.Updates, 1);
  EXPECT_EQ(first.Exits, 1) << "re-binding to another layer count escapes the old nodes";
  EXPECT_EQ(Current(0), a);
  state.Go(5, a);  // a layer that does not exist
  state.Go(-1, a);
  // The second entry is the one from binding again. The two calls with layer indices outside 0 to
  // 1 were ignored; otherwise they would have counted here or gone out of bounds.
  EXPECT_EQ(first.Enters, 2);
}

TEST_F(LayerPass, GoFromInsideAnEscapeOnlyRecordsTheNewNodeAndTheOuterGoEntersIt) {
  const int layer = AddLayer();
  int a, b, c;
  Scripted& first = AddScripted(layer, 0, a);
  Scripted& second = AddScripted(layer, 0, b);
  Scripted& third = AddScripted(layer, 0, c);
  Target(InitOf(layer), a);
  Start();
  Frame();
  // Runs while the outer Go is still leaving `a`. The inner call must not enter `c` itself, or the
  // outer one would go on to enter a second node.
  first.OnExit = [&](State& s, int l) { s.Go(l, c); };
  state.Go(layer, b);
  EXPECT_EQ(Current(), c);
  EXPECT_EQ(first.Exits, 1);
  // The outer Go reads the recorded node again after the escape, so it enters `c` and its own
  // target `b` is dropped. The transition is recorded with the node really entered.
  EXPECT_EQ(second.Enters, 0);
  EXPECT_EQ(third.Enters, 1);
  EXPECT_EQ(recorder.transitions.back().To, c);
}

}  // namespace
}  // namespace Flintmarch::AI::RuntimeTest
