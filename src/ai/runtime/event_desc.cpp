/*
 * Picks an argument by index; the fallback is static so that the returned reference outlives the
 * call.
 */
#include "ai/runtime/event_desc.h"

namespace Flintmarch::AI {

const AI::Value& EventDesc::GetValue(int index) const {
  static const AI::Value empty;
  switch (index) {
    case 0: return Value0;
    case 1: return Value1;
    case 2: return Value2;
    case 3: return Value3;
    default: return empty;
  }
}

}  // namespace Flintmarch::AI
