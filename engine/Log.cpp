// The debug log's dispatch and its two stock sinks.
#include "engine/Log.h"

#include <atomic>
#include <cstdio>

namespace engine {
namespace {
StderrLogSink g_stderrSink;
std::atomic<LogSink*> g_sink{&g_stderrSink};
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARN";
    case LogLevel::Error: return "ERROR";
  }
  return "INFO";
}

void StderrLogSink::Write(LogLevel level, std::string_view message) {
  std::fprintf(stderr, "%s %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
}

void CapturingLogSink::Write(LogLevel level, std::string_view message) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(message)});
}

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

void Log::Write(LogLevel level, std::string_view message) { g_sink.load()->Write(level, message); }

LogSink* Log::SetSink(LogSink* sink) {
  LogSink* previous = g_sink.exchange(sink ? sink : &g_stderrSink);
  return previous == &g_stderrSink ? nullptr : previous;
}

LogSink* Log::Sink() { return g_sink.load(); }

}  // namespace engine
