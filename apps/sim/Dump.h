// The simulator's state dump, built from one description of its fields: the same table gives
// the JSON line, the --help text and the README's sentence.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace sim {

class Simulator;

struct DumpField {
  const char* name;
  const char* meaning;  // shown after the name in --help and the README; empty when the name says it
  nlohmann::json (*value)(Simulator& sim);
  // Null values are left out of the dump: the field belongs to pieces a scene may not place.
  bool whenPlaced = false;
};

std::span<const DumpField> DumpFields();
// One dump as a JSON object with every field of the table.
nlohmann::json Dump(Simulator& sim);
// The views in the canvas window's history, bottom first: the dump's `screens`.
nlohmann::json ScreensField(Simulator& sim);
// "`t` (game seconds), `frame`, ..." as the README's sentence lists them.
std::string DumpFieldsText();

}  // namespace sim
