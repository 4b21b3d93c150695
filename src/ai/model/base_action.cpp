/*
 * Supplies the do-nothing defaults an action inherits, and answers the extension questions from
 * the concrete class's descriptors through BaseExtension.
 */
#include "ai/model/base_action.h"

#include "ai/model/base_extension.h"

namespace Flintmarch::AI {

HOLDOUT_REGISTER_CLASS(BaseAction, "Flintmarch.AI.BaseAction", nullptr)

void BaseAction::Enter(State&, int, ActionState&) {}
void BaseAction::Exit(State&, int, ActionState&) {}
const Trigger* BaseAction::GetTrigger(const Brain&) const { return nullptr; }
AIEvent BaseAction::GetEvent(const Brain&) const { return AIEvent::Trigger; }

// GetAttachmentClass is virtual, so these four read the derived action's descriptors. An
// AllowAimAndFireAttribute counts for both aim and fire unless their own descriptor came first.
bool BaseAction::AllowMoveExtension() const { return BaseExtension::AllowsMove(GetAttachmentClass()); }
bool BaseAction::AllowAimExtension() const { return BaseExtension::AllowsAim(GetAttachmentClass()); }
bool BaseAction::AllowFireExtension() const { return BaseExtension::AllowsFire(GetAttachmentClass()); }
bool BaseAction::AllowCrouchExtension() const { return BaseExtension::AllowsCrouch(GetAttachmentClass()); }

}  // namespace Flintmarch::AI
