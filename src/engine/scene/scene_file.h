#pragma once
// Scene and prefab documents (holdout.scene/1, holdout.prefab/1).
//
//   {"format": "holdout.scene/1", "name": "MainMenu",
//    "objects": [
//      {"id": "player", "name": "Player", "tag": "Player", "layer": 8, "active": true,
//       "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//       "dontDestroyOnLoad": false,
//       "components": [{"type": "SoldierController", "enabled": true,
//                       "fields": {"speed": 4, "cam": {"ref": "camera", "component": "Camera"}}}],
//       "children": [ ... ]},
//      {"prefab": "prefabs/enemy.prefab.json", "id": "enemyTemplate", "active": false,
//       "position": [3, 0, 1]}]}
//
// A prefab document is {"format": "holdout.prefab/1", "root": {object}}.
// References are {"ref": "<id>"} (optionally "component": "<class>") and may
// point at any object of the same document. Paths (prefabs, assets) are
// relative to the data root. A rejected document names the file, the JSON
// path and what was expected, and leaves nothing built.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Holdout {

class World;
class GameObject;

// Folder that asset and prefab paths in documents are relative to.
const std::string& DataRoot();
void SetDataRoot(std::string root);
std::string ResolveDataPath(const std::string& path);
// Resolves a path written in a document (a prefab, an asset, a controller)
// against the data folder. Levels and mods come from outside, so a path that
// leaves the folder — through "..", an absolute path or a symbolic link that
// points out — is refused: returns nothing and says so in `error`.
std::optional<std::string> ResolveDocumentPath(const std::string& path, std::string& error);

// Reads a JSON document with size and nesting caps and exceptions off.
std::optional<nlohmann::json> ReadJsonFile(const std::string& path, std::string& error,
                                           std::size_t maxBytes = 16u << 20, int maxDepth = 64);
std::optional<nlohmann::json> ParseJsonText(const std::string& text, const std::string& source, std::string& error,
                                            int maxDepth = 64);

class SceneFile {
 public:
  static std::optional<SceneFile> Load(const std::string& path, std::string& error);
  static std::optional<SceneFile> FromJson(nlohmann::json doc, std::string source, std::string& error);

  const std::string& name() const { return name_; }
  const std::string& source() const { return source_; }

  // Builds every object into the world, dormant (the caller activates them,
  // as World's scene loading does). On failure nothing is left and `error`
  // says why.
  bool Build(World& world, std::string& error, std::vector<GameObject*>* roots = nullptr) const;
  // Registers this scene with the world under its name.
  void Register(World& world) const;

 private:
  std::string name_;
  std::string source_;
  nlohmann::json doc_;
};

// Registers every *.scene.json below `folder` by its name; returns the names.
std::vector<std::string> RegisterSceneFolder(World& world, const std::string& folder, std::string& error);

// Builds a prefab's hierarchy into the world and activates it (when its root is active).
GameObject* InstantiatePrefab(World& world, const std::string& path, std::string& error);

}  // namespace Holdout
