#pragma once
// Caption and type helpers shared by the expression classes.
#include <initializer_list>
#include <string>

#include "ai/model/value.h"

namespace Flintmarch::AI {

class Brain;

// The caption of an expression over a list: `none` for no values, the one
// value's text alone, two texts joined by `separator`, else `many`.
std::string ListCaption(const Brain& brain, const ValueList& values, const char* none, const char* separator,
                        const char* many);

// "Name(" + the parameters' texts joined by ", " + ")".
std::string FunctionCaption(const char* name, const Brain& brain, std::initializer_list<const Value*> parameters);

// The static type of an arithmetic expression over `values`: Float, raised to
// Vector2 by a Vector2 element and to Vector3 by a Vector3 element.
ValueType ArithmeticReturnType(const Brain& brain, const ValueList& values);

}  // namespace Flintmarch::AI
