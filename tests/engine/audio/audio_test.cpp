/*
 * Tests one-shot records, clip playback over time and the reading of audio fields from a scene. In
 * the fixture tests a source belongs to an object in the World, the World's AudioSystem holds the
 * one-shot records, and World::Step moves playback forward. The pause set through AudioListener
 * applies to the whole World, so a test has to lift it before it expects sound or progress again.
 */
#include <gtest/gtest.h>

#include "engine/app/log.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"

namespace Holdout {
namespace {

class AudioTest : public testing::Test {
 protected:
  // The object is inactive while the source is set up, so the source becomes enabled only after
  // its clip and playOnAwake are in place. If it were active from the start, play-on-awake would
  // be decided before the clip was known.
  AudioSource& MakeSource(AudioClip clip = {}, bool playOnAwake = false) {
    GameObject& go = world.CreateGameObject("speaker");
    go.SetActive(false);
    AudioSource& s = go.AddComponent<AudioSource>();
    s.SetPlayOnAwake(playOnAwake);
    s.SetClip(std::move(clip));
    go.SetActive(true);
    return s;
  }
  const std::deque<OneShotRecord>& Shots() { return world.System<AudioSystem>().oneShots(); }

  World world;
};

TEST_F(AudioTest, OneShotsAreRecordedWithTheirVolumeAndWhetherTheyWereHeard) {
  AudioSource& s = MakeSource();
  s.SetVolume(0.5f);
  s.PlayOneShot({"click", 0.1f}, 0.8f);
  AudioListener::SetPause(world, true);
  s.PlayOneShot({"click", 0.1f});
  AudioListener::SetPause(world, false);
  s.SetMute(true);
  s.PlayOneShot({"coin", 0.1f});
  s.SetMute(false);
  s.SetEnabled(false);
  s.PlayOneShot({"coin", 0.1f});

  ASSERT_EQ(Shots().size(), 4u);
  EXPECT_EQ(Shots()[0].clip, "click");
  // The source volume is multiplied by the volume of the call: 0.5 × 0.8 = 0.4.
  EXPECT_FLOAT_EQ(Shots()[0].volume, 0.4f);
  EXPECT_EQ(Shots()[0].source.Get(), &s);
  // In call order: normal, globally paused, muted, disabled. The three silent shots are recorded
  // all the same.
  const bool heard[] = {true, false, false, false};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Shots()[i].audible, heard[i]) << i;

  LogCapture log;
  // A shot without a clip gives a warning and no record, so the count stays at four.
  s.PlayOneShot({});
  EXPECT_EQ(Shots().size(), 4u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "PlayOneShot on 'speaker' was called without a clip"));
}

TEST_F(AudioTest, TheRecordKeepsOnlyTheMostRecentOneShots) {
  AudioSource& s = MakeSource();
  // Ten more than the record holds, so n0 to n9 drop off the front and n10 becomes the oldest.
  // oneShotCount still includes the dropped ones.
  for (std::size_t i = 0; i < AudioSystem::kMaxRecorded + 10; ++i) s.PlayOneShot({"n" + std::to_string(i), 0});
  EXPECT_EQ(Shots().size(), AudioSystem::kMaxRecorded);
  EXPECT_EQ(Shots().front().clip, "n10");
  EXPECT_EQ(world.System<AudioSystem>().oneShotCount(), AudioSystem::kMaxRecorded + 10);
}

TEST_F(AudioTest, PlaybackRunsOnUnscaledTimeAndHoldsUnderTheGlobalPause) {
  AudioSource& s = MakeSource({"jingle", 1.0f});
  s.Play();
  ASSERT_TRUE(s.isPlaying());
  world.time().timeScale = 0.0f;  // a frozen game still plays its sound
  // 30 steps of 1/60 s make 0.5 s, half of the clip.
  for (int i = 0; i < 30; ++i) world.Step(1.0f / 60);
  EXPECT_NEAR(s.time(), 0.5f, 1e-4f);

  AudioListener::SetPause(world, true);
  EXPECT_TRUE(AudioListener::pause(world));
  // Two seconds pass here, more than the half second left, so the clip would have ended if the
  // pause did not hold its position.
  for (int i = 0; i < 120; ++i) world.Step(1.0f / 60);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5f, 1e-4f);

  AudioListener::SetPause(world, false);
  // 30 steps cover the remaining half second; one more absorbs float rounding.
  for (int i = 0; i < 31; ++i) world.Step(1.0f / 60);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, LoopingAndUnknownLengthClipsPlayUntilStoppedOrDisabled) {
  AudioSource& loop = MakeSource({"music", 0.5f});
  loop.SetLoop(true);
  loop.Play();
  // A length of 0 means the length is unknown, so such a source does not stop by itself.
  AudioSource& open = MakeSource({"wind", 0.0f});
  open.Play();
  // About 1.67 s, more than three passes of the 0.5 s loop, so a time below 0.5 shows that the
  // position wraps.
  for (int i = 0; i < 100; ++i) world.Step(1.0f / 60);
  EXPECT_TRUE(loop.isPlaying());
  EXPECT_LT(loop.time(), 0.5f);
  EXPECT_TRUE(open.isPlaying());
  loop.Stop();
  EXPECT_FALSE(loop.isPlaying());
  open.gameObject().SetActive(false);
  EXPECT_FALSE(open.isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeStartsTheClipWhenTheSourceIsEnabled) {
  AudioSource& s = MakeSource({"music", 3.0f}, true);
  EXPECT_TRUE(s.isPlaying());
  LogCapture log;
  // Made without play-on-awake, so the warning can come only from the Play call.
  AudioSource& none = MakeSource();
  none.Play();
  EXPECT_FALSE(none.isPlaying());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "AudioSource on 'speaker' has no clip to play"));
}

TEST(AudioClipField, ReadsANameOrAnObjectAndRejectsBadLengths) {
  World world;
  std::string error;
  // Builds a scene with one AudioSource. The clip may be a plain name or an object with name and
  // length, and the volume of 3 is out of range on purpose.
  auto doc = [](nlohmann::json clip) {
    return nlohmann::json{{"format", "holdout.scene/1"},
                          {"name", "Audio"},
                          {"objects",
                           {{{"name", "speaker"},
                             {"components",
                              {{{"type", "AudioSource"},
                                {"fields", {{"clip", std::move(clip)}, {"playOnAwake", false}, {"volume", 3}}}}}}}}}};
  };
  auto ok = SceneFile::FromJson(doc("click"), "a.scene.json", error);
  ASSERT_TRUE(ok) << error;
  std::vector<GameObject*> roots;
  ASSERT_TRUE(ok->Build(world, error, &roots)) << error;
  world.Activate(*roots[0]);
  AudioSource* s = roots[0]->GetComponent<AudioSource>();
  // A plain name carries no length, so the clip gets 0, the unknown length.
  EXPECT_EQ(s->clip(), (AudioClip{"click", 0.0f}));
  EXPECT_FLOAT_EQ(s->volume(), 1.0f) << "a volume written out of range is clamped";

  auto bad = SceneFile::FromJson(doc({{"name", "x"}, {"length", -1}}), "b.scene.json", error);
  // Parsing accepts the negative length; it is Build that rejects it, with an error naming the
  // field.
  ASSERT_TRUE(bad) << error;
  EXPECT_FALSE(bad->Build(world, error));
  EXPECT_NE(error.find("clip.length: expected a length in seconds, 0 or more"), std::string::npos) << error;
}

}  // namespace
}  // namespace Holdout
