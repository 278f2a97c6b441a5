// The file layer the preference store opens its files through: the system's own SQLite VFS,
// plus a space limit that stands in for a small or full disk, so that what the store does when
// a write is refused can be shown on any machine.
#pragma once

#include <cstdint>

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
};

}  // namespace platform
