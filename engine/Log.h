// The debug log: information, warning and error lines to one replaceable sink.
// Like the debug log of common engines it is reachable from anywhere; what it writes to is set
// by the application (a file or stderr with game time stamps) or by a test (a capturing sink).
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);  // "INFO", "WARN", "ERROR"

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Called with the message exactly as the caller wrote it, on any thread.
  virtual void Write(LogLevel level, std::string_view message) = 0;
};

// Writes "<LEVEL> <message>" lines to stderr; the sink in force when nobody set one.
class StderrLogSink : public LogSink {
 public:
  void Write(LogLevel level, std::string_view message) override;
};

// Keeps every line in memory, for tests.
class CapturingLogSink : public LogSink {
 public:
  struct Line {
    LogLevel level;
    std::string message;
  };
  void Write(LogLevel level, std::string_view message) override;
  std::vector<Line> Lines() const;
  // Number of lines whose message equals `message` (and level, when given).
  int Count(std::string_view message) const;
  int Count(LogLevel level, std::string_view message) const;
  // Number of lines whose message contains `part`.
  int CountContaining(std::string_view part) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool IsValidUtf8(std::string_view text);
// `text` with every ill-formed part replaced by U+FFFD, one per maximal ill-formed subpart (the
// Unicode recommendation, which is also what browsers do). Valid text comes back unchanged.
std::string ValidUtf8(std::string_view text);
// `text` as one printable line, for echoing outside text (a script line, a file name, a stored
// key) in an error or log line: ill-formed UTF-8 as in ValidUtf8, control characters (C0, DEL
// and C1) escaped as \n, \r, \t, \x1b or \u009b, so that nothing read from outside can move
// the cursor, retitle the terminal or split the line.
std::string Printable(std::string_view text);
// `text` made Printable, in double quotes, for an error line; beyond 64 bytes it is cut (at a
// character boundary) and its length given, so that a megabyte string from a damaged file stays
// one short line.
std::string Quoted(std::string_view text);
// `text` made Printable, in double quotes and never cut: for a file name or a path, which is
// bounded and of use only whole.
std::string QuotedPath(std::string_view text);

// Every line reaches the sink as valid UTF-8: a message quoting bytes from outside (a stored
// key, a file name) has its invalid bytes replaced first.
class Log {
 public:
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Write(LogLevel level, std::string_view message);

  // The sink is not owned; nullptr restores the stderr sink. Returns the previous sink.
  static LogSink* SetSink(LogSink* sink);
  static LogSink* Sink();
};

// Installs a sink for the lifetime of the scope and restores the previous one after.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(LogSink* sink) : previous_(Log::SetSink(sink)) {}
  ~ScopedLogSink() { Log::SetSink(previous_); }
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  LogSink* previous_;
};

}  // namespace engine
