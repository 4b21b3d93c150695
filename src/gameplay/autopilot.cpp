/*
 * Plays the game by reading the world and writing to the scripted input source. Each Update first
 * resets per-scene state, then lets the visible screen choose one handler: menu, upgrade panel or
 * level. The level handler picks an enemy and a diamond, then settles on one action: collect,
 * drift to the centre, roll, or aim and shoot while moving. Input stays held between frames, so
 * each path that stops playing releases it.
 */
#include "gameplay/autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/generic_pool_manager.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "gameplay/enemy_controller.h"
#include "gameplay/enemy_health_custom.h"
#include "gameplay/overlap_sphere_finder.h"
#include "gameplay/pickable_green_diamond.h"
#include "gameplay/pickable_red_diamond.h"
#include "gameplay/soldier_camera.h"
#include "gameplay/soldier_controller.h"
#include "gameplay/spinning_go_handle.h"
#include "toolkit/base_gun.h"
#include "toolkit/character_health.h"
#include "ui/generic_ui_manager.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(Autopilot, "Autopilot", [](auto& c) {
  c.Field("menuDelay", &Autopilot::menuDelay);
  c.Field("upgradeDelay", &Autopilot::upgradeDelay);
  c.Field("rollDistance", &Autopilot::rollDistance);
  c.Field("safeDistance", &Autopilot::safeDistance);
  c.Field("fireRange", &Autopilot::fireRange);
  c.Field("maxPickupDistance", &Autopilot::maxPickupDistance);
})

namespace {

using Holdout::KeyCode;
using Holdout::Vector3;

// These must match the names of the buttons' game objects, as PanelButton compares them exactly.
constexpr const char* kPlayButton = "PlayButton";
constexpr const char* kDaggerButton = "DaggerUpgradeButton";
constexpr const char* kSpinButton = "SpinUpgradeButton";
// The level's obstacles (walls, crates, pillars) are on the default layer.
constexpr std::int32_t kObstacles = 1;
// A mask with bit 9 set. Roll rays combine it with kObstacles; the line-of-fire test leaves it
// out, so that the target and other enemies do not count as cover.
constexpr std::int32_t kEnemies = 1 << 9;

// Yaw is measured from +z toward +x, hence x as the first argument: (1, 0, 0) gives 90 degrees.
// DirectionOfYaw is the inverse.
float YawOf(Vector3 direction) { return std::atan2(direction.x, direction.z) * Holdout::Mathf::Rad2Deg; }

// Drops the height, so that distances and turns are judged on the floor plane.
Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }

Vector3 DirectionOfYaw(float yaw) {
  const float r = yaw * Holdout::Mathf::Deg2Rad;
  return {std::sin(r), 0.0f, std::cos(r)};
}

// Visits the live objects in the pools of T. References that no longer resolve and pooled objects
// that are switched off are skipped, so fn sees just those in use.
template <class T>
void ForEachActive(const auto& fn) {
  for (const auto& entry : GenericPoolManager<T>::Pools())
    for (const Holdout::Ref<T>& r : entry.instances)
      if (T* t = r.Get(); t && t->gameObject().activeSelf()) fn(*t);
}

}  // namespace

GenericUiManager* Autopilot::Manager() {
  // The search runs only while the cached reference is empty, which includes a manager that has
  // been destroyed. The result can still be null.
  if (!manager_) {
    const auto managers = world().FindObjectsOfType<GenericUiManager>();
    // A later copy removes itself; the one that registered has panels.
    for (GenericUiManager* m : managers)
      if (!m->screenStateCanvas.empty()) manager_ = m;
  }
  return manager_.Get();
}

bool Autopilot::Shown(AllScreenSpaceUiState state) {
  GenericUiManager* m = Manager();
  if (!m) return false;
  const auto it = m->screenStateCanvas.find(state);
  return it != m->screenStateCanvas.end() && it->second && it->second->activeInHierarchy();
}

Holdout::Button* Autopilot::PanelButton(AllScreenSpaceUiState state, const std::string& name) {
  GenericUiManager* m = Manager();
  if (!m) return nullptr;
  const auto it = m->screenStateCanvas.find(state);
  if (it == m->screenStateCanvas.end() || !it->second) return nullptr;
  // The true argument takes in inactive children too, so a hidden button can be returned; callers
  // rely on the result of Click to learn whether the press counted.
  for (Holdout::Button* b : it->second->GetComponentsInChildren<Holdout::Button>(true))
    if (b->gameObject().name() == name) return b;
  return nullptr;
}

void Autopilot::Update() {
  Holdout::ScriptedInputSource& input = world().System<Holdout::Input>().UseScriptedSource();
  // Unscaled time keeps the menu and upgrade delays running even if the game's time scale is zero.
  const float now = world().time().unscaledTime;
  // A new scene has its own player and its own Play press, and keys held in the old one must not
  // carry over.
  if (world().activeSceneName() != scene_) {
    scene_ = world().activeSceneName();
    sceneSince_ = now;
    pressedPlayHere_ = false;
    player_ = nullptr;
    input.ReleaseAll();
  }
  // Failed is final: this return comes before every other change of phase_, even after a scene
  // change.
  if (phase_ == Phase::Failed) return;

  // Tested first, so that the failed screen wins if another panel is visible at the same time.
  if (Shown(AllScreenSpaceUiState::LevelFailed)) {
    phase_ = Phase::Failed;
    input.ReleaseAll();
    return;
  }
  if (Shown(AllScreenSpaceUiState::MainMenu)) {
    phase_ = Phase::Menu;
    OnMenu(input);
    return;
  }
  if (Shown(AllScreenSpaceUiState::UpgradePanel)) {
    OnUpgradePanel(input);
    return;
  }
  // Any screen other than the upgrade panel restarts its delay, so the next opening waits the full
  // time.
  upgradeSince_ = -1.0f;
  // Shown returned true, so Manager() is not null here.
  if (Shown(AllScreenSpaceUiState::PlayScreen) && !Manager()->isLoading) {
    phase_ = Phase::Level;
    OnLevel(input);
    return;
  }
  // No known screen is up, or a load is running: hold nothing down.
  input.ReleaseAll();
}

void Autopilot::OnMenu(Holdout::ScriptedInputSource& input) {
  input.ReleaseAll();
  GenericUiManager* m = Manager();
  // The caller has just seen the main menu, so m is not null. After one accepted press nothing
  // more is clicked in this scene.
  if (pressedPlayHere_ || m->isLoading) return;
  if (world().time().unscaledTime - sceneSince_ < menuDelay) return;
  // A refused click leaves pressedPlayHere_ false, and the next frame tries again.
  if (Holdout::Button* play = PanelButton(AllScreenSpaceUiState::MainMenu, kPlayButton); play && play->Click()) {
    pressedPlayHere_ = true;
    ++playPresses_;
  }
}

void Autopilot::OnUpgradePanel(Holdout::ScriptedInputSource& input) {
  input.ReleaseAll();
  const float now = world().time().unscaledTime;
  // A negative value means the wait has not begun; the first frame on the panel starts it.
  if (upgradeSince_ < 0.0f) upgradeSince_ = now;
  if (now - upgradeSince_ < upgradeDelay) return;

  // The power-up that is further behind gets the upgrade; a maxed one never.
  Holdout::GameObject* player = world().FindWithTag(EnemyController::kPlayerTag);
  const auto* daggers = player ? player->GetComponent<OverlapSphereFinder>() : nullptr;
  const auto* blades = player ? player->GetComponent<SpinningGOHandle>() : nullptr;
  const auto room = [](const PowerUp* p) { return p && p->currentUpgradeLevel < p->maxUpgradeLevel; };
  std::array<const char*, 2> order = {kDaggerButton, kSpinButton};
  // Daggers lead on a tie. With daggers at level 2 and blades at 1 the spin button goes first, as
  // it does when daggers are at their maximum.
  if (daggers && blades && (blades->currentUpgradeLevel < daggers->currentUpgradeLevel || !room(daggers)))
    std::swap(order[0], order[1]);
  for (const char* name : order) {
    // Comparing pointers is enough, since order holds these same constants. A missing power-up
    // counts as having no room.
    if ((name == kDaggerButton && !room(daggers)) || (name == kSpinButton && !room(blades))) continue;
    Holdout::Button* b = PanelButton(AllScreenSpaceUiState::UpgradePanel, name);
    if (b && b->Click()) {
      ++upgradeClicks_;
      // If the panel stays open for another choice, that one waits the full delay again.
      upgradeSince_ = -1.0f;
      return;
    }
  }
  // Nothing left to strengthen (or nothing shown): any visible button closes the panel.
  for (const char* name : order)
    if (Holdout::Button* b = PanelButton(AllScreenSpaceUiState::UpgradePanel, name); b && b->Click()) {
      ++upgradeClicks_;
      upgradeSince_ = -1.0f;
      return;
    }
}

bool Autopilot::FindSoldier(Soldier& s) {
  // The tag search runs only when no player is cached; Update drops the cached one on a scene
  // change.
  if (!player_) player_ = world().FindWithTag(EnemyController::kPlayerTag);
  Holdout::GameObject* player = player_.Get();
  if (!player) return false;
  s.controller = player->GetComponent<SoldierController>();
  s.health = player->GetComponent<Flintmarch::CharacterHealth>();
  if (!s.controller || !s.controller->camera) return false;
  s.camera = s.controller->camera->gameObject().GetComponent<SoldierCamera>();
  s.gun = s.controller->gun.Get();
  // Success guarantees a controller and a camera. The gun and health may be null, so OnLevel
  // checks them before use.
  return s.camera != nullptr;
}

float Autopilot::TurnToward(Holdout::ScriptedInputSource& input, const Soldier& s, Vector3 point) {
  const Vector3 from = s.controller->transform().position();
  const Vector3 to = Flat(point - from);
  const std::string& axis = s.camera->input.ORBIT_HORIZONTAL;
  // Standing on the point leaves no direction to turn to, so the axis is centred.
  if (to.magnitude() < 1e-3f) {
    input.SetAxis(axis, 0.0f);
    return 0.0f;
  }
  // The camera looks back at the soldier from the far side of its orbit.
  const float heading = s.camera->orbit.yRotation + 180.0f;
  const float error = Holdout::Mathf::DeltaAngle(heading, YawOf(to));
  const float dt = std::max(world().time().deltaTime, 1e-4f);
  // The yaw that a full axis deflection is taken to turn in this frame. With hOrbitSmooth 150 and
  // dt 0.02 it is 6 degrees: an error of 3 sets the axis to 0.5, and an error of 20 is cut to 1.
  const float perUnit = 2.0f * s.camera->orbit.hOrbitSmooth * dt;
  input.SetAxis(axis, perUnit > 0.0f ? Holdout::Mathf::Clamp(error / perUnit, -1.0f, 1.0f) : 0.0f);
  return error;
}

void Autopilot::PickRollDirection(Holdout::ScriptedInputSource& input, const Soldier& s, Vector3 threat) {
  const Vector3 at = s.controller->transform().position() + Vector3(0, 0.9f, 0);
  const float heading = s.camera->orbit.yRotation + 180.0f;
  struct Way {
    KeyCode key;
    float offset;
  };
  // The offsets are relative to the camera's heading. S is listed first and the comparison below
  // is strict, so it wins ties.
  constexpr std::array<Way, 4> ways = {
      {{KeyCode::S, 180.0f}, {KeyCode::A, -90.0f}, {KeyCode::D, 90.0f}, {KeyCode::W, 0.0f}}};
  KeyCode best = KeyCode::S;
  float bestScore = -std::numeric_limits<float>::infinity();
  for (const Way& w : ways) {
    const Vector3 dir = DirectionOfYaw(heading + w.offset);
    Holdout::RaycastHit hit;
    // Enemies in the way stop a roll as surely as walls do.
    const float room =
        Holdout::Physics::Raycast(world(), at, dir, hit, 8.0f, kObstacles | kEnemies) ? hit.distance : 8.0f;
    // Away from the threat counts as much as open floor.
    const float away = Vector3::Dot(dir, Flat(at - threat).normalized());
    // Room counts up to 8 and direction from -3 to 3. Straight away from the threat with a wall at
    // 2 m scores 5, so an open sideways path, scoring 8, beats it.
    const float score = room + 3.0f * away;
    if (score > bestScore) {
      bestScore = score;
      best = w.key;
    }
  }
  // The key stays down after this call; OnLevel lets go of it at the start of its next pass.
  input.PressKey(best);
}

void Autopilot::OnLevel(Holdout::ScriptedInputSource& input) {
  Soldier s;
  if (!FindSoldier(s) || !s.controller->alive || (s.health && s.health->Health <= 0.0f)) {
    input.ReleaseAll();
    return;
  }
  const Vector3 me = s.controller->transform().position();
  // Releases the direction key left from an earlier roll before this frame decides anew.
  input.SetKey(KeyCode::S, false);
  input.SetKey(KeyCode::A, false);
  input.SetKey(KeyCode::D, false);
  input.SetKey(KeyCode::W, false);

  // The nearest living enemy.
  const EnemyHealthCustom* nearest = nullptr;
  // Infinity stands for "none found", so the range tests below need no separate check for an empty
  // level.
  float nearestDistance = std::numeric_limits<float>::infinity();
  const EnemyHealthCustom* kept = nullptr;
  float keptDistance = std::numeric_limits<float>::infinity();
  ForEachActive<EnemyController>([&](EnemyController& e) {
    const auto* h = e.gameObject().GetComponent<EnemyHealthCustom>();
    // Dead enemies can still be active in the pool, so the flag is checked as well.
    if (!h || h->isDead) return;
    const float d = Vector3::Distance(Flat(e.transform().position()), Flat(me));
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = h;
    }
    if (target_ == h) {
      kept = h;
      keptDistance = d;
    }
  });
  // Stay on the enemy being shot unless another one is much closer: swinging
  // between two of similar distance wastes the turn.
  const EnemyHealthCustom* aim = kept && keptDistance < 1.5f * nearestDistance + 1.0f ? kept : nearest;
  // Remembered for the next frame. With the nearest enemy at 4 m, the previous target is kept
  // while it is closer than 1.5 * 4 + 1 = 7 m; one that died or left the pool gives way to the
  // nearest.
  target_ = aim;
  // The nearest diamond on the floor.
  Vector3 diamond;
  float diamondDistance = std::numeric_limits<float>::infinity();
  const auto consider = [&](Holdout::Component& p) {
    const float d = Vector3::Distance(Flat(p.transform().position()), Flat(me));
    if (d < diamondDistance) {
      diamondDistance = d;
      diamond = p.transform().position();
    }
  };
  ForEachActive<PickableGreenDiamond>(consider);
  ForEachActive<PickableRedDiamond>(consider);

  const bool rolling = s.controller->rolling;
  const bool gunBusy = s.gun && (s.gun->IsReloading() || s.gun->LoadedBulletsLeft <= 0);

  // Reload when empty, or when topping up is safe.
  if (s.gun && !s.controller->reloading && !s.gun->IsReloading() &&
      (s.gun->LoadedBulletsLeft <= 0 || (s.gun->LoadedBulletsLeft < s.gun->MagazineSize / 2 && nearestDistance > 15.0f)))
    input.TapKey(KeyCode::R);

  // With no diamond the first test fails on infinity; with no enemy the second always passes.
  const bool collect = diamondDistance <= maxPickupDistance && nearestDistance > safeDistance;
  if (collect) {
    // Walk straight at it: full forward input alone is the run.
    input.SetMouseButton(0, false);
    const float error = TurnToward(input, s, diamond);
    input.SetAxis("Horizontal", 0.0f);
    // Turn first, walk second: beyond 40 degrees of error the soldier would run off course.
    input.SetAxis("Vertical", std::abs(error) < 40.0f ? 1.0f : 0.0f);
    return;
  }
  if (!nearest) {
    // Nothing to do: drift back toward the middle of the arena.
    input.SetMouseButton(0, false);
    const float error = TurnToward(input, s, Vector3::zero());
    input.SetAxis("Horizontal", 0.0f);
    // Stops within 4 m of the origin, so it does not hunt back and forth across the exact point.
    input.SetAxis("Vertical", Flat(me).magnitude() > 4.0f && std::abs(error) < 40.0f ? 1.0f : 0.0f);
    return;
  }

  // aim cannot be null here, as it falls back to nearest, which was checked above.
  const Vector3 target = aim->transform().position() + Vector3(0, 0.9f, 0);
  const float aimDistance = Vector3::Distance(Flat(target), Flat(me));
  const float error = TurnToward(input, s, target);
  // The roll reacts to the nearest enemy, which need not be the one being aimed at.
  if (nearestDistance < rollDistance && !rolling) {
    input.SetMouseButton(0, false);
    PickRollDirection(input, s, nearest->transform().position());
    input.TapKey(KeyCode::Space);
    return;
  }
  // Line up, then shoot while the way is clear.
  const float cone = std::max(2.0f, std::atan2(0.35f, aimDistance) * Holdout::Mathf::Rad2Deg);
  const Vector3 muzzle = me + Vector3(0, 1.3f, 0);
  const bool clear = !Holdout::Physics::Linecast(world(), muzzle, target, kObstacles);
  const bool fire = !rolling && !gunBusy && std::abs(error) < cone && aimDistance < fireRange && clear;
  input.SetMouseButton(0, fire);
  // Walk toward the nearest diamond while shooting (the legs go at a third of
  // the speed unless straight ahead); with none near, side-step so that the
  // pack does not close in a straight line.
  float h = 0.0f, v = 0.0f;
  if (diamondDistance < 12.0f && nearestDistance > rollDistance + 1.0f) {
    const float heading = (s.camera->orbit.yRotation + 180.0f) * Holdout::Mathf::Deg2Rad;
    const Vector3 to = Flat(diamond - me).normalized();
    // Into the camera's frame: x to the right of the heading, z along it.
    h = to.x * std::cos(heading) - to.z * std::sin(heading);
    // Check with a heading of 90 degrees, facing +x, and a diamond toward +x: h is 0 and v is 1,
    // straight ahead.
    v = to.x * std::sin(heading) + to.z * std::cos(heading);
  } else if (nearestDistance < 10.0f) {
    // Three seconds to one side, then three to the other; closer than 6 m it also backs away.
    h = std::fmod(world().time().timeSinceLevelLoad, 6.0f) < 3.0f ? 1.0f : -1.0f;
    v = nearestDistance < 6.0f ? -1.0f : 0.0f;
  }
  input.SetAxis("Horizontal", h);
  input.SetAxis("Vertical", v);
}

}  // namespace Kestrivane
