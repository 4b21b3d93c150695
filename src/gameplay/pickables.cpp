/*
 * Makes a pickup's collider a trigger on activation and passes each pick on to the progress bar
 * held by the singleton controller.
 */
#include "gameplay/pickables.h"

#include "core/singleton_controller.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "gameplay/progress_bar.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(Pickables, "Pickables", [](auto& c) {
  c.Field("fillAmount", &Pickables::fillAmount);
  c.Method("OnPick", &Pickables::OnPick);
})

void Pickables::OnEnable() {
  if (Holdout::Collider* collider = GetComponent<Holdout::Collider>()) collider->SetIsTrigger(true);
}

void Pickables::OnPick() {
  Singleton_Controller* controller = Singleton_Controller::Instance();
  // Without a controller or a bar the pick adds no fill, and an overriding OnPick still continues.
  if (ProgressBar* bar = controller ? controller->ProgressBar.Get() : nullptr) bar->AddFill();
}

}  // namespace Kestrivane
