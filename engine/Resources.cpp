// Loading of assets and templates by address, and the world's scene loading and cloning.
#include "engine/Resources.h"

#include <cstring>
#include <fstream>

#include "engine/AudioDecode.h"
#include "engine/Content.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TreeBuilder.h"
#include "engine/World.h"

namespace engine {
namespace {

// Each byte is widened to uint32_t before its shift, since a promoted int would overflow when a
// first byte of 128 or more moves up 24 bits. Bytes 00 00 01 2C give 1 * 256 + 44 = 300.
uint32_t Be32(const unsigned char* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

// Reads only the first 24 bytes and decodes no pixels: the 8-byte signature, then the first
// chunk's length, its type at offset 12, and the width and height at 16 and 20, both big-endian. A
// shorter file fails the read and is refused like a wrong signature; `w` and `h` are then left as
// they were.
bool ReadPngSize(const std::filesystem::path& file, int* w, int* h, std::string* why) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0 ||
      std::memcmp(head + 12, "IHDR", 4) != 0) {
    *why = "not a PNG image";
    return false;
  }
  *w = static_cast<int>(Be32(head + 16));
  *h = static_cast<int>(Be32(head + 20));
  return true;
}

bool ReadWav(const std::filesystem::path& file, AudioClip* clip, bool samples, std::string* why) {
  std::ifstream in(file, std::ios::binary);
  return ReadWav(in, clip, samples, why);
}

}  // namespace

// LoadAsset reads a clip without its samples, so this fetches them from `file` on first need. An
// empty `samples` counts as not loaded yet. Reading goes into a separate clip, so a failed read
// leaves this one unchanged and a later call tries again.
bool AudioClip::LoadSamples(std::string* error) const {
  if (!samples.empty()) return true;
  std::string why;
  AudioClip copy;
  if (!ReadWav(file, &copy, true, &why)) {
    if (error) *error = why;
    return false;
  }
  samples = std::move(copy.samples);
  return true;
}

Resources::Resources(World& world, std::filesystem::path contentDir) : world_(world), contentDir_(std::move(contentDir)) {}
Resources::~Resources() = default;

// Checks an address part by part between slashes. "ui/icons" passes; "/ui", "ui//icons", "ui/../x"
// and anything with a backslash do not.
static bool ValidAddress(std::string_view a) {
  if (a.empty() || a.front() == '/' || a.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  // `<=` rather than `<` lets a trailing slash be seen: for "ui/" the second round starts at 3,
  // the length, and finds an empty part, which is refused.
  while (start <= a.size()) {
    size_t end = a.find('/', start);
    std::string_view part = a.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // No file system stores a longer name; refusing it here also keeps the file name out of
    // error lines, where a damaged file's megabyte text would land.
    if (part.empty() || part == "." || part == ".." || part.size() > 255) return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

// The clip gets no entry in `assets_`, so LoadAsset can't find it by address. The returned pointer
// stays valid as `kept_` grows, because the vector moves the owning pointers and not the clips.
const AudioClip* Resources::Keep(std::unique_ptr<AudioClip> clip) {
  kept_.push_back(std::move(clip));
  return kept_.back().get();
}

namespace {

const char* KindWord(AssetKind kind) {
  switch (kind) {
    case AssetKind::Sprite: return "sprite";
    case AssetKind::AudioClip: return "sound";
    case AssetKind::Material: return "material";
  }
  return "asset";
}

const char* Extension(AssetKind kind) {
  switch (kind) {
    case AssetKind::Sprite: return ".png";
    case AssetKind::AudioClip: return ".wav";
    case AssetKind::Material: return ".mat";
  }
  return "";
}

// The whole image as one sprite: four corners in the order top-left, top-right, bottom-left,
// bottom-right, pivot in the middle.
void WholeImage(Sprite& s) {
  s.textureWidth = s.width;
  s.textureHeight = s.height;
  s.rect = {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  s.pivot = {0.5f, 0.5f};
  // Half the size in world units, which puts the origin at the image's middle to match the pivot.
  // An image of 200x100 pixels at 100 pixels per unit gives corners at x = -1 and 1, y = -0.5 and
  // 0.5.
  const float hw = static_cast<float>(s.width) / s.pixelsPerUnit / 2, hh = static_cast<float>(s.height) / s.pixelsPerUnit / 2;
  s.vertices = {{-hw, hh}, {hw, hh}, {-hw, -hh}, {hw, -hh}};
  // These coordinates have y up, so the top corners carry 1. TexturePart and the renderer measure
  // from the top of the image instead.
  s.uv = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  s.triangles = {0, 1, 2, 2, 1, 3};
}

bool ReadJsonFile(const std::filesystem::path& file, Json* out, std::string* why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *why = "cannot be read";
    return false;
  }
  // The parser reports bad input by throwing; the exception is turned into a reason here so that
  // callers deal only with a false return.
  try {
    *out = Json::parse(in);
  } catch (const Json::exception& e) {
    *why = std::string("not valid JSON: ") + e.what();
    return false;
  }
  return true;
}

// Needs exactly `n` numbers and writes them to consecutive floats. Callers pass the first member
// of a Vec2 or Color, so those members must stay adjacent and in the order the JSON lists them. On
// failure the leading values may already be written: [1, "x"] sets out[0] and returns false.
bool ReadFloats(const Json& j, size_t n, float* out) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

// Sprite `name` of the sheet that describes the image `s` was read from (see LoadAsset).
bool CutFromSheet(const std::filesystem::path& sheetFile, std::string_view name, Sprite& s, std::string* why) {
  Json doc;
  if (!ReadJsonFile(sheetFile, &doc, why)) return false;
  if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_array()) {
    *why = "$: expected an object with a \"sprites\" list";
    return false;
  }
  if (doc.contains("pixelsPerUnit")) {
    // The value divides every vertex position below, so zero and negatives are refused. Without
    // the field the sprite keeps its default.
    if (!doc["pixelsPerUnit"].is_number() || doc["pixelsPerUnit"].get<float>() <= 0) {
      *why = "$.pixelsPerUnit: expected a number above 0";
      return false;
    }
    s.pixelsPerUnit = doc["pixelsPerUnit"].get<float>();
  }
  const Json& list = doc["sprites"];
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& e = list[i];
    // Entries that are malformed or have another name are passed over, so a mistake in one sprite
    // doesn't stop the others from loading. When a name occurs twice, the first entry is used.
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>() != name) continue;
    const std::string at = "$.sprites[" + std::to_string(i) + "]";
    float r[4];
    if (!e.contains("rect") || !ReadFloats(e["rect"], 4, r) || r[2] <= 0 || r[3] <= 0 || r[0] < 0 || r[1] < 0 ||
        r[0] + r[2] > static_cast<float>(s.textureWidth) || r[1] + r[3] > static_cast<float>(s.textureHeight)) {
      *why = at + ".rect: expected [x, y, width, height] in pixels (y up from the bottom) inside the " +
             std::to_string(s.textureWidth) + "x" + std::to_string(s.textureHeight) + " image";
      return false;
    }
    s.rect = {r[0], r[1], r[2], r[3]};
    // The whole-number size drops a fraction of a pixel, while `rect` and the mesh below keep it.
    s.width = static_cast<int>(r[2]);
    s.height = static_cast<int>(r[3]);
    if (e.contains("pivot") && !ReadFloats(e["pivot"], 2, &s.pivot.x)) {
      *why = at + ".pivot: expected [x, y] as fractions of the rectangle";
      return false;
    }
    const float ppu = s.pixelsPerUnit, tw = static_cast<float>(s.textureWidth), th = static_cast<float>(s.textureHeight);
    std::vector<Vec2> outline;  // pixels inside the rectangle
    if (e.contains("outline")) {
      const Json& o = e["outline"];
      // Triangle indices are stored in 16 bits, which is why the number of points is capped: with
      // 65535 points the highest index is 65534.
      if (!o.is_array() || o.size() < 3 || o.size() > 65535) {
        *why = at + ".outline: expected a list of at least three [x, y] points in pixels of the rectangle";
        return false;
      }
      for (size_t k = 0; k < o.size(); ++k) {
        Vec2 p;
        if (!ReadFloats(o[k], 2, &p.x) || p.x < 0 || p.y < 0 || p.x > r[2] || p.y > r[3]) {
          *why = at + ".outline[" + std::to_string(k) + "]: expected [x, y] in pixels inside the rectangle";
          return false;
        }
        outline.push_back(p);
      }
      // Triangles are read only together with an outline; a sprite without one gets the two
      // triangles of its rectangle, whatever the entry lists.
      if (!e.contains("triangles") || !e["triangles"].is_array() || e["triangles"].empty() ||
          e["triangles"].size() % 3 != 0) {
        *why = at + ".triangles: an outline needs its triangles, three indices each";
        return false;
      }
      for (const Json& t : e["triangles"]) {
        // An unsigned number too large for int64_t comes out negative from the conversion, so it
        // is refused as well.
        if (!t.is_number_integer() || t.get<int64_t>() < 0 || t.get<int64_t>() >= static_cast<int64_t>(outline.size())) {
          *why = at + ".triangles: every index must name a point of the outline (0 to " +
                 std::to_string(outline.size() - 1) + ")";
          return false;
        }
        s.triangles.push_back(static_cast<uint16_t>(t.get<int64_t>()));
      }
    } else {
      // Same corner order as in WholeImage, so the same six indices apply.
      outline = {{0, r[3]}, {r[2], r[3]}, {0, 0}, {r[2], 0}};
      s.triangles = {0, 1, 2, 2, 1, 3};
    }
    // Positions are relative to the pivot in world units, and uv is relative to the whole texture.
    // With rect [10, 20, 40, 60], pivot [0.5, 0], 100 pixels per unit and a 100x200 image, the
    // point (0, 60) lands at ((0 - 20) / 100, 60 / 100) = (-0.2, 0.6), with uv (10 / 100, 80 /
    // 200) = (0.1, 0.4).
    for (Vec2 p : outline) {
      s.vertices.push_back({(p.x - s.pivot.x * r[2]) / ppu, (p.y - s.pivot.y * r[3]) / ppu});
      s.uv.push_back({(r[0] + p.x) / tw, (r[1] + p.y) / th});
    }
    return true;
  }
  *why = "no sprite named " + Quoted(name);
  return false;
}

}  // namespace

// Turns a part of the sprite (0..1, from its top-left) into a part of the whole texture, also from
// the top-left, as DrawSprite takes it. For rect {10, 20, 40, 60} in a 100x200 texture, `top` is
// (200 - 80) / 200 = 0.6, and the full part {0, 0, 1, 1} becomes {0.1, 0.6, 0.4, 0.3}. Without a
// known texture size the part is returned unchanged.
Rect Sprite::TexturePart(const Rect& part) const {
  if (textureWidth <= 0 || textureHeight <= 0) return part;
  const float tw = static_cast<float>(textureWidth), th = static_cast<float>(textureHeight);
  // The rectangle's top edge, measured from the image's top.
  const float top = (th - rect.yMax()) / th;
  return {rect.x / tw + part.x * rect.width / tw, top + part.y * rect.height / th, part.width * rect.width / tw,
          part.height * rect.height / th};
}

// Only "_MainTex" is known. Other names change nothing here and read back as a zero offset from
// GetTextureOffset.
bool Material::SetTextureOffset(std::string_view property, Vec2 offset) {
  if (property != "_MainTex") return false;
  mainTextureOffset = offset;
  return true;
}

Vec2 Material::GetTextureOffset(std::string_view property) const {
  return property == "_MainTex" ? mainTextureOffset : Vec2{};
}

Material* Resources::CopyMaterial(const Material& original) {
  auto copy = std::make_unique<Material>(original);
  copy->kind = AssetKind::Material;
  // Found by its own address too, so that a clone of an object that holds the copy holds it.
  copy->address = original.address + " (instance " + std::to_string(++copies_) + ")";
  // The pointer is taken before ownership moves into the map. `copies_` only grows, so two copies
  // never share a key, even after one is released; a copy of "a (instance 1)" may become "a
  // (instance 1) (instance 2)".
  Material* raw = copy.get();
  assets_.emplace(copy->address, std::move(copy));
  copiedFrom_.emplace(raw, original.address);
  return raw;
}

namespace {

// Points every material field that names `from` at `to` instead.
class MaterialRepoint : public ReferenceVisitor {
 public:
  MaterialRepoint(const Asset* from, const Asset* to) : from_(from), to_(to) {}
  void AssetRef(const char*, const Asset*& asset, AssetKind) override {
    // `asset` refers to the component's own field, so the assignment changes the component itself.
    if (asset == from_) asset = to_;
  }

 private:
  const Asset* from_;
  const Asset* to_;
};

}  // namespace

bool Resources::ReleaseCopy(const Material* copy) {
  // Looks the pointer up without following it, so a null or a pointer to some other asset simply
  // yields false.
  auto it = copiedFrom_.find(copy);
  if (it == copiedFrom_.end()) return false;
  const std::string originalAddress = std::move(it->second);
  copiedFrom_.erase(it);
  // Copies of this copy now count as copies of its original.
  for (auto& [other, from] : copiedFrom_)
    if (from == copy->address) from = originalAddress;
  // The world's end destroys every holder anyway.
  if (!world_.objects().TearingDown()) {
    // The original may itself have been a copy that is already released, or may never have been
    // held here. Fields then become null rather than pointing at a material that is gone.
    auto original = assets_.find(originalAddress);
    const Asset* to =
        original != assets_.end() && original->second->kind == AssetKind::Material ? original->second.get() : nullptr;
    MaterialRepoint repoint(copy, to);
    world_.objects().ForEachComponent([&](Component& c) { c.Fields(repoint); });
  }
  // Must come last: this destroys the material, after the fields that named it were repointed and
  // its address was used above. The caller's pointer is dead from here on.
  assets_.erase(copy->address);
  return true;
}

const Asset* Resources::LoadAsset(std::string_view address, AssetKind kind, std::string* error) {
  // All kinds share one map, keyed by the full address. Once an address is held as a sprite,
  // asking for a sound under the same address fails, even if a .wav file exists.
  if (auto it = assets_.find(address); it != assets_.end()) {
    if (it->second->kind != kind) {
      if (error) *error = Quoted(address) + " is not a " + KindWord(kind);
      return nullptr;
    }
    return it->second.get();
  }
  // A sprite of a sheet: "<image>#<name>", cut from the image by <image>.sheet.
  std::string_view cut;
  std::string_view fileAddress = address;
  // Only sprites treat '#' specially, and the first one splits: "ui/icons#a#b" means the sprite
  // "a#b" of the image "ui/icons". The name never becomes part of a file path, so just the image
  // part is checked as an address.
  if (size_t hash = address.find('#'); kind == AssetKind::Sprite && hash != std::string_view::npos) {
    cut = address.substr(hash + 1);
    fileAddress = address.substr(0, hash);
    if (cut.empty()) {
      if (error) *error = Quoted(address) + " names no sprite after '#' (write <image address>#<sprite name>)";
      return nullptr;
    }
  }
  const char* ext = Extension(kind);
  if (!ValidAddress(fileAddress)) {
    if (error) *error = Quoted(address) + " is not a valid asset address (a relative path without . or .., names of at most 255 bytes)";
    return nullptr;
  }
  std::filesystem::path file = contentDir_ / (std::string(fileAddress) + ext);
  std::string why;
  std::unique_ptr<Asset> asset;
  std::error_code ec;
  const std::string shown = "content/" + std::string(fileAddress);
  if (!std::filesystem::is_regular_file(file, ec)) {
    why = "no " + std::string(KindWord(kind)) + " at " + shown + ext;
  } else if (kind == AssetKind::Sprite) {
    auto s = std::make_unique<Sprite>();
    if (ReadPngSize(file, &s->width, &s->height, &why)) {
      WholeImage(*s);
      if (!cut.empty()) {
        std::filesystem::path sheet = contentDir_ / (std::string(fileAddress) + ".sheet");
        std::string sheetWhy;
        *s = Sprite{};
        // The sprite was reset because CutFromSheet appends to the mesh lists and would otherwise
        // leave the whole image's quad in front. The image size now goes into the texture fields,
        // which bound the rectangle; width and height come from the rectangle itself.
        ReadPngSize(file, &s->textureWidth, &s->textureHeight, &sheetWhy);
        if (!std::filesystem::is_regular_file(sheet, ec)) {
          why = "no sheet at " + shown + ".sheet to cut " + Quoted(cut) + " from";
          s.reset();
        } else if (!CutFromSheet(sheet, cut, *s, &sheetWhy)) {
          why = shown + ".sheet: " + sheetWhy;
          s.reset();
        }
      }
      if (s) asset = std::move(s);
    }
  } else if (kind == AssetKind::Material) {
    auto m = std::make_unique<Material>();
    Json doc;
    if (ReadJsonFile(file, &doc, &why)) {
      if (!doc.is_object()) {
        why = "$: expected an object with mainTexture, color, mainTextureOffset and mainTextureScale";
      } else {
        for (auto& [key, value] : doc.items()) {
          if (key == "mainTexture") {
            std::string texWhy;
            // An explicit null means no texture and is not an error.
            if (value.is_null()) continue;
            // Goes back through LoadAsset, so the texture is shared with other users and may be a
            // sheet's sprite. The nesting ends there, since loading a sprite loads no further
            // asset.
            m->mainTexture = value.is_string() ? LoadSprite(value.get<std::string>(), &texWhy) : nullptr;
            if (!m->mainTexture) why = "$.mainTexture: " + (texWhy.empty() ? "expected a sprite address" : texWhy);
          } else if (key == "color") {
            if (!ReadFloats(value, 4, &m->color.r)) why = "$.color: expected [r, g, b, a]";
          } else if (key == "mainTextureOffset") {
            if (!ReadFloats(value, 2, &m->mainTextureOffset.x)) why = "$.mainTextureOffset: expected [x, y]";
          } else if (key == "mainTextureScale") {
            if (!ReadFloats(value, 2, &m->mainTextureScale.x)) why = "$.mainTextureScale: expected [x, y]";
          } else {
            why = "$." + key + ": unknown field (a material has mainTexture, color, mainTextureOffset, mainTextureScale)";
          }
          // Stops at the first bad field, so that a later one can't overwrite its reason. A
          // material with any bad or unknown field is refused as a whole.
          if (!why.empty()) break;
        }
      }
      if (why.empty()) asset = std::move(m);
    }
  } else {
    auto c = std::make_unique<AudioClip>();
    if (ReadWav(file, c.get(), false, &why)) asset = std::move(c);
  }
  if (!asset) {
    if (error) {
      // These reasons already name the file concerned, which may be the sheet rather than the
      // image; the others get the asset's file put in front.
      if (why.rfind("no ", 0) == 0 || why.rfind("content/", 0) == 0)
        *error = why;
      else
        *error = shown + ext + ": " + why;
    }
    // Failures are not remembered, so a later call looks at the disk again.
    return nullptr;
  }
  asset->address = std::string(address);
  asset->kind = kind;
  asset->file = file;
  size_t slash = address.rfind('/');
  // The last part of the address, including a sheet name: "ui/icons#gear" is named "icons#gear".
  asset->name = std::string(slash == std::string_view::npos ? address : address.substr(slash + 1));
  const Asset* raw = asset.get();
  assets_.emplace(std::string(address), std::move(asset));
  return raw;
}

GameObject* Resources::LoadTemplate(std::string_view address, std::vector<std::string>* errors) {
  if (auto it = templates_.find(address); it != templates_.end()) return it->second;
  std::vector<std::string> local;
  std::vector<std::string>* errs = errors ? errors : &local;
  if (!ValidAddress(address)) {
    errs->push_back(Quoted(address) + " is not a valid template address");
    return nullptr;
  }
  if (loading_.count(address)) {
    errs->push_back("content/" + std::string(address) + ".json: the template refers to itself");
    return nullptr;
  }
  // Marks the address as being loaded, so that a request for it made while its own file is still
  // being read meets the check above instead of recursing without end.
  loading_.insert(std::string(address));
  std::vector<GameObject*> roots;
  bool ok = LoadContentFile(world_, contentDir_ / (std::string(address) + ".json"), true, &roots, errs);
  // Cleared on failure too; otherwise the next attempt would be reported as a template that refers
  // to itself.
  loading_.erase(loading_.find(address));
  if (!ok) {
    if (!errors)
      for (auto& e : local) Log::Error(e);
    return nullptr;
  }
  // Marked before it enters `templates_`, so later calls get a tree that is already a template.
  // The tree's first root stands for the whole file.
  TreeBuilder(world_).MarkTemplate(roots.front());
  templates_.emplace(std::string(address), roots.front());
  return roots.front();
}

std::vector<std::string> Resources::TemplateAddresses() const {
  std::vector<std::string> out;
  std::error_code ec;
  if (!std::filesystem::is_directory(contentDir_, ec)) return out;
  for (auto& e : std::filesystem::recursive_directory_iterator(contentDir_, ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    // The generic form uses '/' on every platform, which the prefix tests below and the addresses
    // themselves depend on.
    std::string rel = e.path().lexically_relative(contentDir_).generic_string();
    if (rel.rfind("Scenes/", 0) == 0 || rel.rfind("Data/", 0) == 0) continue;
    // Cuts the five characters of ".json": "UI/Button.json" becomes "UI/Button", ready for
    // LoadTemplate.
    out.push_back(rel.substr(0, rel.size() - 5));
  }
  // Directory iteration has no fixed order; sorting makes the list repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// ---------------------------------------------------------------- World: scenes and clones

bool World::LoadScene(std::string_view name, std::vector<std::string>* errors) {
  std::vector<GameObject*> roots;
  std::vector<std::string> local;
  if (!LoadContentFile(*this, config_.contentDir / "Scenes" / (std::string(name) + ".json"), false, &roots,
                       errors ? errors : &local)) {
    // `local` stays empty when the caller passed a list, so errors are logged only if nobody else
    // receives them.
    for (auto& e : local) Log::Error(e);
    return false;
  }
  // Reached only once the new scene has loaded, so a failed load doesn't replace the current
  // scenes. Listeners are told afterwards and find the new scene active.
  store_.ReplaceLoadedScenes(name, roots);
  sceneLoaded.Invoke(store_.activeScene());
  return true;
}

// Accepts a template or an object in a scene. The copy is made first and then placed under
// `parent`; a null or destroyed original is logged and gives null, so callers need to check the
// result.
GameObject* World::Instantiate(GameObject* original, Transform* parent) {
  if (!original || !original->IsAlive()) {
    Log::Error("Instantiate: the object to clone is missing or destroyed");
    return nullptr;
  }
  GameObject* clone = CloneTree(*this, original);
  store_.Place(clone, parent, nullptr);
  return clone;
}

}  // namespace engine
