// Bounded line reading.
#include "engine/LineReader.h"

namespace engine {

// Takes bytes straight from the stream buffer until a newline, the end of input or the bound stops
// it, then reports how many it took.
LineRead ReadLine(std::istream& in, std::string& line, size_t maxBytes, uint64_t* consumed) {
  line.clear();
  std::istream::sentry ok(in, true);
  if (!ok) return LineRead::End;
  std::streambuf* buf = in.rdbuf();
  uint64_t taken = 0;
  LineRead result = LineRead::Line;
  for (;;) {
    // A full line may still end here: with maxBytes 3, "abc\n" is a Line, while "abcd" gives
    // TooLong and leaves the d unread.
    if (line.size() == maxBytes) {
      int next = buf->sgetc();
      if (next != '\n' && next != std::char_traits<char>::eof()) {
        result = LineRead::TooLong;
        break;
      }
    }
    int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      // Text cut off by the end of input without a newline still counts as a Line.
      if (taken == 0) result = LineRead::End;
      break;
    }
    ++taken;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (consumed) *consumed += taken;
  return result;
}

}  // namespace engine
