#pragma once
// An agent's State over a small brain, in a level with ground, for
// evaluating expressions the way the runtime does.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "ai/model/base_expression.h"
#include "ai/model/brain.h"
#include "ai/runtime/state.h"
#include "ai/spatial/search_fixture.h"

namespace Flintmarch::AI::ExpressionTest {

using Holdout::Vector3;
using SearchTest::Level;

inline Value F(float f) { return Value(f); }
inline Value V2(float x, float y) { return Value(Holdout::Vector2(x, y)); }
inline Value V3(float x, float y, float z) { return Value(Vector3(x, y, z), ValueType::Vector3); }
inline Value FloatArray(std::initializer_list<float> elements) {
  auto storage = std::make_shared<ValueList>();
  for (float f : elements) storage->push_back(Value(f));
  return Value(storage, static_cast<int>(elements.size()), ValueType::Float);
}
inline Value UnknownArray(ValueList elements) {
  const int n = static_cast<int>(elements.size());
  return Value(std::make_shared<ValueList>(std::move(elements)), n, ValueType::Unknown);
}

// An expression class with a Values list, filled.
template <class T>
std::unique_ptr<BaseExpression> With(ValueList values) {
  auto e = std::make_unique<T>();
  e->Values = std::move(values);
  return e;
}

struct ExpressionFixture : testing::Test {
  Level level;
  Brain brain;
  State state{level.world};

  ExpressionFixture() { brain.AddLayer("Main"); }

  // Binds the state to the brain, with `body` (none allowed).
  void Bind(Actor* body) { state.Setup(&brain, body); }

  // Adds `expression` to the brain; a value that refers to it.
  Value Node(std::unique_ptr<BaseExpression> expression, ValueType type = ValueType::Unknown) {
    const int id = brain.AddExpression(0, 0, std::move(expression), {});
    return Value::Variable(type, id);
  }
  // Evaluates a stand-alone expression as node `id` of this agent.
  static Value Eval(BaseExpression& e, State& s, int id = 1) { return e.Evaluate(id, s); }
};

// The value's type and vector, for comparing results.
inline void ExpectValue(const Value& actual, ValueType type, Vector3 vector, float tolerance = 1e-4f) {
  EXPECT_EQ(actual.Type, type);
  EXPECT_NEAR(actual.Vector.x, vector.x, tolerance);
  if (type == ValueType::Vector2 || type == ValueType::Vector3) {
    EXPECT_NEAR(actual.Vector.y, vector.y, tolerance);
  }
  if (type == ValueType::Vector3) {
    EXPECT_NEAR(actual.Vector.z, vector.z, tolerance);
  }
}

}  // namespace Flintmarch::AI::ExpressionTest
