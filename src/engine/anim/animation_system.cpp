/*
 * Loads controllers by path for sharing and steps the registered animators each frame. Animators
 * are held as handles from their OnEnable to their OnDisable. While a step walks the list, entries
 * are blanked or appended but not erased, and the gaps are swept out when it ends.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/app/log.h"
#include "engine/scene/scene_file.h"

namespace Holdout {

std::shared_ptr<const AnimatorController> AnimationSystem::Controller(const std::string& path) {
  if (const auto it = controllers_.find(path); it != controllers_.end()) return it->second;
  // A failed path is remembered, so it is neither read nor logged again; AddController can still
  // supply it.
  if (failed_.contains(path)) return nullptr;
  std::string error;
  const auto resolved = ResolveDocumentPath(path, error);
  auto loaded = resolved ? LoadAnimatorControllerFile(*resolved, error) : nullptr;
  if (!loaded) {
    failed_.insert(path);
    Log::Error("Animator controller not loaded: " + error);
    return nullptr;
  }
  controllers_.emplace(path, loaded);
  return loaded;
}

void AnimationSystem::AddController(const std::string& path, std::shared_ptr<const AnimatorController> controller) {
  if (!controller) return;
  failed_.erase(path);
  // Replaces an earlier controller for later lookups; animators already bound keep the one they
  // hold.
  controllers_[path] = std::move(controller);
}

std::size_t AnimationSystem::animatorCount() const {
  return static_cast<std::size_t>(std::count_if(animators_.begin(), animators_.end(),
                                                [](const Ref<Animator>& a) { return static_cast<bool>(a); }));
}

void AnimationSystem::Register(Animator& animator) {
  if (std::find(animators_.begin(), animators_.end(), Ref<Animator>(&animator)) == animators_.end())
    animators_.emplace_back(&animator);
}

void AnimationSystem::Unregister(Animator& animator) {
  // Blanking keeps the indexes steady for a running OnAnimate. An animator disabled and enabled
  // again during a step moves to the end of the list.
  for (Ref<Animator>& a : animators_)
    if (a.Get() == &animator) a = nullptr;
  if (!stepping_) std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

bool AnimationSystem::FirstReport(const std::string& key) { return reported_.insert(key).second; }

void AnimationSystem::OnAnimate(float dt) {
  // Clip events may enable, disable or destroy animators: walk by index, and
  // leave animators enabled meanwhile for the next frame.
  stepping_ = true;
  // With 3 animators registered, one enabled by an event lands at index 3, past this count.
  const std::size_t count = animators_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Animator* a = animators_[i].Get();
    if (a && a->isActiveAndEnabled()) a->Step(dt);
  }
  stepping_ = false;
  std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

}  // namespace Holdout
