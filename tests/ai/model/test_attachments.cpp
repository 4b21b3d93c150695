/*
 * Registers descriptors for the test attachment classes, giving the parameter names, member
 * pointers and attributes that graph operations look up. Most classes are described once by macro.
 * TestMutableAction instead keeps a descriptor that tests can alter and then put back with
 * ResetDescriptor.
 */
#include "ai/model/test_attachments.h"

namespace Flintmarch::AI::Testing {

FLINTMARCH_REGISTER_ATTACHMENT(TestSave, [](auto& c) {
  c.Param("Variable", &TestSave::Variable, NoFieldNameAttribute{});
  c.Param("Value", &TestSave::Value, NoConstantAttribute{}, NoFieldNameAttribute{});
})

FLINTMARCH_REGISTER_ATTACHMENT(TestMultiply, [](auto& c) {
  c.Class(FolderAttribute{"Arithmetic"});
  c.Param("Values", &TestMultiply::Values, DefaultValueTypeAttribute{ValueType::Float}, MinimumCountAttribute{2},
          OnlyArithmeticTypeAttribute{});
})

std::string TestMultiply::GetText(const Brain& brain) const {
  // The caption depends on the count: none gives "Multiply()", one gives just that value, two are
  // joined as "a * b", and three or more become "Multiply(...)". The declared minimum of 2 does
  // not spare this code from shorter lists.
  if (Values.empty()) return "Multiply()";
  if (Values.size() == 1) return Values[0].GetText(brain);
  if (Values.size() == 2) return Values[0].GetText(brain) + " * " + Values[1].GetText(brain);
  return "Multiply(...)";
}

FLINTMARCH_REGISTER_ATTACHMENT(TestProbe, [](auto& c) {
  c.Param("A", &TestProbe::A, ValueTypeAttribute{ValueType::Float});
  c.Param("Threshold", &TestProbe::Threshold);
  c.Param("Tag", &TestProbe::Tag);
  c.Param("Signal", &TestProbe::Signal);
  c.Param("Event", &TestProbe::Event);
  c.Param("B", &TestProbe::B, ValueTypeAttribute{ValueType::Vector3}, ValueTypeAttribute{ValueType::SceneObject});
})

FLINTMARCH_REGISTER_ATTACHMENT(TestProbeRevised, [](auto& c) {
  // The order differs from TestProbe on purpose of matching by name: index 0 is A there and B
  // here, so pairing parameters by position would mix them up.
  c.Param("B", &TestProbeRevised::B);
  c.Param("C", &TestProbeRevised::C);
  c.Param("Signal", &TestProbeRevised::Signal);
  c.Param("Event", &TestProbeRevised::Event);
  c.Param("Tag", &TestProbeRevised::Tag);
  c.Param("Threshold", &TestProbeRevised::Threshold);
})

FLINTMARCH_REGISTER_ATTACHMENT(TestFindAction, [](auto& c) {
  // The two success parameters keep their order, Closest before Average Position.
  c.Class(FolderAttribute{"Find"}, SuccessAttribute{"Found"},
          SuccessParameterAttribute{"Closest", ValueType::SceneObject},
          SuccessParameterAttribute{"Average Position", ValueType::Vector3}, FailureAttribute{"Not Found"},
          AllowMoveAttribute{true}, AllowAimAndFireAttribute{true}, AllowAimAttribute{false});
  c.Param("Position", &TestFindAction::Position, ValueTypeAttribute{ValueType::Vector3},
          ValueTypeAttribute{ValueType::SceneObject});
  c.Param("Radius", &TestFindAction::Radius, ValueTypeAttribute{ValueType::Float});
  c.Param("Targets", &TestFindAction::Targets, ValueTypeAttribute{ValueType::SceneObject, true});
})

FLINTMARCH_REGISTER_ATTACHMENT(TestWaitAction, [](auto& c) {
  // No success or failure is named here, which gives tests an action without described outcomes.
  c.Class(ImmediateAttribute{true});
  c.Param("Duration", &TestWaitAction::Duration, ValueTypeAttribute{ValueType::Float});
})

HOLDOUT_REGISTER_CLASS(TestMutableAction, "Flintmarch.AI.TestMutableAction", nullptr)

AttachmentClass& TestMutableAction::Descriptor() {
  // Built on the first call and shared afterwards, so a test's changes last until ResetDescriptor
  // is called.
  static AttachmentClass c = detail::BuildAttachment<TestMutableAction>(
      "TestMutableAction", StaticClass(),
      [](AttachmentBuilder<TestMutableAction>& b) { b.Param("Speed", &TestMutableAction::Speed); });
  return c;
}

void TestMutableAction::ResetDescriptor() {
  AttachmentClass& c = Descriptor();
  // Each outcome field is overwritten whole, so entries added by a test disappear. The Speed
  // parameter is not touched.
  c.Success = "Done Moving";
  c.SuccessParameters = {{"Position", ValueType::Vector3}, {"Object", ValueType::SceneObject}};
  c.Failure = "Blocked";
  c.FailureParameters.clear();
}

namespace {
// The descriptor must be findable by name before any test asks for it.
[[maybe_unused]] const bool mutableRegistered = [] {
  detail::RegisterAttachmentClass(TestMutableAction::Descriptor());
  // The builder only adds Speed, so the outcomes have to be filled in here for the first test.
  TestMutableAction::ResetDescriptor();
  return true;
}();
}  // namespace

FLINTMARCH_REGISTER_ATTACHMENT(TestAimExtension, [](auto& c) {
  c.Class(ExtensionAttribute{ExtensionClass::Aim});
  c.Param("Target", &TestAimExtension::Target);
})

}  // namespace Flintmarch::AI::Testing
