/*
 * Checks that a Brain survives being written as JSON and read back, and that malformed text is
 * refused with a precise message. The round-trip tests build a brain through the editing
 * operations, save it, sometimes alter the text to imitate a renamed or missing class, and then
 * load it and compare fields or the text of a second save. The error tests start from a small
 * valid document, break one thing and compare the message. TestMutableAction's descriptor is
 * shared static state, so the test that edits it has to reset it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "ai/model/brain_file.h"
#include "ai/model/test_attachments.h"

namespace Flintmarch::AI {
namespace {

using Testing::TestAimExtension;
using Testing::TestFindAction;
using Testing::TestMutableAction;
using Testing::TestMultiply;
using Testing::TestProbe;
using Testing::TestSave;
using Testing::TestWaitAction;

// Replaces each occurrence and resumes after the inserted text, so a replacement that contains the
// search text is not matched again: "a" to "aa" turns "aa" into "aaaa" and stops. The search text
// must not be empty, since an empty one matches at every position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Loads text that is expected to be valid. A failure is recorded with the loader's message and the
// test goes on with an empty brain, because GoogleTest's fatal assertions can't be used in a
// function that returns a value.
Brain Load(const std::string& text) {
  std::string error;
  auto brain = LoadBrain(text, "test.brain.json", error);
  EXPECT_TRUE(brain) << error;
  return brain ? std::move(*brain) : Brain();
}

// A brain with every kind of node, trigger and variable, and fields off
// their defaults, built only with the editing operations.
struct EveryKind {
  Brain brain;
  // Identifiers given out while the constructor runs; the tests use them to find the same nodes in
  // the loaded copy.
  int found = 0, super = 0, nested = 0, wait = 0;
  int save = 0, product = 0, probe = 0, comment = 0, aim = 0;
  int listed = 0, visible = 0, sound = 0, alarm = 0, hit = 0, custom = 0, condition = 0;

  // The order of the calls matters: nodes refer to earlier ones by identifier, so a target,
  // variable or trigger has to exist before something points to it.
  EveryKind() {
    brain.TriggerInvestigation = false;
    brain.CommunicationDistance = 12.5f;
    brain.SearchIfFindDeathWithNoTarget = false;
    brain.AddLayer("Combat");
    // Quotes and a non-ASCII letter make the name pass through JSON escaping and UTF-8 handling.
    brain.AddLayer("Überwachung \"Watch\"");
    brain.Layers[1].IsFreezingLayersAbove = true;

    listed = brain.AddVariable(ValueType::Float, "Patience", VariableClass::Listed);
    // A float value lives in the x component of Vector, which is where Float() finds it after
    // loading.
    brain.GetVariable(listed)->Value.Vector.x = 2.5f;
    visible = brain.AddVariable(ValueType::Vector3, "Seen At", VariableClass::Visible);
    brain.GetVariable(visible)->LocalEditorRect = {1, 2, 3, 4};
    brain.GetVariable(visible)->HasConnection = true;
    sound = brain.AddVariable(ValueType::SoundClip, "Alarm Sound", VariableClass::Visible);
    brain.GetVariable(sound)->Value = Value(Holdout::AudioClip{"siren", 2.5f});
    alarm = brain.AddTrigger("Alarm");
    brain.GetTrigger(alarm)->AddValue("Where", ValueType::Vector3);

    auto find = std::make_unique<TestFindAction>();
    find->Radius = Value(12.0f);
    find->Targets = {Value::Builtin(BuiltinValue::Target),
                     Value(std::make_shared<ValueList>(ValueList{Value("inner"), Value(Direction::Left)}), 2,
                           ValueType::Unknown)};
    found = brain.AddAction(0, 0, std::move(find), {50, 60});
    super = brain.AddSuperAction(0, 0, {-5, 7});
    nested = brain.AddAction(0, super, std::make_unique<TestWaitAction>(), {});
    wait = brain.AddAction(1, 0, std::make_unique<TestWaitAction>(), {});
    ActionNode& w = *brain.GetAction(wait);
    w.HasLimitedTime = true;
    // JSON has no number for infinity, so this value, like the NaN in the probe below, needs a
    // form of its own in the file.
    w.TimeLimit = Value(std::numeric_limits<float>::infinity());
    w.AddTimeOutTrigger(brain);
    w.EditorDebugValue = 1;

    hit = brain.AddNodeTrigger("Hit", AIEvent::GetHit);
    brain.GetNodeTrigger(hit)->Target = super;
    brain.Layers[0].Any.AddTrigger(hit);
    custom = brain.AddNodeCustomTrigger("On alarm", alarm);
    brain.GetNodeTrigger(custom)->Target = ExitID;
    brain.GetAction(super)->Entry->AddTrigger(custom);
    condition = brain.AddNodeExpressionTrigger("Calm", true);
    brain.GetNodeTrigger(condition)->Expression = Value::Builtin(BuiltinValue::HasNoTarget);
    brain.GetNodeTrigger(condition)->LocalEditorRect = {0.1f, 0.2f, 0.3f, 0.4f};
    brain.GetAction(found)->AddTrigger(condition);
    brain.GetNodeTrigger(brain.Layers[0].Entry.Init)->Target = found;

    auto multiply = std::make_unique<TestMultiply>();
    // The first factor is the Hit trigger's first argument. The save expression below then refers
    // to this product by its identifier, so a Value can name an expression as well as a variable.
    multiply->Values = {Value::Variable(ValueType::Vector3, brain.GetNodeTrigger(hit)->Values[0]), Value(2.0f)};
    product = brain.AddExpression(0, 0, std::move(multiply), {3, 3});
    auto s = std::make_unique<TestSave>();
    s->Variable.ID = visible;
    s->Value = Value::Variable(ValueType::Vector3, product);
    save = brain.AddExpression(0, 0, std::move(s), {});
    auto p = std::make_unique<TestProbe>();
    p->A = Value(std::nanf(""));
    p->Tag.ID = listed;
    p->Signal.ID = alarm;
    p->Event = AIEvent::HearFriendTarget;
    // These floats aren't exact in decimal and differ widely in size, so the equality check after
    // loading fails if the writer drops digits.
    p->B = Value(Holdout::Vector3(0.1f, -3e-7f, 1e20f), ValueType::Vector3);
    p->B.LocalEditorRect = {9, 8, 7, 6};
    probe = brain.AddExpression(1, super, std::move(p), {});

    comment = brain.AddComment(1, super, {1, 1});
    brain.GetComment(comment)->Text = "line one\nline two\ttabbed";
    aim = brain.AddExtension(0, found, std::make_unique<TestAimExtension>());
    brain.GetAction(found)->AddExtension(aim);
    brain.GetExtension(aim)->Owner = 4;
    // Has to come last, when all links exist. The save expression reads the product, and the
    // product reads Hit's argument, so the rebuild enters the save in Hit's Saves, where the load
    // test looks for it.
    brain.RebuildSaveDatabase();
  }
};

// Comparing text covers all that is written at once and also works for the NaN, which would fail a
// comparison by value. The second check repeats the round trip with 0 as the second argument of
// SaveBrain.
TEST(BrainFile, SaveLoadSaveGivesTheSameTextForEveryNodeKind) {
  EveryKind k;
  const std::string first = SaveBrain(k.brain);
  const Brain loaded = Load(first);
  EXPECT_EQ(SaveBrain(loaded), first);
  EXPECT_EQ(SaveBrain(Load(SaveBrain(loaded, 0)), 0), SaveBrain(loaded, 0));
}

// Compares the loaded brain with the identifiers and values that EveryKind set. _id has to come
// back too, or identifiers given out after loading could repeat those already in use.
TEST(BrainFile, LoadRestoresFieldsAttachmentsAndPseudoNodes) {
  EveryKind k;
  const Brain b = Load(SaveBrain(k.brain));
  EXPECT_FALSE(b.TriggerInvestigation);
  EXPECT_EQ(b.CommunicationDistance, 12.5f);
  EXPECT_EQ(b._id, k.brain._id);
  ASSERT_EQ(b.Layers.size(), 2u);
  EXPECT_EQ(b.Layers[1].Name, "Überwachung \"Watch\"");
  EXPECT_TRUE(b.Layers[1].IsFreezingLayersAbove);
  EXPECT_EQ(b.Layers[0].Actions, k.brain.Layers[0].Actions);
  EXPECT_EQ(b.Layers[0].GlobalSaves, k.brain.Layers[0].GlobalSaves);
  EXPECT_EQ(b.GetNodeTrigger(k.hit)->Saves, (std::vector<int>{k.save}));

  // The cast succeeds only if the loader created the concrete class named in the record, not just
  // some action.
  const auto* find = dynamic_cast<const TestFindAction*>(b.GetAction(k.found)->Action());
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->Radius.Float(), 12.0f);
  ASSERT_EQ(find->Targets.size(), 2u);
  // A built-in value is stored as the negated enumerator, which keeps it apart from the positive
  // identifiers of variables and expressions.
  EXPECT_EQ(find->Targets[0].ID, -static_cast<int>(BuiltinValue::Target));
  ASSERT_NE(find->Targets[1].Array, nullptr);
  EXPECT_EQ((*find->Targets[1].Array)[0].Text, "inner");
  EXPECT_EQ(b.GetAction(k.found)->EditorPosition, Holdout::Vector2(50, 60));
  EXPECT_EQ(b.GetAction(k.found)->Extensions, (std::vector<int>{k.aim}));

  const ActionNode& super = *b.GetAction(k.super);
  EXPECT_TRUE(super.IsSuperAction());
  ASSERT_TRUE(super.Entry && super.Any && super.Exit && super.Fail);
  EXPECT_EQ(super.Entry->Triggers, (std::vector<int>{k.custom}));
  // EveryKind never sets this position, so it is the one a super action starts with. The ordinary
  // action below has no pseudo-nodes at all.
  EXPECT_EQ(super.Fail->EditorPosition, Holdout::Vector2(0, -100));
  EXPECT_FALSE(b.GetAction(k.wait)->Entry);
  EXPECT_TRUE(std::isinf(b.GetAction(k.wait)->TimeLimit.Float()));
  EXPECT_EQ(b.GetAction(k.wait)->EditorDebugValue, 1.0f);

  const auto* probe = dynamic_cast<const TestProbe*>(b.GetExpression(k.probe)->Attachment());
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(std::isnan(probe->A.Float()));
  EXPECT_EQ(probe->Tag.ID, k.listed);
  EXPECT_EQ(probe->Signal.ID, k.alarm);
  EXPECT_EQ(probe->Event, AIEvent::HearFriendTarget);
  EXPECT_EQ(probe->B.Vector, Holdout::Vector3(0.1f, -3e-7f, 1e20f));
  EXPECT_EQ(probe->B.LocalEditorRect, (Rect{9, 8, 7, 6}));
  EXPECT_EQ(b.GetExpression(k.probe)->Parent, k.super);

  EXPECT_EQ(b.GetComment(k.comment)->Text, "line one\nline two\ttabbed");
  EXPECT_EQ(b.GetExtension(k.aim)->Owner, 4);
  EXPECT_NE(dynamic_cast<const TestAimExtension*>(b.GetExtension(k.aim)->Extension()), nullptr);
  EXPECT_EQ(b.GetVariable(k.visible)->LocalEditorRect, (Rect{1, 2, 3, 4}));
  EXPECT_TRUE(b.GetVariable(k.visible)->HasConnection);
  EXPECT_EQ(b.GetVariable(k.listed)->Value.Float(), 2.5f);
  EXPECT_EQ(b.GetVariable(k.sound)->Value.SoundClip(), (Holdout::AudioClip{"siren", 2.5f}));
  EXPECT_EQ(b.GetTrigger(k.alarm)->Values[0].Name, "Where");
  EXPECT_EQ(b.GetNodeTrigger(k.custom)->Target, ExitID);
  EXPECT_EQ(b.GetNodeTrigger(k.condition)->Expression.ID, -static_cast<int>(BuiltinValue::HasNoTarget));
  EXPECT_TRUE(b.GetNodeTrigger(k.condition)->ExpressionValue);
  EXPECT_EQ(b.GetNodeTrigger(k.hit)->Event, AIEvent::GetHit);
  EXPECT_TRUE(b._temp.empty());
}

TEST(BrainFile, TheDocumentCarriesItsFormatAndFieldsInDeclarationOrder) {
  EveryKind k;
  k.brain._temp = {1, 2, 3};
  const std::string text = SaveBrain(k.brain);
  // rfind with position 0 looks at the start of the text alone, so this is a prefix test.
  EXPECT_EQ(text.rfind("{\n  \"format\": \"holdout.brain/1\",\n  \"TriggerInvestigation\": false,", 0), 0u);
  const std::vector<std::string> order = {"\"SearchIfFindDeathWithNoTarget\"", "\"Layers\"", "\"Actions\"",
                                          "\"Variables\"", "\"Expressions\"", "\"Extensions\"", "\"Comments\"",
                                          "\"Triggers\"", "\"NodeTriggers\"", "\"_id\""};
  std::size_t at = 0;
  for (const std::string& key : order) {
    // The line break and two spaces match a key at the top level only; the "Actions" list inside a
    // layer is indented further. Each search starts at the previous hit, so a key that comes too
    // early in the text isn't found and the assertion names it.
    const std::size_t next = text.find("\n  " + key, at);
    ASSERT_NE(next, std::string::npos) << key;
    at = next;
  }
  EXPECT_EQ(text.find("_temp"), std::string::npos);
  const auto doc = nlohmann::json::parse(text);
  EXPECT_EQ(doc["Actions"]["keys"].size(), doc["Actions"]["values"].size());
  EXPECT_EQ(doc["_id"], k.brain._id);
}

// Renaming the type in the text imitates a class whose parameters changed since the file was
// saved. Parameters with a matching name keep their stored values, while Threshold gets the new
// class's 0.5 instead of the 0.25 that TestProbe has.
TEST(BrainFile, ParametersAreMatchedByNameAfterTheClassChanged) {
  EveryKind k;
  const std::string text =
      Replace(SaveBrain(k.brain), "\"Flintmarch.AI.TestProbe\"", "\"Flintmarch.AI.TestProbeRevised\"");
  const Brain b = Load(text);
  const auto* revised = dynamic_cast<const Testing::TestProbeRevised*>(b.GetExpression(k.probe)->Attachment());
  ASSERT_NE(revised, nullptr);
  EXPECT_EQ(revised->B.Vector, Holdout::Vector3(0.1f, -3e-7f, 1e20f));
  EXPECT_EQ(revised->C.Float(), 7.0f);
  EXPECT_EQ(revised->Signal.ID, k.alarm);
  EXPECT_EQ(revised->Tag.ID, k.listed);
  EXPECT_EQ(revised->Event, AIEvent::HearFriendTarget);
  EXPECT_EQ(revised->Threshold, 0.5f);
}

// Threshold is changed before saving, yet the text doesn't contain the change and the loaded probe
// has the class default. The temporary brain lives to the end of the full expression, so the
// pointer into it is still valid when Threshold is read.
TEST(BrainFile, FixedSettingsAreNotStoredAndLoadWithTheirClassDefault) {
  Brain brain;
  brain.AddLayer("Main");
  auto probe = std::make_unique<TestProbe>();
  probe->Threshold = 0.9f;
  const int id = brain.AddExpression(0, 0, std::move(probe), {});
  const std::string text = SaveBrain(brain);
  EXPECT_EQ(text.find("0.9"), std::string::npos);
  EXPECT_EQ(static_cast<const TestProbe*>(Load(text).GetExpression(id)->Attachment())->Threshold, 0.25f);
}

// A type name that resolves to nothing doesn't make loading fail. The node has no action object
// but keeps the raw record, so saving writes the same text again and no parameters are lost.
TEST(BrainFile, AnUnknownTypeLeavesTheNodeWithoutAttachmentAndKeepsItsRecord) {
  EveryKind k;
  const std::string text = Replace(SaveBrain(k.brain), "\"Flintmarch.AI.TestFindAction\"", "\"Flintmarch.AI.Gone\"");
  const Brain b = Load(text);
  const ActionNode& node = *b.GetAction(k.found);
  EXPECT_EQ(node.Action(), nullptr);
  EXPECT_TRUE(node.HasUnresolvedAttachment());
  // Its triggers and their arguments are not resynchronised as a super
  // action's would be, and saving again keeps the record.
  EXPECT_EQ(b.GetNodeTrigger(node.SuccessTrigger)->Name, "Found");
  EXPECT_EQ(b.GetNodeTrigger(node.SuccessTrigger)->Values.size(), 2u);
  EXPECT_EQ(SaveBrain(b), text);
}

// TestMultiply is a known class but belongs to expressions, so it can't serve as an action. The
// mismatch ends like an unknown type: no attachment, and the record is written back as it was.
TEST(BrainFile, AnAttachmentOfTheWrongFamilyIsTreatedAsUnknown) {
  EveryKind k;
  const std::string text =
      Replace(SaveBrain(k.brain), "\"Flintmarch.AI.TestFindAction\"", "\"Flintmarch.AI.TestMultiply\"");
  const Brain b = Load(text);
  EXPECT_EQ(b.GetAction(k.found)->Attachment(), nullptr);
  EXPECT_EQ(SaveBrain(b), text);
}

// Loading resynchronises outcome triggers with the descriptors of that moment. The file holds two
// arguments and a failure trigger; with one parameter and no failure left, the load keeps the
// success trigger's identifier, renames it, and removes the second argument and the failure
// trigger.
TEST(BrainFile, TheAfterLoadStepFollowsChangedOutcomeDescriptors) {
  TestMutableAction::ResetDescriptor();
  Brain brain;
  brain.AddLayer("Main");
  const int id = brain.AddAction(0, 0, std::make_unique<TestMutableAction>(), {});
  const int success = brain.GetAction(id)->SuccessTrigger;
  const std::vector<int> args = brain.GetNodeTrigger(success)->Values;
  const std::string saved = SaveBrain(brain);
  // With an unchanged descriptor, the same step must leave the brain as it was.
  EXPECT_EQ(SaveBrain(Load(saved)), saved);

  auto& d = TestMutableAction::Descriptor();
  d.Success = "Reached";
  d.SuccessParameters.pop_back();
  d.Failure.reset();
  const Brain b = Load(saved);
  // Load has already applied the edited descriptor to b, so the shared state can be restored
  // before the checks.
  TestMutableAction::ResetDescriptor();
  const ActionNode& node = *b.GetAction(id);
  EXPECT_EQ(node.SuccessTrigger, success);
  EXPECT_EQ(b.GetNodeTrigger(success)->Name, "Reached");
  EXPECT_EQ(b.GetNodeTrigger(success)->Values, (std::vector<int>{args[0]}));
  EXPECT_EQ(b.GetVariable(args[1]), nullptr);
  EXPECT_EQ(node.FailureTrigger, 0);
}

// The bytes ff and fe can't occur in UTF-8, and JSON text has to be valid UTF-8. Each one becomes
// the replacement character U+FFFD, three bytes long, so two bad bytes give two of them and the
// rest of the name is kept.
TEST(BrainFile, InvalidUtf8InNamesIsReplacedSoTheFileStillLoads) {
  Brain brain;
  brain.AddLayer(std::string("bad \xff\xfe name"));
  const std::string text = SaveBrain(brain);
  const Brain b = Load(text);
  EXPECT_EQ(b.Layers[0].Name, "bad \xEF\xBF\xBD\xEF\xBF\xBD name");
}

TEST(BrainFile, FilesAreWrittenAndReadBack) {
  // The process identifier in the name keeps test processes that run at the same time out of each
  // other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("ai_brain_file_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "every.brain.json").string();
  EveryKind k;
  std::string error;
  ASSERT_TRUE(SaveBrainFile(k.brain, path, error)) << error;
  auto loaded = LoadBrainFile(path, error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(SaveBrain(*loaded), SaveBrain(k.brain));
  // A finished save must leave no .tmp file beside the target.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  EXPECT_FALSE(LoadBrainFile((dir / "missing.brain.json").string(), error));
  EXPECT_NE(error.find("missing.brain.json: cannot read"), std::string::npos) << error;
  // Saving doesn't create missing parent directories; it returns false instead.
  EXPECT_FALSE(SaveBrainFile(k.brain, (dir / "no" / "such" / "dir.json").string(), error));
  std::filesystem::remove_all(dir);
}

// --- Malformed documents.

nlohmann::json SmallDocument() {
  // The Init trigger is 1, the variable 2 and the action 3, so _id is 3 and each of these three
  // maps has one entry. The error cases count on these numbers: key 9, for example, was never
  // handed out because it is above 3.
  Brain brain;
  brain.AddLayer("Main");                                                 // Init 1
  brain.AddVariable(ValueType::Vector3, "Spot", VariableClass::Listed);  // 2
  brain.AddAction(0, 0, std::make_unique<TestWaitAction>(), {});         // 3
  return nlohmann::json::parse(SaveBrain(brain));
}

// The counterpart of Load for text that must be refused; returns the message. The text shown on
// failure is cut to 200 characters because some inputs are very large.
std::string LoadError(const std::string& text) {
  std::string error;
  EXPECT_FALSE(LoadBrain(text, "test.brain.json", error)) << text.substr(0, 200);
  return error;
}

TEST(BrainFileErrors, MalformedDocumentsAreRejectedWithPathAndExpectation) {
  // One way to damage the document and a fragment that the message must contain. The change works
  // on a reference, so it can also replace the whole document, as the first case does.
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> mutate;
    const char* error;
  };
  using J = nlohmann::json;
  // Several rows sit at the edge of a check. 2147483647 fits into 32 bits but exceeds the
  // counter's limit, while 5000000000 is already refused as a 32-bit integer. 1e39 is a finite
  // double yet too large for a float. Giving the variable the action's identifier 3 is a clash
  // across two maps, reported at Variables because Actions come first. An extra key without a
  // value makes lists of 2 and 1.
  const Case cases[] = {
      {"not a document", [](J& d) { d = J::array(); }, "test.brain.json: $: expected a brain document (an object)"},
      {"no format", [](J& d) { d.erase("format"); }, "$.format: expected \"holdout.brain/1\""},
      {"other format", [](J& d) { d["format"] = "holdout.brain/2"; }, "$.format: expected \"holdout.brain/1\""},
      {"switch type", [](J& d) { d["TriggerInvestigation"] = 1; }, "$.TriggerInvestigation: expected a boolean"},
      {"number type", [](J& d) { d["CoverCheckRange"] = "far"; }, "$.CoverCheckRange: expected a number"},
      {"float range", [](J& d) { d["CoverCheckRange"] = 1e39; }, "$.CoverCheckRange: expected a number within the float range"},
      {"negative counter", [](J& d) { d["_id"] = -1; }, "$._id: expected an identifier counter from 0 to 2130706432"},
      {"exhausted counter", [](J& d) { d["_id"] = 2147483647; }, "$._id: expected an identifier counter from 0 to 2130706432"},
      {"counter range", [](J& d) { d["_id"] = 5000000000LL; }, "$._id: expected a 32-bit integer"},
      {"layers type", [](J& d) { d["Layers"] = 3; }, "$.Layers: expected an array of layers"},
      {"layer type", [](J& d) { d["Layers"][0] = "Main"; }, "$.Layers[0]: expected a layer (an object)"},
      {"layer entry", [](J& d) { d["Layers"][0]["Entry"] = 1; }, "$.Layers[0].Entry: expected a node (an object)"},
      {"id list", [](J& d) { d["Layers"][0]["Actions"] = J::array({3, "x"}); }, "$.Layers[0].Actions[1]: expected a 32-bit integer"},
      {"lists differ", [](J& d) { d["Actions"]["keys"].push_back(2); }, "$.Actions: expected \"keys\" and \"values\" of equal length (2 and 1)"},
      {"map type", [](J& d) { d["Actions"] = J::array(); }, "$.Actions: expected {\"keys\": [...], \"values\": [...]}"},
      {"map field", [](J& d) { d["Actions"]["extra"] = 1; }, "$.Actions: unknown field \"extra\""},
      {"shared identifier", [](J& d) { d["Variables"]["keys"][0] = 3; }, "$.Variables.keys[0]: identifier 3 is used twice"},
      {"future identifier", [](J& d) { d["Actions"]["keys"][0] = 9; }, "$.Actions.keys[0]: identifier 9 was never handed out (_id is 3)"},
      {"zero identifier", [](J& d) { d["Actions"]["keys"][0] = 0; }, "$.Actions.keys[0]: expected a positive identifier"},
      {"unknown field", [](J& d) { d["Variables"]["values"][0]["Value"]["Colour"] = 1; }, "$.Variables.values[0].Value: unknown field \"Colour\""},
      {"vector length", [](J& d) { d["Variables"]["values"][0]["Value"]["Vector"] = J::array({1, 2}); }, "$.Variables.values[0].Value.Vector: expected [x, y, z]"},
      {"vector element", [](J& d) { d["Variables"]["values"][0]["Value"]["Vector"] = J::array({1, true, 2}); }, "$.Variables.values[0].Value.Vector[1]: expected a number"},
      {"engine object", [](J& d) { d["Variables"]["values"][0]["Value"]["Object"] = 5; }, "$.Variables.values[0].Value.Object: expected null"},
      {"nested value", [](J& d) { d["Variables"]["values"][0]["Value"]["Array"] = J::array({J::object({{"Type", "x"}})}); }, "$.Variables.values[0].Value.Array[0].Type: expected a 32-bit integer"},
      {"name type", [](J& d) { d["Actions"]["values"][0]["Name"] = 4; }, "$.Actions.values[0].Name: expected a string"},
      {"pseudo-node", [](J& d) { d["Actions"]["values"][0]["Exit"] = J::array(); }, "$.Actions.values[0].Exit: expected a node (an object)"},
      {"record list", [](J& d) { d["Actions"]["values"][0]["_serializedVariableReferences"] = J::array({3}); }, "$.Actions.values[0]._serializedVariableReferences[0]: expected {\"ID\": identifier}"},
      {"shared outcome", [](J& d) { d["Actions"]["values"][0]["SuccessTrigger"] = 1; d["Actions"]["values"][0]["FailureTrigger"] = 1; }, "$.Actions: trigger 1 is an outcome trigger of action 3 twice"},
      {"parent cycle", [](J& d) { d["Actions"]["values"][0]["Parent"] = 3; }, "$.Actions: action 3 contains itself through its Parent links"},
      {"trigger type", [](J& d) { d["NodeTriggers"]["values"][0] = 2; }, "$.NodeTriggers.values[0]: expected a node trigger (an object)"},
      {"unknown top field", [](J& d) { d["Speed"] = 1; }, "$: unknown field \"Speed\""},
      {"value type naming nothing", [](J& d) { d["Variables"]["values"][0]["Value"]["Type"] = 99999; }, "$.Variables.values[0].Value.Type: expected one of the enumeration's values (99999 names nothing)"},
      {"variable class naming nothing", [](J& d) { d["Variables"]["values"][0]["Class"] = -1; }, "$.Variables.values[0].Class: expected one of the enumeration's values (-1 names nothing)"},
      {"trigger kind naming nothing", [](J& d) { d["NodeTriggers"]["values"][0]["Type"] = 4; }, "$.NodeTriggers.values[0].Type: expected one of the enumeration's values (4 names nothing)"},
  };
  for (const Case& c : cases) {
    // A fresh document for each case, so one change can't hide or cause the error of the next.
    J doc = SmallDocument();
    c.mutate(doc);
    const std::string error = LoadError(doc.dump());
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(error.rfind("test.brain.json: ", 0), 0u) << error;
  }
}

TEST(BrainFileErrors, TextThatIsNotJsonTooDeepOrTooLargeIsRejectedBeforeParsing) {
  EXPECT_NE(LoadError("{\"format\": ").find("test.brain.json: not valid JSON at line 1, column 12"), std::string::npos);
  EXPECT_NE(LoadError("{\"format\": \"holdout.brain/1\",\n \"_id\": 1e400}").find("at line 2, column 9 (number out of range)"),
            std::string::npos);
  EXPECT_NE(LoadError("").find("not valid JSON"), std::string::npos);
  EXPECT_NE(LoadError("{\"format\": \"holdout.brain/1\", \"_id\": 1, \"_id\": 1}").find("$: expected each field once"),
            std::string::npos);
  EXPECT_NE(LoadError(std::string(300, '[') + std::string(300, ']')).find("nested deeper than 128 levels"),
            std::string::npos);
  // One byte over the limit, and nothing but spaces. That isn't JSON either, so getting the size
  // message shows that the length is checked before the text is parsed.
  std::string huge(kMaxBrainBytes + 1, ' ');
  EXPECT_NE(LoadError(huge).find("larger than"), std::string::npos);
  // Brackets inside strings are not nesting.
  nlohmann::json doc = SmallDocument();
  // 500 brackets would be far beyond the 128 levels if the depth check counted them inside a
  // string.
  doc["Layers"][0]["Name"] = std::string(500, '[');
  std::string error;
  EXPECT_TRUE(LoadBrain(doc.dump(), "deep-name", error)) << error;
}

// Only the format field is required. A field that is absent keeps the value of a newly built
// Brain, such as true for StopOnDeath and 0 for _id.
TEST(BrainFileErrors, MissingFieldsKeepTheirDefaults) {
  const Brain b = Load("{\"format\": \"holdout.brain/1\"}");
  EXPECT_TRUE(b.Layers.empty());
  EXPECT_EQ(b._id, 0);
  EXPECT_TRUE(b.StopOnDeath);
}

}  // namespace
}  // namespace Flintmarch::AI
