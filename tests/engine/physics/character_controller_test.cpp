/*
 * Drives a character controller through small per-frame moves and checks where it ends, which
 * collision flags it reports and which events it causes. The fixture's Walk steps the world first
 * and then moves the controller, so velocity has a frame time to be measured against. Where a case
 * repeats one displacement, the free distance is the number of frames times the step, and a
 * shortfall shows blocking. The transform sits at the capsule's foot, so a resting character's y
 * is the skin width above the floor.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "physics_layout.h"

namespace Holdout {
namespace {

using namespace PhysicsLayout;

constexpr float kGravityStep = 0.5f;  // the soldier's per-frame downward displacement

// Flat ground whose top is at y 0, and a character standing on it.
class CharacterOnGround : public ::testing::Test {
 protected:
  CharacterOnGround() {
    // Centre -0.5 with height 1 puts the top at 0. The player starts 0.2 above it, so it is not
    // grounded before its first move.
    Box(world, "ground", {0, -0.5f, 0}, {40, 1, 40});
    player = &world.CreateGameObject("player");
    player->transform().SetPosition({0, 0.2f, 0});
    cc = &player->AddComponent<CharacterController>();
  }
  // One frame of the soldier's movement: horizontal motion plus gravity.
  CollisionFlags Walk(Vector3 horizontal) {
    world.Step(1.0f / 60.0f);
    return cc->Move(horizontal + Vector3(0, -kGravityStep, 0));
  }
  Vector3 position() const { return player->transform().position(); }
  World world;
  GameObject* player;
  CharacterController* cc;
};

TEST_F(CharacterOnGround, GravityLandsTheCharacterOnTheGroundWithItsSkin) {
  EXPECT_FALSE(cc->isGrounded());
  for (int i = 0; i < 3; ++i) Walk({0, 0, 0});
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(position().y, cc->skinWidth(), 0.02f);
  EXPECT_NEAR(position().x, 0.0f, 1e-4f);
}

TEST_F(CharacterOnGround, WalksFreelyAndReportsVelocity) {
  Walk({0, 0, 0});
  Walk({0.1f, 0, 0});
  EXPECT_NEAR(position().x, 0.1f, 1e-3f);
  // 0.1 in one frame of 1/60 s is 6 units per second.
  EXPECT_NEAR(cc->velocity().x, 6.0f, 0.1f);
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterOnGround, SlidesAlongAWallInsteadOfEnteringIt) {
  Box(world, "wall", {0, 2, 3}, {20, 4, 1});  // face at z 2.5
  Walk({0, 0, 0});
  CollisionFlags flags = CollisionNone;
  // 40 moves of 0.1 ask for 4.0 on both axes. The wall takes away only the z part, so x must still
  // arrive at 4.0.
  for (int i = 0; i < 40; ++i) flags = Walk({0.1f, 0, 0.1f});
  EXPECT_TRUE(flags & CollisionSides);
  // Stopped by the wall at radius plus skin, still moving along it.
  EXPECT_LE(position().z, 2.5f - cc->radius() + 1e-3f);
  EXPECT_GT(position().z, 2.5f - cc->radius() - cc->skinWidth() - 0.02f);
  EXPECT_NEAR(position().x, 4.0f, 0.05f);
  EXPECT_TRUE(cc->isGrounded());
}

// Once against the wall, walking along it, away from it and back into it:
// the floor it skims and the wall beside it neither slow it nor let it in.
TEST_F(CharacterOnGround, WalksAlongAWallItTouchesThenLeavesAndMeetsItAgain) {
  Box(world, "wall", {0, 2, 3}, {20, 4, 1});  // face at z 2.5
  Walk({0, 0, 0});
  for (int i = 0; i < 40; ++i) Walk({0, 0, 0.1f});
  const float atWall = position().z;
  EXPECT_LE(atWall, 2.5f - cc->radius() + 1e-3f);
  // Motion parallel to the wall must not count as a side hit, although the capsule rests against
  // it.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Walk({0.1f, 0, 0}) & CollisionSides, 0);
  EXPECT_NEAR(position().x, 2.0f, 1e-3f);
  EXPECT_NEAR(position().z, atWall, 1e-4f);
  EXPECT_TRUE(cc->isGrounded());
  Walk({0, 0, -0.1f});
  EXPECT_NEAR(position().z, atWall - 0.1f, 1e-4f);
  // These ask for 0.5 where only the 0.1 just gained is free.
  for (int i = 0; i < 5; ++i) Walk({0, 0, 0.1f});
  EXPECT_LE(position().z, 2.5f - cc->radius() + 1e-3f);
  EXPECT_TRUE(cc->collisionFlags() & CollisionSides);
}

TEST_F(CharacterOnGround, StandsStillOnAWalkableRampAndClimbsIt) {
  // A 20 degree ramp rising toward +z, its surface through (0, 0, 4).
  GameObject& ramp = Box(world, "ramp", {0, 0, 4}, {6, 0.2f, 10});
  ramp.transform().SetRotation(Quaternion::Euler(-20, 0, 0));
  // At z 6 the ramp's surface is about 2 * tan 20 + 0.1 / cos 20 = 0.83 high, so the character
  // drops onto it.
  player->transform().SetPosition({0, 1.5f, 6});
  Physics::SyncTransforms(world);
  for (int i = 0; i < 10; ++i) Walk({0, 0, 0});
  const Vector3 rest = position();
  // The first ten frames settle it. In these thirty the repeated downward push must not make it
  // creep downhill.
  for (int i = 0; i < 30; ++i) Walk({0, 0, 0});
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(position().z, rest.z, 1e-3f);
  EXPECT_NEAR(position().y, rest.y, 1e-3f);
  // One unit forward should raise it by about tan 20 = 0.36.
  for (int i = 0; i < 10; ++i) Walk({0, 0, 0.1f});
  EXPECT_GT(position().z, rest.z + 0.9f);
  EXPECT_GT(position().y, rest.y + 0.3f);
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterOnGround, SlidesDownASlopeSteeperThanTheLimit) {
  GameObject& slope = Box(world, "slope", {0, 0, 4}, {6, 0.2f, 10});
  slope.transform().SetRotation(Quaternion::Euler(-60, 0, 0));
  player->transform().SetPosition({0, 3.0f, 4.2f});
  Physics::SyncTransforms(world);
  const float startY = position().y;
  for (int i = 0; i < 10; ++i) Walk({0, 0, 0});
  EXPECT_LT(position().y, startY - 1.0f);
  // The fall from 3.0 can meet the height check alone. The slope rises toward +z, so it is the
  // smaller z that shows sliding.
  EXPECT_LT(position().z, 4.2f);
}

struct StepCase {
  float height;
  bool climbs;
};

TEST_F(CharacterOnGround, StepsUpLowLedgesButNotHighOnes) {
  const StepCase cases[] = {{0.2f, true}, {0.6f, false}};
  for (const StepCase& c : cases) {
    // A world per case keeps the ledges apart; the fixture's own world takes no part.
    World w;
    Box(w, "ground", {0, -0.5f, 0}, {40, 1, 40});
    // Spans z 2 to 12. 60 moves of 0.1 would reach z 6, still over the ledge, while a blocked
    // capsule stays in front of z 2.
    Box(w, "ledge", {0, c.height * 0.5f, 7}, {10, c.height, 10});
    GameObject& go = w.CreateGameObject("player");
    auto& mover = go.AddComponent<CharacterController>();
    for (int i = 0; i < 60; ++i) {
      w.Step(1.0f / 60.0f);
      mover.Move({0, -kGravityStep, 0.1f});
    }
    const bool onTop = go.transform().position().y > c.height - 0.05f && go.transform().position().z > 2.5f;
    EXPECT_EQ(onTop, c.climbs) << "ledge " << c.height << " ended at " << go.transform().position();
  }
}

TEST_F(CharacterOnGround, PassesThroughTriggersAndRaisesTheirEvents) {
  GameObject& zone = Box(world, "zone", {0, 1, 2}, {2, 2, 1}, 0, true);
  auto& log = zone.AddComponent<ContactRecorder>();
  // The zone covers z 1.5 to 2.5, and the walk of 4.0 crosses it without losing distance.
  for (int i = 0; i < 40; ++i) Walk({0, 0, 0.1f});
  EXPECT_NEAR(position().z, 4.0f, 0.05f);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"TriggerEnter player", "TriggerExit player"}));
}

TEST_F(CharacterOnGround, IsBlockedByABodyAndTouchesIt) {
  GameObject& enemy = Body(world, "enemy", {0, 1, 2}, 0.5f);
  auto& log = enemy.AddComponent<ContactRecorder>();
  for (int i = 0; i < 30; ++i) Walk({0, 0, 0.1f});
  // The sphere's near side is at z 1.5; less the capsule's radius of 0.5, that leaves 1.0.
  EXPECT_LT(position().z, 1.0f + 1e-3f);
  ASSERT_FALSE(log.log.empty());
  EXPECT_EQ(log.log.front(), "CollisionEnter player");
  EXPECT_EQ(log.log.back(), "CollisionStay player");
}

TEST_F(CharacterOnGround, CanBeHitByRays) {
  Walk({0, 0, 0});
  RaycastHit hit;
  // The ray meets the capsule at z -0.5, which is 4.5 from its start. The controller itself is the
  // collider found.
  ASSERT_TRUE(Physics::Raycast(world, {0, 1, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, cc);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-2f);
}

TEST_F(CharacterOnGround, BadMotionAndAnInactiveControllerMoveNothing) {
  Walk({0, 0, 0});
  const Vector3 before = position();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(cc->Move({nan, 0, 0}), CollisionNone);
  EXPECT_EQ(position(), before);
  cc->SetEnabled(false);
  LogCapture capture;
  EXPECT_EQ(cc->Move({1, 0, 0}), CollisionNone);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "CharacterController.Move called on inactive controller"));
  EXPECT_EQ(position(), before);
}

TEST_F(CharacterOnGround, GetsPushedOutOfGeometryItWasPlacedInside) {
  Walk({0, 0, 0});
  Box(world, "crate", {0.6f, 1, 0}, {1, 2, 1});  // overlaps the capsule by 0.4
  for (int i = 0; i < 3; ++i) Walk({0, 0, 0});
  // The crate's left face is at x 0.1, so the capsule's axis must end a radius to the left of it
  // without any sideways input.
  EXPECT_LT(position().x, 0.1f - cc->radius() + 1e-3f);
}

}  // namespace
}  // namespace Holdout
