/*
 * Checks which contact callbacks physics delivers, to whom and in what order. Recorders on the
 * objects turn callbacks into strings; a test changes positions or settings, usually steps the
 * world, then takes a log, which also empties it for the next check. Moves are jumps, so only an
 * overlap present at a step counts. Moving apart is reported by the next step, while disabling a
 * collider or deactivating its object is reported without one.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "physics_layout.h"

namespace Holdout {
namespace {

using namespace PhysicsLayout;
using Log = std::vector<std::string>;

constexpr float kFixed = 0.02f;

// A kinematic body that walks into a solid crate and a trigger zone.
class ContactSequence : public ::testing::Test {
 protected:
  // With radius 0.5 the body touches the crate's face at x -0.5 from x -1.0 on, and the zone,
  // which spans x 9 to 11, from x 8.5 on.
  ContactSequence() {
    crate = &Box(world, "crate", {0, 0, 0}, {1, 1, 1});
    zone = &Box(world, "zone", {10, 0, 0}, {2, 2, 2}, 0, true);
    body = &Body(world, "body", {-5, 0, 0});
    crateLog = &crate->AddComponent<ContactRecorder>();
    zoneLog = &zone->AddComponent<ContactRecorder>();
    bodyLog = &body->AddComponent<ContactRecorder>();
  }
  void MoveBodyTo(Vector3 p) {
    body->transform().SetPosition(p);
    // The step picks up the new transform and raises the events, so logs are read after it.
    world.Step(kFixed);
  }
  World world;
  GameObject* crate;
  GameObject* zone;
  GameObject* body;
  ContactRecorder* crateLog;
  ContactRecorder* zoneLog;
  ContactRecorder* bodyLog;
};

TEST_F(ContactSequence, ContactsEnterStayAndExitOnSeparation) {
  MoveBodyTo({-3, 0, 0});
  EXPECT_EQ(bodyLog->Take(), Log{});
  MoveBodyTo({-0.9f, 0, 0});
  EXPECT_EQ(bodyLog->Take(), Log{"CollisionEnter crate"});
  EXPECT_EQ(crateLog->Take(), Log{"CollisionEnter body"});
  MoveBodyTo({-0.8f, 0, 0});
  world.Step(kFixed);
  // Two steps give two Stays. The step that raised Enter added none of its own.
  EXPECT_EQ(bodyLog->Take(), (Log{"CollisionStay crate", "CollisionStay crate"}));
  EXPECT_EQ(crateLog->Take(), (Log{"CollisionStay body", "CollisionStay body"}));
  MoveBodyTo({-3, 0, 0});
  EXPECT_EQ(bodyLog->Take(), Log{"CollisionExit crate"});
  EXPECT_EQ(crateLog->Take(), Log{"CollisionExit body"});
  world.Step(kFixed);
  EXPECT_EQ(bodyLog->Take(), Log{});
}

TEST_F(ContactSequence, TriggersEnterOnceAndExitOnSeparation) {
  // Jumping here from x -5 passes the crate's place, yet the body's log holds no event for it.
  MoveBodyTo({8.8f, 0, 0});
  EXPECT_EQ(zoneLog->Take(), Log{"TriggerEnter body"});
  EXPECT_EQ(bodyLog->Take(), Log{"TriggerEnter zone"});
  MoveBodyTo({10, 0, 0});
  world.Step(kFixed);
  // The recorder has no override for a trigger stay, so the empty log shows that Enter is not
  // repeated, not that the pair has ended.
  EXPECT_EQ(zoneLog->Take(), Log{});
  MoveBodyTo({13, 0, 0});
  EXPECT_EQ(zoneLog->Take(), Log{"TriggerExit body"});
  EXPECT_EQ(bodyLog->Take(), Log{"TriggerExit zone"});
}

TEST_F(ContactSequence, DisablingAColliderEndsItsContactsAtOnce) {
  MoveBodyTo({-0.9f, 0, 0});
  bodyLog->Take();
  crateLog->Take();
  crate->GetComponent<BoxCollider>()->SetEnabled(false);
  // Both sides hear it before the next step; the crate's object is still active.
  EXPECT_EQ(bodyLog->Take(), Log{"CollisionExit crate"});
  EXPECT_EQ(crateLog->Take(), Log{"CollisionExit body"});
  world.Step(kFixed);
  EXPECT_EQ(bodyLog->Take(), Log{});
  // Coming back while still overlapping starts a new pair, hence Enter and not Stay.
  crate->GetComponent<BoxCollider>()->SetEnabled(true);
  world.Step(kFixed);
  EXPECT_EQ(bodyLog->Take(), Log{"CollisionEnter crate"});
}

TEST_F(ContactSequence, DeactivatingOrDestroyingAnObjectEndsItsTriggersForTheOtherSide) {
  MoveBodyTo({10, 0, 0});
  zoneLog->Take();
  bodyLog->Take();
  body->SetActive(false);
  EXPECT_EQ(zoneLog->Take(), Log{"TriggerExit body"});
  EXPECT_EQ(bodyLog->Take(), Log{});  // an inactive object hears nothing

  body->SetActive(true);
  world.Step(kFixed);
  EXPECT_EQ(zoneLog->Take(), Log{"TriggerEnter body"});
  // The body's recorder goes with it, so from here the test reads only the zone's log.
  world.Destroy(body);
  world.Step(kFixed);
  EXPECT_EQ(zoneLog->Take(), Log{"TriggerExit body"});
  world.Step(kFixed);
  EXPECT_EQ(zoneLog->Take(), Log{});
}

TEST_F(ContactSequence, DestroyImmediateOfTheOtherSideMidFrameLeavesNoDanglingEvents) {
  MoveBodyTo({-0.9f, 0, 0});
  crateLog->Take();
  world.DestroyImmediate(body);
  // The recorded text holds the other object's name, so the exit must be delivered while the
  // destroyed body can still be read.
  EXPECT_EQ(crateLog->Take(), Log{"CollisionExit body"});
  world.Step(kFixed);
  EXPECT_EQ(crateLog->Take(), Log{});
}

TEST_F(ContactSequence, DisabledBehavioursStillHearContacts) {
  // This leaves the object itself active, which is what matters for hearing contacts.
  bodyLog->SetEnabled(false);
  MoveBodyTo({-0.9f, 0, 0});
  EXPECT_EQ(bodyLog->Take(), Log{"CollisionEnter crate"});
}

TEST_F(ContactSequence, TurningATriggerSolidSwapsTheKindOfThePair) {
  MoveBodyTo({10, 0, 0});
  zoneLog->Take();
  zone->GetComponent<BoxCollider>()->SetIsTrigger(false);
  world.Step(kFixed);
  // The old kind closes before the new one opens, both in one step, though nothing has moved.
  EXPECT_EQ(zoneLog->Take(), (Log{"TriggerExit body", "CollisionEnter body"}));
}

TEST_F(ContactSequence, IgnoredLayerPairsRaiseNothing) {
  body->SetLayer(9);
  // The crate is on layer 0, the builder's default.
  Physics::IgnoreLayerCollision(world, 9, 0);
  MoveBodyTo({-0.9f, 0, 0});
  EXPECT_EQ(bodyLog->Take(), Log{});
  Physics::IgnoreLayerCollision(world, 9, 0, false);
  world.Step(kFixed);
  // The overlap is older than this step, but no pair was open while the layers were ignored, so it
  // begins with Enter.
  EXPECT_EQ(bodyLog->Take(), Log{"CollisionEnter crate"});
}

TEST(PhysicsContacts, LevelCollidersNeverRaiseEventsWithEachOther) {
  World world;
  GameObject& a = Box(world, "a", {0, 0, 0}, {1, 1, 1});
  Box(world, "b", {0.5f, 0, 0}, {1, 1, 1});
  Box(world, "zone", {0, 0, 0}, {3, 3, 3}, 0, true);
  auto& log = a.AddComponent<ContactRecorder>();
  // All three colliders overlap, but none has a Rigidbody, so no pair forms.
  world.Step(kFixed);
  EXPECT_EQ(log.Take(), Log{});
}

TEST(PhysicsContacts, TwoMovingBodiesTouchEachOther) {
  World world;
  GameObject& a = Body(world, "a", {0, 0, 0});
  // Two radii of 0.5 at distance 0.9 overlap by 0.1. Both bodies are kinematic, and the pair must
  // still be reported.
  Body(world, "b", {0.9f, 0, 0});
  auto& log = a.AddComponent<ContactRecorder>();
  world.Step(kFixed);
  EXPECT_EQ(log.Take(), Log{"CollisionEnter b"});
}

TEST(PhysicsContacts, ABodyAddedLaterTurnsItsCollidersIntoMovers) {
  World world;
  GameObject& crate = Box(world, "crate", {0, 0, 0}, {1, 1, 1});
  GameObject& rock = Sphere(world, "rock", {0.9f, 0, 0}, 0.5f);
  auto& log = crate.AddComponent<ContactRecorder>();
  world.Step(kFixed);
  EXPECT_EQ(log.Take(), Log{});
  // The sphere has overlapped the crate by 0.1 all along; gaining a body is the only change that
  // makes the pair count.
  auto& body = rock.AddComponent<Rigidbody>();
  world.Step(kFixed);
  EXPECT_EQ(log.Take(), Log{"CollisionEnter rock"});
  body.SetEnabled(false);
  world.Step(kFixed);
  EXPECT_EQ(log.Take(), Log{"CollisionExit rock"});
}

// A pickup that switches itself off when something enters it, as pooled pickups do.
class SelfDisablingPickup : public Behaviour {
  HOLDOUT_CLASS(SelfDisablingPickup, Behaviour)
 public:
  // Runs while events are being delivered, so it ends the very pair whose Enter is being handled.
  void OnTriggerEnter(Collider&) override { gameObject().SetActive(false); }
};
HOLDOUT_REGISTER_CLASS(SelfDisablingPickup, "PhysicsTestSelfDisablingPickup", nullptr)

TEST(PhysicsContacts, ACallbackThatDeactivatesItsObjectEndsThePairOnce) {
  World world;
  GameObject& pickup = Sphere(world, "pickup", {0, 0, 0}, 0.5f, 0, true);
  pickup.AddComponent<SelfDisablingPickup>();
  // Its sphere reaches down to y -0.5, exactly the top of the crate below, and overlaps the pickup
  // by 0.5.
  GameObject& player = Body(world, "player", {0.5f, 0, 0});
  // The player also stands on a crate, so events keep flowing after the pickup goes.
  Box(world, "crate", {0.5f, -1.0f, 0}, {1, 1, 1});
  auto& log = player.AddComponent<ContactRecorder>();
  world.Step(kFixed);
  // A second step would expose a repeated exit or a new Enter for the pickup.
  world.Step(kFixed);
  // The exit waits behind the events of the same step that came before it.
  EXPECT_EQ(log.Take(), (Log{"TriggerEnter pickup", "CollisionEnter crate", "TriggerExit pickup",
                             "CollisionStay crate"}));
  EXPECT_FALSE(pickup.activeSelf());
}

}  // namespace
}  // namespace Holdout
