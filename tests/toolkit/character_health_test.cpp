/*
 * Checks how a character's health changes and who is told of it. The fixture puts a health
 * component and a recording listener on one object; tests deal damage or resurrect, then compare
 * the health and the exact list of events. Health and death events go into the same list, so their
 * order is checked along with their number. Further tests cover several listeners, one destroyed
 * in the middle of a notification, and access to fields and methods by name.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "toolkit/character_health.h"

namespace Flintmarch {

// A listener of both kinds that records what it hears.
class RecordingListener : public Holdout::Behaviour, public ICharacterHealthListener, public ICharacterDeathListener {
  HOLDOUT_CLASS(RecordingListener, Holdout::Behaviour)
 public:
  // The cast drops fractions, so the expected texts hold whole numbers such as "health 80".
  void OnHealthChanged(CharacterHealth& h) override { events.push_back("health " + std::to_string(int(h.Health))); }
  void OnDead() override { events.push_back("dead"); }
  void OnResurrect() override { events.push_back("resurrect"); }
  std::vector<std::string> events;
};
HOLDOUT_REGISTER_CLASS(RecordingListener, "Test.RecordingListener", nullptr)

// Destroys the other listener when told of death, to check the walk survives it.
class DestroyingListener : public Holdout::Behaviour, public ICharacterDeathListener {
  HOLDOUT_CLASS(DestroyingListener, Holdout::Behaviour)
 public:
  void OnDead() override {
    ++deaths;
    // Runs while the health component is still going through its death listeners, so the victim
    // disappears before its own turn. Without a victim the class merely counts.
    if (victim) world().DestroyImmediate(victim);
  }
  void OnResurrect() override {}
  Holdout::Component* victim = nullptr;
  int deaths = 0;
};
HOLDOUT_REGISTER_CLASS(DestroyingListener, "Test.DestroyingListener", nullptr)

namespace {

class CharacterHealthTest : public testing::Test {
 protected:
  // Members are initialised in the order of their declaration, and each reference here needs the
  // one before it: the world makes the object and the object makes its components. Keep the
  // declarations below in this order.
  CharacterHealthTest()
      : go(world.CreateGameObject("player")),
        health(go.AddComponent<CharacterHealth>()),
        listener(go.AddComponent<RecordingListener>()) {}
  Holdout::World world;
  Holdout::GameObject& go;
  CharacterHealth& health;
  RecordingListener& listener;
};

TEST_F(CharacterHealthTest, DealSubtractsTheScaledAmountAndTellsHealthListeners) {
  health.DamageMultiplier = 2.0f;
  health.Deal(10.0f);
  EXPECT_FLOAT_EQ(health.Health, 80.0f);
  EXPECT_EQ(listener.events, std::vector<std::string>{"health 80"});
  EXPECT_FALSE(health.IsDead());
}

TEST_F(CharacterHealthTest, HealthStaysWithinZeroAndMaxHealth) {
  struct Case {
    float start, amount, expected;
  };
  // Damage is subtracted, so a negative amount heals: 50 + 80 = 130 is cut to 100, and 50 - 500 =
  // -450 is raised to 0. The second row kills the character, who is brought back so that the next
  // row starts from a living one.
  for (const Case& c : {Case{50, -80, 100}, Case{50, 500, 0}, Case{50, 0, 50}}) {
    health.Health = c.start;
    health.Deal(c.amount);
    EXPECT_FLOAT_EQ(health.Health, c.expected) << "start " << c.start << " amount " << c.amount;
    if (health.IsDead()) health.Resurrect();
  }
}

TEST_F(CharacterHealthTest, DamageIsIgnoredWhenNotTakingDamageOrAlreadyAtZero) {
  health.IsTakingDamage = false;
  health.Deal(30.0f);
  health.TakeDamage(30.0f);
  EXPECT_FLOAT_EQ(health.Health, 100.0f);

  health.IsTakingDamage = true;
  // Written straight to the field, which tells no listener; the empty event list at the end relies
  // on that.
  health.Health = 0.0f;
  health.Deal(-50.0f);
  EXPECT_FLOAT_EQ(health.Health, 0.0f) << "healing through Deal needs health above 0";
  EXPECT_TRUE(listener.events.empty());
}

TEST_F(CharacterHealthTest, NonFiniteAmountsChangeNothing) {
  // A NaN let through would stay in the health from then on, as every sum with it is NaN again and
  // its comparisons are false.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    health.Deal(bad);
    EXPECT_FLOAT_EQ(health.Health, 100.0f);
  }
  health.DamageMultiplier = 0.0f;
  health.Deal(50.0f);
  EXPECT_FLOAT_EQ(health.Health, 100.0f) << "a zero multiplier makes the character invulnerable";
}

TEST_F(CharacterHealthTest, ReachingZeroCallsOnDeadOnceOnEveryDeathListener) {
  // Added after the health component and then disabled; neither may keep it from hearing the same
  // events as the first listener.
  auto& second = go.AddComponent<RecordingListener>();
  second.SetEnabled(false);
  // 100 falls to 40, then to 0 instead of -20, and the third blow meets a dead character and
  // raises no event. Listeners hear of the new health before they hear of the death.
  health.Deal(60.0f);
  health.Deal(60.0f);
  health.Deal(60.0f);
  EXPECT_TRUE(health.IsDead());
  EXPECT_EQ(listener.events, (std::vector<std::string>{"health 40", "health 0", "dead"}));
  EXPECT_EQ(second.events, listener.events) << "a disabled listener still hears of the death";
}

TEST_F(CharacterHealthTest, ResurrectRestoresFullHealthAndTellsDeathListeners) {
  health.Resurrect();
  EXPECT_TRUE(listener.events.empty()) << "a living character is not resurrected";
  health.Deal(100.0f);
  health.Resurrect();
  EXPECT_FALSE(health.IsDead());
  EXPECT_FLOAT_EQ(health.Health, 100.0f);
  // Coming back follows the same order as dying: first the new health, then the resurrection.
  EXPECT_EQ(listener.events, (std::vector<std::string>{"health 0", "dead", "health 100", "resurrect"}));
}

TEST_F(CharacterHealthTest, ListenersOnOtherObjectsAreNotTold) {
  auto& other = world.CreateGameObject("other").AddComponent<RecordingListener>();
  health.Deal(100.0f);
  EXPECT_TRUE(other.events.empty());
}

TEST_F(CharacterHealthTest, ListenerDestroyedByAnEarlierListenerIsSkipped) {
  Holdout::World w;
  auto& g = w.CreateGameObject("p");
  auto& h = g.AddComponent<CharacterHealth>();
  // Added before the victim so that it is told first. Calling the victim after that would reach a
  // destroyed component, so the walk has to notice that it is gone.
  auto& destroyer = g.AddComponent<DestroyingListener>();
  auto& victim = g.AddComponent<DestroyingListener>();
  destroyer.victim = &victim;
  h.Deal(100.0f);
  EXPECT_EQ(destroyer.deaths, 1);
  EXPECT_EQ(g.GetComponents<DestroyingListener>().size(), 1u);
}

TEST_F(CharacterHealthTest, FieldsAndDealAreReachableByName) {
  const Holdout::ClassInfo* info = Holdout::ClassRegistry::Global().Find("CharacterHealth");
  ASSERT_NE(info, nullptr);
  for (const char* f : {"Health", "MaxHealth", "DamageMultiplier", "IsTakingDamage"})
    EXPECT_NE(info->FindField(f), nullptr) << f;
  const Holdout::MethodInfo* deal = info->FindMethod("Deal");
  ASSERT_NE(deal, nullptr);
  // The call by name takes a plain number and returns an error text, empty on success; 100 - 25
  // leaves 75.
  EXPECT_EQ(deal->invoke(health, 25.0), "");
  EXPECT_FLOAT_EQ(health.Health, 75.0f);
}

}  // namespace
}  // namespace Flintmarch
