// Parses arbitrary bytes as a brain document. A rejected document must say
// why, naming its source. An accepted one must save to text that loads back
// and saves to the same text again, and must survive the checker, the tree
// printer, garbage collection and the save database. A few attachment
// classes are registered here so that restoring parameters by name and the
// outcome-trigger synchronisation are exercised too.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "ai/model/base_action.h"
#include "ai/model/base_expression.h"
#include "ai/model/base_extension.h"
#include "ai/model/brain_check.h"
#include "ai/model/brain_file.h"

namespace Flintmarch::AI {
namespace {

class FuzzFind : public BaseAction {
  FLINTMARCH_ATTACHMENT(FuzzFind, BaseAction)
 public:
  Value Position;
  ValueList Targets;
  TriggerReference Signal;
  AIResult Update(State&, int, ActionState&) override { return AIResult(AIResultType::Nothing); }
};
FLINTMARCH_REGISTER_ATTACHMENT(FuzzFind, [](auto& c) {
  c.Class(SuccessAttribute{"Found"}, SuccessParameterAttribute{"Closest", ValueType::SceneObject},
          SuccessParameterAttribute{"Where", ValueType::Vector3}, FailureAttribute{"Lost"});
  c.Param("Position", &FuzzFind::Position, ValueTypeAttribute{ValueType::Vector3});
  c.Param("Targets", &FuzzFind::Targets, MinimumCountAttribute{1});
  c.Param("Signal", &FuzzFind::Signal);
})

class FuzzSave : public SaveValueBase {
  FLINTMARCH_ATTACHMENT(FuzzSave, SaveValueBase)
 public:
  VariableReference Variable;
  AI::Value Value;
  AI::Value Evaluate(int, State&) override { return {}; }
  std::string GetText(const Brain& brain) const override { return "SaveValue(" + Value.GetText(brain) + ")"; }
  ValueType GetReturnType(const Brain& brain) const override { return brain.GetValueType(Value); }
};
FLINTMARCH_REGISTER_ATTACHMENT(FuzzSave, [](auto& c) {
  c.Param("Variable", &FuzzSave::Variable);
  c.Param("Value", &FuzzSave::Value, NoConstantAttribute{});
})

class FuzzPair : public BaseExpression {
  FLINTMARCH_ATTACHMENT(FuzzPair, BaseExpression)
 public:
  Value A, B;
  float Setting = 1.0f;
  AIEvent Event = AIEvent::Trigger;
  Value Evaluate(int, State&) override { return {}; }
  std::string GetText(const Brain& brain) const override { return A.GetText(brain) + " + " + B.GetText(brain); }
  ValueType GetReturnType(const Brain& brain) const override { return brain.GetValueType(A); }
};
FLINTMARCH_REGISTER_ATTACHMENT(FuzzPair, [](auto& c) {
  c.Param("A", &FuzzPair::A, OnlyArithmeticTypeAttribute{});
  c.Param("B", &FuzzPair::B);
  c.Param("Setting", &FuzzPair::Setting);
  c.Param("Event", &FuzzPair::Event);
})

class FuzzAim : public BaseExtension {
  FLINTMARCH_ATTACHMENT(FuzzAim, BaseExtension)
 public:
  Value Target;
};
FLINTMARCH_REGISTER_ATTACHMENT(FuzzAim, [](auto& c) {
  c.Class(ExtensionAttribute{ExtensionClass::Aim});
  c.Param("Target", &FuzzAim::Target);
})

}  // namespace
}  // namespace Flintmarch::AI

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Flintmarch::AI;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto brain = LoadBrain(text, "fuzz.brain.json", error);
  if (!brain) {
    if (error.rfind("fuzz.brain.json: ", 0) != 0) std::abort();
    return 0;
  }
  const std::string saved = SaveBrain(*brain);
  auto again = LoadBrain(saved, "saved", error);
  if (!again || SaveBrain(*again) != saved) std::abort();

  const auto problems = Validate(*brain);
  for (const BrainProblem& p : problems)
    if (p.text.empty()) std::abort();
  std::ostringstream tree;
  PrintBrainTree(*brain, tree);
  brain->RebuildSaveDatabase();
  brain->CollectGarbage();
  if (brain->CollectGarbage()) std::abort();
  brain->RebuildSaveDatabase();
  auto tidied = LoadBrain(SaveBrain(*brain), "tidied", error);
  if (!tidied) std::abort();
  return 0;
}
