// Scene documents from outside: any bytes must either build a scene or be
// rejected with a message, leaving the world empty. An accepted scene runs
// for a few seconds of game time, long enough for its navigation surfaces to
// build and for the level's spawner and pools to fill, so that their settings
// and counts are exercised, not only parsed. Prefabs and assets that a
// document names resolve in the shipped data folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/app/log.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"

namespace {
constexpr int kFrames = 12;
constexpr float kFrame = 0.25f;  // [s] the spawner's pools wait 2 s
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool setUp = [] {
    Holdout::Log::SetEcho(false);
    Holdout::SetDataRoot(HOLDOUT_FUZZ_DATA);
    return true;
  }();
  (void)setUp;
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
  for (int i = 0; i < kFrames; ++i) world.Step(kFrame);
  return 0;
}
