/*
 * Turns engine callbacks and events of one body into calls on a single AI state. Awake creates the
 * state and Bind gives it its brain and actor; enabling and disabling move it in and out of the
 * world's registry. Update brings the brain and the view fields up to date before it steps the
 * state. Hits and alerts are fed to this state alone, while spawn, death and resurrection go
 * through the registry. The codec at the end reads a brain from a path in JSON.
 */
#include "toolkit/ai_controller.h"

#include "ai/model/brain_file.h"
#include "ai/runtime/state_registry.h"
#include "ai/spatial/actor.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace Flintmarch {

HOLDOUT_REGISTER_CLASS(AIController, "AIController", [](auto& c) {
  c.Field("Brain", &AIController::Brain);
  c.Field("FieldOfView", &AIController::FieldOfView);
  c.Field("ViewDistance", &AIController::ViewDistance);
})

AIController::AIController() = default;
AIController::~AIController() = default;

void AIController::Awake() {
  state_ = std::make_unique<AI::State>(world());
  Bind();
}

void AIController::Bind() { state_->Setup(Brain.get(), GetComponent<AI::Actor>()); }

void AIController::OnEnable() {
  if (!state_) return;
  AI::StateRegistry::Of(world()).Register(*state_, gameObject());
  AlertSystem::Of(world()).Register(*this);
}

void AIController::OnDisable() {
  AlertSystem::Of(world()).Unregister(*this);
  if (state_) AI::StateRegistry::Of(world()).Unregister(*state_);
}

void AIController::OnDestroy() {
  // The registry was handed a reference to this state, so the entry is taken out before reset
  // frees it.
  if (state_) AI::StateRegistry::Of(world()).Unregister(*state_);
  state_.reset();
}

void AIController::Update() {
  if (!state_) return;
  // Compares the brains by pointer, so a Brain swapped at run time is bound on the next frame,
  // before the state is updated with it.
  if (state_->Brain() != Brain.get()) Bind();
  // The flag is not cleared on disable, so a controller switched off and on again announces its
  // spawn once.
  if (!spawned_) {
    spawned_ = true;
    Broadcast(AI::AIEvent::Spawned);
  }
  state_->FieldOfView = FieldOfView;
  state_->ViewDistance = ViewDistance;
  state_->Update();
}

void AIController::Broadcast(AI::AIEvent type) {
  AI::EventDesc desc;
  desc.Type = type;
  desc.Value0 = AI::Value(&gameObject());
  AI::StateRegistry::Of(world()).FeedAll(desc, false);
}

Holdout::Vector3 AIController::ListeningPosition() const { return transform().position(); }

void AIController::OnAlert(const AI::GeneratedAlert& alert) {
  if (!state_ || !isActiveAndEnabled()) return;
  // The alert names an actor component and this is a controller, so the two are matched by the
  // object they sit on. An alert without an actor is passed on to the state.
  if (alert.Actor && &alert.Actor->gameObject() == &gameObject()) return;
  state_->Feed(alert);
}

void AIController::OnHit(const CharacterHit& hit) {
  if (!state_ || !isActiveAndEnabled()) return;
  state_->Feed(AI::AIEvent::GetHit, AI::Value(hit.Position, AI::ValueType::Vector3),
               AI::Value(hit.Normal, AI::ValueType::Vector3), AI::Value(hit.Attacker), false);
}

void AIController::OnDead() {
  if (state_ && isActiveAndEnabled()) Broadcast(AI::AIEvent::Dead);
}

void AIController::OnResurrect() {
  if (state_ && isActiveAndEnabled()) Broadcast(AI::AIEvent::Resurrected);
}

}  // namespace Flintmarch

namespace Holdout {

std::string FieldCodec<std::shared_ptr<const Flintmarch::AI::Brain>>::Load(
    std::shared_ptr<const Flintmarch::AI::Brain>& out, const nlohmann::json& j, ReadContext& ctx) {
  if (j.is_null()) {
    out.reset();
    return {};
  }
  if (!j.is_string()) return JsonTypeError(ctx, "the path of a brain file, or null");
  std::string error;
  const nlohmann::json doc = ctx.LoadAssetDocument(j.get<std::string>(), error);
  if (!error.empty()) return error;
  // LoadBrain takes text, so the parsed document is written out again for it. Its error gets the
  // field's path in front, while an error from LoadAssetDocument is returned as it came.
  auto brain = Flintmarch::AI::LoadBrain(doc.dump(), j.get<std::string>(), error);
  if (!brain) return ctx.path + ": " + error;
  out = std::make_shared<const Flintmarch::AI::Brain>(std::move(*brain));
  return {};
}

}  // namespace Holdout
