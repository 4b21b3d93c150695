// The AI graph model's hot paths: loading and saving a brain of 10,000
// nodes (aim: under 50 ms each), and copying and comparing values.
#include <benchmark/benchmark.h>

#include <memory>

#include <nlohmann/json.hpp>
#include <string>

#include "ai/model/base_action.h"
#include "ai/model/base_expression.h"
#include "ai/model/brain_file.h"
#include "engine/storage/json_document.h"

namespace Flintmarch::AI {
namespace {

// Stand-ins with the shape of real attachments: a few value parameters and
// outcome descriptors with arguments.
class BenchMoveAction : public BaseAction {
  FLINTMARCH_ATTACHMENT(BenchMoveAction, BaseAction)
 public:
  Value Target{Holdout::Vector3(1, 2, 3), ValueType::Vector3};
  Value Speed{CharacterSpeed::Run};
  Value Distance{1.5f};
  AIResult Update(State&, int, ActionState&) override { return AIResult(AIResultType::Nothing); }
};
// A successful move carries one Vector3 argument, a blocked one carries none. Only Target gets an
// explicit type attribute; Speed and Distance are registered by member alone.
FLINTMARCH_REGISTER_ATTACHMENT(BenchMoveAction, [](auto& c) {
  c.Class(SuccessAttribute{"Arrived"}, SuccessParameterAttribute{"Position", ValueType::Vector3},
          FailureAttribute{"Blocked"});
  c.Param("Target", &BenchMoveAction::Target, ValueTypeAttribute{ValueType::Vector3});
  c.Param("Speed", &BenchMoveAction::Speed);
  c.Param("Distance", &BenchMoveAction::Distance);
})

class BenchSum : public BaseExpression {
  FLINTMARCH_ATTACHMENT(BenchSum, BaseExpression)
 public:
  ValueList Values;
  Value Evaluate(int, State&) override { return {}; }
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};
FLINTMARCH_REGISTER_ATTACHMENT(BenchSum, [](auto& c) { c.Param("Values", &BenchSum::Values); })

// 10,000 nodes in one layer: 2,000 super actions each holding two actions,
// plus 3,000 expressions and 1,000 comments, with their triggers wired.
Brain MakeLargeBrain() {
  // The count adds up as 2,000 super actions + 4,000 actions + 3,000 expressions + 1,000 comments
  // = 10,000. The calls below address the single layer by index 0, and a parent of 0 puts a node
  // directly in the layer rather than inside a super action.
  Brain b;
  b.AddLayer("Main");
  const int counter = b.AddVariable(ValueType::Float, "Counter", VariableClass::Listed);
  // 0 means no super action yet, so the first pass through the loop wires no link from a
  // predecessor.
  int previous = 0;
  for (int i = 0; i < 2000; ++i) {
    const int super = b.AddSuperAction(0, 0, {static_cast<float>(i), 0});
    const int a = b.AddAction(0, super, std::make_unique<BenchMoveAction>(), {0, 0});
    const int c = b.AddAction(0, super, std::make_unique<BenchMoveAction>(), {100, 0});
    // Inside each super action control runs from its entry to a, on success to c, and on c's
    // success to ExitID, which leaves the super action. Failure triggers keep no target.
    b.GetNodeTrigger(b.GetAction(super)->Entry->Init)->Target = a;
    b.GetNodeTrigger(b.GetAction(a)->SuccessTrigger)->Target = c;
    b.GetNodeTrigger(b.GetAction(c)->SuccessTrigger)->Target = ExitID;
    // Chains the super actions in creation order, which gives 1,999 links; the last one's success
    // trigger stays without a target.
    if (previous) b.GetNodeTrigger(b.GetAction(previous)->SuccessTrigger)->Target = super;
    previous = super;
  }
  for (int i = 0; i < 3000; ++i) {
    auto sum = std::make_unique<BenchSum>();
    // Each sum holds one variable reference and one constant, so both forms of value are saved and
    // loaded. The constants run from 0 to 749.75 in steps of a quarter, which a float holds
    // exactly.
    sum->Values = {Value::Variable(ValueType::Float, counter), Value(static_cast<float>(i) * 0.25f)};
    b.AddExpression(0, 0, std::move(sum), {static_cast<float>(i), 300});
  }
  for (int i = 0; i < 1000; ++i)
    b.GetComment(b.AddComment(0, 0, {static_cast<float>(i), 600}))->Text = "comment " + std::to_string(i);
  return b;
}

// Built on the first call and then shared. The benchmarks call it before their timed loops, so
// building the graph is not part of their figures. It is const because they all read the same
// brain.
const Brain& LargeBrain() {
  static const Brain brain = MakeLargeBrain();
  return brain;
}

void BM_SaveBrain(benchmark::State& state) {
  const Brain& brain = LargeBrain();
  // The benchmark argument is the indent handed to SaveBrain, so the two runs compare 0 with 2.
  const int indent = static_cast<int>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = SaveBrain(brain, indent);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  // Uses the size from the last pass for every pass, which holds because the same brain is saved
  // with the same indent each time.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_SaveBrain)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LoadBrain(benchmark::State& state) {
  // The text is made once, outside the timed loop, so only loading is measured.
  const std::string text = SaveBrain(LargeBrain(), static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string error;
    // The brain lives for one pass, so the time includes destroying it as well as building it.
    auto brain = LoadBrain(text, "bench", error);
    if (!brain) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(brain);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_LoadBrain)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The load split in two: parsing the text alone (beside nlohmann's event
// parser, the reader brains had before) and building the brain from the
// parsed document.
void BM_ParseBrainText(benchmark::State& state) {
  // Indent 0 matches the first argument of BM_LoadBrain, so the two times can be set side by side.
  const std::string text = SaveBrain(LargeBrain(), 0);
  for (auto _ : state) {
    std::string error;
    auto doc = Holdout::JsonDocument::Parse(text, kMaxBrainDepth, error);
    if (!doc) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ParseBrainText)->Unit(benchmark::kMillisecond);

// Takes every event and keeps nothing: the parser's own cost.
struct NoEvents : nlohmann::json_sax<nlohmann::json> {
  // In this interface true tells the parser to go on and false stops it, so every event handler
  // must return true for the whole text to be read.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  // Returning false makes sax_parse return false, which the benchmark reports as an error.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

void BM_ParseBrainTextNlohmannEvents(benchmark::State& state) {
  const std::string text = SaveBrain(LargeBrain(), 0);
  for (auto _ : state) {
    NoEvents events;
    if (!nlohmann::json::sax_parse(text, &events)) state.SkipWithError("not valid");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ParseBrainTextNlohmannEvents)->Unit(benchmark::kMillisecond);

void BM_BuildBrainFromParsedText(benchmark::State& state) {
  const std::string text = SaveBrain(LargeBrain(), 0);
  std::string error;
  // Parsed once before the loop; the document must outlive it, since every pass builds from the
  // same root.
  const auto doc = Holdout::JsonDocument::Parse(text, kMaxBrainDepth, error);
  // Without a document there is no root to build from, so the benchmark returns before the loop.
  if (!doc) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    auto brain = BuildBrain(doc->root(), "bench", error);
    if (!brain) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(brain);
  }
}
BENCHMARK(BM_BuildBrainFromParsedText)->Unit(benchmark::kMillisecond);

void BM_ValueCopyConstant(benchmark::State& state) {
  const Value v(Holdout::Vector3(1, 2, 3), ValueType::Vector3);
  for (auto _ : state) {
    Value copy = v;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_ValueCopyConstant);

void BM_ValueCopyArray(benchmark::State& state) {
  // Sixteen equal floats, handed over through a shared pointer together with their count and
  // element type.
  const Value v(std::make_shared<ValueList>(16, Value(1.0f)), 16, ValueType::Float);
  for (auto _ : state) {
    Value copy = v;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_ValueCopyArray);

void BM_ValueIsEqualVector3(benchmark::State& state) {
  const Value a(Holdout::Vector3(1, 2, 3), ValueType::Vector3);
  // Differs from a only in the last component, by about 0.000001. Floats near 3 are roughly
  // 0.00000024 apart, so the two numbers stay distinct after rounding.
  const Value b(Holdout::Vector3(1, 2, 3.000001f), ValueType::Vector3);
  for (auto _ : state) benchmark::DoNotOptimize(a.IsEqual(b));
}
BENCHMARK(BM_ValueIsEqualVector3);

void BM_ValueIsEqualArray16(benchmark::State& state) {
  // Two separate lists with equal contents, so no differing element can end the comparison early.
  const Value a(std::make_shared<ValueList>(16, Value(1.0f)), 16, ValueType::Float);
  const Value b(std::make_shared<ValueList>(16, Value(1.0f)), 16, ValueType::Float);
  for (auto _ : state) benchmark::DoNotOptimize(a.IsEqual(b));
}
BENCHMARK(BM_ValueIsEqualArray16);

}  // namespace
}  // namespace Flintmarch::AI
