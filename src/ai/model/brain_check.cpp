/*
 * Examines a brain read-only and produces either a list of problems or an indented text tree. The
 * checking side runs its passes in a fixed order, and each pass appends to one shared list that is
 * handed over at the end. The printing side walks layer by layer, descending from each container
 * into the nodes that name it as parent, and remembers what it has shown so that nothing repeats
 * within a layer. Both sides take their wording from one helper that copes with identifiers no
 * longer in their maps, so a damaged brain can still be described. The helpers keep references to
 * the brain, so it must outlive them and stay unchanged while they run.
 */
#include "ai/model/brain_check.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <unordered_map>

namespace Flintmarch::AI {

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Turns identifiers into the phrases used in messages and tree lines. Where a lookup fails the
// number still appears alone: action 7 named Patrol reads as action 7 "Patrol", a missing one as
// action 7.
class Describer {
 public:
  explicit Describer(const Brain& b) : b_(b) {}

  std::string Action(int id) const {
    const ActionNode* a = b_.GetAction(id);
    return "action " + std::to_string(id) + (a ? " " + Quoted(a->Name) : "");
  }
  // Asks the expression itself for its text instead of going through Brain::GetText with the
  // identifier, so this outermost expression is not entered on that function's path. A node
  // without an expression object gets the number only.
  std::string Expression(int id) const {
    const ExpressionNode* e = b_.GetExpression(id);
    std::string s = "expression " + std::to_string(id);
    if (e && e->Expression()) s += " " + Quoted(e->Expression()->GetText(b_));
    return s;
  }
  std::string Trigger(int id) const {
    const NodeTrigger* t = b_.GetNodeTrigger(id);
    return "trigger " + std::to_string(id) + (t ? " " + Quoted(t->Name) : "");
  }
  // Unlike the identifier lookups above, this indexes the vector directly, so the index must be
  // below the number of layers. The callers pass their own loop counters.
  std::string Layer(std::size_t index) const {
    return "layer " + std::to_string(index) + " " + Quoted(b_.Layers[index].Name);
  }
  // Names the four reserved negative targets and 0. Other numbers go to Action, which tolerates a
  // missing one, so an unassigned value such as -9 reads "action -9".
  std::string Target(int target) const {
    switch (target) {
      case 0:
        return "nowhere";
      case EntryID:
        return "entry";
      case AnyID:
        return "any";
      case ExitID:
        return "exit";
      case FailID:
        return "fail";
      default:
        return Action(target);
    }
  }

 private:
  const Brain& b_;
};

// Collects the problems of one brain. A Checker serves for a single Run, because Run moves the
// collected list out.
class Checker {
 public:
  explicit Checker(const Brain& b) : b_(b), d_(b) {}

  // The order of the calls is the order of the result: problems come grouped by pass, not by the
  // object they concern. The passes don't depend on one another's findings, but some skip what
  // another one reports, so leaving one out can hide a problem entirely.
  std::vector<BrainProblem> Run() {
    StaleIdentifiers();
    Targets();
    Unplaced();
    Cycles();
    Parameters();
    Unknown();
    Enumerations();
    return std::move(problems_);
  }

 private:
  using Kind = BrainProblem::Kind;

  void Add(Kind kind, std::string text) { problems_.push_back({kind, std::move(text)}); }

  // The member pointer selects the map to look in, so one loop serves lists of different kinds. An
  // identifier listed twice is reported twice, and 0 gets no exemption here, since a list has no
  // need of a "none" entry.
  void StaleList(const std::string& owner, const char* what, const std::vector<int>& ids, bool (Checker::*exists)(int) const) {
    for (int id : ids)
      if (!(this->*exists)(id)) Add(Kind::StaleIdentifier, owner + " lists " + what + " " + std::to_string(id) + ", which does not exist");
  }
  // These tests share one signature so that they can be handed to StaleList as its exists
  // argument; changing one of them means changing that parameter too.
  bool IsAction(int id) const { return b_.GetAction(id) != nullptr; }
  bool IsExpression(int id) const { return b_.GetExpression(id) != nullptr; }
  bool IsComment(int id) const { return b_.GetComment(id) != nullptr; }
  // Looks among the node triggers. Custom triggers live in a separate map and are looked up with
  // GetTrigger where they are needed.
  bool IsTrigger(int id) const { return b_.GetNodeTrigger(id) != nullptr; }
  bool IsExtension(int id) const { return b_.GetExtension(id) != nullptr; }
  bool IsVariable(int id) const { return b_.GetVariable(id) != nullptr; }

  // An outcome trigger of 0 means that none is set, which is valid, so only a nonzero identifier
  // is looked up.
  void StaleOutcome(const std::string& owner, const char* what, int id) {
    if (id != 0 && !IsTrigger(id))
      Add(Kind::StaleIdentifier, owner + " has " + what + " trigger " + std::to_string(id) + ", which does not exist");
  }

  // A null node is normal: it is an action that lacks this pseudo-node.
  void StalePseudo(const std::string& owner, const TriggeredNode* node) {
    if (!node) return;
    StaleList(owner, "trigger", node->Triggers, &Checker::IsTrigger);
  }
  // Init is looked up without an exemption for 0, because an entry is expected to have its initial
  // trigger. An Init of 0 is therefore reported, unlike an outcome trigger of 0.
  void StaleEntry(const std::string& owner, const EntryNode* node) {
    if (!node) return;
    StalePseudo(owner, node);
    if (!IsTrigger(node->Init))
      Add(Kind::StaleIdentifier, owner + " has Init trigger " + std::to_string(node->Init) + ", which does not exist");
  }

  // Parent 0 is the top level of a layer and not an action, so it passes.
  void StaleParent(const std::string& owner, int parent) {
    if (parent != 0 && !IsAction(parent))
      Add(Kind::StaleIdentifier, owner + " sits in action " + std::to_string(parent) + ", which does not exist");
  }

  // The sign of the identifier selects the check: positive must be a variable or an expression,
  // negative must be a known built-in, and 0 is a constant with nothing to look up.
  void StaleValue(const std::string& where, const Value& v) {
    if (v.ID > 0 && !IsVariable(v.ID) && !IsExpression(v.ID))
      Add(Kind::StaleIdentifier, where + " refers to " + std::to_string(v.ID) + ", which is no variable or expression");
    // Negation is done in 64 bits because the smallest 32-bit integer has no positive counterpart
    // in 32 bits. An identifier of -5 is looked up, and reported, as built-in 5.
    if (v.ID < 0 && GetBuiltinType(static_cast<BuiltinValue>(-static_cast<std::int64_t>(v.ID))) == ValueType::Unknown)
      Add(Kind::StaleIdentifier, where + " refers to built-in " + std::to_string(-static_cast<std::int64_t>(v.ID)) +
                                     ", which does not exist");
  }

  // Get yields null when the parameter holds another type, so trying each type in turn picks out
  // the one that applies. A node without an attachment has no parameters to walk and is left to
  // the Unknown pass.
  void StaleParameters(const std::string& owner, const LayerNode& node) {
    const BaseAttachment* a = node.Attachment();
    if (!a) return;
    for (const ParameterInfo& p : a->Parameters()) {
      const std::string where = owner + " parameter " + Quoted(p.Name);
      if (const Value* v = p.Get<Value>(*a)) StaleValue(where, *v);
      if (const ValueList* list = p.Get<ValueList>(*a))
        for (std::size_t i = 0; i < list->size(); ++i) StaleValue(where + "[" + std::to_string(i) + "]", (*list)[i]);
      // For variable and custom trigger references 0 means that nothing was chosen, so it is not
      // stale.
      if (const VariableReference* r = p.Get<VariableReference>(*a); r && r->ID != 0 && !IsVariable(r->ID))
        Add(Kind::StaleIdentifier, where + " names variable " + std::to_string(r->ID) + ", which does not exist");
      if (const TriggerReference* r = p.Get<TriggerReference>(*a); r && r->ID != 0 && !b_.GetTrigger(r->ID))
        Add(Kind::StaleIdentifier, where + " names custom trigger " + std::to_string(r->ID) + ", which does not exist");
    }
  }

  // Visits the holders of identifiers map by map and asks only whether the target exists. Whether
  // a trigger leads somewhere useful, or a node is placed in a layer, is decided by later passes.
  void StaleIdentifiers() {
    for (std::size_t i = 0; i < b_.Layers.size(); ++i) {
      const AI::Layer& l = b_.Layers[i];
      const std::string owner = d_.Layer(i);
      StaleList(owner, "action", l.Actions, &Checker::IsAction);
      StaleList(owner, "expression", l.Expressions, &Checker::IsExpression);
      StaleList(owner, "comment", l.Comments, &Checker::IsComment);
      StaleList(owner + " (global saves)", "expression", l.GlobalSaves, &Checker::IsExpression);
      StaleEntry(owner + " entry", &l.Entry);
      StalePseudo(owner + " any", &l.Any);
    }
    for (const auto& [id, a] : b_.Actions) {
      const std::string owner = d_.Action(id);
      StaleParent(owner, a.Parent);
      StaleOutcome(owner, "success", a.SuccessTrigger);
      StaleOutcome(owner, "failure", a.FailureTrigger);
      StaleOutcome(owner, "time-out", a.TimeOutTrigger);
      StaleList(owner, "trigger", a.Triggers, &Checker::IsTrigger);
      StaleList(owner, "extension", a.Extensions, &Checker::IsExtension);
      StaleEntry(owner + " entry", a.Entry.get());
      StalePseudo(owner + " any", a.Any.get());
      StalePseudo(owner + " exit", a.Exit.get());
      StalePseudo(owner + " fail", a.Fail.get());
      StaleParameters(owner, a);
    }
    for (const auto& [id, e] : b_.Expressions) {
      StaleParent(d_.Expression(id), e.Parent);
      StaleParameters(d_.Expression(id), e);
    }
    for (const auto& [id, x] : b_.Extensions) {
      StaleParent("extension " + std::to_string(id), x.Parent);
      StaleParameters("extension " + std::to_string(id), x);
    }
    for (const auto& [id, c] : b_.Comments) StaleParent("comment " + std::to_string(id), c.Parent);
    for (const auto& [id, t] : b_.NodeTriggers) {
      const std::string owner = d_.Trigger(id);
      StaleList(owner, "argument variable", t.Values, &Checker::IsVariable);
      StaleList(owner, "save expression", t.Saves, &Checker::IsExpression);
      // Once the type is Custom the trigger must name an existing custom trigger, so 0 is reported
      // as well. For other types the ID is not looked at.
      if (t.Type == NodeTriggerType::Custom && !b_.GetTrigger(t.ID))
        Add(Kind::StaleIdentifier, owner + " waits for custom trigger " + std::to_string(t.ID) + ", which does not exist");
      if (t.Type == NodeTriggerType::Expression) {
        StaleValue(owner + " condition", t.Expression);
        // A constant has identifier 0 and so gets through StaleValue without a message; it needs
        // this separate test.
        if (t.Expression.IsConstant()) Add(Kind::ParameterMismatch, owner + " has a constant condition, not a reference");
      }
    }
  }

  // Where each placed trigger sits: the container it leads within (0 for
  // the top level of a layer) and a description.
  struct Placement {
    // Decides whether the exit and fail targets make sense, since those leave the action that
    // encloses the trigger.
    int container;
    std::string where;
    // True for success, failure and time-out triggers, which may lead nowhere without being
    // reported.
    bool isOutcome;
  };

  // A multimap is needed because the same trigger can be listed in several places, and each place
  // is judged with its own container.
  void Place(std::multimap<int, Placement>& out, const TriggeredNode* node, int container, const std::string& where) {
    if (!node) return;
    for (int t : node->Triggers) out.insert({t, {container, where, false}});
  }

  // Works in two steps: first record where each trigger sits, then judge its target from there. A
  // trigger that sits nowhere is never judged by this pass.
  void Targets() {
    std::multimap<int, Placement> placed;
    for (std::size_t i = 0; i < b_.Layers.size(); ++i) {
      const AI::Layer& l = b_.Layers[i];
      placed.insert({l.Entry.Init, {0, d_.Layer(i) + " entry", false}});
      Place(placed, &l.Entry, 0, d_.Layer(i) + " entry");
      Place(placed, &l.Any, 0, d_.Layer(i) + " any");
    }
    for (const auto& [id, a] : b_.Actions) {
      const std::string owner = d_.Action(id);
      // An action's own triggers lead among its siblings, so their container is its parent, while
      // the triggers of its pseudo-nodes lead within the action itself. For action 5 inside action
      // 3, the former get container 3 and the latter container 5.
      Place(placed, &a, a.Parent, owner);
      for (int t : {a.SuccessTrigger, a.FailureTrigger, a.TimeOutTrigger})
        if (t != 0) placed.insert({t, {a.Parent, owner, true}});
      // Init is read through the pointer here, so the test cannot be left to Place, which handles
      // null for the other pseudo-nodes.
      if (a.Entry) {
        placed.insert({a.Entry->Init, {id, owner + " entry", false}});
        Place(placed, a.Entry.get(), id, owner + " entry");
      }
      Place(placed, a.Any.get(), id, owner + " any");
      Place(placed, a.Exit.get(), id, owner + " exit");
      Place(placed, a.Fail.get(), id, owner + " fail");
    }
    // The map is sorted by trigger identifier, so messages come out in that order and not in the
    // order of collection. Identifiers without a trigger, including an Init of 0, are skipped
    // because StaleIdentifiers has reported them.
    for (const auto& [id, p] : placed) {
      const NodeTrigger* t = b_.GetNodeTrigger(id);
      if (!t) continue;
      const std::string who = d_.Trigger(id) + " on " + p.where;
      // At most one of these branches applies to a placement. A missing action is reported for
      // outcome triggers too; only the "nowhere" case below is excused for them.
      if (t->Target > 0 && !IsAction(t->Target)) {
        Add(Kind::LeadsNowhere, who + " leads to action " + std::to_string(t->Target) + ", which does not exist");
      } else if (!p.isOutcome && (t->Target == 0 || t->Target == EntryID || t->Target == AnyID)) {
        Add(Kind::LeadsNowhere, who + " leads nowhere (" + d_.Target(t->Target) + ")");
      } else if ((t->Target == ExitID || t->Target == FailID) && !IsAction(p.container)) {
        // At the top level the container is 0, which is no action, so there is nothing to leave by
        // exit or fail. This holds for outcome triggers as well.
        Add(Kind::LeadsNowhere, who + " leads to the " + d_.Target(t->Target) + " of no super action");
      }
    }
  }

  void Unplaced() {
    for (const auto& [id, a] : b_.Actions)
      if (!b_.IsActionPlaced(id)) Add(Kind::Unplaced, d_.Action(id) + " is placed in no layer");
    for (const auto& [id, e] : b_.Expressions)
      if (!b_.IsExpressionPlaced(id)) Add(Kind::Unplaced, d_.Expression(id) + " is placed in no layer");
  }

  // Gathers the expressions that a value refers to, directly or from the elements of its array.
  // Variables, built-ins and stale identifiers are left out, and Cycles relies on that: each
  // identifier collected here can be looked up without a null test.
  void References(const Value& v, std::vector<int>& out) const {
    if (v.ID > 0 && IsExpression(v.ID)) out.push_back(v.ID);
    if (v.Array)
      for (const Value& e : *v.Array)
        if (e.ID > 0 && IsExpression(e.ID)) out.push_back(e.ID);
  }

  // Gives the outgoing edges of one node for the ring search. Duplicates are kept; they cost an
  // extra look at the mark but no second expansion.
  std::vector<int> ReferencedExpressions(const LayerNode& node) const {
    std::vector<int> out;
    const BaseAttachment* a = node.Attachment();
    if (!a) return out;
    for (const ParameterInfo& p : a->Parameters()) {
      if (const Value* v = p.Get<Value>(*a)) References(*v, out);
      if (const ValueList* list = p.Get<ValueList>(*a))
        for (const Value& e : *list) References(e, out);
    }
    return out;
  }

  // Depth-first search with three marks. Meeting an expression that is still on the current path
  // closes a ring, while one that is done needs no second look, so each expression is expanded
  // once. A brain that contains rings gets at least one report, but overlapping rings do not
  // necessarily get one each.
  void Cycles() {
    // Unseen must stay 0, because looking up an absent key in the mark map creates it with the
    // value 0.
    enum : char { Unseen = 0, OnPath = 1, Done = 2 };
    std::unordered_map<int, char> mark;
    // Holds the sorted members of the rings already reported, so the same set is reported once
    // wherever the walk enters it. An expression that refers to itself from two parameters closes
    // the ring {4} twice, say, but yields one message.
    std::set<std::vector<int>> reported;
    // Iterative depth-first walk, so a long chain cannot exhaust the stack.
    for (const auto& [start, node] : b_.Expressions) {
      if (mark[start] != Unseen) continue;
      struct Frame {
        int id;
        std::vector<int> next;
        std::size_t i;
      };
      std::vector<Frame> stack;
      stack.push_back({start, ReferencedExpressions(node), 0});
      mark[start] = OnPath;
      while (!stack.empty()) {
        Frame& f = stack.back();
        // All references of this expression have been followed, so it leaves the path. Marking it
        // Done here, and not earlier, is what lets OnPath mean "still on the stack".
        if (f.i == f.next.size()) {
          mark[f.id] = Done;
          stack.pop_back();
          continue;
        }
        // The index is advanced before anything is pushed. Pushing may reallocate the stack and
        // leave f dangling, so f must not be used after the push below.
        const int n = f.next[f.i++];
        if (mark[n] == OnPath) {
          std::vector<int> ring;
          // The frames from n up to the top of the stack are exactly the ring. With 2, 5, 9 on the
          // stack and 9 referring to 5, the ring is 5, 9 and the text reads "expressions 5 -> 9 ->
          // 5 refer to one another in a ring".
          auto it = std::find_if(stack.begin(), stack.end(), [n](const Frame& s) { return s.id == n; });
          for (; it != stack.end(); ++it) ring.push_back(it->id);
          std::vector<int> key = ring;
          std::sort(key.begin(), key.end());
          if (reported.insert(key).second) {
            std::string text = "expressions ";
            for (int r : ring) text += std::to_string(r) + " -> ";
            text += std::to_string(n) + " refer to one another in a ring";
            Add(Kind::ExpressionCycle, text);
          }
        } else if (mark[n] == Unseen) {
          mark[n] = OnPath;
          // The lookup is dereferenced untested because References passes on only identifiers that
          // exist.
          stack.push_back({n, ReferencedExpressions(*b_.GetExpression(n)), 0});
        }
      }
    }
  }

  static bool IsArithmetic(ValueType t) {
    return t == ValueType::Float || t == ValueType::Vector2 || t == ValueType::Vector3;
  }

  // Applies the parameter's rules from the strictest down and stops at the first one broken, so a
  // value yields at most one message.
  void CheckValue(const std::string& where, const ParameterInfo& p, const Value& v) {
    if (p.NoConstant && v.IsConstant()) {
      Add(Kind::ParameterMismatch, where + " must be a reference, not a constant");
      return;
    }
    const ValueType t = b_.GetValueType(v);
    // Built-ins, stale identifiers and expressions caught in a ring have no type that can be
    // determined here. Nothing can be proved wrong about them, so they pass.
    if (t == ValueType::Unknown) return;
    if (p.OnlyArithmeticType && !IsArithmetic(t)) {
      Add(Kind::ParameterMismatch, where + " is " + EnumText(t) + "; only Float, Vector2 and Vector3 are accepted");
      return;
    }
    // A parameter that declares no types accepts any type.
    if (p.ValueTypes.empty()) return;
    // An array matches when the declared type admits arrays and the element type agrees or is not
    // known. With Vector3 declared and arrays admitted, a Vector3, an array of Vector3 and an
    // array of Unknown pass, while an array of Float does not.
    const bool accepted = std::any_of(p.ValueTypes.begin(), p.ValueTypes.end(), [&](const ValueTypeAttribute& a) {
      if (a.Type == t) return true;
      return t == ValueType::Array && a.AcceptArrays && (v.SubType == a.Type || v.SubType == ValueType::Unknown);
    });
    if (!accepted) {
      std::string expected;
      for (const ValueTypeAttribute& a : p.ValueTypes) {
        if (!expected.empty()) expected += ", ";
        expected += EnumText(a.Type);
        if (a.AcceptArrays) expected += " (or an array of them)";
      }
      Add(Kind::ParameterMismatch, where + " is " + EnumText(t) + "; expected " + expected);
    }
  }

  void CheckParameters(const std::string& owner, const LayerNode& node) {
    const BaseAttachment* a = node.Attachment();
    if (!a) return;
    for (const ParameterInfo& p : a->Parameters()) {
      const std::string where = owner + " parameter " + Quoted(p.Name);
      if (const Value* v = p.Get<Value>(*a)) CheckValue(where, p, *v);
      if (const ValueList* list = p.Get<ValueList>(*a)) {
        // A short list gets one message for its length, and the values it does have are still
        // checked one by one. An empty list with a minimum of 2 is reported as having 0 values.
        if (p.MinimumCount && static_cast<int>(list->size()) < *p.MinimumCount)
          Add(Kind::ParameterMismatch, where + " has " + std::to_string(list->size()) + " values; at least " +
                                           std::to_string(*p.MinimumCount) + " are needed");
        for (std::size_t i = 0; i < list->size(); ++i) CheckValue(where + "[" + std::to_string(i) + "]", p, (*list)[i]);
      }
    }
  }

  void Parameters() {
    for (const auto& [id, a] : b_.Actions) CheckParameters(d_.Action(id), a);
    for (const auto& [id, e] : b_.Expressions) CheckParameters(d_.Expression(id), e);
    for (const auto& [id, x] : b_.Extensions) CheckParameters("extension " + std::to_string(id), x);
  }

  // The parameter passes skip a node without an attachment, so this is where a class name that
  // could not be resolved comes to light.
  void UnknownNode(const std::string& owner, const LayerNode& node) {
    if (node.HasUnresolvedAttachment())
      Add(Kind::UnknownAttachment, owner + " has class " + Quoted(node._type) + ", which this program does not have");
  }

  void Unknown() {
    for (const auto& [id, a] : b_.Actions) UnknownNode(d_.Action(id), a);
    for (const auto& [id, e] : b_.Expressions) UnknownNode("expression " + std::to_string(id), e);
    for (const auto& [id, x] : b_.Extensions) UnknownNode("extension " + std::to_string(id), x);
  }

  // EnumText gives the member's name, or the bare number of one that is no member.
  template <class E>
  void CheckEnum(const std::string& where, const char* what, E value) {
    // A name in C++ cannot start with a digit or a minus sign, so the first character tells a
    // member from a bare number: "42" is reported, "Float" is not.
    const std::string text = EnumText(value);
    if (!text.empty() && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9')))
      Add(Kind::UnknownEnumValue, where + " has " + what + " " + text + ", which names nothing");
  }

  // A value's type and subtype, and the payload of a constant whose type is
  // an enumeration; array elements too.
  void CheckValueEnums(const std::string& where, const Value& v, int depth = 0) {
    CheckEnum(where, "type", v.Type);
    if (v.Type == ValueType::Array) CheckEnum(where, "element type", v.SubType);
    // The types above are checked for references too, but only a constant carries its own payload.
    if (!v.IsConstant()) return;
    // Each payload accessor is called only under the type it belongs to. A new enumeration type
    // needs its own case here, or its constants go unchecked.
    switch (v.Type) {
      case ValueType::RelativeDirection: CheckEnum(where, "direction", v.Direction()); break;
      case ValueType::Speed: CheckEnum(where, "speed", v.Speed()); break;
      case ValueType::Facing: CheckEnum(where, "facing", v.Facing()); break;
      case ValueType::Team: CheckEnum(where, "team", v.Team()); break;
      case ValueType::Weapon: CheckEnum(where, "weapon", v.Weapon()); break;
      case ValueType::Array:
        // Bounds the recursion through arrays within arrays. Elements are visited from depths 0 to
        // 7, so a value at depth 8 still has its own types checked but its elements are not
        // entered.
        if (v.Array && depth < 8)
          for (std::size_t i = 0; i < v.Array->size(); ++i)
            CheckValueEnums(where + "[" + std::to_string(i) + "]", (*v.Array)[i], depth + 1);
        break;
      default: break;
    }
  }

  void NodeEnums(const std::string& owner, const LayerNode& node) {
    const BaseAttachment* a = node.Attachment();
    if (!a) return;
    for (const ParameterInfo& p : a->Parameters()) {
      const std::string where = owner + " parameter " + Quoted(p.Name);
      if (const Value* v = p.Get<Value>(*a)) CheckValueEnums(where, *v);
      if (const ValueList* list = p.Get<ValueList>(*a))
        for (std::size_t i = 0; i < list->size(); ++i) CheckValueEnums(where + "[" + std::to_string(i) + "]", (*list)[i]);
    }
  }

  void Enumerations() {
    for (const auto& [id, v] : b_.Variables) {
      const std::string owner = "variable " + std::to_string(id) + " " + Quoted(v.Name);
      CheckEnum(owner, "class", v.Class);
      CheckValueEnums(owner, v.Value);
    }
    for (const auto& [id, t] : b_.NodeTriggers) {
      const std::string owner = d_.Trigger(id);
      CheckEnum(owner, "trigger type", t.Type);
      // The event has a meaning only for this trigger type, so it is not judged for the others.
      if (t.Type == NodeTriggerType::Event) CheckEnum(owner, "event", t.Event);
    }
    for (const auto& [id, a] : b_.Actions) NodeEnums(d_.Action(id), a);
    for (const auto& [id, e] : b_.Expressions) NodeEnums(d_.Expression(id), e);
    for (const auto& [id, x] : b_.Extensions) NodeEnums("extension " + std::to_string(id), x);
  }

  const Brain& b_;
  Describer d_;
  std::vector<BrainProblem> problems_;
};

// --------------------------------------------------------------------------

class TreePrinter {
 public:
  // Action and Contents call each other for nested actions, so this limit also bounds the call
  // stack. An action found below 64 open ones gets a single line instead of its contents.
  static constexpr std::size_t kMaxPrintedNesting = 64;

  TreePrinter(const Brain& b, std::ostream& out) : b_(b), d_(b), out_(out) {}

  // The counts in the heading come from the maps, so they include objects that no layer lists and
  // that the tree below therefore does not show.
  void Print() {
    out_ << "brain: " << b_.Layers.size() << " layers, " << b_.Actions.Count() << " actions, "
         << b_.Expressions.Count() << " expressions, " << b_.Extensions.Count() << " extensions, "
         << b_.Comments.Count() << " comments, " << b_.Variables.Count() << " variables, " << b_.Triggers.Count()
         << " custom triggers, " << b_.NodeTriggers.Count() << " node triggers (last identifier " << b_._id << ")\n";
    for (std::size_t i = 0; i < b_.Layers.size(); ++i) Layer(i);
    if (!b_.Variables.Empty()) {
      out_ << "variables\n";
      for (const auto& [id, v] : b_.Variables)
        Line(1, "variable " + std::to_string(id) + " " + Quoted(v.Name) + " " + EnumText(v.Value.Type) + " " +
                    EnumText(v.Class) + " = " + v.Value.GetText(b_));
    }
    if (!b_.Triggers.Empty()) {
      out_ << "custom triggers\n";
      for (const auto& [id, t] : b_.Triggers) {
        std::string args;
        for (const TriggerValue& v : t.Values) args += (args.empty() ? "" : ", ") + v.Name + ": " + EnumText(v.Type);
        Line(1, "trigger " + std::to_string(id) + " " + Quoted(t.Name) + (args.empty() ? "" : " (" + args + ")"));
      }
    }
  }

 private:
  // Indents by two spaces a level. The depth must not be negative, since the conversion to an
  // unsigned size would turn it into a huge length.
  void Line(int depth, const std::string& text) { out_ << std::string(static_cast<std::size_t>(depth) * 2, ' ') << text << '\n'; }

  // Puts a whole trigger on one line. Trigger 12 named Go, waiting for the custom trigger Alarm
  // with target 0, reads: trigger 12 "Go" (Custom "Alarm") -> nowhere. Arguments follow the kind
  // after a colon, and saved expressions come last.
  std::string TriggerText(int id) const {
    const NodeTrigger* t = b_.GetNodeTrigger(id);
    if (!t) return "trigger " + std::to_string(id) + " (missing)";
    std::string kind = EnumText(t->Type);
    if (t->Type == NodeTriggerType::Event) kind += " " + EnumText(t->Event);
    if (t->Type == NodeTriggerType::Custom) {
      const Trigger* c = b_.GetTrigger(t->ID);
      kind += " " + (c ? Quoted(c->Name) : std::to_string(t->ID));
    }
    if (t->Type == NodeTriggerType::Expression)
      kind += " " + t->Expression.GetText(b_) + " = " + (t->ExpressionValue ? "True" : "False");
    std::string args;
    for (int v : t->Values) args += (args.empty() ? "" : ", ") + b_.GetText(v);
    std::string text = d_.Trigger(id) + " (" + kind + (args.empty() ? "" : ": " + args) + ") -> " + d_.Target(t->Target);
    if (!t->Saves.empty()) {
      text += " saves";
      for (int s : t->Saves) text += " " + std::to_string(s);
    }
    return text;
  }

  // For an entry the callers pass the same object twice, once for its trigger list and once for
  // its Init. An entry is thus shown even with an empty list, while other pseudo-nodes without
  // triggers are left out.
  void PseudoNode(int depth, const char* name, const TriggeredNode* node, const EntryNode* entry = nullptr) {
    if (!node) return;
    if (node->Triggers.empty() && !entry) return;
    Line(depth, name);
    if (entry) Line(depth + 1, TriggerText(entry->Init) + " (init)");
    for (int t : node->Triggers) Line(depth + 1, TriggerText(t));
  }

  // Tries the printable types in turn; a parameter of any other type is omitted instead of being
  // shown empty.
  std::string Parameters(const LayerNode& node) const {
    const BaseAttachment* a = node.Attachment();
    if (!a) return "";
    std::string out;
    for (const ParameterInfo& p : a->Parameters()) {
      std::string text;
      if (const Value* v = p.Get<Value>(*a)) {
        text = v->GetText(b_);
      } else if (const ValueList* list = p.Get<ValueList>(*a)) {
        for (const Value& e : *list) text += (text.empty() ? "" : ", ") + e.GetText(b_);
        // The brackets go on after the loop, because the loop uses an empty text to tell the first
        // element from the rest. An empty list reads "[]".
        text = "[" + text + "]";
      } else if (const VariableReference* r = p.Get<VariableReference>(*a)) {
        text = b_.GetText(r->ID);
      } else if (const TriggerReference* r = p.Get<TriggerReference>(*a)) {
        const Trigger* t = b_.GetTrigger(r->ID);
        text = t ? t->Name : "None";
      } else if (const AIEvent* e = p.Get<AIEvent>(*a)) {
        text = EnumText(*e);
      } else {
        continue;
      }
      out += (out.empty() ? "" : ", ") + p.Name + ": " + text;
    }
    return " (" + out + ")";
  }

  static std::string ClassOf(const LayerNode& node) {
    if (const BaseAttachment* a = node.Attachment()) return " [" + a->ClassName() + "]";
    if (node.HasUnresolvedAttachment()) return " [unknown " + node._type + "]";
    return "";
  }

  // The nodes of `layer` whose container is `container`.
  void Contents(int depth, const AI::Layer& layer, int container) {
    // Container 0 stands for the top level of the layer, where a parent of 0 matches directly.
    auto inContainer = [&](int parent) {
      if (parent == container) return true;
      // A node in a container that is gone shows at the top level.
      return container == 0 && !b_.GetAction(parent);
    };
    // Identifiers that are in no map are passed over silently. Marking an action as shown is left
    // to Action, which does it on entry.
    for (int id : layer.Actions)
      if (const ActionNode* a = b_.GetAction(id); a && inContainer(a->Parent)) Action(depth, layer, id, *a);
    // The insertion must stay last in the condition. Done earlier, it would mark a node while the
    // wrong container is being listed, and the node would then be missing under its own.
    for (int id : layer.Expressions)
      if (const ExpressionNode* e = b_.GetExpression(id); e && inContainer(e->Parent) && printed_.insert(id).second)
        Line(depth, d_.Expression(id) + ClassOf(*e) + Parameters(*e));
    for (int id : layer.Comments)
      if (const CommentNode* c = b_.GetComment(id); c && inContainer(c->Parent) && printed_.insert(id).second)
        Line(depth, "comment " + std::to_string(id) + " " + Quoted(c->Text));
  }

  void Action(int depth, const AI::Layer& layer, int id, const ActionNode& a) {
    // Each action shows once, however often its layer lists it.
    if (!printed_.insert(id).second) return;
    // Nothing has been pushed yet, so returning here keeps path_ balanced. The action is already
    // marked as shown, so this one line is all it gets within the layer.
    if (path_.size() >= kMaxPrintedNesting) {
      Line(depth, d_.Action(id) + " (nested too deeply to show)");
      return;
    }
    path_.push_back(id);
    std::string text = d_.Action(id) + ClassOf(a) + Parameters(a);
    if (a.HasLimitedTime) text += " time limit " + a.TimeLimit.GetText(b_);
    Line(depth, text);
    if (a.SuccessTrigger) Line(depth + 1, "on success: " + TriggerText(a.SuccessTrigger));
    if (a.FailureTrigger) Line(depth + 1, "on failure: " + TriggerText(a.FailureTrigger));
    if (a.TimeOutTrigger) Line(depth + 1, "on time-out: " + TriggerText(a.TimeOutTrigger));
    for (int t : a.Triggers) Line(depth + 1, TriggerText(t));
    for (int x : a.Extensions) {
      const ExtensionNode* e = b_.GetExtension(x);
      Line(depth + 1, "extension " + std::to_string(x) + (e ? ClassOf(*e) + Parameters(*e) : " (missing)"));
    }
    // An action with an Entry holds a graph of its own. Contents is called with this action as the
    // container and comes back here for each nested action, one level deeper.
    if (a.Entry) {
      PseudoNode(depth + 1, "entry", a.Entry.get(), a.Entry.get());
      PseudoNode(depth + 1, "any", a.Any.get());
      PseudoNode(depth + 1, "exit", a.Exit.get());
      PseudoNode(depth + 1, "fail", a.Fail.get());
      Contents(depth + 1, layer, id);
    }
    // Pairs with the push above. A return added between the two would leave the depth too high for
    // the rest of the printout.
    path_.pop_back();
  }

  void Layer(std::size_t index) {
    // The namespace is spelled out because inside this class the plain name Layer means this
    // method.
    const AI::Layer& l = b_.Layers[index];
    // Cleared for each layer, so a node listed by two layers is shown under both.
    printed_.clear();
    Line(0, d_.Layer(index) + (l.IsFreezingLayersAbove ? " (freezes the layers above)" : ""));
    PseudoNode(1, "entry", &l.Entry, &l.Entry);
    PseudoNode(1, "any", &l.Any);
    Contents(1, l, 0);
    if (!l.GlobalSaves.empty()) {
      std::string saves;
      for (int s : l.GlobalSaves) saves += " " + std::to_string(s);
      Line(1, "global saves" + saves);
    }
  }

  const Brain& b_;
  Describer d_;
  std::ostream& out_;
  // The actions currently open, outermost first; only its size is used, as the nesting depth.
  std::vector<int> path_;
  // One set serves actions, expressions and comments together, because identifiers are unique
  // across all kinds of objects in a brain.
  std::set<int> printed_;
};

}  // namespace

// The return after the switch covers a value that matches no kind. Without a default case,
// compilers that warn about unhandled enumerators can point out a newly added kind.
const char* BrainProblemKindName(BrainProblem::Kind kind) {
  switch (kind) {
    case BrainProblem::Kind::StaleIdentifier:
      return "stale identifier";
    case BrainProblem::Kind::LeadsNowhere:
      return "leads nowhere";
    case BrainProblem::Kind::Unplaced:
      return "unplaced";
    case BrainProblem::Kind::ExpressionCycle:
      return "expression cycle";
    case BrainProblem::Kind::ParameterMismatch:
      return "parameter mismatch";
    case BrainProblem::Kind::UnknownAttachment:
      return "unknown attachment";
    case BrainProblem::Kind::UnknownEnumValue:
      return "unknown enumeration value";
  }
  return "problem";
}

// The result is moved out of the temporary Checker, so it does not depend on it afterwards. An
// empty list means that no pass found a problem.
std::vector<BrainProblem> Validate(const Brain& brain) { return Checker(brain).Run(); }

void PrintBrainTree(const Brain& brain, std::ostream& out) { TreePrinter(brain, out).Print(); }

}  // namespace Flintmarch::AI
