#include "ai/model/brain.h"

#include <algorithm>

namespace Flintmarch::AI {

namespace {

// The expressions whose caption (or type) is being worked out on this
// thread. Expressions should not refer to one another in a ring, but a
// loaded brain may; the ring is then cut instead of recursing forever, as
// is a chain nested deeper than kMaxExpressionNesting. Expressions that
// share sub-expressions are walked once per use, so one walk also stops
// descending after kMaxExpressionVisits expressions.
struct Walk {
  std::vector<int> path;
  std::size_t visits = 0;
};

class ExpressionPath {
 public:
  ExpressionPath(Walk& walk, int id) : walk_(walk) {
    if (walk.path.empty()) walk.visits = 0;
    entered_ = walk.path.size() < kMaxExpressionNesting && walk.visits < kMaxExpressionVisits &&
               std::find(walk.path.begin(), walk.path.end(), id) == walk.path.end();
    if (entered_) {
      walk.path.push_back(id);
      ++walk.visits;
    }
  }
  ~ExpressionPath() {
    if (entered_) walk_.path.pop_back();
  }
  ExpressionPath(const ExpressionPath&) = delete;
  ExpressionPath& operator=(const ExpressionPath&) = delete;
  bool entered() const { return entered_; }

 private:
  Walk& walk_;
  bool entered_;
};

thread_local Walk textWalk;
thread_local Walk typeWalk;

}  // namespace

Layer* Brain::GetLayer(int index) {
  return index >= 0 && index < static_cast<int>(Layers.size()) ? &Layers[index] : nullptr;
}
const Layer* Brain::GetLayer(int index) const { return const_cast<Brain*>(this)->GetLayer(index); }

EntryNode* Brain::GetEntry(int layer, int superNode) {
  if (ActionNode* a = GetAction(superNode); a && a->Entry) return a->Entry.get();
  Layer* l = GetLayer(layer);
  return l ? &l->Entry : nullptr;
}
const EntryNode* Brain::GetEntry(int layer, int superNode) const {
  return const_cast<Brain*>(this)->GetEntry(layer, superNode);
}

TriggeredNode* Brain::GetAny(int layer, int superNode) {
  if (ActionNode* a = GetAction(superNode); a && a->Any) return a->Any.get();
  Layer* l = GetLayer(layer);
  return l ? &l->Any : nullptr;
}
const TriggeredNode* Brain::GetAny(int layer, int superNode) const {
  return const_cast<Brain*>(this)->GetAny(layer, superNode);
}

TriggeredNode* Brain::GetExit(int superNode) {
  ActionNode* a = GetAction(superNode);
  return a ? a->Exit.get() : nullptr;
}
const TriggeredNode* Brain::GetExit(int superNode) const { return const_cast<Brain*>(this)->GetExit(superNode); }

TriggeredNode* Brain::GetFail(int superNode) {
  ActionNode* a = GetAction(superNode);
  return a ? a->Fail.get() : nullptr;
}
const TriggeredNode* Brain::GetFail(int superNode) const { return const_cast<Brain*>(this)->GetFail(superNode); }

int Brain::GetRootActionId(int id) const {
  // Bounded by the number of actions, so a Parent cycle cannot hang it.
  int root = id;
  for (std::size_t steps = 0; id != 0 && steps <= Actions.Count(); ++steps) {
    const ActionNode* a = GetAction(id);
    if (!a) break;
    root = id;
    id = a->Parent;
  }
  return root;
}

int Brain::GetRootActionIdTill(int id, int till) const {
  if (id == till) return 0;
  for (std::size_t steps = 0; steps <= Actions.Count(); ++steps) {
    const ActionNode* a = GetAction(id);
    if (!a) return 0;
    if (a->Parent == till) return id;
    id = a->Parent;
  }
  return 0;
}

std::string Brain::GetText(int id) const {
  if (id < 0) {
    const std::int64_t b = -std::int64_t{id};
    if (b <= INT32_MAX) return EnumText(static_cast<BuiltinValue>(b));
    return std::to_string(b);
  }
  if (const Variable* v = GetVariable(id)) return v->Name;
  if (const ExpressionNode* e = GetExpression(id))
    if (const BaseExpression* x = e->Expression()) {
      const ExpressionPath path(textWalk, id);
      return path.entered() ? x->GetText(*this) : "...";
    }
  return "None";
}

ValueType Brain::GetValueType(const Value& value) const {
  if (value.ID == 0) return value.Type;
  if (const ExpressionNode* e = GetExpression(value.ID)) {
    const BaseExpression* x = e->Expression();
    const ExpressionPath path(typeWalk, value.ID);
    return x && path.entered() ? x->GetReturnType(*this) : ValueType::Unknown;
  }
  if (const Variable* v = GetVariable(value.ID)) return v->Value.Type;
  return ValueType::Unknown;
}

}  // namespace Flintmarch::AI
