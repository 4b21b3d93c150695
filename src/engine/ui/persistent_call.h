#pragma once
// Scene wiring: a control's event (a button's click, a toggle's change)
// calling a named operation of some object, declared in the scene file:
//
//   "onClick": [
//     {"target": {"ref": "menu"}, "component": "ButtonEvents", "method": "Click"},
//     {"target": {"ref": "sound", "component": "SoundToggle"}, "method": "OnSwitch", "argument": true}
//   ]
//
// `target` names an object or one of its components; `component` picks the
// component by class name when the target is an object (empty: the object
// itself). The operation is looked up in the receiver's registered methods
// (ClassBuilder::Method) when the event fires, so a receiver destroyed later
// is reported then rather than crashing. An operation taking one argument
// gets `argument` when it is given, and otherwise the event's own value (the
// toggle's new state, the slider's new value).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/game_object.h"

namespace Holdout {

// The fixed argument of a call: any JSON value, checked against the
// operation's parameter type when the call runs. Null means none.
struct CallArgument {
  nlohmann::json value;
  bool operator==(const CallArgument&) const = default;
};

template <>
struct FieldCodec<CallArgument> {
  static const char* TypeName() { return "argument"; }
  static std::string Load(CallArgument& out, const nlohmann::json& j, ReadContext&) {
    out.value = j;
    return {};
  }
  static void Copy(CallArgument& dst, const CallArgument& src, const RefRemap&) { dst = src; }
};

struct PersistentCall {
  Ref<Object> target;
  std::string component;
  std::string method;
  CallArgument argument;

  static void DescribeFields(RecordBuilder<PersistentCall>& b) {
    b.Field("target", &PersistentCall::target)
        .Field("component", &PersistentCall::component)
        .Field("method", &PersistentCall::method)
        .Field("argument", &PersistentCall::argument);
  }

  // Resolves the receiver and runs the operation. `eventValue` is the
  // event's own value (null for events without one). Returns an empty string
  // or what went wrong; nothing is called on an error.
  std::string Run(const nlohmann::json& eventValue) const;
};

// Runs `calls` in order; each failure is logged as an error prefixed with
// `context` and the call's index, and the remaining calls still run.
void RunPersistentCalls(const std::vector<PersistentCall>& calls, const nlohmann::json& eventValue,
                        const std::function<std::string()>& context);

// An event of a UI control: the calls wired in the scene file, then the
// listeners added in code, each in the order it was added. Both lists are
// read from a snapshot taken when the event fires, so a listener may add or
// remove listeners (the change applies from the next firing).
template <class... Args>
class UiEvent {
  static_assert(sizeof...(Args) <= 1, "a UI event carries at most one value");

 public:
  using Listener = std::function<void(Args...)>;

  std::vector<PersistentCall> persistentCalls;

  // Returns an id for RemoveListener; never 0.
  int AddListener(Listener listener) {
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
  }
  // Removes the listeners added in code; the scene's wiring stays.
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }

  // `owner` and `eventName` only name the event in error messages.
  void Invoke(const Object& owner, std::string_view eventName, Args... args) {
    const auto calls = persistentCalls;
    const auto listeners = listeners_;
    nlohmann::json value;
    if constexpr (sizeof...(Args) == 1) value = nlohmann::json(args...);
    const std::string ownerClass = owner.GetClassInfo().name;
    const std::string ownerName = owner.GetName();
    RunPersistentCalls(calls, value, [&] { return ownerClass + " on '" + ownerName + "' " + std::string(eventName); });
    for (const auto& [id, fn] : listeners)
      if (fn) fn(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

// In a scene file an event is the array of its wired calls. A copy made by
// Instantiate takes the wiring (remapped into the copy) but not the
// listeners added in code, which belong to whoever added them.
template <class... Args>
struct FieldCodec<UiEvent<Args...>> {
  static const char* TypeName() { return "event"; }
  static std::string Load(UiEvent<Args...>& out, const nlohmann::json& j, ReadContext& ctx) {
    if (j.is_null()) {
      out.persistentCalls.clear();
      return {};
    }
    return FieldCodec<std::vector<PersistentCall>>::Load(out.persistentCalls, j, ctx);
  }
  static void Copy(UiEvent<Args...>& dst, const UiEvent<Args...>& src, const RefRemap& remap) {
    FieldCodec<std::vector<PersistentCall>>::Copy(dst.persistentCalls, src.persistentCalls, remap);
  }
};

}  // namespace Holdout
