// Laying out glyph sprites into one mesh.
#include "kav/YMOTextMesh.h"

#include <set>

#include "engine/Routine.h"
#include "kav/SpriteMeshCommon.h"

namespace {

// The text as 16-bit units, each with the UTF-8 text of its character (empty for the halves of
// a character above U+FFFF, which no one-character key can name).
void Units(const std::string& s, std::vector<std::string>& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the character; a stray continuation byte (0x80 to 0xBF)
    // counts as one unit, so the loop always advances.
    size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A character cut off at the end of the string is shortened to the bytes that remain, and is
    // then stored as an ordinary unit.
    if (i + len > s.size()) len = s.size() - i;
    if (len == 4) {
      out.emplace_back();
      out.emplace_back();
    } else {
      out.push_back(s.substr(i, len));
    }
    i += len;
  }
}

// An empty string gives 0 and a four-byte character 2, so Validate rejects both as keys.
size_t UnitCount(const std::string& s) {
  std::vector<std::string> units;
  Units(s, units);
  return units.size();
}

}  // namespace

void YMOTextMesh::AddMissingThings() {
  if (!hashMaps) {
    hashMaps = std::make_unique<std::map<std::string, const engine::Sprite*>>();
    // When a key is listed twice, the later sprite replaces the earlier one.
    for (size_t i = 0; i < chars.size(); ++i) {
      // A table with fewer sprites than keys leaves the rest without a glyph.
      (*hashMaps)[chars[i]] = i < sprites.size() ? sprites[i] : nullptr;
    }
  }
  sprite_mesh::AddMissingThings(*this, meshFilter, meshRenderer);
}

// Reads `text` after the wait, so changes made during the 0.1 s are included.
engine::Routine YMOTextMesh::StagedDisplay() {
  co_await engine::WaitSeconds(0.1f);
  Display(text);
}

// Calls at 0 s and 0.05 s lead to a single redraw at about 0.15 s, because the second call drops
// the first wait.
void YMOTextMesh::Display() {
  StopAllRoutines();
  StartRoutine(StagedDisplay());
}

// Leaves `text` untouched, so a staged redraw that is still pending will later draw `text` in
// place of `value`.
void YMOTextMesh::Display(const std::string& value) {
  AddMissingThings();
  meshRenderer->sortingLayerID = sortingLayerID;
  meshRenderer->sortingOrder = sortingOrder;
  std::vector<std::string> units;
  Units(value, units);
  const size_t n = units.size();
  // Each unit owns four vertices and six indices, whether or not it has a glyph. A skipped slot
  // keeps its zero indices, which form triangles without area, so the gap draws nothing and later
  // slots need no renumbering.
  vertices.assign(4 * n, {});
  triangles.assign(6 * n, 0);
  uv.assign(4 * n, {});
  const engine::Sprite* texture = nullptr;
  for (size_t i = 0; i < n; ++i) {
    auto it = hashMaps->find(units[i]);
    if (units[i].empty() || it == hashMaps->end()) continue;
    // Four units at wchar 0.5 start at -1 and are placed at -1, -0.5, 0 and 0.5.
    const float posX = (static_cast<float>(n) * wchar) * -0.5f + wchar * static_cast<float>(i);
    const engine::Sprite* glyph = it->second;
    // A glyph of another shape would run into its neighbours' slots; content reports it.
    if (!glyph || glyph->vertices.size() != 4 || glyph->triangles.size() != 6) continue;
    // One texture serves the whole mesh, so when the material names none, all glyphs are drawn
    // from the image of the first one found.
    if (!texture) texture = glyph;
    for (size_t j = 0; j < 4; ++j) {
      vertices[4 * i + j] = {glyph->vertices[j].x + posX, glyph->vertices[j].y, 0};
      uv[4 * i + j] = glyph->uv[j];
    }
    // Shifts the glyph's indices to its own slot: index 3 of the glyph in slot 2 becomes 4 * 2 + 3
    // = 11.
    for (size_t k = 0; k < 6; ++k) triangles[6 * i + k] = static_cast<int32_t>(4 * i + glyph->triangles[k]);
  }
  mesh = std::make_shared<engine::Mesh>();
  mesh->vertices = vertices;
  mesh->uv = uv;
  mesh->triangles = triangles;
  meshFilter->mesh = mesh;
  meshRenderer->sharedMaterial = material;
  meshRenderer->texture = texture;  // the glyphs' image, drawn when the material names none
}

// `seen` collects the valid keys while looking for duplicates and then serves as the glyph list
// for checking `text`, so the key loop has to come first.
void YMOTextMesh::Validate(engine::Validator& v) {
  std::set<std::string> seen;
  for (size_t i = 0; i < chars.size(); ++i) {
    const std::string at = ".chars[" + std::to_string(i) + "]";
    if (UnitCount(chars[i]) != 1)
      v.Error(at, "\"" + chars[i] + "\" is not one character; each key names the one character its glyph draws");
    else if (!seen.insert(chars[i]).second)
      v.Error(at, "\"" + chars[i] + "\" is listed twice; each character has one glyph");
  }
  if (sprites.size() < chars.size())
    v.Error(".sprites", std::to_string(chars.size()) + " characters but " + std::to_string(sprites.size()) +
                            " glyph sprites; sprites[i] draws chars[i], so give every character its sprite");
  for (size_t i = 0; i < sprites.size(); ++i) {
    if (!sprites[i]) continue;
    if (std::string why = sprite_mesh::NotAGlyph(*sprites[i]); !why.empty())
      v.Error(".sprites[" + std::to_string(i) + "]", why);
  }
  std::vector<std::string> units;
  Units(text, units);
  // A set, so a character that occurs many times in the text is reported once. Spaces and the
  // empty halves of characters above U+FFFF are not reported.
  std::set<std::string> missing;
  for (const std::string& u : units)
    if (u != " " && !u.empty() && !seen.count(u)) missing.insert(u);
  for (const std::string& m : missing)
    v.Warning(".text", "no glyph for \"" + m + "\"; it shows as a gap (add it to chars and sprites)");
}
