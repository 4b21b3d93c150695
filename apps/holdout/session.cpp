/*
 * Finds the data folder, loads scenes into a world and steps it at a fixed frame time while
 * sampling memory. FindDataRoot only picks a folder; StartWorld and the default files of
 * SetUpPhone depend on the data root being set already. The phone and the scene listener go in
 * before StartWorld, because loading a scene is what triggers them. RunFrames comes last and
 * drives the world until a limit or a stop condition.
 */
#include "session.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ads/ad_phone_setup.h"
#include "gameplay/object_spawner.h"
#include "engine/scene/scene_file.h"

namespace HoldoutApp {

std::string FindDataRoot(const std::string& requested) {
  if (!requested.empty()) return requested;
  if (const char* env = std::getenv("HOLDOUT_DATA"); env && *env) return env;
  if (std::filesystem::is_directory("data/scenes")) return "data";
  return std::string(HOLDOUT_SOURCE_DATA);
}

namespace {

// [MB] resident set of this process (Linux /proc), 0 when unknown.
double ResidentMB() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0.0;
  const bool read = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
  std::fclose(f);
  // The second field of statm counts pages, not bytes: 25600 pages of 4096 bytes give 100 MB.
  return read ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0.0;
}

}  // namespace

RunStats RunFrames(Holdout::World& world, const RunLimits& limits, const std::function<bool()>& stop) {
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  auto lastShown = started;
  const bool terminal = limits.progress && isatty(STDERR_FILENO) != 0;
  const float dt = static_cast<float>(1.0 / (limits.fps > 0 ? limits.fps : 60.0));
  // Rounded, because dt is a float slightly off the exact value: 60 s at 60 fps divides to just
  // under 3600, which truncation would turn into 3599.
  const long long totalFrames = static_cast<long long>(limits.seconds / dt + 0.5);
  RunStats stats;
  while (stats.frames < totalFrames) {
    world.Step(dt);
    ++stats.frames;
    // For 3600 frames the samples fall on frames 360, 1800 and 3600. A run under 10 frames would
    // get 0 for the first, so the minimum is frame 1.
    for (int k = 0; k < 3; ++k)
      if (stats.frames == std::max(1LL, totalFrames * (k == 0 ? 1 : k == 1 ? 5 : 10) / 10))
        stats.memory[k] = {world.time().unscaledTime, ResidentMB()};
    if (world.application().quitRequested()) {
      stats.quit = true;
      break;
    }
    if (!world.sceneLoadError().empty()) {
      stats.sceneError = world.sceneLoadError();
      break;
    }
    // Called once after each stepped frame that neither quit nor failed to load, the last one
    // included, so a caller can use it as a per-frame hook.
    if (stop && stop()) break;
    // The clock is read only every 256th frame, which keeps fast runs from paying for the progress
    // line.
    if (terminal && (stats.frames & 255) == 0 && Clock::now() - lastShown > std::chrono::milliseconds(200)) {
      lastShown = Clock::now();
      std::fprintf(stderr, "\r  %5.1f%%  %8.1f s simulated  frame %lld  scene %s   ",
                   100.0 * static_cast<double>(stats.frames) / static_cast<double>(totalFrames),
                   world.time().unscaledTime, stats.frames, world.activeSceneName().c_str());
    }
  }
  if (terminal) std::fprintf(stderr, "\r%80s\r", "");
  stats.simulatedSeconds = world.time().unscaledTime;
  stats.realSeconds = std::chrono::duration<double>(Clock::now() - started).count();
  return stats;
}

bool SetUpPhone(Holdout::World& world, std::uint64_t seed, std::string& error, const std::string& config,
                const std::string& networks) {
  Kestrivane::AdPhoneSetup phone;
  phone.config = config.empty() ? Holdout::ResolveDataPath("ads/remote_config.json") : config;
  phone.networks = networks.empty() ? Holdout::ResolveDataPath("ads/networks.json") : networks;
  phone.seed = seed;
  return Kestrivane::SetUpAdPhone(world, phone, error);
}

int TargetEnemiesOnLevelLoad(Holdout::World& world, int enemies) {
  // The sign is tested inside the listener, so the caller gets an id to remove in either case.
  return world.AddSceneLoadedListener([enemies](const std::string&) {
    if (enemies < 0) return;
    if (Kestrivane::ObjectSpawner* spawner = Kestrivane::ObjectSpawner::instance.Get())
      spawner->numberOfObjects = enemies;
  });
}

bool StartWorld(Holdout::World& world, const std::string& scene, std::string& error) {
  const std::string scenes = Holdout::DataRoot() + "/scenes";
  if (std::filesystem::is_directory(scenes)) {
    Holdout::RegisterSceneFolder(world, scenes, error);
    if (!error.empty()) return false;
  }
  std::string name = scene;
  // A scene file is loaded under the name it holds, which may differ from its file name.
  if (scene.ends_with(".json") || std::filesystem::is_regular_file(scene)) {
    auto file = Holdout::SceneFile::Load(scene, error);
    if (!file) return false;
    file->Register(world);
    name = file->name();
  }
  return world.LoadSceneNow(name, error);
}

}  // namespace HoldoutApp
