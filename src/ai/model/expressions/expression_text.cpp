/*
 * Builds the captions of expressions from the texts of their values, and derives the static type
 * of arithmetic over a list.
 */
#include "ai/model/expressions/expression_text.h"

#include "ai/model/brain.h"

namespace Flintmarch::AI {

std::string ListCaption(const Brain& brain, const ValueList& values, const char* none, const char* separator,
                        const char* many) {
  switch (values.size()) {
    case 0:
      return none;
    case 1:
      return values[0].GetText(brain);
    case 2:
      return values[0].GetText(brain) + separator + values[1].GetText(brain);
    default:
      // Three or more values are not asked for their texts at all.
      return many;
  }
}

std::string FunctionCaption(const char* name, const Brain& brain, std::initializer_list<const Value*> parameters) {
  std::string text = std::string(name) + "(";
  bool first = true;
  for (const Value* p : parameters) {
    if (!first) text += ", ";
    text += p->GetText(brain);
    first = false;
  }
  return text + ")";
}

ValueType ArithmeticReturnType(const Brain& brain, const ValueList& values) {
  ValueType type = ValueType::Float;
  for (const Value& v : values) {
    // Order does not matter: Vector3 overrides whatever came before, while Vector2 replaces only
    // Float. Float, Vector3, Vector2 gives Vector3, and other types leave the result as it is.
    const ValueType t = brain.GetValueType(v);
    if (t == ValueType::Vector3)
      type = ValueType::Vector3;
    else if (t == ValueType::Vector2 && type == ValueType::Float)
      type = ValueType::Vector2;
  }
  return type;
}

}  // namespace Flintmarch::AI
