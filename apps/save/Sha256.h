// SHA-256 (FIPS 180-4), for the save file's checksum: it detects accidental edits and damage;
// anyone can recompute it, so it is no signature.
#pragma once

#include <string>
#include <string_view>

namespace save {

// The digest of `data` as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view data);

}  // namespace save
