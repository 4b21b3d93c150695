/*
 * Turns animation clip events into sounds and into changes of the soldier's state. Start looks up
 * the audio source on this object and the controller on its parent; the sound events then go
 * through PlayOnce, while the two end events clear a flag on the controller. Both references are
 * checked at each use, so an event with no target does nothing.
 */
#include "gameplay/animation_event_handler.h"

#include "engine/app/log.h"
#include "engine/scene/game_object.h"
#include "gameplay/soldier_controller.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(AnimationEventHandler, "AnimationEventHandler", [](auto& c) {
  c.Field("stepWalk", &AnimationEventHandler::stepWalk);
  c.Field("stepRun", &AnimationEventHandler::stepRun);
  c.Field("reload", &AnimationEventHandler::reload);
  c.Field("roll", &AnimationEventHandler::roll);
  c.Field("death", &AnimationEventHandler::death);
  c.Method("StepRun", &AnimationEventHandler::StepRun);
  c.Method("StepWalk", &AnimationEventHandler::StepWalk);
  c.Method("Roll", &AnimationEventHandler::Roll);
  c.Method("StopRolling", &AnimationEventHandler::StopRolling);
  c.Method("StartReloading", &AnimationEventHandler::StartReloading);
  c.Method("FinishReloading", &AnimationEventHandler::FinishReloading);
  c.Method("Death1", &AnimationEventHandler::Death1);
  c.Method("Death2", &AnimationEventHandler::Death2);
})

void AnimationEventHandler::Start() {
  audioSource = GetComponent<Holdout::AudioSource>();
  // A root object has no parent; controller then keeps its earlier value, and the check below
  // reports it if that is empty.
  if (Holdout::Transform* parent = transform().parent())
    controller = parent->gameObject().GetComponent<SoldierController>();
  if (!controller)
    // Without it a roll or a reload would never end.
    Holdout::Log::Error("AnimationEventHandler on '" + GetName() + "' has no SoldierController on its parent");
}

void AnimationEventHandler::PlayOnce(const Holdout::AudioClip& clip) {
  if (Holdout::AudioSource* source = audioSource.Get()) source->PlayOneShot(clip);
}

void AnimationEventHandler::StepRun() { PlayOnce(stepRun); }
void AnimationEventHandler::StepWalk() { PlayOnce(stepWalk); }
void AnimationEventHandler::Roll() { PlayOnce(roll); }
void AnimationEventHandler::StartReloading() { PlayOnce(reload); }
void AnimationEventHandler::Death1() { PlayOnce(stepWalk); }
void AnimationEventHandler::Death2() { PlayOnce(death); }

void AnimationEventHandler::StopRolling() {
  // Autopilot neither fires nor starts another roll while this flag is set, so the roll clip has
  // to reach this event.
  if (SoldierController* soldier = controller.Get()) soldier->rolling = false;
}

void AnimationEventHandler::FinishReloading() {
  // Autopilot sends no reload key until this flag is clear again.
  if (SoldierController* soldier = controller.Get()) soldier->reloading = false;
}

}  // namespace Kestrivane
