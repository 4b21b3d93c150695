/*
 * Asks the physics world what rays, segments, overlap spheres and swept shapes meet, and compares
 * the answers with distances worked out from the layouts. Tests place colliders and then query; a
 * transform moved later is followed by SyncTransforms or a world step before the query, while
 * disabling, deactivating or destroying takes effect without either. Layer mask and trigger rule
 * decide which colliders can be found at all, and the nearest of those wins. Several expectations
 * come in pairs just inside and just outside a surface, so a small error in the geometry fails one
 * of the two.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/app/log.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "physics_layout.h"

namespace Holdout {
namespace {

using namespace PhysicsLayout;

constexpr int kWallLayer = 0;
constexpr int kCharacterLayer = 10;
// Objects take the layer number, queries take a mask with that bit set: layer 10 becomes 1 << 10 =
// 1024.
constexpr int kWallMask = 1 << kWallLayer;
constexpr int kCharacterMask = 1 << kCharacterLayer;

// Along +z from the origin: a wall at z 5 (layer 0), a character sphere at
// z 10 (layer 10), a trigger volume at z 2 and a far wall at z 20.
class RayLayout : public ::testing::Test {
 protected:
  // Seen from the origin the near surfaces lie at 1.5 (trigger), 4.5 (wall), 9.5 (character) and
  // 19.5 (far). The distances in the tests follow from these.
  RayLayout() {
    wall = &Box(world, "wall", {0, 0, 5}, {4, 4, 1}, kWallLayer);
    character = &Sphere(world, "character", {0, 0, 10}, 0.5f, kCharacterLayer);
    trigger = &Box(world, "trigger", {0, 0, 2}, {2, 2, 1}, kWallLayer, true);
    far = &Box(world, "far", {0, 0, 20}, {4, 4, 1}, kWallLayer);
  }
  World world;
  GameObject* wall;
  GameObject* character;
  GameObject* trigger;
  GameObject* far;
};

TEST_F(RayLayout, RaycastReportsTheNearestHitWithPointNormalAndDistance) {
  RaycastHit hit;
  // Triggers are ignored here because the trigger volume at 1.5 would otherwise be the nearest
  // hit.
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, hit, 100.0f, Physics::AllLayers,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(&hit.collider->gameObject(), wall);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
}

struct MaskCase {
  const char* name;
  std::int32_t mask;
  QueryTriggerInteraction triggers;
  const char* expected;  // nearest object, or "" for no hit
};

TEST_F(RayLayout, LayerMasksAndTheTriggerRuleChooseWhatARaySees) {
  // One ray is used for all cases, so a different answer can come only from the mask or the
  // trigger rule.
  const MaskCase cases[] = {
      {"triggers collide by default", Physics::AllLayers, QueryTriggerInteraction::UseGlobal, "trigger"},
      {"triggers ignored on request", Physics::AllLayers, QueryTriggerInteraction::Ignore, "wall"},
      {"characters only", kCharacterMask, QueryTriggerInteraction::Collide, "character"},
      {"no layer finds nothing", 0, QueryTriggerInteraction::Collide, ""},
      {"an empty layer finds nothing", 1 << 20, QueryTriggerInteraction::Collide, ""},
  };
  for (const MaskCase& c : cases) {
    RaycastHit hit;
    // The collider is read only when something was found; a miss is compared as an empty name.
    const bool found = Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, hit, Physics::Infinity, c.mask, c.triggers);
    EXPECT_EQ(found ? hit.collider->gameObject().name() : std::string(), c.expected) << c.name;
  }
}

TEST_F(RayLayout, TheGlobalTriggerSettingDecidesForUseGlobal) {
  world.System<PhysicsWorld>().settings().queriesHitTriggers = false;
  RaycastHit hit;
  // The call names no trigger rule, so this also shows that the default follows the world's
  // setting.
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(&hit.collider->gameObject(), wall);
  // An explicit Collide overrides the setting just switched off.
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, hit, Physics::Infinity, Physics::AllLayers,
                               QueryTriggerInteraction::Collide));
  EXPECT_EQ(&hit.collider->gameObject(), trigger);
}

TEST_F(RayLayout, MaxDistanceStopsTheRayShortOfFartherColliders) {
  // The wall's face at 4.5 lies between the two lengths, 4.4 and 4.6.
  EXPECT_FALSE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, 4.4f, kWallMask, QueryTriggerInteraction::Ignore));
  EXPECT_TRUE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, 4.6f, kWallMask, QueryTriggerInteraction::Ignore));
  EXPECT_TRUE(Physics::Linecast(world, {0, 0, 0}, {0, 0, 4.6f}, kWallMask, QueryTriggerInteraction::Ignore));
  // This segment runs through the gap behind the wall, whose back is at 5.5, and ends well before
  // the far wall.
  EXPECT_FALSE(Physics::Linecast(world, {0, 0, 6}, {0, 0, 9}, kWallMask, QueryTriggerInteraction::Ignore));
}

TEST_F(RayLayout, TheIgnoreRaycastLayerIsLeftOutByTheDefaultMask) {
  wall->SetLayer(Physics::IgnoreRaycastLayer);
  Physics::SyncTransforms(world);
  RaycastHit hit;
  // Starting at z 3 leaves the trigger, which ends at 2.5, behind the ray. The wall would be next
  // if the default mask included its new layer.
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, 3}, {0, 0, 1}, hit));
  EXPECT_EQ(&hit.collider->gameObject(), character);
}

TEST_F(RayLayout, ARayStartingInsideAColliderDoesNotHitIt) {
  RaycastHit hit;
  // z 5 is the wall's centre. Neither its front nor its back face is reported, so the far wall
  // comes first.
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, 5}, {0, 0, 1}, hit, 100.0f, kWallMask));
  EXPECT_EQ(&hit.collider->gameObject(), far);
}

TEST_F(RayLayout, RaycastAllListsEveryColliderNearestFirst) {
  std::array<RaycastHit, 8> hits;
  const int n = Physics::RaycastAll(world, {0, 0, 0}, {0, 0, 1}, hits, 100.0f, Physics::AllLayers,
                                    QueryTriggerInteraction::Collide);
  // The buffer has room for eight, so the count of four comes from the layout and not from the
  // capacity.
  ASSERT_EQ(n, 4);
  EXPECT_EQ(hits[0].collider->gameObject().name(), "trigger");
  EXPECT_EQ(hits[1].collider->gameObject().name(), "wall");
  EXPECT_EQ(hits[2].collider->gameObject().name(), "character");
  EXPECT_EQ(hits[3].collider->gameObject().name(), "far");
  EXPECT_NEAR(hits[2].distance, 9.5f, 1e-3f);
}

TEST_F(RayLayout, RaycastAllKeepsTheNearestHitsTheBufferCanHold) {
  std::array<RaycastHit, 2> two;
  // Four colliders lie on the ray. The two kept must be the nearest ones, not whichever two the
  // search meets first.
  ASSERT_EQ(Physics::RaycastAll(world, {0, 0, 0}, {0, 0, 1}, two, 100.0f, Physics::AllLayers,
                                QueryTriggerInteraction::Collide),
            2);
  EXPECT_EQ(two[0].collider->gameObject().name(), "trigger");
  EXPECT_EQ(two[1].collider->gameObject().name(), "wall");
  // An empty buffer is valid and gives a count of 0.
  std::span<RaycastHit> none;
  EXPECT_EQ(Physics::RaycastAll(world, {0, 0, 0}, {0, 0, 1}, none), 0);
}

TEST_F(RayLayout, BadRayInputFindsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(world, {nan, 0, 0}, {0, 0, 1}, hit));
  EXPECT_FALSE(Physics::Raycast(world, {0, 0, 0}, {0, nan, 1}, hit));
  EXPECT_FALSE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 0}, hit));
  EXPECT_FALSE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, hit, -1.0f));
  EXPECT_FALSE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, hit, nan));
  // The last case is a valid ray: it points away from the whole layout and must end without a hit
  // even with unlimited length.
  EXPECT_FALSE(Physics::Raycast(world, {0, 0, 0}, {0, 0, -1}, hit, Physics::Infinity));
}

TEST_F(RayLayout, DisabledAndInactiveCollidersAreOutOfTheWorld) {
  wall->GetComponent<BoxCollider>()->SetEnabled(false);
  RaycastHit hit;
  // No sync or step comes between the change and the query, so the change must reach the physics
  // world by itself.
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, 3}, {0, 0, 1}, hit, 100.0f, kWallMask));
  EXPECT_EQ(&hit.collider->gameObject(), far);
  far->SetActive(false);
  EXPECT_FALSE(Physics::Raycast(world, {0, 0, 3}, {0, 0, 1}, hit, 100.0f, kWallMask));
  wall->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast(world, {0, 0, 3}, {0, 0, 1}, hit, 100.0f, kWallMask));
}

TEST_F(RayLayout, AColliderDestroyedThisFrameIsAbsentAtOnce) {
  // No step follows, so the wall has to leave the queries before any end-of-frame cleanup can have
  // run.
  world.Destroy(wall);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, 3}, {0, 0, 1}, hit, 100.0f, kWallMask));
  EXPECT_EQ(&hit.collider->gameObject(), far);
}

TEST_F(RayLayout, MovedTransformsAreSeenAfterASyncOrAFrame) {
  // The face moves to z 7.5, which is 4.5 from the ray's start at z 3.
  wall->transform().SetPosition({0, 0, 8});
  Physics::SyncTransforms(world);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, 3}, {0, 0, 1}, hit, 100.0f, kWallMask));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

  wall->transform().SetPosition({0, 0, 6});
  // A step brings in the transform just as the explicit sync did: the face is now at 5.5, so the
  // distance is 2.5.
  world.Step(0.02f);
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, 3}, {0, 0, 1}, hit, 100.0f, kWallMask));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

TEST(PhysicsQueries, AChildColliderFollowsItsParent) {
  World world;
  GameObject& parent = world.CreateGameObject("parent");
  GameObject& child = Box(world, "child", {0, 0, 0}, {1, 1, 1});
  child.transform().SetParent(&parent.transform());
  // Set after parenting, so the offset of 3 is measured in the parent's space and gets scaled by
  // it.
  child.transform().SetLocalPosition({0, 0, 3});
  parent.transform().SetPosition({0, 0, 2});
  parent.transform().SetLocalScale({2, 2, 2});
  Physics::SyncTransforms(world);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, hit));
  // Child centre at 2 + 2 * 3 = 8, half depth 0.5 * 2.
  EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
  // The bounds are in world space, so the unit box under a scale of 2 measures 2.
  const Bounds b = child.GetComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.center.z, 8.0f, 1e-4f);
  EXPECT_NEAR(b.size().x, 2.0f, 1e-4f);
}

TEST(PhysicsQueries, BoundsOfEachShapeAndOfACapsuleOnItsAxis) {
  World world;
  GameObject& go = world.CreateGameObject("pillar");
  go.transform().SetPosition({1, 0, 0});
  auto& capsule = go.AddComponent<CapsuleCollider>();
  capsule.SetCenter({0, 1, 0});
  capsule.SetRadius(0.5f);
  capsule.SetHeight(2.0f);
  Bounds b = capsule.bounds();
  // The height includes both caps: 2 around a centre at y 1 runs from 0 to 2, while the width is
  // twice the radius.
  EXPECT_NEAR(b.min().y, 0.0f, 1e-4f);
  EXPECT_NEAR(b.max().y, 2.0f, 1e-4f);
  EXPECT_NEAR(b.size().x, 1.0f, 1e-4f);
  // Direction 0 lays the capsule along x, which swaps the two extents.
  capsule.SetDirection(0);
  b = capsule.bounds();
  EXPECT_NEAR(b.size().x, 2.0f, 1e-4f);
  EXPECT_NEAR(b.size().y, 1.0f, 1e-4f);
  capsule.SetEnabled(false);
  b = capsule.bounds();
  // A disabled collider has empty bounds at its object's position (1, 0, 0), not at the capsule's
  // own centre (1, 1, 0).
  EXPECT_EQ(b.size(), Vector3::zero());
  EXPECT_EQ(b.center, Vector3(1, 0, 0));
}

TEST(PhysicsQueries, DegenerateCollidersGiveDefinedResults) {
  World world;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  GameObject& flat = Box(world, "flat", {0, 0, 5}, {0, 0, 0});
  GameObject& lost = Box(world, "lost", {nan, 0, 3}, {1, 1, 1});
  GameObject& badMesh = world.CreateGameObject("badMesh");
  // Two vertices cannot support these indices: 7 is out of range, and the trailing 2 does not
  // complete a triangle.
  badMesh.AddComponent<MeshCollider>().SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7, 2});
  auto& negative = Sphere(world, "negative", {0, 0, 9}, -1.0f);
  RaycastHit hit;
  // The zero-size box is a tiny solid at its centre, the NaN-placed box is out
  // of the world, the broken mesh has no triangle, the negative radius is read
  // as its size.
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &flat);
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
  // Starting at z 6 skips the flat box at 5. A radius of -1 read as 1 puts the sphere's near side
  // at 8, hence the distance of 2.
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, 6}, {0, 0, 1}, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &negative);
  EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
  EXPECT_EQ(lost.GetComponent<BoxCollider>()->bounds().size(), Vector3::zero());
  std::array<Collider*, 4> found;
  // The query covers the place of the mesh's two vertices and reaches nothing else, so a count of
  // 0 shows that the mesh contributes no surface.
  EXPECT_EQ(Physics::OverlapSphere(world, {0.5f, 0, 0}, 2.0f, found), 0);

  // Once the lost box gets a real position it joins the world.
  lost.transform().SetPosition({0, 0, 3});
  Physics::SyncTransforms(world);
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, hit));
  // At z 3 it is nearer than the flat box at 5, so it must now win the ray that missed it before.
  EXPECT_EQ(&hit.collider->gameObject(), &lost);
}

TEST(PhysicsQueries, MeshCollidersAreHitFromTheirTriangles) {
  World world;
  GameObject& ground = world.CreateGameObject("ground");
  ground.transform().SetPosition({0, 1, 0});
  // A flat 10 by 10 square made of two triangles, raised to y 1 by its object.
  ground.AddComponent<MeshCollider>().SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(world, {1, 10, 1}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
  // The absolute value accepts a normal on either side, so the test does not depend on the winding
  // of the triangles.
  EXPECT_NEAR(std::fabs(hit.normal.y), 1.0f, 1e-4f);
  std::array<Collider*, 2> found;
  // The sphere's centre is 0.4 above the surface and then 0.6, on either side of its radius of
  // 0.5. The third query is level with the mesh but 2 beyond its edge.
  EXPECT_EQ(Physics::OverlapSphere(world, {2, 1.4f, 2}, 0.5f, found), 1);
  EXPECT_EQ(Physics::OverlapSphere(world, {2, 1.6f, 2}, 0.5f, found), 0);
  EXPECT_EQ(Physics::OverlapSphere(world, {7, 1.0f, 0}, 0.5f, found), 0);
}

// A ring of eight characters 3 m around the origin, a wall at x 1, a trigger at the origin.
class OverlapLayout : public ::testing::Test {
 protected:
  OverlapLayout() {
    for (int i = 0; i < 8; ++i) {
      // 0.785398 is a quarter of pi, so eight steps go once around the circle.
      const float a = static_cast<float>(i) * 0.785398f;
      Sphere(world, "c" + std::to_string(i), {3.0f * std::cos(a), 0, 3.0f * std::sin(a)}, 0.5f, kCharacterLayer);
    }
    Box(world, "wall", {1.2f, 0, 0}, {0.2f, 2, 2}, kWallLayer);
    Box(world, "zone", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, kWallLayer, true);
  }
  World world;
  // Holds more than the ten colliders of this layout, so the counts in the table below are never
  // cut short by capacity.
  std::array<Collider*, 16> buffer{};
};

// One query and the number of colliders it must return.
struct OverlapCase {
  const char* name;
  Vector3 center;
  float radius;
  std::int32_t mask;
  QueryTriggerInteraction triggers;
  int expected;
};

TEST_F(OverlapLayout, OverlapSphereCountsWhatTouchesTheSphere) {
  // The ring's inner surface is at 3 - 0.5 = 2.5, bracketed by 2.49 and 2.51, and the wall's face
  // at 1.2 - 0.1 = 1.1, bracketed by 1.09 and 1.11. Everything is eight characters, the wall and
  // the zone, so 10; ignoring triggers drops the zone. A zero radius still works as a point test,
  // while a negative one finds nothing.
  const OverlapCase cases[] = {
      {"everything", {0, 0, 0}, 3.6f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, 10},
      {"without triggers", {0, 0, 0}, 3.6f, Physics::AllLayers, QueryTriggerInteraction::Ignore, 9},
      {"characters only", {0, 0, 0}, 3.6f, kCharacterMask, QueryTriggerInteraction::Collide, 8},
      {"just short of the ring", {0, 0, 0}, 2.49f, kCharacterMask, QueryTriggerInteraction::Collide, 0},
      {"just touching the ring", {0, 0, 0}, 2.51f, kCharacterMask, QueryTriggerInteraction::Collide, 8},
      {"the wall face at 1.1", {0, 0, 0}, 1.11f, kWallMask, QueryTriggerInteraction::Ignore, 1},
      {"short of the wall", {0, 0, 0}, 1.09f, kWallMask, QueryTriggerInteraction::Ignore, 0},
      {"one character", {3, 0, 0}, 0.1f, kCharacterMask, QueryTriggerInteraction::Collide, 1},
      {"a zero radius inside", {3, 0, 0}, 0.0f, kCharacterMask, QueryTriggerInteraction::Collide, 1},
      {"no layers", {0, 0, 0}, 10.0f, 0, QueryTriggerInteraction::Collide, 0},
      {"negative radius", {0, 0, 0}, -1.0f, Physics::AllLayers, QueryTriggerInteraction::Collide, 0},
  };
  for (const OverlapCase& c : cases)
    EXPECT_EQ(Physics::OverlapSphere(world, c.center, c.radius, buffer, c.mask, c.triggers), c.expected) << c.name;
}

TEST_F(OverlapLayout, OverlapSphereStopsAtTheBufferCapacity) {
  std::span<Collider*> three(buffer.data(), 3);
  EXPECT_EQ(Physics::OverlapSphere(world, {0, 0, 0}, 10.0f, three, kCharacterMask), 3);
  // Which three of the eight are returned is left open; they only have to match the mask.
  for (Collider* c : three) EXPECT_EQ(c->gameObject().layer(), kCharacterLayer);
  EXPECT_EQ(Physics::OverlapSphere(world, {0, 0, 0}, 10.0f, std::span<Collider*>()), 0);
  EXPECT_TRUE(Physics::CheckSphere(world, {3, 0, 0}, 0.1f, kCharacterMask));
  // The ring's outer surface ends at 3.5, far short of this sphere at 4.9.
  EXPECT_FALSE(Physics::CheckSphere(world, {5, 0, 0}, 0.1f, kCharacterMask));
}

// A visiting query sees what the buffered one returns, in the same order,
// and stops where the visitor says so, also in a crowd of moving and fixed
// colliders spread over both broadphase trees.
TEST_F(OverlapLayout, VisitingOverlapSeesTheBufferedResultsInOrderAndStopsWhenTold) {
  // A spiral from radius 1.0 out to 8.8. Fixed boxes, moving bodies and fixed spheres alternate,
  // so near and far results come from both kinds.
  for (int i = 0; i < 40; ++i) {
    const float a = static_cast<float>(i) * 0.61f;
    const Vector3 at{(1.0f + 0.2f * static_cast<float>(i)) * std::cos(a), 0, (1.0f + 0.2f * static_cast<float>(i)) * std::sin(a)};
    if (i % 3 == 0)
      Box(world, "b" + std::to_string(i), at, {0.3f, 0.3f, 0.3f}, kCharacterLayer);
    else if (i % 3 == 1)
      Body(world, "m" + std::to_string(i), at, 0.3f);
    else
      Sphere(world, "s" + std::to_string(i), at, 0.4f, kCharacterLayer);
  }
  Physics::SyncTransforms(world);
  // The radii go from a small part of the crowd to all of it. At 20 there are more results than
  // the 16 places in the buffer, which tests the cut as well.
  for (const float radius : {2.0f, 5.0f, 20.0f}) {
    const int n = Physics::OverlapSphere(world, {0.5f, 0, 0}, radius, buffer, Physics::AllLayers);
    std::vector<Collider*> seen;
    auto all = [&](Collider& c) {
      seen.push_back(&c);
      // Returning true asks for the next collider.
      return true;
    };
    // 64 places are enough for the ten original colliders plus the forty added, so this list is
    // complete and serves as the reference.
    std::array<Collider*, 64> wide{};
    const int total = Physics::OverlapSphere(world, {0.5f, 0, 0}, radius, wide, Physics::AllLayers);
    EXPECT_EQ(Physics::OverlapSphere(world, {0.5f, 0, 0}, radius, ColliderVisitor(all), Physics::AllLayers), total)
        << radius;
    ASSERT_EQ(static_cast<int>(seen.size()), total) << radius;
    for (int i = 0; i < total; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], wide[static_cast<std::size_t>(i)]);
    // The short buffer must hold the beginning of the full list, not some other selection.
    for (int i = 0; i < n; ++i) EXPECT_EQ(buffer[static_cast<std::size_t>(i)], wide[static_cast<std::size_t>(i)]);

    int handed = 0;
    // True on the first call and false on the second. The collider on which the visitor stops
    // still counts, so the result is 2, or the total if that is smaller.
    auto two = [&](Collider&) { return ++handed < 2; };
    EXPECT_EQ(Physics::OverlapSphere(world, {0.5f, 0, 0}, radius, ColliderVisitor(two), Physics::AllLayers),
              std::min(total, 2))
        << radius;
    EXPECT_EQ(handed, std::min(total, 2)) << radius;
  }
  int handed = 0;
  // Never asks to stop, so a count of zero means the visitor was not called at all.
  auto count = [&](Collider&) { return ++handed > 0; };
  EXPECT_EQ(Physics::OverlapSphere(world, {0, 0, 0}, -1.0f, ColliderVisitor(count)), 0);
  EXPECT_EQ(Physics::OverlapSphere(world, {0, 0, 0}, 10.0f, ColliderVisitor(count), 0), 0);
  EXPECT_EQ(handed, 0);
}

// An upright capsule of radius 0.5 and height 3 (axis from y -1 to 1) at the
// origin, and a lying one along x at z 10: spheres just inside and just
// outside its surface beside the axis, past the caps and off a cap's rim.
TEST(PhysicsQueries, OverlapSphereMeetsACapsuleExactlyAtItsSurface) {
  World world;
  GameObject& upright = world.CreateGameObject("upright");
  auto& a = upright.AddComponent<CapsuleCollider>();
  a.SetRadius(0.5f);
  a.SetHeight(3.0f);
  GameObject& lying = world.CreateGameObject("lying");
  lying.transform().SetPosition({0, 0, 10});
  auto& b = lying.AddComponent<CapsuleCollider>();
  b.SetRadius(0.5f);
  b.SetHeight(3.0f);
  b.SetDirection(0);
  Physics::SyncTransforms(world);
  // The upper cap is centred at (0, 1, 0). From (1, 2, 0) that is sqrt(2) away, and the surface is
  // 0.5 nearer, about 0.914.
  const float rim = std::sqrt(2.0f) - 0.5f;  // from (1, 2, 0) to the upper cap's surface
  struct CapsuleCase {
    const char* name;
    Vector3 center;
    float radius;
    bool touches;
  };
  // Each gap is the distance to the axis segment minus 0.5. Beside the axis it is 1 - 0.5 = 0.5,
  // above the cap 3 - 1 - 0.5 = 1.5, above the lying one's middle 1.5 - 0.5 = 1.0. The radii are
  // 0.01 more or less than that. The pairs off the rim would fail if the caps were treated as flat
  // ends or boxes.
  const CapsuleCase cases[] = {
      {"inside the middle", {0, 0, 0}, 0.1f, true},
      {"big sphere around it all", {0, 0, 0}, 1.6f, true},
      {"beside the axis, just touching", {1.0f, 0.5f, 0}, 0.51f, true},
      {"beside the axis, just short", {1.0f, 0.5f, 0}, 0.49f, false},
      {"above the cap, just touching", {0, 3.0f, 0}, 1.51f, true},
      {"above the cap, just short", {0, 3.0f, 0}, 1.49f, false},
      {"off the cap's rim, just touching", {1.0f, 2.0f, 0}, rim + 0.01f, true},
      {"off the cap's rim, just short", {1.0f, 2.0f, 0}, rim - 0.01f, false},
      {"lying: past its end, just touching", {3.0f, 0, 10}, 1.51f, true},
      {"lying: past its end, just short", {3.0f, 0, 10}, 1.49f, false},
      {"lying: above its middle, just touching", {0.8f, 1.5f, 10}, 1.01f, true},
      {"lying: above its middle, just short", {0.8f, 1.5f, 10}, 0.99f, false},
  };
  std::array<Collider*, 4> found{};
  for (const CapsuleCase& c : cases)
    EXPECT_EQ(Physics::OverlapSphere(world, c.center, c.radius, found) > 0, c.touches) << c.name;
}

TEST(PhysicsQueries, SphereCastFindsTheFirstColliderAlongTheSweep) {
  World world;
  Box(world, "wall", {0, 0, 5}, {4, 4, 1});
  Box(world, "post", {1.3f, 0, 2}, {0.2f, 4, 0.2f});
  RaycastHit hit;
  // A thin ray passes the post at x 1.2..1.4; a sphere of radius 0.5 at x 0.8 does not.
  ASSERT_TRUE(Physics::Raycast(world, {0.8f, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "wall");
  // The sphere reaches x 0.8 + 0.5 = 1.3 and so catches the post that the ray passed.
  ASSERT_TRUE(Physics::SphereCast(world, {0.8f, 0, 0}, 0.5f, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "post");
  ASSERT_TRUE(Physics::SphereCast(world, {0, 0, 0}, 0.5f, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "wall");
  // The distance is how far the centre travels, 4.5 - 0.5 = 4.0, while the point lies on the
  // wall's face at 4.5.
  EXPECT_NEAR(hit.distance, 4.0f, 1e-2f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-2f);
  // The capsule lies across the sweep, so only its radius shortens the way: 4.5 - 0.3 = 4.2.
  ASSERT_TRUE(Physics::CapsuleCast(world, {-1.5f, 0, 0}, {-0.5f, 0, 0}, 0.3f, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4.2f, 1e-2f);
  // A sweep that starts inside the wall does not report it.
  EXPECT_FALSE(Physics::SphereCast(world, {0, 0, 5}, 0.5f, {0, 0, 1}, hit, 3.0f));
}

}  // namespace
}  // namespace Holdout

namespace Holdout {
namespace {

// Rays against each primitive, checked against distances worked out by hand:
// the hit is exact, not the few-centimetre approximation of a general cast.
struct ExactRayCase {
  // Distance and normal are compared only for cases that hit.
  const char* name;
  Vector3 origin, direction;
  bool hits;
  float distance;
  Vector3 normal;
};

TEST(PhysicsQueries, RaysHitSpheresCapsulesAndBoxesExactly) {
  World world;
  using namespace PhysicsLayout;
  // A sphere of radius 1 at (0,0,10); an upright capsule of radius 0.5 and
  // height 3 at (10,0,0); a box 2x2x2 at (-10,0,0) turned 45 degrees about y.
  Sphere(world, "sphere", {0, 0, 10}, 1.0f);
  GameObject& pillar = world.CreateGameObject("capsule");
  pillar.transform().SetPosition({10, 0, 0});
  auto& capsule = pillar.AddComponent<CapsuleCollider>();
  capsule.SetRadius(0.5f);
  capsule.SetHeight(3.0f);
  GameObject& box = Box(world, "box", {-10, 0, 0}, {2, 2, 2});
  box.transform().SetRotation(Quaternion::Euler({0, 45, 0}));
  Physics::SyncTransforms(world);

  const float r2 = std::sqrt(2.0f);
  // Off centre by 0.6, the unit sphere is met sqrt(1 - 0.36) = 0.8 before its centre, at 9.2. The
  // cap rim at y 1.3 is 0.3 above the cap's centre, so the offset is sqrt(0.25 - 0.09) = 0.4 and
  // the normal (-0.4, 0.3) / 0.5. The turned box has its edge sqrt(2) from its centre; 0.2 to the
  // side the face lies 0.2 farther back, giving 10 - sqrt(2) + 0.2.
  const ExactRayCase cases[] = {
      {"sphere head on", {0, 0, 0}, {0, 0, 1}, true, 9.0f, {0, 0, -1}},
      {"sphere off centre", {0, 0.6f, 0}, {0, 0, 1}, true, 10.0f - 0.8f, {0, 0.6f, -0.8f}},
      {"sphere just missed", {0, 1.01f, 0}, {0, 0, 1}, false, 0, {}},
      {"sphere from inside", {0, 0, 10.5f}, {0, 0, 1}, false, 0, {}},
      {"capsule side wall", {0, 0, 0}, {1, 0, 0}, true, 9.5f, {-1, 0, 0}},
      {"capsule top cap", {10, 5, 0}, {0, -1, 0}, true, 5.0f - 1.5f, {0, 1, 0}},
      {"capsule cap rim", {0, 1.3f, 0}, {1, 0, 0}, true, 10.0f - 0.4f, {-0.8f, 0.6f, 0}},
      {"capsule from inside", {10, 1.2f, 0}, {0, 0, 1}, false, 0, {}},
      {"box face beside its edge", {0, 0, 0.2f}, {-1, 0, 0}, true, 10.0f - r2 + 0.2f, {1 / r2, 0, 1 / r2}},
      {"box above its top", {-10, 1.5f, 5}, {0, 0, -1}, false, 0, {}},
      {"box onto its top", {-10, 4, 0}, {0, -1, 0}, true, 3.0f, {0, 1, 0}},
      {"box from inside", {-10, 0.5f, 0}, {0, 1, 0}, false, 0, {}},
  };
  for (const auto& c : cases) {
    // Names the case in any failure below, since the checks themselves show only numbers.
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    const bool got = Physics::Raycast(world, c.origin, c.direction, hit);
    // Ends the test on a mismatch, because a wrong hit or miss leaves nothing meaningful to
    // compare.
    ASSERT_EQ(got, c.hits);
    if (!got) continue;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
    EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f);
    // Ties the reported point to the expected distance along the ray. Normalising keeps the
    // distance in world units for a direction of any length.
    EXPECT_NEAR((hit.point - (c.origin + c.direction.normalized() * c.distance)).magnitude(), 0.0f, 1e-4f);
  }
}

TEST(PhysicsQueries, AnUnboundedRayReachesAcrossTheWholeLevel) {
  World world;
  using namespace PhysicsLayout;
  Sphere(world, "far sphere", {0, 0, 5000}, 1.0f);
  // Its top is at y -1.5, below the ray, so it must not stop the ray on its way to the sphere.
  Box(world, "near box", {0, -2, 0}, {1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(world, {0, 0, -3000}, {0, 0, 1}, hit));
  // From -3000 to the near side at 4999 is 7999. Floats of that size are about 0.0005 apart, so
  // the tolerance has to be wider than the 1e-4 used for the short rays.
  EXPECT_NEAR(hit.distance, 7999.0f, 1e-2f);
}

}  // namespace
}  // namespace Holdout
