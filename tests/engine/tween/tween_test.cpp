/*
 * Steps a World by fixed frames and checks where tweens leave a Transform, when their callbacks
 * run and how they are killed. Tweens are started through the static Tweens functions, which need
 * only the transform, while the fixture's Tween system answers for handles and the active count.
 * Nothing advances until world.Step, so each expected value follows from the number of frames
 * stepped. The last test checks the easing curves alone, without a world.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/tween/tween.h"

namespace Holdout {
namespace {

// A quarter is exact in binary, so four frames add up to exactly 1.0 and positions can be compared
// without tolerance.
constexpr float kFrame = 0.25f;

class TweenTest : public testing::Test {
 protected:
  Transform& Make(const char* name = "thing") { return world.CreateGameObject(name).transform(); }
  World world;
  // Must stay declared after world, because members initialise in declaration order and this one
  // is taken from it.
  Tween& tweens = world.System<Tween>();
};

TEST_F(TweenTest, MoveArrivesAfterItsDurationAndCallsBackOnce) {
  Transform& t = Make();
  int done = 0;
  Tweens::Move(t, {8, 0, 0}, 1.0f, [&] { ++done; });
  std::vector<float> xs;
  for (int i = 0; i < 4; ++i) {
    world.Step(kFrame);
    xs.push_back(t.position().x);
    if (i < 3) {
      EXPECT_EQ(done, 0) << "frame " << i;
    }
  }
  // Without an ease argument the motion is linear: 8 units over 1 second gives 8 * 0.25 = 2 per
  // frame.
  EXPECT_EQ(xs, (std::vector<float>{2, 4, 6, 8}));
  EXPECT_EQ(done, 1);
  world.Step(kFrame);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, MoveStartsFromWhereTheObjectIsWhenItStarts) {
  Transform& t = Make();
  t.SetPosition({0, 4, 0});
  Tweens::Move(t, {0, 0, 0}, 1.0f, {}, Ease::OutQuad);
  world.Step(kFrame);
  world.Step(kFrame);
  // Out-quad at half time is 1 - (1 - 0.5)^2 = 0.75, so y has gone from 4 to 4 * 0.25 = 1.
  EXPECT_FLOAT_EQ(t.position().y, 1.0f) << "out-quad is three quarters of the way at half time";
}

TEST_F(TweenTest, DestroyedTargetStopsSilently) {
  Transform& t = Make();
  int done = 0;
  Tweens::Move(t, {8, 0, 0}, 1.0f, [&] { ++done; });
  world.Step(kFrame);
  world.Destroy(&t.gameObject());
  // Six frames are 1.5 seconds, well past the 0.75 left on the tween, so a late callback would
  // show up. The transform is not read again after Destroy.
  for (int i = 0; i < 6; ++i) world.Step(kFrame);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, KillStopsWhereItIsOrJumpsToTheEndWhenCompleting) {
  Transform& a = Make("a");
  Transform& b = Make("b");
  int doneA = 0, doneB = 0;
  Tweens::Move(a, {8, 0, 0}, 1.0f, [&] { ++doneA; });
  Tweens::Move(b, {8, 0, 0}, 1.0f, [&] { ++doneB; });
  Tweens::LookAt(b, {0, 0, -5}, 1.0f);
  world.Step(kFrame);

  EXPECT_EQ(Tweens::Kill(a), 1);
  // The count covers both the move and the turn on b. Completing puts each at its end value and
  // runs the move's callback.
  EXPECT_EQ(Tweens::Kill(b, true), 2);
  EXPECT_FLOAT_EQ(a.position().x, 2.0f);
  EXPECT_FLOAT_EQ(b.position().x, 8.0f);
  EXPECT_NEAR(Vector3::Distance(b.forward(), {0, 0, -1}), 0.0f, 1e-4f);
  world.Step(kFrame);
  EXPECT_FLOAT_EQ(a.position().x, 2.0f);
  EXPECT_EQ(doneA, 0);
  EXPECT_EQ(doneB, 1);
  EXPECT_EQ(Tweens::Kill(a), 0);
}

TEST_F(TweenTest, HandlesReportAndKillOneTween) {
  Transform& t = Make();
  const TweenHandle move = Tweens::Move(t, {8, 0, 0}, 1.0f);
  const TweenHandle turn = Tweens::LookAt(t, {5, 0, 0}, 1.0f);
  EXPECT_TRUE(tweens.IsActive(move));
  tweens.Kill(move);
  EXPECT_FALSE(tweens.IsActive(move));
  EXPECT_TRUE(tweens.IsActive(turn));
  EXPECT_FALSE(tweens.IsActive(TweenHandle{}));
}

TEST_F(TweenTest, LookAtWithNoDurationTurnsAtOnce) {
  Transform& t = Make();
  t.SetPosition({1, 0, 1});
  int done = 0;
  Tweens::LookAt(t, {1, 0, 5}, 0.0f, [&] { ++done; });
  // From (1,0,1) the target lies along +X. The turn shows before any Step, and replacing the first
  // turn does not cancel its pending callback.
  Tweens::LookAt(t, {5, 0, 1}, 0.0f);
  EXPECT_NEAR(Vector3::Distance(t.forward(), {1, 0, 0}), 0.0f, 1e-5f);
  EXPECT_EQ(done, 0) << "the callback waits for the next update";
  world.Step(kFrame);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, LookAtTurnsOverItsDuration) {
  Transform& t = Make();
  Tweens::LookAt(t, {10, 0, 0}, 1.0f);
  world.Step(kFrame);
  world.Step(kFrame);
  // An unrotated object faces +Z and the target lies on +X, a yaw of 90 degrees, so half the
  // duration gives 45.
  EXPECT_NEAR(t.eulerAngles().y, 45.0f, 1e-3f);
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_NEAR(t.eulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(TweenTest, RunsOnGameTime) {
  Transform& t = Make();
  Tweens::Move(t, {8, 0, 0}, 1.0f);
  world.time().timeScale = 0.0f;
  world.Step(kFrame);
  EXPECT_EQ(t.position().x, 0.0f);
  // At double speed one frame counts as 0.5 seconds, which is half the move. The paused frame
  // before it added nothing.
  world.time().timeScale = 2.0f;
  world.Step(kFrame);
  EXPECT_FLOAT_EQ(t.position().x, 4.0f);
}

TEST_F(TweenTest, CallbackMayChainANewTweenWhichStartsNextUpdate) {
  Transform& t = Make();
  // The first move ends on the second frame, and the chained one gets no time from that frame. One
  // frame later it is at 0.25 / 0.5 of its way, so y is 2.
  Tweens::Move(t, {4, 0, 0}, 0.5f, [&] { Tweens::Move(t, {4, 4, 0}, 0.5f); });
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_EQ(t.position(), (Vector3{4, 0, 0}));
  world.Step(kFrame);
  EXPECT_FLOAT_EQ(t.position().y, 2.0f);
  world.Step(kFrame);
  EXPECT_EQ(t.position(), (Vector3{4, 4, 0}));
}

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  // The list is written out by hand, so a new ease is covered only once it is added here.
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                 Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine}) {
    EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-6f) << static_cast<int>(e);
    EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-6f) << static_cast<int>(e);
    EXPECT_NEAR(Evaluate(e, 2.0f), 1.0f, 1e-6f) << "fractions are clamped";
  }
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InCubic, 0.5f), 0.125f);
}

}  // namespace
}  // namespace Holdout
