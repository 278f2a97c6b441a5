// Assets and templates by address, loaded from the content directory on first use and kept for
// the life of the world. Templates are inactive object trees outside every scene; they are
// cloned, never run.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"

namespace engine {

class World;
class GameObject;

class Resources {
 public:
  Resources(World& world, std::filesystem::path contentDir);
  ~Resources();
  const std::filesystem::path& contentDir() const { return contentDir_; }

  // The asset at content/<address>.png (sprites), .wav (clips) or .mat (materials: a JSON
  // object of mainTexture, color, mainTextureOffset, mainTextureScale); null with a reason when
  // the file is missing or unreadable. A sprite address "<image>#<name>" cuts the sprite <name>
  // from content/<image>.png as content/<image>.sheet describes it: a JSON object
  // {"pixelsPerUnit": 100, "sprites": [{"name", "rect": [x, y, w, h], "pivot": [x, y],
  // "outline": [[x, y], ...], "triangles": [...]}]}, pixels with y up from the bottom of the
  // image (rect) or of the rectangle (outline); without an outline the sprite is its rectangle.
  const Asset* LoadAsset(std::string_view address, AssetKind kind, std::string* error = nullptr);
  const Sprite* LoadSprite(std::string_view address, std::string* error = nullptr) {
    return static_cast<const Sprite*>(LoadAsset(address, AssetKind::Sprite, error));
  }
  const AudioClip* LoadAudioClip(std::string_view address, std::string* error = nullptr) {
    return static_cast<const AudioClip*>(LoadAsset(address, AssetKind::AudioClip, error));
  }

  const Material* LoadMaterial(std::string_view address, std::string* error = nullptr) {
    return static_cast<const Material*>(LoadAsset(address, AssetKind::Material, error));
  }
  // A private copy of `original`, kept until ReleaseCopy (or the world's end), that its holder
  // may change without touching what else uses the original.
  Material* CopyMaterial(const Material& original);
  // Lets a copy made by CopyMaterial go. A field of any object that still names it (a clone
  // not awake yet) names instead the asset it was copied from, or nothing when that is not
  // one the resources hold. False, with nothing changed, for anything else.
  bool ReleaseCopy(const Material* copy);

  // Every asset held now: loaded ones, copies and kept clips.
  size_t AssetCount() const { return assets_.size() + kept_.size(); }

  // Keeps a clip made at run time (a download) for the life of the world; returns it.
  const AudioClip* Keep(std::unique_ptr<AudioClip> clip);

  // The template at content/<address>.json, loaded once. On content errors: null, and the
  // errors (file, JSON path, what is wrong) are appended to `errors`.
  GameObject* LoadTemplate(std::string_view address, std::vector<std::string>* errors = nullptr);
  template <class T>
  T* Load(std::string_view address) {
    GameObject* go = LoadTemplate(address);
    return go ? go->template GetComponent<T>() : nullptr;
  }
  // Every template address under the content directory (files outside Scenes/ and Data/).
  std::vector<std::string> TemplateAddresses() const;

 private:
  World& world_;
  std::filesystem::path contentDir_;
  std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets_;
  std::vector<std::unique_ptr<AudioClip>> kept_;
  int copies_ = 0;
  std::map<const Material*, std::string> copiedFrom_;  // each live copy: its original's address
  std::map<std::string, GameObject*, std::less<>> templates_;
  std::set<std::string, std::less<>> loading_;
};

}  // namespace engine
