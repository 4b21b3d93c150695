/*
 * Checks the firing, reloading, grenade, arming, disarming and melee actions one frame at a time.
 * A test installs an action, sets the motor's read-outs by hand, runs a frame, and compares the
 * result and the requests the motor recorded. The motor does not simulate a body: asking for a
 * reload or an equip does not set the reloading or equipped flag, so the test plays that part
 * between frames. Tests over several cases build a new rig for each, so no state leaks from one
 * case to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "ai/runtime/actions/action_harness.h"
#include "ai/runtime/actions/attack_actions.h"
#include "ai/runtime/actions/weapon_actions.h"

namespace Flintmarch::AI::ActionTest {
namespace {

// Tests that need one agent use the rig's members directly.
class Combat : public ::testing::Test, public ActionRig {};

constexpr float kDt = 0.125f;  // exact in binary, so phase ends are not a rounding matter

struct BurstCase {
  float count, wait, duration;
  // One letter per frame until the action finishes: '.' no fire, 'F' fire.
  std::string frames;
};

// A phase ends on the frame where its elapsed time reaches the limit, and its first frame counts
// as zero. A wait of 0.25 at 0.125 a frame covers 0, 0.125 and 0.25, hence three frames, and a
// duration of 0.5 covers five. Even a wait of 0 costs one frame without fire. Count is the number
// of repeats after the first burst, so 3 gives four bursts.
TEST_F(Combat, BurstFirePausesFirstThenAlternatesUntilCountPlusOneBursts) {
  const std::string burst = "...FFFFF";  // wait 0.25: 3 frames; duration 0.5: 5 frames
  const BurstCase cases[] = {
      {0, 0.25f, 0.5f, burst},
      {1, 0.25f, 0.5f, burst + burst},
      {3, 0.25f, 0.5f, burst + burst + burst + burst},
      {0, 0, kDt, ".FF"},
  };
  for (const BurstCase& c : cases) {
    ActionRig f;
    BurstFire& action = f.Use<BurstFire>();
    action.Count = AI::Value(c.count);
    action.Wait = AI::Value(c.wait);
    action.Duration = AI::Value(c.duration);
    action.Target = AI::Value(Vector3(0, 1, 9), ValueType::Vector3);
    f.motor->weapon = f.Gun(WeaponType::Rifle);
    std::string seen;
    // The longest case takes 32 frames, so 64 leaves room. An action that does not finish runs
    // into the cap and then fails the string comparison instead of hanging the test.
    for (int i = 0; i < 64; ++i) {
      const AIResult r = f.Frame(kDt);
      seen += f.motor->fires > 0 ? 'F' : '.';
      // The aim is expected in the pause as well as in the burst. This has to be an ASSERT,
      // because the next line indexes the list.
      ASSERT_EQ(f.motor->aims.size(), 1u) << "aims every frame";
      EXPECT_EQ(f.motor->aims[0], Vector3(0, 1, 9));
      if (r.Type == AIResultType::Finish) break;
    }
    EXPECT_EQ(seen, c.frames) << "count " << c.count << " wait " << c.wait << " duration " << c.duration;
  }
}

// With a wait of 0 the pause would last one frame, so the five further frames without fire come
// from the reload alone.
TEST_F(Combat, BurstFireReloadsAnEmptyMagazineInThePauseAndWaitsForTheReload) {
  BurstFire& action = Use<BurstFire>();
  action.Wait = AI::Value(0.0f);
  TestGun* gun = nullptr;
  motor->weapon = Gun(WeaponType::Rifle, &gun);
  gun->loaded = 0;
  Frame(kDt);
  EXPECT_EQ(motor->reloads, 1);
  // The motor only counted the request; from here the test acts as the body that is reloading.
  motor->reloading = true;
  for (int i = 0; i < 5; ++i) {
    Frame(kDt);
    EXPECT_EQ(motor->reloads, 0) << "no second request while reloading";
    EXPECT_EQ(motor->fires, 0) << "the pause lasts while the body reloads";
  }
  motor->reloading = false;
  gun->loaded = 10;
  Frame(kDt);  // the pause ends
  // The frame before this one still belongs to the pause, so the first shot comes on the second
  // frame after the reload ends.
  Frame(kDt);
  EXPECT_EQ(motor->fires, 1);
}

TEST_F(Combat, BurstFireCannotWithoutAGunOrWithAnEmptyGunThatCannotLoad) {
  Use<BurstFire>();
  EXPECT_EQ(Frame().Type, AIResultType::Failure) << "no gun";

  TestGun* gun = nullptr;
  motor->weapon = Gun(WeaponType::Rifle, &gun);
  gun->loaded = 0;
  // An empty magazine alone is not a failure, since it can be reloaded; together with this flag it
  // is.
  gun->canLoad = false;
  EXPECT_EQ(Frame().Type, AIResultType::Failure);
  EXPECT_EQ(motor->reloads, 0) << "a gun that cannot load is not asked to";
  // While a reload is already running the empty gun still counts.
  motor->reloading = true;
  EXPECT_NE(Frame().Type, AIResultType::Failure);
}

TEST_F(Combat, ReloadTopsUpNothingAndSucceedsOnceTheMagazineHoldsABullet) {
  Use<Reload>();
  TestGun* gun = nullptr;
  motor->weapon = Gun(WeaponType::Pistol, &gun);
  gun->loaded = 3;
  EXPECT_EQ(Frame().Type, AIResultType::Success);
  EXPECT_EQ(motor->reloads, 0) << "a magazine with bullets is not topped up";
}

// The motor counts the request but its reloading flag stays false. The action reads that in the
// same frame and fails at once rather than waiting for a reload that is not coming.
TEST_F(Combat, ReloadWaitsForTheBodyAndFailsWhenNoReloadHappened) {
  Use<Reload>();
  TestGun* gun = nullptr;
  motor->weapon = Gun(WeaponType::Pistol, &gun);
  gun->loaded = 0;
  EXPECT_EQ(Frame().Type, AIResultType::Failure) << "the body did not start reloading";
  EXPECT_EQ(motor->reloads, 1);
}

TEST_F(Combat, ReloadContinuesWhileTheBodyReloads) {
  Use<Reload>();
  TestGun* gun = nullptr;
  motor->weapon = Gun(WeaponType::Pistol, &gun);
  gun->loaded = 0;
  // The body is already reloading when the action starts, so the action waits without sending a
  // request of its own.
  motor->reloading = true;
  EXPECT_EQ(Frame().Type, AIResultType::Hold);
  EXPECT_EQ(motor->reloads, 0);
  motor->reloading = false;
  gun->loaded = 12;
  EXPECT_EQ(Frame().Type, AIResultType::Success);
}

// Fire reports Hold for as long as it can shoot, so something else, such as a time limit, has to
// end it.
TEST_F(Combat, FireShootsAtTheTargetAndReloadsOnlyWhenAllowed) {
  Fire& action = Use<Fire>();
  action.Target = AI::Value(Vector3(3, 1, 3), ValueType::Vector3);
  TestGun* gun = nullptr;
  motor->weapon = Gun(WeaponType::Rifle, &gun);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Frame().Type, AIResultType::Hold);
    ASSERT_EQ(motor->fires, 1);
    EXPECT_EQ(motor->aims.back(), Vector3(3, 1, 3));
  }
  gun->loaded = 0;
  Frame();
  EXPECT_EQ(motor->reloads, 1);
  motor->reloading = true;
  Frame();
  EXPECT_EQ(motor->fires, 0) << "no fire while reloading";

  // The reference is to the action the brain owns, so this change applies from the next frame
  // without installing it again.
  action.AutoReload = AI::Value(false);
  motor->reloading = false;
  EXPECT_EQ(Frame().Type, AIResultType::Failure) << "empty without auto reload";
  EXPECT_EQ(motor->reloads, 0);
}

// The throw is requested on the first frame. After that the action just watches the throwing flag,
// holding while it is set and succeeding once it clears.
TEST_F(Combat, ThrowGrenadeThrowsOnceAndSucceedsWhenTheThrowIsOver) {
  ThrowGrenade& action = Use<ThrowGrenade>();
  action.Target = AI::Value(Vector3(8, 0, 2), ValueType::Vector3);
  EXPECT_EQ(Frame().Type, AIResultType::Hold);
  ASSERT_EQ(motor->throws.size(), 1u);
  EXPECT_EQ(motor->throws[0], Vector3(8, 0, 2));
  motor->throwing = true;
  EXPECT_EQ(Frame().Type, AIResultType::Hold);
  EXPECT_TRUE(motor->throws.empty()) << "one throw per entry";
  motor->throwing = false;
  EXPECT_EQ(Frame().Type, AIResultType::Success);
}

// The throwing flag is not set at any point, so on the second frame the throw already counts as
// over and the action does not get stuck.
TEST_F(Combat, ThrowGrenadeThatTheBodyNeverStartsSucceedsOnItsSecondUpdate) {
  Use<ThrowGrenade>();
  EXPECT_EQ(Frame().Type, AIResultType::Hold);
  EXPECT_EQ(Frame().Type, AIResultType::Success);
}

// What the arming actions are given and what they should do.
struct ArmCase {
  const char* name;
  WeaponType current;  // Pistol..Sniper a gun, Fist/Machete melee
  // When false, the motor keeps its default weapon and the type in current is ignored.
  bool hasCurrent;
  std::vector<WeaponType> inventory;
  // Also decides which action runs: a gun type uses ArmGun, and Fist or Machete uses ArmMelee.
  WeaponType ask;
  bool only;
  // -1: fails at once; -2: equips the current weapon; else the inventory index equipped.
  int expected;
};

bool IsGunType(WeaponType t) { return t != WeaponType::Fist && t != WeaponType::Machete; }

// The order of preference shows in the rows. The requested type wins wherever it sits: asking for
// a Sniper with a Pistol and a Sniper in the inventory picks index 1. Otherwise another weapon of
// the same kind stands in, unless GivenTypeOnly is set, in which case the action fails even with a
// different gun in hand.
TEST_F(Combat, ArmGunAndArmMeleeChooseTheWeaponToEquip) {
  using W = WeaponType;
  const ArmCase cases[] = {
      {"current is of the type", W::Rifle, true, {W::Sniper}, W::Rifle, false, -2},
      {"another gun of the inventory stands in", W::Pistol, false, {W::Rifle}, W::Sniper, false, 0},
      {"the gun of the type comes first", W::Pistol, false, {W::Pistol, W::Sniper}, W::Sniper, false, 1},
      {"only the type, none anywhere", W::Rifle, true, {W::Pistol}, W::Sniper, true, -1},
      {"no inventory, current gun of another type", W::Pistol, true, {}, W::Sniper, false, -2},
      {"no inventory, no gun", W::Pistol, false, {}, W::Rifle, false, -1},
      {"melee of the type in the inventory", W::Fist, false, {W::Rifle, W::Machete}, W::Machete, false, 1},
      {"any melee stands in", W::Rifle, true, {W::Machete}, W::Fist, false, 0},
      {"only the melee type, none anywhere", W::Fist, true, {W::Rifle}, W::Machete, true, -1},
  };
  for (const ArmCase& c : cases) {
    ActionRig f;
    std::unique_ptr<BaseAction> action;
    if (IsGunType(c.ask)) {
      auto a = std::make_unique<ArmGun>();
      a->Weapon = AI::Value(c.ask);
      a->GivenTypeOnly = AI::Value(c.only);
      action = std::move(a);
    } else {
      auto a = std::make_unique<ArmMelee>();
      a->Weapon = AI::Value(c.ask);
      a->GivenTypeOnly = AI::Value(c.only);
      action = std::move(a);
    }
    f.Use(std::move(action));
    const auto make = [&](W t) { return IsGunType(t) ? f.Gun(t) : f.Melee(t); };
    if (c.hasCurrent) f.motor->weapon = make(c.current);
    // An empty list adds no inventory component at all, so those rows cover an agent without an
    // inventory rather than one with an empty inventory.
    if (!c.inventory.empty()) {
      auto& inventory = f.agent->gameObject().AddComponent<TestInventory>();
      for (W t : c.inventory) inventory.weapons.push_back(make(t));
    }
    // Kept to show that equipping the current weapon does not swap it for another.
    const WeaponDescription before = f.motor->weapon;
    const AIResult first = f.Frame();
    if (c.expected == -1) {
      EXPECT_EQ(first.Type, AIResultType::Failure) << c.name;
      continue;
    }
    EXPECT_EQ(first.Type, AIResultType::Hold) << c.name << ": continues until equipped";
    // The motor tells the two requests apart: InputEquip() raises equips, while InputEquip(weapon)
    // records the weapon in equipsOf and makes it current.
    if (c.expected == -2) {
      EXPECT_EQ(f.motor->equips, 1) << c.name;
      EXPECT_TRUE(f.motor->equipsOf.empty()) << c.name;
      EXPECT_EQ(f.motor->weapon, before) << c.name;
    } else {
      const auto* inventory = f.agent->GetComponent<TestInventory>();
      ASSERT_EQ(f.motor->equipsOf.size(), 1u) << c.name;
      EXPECT_EQ(f.motor->equipsOf[0], inventory->weapons[static_cast<std::size_t>(c.expected)]) << c.name;
    }
    // Without this the action would go on holding, as the motor does not set the flag itself.
    f.motor->equipped = true;
    EXPECT_EQ(f.Frame().Type, AIResultType::Finish) << c.name << ": done once equipped";
  }
}

// The Machete at index 0 is skipped, so the Pistol at index 1 is taken. The first request names
// the weapon and makes it current. The next frame finds a gun in hand and asks with the plain
// InputEquip(), which is what equips counts.
TEST_F(Combat, ArmAnyGunTakesTheFirstGunOfTheInventory) {
  Use<ArmAnyGun>();
  EXPECT_EQ(Frame().Type, AIResultType::Failure) << "no inventory, no gun";
  auto& inventory = agent->gameObject().AddComponent<TestInventory>();
  inventory.weapons = {Melee(WeaponType::Machete), Gun(WeaponType::Pistol), Gun(WeaponType::Rifle)};
  Frame();
  ASSERT_EQ(motor->equipsOf.size(), 1u);
  EXPECT_EQ(motor->equipsOf[0], inventory.weapons[1]);
  Frame();
  EXPECT_EQ(motor->equips, 1) << "the gun is current now";
  motor->equipped = true;
  EXPECT_EQ(Frame().Type, AIResultType::Finish);
}

// The request alone does not finish the action; it holds until the motor reports that nothing is
// equipped.
TEST_F(Combat, DisarmAsksUntilNothingIsHeld) {
  Use<Disarm>();
  motor->equipped = true;
  EXPECT_EQ(Frame().Type, AIResultType::Hold);
  EXPECT_EQ(motor->unequips, 1);
  motor->equipped = false;
  EXPECT_EQ(Frame().Type, AIResultType::Finish);
}

// The failure without a weapon does not spoil the rig: once a Machete is current, the same node
// holds and sends one request per frame.
TEST_F(Combat, HitAndBlockNeedAMeleeWeaponAndNeverEndByThemselves) {
  for (const bool block : {false, true}) {
    ActionRig f;
    if (block)
      f.Use<Block>();
    else
      f.Use<Hit>();
    EXPECT_EQ(f.Frame().Type, AIResultType::Failure) << "without melee";
    f.motor->weapon = f.Melee(WeaponType::Machete);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(f.Frame().Type, AIResultType::Hold);
      EXPECT_EQ(block ? f.motor->blocks : f.motor->melees, 1);
    }
  }
}

}  // namespace
}  // namespace Flintmarch::AI::ActionTest
