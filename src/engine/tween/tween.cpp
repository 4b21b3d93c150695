/*
 * Keeps running moves and turns in one list and advances them by the frame's time. Move and LookAt
 * capture start and end values, and Add gives the entry its id. OnUpdate then applies the eased
 * fraction until the duration is reached, when Complete sets the end value and runs the callback.
 * Entries are only marked finished when killed or completed, and are erased at the end of
 * OnUpdate, so indices stay valid while callbacks run.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"

namespace Holdout {

float Evaluate(Ease ease, float t) {
  t = Mathf::Clamp01(t);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    // The halves mirror each other and meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      const float u = 1.0f - t;
      return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
    }
    case Ease::InSine: return 1.0f - std::cos(t * Mathf::PI * 0.5f);
    case Ease::OutSine: return std::sin(t * Mathf::PI * 0.5f);
    case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * Mathf::PI));
  }
  return t;
}

TweenHandle Tween::Add(Entry entry) {
  entry.id = nextId_++;
  const TweenHandle handle{entry.id};
  if (entry.duration <= 0.0f) {
    // Instant tweens take their end value now; the callback keeps its usual timing.
    entry.duration = 0.0f;
    if (Transform* t = entry.target.Get()) Apply(entry, *t, 1.0f);
  }
  entries_.push_back(std::move(entry));
  return handle;
}

TweenHandle Tween::Move(Transform& transform, Vector3 target, float duration, std::function<void()> onComplete,
                        Ease ease) {
  Entry e{};
  e.target = &transform;
  e.kind = Kind::Move;
  e.fromPosition = transform.position();
  e.toPosition = target;
  // An infinite or NaN duration becomes 0, so the tween is handled as instant.
  e.duration = std::isfinite(duration) ? duration : 0.0f;
  e.ease = ease;
  e.onComplete = std::move(onComplete);
  return Add(std::move(e));
}

TweenHandle Tween::LookAt(Transform& transform, Vector3 point, float duration, std::function<void()> onComplete,
                          Ease ease) {
  Entry e{};
  e.target = &transform;
  e.kind = Kind::Rotate;
  e.fromRotation = transform.rotation();
  const Vector3 direction = point - transform.position();
  // Looking at its own position leaves the object as it is.
  e.toRotation = direction.sqrMagnitude() > 0.0f ? Quaternion::LookRotation(direction) : e.fromRotation;
  e.duration = std::isfinite(duration) ? duration : 0.0f;
  e.ease = ease;
  e.onComplete = std::move(onComplete);
  return Add(std::move(e));
}

void Tween::Apply(Entry& e, Transform& t, float fraction) {
  const float k = Evaluate(e.ease, fraction);
  if (e.kind == Kind::Move)
    t.SetPosition(fraction >= 1.0f ? e.toPosition : Vector3::LerpUnclamped(e.fromPosition, e.toPosition, k));
  else
    t.SetRotation(fraction >= 1.0f ? e.toRotation : Quaternion::Slerp(e.fromRotation, e.toRotation, k));
}

// Marking the entry finished before the callback runs makes a Kill of the same tween from inside
// it do nothing. If the target is gone, neither the end value nor the callback is applied.
void Tween::Complete(std::size_t index) {
  Entry& e = entries_[index];
  e.finished = true;
  Transform* t = e.target.Get();
  if (!t) return;
  Apply(e, *t, 1.0f);
  // The callback may start or kill tweens, which can move the entries.
  const std::function<void()> done = std::move(e.onComplete);
  if (done) done();
}

void Tween::OnUpdate(float dt) {
  // Tweens started by a callback below wait for the next update.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (e.finished) continue;
    Transform* t = e.target.Get();
    if (!t) {
      e.finished = true;
      continue;
    }
    e.elapsed += dt;
    // With a duration of 0.5 and steps of 0.2 the fractions are 0.4 and 0.8, and the third step
    // completes the tween. A zero duration completes here on a step of 0 or more, before the
    // division below.
    if (e.elapsed >= e.duration) {
      Complete(i);
      continue;
    }
    Apply(e, *t, e.elapsed / e.duration);
  }
  std::erase_if(entries_, [](const Entry& e) { return e.finished; });
}

bool Tween::IsActive(TweenHandle handle) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.id == handle.id && !e.finished && e.target;
  });
}

void Tween::Kill(TweenHandle handle, bool complete) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Finished entries can linger until the next update, so they are skipped and a callback cannot
    // run twice.
    if (entries_[i].id != handle.id || entries_[i].finished) continue;
    if (complete)
      Complete(i);
    else
      entries_[i].finished = true;
    return;
  }
}

// Ids are collected first because completing a tween runs its callback, which may add entries to
// the list being walked. Tweens such a callback starts on the same object are not killed, and the
// result counts those found at the start.
int Tween::Kill(const Transform& transform, bool complete) {
  std::vector<std::uint64_t> ids;
  for (const Entry& e : entries_)
    if (!e.finished && e.target.Get() == &transform) ids.push_back(e.id);
  for (std::uint64_t id : ids) Kill(TweenHandle{id}, complete);
  return static_cast<int>(ids.size());
}

int Tween::ActiveCount() const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.finished && e.target; }));
}

}  // namespace Holdout
