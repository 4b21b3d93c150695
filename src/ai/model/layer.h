#pragma once
// One layer of a brain: the identifiers of every action, expression and
// comment node placed in it (at any nesting depth), its entry and any
// pseudo-nodes, and the saves it evaluates on every update.
#include <string>
#include <vector>

#include "ai/model/entry_node.h"

namespace Flintmarch::AI {

class LayerNode;

class Layer {
 public:
  Layer() = default;
  // Entry at (0, -100) with its "Init" trigger made in `brain`; Any at (0, -200).
  explicit Layer(Brain& brain);
  Layer(Layer&&) = default;
  Layer& operator=(Layer&&) = default;

  std::string Name;
  // While this layer has a current action, the layers with lower indices are
  // not updated in that frame.
  bool IsFreezingLayersAbove = false;
  std::vector<int> Actions;
  std::vector<int> Expressions;
  // SaveValue expressions of the layer that depend on no trigger argument.
  std::vector<int> GlobalSaves;
  std::vector<int> Comments;
  EntryNode Entry;
  TriggeredNode Any;

  bool ContainsAction(int id) const;
  bool ContainsComment(int id) const;
  bool ContainsExpression(int id) const;
  // Append (duplicates are not prevented).
  void AddAction(int id);
  void AddComment(int id);
  void AddExpression(int id, bool isSave);
  // Remove the first occurrence, keeping the order of the rest.
  void RemoveAction(int id);
  void RemoveComment(int id);
  void RemoveExpression(int id);

  static void addToArray(std::vector<int>& array, int value);
  static void removeFromArray(std::vector<int>& array, int value);

  // Recomputes GlobalSaves and the Saves of the layer's node triggers.
  void RebuildSaveDatabase(Brain& brain);
  // Whether any value parameter of `node` depends on a node-trigger
  // argument; every trigger concerned gets `save`.
  bool evaluateParameters(Brain& brain, const LayerNode& node, int save);
  bool evaluateValue(Brain& brain, const Value& value, int save);

 private:
  struct Walk;
  bool evaluateParameters(Brain& brain, const LayerNode& node, int save, Walk& walk);
  bool evaluateValue(Brain& brain, const Value& value, int save, Walk& walk);
};

}  // namespace Flintmarch::AI
