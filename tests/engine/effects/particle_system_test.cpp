/*
 * Steps a world through time and checks when a particle effect starts, wraps, ends and rewinds.
 * Effects are mostly built by a fixture helper while their object is inactive, so the settings are
 * in place before activation can start playback. Time then moves in whole frames of 0.125 s, which
 * lets the expected clock values be worked out by hand. The fixture owns the world, so no effect
 * outlives its test.
 */
#include <gtest/gtest.h>

#include "engine/effects/particle_system.h"
#include "engine/scene/world.h"

namespace Holdout {
namespace {

constexpr float kFrame = 0.125f;  // exact in binary, so durations land on frames

class ParticleSystemTest : public testing::Test {
 protected:
  ParticleSystem& Make(bool loop, float duration, bool playOnAwake) {
    GameObject& go = world.CreateGameObject("fx");
    // Activation is the moment playOnAwake takes effect, so the object stays off until the fields
    // below are set.
    go.SetActive(false);
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.loop = loop;
    ps.duration = duration;
    ps.playOnAwake = playOnAwake;
    go.SetActive(true);
    return ps;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  World world;
};

TEST_F(ParticleSystemTest, NonLoopingEffectStopsByItselfAfterItsDuration) {
  ParticleSystem& ps = Make(false, 0.5f, true);
  EXPECT_TRUE(ps.isPlaying()) << "playOnAwake starts it on activation";
  // Three frames make 0.375 s, still short of 0.5; the fourth lands on 0.5 exactly and ends the
  // effect.
  Frames(3);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_FLOAT_EQ(ps.time(), 0.375f);
  Frames(1);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(ps.isStopped());

  ps.Play();
  EXPECT_TRUE(ps.isPlaying()) << "a finished effect plays again from the start";
  EXPECT_FLOAT_EQ(ps.time(), 0.0f);
}

TEST_F(ParticleSystemTest, LoopingEffectRunsUntilStopped) {
  ParticleSystem& ps = Make(true, 0.5f, false);
  EXPECT_FALSE(ps.isPlaying());
  ps.Play();
  // Ten frames are 1.25 s: two full cycles of 0.5 s with 0.25 s left over.
  Frames(10);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_FLOAT_EQ(ps.time(), 0.25f) << "time wraps at the end of each cycle";
  ps.Stop();
  // One more frame shows that the clock of a stopped effect holds still and that Stop does not
  // rewind it.
  Frames(1);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_FLOAT_EQ(ps.time(), 0.25f);
}

TEST_F(ParticleSystemTest, PlayWhilePlayingDoesNotRestartButClearDoes) {
  ParticleSystem& ps = Make(false, 1.0f, true);
  Frames(2);
  ps.Play();
  EXPECT_FLOAT_EQ(ps.time(), 0.25f);
  ps.Clear();
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_FLOAT_EQ(ps.time(), 0.0f);
}

TEST_F(ParticleSystemTest, DeactivationEndsTheEffectAndPlayOnAwakeRestartsIt) {
  ParticleSystem& ps = Make(false, 1.0f, true);
  Frames(2);
  ps.gameObject().SetActive(false);
  EXPECT_FALSE(ps.isPlaying());
  ps.Play();
  EXPECT_FALSE(ps.isPlaying()) << "an inactive effect cannot play";
  ps.gameObject().SetActive(true);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_FLOAT_EQ(ps.time(), 0.0f);
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildEffectsUnlessToldOtherwise) {
  ParticleSystem& parent = Make(true, 1.0f, false);
  GameObject& child = world.CreateGameObject("spark");
  child.transform().SetParent(&parent.transform());
  auto& spark = child.AddComponent<ParticleSystem>();
  // This component joins an object that is already active, unlike in Make, so clearing playOnAwake
  // may come too late; the Stop below guarantees an idle start.
  spark.playOnAwake = false;
  spark.Stop();

  // Passing false keeps the call to the parent. The plain Play that follows finds the parent
  // already playing and must still reach the child.
  parent.Play(false);
  EXPECT_FALSE(spark.isPlaying());
  parent.Play();
  EXPECT_TRUE(spark.isPlaying());
  parent.Stop();
  EXPECT_FALSE(parent.isPlaying());
  EXPECT_FALSE(spark.isPlaying());
}

TEST_F(ParticleSystemTest, EffectScaleIsTheObjectsWorldScale) {
  ParticleSystem& ps = Make(true, 1.0f, false);
  GameObject& root = world.CreateGameObject("root");
  root.transform().SetLocalScale({2, 2, 2});
  ps.transform().SetParent(&root.transform(), false);
  // Set after parenting, so the world scale is 2 × 1.5 = 3 whatever parenting did to the earlier
  // local value.
  ps.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
  EXPECT_FLOAT_EQ(ps.effectScale().y, 3.0f);
}

}  // namespace
}  // namespace Holdout
