// The simulator's state dump, built from one description of its fields: the same table gives
// the JSON line, the --help text and the README's sentence. It reads a world and its store
// (DumpSource), so that the browser build's page gives the same dump of the game it plays.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace engine {
class PreferenceStore;
class World;
}  // namespace engine

namespace sim {

class Simulator;

// What a dump reads: the running world (null before a game starts), its store and the frames
// run so far.
class DumpSource {
 public:
  DumpSource(engine::World* world, engine::PreferenceStore& prefs, int64_t frames)
      : world_(world), prefs_(prefs), frames_(frames) {}
  explicit DumpSource(Simulator& sim);

  bool running() const { return world_ != nullptr; }
  engine::World& world() const { return *world_; }
  // The world's instance of the manager type T (T::Instance), or null when no game runs.
  template <class T>
  T* Instance() const {
    return world_ ? T::Instance(*world_) : nullptr;
  }
  engine::PreferenceStore& prefs() const { return prefs_; }
  int64_t frames() const { return frames_; }

 private:
  engine::World* world_;
  engine::PreferenceStore& prefs_;
  int64_t frames_;
};

struct DumpField {
  const char* name;
  const char* meaning;  // shown after the name in --help and the README; empty when the name says it
  nlohmann::json (*value)(const DumpSource& sim);
  // Null values are left out of the dump: the field belongs to pieces a scene may not place.
  bool whenPlaced = false;
};

std::span<const DumpField> DumpFields();
// One dump as a JSON object with every field of the table.
nlohmann::json Dump(const DumpSource& source);
inline nlohmann::json Dump(Simulator& sim) { return Dump(DumpSource(sim)); }
// The views in the canvas window's history, bottom first: the dump's `screens`.
nlohmann::json ScreensField(const DumpSource& sim);
inline nlohmann::json ScreensField(Simulator& sim) { return ScreensField(DumpSource(sim)); }
// "`t` (game seconds), `frame`, ..." as the README's sentence lists them.
std::string DumpFieldsText();

}  // namespace sim
