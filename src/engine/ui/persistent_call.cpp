/*
 * Turns a call described by names into a real one. Run finds the receiver, narrows it to a
 * component if one is named, looks up the method and chooses its argument, returning a message at
 * the first step that fails. RunPersistentCalls logs those messages and carries on.
 */
#include "engine/ui/persistent_call.h"

#include "engine/app/log.h"

namespace Holdout {

namespace {
std::string Describe(const Object& o) { return o.GetClassInfo().name + " '" + o.GetName() + "'"; }
}  // namespace

std::string PersistentCall::Run(const nlohmann::json& eventValue) const {
  if (method.empty()) return "no method named";
  Object* receiver = target.Get();
  if (!receiver) return target.IsSet() ? "the target of " + method + " was destroyed" : "no target for " + method;

  if (!component.empty()) {
    const ClassInfo* cls = ClassRegistry::Global().Find(component);
    if (!cls) return "unknown component type '" + component + "'";
    // On a game object the named component becomes the receiver; a target of another kind must
    // itself be of the named class.
    if (auto* go = dynamic_cast<GameObject*>(receiver)) {
      Component* c = go->GetComponent(*cls);
      if (!c) return "no component " + component + " on '" + go->name() + "'";
      receiver = c;
    } else if (!receiver->IsA(*cls)) {
      return "the target " + Describe(*receiver) + " is not a " + component;
    }
  }

  const MethodInfo* m = receiver->GetClassInfo().FindMethod(method);
  if (!m) return Describe(*receiver) + " has no operation '" + method + "'";

  const nlohmann::json& given = argument.value;
  if (m->arity == 0) {
    // Only a fixed argument is refused here; the event's own value is dropped, so a toggle can
    // call a method without parameters.
    if (!given.is_null()) return Describe(*receiver) + "." + method + " takes no argument";
    return m->invoke(*receiver, nullptr);
  }
  // A fixed argument wins over the event's value, even when it is false or 0, because only null
  // counts as absent.
  const nlohmann::json& arg = given.is_null() ? eventValue : given;
  if (arg.is_null()) return Describe(*receiver) + "." + method + " needs an argument";
  if (std::string err = m->invoke(*receiver, arg); !err.empty())
    return Describe(*receiver) + "." + method + ": " + err;
  return {};
}

void RunPersistentCalls(const std::vector<PersistentCall>& calls, const nlohmann::json& eventValue,
                        const std::function<std::string()>& context) {
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (std::string err = calls[i].Run(eventValue); !err.empty())
      Log::Error(context() + "[" + std::to_string(i) + "]: " + err);
}

}  // namespace Holdout
