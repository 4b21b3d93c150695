/*
 * Collects device changes made from code until the next poll. Each setter calls WillChange before
 * touching the state, because the listener may poll right then and must copy the old values. Poll
 * hands out the whole state and clears only the changes, so held keys and sticks persist.
 */
#include "engine/input/input_source.h"

#include <algorithm>

#include "engine/math/mathf.h"

namespace Holdout {

void ScriptedInputSource::SetKey(KeyCode key, bool held) {
  if (!IsValidKeyCode(key)) return;
  const auto i = static_cast<std::size_t>(key);
  // Repeating the current state is no change and creates no second edge.
  if (state_.held[i] == held) return;
  WillChange();
  state_.held[i] = held;
  (held ? state_.pressed : state_.released)[i] = true;
}

void ScriptedInputSource::TapKey(KeyCode key) {
  // Leaves held false with both edges set. If the key was already down, only the release is
  // recorded.
  SetKey(key, true);
  SetKey(key, false);
}

void ScriptedInputSource::SetMouseButton(int button, bool held) {
  if (button < 0 || button >= kMouseButtonCount) return;
  SetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button), held);
}

void ScriptedInputSource::MoveMouse(Vector2 delta) {
  WillChange();
  // Moves add up until polled: 3 then 4 pixels give a delta of 7.
  state_.mouseDelta = state_.mouseDelta + delta;
  state_.mousePosition = state_.mousePosition + delta;
}

void ScriptedInputSource::SetMousePosition(Vector2 position) {
  WillChange();
  state_.mousePosition = position;
}

void ScriptedInputSource::Scroll(float notches) {
  WillChange();
  state_.scrollDelta += notches;
}

void ScriptedInputSource::SetAxis(std::string_view name, float value) {
  WillChange();
  value = Mathf::Clamp(value, -1.0f, 1.0f);
  for (auto& a : state_.axes)
    if (a.name == name) {
      a.value = value;
      return;
    }
  state_.axes.push_back({std::string(name), value});
}

void ScriptedInputSource::ClearAxis(std::string_view name) {
  WillChange();
  std::erase_if(state_.axes, [&](const VirtualAxisValue& a) { return a.name == name; });
}

VirtualButtonState& ScriptedInputSource::Button(std::string_view name) {
  for (auto& b : state_.buttons)
    if (b.name == name) return b;
  // The reference holds only until another button is added, as the vector may reallocate.
  return state_.buttons.emplace_back(VirtualButtonState{std::string(name)});
}

void ScriptedInputSource::SetButton(std::string_view name, bool held) {
  WillChange();
  // An unknown name is added even when set to not held, so the input layer learns of it.
  VirtualButtonState& b = Button(name);
  if (b.held == held) return;
  b.held = held;
  (held ? b.pressed : b.released) = true;
}

void ScriptedInputSource::TapButton(std::string_view name) {
  SetButton(name, true);
  SetButton(name, false);
}

void ScriptedInputSource::ReleaseAll() {
  WillChange();
  // Merged with releases still waiting to be polled, so those are not lost.
  state_.released |= state_.held;
  state_.held.reset();
  state_.axes.clear();
  for (auto& b : state_.buttons)
    if (b.held) {
      b.held = false;
      b.released = true;
    }
}

void ScriptedInputSource::Poll(InputSnapshot& out) {
  // The copy must come before the resets, or the edges would never be reported.
  out = state_;
  state_.pressed.reset();
  state_.released.reset();
  state_.mouseDelta = Vector2::zero();
  state_.scrollDelta = 0.0f;
  for (auto& b : state_.buttons) b.pressed = b.released = false;
}

}  // namespace Holdout
