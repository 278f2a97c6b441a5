// The player's whole progress: score, score per click and per second, selected skin, power
// counts and skin unlocks, each an observable value written to the preference store on every set.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>

#include "engine/Component.h"
#include "engine/StoredKey.h"
#include "kav/KAVLiveData.h"

class ZPTDataConfig : public engine::Component {
  ENGINE_COMPONENT(ZPTDataConfig, engine::Component)
  ENGINE_INSTANCE(FirstWins)

 public:

  // The 15 power names and the 12 skin keys; each is also its preference key.
  static const std::array<const char*, 15> kPowerNames;
  static const std::array<const char*, 12> kSkinKeys;
  // The skin the idle sequence offers for a rewarded video: the last one, at index kOfferedSkin.
  static constexpr int kOfferedSkin = 11;
  static const char* OfferedSkinKey() { return kSkinKeys[kOfferedSkin]; }

  KAVLiveData<double> ZPTScore;
  KAVLiveData<int> ZPTSPC;
  KAVLiveData<int> ZPTSPS;
  KAVLiveData<int> ZPTSelectedSkin;
  std::map<std::string, KAVLiveData<int>, std::less<>> countBuyPowerData;
  std::map<std::string, KAVLiveData<int>, std::less<>> skinUnlockData;

  ZPTDataConfig();
  void Awake() override;

  // The stored values the game reads as they are, which a save import accepts; a load that finds
  // another reports it and falls back. A score is stored as the text of a number: the whole text
  // in the general form of std::from_chars, finite, not negative.
  enum class ScoreText { Number, NotANumber, Negative };
  static ScoreText ParseScore(std::string_view text, double& value);
  // A power count, within the 32-bit range of the stored integers.
  static bool IsPowerCount(int64_t count);
  // Every key the progress is stored under: the score, SPC, SPS, the selected skin, then each
  // power's count and each skin's unlock, in the order of their lists.
  static std::span<const engine::StoredKey> StoredKeys();

  // Count of a power by name, or null (with an error line) for a name outside the list.
  KAVLiveData<int>* PowerCount(std::string_view powerName);
  KAVLiveData<int>* SkinUnlock(std::string_view skinKey);

 private:
  void SaveInt(KAVLiveData<int>& v);
  int LoadInt(KAVLiveData<int>& v, int defaultValue);
  int LoadIntDefault0(KAVLiveData<int>& v) { return LoadInt(v, 0); }
  // A power count: 0 when absent; a negative stored count is reported and read as 0.
  int LoadCount(KAVLiveData<int>& v);
  void SaveScore(KAVLiveData<double>& v);
  double LoadScore(KAVLiveData<double>& v);
};
