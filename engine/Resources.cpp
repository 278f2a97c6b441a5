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

uint32_t Be32(const unsigned char* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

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

static bool ValidAddress(std::string_view a) {
  if (a.empty() || a.front() == '/' || a.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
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

const AudioClip* Resources::Keep(std::unique_ptr<AudioClip> clip) {
  kept_.push_back(std::move(clip));
  return kept_.back().get();
}

const Asset* Resources::LoadAsset(std::string_view address, AssetKind kind, std::string* error) {
  if (auto it = assets_.find(address); it != assets_.end()) {
    if (it->second->kind != kind) {
      if (error) *error = Quoted(address) + " is not a " + (kind == AssetKind::Sprite ? "sprite" : "sound");
      return nullptr;
    }
    return it->second.get();
  }
  const char* ext = kind == AssetKind::Sprite ? ".png" : ".wav";
  if (!ValidAddress(address)) {
    if (error) *error = Quoted(address) + " is not a valid asset address (a relative path without . or .., names of at most 255 bytes)";
    return nullptr;
  }
  std::filesystem::path file = contentDir_ / (std::string(address) + ext);
  std::string why;
  std::unique_ptr<Asset> asset;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    why = "no " + std::string(kind == AssetKind::Sprite ? "sprite" : "sound") + " at content/" + std::string(address) + ext;
  } else if (kind == AssetKind::Sprite) {
    auto s = std::make_unique<Sprite>();
    if (ReadPngSize(file, &s->width, &s->height, &why)) asset = std::move(s);
  } else {
    auto c = std::make_unique<AudioClip>();
    if (ReadWav(file, c.get(), false, &why)) asset = std::move(c);
  }
  if (!asset) {
    if (error) *error = why.rfind("no ", 0) == 0 ? why : "content/" + std::string(address) + ext + ": " + why;
    return nullptr;
  }
  asset->address = std::string(address);
  asset->kind = kind;
  asset->file = file;
  size_t slash = address.rfind('/');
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
  loading_.insert(std::string(address));
  std::vector<GameObject*> roots;
  bool ok = LoadContentFile(world_, contentDir_ / (std::string(address) + ".json"), true, &roots, errs);
  loading_.erase(loading_.find(address));
  if (!ok) {
    if (!errors)
      for (auto& e : local) Log::Error(e);
    return nullptr;
  }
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
    std::string rel = e.path().lexically_relative(contentDir_).generic_string();
    if (rel.rfind("Scenes/", 0) == 0 || rel.rfind("Data/", 0) == 0) continue;
    out.push_back(rel.substr(0, rel.size() - 5));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// ---------------------------------------------------------------- World: scenes and clones

bool World::LoadScene(std::string_view name, std::vector<std::string>* errors) {
  std::vector<GameObject*> roots;
  std::vector<std::string> local;
  if (!LoadContentFile(*this, config_.contentDir / "Scenes" / (std::string(name) + ".json"), false, &roots,
                       errors ? errors : &local)) {
    for (auto& e : local) Log::Error(e);
    return false;
  }
  store_.ReplaceLoadedScenes(name, roots);
  sceneLoaded.Invoke(store_.activeScene());
  return true;
}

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
