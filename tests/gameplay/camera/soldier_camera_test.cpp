/*
 * Steps a world in fixed frames and checks how the orbit camera zooms, turns, follows the soldier
 * and moves in front of walls. The fixture keeps the camera object inactive while it is set up, so
 * a test can change settings, tags or walls before Begin activates it and runs the first frame.
 * Scripted axis values hold over the following frames until they are set again or cleared. The two
 * tests at the end drive the collision handler directly, without a SoldierCamera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/log.h"
#include "engine/camera/camera.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "gameplay/soldier_camera.h"
#include "gameplay/soldier_controller.h"

namespace Kestrivane {
namespace {

using Holdout::Quaternion;
using Holdout::Vector3;

// A power of two, so the frame time is exact in float and products such as rate times frame time
// add no rounding of their own.
constexpr float kFrame = 1.0f / 64.0f;
constexpr int kWallLayer = 8;

// The orbit camera on the main camera, around a soldier standing at the
// origin (its controller is switched off: only its scale and placement count).
class SoldierCameraTest : public testing::Test {
 protected:
  // The scale is a constructor argument because it must be on the soldier before the first frame,
  // when the camera takes its scaled settings. The default lets plain fixtures be built without
  // arguments.
  explicit SoldierCameraTest(float soldierScale = 1.0f) {
    input = &world.System<Holdout::Input>().UseScriptedSource();
    soldier = &world.CreateGameObject("Player");
    soldier->transform().SetLocalScale({soldierScale, soldierScale, soldierScale});
    soldier->AddComponent<SoldierController>().SetEnabled(false);

    cameraObject = &world.CreateGameObject("camera");
    // Switched off before the components are added, so the camera does not start until Begin and
    // picks up whatever the test has set by then.
    cameraObject->SetActive(false);
    cameraObject->SetTag("MainCamera");
    camera = &cameraObject->AddComponent<Holdout::Camera>();
    orbit = &cameraObject->AddComponent<SoldierCamera>();
    orbit->target = soldier;
    // The field is a bit mask, not a layer number: layer 8 becomes 1 << 8 = 256.
    orbit->collision.collisionLayer = 1 << kWallLayer;
  }
  // Call once, after all setup. On return the camera has run exactly one frame, which the tests
  // count on when they check what is applied at once and what a frame later.
  void Begin() {
    cameraObject->SetActive(true);
    Frame();
  }
  void Frame() { world.Step(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  Holdout::GameObject& Wall(Vector3 at, Vector3 size, int layer = kWallLayer) {
    Holdout::GameObject& wall = world.CreateGameObject("wall");
    wall.SetLayer(layer);
    wall.transform().SetPosition(at);
    wall.AddComponent<Holdout::BoxCollider>().SetSize(size);
    return wall;
  }
  // Measured to the look point above the soldier, not to the soldier's own position, so that
  // without smoothing it equals the zoom distance.
  float DistanceToLookPoint() const {
    return Vector3::Distance(cameraObject->transform().position(), orbit->targetPos);
  }

  Holdout::World world;
  Holdout::ScriptedInputSource* input = nullptr;
  Holdout::GameObject* soldier = nullptr;
  Holdout::GameObject* cameraObject = nullptr;
  Holdout::Camera* camera = nullptr;
  SoldierCamera* orbit = nullptr;
};

TEST_F(SoldierCameraTest, ZoomMovesByAxisTimesRateTimesFrameTimeWithinTheClamps) {
  Begin();
  EXPECT_FLOAT_EQ(orbit->position.distanceFromTarget, -9.0f) << "the first frame clamps -2 to maxZoom";
  // Distances are negative, so a negative scroll moves the camera away. One frame adds -0.0625 ×
  // 1000 / 64, about -0.98, giving about -9.98, well inside the clamps.
  input->SetAxis("Mouse ScrollWheel", -0.0625f);
  Frame();
  EXPECT_FLOAT_EQ(orbit->position.distanceFromTarget, -9.0f - 0.0625f * 1000.0f * kFrame);
  // At full deflection a frame moves 1000 / 64 = 15.625 units, so the first of the four frames
  // already overshoots -20 and the others show that the clamp holds.
  input->SetAxis("Mouse ScrollWheel", -1.0f);
  Frames(4);
  EXPECT_FLOAT_EQ(orbit->position.distanceFromTarget, -20.0f) << "minZoom";
  input->SetAxis("Mouse ScrollWheel", 1.0f);
  Frames(4);
  EXPECT_FLOAT_EQ(orbit->position.distanceFromTarget, -9.0f) << "maxZoom";
}

class ScaledSoldierCameraTest : public SoldierCameraTest {
 protected:
  ScaledSoldierCameraTest() : SoldierCameraTest(2.0f) {}
};

TEST_F(ScaledSoldierCameraTest, TheSoldiersScaleScalesOffsetAndDistancesButNotRates) {
  Begin();
  // Twice the values at scale 1: the offset 15 becomes 30, and the zoom limits -9 and -20 become
  // -18 and -40.
  EXPECT_EQ(orbit->position.targetPosOffset, Vector3(0, 30, 0));
  EXPECT_FLOAT_EQ(orbit->position.maxZoom, -18.0f);
  EXPECT_FLOAT_EQ(orbit->position.minZoom, -40.0f);
  EXPECT_FLOAT_EQ(orbit->position.distanceFromTarget, -18.0f);
  // The zoom rate and the smoothing time keep their values at scale 1.
  EXPECT_FLOAT_EQ(orbit->position.zoomSmooth, 1000.0f);
  EXPECT_FLOAT_EQ(orbit->position.smooth, 0.05f);
  input->SetAxis("Mouse ScrollWheel", -1.0f);
  // With the rate unscaled, a frame still moves 15.625 units: -18 goes to about -33.6, and the
  // second frame reaches the clamp at -40.
  Frames(8);
  EXPECT_FLOAT_EQ(orbit->position.distanceFromTarget, -40.0f);
}

TEST_F(SoldierCameraTest, PitchStaysWithinItsClampsWhileYawAccumulatesWithoutBound) {
  Begin();
  input->SetAxis("Mouse Y", 1.0f);
  Frames(64);
  EXPECT_FLOAT_EQ(orbit->orbit.xRotation, 60.0f);
  input->SetAxis("Mouse Y", -1.0f);
  Frames(64);
  EXPECT_FLOAT_EQ(orbit->orbit.xRotation, -60.0f);
  input->ClearAxis("Mouse Y");

  input->SetAxis("Mouse X", 0.5f);
  // 15.625 s at 150 degrees per second is 2343.75 degrees, so yaw ends near 2163.75. A wrapped
  // angle would fail here. The tolerance covers rounding summed over 1000 additions.
  Frames(1000);
  // 2 × 0.5 × 150 degrees per second for 1000 frames of 1/64 s.
  EXPECT_NEAR(orbit->orbit.yRotation, -180.0f + 1000 * kFrame * 150.0f, 0.05f);
}

TEST_F(SoldierCameraTest, TheSoldiersPitchIsClearedEveryFrame) {
  soldier->transform().SetRotation(Quaternion::Euler(30, 45, 10));
  Begin();
  for (int i = 0; i < 2; ++i) {
    const Vector3 e = soldier->transform().eulerAngles();
    // DeltaAngle treats 0 and 360 as the same angle, as a pitch of almost zero may be read back as
    // just under 360.
    EXPECT_NEAR(std::fabs(Holdout::Mathf::DeltaAngle(e.x, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(e.y, 45.0f, 1e-3f);
    EXPECT_NEAR(e.z, 10.0f, 1e-3f);
    // Pitched again so that the second pass shows the clearing repeats and is not done only at the
    // start. Yaw and roll must come through unchanged.
    soldier->transform().SetRotation(Quaternion::Euler(-25, 45, 10));
    Frame();
  }
}

TEST_F(SoldierCameraTest, WithoutSmoothingTheCameraSnapsOntoTheOrbitAndLooksAtTheTarget) {
  orbit->position.smoothFollow = false;
  Begin();
  const Vector3 p = cameraObject->transform().position();
  EXPECT_EQ(orbit->targetPos, Vector3(0, 15, 0));
  EXPECT_NEAR(DistanceToLookPoint(), 9.0f, 1e-4f);
  // Pitch -20 lifts the camera; yaw -180 puts it on the -z side.
  EXPECT_NEAR(p.y, 15.0f + 9.0f * std::sin(20.0f * Holdout::Mathf::Deg2Rad), 1e-3f);
  // The level part of the distance, 9 × cos 20°, is about 8.46. The rest, 9 × sin 20° or about
  // 3.08, is the height above the look point.
  EXPECT_NEAR(p.z, -9.0f * std::cos(20.0f * Holdout::Mathf::Deg2Rad), 1e-3f);
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  const Vector3 look = (orbit->targetPos - p).normalized();
  EXPECT_NEAR(Vector3::Angle(cameraObject->transform().forward(), look), 0.0f, 0.05f);

  // The orbit angles have not changed, so the camera must shift by exactly the soldier's own
  // movement.
  soldier->transform().SetPosition({3, 0, 4});
  Frame();
  EXPECT_NEAR(Vector3::Distance(cameraObject->transform().position(), p + Vector3(3, 0, 4)), 0.0f, 1e-3f)
      << "snaps to the moved soldier in one frame";
}

TEST_F(SoldierCameraTest, SmoothFollowClosesOnTheGoalOverTime) {
  // Starts about 20 units from the goal, which lies near (0, 18.1, -8.5), so one smoothed frame
  // cannot close the gap.
  cameraObject->transform().SetPosition({0, 0, 0});
  Begin();
  const auto away = [&] { return Vector3::Distance(cameraObject->transform().position(), orbit->destination); };
  const float after1 = away();
  EXPECT_GT(after1, 1.0f) << "not there after one frame";
  Frame();
  EXPECT_LT(away(), after1) << "but closer each frame";
  // Two seconds of frames. Smoothing approaches the goal gradually, hence the looser tolerance
  // here than in the snapping tests.
  Frames(128);
  EXPECT_NEAR(DistanceToLookPoint(), 9.0f, 1e-2f);
  EXPECT_NEAR(Vector3::Distance(cameraObject->transform().position(), orbit->destination), 0.0f, 1e-2f);
}

TEST_F(SoldierCameraTest, AWallOnTheCollisionLayerPullsTheCameraInOnTheNextFrame) {
  orbit->position.smoothFollow = false;
  // The wall's near face is at z -4.9, and its 40 by 40 size covers the rays to all the clip
  // points.
  Holdout::GameObject& wall = Wall({0, 15, -5}, {40, 40, 0.2f});
  Begin();
  EXPECT_NEAR(DistanceToLookPoint(), 9.0f, 1e-4f) << "the obstruction found this frame moves the camera next frame";
  ASSERT_TRUE(orbit->collision.colliding);
  const float pulledIn = orbit->position.adjustmentDistance;
  // A level ray would meet the face after 4.9 units; one tilted by 20 degrees travels 4.9 / cos
  // 20°, about 5.2. The range leaves room for the spread of the clip points.
  EXPECT_GT(pulledIn, 4.9f);
  EXPECT_LT(pulledIn, 5.6f);

  Frame();
  EXPECT_NEAR(DistanceToLookPoint(), pulledIn, 1e-3f);
  EXPECT_GT(cameraObject->transform().position().z, -5.0f) << "on the soldier's side of the wall";
  EXPECT_NEAR(Vector3::Distance(cameraObject->transform().position(), orbit->adjustedDestination), 0.0f, 1e-4f);

  world.DestroyImmediate(&wall);
  // Two frames because of the same delay: the first finds the view clear, the second moves the
  // camera back out.
  Frames(2);
  EXPECT_FALSE(orbit->collision.colliding);
  EXPECT_NEAR(DistanceToLookPoint(), 9.0f, 1e-4f) << "back out once the view is clear";
}

TEST_F(SoldierCameraTest, AWallOnAnotherLayerDoesNotCountAsObstruction) {
  orbit->position.smoothFollow = false;
  // Layer 0 is not in the mask, which holds only bit 8, so the collision test must pass through
  // this wall.
  Wall({0, 15, -5}, {40, 40, 0.2f}, 0);
  Begin();
  Frame();
  EXPECT_FALSE(orbit->collision.colliding);
  EXPECT_NEAR(DistanceToLookPoint(), 9.0f, 1e-4f);
  EXPECT_GT(orbit->position.adjustmentDistance, 0.0f) << "the unbounded rays still see every default layer";
}

TEST_F(SoldierCameraTest, StartHidesAndLocksTheCursor) {
  Begin();
  const Holdout::Cursor& cursor = world.System<Holdout::Input>().cursor();
  EXPECT_FALSE(cursor.visible);
  EXPECT_EQ(cursor.lockState, Holdout::CursorLockMode::Locked);
}

TEST_F(SoldierCameraTest, WithoutATargetSoldierTheCameraReportsAndStaysPut) {
  // The target is set but lacks the component, so the report has to come from the missing
  // SoldierController and not from a null target.
  orbit->target = &world.CreateGameObject("not a soldier");
  cameraObject->transform().SetPosition({1, 2, 3});
  // Must exist before Begin so that an error logged in the first frame is captured.
  Holdout::LogCapture log;
  Begin();
  Frames(3);
  EXPECT_TRUE(
      log.Contains(Holdout::LogLevel::Error, "SoldierCamera on 'camera' has no target with a SoldierController"));
  EXPECT_EQ(cameraObject->transform().position(), Vector3(1, 2, 3));
}

TEST_F(SoldierCameraTest, WithoutAMainCameraTheClipPointsStayAtZero) {
  // The tag has to go before Begin, since the camera object is looked up by it. The wall gives the
  // collision code something to hit if the points were filled after all.
  cameraObject->SetTag("Untagged");
  Wall({0, 15, -5}, {40, 40, 0.2f});
  Begin();
  Frames(2);
  for (const Vector3& p : orbit->collision.desidedCameraClipPoints) EXPECT_EQ(p, Vector3::zero());
  for (const Vector3& p : orbit->collision.adjustedCameraClipPoints) EXPECT_EQ(p, Vector3::zero());
}

TEST(SoldierCameraCollisionHandler, ClipPointsUseTheFieldOfViewOver341AsRadians) {
  Holdout::World world;
  Holdout::GameObject& go = world.CreateGameObject("cam");
  go.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  auto& cam = go.AddComponent<Holdout::Camera>();
  cam.fieldOfView = 60.0f;
  cam.nearClipPlane = 0.3f;
  cam.aspect = 16.0f / 9.0f;
  SoldierCamera::CollisionHandler handler;
  handler.Initialize(world, &cam);

  const Vector3 at(1, 2, 3);
  const Quaternion r = Quaternion::Euler(0, 90, 0);
  SoldierCamera::CollisionHandler::ClipPoints points;
  handler.UpdateCameraClipPoints(at, r, points);
  // 60 / 3.41 is about 17.6, taken as radians. Its tangent is near -3.06, so x comes out negative,
  // about -0.92.
  const float x = 0.3f * std::tan(60.0f / 3.41f);
  EXPECT_NEAR(x, -0.92f, 0.01f) << "the quirk the corner spread is tuned on";
  const float y = x / cam.aspect;
  // As x and y are negative, the first corner, {-x, y}, lies at about +0.92 and -0.52: left and
  // right are swapped compared with a positive spread.
  const Vector3 expected[4] = {{-x, y, 0.3f}, {x, y, 0.3f}, {-x, -y, 0.3f}, {x, -y, 0.3f}};
  for (int i = 0; i < 4; ++i) {
    const Vector3 e = at + r * expected[i];
    EXPECT_NEAR(Vector3::Distance(points[i], e), 0.0f, 1e-5f) << "corner " << i;
  }
  EXPECT_NEAR(Vector3::Distance(points[4], at - go.transform().forward()), 0.0f, 1e-5f)
      << "one unit behind, along the main camera's forward";
}

TEST(SoldierCameraCollisionHandler, RaysReachOnlyAsFarAsEachPointAndTheNearestUnboundedHitWins) {
  Holdout::World world;
  Holdout::GameObject& wall = world.CreateGameObject("wall");
  wall.SetLayer(kWallLayer);
  // The box is 1 deep, so its near face is at z 9.5.
  wall.transform().SetPosition({0, 0, 10});
  wall.AddComponent<Holdout::BoxCollider>().SetSize({4, 4, 1});
  Holdout::GameObject& nearWall = world.CreateGameObject("near wall");
  nearWall.transform().SetPosition({3, 0, 6});
  nearWall.AddComponent<Holdout::BoxCollider>().SetSize({1, 4, 1});
  world.Step(kFrame);

  SoldierCamera::CollisionHandler handler;
  // The near wall stays on its default layer, outside this mask, so only the unbounded rays can
  // report it.
  handler.collisionLayer = 1 << kWallLayer;
  handler.Initialize(world, nullptr);
  SoldierCamera::CollisionHandler::ClipPoints shortOfWall;
  shortOfWall.fill({0, 0, 8});
  EXPECT_FALSE(handler.CollisionDetectedAtClipPoints(shortOfWall, Vector3::zero()));
  SoldierCamera::CollisionHandler::ClipPoints pastWall = shortOfWall;
  // One point of the five behind the face at 9.5 is enough for a collision; the other four still
  // stop at 8.
  pastWall[3] = {0, 0, 12};
  EXPECT_TRUE(handler.CollisionDetectedAtClipPoints(pastWall, Vector3::zero()));

  EXPECT_FLOAT_EQ(handler.GetAdjustedDistanceWithRayFrom(Vector3::zero()), 0.0f) << "zero points: no ray direction";
  // One ray, toward (0.5, 0, 1), meets the near wall's face at z 5.5; the others the far wall at 9.5.
  handler.desidedCameraClipPoints = {Vector3{0, 0, 1}, Vector3{0, 0, 2}, Vector3{0.5f, 0, 1}, Vector3{0, 0, 3},
                                     Vector3{0, 0, 1}};
  // At z 5.5 the slanted ray is at x 2.75, inside the near wall's span of 2.5 to 3.5. It has
  // travelled about 6.15 units, less than the 9.5 to the far wall.
  const float nearest = handler.GetAdjustedDistanceWithRayFrom(Vector3::zero());
  EXPECT_NEAR(nearest, 5.5f * std::sqrt(1.25f), 1e-3f) << "the near wall, on a default layer, is nearest";
  handler.CheckColliding(Vector3::zero());
  EXPECT_FALSE(handler.colliding) << "the desired points lie short of every wall";
}

}  // namespace
}  // namespace Kestrivane
