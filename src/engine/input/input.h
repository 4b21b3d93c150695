#pragma once
// The input layer of one world: named virtual axes (smoothed and raw),
// virtual buttons, keys by code, pointer buttons, pointer position and the
// cursor's lock. It samples its source once per frame, on first use in the
// frame (or after Update when nothing asked), so "down this frame" and "up
// this frame" hold for exactly one world frame, whichever phase asks.
//
// The default axes are those of a mainstream engine's input settings:
//   "Horizontal"  left/right arrows, alt a/d     gravity 3, sensitivity 3, snap
//   "Vertical"    down/up arrows,    alt s/w     gravity 3, sensitivity 3, snap
//   "Fire1"       left ctrl, alt pointer 0       "Fire2" left alt, alt pointer 1
//   "Fire3"       left shift, alt pointer 2      "Jump" space
//   "Submit"      return, alt keypad enter       "Cancel" escape
//   "Mouse X", "Mouse Y", "Mouse ScrollWheel"    pointer deltas × 0.1
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/input/input_source.h"
#include "engine/input/key_code.h"
#include "engine/math/vector.h"
#include "engine/scene/world.h"

namespace Holdout {

enum class InputAxisType { KeyOrMouseButton, MouseMovement };
enum class MouseAxis { X, Y, ScrollWheel };

// One virtual axis; a button is an axis read with GetButton.
struct InputAxis {
  std::string name;
  InputAxisType type = InputAxisType::KeyOrMouseButton;
  KeyCode negativeButton = KeyCode::None;
  KeyCode positiveButton = KeyCode::None;
  KeyCode altNegativeButton = KeyCode::None;
  KeyCode altPositiveButton = KeyCode::None;
  float gravity = 0.0f;      // [units/s] fall back to 0 when no button is held
  float dead = 0.001f;       // [units] smaller magnitudes read as 0
  float sensitivity = 1.0f;  // [units/s] rise toward a held button; mouse: units per pixel or notch
  bool snap = false;         // jump to 0 first when the opposite direction is pressed
  bool invert = false;
  MouseAxis mouseAxis = MouseAxis::X;  // for MouseMovement axes
};

enum class CursorLockMode { None, Locked, Confined };

struct Cursor {
  CursorLockMode lockState = CursorLockMode::None;
  bool visible = true;
};

class Input final : public WorldSystem {
 public:
  explicit Input(World& world);
  ~Input() override;

  // --- axes and buttons by name ----------------------------------------------
  // Smoothed value in -1..1 for button axes, deltas for pointer axes.
  float GetAxis(std::string_view name);
  // Unsmoothed: -1, 0 or 1 for button axes; a stick's own value while one is set.
  float GetAxisRaw(std::string_view name);
  bool GetButton(std::string_view name);      // held
  bool GetButtonDown(std::string_view name);  // pressed this frame
  bool GetButtonUp(std::string_view name);    // released this frame

  // --- keys and pointer --------------------------------------------------------
  bool GetKey(KeyCode key);
  bool GetKeyDown(KeyCode key);
  bool GetKeyUp(KeyCode key);
  bool GetMouseButton(int button);
  bool GetMouseButtonDown(int button);
  bool GetMouseButtonUp(int button);
  bool anyKey();
  bool anyKeyDown();
  Vector3 mousePosition();
  // Wheel notches this frame, in y.
  Vector2 mouseScrollDelta();

  Cursor& cursor() { return cursor_; }

  // --- settings ----------------------------------------------------------------
  // Adds an axis, or replaces the one of the same name.
  void SetAxisSettings(InputAxis axis);
  const InputAxis* FindAxisSettings(std::string_view name) const;

  // --- source --------------------------------------------------------------------
  // Replaces the source; the default is a scripted source with nothing held.
  void SetSource(std::unique_ptr<InputSource> source);
  InputSource& source() { return *source_; }
  // The scripted source, installed in place of another source if need be.
  ScriptedInputSource& UseScriptedSource();

  void OnUpdate(float dt) override;

 private:
  struct AxisState {
    InputAxis settings;
    float value = 0.0f;  // smoothed, before the dead zone
    float raw = 0.0f;
    bool overridden = false;
  };
  // An on-screen button, kept by name once the source has reported it.
  struct ButtonState {
    bool held = false, down = false, up = false;
    bool wasHeld = false;  // in the previous frame
  };
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class V>
  using NameMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

  // Samples the source for the current frame if that has not happened yet.
  void Latch();
  void UpdateAxis(AxisState& a, float dt);
  AxisState* FindAxis(std::string_view name);
  float ReadAxis(std::string_view name, bool raw);
  bool ReadButton(std::string_view name, const std::bitset<kKeyCodeCount>& keys, bool ButtonState::*which);
  void ReportMissing(std::string_view name);

  World& world_;
  std::unique_ptr<InputSource> source_;
  long long latchedFrame_ = -1;
  InputSnapshot snapshot_;
  std::bitset<kKeyCodeCount> held_, down_, up_;
  std::vector<AxisState> axes_;
  NameMap<std::size_t> axisIndex_;
  NameMap<ButtonState> virtualButtons_;
  NameMap<float> virtualAxes_;  // stick values for names without axis settings
  Cursor cursor_;
  std::unordered_set<std::string> reported_;
};

}  // namespace Holdout
