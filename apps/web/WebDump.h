// The page's state dump for tests (window.tapfield.dump()): the fields of `tapfield sim`'s dump
// that a played game has, under the same names.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace engine {
class PreferenceStore;
class Reachability;
class World;
}  // namespace engine

namespace apps::web {

nlohmann::json Dump(engine::World& world, engine::PreferenceStore& prefs, const engine::Reachability& net,
                    int64_t frames);

}  // namespace apps::web
