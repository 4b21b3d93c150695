/*
 * Checks how an actor turns movement input into motor commands and cover registrations, and how it
 * reports its state. A move lives only as long as its input is repeated each frame, and during it
 * the actor is a user of the cover at its destination, not of one it passes. When no move or taken
 * cover decides, the actor searches near its own position, and again only after it has drifted a
 * metre. The later tests cover the per-world actor list, health, actors without a motor and the
 * view distance inside zones. Positions sit just inside and just outside each limit, so changing a
 * limit breaks a named case.
 */
#include <gtest/gtest.h>

#include "ai/spatial/actors.h"
#include "spatial_fixture.h"

namespace Flintmarch::AI::SpatialTest {
namespace {

using UserList = std::vector<std::pair<std::string, Vector3>>;

// The body stands at (5, 0, 5), away from the origin where no cover was ever
// looked for, so its first frame looks around its own position.
constexpr Vector3 kStart{5, 0, 5};

// The limit for starting a move is 0.3, between the two cases. Both targets are near enough to the
// cover to register there, so the absent registration at 0.2 shows that the search is skipped
// along with the move.
TEST(ActorMove, ATargetWithinReachOfAnIdleBodyStartsNoMoveAndLooksForNoCover) {
  // The cover's near face is 0.55 from the body (out of its own 0.5 search)
  // but within 0.5 of both targets.
  struct Case {
    float distance;
    bool moves;
  };
  for (const Case c : {Case{0.2f, false}, Case{0.31f, true}}) {
    SCOPED_TRACE(c.distance);
    Level level;
    // The centre is 0.775 away and the box 0.45 wide, so its near face is at 0.775 - 0.225 = 0.55.
    Cover& cover = level.AddCover(kStart + Vector3{0.775f, 0, 0}, {0.45f, 1, 2}, 0, "box");
    Actor& actor = level.AddActor(kStart);
    // Lets the first search round the body happen before the input, so that any user found later
    // comes from the move.
    level.Frame();
    ASSERT_TRUE(cover.Users().empty());

    const Vector3 target = kStart + Vector3{c.distance, 0, 0};
    actor.InputMoveTo(target, 1.0f);
    // The path length follows the input even when the target is too near to start a move.
    EXPECT_NEAR(actor.MovePathLength(), c.distance, 1e-5f);
    EXPECT_EQ(actor.IsMoving(), c.moves);
    EXPECT_EQ(Level::MotorOf(actor).moves.size(), c.moves ? 1u : 0u);
    EXPECT_EQ(actor.PotentialFutureCover(), c.moves ? &cover : nullptr);
    EXPECT_EQ(cover.Users().size(), c.moves ? 1u : 0u);
  }
}

// Small shifts of a target must not cause a new path every frame. The drift is measured from the
// target the path was planned for, not from the previous input: the step from (0, 0, -0.29) to
// (0.2, 0, 0.2) is about 0.53, but the last point is only about 0.28 from the first target.
TEST(ActorMove, TheFirstPathStaysWhileTheTargetWandersLessThanThreeTenths) {
  Level level;
  Actor& actor = level.AddActor(kStart);
  ScriptedMotor& motor = Level::MotorOf(actor);
  const Vector3 first = kStart + Vector3{10, 0, 0};
  for (const Vector3 wander : {Vector3{0, 0, 0}, Vector3{0.2f, 0, 0}, Vector3{0, 0, -0.29f}, Vector3{0.2f, 0, 0.2f}}) {
    actor.InputMoveTo(first + wander, 0.5f);
    // The length is taken to the target just given, while the motor keeps heading for the first
    // one.
    EXPECT_FLOAT_EQ(actor.MovePathLength(), Vector3::Distance(kStart, first + wander));
    level.Frame();
  }
  EXPECT_EQ(motor.planned(), 1);
  ASSERT_EQ(motor.moves.size(), 4u);
  // The motor is called on each input, four times in all, but always with the planned target and
  // not the wandering one.
  for (const ScriptedMotor::Move& move : motor.moves) EXPECT_EQ(move.target, first);
  EXPECT_EQ(*actor.MoveTarget(), first);

  // At 0.31 the limit is passed: the path is planned again, and the new target becomes the one
  // later drift is measured from.
  actor.InputMoveTo(first + Vector3{0.31f, 0, 0}, 1.0f);
  EXPECT_EQ(motor.planned(), 2);
  EXPECT_TRUE(motor.moves.back().replan);
  EXPECT_EQ(motor.moves.back().target, (first + Vector3{0.31f, 0, 0}));
  EXPECT_FLOAT_EQ(motor.moves.back().speed, 1.0f);
  EXPECT_EQ(*actor.MoveTarget(), (first + Vector3{0.31f, 0, 0}));
}

// Each frame uses up the input given before it, so a caller has to repeat InputMoveTo every frame
// to keep walking. The third frame has none and stops the motor, and further idle frames must not
// stop it again.
TEST(ActorMove, AMoveEndsOnTheFirstFrameWithoutItsInput) {
  Level level;
  Actor& actor = level.AddActor(kStart);
  ScriptedMotor& motor = Level::MotorOf(actor);
  actor.InputMoveTo(kStart + Vector3{5, 0, 0}, 1.0f);
  level.Frame();
  EXPECT_TRUE(actor.IsMoving());
  actor.InputMoveTo(kStart + Vector3{5, 0, 0}, 1.0f);
  level.Frame();
  EXPECT_TRUE(actor.IsMoving());
  EXPECT_EQ(motor.stops, 0);
  level.Frame();
  EXPECT_FALSE(actor.IsMoving());
  EXPECT_EQ(motor.stops, 1);
  level.Frame();
  EXPECT_EQ(motor.stops, 1);
}

// Arrival is judged within 0.03 and without height. (0.02, 0.02) is about 0.028 away and counts, a
// body 0.5 above the target and 0.029 beside it counts too, and 0.04 does not.
TEST(ActorMove, TheBodyArrivesWithinThreeHundredthsHorizontally) {
  struct Case {
    Vector3 offset;
    bool arrived;
  };
  for (const Case c : {Case{{0.02f, 0, 0.02f}, true}, Case{{0.0f, 0.5f, 0.029f}, true}, Case{{0.04f, 0, 0}, false}}) {
    Level level;
    Actor& actor = level.AddActor(kStart);
    const Vector3 target = kStart + Vector3{6, 0, 0};
    actor.InputMoveTo(target, 1.0f);
    // Placed after the input and before the frame. The input is still valid in that frame, so a
    // stop can only come from arriving, not from missing input.
    level.Place(actor, target + c.offset);
    level.Frame();
    EXPECT_EQ(actor.IsMoving(), !c.arrived) << c.offset;
    EXPECT_EQ(Level::MotorOf(actor).stops, c.arrived ? 1 : 0) << c.offset;
  }
}

// The cover is claimed as soon as the move starts, before a frame has run, so that other agents do
// not choose it during the walk. The record holds the target and stays there while the body is
// still on its way.
TEST(CoverRegistration, AMovingBodyIsACoverUserAtItsDestinationFromTheFirstFrame) {
  Level level;
  Cover& destination = level.AddCover({20, 0, 5}, {3, 1, 0.5f}, 0, "destination");
  Actor& actor = level.AddActor(kStart, 0, true, "walker");
  level.Frame();
  // The cover's near face is at z 4.75, which leaves the target 0.25 away and so within the 0.5
  // search.
  const Vector3 target{20, 0, 4.5f};
  actor.InputMoveTo(target, 1.0f);
  EXPECT_EQ(UsersOf(destination), (UserList{{"walker", target}}));
  EXPECT_EQ(actor.RegisteredCover(), &destination);
  for (int frame = 0; frame < 3; ++frame) {
    level.Place(actor, kStart + Vector3{1.0f + frame, 0, 0});
    actor.InputMoveTo(target, 1.0f);
    level.Frame();
    // The body has moved but the record has not: during a move the destination is what counts.
    EXPECT_EQ(UsersOf(destination), (UserList{{"walker", target}}));
  }
}

// A move that ends early must release the destination, or that cover would stay taken by someone
// who is not coming. The body then looks round its own position and registers there if it finds a
// cover, else nowhere.
TEST(CoverRegistration, ABodyThatStopsShortMovesItsRegistrationToTheCoverWhereItStandsOrDropsIt) {
  for (const bool coverWhereItStops : {true, false}) {
    SCOPED_TRACE(coverWhereItStops);
    Level level;
    Cover& destination = level.AddCover({20, 0, 5}, {3, 1, 0.5f}, 0, "destination");
    const Vector3 stop{12, 0, 5};
    // The near face is 0.15 from the stopping point, well within the search.
    Cover* halfway = coverWhereItStops ? &level.AddCover(stop + Vector3{0, 0, 0.4f}, {3, 1, 0.5f}, 0, "halfway") : nullptr;
    Actor& actor = level.AddActor(kStart, 0, true, "walker");
    actor.InputMoveTo({20, 0, 4.5f}, 1.0f);
    level.Frame();
    level.Place(actor, stop);
    level.Frame();  // no move input: the move ends here

    EXPECT_FALSE(actor.IsMoving());
    EXPECT_TRUE(destination.Users().empty());
    if (halfway) {
      EXPECT_EQ(UsersOf(*halfway), (UserList{{"walker", stop}}));
      EXPECT_EQ(actor.RegisteredCover(), halfway);
    } else {
      EXPECT_EQ(actor.RegisteredCover(), nullptr);
    }
  }
}

// Being told it has entered a cover outranks the move, and the actor is a user of one cover at a
// time. The taken cover is far from the body here, so the call alone decides and not the distance.
TEST(CoverRegistration, ATakenCoverWinsOverTheDestinationsAndLeavingItGoesBack) {
  Level level;
  Cover& destination = level.AddCover({20, 0, 5}, {3, 1, 0.5f}, 0, "destination");
  Cover& taken = level.AddCover({30, 0, 20}, {3, 1, 0.5f}, 0, "taken");
  Actor& actor = level.AddActor(kStart, 0, true, "walker");
  actor.InputMoveTo({20, 0, 4.5f}, 1.0f);
  actor.OnEnterCover(taken);
  EXPECT_EQ(actor.Cover(), &taken);
  EXPECT_EQ(UsersOf(taken), (UserList{{"walker", kStart}}));
  EXPECT_TRUE(destination.Users().empty());

  actor.OnLeaveCover();
  EXPECT_EQ(actor.Cover(), nullptr);
  EXPECT_TRUE(taken.Users().empty());
  // The destination is claimed again, but with the body's position at this moment and not the
  // move's target, unlike the record made when the move began.
  EXPECT_EQ(UsersOf(destination), (UserList{{"walker", kStart}}));
}

// A shift of half a metre is too short for a new search, yet the registered position still has to
// follow the body, since others judge free places by it.
TEST(CoverRegistration, TheRecordFollowsTheBodyAndADestroyedUserReadsAsNone) {
  Level level;
  Cover& cover = level.AddCover(kStart + Vector3{0, 0, 0.5f}, {3, 1, 0.5f});
  Actor& actor = level.AddActor(kStart, 0, true, "sitter");
  level.Frame();
  ASSERT_EQ(UsersOf(cover), (UserList{{"sitter", kStart}}));
  level.Place(actor, kStart + Vector3{0.5f, 0, 0});
  level.Frame();
  EXPECT_EQ(UsersOf(cover), (UserList{{"sitter", kStart + Vector3{0.5f, 0, 0}}}));

  // The record outlives the actor until it is replaced or removed.
  level.world.Destroy(&actor.gameObject());
  level.Frame();
  // The position stays in the record after its user is gone, while the user itself reads as none.
  // Code that walks the users has to expect such an entry.
  EXPECT_EQ(UsersOf(cover), (UserList{{"<none>", kStart + Vector3{0.5f, 0, 0}}}));
}

// The near edge is at 1.45 - 0.25 = 1.2. At 0.8 the body is 0.4 from it and would find it, but has
// not moved far enough to look.
TEST(CoverRegistration, ADriftingBodyLooksAgainOnlyAfterAMetre) {
  // Steered without a path (no move target), the body drifts toward a cover
  // whose near edge lies 1.2 from its start: from 0.7 on it is within the
  // 0.5 search, but the body looks only once it is a metre from where it last looked.
  struct Case {
    float drift;
    bool found;
  };
  for (const Case c : {Case{0.8f, false}, Case{0.99f, false}, Case{1.01f, true}}) {
    Level level;
    Cover& cover = level.AddCover(kStart + Vector3{1.45f, 0, 0}, {0.5f, 1, 2});
    Actor& actor = level.AddActor(kStart);
    // Makes the first search at the start position, which finds nothing and sets the point from
    // which the metre is measured.
    level.Frame();
    ASSERT_EQ(actor.RegisteredCover(), nullptr);
    level.Place(actor, kStart + Vector3{c.drift, 0, 0});
    level.Frame();
    EXPECT_EQ(actor.RegisteredCover(), c.found ? &cover : nullptr) << c.drift;
  }
}

// The list keeps the order of registration and holds an actor once. Indices are not lasting
// handles: disabling an actor closes the gap, and enabling it again puts it at the end, so {a, b}
// becomes {b, a}.
TEST(ActorRegistry, RegistersOnceByObjectAndForgetsDisabledActors) {
  Level level;
  Actor& a = level.AddActor({1, 0, 0}, 0, true, "a");
  Actor& b = level.AddActor({2, 0, 0}, 0, true, "b");
  Actors& registry = Actors::Of(level.world);
  EXPECT_EQ(registry.All(), (std::vector<BaseActor*>{&a, &b}));

  registry.Register(a);
  EXPECT_EQ(registry.Count(), 2);
  EXPECT_EQ(registry.Get(&a.gameObject()), &a);
  EXPECT_EQ(registry.Get(1), &b);
  // An index outside the list gives null and not an error, as does a null object below.
  EXPECT_EQ(registry.Get(2), nullptr);
  EXPECT_EQ(registry.Get(-1), nullptr);
  // The cast picks the lookup by object, which a bare nullptr would not spell out.
  EXPECT_EQ(registry.Get(static_cast<const GameObject*>(nullptr)), nullptr);

  a.SetEnabled(false);
  EXPECT_EQ(registry.All(), (std::vector<BaseActor*>{&b}));
  EXPECT_EQ(registry.Get(&a.gameObject()), nullptr);
  // The actor was already removed when it was disabled, so a second removal has to change nothing.
  registry.Unregister(a);
  EXPECT_EQ(registry.All(), (std::vector<BaseActor*>{&b}));

  a.SetEnabled(true);
  EXPECT_EQ(registry.All(), (std::vector<BaseActor*>{&b, &a}));
  level.world.Destroy(&b.gameObject());
  level.Frame();
  EXPECT_EQ(registry.All(), (std::vector<BaseActor*>{&a}));
}

// A list shared by all worlds would let actors of one level show up in another, for instance
// between two tests.
TEST(ActorRegistry, EachWorldHasItsOwnActors) {
  Level first, second;
  first.AddActor({1, 0, 0});
  EXPECT_EQ(Actors::Of(first.world).Count(), 1);
  EXPECT_EQ(Actors::Of(second.world).Count(), 0);
}

TEST(BaseActorState, HeightsHealthAliveAndAlerted) {
  Level level;
  Actor& actor = level.AddActor({3, 0, 0}, 0, false);
  EXPECT_NEAR(actor.TopPosition().y, 1.8f, 1e-4f);
  EXPECT_NEAR(actor.StandingTopPosition().y, 1.8f, 1e-4f);
  // Sets the height used for the standing top only. The current top still comes from the body, so
  // the two may differ, as they do for a crouching character.
  actor.OnStandingHeight(2.0f);
  EXPECT_NEAR(actor.StandingTopPosition().y, 2.0f, 1e-4f);
  EXPECT_NEAR(actor.TopPosition().y, 1.8f, 1e-4f);
  EXPECT_EQ(actor.StandingTopPosition().x, 3.0f);

  EXPECT_FLOAT_EQ(actor.HealthFraction(), 1.0f);
  // An actor without a health component reads as having 1e9 health and a full fraction, so
  // comparisons against low health do not trigger.
  EXPECT_FLOAT_EQ(actor.Health(), 1e9f);

  EXPECT_TRUE(actor.IsAlive());
  actor.OnDead();
  EXPECT_FALSE(actor.IsAlive());
  actor.OnResurrect();
  EXPECT_TRUE(actor.IsAlive());

  EXPECT_FALSE(actor.IsAlerted());
  actor.OnAlerted();
  EXPECT_TRUE(actor.IsAlerted());
}

// Health is read from the component at each call, so a change or a removal shows at once, without
// a frame in between.
TEST(BaseActorState, ReadsTheHealthRoleOfItsObjectWhileItLives) {
  Level level;
  GameObject& go = level.world.CreateGameObject("soldier");
  go.AddComponent<Holdout::CapsuleCollider>();
  TestHealth& health = go.AddComponent<TestHealth>();
  BaseActor& actor = go.AddComponent<BaseActor>();
  EXPECT_FLOAT_EQ(actor.Health(), 30.0f);
  EXPECT_FLOAT_EQ(actor.HealthFraction(), 0.25f);
  health.maxHealth = 0.0f;
  // A maximum of zero gives a fraction of 0 instead of a division by zero.
  EXPECT_FLOAT_EQ(actor.HealthFraction(), 0.0f);
  level.world.Destroy(&health);
  // With the component destroyed the actor falls back to the values of one that never had it.
  EXPECT_FLOAT_EQ(actor.Health(), 1e9f);
  EXPECT_FLOAT_EQ(actor.HealthFraction(), 1.0f);
}

// Without a motor the inputs have nowhere to go but must not fail. The move is still tracked by
// the actor itself, so IsMoving turns true although nothing will carry it out.
TEST(ActorWithoutMotor, InputsDoNothingAndReadOutsAreNeutral) {
  Level level;
  Actor& actor = level.AddActor({3, 0, 0}, 0, false);
  actor.transform().SetEulerAngles({0, 90, 0});
  actor.InputAim({0, 0, 0});
  actor.InputFireAvoidFriendly();
  actor.InputMoveTo({10, 0, 0}, 1.0f);
  EXPECT_TRUE(actor.IsMoving());
  EXPECT_EQ(actor.Motor(), nullptr);
  // With no motor to ask, the head looks along the body's forward, which a turn of 90 degrees
  // about y makes +x.
  EXPECT_NEAR(actor.HeadDirection().x, 1.0f, 1e-5f);
  EXPECT_TRUE(actor.Weapon().IsNull());
  EXPECT_TRUE(actor.IsUnequipped());
  EXPECT_FALSE(actor.IsEquipped());
  EXPECT_EQ(actor.PotentialGrenade(), nullptr);
  std::array<Vector3, 4> arc;
  // No motor means no arc: zero points, and the array is not to be read.
  EXPECT_EQ(actor.CalculateGrenadePath({}, {1, 0, 0}, {}, 1, 0, arc), 0);
}

// The motor is looked up again while there is none, so the order in which components are added
// does not matter. A destroyed one has to be dropped at the next read, before a frame runs, or the
// actor would call into a dead object.
TEST(ActorWithoutMotor, AMotorAddedLaterIsFoundAndADestroyedOneIsDropped) {
  Level level;
  Actor& actor = level.AddActor({3, 0, 0}, 0, false);
  EXPECT_EQ(actor.Motor(), nullptr);
  ScriptedMotor& motor = actor.gameObject().AddComponent<ScriptedMotor>();
  motor.head = {0, 0, -1};
  EXPECT_EQ(actor.Motor(), &motor);
  EXPECT_EQ(actor.HeadDirection(), (Vector3{0, 0, -1}));
  actor.InputMoveTo({10, 0, 0}, 0.5f);
  EXPECT_EQ(motor.planned(), 1);
  level.world.Destroy(&motor);
  EXPECT_EQ(actor.Motor(), nullptr);
  // Back to the body's own forward, which is +z as the object was never turned.
  EXPECT_EQ(actor.HeadDirection(), (Vector3{0, 0, 1}));
}

// --- view distance in zones --------------------------------------------------

struct ZoneCase {
  // Also used as the name of the generated test, where gtest wants unique names of letters and
  // digits.
  const char* name;
  bool darkness, light, grass;
  // One type for all zones of a case, so constants and multipliers are not mixed.
  ZoneType type;
  bool alerted, crouching;
  float expected;
};

class ViewDistanceInZones : public ::testing::TestWithParam<ZoneCase> {};

// Base view distance 40; darkness 10 (15 alerted), light 30, grass 4 (8
// alerted); as multipliers 0.25 (0.5), 1.5 and 0.1 (0.2).
TEST_P(ViewDistanceInZones, DarknessCapsLightLiftsGrassCapsWhileCrouching) {
  const ZoneCase& c = GetParam();
  Level level;
  const Vector3 spot{8, 0, 8};
  const bool multiplier = c.type == ZoneType::multiplier;
  if (c.darkness) {
    auto& zone = level.AddZone<DarknessZone>(spot);
    zone.Type = c.type;
    zone.DefaultValue = multiplier ? 0.25f : 10.0f;
    zone.AlertValue = multiplier ? 0.5f : 15.0f;
  }
  if (c.light) {
    auto& zone = level.AddZone<LightZone>(spot);
    zone.Type = c.type;
    zone.Value = multiplier ? 1.5f : 30.0f;
  }
  if (c.grass) {
    auto& zone = level.AddZone<GrassZone>(spot);
    zone.Type = c.type;
    zone.DefaultValue = multiplier ? 0.1f : 4.0f;
    zone.AlertValue = multiplier ? 0.2f : 8.0f;
  }
  Actor& actor = level.AddActor(spot);
  // Grass hides only a crouching body, and the actor learns this from its motor, so it is set
  // before the distance is read.
  Level::MotorOf(actor).crouching = c.crouching;
  EXPECT_FLOAT_EQ(actor.GetViewDistance(40.0f, c.alerted), c.expected);
}

constexpr ZoneType kConst = ZoneType::constant;
constexpr ZoneType kMult = ZoneType::multiplier;

INSTANTIATE_TEST_SUITE_P(
    Zones, ViewDistanceInZones,
    ::testing::Values(ZoneCase{"NoZone", false, false, false, kConst, false, false, 40.0f},
                      ZoneCase{"Darkness", true, false, false, kConst, false, false, 10.0f},
                      ZoneCase{"DarknessAlerted", true, false, false, kConst, true, false, 15.0f},
                      ZoneCase{"DarknessMultiplier", true, false, false, kMult, false, false, 10.0f},
                      ZoneCase{"DarknessMultiplierAlerted", true, false, false, kMult, true, false, 20.0f},
                      ZoneCase{"LightBelowBaseChangesNothing", false, true, false, kConst, false, false, 40.0f},
                      ZoneCase{"LightMultiplierLifts", false, true, false, kMult, false, false, 60.0f},
                      ZoneCase{"LightAfterDarkness", true, true, false, kConst, false, false, 30.0f},
                      ZoneCase{"GrassStanding", false, false, true, kConst, false, false, 40.0f},
                      ZoneCase{"GrassCrouching", false, false, true, kConst, false, true, 4.0f},
                      ZoneCase{"GrassCrouchingAlerted", false, false, true, kConst, true, true, 8.0f},
                      ZoneCase{"GrassAfterLight", false, true, true, kMult, false, true, 4.0f},
                      ZoneCase{"AllThreeCrouching", true, true, true, kConst, false, true, 4.0f}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

// One zone is elsewhere and the other on the spot but disabled, so neither may shorten the
// distance. Enabling the second takes effect at the next read without a frame, with the zone's
// unset fields giving 10.
TEST(ViewDistanceInZonesOutside, ZonesElsewhereOrDisabledDoNotCount) {
  Level level;
  level.AddZone<DarknessZone>({20, 0, 20});
  auto& disabled = level.AddZone<DarknessZone>({8, 0, 8});
  disabled.SetEnabled(false);
  Actor& actor = level.AddActor({8, 0, 8});
  EXPECT_FLOAT_EQ(actor.GetViewDistance(40.0f, false), 40.0f);
  disabled.SetEnabled(true);
  EXPECT_FLOAT_EQ(actor.GetViewDistance(40.0f, false), 10.0f);
}

}  // namespace
}  // namespace Flintmarch::AI::SpatialTest
