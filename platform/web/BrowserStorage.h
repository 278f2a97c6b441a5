// The browser's persistent file system under the preference store: /data is an IndexedDB-backed
// folder (emscripten's IDBFS) that the page loads before the game starts, and this module copies
// what changed back to IndexedDB, within about a second of a write and at once when asked (the
// page hidden or closed). Main thread only: the copy is the browser's own asynchronous work, and
// a failure is kept for the store to report on its frame.
#pragma once

#include <string>

namespace platform::web {

// The folder the store lives in.
inline constexpr const char* kDataDir = "/data";

// Whether the page could load the folder from IndexedDB; when not, why (private browsing, a full
// quota, storage turned off). Without it the game plays on a store that keeps nothing.
bool StorageAvailable(std::string* why);

// A write landed in the folder: copies it within about a second, or at once with `now`. Cheap and
// allocation-free when a copy is already due.
void StorageWritten(bool now);
// Once a frame: starts the copy that is due.
void PollStorage();
// Whether a copy failed, or worked again after failing, since the last TakeStorageFailure.
bool StorageHasNews();
// A copy that failed since the last call, as a line to report (empty when none); and whether
// copies work again after one failed.
std::string TakeStorageFailure(bool* recovered);

}  // namespace platform::web
