// The body's own field kinds in scene documents: weapons and brains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "body_test_support.h"
#include "toolkit/ai_controller.h"

namespace Flintmarch::BodyTest {
namespace {

class BodyDocuments : public BodyWorld {
 protected:
  // Builds a one-object scene whose components are `components`; the error, if any.
  std::string Build(const nlohmann::json& components) {
    // The child with id "gun" is there for weapon fields to refer to; a test supplies just the
    // components of its parent.
    const nlohmann::json doc = {
        {"format", "holdout.scene/1"},
        {"name", "Doc"},
        {"objects",
         nlohmann::json::array({{{"id", "body"},
                                 {"name", "Body"},
                                 {"components", components},
                                 {"children", nlohmann::json::array({{{"id", "gun"}, {"name", "Gun"}}})}}})}};
    std::string error;
    auto scene = Holdout::SceneFile::FromJson(doc, "doc.scene.json", error);
    if (!scene) return error;
    // Emptied first, so that after a successful build `roots[0]` is the body of this document and
    // not of an earlier one.
    roots.clear();
    if (!scene->Build(world, error, &roots)) return error;
    return {};
  }
  std::vector<Holdout::GameObject*> roots;
};

TEST_F(BodyDocuments, RejectsBadWeaponsAndBrainsWithAReasonAndBuildsNothing) {
  struct Case {
    const char* name;
    nlohmann::json component;
    const char* mentions;
  };
  // Each row breaks one thing: a misspelt key, a number in place of a weapon or a path, or a file
  // that does not exist. `mentions` is the part of the message that leads a document's writer to
  // the mistake.
  const Case cases[] = {
      {"misspelt hand", {{"type", "CharacterInventory"}, {"fields", {{"Weapons", {{{"RigthItem", {{"ref", "gun"}}}}}}}}},
       "RigthItem"},
      {"weapon not an object", {{"type", "CharacterInventory"}, {"fields", {{"Weapons", {5}}}}}, "Weapons[0]"},
      {"missing brain file", {{"type", "AIController"}, {"fields", {{"Brain", "brains/none.brain.json"}}}},
       "none.brain.json"},
      {"brain not a path", {{"type", "AIController"}, {"fields", {{"Brain", 3}}}}, "Brain"},
  };
  for (const Case& c : cases) {
    // Counted anew for each row because the rows share one world. An equal count afterwards shows
    // that a failed build leaves neither the body nor its gun behind.
    const std::size_t before = world.ObjectCount();
    const std::string error = Build(nlohmann::json::array({c.component}));
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(world.ObjectCount(), before) << c.name;
  }
}

TEST_F(BodyDocuments, ReadsWeaponsAndSharesABrainBetweenCopies) {
  ASSERT_EQ(Build(nlohmann::json::array(
                {{{"type", "CharacterInventory"}, {"fields", {{"Weapons", {{{"RightItem", {{"ref", "gun"}}}}}}}}},
                 {{"type", "AIController"}, {"fields", {{"Brain", "brains/sentry.brain.json"}}}}})),
            "");
  ASSERT_EQ(roots.size(), 1u);
  Holdout::GameObject* body = roots[0];
  world.Activate(*body);
  const auto* inventory = body->GetComponent<CharacterInventory>();
  ASSERT_EQ(inventory->Weapons.size(), 1u);
  // The document refers to the gun by its id, "gun", while `Find` looks it up by its name, "Gun".
  EXPECT_EQ(inventory->Weapons[0].RightItem(), world.Find("Gun"));
  EXPECT_EQ(inventory->Weapons[0].LeftItem(), nullptr);

  // References inside the copied tree must follow the copy: its weapon points at the gun under the
  // copy, or two bodies would handle one gun.
  Holdout::GameObject& copy = world.Instantiate(*body);
  const auto* copied = copy.GetComponent<CharacterInventory>();
  ASSERT_EQ(copied->Weapons.size(), 1u);
  EXPECT_NE(copied->Weapons[0].RightItem(), world.Find("Gun")) << "the copy holds its own gun";
  EXPECT_EQ(copied->Weapons[0].RightItem()->transform().parent(), &copy.transform());
  // Addresses are compared, not contents, so an equal brain loaded a second time would fail here.
  // The copy's running state must use the same object too.
  const auto* brain = body->GetComponent<AIController>()->Brain.get();
  ASSERT_TRUE(brain);
  EXPECT_EQ(copy.GetComponent<AIController>()->Brain.get(), brain);
  EXPECT_EQ(copy.GetComponent<AIController>()->State()->Brain(), brain);
}

}  // namespace
}  // namespace Flintmarch::BodyTest
