// The checks across the components of the gallery scene, beside the ones each component makes
// of its own fields: the managers its pieces reach through Instance, and the view rows its
// demo views open.
#pragma once

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace gallery {

inline constexpr const char* kSceneFile = "content/Scenes/Gallery.json";

// Appends "content/Scenes/Gallery.json: <JSON path>: <what is wrong>" for each problem of the
// scene whose root objects are `roots`.
void CheckGalleryScene(const std::vector<engine::GameObject*>& roots, std::vector<std::string>& errors);

}  // namespace gallery
