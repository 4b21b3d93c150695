#pragma once
// Guards run on outside JSON text before it reaches the parser.
#include <cstddef>
#include <string_view>

namespace Holdout::Services {

// The deepest nesting of arrays and objects in `text` (brackets inside strings
// do not count). Stops counting, and returns maxDepth + 1, as soon as the
// text goes deeper than `maxDepth`, so it is cheap on hostile input.
int JsonNestingDepth(std::string_view text, int maxDepth);

}  // namespace Holdout::Services
