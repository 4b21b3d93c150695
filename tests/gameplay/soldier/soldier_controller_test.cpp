/*
 * Drives a soldier through whole frames with scripted keys, mouse and axes, then reads back its
 * position, heading, animator states, sounds and hits. Tests build a fresh SoldierRig, change
 * whatever must be in place before the soldier wakes, and then call Begin, which activates it and
 * runs one frame. Input set after that is picked up by the next frame. Motion is measured as the
 * difference between the positions on either side of a single frame. There is no floor under the
 * rig, so the fall of a living soldier is checked apart from its horizontal movement.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/app/log.h"
#include "engine/math/mathf.h"
#include "engine/physics/box_collider.h"
#include "gameplay/soldier/soldier_rig.h"
#include "toolkit/base_gun.h"
#include "toolkit/damageable.h"

namespace Kestrivane {

// What the soldier's bullets hit.
class SoldierTarget : public Holdout::Behaviour, public Flintmarch::IDamageable {
  HOLDOUT_CLASS(SoldierTarget, Holdout::Behaviour)
 public:
  // Keeps each amount in order of arrival instead of lowering a health value, so a test can check
  // both how many bullets landed and how much each one did.
  void TakeDamage(float damage) override { hits.push_back(damage); }
  std::vector<float> hits;
};
HOLDOUT_REGISTER_CLASS(SoldierTarget, "Test.SoldierTarget", nullptr)

namespace {

using Holdout::KeyCode;
using Holdout::Quaternion;
using Holdout::Vector3;
using testing_rig::kFrame;
using testing_rig::SoldierRig;

constexpr float kSpeed = 6.4f;  // 0.1 units per frame at full speed
constexpr float kCameraYaw = 30.0f;

// Drops the fall, which happens in the same frame as the walking, so the two can be compared
// separately.
Vector3 Horizontal(Vector3 v) { return {v.x, 0.0f, v.z}; }

// Camera-relative input direction turned into the world by the camera's yaw.
Vector3 CameraRelative(float x, float z) { return Quaternion::Euler(0, kCameraYaw, 0) * Vector3(x, 0, z); }

// The tolerance is absolute and per axis: 0.0001 against a full-speed step of 0.1, fine enough to
// tell a run from a walk of 0.0333.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// DeltaAngle takes the short way round, so one heading written two ways still matches: a left roll
// expects 30 - 90 = -60 degrees, and a reading of 300 differs from that by 0.
float YawDifference(float a, float b) { return std::fabs(Holdout::Mathf::DeltaAngle(a, b)); }

TEST(SoldierMovement, SpeedsFollowTheInputAndTheCameraYaw) {
  struct Case {
    const char* name;
    std::initializer_list<KeyCode> keys;
    float stick;  // forward stick value, 0 for none
    float x, z;   // expected camera-relative direction (raw axis units)
    // Share of kSpeed that applies: 1 when running, a third when walking. It multiplies x and z
    // without normalizing them, so the half-pushed stick moves 0.5 * 0.1 / 3 = 0.0167 units in a
    // frame.
    float factor;
  };
  const Case cases[] = {
      {"W at full deflection runs", {KeyCode::W}, 0, 0, 1, 1.0f},
      {"W and A walk the diagonal", {KeyCode::W, KeyCode::A}, 0, -1, 1, 1.0f / 3.0f},
      {"S walks backward", {KeyCode::S}, 0, 0, -1, 1.0f / 3.0f},
      {"Right arrow strafes", {KeyCode::RightArrow}, 0, 1, 0, 1.0f / 3.0f},
      {"a stick at full forward runs", {}, 1.0f, 0, 1, 1.0f},
      {"a stick half forward walks", {}, 0.5f, 0, 0.5f, 1.0f / 3.0f},
  };
  for (const Case& c : cases) {
    // Each case gets its own rig, because held keys, smoothed axes and heading would otherwise
    // carry over into the next one.
    SoldierRig rig(kCameraYaw, kSpeed);
    rig.Begin();
    for (KeyCode k : c.keys) rig.input->PressKey(k);
    if (c.stick != 0.0f) rig.input->SetAxis("Vertical", c.stick);
    rig.Frames(32);  // the smoothed axes have reached full deflection
    const Vector3 before = rig.position();
    rig.Frame();
    const Vector3 step = rig.position() - before;
    // For W this is 6.4 / 64 = 0.1 units along yaw 30, a step of (0.05, 0, 0.0866).
    ExpectNear(Horizontal(step), CameraRelative(c.x, c.z) * (c.factor * kSpeed * kFrame), c.name);
    EXPECT_NEAR(step.y, -rig.soldier->gravity, 1e-4f) << c.name << ": gravity is per frame, not per second";
    EXPECT_NEAR(YawDifference(rig.yaw(), kCameraYaw), 0.0f, 1e-3f) << c.name << ": faces the camera, strafing";
  }
}

// The expected step is 1.4142 * 6.4 / 3 / 64 = 0.0471 units, against 0.0333 for a straight walk.
// Normalizing the input direction in the controller would break this.
TEST(SoldierMovement, TheDiagonalIsRootTwoTimesAThirdOfSpeed) {
  SoldierRig rig(kCameraYaw, kSpeed);
  rig.Begin();
  rig.input->PressKey(KeyCode::W);
  rig.input->PressKey(KeyCode::A);
  rig.Frames(32);
  const Vector3 before = rig.position();
  rig.Frame();
  EXPECT_NEAR(Horizontal(rig.position() - before).magnitude(), std::sqrt(2.0f) * kSpeed / 3.0f * kFrame, 1e-5f);
}

TEST(SoldierMovement, SpeedIsScaledOnceByTheRootsScale) {
  SoldierRig rig(kCameraYaw, kSpeed);
  // Set before Begin, so that the soldier already has this scale when it wakes and works out its
  // speed.
  rig.root->transform().SetLocalScale({2, 2, 2});
  rig.Begin();
  EXPECT_FLOAT_EQ(rig.soldier->Scale(), 2.0f);
  // 6.4 * 2 = 12.8. Applying the scale a second time would give 25.6.
  EXPECT_FLOAT_EQ(rig.soldier->speed, 2.0f * kSpeed);
}

TEST(SoldierMovement, StandingStillKeepsTheHeadingUnlessTheFireButtonIsHeld) {
  SoldierRig rig(kCameraYaw, kSpeed);
  // A heading well away from the camera's 30 degrees, so that keeping it and turning to the camera
  // cannot be confused.
  rig.root->transform().SetRotation(Quaternion::Euler(0, 100, 0));
  rig.Begin();
  // Gravity alone moves only vertically, which does not turn the soldier.
  EXPECT_NEAR(rig.yaw(), 100.0f, 1e-3f);
  // No direction key is down here, so the fire button alone accounts for the turn from 100 to 30
  // degrees.
  rig.input->SetMouseButton(0, true);
  rig.Frame();
  EXPECT_NEAR(YawDifference(rig.yaw(), kCameraYaw), 0.0f, 1e-3f);
}

TEST(SoldierDirections, KeysForceTheSignOfTheAxes) {
  struct Case {
    std::initializer_list<KeyCode> keys;
    // The same input goes to both DirectionX and DirectionZ. A held key replaces its sign and
    // keeps its size; an axis without a held key passes it through, so D with -0.4 gives x = 0.4
    // and z = -0.4.
    float input, x, z;
  };
  const Case cases[] = {
      {{}, 0.4f, 0.4f, 0.4f},
      {{KeyCode::A}, 0.4f, -0.4f, 0.4f},
      {{KeyCode::LeftArrow, KeyCode::D}, 0.4f, -0.4f, 0.4f},  // left wins
      {{KeyCode::D}, -0.4f, 0.4f, -0.4f},
      {{KeyCode::S}, 0.4f, 0.4f, -0.4f},
      {{KeyCode::UpArrow, KeyCode::S}, -0.4f, -0.4f, 0.4f},  // forward wins
      {{KeyCode::DownArrow}, -0.4f, -0.4f, -0.4f},
  };
  for (const Case& c : cases) {
    SoldierRig rig;
    rig.Begin();
    for (KeyCode k : c.keys) rig.input->PressKey(k);
    // The keys are pressed first and the directions asked for after a frame, so the queries see
    // them as held.
    rig.Frame();
    EXPECT_FLOAT_EQ(rig.soldier->DirectionX(c.input), c.x);
    EXPECT_FLOAT_EQ(rig.soldier->DirectionZ(c.input), c.z);
  }
}

TEST(SoldierAim, CameraPitchMapsIntoTheAngleParameter) {
  struct Case {
    float pitch, angle;
  };
  // Pitch 300 becomes 300 - 360 = -60, but 280 is handed on unchanged, so the wrap does not apply
  // to every angle above 180.
  for (const Case& c : {Case{300, -60}, Case{280, 280}, Case{10, 10}, Case{0, 0}}) {
    SoldierRig rig;
    rig.camera->transform().SetRotation(Quaternion::Euler(c.pitch, 0, 0));
    rig.Begin();
    EXPECT_NEAR(rig.animator->GetFloat("angle"), c.angle, 1e-4f) << "pitch " << c.pitch;
  }
}

TEST(SoldierRoll, TheRollHeadingFollowsTheDirectionKeyRelativeToTheCamera) {
  struct Case {
    const char* name;
    std::initializer_list<KeyCode> keys;
    // Degrees added to the camera's yaw, so S expects 30 + 180 = 210.
    float offset;
  };
  const Case cases[] = {
      {"no key rolls along the camera", {}, 0},
      {"W rolls forward", {KeyCode::W}, 0},
      {"S rolls toward the camera", {KeyCode::S}, 180},
      {"A rolls to the left", {KeyCode::A}, -90},
      {"Right arrow rolls to the right", {KeyCode::RightArrow}, 90},
  };
  for (const Case& c : cases) {
    SoldierRig rig(kCameraYaw, kSpeed);
    rig.Begin();
    for (KeyCode k : c.keys) rig.input->PressKey(k);
    // The direction key is already down when Space is tapped, so the frame that starts the roll
    // sees both and can choose the heading from them.
    rig.input->TapKey(KeyCode::Space);
    rig.Frame();
    ASSERT_TRUE(rig.soldier->rolling) << c.name;
    EXPECT_NEAR(YawDifference(rig.yaw(), kCameraYaw + c.offset), 0.0f, 1e-3f) << c.name;

    const Vector3 before = rig.position();
    // The frame above starts the roll and turns the soldier; this one is a full frame of rolling,
    // 1.5 * 6.4 / 64 = 0.15 units along the heading.
    rig.Frame();
    const Vector3 step = rig.position() - before;
    const Vector3 heading = Quaternion::Euler(0, kCameraYaw + c.offset, 0) * Vector3::forward();
    ExpectNear(Horizontal(step), heading * (1.5f * kSpeed * kFrame), c.name);
    EXPECT_NEAR(step.y, -rig.soldier->gravity, 1e-4f) << c.name;
  }
}

TEST(SoldierRoll, MovementKeysDoNotSteerARoll) {
  SoldierRig rig(kCameraYaw, kSpeed);
  rig.Begin();
  rig.input->TapKey(KeyCode::Space);
  rig.Frame();
  // The roll began with no direction key, so it is aimed along the camera. These keys come later
  // and stay held without a new tap of Space, which is what would aim it again.
  rig.input->PressKey(KeyCode::D);
  rig.input->PressKey(KeyCode::S);
  rig.Frames(10);
  const Vector3 before = rig.position();
  rig.Frame();
  ExpectNear(Horizontal(rig.position() - before), CameraRelative(0, 1) * (1.5f * kSpeed * kFrame), "keys ignored");
  EXPECT_NEAR(YawDifference(rig.yaw(), kCameraYaw), 0.0f, 1e-3f);
}

TEST(SoldierRoll, TheClipsStopRollingEventEndsTheRollAndJumpAgainReAimsIt) {
  SoldierRig rig(kCameraYaw, kSpeed);
  rig.Begin();
  rig.input->TapKey(KeyCode::Space);
  rig.Frame();
  EXPECT_TRUE(rig.animator->GetCurrentAnimatorStateInfo(0).IsName("roll"));
  rig.Frames(20);
  // Taken before the second tap: a clip started again from the beginning would fall below this
  // value, while one that plays on exceeds it.
  const float rollTime = rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime;

  rig.input->PressKey(KeyCode::D);
  rig.input->TapKey(KeyCode::Space);
  rig.Frame();
  EXPECT_NEAR(YawDifference(rig.yaw(), kCameraYaw + 90), 0.0f, 1e-3f) << "re-aimed";
  EXPECT_GT(rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, rollTime) << "the roll keeps playing";
  // One entry for two taps, so aiming again does not repeat the roll sound.
  EXPECT_EQ(rig.OneShots(rig.modelAudio), std::vector<std::string>{"roll"});
  rig.input->ReleaseKey(KeyCode::D);

  // The bound of 64 frames, one second, makes a clip event that never arrives fail the next check
  // instead of hanging the test.
  for (int i = 0; i < 64 && rig.soldier->rolling; ++i) rig.Frame();
  EXPECT_FALSE(rig.soldier->rolling) << "StopRolling at the end of the clip";
  // The flag clears first, and the animator is given one more frame to leave the roll state.
  rig.Frame();
  EXPECT_TRUE(rig.animator->GetCurrentAnimatorStateInfo(0).IsName("movement"));
}

TEST(SoldierReload, RKeyReloadsOnTheUpperLayerWhileMovementGoesOn) {
  SoldierRig rig(kCameraYaw, kSpeed);
  rig.Begin();
  rig.input->PressKey(KeyCode::W);
  // Brings the run to full speed first, so the step measured during the reload can be compared
  // with the full 0.1 units.
  rig.Frames(32);
  rig.input->TapKey(KeyCode::R);
  rig.Frame();
  EXPECT_TRUE(rig.soldier->reloading);
  EXPECT_TRUE(rig.animator->GetCurrentAnimatorStateInfo(1).IsName("reload"));
  EXPECT_TRUE(rig.animator->GetCurrentAnimatorStateInfo(0).IsName("movement"));
  const Vector3 before = rig.position();
  rig.Frame();
  ExpectNear(Horizontal(rig.position() - before), CameraRelative(0, 1) * (kSpeed * kFrame), "still running");

  // The button stays down for the rest of the test; the gun's sounds are checked while the reload
  // is still under way.
  rig.input->SetMouseButton(0, true);
  rig.Frames(10);
  EXPECT_TRUE(rig.OneShots(rig.gunAudio).empty()) << "no shot while reloading";

  const float finishAt = 2.2f;
  // At most 200 frames, a little over 3 seconds, which leaves room for the 2.2 seconds the reload
  // takes.
  for (int i = 0; i < 200 && rig.soldier->reloading; ++i) rig.Frame();
  EXPECT_FALSE(rig.soldier->reloading);
  // Begin and the 32 running frames come before the frame that sees R, so the reload should end
  // near 33 / 64 + 2.2 = 2.716 seconds, give or take two frames.
  EXPECT_NEAR(rig.world.time().time, 33 * kFrame + finishAt, 2 * kFrame) << "FinishReloading at 2.2 s into the clip";
  // Searched for one name and not compared as a whole, since the model's audio source is also the
  // one that plays footsteps.
  const std::vector<std::string> sounds = rig.OneShots(rig.modelAudio);
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "reload"), sounds.end()) << "StartReloading";
  rig.Frame();
  EXPECT_TRUE(rig.animator->GetCurrentAnimatorStateInfo(1).IsName("movement"));
}

TEST(SoldierDeath, ADeadSoldierIgnoresInputAndAsksBothLayersForDeath) {
  SoldierRig rig(kCameraYaw, kSpeed);
  rig.Begin();
  // Forgets what the first frame played, so the list compared at the end starts with the death.
  rig.ClearOneShots();
  rig.soldier->Die();
  rig.Frame();
  // Read after the frame that follows Die, so the comparison covers only the time in which the
  // soldier is already dead.
  const Vector3 at = rig.position();
  const float yaw = rig.yaw();
  rig.input->PressKey(KeyCode::W);
  rig.input->PressKey(KeyCode::A);
  rig.input->SetMouseButton(0, true);
  for (int i = 0; i < 20; ++i) {
    // Tapped again in every pass, because a tap is a fresh press; roll and reload are thus
    // requested on each of the 20 frames.
    rig.input->TapKey(KeyCode::Space);
    rig.input->TapKey(KeyCode::R);
    rig.Frame();
    EXPECT_TRUE(rig.animator->GetCurrentAnimatorStateInfo(0).IsName("death"));
    EXPECT_TRUE(rig.animator->GetCurrentAnimatorStateInfo(1).IsName("death"));
  }
  EXPECT_EQ(rig.position(), at) << "no movement and no gravity";
  EXPECT_FLOAT_EQ(rig.yaw(), yaw);
  EXPECT_FALSE(rig.soldier->rolling);
  EXPECT_FALSE(rig.soldier->reloading);
  EXPECT_FALSE(rig.gun->shooting);

  // Gives the death clips another second to reach their sound events before the list is compared.
  rig.Frames(64);
  EXPECT_EQ(rig.OneShots(rig.modelAudio), (std::vector<std::string>{"step_walk", "death"}))
      << "Death1 plays the walking step, Death2 the death clip";
  EXPECT_TRUE(rig.OneShots(rig.gunAudio).empty());
}

TEST(SoldierDeath, DieIsReachableByNameForSceneWiring) {
  SoldierRig rig;
  rig.Begin();
  // Goes through the class's method table, as wiring by name does, so renaming or unregistering
  // Die breaks this test even if direct calls still compile.
  const Holdout::MethodInfo* die = rig.soldier->GetClassInfo().FindMethod("Die");
  ASSERT_NE(die, nullptr);
  die->invoke(*rig.soldier, nullptr);
  EXPECT_FALSE(rig.soldier->alive);
}

TEST(SoldierSetup, MissingAnimatorOrMoverIsReportedAndTheSoldierStaysInert) {
  SoldierRig rig;
  // The mover goes while the root is still inactive, so the soldier wakes without one. The log
  // capture must also exist before Begin to catch the message.
  rig.world.DestroyImmediate(rig.mover);
  Holdout::LogCapture log;
  rig.Begin();
  EXPECT_TRUE(log.Contains(Holdout::LogLevel::Error,
                           "SoldierController on 'Player' needs an Animator and a CharacterController"));
  EXPECT_FALSE(rig.soldier->enabled());
  rig.input->PressKey(KeyCode::W);
  const Vector3 at = rig.position();
  rig.Frames(5);
  // Unchanged height as well as unchanged x and z: a disabled soldier does not even fall.
  EXPECT_EQ(rig.position(), at);
}

TEST(SoldierGun, TheBaseGunFiresAlongTheSoldiersAimOnlyWhileTheShootingPoseIsOn) {
  SoldierRig rig(kCameraYaw, kSpeed);
  // Added before Begin, because the soldier looks for its gun when it starts.
  auto& baseGun = rig.weapon->AddComponent<Flintmarch::BaseGun>();
  baseGun.Damage = 5.0f;
  baseGun.Rate = 16.0f;  // one bullet every 4 frames
  // A tall target 10 units ahead along the camera's yaw, whatever the fall.
  Holdout::GameObject& enemy = rig.world.CreateGameObject("enemy");
  enemy.transform().SetPosition(CameraRelative(0, 10));
  // The soldier starts at height 50 and falls during the test, so the box is 400 units tall to
  // stay in the line of fire.
  enemy.AddComponent<Holdout::BoxCollider>().SetSize({2, 400, 2});
  auto& target = enemy.AddComponent<SoldierTarget>();
  rig.Begin();
  EXPECT_EQ(rig.soldier->gun.Get(), &baseGun) << "found below the soldier at start";

  rig.input->SetMouseButton(0, true);
  rig.Frames(16);
  // With parentheses this vector holds four elements of 5.0, one for each bullet in 16 frames at
  // one per 4 frames.
  EXPECT_EQ(target.hits, std::vector<float>(4, 5.0f));
  EXPECT_TRUE(rig.gun->shooting);

  rig.input->SetMouseButton(0, false);
  // As long as the first burst, so four more hits would show if the gun kept firing.
  rig.Frames(16);
  EXPECT_EQ(target.hits.size(), 4u) << "released: the pose ends and so does the fire";

  rig.input->SetMouseButton(0, true);
  rig.input->TapKey(KeyCode::Space);
  // Long enough for two bullets at this rate, though the button is held the whole time.
  rig.Frames(8);
  EXPECT_EQ(target.hits.size(), 4u) << "no damage while rolling";
}

TEST(SoldierGun, RStartsTheBaseGunsReloadToo) {
  SoldierRig rig;
  auto& baseGun = rig.weapon->AddComponent<Flintmarch::BaseGun>();
  baseGun.LoadedBulletsLeft = 3;
  rig.Begin();
  // One tap has to reach both the soldier and the toolkit gun below it, which keeps a reload state
  // of its own.
  rig.input->TapKey(KeyCode::R);
  rig.Frame();
  EXPECT_TRUE(baseGun.IsReloading());
}

}  // namespace
}  // namespace Kestrivane
