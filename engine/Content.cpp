// Reading and writing object trees as JSON, and cloning through the same field lists.
#include "engine/Content.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/TreeBuilder.h"
#include "engine/World.h"

namespace engine {
namespace {

// The whole value is serialized before it is cut, so a message quotes at most 40 bytes of it: the
// first 37 and three dots.
std::string Describe(const Json& j) {
  std::string s = j.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// A key as a JSON path shows it: a long one is cut, as a quoted text is.
std::string ShortKey(const std::string& key) {
  constexpr size_t kMax = 64;
  if (key.size() <= kMax) return key;
  std::string q = Quoted(key);
  // Drops the opening quote and everything from the last quote on. The count is the last quote's
  // position less 1 because the copy starts at 1: in "ab" with its quotes, the last one sits at 3,
  // so two characters are taken.
  return q.substr(1, q.rfind('"') - 1);  // the cut text and its "..."
}

// The closest of `options` to `word` by edit distance, if it is close enough to be a typo.
std::string Closest(const std::string& word, const std::vector<std::string>& options) {
  // Stays empty when no option is near enough, and the caller then leaves out its "did you mean"
  // hint. Of several equally near options the first one wins, since a later one must be strictly
  // closer.
  std::string best;
  // One more than the largest distance accepted, since the tests below are strict. A 12-letter
  // word allows max(2, 4) = 4 edits, so the start value is 5; a word of up to 8 letters allows 2.
  size_t bestDistance = std::max<size_t>(2, word.size() / 3) + 1;
  for (const std::string& o : options) {
    // The lengths' difference is a lower bound of the distance: a word far longer than every
    // name (megabytes of text in a damaged file) is dismissed without the quadratic table.
    const size_t gap = word.size() > o.size() ? word.size() - o.size() : o.size() - word.size();
    if (gap >= bestDistance) continue;
    // One row of the edit-distance table, reused for each letter of the word. Before pass i,
    // row[j] is the distance between the first i - 1 letters of the word and the first j letters
    // of the option.
    std::vector<size_t> row(o.size() + 1);
    for (size_t j = 0; j <= o.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= word.size(); ++i) {
      // Keeps the previous pass's value for j - 1, which the write to row[j - 1] destroys.
      size_t diagonal = row[0];
      row[0] = i;
      for (size_t j = 1; j <= o.size(); ++j) {
        size_t up = row[j];
        // Case is ignored, so a name wrong only in its capitals has distance 0. The casts are
        // needed because tolower is undefined for the negative values a plain char may hold.
        bool same = std::tolower(static_cast<unsigned char>(word[i - 1])) == std::tolower(static_cast<unsigned char>(o[j - 1]));
        // The cheapest of dropping a letter of the word, inserting one of the option, or pairing
        // the two letters, which is free when they match.
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
        diagonal = up;
      }
    }
    if (row[o.size()] < bestDistance) {
      bestDistance = row[o.size()];
      best = o;
    }
  }
  return best;
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + v[i];
  return s;
}

// Builds the document like the library's own parser (iterative, so depth costs no stack) and
// keeps where it is, so that an error of the JSON itself (bad syntax, a number out of range,
// nesting too deep) names a JSON path.
class TrackingParser {
 public:
  // The true makes the library's builder throw on an error instead of only returning false.
  // LoadContentFile relies on that: it ignores sax_parse's result and reads the path in its catch
  // blocks.
  explicit TrackingParser(Json& doc) : dom_(doc, true) {}

  // In this and the other value handlers the comma operator counts the element first and then
  // returns what the builder says.
  bool null() { return Value(), dom_.null(); }
  bool boolean(bool v) { return Value(), dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return Value(), dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Value(), dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& text) { return Value(), dom_.number_float(v, text); }
  bool string(Json::string_t& v) { return Value(), dom_.string(v); }
  bool binary(Json::binary_t& v) { return Value(), dom_.binary(v); }
  bool start_object(std::size_t n) { return Open(false), dom_.start_object(n); }
  bool key(Json::string_t& k) {
    // An object's level was pushed by start_object before its first key arrives, so back() exists
    // here. The key stays after its value is read, so an error just behind the value still names
    // it.
    levels_.back().key = k;
    return dom_.key(k);
  }
  bool end_object() { return Close(), dom_.end_object(); }
  bool start_array(std::size_t n) { return Open(true), dom_.start_array(n); }
  bool end_array() { return Close(), dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
    return dom_.parse_error(position, token, e);  // throws
  }

  // The path of what was being read: the last key of each object, the element being read of
  // each list.
  std::string Path() const {
    std::string p = "$";
    for (size_t i = 0; i < levels_.size(); ++i) {
      const Level& l = levels_[i];
      const bool innermost = i + 1 == levels_.size();
      // A nested value is counted when it opens, so an outer list shows count - 1; the innermost
      // list shows count, the element not yet finished. For {"a": [{}, {"p": [1, 2, 1e400]}]} the
      // outer count is 2 and the inner one 2, which gives $.a[1].p[2]. The test for 0 keeps the
      // unsigned subtraction from wrapping.
      if (l.array)
        p += "[" + std::to_string(innermost || l.count == 0 ? l.count : l.count - 1) + "]";
      else if (!l.key.empty())
        p += "." + ShortKey(l.key);
    }
    return p;
  }

 private:
  struct Level {
    bool array;
    size_t count;     // elements started so far (lists)
    std::string key;  // the last key read (objects)
  };
  void Value() {
    if (!levels_.empty() && levels_.back().array) ++levels_.back().count;
  }
  void Open(bool array) {
    // A nested object or list is itself an element of the list around it, so it is counted there
    // before its own level is pushed.
    Value();
    // Checked before the level is added and before the builder sees the container, so at most
    // kMaxContentDepth levels are ever open. FileLoader::Build recurses over the same nesting and
    // gets its bound from here.
    if (levels_.size() >= kMaxContentDepth)
      throw ContentLimitError("nested deeper than " + std::to_string(kMaxContentDepth) +
                              " levels, the limit of one content file; flatten the tree or split it into templates");
    levels_.push_back({array, 0, {}});
  }
  void Close() {
    if (!levels_.empty()) levels_.pop_back();
  }
  // This type lives in the library's detail namespace, which is not part of its public interface:
  // a library upgrade may change its constructor or handlers.
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::vector<Level> levels_;
};

// nlohmann's message without its "[json.exception.parse_error.101] " prefix.
std::string PlainJsonMessage(const char* what) {
  std::string m = what;
  // Text that does not start with a bracket passes unchanged, so the messages of other exceptions
  // can go through here too.
  if (!m.empty() && m[0] == '[')
    if (size_t end = m.find("] "); end != std::string::npos) m.erase(0, end + 2);
  return m;
}

// The value as a float, or false when it lies outside the float range (a double would turn into
// an infinity there).
bool ToFloat(const Json& j, float& out) {
  // Only finite numbers are tested: 1e39 is refused because the largest float is about 3.4e38,
  // while an infinity or NaN already held in a document in memory is passed on as it is. On a
  // refusal `out` is not written.
  const double d = j.get<double>();
  if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(d);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- JsonReader

JsonReader::JsonReader(World& world, const Json& node, std::string file, std::string path, RefResolver resolver,
                       std::vector<std::string>* errors)
    : world_(world), file_(std::move(file)), resolver_(std::move(resolver)), errors_(errors) {
  // The bottom frame is the node itself. Frames hold pointers into the document, so it must
  // outlive the reader and must not change while it is read.
  stack_.push_back({&node, std::move(path), {}});
}

// Without an error list problems are dropped silently; the field concerned still keeps its old
// value.
void JsonReader::Fail(const std::string& path, const std::string& what) {
  if (errors_) errors_->push_back(file_ + ": " + path + ": " + what);
}

const Json* JsonReader::Field(const char* name, std::string& path) {
  Frame& f = stack_.back();
  // A null node marks a part the document does not have, such as an element of a missing list.
  // Everything asked below it reads as absent, without an error.
  if (!f.node) return nullptr;
  // A null name means the frame's own value. This is how a plain list element is read, as it has
  // no key.
  if (!name) {
    path = f.path;
    return f.node;
  }
  // Noted even when the key is absent, because CheckUnknown both tests keys against this list and
  // prints it as the known fields.
  f.asked.emplace_back(name);
  path = f.path + "." + name;
  if (!f.node->is_object()) return nullptr;
  auto it = f.node->find(name);
  return it == f.node->end() ? nullptr : &*it;
}

// Works only after the fields have been read, since the names asked for so far are what counts as
// known. `allowed` adds the keys that other code handles, such as "type" and "enabled" of a
// component.
void JsonReader::CheckUnknown(const std::vector<std::string>& allowed, const std::string& owner) {
  Frame& f = stack_.back();
  if (!f.node || !f.node->is_object()) return;
  for (auto it = f.node->begin(); it != f.node->end(); ++it) {
    const std::string& key = it.key();
    if (std::find(f.asked.begin(), f.asked.end(), key) != f.asked.end()) continue;
    if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
    std::vector<std::string> known = f.asked;
    known.insert(known.end(), allowed.begin(), allowed.end());
    Fail(f.path + "." + ShortKey(key), "unknown field " + Quoted(key) + " of " + owner +
                                 (known.empty() ? " (it has no fields)" : " (known fields: " + Join(known) + ")"));
  }
}

// Reads one number into `v` and returns whether it did. A missing, mistyped or out-of-range value
// leaves `v` alone, so the field keeps its default; only a missing one is no error.
template <class T>
bool JsonReader::Number(const char* name, T& v, bool integral) {
  std::string path;
  const Json* j = Field(name, path);
  if (!j) return false;
  if (integral) {
    // The library stores a number written with a fraction or an exponent as floating point, so 5.0
    // is refused for an integer field.
    if (!j->is_number_integer()) {
      Fail(path, "expected an integer, got " + Describe(*j));
      return false;
    }
    // Unsigned values are compared as unsigned, since one above the int64 range would turn
    // negative if read as signed. For an int32 field 3000000000 is refused here; the cast below
    // would otherwise make it -1294967296.
    if (j->is_number_unsigned() ? j->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max())
                                : (j->get<int64_t>() < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                                   j->get<int64_t>() > static_cast<int64_t>(std::numeric_limits<T>::max()))) {
      Fail(path, "integer " + j->dump() + " is out of range");
      return false;
    }
    v = static_cast<T>(j->get<int64_t>());
    return true;
  }
  if (!j->is_number()) {
    Fail(path, "expected a number, got " + Describe(*j));
    return false;
  }
  if constexpr (std::is_same_v<T, float>) {
    if (!ToFloat(*j, v)) {
      Fail(path, "number " + j->dump() + " is out of range for this field (it holds up to about ±3.4e38)");
      return false;
    }
  } else {
    // A double needs no range check: the parser has already refused numbers it cannot hold.
    v = static_cast<T>(j->get<double>());
  }
  return true;
}

void JsonReader::Bool(const char* name, bool& v) {
  std::string path;
  const Json* j = Field(name, path);
  if (!j) return;
  if (!j->is_boolean()) return Fail(path, "expected true or false, got " + Describe(*j));
  v = j->get<bool>();
}
void JsonReader::Int(const char* name, int32_t& v) { Number(name, v, true); }
void JsonReader::Int64(const char* name, int64_t& v) { Number(name, v, true); }
void JsonReader::Float(const char* name, float& v) { Number(name, v, false); }
void JsonReader::Double(const char* name, double& v) { Number(name, v, false); }

void JsonReader::String(const char* name, std::string& v) {
  std::string path;
  const Json* j = Field(name, path);
  if (!j) return;
  if (!j->is_string()) return Fail(path, "expected a string, got " + Describe(*j));
  v = j->get<std::string>();
}

// Numbers outside the float range are refused like any other wrong element.
static bool ReadFloats(const Json& j, size_t min, size_t max, float* out) {
  // On failure `out` may be partly written, which is why the callers read into a local array and
  // assign the field only after success.
  if (!j.is_array() || j.size() < min || j.size() > max) return false;
  for (size_t i = 0; i < j.size(); ++i)
    if (!j[i].is_number() || !ToFloat(j[i], out[i])) return false;
  return true;
}

void JsonReader::Vector2(const char* name, Vec2& v) {
  std::string path;
  const Json* j = Field(name, path);
  if (!j) return;
  float f[2];
  if (!ReadFloats(*j, 2, 2, f)) return Fail(path, "expected [x, y], got " + Describe(*j));
  v = {f[0], f[1]};
}

void JsonReader::Vector3(const char* name, Vec3& v) {
  std::string path;
  const Json* j = Field(name, path);
  if (!j) return;
  float f[3] = {0, 0, 0};
  if (!ReadFloats(*j, 2, 3, f)) return Fail(path, "expected [x, y, z], got " + Describe(*j));
  // A list of two numbers keeps the field's current z: [1, 2] read into (0, 0, 5) gives (1, 2, 5).
  v = {f[0], f[1], j->size() == 3 ? f[2] : v.z};
}

void JsonReader::ColorValue(const char* name, Color& v) {
  std::string path;
  const Json* j = Field(name, path);
  if (!j) return;
  if (j->is_string()) {
    std::string s = j->get<std::string>();
    // Alpha starts at 255, so the seven-character form is opaque.
    unsigned r, g, b, a = 255;
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
        std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3 && (s.size() == 7 || std::sscanf(s.c_str() + 7, "%2x", &a) == 1)) {
      // Each pair of hex digits is scaled from 0..255 to 0..1: "#FF8000" becomes 255, 128, 0 and
      // the default 255, thus about (1, 0.502, 0, 1).
      v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
      return;
    }
  }
  // A string that is no colour also ends up here; it is not an array, so ReadFloats refuses it and
  // one message covers both forms. With three numbers the preset 1 stays as alpha.
  float f[4] = {1, 1, 1, 1};
  if (!ReadFloats(*j, 3, 4, f)) return Fail(path, "expected \"#RRGGBB[AA]\" or [r, g, b, a] in 0..1, got " + Describe(*j));
  v = {f[0], f[1], f[2], f[3]};
}

// Sets a reference from whatever the resolver finds, an object or a component. The last parameter,
// whether the reference is required, is ignored: CheckRequired tests that once the fields are
// read.
void JsonReader::Reference(const char* name, RefBase& ref, const TypeInfo* type, bool) {
  std::string path;
  const Json* j = Field(name, path);
  if (!j) return;
  if (j->is_null()) {
    // An explicit null clears the reference, while a missing key leaves it as it was.
    ref.SetObject(nullptr);
    return;
  }
  std::string why;
  Object* o = resolver_ ? resolver_(*j, &why) : nullptr;
  if (!o) return Fail(path, why.empty() ? "reference " + Describe(*j) + " does not resolve" : why);
  GameObject* go = dynamic_cast<GameObject*>(o);
  if (!go) {
    if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject();
  }
  // Without a wanted type the reference holds the object itself, even if the resolver returned one
  // of its components.
  if (!type) {
    ref.SetObject(go);
    return;
  }
  // A component that already fits is taken as it is. Cloning depends on this: with two components
  // of one type on an object, a lookup through the object could not tell which of them was meant.
  if (auto* c = dynamic_cast<Component*>(o); c && c->GetType().IsA(*type)) {
    ref.SetObject(c);
    return;
  }
  // References in a content file name objects, so the component is looked up on the object found.
  Component* c = go ? go->GetComponentOfType(*type) : nullptr;
  if (!c) return Fail(path, "object " + Describe(*j) + " has no " + type->name + " component");
  ref.SetObject(c);
}

void JsonReader::AssetRef(const char* name, const Asset*& asset, AssetKind kind) {
  std::string path;
  const Json* j = Field(name, path);
  if (!j) return;
  if (j->is_null()) {
    asset = nullptr;
    return;
  }
  if (!j->is_string()) return Fail(path, "expected an asset address, got " + Describe(*j));
  std::string why;
  const Asset* a = world_.resources().LoadAsset(j->get<std::string>(), kind, &why);
  // The field keeps its earlier asset when the address does not load as this kind; the reason
  // comes from the resources.
  if (!a) return Fail(path, why);
  asset = a;
}

// On false no frame was pushed, so EndRecord must be called only after true. Lists differ:
// BeginList pushes in every case.
bool JsonReader::BeginRecord(const char* name) {
  std::string path;
  const Json* j = Field(name, path);
  if (!j) return false;
  if (!j->is_object()) {
    Fail(path, "expected an object, got " + Describe(*j));
    return false;
  }
  stack_.push_back({j, path, {}});
  return true;
}

void JsonReader::EndRecord() {
  // Must come before the pop, because it checks the keys of the top frame against the names asked
  // in it.
  CheckUnknown({}, "this record");
  stack_.pop_back();
}

size_t JsonReader::BeginList(const char* name, size_t size) {
  std::string path;
  const Json* j = Field(name, path);
  if (j && !j->is_array()) {
    Fail(path, "expected a list, got " + Describe(*j));
    j = nullptr;
  }
  // Pushed even when the list is missing or of the wrong type, so that EndList has a frame to
  // remove.
  stack_.push_back({j, path, {}});
  // The count of elements to visit. A missing list reports the field's present size: with 3
  // elements it returns 3, each BeginElement then pushes a null node, and the elements keep their
  // values. It is 0 when the enclosing part is itself absent. The index is size - 2 because the
  // list's own frame was just pushed.
  return j ? j->size() : (stack_[stack_.size() - 2].node ? size : 0);
}

void JsonReader::BeginElement(size_t index) {
  // This reference is good only until the push below, which may move the frames.
  const Frame& list = stack_.back();
  const Json* e = list.node && index < list.node->size() ? &(*list.node)[index] : nullptr;
  stack_.push_back({e, list.path + "[" + std::to_string(index) + "]", {}});
}
void JsonReader::EndElement() { stack_.pop_back(); }
void JsonReader::EndList() { stack_.pop_back(); }

// ---------------------------------------------------------------- JsonWriter

JsonWriter::JsonWriter(RefEncoder encoder) : encoder_(std::move(encoder)) { stack_.push_back(&root_); }

void JsonWriter::Put(const char* name, Json v) {
  // With a name, the current value becomes an object at its first entry, as the library turns null
  // into one. Without a name the current value is replaced whole, which is how a plain list
  // element is written.
  Json& cur = *stack_.back();
  if (name)
    cur[name] = std::move(v);
  else
    cur = std::move(v);
}

void JsonWriter::Reference(const char* name, RefBase& ref, const TypeInfo*, bool) {
  Object* o = ref.GetObject();
  // The encoder is called only for a set reference. A writer made with a null encoder, as
  // CloneTree does for an object's own fields, therefore must not meet one.
  Put(name, o ? encoder_(o) : Json(nullptr));
}

void JsonWriter::AssetRef(const char* name, const Asset*& asset, AssetKind) {
  // Only the address is written; reading it back loads the asset again by that address.
  Put(name, asset ? Json(asset->address) : Json(nullptr));
}

bool JsonWriter::BeginRecord(const char* name) {
  Json& cur = *stack_.back();
  Json* rec = name ? &(cur[name] = Json::object()) : &(cur = Json::object());
  stack_.push_back(rec);
  return true;
}
void JsonWriter::EndRecord() { stack_.pop_back(); }

size_t JsonWriter::BeginList(const char* name, size_t size) {
  Json& cur = *stack_.back();
  Json* list = name ? &(cur[name] = Json::array()) : &(cur = Json::array());
  // All slots are made now, so BeginElement can point into the list without it growing, and an
  // element that writes nothing still counts as null.
  for (size_t i = 0; i < size; ++i) list->push_back(nullptr);
  stack_.push_back(list);
  return size;
}
void JsonWriter::BeginElement(size_t index) {
  Json& list = *stack_.back();
  stack_.push_back(&list[index]);
}
void JsonWriter::EndElement() { stack_.pop_back(); }
void JsonWriter::EndList() { stack_.pop_back(); }

Json DumpFields(Component* c) {
  JsonWriter w([](Object* o) -> Json {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go->Path();
    // A component is shown by the path of its object, so the dump does not tell which component of
    // that object is meant.
    if (auto* comp = dynamic_cast<Component*>(o)) return comp->gameObject()->Path();
    return nullptr;
  });
  c->Fields(w);
  return w.result();
}

// ---------------------------------------------------------------- required references

namespace {

// Walks a component's fields and reports the required references left unset; it reads nothing
// and changes nothing.
class RequiredCheck : public ReferenceVisitor {
 public:
  // The path starts empty, so names come out relative, like ".rows[2].label", ready to be appended
  // to the component's path. `what` is kept by reference and must outlive the check.
  RequiredCheck(Validator& v, const std::string& what) : v_(v), what_(what) { path_.emplace_back(); }

  void Reference(const char* name, RefBase& ref, const TypeInfo*, bool required) override {
    if (required && !ref) v_.Error(At(name), what_);
  }
  bool BeginRecord(const char* name) override {
    path_.push_back(At(name));
    return true;
  }
  void EndRecord() override { path_.pop_back(); }
  // Returning the size unchanged makes the walk visit the elements the component holds now,
  // without resizing.
  size_t BeginList(const char* name, size_t size) override {
    path_.push_back(At(name));
    return size;
  }
  void BeginElement(size_t index) override { path_.push_back(path_.back() + "[" + std::to_string(index) + "]"); }
  void EndElement() override { path_.pop_back(); }
  void EndList() override { path_.pop_back(); }

 private:
  std::string At(const char* name) const { return name ? path_.back() + "." + name : path_.back(); }
  Validator& v_;
  const std::string& what_;
  std::vector<std::string> path_;
};

}  // namespace

void CheckRequired(Component& c, Validator& v, const std::string& what) {
  RequiredCheck check(v, what);
  c.Fields(check);
}

// ---------------------------------------------------------------- loading

namespace {

// One component whose fields are still to be read. `node` points into the parsed document, which
// must stay alive and unchanged until ReadFields is done.
struct PendingFields {
  Component* component;
  const Json* node;
  std::string path;
  bool isTransform;
};

// Loads a file in two passes. Build creates the objects and components and queues their fields;
// ReadFields then fills them. A reference can thus name an object that comes later in the file,
// since the whole tree exists before the first one is resolved.
class FileLoader {
 public:
  FileLoader(World& world, std::string file, std::vector<std::string>* errors)
      : world_(world), file_(std::move(file)), errors_(errors) {}

  // Counts as well as reports. The error list belongs to the caller and may already hold other
  // messages, so success is judged by `failures_` and not by the list being empty.
  void Fail(const std::string& path, const std::string& what) { errors_->push_back(file_ + ": " + path + ": " + what); ++failures_; }

  GameObject* Build(const Json& node, const std::string& path, GameObject* parent) {
    if (!node.is_object()) {
      Fail(path, "expected an object, got " + Describe(node));
      return nullptr;
    }
    if (++objects_ > kMaxContentObjects) {
      // Only the first object over the limit is reported; the following ones are skipped silently,
      // and that one failure already rejects the file.
      if (objects_ == kMaxContentObjects + 1)
        Fail(path, "more than " + std::to_string(kMaxContentObjects) +
                       " objects in one file, the limit; split the file into templates");
      return nullptr;
    }
    bool rect = node.contains("rect");
    if (rect && node.contains("transform")) Fail(path, "an object has either \"transform\" or \"rect\", not both");
    GameObject* go = TreeBuilder(world_).NewObject("", rect, parent);
    if (!parent) roots_.push_back(go);  // at once, so that a failure further in still frees it
    {
      JsonReader own(world_, node, file_, path, nullptr, errors_);
      // The reader writes to the error list directly and not through Fail, so its errors are
      // counted by how much the list grew.
      const size_t before = errors_->size();
      go->OwnFields(own);
      // These four keys are handled by the code below and not by OwnFields, so the reader has to
      // be told about them.
      own.CheckUnknown({"transform", "rect", "components", "children"}, "an object");
      failures_ += static_cast<int>(errors_->size() - before);
    }
    if (go->name.empty()) Fail(path + ".name", "every object needs a name");
    // Resolve uses both characters as separators: '/' between the steps of a path, '#' between a
    // template's address and a path inside it. A name containing one could not be referred to.
    if (go->name.find('/') != std::string::npos || go->name.find('#') != std::string::npos)
      Fail(path + ".name", "an object name may not contain '/' or '#'");
    const char* tkey = rect ? "rect" : "transform";
    if (auto it = node.find(tkey); it != node.end())
      pending_.push_back({go->transform(), &*it, path + "." + tkey, true});

    if (auto it = node.find("components"); it != node.end()) {
      if (!it->is_array()) {
        Fail(path + ".components", "expected a list of components");
      } else {
        for (size_t i = 0; i < it->size(); ++i) {
          const Json& cj = (*it)[i];
          std::string cpath = path + ".components[" + std::to_string(i) + "]";
          // The count runs over the whole file, not per object. Past the limit the rest of this
          // object's components is skipped, but its children are still built, so their errors are
          // reported too.
          if (++components_ > kMaxContentComponents) {
            if (components_ == kMaxContentComponents + 1)
              Fail(cpath, "more than " + std::to_string(kMaxContentComponents) +
                              " components in one file, the limit; split the file into templates");
            break;
          }
          // The order matters: indexing a const document by a missing key is undefined, so
          // contains() has to come before the lookup.
          if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            Fail(cpath, "a component needs a \"type\"");
            continue;
          }
          std::string type = cj["type"].get<std::string>();
          const TypeInfo* info = TypeRegistry::Instance().Find(type);
          // A registered type that is abstract or has no default constructor has no `create` and
          // is reported as unknown as well.
          if (!info || !info->create) {
            std::string guess = Closest(type, TypeRegistry::Instance().Names());
            Fail(cpath + ".type", "unknown component type " + Quoted(type) +
                                      (guess.empty() ? "" : "; did you mean \"" + guess + "\"?"));
            continue;
          }
          // The object already got its transform when it was made, and its fields are queued
          // above.
          if (info->IsA(Transform::StaticType())) {
            Fail(cpath + ".type", "the transform is given by \"transform\" or \"rect\", not as a component");
            continue;
          }
          Component* c = go->AddComponentOfType(*info);
          if (auto en = cj.find("enabled"); en != cj.end()) {
            if (en->is_boolean())
              c->SetEnabled(en->get<bool>());
            else
              Fail(cpath + ".enabled", "expected true or false");
          }
          pending_.push_back({c, &cj, cpath, false});
        }
      }
    }
    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) {
        Fail(path + ".children", "expected a list of objects");
      } else {
        for (size_t i = 0; i < it->size(); ++i) Build((*it)[i], path + ".children[" + std::to_string(i) + "]", go);
      }
    }
    return go;
  }

  Object* Resolve(const Json& value, std::string* why) {
    if (!value.is_string()) {
      *why = "expected a reference (an object path or \"@address\"), got " + Describe(value);
      return nullptr;
    }
    std::string s = value.get<std::string>();
    // "@ui/row#Label/Icon" splits into the address "ui/row" and the inner path "Label/Icon".
    // Without '#', the reference is to the template's root object.
    if (!s.empty() && s[0] == '@') {
      std::string address = s.substr(1), inner;
      if (size_t hash = address.find('#'); hash != std::string::npos) {
        inner = address.substr(hash + 1);
        address = address.substr(0, hash);
      }
      std::vector<std::string> nested;
      GameObject* t = world_.resources().LoadTemplate(address, &nested);
      if (!t) {
        *why = "template " + Quoted(address) + " could not be loaded" + (nested.empty() ? "" : ": " + nested.front());
        return nullptr;
      }
      if (inner.empty()) return t;
      Transform* found = t->transform()->Find(inner);
      if (!found) *why = "template " + Quoted(address) + " has no object " + Quoted(inner);
      return found ? found->gameObject() : nullptr;
    }
    // "Menu/Panel/Title" looks for a root named "Menu" and then for "Panel/Title" below it.
    // Without a slash the whole text is the root's name.
    size_t slash = s.find('/');
    std::string head = s.substr(0, slash);
    // Roots may share a name: a longer path goes on to the next such root when the first has no
    // match below it, while a bare name takes the first.
    for (GameObject* r : roots_) {
      if (r->name != head) continue;
      if (slash == std::string::npos) return r;
      if (Transform* t = r->transform()->Find(s.substr(slash + 1))) return t->gameObject();
    }
    *why = "no object at path " + Quoted(s) + " in this file";
    return nullptr;
  }

  // Reads every component's fields, then lets each one whose fields read cleanly check itself.
  void ReadFields() {
    for (auto& p : pending_) {
      JsonReader reader(world_, *p.node, file_, p.path, [this](const Json& v, std::string* why) { return Resolve(v, why); },
                        errors_);
      size_t before = errors_->size();
      p.component->Fields(reader);
      if (p.isTransform)
        reader.CheckUnknown({}, p.component->GetType().name);
      else
        reader.CheckUnknown({"type", "enabled"}, p.component->GetType().name);
      size_t failed = errors_->size() - before;
      failures_ += static_cast<int>(failed);
      // After a failed read some fields still hold defaults, and checking those would add
      // misleading errors on top of the real one.
      if (failed > 0 || p.isTransform) continue;
      struct Report : Validator {
        FileLoader* loader;
        const std::string* path;
        // The field is appended without a separator, so it has to bring its own leading dot, as
        // the paths from CheckRequired do. An error reported here fails the load; a warning is
        // only logged.
        void Error(const std::string& field, const std::string& what) override { loader->Fail(*path + field, what); }
        void Warning(const std::string& field, const std::string& what) override {
          Log::Warning(loader->file_ + ": " + *path + field + ": " + what);
        }
      } report;
      report.loader = this;
      report.path = &p.path;
      // Worded for what templates hold: screens and the rows and parts they are built from.
      static const std::string inTemplate = "not set; the screen needs it (the path of an object of this template)";
      static const std::string inScene = "not set; the scene needs it (the path of an object of this file)";
      CheckRequired(*p.component, report, isTemplate_ ? inTemplate : inScene);
      p.component->Validate(report);
    }
  }

  // LoadParsed and LoadContentFile use these members directly, among them `roots_`, to discard the
  // tree after a failure.
  World& world_;
  std::string file_;
  std::vector<std::string>* errors_;
  std::vector<GameObject*> roots_;
  std::vector<PendingFields> pending_;
  bool isTemplate_ = false;
  int failures_ = 0;
  size_t objects_ = 0, components_ = 0;
};

}  // namespace

namespace {
bool LoadParsed(World& world, FileLoader& loader, Json& doc, bool isTemplate, std::vector<GameObject*>* roots,
                const LoadChecks* checks);
}  // namespace

bool LoadContentFile(World& world, const std::filesystem::path& file, bool isTemplate, std::vector<GameObject*>* roots,
                     std::vector<std::string>* errors, const LoadChecks* checks) {
  std::vector<std::string> local;
  // The loader needs a list to write to, so a local one takes the messages when the caller wants
  // none.
  std::vector<std::string>* errs = errors ? errors : &local;
  // For the content folder /game/content, the file /game/content/ui/a.json is named
  // content/ui/a.json in messages. The relative path is empty or starts with ".." when the file
  // lies elsewhere.
  std::string name = file.lexically_relative(world.resources().contentDir()).generic_string();
  if (name.empty() || name.rfind("..", 0) == 0) name = file.generic_string();
  name = "content/" + name;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    errs->push_back(name + ": the file cannot be read (does it exist?)");
    return false;
  }
  Json doc;
  // Declared outside the try block, because the catch blocks ask it how far the parser got.
  TrackingParser where(doc);
  try {
    Json::sax_parse(in, &where);
  } catch (const ContentLimitError& e) {
    errs->push_back(name + ": " + where.Path() + ": " + e.what());
    return false;
  } catch (const Json::out_of_range& e) {
    // The only range error of the parser: a number beyond the double range, such as 1e400.
    errs->push_back(name + ": " + where.Path() + ": not valid JSON: " + PlainJsonMessage(e.what()) +
                    " (numbers must lie within about ±1.8e308)");
    return false;
  } catch (const Json::exception& e) {
    // Reached for the parser's other errors, such as bad syntax. The range error derives from the
    // same base class, so its handler has to stand before this one.
    errs->push_back(name + ": " + where.Path() + ": not valid JSON: " + PlainJsonMessage(e.what()));
    return false;
  }
  // Lives outside the try block so that the handler below can still reach the roots built before
  // an exception.
  FileLoader loader(world, name, errs);
  // Whatever the tree holds, a failure to read it is a content error of this file, never an
  // abort of the program; what was built of it goes.
  try {
    return LoadParsed(world, loader, doc, isTemplate, roots, checks);
  } catch (const std::exception& e) {
    errs->push_back(name + ": $: the file could not be loaded: " + PlainJsonMessage(e.what()));
    for (GameObject* r : loader.roots_) TreeBuilder(world).Discard(r);
    return false;
  }
}

namespace {

bool LoadParsed(World& world, FileLoader& loader, Json& doc, bool isTemplate, std::vector<GameObject*>* roots,
                const LoadChecks* checks) {
  const std::string& name = loader.file_;
  std::vector<std::string>* errs = loader.errors_;
  // A template file holds one tree under "object", a scene file a list of trees under "objects".
  const char* key = isTemplate ? "object" : "objects";
  loader.isTemplate_ = isTemplate;
  if (!doc.is_object() || !doc.contains(key)) {
    errs->push_back(name + ": $: expected {\"" + std::string(key) + "\": ...}");
    // Nothing has been built at this point, so there is nothing to discard.
    return false;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != key) loader.Fail("$." + ShortKey(it.key()), "unknown key " + Quoted(it.key()) + " (a " + (isTemplate ? "template" : "scene") + " file holds \"" + key + "\")");
  if (isTemplate) {
    loader.Build(doc[key], "$.object", nullptr);
  } else if (!doc[key].is_array()) {
    loader.Fail("$.objects", "expected a list of objects");
  } else {
    for (size_t i = 0; i < doc[key].size(); ++i)
      loader.Build(doc[key][i], "$.objects[" + std::to_string(i) + "]", nullptr);
  }
  // Fields are read even after a structural error, so one run reports every problem.
  loader.ReadFields();
  // The caller's check of the whole tree runs even after earlier failures, so it can meet objects
  // whose fields were only partly read. It adds to the list directly, and its errors are counted
  // by the growth.
  if (checks && checks->whole) {
    size_t before = errs->size();
    checks->whole(loader.roots_, *errs);
    loader.failures_ += static_cast<int>(errs->size() - before);
  }
  // A file loads completely or not at all: one failure anywhere discards every root, and `*roots`
  // is left unwritten.
  if (loader.failures_ > 0) {
    for (GameObject* r : loader.roots_) TreeBuilder(world).Discard(r);
    return false;
  }
  if (roots) *roots = loader.roots_;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- cloning

GameObject* CloneTree(World& world, GameObject* original) {
  // Cloning collects the tree, builds an empty copy of each object with its components, and then
  // copies the fields. `src` and `dst` run in parallel, so an object's index in one finds its
  // counterpart in the other.
  std::vector<GameObject*> src;
  std::unordered_map<const Object*, std::pair<int, int>> where;  // object -> (object index, component index)
  auto collect = [&](auto&& self, GameObject* g) -> void {
    where[g] = {static_cast<int>(src.size()), -1};
    for (size_t i = 0; i < g->components().size(); ++i) where[g->components()[i].get()] = {static_cast<int>(src.size()), static_cast<int>(i)};
    src.push_back(g);
    // A parent is listed before its children, which the cloneOf lookup below relies on: at()
    // throws when the parent's copy does not exist yet.
    for (Transform* c : g->transform()->children()) self(self, c->gameObject());
  };
  collect(collect, original);

  std::vector<GameObject*> dst;
  std::unordered_map<const GameObject*, GameObject*> cloneOf;
  std::vector<std::string> errors;
  TreeBuilder builder(world);
  for (GameObject* s : src) {
    GameObject* d = builder.NewObject("", s->rectTransform() != nullptr,
                                      s == original ? nullptr : cloneOf.at(s->transform()->parent()->gameObject()));
    JsonWriter own(nullptr);
    s->OwnFields(own);
    JsonReader copy(world, own.result(), "clone of " + original->name, "$", nullptr, &errors);
    d->OwnFields(copy);
    // Starts at 1 because component 0 is the transform, which NewObject has already made.
    for (size_t i = 1; i < s->components().size(); ++i) {
      Component* sc = s->components()[i].get();
      Component* dc = d->AddComponentOfType(sc->GetType());
      // The enabled flag is not read through Fields, so it is carried over here, just as the
      // loader handles its "enabled" key apart.
      if (dc) dc->SetEnabled(sc->enabled());
    }
    cloneOf[s] = d;
    dst.push_back(d);
  }

  // Objects outside the cloned tree that its fields refer to. JSON cannot hold a pointer, so the
  // document stores an index into this list.
  std::vector<Object*> external;
  RefEncoder encode = [&](Object* o) -> Json {
    // A reference inside the tree is written by position: {"$local": [2, 1]} is component 1 of the
    // third object, and [2, -1] is that object itself.
    if (auto it = where.find(o); it != where.end()) return Json{{"$local", {it->second.first, it->second.second}}};
    external.push_back(o);
    return Json{{"$ext", external.size() - 1}};
  };
  RefResolver resolve = [&](const Json& v, std::string* why) -> Object* {
    // An outside reference resolves to the very same object, so the original and the clone share
    // it.
    if (v.contains("$ext")) return external.at(v["$ext"].get<size_t>());
    auto loc = v["$local"];
    GameObject* g = dst.at(loc[0].get<size_t>());
    int ci = loc[1].get<int>();
    if (ci < 0) return g;
    if (static_cast<size_t>(ci) < g->components().size()) return g->components()[static_cast<size_t>(ci)].get();
    *why = "component missing in clone";
    return nullptr;
  };
  // Runs only after all copies exist, so a reference to an object later in the tree can be
  // resolved. Index 0 is included here, which copies the transform's fields.
  for (size_t k = 0; k < src.size(); ++k) {
    auto& sc = src[k]->components();
    auto& dc = dst[k]->components();
    for (size_t i = 0; i < sc.size() && i < dc.size(); ++i) {
      JsonWriter w(encode);
      sc[i]->Fields(w);
      JsonReader r(world, w.result(), "clone of " + original->name, "$", resolve, &errors);
      dc[i]->Fields(r);
    }
  }
  // An error does not stop the clone: the field concerned keeps the value it had in the new
  // component, and the message goes to the log.
  for (auto& e : errors) Log::Error("Instantiate: " + e);
  // The original was collected first, so the first copy is the root of the new tree. It has no
  // parent.
  return dst.front();
}

}  // namespace engine
