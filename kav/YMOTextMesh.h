// A string drawn as one mesh of glyph sprites looked up by character: `sprites[i]` draws
// `chars[i]`, glyphs advance by `wchar` local units and the text is centred on the object's
// origin. A character without a glyph leaves a gap (so spaces need none). Made for text that
// changes rarely: every redraw makes a new mesh, and Display() gathers bursts of changes into
// one redraw 0.1 s after the last.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Mesh.h"

class YMOTextMesh : public engine::Component {
  ENGINE_COMPONENT(YMOTextMesh, engine::Component)

 public:
  std::string text;
  std::vector<std::string> chars;  // glyph keys, one character each
  std::vector<const engine::Sprite*> sprites;
  int sortingLayerID = 0;
  int sortingOrder = 0;
  engine::Ref<engine::MeshFilter> meshFilter;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  std::shared_ptr<engine::Mesh> mesh;
  std::vector<engine::Vec3> vertices = std::vector<engine::Vec3>(4);
  std::vector<int32_t> triangles = std::vector<int32_t>(6);
  std::vector<engine::Vec2> uv;
  const engine::Material* material = nullptr;
  // Built once from chars and sprites on the first redraw; later changes to them are not seen.
  std::unique_ptr<std::map<std::string, const engine::Sprite*>> hashMaps;
  float wchar = 0.5f;  // advance per character, local units

  // The staged redraw: cancels a pending one and redraws with `text` 0.1 s (game time) from now.
  void Display();
  // Redraws with `value` at once. Characters count as text engines count them: one unit each
  // below U+10000, two above (whose halves find no glyph).
  void Display(const std::string& value);
  // Builds hashMaps when it does not exist yet, then takes or adds the mesh filter and renderer.
  void AddMissingThings();

  void Awake() override { Display(text); }
  void Fields(engine::FieldVisitor& v) override {
    v("text", text);
    v("chars", chars);
    v("sprites", sprites);
    v("sortingLayerID", sortingLayerID);
    v("sortingOrder", sortingOrder);
    v("material", material);
    v("wchar", wchar);
  }
  void Validate(engine::Validator& v) override;

 private:
  engine::Routine StagedDisplay();
};
