// A pass-through SQLite VFS over the default one. Every call goes straight to the system's VFS;
// writes additionally consult the space limit when one is set, and syncs feed the power-cut
// record while a test keeps one.
#include "platform/StoreVfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

namespace platform {
namespace {

// One open file: our header, then the wrapped VFS's own file object in the same allocation.
struct ShimFile {  // a multiple of 8 bytes, so the wrapped file after it stays aligned
  // SQLite handles this object only as a sqlite3_file*, and the casts below turn that pointer back
  // into a ShimFile, so this member has to stay first.
  sqlite3_file base;
  sqlite3_file* real;
  ShimFile* prev;
  ShimFile* next;
  const char* name;  // SQLite keeps it valid until xClose; null for its temporary files
  int64_t epoch;     // the power-cut epoch the file was opened in
};
static_assert(sizeof(ShimFile) % 8 == 0);

// Register fills both of these once; every forwarding function relies on g_real being set before
// SQLite can call it.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
// Zero means no limit, and Write then skips the size count entirely.
std::atomic<int64_t> g_limit{0};
std::mutex g_filesMutex;
ShimFile* g_files = nullptr;  // every open file, for the space count

// The power-cut record: each recorded path's content as of its last sync (nullopt: never synced,
// so a cut removes it). A file opened before the latest cut belongs to a dead process.
std::atomic<bool> g_recording{false};
// Needed beside the epoch because Delete and SyncFile get only a path, with no open file whose
// epoch could be compared.
std::atomic<bool> g_powerOut{false};
std::atomic<int64_t> g_epoch{0};
// An errno value that SyncFile returns instead of syncing, or zero for none; syncs that SQLite
// itself makes through Sync ignore it.
std::atomic<int> g_syncFailure{0};
std::mutex g_imagesMutex;
std::map<std::string, std::optional<std::string>> g_images;

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }
const sqlite3_io_methods* M(sqlite3_file* f) { return Real(f)->pMethods; }
// A file opened in epoch 0 is dead once a cut raises the epoch to 1, and stays so after
// RestorePower, since its own epoch never changes.
bool Dead(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->epoch != g_epoch.load(); }

// A file that cannot be opened gives nullopt while an empty one gives an empty string; CutPower
// removes the first and recreates the second.
std::optional<std::string> ReadWhole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Read before the sync, stored after it succeeds: what the file held when the sync began is
// durable once it returns, while writes made during it may not be.
class Capture {
 public:
  explicit Capture(const char* path) {
    if (!path || !g_recording.load()) return;
    {
      // Held only for the lookup, so reading a large file does not block other users of the
      // record. A path not in the record leaves path_ empty, which turns Synced into a no-op.
      std::lock_guard lock(g_imagesMutex);
      if (!g_images.count(path)) return;
    }
    path_ = path;
    image_ = ReadWhole(path);
  }
  void Synced() {
    if (path_.empty()) return;
    std::lock_guard lock(g_imagesMutex);
    // Looked up again because the record may have been cleared or taken by CutPower while the sync
    // ran; the image is then dropped.
    if (auto it = g_images.find(path_); it != g_images.end() && g_recording.load()) it->second = std::move(image_);
  }

 private:
  std::string path_;
  std::optional<std::string> image_;
};

// The caller must hold g_filesMutex, which keeps the list and the files on it alive during the
// walk.
int64_t UsedLocked() {
  int64_t used = 0;
  for (ShimFile* f = g_files; f; f = f->next) {
    sqlite3_int64 size = 0;
    if (f->real->pMethods && f->real->pMethods->xFileSize(f->real, &size) == SQLITE_OK) used += size;
  }
  return used;
}

int Close(sqlite3_file* f) {
  auto* shim = reinterpret_cast<ShimFile*>(f);
  {
    // Unlinked before the wrapped close, so that UsedLocked cannot ask a closed file for its size.
    std::lock_guard lock(g_filesMutex);
    if (shim->prev) shim->prev->next = shim->next;
    if (shim->next) shim->next->prev = shim->prev;
    if (g_files == shim) g_files = shim->next;
  }
  return M(f)->xClose(Real(f));
}
int Read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
  return M(f)->xRead(Real(f), buf, amount, offset);
}
int Write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
  if (Dead(f)) return SQLITE_IOERR_WRITE;
  if (int64_t limit = g_limit.load(std::memory_order_relaxed); limit > 0) {
    std::lock_guard lock(g_filesMutex);
    sqlite3_int64 size = 0;
    // Only growth counts, so overwriting existing bytes passes even at the limit. With a limit of
    // 10000, 8192 bytes in use and a 4096-byte file, writing 4096 bytes at offset 4096 grows it by
    // 4096; 12288 exceeds 10000 and SQLite gets SQLITE_FULL.
    if (M(f)->xFileSize(Real(f), &size) == SQLITE_OK && offset + amount > size &&
        UsedLocked() + (offset + amount - size) > limit) {
      return SQLITE_FULL;
    }
  }
  return M(f)->xWrite(Real(f), buf, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (Dead(f)) return SQLITE_IOERR_TRUNCATE;
  return M(f)->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  if (Dead(f)) return SQLITE_IOERR_FSYNC;
  Capture capture(reinterpret_cast<ShimFile*>(f)->name);
  int rc = M(f)->xSync(Real(f), flags);
  if (rc == SQLITE_OK) capture.Synced();
  return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return M(f)->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return M(f)->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return M(f)->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return M(f)->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return M(f)->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return M(f)->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return M(f)->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  // kMethods claims version 3 whatever the wrapped file supports, so the version has to be checked
  // here before calling a method that an older table lacks.
  return M(f)->iVersion >= 2 ? M(f)->xShmMap(Real(f), region, size, extend, out) : SQLITE_IOERR_SHMMAP;
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return M(f)->iVersion >= 2 ? M(f)->xShmLock(Real(f), offset, n, flags) : SQLITE_IOERR_SHMLOCK;
}
void ShmBarrier(sqlite3_file* f) {
  if (M(f)->iVersion >= 2) M(f)->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return M(f)->iVersion >= 2 ? M(f)->xShmUnmap(Real(f), deleteFlag) : SQLITE_OK;
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  // A null pointer with SQLITE_OK tells SQLite that no mapping is available, and it reads through
  // xRead instead.
  if (M(f)->iVersion >= 3) return M(f)->xFetch(Real(f), offset, amount, out);
  *out = nullptr;
  return SQLITE_OK;
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
  return M(f)->iVersion >= 3 ? M(f)->xUnfetch(Real(f), offset, p) : SQLITE_OK;
}

// Filled by position, so the order must match the declaration of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {3,         Close,        Read,      Write,    Truncate,          Sync,
                                     FileSize,  Lock,         Unlock,    CheckReservedLock, FileControl,
                                     SectorSize, DeviceCharacteristics, ShmMap,  ShmLock,  ShmBarrier,
                                     ShmUnmap,  Fetch,        Unfetch};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* shim = reinterpret_cast<ShimFile*>(f);
  shim->base.pMethods = nullptr;
  // The wrapped object starts right after the header, in the extra room that Register requests
  // through szOsFile.
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  shim->prev = shim->next = nullptr;
  shim->name = name;
  shim->epoch = g_epoch.load();
  if (name && g_recording.load() && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) {
    std::lock_guard lock(g_imagesMutex);
    // Taken before xOpen, so a file that this open creates is recorded as never synced. A path
    // already recorded keeps its image, because reopening must not make unsynced content count as
    // durable.
    if (!g_images.count(name)) g_images.emplace(name, ReadWhole(name));
  }
  int rc = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
  // SQLite calls xClose only when pMethods is set, so a file that failed to open stays unknown.
  if (shim->real->pMethods == nullptr) return rc;
  shim->base.pMethods = &kMethods;
  std::lock_guard lock(g_filesMutex);
  shim->next = g_files;
  if (g_files) g_files->prev = shim;
  g_files = shim;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  if (g_powerOut.load()) return SQLITE_IOERR_DELETE;
  return g_real->xDelete(g_real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int n, char* msg) { g_real->xDlError(g_real, n, msg); }
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void DlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) {
  return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

void Register() {
  g_real = sqlite3_vfs_find(nullptr);
  g_vfs = sqlite3_vfs{};
  g_vfs.iVersion = 2;  // the system-call overrides of version 3 are for SQLite's own tests
  // SQLite allocates this many bytes per open file: the header, 48 bytes on a 64-bit system, plus
  // what the wrapped VFS needs.
  g_vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
  g_vfs.mxPathname = g_real->mxPathname;
  g_vfs.zName = "tapfield-store";
  g_vfs.xOpen = Open;
  g_vfs.xDelete = Delete;
  g_vfs.xAccess = Access;
  g_vfs.xFullPathname = FullPathname;
  g_vfs.xDlOpen = DlOpen;
  g_vfs.xDlError = DlError;
  g_vfs.xDlSym = DlSym;
  g_vfs.xDlClose = DlClose;
  g_vfs.xRandomness = Randomness;
  g_vfs.xSleep = Sleep;
  g_vfs.xCurrentTime = CurrentTime;
  g_vfs.xGetLastError = GetLastError;
  // When this is null, SQLite falls back to xCurrentTime.
  g_vfs.xCurrentTimeInt64 = g_real->iVersion >= 2 && g_real->xCurrentTimeInt64 ? CurrentTimeInt64 : nullptr;
  // The 0 keeps the system's VFS as the default, so only connections that ask for this name go
  // through the shim.
  sqlite3_vfs_register(&g_vfs, 0);
}

}  // namespace

const char* StoreVfs::Name() {
  static std::once_flag once;
  std::call_once(once, Register);
  return g_vfs.zName;
}

void StoreVfs::SetSpaceLimit(int64_t bytes) { g_limit.store(bytes > 0 ? bytes : 0); }

int64_t StoreVfs::SpaceUsed() {
  std::lock_guard lock(g_filesMutex);
  return UsedLocked();
}

// Returns 0 or an errno value. A missing file counts as success, and a null `directory` skips the
// directory sync, which is what makes a newly created file's entry durable.
int StoreVfs::SyncFile(const char* path, const char* directory) {
  if (int err = g_syncFailure.load()) return err;
  if (g_powerOut.load()) return 0;
  Capture capture(path);
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  // errno is saved before close, which could overwrite it.
  int err = ::fdatasync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (err == 0 && directory) {
    int dirFd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return errno == ENOENT ? 0 : errno;  // gone with the file: nothing left to sync
    err = ::fsync(dirFd) == 0 ? 0 : errno;
    ::close(dirFd);
  }
  if (err == 0) capture.Synced();
  return err;
}

// Turning recording on captures nothing by itself: a path enters the record when SQLite next opens
// it. Turning it off forgets all images.
void StoreVfs::RecordSyncs(bool on) {
  std::lock_guard lock(g_imagesMutex);
  g_recording.store(on);
  if (!on) g_images.clear();
}

void StoreVfs::CutPower() {
  std::map<std::string, std::optional<std::string>> images;
  {
    // Under this lock no Synced can slip in an image halfway through. Raising the epoch makes
    // later writes, truncates and syncs on the files already open fail, and the swap lets the
    // files be rewritten without the lock.
    std::lock_guard lock(g_imagesMutex);
    g_powerOut.store(true);
    g_epoch.fetch_add(1);
    g_recording.store(false);
    images.swap(g_images);
  }
  for (const auto& [path, image] : images) {
    if (!image) {
      ::unlink(path.c_str());
      continue;
    }
    // Puts back the last synced content: a log synced at 4 KB and since grown to 12 KB is 4 KB
    // again.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(image->data(), static_cast<std::streamsize>(image->size()));
  }
}

// Lets deletes and SyncFile work again. Files opened before the cut stay dead, and recording stays
// off until RecordSyncs turns it on.
void StoreVfs::RestorePower() { g_powerOut.store(false); }

void StoreVfs::SetSyncFailure(int err) { g_syncFailure.store(err); }

}  // namespace platform
