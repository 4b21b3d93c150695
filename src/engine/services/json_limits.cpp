/*
 * Scans the text once with a bracket depth and an in-string state, without checking that brackets
 * pair up.
 */
#include "engine/services/json_limits.h"

namespace Holdout::Services {

int JsonNestingDepth(std::string_view text, int maxDepth) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        if (deepest > maxDepth) return maxDepth + 1;
        break;
      case ']':
      case '}':
        // A stray closing bracket cannot take the depth below zero.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

}  // namespace Holdout::Services
