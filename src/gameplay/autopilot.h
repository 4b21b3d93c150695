#pragma once
// A player that plays the game by itself, for headless runs: it presses Play
// on the main menu, then in the level turns the camera toward the nearest
// enemy, fires when it is lined up, rolls away from enemies that come too
// close, reloads, walks over diamonds when the coast is clear and picks an
// upgrade when the upgrade panel opens. It stops once the level-failed
// screen shows.
//
// It acts only as a person would: through the scripted input source (axes,
// keys, pointer button 0) and by clicking UI buttons. It reads the world to
// decide. Sit it on an object that survives scene loads.
#include <string>

#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "ui/ui_states.h"

namespace Holdout {
class ScriptedInputSource;
class Button;
}  // namespace Holdout

namespace Flintmarch {
class BaseGun;
class CharacterHealth;
}  // namespace Flintmarch

namespace Kestrivane {

class EnemyHealthCustom;
class GenericUiManager;
class SoldierController;
class SoldierCamera;
class OverlapSphereFinder;
class SpinningGOHandle;

class Autopilot : public Holdout::Behaviour {
  HOLDOUT_CLASS(Autopilot, Holdout::Behaviour)
 public:
  enum class Phase { Waiting, Menu, Level, Failed };

  float menuDelay = 1.0f;            // [s] on the main menu before pressing Play
  float upgradeDelay = 0.5f;         // [s] looking at the upgrade panel before choosing
  float rollDistance = 2.5f;         // [m] an enemy this close: roll away
  float safeDistance = 8.0f;         // [m] no enemy this close: go for diamonds
  float fireRange = 40.0f;           // [m] farthest enemy worth a shot
  float maxPickupDistance = 25.0f;   // [m] farthest diamond worth a walk

  void Update() override;

  Phase phase() const { return phase_; }
  // The level-failed screen is up: the run is over.
  bool finished() const { return phase_ == Phase::Failed; }
  // Play presses and upgrade choices so far.
  int playPresses() const { return playPresses_; }
  int upgradeClicks() const { return upgradeClicks_; }

 private:
  struct Soldier {
    SoldierController* controller = nullptr;
    SoldierCamera* camera = nullptr;
    Flintmarch::BaseGun* gun = nullptr;
    Flintmarch::CharacterHealth* health = nullptr;
  };

  GenericUiManager* Manager();
  bool Shown(AllScreenSpaceUiState state);
  // A button of the state's panel by object name (visible or not).
  Holdout::Button* PanelButton(AllScreenSpaceUiState state, const std::string& name);

  void OnMenu(Holdout::ScriptedInputSource& input);
  void OnUpgradePanel(Holdout::ScriptedInputSource& input);
  void OnLevel(Holdout::ScriptedInputSource& input);
  bool FindSoldier(Soldier& s);
  // Turns the orbit (and so the soldier) toward `point`; the remaining
  // yaw error in degrees.
  float TurnToward(Holdout::ScriptedInputSource& input, const Soldier& s, Holdout::Vector3 point);
  // Of back, left and right relative to the camera, the way with the most
  // room from walls and enemies; holds its key.
  void PickRollDirection(Holdout::ScriptedInputSource& input, const Soldier& s, Holdout::Vector3 threat);

  Phase phase_ = Phase::Waiting;
  std::string scene_;
  float sceneSince_ = 0.0f;  // unscaled time the current screen state began
  float upgradeSince_ = -1.0f;
  int playPresses_ = 0;
  int upgradeClicks_ = 0;
  bool pressedPlayHere_ = false;
  Holdout::Ref<GenericUiManager> manager_;
  Holdout::Ref<Holdout::GameObject> player_;
  Holdout::Ref<const EnemyHealthCustom> target_;  // the enemy being shot
};

}  // namespace Kestrivane
