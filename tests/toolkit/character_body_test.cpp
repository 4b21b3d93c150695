/*
 * Drives AI soldiers through their actor's input requests, steps the world in frames of 1/64 s and
 * checks what the motor, gun, inventory, health and alert system report afterwards. A request is
 * made before the step that acts on it. Moving, aiming, crouching and blocking last just as long
 * as they are asked for, so loops repeat them every frame, while reloads, throws, rolls and weapon
 * changes are asked for once and then waited out by their configured duration. Navigation, cover
 * and sight are tested on the skirmish level, fighting and timed actions in a bare yard, and the
 * last test calls the alert system directly without any soldier.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/spatial/cover.h"
#include "ai/spatial/grenade_list.h"
#include "body_test_support.h"
#include "engine/app/log.h"
#include "engine/physics/character_controller.h"
#include "toolkit/alerts.h"
#include "toolkit/grenade.h"
#include "toolkit/melee_weapon.h"

namespace Flintmarch::BodyTest {
namespace {

using Holdout::Vector3;

// Distance on the ground plane; height is left out so that a body's or a grenade's offset from the
// floor does not count.
float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// --- moving on the skirmish level ---------------------------------------

class SkirmishBody : public BodyWorld {
 protected:
  void SetUp() override { LoadSkirmish(); }

  // The cover component sits on a child of the block it belongs to, so the name to match is the
  // parent's. Every cover in the level therefore needs a parent object. Null when no name matches.
  AI::Cover* CoverNamed(const char* volumeId) {
    for (AI::Cover* c : world.FindObjectsOfType<AI::Cover>())
      if (c->gameObject().transform().parent()->gameObject().name() == volumeId) return c;
    return nullptr;
  }
  // The covers' solid blocks, whose footprints a body must never enter.
  std::vector<Holdout::BoxCollider*> CoverBlocks() {
    // One entry per cover, taken from its parent. The caller dereferences them unchecked, so each
    // cover's parent must carry a box collider.
    std::vector<Holdout::BoxCollider*> out;
    for (AI::Cover* c : world.FindObjectsOfType<AI::Cover>())
      out.push_back(c->transform().parent()->gameObject().GetComponent<Holdout::BoxCollider>());
    return out;
  }
};

TEST_F(SkirmishBody, WalksAPathAroundACoverChainToAPointBehindIt) {
  // West of the three-cover chain at x = −22, z 6.5..14, to a point east of it.
  Soldier s = Spawn({-26, 0, 10}, 0, 90);
  Frames(2);
  const Vector3 target{-18, 0, 10};
  const auto blocks = CoverBlocks();
  bool arrived = false;
  int corners = 0;
  float closestToABlock = 1e9f;
  // At most 960 frames, or 15 s, so a body that gets stuck fails the test instead of hanging it.
  for (int i = 0; i < 64 * 15 && !arrived; ++i) {
    s.actor->InputMoveTo(target, 1.0f);
    world.Step(kFrame);
    corners = std::max(corners, static_cast<int>(s.motor->PathCorners().size()));
    for (Holdout::BoxCollider* b : blocks) {
      // Measured in the block's own axes, so a turned block works as well. The larger of the two
      // overhangs is positive outside the footprint and negative inside: with half sizes 0.5 and
      // 2, a body at local (1, 1) gives max(0.5, -1) = 0.5. Near a corner this is less than the
      // true distance, so the gap is never overstated.
      const Vector3 local = b->transform().InverseTransformPoint(s.position());
      const Vector3 half = b->size() * 0.5f;
      closestToABlock = std::min(closestToABlock, std::max(std::abs(local.x) - half.x, std::abs(local.z) - half.z));
    }
    arrived = !s.actor->IsMoving();
  }
  ASSERT_TRUE(arrived) << "did not arrive; stands at " << s.position().x << ", " << s.position().z;
  // A body that has stopped moving need not have arrived, so its position is checked as well.
  EXPECT_LE(Flat(s.position(), target), AI::Actor::ArrivalDistance);
  EXPECT_GE(corners, 3) << "a straight line would cross the chain";
  // The capsule (radius 0.4) never touched a cover block.
  EXPECT_GT(closestToABlock, 0.25f);
  EXPECT_EQ(s.motor->MoveDirection(), Vector3::zero()) << "stopped on arrival";
}

TEST_F(SkirmishBody, AMoveEndsInTheFirstFrameWithoutTheRequest) {
  Soldier s = Spawn({-30, 0, 0}, 0);
  Frames(2);
  // 20 frames are about 0.3 s, far too short for the 10 m to the target, so the body is still
  // under way when the requests stop.
  for (int i = 0; i < 20; ++i) {
    s.actor->InputMoveTo({-20, 0, 0}, 1.0f);
    world.Step(kFrame);
  }
  ASSERT_TRUE(s.actor->IsMoving());
  Frames(1);
  EXPECT_FALSE(s.actor->IsMoving());
  const Vector3 stoppedAt = s.position();
  Frames(10);
  EXPECT_LT(Flat(s.position(), stoppedAt), 0.2f) << "coasts to a halt at most";
  EXPECT_FALSE(s.motor->HasPath());
}

TEST_F(SkirmishBody, TwoBodiesWalkingAtEachOtherPassWithoutOverlapping) {
  Soldier a = Spawn({-10, 0, -30}, 0, 90);
  Soldier b = Spawn({10, 0, -30}, 1, -90);
  Frames(2);
  float closest = 1e9f;
  bool aDone = false, bDone = false;
  for (int i = 0; i < 64 * 12 && !(aDone && bDone); ++i) {
    // A body that has arrived gets no further requests, and its flag stays set. Both start on the
    // same line, 20 m apart, so neither can arrive without going round the other.
    if (!aDone) a.actor->InputMoveTo({10, 0, -30}, 1.0f);
    if (!bDone) b.actor->InputMoveTo({-10, 0, -30}, 1.0f);
    world.Step(kFrame);
    aDone = aDone || !a.actor->IsMoving();
    bDone = bDone || !b.actor->IsMoving();
    closest = std::min(closest, Flat(a.position(), b.position()));
  }
  EXPECT_TRUE(aDone && bDone);
  // Two radii of 0.4 make 0.8 m between centres; the limit leaves 0.05 m of tolerance.
  EXPECT_GT(closest, 0.75f) << "two capsules of radius 0.4 side by side";
}

TEST_F(SkirmishBody, TakesCoverBehindALowCoverDucksAndStandsToAim) {
  AI::Cover* cover = CoverNamed("cover0");
  ASSERT_TRUE(cover);
  ASSERT_FALSE(cover->IsTall());
  Soldier s = Spawn({-28, 0, 12}, 0, 90);
  Frames(2);
  // Just behind the cover's rear face.
  const Vector3 spot = cover->ClosestPointTo(s.position(), 0.5f, 0.2f);
  ASSERT_TRUE(WalkTo(s, {spot.x, 0, spot.z}, 10.0f));
  s.actor->InputTakeCover();
  Frames(1);
  EXPECT_EQ(s.actor->Cover(), cover);
  EXPECT_EQ(s.motor->CurrentCover(), cover);
  EXPECT_TRUE(s.motor->IsCrouching());
  Frames(1);  // the actor reads its height from its collider as a frame begins
  EXPECT_NEAR(s.actor->TopPosition().y - s.position().y, s.motor->Heights.CrouchHeight, 0.05f);
  // The standing top keeps to the full height while the body crouches, so a caller can tell how
  // high it would reach on standing up.
  EXPECT_NEAR(s.actor->StandingTopPosition().y - s.position().y, s.motor->Heights.StandingHeight, 1e-4f);

  for (int i = 0; i < 3; ++i) {
    // The aim has to be repeated on each frame. The first frame without it, below, already puts
    // the body back into its crouch.
    s.actor->InputAim(s.position() + cover->Forward() * 10.0f + Vector3(0, 1.5f, 0));
    world.Step(kFrame);
  }
  EXPECT_FALSE(s.motor->IsCrouching()) << "aims over the low cover";
  Frames(1);
  EXPECT_TRUE(s.motor->IsCrouching()) << "ducks again once the aim ends";

  // Walking off leaves the cover, and the actor hears of it.
  ASSERT_TRUE(WalkTo(s, {-28, 0, 12}, 10.0f));
  EXPECT_EQ(s.actor->Cover(), nullptr);
  EXPECT_EQ(s.motor->CurrentCover(), nullptr);
}

TEST_F(SkirmishBody, TakingCoverInTheOpenFindsNone) {
  Soldier s = Spawn({-30, 0, -2}, 0);
  Frames(2);
  s.actor->InputTakeCover();
  Frames(1);
  EXPECT_EQ(s.actor->Cover(), nullptr);
  EXPECT_FALSE(s.motor->IsCrouching());
}

TEST_F(SkirmishBody, TheLevelsZonesShortenAndLengthenSight) {
  struct Case {
    const char* name;
    Vector3 at;
    bool crouch, alerted;
    float expected;  // [m] of a base view distance of 40
  };
  // The dark ruin cuts 40 m to a fifth, 8 m, or to 14 m for an alerted observer. Grass leaves a
  // standing body in full view and cuts sight of a crouching one to 10 m, or 20 m when alerted.
  const Case cases[] = {
      {"open ground", {-30, 0, 0}, false, false, 40},
      {"dark ruin", {-2, 0, 2}, false, false, 8},
      {"dark ruin, alerted", {-2, 0, 2}, false, true, 14},
      {"under the lamp", {3.5f, 0, -3.5f}, false, false, 40},
      {"grass, standing", {-10, 0, -30}, false, false, 40},
      {"grass, crouching", {-10, 0, -30}, true, false, 10},
      {"grass, crouching, alerted", {-10, 0, -30}, true, true, 20},
  };
  for (const Case& c : cases) {
    Soldier s = Spawn(c.at, 0);
    Frames(2);
    // Asked for directly before the measured frame, because a crouch requested ahead of the two
    // frames above would have ended by now.
    if (c.crouch) s.actor->InputCrouch();
    Frames(1);
    EXPECT_FLOAT_EQ(s.actor->GetViewDistance(40.0f, c.alerted), c.expected) << c.name;
    // Removed so that the next row's soldier stands in the level alone.
    world.DestroyImmediate(s.object);
  }
}

// --- fighting in a bare yard ----------------------------------------------

class YardBody : public BodyWorld {
 protected:
  void SetUp() override { BuildYard(); }

  // Aims at `at` for `frames` frames, asking to fire on each.
  void AimAndFire(const Soldier& s, Vector3 at, int frames) {
    for (int i = 0; i < frames; ++i) {
      s.actor->InputAim(at);
      s.actor->InputFireAvoidFriendly();
      world.Step(kFrame);
    }
  }
  Holdout::LogCapture log;
};

TEST_F(YardBody, FiresOnlyWhenNoLivingFriendStandsInTheLineOfFire) {
  struct Case {
    const char* name;
    int bystanderSide;     // -1: nobody in between
    bool bystanderDead;
    float bystanderOffset;  // [m] sideways off the line
    bool fires;
  };
  // The rows differ in who stands halfway between shooter and target. Holding fire depends on
  // three things together: the bystander is on the shooter's side, is alive and is close to the
  // line.
  const Case cases[] = {
      {"clear line", -1, false, 0.0f, true},
      {"friend in the line", 0, false, 0.0f, false},
      {"enemy in the line", 1, false, 0.0f, true},
      {"dead friend in the line", 0, true, 0.0f, true},
      {"friend beside the line", 0, false, 2.0f, true},
  };
  for (const Case& c : cases) {
    Soldier shooter = Spawn({-6, 0, 0}, 0, 90);
    Soldier target = Spawn({6, 0, 0}, 1, -90);
    Soldier bystander;
    // The shot runs along x from -6 to 6, so the bystander at x = 0 moves off the line by its z
    // alone. One meant to be dead is killed before the first frame, so the shooter never meets it
    // alive.
    if (c.bystanderSide >= 0) {
      bystander = Spawn({0, 0, c.bystanderOffset}, c.bystanderSide);
      if (c.bystanderDead) bystander.health->Deal(1000);
    }
    Frames(2);
    const int before = shooter.gun->LoadedBulletsLeft;
    AimAndFire(shooter, target.position() + Vector3(0, 1.2f, 0), 32);
    // Firing is judged by the bullets used and not by the target's health, since a shot can be
    // fired and still end in the bystander.
    EXPECT_EQ(shooter.gun->LoadedBulletsLeft < before, c.fires) << c.name;
    // Anyone standing in the line, dead or alive, stops the bullets.
    const bool lineBlocked = c.bystanderSide >= 0 && c.bystanderOffset == 0.0f;
    EXPECT_EQ(target.health->Health < 100.0f, c.fires && !lineBlocked) << c.name;
    // In the "clear line" row the bystander was never spawned and its object is null.
    for (Soldier* s : {&shooter, &target, &bystander})
      if (s->object) world.DestroyImmediate(s->object);
    Frames(1);
  }
}

TEST_F(YardBody, HoldsFireUntilTurnedTowardTheTarget) {
  Soldier shooter = Spawn({0, 0, -5}, 0, 180);  // facing away
  Soldier target = Spawn({0, 0, 5}, 1);
  Frames(2);
  // One frame turns the body by 540 / 64, about 8.4 degrees, of the 180 it needs, so the magazine
  // must still be full.
  AimAndFire(shooter, target.position() + Vector3(0, 1.2f, 0), 1);
  EXPECT_EQ(shooter.gun->LoadedBulletsLeft, 30);
  // 540 degrees/s turns half a circle in a third of a second.
  AimAndFire(shooter, target.position() + Vector3(0, 1.2f, 0), 40);
  EXPECT_LT(shooter.gun->LoadedBulletsLeft, 30);
  EXPECT_LT(Vector3::Angle(shooter.actor->HeadDirection(), Vector3::forward()), 1.0f);
  EXPECT_EQ(shooter.actor->BodyLookTarget(), target.position() + Vector3(0, 1.2f, 0));
}

TEST_F(YardBody, ReloadsWhenTheGunAllowsAndRunsDryWithoutBullets) {
  Soldier s = Spawn({0, 0, 0}, 0);
  Frames(2);
  s.gun->LoadedBulletsLeft = 3;
  s.gun->BulletInventory = 40;
  s.actor->InputReload();
  Frames(1);
  EXPECT_TRUE(s.actor->IsReloading());
  // The cast drops any part of a frame, so two more are added to be sure the reload has ended.
  Frames(static_cast<int>(s.gun->ReloadDuration / kFrame) + 2);
  EXPECT_FALSE(s.actor->IsReloading());
  // A full magazine holds 30, so 27 bullets move over: 3 + 27 = 30 loaded and 40 - 27 = 13 in
  // reserve. The total of 43 stays the same.
  EXPECT_EQ(s.gun->LoadedBulletsLeft, 30);
  EXPECT_EQ(s.gun->BulletInventory, 13);
  EXPECT_EQ(s.gun->TotalBulletsLeft(), 43);

  // With nothing left to load a reload never starts.
  s.gun->LoadedBulletsLeft = 0;
  s.gun->BulletInventory = 0;
  EXPECT_FALSE(s.gun->CanLoad());
  s.actor->InputReload();
  Frames(1);
  EXPECT_FALSE(s.actor->IsReloading());
}

TEST_F(YardBody, EquipsAnotherWeaponAfterTheDrawAndUnequips) {
  Soldier s = Spawn({0, 0, 0}, 0);
  Frames(2);
  ASSERT_EQ(s.inventory->Weapons.size(), 2u);
  const AI::WeaponDescription rifle = s.inventory->Weapons[0], knife = s.inventory->Weapons[1];
  EXPECT_TRUE(s.actor->IsEquipped());
  EXPECT_TRUE(s.actor->Weapon() == rifle);
  EXPECT_EQ(s.actor->Weapon().Gun()->GetWeaponType(), AI::WeaponType::Rifle);

  s.actor->InputEquip(knife);
  Frames(1);
  // The actor names the new weapon from the first frame, but does not count as equipped until the
  // draw is over. Code that wants to use a weapon has to ask for both.
  EXPECT_TRUE(s.actor->Weapon() == knife);
  EXPECT_FALSE(s.actor->IsEquipped()) << "still drawing";
  EXPECT_FALSE(rifle.RightItem()->activeSelf());
  Frames(static_cast<int>(s.motor->Timings.EquipDuration / kFrame) + 1);
  EXPECT_TRUE(s.actor->IsEquipped());
  EXPECT_TRUE(knife.RightItem()->activeSelf());
  EXPECT_TRUE(s.actor->Weapon().HasMelee());

  s.actor->InputUnequip();
  Frames(1);
  // Putting a weapon away takes time too, so in the first frame the hands are not yet free.
  EXPECT_FALSE(s.actor->IsUnequipped());
  Frames(static_cast<int>(s.motor->Timings.UnequipDuration / kFrame) + 1);
  EXPECT_TRUE(s.actor->IsUnequipped());
  EXPECT_FALSE(knife.RightItem()->activeSelf());
}

TEST_F(YardBody, AKnifeStrikeHurtsTheCharacterInFrontUnlessItBlocks) {
  for (bool blocking : {false, true}) {
    Soldier attacker = Spawn({0, 0, 0}, 0);
    Soldier victim = Spawn({0, 0, 1.2f}, 1, 180);  // facing the attacker
    Frames(2);
    attacker.actor->InputEquip(attacker.inventory->Weapons[1]);
    Frames(static_cast<int>(attacker.motor->Timings.EquipDuration / kFrame) + 2);
    attacker.actor->InputMelee();
    for (int i = 0; i < static_cast<int>(attacker.motor->Timings.MeleeDuration / kFrame) + 2; ++i) {
      // Held through the whole strike, so the test does not depend on the frame in which the blow
      // lands.
      if (blocking) victim.actor->InputBlock();
      world.Step(kFrame);
    }
    // An open victim loses 35 in all over the full strike, so the blow must not count again on
    // later frames. A block takes away the whole damage.
    EXPECT_EQ(victim.health->Health, blocking ? 100.0f : 65.0f) << (blocking ? "blocked" : "open");
    world.DestroyImmediate(attacker.object);
    world.DestroyImmediate(victim.object);
  }
}

TEST_F(YardBody, ThrowsAGrenadeAlongAReachableArcThatExplodesAtTheTarget) {
  Soldier thrower = Spawn({0, 0, -4}, 0);
  Soldier enemy = Spawn({0, 0, 4}, 1);
  Frames(2);
  ASSERT_EQ(thrower.inventory->GrenadeCount(), 2);
  // Kept to compare with later: once this grenade has left the hand, the actor must offer a
  // different one.
  const AI::IGrenade* potential = thrower.actor->PotentialGrenade();
  ASSERT_TRUE(potential);

  thrower.actor->InputThrowGrenade(enemy.position());
  Frames(1);
  EXPECT_TRUE(thrower.actor->IsThrowing());
  Frames(static_cast<int>(thrower.motor->Timings.ThrowDuration / kFrame) + 1);
  EXPECT_FALSE(thrower.actor->IsThrowing());
  EXPECT_EQ(thrower.inventory->GrenadeCount(), 1);
  EXPECT_NE(thrower.actor->PotentialGrenade(), potential) << "the next one is up";
  const auto& live = AI::GrenadeList::Of(world).All();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_TRUE(live[0]->IsActivated());

  // It comes down at the target, rolls a little and goes off there.
  Frames(static_cast<int>(2.0f / kFrame));
  // Checked 2 s after the throw has ended, while the grenade is still live. It must be gone after
  // another 1.5 s, so its fuse has to run out between the two.
  EXPECT_LT(Flat(live[0]->GetGrenadeObject().transform().position(), enemy.position()), 2.0f);
  Frames(static_cast<int>(1.5f / kFrame));
  EXPECT_TRUE(AI::GrenadeList::Of(world).All().empty());
  EXPECT_EQ(enemy.health->Health, 20.0f);
}

TEST_F(YardBody, KeepsItsGrenadeWhenNoThrowReaches) {
  Soldier thrower = Spawn({0, 0, -15}, 0);
  Frames(2);
  // 12 m/s carries a grenade about 14.7 m on flat ground.
  thrower.actor->InputThrowGrenade({0, 0, 15});
  Frames(static_cast<int>(thrower.motor->Timings.ThrowDuration / kFrame) + 2);
  EXPECT_EQ(thrower.inventory->GrenadeCount(), 2);
  EXPECT_TRUE(AI::GrenadeList::Of(world).All().empty());

  std::array<Vector3, 128> points;
  const Vector3 start = thrower.actor->GrenadePathOrigin(0.0f);
  // A target out of reach gives no points at all, not an arc that falls short.
  EXPECT_EQ(thrower.actor->CalculateGrenadePath(start, {0, 0, 15}, thrower.actor->GrenadeSettings(), 3.0f, 0.3f,
                                                points),
            0);
}

TEST_F(YardBody, AnArcIntoAWallEndsAtTheWall) {
  Soldier thrower = Spawn({0, 0, 4}, 0);
  Frames(2);
  // A wall stands between thrower and target, taller than the arc.
  Box("tall wall", {0, 5, 7}, {8, 10, 0.5f});
  // The wall was made after the last step and no step follows before the arc is computed, so its
  // position must be handed to physics here or the arc would pass through.
  Holdout::Physics::SyncTransforms(world);
  std::array<Vector3, 128> points;
  const Vector3 start = thrower.actor->GrenadePathOrigin(0.0f);
  const int n = thrower.actor->CalculateGrenadePath(start, {0, 0, 12}, thrower.actor->GrenadeSettings(), 3.0f, 0.0f,
                                                    points);
  // Also guards the index `n - 1` below. The wall's near face is at 7 - 0.25 = 6.75, well short of
  // the target at z = 12.
  ASSERT_GT(n, 1);
  EXPECT_NEAR(points[static_cast<std::size_t>(n - 1)].z, 6.75f, 0.1f);
}

// --- heights, rolls, alerts --------------------------------------------------

TEST_F(YardBody, CrouchingAndRollingLowerTheReportedHeight) {
  Soldier s = Spawn({0, 0, 0}, 0);
  Frames(2);
  EXPECT_NEAR(s.actor->TopPosition().y - s.position().y, 1.8f, 0.05f);
  s.actor->InputCrouch();
  Frames(1);
  EXPECT_TRUE(s.actor->IsCrouching());
  // No crouch is asked for in this frame, so the body has already risen by its end. The reported
  // height was read as the frame began and still shows the crouch, which is why 1.1 m and "not
  // crouching" hold together.
  Frames(1);
  EXPECT_NEAR(s.actor->TopPosition().y - s.position().y, 1.1f, 0.05f);
  EXPECT_FALSE(s.actor->IsCrouching()) << "a crouch lasts while it is asked for";

  s.actor->InputRoll(90.0f);
  Frames(1);
  EXPECT_TRUE(s.actor->IsRolling());
  Frames(static_cast<int>(s.motor->Timings.RollDuration / kFrame) + 1);
  EXPECT_FALSE(s.actor->IsRolling());
  EXPECT_GT(s.position().x, 2.5f) << "rolled toward +x";
  EXPECT_NEAR(s.position().z, 0.0f, 0.1f);
}

TEST_F(YardBody, SteersDirectlyAtTheAskedShareOfItsRunningSpeed) {
  struct Case {
    Vector3 direction;
    float magnitude;
    Vector3 expected;  // [m] after one second
  };
  const Case cases[] = {
      {{1, 0, 0}, 1.0f, {4, 0, 0}},
      {{0, 0, -2}, 0.5f, {0, 0, -4}},  // a longer direction moves faster: the value is direction × magnitude
      {{0, 5, 0}, 1.0f, {0, 0, 0}},    // straight up is no way to walk
  };
  for (const Case& c : cases) {
    Soldier s = Spawn({0, 0, -10}, 0);
    Frames(2);
    const Vector3 from = s.position();
    // 64 frames make one second, so the distance moved equals the speed in m/s.
    for (int i = 0; i < 64; ++i) {
      s.actor->InputMovement({c.direction, c.magnitude, 0.0f, false});
      world.Step(kFrame);
    }
    const Vector3 moved = s.position() - from;
    // The body gets up to speed in a sixth of a second.
    EXPECT_NEAR(moved.x, c.expected.x, 0.4f) << c.direction.x << " " << c.magnitude;
    EXPECT_NEAR(moved.z, c.expected.z, 0.4f) << c.direction.z << " " << c.magnitude;
    // The upward row expects no movement and so has no direction to compare. For the others a dot
    // product above 0.99 means within about 8 degrees.
    if (c.expected != Vector3::zero()) {
      EXPECT_GT(Vector3::Dot(s.actor->MoveDirection(), c.expected.normalized()), 0.99f);
    }
    world.DestroyImmediate(s.object);
  }
}

TEST_F(YardBody, TimedActionsLastTheirDurationAndHoldOffOtherActions) {
  Soldier s = Spawn({0, 0, 0}, 0);
  Soldier enemy = Spawn({0, 0, 10}, 1, 180);
  Frames(2);
  // Both requests come before the same step; the first one wins and the second is dropped, not
  // queued.
  s.actor->InputCustomAction("Wave");
  s.actor->InputCustomAction("Salute");  // one at a time
  Frames(1);
  EXPECT_TRUE(s.actor->IsPerformingCustomAction());
  EXPECT_EQ(s.motor->CustomActionName(), "Wave");
  Frames(static_cast<int>(s.motor->Timings.CustomActionDuration / kFrame) + 1);
  EXPECT_FALSE(s.actor->IsPerformingCustomAction());

  // While a grenade is being thrown the body neither fires nor starts a roll.
  s.actor->InputThrowGrenade(enemy.position());
  Frames(1);
  ASSERT_TRUE(s.actor->IsThrowing());
  // With the frame above this makes 11 frames, about 0.17 s, so the throw must last longer than
  // that for the refusals to mean anything.
  for (int i = 0; i < 10; ++i) {
    s.actor->InputAim(enemy.position() + Vector3(0, 1.2f, 0));
    s.actor->InputFireAvoidFriendly();
    s.actor->InputRoll(90.0f);
    world.Step(kFrame);
    EXPECT_FALSE(s.actor->IsRolling());
  }
  EXPECT_EQ(s.gun->LoadedBulletsLeft, 30);
}

// Listens from a fixed point and keeps a copy of each alert, so a test can look at them after
// delivery.
class AlertRecorder : public IAlertListener {
 public:
  explicit AlertRecorder(Vector3 at) : at_(at) {}
  Vector3 ListeningPosition() const override { return at_; }
  void OnAlert(const AI::GeneratedAlert& alert) override { heard.push_back(alert); }
  std::vector<AI::GeneratedAlert> heard;

 private:
  Vector3 at_;
};

TEST_F(YardBody, ShotsAndDeathsAreHeardWithinTheirRange) {
  Soldier shooter = Spawn({0, 0, 0}, 0);
  Soldier target = Spawn({0, 0, 6}, 1);
  AlertRecorder near({0, 0, 20}), far({0, 0, 30});
  AlertSystem::Of(world).Register(near);
  AlertSystem::Of(world).Register(far);
  Frames(2);
  // The target is straight ahead of the shooter, so no turn is needed and the shot falls in the
  // very next frame.
  shooter.actor->InputAim(target.position() + Vector3(0, 1.2f, 0));
  shooter.actor->InputFireAvoidFriendly();
  Frames(1);
  ASSERT_EQ(near.heard.size(), 1u);
  EXPECT_TRUE(far.heard.empty()) << "25 m carry";
  EXPECT_EQ(near.heard[0].Type, AI::AlertType::Gunshot);
  EXPECT_TRUE(near.heard[0].IsHostile);
  EXPECT_EQ(near.heard[0].Actor.Get(), shooter.actor);

  // The death happens at z = 6, 14 m from the near listener. The alert names the one who died, not
  // the shooter.
  target.health->Deal(1000);
  Frames(1);
  ASSERT_EQ(near.heard.size(), 2u);
  EXPECT_EQ(near.heard[1].Type, AI::AlertType::Death);
  EXPECT_EQ(near.heard[1].Actor.Get(), target.actor);
  EXPECT_FALSE(target.actor->IsAlive());
  // The world belongs to the fixture and outlives these two local recorders, so they must leave
  // the system before they are destroyed.
  AlertSystem::Of(world).Unregister(near);
  AlertSystem::Of(world).Unregister(far);
}

TEST(AlertSystemTest, AListenerLeavingWhileAnAlertIsDeliveredHearsNoMore) {
  Holdout::World world;
  AlertSystem& alerts = AlertSystem::Of(world);
  struct Leaver : AlertRecorder {
    using AlertRecorder::AlertRecorder;
    AlertSystem* system = nullptr;
    IAlertListener* other = nullptr;
    // Records the alert, then removes the other listener while delivery is still going on. Both
    // pointers must be set before the first alert, since they are used unchecked.
    void OnAlert(const AI::GeneratedAlert& alert) override {
      AlertRecorder::OnAlert(alert);
      system->Unregister(*other);
    }
  };
  Leaver first({0, 0, 0});
  AlertRecorder second({0, 0, 0});
  first.system = &alerts;
  first.other = &second;
  alerts.Register(first);
  alerts.Register(second);
  alerts.Register(first);  // once only
  AI::GeneratedAlert alert;
  alert.Range = 5.0f;
  // `first` registered earlier and is told first; by the time `second` would have its turn it has
  // been removed. The result counts the listeners actually told, and the repeated registration
  // adds neither a second call nor a second entry.
  EXPECT_EQ(alerts.Generate(alert), 1);
  EXPECT_EQ(first.heard.size(), 1u);
  EXPECT_TRUE(second.heard.empty());
  EXPECT_EQ(alerts.Count(), 1u);
  alert.Range = -1.0f;
  EXPECT_EQ(alerts.Generate(alert), 0) << "a negative range reaches nobody";
}

}  // namespace
}  // namespace Flintmarch::BodyTest
