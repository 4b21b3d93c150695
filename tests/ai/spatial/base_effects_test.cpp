/*
 * Places copies of a template object through an effects component and watches them move between
 * two lists of a pool. A placement takes a waiting copy from Old, or creates one when none can be
 * used, and lists it in Active. World steps age the shown copies, and at 3 s a copy is deactivated
 * and goes back to Old. The tests read both lists directly and count world objects to tell reuse
 * from creation. Delayed placements sit in a separate pending count until their time comes.
 */
#include "ai/spatial/base_effects.h"

#include <gtest/gtest.h>

#include "engine/scene/world.h"

namespace Flintmarch::AI {
namespace {

using Holdout::GameObject;
using Holdout::Quaternion;
using Holdout::Vector3;
using Holdout::World;

// A frame time exact in binary, so twelve frames age a copy by exactly 3 s.
constexpr float kFrame = 0.25f;

// The world must stay the first member: spark and effects are references to things it creates, and
// members are initialised in declaration order.
struct EffectsTest : testing::Test {
  World world;
  GameObject& spark = world.CreateGameObject("Spark");
  BaseEffects& effects = world.CreateGameObject("Gun").AddComponent<BaseEffects>();

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Reaches the pool of spark alone; a test with a second template has to call getStorage for it.
  BaseEffects::InstanceStorage& pool() { return effects.getStorage(&spark); }
};

TEST_F(EffectsTest, CopiesShowForThreeSecondsThenTheLastRetiredIsReusedFirst) {
  Frames(1);  // the component has started
  effects.Instantiate(&spark, {1, 0, 0});
  effects.Instantiate(&spark, {2, 0, 0});
  ASSERT_EQ(pool().Active.size(), 2u) << "two placements within 3 s show two copies";
  GameObject* first = pool().Active[0].Object.Get();
  GameObject* second = pool().Active[1].Object.Get();
  EXPECT_NE(first, second);
  EXPECT_NE(first, &spark);
  EXPECT_EQ(first->transform().position(), Vector3(1, 0, 0));

  // Eleven frames of 0.25 s give 2.75 s; the twelfth reaches exactly 3 s and retires the copies,
  // so the limit itself counts as expired.
  Frames(11);
  EXPECT_EQ(pool().Active.size(), 2u) << "2.75 s old: still shown";
  EXPECT_TRUE(first->activeSelf());
  Frames(1);
  EXPECT_TRUE(pool().Active.empty()) << "3 s old: retired";
  ASSERT_EQ(pool().Old.size(), 2u);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_FALSE(second->activeSelf());

  // The scan runs from the back, so the first copy is retired last and is
  // the one taken again.
  const std::size_t objects = world.ObjectCount();
  effects.Instantiate(&spark, {5, 0, 5});
  EXPECT_EQ(world.ObjectCount(), objects) << "nothing new is created while a copy waits";
  ASSERT_EQ(pool().Active.size(), 1u);
  EXPECT_EQ(pool().Active[0].Object.Get(), first);
  // The age has to restart at zero, or the reused copy, already 3 s old, would be retired at the
  // next ageing.
  EXPECT_EQ(pool().Active[0].Age, 0.0f);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(first->transform().position(), Vector3(5, 0, 5));
  EXPECT_EQ(pool().Old.size(), 1u);
}

TEST_F(EffectsTest, DestroyedCopiesAreDroppedAndNeverReused) {
  Frames(1);
  effects.Instantiate(&spark, {0, 0, 0});
  effects.Instantiate(&spark, {0, 0, 0});
  // The survivor is remembered by pointer because its index changes from 1 to 0 once the destroyed
  // copy is dropped.
  GameObject* survivor = pool().Active[1].Object.Get();
  world.Destroy(pool().Active[0].Object.Get());
  Frames(1);
  ASSERT_EQ(pool().Active.size(), 1u) << "dropped at the next ageing";
  EXPECT_EQ(pool().Active[0].Object.Get(), survivor);

  Frames(12);
  ASSERT_EQ(pool().Old.size(), 1u) << "only the surviving copy waits for reuse";
  const std::size_t objects = world.ObjectCount();
  effects.Instantiate(&spark, {3, 0, 0});
  effects.Instantiate(&spark, {3, 0, 0});
  ASSERT_EQ(pool().Active.size(), 2u);
  EXPECT_EQ(pool().Active[0].Object.Get(), survivor);
  // The first placement empties Old by taking the survivor, so the second finds nothing waiting
  // and adds one object.
  EXPECT_EQ(world.ObjectCount(), objects + 1) << "the second placement needs a new copy";
  EXPECT_TRUE(pool().Active[1].Object->IsAlive());
}

TEST_F(EffectsTest, ReuseSkipsACopyDestroyedSinceItRetired) {
  Frames(1);
  effects.Instantiate(&spark, {0, 0, 0});
  Frames(12);
  ASSERT_EQ(pool().Old.size(), 1u);
  world.Destroy(pool().Old[0].Object.Get());  // requested now, gone at the end of the frame
  effects.Instantiate(&spark, {1, 0, 0});
  ASSERT_EQ(pool().Active.size(), 1u);
  EXPECT_TRUE(pool().Active[0].Object->IsAlive()) << "a new copy, not the dying one";
  // The dying entry is removed from Old as it is passed over, so no later placement meets it
  // again.
  EXPECT_TRUE(pool().Old.empty());
}

TEST_F(EffectsTest, PoolsAgeOnceAFrameHoweverManyEffectComponents) {
  auto& footsteps = world.CreateGameObject("Feet").AddComponent<BaseEffects>();
  // Present just to make a third component in the world; nothing is placed through it.
  auto& hits = world.CreateGameObject("Hits").AddComponent<BaseEffects>();
  Frames(1);
  footsteps.Instantiate(&spark, {0, 0, 0});
  Frames(4);
  // If each of the three components aged the pool, four frames would add 12 × 0.25 = 3 s and the
  // copy would already be gone.
  EXPECT_EQ(pool().Active[0].Age, 4 * kFrame) << "three components, one ageing per frame";
  Frames(7);
  EXPECT_EQ(pool().Active.size(), 1u);
  Frames(1);
  EXPECT_TRUE(pool().Active.empty());
  (void)hits;
}

TEST_F(EffectsTest, LocalPlacementAttachesToTheParent) {
  GameObject& hand = world.CreateGameObject("Hand");
  hand.transform().SetPosition({10, 0, 0});
  Frames(1);
  effects.InstantiateLocal(&spark, &hand, {0, 1, 0}, Quaternion::identity());
  GameObject* copy = pool().Active[0].Object.Get();
  EXPECT_EQ(copy->transform().parent(), &hand.transform());
  // The offset is read in the parent's space: (0, 1, 0) under a hand at (10, 0, 0) ends up at (10,
  // 1, 0) in the world.
  EXPECT_EQ(copy->transform().position(), Vector3(10, 1, 0));

  Frames(12);
  // Instantiate sets a world position, so the result is (0, 0, 4) even though the reused copy
  // still hangs under the hand at x 10.
  effects.Instantiate(&spark, {0, 0, 4});
  EXPECT_EQ(pool().Active[0].Object.Get(), copy);
  EXPECT_EQ(copy->transform().parent(), &hand.transform()) << "a reused copy keeps its parent";
  EXPECT_EQ(copy->transform().position(), Vector3(0, 0, 4));
}

TEST_F(EffectsTest, DelayedPlacementWaitsAndIsCancelledByDisabling) {
  Frames(1);
  effects.InstantiateIn(0.5f, &spark, {0, 0, 2});
  EXPECT_EQ(effects.PendingCount(), 1u);
  Frames(1);
  EXPECT_TRUE(pool().Active.empty());
  // Two frames of 0.25 s make up the 0.5 s delay, so the copy appears in the second. The pending
  // count is checked one frame later.
  Frames(1);
  ASSERT_EQ(pool().Active.size(), 1u) << "placed after 0.5 s";
  EXPECT_EQ(pool().Active[0].Object->transform().position(), Vector3(0, 0, 2));
  Frames(1);
  EXPECT_EQ(effects.PendingCount(), 0u) << "a finished placement leaves the pending list";

  GameObject& hand = world.CreateGameObject("Hand");
  effects.InstantiateLocallyIn(0.5f, &spark, &hand, {0, 1, 0}, Quaternion::identity());
  effects.SetEnabled(false);
  // Disabling cancels at once: the count drops with no world step in between.
  EXPECT_EQ(effects.PendingCount(), 0u);
  effects.SetEnabled(true);
  // One second is twice the delay, enough for a surviving placement to show. The earlier copy is
  // at most 1.5 s old by then, so it is the one still counted in Active.
  Frames(4);
  EXPECT_EQ(pool().Active.size(), 1u) << "the cancelled placement never shows";
  EXPECT_EQ(hand.transform().childCount(), 0);
}

TEST_F(EffectsTest, PlacingNothingDoesNothing) {
  Frames(1);
  const std::size_t objects = world.ObjectCount();
  effects.Instantiate(nullptr, {0, 0, 0});
  effects.InstantiateIn(0.5f, nullptr, {0, 0, 0});
  EXPECT_EQ(effects.PendingCount(), 0u) << "ends at once";
  Frames(4);
  EXPECT_EQ(world.ObjectCount(), objects);
  EXPECT_EQ(world.System<EffectPools>().PoolCount(), 0u);
}

TEST_F(EffectsTest, DisableRetiresEveryShownCopyOfOneTemplate) {
  GameObject& smoke = world.CreateGameObject("Smoke");
  Frames(1);
  effects.Disable(&spark);
  // The pool count is checked before anything is placed, so it shows that Disable does not create
  // a pool for an unknown template.
  EXPECT_EQ(world.System<EffectPools>().PoolCount(), 0u) << "a template never placed gets no pool";

  effects.Instantiate(&spark, {0, 0, 0});
  effects.Instantiate(&spark, {0, 0, 0});
  effects.Instantiate(&smoke, {0, 0, 0});
  effects.Disable(&spark);
  EXPECT_TRUE(pool().Active.empty());
  ASSERT_EQ(pool().Old.size(), 2u);
  EXPECT_FALSE(pool().Old[0].Object->activeSelf());
  EXPECT_EQ(effects.getStorage(&smoke).Active.size(), 1u) << "other templates are untouched";
}

TEST(EffectPoolsTest, EachWorldHasItsOwnPools) {
  World a, b;
  GameObject& sparkA = a.CreateGameObject("Spark");
  auto& effectsA = a.CreateGameObject("Gun").AddComponent<BaseEffects>();
  auto& effectsB = b.CreateGameObject("Gun").AddComponent<BaseEffects>();
  // No step has run in either world, so placing also works before the first frame. The pool
  // appears in the world of the component used.
  effectsA.Instantiate(&sparkA, {0, 0, 0});
  EXPECT_EQ(a.System<EffectPools>().PoolCount(), 1u);
  EXPECT_EQ(b.System<EffectPools>().PoolCount(), 0u);
  (void)effectsB;
}

}  // namespace
}  // namespace Flintmarch::AI
