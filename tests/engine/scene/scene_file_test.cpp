/*
 * Checks the path from JSON text to live objects: reading the text, turning a document into a
 * SceneFile, and building that into a World. The Guard component and its Waypoint record supply
 * fields of many kinds, and GoodObjects supplies a valid document that the failure cases spoil one
 * spot at a time. Failures come back through an error string that names the file and the place in
 * it, and a refused scene must leave the world empty. Later tests cover prefabs and keeping paths
 * within the data folder, for which they write temporary files and switch the data root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/animation_system.h"
#include "engine/app/log.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"

namespace Holdout {
namespace {

enum class Mood { Calm, Angry };
// The parameter only selects the overload. A name's position is the enumerator's value, so
// \"Angry\" is 1 and a document giving 2 names nothing. Keep the list in step with the
// enumeration.
const std::vector<std::string>& EnumNames(Mood) {
  static const std::vector<std::string> names = {"Calm", "Angry"};
  return names;
}

struct Waypoint {
  std::string label;
  Vector3 at;
  // Pairs each JSON key with the member it fills, which lets a Waypoint be read both inline in
  // route and from a file of its own through home.
  static void DescribeFields(RecordBuilder<Waypoint>& b) {
    b.Field("label", &Waypoint::label);
    b.Field("at", &Waypoint::at);
  }
};

class Guard : public Behaviour {
  HOLDOUT_CLASS(Guard, Behaviour)
 public:
  float speed = 1.0f;
  int ammo = 0;
  bool alert = false;
  Mood mood = Mood::Calm;
  Quaternion facing;
  Ref<GameObject> buddy;
  Ref<Transform> post;
  Ref<Guard> leader;
  std::vector<Waypoint> route;
  // Set in a document by the path of a JSON file, unlike route, whose records are written inline.
  std::shared_ptr<Waypoint> home;
  // Not registered as a field below, so it shows whether Awake ran and not what a document said.
  bool awoke = false;
  void Awake() override { awoke = true; }
};
// The registered name is what documents give as the component's type, and these keys are the ones
// its fields object may use; a key outside them, such as \"sped\", is refused.
HOLDOUT_REGISTER_CLASS(Guard, "SceneFileGuard", [](auto& c) {
  c.Field("speed", &Guard::speed);
  c.Field("ammo", &Guard::ammo);
  c.Field("alert", &Guard::alert);
  c.Field("mood", &Guard::mood);
  c.Field("facing", &Guard::facing);
  c.Field("buddy", &Guard::buddy);
  c.Field("post", &Guard::post);
  c.Field("leader", &Guard::leader);
  c.Field("route", &Guard::route);
  c.Field("home", &Guard::home);
})

nlohmann::json Scene(nlohmann::json objects) {
  // A braced list of pairs that each start with a string becomes a JSON object, so this is an
  // object with three keys and not an array.
  return {{"format", "holdout.scene/1"}, {"name", "Test"}, {"objects", std::move(objects)}};
}

// Alpha refers to Bravo, which comes later in the list, so a reference has to work before its
// target has been read. The two route points use both spellings of a vector, the array and the
// object with x, y and z. Tests index into this document by position, so a new object or component
// belongs at the end.
nlohmann::json GoodObjects() {
  return nlohmann::json::parse(R"([
    {"id": "a", "name": "Alpha", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "SceneFileGuard", "fields": {
        "speed": 2.5, "ammo": 30, "alert": true, "mood": "Angry", "facing": [0, 45, 0],
        "buddy": {"ref": "b"}, "post": {"ref": "b"}, "leader": {"ref": "b", "component": "SceneFileGuard"},
        "route": [{"label": "gate", "at": [1, 0, 1]}, {"label": "yard", "at": {"x": 2, "y": 0, "z": 5}}]}}],
     "children": [{"id": "c", "name": "Gun", "position": [0, 1, 0], "active": false}]},
    {"id": "b", "name": "Bravo", "components": [{"type": "SceneFileGuard", "enabled": false}]}
  ])");
}

TEST(SceneFile, BuildsObjectsComponentsFieldsAndReferences) {
  World world;
  std::string error;
  auto file = SceneFile::FromJson(Scene(GoodObjects()), "test.scene.json", error);
  ASSERT_TRUE(file) << error;
  std::vector<GameObject*> roots;
  ASSERT_TRUE(file->Build(world, error, &roots)) << error;
  ASSERT_EQ(roots.size(), 2u);
  // The test activates each root itself before it expects awoke; an object from InstantiatePrefab
  // is expected to be awake without this call.
  for (GameObject* r : roots) world.Activate(*r);

  GameObject& a = *roots[0];
  GameObject& b = *roots[1];
  EXPECT_EQ(a.name(), "Alpha");
  EXPECT_EQ(a.tag(), "Player");
  EXPECT_EQ(a.layer(), 8);
  EXPECT_EQ(a.transform().position(), Vector3(1, 2, 3));
  auto* g = a.GetComponent<Guard>();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->awoke);
  EXPECT_FLOAT_EQ(g->speed, 2.5f);
  EXPECT_EQ(g->ammo, 30);
  EXPECT_TRUE(g->alert);
  EXPECT_EQ(g->mood, Mood::Angry);
  // The document gives degrees about each axis while the field is a quaternion, so the angle is
  // converted back and compared with a tolerance.
  EXPECT_NEAR(g->facing.eulerAngles().y, 45.0f, 1e-3);
  EXPECT_EQ(g->buddy.Get(), &b);
  EXPECT_EQ(g->post.Get(), &b.transform());
  EXPECT_EQ(g->leader.Get(), b.GetComponent<Guard>());
  ASSERT_EQ(g->route.size(), 2u);
  EXPECT_EQ(g->route[1].label, "yard");
  EXPECT_EQ(g->route[1].at, Vector3(2, 0, 5));
  EXPECT_FALSE(b.GetComponent<Guard>()->enabled());
  GameObject& gun = a.transform().GetChild(0)->gameObject();
  EXPECT_FALSE(gun.activeSelf());
  // World height is Alpha's 2 plus the child's own 1. Alpha's 90 degree turn is about y, so it
  // leaves the height alone.
  EXPECT_NEAR(gun.transform().position().y, 3.0f, 1e-5);
}

TEST(SceneFile, RejectsBadDocumentsWithFileAndPathAndBuildsNothing) {
  struct Case {
    const char* what;
    nlohmann::json doc;
    const char* message;
  };
  // Starts from a new copy of the good objects on each call and sets or adds one field of the
  // first Guard, so a case carries that one fault and cannot affect the next.
  auto withField = [](const char* key, nlohmann::json value) {
    auto objs = GoodObjects();
    objs[0]["components"][0]["fields"][key] = std::move(value);
    return Scene(objs);
  };
  auto objs = GoodObjects();
  // This also leaves the references to \"b\" without a target, yet the case expects the duplicate
  // id to be the error reported.
  objs[1]["id"] = "a";
  // The range cases use values that are valid JSON but do not fit the field: 1e39 is above the
  // largest float, about 3.4e38, 2^40 does not fit a 32-bit int, and UINT64_MAX would turn into -1
  // if it were simply narrowed. For mood, 2 is one past the last enumerator and -1 is below the
  // first.
  const Case cases[] = {
      {"wrong format", {{"format", "holdout.scene/9"}, {"name", "x"}, {"objects", nlohmann::json::array()}},
       "t.json: $.format: expected \"holdout.scene/1\""},
      {"unknown type", Scene(nlohmann::json::parse(R"([{"components": [{"type": "NoSuchThing"}]}])")),
       "t.json: $.objects[0].components[0].type: unknown component type \"NoSuchThing\""},
      {"unknown field", withField("sped", 3), "t.json: $.objects[0].components[0].fields.sped: unknown field of SceneFileGuard"},
      {"wrong type", withField("ammo", "lots"), "t.json: $.objects[0].components[0].fields.ammo: expected an integer"},
      {"dangling ref", withField("buddy", {{"ref", "zzz"}}),
       "t.json: $.objects[0].components[0].fields.buddy: no object with id \"zzz\""},
      {"bad enum", withField("mood", "Sleepy"),
       "t.json: $.objects[0].components[0].fields.mood: expected one of the enumeration's names"},
      {"float beyond a float", withField("speed", 1e39),
       "t.json: $.objects[0].components[0].fields.speed: expected a number within the field's range"},
      {"int beyond an int", withField("ammo", std::int64_t{1} << 40),
       "t.json: $.objects[0].components[0].fields.ammo: expected an integer within the field's range"},
      {"huge unsigned int", withField("ammo", UINT64_MAX),
       "t.json: $.objects[0].components[0].fields.ammo: expected an integer within the field's range"},
      {"enum value naming nothing", withField("mood", 2),
       "t.json: $.objects[0].components[0].fields.mood: expected one of the enumeration's values"},
      {"negative enum value", withField("mood", -1),
       "t.json: $.objects[0].components[0].fields.mood: expected one of the enumeration's values"},
      {"nan vector", withField("route", nlohmann::json::parse(R"([{"label": "x", "at": [1, "a", 0]}])")),
       "t.json: $.objects[0].components[0].fields.route[0].at: expected [x, y, z] of finite numbers"},
      {"duplicate id", Scene(objs), "t.json: $.objects[1].id: duplicate id \"a\""},
      {"layer out of range", Scene(nlohmann::json::parse(R"([{"layer": 40}])")),
       "t.json: $.objects[0].layer: expected an integer from 0 to 31"},
      {"transform as component", Scene(nlohmann::json::parse(R"([{"components": [{"type": "Transform"}]}])")),
       "t.json: $.objects[0].components[0].type: every object has its Transform; set position, rotation and scale instead"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    std::string error;
    auto file = SceneFile::FromJson(c.doc, "t.json", error);
    // A fault may be found while reading the document or only while building, so Build runs when
    // reading succeeded. Both write to the same string, and the case does not care which of them
    // refused.
    if (file) {
      EXPECT_FALSE(file->Build(world, error));
    }
    // The whole message is compared, so a change of wording or of the path format has to be made
    // here too.
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(world.ObjectCount(), 0u) << "nothing half-built";
  }
}

// Every document a loader reads is refused at the first fault, with the
// line and column where it is.
TEST(SceneFile, JsonSyntaxErrorsNameTheirLineAndColumn) {
  // Columns count from 1. A number out of range is reported at its first character: in {\"n\":
  // 18446744073709551616} the digits begin at column 7. A broken literal is reported where it
  // stops matching: in the third line of the second case, tru fills columns 8 to 10, so the error
  // is at column 11, the line break.
  const struct {
    const char* name;
    std::string text;
    const char* where;  // "line L, column C"
    const char* what;
  } cases[] = {
      {"cut short", "{\"a\": ", "line 1, column 7", "unexpected end of input"},
      {"bad literal on line 3", "{\n  \"a\": 1,\n  \"b\": tru\n}", "line 3, column 11", "invalid literal"},
      {"missing comma", "[1\n 2]", "line 2, column 2", "expected ']'"},
      {"float beyond a double", "{\"x\": [0,\n 1e400]}", "line 2, column 2", "number out of range"},
      {"integer beyond 64 bits", "{\"n\": 18446744073709551616}", "line 1, column 7", "number out of range"},
      {"trailing text", "{} x", "line 1, column 4", "expected end of input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ParseJsonText(c.text, "doc.json", error));
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix. The
    // reason that follows is looked up separately, so text around it may vary.
    EXPECT_EQ(error.rfind(std::string("doc.json: not valid JSON at ") + c.where + " (", 0), 0u) << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
  }
  // Numbers at the edge of their range still load.
  std::string error;
  const auto doc = ParseJsonText(R"([1.7e308, -9223372036854775808, 18446744073709551615])", "edge.json", error);
  ASSERT_TRUE(doc) << error;
  // Each integer is read back in the type that holds it: the lowest value needs a signed 64-bit
  // type, the highest an unsigned one. Passing through a double would lose the last digits of the
  // unsigned one.
  EXPECT_EQ((*doc)[1].get<std::int64_t>(), INT64_MIN);
  EXPECT_EQ((*doc)[2].get<std::uint64_t>(), UINT64_MAX);
}

TEST(SceneFile, JsonReaderCapsSizeAndDepth) {
  std::string error;
  // The brackets are balanced, so depth is the only ground for refusal: 200 levels against a limit
  // of 64.
  std::string deep(200, '[');
  deep += std::string(200, ']');
  EXPECT_FALSE(ParseJsonText(deep, "deep.json", error));
  EXPECT_EQ(error, "deep.json: nested deeper than 64 levels");

  const auto dir = std::filesystem::temp_directory_path() / "holdout_scene_file_test";
  std::filesystem::create_directories(dir);
  const auto big = (dir / "big.json").string();
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read. It is valid JSON of 102 bytes, which leaves the 50 byte limit as the only reason to
  // refuse it.
  std::ofstream(big) << "[" << std::string(100, ' ') << "]";
  EXPECT_FALSE(ReadJsonFile(big, error, 50));
  EXPECT_EQ(error, big + ": larger than 50 bytes");
  EXPECT_FALSE(ReadJsonFile((dir / "missing.json").string(), error));
  std::filesystem::remove_all(dir);
}

TEST(SceneFile, PrefabInstancesGetTheirOwnIdsAndOverrides) {
  const auto dir = std::filesystem::temp_directory_path() / "holdout_prefab_test";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "guard.prefab.json") << R"({"format": "holdout.prefab/1", "root":
    {"id": "self", "name": "Guard", "components": [{"type": "SceneFileGuard", "fields": {"buddy": {"ref": "self"}}}],
     "children": [{"name": "Hat"}]}})";
  // The data root is not tied to a World, so it would outlast this test; the old value is kept and
  // put back after the last check.
  const std::string oldRoot = DataRoot();
  SetDataRoot(dir.string());
  World world;
  std::string error;
  // The prefab is used twice, so its inner id \"self\" occurs in two instances without counting as
  // a duplicate. Keys beside \"prefab\" override the instance's root: position for the first, name
  // and active for the second.
  auto file = SceneFile::FromJson(Scene(nlohmann::json::parse(R"([
      {"prefab": "guard.prefab.json", "id": "g1", "position": [5, 0, 0]},
      {"prefab": "guard.prefab.json", "id": "g2", "name": "Other", "active": false},
      {"name": "Boss", "components": [{"type": "SceneFileGuard", "fields": {"buddy": {"ref": "g2"}}}]}
    ])")), "s.json", error);
  ASSERT_TRUE(file) << error;
  std::vector<GameObject*> roots;
  ASSERT_TRUE(file->Build(world, error, &roots)) << error;
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[0]->name(), "Guard");
  EXPECT_EQ(roots[0]->transform().position(), Vector3(5, 0, 0));
  EXPECT_EQ(roots[0]->GetComponent<Guard>()->buddy.Get(), roots[0]) << "a prefab's ids refer into the same instance";
  EXPECT_EQ(roots[1]->name(), "Other");
  EXPECT_FALSE(roots[1]->activeSelf());
  // The id given to the instance in the scene names its root, so objects outside the prefab can
  // refer to it.
  EXPECT_EQ(roots[2]->GetComponent<Guard>()->buddy.Get(), roots[1]);
  EXPECT_EQ(roots[1]->transform().childCount(), 1);

  GameObject* direct = InstantiatePrefab(world, "guard.prefab.json", error);
  ASSERT_NE(direct, nullptr) << error;
  EXPECT_TRUE(direct->GetComponent<Guard>()->awoke);
  EXPECT_EQ(InstantiatePrefab(world, "nope.prefab.json", error), nullptr);
  SetDataRoot(oldRoot);
  std::filesystem::remove_all(dir);
}

// A data folder with a prefab and an asset inside, the same files outside it,
// and symbolic links from inside to both.
class DataFolderPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an interrupted run may have left, because create_symlink fails when the link
    // already exists.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(data / "sub");
    for (const auto& dir : {data, base}) {
      std::ofstream(dir / "guard.prefab.json") << R"({"format": "holdout.prefab/1", "root": {"name": "Guard"}})";
      std::ofstream(dir / "home.json") << R"({"label": "home", "at": [0, 0, 0]})";
    }
    std::filesystem::create_symlink(base / "guard.prefab.json", data / "out.prefab.json");
    std::filesystem::create_symlink(base / "home.json", data / "out.json");
    // A link that stays inside, to show that links are not refused as such; what counts is where
    // they lead.
    std::filesystem::create_symlink(data / "guard.prefab.json", data / "sub" / "in.prefab.json");
    savedRoot = DataRoot();
    SetDataRoot(data.string());
  }
  void TearDown() override {
    SetDataRoot(savedRoot);
    std::filesystem::remove_all(base);
  }
  // Returns an empty string on success and the error otherwise. Successful calls add to the
  // fixture's one world.
  std::string Build(const nlohmann::json& objects) {
    std::string error;
    auto file = SceneFile::FromJson(Scene(objects), "paths.scene.json", error);
    if (file && file->Build(world, error)) return "";
    return error;
  }
  // The test's name is part of the folder, so tests of this fixture running at the same time do
  // not delete each other's files. It must be declared before data, which is built from it.
  const std::filesystem::path base = std::filesystem::temp_directory_path() /
                                     ("holdout_data_paths_" +
                                      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  const std::filesystem::path data = base / "data";
  std::string savedRoot;
  World world;
};

TEST_F(DataFolderPaths, PrefabAndAssetPathsThatLeaveTheDataFolderAreRefused) {
  struct Case {
    std::string path;
    bool inside;
  };
  // A path is judged by where it ends up, not by how it is written. \"sub/../guard.prefab.json\"
  // comes back to the data folder and passes, while a second \"..\" ends one level above and
  // fails. A full path passes if it points inside. \"out.prefab.json\" looks local but is a link
  // to a file outside.
  const std::vector<Case> prefabs = {
      {"guard.prefab.json", true},
      {"sub/../guard.prefab.json", true},
      {"sub/in.prefab.json", true},
      {(data / "guard.prefab.json").string(), true},
      {"../guard.prefab.json", false},
      {"../../../etc/passwd", false},
      {"sub/../../guard.prefab.json", false},
      {(base / "guard.prefab.json").string(), false},
      {"/etc/passwd", false},
      {"out.prefab.json", false},
  };
  for (const Case& c : prefabs) {
    const std::string error = Build(nlohmann::json::array({{{"prefab", c.path}}}));
    if (c.inside) {
      EXPECT_EQ(error, "") << c.path;
    } else {
      // The path appears twice because the scene's message, which says where the prefab was asked
      // for, wraps the loader's own.
      EXPECT_NE(error.find("$.objects[0].prefab: prefab \"" + c.path + "\": " + c.path + ": leaves the data folder"),
                std::string::npos)
          << c.path << " -> " << error;
    }
  }
  // The path is pasted into JSON text without escaping, so it must not contain quotes or
  // backslashes.
  const auto assetError = [&](const std::string& path) {
    return Build(nlohmann::json::parse(R"([{"components": [{"type": "SceneFileGuard", "fields": {"home": ")" + path +
                                       R"("}}]}])"));
  };
  EXPECT_EQ(assetError("home.json"), "");
  for (const std::string path : {"../home.json", "out.json"})
    EXPECT_NE(assetError(path).find(path + ": leaves the data folder"), std::string::npos) << path;
}

TEST_F(DataFolderPaths, AnimatorControllerOutsideTheDataFolderIsNotLoaded) {
  const std::filesystem::path shipped = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "data/anim/example.anim.json";
  // The same valid controller lies inside and outside, so a refusal cannot be due to a missing or
  // broken file.
  std::filesystem::copy_file(shipped, data / "example.anim.json");
  std::filesystem::copy_file(shipped, base / "example.anim.json");
  std::filesystem::create_symlink(base / "example.anim.json", data / "out.anim.json");
  LogCapture log;
  auto& animation = world.System<AnimationSystem>();
  EXPECT_NE(animation.Controller("example.anim.json"), nullptr);
  EXPECT_EQ(animation.Controller("out.anim.json"), nullptr);
  EXPECT_EQ(animation.Controller("../example.anim.json"), nullptr);
  // The message shows the root with its links resolved. Where the temporary folder is itself
  // reached through a link, the plain path would not match.
  const std::string root = std::filesystem::weakly_canonical(data).string();
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Animator controller not loaded: out.anim.json: leaves the data folder " + root));
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Animator controller not loaded: ../example.anim.json: leaves the data folder " + root));
}

}  // namespace
}  // namespace Holdout
