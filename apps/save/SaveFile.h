// A saved game as one JSON document, to move it between machines: every stored key with its
// kind and value, a format version, the game's version and a checksum (SHA-256 over the
// document's canonical form, which catches accidental edits and damage; it is no signature).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/PreferenceStore.h"

namespace save {

inline constexpr const char* kFormat = "tapfield-save";
inline constexpr int kFormatVersion = 1;

// The game's version, as the build names it.
std::string GameVersion();

// The document for `entries`, checksum included; `exported` is a local time text.
std::string ToDocument(const std::vector<engine::PrefEntry>& entries, const std::string& exported);

// Reads a document: its format and version, its checksum, and every entry's kind and value
// against the values the game accepts. Returns the entries, or empty `problems` each naming
// what is wrong (where, and what to do) when it is refused.
std::vector<engine::PrefEntry> FromDocument(std::string_view text, std::vector<std::string>& problems);

// Why a stored value is not one the game accepts under `key` (by its owner's row of
// game::StoredKeys), or empty. Keys the game does not know are carried as they are.
std::string CheckValue(const engine::PrefEntry& entry);

// The two commands. Each takes the data directory's lock as a game does, so neither runs while
// a game holds it. Print what they did to `out`, problems to `err`; return the exit status.
int Export(const std::filesystem::path& dataDir, const std::filesystem::path& file, FILE* out, FILE* err);
int Import(const std::filesystem::path& dataDir, const std::filesystem::path& file, FILE* out, FILE* err);

// tapfield save export|import FILE [--data-dir DIR].
int Main(int argc, char** argv);

}  // namespace save
