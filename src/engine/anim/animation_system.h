#pragma once
// The animation phase of a world: advances every enabled animator once per
// frame (after routines, before LateUpdate), which delivers clip events, and
// keeps the world's controller assets, each loaded once per path and shared.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/scene/world.h"

namespace Holdout {

class AnimationSystem final : public WorldSystem {
 public:
  explicit AnimationSystem(World&) {}

  // The controller at `path` (relative to the data root), loaded on first use
  // and shared afterwards. A document that fails to load is reported once, as
  // an error naming the file, the JSON path and what was expected; it yields
  // null every time.
  std::shared_ptr<const AnimatorController> Controller(const std::string& path);
  // Makes a controller available under `path` without reading a file.
  void AddController(const std::string& path, std::shared_ptr<const AnimatorController> controller);

  std::size_t animatorCount() const;

  void OnAnimate(float dt) override;

  // --- used by Animator ------------------------------------------------------------
  void Register(Animator& animator);
  void Unregister(Animator& animator);
  // True the first time `key` is reported in this world, so a fault that
  // repeats every frame (or on every pooled copy) is logged once.
  bool FirstReport(const std::string& key);

 private:
  std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
  std::unordered_set<std::string> failed_;
  std::vector<Ref<Animator>> animators_;
  bool stepping_ = false;
  std::unordered_set<std::string> reported_;
};

}  // namespace Holdout
