/*
 * Turns JSON documents into game objects: text is parsed, copied into nlohmann values, checked for
 * the scene shape and handed to a builder. The builder first creates the whole hierarchy with its
 * components and ids, then loads component fields, so a reference may name an object that appears
 * later. A failed build destroys the roots it made and reports one message with file and JSON
 * path. Prefabs pass through the same builder as nested documents. The data root is a process-wide
 * setting that path resolution reads on each call.
 */
#include "engine/scene/scene_file.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/scene/world.h"
#include "engine/storage/json_document.h"
#include "engine/storage/read_file.h"

namespace Holdout {

namespace {

using nlohmann::json;

std::string& DataRootStorage() {
  static std::string root = "data";
  return root;
}

constexpr const char* kSceneFormat = "holdout.scene/1";
constexpr const char* kPrefabFormat = "holdout.prefab/1";
constexpr int kMaxPrefabNesting = 8;

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Builds the objects of one document (and the prefabs it names) into a world.
class DocumentBuilder final : public ReadContext {
 public:
  DocumentBuilder(World& world, std::string source) : world_(world), source_(std::move(source)) {}

  // On failure the caller's roots list is emptied as a whole, including entries it held before the
  // call. On success error is left untouched.
  bool BuildScene(const json& doc, std::string& error, std::vector<GameObject*>* roots) {
    const bool ok = BuildAll(doc, roots);
    if (!ok) {
      error = error_;
      for (const ObjectRef& r : created_)
        if (Object* o = r.Get()) world_.DestroyImmediate(o);
      if (roots) roots->clear();
    }
    return ok;
  }

  // Ids are looked up in scope_, so a reference reaches only ids declared in its own document; a
  // prefab cannot name an object of the scene that uses it. {"ref": "door", "component": "Hinge"}
  // finds the object door, then its Hinge; without component the handle names the object itself.
  ObjectRef ResolveRef(const json& value, std::string& error) override {
    if (!value.is_object() || !value.contains("ref") || !value["ref"].is_string()) {
      error = Where(path) + ": expected a reference {\"ref\": \"<object id>\"}";
      return {};
    }
    for (auto it = value.begin(); it != value.end(); ++it)
      if (it.key() != "ref" && it.key() != "component") {
        error = Where(path) + ": unknown key " + Quote(it.key()) + " in a reference";
        return {};
      }
    const std::string id = value["ref"].get<std::string>();
    const auto found = scope_->ids.find(id);
    if (found == scope_->ids.end()) {
      error = Where(path) + ": no object with id " + Quote(id);
      return {};
    }
    auto* go = static_cast<GameObject*>(found->second.Get());
    if (!value.contains("component")) return ObjectRef(go);
    if (!value["component"].is_string()) {
      error = Where(path) + ".component: expected a class name";
      return {};
    }
    const std::string cname = value["component"].get<std::string>();
    const ClassInfo* cls = ClassRegistry::Global().Find(cname);
    Component* c = cls ? go->GetComponent(*cls) : nullptr;
    if (!c) {
      error = Where(path) + ": object " + Quote(id) + " has no component " + Quote(cname);
      return {};
    }
    return ObjectRef(c);
  }

  // Failure returns a null JSON value, so error is what tells it from an asset whose content is
  // null.
  json LoadAssetDocument(const std::string& assetPath, std::string& error) override {
    std::string readError;
    const auto resolved = ResolveDocumentPath(assetPath, readError);
    auto doc = resolved ? ReadJsonFile(*resolved, readError) : std::nullopt;
    if (!doc) {
      error = Where(path) + ": asset " + Quote(assetPath) + ": " + readError;
      return {};
    }
    return std::move(*doc);
  }

 private:
  struct Scope {
    std::string source;
    std::unordered_map<std::string, ObjectRef> ids;
  };
  // Fields put aside until the objects exist. fields points into a parsed document and scope into
  // scopes_, so both must outlive the field pass.
  struct PendingFields {
    ObjectRef component;
    const json* fields;
    std::string path;
    Scope* scope;
  };

  std::string Where(const std::string& jsonPath) const { return scope_->source + ": " + jsonPath; }

  bool Fail(const std::string& jsonPath, const std::string& what) {
    error_ = Where(jsonPath) + ": " + what;
    return false;
  }

  bool BuildAll(const json& doc, std::vector<GameObject*>* roots) {
    scopes_.push_back({source_, {}});
    scope_ = &scopes_.back();
    const json& objects = doc["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
      GameObject* go = BuildObject(objects[i], nullptr, "$.objects[" + std::to_string(i) + "]", 0);
      if (!go) return false;
      if (roots) roots->push_back(go);
    }
    for (const PendingFields& p : pending_)
      if (!LoadFields(p)) return false;
    return true;
  }

  bool ReadVector(const json& j, const std::string& at, Vector3& out) {
    path = at;
    const std::string err = FieldCodec<Vector3>::Load(out, j, *this);
    return err.empty() || Fail(at, "expected [x, y, z] of finite numbers");
  }

  // Applies the placement and flags an object entry may carry.
  bool ApplyProperties(GameObject& go, const json& j, const std::string& at) {
    if (j.contains("name")) {
      if (!j["name"].is_string()) return Fail(at + ".name", "expected a string");
      go.SetName(j["name"].get<std::string>());
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) return Fail(at + ".tag", "expected a string");
      go.SetTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) {
      if (!j["layer"].is_number_integer() || j["layer"].get<int>() < 0 || j["layer"].get<int>() > 31)
        return Fail(at + ".layer", "expected an integer from 0 to 31");
      go.SetLayer(j["layer"].get<int>());
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) return Fail(at + ".active", "expected a boolean");
      go.SetActive(j["active"].get<bool>());
    }
    Vector3 v;
    if (j.contains("position")) {
      if (!ReadVector(j["position"], at + ".position", v)) return false;
      go.transform().SetLocalPosition(v);
    }
    if (j.contains("rotation")) {
      Quaternion q;
      path = at + ".rotation";
      if (!FieldCodec<Quaternion>::Load(q, j["rotation"], *this).empty())
        return Fail(at + ".rotation", "expected Euler angles [x, y, z] in degrees");
      go.transform().SetLocalRotation(q);
    }
    if (j.contains("scale")) {
      if (!ReadVector(j["scale"], at + ".scale", v)) return false;
      go.transform().SetLocalScale(v);
    }
    if (j.contains("dontDestroyOnLoad")) {
      if (!j["dontDestroyOnLoad"].is_boolean()) return Fail(at + ".dontDestroyOnLoad", "expected a boolean");
      // A false value does nothing, so an instance cannot take back the flag its prefab root set.
      if (j["dontDestroyOnLoad"].get<bool>()) world_.DontDestroyOnLoad(go);
    }
    // For a prefab instance scope_ is the outer document again by now, so the same object can have
    // one id inside the prefab and another in the scene.
    if (j.contains("id")) {
      if (!j["id"].is_string() || j["id"].get<std::string>().empty())
        return Fail(at + ".id", "expected a non-empty string");
      if (!scope_->ids.emplace(j["id"].get<std::string>(), ObjectRef(&go)).second)
        return Fail(at + ".id", "duplicate id " + Quote(j["id"].get<std::string>()));
    }
    return true;
  }

  // Null means failure, with the reason already in error_; objects made so far are left for
  // BuildScene to destroy. prefabDepth grows only when a prefab file is entered, so plain nesting
  // of children does not count towards the prefab limit.
  GameObject* BuildObject(const json& j, Transform* parent, const std::string& at, int prefabDepth) {
    // The comma operator records the error through Fail, drops its false result and returns null.
    if (!j.is_object()) return Fail(at, "expected an object"), nullptr;
    static const std::unordered_set<std::string> objectKeys = {
        "id", "name", "tag", "layer", "active", "position", "rotation", "scale", "dontDestroyOnLoad",
        "components", "children", "prefab"};
    static const std::unordered_set<std::string> prefabInstanceKeys = {
        "id", "name", "tag", "layer", "active", "position", "rotation", "scale", "dontDestroyOnLoad", "prefab"};
    const bool isPrefab = j.contains("prefab");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!(isPrefab ? prefabInstanceKeys : objectKeys).count(it.key()))
        return Fail(at + "." + it.key(), isPrefab ? "unknown key for a prefab instance" : "unknown key"), nullptr;

    // The prefab root already has its own properties when ApplyProperties runs below, so keys of
    // the instance win. With position [0, 1, 0] in the prefab and [5, 0, 0] in the instance, the
    // result is [5, 0, 0]; without the key it stays [0, 1, 0].
    GameObject* go = isPrefab ? BuildPrefab(j["prefab"], at + ".prefab", prefabDepth) : &world_.CreateGameObject();
    if (!go) return nullptr;
    // Recorded before any later check can fail, so the clean-up finds it. Children are left out
    // because they hang below a recorded root.
    if (!parent) created_.emplace_back(go);
    if (parent) go->transform().SetParent(parent, false);
    if (!ApplyProperties(*go, j, at)) return nullptr;
    if (isPrefab) return go;

    if (j.contains("components")) {
      const json& comps = j["components"];
      if (!comps.is_array()) return Fail(at + ".components", "expected an array"), nullptr;
      for (std::size_t i = 0; i < comps.size(); ++i)
        if (!BuildComponent(*go, comps[i], at + ".components[" + std::to_string(i) + "]")) return nullptr;
    }
    if (j.contains("children")) {
      const json& children = j["children"];
      if (!children.is_array()) return Fail(at + ".children", "expected an array"), nullptr;
      for (std::size_t i = 0; i < children.size(); ++i)
        if (!BuildObject(children[i], &go->transform(), at + ".children[" + std::to_string(i) + "]", prefabDepth))
          return nullptr;
    }
    return go;
  }

  bool BuildComponent(GameObject& go, const json& c, const std::string& at) {
    if (!c.is_object()) return Fail(at, "expected an object");
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
        return Fail(at + "." + it.key(), "unknown key");
    if (!c.contains("type") || !c["type"].is_string()) return Fail(at + ".type", "expected a component class name");
    const std::string type = c["type"].get<std::string>();
    const ClassInfo* cls = ClassRegistry::Global().Find(type);
    if (!cls || !cls->IsA(Component::StaticClass())) return Fail(at + ".type", "unknown component type " + Quote(type));
    if (cls->IsA(Transform::StaticClass()))
      return Fail(at + ".type", "every object has its Transform; set position, rotation and scale instead");
    if (!cls->CanCreate()) return Fail(at + ".type", "component type " + Quote(type) + " cannot be created");
    Component* comp = go.AddComponent(*cls);
    if (!comp) return Fail(at + ".type", "component type " + Quote(type) + " cannot be created");
    if (c.contains("enabled")) {
      if (!c["enabled"].is_boolean()) return Fail(at + ".enabled", "expected a boolean");
      // Only a Behaviour takes the flag, so even a true value on another component is an error.
      auto* b = dynamic_cast<Behaviour*>(comp);
      if (!b) return Fail(at + ".enabled", "only behaviours have an enabled flag");
      b->SetEnabled(c["enabled"].get<bool>());
    }
    if (c.contains("fields")) {
      if (!c["fields"].is_object()) return Fail(at + ".fields", "expected an object");
      // Only the address of the fields is stored. The current scope goes with it because scope_
      // may have moved on by the time they load.
      pending_.push_back({ObjectRef(comp), &c["fields"], at + ".fields", scope_});
    }
    return true;
  }

  bool LoadFields(const PendingFields& p) {
    // Ids and error text must refer to the document the component came from, scene or prefab.
    scope_ = p.scope;
    auto* comp = static_cast<Component*>(p.component.Get());
    const ClassInfo& cls = comp->GetClassInfo();
    for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
      const FieldInfo* f = cls.FindField(it.key());
      const std::string at = p.path + "." + it.key();
      if (!f) return Fail(at, "unknown field of " + cls.name);
      path = at;
      std::string err = f->load(*comp, it.value(), *this);
      // The rfind call with position 0 is a prefix test. ResolveRef already starts its messages
      // with the source, so those are kept as they are instead of naming the file twice.
      if (!err.empty()) {
        // Codec messages start with the JSON path; put the file in front.
        error_ = err.rfind(scope_->source, 0) == 0 ? err : scope_->source + ": " + err;
        return false;
      }
    }
    return true;
  }

  GameObject* BuildPrefab(const json& ref, const std::string& at, int depth) {
    if (!ref.is_string()) return Fail(at, "expected a prefab path"), nullptr;
    // Scene entries start at depth 0, so eight levels, depths 0 to 7, can be built and the ninth
    // is refused. A prefab that includes itself ends here instead of recursing without end.
    if (depth >= kMaxPrefabNesting) return Fail(at, "prefabs nested too deeply (a prefab including itself?)"), nullptr;
    const std::string prefabPath = ref.get<std::string>();
    std::string readError;
    const auto resolved = ResolveDocumentPath(prefabPath, readError);
    auto doc = resolved ? ReadJsonFile(*resolved, readError) : std::nullopt;
    if (!doc) return Fail(at, "prefab " + Quote(prefabPath) + ": " + readError), nullptr;
    // pending_ keeps pointers into this document until the field pass. The unique_ptr keeps its
    // address fixed when prefabDocs_ grows.
    auto& docs = prefabDocs_.emplace_back(std::make_unique<json>(std::move(*doc)));
    const json& d = *docs;
    Scope* outer = scope_;
    // Each instance gets a scope of its own, so two copies of one prefab can use the same ids
    // without clashing. Errors from here on name the prefab file.
    scopes_.push_back({*resolved, {}});
    scope_ = &scopes_.back();
    GameObject* root = nullptr;
    if (!d.is_object() || !d.contains("format") || d["format"] != kPrefabFormat)
      Fail("$.format", std::string("expected ") + Quote(kPrefabFormat));
    else if (!d.contains("root"))
      Fail("$.root", "expected the prefab's root object");
    else
      root = BuildObject(d["root"], nullptr, "$.root", depth + 1);
    scope_ = outer;
    if (root) std::erase(created_, ObjectRef(root));  // owned by the instance's entry instead
    return root;
  }

  World& world_;
  std::string source_;
  // A deque, since push_back leaves references to existing elements valid; scope_ and
  // PendingFields point at them.
  std::deque<Scope> scopes_;
  Scope* scope_ = nullptr;
  std::vector<PendingFields> pending_;
  std::vector<ObjectRef> created_;
  std::vector<std::unique_ptr<json>> prefabDocs_;
  std::string error_;
};

// Checks the top level only; the entries of objects are checked while they are built. name is
// written only after everything has passed.
bool CheckSceneShape(const json& doc, const std::string& source, std::string& error, std::string& name) {
  if (!doc.is_object()) {
    error = source + ": $: expected a scene object";
    return false;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "format" && it.key() != "name" && it.key() != "objects") {
      error = source + ": $." + it.key() + ": unknown key";
      return false;
    }
  if (!doc.contains("format") || doc["format"] != kSceneFormat) {
    error = source + ": $.format: expected " + Quote(kSceneFormat);
    return false;
  }
  if (!doc.contains("name") || !doc["name"].is_string() || doc["name"].get<std::string>().empty()) {
    error = source + ": $.name: expected the scene's name";
    return false;
  }
  if (!doc.contains("objects") || !doc["objects"].is_array()) {
    error = source + ": $.objects: expected an array of objects";
    return false;
  }
  name = doc["name"].get<std::string>();
  return true;
}

}  // namespace

const std::string& DataRoot() { return DataRootStorage(); }
void SetDataRoot(std::string root) { DataRootStorage() = std::move(root); }

std::string ResolveDataPath(const std::string& p) {
  const std::filesystem::path path(p);
  if (path.is_absolute() || DataRoot().empty()) return p;
  return (std::filesystem::path(DataRoot()) / path).string();
}

// Accepts a path only if it lies under the data root once symbolic links and .. are resolved. With
// the root at /game/data, ../save.json becomes /game/save.json, whose relative form starts with
// .., and is refused; maps/../a.json passes. An absolute p replaces the root in the join and faces
// the same test.
std::optional<std::string> ResolveDocumentPath(const std::string& p, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(DataRoot().empty() ? fs::path(".") : fs::path(DataRoot()), ec);
  const fs::path target = ec ? fs::path() : fs::weakly_canonical(root / fs::path(p), ec);
  if (ec) {
    error = p + ": cannot resolve (" + ec.message() + ")";
    return std::nullopt;
  }
  const fs::path inside = target.lexically_relative(root);
  // The whole first element is compared, so a file named ..notes still passes. The relative path
  // is empty when the two share no root, as with different drives.
  if (inside.empty() || *inside.begin() == "..") {
    error = p + ": leaves the data folder " + root.string();
    return std::nullopt;
  }
  // The canonical form serves just the test; the result keeps the spelling of the data root, which
  // then shows up in messages.
  return ResolveDataPath(p);
}

namespace {
// The loaders of scenes and assets work on nlohmann values; documents are
// small, so they are copied out of the parsed tape once.
json ToJson(JsonValue v) {
  if (v.is_object()) {
    json o = json::object();
    for (const JsonMember m : v.members()) o[std::string(m.key)] = ToJson(m.value);
    return o;
  }
  if (v.is_array()) {
    json a = json::array();
    a.get_ref<json::array_t&>().reserve(v.size());
    for (const JsonValue e : v.elements()) a.push_back(ToJson(e));
    return a;
  }
  if (v.is_string()) return std::string(v.string());
  if (v.is_boolean()) return v.get_bool();
  // Integers are tried before get_double because a double cannot hold every 64-bit value:
  // 9007199254740993 would turn into 9007199254740992.
  if (v.is_number_unsigned()) return v.get_uint64();
  if (v.is_number_integer()) return v.get_int64();
  if (v.is_number()) return v.get_double();
  return nullptr;
}
}  // namespace

std::optional<json> ParseJsonText(const std::string& text, const std::string& source, std::string& error,
                                  int maxDepth) {
  const std::optional<JsonDocument> doc = JsonDocument::Parse(text, maxDepth, error);
  if (!doc) {
    error = source + ": " + error;
    return std::nullopt;
  }
  return ToJson(doc->root());
}

std::optional<json> ReadJsonFile(const std::string& path, std::string& error, std::size_t maxBytes, int maxDepth) {
  auto text = ReadFileCapped(path, maxBytes, error);
  if (!text) return std::nullopt;
  return ParseJsonText(*text, path, error, maxDepth);
}

std::optional<SceneFile> SceneFile::Load(const std::string& path, std::string& error) {
  auto doc = ReadJsonFile(path, error);
  if (!doc) return std::nullopt;
  return FromJson(std::move(*doc), path, error);
}

// source is needed for messages until the check has passed, so it is moved only afterwards. Build
// depends on this check, since it reads objects without testing for it.
std::optional<SceneFile> SceneFile::FromJson(json doc, std::string source, std::string& error) {
  SceneFile file;
  if (!CheckSceneShape(doc, source, error, file.name_)) return std::nullopt;
  file.source_ = std::move(source);
  file.doc_ = std::move(doc);
  return file;
}

// dormant is declared first, so it outlasts the builder and also covers the clean-up of a failed
// build.
bool SceneFile::Build(World& world, std::string& error, std::vector<GameObject*>* roots) const {
  World::Dormant dormant(world);
  DocumentBuilder builder(world, source_);
  return builder.BuildScene(doc_, error, roots);
}

// The callback holds a shared copy, so this SceneFile may go away first, as it does after each
// loop pass in RegisterSceneFolder.
void SceneFile::Register(World& world) const {
  auto self = std::make_shared<const SceneFile>(*this);
  world.RegisterScene(name_, [self](World& w, std::string& error) { return self->Build(w, error); });
}

// Stops at the first bad file and returns an empty list with error set. Scenes registered before
// that point are not taken back here.
std::vector<std::string> RegisterSceneFolder(World& world, const std::string& folder, std::string& error) {
  std::vector<std::string> names;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string f = it->path().filename().string();
    // The suffix has 11 characters, so the length test leaves out a file called just .scene.json.
    if (it->is_regular_file() && f.size() > 11 && f.ends_with(".scene.json")) files.push_back(it->path());
  }
  if (ec) {
    error = folder + ": cannot list scenes (" + ec.message() + ")";
    return {};
  }
  // Directory order is unspecified; sorting fixes the registration order and which file is blamed
  // for a duplicate name.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    auto scene = SceneFile::Load(f.string(), error);
    if (!scene) return {};
    if (std::find(names.begin(), names.end(), scene->name()) != names.end()) {
      error = f.string() + ": a scene named " + Quote(scene->name()) + " is already registered";
      return {};
    }
    scene->Register(world);
    names.push_back(scene->name());
  }
  return names;
}

// Wraps the path in a scene document with the single entry {"prefab": path}, so a lone prefab gets
// the same building and clean-up as a scene.
GameObject* InstantiatePrefab(World& world, const std::string& path, std::string& error) {
  const json doc = {{"format", kSceneFormat}, {"name", "prefab"}, {"objects", json::array({{{"prefab", path}}})}};
  std::vector<GameObject*> roots;
  {
    World::Dormant dormant(world);
    DocumentBuilder builder(world, path);
    if (!builder.BuildScene(doc, error, &roots)) return nullptr;
  }
  // The block above ends dormant before Activate runs. front() is valid because one entry gives
  // exactly one root.
  world.Activate(*roots.front());
  return roots.front();
}

}  // namespace Holdout
