// The save document: writing it from the store, and reading it back with every check made
// before the store is touched.
#include "apps/save/SaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "ads/JsonDepth.h"
#include "apps/CommandLine.h"
#include "apps/save/Sha256.h"
#include "engine/Log.h"
#include "engine/StoredKey.h"
#include "game/StoredKeys.h"
#include "platform/DataDirectory.h"
#include "platform/FileKind.h"
#include "platform/SqlitePreferenceStore.h"

#ifndef TAPFIELD_VERSION
// Used when the build defines no version. It goes into gameVersion, which the reader covers by the
// checksum but does not compare with anything.
#define TAPFIELD_VERSION "unknown"
#endif

namespace save {
namespace fs = std::filesystem;
using nlohmann::json;
using engine::PrefEntry;
using engine::PrefValue;

std::string GameVersion() { return TAPFIELD_VERSION; }

namespace {

// A save is a few kilobytes; anything near this is not one.
constexpr uintmax_t kLargestFile = 64u << 20;

// By engine::PrefKind, which a PrefValue's alternatives follow.
constexpr const char* kKindNames[] = {"int", "float", "string"};

const char* KindName(const PrefValue& v) { return kKindNames[v.index()]; }

json ValueJson(const PrefValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) {
    // JSON has no NaN or infinity; a damaged store may hold them, and export keeps them.
    if (std::isnan(*d)) return "NaN";
    // nlohmann would write a non-finite number as null and lose which one it was. FromDocument
    // turns these three texts back into numbers, but only under the kind "float".
    if (std::isinf(*d)) return *d > 0 ? "Infinity" : "-Infinity";
    return *d;
  }
  return std::get<std::string>(v);
}

// The checksum covers the document without its checksum, in nlohmann's compact form: keys
// sorted, no spaces, numbers in their shortest exact text. A file may be re-indented; a value
// edited, added or removed changes it.
std::string Checksum(json doc) {
  doc.erase("checksum");
  return "sha256:" + Sha256Hex(doc.dump());
}

std::string Shown(std::string_view key) { return engine::Quoted(engine::ValidUtf8(key)); }

// Formats the machine's local time. The two formats used here give 19 and 15 characters; a text
// that did not fit in buf would leave its content unspecified.
std::string LocalNow(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// A parser callback that notes the first key given twice in one object, and where: "the key
// \"value\" twice in entries[2]".
json::parser_callback_t RepeatedKeys(std::string& repeated) {
  struct Level {
    bool list = false;
    size_t items = 0;  // lists: elements begun
    std::string key;   // objects: the key being read
    std::set<std::string, std::less<>> keys;
  };
  auto levels = std::make_shared<std::vector<Level>>();
  return [levels, &repeated](int, json::parse_event_t event, json& parsed) {
    auto begin = [&] {
      if (!levels->empty() && levels->back().list) ++levels->back().items;
    };
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        begin();
        levels->push_back({event == json::parse_event_t::array_start, 0, {}, {}});
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        levels->pop_back();
        break;
      case json::parse_event_t::key: {
        Level& l = levels->back();
        l.key = parsed.get<std::string>();
        if (repeated.empty() && !l.keys.insert(l.key).second) {
          std::string where;
          for (size_t i = 0; i + 1 < levels->size(); ++i) {
            const Level& up = (*levels)[i];
            where += up.list ? "[" + std::to_string(up.items - 1) + "]" : (where.empty() ? "" : ".") + up.key;
          }
          repeated = "the key " + Shown(l.key) + " twice in " + (where.empty() ? "the document" : where);
        }
        break;
      }
      case json::parse_event_t::value:
        begin();
        break;
    }
    return true;
  };
}

}  // namespace

std::string CheckValue(const PrefEntry& e) {
  const engine::StoredKey* row = game::FindStoredKey(e.key);
  if (!row) return {};
  const char* kind = kKindNames[static_cast<int>(row->kind)];
  if (std::string_view(KindName(e.value)) != kind)
    return Shown(e.key) + " has the kind " + KindName(e.value) + ", but the game keeps it as " + kind;
  const std::string holds = Shown(e.key) + " holds ";
  if (auto* i = std::get_if<int64_t>(&e.value)) {
    if (row->Holds(*i)) return {};
    return holds + std::to_string(*i) + ", but the game accepts " + std::to_string(row->low) + " to " +
           std::to_string(row->high) + " (" + std::string(row->what) + ")";
  }
  if (auto* d = std::get_if<double>(&e.value)) {
    if (row->acceptsFloat(*d)) return {};
    return holds + ValueJson(e.value).dump() + ", but " + std::string(row->what);
  }
  const std::string& text = std::get<std::string>(e.value);
  engine::StoredKey::Refusal refused = row->refusesText(text);
  if (refused.words.empty()) return {};
  return holds + (refused.quoted ? engine::Quoted(text) : text) + ", " + std::string(refused.words);
}

std::string ToDocument(const std::vector<PrefEntry>& entries, const std::string& exported) {
  json doc;
  doc["format"] = kFormat;
  doc["formatVersion"] = kFormatVersion;
  doc["gameVersion"] = GameVersion();
  doc["exported"] = exported;
  json list = json::array();
  // FromDocument demands exactly these three fields, so adding one here means changing its size
  // check too.
  for (const PrefEntry& e : entries) list.push_back({{"key", e.key}, {"kind", KindName(e.value)}, {"value", ValueJson(e.value)}});
  doc["entries"] = std::move(list);
  // Must come after every other field is set. A field added later would not be in this digest, yet
  // the reader would hash it and refuse the file.
  doc["checksum"] = Checksum(doc);
  return doc.dump(2) + "\n";
}

namespace {

// The document around the entries: JSON of a bounded depth, each key once, a Tapfield save of
// this format version whose checksum matches. Returns what is wrong, or nothing.
std::string ReadEnvelope(std::string_view text, json& doc) {
  // Counted before parsing: the checksum prints the document, recursively, and a file nested
  // a hundred thousand deep would overflow the stack there.
  if (ads::JsonNesting(text) > ads::kMaxJsonNesting)
    return "it nests lists and objects deeper than " + std::to_string(ads::kMaxJsonNesting) +
           " levels (a save nests 3), so it is no save file; a save file is exported whole by tapfield save export";
  std::string repeated;
  try {
    doc = json::parse(text, RepeatedKeys(repeated));
  } catch (const json::exception& e) {
    // nlohmann says where it stopped ("at line 3, column 7").
    std::string what = e.what();
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    return "it is not JSON (" + what + "); a save file is exported whole by tapfield save export";
  }
  // A parser keeps one of two values of a key and drops the other; which one a reader of the
  // file sees is anyone's guess, so neither is taken.
  if (!repeated.empty())
    return "it gives " + repeated + "; each key of an object is given once, as tapfield save export writes it";
  if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormat)
    return std::string("it is JSON but not a Tapfield save (its \"format\" is not \"") + kFormat + "\")";
  const json& version = doc["formatVersion"];
  if (!version.is_number_integer() || version.get<int64_t>() != kFormatVersion)
    return "its format version " + version.dump() + " is not one this tapfield reads (it reads " +
           std::to_string(kFormatVersion) + "); export the save again with this version of the game";
  if (!doc.contains("checksum") || !doc["checksum"].is_string())
    return "it has no checksum; a save file is exported whole by tapfield save export";
  std::string stated = doc["checksum"].get<std::string>();
  std::string actual;
  try {
    actual = Checksum(doc);
  } catch (const json::exception&) {
    actual = "(a text in it is not valid UTF-8)";
  }
  if (stated != actual)
    return "its checksum does not match its content (it says " + engine::Quoted(stated) + ", the content gives " +
           actual + "): the file was edited or damaged after it was exported; export it again";
  return {};
}

// The value of an entry as its kind says, or what is wrong with the pair ("" and a value).
std::string ReadValue(const std::string& kind, const json& v, PrefValue& value) {
  if (kind == "int" && (v.is_number_integer() && (v.is_number_unsigned() ? v.get<uint64_t>() <= INT64_MAX : true))) {
    value = v.get<int64_t>();
  } else if (kind == "float" && v.is_number()) {
    value = v.get<double>();
  } else if (kind == "float" && v.is_string() && (v == "NaN" || v == "Infinity" || v == "-Infinity")) {
    std::string s = v.get<std::string>();
    value = s == "NaN" ? std::numeric_limits<double>::quiet_NaN()
                       : (s == "Infinity" ? 1.0 : -1.0) * std::numeric_limits<double>::infinity();
  } else if (kind == "string" && v.is_string()) {
    value = v.get<std::string>();
  } else if (kind != "int" && kind != "float" && kind != "string") {
    return " has the kind " + engine::Quoted(kind) + "; the kinds are int, float and string";
  } else {
    return " is of kind " + kind + " but its value " + v.dump() + " is not one";
  }
  return {};
}

// Entry `i` of the list, checked as the game would read it; false with a problem added.
bool ReadEntry(const json& item, size_t i, std::set<std::string, std::less<>>& seen, PrefEntry& entry,
               std::vector<std::string>& problems) {
  std::string where = "entry " + std::to_string(i + 1);
  if (!item.is_object() || !item.contains("key") || !item["key"].is_string() || !item.contains("kind") ||
      !item["kind"].is_string() || !item.contains("value") || item.size() != 3) {
    problems.push_back(where + " is not {\"key\": text, \"kind\": text, \"value\": ...}");
    return false;
  }
  std::string key = item["key"].get<std::string>();
  where += " (" + Shown(key) + ")";
  if (key.empty()) {
    problems.push_back(where + " has an empty key");
    return false;
  }
  if (!seen.insert(key).second) {
    problems.push_back(where + " repeats a key that an earlier entry has");
    return false;
  }
  PrefValue value;
  if (std::string why = ReadValue(item["kind"].get<std::string>(), item["value"], value); !why.empty()) {
    problems.push_back(where + why);
    return false;
  }
  entry = {std::move(key), std::move(value)};
  if (std::string why = CheckValue(entry); !why.empty()) {
    problems.push_back(where + ": " + why);
    return false;
  }
  return true;
}

}  // namespace

std::vector<PrefEntry> FromDocument(std::string_view text, std::vector<std::string>& problems) {
  problems.clear();
  json doc;
  if (std::string why = ReadEnvelope(text, doc); !why.empty()) {
    problems.push_back(std::move(why));
    return {};
  }
  const json& list = doc["entries"];
  if (!list.is_array()) {
    problems.push_back("its \"entries\" is not a list");
    return {};
  }
  std::vector<PrefEntry> entries;
  std::set<std::string, std::less<>> seen;
  for (size_t i = 0; i < list.size(); ++i) {
    PrefEntry entry;
    if (ReadEntry(list[i], i, seen, entry, problems)) entries.push_back(std::move(entry));
  }
  if (!problems.empty()) entries.clear();
  return entries;
}

namespace {

bool ReadFile(const fs::path& file, std::string& text, std::string& error) {
  std::error_code ec;
  if (std::string why = platform::NotARegularFile(file); !why.empty()) {
    error = "cannot read " + engine::QuotedPath(file.string()) + ": " + why;
    return false;
  }
  if (fs::file_size(file, ec) > kLargestFile) {
    error = engine::QuotedPath(file.string()) + " is larger than 64 MiB; a save file is a few kilobytes";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  if (!in && !in.eof()) {
    error = "cannot read " + engine::QuotedPath(file.string()) + ": " + std::strerror(errno);
    return false;
  }
  text = s.str();
  return true;
}

// Written beside the target and renamed over it, so a failed export leaves no half file.
bool WriteFile(const fs::path& file, const std::string& text, std::string& error) {
  fs::path tmp = file;
  tmp += ".tmp-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + engine::QuotedPath(file.string()) + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  int err = done == text.size() ? 0 : errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), file.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    error = "cannot write " + engine::QuotedPath(file.string()) + ": " + std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace

int Export(const fs::path& dataDir, const fs::path& file, FILE* out, FILE* err) {
  const fs::path storeFile = dataDir / platform::SqlitePreferenceStore::kFileName;
  std::error_code ec;
  if (!fs::exists(storeFile, ec)) {
    std::fprintf(err, "tapfield save export: %s holds no saved game (no %s); start the game there first, or name "
                      "another directory with --data-dir\n",
                 engine::QuotedPath(dataDir.string()).c_str(), platform::SqlitePreferenceStore::kFileName);
    return 1;
  }
  // An export only reads: a store that cannot be read as it is stays where it is, and is refused
  // rather than exported as the empty store a game would start in its place.
  platform::SqlitePreferenceStore::Options options;
  options.readOnly = true;
  options.advice = {.cannotRead = "name another directory with --data-dir",
                    .inUse = "Close that game (its progress is stored as it goes), then export again."};
  std::string error;
  std::vector<PrefEntry> entries;
  auto store = platform::SqlitePreferenceStore::Open(dataDir, &error, options);
  if (!store) {
    std::fprintf(err, "tapfield save export: %s Nothing was exported.\n", error.c_str());
    return 1;
  }
  if (!store->ReadAll(entries, &error)) {
    std::fprintf(err, "tapfield save export: %s; nothing was exported\n", error.c_str());
    return 1;
  }
  store.reset();
  for (const PrefEntry& e : entries) {
    auto* s = std::get_if<std::string>(&e.value);
    if (!engine::IsValidUtf8(e.key) || (s && !engine::IsValidUtf8(*s))) {
      std::fprintf(err, "tapfield save export: the stored key %s %s bytes that are not UTF-8, which a save file "
                        "cannot carry; nothing was exported\n",
                   Shown(e.key).c_str(), engine::IsValidUtf8(e.key) ? "holds a text with" : "has");
      return 1;
    }
  }
  // The file is written beside the target and renamed over it: what is there must be a file
  // that may go, not a device node or a link that the rename would replace.
  if (std::string why = platform::NotReplaceable(file); !why.empty()) {
    std::fprintf(err, "tapfield save export: cannot write %s: %s; name a new file or a regular one to replace; "
                      "nothing was exported\n",
                 engine::QuotedPath(file.string()).c_str(), why.c_str());
    return 1;
  }
  if (!WriteFile(file, ToDocument(entries, LocalNow("%Y-%m-%dT%H:%M:%S")), error)) {
    std::fprintf(err, "tapfield save export: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(out, "exported %zu stored values from %s to %s\n", entries.size(),
               engine::Printable(storeFile.string()).c_str(), engine::Printable(file.string()).c_str());
  return 0;
}

int Import(const fs::path& dataDir, const fs::path& file, FILE* out, FILE* err) {
  std::string text, error;
  if (!ReadFile(file, text, error)) {
    std::fprintf(err, "tapfield save import: %s; the store was not touched\n", error.c_str());
    return 1;
  }
  std::vector<std::string> problems;
  std::vector<PrefEntry> entries = FromDocument(text, problems);
  if (!problems.empty()) {
    std::fprintf(err, "tapfield save import: %s is refused, and the store was not touched:\n",
                 engine::QuotedPath(file.string()).c_str());
    for (const std::string& p : problems) std::fprintf(err, "  %s\n", engine::Printable(p).c_str());
    return 1;
  }
  std::error_code ec;
  // Asked before the open, which makes an empty store where there is none: that one holds
  // nothing to keep.
  const bool hadStore = fs::exists(dataDir / platform::SqlitePreferenceStore::kFileName, ec);
  platform::SqlitePreferenceStore::Options options;
  // Starting the game elsewhere would not import anything: the import goes where the game will look.
  options.advice = {
      .cannotWrite = "import with --data-dir <a writable directory> and start the game with the same",
      .inUse = "Close that game, then import again: a game that goes on would overwrite what is imported."};
  auto store = platform::SqlitePreferenceStore::Open(dataDir, &error, options);
  if (!store) {
    std::fprintf(err, "tapfield save import: %s\n", error.c_str());
    return 1;
  }
  // A store that could not be read was moved aside as the game moves it, and an empty one opened
  // in its place: the file moved aside is the store as it was, and the empty one needs no copy.
  const auto& movedAside = store->MovedAsideAtOpen();
  fs::path backup;
  if (!movedAside && hadStore) {
    const std::string base = store->FilePath().string() + ".before-import-" + LocalNow("%Y%m%d-%H%M%S");
    backup = base;
    for (int n = 2; fs::exists(backup, ec); ++n) backup = base + "-" + std::to_string(n);
    if (!store->BackupTo(backup, &error)) {
      std::fprintf(err, "tapfield save import: cannot keep the current store (%s); nothing was imported\n", error.c_str());
      return 1;
    }
  }
  if (!store->ReplaceAll(entries, &error)) {
    if (!backup.empty()) fs::remove(backup, ec);
    std::fprintf(err, "tapfield save import: %s; the store is as it was\n", error.c_str());
    return 1;
  }
  const std::string from = engine::Printable(file.string()), into = engine::Printable(store->FilePath().string());
  if (movedAside) {
    std::fprintf(out, "imported %zu values from %s into %s; the store there could not be read (%s) and is kept as %s\n",
                 entries.size(), from.c_str(), into.c_str(), movedAside->reason.c_str(),
                 engine::Printable(movedAside->to.string()).c_str());
  } else if (!hadStore) {
    std::fprintf(out, "imported %zu values from %s into %s, a new store (the directory held none)\n", entries.size(),
                 from.c_str(), into.c_str());
  } else {
    std::fprintf(out, "imported %zu values from %s into %s; the store as it was is kept as %s\n", entries.size(),
                 from.c_str(), into.c_str(), engine::Printable(backup.string()).c_str());
  }
  return 0;
}

int Main(int argc, char** argv) {
  apps::Arguments args;
  std::string message;
  // Parsing starts at index 2, past the program name and the word "save".
  switch (apps::ParseArguments(apps::kSave, argc, argv, 2, args, message)) {
    case apps::ParseResult::Help:
      std::fputs(apps::OptionsHelp(apps::kSave).c_str(), stdout);
      return 0;
    case apps::ParseResult::Error:
      std::fprintf(stderr, "tapfield save: %s\n", message.c_str());
      return 2;
    case apps::ParseResult::Run:
      break;
  }
  const std::vector<std::string>& w = args.words;
  // The size is tested first, so both words exist when they are read. Misuse returns 2, while a
  // command that fails returns 1.
  if (w.size() != 2 || (w[0] != "export" && w[0] != "import")) {
    std::fprintf(stderr, "tapfield save: takes export FILE or import FILE (tapfield save --help)\n");
    return 2;
  }
  fs::path dataDir = args.dataDir.empty() ? platform::DefaultDataDirectory() : args.dataDir;
  return w[0] == "export" ? Export(dataDir, w[1], stdout, stderr) : Import(dataDir, w[1], stdout, stderr);
}

}  // namespace save
