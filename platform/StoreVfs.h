// The file layer the preference store opens its files through: the system's own SQLite VFS,
// plus a space limit that stands in for a small or full disk, and a power cut that puts every
// file back as of its last sync, so that what the store does when a write is refused or the
// machine loses power can be shown on any machine.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class StoreVfs {
 public:
  // The name to pass to sqlite3_open_v2; registers the layer on first use (thread-safe).
  static const char* Name();

  // Limits the bytes that all files open through this layer may take together, as a volume of
  // that size would: a write that would pass it fails with SQLITE_FULL, the code SQLite gives
  // for a full disk. 0 (the default) removes the limit. Files count while they are open,
  // including unlinked ones, as on a real disk.
  static void SetSpaceLimit(int64_t bytes);
  // Bytes that the open files take now.
  static int64_t SpaceUsed();

  // Makes what the file at `path` holds durable (fdatasync through a descriptor of its own), and
  // when `directory` is given (the file's own) its entries too (fsync of the directory). Safe from
  // any thread, and allocates nothing; it never touches SQLite's own file objects. Returns 0, or
  // the errno of the step that failed; a file (or directory) that does not exist (yet, or any
  // more) is nothing to sync and returns 0.
  static int SyncFile(const char* path, const char* directory);

  // Power cuts, for tests. While recording, the layer keeps each file opened through it as of its
  // last sync (SQLite's or SyncFile's); a file's first image is what it held when first opened
  // (nothing, when the open created it). CutPower then stands in for the machine losing power:
  // each recorded file is written back as of its last sync (one never synced is removed), and the
  // files open at that moment change nothing on the disk any more (their writes, truncations and
  // syncs fail; until RestorePower deletions fail too and SyncFile does nothing), as a process
  // that died would leave them. Recording ends with the cut; a store opened after RestorePower sees what a real power
  // cut would have left.
  static void RecordSyncs(bool on);
  static void CutPower();
  static void RestorePower();

  // For tests: SyncFile fails with `err` without syncing (0, the default, syncs again).
  static void SetSyncFailure(int err);
};

}  // namespace platform
