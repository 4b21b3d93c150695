#pragma once
// The asset that describes how an agent behaves: a stack of layers, each a
// graph of action nodes joined by node triggers, with expression, comment
// and extension nodes, plus variables, custom triggers and the behaviour
// switches. A brain is shared read-only by every agent that runs it; the
// editor changes it only through the editing operations below.
//
// Every object in the seven maps has an identifier from the brain's one
// counter `_id`: no two objects share one whatever their kinds, and none is
// ever reused. Objects refer to one another only by identifier; an
// identifier that is no longer in its map reads as none everywhere.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/model/action_node.h"
#include "ai/model/ai_event.h"
#include "ai/model/comment_node.h"
#include "ai/model/expression_node.h"
#include "ai/model/extension_node.h"
#include "ai/model/layer.h"
#include "ai/model/node_trigger.h"
#include "ai/model/serializable_dictionary.h"
#include "ai/model/trigger.h"
#include "ai/model/variable.h"

namespace Flintmarch::AI {

// Reserved identifiers of the pseudo-nodes, as trigger targets: EntryID and
// AnyID lead nowhere; ExitID and FailID leave the enclosing super action
// through its success or failure trigger.
inline constexpr int EntryID = -1;
inline constexpr int AnyID = -2;
inline constexpr int ExitID = -3;
inline constexpr int FailID = -4;

// How deeply expressions may nest inside one another before the walks over
// them (captions, types, the save database) stop descending.
inline constexpr std::size_t kMaxExpressionNesting = 256;
// How many expressions one caption or type query visits at most.
inline constexpr std::size_t kMaxExpressionVisits = 4096;

using ActionMap = SerializableDictionary<int, ActionNode>;
using VariableMap = SerializableDictionary<int, Variable>;
using ExpressionMap = SerializableDictionary<int, ExpressionNode>;
using ExtensionMap = SerializableDictionary<int, ExtensionNode>;
using CommentMap = SerializableDictionary<int, CommentNode>;
using TriggerMap = SerializableDictionary<int, Trigger>;
using NodeTriggerMap = SerializableDictionary<int, NodeTrigger>;

class Brain {
 public:
  Brain() = default;
  Brain(Brain&&) = default;
  Brain& operator=(Brain&&) = default;

  // Behaviour switches and numbers read by the runtime. Seconds and metres.
  bool TriggerInvestigation = true;
  float CoverInvestigationTimer = 8.0f;
  float UncoveredInvestigationTimer = 1.0f;
  float CoverCheckRange = 2.0f;
  bool HandleReceivedHits = true;
  bool SetAttackerAsTarget = true;
  bool SearchIfUnknownEnemies = true;
  bool SetVisibleTargetIfNone = true;
  bool UnsetDeadTargets = true;
  bool SetVeryCloseTargets = true;
  float SetCloseTargetThreshold = 8.0f;
  bool ReactToEnemySounds = true;
  bool HearSoundSetTargetIfCurrentInvisible = true;
  bool HearSoundSearchIfNoEnemies = true;
  bool TriggerTargetTooClose = true;
  float TargetTooCloseThreshold = 4.0f;
  bool ReactToFriendTargets = true;
  bool SetFriendTargetIfNone = true;
  bool SetNewFriendTargetIfOwnInvisible = true;
  bool UpdateFriendTargetIfSameAndVisible = true;
  bool TellFriendsAboutTarget = true;
  float CommunicationDistance = 20.0f;
  float CommunicateDelay = 1.0f;
  bool OnlyVisibleDeath = true;
  bool OnlyVisibleResurrection = true;
  bool OnlyVisibleSpawn = true;
  bool GenerateSpecificDeathEvents = true;
  bool GenerateSpecificResurrectionEvents = true;
  bool GenerateSpecificSpawnEvents = true;
  bool StopOnDeath = true;
  bool ContinueOnResurrection = true;
  bool SearchIfFindDeathWithNoTarget = true;

  std::vector<Layer> Layers;
  ActionMap Actions;
  VariableMap Variables;
  ExpressionMap Expressions;
  ExtensionMap Extensions;
  CommentMap Comments;
  TriggerMap Triggers;
  NodeTriggerMap NodeTriggers;
  // The last identifier handed out; persisted.
  std::int32_t _id = 0;
  // Scratch list of the maintenance operations; not persisted.
  std::vector<int> _temp;

  // Hands out the next identifier. A loaded counter is at most
  // kMaxIdentifier, which leaves more identifiers than any load or editing
  // session consumes before the 32-bit range ends.
  int generateId() { return ++_id; }
  static constexpr std::int32_t kMaxIdentifier = 0x7F000000;

  // --- Queries (none changes the brain).
  Layer* GetLayer(int index);
  const Layer* GetLayer(int index) const;
  ActionNode* GetAction(int id) { return Actions.Find(id); }
  const ActionNode* GetAction(int id) const { return Actions.Find(id); }
  Variable* GetVariable(int id) { return Variables.Find(id); }
  const Variable* GetVariable(int id) const { return Variables.Find(id); }
  ExpressionNode* GetExpression(int id) { return Expressions.Find(id); }
  const ExpressionNode* GetExpression(int id) const { return Expressions.Find(id); }
  CommentNode* GetComment(int id) { return Comments.Find(id); }
  const CommentNode* GetComment(int id) const { return Comments.Find(id); }
  ExtensionNode* GetExtension(int id) { return Extensions.Find(id); }
  const ExtensionNode* GetExtension(int id) const { return Extensions.Find(id); }
  Trigger* GetTrigger(int id) { return Triggers.Find(id); }
  const Trigger* GetTrigger(int id) const { return Triggers.Find(id); }
  NodeTrigger* GetNodeTrigger(int id) { return NodeTriggers.Find(id); }
  const NodeTrigger* GetNodeTrigger(int id) const { return NodeTriggers.Find(id); }
  // The Entry (Any) of action superNode when it has one, else the layer's;
  // none for an invalid layer.
  EntryNode* GetEntry(int layer, int superNode);
  const EntryNode* GetEntry(int layer, int superNode) const;
  TriggeredNode* GetAny(int layer, int superNode);
  const TriggeredNode* GetAny(int layer, int superNode) const;
  // The Exit (Fail) of action superNode, or none.
  TriggeredNode* GetExit(int superNode);
  const TriggeredNode* GetExit(int superNode) const;
  TriggeredNode* GetFail(int superNode);
  const TriggeredNode* GetFail(int superNode) const;
  // The top-level action containing `id` (id itself at the top level; 0 for 0).
  int GetRootActionId(int id) const;
  // The ancestor of `id` (or id itself) whose parent is `till`; 0 when id is
  // till or the chain leaves the actions.
  int GetRootActionIdTill(int id, int till) const;
  // Display name: a built-in's name, a variable's name, an expression's
  // text, or "None". An expression met again inside its own text (a ring of
  // expressions), or nested deeper than kMaxExpressionNesting, reads "...".
  std::string GetText(int id) const;
  // A constant's type, an expression's return type, a variable's type, or
  // Unknown (built-ins, stale identifiers, an expression inside its own ring).
  ValueType GetValueType(const Value& value) const;
  static bool GetInfo(AIEvent e, int index, std::string& name, ValueType& type) {
    return AI::GetInfo(e, index, name, type);
  }

  // --- Editing. Identifiers are consumed at the stated points, so those of
  // one operation are consecutive and in a fixed order.
  int AddLayer(const std::string& name);
  void RemoveLayer(int index);
  void MoveLayerUp(int index);
  void MoveLayerDown(int index);

  int AddAction(int layerIndex, int parent, std::unique_ptr<BaseAction> action, Holdout::Vector2 editorPosition);
  int AddSuperAction(int layerIndex, int parent, Holdout::Vector2 editorPosition);
  void RemoveAction(int id);
  int AddExpression(int layerIndex, int parent, std::unique_ptr<BaseExpression> expression,
                    Holdout::Vector2 editorPosition);
  void RemoveExpression(int id);
  int AddComment(int layerIndex, int parent, Holdout::Vector2 editorPosition);
  void RemoveComment(int id);
  // Creates the node only; the caller attaches it with the action's AddExtension.
  int AddExtension(int layerIndex, int parent, std::unique_ptr<BaseExtension> extension);
  void RemoveExtension(int id);

  int AddNodeTrigger(const std::string& name);
  int AddNodeTrigger(const std::string& name, NodeTriggerType type);
  int AddNodeCustomTrigger(const std::string& name, int id);
  int AddNodeTrigger(const std::string& name, AIEvent eventType);
  int AddNodeExpressionTrigger(const std::string& name, bool value);
  // Removes the trigger and its argument variables, and every reference to it.
  void RemoveNodeTrigger(int id);

  int AddVariable(ValueType type, const std::string& name, VariableClass class_);
  void RemoveVariable(int id);
  int AddTrigger(const std::string& name);
  void RemoveTrigger(int id);

  // Removes the references to `id` that the brain's structures hold.
  void ClearValue(int id);

  // --- Maintenance.
  bool IsActionPlaced(int id) const;
  bool IsExpressionPlaced(int id) const;
  bool IsExtensionPlaced(int id, bool checkActionsUsed) const;
  bool IsNodeTriggerPlaced(int id, bool checkActionsUsed) const;
  bool IsUsingVariable(int id) const;
  bool IsUsingTrigger(int id) const;
  // Removes the actions, expressions, extensions and node triggers that are
  // placed nowhere; true when anything was removed.
  bool CollectGarbage();
  void RebuildSaveDatabase();
  void OnBeforeSerialize() {}
  // The after-load step: outcome triggers follow their action classes.
  void OnAfterDeserialize();

 private:
  int addNodeTrigger(const std::string& name, NodeTriggerType type, int id, bool value, AIEvent eventType);
  void removeNestedExpressions(int id);
  void finishRemovingAction(int id);
};

}  // namespace Flintmarch::AI
