// The per-layer record: node and extension states with their active lists,
// and the two event queues.
#include <gtest/gtest.h>

#include "ai/runtime/layer_state.h"

namespace Flintmarch::AI {
namespace {

EventDesc Event(AIEvent type) {
  EventDesc d;
  d.Type = type;
  return d;
}

TEST(LayerStateRecords, MissingStatesReadAllZeroAndActiveListsFollowTheMaps) {
  LayerState layer;
  const NodeState none = layer.GetActionState(7);
  EXPECT_FLOAT_EQ(none.Duration, 0.0f);
  EXPECT_FALSE(none.IsHolding);
  EXPECT_FALSE(none.Values.HasStarted);
  EXPECT_EQ(layer.GetExtensionState(7).Count, 0);
  layer.RemoveActionState(7);  // nothing to remove

  NodeState s;
  s.Duration = 1.5f;
  // Id 7 goes in before id 3, so the list checked below reads {7, 3}: the order of first
  // insertion, not of the ids.
  layer.SetState(7, s);
  layer.SetState(3, NodeState{});
  // The new duration tells a replacement from an ignored write. Had the second write removed and
  // appended the id, the list would read {3, 7}.
  s.Duration = 2.5f;
  layer.SetState(7, s);  // replaces, keeps its place
  EXPECT_EQ(layer.ActiveActions, (std::vector<int>{7, 3}));
  EXPECT_FLOAT_EQ(layer.GetActionState(7).Duration, 2.5f);
  layer.RemoveActionState(7);
  EXPECT_EQ(layer.ActiveActions, std::vector<int>{3});
  EXPECT_FALSE(layer.ActionStates.ContainsKey(7));

  ExtensionState e;
  e.Count = 4;
  layer.SetState(9, e);
  EXPECT_EQ(layer.ActiveExtensions, std::vector<int>{9});
  EXPECT_EQ(layer.GetExtensionState(9).Count, 4);
  layer.RemoveExtensionState(9);
  EXPECT_TRUE(layer.ActiveExtensions.empty());
}

TEST(LayerStateRecords, EventsFedDuringAPassBecomeCurrentAtItsEnd) {
  LayerState layer;
  layer.Add(Event(AIEvent::GetHit));  // idle: consumable in the next pass
  layer.BeginUpdate();
  layer.Add(Event(AIEvent::Search));  // during the pass: waits
  ASSERT_EQ(layer.CurrentEvents.size(), 1u);
  EXPECT_EQ(layer.CurrentEvents[0].Type, AIEvent::GetHit);
  // Ending the pass throws away what is left in CurrentEvents and moves FutureEvents into its
  // place, so one event goes and one arrives, and the size stays 1.
  layer.EndUpdate();
  ASSERT_EQ(layer.CurrentEvents.size(), 1u) << "the unconsumed GetHit is dropped";
  EXPECT_EQ(layer.CurrentEvents[0].Type, AIEvent::Search);
  EXPECT_TRUE(layer.FutureEvents.empty());
  EXPECT_FALSE(layer.IsUpdating());
}

TEST(LayerStateRecords, ReInitReturnsToTheEntryAndKeepsTheRest) {
  LayerState layer;
  layer.CurrentNode = 5;
  // CurrentNode and IsEntry start away from the values checked below, so the test fails if ReInit
  // leaves either alone.
  layer.IsEntry = false;
  layer.HasFreezeValue = true;
  layer.SetState(5, NodeState{});
  // Added outside a pass, this event goes straight into CurrentEvents. ReInit must leave it there,
  // still waiting to be consumed.
  layer.Add(Event(AIEvent::Dead));
  layer.ReInit();
  EXPECT_EQ(layer.CurrentNode, 0);
  EXPECT_TRUE(layer.IsEntry);
  EXPECT_TRUE(layer.HasFreezeValue);
  EXPECT_TRUE(layer.ActionStates.ContainsKey(5));
  EXPECT_EQ(layer.CurrentEvents.size(), 1u);
}

}  // namespace
}  // namespace Flintmarch::AI
