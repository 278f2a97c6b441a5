// Makes the preference store's write-ahead log durable from a worker thread, so that a set never
// waits for the disk and yet a power cut loses at most about one interval of sets.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// The worker syncs the log file (by path, through StoreVfs::SyncFile) after a write: at once when
// the previous sync began at least `interval` ago, else when it has; at once when asked. So a set
// that returned `interval` plus one sync's duration before a power cut survives it. The worker
// never touches SQLite; failures are kept for the owner to report on its own thread.
class WalSyncer {
 public:
  // Starts the worker. `walPath` is the log's file; it may come and go (a checkpoint that empties
  // it, a store rebuilt at the same path): each sync syncs whatever is at the path then.
  WalSyncer(std::string walPath, std::chrono::milliseconds interval);
  // Finish, if not done yet.
  ~WalSyncer();
  WalSyncer(const WalSyncer&) = delete;
  WalSyncer& operator=(const WalSyncer&) = delete;

  // After each write that must reach the disk; owner's thread. No allocation, no lock in steady
  // state: one atomic exchange, and a wake of the worker once per sync.
  void Written() {
    if (!signalled_.exchange(true, std::memory_order_acq_rel)) Wake(false);
  }
  // Asks for a sync now, not after the interval (the application going to the background, say);
  // returns at once.
  void SyncSoon() { Wake(true); }
  // Syncs what was written and not yet synced, then stops the worker; waits for both. Later
  // writes are no longer synced. Owner's thread.
  void Finish();
  // The news of the syncs since the last call, as log lines for the owner to write: a failure
  // (once, until a sync works again) or a recovery. Cheap to call when there is none.
  bool HasNews() const { return news_.load(std::memory_order_acquire); }
  struct News {
    std::string failure;  // what failed, with the errno's text; empty when nothing did
    bool recovered = false;
  };
  News TakeNews();

 private:
  void Wake(bool urgent);
  void Run();

  const std::string walPath_;
  const std::string directory_;  // the log's, made once: the worker allocates nothing in steady state
  const std::chrono::milliseconds interval_;
  std::atomic<bool> signalled_{false};  // a write is waiting for a sync the worker has not begun
  std::atomic<bool> news_{false};

  std::mutex mutex_;
  std::condition_variable wake_;
  bool dirty_ = false, urgent_ = false, stop_ = false;
  News pending_;
  bool failing_ = false;

  std::thread worker_;  // last: starts once everything above is built
};

}  // namespace platform
