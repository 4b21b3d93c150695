/*
 * Checks when the gun fires by holding and releasing the mouse button on a soldier rig and noting
 * the frames in which its audio source gains a one-shot. The countdown, the shooting flag, the
 * animator value and the muzzle effect are read alongside. Tests that change the setup before
 * Begin, or need a fresh soldier, build their own rig in place of the fixture's.
 */
#include <gtest/gtest.h>

#include "engine/app/log.h"
#include "gameplay/soldier/soldier_rig.h"

namespace Kestrivane {
namespace {

using Holdout::KeyCode;
using testing_rig::SoldierRig;

class GunControllerTest : public testing::Test {
 protected:
  GunControllerTest() {
    rig.gun->fireRate = 0.0625f;  // four frames of 1/64 s
    rig.Begin();
  }
  // Holds the fire button for n frames; returns on which of them (1-based) a shot was heard.
  std::vector<int> Hold(int n) {
    rig.input->SetMouseButton(0, true);
    std::vector<int> shotFrames;
    for (int i = 1; i <= n; ++i) {
      // A shot is recognised by the list growing within the frame, so earlier sounds need not be
      // cleared.
      const std::size_t before = rig.OneShots(rig.gunAudio).size();
      rig.Frame();
      if (rig.OneShots(rig.gunAudio).size() > before) shotFrames.push_back(i);
    }
    return shotFrames;
  }
  void Release(int frames) {
    rig.input->SetMouseButton(0, false);
    rig.Frames(frames);
  }
  SoldierRig rig;
};

TEST_F(GunControllerTest, AShotFrameDoesNotCountDownSoShotsComeEveryFireRatePlusAFrame) {
  // Frame 1 fires and sets the timer to 0.0625. Frames 2 to 5 take off 1/64 each and reach 0, and
  // frame 6 fires: five frames from shot to shot.
  EXPECT_EQ(Hold(11), (std::vector<int>{1, 6, 11}));
  EXPECT_TRUE(rig.gun->shooting);
  EXPECT_FLOAT_EQ(rig.animator->GetFloat("shooting"), 1.0f);
  EXPECT_TRUE(rig.muzzle->isPlaying());
  EXPECT_EQ(rig.OneShots(rig.gunAudio).front(), "shot");
}

TEST_F(GunControllerTest, ReleasingFreezesTheTimerAndEndsThePose) {
  EXPECT_EQ(Hold(2), std::vector<int>{1});
  // The shot on frame 1 set 0.0625 and frame 2 took off 0.015625.
  EXPECT_FLOAT_EQ(rig.gun->timerToNextShoot, 0.046875f);
  Release(10);
  EXPECT_FLOAT_EQ(rig.gun->timerToNextShoot, 0.046875f) << "frozen while released";
  EXPECT_FALSE(rig.gun->shooting);
  EXPECT_FLOAT_EQ(rig.animator->GetFloat("shooting"), 0.0f);
  EXPECT_FALSE(rig.muzzle->isPlaying());
  // The remaining 0.046875 is three frames of countdown, so the fourth frame fires.
  EXPECT_EQ(Hold(4), std::vector<int>{4}) << "the first shot after a short release waits for the remainder";
}

TEST_F(GunControllerTest, RollingOrReloadingSilencesTheGunAndEndsThePoseThatFrame) {
  struct Case {
    const char* name;
    KeyCode key;
  };
  for (const Case& c : {Case{"roll", KeyCode::Space}, Case{"reload", KeyCode::R}}) {
    SoldierRig r;
    r.Begin();
    r.input->SetMouseButton(0, true);
    r.Frame();
    ASSERT_TRUE(r.gun->shooting) << c.name;
    // Drops the opening shot, so that the final check hears only what follows the key press.
    r.ClearOneShots();
    r.input->TapKey(c.key);
    r.Frame();
    EXPECT_FALSE(r.gun->shooting) << c.name;
    EXPECT_FLOAT_EQ(r.animator->GetFloat("shooting"), 0.0f) << c.name;
    EXPECT_FALSE(r.muzzle->isPlaying()) << c.name;
    // The button is still held, so the silence is due to the roll or reload and not to a release.
    r.Frames(20);
    EXPECT_TRUE(r.OneShots(r.gunAudio).empty()) << c.name;
  }
}

TEST_F(GunControllerTest, TheMuzzleFlashIsScaledByTheSoldiersScale) {
  SoldierRig r;
  r.root->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
  r.muzzle->transform().SetLocalScale({2, 2, 2});
  r.Begin();
  // The flash's own scale of 2 times the soldier's 1.5.
  EXPECT_FLOAT_EQ(r.muzzle->transform().localScale().x, 3.0f);
}

TEST_F(GunControllerTest, WithoutACharacterTheGunReportsAndStaysSilent) {
  SoldierRig r;
  r.gun->character = nullptr;
  // Capturing must start before Begin, which is when the gun reports the missing character.
  Holdout::LogCapture log;
  r.Begin();
  EXPECT_TRUE(log.Contains(Holdout::LogLevel::Error,
                           "GunController on 'weapon' needs a character with a SoldierController and an Animator"));
  r.input->SetMouseButton(0, true);
  r.Frames(3);
  EXPECT_TRUE(r.OneShots(r.gunAudio).empty());
}

}  // namespace
}  // namespace Kestrivane
