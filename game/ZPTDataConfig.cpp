// Save and load functions of the player's progress.
#include "game/ZPTDataConfig.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "kav/KAVNumber.h"

// The player's progress lives in observable values whose save and load functions use the world's
// preference store. The constructor sets up the four single values, and Awake adds a count per
// power and an unlock per skin, so PowerCount and SkinUnlock find nothing before it. The rows
// below give each key's range and feed StoredKeys. The names in this list are preference keys as
// they are spelled, so correcting one would lose its saved count.
const std::array<const char*, 15> ZPTDataConfig::kPowerNames = {
    "Cursor",  "Auto Click",  "Mr Clicker",   "The Farm",   "President", "The Pump",  "King Clicker", "The Factoty",
    "Emperor", "The Pyramid", "Pope Clicker", "The Temple", "God Clicker", "The Power", "The Clicker"};

// The selected skin is stored as a position in this list, so reordering it would change what a
// saved selection means. Renaming an entry would lose its saved unlock.
const std::array<const char*, 12> ZPTDataConfig::kSkinKeys = {"level_1", "level_2", "level_3",  "level_4",
                                                               "level_5", "level_6", "level_7",  "level_8",
                                                               "level_9", "level_10", "level_11", "level_12"};

namespace {

constexpr int64_t kInt32 = std::numeric_limits<int32_t>::max();

// An empty result accepts the text. For example, "250" passes, "12abc" is not a number, and "-3"
// and "2.5" are refused as not being whole points from 0 up.
engine::StoredKey::Refusal RefusedScore(std::string_view text) {
  double v = 0;
  ZPTDataConfig::ScoreText read = ZPTDataConfig::ParseScore(text, v);
  if (read == ZPTDataConfig::ScoreText::NotANumber)
    return {"which is not a number (the score is stored as its digits)"};
  // The game only ever stores whole scores, though it would read a fraction.
  if (read == ZPTDataConfig::ScoreText::Negative || std::floor(v) != v)
    return {"but the score is a whole number of points, 0 or more", false};
  return {};
}

constexpr engine::StoredKey kScore = engine::StoredKey::Text("ZPTScore", &RefusedScore);
// The lower bound of 1 matches the default the constructor gives for a missing key.
constexpr engine::StoredKey kSpc = engine::StoredKey::Int("ZPTSPC", 1, kInt32, "points per tap, at least 1");
constexpr engine::StoredKey kSps = engine::StoredKey::Int("ZPTSPS", 0, kInt32, "points per second");
// The upper bound follows the length of the skin list: 12 keys give 11, the same position as
// kOfferedSkin.
constexpr engine::StoredKey kSelectedSkin = engine::StoredKey::Int(
    "ZPTSelectedSkin", 0, std::tuple_size_v<decltype(ZPTDataConfig::kSkinKeys)> - 1, "the position of a skin");
// Under each power's name and each skin's key.
constexpr engine::StoredKey kPowerCount = engine::StoredKey::Int({}, 0, kInt32, "how many were bought");
constexpr engine::StoredKey kSkinUnlock = engine::StoredKey::Int({}, 0, 1, "1 unlocked, 0 locked");

// The row is a copy, so the keyless template stays unchanged for the next name. The keys passed in
// are string literals and last as long as the program.
engine::StoredKey Under(engine::StoredKey row, const char* key) {
  row.key = key;
  return row;
}

}  // namespace

// Loading uses the same row that StoredKeys publishes, so both agree on the range: -1 fails, while
// 0 and 2147483647 pass.
bool ZPTDataConfig::IsPowerCount(int64_t count) { return kPowerCount.Holds(count); }

std::span<const engine::StoredKey> ZPTDataConfig::StoredKeys() {
  static const std::vector<engine::StoredKey> keys = [] {
    // The result has 31 rows: these 4, then 15 power counts and 12 skin unlocks.
    std::vector<engine::StoredKey> k = {kScore, kSpc, kSps, kSelectedSkin};
    for (const char* name : kPowerNames) k.push_back(Under(kPowerCount, name));
    for (const char* key : kSkinKeys) k.push_back(Under(kSkinUnlock, key));
    return k;
  }();
  return keys;
}

// The save and load functions capture this object's address, so it must stay where it was
// constructed.
ZPTDataConfig::ZPTDataConfig()
    : ZPTScore(std::string(kScore.key), engine::Bind(this, &ZPTDataConfig::SaveScore),
               engine::Bind(this, &ZPTDataConfig::LoadScore)),
      ZPTSPC(std::string(kSpc.key), engine::Bind(this, &ZPTDataConfig::SaveInt),
             [this](KAVLiveData<int>& v) { return LoadInt(v, 1); }),
      ZPTSPS(std::string(kSps.key), engine::Bind(this, &ZPTDataConfig::SaveInt),
             engine::Bind(this, &ZPTDataConfig::LoadIntDefault0)),
      ZPTSelectedSkin(std::string(kSelectedSkin.key), engine::Bind(this, &ZPTDataConfig::SaveInt),
                      engine::Bind(this, &ZPTDataConfig::LoadIntDefault0)) {}

void ZPTDataConfig::Awake() {
  // The name is passed twice: once as the map key and once as the value's own name, which SaveInt
  // and LoadCount use as the preference key.
  for (const char* name : kPowerNames)
    countBuyPowerData.try_emplace(name, name, engine::Bind(this, &ZPTDataConfig::SaveInt),
                                  engine::Bind(this, &ZPTDataConfig::LoadCount));
  bool first = true;
  for (const char* key : kSkinKeys) {
    // The first skin is unlocked on every start, whatever the store holds.
    KAVLiveData<int>::GetFunction load = first ? KAVLiveData<int>::GetFunction([](KAVLiveData<int>&) { return 1; })
                                               : engine::Bind(this, &ZPTDataConfig::LoadIntDefault0);
    skinUnlockData.try_emplace(key, key, engine::Bind(this, &ZPTDataConfig::SaveInt), load);
    first = false;
  }
}

KAVLiveData<int>* ZPTDataConfig::PowerCount(std::string_view powerName) {
  auto it = countBuyPowerData.find(powerName);
  // Map entries do not move when others are added, so the returned pointer stays valid as long as
  // the entry exists.
  if (it != countBuyPowerData.end()) return &it->second;
  engine::Log::Error("No power is named \"" + std::string(powerName) + "\"; power names come from a fixed list of 15");
  return nullptr;
}

KAVLiveData<int>* ZPTDataConfig::SkinUnlock(std::string_view skinKey) {
  auto it = skinUnlockData.find(skinKey);
  if (it != skinUnlockData.end()) return &it->second;
  engine::Log::Error("No skin has the key \"" + std::string(skinKey) + "\"; skin keys are level_1 ... level_12");
  return nullptr;
}

// Each value carries its preference key as its name, so this one function serves every integer.
void ZPTDataConfig::SaveInt(KAVLiveData<int>& v) { world().prefs().SetInt(v.name, v.Get()); }

// The default stands in for a missing key only; a stored number is returned without a range check.
int ZPTDataConfig::LoadInt(KAVLiveData<int>& v, int defaultValue) { return world().prefs().GetInt(v.name, defaultValue); }

int ZPTDataConfig::LoadCount(KAVLiveData<int>& v) {
  int count = world().prefs().GetInt(v.name, 0);
  if (IsPowerCount(count)) return count;
  // Buying only ever adds one; a negative count would drain the score through a negative SPS.
  engine::Log::Error("Stored \"" + v.name + "\" holds " + std::to_string(count) +
                     ", but a power count is never negative; using 0");
  return 0;
}

void ZPTDataConfig::SaveScore(KAVLiveData<double>& v) {
  // Plain digits for every whole score below 10^15, exponent notation beyond; locale independent.
  char buf[32];
  // With up to 17 significant digits, the general form of a double needs at most 24 characters, so
  // the buffer has room to spare.
  auto [end, ec] = KAVNumber::FormatGeneralTo(buf, buf + sizeof buf, v.Get());
  world().prefs().SetString(v.name, std::string_view(buf, static_cast<size_t>(end - buf)));
}

ZPTDataConfig::ScoreText ZPTDataConfig::ParseScore(std::string_view text, double& value) {
  value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Three tests are needed: the error code catches "abc" and "1e999", the end position catches
  // "12abc", and the finite test catches "inf" and "nan", which from_chars reads. After "12abc"
  // the value is already 12, so callers must look at the result first.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return ScoreText::NotANumber;
  return value < 0 ? ScoreText::Negative : ScoreText::Number;
}

double ZPTDataConfig::LoadScore(KAVLiveData<double>& v) {
  // A missing key reads as "0", so a new player starts at zero with no error line.
  std::string text = world().prefs().GetString(v.name, "0");
  double value = 0;
  ScoreText read = ParseScore(text, value);
  if (read == ScoreText::NotANumber) {
    // A damaged store must not leave the score unreadable: start from 0, and keep the stored
    // text as it is until the score is next set, so nothing is lost by merely starting.
    engine::Log::Error("Stored \"" + v.name + "\" holds \"" + text +
                       "\", which is not a number; the score starts at 0 and the stored text is kept until the score changes");
    return 0;
  }
  if (read == ScoreText::Negative) {
    engine::Log::Error("Stored \"" + v.name + "\" holds \"" + text + "\", but the score is never negative; the score starts at 0");
    return 0;
  }
  // A fraction is returned as it stands, although RefusedScore would turn it down.
  return value;
}
