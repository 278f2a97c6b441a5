// The debug log's dispatch and its two stock sinks.
#include "engine/Log.h"

#include <atomic>
#include <cstdio>

namespace engine {
namespace {
// Every line passes through Log::Write, which checks the message as UTF-8, repairs it if needed
// and hands it to the sink currently in g_sink. Validation, repair and escaping all walk the text
// with Utf8Step, whose sign tells a good character from a bad part and whose size is how far to
// move on. It never returns 0, so those loops always end. The capturing sink guards its lines with
// a mutex, while the current sink is an atomic pointer.
StderrLogSink g_stderrSink;
// A Write that loaded the old pointer keeps using that sink after a swap, so a replaced sink must
// outlive such calls.
std::atomic<LogSink*> g_sink{&g_stderrSink};

// Bytes of the well-formed character at `p` (`n` bytes left), or minus the length of the
// maximal ill-formed subpart that starts there.
int Utf8Step(const unsigned char* p, size_t n) {
  // Needs n of at least 1; the callers' loop conditions ensure it.
  unsigned char b = p[0];
  if (b < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte; later bytes are 80..BF
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;  // overlong
    if (b == 0xED) hi = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;  // overlong
    if (b == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    // Continuation bytes with no lead, C0 and C1 (overlong only) and F5 to FF each count as one
    // bad byte.
    return -1;
  }
  for (size_t k = 1; k < len; ++k) {
    if (k >= n) return -static_cast<int>(k);
    unsigned char c = p[k];
    // E2 82 41 fails at k = 2 and gives -2, so the next step starts at 41 and that letter is kept.
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return -static_cast<int>(k);
  }
  return static_cast<int>(len);
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0, n = text.size(); i < n;) {
    int step = Utf8Step(p + i, n - i);
    if (step < 0) return false;
    i += static_cast<size_t>(step);
  }
  return true;
}

std::string Quoted(std::string_view text) {
  constexpr size_t kMax = 64;
  // The limit counts bytes before escaping: 64 bytes of 0x01 print as 256 characters.
  if (text.size() <= kMax) return "\"" + Printable(text) + "\"";
  // text[cut] is the first byte dropped. With a four-byte character starting at 62, cut goes from
  // 64 back to 62, leaving it out whole.
  size_t cut = kMax;
  while (cut > kMax - 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + Printable(text.substr(0, cut)) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

std::string QuotedPath(std::string_view text) { return "\"" + Printable(text) + "\""; }

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto* p = reinterpret_cast<const unsigned char*>(text.data());
  char escape[8];
  for (size_t i = 0, n = text.size(); i < n;) {
    int step = Utf8Step(p + i, n - i);
    if (step < 0) {
      out += "\xEF\xBF\xBD";
      i += static_cast<size_t>(-step);
      continue;
    }
    const unsigned char b = p[i];
    if (step == 1 && (b < 0x20 || b == 0x7F)) {
      if (b == '\n') out += "\\n";
      else if (b == '\r') out += "\\r";
      else if (b == '\t') out += "\\t";
      else out.append(escape, static_cast<size_t>(std::snprintf(escape, sizeof escape, "\\x%02x", b)));
    } else if (step == 2 && b == 0xC2 && p[i + 1] < 0xA0) {
      // U+0080..U+009F: C1 controls, which some terminals obey as ESC sequences.
      out.append(escape, static_cast<size_t>(std::snprintf(escape, sizeof escape, "\\u%04x", p[i + 1])));
    } else {
      out.append(text.data() + i, static_cast<size_t>(step));
    }
    i += static_cast<size_t>(step);
  }
  return out;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0, n = text.size(); i < n;) {
    int step = Utf8Step(p + i, n - i);
    if (step > 0) {
      out.append(text.data() + i, static_cast<size_t>(step));
      i += static_cast<size_t>(step);
    } else {
      out += "\xEF\xBF\xBD";
      i += static_cast<size_t>(-step);
    }
  }
  return out;
}

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARN";
    case LogLevel::Error: return "ERROR";
  }
  return "INFO";
}

void StderrLogSink::Write(LogLevel level, std::string_view message) {
  // The precision is needed because a string_view need not end in a null.
  std::fprintf(stderr, "%s %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
}

void CapturingLogSink::Write(LogLevel level, std::string_view message) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(message)});
}

// Returns a copy, so the caller can walk it while other threads log.
std::vector<CapturingLogSink::Line> CapturingLogSink::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

int CapturingLogSink::Count(std::string_view message) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& l : lines_) n += l.message == message;
  return n;
}

int CapturingLogSink::Count(LogLevel level, std::string_view message) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& l : lines_) n += l.level == level && l.message == message;
  return n;
}

int CapturingLogSink::CountContaining(std::string_view part) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& l : lines_) n += l.message.find(part) != std::string::npos;
  return n;
}

void CapturingLogSink::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void Log::Write(LogLevel level, std::string_view message) {
  // The check alone costs no allocation, so well-formed lines (nearly all) pass as they are.
  if (IsValidUtf8(message)) {
    g_sink.load()->Write(level, message);
  } else {
    g_sink.load()->Write(level, ValidUtf8(message));
  }
}

LogSink* Log::SetSink(LogSink* sink) {
  LogSink* previous = g_sink.exchange(sink ? sink : &g_stderrSink);
  // The default sink is reported as null, which SetSink accepts to restore it; ScopedLogSink
  // relies on this. Sink() returns its real address instead.
  return previous == &g_stderrSink ? nullptr : previous;
}

LogSink* Log::Sink() { return g_sink.load(); }

}  // namespace engine
