/*
 * Turns polled device state into per-frame keys, buttons and axes. Queries about input state go
 * through Latch, which polls the source at most once per world frame, derives the down and up
 * edges, applies on-screen controls and then smooths the remaining axes. Later queries in that
 * frame read the stored results. The source calls the same Latch just before it changes, so the
 * current frame is fixed first and the change shows in the next one.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/app/log.h"
#include "engine/math/mathf.h"

namespace Holdout {

namespace {

InputAxis ButtonAxis(std::string name, KeyCode positive, KeyCode altPositive) {
  InputAxis a;
  a.name = std::move(name);
  a.positiveButton = positive;
  a.altPositiveButton = altPositive;
  // At 1000 units per second, a 1/60 s frame allows a step of about 16.7, so the axis reaches 0 or
  // 1 at once.
  a.gravity = 1000.0f;
  a.sensitivity = 1000.0f;
  return a;
}

InputAxis DirectionAxis(std::string name, KeyCode neg, KeyCode pos, KeyCode altNeg, KeyCode altPos) {
  InputAxis a;
  a.name = std::move(name);
  a.negativeButton = neg;
  a.positiveButton = pos;
  a.altNegativeButton = altNeg;
  a.altPositiveButton = altPos;
  // A rate of 3 takes a third of a second to go from 0 to full deflection, or back.
  a.gravity = 3.0f;
  a.sensitivity = 3.0f;
  a.snap = true;
  return a;
}

InputAxis PointerAxis(std::string name, MouseAxis axis) {
  InputAxis a;
  a.name = std::move(name);
  a.type = InputAxisType::MouseMovement;
  a.mouseAxis = axis;
  // No dead zone, so the smallest pointer movement still counts.
  a.dead = 0.0f;
  a.sensitivity = 0.1f;
  return a;
}

bool Bit(const std::bitset<kKeyCodeCount>& bits, KeyCode key) {
  // None fails the validity check, so an unassigned button slot reads as not held.
  return IsValidKeyCode(key) && bits[static_cast<std::size_t>(key)];
}

bool AnyButtonOf(const InputAxis& a, const std::bitset<kKeyCodeCount>& bits) {
  return Bit(bits, a.positiveButton) || Bit(bits, a.altPositiveButton) || Bit(bits, a.negativeButton) ||
         Bit(bits, a.altNegativeButton);
}

KeyCode MouseButtonKey(int button) {
  // A button number out of range maps to None, which reads as not pressed.
  return button >= 0 && button < kMouseButtonCount ? static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button)
                                                   : KeyCode::None;
}

}  // namespace

Input::Input(World& world) : world_(world) {
  for (InputAxis a : {DirectionAxis("Horizontal", KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::A, KeyCode::D),
                      DirectionAxis("Vertical", KeyCode::DownArrow, KeyCode::UpArrow, KeyCode::S, KeyCode::W),
                      ButtonAxis("Fire1", KeyCode::LeftControl, KeyCode::Mouse0),
                      ButtonAxis("Fire2", KeyCode::LeftAlt, KeyCode::Mouse1),
                      ButtonAxis("Fire3", KeyCode::LeftShift, KeyCode::Mouse2),
                      ButtonAxis("Jump", KeyCode::Space, KeyCode::None),
                      PointerAxis("Mouse X", MouseAxis::X), PointerAxis("Mouse Y", MouseAxis::Y),
                      PointerAxis("Mouse ScrollWheel", MouseAxis::ScrollWheel),
                      ButtonAxis("Submit", KeyCode::Return, KeyCode::KeypadEnter),
                      ButtonAxis("Cancel", KeyCode::Escape, KeyCode::None)})
    SetAxisSettings(std::move(a));
  SetSource(std::make_unique<ScriptedInputSource>());
}

// The listener captures this, so it is detached before the members it would use are destroyed.
Input::~Input() { source_->SetChangeListener(nullptr); }

// --- source --------------------------------------------------------------------

void Input::SetSource(std::unique_ptr<InputSource> source) {
  // Ignoring null keeps source_ set from the constructor on, so other methods use it unchecked.
  if (!source) return;
  if (source_) {
    // This frame keeps what the old source reported.
    Latch();
    source_->SetChangeListener(nullptr);
  }
  source_ = std::move(source);
  // After a swap the frame is already latched, so the new source is first polled in the next
  // frame.
  source_->SetChangeListener([this] { Latch(); });
}

ScriptedInputSource& Input::UseScriptedSource() {
  // An installed scripted source is returned as it is, with its held keys and pending changes.
  if (auto* s = dynamic_cast<ScriptedInputSource*>(source_.get())) return *s;
  auto s = std::make_unique<ScriptedInputSource>();
  ScriptedInputSource& ref = *s;
  SetSource(std::move(s));
  return ref;
}

// Covers frames in which nothing asked, so edges and smoothing do not skip a frame.
void Input::OnUpdate(float) { Latch(); }

void Input::Latch() {
  const long long frame = world_.time().frameCount;
  if (latchedFrame_ == frame) return;
  // Marked before polling, so a source that announces a change from inside Poll returns at the
  // check above instead of recursing.
  latchedFrame_ = frame;

  const auto wasHeld = held_;
  source_->Poll(snapshot_);
  held_ = snapshot_.held;
  // Both sources of edges are needed. A tap between two polls leaves held unchanged and shows only
  // in pressed and released, while the comparison catches keys whose state differs after a source
  // swap.
  down_ = snapshot_.pressed | (held_ & ~wasHeld);
  up_ = snapshot_.released | (wasHeld & ~held_);

  // On-screen buttons the source no longer reports have been let go.
  for (auto& [name, b] : virtualButtons_) {
    // Held is cleared first and set again only for reported buttons, so one that vanished ends
    // with wasHeld true and held false and gets its up edge below.
    b.wasHeld = std::exchange(b.held, false);
    b.down = b.up = false;
  }
  for (const VirtualButtonState& v : snapshot_.buttons) {
    ButtonState& b = virtualButtons_[v.name];
    b.held = v.held;
    b.down = v.pressed || (v.held && !b.wasHeld);
    b.up = v.released || (b.wasHeld && !v.held);
  }
  for (auto& [name, b] : virtualButtons_)
    if (b.wasHeld && !b.held) b.up = true;

  virtualAxes_.clear();
  for (AxisState& a : axes_) a.overridden = false;
  for (const VirtualAxisValue& v : snapshot_.axes) {
    if (AxisState* a = FindAxis(v.name)) {
      a->overridden = true;
      // Writing value as well lets smoothing carry on from the stick once it is cleared: from 0.6
      // at gravity 3, it takes 0.2 s to reach 0.
      a->value = a->raw = v.value;
    } else {
      virtualAxes_[v.name] = v.value;
    }
  }

  // Smoothing runs on real time, so menus keep working while the game is paused.
  const Time& t = world_.time();
  // The cap keeps a long stall from moving an axis all the way in one frame.
  const float dt = std::min(t.unscaledDeltaTime, t.maximumDeltaTime);
  for (AxisState& a : axes_)
    if (!a.overridden) UpdateAxis(a, dt);
}

void Input::UpdateAxis(AxisState& a, float dt) {
  const InputAxis& s = a.settings;
  const float sign = s.invert ? -1.0f : 1.0f;
  if (s.type == InputAxisType::MouseMovement) {
    const float delta = s.mouseAxis == MouseAxis::X   ? snapshot_.mouseDelta.x
                        : s.mouseAxis == MouseAxis::Y ? snapshot_.mouseDelta.y
                                                      : snapshot_.scrollDelta;
    // The delta already covers the whole frame, so dt is not applied: 10 pixels at 0.1 read as 1.
    a.value = a.raw = delta * s.sensitivity * sign;
    return;
  }
  const bool positive = Bit(held_, s.positiveButton) || Bit(held_, s.altPositiveButton);
  const bool negative = Bit(held_, s.negativeButton) || Bit(held_, s.altNegativeButton);
  // Opposite buttons held together cancel to 0, and the axis then falls back by gravity.
  const float target = ((positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f)) * sign;
  a.raw = target;
  if (target != 0.0f) {
    // With snap, going from -0.8 toward 1 restarts at 0; at sensitivity 3 and a 0.02 s step the
    // value becomes 0.06 instead of -0.74.
    if (s.snap && a.value != 0.0f && (a.value > 0.0f) != (target > 0.0f)) a.value = 0.0f;
    a.value = Mathf::MoveTowards(a.value, target, s.sensitivity * dt);
  } else {
    a.value = Mathf::MoveTowards(a.value, 0.0f, s.gravity * dt);
  }
}

// --- settings ----------------------------------------------------------------------

void Input::SetAxisSettings(InputAxis axis) {
  if (AxisState* a = FindAxis(axis.name)) {
    // Only the settings change; the current value stays, so a rebind mid-game does not jump.
    a->settings = std::move(axis);
    return;
  }
  // The name must be indexed before the axis is moved from. Axes are not removed, so stored
  // indices stay valid.
  axisIndex_.emplace(axis.name, axes_.size());
  axes_.push_back({std::move(axis)});
}

const InputAxis* Input::FindAxisSettings(std::string_view name) const {
  const auto it = axisIndex_.find(name);
  // Points into the axis vector, so adding another axis can invalidate it.
  return it == axisIndex_.end() ? nullptr : &axes_[it->second].settings;
}

Input::AxisState* Input::FindAxis(std::string_view name) {
  const auto it = axisIndex_.find(name);
  return it == axisIndex_.end() ? nullptr : &axes_[it->second];
}

void Input::ReportMissing(std::string_view name) {
  // The set limits the error to one per name, even when the name is queried each frame.
  if (reported_.emplace(name).second) Log::Error("Input Axis " + std::string(name) + " is not setup.");
}

// --- queries -------------------------------------------------------------------------

float Input::ReadAxis(std::string_view name, bool raw) {
  Latch();
  if (const AxisState* a = FindAxis(name)) {
    if (raw || a->overridden || a->settings.type == InputAxisType::MouseMovement)
      return std::fabs(a->raw) < a->settings.dead ? 0.0f : a->raw;
    // The dead zone applies only to the result; the stored value keeps moving, so slow smoothing
    // is not stuck at 0.
    return std::fabs(a->value) < a->settings.dead ? 0.0f : a->value;
  }
  if (const auto it = virtualAxes_.find(name); it != virtualAxes_.end()) return it->second;
  ReportMissing(name);
  return 0.0f;
}

float Input::GetAxis(std::string_view name) { return ReadAxis(name, false); }
float Input::GetAxisRaw(std::string_view name) { return ReadAxis(name, true); }

bool Input::ReadButton(std::string_view name, const std::bitset<kKeyCodeCount>& keys, bool ButtonState::*which) {
  Latch();
  const AxisState* a = FindAxis(name);
  const auto v = virtualButtons_.find(name);
  if (!a && v == virtualButtons_.end()) {
    ReportMissing(name);
    return false;
  }
  // Negative keys count too: holding A makes GetButton("Horizontal") true. The key set and the
  // member pointer must describe the same edge.
  return (a && AnyButtonOf(a->settings, keys)) || (v != virtualButtons_.end() && v->second.*which);
}

bool Input::GetButton(std::string_view name) { return ReadButton(name, held_, &ButtonState::held); }
bool Input::GetButtonDown(std::string_view name) { return ReadButton(name, down_, &ButtonState::down); }
bool Input::GetButtonUp(std::string_view name) { return ReadButton(name, up_, &ButtonState::up); }

bool Input::GetKey(KeyCode key) {
  Latch();
  return Bit(held_, key);
}
bool Input::GetKeyDown(KeyCode key) {
  Latch();
  return Bit(down_, key);
}
bool Input::GetKeyUp(KeyCode key) {
  Latch();
  return Bit(up_, key);
}
bool Input::GetMouseButton(int button) { return GetKey(MouseButtonKey(button)); }
bool Input::GetMouseButtonDown(int button) { return GetKeyDown(MouseButtonKey(button)); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(MouseButtonKey(button)); }

bool Input::anyKey() {
  Latch();
  // Covers keys and pointer buttons, which share the bitset, but not on-screen buttons.
  return held_.any();
}
bool Input::anyKeyDown() {
  Latch();
  return down_.any();
}

Vector3 Input::mousePosition() {
  Latch();
  return {snapshot_.mousePosition.x, snapshot_.mousePosition.y, 0.0f};
}

Vector2 Input::mouseScrollDelta() {
  Latch();
  return {0.0f, snapshot_.scrollDelta};
}

}  // namespace Holdout
