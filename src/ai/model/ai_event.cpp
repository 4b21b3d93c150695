/*
 * Turns an event number into its display name and into the name and type of each argument it
 * carries. Both lookups index constant tables directly with the numeric value of AIEvent, so row
 * order is the only link between a table and the enum. Numbers outside the tables are handled
 * without reading them: EnumText falls back to the decimal number, and GetInfo reports failure.
 */
#include "ai/model/ai_event.h"

#include <iterator>

namespace Flintmarch::AI {

namespace {

// Position n must hold the name of the event with value n, 0 to 24, because the entries carry no
// key. A new event needs an entry here and a row in kArguments at the same position.
constexpr const char* kEventNames[] = {
    "Trigger",         "GetHit",          "HearEnemySound",   "NewTarget",         "NoTarget",
    "NewTargetPosition", "Investigate",   "Search",           "TargetVisible",     "TargetInvisible",
    "TargetTooClose",  "HearFriendTarget", "Dead",            "SelfDead",          "TargetDead",
    "FriendDead",      "EnemyDead",       "Resurrected",      "SelfResurrected",   "FriendResurrected",
    "EnemyResurrected", "Spawned",        "SelfSpawned",      "FriendSpawned",     "EnemySpawned"};

struct Argument {
  const char* name;
  ValueType type;
};

// count must equal the number of args filled in. The remaining slots are zero-initialised, so
// their name is a null pointer that must not be copied into a std::string.
struct EventArguments {
  int count;
  Argument args[4];
};

constexpr Argument kObject{"Object", ValueType::SceneObject};
constexpr Argument kPosition{"Position", ValueType::Vector3};

// Each row's trailing comment names its event but is not checked by the compiler; inserting a row
// in the middle would shift the arguments of every later event.
constexpr EventArguments kArguments[] = {
    {0, {}},                                                                 // Trigger
    {3, {kPosition, {"Normal", ValueType::Vector3}, {"Attacker", ValueType::SceneObject}}},  // GetHit
    {2, {kPosition, kObject}},                                               // HearEnemySound
    {0, {}},                                                                 // NewTarget
    {0, {}},                                                                 // NoTarget
    {0, {}},                                                                 // NewTargetPosition
    {1, {kPosition}},                                                        // Investigate
    {1, {kPosition}},                                                        // Search
    {0, {}},                                                                 // TargetVisible
    {0, {}},                                                                 // TargetInvisible
    {0, {}},                                                                 // TargetTooClose
    {4,
     {{"Target", ValueType::SceneObject}, kPosition, {"Is Visible", ValueType::Boolean},
      {"Sender", ValueType::SceneObject}}},                                  // HearFriendTarget
    {1, {kObject}},                                                          // Dead
    {0, {}},                                                                 // SelfDead
    {0, {}},                                                                 // TargetDead
    {1, {kObject}},                                                          // FriendDead
    {1, {kObject}},                                                          // EnemyDead
    {1, {kObject}},                                                          // Resurrected
    {0, {}},                                                                 // SelfResurrected
    {1, {kObject}},                                                          // FriendResurrected
    {1, {kObject}},                                                          // EnemyResurrected
    {1, {kObject}},                                                          // Spawned
    {1, {kObject}},                                                          // SelfSpawned
    {1, {kObject}},                                                          // FriendSpawned
    {1, {kObject}},                                                          // EnemySpawned
};

}  // namespace

std::string EnumText(AIEvent e) {
  const auto n = static_cast<std::int32_t>(e);
  // The bound is the table's own length, so 24 gives "EnemySpawned" while 25 or -1 comes back as
  // "25" or "-1".
  if (n >= 0 && n < static_cast<std::int32_t>(std::size(kEventNames))) return kEventNames[n];
  return std::to_string(n);
}

bool GetInfo(AIEvent e, int index, std::string& name, ValueType& type) {
  const auto n = static_cast<std::int32_t>(e);
  // The event is tested before kArguments[n] is read, and the index is held to the row's count
  // rather than to the four slots. HearFriendTarget with index 2 gives "Is Visible" and Boolean;
  // GetHit with index 3 fails although the slot exists.
  if (n >= 0 && n < static_cast<std::int32_t>(std::size(kArguments)) && index >= 0 && index < kArguments[n].count) {
    name = kArguments[n].args[index].name;
    type = kArguments[n].args[index].type;
    return true;
  }
  // Both outputs are overwritten on failure too, so a caller looping with the same variables does
  // not keep the previous argument.
  name.clear();
  type = ValueType::Unknown;
  return false;
}

}  // namespace Flintmarch::AI
