// The worker that syncs the store's write-ahead log: when it wakes, how often it syncs, and what
// it keeps of a failure for the owner to report.
#include "platform/WalSyncer.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/StoreVfs.h"

namespace platform {

WalSyncer::WalSyncer(std::string walPath, std::chrono::milliseconds interval)
    : walPath_(std::move(walPath)),
      directory_(std::filesystem::path(walPath_).parent_path().string()),
      interval_(interval),
      worker_([this] { Run(); }) {}

WalSyncer::~WalSyncer() { Finish(); }

void WalSyncer::Finish() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void WalSyncer::Wake(bool urgent) {
  {
    std::lock_guard lock(mutex_);
    if (!urgent) {
      dirty_ = true;
    } else if (dirty_) {
      urgent_ = true;
    } else {
      // Every write so far is covered by a sync that has begun already.
      return;
    }
  }
  wake_.notify_one();
}

WalSyncer::News WalSyncer::TakeNews() {
  std::lock_guard lock(mutex_);
  News news = std::move(pending_);
  pending_ = News{};
  news_.store(false, std::memory_order_release);
  return news;
}

void WalSyncer::Run() {
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastStart = Clock::now() - interval_;
  // The directory entry of a log file new to us is synced once too: SQLite itself does that only
  // at its first sync of the file, which with this store comes at the first checkpoint.
  struct stat synced {};
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return dirty_ || stop_; });
    if (!dirty_) break;  // stopping with nothing left to sync
    if (!urgent_ && !stop_) wake_.wait_until(lock, lastStart + interval_, [&] { return urgent_ || stop_; });
    dirty_ = urgent_ = false;
    // From here on a write wakes us again; every write before this is covered by the sync below,
    // which begins after it.
    signalled_.store(false, std::memory_order_release);
    lock.unlock();

    lastStart = Clock::now();
    struct stat now {};
    bool newFile = ::stat(walPath_.c_str(), &now) == 0 && (now.st_ino != synced.st_ino || now.st_dev != synced.st_dev);
    int err = StoreVfs::SyncFile(walPath_.c_str(), newFile ? (directory_.empty() ? "." : directory_.c_str()) : nullptr);
    if (err == 0 && newFile) synced = now;

    lock.lock();
    if (err != 0 && !failing_) {
      failing_ = true;
      pending_.failure =
          "syncing its write-ahead log to the disk failed (" + std::generic_category().message(err) + ")";
      pending_.recovered = false;
      news_.store(true, std::memory_order_release);
    } else if (err == 0 && failing_) {
      failing_ = false;
      pending_.recovered = true;
      news_.store(true, std::memory_order_release);
    }
  }
}

}  // namespace platform
