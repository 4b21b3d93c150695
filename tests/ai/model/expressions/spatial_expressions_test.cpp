// Expressions that read the agent's body, the actors, covers and grenades of
// the level and its geometry.
#include <gtest/gtest.h>

#include <span>

#include "ai/model/expressions/cover_expressions.h"
#include "ai/model/expressions/object_expressions.h"
#include "ai/model/expressions/position_expressions.h"
#include "ai/model/expressions/query_expressions.h"
#include "ai/model/expressions/raycasting_expressions.h"
#include "ai/model/expressions/array_expressions.h"
#include "ai/spatial/grenade_list.h"
#include "ai/spatial/weapon_description.h"
#include "ai/runtime/actions/body_commands.h"
#include "expression_fixture.h"

namespace Flintmarch::AI::ExpressionTest {

using Holdout::GameObject;
using SearchTest::RecordingMotor;

// A grenade the world's grenade list knows while it is enabled.
class TestGrenade : public Holdout::Behaviour, public IGrenade {
  HOLDOUT_CLASS(TestGrenade, Holdout::Behaviour)
 public:
  // GrenadesExactlyAtTheRadius puts the grenade 3 from the origin, so this value places the agent
  // on the very edge of the explosion. Changing it moves that edge.
  float radius = 3.0f;
  // The list is looked up by world and takes a reference to this component, so OnDisable has to
  // take it out again.
  void OnEnable() override { GrenadeList::Of(world()).Register(*this); }
  void OnDisable() override { GrenadeList::Of(world()).Unregister(*this); }
  Holdout::GameObject& GetGrenadeObject() const override { return gameObject(); }
  bool IsActivated() const override { return true; }
  float TimeLeft() const override { return 2.0f; }
  float GetTimer() const override { return 2.0f; }
  float GetExplosionRadius() const override { return radius; }
  float GetBounciness() const override { return 0.3f; }
};
HOLDOUT_REGISTER_CLASS(TestGrenade, "Flintmarch.AI.ExpressionTest.TestGrenade", nullptr)

class TestGun : public Holdout::Behaviour, public IGun {
  HOLDOUT_CLASS(TestGun, Holdout::Behaviour)
 public:
  WeaponType type = WeaponType::Shotgun;
  int GetLoadedBulletsLeft() const override { return 1; }
  int GetTotalBulletsLeft() const override { return 1; }
  bool CanLoad() const override { return false; }
  WeaponType GetWeaponType() const override { return type; }
};
HOLDOUT_REGISTER_CLASS(TestGun, "Flintmarch.AI.ExpressionTest.TestGun", nullptr)

class TestInventory : public Holdout::Behaviour, public ICharacterInventory {
  HOLDOUT_CLASS(TestInventory, Holdout::Behaviour)
 public:
  std::vector<WeaponDescription> weapons;
  std::span<const WeaponDescription> GetWeapons() const override { return weapons; }
};
HOLDOUT_REGISTER_CLASS(TestInventory, "Flintmarch.AI.ExpressionTest.TestInventory", nullptr)

namespace {

// Before each test the agent stands at the origin on the ground, looks along +z and is bound to
// `state`. Positions in the tests can therefore be read as offsets from the agent, with positive z
// in front of it.
struct SpatialExpressionTest : ExpressionFixture {
  Actor* self = nullptr;
  void SetUp() override {
    level.Ground();
    self = &level.AddActor({0, 0, 0}, "self");
    Level::MotorOf(*self).lookTarget = {0, 0, 1};
    Bind(self);
    Sync();
  }
  // Tests that add actors, covers or walls call this before they evaluate, so that physics queries
  // see the new transforms.
  void Sync() { Holdout::Physics::SyncTransforms(level.world); }
  // Returns the vector alone. Where the type matters too, tests use ExpectValue or compare Type
  // themselves.
  Vector3 Eval3(BaseExpression& e) { return Eval(e, state).Vector; }
};

// Compares each component within 1e-4, since normalised directions and ray hits are seldom exact.
// The rounded 0.7071 in the direction cases is about 0.000007 off the true value, well inside that
// margin.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(SpatialExpressionTest, RelativeDirectionsTurnWithTheBodysLook) {
  RelativeDirection e;
  // With the look along +z, right is +x. The diagonals have unit length as well: 0.7071² + 0.7071²
  // is about 1.
  const std::pair<Direction, Vector3> cases[] = {
      {Direction::Forward, {0, 0, 1}},           {Direction::Right, {1, 0, 0}},
      {Direction::ForwardRight, {0.7071f, 0, 0.7071f}}, {Direction::Backward, {0, 0, -1}},
      {Direction::BackwardLeft, {-0.7071f, 0, -0.7071f}}, {Direction::Left, {-1, 0, 0}},
  };
  for (const auto& [direction, expected] : cases) {
    // ExpectNear reports a failure at its own lines, so the trace is what tells which direction
    // failed.
    SCOPED_TRACE(EnumText(direction));
    e.Direction = Value(direction);
    ExpectNear(Eval3(e), expected);
  }
  // The look target is now 2 away instead of 1, yet the expected result keeps length 1: only the
  // direction of the look counts, not its distance.
  Level::MotorOf(*self).lookTarget = {-2, 0, 0};
  e.Direction = Value(Direction::Right);
  {
    SCOPED_TRACE("looking along −x, right is +z");
    ExpectNear(Eval3(e), {0, 0, 1});
  }
}

// Uses the plain fixture because SpatialExpressionTest would bind an agent. With none bound,
// forward falls back to +z, so backward is (0, 0, -1).
TEST_F(ExpressionFixture, RelativeDirectionWithoutABodyLooksAlongZ) {
  Bind(nullptr);
  RelativeDirection e;
  e.Direction = Value(Direction::Backward);
  ExpectValue(Eval(e, state), ValueType::Vector3, {0, 0, -1});
}

TEST_F(SpatialExpressionTest, FindActorsFiltersBySideAndReusesItsStorage) {
  level.AddActor({3, 0, 0}, "friend a");
  level.AddActor({0, 0, 3}, "friend b");
  Actor& enemy = level.AddActor({-3, 0, 0}, "enemy");
  // The other actors keep the side they were created with, the same as the agent's, so this is the
  // only one the Enemy filter lets through.
  enemy.Side = 1;
  level.AddActor({50, 0, 0}, "far away");
  Sync();
  FindActors e;
  e.Team = Value(ActorTeam::Enemy);
  // The elements of this result are read before the node is evaluated again. Later results come
  // back in the same storage, so the array behind `first` then holds what the later call found.
  const Value first = Eval(e, state);
  ASSERT_EQ(first.Type, ValueType::Array);
  EXPECT_EQ(first.SubType, ValueType::SceneObject);
  ASSERT_EQ(first.Count(), 1);
  EXPECT_EQ(SceneObjectOf((*first.Array)[0]), &enemy.gameObject());

  e.Team = Value(ActorTeam::All);
  const Value all = Eval(e, state);
  // The three are both friends and the enemy, each 3 away. The fourth added actor stands 50 away.
  EXPECT_EQ(all.Count(), 3) << "itself left out, the far one out of reach";
  EXPECT_EQ(all.Array.get(), first.Array.get()) << "the same storage, reused";
  e.IncludeSelf = Value(true);
  EXPECT_EQ(Eval(e, state).Count(), 4);
}

TEST_F(SpatialExpressionTest, FindActorsLeavesTheDeadOutUnlessAsked) {
  Actor& dead = level.AddActor({2, 0, 0}, "dead");
  dead.OnDead();
  Sync();
  FindActors e;
  EXPECT_EQ(Eval(e, state).Count(), 0);
  e.IncludeDead = Value(true);
  EXPECT_EQ(Eval(e, state).Count(), 1);
  AnyActorsAt any;
  // The dead actor's exact position, so distance can't be the reason for the false.
  any.Position = V3(2, 0, 0);
  EXPECT_FALSE(Eval(any, state).Bool()) << "the living only";
}

// The distance is measured from the spot in the cover, not from the agent.
struct CoverCase {
  float enemyDistance;
  bool valid;
};

class CoverDistanceTest : public SpatialExpressionTest, public testing::WithParamInterface<CoverCase> {};

TEST_P(CoverDistanceTest, TheEnemyMustBeWithinTheDistanceBandWithHalfAMetreToSpare) {
  Cover& cover = level.AddCover({0, 0, 5}, {2, 1, 0.5f});
  Sync();
  IsCoverValidAgainst e;
  e.Cover = Value(&cover.gameObject());
  e.PositionInCover = V3(0, 0, 4.5f);
  // The enemy stays straight ahead, beyond the cover, so that only the distance decides. The case
  // 30.4 puts it at z = 34.9, the case 3.9 at z = 8.4.
  e.Enemy = V3(0, 0, 4.5f + GetParam().enemyDistance);
  EXPECT_EQ(Eval(e, state).Bool(), GetParam().valid);
}

// Two pairs close in on the two limits: the far one lies between 30.4 and 30.6, the near one
// between 3.9 and 4, with 4 itself still valid.
INSTANTIATE_TEST_SUITE_P(Distances, CoverDistanceTest,
                         testing::Values(CoverCase{30.4f, true}, CoverCase{30.6f, false}, CoverCase{4.0f, true},
                                         CoverCase{3.9f, false}));

TEST_F(SpatialExpressionTest, ACoverSpotTakenByAnotherOrFacingAwayIsNotValid) {
  Cover& cover = level.AddCover({0, 0, 5}, {2, 1, 0.5f});
  Actor& other = level.AddActor({10, 0, 10}, "other");
  Sync();
  IsCoverValidAgainst e;
  e.Cover = Value(&cover.gameObject());
  e.PositionInCover = V3(0, 0, 4.5f);
  e.Enemy = V3(0, 0, 15);
  EXPECT_TRUE(Eval(e, state).Bool());
  // Both enemy positions are 10.5 from the spot (15 − 4.5 and 4.5 + 6), so the distance band can't
  // be what turns the answer.
  e.Enemy = V3(0, 0, -6);
  EXPECT_FALSE(Eval(e, state).Bool()) << "the enemy is behind the agent";
  // Brings back the enemy position that was valid above, so the next false comes from the
  // registered user alone.
  e.Enemy = V3(0, 0, 15);
  cover.RegisterUser(other, {0.5f, 0, 4.5f});
  EXPECT_FALSE(Eval(e, state).Bool()) << "another agent is registered 0.5 away";
  IsCoverFree free;
  free.Cover = e.Cover;
  free.PositionInCover = e.PositionInCover;
  EXPECT_FALSE(Eval(free, state).Bool());
  // The other user is 0.5 away, outside a threshold of 0.4, so the same spot counts as free again.
  free.Threshold = F(0.4f);
  EXPECT_TRUE(Eval(free, state).Bool());
  e.Cover = Value(&other.gameObject());
  EXPECT_FALSE(Eval(e, state).Bool()) << "no cover on that object";
}

TEST_F(SpatialExpressionTest, RaycastPassesOverAWallCloserThanTheMinimumDistance) {
  Raycast e;
  // With no hit the node returns Target itself, so a caller can't tell a clear ray from a hit
  // exactly at the target by the result alone.
  e.Origin = V3(0, 1, 0);
  e.Target = V3(0, 1, 10);
  {
    SCOPED_TRACE("nothing in the way");
    ExpectNear(Eval3(e), {0, 1, 10});
  }
  level.Wall({0, 1, 0.35f}, {4, 2, 0.1f});  // its face 0.3 from the origin
  level.Wall({0, 1, 5.05f}, {4, 2, 0.1f});  // its face at 5
  Sync();
  // The near wall is skipped, not treated as the end of the ray: the search goes on and finds the
  // wall at 5. At a minimum of 0.1 the near face, 0.3 away, counts again.
  ExpectNear(Eval3(e), {0, 1, 5});
  e.MinDistance = F(0.1f);
  ExpectNear(Eval3(e), {0, 1, 0.3f});
}

TEST_F(SpatialExpressionTest, GrenadesExactlyAtTheRadius) {
  GameObject& g = level.world.CreateGameObject("grenade");
  g.transform().SetPosition({3, 0, 0});
  g.AddComponent<TestGrenade>();
  AnyGrenadesAt any;
  EXPECT_FALSE(Eval(any, state).Bool()) << "exactly its explosion radius away is outside";
  // Now the point is 2.9 from the grenade, inside its explosion radius of 3.
  any.Position = V3(0.1f, 0, 0);
  EXPECT_TRUE(Eval(any, state).Bool());

  // FindGrenades has a Radius of its own. At 2.9 it leaves out the grenade that is 3 away.
  FindGrenades find;
  find.Position = V3(0, 0, 0);
  const Value found = Eval(find, state);
  ASSERT_EQ(found.Count(), 1) << "a radius of 3 lists a grenade exactly 3 away";
  EXPECT_EQ(SceneObjectOf((*found.Array)[0]), &g);
  find.Radius = F(2.9f);
  EXPECT_EQ(Eval(find, state).Count(), 0);
}

// A missing animator still gives a typed result, Boolean or Float, and not an Unknown value.
TEST_F(SpatialExpressionTest, AnimatorReadsWithoutAnAnimatorAreFalseAndZero) {
  GetAnimatorBool b;
  b.Name = Value("IsCrouching");
  GetAnimatorFloat f;
  f.Name = Value("Speed");
  ExpectValue(Eval(b, state), ValueType::Boolean, {0, 0, 0});
  ExpectValue(Eval(f, state), ValueType::Float, {0, 0, 0});
}

TEST_F(SpatialExpressionTest, CanEquipLooksAtTheInventoryWhenTheHandsAreEmpty) {
  GameObject& shotgun = level.world.CreateGameObject("shotgun");
  shotgun.AddComponent<TestGun>();
  GameObject& body = level.world.CreateGameObject("armed");
  // The description is made from the gun's object, whose TestGun reports Shotgun. Inventory and
  // motor are already on the body when the Actor is added.
  body.AddComponent<TestInventory>().weapons.push_back(WeaponDescription(&shotgun));
  body.AddComponent<SearchTest::RecordingMotor>();
  Actor& armed = body.AddComponent<Actor>();
  // A second state is needed because `state` is bound to the agent without an inventory. Both run
  // the same brain, and the node takes its agent from whichever state it is given.
  State armedState(level.world);
  armedState.Setup(&brain, &armed);
  CanEquip e;
  e.Weapon = Value(WeaponType::Shotgun);
  EXPECT_TRUE(Eval(e, armedState).Bool());
  e.Weapon = Value(WeaponType::Rifle);
  EXPECT_FALSE(Eval(e, armedState).Bool());
  EXPECT_FALSE(Eval(e, state).Bool()) << "no inventory, nothing in hand";
}

// The conditions are met one after the other: first a grenade in hand, then an arc, then a landing
// point close enough. Each false before the end is thus due to the next condition.
TEST_F(SpatialExpressionTest, CanThrowAtNeedsAGrenadeWhoseArcEndsNearTheTarget) {
  RecordingMotor& motor = Level::MotorOf(*self);
  GameObject& g = level.world.CreateGameObject("grenade");
  const TestGrenade& grenade = g.AddComponent<TestGrenade>();
  CanThrowAt e;
  e.Target = V3(0, 0, 10);
  EXPECT_FALSE(Eval(e, state).Bool()) << "nothing to throw";
  motor.grenade = &grenade;
  EXPECT_FALSE(Eval(e, state).Bool()) << "no arc reaches";
  motor.arcPoints = 12;
  // This landing point is 1.9 from the target at z = 10, just within the radius of 2.
  motor.landing = {0, 0, 11.9f};
  EXPECT_TRUE(Eval(e, state).Bool());
  motor.landing = {0, 0, 12.1f};
  EXPECT_FALSE(Eval(e, state).Bool()) << "lands 2.1 away, radius 2";
}

TEST_F(SpatialExpressionTest, ObstructedIsAlwaysTheOppositeOfVisible) {
  // The wall spans x from 0.5 to 4.5 at z = 5. The line to (5, 1, 10) crosses z = 5 at x = 2.5,
  // its middle, while the line to (0, 1, 5) passes beside its edge.
  level.Wall({2.5f, 1, 5}, {4, 2, 0.2f});
  Sync();
  const Vector3 targets[] = {{0, 1, 5}, {5, 1, 10}, {0, 1, -5}, {0, 1, 60}};
  IsPositionVisible visible;
  IsPositionObstructed obstructed;
  int seen = 0;
  for (const Vector3& t : targets) {
    SCOPED_TRACE(testing::Message() << t.x << ", " << t.z);
    visible.Target = obstructed.Target = V3(t.x, t.y, t.z);
    const bool v = Eval(visible, state).Bool();
    EXPECT_NE(v, Eval(obstructed, state).Bool());
    // Counting the visible targets shows that the comparison above met both answers, not the same
    // one four times.
    seen += v;
  }
  EXPECT_EQ(seen, 1) << "only the point straight ahead: one is behind a wall, one behind the agent, one too far";

  // For objects the two are not opposites: with none set both are false, so one can't be replaced
  // by negating the other.
  IsObjectVisible objectVisible;
  IsObjectObstructed objectObstructed;
  EXPECT_FALSE(Eval(objectVisible, state).Bool());
  EXPECT_FALSE(Eval(objectObstructed, state).Bool()) << "no object: neither";
}

TEST_F(SpatialExpressionTest, TopPositionsOfActorsObjectsAndNothing) {
  GameObject& crate = level.world.CreateGameObject("crate");
  crate.transform().SetPosition({4, 0.5f, 4});
  Actor& other = level.AddActor({2, 0, 2}, "other");
  level.Frame();
  GetTopPosition top;
  ExpectNear(Eval3(top), {0, 0, 0});
  top.Object = Value(&crate);
  // The crate has no Actor, so the node gives its plain position.
  ExpectNear(Eval3(top), {4, 0.5f, 4});
  top.Object = Value(&other.gameObject());
  ExpectNear(Eval3(top), other.TopPosition());
  // Makes sure the comparison above is about the head: it would also hold if both sides gave the
  // actor's feet.
  EXPECT_GT(other.TopPosition().y, 1.0f);
  IsActor isActor;
  isActor.Object = Value(&crate);
  EXPECT_FALSE(Eval(isActor, state).Bool());
  isActor.Object = Value(&other.gameObject());
  EXPECT_TRUE(Eval(isActor, state).Bool());
}

TEST_F(SpatialExpressionTest, DistancesDirectionsAndTheGround) {
  DistanceTo distance;
  // A 3-4-5 triangle: the distance is 5 and the unit direction (3/5, 0, 4/5), all easy to check by
  // hand.
  distance.Target = V3(3, 0, 4);
  EXPECT_FLOAT_EQ(Eval(distance, state).Float(), 5.0f);
  DirectionTo to;
  to.Target = V3(3, 0, 4);
  ExpectNear(Eval3(to), {0.6f, 0, 0.8f});
  DirectionFrom from;
  from.Target = V3(3, 0, 4);
  ExpectNear(Eval3(from), {-0.6f, 0, -0.8f});
  // The target is the agent's own position. Normalising a zero length must give a zero vector, not
  // a division by zero.
  to.Target = V3(0, 0, 0);
  {
    SCOPED_TRACE("no length, no direction");
    ExpectNear(Eval3(to), {0, 0, 0});
  }
  IsWithinRange range;
  range.Position = V3(3, 0, 4);
  // Max is inclusive: a point exactly 5 away is within a range of 5.
  range.Max = F(5);
  EXPECT_TRUE(Eval(range, state).Bool());
  range.Max = F(4.9f);
  EXPECT_FALSE(Eval(range, state).Bool());
  GroundPositionAt ground;
  ground.Position = V3(5, 1.5f, 5);
  const Vector3 g = Eval3(ground);
  EXPECT_NEAR(g.y, 0.0f, 0.2f);
  ground.Position = V3(100, 1.5f, 100);
  {
    SCOPED_TRACE("no mesh near: unchanged");
    ExpectNear(Eval3(ground), {100, 1.5f, 100});
  }
}

TEST_F(SpatialExpressionTest, PositionsOfObjectsDirectAndInArrays) {
  GameObject& a = level.world.CreateGameObject("a");
  a.transform().SetPosition({2, 0, 0});
  GameObject& b = level.world.CreateGameObject("b");
  b.transform().SetPosition({0, 0, 4});
  auto objects = std::make_shared<ValueList>(ValueList{Value(&b), Value(static_cast<GameObject*>(nullptr))});
  GetPositions positions;
  // Three kinds of entry: a direct object, an array of objects and a number. The array is
  // flattened into the result, so `b` comes out at index 1, after `a`.
  positions.Objects = {Value(&a), Value(objects, 2, ValueType::SceneObject), F(7)};
  const Value got = Eval(positions, state);
  ASSERT_EQ(got.Count(), 2) << "an empty reference and a number give no position";
  EXPECT_EQ(got.SubType, ValueType::Vector3);
  ExpectNear((*got.Array)[1].Vector, {0, 0, 4});
  EXPECT_EQ(Eval(positions, state).Array.get(), got.Array.get()) << "the node's storage is reused";
  AveragePosition average;
  average.Objects = positions.Objects;
  // (2, 0, 0) and (0, 0, 4) are divided by the two positions found, giving (1, 0, 2). Counting the
  // empty reference and the number as well would give (0.5, 0, 1).
  ExpectNear(Eval3(average), {1, 0, 2});
}

TEST_F(SpatialExpressionTest, CoversAroundAPointAndWhetherTheyHideTheAgent) {
  level.AddCover({0, 0, 5}, {2, 1, 0.5f});
  Sync();
  AnyCoverAt any;
  any.Position = V3(0, 0, 5);
  EXPECT_TRUE(Eval(any, state).Bool());
  // About 11.2 from the cover, too far for the node's default reach.
  any.Position = V3(10, 0, 10);
  EXPECT_FALSE(Eval(any, state).Bool());
  AnyInvisibleCoverAt invisible;
  invisible.Position = V3(0, 0, 5);
  EXPECT_FALSE(Eval(invisible, state).Bool()) << "the agent stands behind it, on the users' side";
  // Only the agent moves, from z = 0 across the cover at z = 5 to z = 10. The position asked about
  // stays the same, so the answer depends on the side the agent stands on.
  level.Place(*self, {0, 0, 10});
  EXPECT_TRUE(Eval(invisible, state).Bool()) << "from the threat side the cover hides nothing";
}

}  // namespace
}  // namespace Flintmarch::AI::ExpressionTest
