/*
 * Turns the state of a running world into replay data by polling it, without hooks in the game
 * code. Sample runs after each frame: the watchers compare the world with what they saw last and
 * write timeline entries for the differences, in whatever scene is active. Only in the level
 * scene, and only when the recorder says a sample is due, does SampleLevel record positions,
 * details and status. The upgrade levels kept by WatchUpgrades are reused there, so the watchers
 * must run first.
 */
#include "session_replay.h"

#include <cmath>

#include "core/generic_pool_manager.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/services/phone_services.h"
#include "engine/ui/slider.h"
#include "gameplay/damage_enemy_on_trigger.h"
#include "gameplay/enemy_controller.h"
#include "gameplay/enemy_health_custom.h"
#include "gameplay/ninja_dagger.h"
#include "gameplay/overlap_sphere_finder.h"
#include "gameplay/pickable_green_diamond.h"
#include "gameplay/pickable_red_diamond.h"
#include "gameplay/progress_bar.h"
#include "gameplay/soldier_controller.h"
#include "gameplay/spinning_go_handle.h"
#include "toolkit/base_gun.h"
#include "toolkit/character_health.h"
#include "ui/generic_ui_manager.h"
#include "ui/ui_states.h"

namespace HoldoutApp {

namespace {

using Holdout::Services::AdFormat;
using Holdout::Services::AdNetwork;

// Visits the pooled objects of one type that are in play. References that yield nothing and
// instances resting inactive in the pool are skipped, so a pooled object that is not in use leaves
// no trace in the sample.
template <class T, class Fn>
void ForEachActivePooled(Fn&& fn) {
  for (const auto& entry : Kestrivane::GenericPoolManager<T>::Pools())
    for (const Holdout::Ref<T>& r : entry.instances)
      if (T* t = r.Get(); t && t->gameObject().activeInHierarchy()) fn(*t);
}

float Yaw(const Holdout::Component& c) { return c.transform().eulerAngles().y; }

}  // namespace

SessionReplay::SessionReplay(Holdout::World& world, std::string levelScene, double samplesPerSecond)
    : world_(world), levelScene_(std::move(levelScene)), recorder_(samplesPerSecond) {
  // The Entity, Mark and Timeline calls below pass these same names as plain strings, so a rename
  // has to be made in both places.
  recorder_.AddStyle("soldier", "#2f6fdb", 0.5f);
  recorder_.AddStyle("enemy", "#d2452f", 0.45f);
  recorder_.AddStyle("green diamond", "#2fb34a", 0.3f, "diamond");
  recorder_.AddStyle("red diamond", "#d8304a", 0.3f, "diamond");
  recorder_.AddStyle("dagger", "#6b4fc8", 0.15f, "dot");
  recorder_.AddStyle("blade", "#e08a1a", 0.45f, "blade");
  recorder_.AddCategory("scene", "#555a66");
  recorder_.AddCategory("ui", "#2f6fdb");
  recorder_.AddCategory("upgrade", "#2fb34a");
  recorder_.AddCategory("ad", "#d8a01a");
  recorder_.AddCategory("death", "#c0302a");
}

void SessionReplay::Sample() {
  // Compared by name, so loading the same scene again adds no new entry.
  if (world_.activeSceneName() != scene_) {
    scene_ = world_.activeSceneName();
    recorder_.Timeline(world_.time().unscaledTime, "scene", scene_);
  }
  WatchUi();
  WatchUpgrades();
  WatchAds();
  const double now = world_.time().unscaledTime;
  // Samples begin with the level; what came before is on the timeline.
  if (scene_ != levelScene_ || !recorder_.Due(now)) return;
  recorder_.BeginSample(now);
  SampleLevel();
}

void SessionReplay::WatchUi() {
  auto* ui = static_cast<Kestrivane::GenericUiManager*>(ui_.Get());
  // The manager is searched for only while the kept reference yields nothing, which spares a
  // search of the world on each frame.
  if (!ui) {
    const auto found = world_.FindObjectsOfType<Kestrivane::GenericUiManager>();
    if (found.empty()) return;
    ui = found.front();
    ui_ = ui;
  }
  // A state is entered when its panel comes on screen.
  std::uint32_t shown = 0;
  for (const auto& [state, panel] : ui->screenStateCanvas) {
    const Holdout::GameObject* go = panel.Get();
    // One bit per state for values 0 to 31. The mask keeps the shift within 32 bits; a state 33
    // would share the bit of state 1.
    const std::uint32_t bit = 1u << (static_cast<unsigned>(state) & 31u);
    if (!go || !go->activeInHierarchy()) continue;
    shown |= bit;
    if (!(uiShown_ & bit)) recorder_.Timeline(world_.time().unscaledTime, "ui", Kestrivane::ToString(state));
  }
  // Replaced as a whole rather than added to, so a panel that closes loses its bit and is reported
  // again when it next opens.
  uiShown_ = shown;
}

void SessionReplay::WatchUpgrades() {
  Holdout::GameObject* player = world_.FindWithTag(Kestrivane::EnemyController::kPlayerTag);
  if (!player) return;
  // Reports a rise since the last look. The first sight, from -1, is stored silently, so a soldier
  // who starts at level 0 adds no entry; going from 0 to 1 then writes "daggers to level 1". A
  // jump from 1 to 3 gives one entry, for level 3, and a fall back to a lower level is only
  // remembered.
  const auto watch = [&](const Kestrivane::PowerUp* p, int& seen, const char* what) {
    if (!p || p->currentUpgradeLevel == seen) return;
    if (p->currentUpgradeLevel > seen && seen >= 0)
      recorder_.Timeline(world_.time().unscaledTime, "upgrade", std::string(what) + " to level " + std::to_string(p->currentUpgradeLevel));
    seen = p->currentUpgradeLevel;
  };
  watch(player->GetComponent<Kestrivane::OverlapSphereFinder>(), daggerLevel_, "daggers");
  watch(player->GetComponent<Kestrivane::SpinningGOHandle>(), bladeLevel_, "spinning blades");
}

void SessionReplay::WatchAds() {
  auto* phone = world_.FindSystem<Holdout::Services::PhoneServices>();
  if (!phone) return;
  for (int n = 0; n < Holdout::Services::kAdNetworkCount; ++n)
    for (int f = 0; f < Holdout::Services::kAdFormatCount; ++f) {
      const auto network = static_cast<AdNetwork>(n);
      const auto format = static_cast<AdFormat>(f);
      // Formats of one network lie side by side: with 3 formats, say, network 2 and format 1 use
      // slot 2 * 3 + 1 = 7.
      std::uint64_t& seen = adsShown_[static_cast<std::size_t>(n * Holdout::Services::kAdFormatCount + f)];
      const std::uint64_t shown = phone->callLog().counters(network, format).opened;
      // The counter is a running total, so the loop writes one entry per ad opened since the last
      // look: from 2 to 4 gives two entries with the same time.
      for (; seen < shown; ++seen)
        recorder_.Timeline(world_.time().unscaledTime, "ad", std::string(Holdout::Services::AdNetworkName(network)) + " " +
                                     Holdout::Services::AdFormatName(format) + " shown");
    }
}

void SessionReplay::SampleLevel() {
  // Added once, at the first sample, when the level scene is known to be active and its colliders
  // exist.
  if (!levelAdded_) {
    levelAdded_ = true;
    // The level is what does not move: bodies, agents and triggers (pickups,
    // blades) are sampled as entities instead.
    recorder_.AddLevel(world_, [](const Holdout::Collider& c) {
      return !c.isTrigger() && !c.gameObject().GetComponentInParent<Holdout::NavMeshAgent>();
    });
  }
  Holdout::GameObject* player = world_.FindWithTag(Kestrivane::EnemyController::kPlayerTag);
  float health = 0.0f;
  if (player) {
    const auto* h = player->GetComponent<Flintmarch::CharacterHealth>();
    health = h ? h->Health : 0.0f;
    // Written only on the change from alive to dead. The flag follows the current state, so a
    // revived soldier who falls again is reported again.
    if (h && h->IsDead() && !soldierDead_) recorder_.Timeline(world_.time().unscaledTime, "death", "the soldier falls");
    soldierDead_ = h && h->IsDead();
    recorder_.Entity(player->GetInstanceID(), "Soldier", "soldier", player->transform().position(),
                     player->transform().eulerAngles().y, health, h ? h->MaxHealth : 0.0f);
    const auto* soldier = player->GetComponent<Kestrivane::SoldierController>();
    const Flintmarch::BaseGun* gun = soldier ? soldier->gun.Get() : nullptr;
    // -1 stands for no gun, as distinct from an empty magazine.
    const int bullets = gun ? gun->LoadedBulletsLeft : -1;
    // Packs the three changing values into separate bit ranges so that a change in one of them
    // changes the signature. Adding 1 maps the "unknown" -1 to 0, which keeps a negative number
    // from spilling ones over the other fields. With 30 bullets, daggers at 2 and blades at 0 the
    // fields are 31, 3 and 1.
    const std::uint64_t signature = (static_cast<std::uint64_t>(bullets + 1) << 32) |
                                    (static_cast<std::uint64_t>(daggerLevel_ + 1) << 16) |
                                    static_cast<std::uint64_t>(bladeLevel_ + 1);
    recorder_.Detail(player->GetInstanceID(), signature, [&] {
      nlohmann::json d = {{"daggers level", daggerLevel_}, {"blades level", bladeLevel_}};
      if (gun) d["bullets loaded"] = std::to_string(bullets) + " of " + std::to_string(gun->MagazineSize);
      return d;
    });
  }
  int enemies = 0;
  ForEachActivePooled<Kestrivane::EnemyController>([&](Kestrivane::EnemyController& e) {
    const auto* h = e.gameObject().GetComponent<Kestrivane::EnemyHealthCustom>();
    if (h && h->isDead) {
      // A dead enemy can stay active for several samples; insert succeeds only the first time, so
      // it gets one mark. It is neither counted nor drawn after that.
      if (dead_.insert(e.gameObject().GetInstanceID()).second)
        recorder_.Mark(e.transform().position(), "death", "enemy");
      return;
    }
    // Pooled enemies come back to life as the same object. Forgetting the id here lets the next
    // death of that object be marked too.
    dead_.erase(e.gameObject().GetInstanceID());
    ++enemies;
    const std::uint64_t key = e.gameObject().GetInstanceID();
    recorder_.Entity(key, "Enemy " + std::to_string(e.gameObject().slot()), "enemy", e.transform().position(), Yaw(e),
                     h ? h->health : 0.0f, h ? h->maxHealth : 0.0f);
    // Without a player the distance is a meaningless 0, which is why both tests below also ask for
    // the player.
    const float distance = player ? (player->transform().position() - e.transform().position()).magnitude() : 0.0f;
    const bool chasing = player && distance <= e.chaseRange;
    const bool touching = player && distance <= e.attackRange;
    // Bit 0 is chasing and bit 1 touching. An enemy within both ranges has signature 3 and is
    // described as attacking, since that is tested first.
    recorder_.Detail(key, (chasing ? 1u : 0u) | (touching ? 2u : 0u), [&] {
      return nlohmann::json{{"target", player ? "Soldier" : "none"},
                            {"doing", touching ? "attacking" : chasing ? "chasing" : "waiting"}};
    });
  });
  ForEachActivePooled<Kestrivane::PickableGreenDiamond>([&](Kestrivane::PickableGreenDiamond& d) {
    recorder_.Entity(d.gameObject().GetInstanceID(), "Green diamond", "green diamond", d.transform().position(), 0);
  });
  ForEachActivePooled<Kestrivane::PickableRedDiamond>([&](Kestrivane::PickableRedDiamond& d) {
    recorder_.Entity(d.gameObject().GetInstanceID(), "Red diamond", "red diamond", d.transform().position(), 0);
  });
  ForEachActivePooled<Kestrivane::NinjaDagger>([&](Kestrivane::NinjaDagger& d) {
    recorder_.Entity(d.gameObject().GetInstanceID(), "Dagger", "dagger", d.transform().position(), Yaw(d));
  });
  // Blades are found through the world instead of a pool.
  for (const auto* blade : world_.FindObjectsOfType<Kestrivane::DamageEnemyOnTrigger>())
    recorder_.Entity(blade->gameObject().GetInstanceID(), "Blade", "blade", blade->transform().position(), Yaw(*blade));

  // Health is kept to a tenth: 87.46 becomes 874.6, rounds to 875 and is stored as 87.5.
  nlohmann::json status = {{"health", std::round(health * 10.0) / 10.0}, {"enemies", enemies}};
  if (!bar_.Get())
    if (const auto bars = world_.FindObjectsOfType<Kestrivane::ProgressBar>(); !bars.empty()) bar_ = bars.front();
  if (const auto* bar = static_cast<const Kestrivane::ProgressBar*>(bar_.Get()))
    if (const Holdout::Slider* slider = bar->progressbar.Get())
      status["upgrade bar"] = std::to_string(static_cast<int>(slider->normalizedValue() * 100.0f + 0.5f)) + " %";
  status["daggers level"] = daggerLevel_;
  status["blades level"] = bladeLevel_;
  recorder_.Status(status);
}

}  // namespace HoldoutApp
