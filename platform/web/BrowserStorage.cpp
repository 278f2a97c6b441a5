// IndexedDB copies of the store's folder, through FS.syncfs (see BrowserStorage.h).
#include "platform/web/BrowserStorage.h"

#include <emscripten.h>
#include <emscripten/em_js.h>

#include <chrono>

namespace platform::web {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kInterval{1000};

bool dirty = false, urgent = false;
Clock::time_point lastStart = Clock::now() - kInterval;

// The page's pre-start loads the folder (tapfield_shell.js) and records a refusal here.
EM_JS(int, tapfield_storage_error, (char* out, int size), {
  var why = Module.tapfieldStorageError || "";
  if (!why) return 0;
  stringToUTF8(String(why), out, size);
  return 1;
});

// Starts a copy unless one is under way (that one then runs again when it ends).
EM_JS(void, tapfield_storage_sync, (), {
  Module.tapfieldSync();
});

EM_JS(void, tapfield_storage_last_error, (char* out, int size), {
  stringToUTF8(String(Module.tapfieldSyncError || "unknown error"), out, size);
});

bool failing = false, news = false, recoveredNews = false;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tapfield_storage_done(int failed) {
  if (failed && !failing) {
    failing = news = true;
    recoveredNews = false;
  } else if (!failed && failing) {
    failing = false;
    news = recoveredNews = true;
  }
}

bool StorageAvailable(std::string* why) {
  char buf[512];
  if (!tapfield_storage_error(buf, sizeof buf)) return true;
  if (why) *why = buf;
  return false;
}

void StorageWritten(bool now) {
  dirty = true;
  if (now) {
    urgent = true;
    PollStorage();
  }
}

void PollStorage() {
  if (!dirty) return;
  const Clock::time_point t = Clock::now();
  if (!urgent && t - lastStart < kInterval) return;
  dirty = urgent = false;
  lastStart = t;
  tapfield_storage_sync();
}

bool StorageHasNews() { return news; }

std::string TakeStorageFailure(bool* recovered) {
  if (recovered) *recovered = news && recoveredNews;
  if (!news || recoveredNews) {
    news = false;
    return {};
  }
  news = false;
  char buf[512];
  tapfield_storage_last_error(buf, sizeof buf);
  return buf;
}

}  // namespace platform::web
