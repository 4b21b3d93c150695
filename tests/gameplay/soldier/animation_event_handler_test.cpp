/*
 * Checks the soldier's animation events from two sides. Handlers are called on a rig, by name or
 * directly, and the one-shot sounds and the soldier's flags are compared; the animator asset is
 * read as plain data to see that its states carry those event names in order. The footfall test
 * joins both sides by letting the movement clip run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/soldier/soldier_rig.h"

namespace Kestrivane {
namespace {

using testing_rig::SoldierRig;

TEST(AnimationEventHandler, EveryClipEventReachesItsHandlerByName) {
  struct Case {
    const char* event;
    std::vector<std::string> sounds;
    bool rolling, reloading;  // flags after the event, both on before it
  };
  const Case cases[] = {
      {"StepRun", {"step_run"}, true, true},
      {"StepWalk", {"step_walk"}, true, true},
      {"Roll", {"roll"}, true, true},
      {"StopRolling", {}, false, true},
      {"StartReloading", {"reload"}, true, true},
      {"FinishReloading", {}, true, false},
      {"Death1", {"step_walk"}, true, true},
      {"Death2", {"death"}, true, true},
  };
  for (const Case& c : cases) {
    // A new rig for each case keeps sounds and flags from leaking into the next.
    SoldierRig rig;
    rig.Begin();
    rig.ClearOneShots();
    // Both flags are raised after Begin, so that an event which clears one can be told from an
    // event which touches neither: StopRolling must leave reloading on.
    rig.soldier->rolling = rig.soldier->reloading = true;
    const Holdout::MethodInfo* m = rig.events->GetClassInfo().FindMethod(c.event);
    ASSERT_NE(m, nullptr) << c.event;
    EXPECT_EQ(m->invoke(*rig.events, nullptr), "") << c.event;
    EXPECT_EQ(rig.OneShots(rig.modelAudio), c.sounds) << c.event;
    EXPECT_EQ(rig.soldier->rolling, c.rolling) << c.event;
    EXPECT_EQ(rig.soldier->reloading, c.reloading) << c.event;
  }
}

TEST(AnimationEventHandler, OneShotsOverlapWhatTheSourceIsPlaying) {
  SoldierRig rig;
  rig.modelAudio->SetClip({"breath", 0.0f});
  rig.Begin();
  // The source is already playing when the events arrive, so the last check shows that one-shots
  // do not stop it. The same sound twice in the list shows that the second did not replace the
  // first.
  rig.modelAudio->Play();
  rig.ClearOneShots();
  rig.events->StepRun();
  rig.events->StepRun();
  EXPECT_EQ(rig.OneShots(rig.modelAudio), (std::vector<std::string>{"step_run", "step_run"}));
  EXPECT_TRUE(rig.modelAudio->isPlaying());
}

TEST(AnimationEventHandler, LocomotionFootfallsComeFromTheMovementClip) {
  SoldierRig rig;
  rig.Begin();
  // At 1/64 s per frame this is one second of the movement clip, in which each footfall must sound
  // exactly once.
  rig.Frames(64);
  const std::vector<std::string> sounds = rig.OneShots(rig.modelAudio);
  EXPECT_EQ(sounds, (std::vector<std::string>{"step_walk", "step_run"}));
}

TEST(SoldierAnimatorAsset, HoldsTheParametersStatesAndEventsTheSoldierNeeds) {
  const auto controller = testing_rig::SoldierAnimatorController();
  ASSERT_NE(controller, nullptr);
  for (const char* p : {"x", "z", "angle", "shooting"}) {
    const int i = controller->FindParameter(Holdout::AnimatorHash(p));
    // A missing parameter gives a negative index, so the test has to stop here before the index is
    // used.
    ASSERT_GE(i, 0) << p;
    EXPECT_EQ(controller->parameters[i].type, Holdout::AnimatorControllerParameterType::Float) << p;
  }
  // The lookups below index layers 0 and 1 directly, so both must exist.
  ASSERT_GE(controller->layers.size(), 2u);
  // Lists the event names of one state in stored order. An event holds only an index, which is
  // resolved through the controller's shared name table.
  const auto events = [&](int layer, const char* state) {
    std::vector<std::string> out;
    const int s = controller->FindState(layer, Holdout::AnimatorHash(state));
    // A missing state returns a marker instead of an empty list; otherwise the checks that expect
    // no events on layer 1 would pass even if the state were gone.
    if (s < 0) return std::vector<std::string>{"<missing>"};
    for (const auto& e : controller->layers[layer].states[s].events) out.push_back(controller->eventNames[e.function]);
    return out;
  };
  EXPECT_EQ(events(0, "movement"), (std::vector<std::string>{"StepWalk", "StepRun"}));
  EXPECT_EQ(events(0, "roll"), (std::vector<std::string>{"Roll", "StopRolling"}));
  EXPECT_EQ(events(0, "death"), (std::vector<std::string>{"Death1", "Death2"}));
  EXPECT_EQ(events(1, "movement"), std::vector<std::string>{});
  EXPECT_EQ(events(1, "reload"), (std::vector<std::string>{"StartReloading", "FinishReloading"}));
  EXPECT_EQ(events(1, "death"), std::vector<std::string>{}) << "death sounds once, from the base layer";
}

}  // namespace
}  // namespace Kestrivane
