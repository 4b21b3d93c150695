#pragma once
// What a played session did, gathered by watching the world frame by frame
// (pools, component state, log lines) without touching the game's code; and
// its three forms: the text report, the JSON document (holdout.report/1) and
// a top-down picture of the level.
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ads_report.h"
#include "engine/math/vector.h"
#include "engine/scene/object.h"
#include "engine/scene/world.h"

namespace HoldoutApp {

struct RunReport {
  std::string outcome;  // "died" or "time limit"
  std::uint64_t seed = 0;
  double simulatedSeconds = 0.0;  // from the splash on
  double levelSeconds = 0.0;      // in the level
  long long frames = 0;
  double realSeconds = 0.0;
  double levelRealSeconds = 0.0;  // real time spent on the level's frames
  int enemiesSpawned = 0;
  int enemiesKilled = 0;
  int diamondsDropped = 0;
  int diamondsCollected = 0;
  std::map<std::string, int> upgrades;  // level reached per power-up class
  int upgradeChoices = 0;               // buttons clicked on the upgrade panel
  double damageTaken = 0.0;
  double healthLeft = 0.0;
  int shotsFired = 0;
  int bulletHits = 0;
  int daggersThrown = 0;
  std::vector<std::string> scenes;
  int logInfo = 0, logWarning = 0, logError = 0;
  Kestrivane::AdsReport ads;  // per network and format, over the whole run

  // Where things happened, for the picture.
  std::vector<Holdout::Vector3> path;  // the soldier, sampled
  std::vector<Holdout::Vector3> kills;
  std::vector<Holdout::Vector3> drops;
  std::vector<Holdout::Vector3> pickups;

  double SpeedUp() const { return realSeconds > 0.0 ? simulatedSeconds / realSeconds : 0.0; }
  double LevelSpeedUp() const { return levelRealSeconds > 0.0 ? levelSeconds / levelRealSeconds : 0.0; }
};

// Watches one world; call Sample() after every frame.
class RunObserver {
 public:
  explicit RunObserver(Holdout::World& world, std::string levelScene = "Gameplay");
  ~RunObserver();
  RunObserver(const RunObserver&) = delete;
  RunObserver& operator=(const RunObserver&) = delete;

  void Sample();
  RunReport& report() { return report_; }
  double levelSeconds() const { return report_.levelSeconds; }

 private:
  struct Seen {
    Holdout::ObjectRef ref;
    bool active = false;
    bool dead = false;
  };
  // The state last seen of a pooled object; a new object in a recycled slot starts afresh.
  Seen& Remember(Holdout::Object& o);
  void SampleEnemies();
  void SampleDiamonds();
  void SampleDaggers();
  void SampleSoldier();

  Holdout::World& world_;
  std::string levelScene_;
  RunReport report_;
  std::unordered_map<const Holdout::Object*, Seen> seen_;
  Holdout::ObjectRef gun_;
  Holdout::ObjectRef health_;
  int lastBullets_ = 0;
  float lastHealth_ = 0.0f;
  double nextPathSample_ = 0.0;
  std::chrono::steady_clock::time_point lastSample_ = std::chrono::steady_clock::now();
  int logListener_ = 0;
};

void WriteReportText(const RunReport& report, std::ostream& out);
// The report as "holdout.report/1"; `withRealTime` false leaves out what
// differs between two runs of the same seed (real seconds and speed-up).
nlohmann::json ReportJson(const RunReport& report, bool withRealTime = true);
// The level as it stands, the soldier's path, where enemies died and the
// diamonds (dropped and collected). False with the reason on failure.
bool WriteReportPng(Holdout::World& world, const RunReport& report, const std::string& path, std::string& error);

}  // namespace HoldoutApp
