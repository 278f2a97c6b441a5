// Bounded line reading.
#include "engine/LineReader.h"

namespace engine {

namespace {

LineRead Read(std::streambuf* buf, std::istream& in, std::string& line, size_t maxBytes, uint64_t& taken) {
  LineRead result = LineRead::Line;
  for (;;) {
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
      if (taken == 0) result = LineRead::End;
      break;
    }
    ++taken;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  return result;
}

}  // namespace

LineRead ReadLine(std::istream& in, std::string& line, size_t maxBytes, uint64_t* consumed) {
  line.clear();
  std::istream::sentry ok(in, true);
  if (!ok) return LineRead::End;
  std::streambuf* buf = in.rdbuf();
  uint64_t taken = 0;
  LineRead result = LineRead::Line;
  // A file stream throws when the read itself fails (EIO, EISDIR) whatever its exception mask;
  // that is the stream's bad state here, for the caller to report, and the part line is dropped.
  try {
    result = Read(buf, in, line, maxBytes, taken);
  } catch (const std::ios_base::failure&) {
    in.setstate(std::ios::badbit);
    result = LineRead::End;
  }
  if (consumed) *consumed += taken;
  return result;
}

}  // namespace engine
