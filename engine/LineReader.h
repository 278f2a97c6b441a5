// Text read one line at a time with a bound on a line's length, so that input that never ends a
// line (a device node such as /dev/zero, a damaged file) cannot take all memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

namespace engine {

enum class LineRead { Line, TooLong, End };

// Reads the next line of `in` into `line`, without its '\n' (a '\r' before it stays): Line; End
// when nothing is left. TooLong once `maxBytes` bytes have come without a '\n'; `line` then holds
// those bytes and the rest of the line stays unread. Every byte taken from `in` is added to
// `consumed` when given, so a caller can bound a whole file too. A read that fails (an I/O
// error) ends the text: End, with the stream's badbit set.
LineRead ReadLine(std::istream& in, std::string& line, size_t maxBytes, uint64_t* consumed = nullptr);

}  // namespace engine
