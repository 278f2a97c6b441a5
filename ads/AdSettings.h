// The ad settings of content/Data/AdSettings.json: the production ad unit identifiers of the
// game's own ad components and the URL of the remote-configuration document.
//
//   {"remoteConfigUrl": "Data/RemoteConfig.json",
//    "units": {"KAVAdaptiveBanner": "ca-app-pub-<16 digits>/<10 digits>", "KAVCollapseBanner": ...,
//              "KAVInterstitialImage": ..., "KAVNativeAdManager": ...}}
//
// A URL without a scheme is a file under content/, fetched as a file:// URL.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ads {

struct AdSettings {
  static constexpr const char* kFile = "Data/AdSettings.json";
  static constexpr const char* kRemoteDocument = "Data/RemoteConfig.json";
  std::string remoteConfigUrl;               // resolved: http://, https:// or file://
  std::map<std::string, std::string> units;  // component type name -> ad unit identifier, of ads::kAdUnitOwners

  // Reads and checks the settings of `contentDir`; every problem is appended to `errors` as
  // "content/<file>: <JSON path>: <what is wrong>", and what could not be read stays empty.
  static AdSettings Load(const std::filesystem::path& contentDir, std::vector<std::string>* errors);
  // The unit of `owner`, or empty.
  std::string Unit(const std::string& owner) const;
};

// Whether `id` has the form ca-app-pub-<16 digits>/<10 digits>.
bool IsAdUnitId(const std::string& id);

// Checks the bundled remote-configuration document (a JSON object of at most 64 KiB).
void CheckRemoteDocument(const std::filesystem::path& contentDir, std::vector<std::string>* errors);

// Every ad content problem: the settings and the bundled document.
std::vector<std::string> CheckAdContent(const std::filesystem::path& contentDir);

}  // namespace ads
