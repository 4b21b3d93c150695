/*
 * Counts, searches and indexes array values and collects the positions of scene objects. Three
 * helpers carry most of the work: CountValues serves the counting expressions, FindElement the
 * searches, and ForEachObjectPosition feeds a callback for both position expressions. Counting and
 * position gathering stop at an array's used length, while searching and indexing cover its whole
 * storage, so the two groups can see different elements of one array. GetPositions is the one that
 * keeps something in the State, a scratch array stored under its id.
 */
#include "ai/model/expressions/array_expressions.h"

#include <algorithm>

#include "ai/model/expressions/expression_support.h"
#include "ai/model/expressions/expression_text.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// The elements of an array value in use: its count, never past its storage.
std::size_t UsedLength(const AI::Value& array) {
  if (!array.Array) return 0;
  return static_cast<std::size_t>(
      std::clamp<long long>(array.Count(), 0, static_cast<long long>(array.Array->size())));
}

// Arrays are opened recursively and never count themselves. A Float next to an array of three
// elements, one of them Unknown, gives 1 + 2 = 3, and a list holding only empty arrays gives 0.
int CountValues(State& state, ValueList& values, std::size_t n) {
  int count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const AI::Value v = state.Dereference(values[i]);
    if (v.Type == ValueType::Array)
      count += v.Array ? CountValues(state, *v.Array, UsedLength(v)) : 0;
    else if (v.Type != ValueType::Unknown)
      ++count;
  }
  return count;
}

// Index of the first element of the array's whole storage that IsEqual `value`; −1 for none.
int FindElement(const AI::Value& value, const AI::Value& array) {
  // A value that is no array, or an array without storage, gives the same -1 as a failed search.
  if (array.Type != ValueType::Array || !array.Array) return -1;
  // Elements are compared as stored, since there is no State here to dereference them with; the
  // callers dereference only the value sought and the array itself.
  const ValueList& elements = *array.Array;
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (elements[i].IsEqual(value)) return static_cast<int>(i);
  return -1;
}

// Calls `use` with the position of every present scene object: direct
// values, elements of SceneObject arrays as they are, and elements of
// Unknown-typed arrays dereferenced, recursively.
template <class Use>
void ForEachObjectPosition(State& state, ValueList& values, std::size_t n, Use& use) {
  // The same callback object is passed down the recursion, so its captured totals cover all
  // levels. Nothing removes duplicates: an object listed twice is reported twice.
  for (std::size_t i = 0; i < n; ++i) {
    const AI::Value v = state.Dereference(values[i]);
    if (v.Type == ValueType::Array && v.Array) {
      // Arrays with a SubType other than SceneObject or Unknown add nothing.
      const std::size_t used = UsedLength(v);
      if (v.SubType == ValueType::SceneObject) {
        for (std::size_t e = 0; e < used; ++e)
          if (const Holdout::GameObject* o = SceneObjectOf((*v.Array)[e])) use(o->transform().position());
      } else if (v.SubType == ValueType::Unknown) {
        ForEachObjectPosition(state, *v.Array, used, use);
      }
    } else if (const Holdout::GameObject* o = SceneObjectOf(v)) {
      use(o->transform().position());
    }
  }
}

// T needs a member named Values.
template <class T>
void DescribeCounting(AttachmentBuilder<T>& c) {
  c.Class(FolderAttribute{"Array"});
  c.Param("Values", &T::Values, MinimumCountAttribute{1}, NoConstantAttribute{});
}

template <class T>
void DescribeSearch(AttachmentBuilder<T>& c) {
  c.Class(FolderAttribute{"Array"});
  c.Param("Value", &T::Value);
  c.Param("Array", &T::Array, ValueTypeAttribute{ValueType::Array});
}

}  // namespace

FLINTMARCH_REGISTER_ATTACHMENT(Count, DescribeCounting<Count>)
FLINTMARCH_REGISTER_ATTACHMENT(IsEmpty, [](auto& c) {
  // Unlike DescribeCounting, this sets no NoConstantAttribute, so the shared helper does not fit.
  c.Class(FolderAttribute{"Array"});
  c.Param("Values", &IsEmpty::Values, MinimumCountAttribute{1});
})
FLINTMARCH_REGISTER_ATTACHMENT(IsNotEmpty, [](auto& c) {
  c.Class(FolderAttribute{"Array"});
  c.Param("Values", &IsNotEmpty::Values, MinimumCountAttribute{1});
})

AI::Value Count::Evaluate(int, State& state) {
  return AI::Value(static_cast<float>(CountValues(state, Values, Values.size())));
}
AI::Value IsEmpty::Evaluate(int, State& state) { return AI::Value(CountValues(state, Values, Values.size()) == 0); }
AI::Value IsNotEmpty::Evaluate(int, State& state) {
  return AI::Value(CountValues(state, Values, Values.size()) > 0);
}

FLINTMARCH_REGISTER_ATTACHMENT(Contains, DescribeSearch<Contains>)
FLINTMARCH_REGISTER_ATTACHMENT(IndexOf, DescribeSearch<IndexOf>)

AI::Value Contains::Evaluate(int, State& state) {
  const AI::Value value = state.Dereference(Value);
  // The comparison must include 0, because a match in the first slot has index 0.
  return AI::Value(FindElement(value, state.Dereference(Array)) >= 0);
}
AI::Value IndexOf::Evaluate(int, State& state) {
  const AI::Value value = state.Dereference(Value);
  return AI::Value(static_cast<float>(FindElement(value, state.Dereference(Array))));
}
std::string Contains::GetText(const Brain& brain) const { return FunctionCaption("Contains", brain, {&Value}); }
std::string IndexOf::GetText(const Brain& brain) const { return FunctionCaption("IndexOf", brain, {&Value}); }

FLINTMARCH_REGISTER_ATTACHMENT(Index, [](auto& c) {
  c.Class(FolderAttribute{"Array"});
  c.Param("Value", &Index::Value, ValueTypeAttribute{ValueType::Float});
  c.Param("Array", &Index::Array, ValueTypeAttribute{ValueType::Array});
})

AI::Value Index::Evaluate(int, State& state) {
  const int i = FloatToInt(state.Dereference(Value).Float() + kSmallestFloat);
  const AI::Value array = state.Dereference(Array);
  // The limit is the storage size, not the count: with 4 slots and a count of 2, index 3 still
  // returns the last slot. The element found is dereferenced, unlike in FindElement.
  if (array.Array && i >= 0 && static_cast<std::size_t>(i) < array.Array->size())
    return state.Dereference((*array.Array)[static_cast<std::size_t>(i)]);
  AI::Value outside(0.0f);
  outside.Type = array.SubType;
  return outside;
}

std::string Index::GetText(const Brain& brain) const { return FunctionCaption("Index", brain, {&Value}); }

FLINTMARCH_REGISTER_ATTACHMENT(GetPositions, [](auto& c) {
  c.Class(FolderAttribute{"Position"});
  c.Param("Objects", &GetPositions::Objects, ValueTypeAttribute{ValueType::SceneObject, true},
          MinimumCountAttribute{1});
})

AI::Value GetPositions::Evaluate(int id, State& state) {
  ValueArray array = ScratchArray(state, id, 2);
  int count = 0;
  // count is passed to Add along with the array and is changed nowhere else in this method.
  auto append = [&](Vector3 p) { AI::Value::Add(array, count, AI::Value(p, ValueType::Vector3)); };
  ForEachObjectPosition(state, Objects, Objects.size(), append);
  // The array is stored back only after the walk, once every position has been appended.
  KeepScratchArray(state, id, array);
  return AI::Value(array, count, ValueType::Vector3);
}

FLINTMARCH_REGISTER_ATTACHMENT(AveragePosition, [](auto& c) {
  c.Class(FolderAttribute{"Array"});
  c.Param("Objects", &AveragePosition::Objects, ValueTypeAttribute{ValueType::SceneObject, true},
          MinimumCountAttribute{1});
})

AI::Value AveragePosition::Evaluate(int, State& state) {
  // Positions (2, 0, 0) and (4, 0, 6) add up to (6, 0, 6) with a count of 2, which gives (3, 0,
  // 3).
  Vector3 sum;
  float count = 0.0f;
  auto add = [&](Vector3 p) {
    sum += p;
    count += 1.0f;
  };
  ForEachObjectPosition(state, Objects, Objects.size(), add);
  return AI::Value(sum / count, ValueType::Vector3);
}

}  // namespace Flintmarch::AI
