// The browser build's WalSyncer (platform/WalSyncer.h), with no worker thread: making the log
// durable there means copying the store's folder to IndexedDB (BrowserStorage), which the browser
// does asynchronously on the main thread, within the same interval after a write.
#include "platform/WalSyncer.h"

#include <filesystem>
#include <utility>

#include "platform/web/BrowserStorage.h"

namespace platform {

WalSyncer::WalSyncer(std::string walPath, std::chrono::milliseconds interval)
    : walPath_(std::move(walPath)),
      directory_(std::filesystem::path(walPath_).parent_path().string()),
      interval_(interval) {}

WalSyncer::~WalSyncer() { Finish(); }

void WalSyncer::Finish() {
  if (stop_) return;
  stop_ = true;
  if (dirty_) web::StorageWritten(true);
  dirty_ = false;
}

void WalSyncer::Wake(bool urgent) {
  if (stop_) return;
  if (!urgent) {
    dirty_ = true;
  } else if (!dirty_) {
    return;  // every write so far is in a copy that has begun
  }
  // The copy about to be scheduled covers every write so far.
  signalled_.store(false, std::memory_order_release);
  web::StorageWritten(urgent);
  if (urgent) dirty_ = false;
  if (web::StorageHasNews()) news_.store(true, std::memory_order_release);
}

WalSyncer::News WalSyncer::TakeNews() {
  bool recovered = false;
  News news;
  news.failure = web::TakeStorageFailure(&recovered);
  if (!news.failure.empty()) news.failure = "saving to the browser's storage failed (" + news.failure + ")";
  news.recovered = recovered;
  news_.store(false, std::memory_order_release);
  return news;
}

void WalSyncer::Run() {}

}  // namespace platform
