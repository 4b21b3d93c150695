/*
 * Checks how a world clones an object tree and how transforms keep cached world placements
 * current. The cloning tests build a source, instantiate it and then inspect fields, references,
 * activation and placement on the copy. References to something within the cloned tree must point
 * at its counterpart in the copy, while references to outside objects stay as they were. The
 * transform test moves one three-level chain step by step, each step building on the last.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/world.h"

namespace Holdout {
namespace {

// Holds one field of each kind the copy must handle: plain values, an object reference, a
// component reference and a list of references. The defaults differ from the values set in the
// test, so a field that was not copied shows up.
class Linker : public Behaviour {
  HOLDOUT_CLASS(Linker, Behaviour)
 public:
  int hits = 3;
  std::string label = "x";
  Ref<GameObject> target;
  Ref<Linker> peer;
  std::vector<Ref<Transform>> points;
  // Left out of the registered fields below, so it counts the wake-ups of this instance alone. The
  // source has already woken when it is cloned, so a copied counter would read 2 in the copy
  // instead of 1.
  int awakeCount = 0;
  void Awake() override { ++awakeCount; }
};
HOLDOUT_REGISTER_CLASS(Linker, "InstantiateLinker", [](auto& c) {
  c.Field("hits", &Linker::hits);
  c.Field("label", &Linker::label);
  c.Field("target", &Linker::target);
  c.Field("peer", &Linker::peer);
  c.Field("points", &Linker::points);
})

TEST(Instantiate, CopiesFieldsAndRemapsReferencesIntoTheCopy) {
  World world;
  GameObject& outside = world.CreateGameObject("outside");
  GameObject& root = world.CreateGameObject("root");
  GameObject& child = world.CreateGameObject("child");
  child.transform().SetParent(&root.transform());
  child.transform().SetLocalPosition({0, 1, 0});
  auto& a = root.AddComponent<Linker>();
  auto& b = child.AddComponent<Linker>();
  a.hits = 7;
  a.label = "alpha";
  a.target = &child;   // inside: remapped
  a.peer = &b;         // inside: remapped
  b.target = &outside; // outside: kept
  // Mixes an inside and an outside target, so remapping has to be decided per element and the
  // order kept.
  a.points = {&child.transform(), &outside.transform()};
  root.SetTag("Enemy");
  root.SetLayer(9);

  GameObject& copy = world.Instantiate(root, Vector3(5, 0, 0), Quaternion::identity());
  auto* ca = copy.GetComponent<Linker>();
  ASSERT_NE(ca, nullptr);
  GameObject* cchild = &copy.transform().GetChild(0)->gameObject();
  auto* cb = cchild->GetComponent<Linker>();
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(ca->hits, 7);
  EXPECT_EQ(ca->label, "alpha");
  EXPECT_EQ(ca->target.Get(), cchild);
  EXPECT_EQ(ca->peer.Get(), cb);
  EXPECT_EQ(cb->target.Get(), &outside);
  ASSERT_EQ(ca->points.size(), 2u);
  EXPECT_EQ(ca->points[0].Get(), &cchild->transform());
  EXPECT_EQ(ca->points[1].Get(), &outside.transform());
  EXPECT_EQ(copy.tag(), "Enemy");
  EXPECT_EQ(copy.layer(), 9);
  EXPECT_EQ(ca->awakeCount, 1);
  // The given position applies to the root of the copy; the child keeps its local (0, 1, 0) and so
  // ends at (5, 1, 0).
  const Vector3 p = cchild->transform().position();
  EXPECT_NEAR(p.x, 5, 1e-5);
  EXPECT_NEAR(p.y, 1, 1e-5);
}

TEST(Instantiate, CopyOfAnInactiveTemplateStaysDormantUntilActivated) {
  World world;
  GameObject& templ = world.CreateGameObject("templ");
  templ.AddComponent<Linker>();
  templ.SetActive(false);
  // The template woke while it was still active, yet its copy must begin with a life cycle of its
  // own and a count of 0.
  GameObject& copy = world.Instantiate(templ);
  EXPECT_FALSE(copy.activeSelf());
  auto* l = copy.GetComponent<Linker>();
  EXPECT_EQ(l->awakeCount, 0);
  copy.SetActive(true);
  EXPECT_EQ(l->awakeCount, 1);
}

TEST(Instantiate, UnderAParentKeepsLocalPlacementByDefault) {
  World world;
  GameObject& templ = world.CreateGameObject("templ");
  templ.transform().SetPosition({1, 2, 3});
  GameObject& parent = world.CreateGameObject("parent");
  parent.transform().SetPosition({10, 0, 0});
  GameObject& copy = world.Instantiate(templ, &parent.transform());
  EXPECT_EQ(copy.transform().parent(), &parent.transform());
  // The template's position is taken as local to the new parent: 10 + 1 = 11. Keeping the world
  // position would give 1.
  EXPECT_NEAR(copy.transform().position().x, 11, 1e-5);
}

}  // namespace
}  // namespace Holdout

namespace Holdout {
namespace {

// World placements are cached; every way a parent or the object itself can
// move must show in the next read, and in the move count.
TEST(TransformCache, WorldPlacementFollowsEveryMoveUpTheChain) {
  World world;
  Transform& root = world.CreateGameObject("root").transform();
  Transform& mid = world.CreateGameObject("mid").transform();
  Transform& leaf = world.CreateGameObject("leaf").transform();
  mid.SetParent(&root, false);
  leaf.SetParent(&mid, false);
  leaf.SetLocalPosition({0, 0, 1});
  EXPECT_EQ(leaf.position(), Vector3(0, 0, 1));

  struct Step {
    const char* name;
    std::function<void()> move;
    Vector3 expected;
  };
  // The order matters, since each result starts from the state before it. With leaf at local (0,
  // 0, 1), the yaw of 90 turns its offset to +x, giving 5 + 1 = 6; the scale doubles that offset,
  // giving 7; the second yaw points it to -z, giving (5, 0, -2). Passing false to SetParent keeps
  // the local position, so leaf alone reads (0, 0, 1), and under the scaled root (5, 0, 2).
  const Step steps[] = {
      {"root moves", [&] { root.SetPosition({5, 0, 0}); }, {5, 0, 1}},
      {"mid turns", [&] { mid.SetLocalRotation(Quaternion::Euler({0, 90, 0})); }, {6, 0, 0}},
      {"root scales", [&] { root.SetLocalScale({2, 2, 2}); }, {7, 0, 0}},
      {"mid rotates about itself", [&] { mid.Rotate({0, 90, 0}); }, {5, 0, -2}},
      {"leaf leaves the chain", [&] { leaf.SetParent(nullptr, false); }, {0, 0, 1}},
      {"leaf joins the root", [&] { leaf.SetParent(&root, false); }, {5, 0, 2}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    const std::uint32_t before = leaf.moves();
    s.move();
    // Checked before position() is read, so the count must reveal the move without a placement
    // read to refresh it. Just a change is required, not a particular increment.
    EXPECT_NE(leaf.moves(), before);
    const Vector3 p = leaf.position();
    EXPECT_NEAR(p.x, s.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, s.expected.y, 1e-4f);
    EXPECT_NEAR(p.z, s.expected.z, 1e-4f);
  }
  // Reading changes nothing; a sibling's move does not touch the leaf.
  const std::uint32_t settled = leaf.moves();
  (void)leaf.position();
  // Both mid and leaf hang directly from root by now, so this move lies outside the leaf's chain
  // of parents.
  mid.SetPosition({100, 0, 0});
  EXPECT_EQ(leaf.moves(), settled);
}

}  // namespace
}  // namespace Holdout
