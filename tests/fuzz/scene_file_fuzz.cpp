// Scene documents from outside: any bytes must either build a scene or be
// rejected with a message, leaving the world empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto doc = Holdout::ParseJsonText(text, "fuzz.scene.json", error);
  if (!doc) return 0;
  auto scene = Holdout::SceneFile::FromJson(std::move(*doc), "fuzz.scene.json", error);
  if (!scene) return 0;
  Holdout::World world;
  std::vector<Holdout::GameObject*> roots;
  if (!scene->Build(world, error, &roots)) {
    if (error.empty() || world.ObjectCount() != 0) std::abort();  // rejected documents leave nothing
    return 0;
  }
  for (Holdout::GameObject* r : roots) world.Activate(*r);
  world.Step(0.02f);
  return 0;
}
