#pragma once
// What every command that runs a world shares: finding the data, a headless
// frame loop with a progress line on terminals, and the closing counts.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "engine/scene/world.h"

namespace HoldoutApp {

// Picks the data root: the given folder, else $HOLDOUT_DATA, else ./data,
// else the data folder of the source tree this program was built from.
std::string FindDataRoot(const std::string& requested);

struct RunLimits {
  double seconds = 60.0;  // simulated seconds
  double fps = 60.0;
  std::uint64_t seed = 1;
  bool progress = true;  // the progress line, when standard error is a terminal
};

struct RunStats {
  long long frames = 0;
  double simulatedSeconds = 0.0;
  double realSeconds = 0.0;
  bool quit = false;
  // A scene the run asked for could not be loaded (the run stopped there).
  std::string sceneError;
  // Resident memory of the process at a tenth, half and the whole of the
  // planned frames (a soak shows whether anything grows), with the simulated
  // second of each sample; a sample not reached stays 0.
  struct MemorySample {
    double seconds = 0.0;
    double residentMB = 0.0;
  };
  MemorySample memory[3];
};

// Steps the world at a fixed frame time until the limit, a quit request, a
// scene that fails to load or `stop` says so; shows progress on stderr when
// it is a terminal.
RunStats RunFrames(Holdout::World& world, const RunLimits& limits, const std::function<bool()>& stop = {});

// Sets up the simulated phone from the data root (network profiles, the
// remote configuration file) for a run of `seed`, before any scene loads, so
// the start-up's ad objects fetch and initialise as on a device.
// `config` and `networks` override the data root's files when not empty.
bool SetUpPhone(Holdout::World& world, std::uint64_t seed, std::string& error, const std::string& config = {},
                const std::string& networks = {});

// Sets the spawner's target to `enemies` whenever a scene with a spawner
// loads (negative: leaves the level's own); returns the scene-loaded
// listener, for the caller to remove.
int TargetEnemiesOnLevelLoad(Holdout::World& world, int enemies);

// Registers the scenes of the data root, then loads `scene` (a scene file
// path, or the name of a registered scene). False with the reason on failure.
bool StartWorld(Holdout::World& world, const std::string& scene, std::string& error);

}  // namespace HoldoutApp
