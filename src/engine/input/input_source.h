#pragma once
// Where the input layer reads the devices from. A source reports, at each
// poll, what is held now and what changed since the previous poll (a key
// pressed and released between two polls still counts as pressed and
// released once). The scripted source below serves tests and the autopilot;
// a real device source implements the same interface.
#include <bitset>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/math/vector.h"

namespace Holdout {

// A virtual button fed by an on-screen control, by name.
struct VirtualButtonState {
  std::string name;
  bool held = false;
  bool pressed = false;   // went down since the last poll
  bool released = false;  // went up since the last poll
};

// A virtual axis value fed by an on-screen stick, by name; it takes the place
// of the axis's own devices while set.
struct VirtualAxisValue {
  std::string name;
  float value = 0.0f;
};

struct InputSnapshot {
  std::bitset<kKeyCodeCount> held;
  std::bitset<kKeyCodeCount> pressed;   // went down since the last poll
  std::bitset<kKeyCodeCount> released;  // went up since the last poll
  Vector2 mousePosition;                // pixels from the bottom left
  Vector2 mouseDelta;                   // pixels moved since the last poll
  float scrollDelta = 0.0f;             // wheel notches since the last poll
  std::vector<VirtualAxisValue> axes;
  std::vector<VirtualButtonState> buttons;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Fills `out` (overwriting it) and starts a new interval of changes.
  virtual void Poll(InputSnapshot& out) = 0;

  // The input layer listens so that a change made in the middle of a frame
  // is seen from the next frame on, never half-way through this one.
  void SetChangeListener(std::function<void()> listener) { changeListener_ = std::move(listener); }

 protected:
  void WillChange() {
    if (changeListener_) changeListener_();
  }

 private:
  std::function<void()> changeListener_;
};

// Device state set from code. Changes take effect at the next frame.
class ScriptedInputSource final : public InputSource {
 public:
  void SetKey(KeyCode key, bool held);
  void PressKey(KeyCode key) { SetKey(key, true); }
  void ReleaseKey(KeyCode key) { SetKey(key, false); }
  // Pressed and released before the next frame: seen as down and up in one frame.
  void TapKey(KeyCode key);
  // Pointer buttons 0..6.
  void SetMouseButton(int button, bool held);
  // Moves the pointer; the movement is the next frame's mouse delta.
  void MoveMouse(Vector2 delta);
  // Places the pointer without a movement.
  void SetMousePosition(Vector2 position);
  // Wheel notches for the next frame (positive away from the user).
  void Scroll(float notches);
  // On-screen stick value for an axis, clamped to -1..1, until cleared.
  void SetAxis(std::string_view name, float value);
  void ClearAxis(std::string_view name);
  // On-screen button by name.
  void SetButton(std::string_view name, bool held);
  void TapButton(std::string_view name);
  // Lets go of everything: keys, pointer buttons, sticks and on-screen buttons.
  void ReleaseAll();

  void Poll(InputSnapshot& out) override;

 private:
  VirtualButtonState& Button(std::string_view name);

  InputSnapshot state_;
};

}  // namespace Holdout
