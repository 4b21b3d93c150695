#pragma once
// Tweens: move an object to a point, or turn it toward a point, over a
// duration of game time, with an ease and a completion callback. The Tween
// system of the world advances them after Update; a tween whose object has
// been destroyed stops silently (no callback). Game code uses the Tweens
// helpers:
//
//   Tweens::Move(dagger.transform(), enemyPos, 1.0f, [=] { Despawn(dagger); });
//   Tweens::LookAt(dagger.transform(), enemyPos, 0.0f);
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace Holdout {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine };

// The eased fraction for a linear fraction t in [0, 1].
float Evaluate(Ease ease, float t);

// Identifies one tween; 0 is none.
struct TweenHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TweenHandle&) const = default;
};

class Tween final : public WorldSystem {
 public:
  explicit Tween(World&) {}

  // Moves the object's world position from where it is now to `target`. A
  // duration of 0 or less places it at once; onComplete still runs at the
  // next tween update, never inside this call.
  TweenHandle Move(Transform& transform, Vector3 target, float duration, std::function<void()> onComplete = {},
                   Ease ease = Ease::Linear);
  // Turns the object from its rotation now to face `point` (world up), as
  // seen from where it is now. A duration of 0 or less turns it at once.
  TweenHandle LookAt(Transform& transform, Vector3 point, float duration, std::function<void()> onComplete = {},
                     Ease ease = Ease::Linear);

  bool IsActive(TweenHandle handle) const;
  // Stops one tween; with complete, it first jumps to its end and calls back.
  void Kill(TweenHandle handle, bool complete = false);
  // Stops every tween of the object; returns how many.
  int Kill(const Transform& transform, bool complete = false);
  int ActiveCount() const;

  void OnUpdate(float dt) override;

 private:
  enum class Kind { Move, Rotate };
  struct Entry {
    std::uint64_t id;
    Ref<Transform> target;
    Kind kind;
    Vector3 fromPosition, toPosition;
    Quaternion fromRotation, toRotation;
    float duration;
    float elapsed = 0.0f;
    Ease ease;
    std::function<void()> onComplete;
    bool finished = false;  // killed, completed or target gone
  };

  TweenHandle Add(Entry entry);
  static void Apply(Entry& e, Transform& t, float fraction);
  // Jumps to the end and calls back; the entry may not be touched afterwards.
  void Complete(std::size_t index);

  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
};

// Shortcuts on the object's own world.
struct Tweens {
  static TweenHandle Move(Transform& transform, Vector3 target, float duration,
                          std::function<void()> onComplete = {}, Ease ease = Ease::Linear) {
    return transform.world().System<Tween>().Move(transform, target, duration, std::move(onComplete), ease);
  }
  static TweenHandle LookAt(Transform& transform, Vector3 point, float duration,
                            std::function<void()> onComplete = {}, Ease ease = Ease::Linear) {
    return transform.world().System<Tween>().LookAt(transform, point, duration, std::move(onComplete), ease);
  }
  static int Kill(const Transform& transform, bool complete = false) {
    return transform.world().System<Tween>().Kill(transform, complete);
  }
};

}  // namespace Holdout
