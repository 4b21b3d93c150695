/*
 * Checks that key lookups in the dictionary stay in step with its contents through sets, removals,
 * clearing, copies, moves and reading back from key and value lists.
 */
#include <gtest/gtest.h>

#include <string>

#include "ai/model/serializable_dictionary.h"

namespace Flintmarch::AI {
namespace {

using Dict = SerializableDictionary<int, std::string>;

TEST(SerializableDictionaryLookups, SmallAndLargeKeysAreFoundAfterEveryChange) {
  Dict d;
  // The keys mix negative, small and large values and include the neighbours 1023 and 1024.
  for (int key : {3, 0, 5000, -2, 1023, 1024}) d.Set(key, "v" + std::to_string(key));
  for (int key : {3, 0, 5000, -2, 1023, 1024}) {
    ASSERT_NE(d.Find(key), nullptr) << key;
    EXPECT_EQ(*d.Find(key), "v" + std::to_string(key));
  }
  EXPECT_EQ(d.Find(4), nullptr);
  EXPECT_EQ(d.Find(2000), nullptr);
  d[4] = "four";
  EXPECT_EQ(*d.Find(4), "four");
  EXPECT_TRUE(d.Remove(3));
  EXPECT_EQ(d.Find(3), nullptr);
  EXPECT_FALSE(d.ContainsKey(3));
  EXPECT_TRUE(d.Remove(5000));
  EXPECT_FALSE(d.ContainsKey(5000));
  d.Clear();
  EXPECT_EQ(d.Find(0), nullptr);
  d.Set(0, "again");
  EXPECT_EQ(*d.Find(0), "again");
}

TEST(SerializableDictionaryLookups, CopiesFindTheirOwnElementsAndMovesKeepThem) {
  Dict a;
  a.Set(1, "one");
  a.Set(2000, "big");
  Dict b = a;
  b.Set(1, "uno");
  EXPECT_EQ(*a.Find(1), "one");
  EXPECT_EQ(*b.Find(1), "uno");
  Dict c;
  c = b;
  // Removing from b after the assignment shows that c has elements of its own.
  b.Remove(1);
  EXPECT_EQ(*c.Find(1), "uno");
  Dict d = std::move(c);
  EXPECT_EQ(*d.Find(1), "uno");
  EXPECT_EQ(*d.Find(2000), "big");
  Dict e;
  e = std::move(d);
  EXPECT_EQ(*e.Find(1), "uno");
}

TEST(SerializableDictionaryLookups, ReadBackListsAreIndexed) {
  Dict d;
  d.keys = {7, 9, 7};
  d.values = {"a", "b", "c"};
  // Key 7 appears twice: the later value "c" replaces "a", leaving two entries from three pairs.
  d.OnAfterDeserialize();
  EXPECT_EQ(*d.Find(7), "c");
  EXPECT_EQ(*d.Find(9), "b");
  EXPECT_EQ(d.Count(), 2u);
}

}  // namespace
}  // namespace Flintmarch::AI
