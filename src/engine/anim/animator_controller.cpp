/*
 * Turns a JSON description of an animation controller into an immutable, shared
 * AnimatorController, or into one error message naming the place in the document that failed. Text
 * and file input both end in the same builder, which walks the document from the root down and
 * stops at the first problem. Order matters: parameters are read before layers because conditions
 * refer to them, and the state names of a layer are registered before anything that points at a
 * state. Names are resolved to indices along the way, so the finished asset links states,
 * parameters and event functions by number, with hash maps kept for lookups by id.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

#include "engine/scene/scene_file.h"

namespace Holdout {

using nlohmann::json;
using Limits = AnimatorControllerLimits;

// Gives the same spelling that the "type" field of a parameter accepts, so error messages quote
// what the file's writer typed.
const char* AnimatorParameterTypeName(AnimatorControllerParameterType type) {
  switch (type) {
    case AnimatorControllerParameterType::Float: return "float";
    case AnimatorControllerParameterType::Int: return "int";
    case AnimatorControllerParameterType::Bool: return "bool";
    case AnimatorControllerParameterType::Trigger: return "trigger";
  }
  // Reached only by a value outside the four enumerators, for example one made by a cast; it keeps
  // the function from ending without a return.
  return "float";
}

// Returns an index into `parameters`, or -1 for an unknown hash. Index 0 is a valid result, so
// test the sign and not the truth value.
int AnimatorController::FindParameter(int nameHash) const {
  const auto it = parameterByHash.find(nameHash);
  return it == parameterByHash.end() ? -1 : it->second;
}

// Accepts the hash of either the short name or the "<layer>.<state>" path, because States() puts
// both in the same map. An out-of-range layer gives -1, just like an unknown state.
int AnimatorController::FindState(int layer, int hash) const {
  // The negative test has to come before the cast: -1 converted to std::size_t would become a huge
  // number.
  if (layer < 0 || static_cast<std::size_t>(layer) >= layers.size()) return -1;
  const auto& map = layers[static_cast<std::size_t>(layer)].stateByHash;
  const auto it = map.find(hash);
  return it == map.end() ? -1 : it->second;
}

namespace {

// Root() compares the whole string exactly, so changing this value makes files with the old one
// fail to load.
constexpr const char* kFormat = "holdout.anim/1";

// Shortest form of a limit for messages ("0.001", not "0.001000").
std::string Num(double v) {
  // With its default six significant digits, %g needs at most 13 characters for a finite double,
  // as in "-1.23457e-308", so 32 bytes leave room to spare.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Single-use reader that fills one controller. The reading methods return true to go on, or false
// after Fail() has stored the message, and callers pass that false straight up. The `at` arguments
// carry the path of the current element, such as "$.layers[0].states[2]", purely for messages.
class ControllerBuilder {
 public:
  explicit ControllerBuilder(const std::string& source) : source_(source) {}

  // `error` is written only on failure. In that case the half-filled controller is released on
  // return, so callers get either a complete asset or null.
  std::shared_ptr<const AnimatorController> Build(const json& doc, std::string& error) {
    auto controller = std::make_shared<AnimatorController>();
    controller->path = source_;
    out_ = controller.get();
    if (!Root(doc)) {
      error = error_;
      return nullptr;
    }
    return controller;
  }

 private:
  // Returns false so that a check can report and leave in one statement. A message reads like
  // "<source>: $.layers[0].weight: expected a number from 0 to 1".
  bool Fail(const std::string& at, const std::string& what) {
    error_ = source_ + ": " + at + ": " + what;
    return false;
  }

  // Rejects members outside `allowed`, so a misspelt optional field such as "lop" is reported
  // instead of silently leaving the default in place. Call it before reading members, since the
  // other helpers take for granted that they are given an object.
  bool Object(const json& j, const std::string& at, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) return Fail(at, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }))
        return Fail(at + "." + it.key(), "unknown field");
    return true;
  }

  // An optional array member with at most `max` entries; absent reads as empty.
  bool Array(const json& obj, const char* key, const std::string& at, std::size_t max, const json*& out) {
    // Static because `out` hands its address to the caller, who goes on using it after this
    // function has returned. When the member exists, `out` points into the document itself, which
    // must therefore outlive the loop over it.
    static const json kEmpty = json::array();
    out = &kEmpty;
    // The presence test is required: operator[] on a const json object has undefined behaviour for
    // a missing key.
    if (!obj.contains(key)) return true;
    const json& a = obj[key];
    if (!a.is_array()) return Fail(at + "." + key, "expected an array");
    if (a.size() > max) return Fail(at + "." + key, "expected at most " + std::to_string(max) + " entries");
    out = &a;
    return true;
  }

  bool Name(const json& obj, const char* key, const std::string& at, std::string& out) {
    const std::string where = at + "." + key;
    if (!obj.contains(key)) return Fail(where, "expected a name");
    const json& j = obj[key];
    // The type test must stay first, because get_ref throws when the value is not a string.
    if (!j.is_string() || j.get_ref<const std::string&>().empty())
      return Fail(where, "expected a non-empty string");
    if (j.get_ref<const std::string&>().size() > Limits::kMaxNameLength)
      return Fail(where, "expected a name of at most " + std::to_string(Limits::kMaxNameLength) + " characters");
    out = j.get<std::string>();
    return true;
  }

  // An optional finite number within [lo, hi]; `out` keeps its default when absent.
  bool Number(const json& obj, const char* key, const std::string& at, float& out, float lo, float hi,
              const std::string& expected, bool required = false) {
    // On absence or failure `out` is left untouched, so the default set by the field's own type
    // survives. With `required` set, absence is a failure too.
    const std::string where = at + "." + key;
    if (!obj.contains(key)) return required ? Fail(where, "expected " + expected) : true;
    const json& j = obj[key];
    if (!j.is_number()) return Fail(where, "expected " + expected);
    const double v = j.get<double>();
    // The range is tested on the double, before narrowing. A value such as 1e39 is finite as a
    // double but too large for a float, and is refused here even when the limits are the full
    // float range.
    if (!std::isfinite(v) || v < lo || v > hi) return Fail(where, "expected " + expected);
    out = static_cast<float>(v);
    return true;
  }

  bool Bool(const json& obj, const char* key, const std::string& at, bool& out) {
    if (!obj.contains(key)) return true;
    if (!obj[key].is_boolean()) return Fail(at + "." + key, "expected a boolean");
    out = obj[key].get<bool>();
    return true;
  }

  bool Root(const json& doc) {
    if (!Object(doc, "$", {"format", "name", "parameters", "layers"})) return false;
    if (!doc.contains("format") || !doc["format"].is_string())
      return Fail("$.format", std::string("expected \"") + kFormat + "\"");
    if (doc["format"].get_ref<const std::string&>() != kFormat)
      return Fail("$.format", std::string("expected \"") + kFormat + "\" (unsupported format or version)");
    if (doc.contains("name") && !doc["name"].is_string()) return Fail("$.name", "expected a string");
    // The && keeps the order: Condition() looks parameters up in `out_`, so they have to be in
    // place before a layer is read, wherever the two members stand in the file.
    return Parameters(doc) && Layers(doc);
  }

  bool Parameters(const json& doc) {
    const json* list;
    if (!Array(doc, "parameters", "$", Limits::kMaxParameters, list)) return false;
    for (std::size_t i = 0; i < list->size(); ++i) {
      const std::string at = "$.parameters[" + std::to_string(i) + "]";
      const json& j = (*list)[i];
      if (!Object(j, at, {"name", "type", "default"})) return false;
      // Built up locally and appended only once it has passed its checks, so the duplicate test
      // below sees just the earlier parameters.
      AnimatorParameter p;
      if (!Name(j, "name", at, p.name)) return false;
      if (!j.contains("type") || !j["type"].is_string())
        return Fail(at + ".type", "expected one of \"float\", \"int\", \"bool\", \"trigger\"");
      const std::string& type = j["type"].get_ref<const std::string&>();
      if (type == "float") p.type = AnimatorControllerParameterType::Float;
      else if (type == "int") p.type = AnimatorControllerParameterType::Int;
      else if (type == "bool") p.type = AnimatorControllerParameterType::Bool;
      else if (type == "trigger") p.type = AnimatorControllerParameterType::Trigger;
      else return Fail(at + ".type", "expected one of \"float\", \"int\", \"bool\", \"trigger\"");
      // Read after the type, because the type decides which default field is filled and which JSON
      // kinds are accepted.
      if (j.contains("default")) {
        const json& d = j["default"];
        const std::string where = at + ".default";
        switch (p.type) {
          case AnimatorControllerParameterType::Float:
            if (!Number(j, "default", at, p.defaultFloat, -std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::max(), "a finite number"))
              return false;
            break;
          case AnimatorControllerParameterType::Int:
            // is_number_integer() goes by how the number was stored, so 3 passes while 3.0 is
            // refused. The range is tested in 64 bits before the narrowing cast, so 2147483648 is
            // an error and does not wrap.
            if (!d.is_number_integer() || d.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                d.get<std::int64_t>() > std::numeric_limits<int>::max())
              return Fail(where, "expected a 32-bit integer");
            p.defaultInt = static_cast<int>(d.get<std::int64_t>());
            break;
          case AnimatorControllerParameterType::Bool:
            if (!d.is_boolean()) return Fail(where, "expected a boolean");
            p.defaultBool = d.get<bool>();
            break;
          case AnimatorControllerParameterType::Trigger:
            return Fail(where, "expected no default for a trigger (triggers start unset)");
        }
      }
      p.nameHash = AnimatorHash(p.name);
      // Compares hashes and not names, because lookups by id could not tell two names with the
      // same hash apart. The two messages separate a plain duplicate from a collision between
      // different names.
      if (out_->FindParameter(p.nameHash) >= 0) {
        const AnimatorParameter& other = out_->parameters[static_cast<std::size_t>(out_->FindParameter(p.nameHash))];
        return Fail(at + ".name", other.name == p.name ? "expected a name not used by another parameter"
                                                       : "expected a name whose hash differs from \"" + other.name + "\"");
      }
      // Has to run before the push_back: the current size is the index the parameter is about to
      // get, so the first one maps to 0. The move on the next step also takes the name out of `p`.
      out_->parameterByHash.emplace(p.nameHash, static_cast<int>(out_->parameters.size()));
      out_->parameters.push_back(std::move(p));
    }
    return true;
  }

  bool Layers(const json& doc) {
    if (!doc.contains("layers")) return Fail("$.layers", "expected an array of at least one layer");
    const json* list;
    if (!Array(doc, "layers", "$", Limits::kMaxLayers, list)) return false;
    if (list->empty()) return Fail("$.layers", "expected an array of at least one layer");
    for (std::size_t i = 0; i < list->size(); ++i) {
      const std::string at = "$.layers[" + std::to_string(i) + "]";
      const json& j = (*list)[i];
      if (!Object(j, at, {"name", "weight", "defaultState", "states", "anyStateTransitions"})) return false;
      // The reference stays valid through this pass because `layers` grows only at this point,
      // once per iteration. Do not append another layer further down the loop body.
      AnimatorControllerLayer& layer = out_->layers.emplace_back();
      if (!Name(j, "name", at, layer.name)) return false;
      // The new layer is already the last element, so the bound k + 1 < size leaves it out. For
      // the third layer, k takes the values 0 and 1, and the name is not compared with itself.
      for (std::size_t k = 0; k + 1 < out_->layers.size(); ++k)
        if (out_->layers[k].name == layer.name) return Fail(at + ".name", "expected a name not used by another layer");
      if (!Number(j, "weight", at, layer.defaultWeight, 0.0f, 1.0f, "a number from 0 to 1")) return false;
      // Must come before the default state and the any-state transitions, since both are resolved
      // by searching the states of this layer.
      if (!States(j, at, layer)) return false;
      // When the member is absent, the layer keeps the index its own type starts with. A name that
      // is not found gives -1, which ends the build.
      if (j.contains("defaultState")) {
        if (!j["defaultState"].is_string()) return Fail(at + ".defaultState", "expected the name of a state of this layer");
        layer.defaultState = FindStateByName(layer, j["defaultState"].get_ref<const std::string&>());
        if (layer.defaultState < 0) return Fail(at + ".defaultState", "expected the name of a state of this layer");
      }
      const json* any;
      if (!Array(j, "anyStateTransitions", at, Limits::kMaxTransitions, any)) return false;
      for (std::size_t t = 0; t < any->size(); ++t) {
        AnimatorTransition tr;
        if (!Transition((*any)[t], at + ".anyStateTransitions[" + std::to_string(t) + "]", layer, true, tr)) return false;
        layer.anyStateTransitions.push_back(std::move(tr));
      }
    }
    return true;
  }

  // Matches the plain name only, so "Base.Run" does not find state "Run" of layer "Base", although
  // FindState() would accept the hash of that path. At most one state can match, because the first
  // pass of States() refuses duplicates.
  static int FindStateByName(const AnimatorControllerLayer& layer, const std::string& name) {
    for (std::size_t s = 0; s < layer.states.size(); ++s)
      if (layer.states[s].name == name) return static_cast<int>(s);
    return -1;
  }

  bool States(const json& layerJson, const std::string& at, AnimatorControllerLayer& layer) {
    if (!layerJson.contains("states")) return Fail(at + ".states", "expected an array of at least one state");
    const json* list;
    if (!Array(layerJson, "states", at, Limits::kMaxStates, list)) return false;
    if (list->empty()) return Fail(at + ".states", "expected an array of at least one state");
    // Names first, so that transitions may name states further down the list.
    for (std::size_t i = 0; i < list->size(); ++i) {
      const std::string sat = at + ".states[" + std::to_string(i) + "]";
      const json& j = (*list)[i];
      if (!Object(j, sat, {"name", "length", "speed", "loop", "events", "transitions"})) return false;
      AnimatorState& s = layer.states.emplace_back();
      if (!Name(j, "name", sat, s.name)) return false;
      s.nameHash = AnimatorHash(s.name);
      s.fullPathHash = AnimatorHash(layer.name + "." + s.name);
      // Both hashes go into one map and lead to the same index. State "Run" of layer "Base" is
      // stored under the hashes of "Run" and "Base.Run", so another state of this layer named
      // "Base.Run" is refused as ambiguous.
      for (int hash : {s.nameHash, s.fullPathHash}) {
        // emplace does not replace an existing entry, so on a clash `it` leads to the state that
        // was registered first, and the message can name it. Here `i` equals the state's position
        // because states are appended in file order.
        const auto [it, added] = layer.stateByHash.emplace(hash, static_cast<int>(i));
        if (added) continue;
        const std::string& other = layer.states[static_cast<std::size_t>(it->second)].name;
        return Fail(sat + ".name", other == s.name ? "expected a name not used by another state of this layer"
                                                   : "expected a name distinct from state \"" + other +
                                                         "\" and from its \"layer.state\" path");
      }
    }
    // By now the vector of states has its final size, so the references passed to StateBody()
    // cannot be invalidated by growth.
    for (std::size_t i = 0; i < list->size(); ++i)
      if (!StateBody((*list)[i], at + ".states[" + std::to_string(i) + "]", layer, layer.states[i])) return false;
    return true;
  }

  // `s` is an element of `layer.states`. The body may fill it in through `s`, but must not add or
  // remove states, because transitions store positions in that vector.
  bool StateBody(const json& j, const std::string& at, const AnimatorControllerLayer& layer, AnimatorState& s) {
    const std::string lengthRange =
        "a clip length in seconds from " + Num(Limits::kMinLength) + " to " + Num(Limits::kMaxLength);
    // Length comes first and is mandatory: event times are checked against it and then divided by
    // it, which relies on the lower limit being above zero.
    if (!Number(j, "length", at, s.length, Limits::kMinLength, Limits::kMaxLength, lengthRange, true)) return false;
    if (!Number(j, "speed", at, s.speed, 0.0f, Limits::kMaxSpeed,
                "a speed from 0 to " + Num(Limits::kMaxSpeed)))
      return false;
    if (!Bool(j, "loop", at, s.loop)) return false;

    const json* events;
    if (!Array(j, "events", at, Limits::kMaxEvents, events)) return false;
    for (std::size_t i = 0; i < events->size(); ++i) {
      const std::string eat = at + ".events[" + std::to_string(i) + "]";
      const json& e = (*events)[i];
      if (!Object(e, eat, {"time", "function", "argument"})) return false;
      AnimationEvent ev;
      if (!Number(e, "time", eat, ev.time, 0.0f, s.length, "a time in seconds within the clip (0 to its length)", true))
        return false;
      std::string function;
      if (!Name(e, "function", eat, function)) return false;
      // An explicit null counts as no argument, the same as leaving the member out. Arrays and
      // objects are refused.
      if (e.contains("argument") && !e["argument"].is_null()) {
        const json& arg = e["argument"];
        if (!(arg.is_number() || arg.is_string() || arg.is_boolean()))
          return Fail(eat + ".argument", "expected a number, string or boolean");
        // JSON has no literal for NaN or infinity, but BuildAnimatorController() also takes
        // documents made in code, and those can hold such values.
        if (arg.is_number_float() && !std::isfinite(arg.get<double>()))
          return Fail(eat + ".argument", "expected a finite number");
        if (arg.is_string() && arg.get_ref<const std::string&>().size() > Limits::kMaxArgumentLength)
          return Fail(eat + ".argument", "expected a string of at most " + std::to_string(Limits::kMaxArgumentLength) +
                                             " characters");
        ev.argument = arg;
      }
      // Stored in the same unit as the playback position: an event at 0.5 s in a clip of 2 s gets
      // 0.25.
      ev.normalizedTime = ev.time / s.length;
      ev.function = EventIndex(function);
      s.events.push_back(std::move(ev));
    }
    // Puts the events in playback order whatever their order in the file. The sort is stable, so
    // events at the same time keep file order: A at 0.8, B at 0.2 and C at 0.2 become B, C, A.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });

    const json* transitions;
    if (!Array(j, "transitions", at, Limits::kMaxTransitions, transitions)) return false;
    for (std::size_t i = 0; i < transitions->size(); ++i) {
      AnimatorTransition tr;
      if (!Transition((*transitions)[i], at + ".transitions[" + std::to_string(i) + "]", layer, false, tr)) return false;
      s.transitions.push_back(std::move(tr));
    }
    return true;
  }

  // Interns a function name for the whole controller, so states that name the same function share
  // one index and Animator can keep its receivers per index. Entries are only appended, which
  // keeps the indices already handed out valid.
  int EventIndex(const std::string& function) {
    auto& names = out_->eventNames;
    const auto it = std::find(names.begin(), names.end(), function);
    if (it != names.end()) return static_cast<int>(it - names.begin());
    names.push_back(function);
    return static_cast<int>(names.size() - 1);
  }

  bool Transition(const json& j, const std::string& at, const AnimatorControllerLayer& layer, bool anyState,
                  AnimatorTransition& tr) {
    // "canTransitionToSelf" is allowed only on any-state transitions; on a transition that belongs
    // to a state it is reported as an unknown field.
    if (anyState) {
      if (!Object(j, at, {"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"})) return false;
      if (!Bool(j, "canTransitionToSelf", at, tr.canTransitionToSelf)) return false;
    } else if (!Object(j, at, {"to", "conditions", "exitTime", "duration", "offset"})) {
      return false;
    }
    // The tests run left to right, so the string is read only after its presence and type are
    // known. The destination is assigned inside the condition, and a -1 left there goes no further
    // because the build fails.
    if (!j.contains("to") || !j["to"].is_string() ||
        (tr.destination = FindStateByName(layer, j["to"].get<std::string>())) < 0)
      return Fail(at + ".to", "expected the name of a state of this layer");
    if (j.contains("exitTime")) {
      // Presence is recorded separately because 0 is a legal exit time and could not also mean
      // "none". Values above 1 make sense for loops: 2.5 is halfway through the third pass.
      tr.hasExitTime = true;
      if (!Number(j, "exitTime", at, tr.exitTime, 0.0f, 1e6f, "a normalized time of 0 or more")) return false;
    }
    if (!Number(j, "duration", at, tr.duration, 0.0f, Limits::kMaxLength, "a duration in seconds of 0 or more"))
      return false;
    if (!Number(j, "offset", at, tr.offset, 0.0f, 1.0f, "a normalized time from 0 to 1")) return false;

    const json* conditions;
    if (!Array(j, "conditions", at, Limits::kMaxConditions, conditions)) return false;
    for (std::size_t i = 0; i < conditions->size(); ++i) {
      AnimatorCondition c;
      if (!Condition((*conditions)[i], at + ".conditions[" + std::to_string(i) + "]", c)) return false;
      tr.conditions.push_back(c);
    }
    // An empty "conditions" array reads the same as a missing one, so it does not satisfy this
    // rule by itself.
    if (tr.conditions.empty() && !tr.hasExitTime)
      return Fail(at, "expected conditions, an exit time or both (it would fire every frame)");
    return true;
  }

  bool Condition(const json& j, const std::string& at, AnimatorCondition& c) {
    if (!Object(j, at, {"parameter", "mode", "threshold"})) return false;
    std::string name;
    if (!Name(j, "parameter", at, name)) return false;
    // The hash finds the candidate quickly, and the name comparison then confirms it: an
    // undeclared name could share its hash with a declared parameter and would otherwise bind to
    // the wrong one.
    c.parameter = out_->FindParameter(AnimatorHash(name));
    if (c.parameter < 0 || out_->parameters[static_cast<std::size_t>(c.parameter)].name != name)
      return Fail(at + ".parameter", "expected the name of a declared parameter");
    const AnimatorParameter& p = out_->parameters[static_cast<std::size_t>(c.parameter)];
    using T = AnimatorControllerParameterType;
    using M = AnimatorConditionMode;
    // The table only translates spellings. Whether a mode suits the parameter's type is decided
    // separately below, so a new mode needs an entry here as well as a place in `allowed` and
    // `fits`.
    struct ModeName {
      const char* name;
      M mode;
    };
    static constexpr ModeName kModes[] = {{"if", M::If},         {"ifNot", M::IfNot},   {"greater", M::Greater},
                                          {"less", M::Less},     {"equals", M::Equals}, {"notEqual", M::NotEqual}};
    const char* allowed = p.type == T::Float  ? "\"greater\" or \"less\""
                          : p.type == T::Int  ? "\"greater\", \"less\", \"equals\" or \"notEqual\""
                          : p.type == T::Bool ? "\"if\" or \"ifNot\""
                                              : "\"if\"";
    // Prepared up front because three checks share it: a missing or non-string mode, an unknown
    // spelling, and a known mode that does not suit the type.
    const std::string badMode = std::string("expected ") + allowed + " for the " + AnimatorParameterTypeName(p.type) +
                                " parameter \"" + p.name + "\"";
    if (!j.contains("mode") || !j["mode"].is_string()) return Fail(at + ".mode", badMode);
    const std::string& mode = j["mode"].get_ref<const std::string&>();
    const auto* m = std::find_if(std::begin(kModes), std::end(kModes), [&](const ModeName& n) { return mode == n.name; });
    if (m == std::end(kModes)) return Fail(at + ".mode", badMode);
    c.mode = m->mode;
    // A trigger falls through to the last branch and takes "if" alone; "ifNot" is valid for a bool
    // but is refused for a trigger. This must agree with the wording of `allowed`.
    const bool fits = p.type == T::Float     ? (c.mode == M::Greater || c.mode == M::Less)
                      : p.type == T::Int     ? (c.mode != M::If && c.mode != M::IfNot)
                      : p.type == T::Bool    ? (c.mode == M::If || c.mode == M::IfNot)
                                             : c.mode == M::If;
    if (!fits) return Fail(at + ".mode", badMode);

    const bool needsThreshold = p.type == T::Float || p.type == T::Int;
    // Bool and trigger tests compare against nothing, so a threshold there is an error and is not
    // quietly dropped.
    if (!needsThreshold) {
      if (j.contains("threshold")) return Fail(at + ".threshold", "expected no threshold for a bool or trigger");
      return true;
    }
    // Handled apart from floats because Number() would let 2.5 through for an int parameter. The
    // threshold is mandatory here, as it is for floats.
    if (p.type == T::Int) {
      const json* t = j.contains("threshold") ? &j["threshold"] : nullptr;
      if (!t || !t->is_number_integer() || t->get<std::int64_t>() < std::numeric_limits<int>::min() ||
          t->get<std::int64_t>() > std::numeric_limits<int>::max())
        return Fail(at + ".threshold", "expected a 32-bit integer threshold");
      c.threshold = static_cast<float>(t->get<std::int64_t>());
      return true;
    }
    return Number(j, "threshold", at, c.threshold, -std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::max(), "a finite number threshold", true);
  }

  // A reference and not a copy, so the string given to the constructor has to outlive the builder.
  const std::string& source_;
  // Non-owning; Build() holds the shared_ptr and sets this before any reading method runs.
  AnimatorController* out_ = nullptr;
  std::string error_;
};

}  // namespace

// Uses a fresh builder for each call, so no error text or partial controller carries over.
// `source` becomes the controller's path and the prefix of error messages.
std::shared_ptr<const AnimatorController> BuildAnimatorController(const json& doc, const std::string& source,
                                                                  std::string& error) {
  return ControllerBuilder(source).Build(doc, error);
}

std::shared_ptr<const AnimatorController> ParseAnimatorController(std::string_view text, const std::string& source,
                                                                  std::string& error) {
  // The size is checked before the text is copied and parsed, so oversized input costs neither.
  if (text.size() > Limits::kMaxBytes) {
    error = source + ": larger than " + std::to_string(Limits::kMaxBytes) + " bytes";
    return nullptr;
  }
  const std::optional<json> doc = ParseJsonText(std::string(text), source, error, Limits::kMaxDepth);
  if (!doc) return nullptr;
  return BuildAnimatorController(*doc, source, error);
}

// The path doubles as the source name, so it ends up in the controller's `path` and in front of
// the builder's messages. The byte and depth limits are the ones used for text input.
std::shared_ptr<const AnimatorController> LoadAnimatorControllerFile(const std::string& path, std::string& error) {
  const std::optional<json> doc = ReadJsonFile(path, error, Limits::kMaxBytes, Limits::kMaxDepth);
  if (!doc) return nullptr;
  return BuildAnimatorController(*doc, path, error);
}

}  // namespace Holdout
