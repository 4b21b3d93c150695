#pragma once
// Small attachment classes for the model's tests: stand-ins for the real
// expressions, actions and extensions, with just the parameters and
// descriptors the graph operations look at. Their runtime entry points are
// never called by these tests and do nothing.
#include <string>

#include "ai/model/base_action.h"
#include "ai/model/base_expression.h"
#include "ai/model/base_extension.h"
#include "ai/model/brain.h"

namespace Flintmarch::AI::Testing {

// Stores Value into Variable; the save database registers it.
class TestSave : public SaveValueBase {
  FLINTMARCH_ATTACHMENT(TestSave, SaveValueBase)
 public:
  VariableReference Variable;
  AI::Value Value;
  AI::Value Evaluate(int, State&) override { return {}; }
  std::string GetText(const Brain& brain) const override { return "SaveValue(" + Value.GetText(brain) + ")"; }
  ValueType GetReturnType(const Brain& brain) const override { return brain.GetValueType(Value); }
};

// A value-array expression captioned like Multiply.
class TestMultiply : public BaseExpression {
  FLINTMARCH_ATTACHMENT(TestMultiply, BaseExpression)
 public:
  ValueList Values;
  AI::Value Evaluate(int, State&) override { return {}; }
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

// One parameter of every kind, and a fixed setting.
class TestProbe : public BaseExpression {
  FLINTMARCH_ATTACHMENT(TestProbe, BaseExpression)
 public:
  AI::Value A{1.0f};
  float Threshold = 0.25f;
  VariableReference Tag;
  TriggerReference Signal;
  AIEvent Event = AIEvent::Trigger;
  AI::Value B{Holdout::Vector3(0, 0, 0), ValueType::Vector3};
  AI::Value Evaluate(int, State&) override { return {}; }
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// TestProbe as it might look after a release: A gone, B moved first, C new.
class TestProbeRevised : public BaseExpression {
  FLINTMARCH_ATTACHMENT(TestProbeRevised, BaseExpression)
 public:
  AI::Value B;
  AI::Value C{7.0f};
  TriggerReference Signal;
  AIEvent Event = AIEvent::Trigger;
  VariableReference Tag;
  float Threshold = 0.5f;
  AI::Value Evaluate(int, State&) override { return {}; }
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// Declares the success trigger "Found" with two arguments and the failure "Not Found".
class TestFindAction : public BaseAction {
  FLINTMARCH_ATTACHMENT(TestFindAction, BaseAction)
 public:
  AI::Value Position{Holdout::Vector3(0, 0, 0), ValueType::Vector3};
  AI::Value Radius{5.0f};
  ValueList Targets;
  AIResult Update(State&, int, ActionState&) override { return AIResult(AIResultType::Nothing); }
};

// No outcome descriptors at all; marked immediate.
class TestWaitAction : public BaseAction {
  FLINTMARCH_ATTACHMENT(TestWaitAction, BaseAction)
 public:
  AI::Value Duration{1.0f};
  AIResult Update(State&, int, ActionState&) override { return AIResult(AIResultType::Nothing); }
};

// An action whose outcome descriptors a test may change, as a new release
// of an action class would.
class TestMutableAction : public BaseAction {
  HOLDOUT_CLASS(TestMutableAction, BaseAction)
 public:
  static AttachmentClass& Descriptor();
  // Back to success "Done Moving" with ("Position", Vector3), ("Object",
  // SceneObject) and failure "Blocked".
  static void ResetDescriptor();
  const AttachmentClass& GetAttachmentClass() const override { return Descriptor(); }
  AI::Value Speed{CharacterSpeed::Run};
  AIResult Update(State&, int, ActionState&) override { return AIResult(AIResultType::Nothing); }
};

class TestAimExtension : public BaseExtension {
  FLINTMARCH_ATTACHMENT(TestAimExtension, BaseExtension)
 public:
  AI::Value Target = AI::Value::Builtin(BuiltinValue::TargetPosition);
};

}  // namespace Flintmarch::AI::Testing
