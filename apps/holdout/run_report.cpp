/*
 * Gathers what happened in a played session and writes it as text, JSON or a picture. The observer
 * compares the world with what it saw at the previous sample and turns changes into counts: an
 * object switching on is a spawn, drop or throw, and a falling health or bullet value is damage or
 * shots. Log lines arrive separately through a listener, for as long as the observer lives. Sample
 * must run once after each frame, since level time is summed per call. The writers at the end read
 * the finished report, and the picture also needs the world still loaded.
 */
#include "run_report.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>

#include "core/generic_pool_manager.h"
#include "engine/app/log.h"
#include "engine/nav/nav_mesh_system.h"
#include "engine/render/level_picture.h"
#include "engine/render/top_down_picture.h"
#include "gameplay/enemy_controller.h"
#include "gameplay/enemy_health_custom.h"
#include "gameplay/ninja_dagger.h"
#include "gameplay/overlap_sphere_finder.h"
#include "gameplay/pickable_green_diamond.h"
#include "gameplay/pickable_red_diamond.h"
#include "gameplay/soldier_controller.h"
#include "gameplay/spinning_go_handle.h"
#include "toolkit/base_gun.h"
#include "toolkit/character_health.h"

namespace HoldoutApp {

namespace {

using Holdout::Vector3;

constexpr double kPathInterval = 0.25;  // [s] of level time between path samples
// Compared with the whole text of a log line, so the hit count depends on the game logging exactly
// this string.
constexpr const char* kBulletHit = "Attackinggggggggggggggggg";

// Visits inactive instances too, which the samplers need in order to notice an object being
// switched off. References whose object is gone are skipped.
template <class T, class Fn>
void ForEachPooled(Fn&& fn) {
  for (const auto& entry : Kestrivane::GenericPoolManager<T>::Pools())
    for (const Holdout::Ref<T>& r : entry.instances)
      if (T* t = r.Get()) fn(*t);
}

// Gives [x, z] pairs rounded to the centimetre, without the height: x = 1.236 becomes 124 / 100 =
// 1.24.
nlohmann::json Points(const std::vector<Vector3>& points) {
  nlohmann::json a = nlohmann::json::array();
  for (const Vector3& p : points) a.push_back({std::round(p.x * 100.0) / 100.0, std::round(p.z * 100.0) / 100.0});
  return a;
}

// {"<network>": {"<format>": {"requests": n, "loads": n, ...}}}, only what saw activity.
nlohmann::json AdsJson(const Kestrivane::AdsReport& ads) {
  // Starts as an empty object so that a run without ad rows gives {} and not null.
  nlohmann::json j = nlohmann::json::object();
  for (const Kestrivane::AdsReportRow& a : ads.rows)
    j[Holdout::Services::AdNetworkName(a.network)][Holdout::Services::AdFormatName(a.format)] = {
        {"requests", a.requests},   {"loads", a.loads},         {"load_failures", a.loadFailures},
        {"shows", a.shows},         {"show_failures", a.showFailures}, {"fallbacks", a.fallbacks},
        {"rewards", a.rewards},     {"revenue_micros", a.revenueMicros}, {"currency", a.currency},
    };
  return j;
}

}  // namespace

RunObserver::RunObserver(Holdout::World& world, std::string levelScene)
    : world_(world), levelScene_(std::move(levelScene)) {
  // The listener captures this, so it must be removed before the observer dies, and the observer
  // must not be copied. It counts lines from every scene, not just the level.
  logListener_ = Holdout::Log::AddListener([this](const Holdout::LogLine& line) {
    switch (line.level) {
      case Holdout::LogLevel::Info: ++report_.logInfo; break;
      case Holdout::LogLevel::Warning: ++report_.logWarning; break;
      case Holdout::LogLevel::Error: ++report_.logError; break;
    }
    if (line.text == kBulletHit) ++report_.bulletHits;
  });
}

RunObserver::~RunObserver() { Holdout::Log::RemoveListener(logListener_); }

// Entries are keyed by address, which a later object may reuse, so the stored reference is
// compared as well. On a mismatch, as on first sight, the entry is reset to inactive and not dead,
// and an object already active then counts as newly appeared.
RunObserver::Seen& RunObserver::Remember(Holdout::Object& o) {
  Seen& s = seen_[&o];
  if (!(s.ref == Holdout::ObjectRef(&o))) s = Seen{Holdout::ObjectRef(&o)};
  return s;
}

void RunObserver::Sample() {
  // Frames, simulated time and scenes are totals copied from the world, so they are overwritten;
  // only the level times below are summed.
  report_.frames = world_.time().frameCount;
  report_.simulatedSeconds = world_.time().unscaledTime;
  report_.scenes = world_.loadedScenes();
  const auto now = std::chrono::steady_clock::now();
  const double frameReal = std::chrono::duration<double>(now - lastSample_).count();
  // Updated before the scene check, so time spent in other scenes is not charged to the first
  // level frame.
  lastSample_ = now;
  if (world_.activeSceneName() != levelScene_) return;
  report_.levelSeconds += world_.time().unscaledDeltaTime;
  report_.levelRealSeconds += frameReal;
  SampleEnemies();
  SampleDiamonds();
  SampleDaggers();
  SampleSoldier();
}

void RunObserver::SampleEnemies() {
  ForEachPooled<Kestrivane::EnemyController>([&](Kestrivane::EnemyController& e) {
    Seen& s = Remember(e);
    const bool active = e.gameObject().activeSelf();
    const auto* health = e.gameObject().GetComponent<Kestrivane::EnemyHealthCustom>();
    // Death counts only while the enemy is active. Returning to the pool therefore clears the
    // flag, and the same object can be counted as spawned and killed again in its next life.
    const bool dead = active && health && health->isDead;
    if (active && !s.active) ++report_.enemiesSpawned;
    if (dead && !s.dead) {
      ++report_.enemiesKilled;
      report_.kills.push_back(e.transform().position());
    }
    s.active = active;
    s.dead = dead;
  });
}

void RunObserver::SampleDiamonds() {
  // Takes the base Component so that one lambda serves both diamond types.
  const auto watch = [&](Holdout::Component& d) {
    Seen& s = Remember(d);
    const bool active = d.gameObject().activeSelf();
    if (active && !s.active) {
      ++report_.diamondsDropped;
      report_.drops.push_back(d.transform().position());
    }
    // A diamond leaves the floor only by being picked up.
    if (!active && s.active) {
      ++report_.diamondsCollected;
      report_.pickups.push_back(d.transform().position());
    }
    s.active = active;
  };
  ForEachPooled<Kestrivane::PickableGreenDiamond>(watch);
  ForEachPooled<Kestrivane::PickableRedDiamond>(watch);
}

void RunObserver::SampleDaggers() {
  ForEachPooled<Kestrivane::NinjaDagger>([&](Kestrivane::NinjaDagger& d) {
    Seen& s = Remember(d);
    const bool active = d.gameObject().activeSelf();
    // Counts each switch from inactive to active, so a dagger reused from the pool counts once per
    // throw.
    if (active && !s.active) ++report_.daggersThrown;
    s.active = active;
  });
}

void RunObserver::SampleSoldier() {
  Holdout::GameObject* player = world_.FindWithTag(Kestrivane::EnemyController::kPlayerTag);
  if (!player) return;
  auto* soldier = player->GetComponent<Kestrivane::SoldierController>();
  if (auto* health = player->GetComponent<Flintmarch::CharacterHealth>()) {
    // A health component not seen before only sets the baseline, so the step from the old one's
    // value is not taken for damage.
    if (!(health_ == Holdout::ObjectRef(health))) {
      health_ = health;
      lastHealth_ = health->Health;
    }
    // Only drops are added, so healing does not cancel damage: 100, 80, 90, 85 gives 20 + 5 = 25.
    // Changes between two samples are seen as their net effect.
    if (health->Health < lastHealth_) report_.damageTaken += lastHealth_ - health->Health;
    lastHealth_ = health->Health;
    report_.healthLeft = health->Health;
  }
  if (Flintmarch::BaseGun* gun = soldier ? soldier->gun.Get() : nullptr) {
    if (!(gun_ == Holdout::ObjectRef(gun))) {
      gun_ = gun;
      lastBullets_ = gun->LoadedBulletsLeft;
    }
    // A reload raises the count and is ignored: 30, 27, 30, 28 gives 3 + 2 = 5 shots.
    if (gun->LoadedBulletsLeft < lastBullets_) report_.shotsFired += lastBullets_ - gun->LoadedBulletsLeft;
    lastBullets_ = gun->LoadedBulletsLeft;
  }
  if (const auto* daggers = player->GetComponent<Kestrivane::OverlapSphereFinder>())
    report_.upgrades["OverlapSphereFinder"] = daggers->currentUpgradeLevel;
  if (const auto* blades = player->GetComponent<Kestrivane::SpinningGOHandle>())
    report_.upgrades["SpinningGOHandle"] = blades->currentUpgradeLevel;
  // The due time advances by the fixed interval, not from the current time, so lateness does not
  // add up. With frames of 0.1 s, points fall at 0.1, 0.3 and 0.5 s.
  if (report_.levelSeconds >= nextPathSample_) {
    report_.path.push_back(player->transform().position());
    nextPathSample_ += kPathInterval;
  }
}

void WriteReportText(const RunReport& r, std::ostream& out) {
  // The stream belongs to the caller, so its format flags and precision are saved here and put
  // back at the end.
  const auto flags = out.flags();
  const auto precision = out.precision();
  out << std::fixed << std::setprecision(1);
  out << "outcome            " << r.outcome << "\n"
      << "seed               " << r.seed << "\n"
      << "simulated          " << r.simulatedSeconds << " s (" << r.levelSeconds << " s in the level)\n"
      << "frames             " << r.frames << "\n"
      << "real               " << std::setprecision(3) << r.realSeconds << " s, " << std::setprecision(0)
      << r.SpeedUp() << "x real time (" << std::setprecision(3) << r.levelRealSeconds << " s, "
      << std::setprecision(0) << r.LevelSpeedUp() << "x in the level)\n"
      << std::setprecision(1) << "enemies            " << r.enemiesSpawned << " spawned, " << r.enemiesKilled
      << " killed\n"
      << "diamonds           " << r.diamondsDropped << " dropped, " << r.diamondsCollected << " collected\n"
      << "upgrades           ";
  bool first = true;
  for (const auto& [name, level] : r.upgrades) {
    out << (first ? "" : ", ") << name << " " << level;
    first = false;
  }
  if (first) out << "none";
  out << " (" << r.upgradeChoices << " chosen)\n"
      << "damage taken       " << r.damageTaken << " (health left " << r.healthLeft << ")\n"
      << "shots fired        " << r.shotsFired << " (" << r.bulletHits << " hits)\n"
      << "daggers thrown     " << r.daggersThrown << "\n"
      << "scenes             ";
  for (std::size_t i = 0; i < r.scenes.size(); ++i) out << (i ? " -> " : "") << r.scenes[i];
  out << "\n"
      << "log lines          info " << r.logInfo << ", warning " << r.logWarning << ", error " << r.logError << "\n";
  // Shown of requested, per format, one line per network that saw any activity.
  std::uint64_t requested = 0;
  for (const Kestrivane::AdsReportRow& a : r.ads.rows) requested += a.requests;
  out << "ads shown          " << r.ads.TotalShows() << " of " << requested << " requested (per format: shown/requested)\n";
  for (std::size_t i = 0; i < r.ads.rows.size(); ++i) {
    const Kestrivane::AdsReportRow& a = r.ads.rows[i];
    // Grouping relies on rows of one network being adjacent: a change from the previous row starts
    // a line, and a change before the next row ends it. The index tests come first to keep the
    // lookups inside the vector.
    const bool first = i == 0 || r.ads.rows[i - 1].network != a.network;
    const bool last = i + 1 == r.ads.rows.size() || r.ads.rows[i + 1].network != a.network;
    // Two spaces plus a width of 17 line up with the 19-column labels above.
    if (first) out << "  " << std::left << std::setw(17) << Holdout::Services::AdNetworkName(a.network) << std::right;
    out << (first ? "" : ", ") << Holdout::Services::AdFormatName(a.format) << " " << a.shows << "/" << a.requests;
    if (last) out << "\n";
  }
  out.flags(flags);
  out.precision(precision);
}

nlohmann::json ReportJson(const RunReport& r, bool withRealTime) {
  // Seconds are rounded to the millisecond so that a report reads the same
  // on every machine.
  const auto ms = [](double s) { return std::round(s * 1000.0) / 1000.0; };
  // The library reads this list as an object because every element is a pair that starts with a
  // string; an entry of another shape would turn the whole into an array. The path and the pickups
  // are left out and serve only the picture.
  nlohmann::json j = {
      {"format", "holdout.report/1"},
      {"outcome", r.outcome},
      {"seed", r.seed},
      {"simulated_seconds", ms(r.simulatedSeconds)},
      {"level_seconds", ms(r.levelSeconds)},
      {"frames", r.frames},
      {"enemies_spawned", r.enemiesSpawned},
      {"enemies_killed", r.enemiesKilled},
      {"diamonds_dropped", r.diamondsDropped},
      {"diamonds_collected", r.diamondsCollected},
      {"upgrades", r.upgrades},
      {"upgrade_choices", r.upgradeChoices},
      {"damage_taken", ms(r.damageTaken)},
      {"health_left", ms(r.healthLeft)},
      {"shots_fired", r.shotsFired},
      {"bullet_hits", r.bulletHits},
      {"daggers_thrown", r.daggersThrown},
      {"scenes", r.scenes},
      {"log_lines", {{"info", r.logInfo}, {"warning", r.logWarning}, {"error", r.logError}}},
      {"ads", AdsJson(r.ads)},
      {"kills", Points(r.kills)},
      {"diamonds", Points(r.drops)},
  };
  if (withRealTime) {
    j["real_seconds"] = r.realSeconds;
    j["speed_up"] = r.SpeedUp();
    j["level_real_seconds"] = r.levelRealSeconds;
    j["level_speed_up"] = r.LevelSpeedUp();
  }
  return j;
}

bool WriteReportPng(Holdout::World& world, const RunReport& r, const std::string& path, std::string& error) {
  Holdout::TopDownPicture picture(Holdout::LevelBounds(world), 12.0f);
  Holdout::DrawColliders(picture, world);
  // The navigation mesh is optional; without one the picture shows just the colliders and the
  // events.
  if (auto mesh = world.System<Holdout::NavMeshSystem>().current()) Holdout::DrawNavMesh(picture, *mesh);
  for (const Vector3& p : r.drops) picture.AddPoint(p, {0.1f, 0.7f, 0.2f, 0.5f}, 4.0f);
  for (const Vector3& p : r.pickups) picture.AddCircle(p, 0.6f, {0, 0, 0, 0}, {0.1f, 0.5f, 0.1f, 1});
  // A line needs two points, while the markers below need only one, in which case start and end
  // share a spot.
  if (r.path.size() >= 2) picture.AddPath(r.path, {0.1f, 0.2f, 0.9f, 0.8f}, 1.5f);
  for (const Vector3& p : r.kills) picture.AddMarker(p, {0.85f, 0.1f, 0.1f, 1});
  if (!r.path.empty()) {
    picture.AddMarker(r.path.front(), {0, 0, 0, 1}, "start");
    picture.AddMarker(r.path.back(), {0, 0, 0, 1}, r.outcome == "died" ? "fell" : "end");
  }
  return picture.WritePng(path, error);
}

}  // namespace HoldoutApp
