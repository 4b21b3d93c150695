/*
 * Supplies the default width adjustment, which leaves all widths unchanged.
 */
#include "ai/model/editable.h"

namespace Flintmarch::AI {

void Editable::AdjustPropertyWidth(const Brain&) {}

}  // namespace Flintmarch::AI
