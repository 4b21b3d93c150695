/*
 * Gives each transition kind a short fixed word that a watcher can print; the strings are
 * literals, so the pointer stays valid and the caller frees nothing.
 */
#include "ai/runtime/state_observer.h"

namespace Flintmarch::AI {

const char* TransitionKindName(TransitionKind kind) {
  switch (kind) {
    case TransitionKind::Init: return "init";
    case TransitionKind::Entry: return "entry";
    case TransitionKind::Any: return "any";
    case TransitionKind::Event: return "event";
    case TransitionKind::Custom: return "custom";
    case TransitionKind::Expression: return "expression";
    case TransitionKind::Success: return "success";
    case TransitionKind::Failure: return "failure";
    case TransitionKind::TimeOut: return "time-out";
    case TransitionKind::Direct: return "direct";
  }
  // A value outside the enumeration ends up here and reads as a direct Go.
  return "direct";
}

}  // namespace Flintmarch::AI
