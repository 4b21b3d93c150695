/*
 * Turns a Brain into indented JSON text and back again, in memory or through a file. Saving runs
 * one BrainWriter over the whole brain; loading checks the size, parses, lets BrainReader fill an
 * empty Brain field by field, and then runs the after-load steps. The two classes mirror each
 * other, so a field added to one must be added to the other: the reader refuses a key it did not
 * ask for, while an absent key mostly just keeps its default. The reader's methods share the path
 * of open keys, the first error, the identifier counter and the set of identifiers seen, and the
 * counter has to be read before the maps. A failed load yields an empty optional and an error
 * text, with no half-filled brain.
 */
#include "ai/model/brain_file.h"

#include "engine/storage/json_document.h"
#include "engine/storage/read_file.h"
#include "engine/storage/write_file.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <type_traits>
#include <unordered_set>

#include "ai/model/json_writer.h"

namespace Flintmarch::AI {

namespace {

using Holdout::JsonDocument;
using Holdout::JsonValue;

// --------------------------------------------------------------------------
// Writing

class BrainWriter {
 public:
  explicit BrainWriter(int indent) : w_(indent) {}

  std::string Write(const Brain& b) {
    // About what a node with its triggers takes, so the text rarely has to grow.
    const std::size_t objects = b.Actions.Count() + b.Expressions.Count() + b.Extensions.Count() +
                                b.Comments.Count() + b.Variables.Count() + b.NodeTriggers.Count();
    // Only a starting size. A brain with 10 counted objects reserves 4096 + 10 * 1024 = 14336
    // bytes; layers and custom triggers are left out of the count, so the text may still outgrow
    // it.
    w_.Reserve(4096 + objects * 1024);
    w_.BeginObject();
    w_.Key("format");
    // The string call is made directly because a plain character pointer passed through Field
    // would prefer Put(bool) to the std::string overload and be written as true.
    w_.String(kBrainFormat);
    Field("TriggerInvestigation", b.TriggerInvestigation);
    Field("CoverInvestigationTimer", b.CoverInvestigationTimer);
    Field("UncoveredInvestigationTimer", b.UncoveredInvestigationTimer);
    Field("CoverCheckRange", b.CoverCheckRange);
    Field("HandleReceivedHits", b.HandleReceivedHits);
    Field("SetAttackerAsTarget", b.SetAttackerAsTarget);
    Field("SearchIfUnknownEnemies", b.SearchIfUnknownEnemies);
    Field("SetVisibleTargetIfNone", b.SetVisibleTargetIfNone);
    Field("UnsetDeadTargets", b.UnsetDeadTargets);
    Field("SetVeryCloseTargets", b.SetVeryCloseTargets);
    Field("SetCloseTargetThreshold", b.SetCloseTargetThreshold);
    Field("ReactToEnemySounds", b.ReactToEnemySounds);
    Field("HearSoundSetTargetIfCurrentInvisible", b.HearSoundSetTargetIfCurrentInvisible);
    Field("HearSoundSearchIfNoEnemies", b.HearSoundSearchIfNoEnemies);
    Field("TriggerTargetTooClose", b.TriggerTargetTooClose);
    Field("TargetTooCloseThreshold", b.TargetTooCloseThreshold);
    Field("ReactToFriendTargets", b.ReactToFriendTargets);
    Field("SetFriendTargetIfNone", b.SetFriendTargetIfNone);
    Field("SetNewFriendTargetIfOwnInvisible", b.SetNewFriendTargetIfOwnInvisible);
    Field("UpdateFriendTargetIfSameAndVisible", b.UpdateFriendTargetIfSameAndVisible);
    Field("TellFriendsAboutTarget", b.TellFriendsAboutTarget);
    Field("CommunicationDistance", b.CommunicationDistance);
    Field("CommunicateDelay", b.CommunicateDelay);
    Field("OnlyVisibleDeath", b.OnlyVisibleDeath);
    Field("OnlyVisibleResurrection", b.OnlyVisibleResurrection);
    Field("OnlyVisibleSpawn", b.OnlyVisibleSpawn);
    Field("GenerateSpecificDeathEvents", b.GenerateSpecificDeathEvents);
    Field("GenerateSpecificResurrectionEvents", b.GenerateSpecificResurrectionEvents);
    Field("GenerateSpecificSpawnEvents", b.GenerateSpecificSpawnEvents);
    Field("StopOnDeath", b.StopOnDeath);
    Field("ContinueOnResurrection", b.ContinueOnResurrection);
    Field("SearchIfFindDeathWithNoTarget", b.SearchIfFindDeathWithNoTarget);
    // Layers go out as a plain array because a layer is known by its position, which also gives
    // the order AddLayer and the move operations work on. The collections after it are keyed by
    // identifier and go through Map.
    w_.Key("Layers");
    w_.BeginArray();
    for (const Layer& l : b.Layers) Write(l);
    w_.EndArray();
    Map("Actions", b.Actions, [this](const ActionNode& n) { Write(n); });
    Map("Variables", b.Variables, [this](const Variable& v) { Write(v); });
    // An expression node has nothing beyond the common node fields, so its own part is an empty
    // callback. Extensions and comments add one field each in the same way.
    Map("Expressions", b.Expressions, [this](const ExpressionNode& n) { WriteNode(n, [] {}); });
    Map("Extensions", b.Extensions, [this](const ExtensionNode& n) { WriteNode(n, [&] { Field("Owner", n.Owner); }); });
    Map("Comments", b.Comments, [this](const CommentNode& n) { WriteNode(n, [&] { Field("Text", n.Text); }); });
    Map("Triggers", b.Triggers, [this](const Trigger& t) { Write(t); });
    Map("NodeTriggers", b.NodeTriggers, [this](const NodeTrigger& t) { Write(t); });
    // The counter is written last but read first. The reader's key search wraps round, so its
    // place in the text does not matter.
    Field("_id", b._id);
    w_.EndObject();
    return w_.Take();
  }

 private:
  void Put(bool v) { w_.Bool(v); }
  void Put(float v) { w_.Float(v); }
  void Put(std::int32_t v) { w_.Int(v); }
  void Put(const std::string& v) { w_.String(v); }
  // An enumeration is stored as its number, so renumbering or reordering its members changes what
  // existing files mean. The reader takes the number back as a 32-bit integer.
  template <class E>
    requires std::is_enum_v<E>
  void Put(E e) {
    w_.Int(static_cast<std::int64_t>(e));
  }
  void Put(Holdout::Vector2 v) {
    w_.BeginArray(true);
    w_.Float(v.x);
    w_.Float(v.y);
    w_.EndArray();
  }
  void Put(Holdout::Vector3 v) {
    w_.BeginArray(true);
    w_.Float(v.x);
    w_.Float(v.y);
    w_.Float(v.z);
    w_.EndArray();
  }
  void Put(const Rect& r) {
    w_.BeginArray(true);
    w_.Float(r.x);
    w_.Float(r.y);
    w_.Float(r.width);
    w_.Float(r.height);
    w_.EndArray();
  }
  void Put(const VariableReference& r) {
    w_.BeginObject(true);
    Field("ID", r.ID);
    w_.EndObject();
  }
  void Put(const TriggerReference& r) {
    w_.BeginObject(true);
    Field("ID", r.ID);
    w_.EndObject();
  }
  // The list behind Array is written out in full wherever a value points to it. Two values that
  // share one list are therefore stored as two copies, and come back with a separate list each.
  void Put(const Value& v) {
    w_.BeginObject(true);
    Field("Type", v.Type);
    Field("ID", v.ID);
    Field("Vector", v.Vector);
    // Engine objects live in scenes, never in a brain asset.
    w_.Key("Object");
    w_.Null();
    Field("Text", v.Text);
    w_.Key("Array");
    if (v.Array) Put(*v.Array);
    else w_.Null();
    Field("SubType", v.SubType);
    Field("LocalEditorRect", v.LocalEditorRect);
    w_.EndObject();
  }
  // Lists of plain numbers and strings stay on one line; lists of records
  // put one record per line.
  template <class T>
  void Put(const std::vector<T>& list) {
    constexpr bool scalar = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string>;
    w_.BeginArray(scalar);
    for (const T& e : list) Put(e);
    w_.EndArray();
  }
  // An absent list is written as null and an empty one as [], and the reader keeps the two apart.
  void Put(const std::optional<ValueList>& list) {
    if (list) Put(*list);
    else w_.Null();
  }
  void Put(const TriggerValue& v) {
    w_.BeginObject(true);
    Field("Name", v.Name);
    Field("Type", v.Type);
    w_.EndObject();
  }

  // Picks the Put overload from the static type of the value. A new field type needs a Put here
  // and a matching Read in BrainReader.
  template <class T>
  void Field(const char* key, const T& value) {
    w_.Key(key);
    Put(value);
  }

  // Stores a dictionary as two parallel lists: the i-th key belongs to the i-th value. Actions 3
  // and 8 become keys [3, 8] and values [action 3, action 8]. Both loops walk the same unchanged
  // map, and that is what keeps the lists in step.
  template <class V, class F>
  void Map(const char* key, const SerializableDictionary<int, V>& map, F writeValue) {
    w_.Key(key);
    w_.BeginObject();
    w_.Key("keys");
    w_.BeginArray(true);
    for (const auto& entry : map) w_.Int(entry.first);
    w_.EndArray();
    w_.Key("values");
    w_.BeginArray();
    for (const auto& entry : map) writeValue(entry.second);
    w_.EndArray();
    w_.EndObject();
  }

  void EditableFields(const Editable& e) {
    Field("LabelWidth", e.LabelWidth);
    Field("CurrentLabelWidth", e.CurrentLabelWidth);
    Field("PropertyWidth", e.PropertyWidth);
    Field("CurrentPropertyWidth", e.CurrentPropertyWidth);
  }

  void LayerNodeFields(const LayerNode& n) {
    EditableFields(n);
    Field("Parent", n.Parent);
    Field("EditorPosition", n.EditorPosition);
    Field("EditorWidth", n.EditorWidth);
    Field("EditorHeight", n.EditorHeight);
    Field("HasEditorTopConnection", n.HasEditorTopConnection);
    Field("HasEditorLeftConnection", n.HasEditorLeftConnection);
    Field("HasEditorRightConnection", n.HasEditorRightConnection);
    Field("HasEditorBottomConnection", n.HasEditorBottomConnection);
    // The attachment is written from one record taken at this moment, so the type, the field names
    // and the value lists below all describe the same state. The reader puts them straight into
    // the node's fields of the same names.
    const AttachmentRecord r = n.SerializedRecord();
    Field("_type", r._type);
    Field("_fieldNames", r._fieldNames);
    Field("_serializedValues", r._serializedValues);
    Field("_serializedValueArray", r._serializedValueArray);
    Field("_serializedVariableReferences", r._serializedVariableReferences);
    Field("_serializedTriggerReferences", r._serializedTriggerReferences);
    Field("_serializedEvents", r._serializedEvents);
  }

  // Writes the common node fields first and then whatever the callback adds, all inside one
  // object. ReadNode takes them in the same order.
  template <class F>
  void WriteNode(const LayerNode& n, F own) {
    w_.BeginObject();
    LayerNodeFields(n);
    own();
    w_.EndObject();
  }

  void Write(const TriggeredNode& n) { WriteNode(n, [&] { Field("Triggers", n.Triggers); }); }
  void Write(const EntryNode& n) {
    WriteNode(n, [&] {
      Field("Triggers", n.Triggers);
      Field("Init", n.Init);
    });
  }
  // Writes null for a pseudo-node the action does not have, which PseudoNode on the reading side
  // turns back into an empty pointer.
  void Optional(const char* key, const TriggeredNode* n) {
    w_.Key(key);
    if (n) Write(*n);
    else w_.Null();
  }

  void Write(const ActionNode& n) {
    WriteNode(n, [&] {
      Field("Triggers", n.Triggers);
      Field("Name", n.Name);
      Field("HasLimitedTime", n.HasLimitedTime);
      Field("TimeLimit", n.TimeLimit);
      Field("TimeOutTrigger", n.TimeOutTrigger);
      Field("SuccessTrigger", n.SuccessTrigger);
      Field("FailureTrigger", n.FailureTrigger);
      Field("Extensions", n.Extensions);
      // Entry is not passed to Optional because that writes a TriggeredNode, whose Write has no
      // Init field. Calling Write on the EntryNode itself keeps Init in the file.
      w_.Key("Entry");
      if (n.Entry) Write(*n.Entry);
      else w_.Null();
      Optional("Any", n.Any.get());
      Optional("Exit", n.Exit.get());
      Optional("Fail", n.Fail.get());
      Field("EditorDebugValue", n.EditorDebugValue);
    });
  }

  void Write(const Layer& l) {
    w_.BeginObject();
    Field("Name", l.Name);
    Field("IsFreezingLayersAbove", l.IsFreezingLayersAbove);
    Field("Actions", l.Actions);
    Field("Expressions", l.Expressions);
    Field("GlobalSaves", l.GlobalSaves);
    Field("Comments", l.Comments);
    w_.Key("Entry");
    Write(l.Entry);
    w_.Key("Any");
    Write(l.Any);
    w_.EndObject();
  }

  void Write(const Variable& v) {
    w_.BeginObject();
    Field("Name", v.Name);
    Field("Value", v.Value);
    Field("Class", v.Class);
    Field("LocalEditorRect", v.LocalEditorRect);
    Field("ScreenEditorRect", v.ScreenEditorRect);
    Field("OwningNode", v.OwningNode);
    Field("HasConnection", v.HasConnection);
    w_.EndObject();
  }

  void Write(const Trigger& t) {
    w_.BeginObject();
    Field("Name", t.Name);
    Field("Values", t.Values);
    w_.EndObject();
  }

  void Write(const NodeTrigger& t) {
    w_.BeginObject();
    EditableFields(t);
    Field("Name", t.Name);
    Field("Target", t.Target);
    Field("Owner", t.Owner);
    Field("LocalEditorRect", t.LocalEditorRect);
    Field("EditorDebugValue", t.EditorDebugValue);
    Field("Type", t.Type);
    Field("ID", t.ID);
    Field("Event", t.Event);
    Field("Expression", t.Expression);
    Field("ExpressionValue", t.ExpressionValue);
    Field("Values", t.Values);
    Field("Saves", t.Saves);
    w_.EndObject();
  }

  // Collects the text as the nested calls append to it, and Write ends by taking that text out.
  // SaveBrain makes a new BrainWriter for each brain.
  JsonWriter w_;
};

// --------------------------------------------------------------------------
// Reading

class BrainReader {
 public:
  // The source is a label for error messages, such as a file path. Nothing is opened through it.
  explicit BrainReader(std::string source) : source_(std::move(source)) {}

  const std::string& error() const { return error_; }

  // Fills the brain in place and returns false at the first problem, leaving it half-filled;
  // BuildBrain then discards it. The order matters: format, counter, settings, layers, maps, the
  // check for unknown keys, and last the checks that need all the actions present.
  bool Read(JsonValue doc, Brain& b) {
    if (!doc.is_object()) return Fail("expected a brain document (an object)");
    Obj o(doc);
    // Unlike the other fields, the format has no default to fall back on: a document without it is
    // refused. The block below closes its Scope early, so that later errors are not reported under
    // "format".
    JsonValue format = o.Get("format");
    {
      Scope s(*this, "format");
      if (!format) return Fail(std::string("expected \"") + kBrainFormat + "\"");
      if (!format.is_string() || format.string() != kBrainFormat)
        return Fail(std::string("expected \"") + kBrainFormat + "\"");
    }
    // The counter first: every map key is checked against it.
    if (!Field(o, "_id", b._id)) return false;
    // The temporary Scope lives until the end of the whole return expression, so the path still
    // ends in _id while Fail builds its message. Map uses the same form for its two lists.
    if (b._id < 0 || b._id > Brain::kMaxIdentifier)
      return Scope(*this, "_id"), Fail("expected an identifier counter from 0 to " + std::to_string(Brain::kMaxIdentifier));
    // The && chain stops at the first field that fails. Asking in the order Write uses lets each
    // search in Obj hit on its first step when the file was saved by BrainWriter.
    bool ok = Field(o, "TriggerInvestigation", b.TriggerInvestigation) &&
              Field(o, "CoverInvestigationTimer", b.CoverInvestigationTimer) &&
              Field(o, "UncoveredInvestigationTimer", b.UncoveredInvestigationTimer) &&
              Field(o, "CoverCheckRange", b.CoverCheckRange) && Field(o, "HandleReceivedHits", b.HandleReceivedHits) &&
              Field(o, "SetAttackerAsTarget", b.SetAttackerAsTarget) &&
              Field(o, "SearchIfUnknownEnemies", b.SearchIfUnknownEnemies) &&
              Field(o, "SetVisibleTargetIfNone", b.SetVisibleTargetIfNone) &&
              Field(o, "UnsetDeadTargets", b.UnsetDeadTargets) &&
              Field(o, "SetVeryCloseTargets", b.SetVeryCloseTargets) &&
              Field(o, "SetCloseTargetThreshold", b.SetCloseTargetThreshold) &&
              Field(o, "ReactToEnemySounds", b.ReactToEnemySounds) &&
              Field(o, "HearSoundSetTargetIfCurrentInvisible", b.HearSoundSetTargetIfCurrentInvisible) &&
              Field(o, "HearSoundSearchIfNoEnemies", b.HearSoundSearchIfNoEnemies) &&
              Field(o, "TriggerTargetTooClose", b.TriggerTargetTooClose) &&
              Field(o, "TargetTooCloseThreshold", b.TargetTooCloseThreshold) &&
              Field(o, "ReactToFriendTargets", b.ReactToFriendTargets) &&
              Field(o, "SetFriendTargetIfNone", b.SetFriendTargetIfNone) &&
              Field(o, "SetNewFriendTargetIfOwnInvisible", b.SetNewFriendTargetIfOwnInvisible) &&
              Field(o, "UpdateFriendTargetIfSameAndVisible", b.UpdateFriendTargetIfSameAndVisible) &&
              Field(o, "TellFriendsAboutTarget", b.TellFriendsAboutTarget) &&
              Field(o, "CommunicationDistance", b.CommunicationDistance) &&
              Field(o, "CommunicateDelay", b.CommunicateDelay) && Field(o, "OnlyVisibleDeath", b.OnlyVisibleDeath) &&
              Field(o, "OnlyVisibleResurrection", b.OnlyVisibleResurrection) &&
              Field(o, "OnlyVisibleSpawn", b.OnlyVisibleSpawn) &&
              Field(o, "GenerateSpecificDeathEvents", b.GenerateSpecificDeathEvents) &&
              Field(o, "GenerateSpecificResurrectionEvents", b.GenerateSpecificResurrectionEvents) &&
              Field(o, "GenerateSpecificSpawnEvents", b.GenerateSpecificSpawnEvents) &&
              Field(o, "StopOnDeath", b.StopOnDeath) && Field(o, "ContinueOnResurrection", b.ContinueOnResurrection) &&
              Field(o, "SearchIfFindDeathWithNoTarget", b.SearchIfFindDeathWithNoTarget);
    if (!ok) return false;
    // Map compares keys against this copy, so it has to be set before the first Map call.
    maxId_ = b._id;
    if (JsonValue layers = o.Get("Layers")) {
      Scope s(*this, "Layers");
      if (!layers.is_null()) {
        if (!layers.is_array()) return Fail("expected an array of layers");
        b.Layers.reserve(layers.size());
        std::size_t i = 0;
        for (const JsonValue layer : layers.elements()) {
          Scope e(*this, i++);
          // The layer is added first and then filled in place, so that its Entry and Any are read
          // straight into the stored object.
          b.Layers.emplace_back();
          if (!ReadLayer(layer, b.Layers.back())) return false;
        }
      }
    }
    // The maps are read in a fixed order, but references between them are not checked here. An
    // action may name a trigger that appears later in the document, or one that does not exist.
    ok = Map(o, "Actions", b.Actions, [this](JsonValue j, ActionNode& n) { return ReadAction(j, n); }) &&
         Map(o, "Variables", b.Variables, [this](JsonValue j, Variable& v) { return ReadVariable(j, v); }) &&
         Map(o, "Expressions", b.Expressions,
             [this](JsonValue j, ExpressionNode& n) { return ReadNode(j, n, [](Obj&) { return true; }); }) &&
         Map(o, "Extensions", b.Extensions,
             [this](JsonValue j, ExtensionNode& n) {
               return ReadNode(j, n, [&](Obj& no) { return Field(no, "Owner", n.Owner); });
             }) &&
         Map(o, "Comments", b.Comments,
             [this](JsonValue j, CommentNode& n) {
               return ReadNode(j, n, [&](Obj& no) { return Field(no, "Text", n.Text); });
             }) &&
         Map(o, "Triggers", b.Triggers, [this](JsonValue j, Trigger& t) { return ReadTrigger(j, t); }) &&
         Map(o, "NodeTriggers", b.NodeTriggers, [this](JsonValue j, NodeTrigger& t) { return ReadNodeTrigger(j, t); });
    // Done has to come after the last Get on this object; called earlier, it would report keys
    // that were simply not asked for yet.
    if (!ok || !Done(o)) return false;
    // Both checks look across actions, so they wait until all of them are read. They also come
    // before the after-load steps in BuildBrain, which rely on outcome triggers not being shared.
    return CheckParents(b) && CheckOutcomeTriggers(b);
  }

 private:
  // One step of the JSON path: a key, or an index when key is null.
  struct Segment {
    const char* key;
    std::size_t index;
  };

  // Adds a step to the path on construction and removes it on destruction, so the path is right
  // again on every return. It must be a named local, or part of the same expression as the Fail it
  // is meant for. Copying is disabled because a second destructor call would remove a step too
  // many. Keys are kept as bare pointers, and the callers pass string literals.
  class Scope {
   public:
    Scope(BrainReader& r, const char* key) : r_(r) { r_.path_.push_back({key, 0}); }
    Scope(BrainReader& r, std::size_t index) : r_(r) { r_.path_.push_back({nullptr, index}); }
    ~Scope() { r_.path_.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    BrainReader& r_;
  };

  // The keys of one object that were asked for, so that a key nobody asked
  // for (a misspelt field) is reported.
  class Obj {
   public:
    // The value must already be known to be an object; callers test is_object first.
    explicit Obj(JsonValue j) : members_(j.members()), n_(j.size()), cursor_(members_.begin()) {}

    // Fields are usually asked for in the order they are stored, so the
    // search goes on from just after the last key found, round to the start.
    JsonValue Get(const char* key) {
      // The array keeps the asked keys only to word the error in Unknown, and keys past its 48
      // places are dropped without notice. The largest object, the brain itself, asks for 42, so a
      // type that grows beyond 48 needs a bigger array.
      if (asked_ < asked_keys_.size()) asked_keys_[asked_++] = key;
      const std::string_view k(key);
      // Looks at n_ members at most, beginning at the cursor and wrapping once, so a key that is
      // absent costs one full round. In a saved brain, _id is the last member: finding it leaves
      // the cursor at the end, and the next Get starts again from the front. With an empty object
      // the loop does not run and the iterator is not touched.
      auto it = cursor_;
      for (std::size_t step = 0; step < n_; ++step) {
        if (!(it != members_.end())) it = members_.begin();
        const Holdout::JsonMember m = *it;
        ++it;
        if (m.key == k) {
          cursor_ = it;
          // Counts hits, not distinct keys, so each key must be asked for only once per object.
          // Asking twice would count one member double and could hide an unknown one.
          ++found_;
          return m.value;
        }
      }
      return {};
    }
    // Compares two counts and leaves the slower search by name to Unknown, which runs only once
    // something is known to be wrong. A repeated key also shows up here: {"ID": 1, "ID": 2} has
    // two members but gives one hit.
    bool AllKnown() const { return found_ == n_; }
    // The first key that was not asked for.
    std::string Unknown() const {
      for (const Holdout::JsonMember m : members_) {
        bool known = false;
        for (std::size_t a = 0; a < asked_ && !known; ++a) known = m.key == asked_keys_[a];
        if (!known) return std::string(m.key);
      }
      return {};
    }

   private:
    Holdout::JsonMembers members_;
    std::size_t n_;
    Holdout::JsonMembers::iterator cursor_;
    std::array<const char*, 48> asked_keys_;
    std::size_t asked_ = 0;
    std::size_t found_ = 0;
  };

  // Builds the place of an error from the open scopes, for example $.Actions.values[3].TimeLimit
  // for a field of the fourth action in the list.
  std::string Path() const {
    std::string p = "$";
    for (const Segment& s : path_) {
      if (s.key) {
        p += '.';
        p += s.key;
      } else {
        p += '[' + std::to_string(s.index) + ']';
      }
    }
    return p;
  }

  // Keeps the first error only, because that one was made with the deepest path; callers further
  // out just pass false along. Returning false lets it stand directly in a return statement.
  bool Fail(const std::string& what) {
    if (error_.empty()) error_ = source_ + ": " + Path() + ": " + what;
    return false;
  }

  bool Done(const Obj& o) {
    if (o.AllKnown()) return true;
    const std::string key = o.Unknown();
    // No unknown name although the counts differ means that a known key is in the object more than
    // once.
    if (key.empty()) return Fail("expected each field once");
    return Fail("unknown field \"" + key + "\"");
  }

  // --- Scalars.
  bool Read(JsonValue j, bool& out) {
    if (!j.is_boolean()) return Fail("expected a boolean");
    out = j.get_bool();
    return true;
  }
  bool Read(JsonValue j, float& out) {
    if (j.is_number()) {
      const double d = j.get_double();
      // Anything beyond this would not round to a finite float.
      if (!(std::fabs(d) < 3.4028235677973366e+38)) return Fail("expected a number within the float range");
      out = static_cast<float>(d);
      return true;
    }
    // JSON has no number for these three values, so they are accepted as strings with exactly this
    // spelling. Other strings fall through to the error.
    if (j.is_string()) {
      const std::string_view s = j.string();
      if (s == "NaN") return out = std::nanf(""), true;
      if (s == "Infinity") return out = INFINITY, true;
      if (s == "-Infinity") return out = -INFINITY, true;
    }
    return Fail("expected a number (or \"NaN\", \"Infinity\", \"-Infinity\")");
  }
  bool Read(JsonValue j, std::int32_t& out) {
    // The range is tested in 64 bits before narrowing, so 4294967295 is refused instead of turning
    // into -1. Negative numbers take the signed branch below.
    if (j.is_number_unsigned()) {
      const auto u = j.get_uint64();
      if (u > static_cast<std::uint64_t>(INT32_MAX)) return Fail("expected a 32-bit integer");
      out = static_cast<std::int32_t>(u);
      return true;
    }
    if (j.is_number_integer()) {
      const auto i = j.get_int64();
      if (i < INT32_MIN || i > INT32_MAX) return Fail("expected a 32-bit integer");
      out = static_cast<std::int32_t>(i);
      return true;
    }
    return Fail("expected a 32-bit integer");
  }
  template <class E>
    requires std::is_enum_v<E>
  bool Read(JsonValue j, E& out) {
    std::int32_t n = 0;
    if (!Read(j, n)) return false;
    // A value the enumeration has no name for would be carried along and
    // misread later; only named values load.
    if (EnumText(static_cast<E>(n)) == std::to_string(n))
      return Fail("expected one of the enumeration's values (" + std::to_string(n) + " names nothing)");
    out = static_cast<E>(n);
    return true;
  }
  bool Read(JsonValue j, std::string& out) {
    // Null loads as an empty string, and the vector overload likewise takes null as an empty list.
    // Booleans and numbers do not accept null.
    if (j.is_null()) return out.clear(), true;
    if (!j.is_string()) return Fail("expected a string");
    out.assign(j.string());
    return true;
  }
  // The length must match exactly, so [1, 2, 3] is refused for a Vector2. The values go to a local
  // array first, and the target is assigned only when all of them have been read.
  bool Floats(JsonValue j, float* out, std::size_t n, const char* expected) {
    if (!j.is_array() || j.size() != n) return Fail(expected);
    std::size_t i = 0;
    for (const JsonValue e : j.elements()) {
      // The Scope takes the index before i++ in the next line moves it on, so an error names the
      // element being read.
      Scope s(*this, i);
      if (!Read(e, out[i++])) return false;
    }
    return true;
  }
  bool Read(JsonValue j, Holdout::Vector2& v) {
    float f[2];
    if (!Floats(j, f, 2, "expected [x, y]")) return false;
    v = {f[0], f[1]};
    return true;
  }
  bool Read(JsonValue j, Holdout::Vector3& v) {
    float f[3];
    if (!Floats(j, f, 3, "expected [x, y, z]")) return false;
    v = {f[0], f[1], f[2]};
    return true;
  }
  bool Read(JsonValue j, Rect& r) {
    float f[4];
    if (!Floats(j, f, 4, "expected [x, y, width, height]")) return false;
    r = {f[0], f[1], f[2], f[3]};
    return true;
  }
  template <class R>
    requires std::is_same_v<R, VariableReference> || std::is_same_v<R, TriggerReference>
  bool Read(JsonValue j, R& r) {
    if (!j.is_object()) return Fail("expected {\"ID\": identifier}");
    Obj o(j);
    return Field(o, "ID", r.ID) && Done(o);
  }
  bool Read(JsonValue j, TriggerValue& v) {
    if (!j.is_object()) return Fail("expected a trigger value {\"Name\", \"Type\"}");
    Obj o(j);
    return Field(o, "Name", v.Name) && Field(o, "Type", v.Type) && Done(o);
  }
  bool Read(JsonValue j, Value& v) {
    if (!j.is_object()) return Fail("expected a value (an object)");
    Obj o(j);
    if (!Field(o, "Type", v.Type) || !Field(o, "ID", v.ID) || !Field(o, "Vector", v.Vector)) return false;
    // The key is asked for although nothing is stored from it, since Done would otherwise call it
    // unknown. Absent and null both pass.
    if (JsonValue obj = o.Get("Object"); obj && !obj.is_null()) {
      Scope s(*this, "Object");
      return Fail("expected null (a brain stores no engine objects)");
    }
    if (!Field(o, "Text", v.Text)) return false;
    if (JsonValue a = o.Get("Array"); a && !a.is_null()) {
      Scope s(*this, "Array");
      // Every loaded value gets a list of its own, attached only after it was read completely. An
      // absent or null Array leaves the pointer as it was.
      auto list = std::make_shared<ValueList>();
      if (!Read(a, *list)) return false;
      v.Array = std::move(list);
    }
    return Field(o, "SubType", v.SubType) && Field(o, "LocalEditorRect", v.LocalEditorRect) && Done(o);
  }
  template <class T>
  bool Read(JsonValue j, std::vector<T>& out) {
    out.clear();
    if (j.is_null()) return true;
    if (!j.is_array()) return Fail("expected an array");
    // Sized before the loop, so that the elements can be read in place by index.
    out.resize(j.size());
    std::size_t i = 0;
    for (const JsonValue e : j.elements()) {
      Scope s(*this, i);
      if (!Read(e, out[i++])) return false;
    }
    return true;
  }
  // Null gives no list, while [] gives a list with nothing in it. The list has to be created
  // before the vector overload can fill it.
  bool Read(JsonValue j, std::optional<ValueList>& out) {
    out.reset();
    if (j.is_null()) return true;
    out.emplace();
    return Read(j, *out);
  }

  // A missing field keeps its default.
  template <class T>
  bool Field(Obj& o, const char* key, T& out) {
    JsonValue v = o.Get(key);
    if (!v) return true;
    Scope s(*this, key);
    return Read(v, out);
  }

  // --- Records.
  bool EditableFields(Obj& o, Editable& e) {
    return Field(o, "LabelWidth", e.LabelWidth) && Field(o, "CurrentLabelWidth", e.CurrentLabelWidth) &&
           Field(o, "PropertyWidth", e.PropertyWidth) && Field(o, "CurrentPropertyWidth", e.CurrentPropertyWidth);
  }

  bool LayerNodeFields(Obj& o, LayerNode& n) {
    return EditableFields(o, n) && Field(o, "Parent", n.Parent) && Field(o, "EditorPosition", n.EditorPosition) &&
           Field(o, "EditorWidth", n.EditorWidth) && Field(o, "EditorHeight", n.EditorHeight) &&
           Field(o, "HasEditorTopConnection", n.HasEditorTopConnection) &&
           Field(o, "HasEditorLeftConnection", n.HasEditorLeftConnection) &&
           Field(o, "HasEditorRightConnection", n.HasEditorRightConnection) &&
           Field(o, "HasEditorBottomConnection", n.HasEditorBottomConnection) && Field(o, "_type", n._type) &&
           Field(o, "_fieldNames", n._fieldNames) && Field(o, "_serializedValues", n._serializedValues) &&
           Field(o, "_serializedValueArray", n._serializedValueArray) &&
           Field(o, "_serializedVariableReferences", n._serializedVariableReferences) &&
           Field(o, "_serializedTriggerReferences", n._serializedTriggerReferences) &&
           Field(o, "_serializedEvents", n._serializedEvents);
  }

  // The object tracker is made here and handed to the callback, so the common fields and the
  // node's own ones are counted together before Done looks for leftovers. A callback that asks for
  // one field too few makes valid files fail.
  template <class F>
  bool ReadNode(JsonValue j, LayerNode& n, F own) {
    if (!j.is_object()) return Fail("expected a node (an object)");
    Obj o(j);
    return LayerNodeFields(o, n) && own(o) && Done(o);
  }

  bool ReadTriggered(JsonValue j, TriggeredNode& n) {
    return ReadNode(j, n, [&](Obj& o) { return Field(o, "Triggers", n.Triggers); });
  }
  bool ReadEntry(JsonValue j, EntryNode& n) {
    return ReadNode(j, n, [&](Obj& o) { return Field(o, "Triggers", n.Triggers) && Field(o, "Init", n.Init); });
  }

  template <class N, class F>
  bool PseudoNode(Obj& o, const char* key, std::unique_ptr<N>& out, F read) {
    JsonValue j = o.Get(key);
    if (!j || j.is_null()) return true;
    Scope s(*this, key);
    out = std::make_unique<N>();
    return read(j, *out);
  }

  bool ReadAction(JsonValue j, ActionNode& n) {
    return ReadNode(j, n, [&](Obj& o) {
      return Field(o, "Triggers", n.Triggers) && Field(o, "Name", n.Name) &&
             Field(o, "HasLimitedTime", n.HasLimitedTime) && Field(o, "TimeLimit", n.TimeLimit) &&
             Field(o, "TimeOutTrigger", n.TimeOutTrigger) && Field(o, "SuccessTrigger", n.SuccessTrigger) &&
             Field(o, "FailureTrigger", n.FailureTrigger) && Field(o, "Extensions", n.Extensions) &&
             PseudoNode(o, "Entry", n.Entry, [this](JsonValue e, EntryNode& x) { return ReadEntry(e, x); }) &&
             PseudoNode(o, "Any", n.Any, [this](JsonValue e, TriggeredNode& x) { return ReadTriggered(e, x); }) &&
             PseudoNode(o, "Exit", n.Exit, [this](JsonValue e, TriggeredNode& x) { return ReadTriggered(e, x); }) &&
             PseudoNode(o, "Fail", n.Fail, [this](JsonValue e, TriggeredNode& x) { return ReadTriggered(e, x); }) &&
             Field(o, "EditorDebugValue", n.EditorDebugValue);
    });
  }

  bool ReadLayer(JsonValue j, Layer& l) {
    if (!j.is_object()) return Fail("expected a layer (an object)");
    Obj o(j);
    if (!Field(o, "Name", l.Name) || !Field(o, "IsFreezingLayersAbove", l.IsFreezingLayersAbove) ||
        !Field(o, "Actions", l.Actions) || !Field(o, "Expressions", l.Expressions) ||
        !Field(o, "GlobalSaves", l.GlobalSaves) || !Field(o, "Comments", l.Comments))
      return false;
    // A layer holds its Entry and Any directly, not through pointers, so an absent key keeps the
    // default node. Null is refused here, unlike in an action, because ReadEntry demands an
    // object.
    if (JsonValue e = o.Get("Entry")) {
      Scope s(*this, "Entry");
      if (!ReadEntry(e, l.Entry)) return false;
    }
    if (JsonValue a = o.Get("Any")) {
      Scope s(*this, "Any");
      if (!ReadTriggered(a, l.Any)) return false;
    }
    return Done(o);
  }

  bool ReadVariable(JsonValue j, Variable& v) {
    if (!j.is_object()) return Fail("expected a variable (an object)");
    Obj o(j);
    return Field(o, "Name", v.Name) && Field(o, "Value", v.Value) && Field(o, "Class", v.Class) &&
           Field(o, "LocalEditorRect", v.LocalEditorRect) && Field(o, "ScreenEditorRect", v.ScreenEditorRect) &&
           Field(o, "OwningNode", v.OwningNode) && Field(o, "HasConnection", v.HasConnection) && Done(o);
  }

  bool ReadTrigger(JsonValue j, Trigger& t) {
    if (!j.is_object()) return Fail("expected a custom trigger (an object)");
    Obj o(j);
    return Field(o, "Name", t.Name) && Field(o, "Values", t.Values) && Done(o);
  }

  bool ReadNodeTrigger(JsonValue j, NodeTrigger& t) {
    if (!j.is_object()) return Fail("expected a node trigger (an object)");
    Obj o(j);
    return EditableFields(o, t) && Field(o, "Name", t.Name) && Field(o, "Target", t.Target) &&
           Field(o, "Owner", t.Owner) && Field(o, "LocalEditorRect", t.LocalEditorRect) &&
           Field(o, "EditorDebugValue", t.EditorDebugValue) && Field(o, "Type", t.Type) && Field(o, "ID", t.ID) &&
           Field(o, "Event", t.Event) && Field(o, "Expression", t.Expression) &&
           Field(o, "ExpressionValue", t.ExpressionValue) && Field(o, "Values", t.Values) &&
           Field(o, "Saves", t.Saves) && Done(o);
  }

  // A map's two lists must agree in length, and every key must be a fresh
  // identifier the brain's counter has handed out.
  template <class V, class F>
  bool Map(Obj& parent, const char* name, SerializableDictionary<int, V>& map, F readValue) {
    JsonValue j = parent.Get(name);
    if (!j) return true;
    Scope s(*this, name);
    if (!j.is_object()) return Fail("expected {\"keys\": [...], \"values\": [...]}");
    Obj o(j);
    JsonValue keys = o.Get("keys");
    JsonValue values = o.Get("values");
    if (!Done(o)) return false;
    // An absent or null list counts as length 0. A map with neither list is therefore empty, while
    // keys without values fail the length comparison below.
    const std::size_t nk = keys && !keys.is_null() ? keys.size() : 0;
    const std::size_t nv = values && !values.is_null() ? values.size() : 0;
    if (keys && !keys.is_null() && !keys.is_array()) return Scope(*this, "keys"), Fail("expected an array of identifiers");
    if (values && !values.is_null() && !values.is_array()) return Scope(*this, "values"), Fail("expected an array");
    if (nk != nv)
      return Fail("expected \"keys\" and \"values\" of equal length (" + std::to_string(nk) + " and " +
                  std::to_string(nv) + ")");
    auto keyAt = keys.elements().begin();
    auto valueAt = values.elements().begin();
    for (std::size_t i = 0; i < nk; ++i, ++keyAt, ++valueAt) {
      std::int32_t key = 0;
      {
        Scope k(*this, "keys");
        Scope e(*this, i);
        if (!Read(*keyAt, key)) return false;
        if (key <= 0) return Fail("expected a positive identifier");
        // The counter itself is still a valid key: with _id at 12, key 12 loads and key 13 is
        // refused. Otherwise an identifier generated later could fall on an object that is already
        // there.
        if (key > maxId_)
          return Fail("identifier " + std::to_string(key) + " was never handed out (_id is " + std::to_string(maxId_) + ")");
        // The set is shared by all the maps, so an action and a variable cannot both be 5.
        // ClearValue depends on this: it scrubs an identifier from every kind of node without
        // asking what it named.
        if (!used_.insert(key).second) return Fail("identifier " + std::to_string(key) + " is used twice");
      }
      Scope v(*this, "values");
      Scope e(*this, i);
      // The subscript creates the entry and the callback fills it in place. The key was just found
      // to be new, so no earlier record is overwritten.
      if (!readValue(*valueAt, map[key])) return false;
    }
    return true;
  }

  // RemoveAction and the root queries walk Parent links; a cycle among them
  // would never end.
  bool CheckParents(const Brain& b) {
    enum : char { Unseen = 0, OnPath = 1, Clear = 2 };
    std::unordered_map<int, char> mark;
    for (const auto& [key, a] : b.Actions) {
      std::vector<int> chain;
      int id = key;
      while (true) {
        const ActionNode* n = b.GetAction(id);
        char& m = mark[id];
        // The chain ends at a parent that is no action, or at one an earlier walk has already
        // cleared. Because of the second case each action is walked through once, even when many
        // of them share a long chain of containers.
        if (!n || m == Clear) break;
        if (m == OnPath) {
          Scope s(*this, "Actions");
          return Fail("action " + std::to_string(id) + " contains itself through its Parent links");
        }
        m = OnPath;
        chain.push_back(id);
        id = n->Parent;
        if (id == 0) break;
      }
      // Marks turn to Clear only after the whole chain has ended without a ring. Left at OnPath,
      // they would make the next action with the same container look like part of a cycle.
      for (int c : chain) mark[c] = Clear;
    }
    return true;
  }

  // Each outcome trigger belongs to one action and one outcome: the
  // after-load step renames each to its outcome and gives it that outcome's
  // arguments, so a shared one would be rewritten back and forth.
  bool CheckOutcomeTriggers(const Brain& b) {
    // Maps each outcome trigger to the first action that claimed it. If action 4 has 9 as its
    // success trigger and action 6 has 9 as its failure trigger, the second emplace fails and the
    // message names both. The same action using 9 for two outcomes is reported as "twice".
    std::unordered_map<int, int> owner;
    for (const auto& [key, a] : b.Actions)
      for (int t : {a.SuccessTrigger, a.FailureTrigger, a.TimeOutTrigger}) {
        // 0 means the action has no trigger for that outcome, and any number of actions may have
        // none.
        if (t == 0) continue;
        const auto [it, fresh] = owner.emplace(t, key);
        if (!fresh) {
          Scope s(*this, "Actions");
          return Fail("trigger " + std::to_string(t) + " is an outcome trigger of action " + std::to_string(it->second) +
                      (it->second == key ? " twice" : " and of action " + std::to_string(key)));
        }
      }
    return true;
  }

  std::string source_;
  std::string error_;
  std::vector<Segment> path_;
  std::int32_t maxId_ = 0;
  // Identifiers taken so far across all the maps of this document. It is not cleared between
  // documents, so a reader serves for one only.
  std::unordered_set<int> used_;
};

// Runs the after-load step of every node: the layers' own, the actions with their pseudo-nodes,
// the expressions, extensions and comments. A new place that holds nodes has to be added here, or
// its nodes keep only the stored fields the reader filled in.
void RestoreAttachments(Brain& b) {
  for (Layer& l : b.Layers) {
    l.Entry.OnAfterDeserialize();
    l.Any.OnAfterDeserialize();
  }
  for (auto& [key, a] : b.Actions) {
    a.OnAfterDeserialize();
    // The four pointers have different types, so each is cast to the common base to share one
    // loop. An action without pseudo-nodes has null in these places.
    for (LayerNode* p : {static_cast<LayerNode*>(a.Entry.get()), static_cast<LayerNode*>(a.Any.get()),
                         static_cast<LayerNode*>(a.Exit.get()), static_cast<LayerNode*>(a.Fail.get())})
      if (p) p->OnAfterDeserialize();
  }
  for (auto& [key, e] : b.Expressions) e.OnAfterDeserialize();
  for (auto& [key, x] : b.Extensions) x.OnAfterDeserialize();
  for (auto& [key, c] : b.Comments) c.OnAfterDeserialize();
}

}  // namespace

std::string SaveBrain(const Brain& brain, int indent) {
  std::string text = BrainWriter(indent).Write(brain);
  // Ends the text with a line break, which JSON allows as trailing white space.
  text += '\n';
  return text;
}

bool SaveBrainFile(const Brain& brain, const std::string& path, std::string& error, int indent) {
  return Holdout::WriteFileReplacing(path, SaveBrain(brain, indent), error);
}

std::optional<Brain> LoadBrain(std::string_view text, const std::string& source, std::string& error) {
  error.clear();
  // Tested before parsing, so an oversized text costs no parsing work. A text of exactly
  // kMaxBrainBytes still passes.
  if (text.size() > kMaxBrainBytes) {
    error = source + ": larger than " + std::to_string(kMaxBrainBytes) + " bytes";
    return std::nullopt;
  }
  // The depth limit matters beyond the parser, because the reader calls itself for lists nested
  // within values. The document stays alive in this function until BuildBrain has finished with
  // its root.
  std::optional<JsonDocument> doc = JsonDocument::Parse(text, kMaxBrainDepth, error);
  if (!doc) {
    error = source + ": " + error;
    return std::nullopt;
  }
  return BuildBrain(doc->root(), source, error);
}

// The entry for a document that is already parsed, for instance one embedded in a larger file. The
// size and depth limits are applied by LoadBrain, not here, so a caller coming in this way has to
// bring its own.
std::optional<Brain> BuildBrain(JsonValue document, const std::string& source, std::string& error) {
  error.clear();
  Brain brain;
  BrainReader reader(source);
  if (!reader.Read(document, brain)) {
    error = reader.error();
    return std::nullopt;
  }
  // The nodes run their after-load steps before the brain runs its own, and both wait until the
  // reader has accepted the entire document.
  RestoreAttachments(brain);
  brain.OnAfterDeserialize();
  return brain;
}

std::optional<Brain> LoadBrainFile(const std::string& path, std::string& error) {
  // The same limit is given to the file read, so a huge file is turned away there and is not first
  // loaded whole. If the read fails, its error text is passed on unchanged.
  auto text = Holdout::ReadFileCapped(path, kMaxBrainBytes, error);
  if (!text) return std::nullopt;
  return LoadBrain(*text, path, error);
}

}  // namespace Flintmarch::AI
