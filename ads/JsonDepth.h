// How deep a JSON text nests, counted before parsing: a document nested thousands deep would
// overflow the stack of everything that walks it recursively (printing a value in an error line).
#pragma once

#include <cstddef>
#include <algorithm>
#include <string_view>

namespace ads {

// The deepest nesting of arrays and objects in `text` (strings are skipped, escapes honoured).
inline size_t JsonNesting(std::string_view text) {
  size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if ((c == ']' || c == '}') && depth > 0) --depth;
  }
  return deepest;
}

// Documents of keys and values (settings, remote configuration) need very little nesting.
inline constexpr size_t kMaxJsonNesting = 32;

}  // namespace ads
