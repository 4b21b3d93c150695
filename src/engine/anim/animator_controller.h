#pragma once
// Animator controller assets (holdout.anim/1): parameters, layers of states
// with clip length, speed, loop flag and named events at clip times, and
// transitions on parameter conditions. Names are resolved to indices when
// the asset loads; at run time everything is addressed by index or hash.
//
//   {"format": "holdout.anim/1",
//    "parameters": [{"name": "z", "type": "float", "default": 0},
//                   {"name": "Dead", "type": "trigger"}],
//    "layers": [
//      {"name": "Base Layer", "weight": 1, "defaultState": "movement",
//       "states": [
//         {"name": "movement", "length": 0.8, "speed": 1, "loop": true,
//          "events": [{"time": 0.2, "function": "StepRun"},
//                     {"time": 0.6, "function": "StepRun", "argument": 1}],
//          "transitions": [{"to": "death", "duration": 0.1,
//                           "conditions": [{"parameter": "Dead", "mode": "if"}]}]},
//         {"name": "death", "length": 1.5}],
//       "anyStateTransitions": [{"to": "death", "conditions": [...], "canTransitionToSelf": false}]}]}
//
// Parameter types: float, int, bool, trigger. Condition modes: greater and
// less (float, int), equals and notEqual (int), if and ifNot (bool), if
// (trigger). A transition fires on its conditions, its exit time (normalized
// clip time; present means "wait for it") or both, and blends over
// `duration` seconds (0 switches at once) into the destination started at
// `offset` (normalized). Event times are seconds into the clip; an event's
// optional argument is a number, string or boolean.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace Holdout {

// Stable 32-bit hash of a parameter, state or layer name (FNV-1a).
constexpr int AnimatorHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };
const char* AnimatorParameterTypeName(AnimatorControllerParameterType type);

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
  std::string name;
  int nameHash = 0;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

struct AnimatorCondition {
  int parameter = 0;  // index into the controller's parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  int destination = 0;  // state index in the same layer
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0.0f;   // normalized time of the source state
  float duration = 0.0f;   // seconds
  float offset = 0.0f;     // normalized start time of the destination
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimationEvent {
  float time = 0.0f;            // seconds into the clip
  float normalizedTime = 0.0f;  // time / clip length
  int function = 0;             // index into the controller's event names
  nlohmann::json argument;      // null when the event has none
};

struct AnimatorState {
  std::string name;
  int nameHash = 0;
  int fullPathHash = 0;  // of "<layer>.<state>"
  float length = 1.0f;   // clip length in seconds
  float speed = 1.0f;
  bool loop = false;
  std::vector<AnimationEvent> events;  // by time
  std::vector<AnimatorTransition> transitions;
};

struct AnimatorControllerLayer {
  std::string name;
  float defaultWeight = 1.0f;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyStateTransitions;
  std::unordered_map<int, int> stateByHash;  // short and full-path hashes
};

class AnimatorController {
 public:
  // Where it came from: the path it was loaded by, or the name it was given.
  std::string path;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;
  std::vector<std::string> eventNames;  // distinct event function names

  // Index of the parameter with this name hash, or -1.
  int FindParameter(int nameHash) const;
  // Index in `layer` of the state with this short or full-path hash, or -1.
  int FindState(int layer, int hash) const;

  std::unordered_map<int, int> parameterByHash;
};

// Limits on a controller document; larger ones are rejected.
struct AnimatorControllerLimits {
  static constexpr std::size_t kMaxBytes = 1u << 20;
  static constexpr int kMaxDepth = 16;
  static constexpr std::size_t kMaxParameters = 256;
  static constexpr std::size_t kMaxLayers = 32;
  static constexpr std::size_t kMaxStates = 1024;       // per layer
  static constexpr std::size_t kMaxTransitions = 256;   // per state, and any-state per layer
  static constexpr std::size_t kMaxConditions = 32;     // per transition
  static constexpr std::size_t kMaxEvents = 256;        // per state
  static constexpr std::size_t kMaxNameLength = 128;
  static constexpr std::size_t kMaxArgumentLength = 1024;
  static constexpr float kMinLength = 1e-3f;            // seconds
  static constexpr float kMaxLength = 3600.0f;          // seconds
  static constexpr float kMaxSpeed = 100.0f;
};

// Builds a controller from a parsed document. On failure returns null and
// sets `error` to "<source>: <JSON path>: <what was expected>".
std::shared_ptr<const AnimatorController> BuildAnimatorController(const nlohmann::json& doc,
                                                                  const std::string& source, std::string& error);
// The same from JSON text, with the size and nesting caps.
std::shared_ptr<const AnimatorController> ParseAnimatorController(std::string_view text, const std::string& source,
                                                                  std::string& error);
// Reads and builds a controller file; `path` is used as given.
std::shared_ptr<const AnimatorController> LoadAnimatorControllerFile(const std::string& path, std::string& error);

}  // namespace Holdout
