// What `tapfield play` and `tapfield sim` share in starting a game: the content check before
// anything opens, the wiring of the backends the command chose into the game's world, and the
// report of a start that failed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ads/AdServices.h"
#include "ads/SimulatedAdNetwork.h"
#include "game/GameHost.h"
#include "platform/SqlitePreferenceStore.h"

namespace engine {
class AudioBackend;
class Button;
class GameObject;
class World;
class DeviceProperties;
class HttpClient;
class PreferenceStore;
class Reachability;
}  // namespace engine

namespace apps {

// The backends of one game, as the command picked them. Pointers are not owned and must outlive
// the game; null ones take the world's defaults (see engine::WorldConfig).
struct Backends {
  engine::PreferenceStore* prefs = nullptr;  // required
  engine::Reachability* reachability = nullptr;
  engine::HttpClient* http = nullptr;
  engine::DeviceProperties* device = nullptr;  // null: the build properties cannot be read
  engine::AudioBackend* audio = nullptr;
  ads::AdConfig ads;  // copied into the world; what it points to is not
};

// A content problem or warning as the check words it ("content/Scenes/Game.json: ...", files
// relative to the content directory) with its files named under `dir`, the directory checked.
std::string NamedUnder(const std::string& line, const std::filesystem::path& dir);

// What the shipped content holds beside the game: the gallery scene, its component types and its
// checks. Every start and content check of the shipped content hands it in (Wire, ContentReady,
// check-content, and the tests and benchmarks that start the game themselves).
game::ContentExtras ShippedExtras();

// Checks the content the game loads; on problems lists them on `err` after
// "tapfield COMMAND: the content has N problem(s)" and returns false.
bool ContentReady(const char* command, FILE* err);

// What the store's refusals add for a player of either command: the other data directory that
// --data-dir names.
platform::SqlitePreferenceStore::Advice GameStoreAdvice();

// The start of the game scene `scene` on `backends`, seeded with `seed`; the content counts as
// checked (ContentReady).
game::GameHostConfig Wire(const Backends& backends, const std::string& scene, uint64_t seed);

// "tapfield COMMAND: the game did not start:" and the errors, on `err`.
void ReportNotStarted(const char* command, const std::vector<std::string>& errors, FILE* err);

// The back or close button of the topmost screen, when it is shown and nothing covers it:
// among the active, interactable buttons named btn_Back or btn_Close whose centre the pointer
// would hit, the one drawn last. `hits` is scratch space, kept by the caller so that no frame
// allocates.
engine::Button* TopmostBackButton(engine::World& world, std::vector<engine::GameObject*>& hits);
// The phone's back key: presses that button, if there is one, as a finger would this frame.
void PressBack(engine::World& world, std::vector<engine::GameObject*>& hits);

}  // namespace apps
