// Loading and checking of the ad settings and the bundled remote-configuration document.
#include "ads/AdSettings.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ads/AdUnits.h"
#include "ads/JsonDepth.h"

namespace ads {

namespace {

using nlohmann::json;

// Turns the settings file into checked values and gathers every problem as text instead of
// throwing. ReadJson opens a file and applies the size, nesting and syntax checks in that order,
// stopping at the first that fails. Load then checks each setting on its own, so one bad entry
// does not hide others, and stores only values that passed. CheckAdContent runs the same checks
// for their messages alone.
bool ReadJson(const std::filesystem::path& file, const std::string& name, json& out, std::vector<std::string>* errors,
              size_t maxBytes = 0) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    errors->push_back("content/" + name + ": the file is missing or unreadable");
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // A limit of 0 means none.
  if (maxBytes && text.str().size() > maxBytes) {
    errors->push_back("content/" + name + ": " + std::to_string(text.str().size()) + " bytes, more than the " +
                      std::to_string(maxBytes) + " a remote document may have");
    return false;
  }
  // Measured on the raw text, so a document nested too deeply never reaches the parser.
  if (JsonNesting(text.str()) > kMaxJsonNesting) {
    errors->push_back("content/" + name + ": nested deeper than " + std::to_string(kMaxJsonNesting) +
                      " levels of arrays and objects; a settings document is flat");
    return false;
  }
  try {
    out = json::parse(text.str());
  } catch (const json::exception& e) {  // a syntax error, or a number beyond the double range
    errors->push_back("content/" + name + ": not JSON: " + e.what());
    return false;
  }
  return true;
}

}  // namespace

bool IsAdUnitId(const std::string& id) {
  static const std::string kPrefix = "ca-app-pub-";
  // The length must be 11 + 16 + 1 + 10 = 38 characters.
  if (id.size() != kPrefix.size() + 16 + 1 + 10 || id.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  for (size_t i = kPrefix.size(); i < id.size(); ++i) {
    // Index 27 must hold the slash; indexes 11 to 26 and 28 to 37 must be digits.
    bool slash = i == kPrefix.size() + 16;
    if (slash ? id[i] != '/' : (id[i] < '0' || id[i] > '9')) return false;
  }
  return true;
}

AdSettings AdSettings::Load(const std::filesystem::path& contentDir, std::vector<std::string>* errors) {
  std::vector<std::string> local;
  // Gives the code below a list to append to when the caller passes null.
  if (!errors) errors = &local;
  AdSettings s;
  const std::string file = std::string("content/") + kFile;
  json doc;
  if (!ReadJson(contentDir / kFile, kFile, doc, errors)) return s;
  if (!doc.is_object()) {
    errors->push_back(file + ": $: the settings are a JSON object with \"remoteConfigUrl\" and \"units\"");
    return s;
  }
  // Unknown keys are reported, but the known ones are still read.
  for (auto& [key, value] : doc.items())
    if (key != "remoteConfigUrl" && key != "units")
      errors->push_back(file + ": $." + key + ": unknown setting (known: remoteConfigUrl, units)");

  // Refusing an empty string here also makes url[0] below a real character.
  if (!doc.contains("remoteConfigUrl") || !doc["remoteConfigUrl"].is_string() || doc["remoteConfigUrl"].get<std::string>().empty()) {
    errors->push_back(file + ": $.remoteConfigUrl: a URL (http://, https://) or a file under content/ is required");
  } else {
    std::string url = doc["remoteConfigUrl"];
    if (url.find("://") != std::string::npos) {
      if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
        s.remoteConfigUrl = url;
      } else {
        errors->push_back(file + ": $.remoteConfigUrl: \"" + url + "\" is neither http(s):// nor a file under content/");
      }
    } else if (url.find("..") != std::string::npos || url[0] == '/') {
      errors->push_back(file + ": $.remoteConfigUrl: \"" + url + "\" must name a file inside content/ (no \"..\", not absolute)");
    } else {
      // With an error code these calls report failure instead of throwing, and a path that cannot
      // be examined ends up as not a file.
      std::error_code ec;
      std::filesystem::path p = std::filesystem::absolute(contentDir / url, ec).lexically_normal();
      if (!std::filesystem::is_regular_file(p, ec))
        errors->push_back(file + ": $.remoteConfigUrl: \"" + url + "\" is not a file under content/");
      else
        s.remoteConfigUrl = "file://" + p.generic_string();
    }
  }

  if (!doc.contains("units") || !doc["units"].is_object()) {
    errors->push_back(file + ": $.units: an object of ad unit identifiers by component is required");
    // The remote URL found above is kept even without units.
    return s;
  }
  const json& units = doc["units"];
  for (auto& [key, value] : units.items()) {
    const std::string& name = key;  // the web build's compiler cannot capture a structured binding
    if (std::none_of(kAdUnitOwners.begin(), kAdUnitOwners.end(),
                     [&](const AdUnitOwner& o) { return o.component == name; })) {
      errors->push_back(file + ": $.units." + key + ": no component by that name takes an ad unit");
      continue;
    }
    // The type is tested first because get<std::string>() throws on any other type.
    if (!value.is_string() || !IsAdUnitId(value.get<std::string>())) {
      std::string shown = value.dump();
      // Long values are cut to 77 characters plus the dots, 80 in all.
      if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
      errors->push_back(file + ": $.units." + key + ": " + shown +
                        " is not an ad unit identifier; write ca-app-pub-<16 digits>/<10 digits>");
      continue;
    }
    s.units[key] = value.get<std::string>();
  }
  // Looks in the document, not in s.units, so a malformed unit is reported once and not also as
  // missing.
  for (const AdUnitOwner& owner : kAdUnitOwners)
    if (!units.contains(std::string(owner.component)))
      errors->push_back(file + ": $.units: the unit of " + std::string(owner.component) + " is missing");
  return s;
}

std::string AdSettings::Unit(const std::string& owner) const {
  auto it = units.find(owner);
  return it == units.end() ? std::string() : it->second;
}

void CheckRemoteDocument(const std::filesystem::path& contentDir, std::vector<std::string>* errors) {
  json doc;
  // The limit is 65536 bytes. errors must not be null here, unlike in Load.
  if (!ReadJson(contentDir / AdSettings::kRemoteDocument, AdSettings::kRemoteDocument, doc, errors, 64 * 1024)) return;
  if (!doc.is_object())
    errors->push_back(std::string("content/") + AdSettings::kRemoteDocument + ": $: the document is one JSON object of keys and values");
}

std::vector<std::string> CheckAdContent(const std::filesystem::path& contentDir) {
  std::vector<std::string> errors;
  // The loaded settings are dropped; only the messages matter, with those about the settings
  // coming before those about the remote document. An empty list means no problem was found.
  AdSettings::Load(contentDir, &errors);
  CheckRemoteDocument(contentDir, &errors);
  return errors;
}

}  // namespace ads
