// The files of a store's data directory other than the database itself: the lock file that
// keeps one game to a directory, and the moves that set an unreadable file aside, with the
// messages that name them. Internal to the SQLite preference store.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::store {

namespace fs = std::filesystem;

// Paths come from the environment and the command line, so they may hold any bytes.
std::string Quoted(const fs::path& p);

// SQLite reads a zero-length file as an empty database, so only a file with content must carry
// the header; checking it ourselves names the fault plainly before SQLite reports a vaguer one.
bool HeaderLooksWrong(const fs::path& file, std::string& reason);

std::string StampNow();

// Renames the file and its WAL/shared-memory companions so the moved copy stays openable by
// SQLite, should anyone want to recover scores from it by hand.
bool MoveAside(const fs::path& file, fs::path& moved, std::string& reason, const char* label = "corrupt");

// The end of a refusal: what to do where the fault is (`here`, "Make "/d" writable"), then the
// other way of the program that opens the store, when it has one.
std::string Remedy(std::string_view here, const std::string& otherWay);

// `advice` says what to do, in the words of the program that opens the store.
std::string InUseMessage(const fs::path& dataDir, const fs::path& lockFile, const std::string& holder,
                         const std::string& advice);

std::string OtherProgramMessage(const fs::path& file);

// Takes the directory's lock file, or says who holds it. On success the open descriptor holds
// the lock until it is closed, and the file names this process. `readOnly` neither creates nor
// writes the file; with no lock file it returns -1 with `missing` set.
int TakeLock(const fs::path& lockFile, std::string& error, bool& heldByAnother, bool readOnly = false,
             bool* missing = nullptr);

std::string CannotOpenMessage(const fs::path& dataDir, const fs::path& file, std::string_view reason,
                              const std::string& otherWay);

void LogMovedAside(const fs::path& file, const fs::path& moved, std::string_view reason);

}  // namespace platform::store
