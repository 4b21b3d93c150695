#pragma once
// The agent controller: runs one AI agent's State over a shared Brain.
//
// It makes the State when it wakes and binds it to Brain and to the Actor on
// its object, and binds it again whenever Brain is changed to another brain.
// Every frame it writes FieldOfView and ViewDistance into the state and
// updates it once. It registers the state in the world's StateRegistry (how
// agents find friends and how deaths, resurrections and spawns are broadcast)
// while enabled, and feeds the state what happens to the body:
//  - a hit: GetHit with the hit position, the surface normal and the attacker;
//  - its death and resurrection: Dead / Resurrected with its object, to every
//    registered agent, itself included;
//  - its first frame: Spawned with its object, to every registered agent;
//  - an alert it hears (within the alert's range): the alert itself. It does
//    not hear its own alerts.
//
// Scene files name the brain by its file, relative to the data folder
// ("brains/sentry.brain.json"), or null for none; copies of one controller
// share one loaded brain.
#include <memory>

#include "ai/model/brain.h"
#include "ai/runtime/state.h"
#include "engine/scene/component.h"
#include "toolkit/alerts.h"
#include "toolkit/character_hit.h"
#include "ai/spatial/character_roles.h"

namespace Flintmarch {

class AIController : public Holdout::Behaviour,
                     public IAlertListener,
                     public ICharacterHitListener,
                     public AI::ICharacterDeathListener {
  HOLDOUT_CLASS(AIController, Holdout::Behaviour)
 public:
  std::shared_ptr<const AI::Brain> Brain;
  float FieldOfView = 200.0f;  // [degrees]
  float ViewDistance = 40.0f;  // [m]

  AIController();
  ~AIController() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  // The agent's state; null before the controller wakes.
  AI::State* State() const { return state_.get(); }

  Holdout::Vector3 ListeningPosition() const override;
  void OnAlert(const AI::GeneratedAlert& alert) override;
  void OnHit(const CharacterHit& hit) override;
  void OnDead() override;
  void OnResurrect() override;

 private:
  void Bind();
  void Broadcast(AI::AIEvent type);

  std::unique_ptr<AI::State> state_;
  bool spawned_ = false;
};

}  // namespace Flintmarch

namespace Holdout {

template <>
struct FieldCodec<std::shared_ptr<const Flintmarch::AI::Brain>> {
  static const char* TypeName() { return "brain"; }
  static std::string Load(std::shared_ptr<const Flintmarch::AI::Brain>& out, const nlohmann::json& j,
                          ReadContext& ctx);
  static void Copy(std::shared_ptr<const Flintmarch::AI::Brain>& dst,
                   const std::shared_ptr<const Flintmarch::AI::Brain>& src, const RefRemap&) {
    dst = src;
  }
};

}  // namespace Holdout
