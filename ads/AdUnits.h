// The game's own ad components that request an ad unit, in one table: the name each goes by (its
// type name, and its key under "units" in the ad settings, which hold its production unit), the
// network's published test unit it requests instead, and which switch decides that it does. The
// banners and the image interstitial follow the holder's KAVGoogleMobileAds::IsTest; the native
// pool has a switch of its own, AdAssignment::IsTesting. The mediation package's formats
// (interstitial, rewarded video, app-open) name no unit of the game's.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace ads {

enum class TestSwitch { Holder, Assignment };

struct AdUnitOwner {
  std::string_view component;
  std::string_view testUnit;
  TestSwitch testSwitch;
};

inline constexpr AdUnitOwner kAdaptiveBannerUnit{"KAVAdaptiveBanner", "ca-app-pub-3940256099942544/6300978111",
                                                 TestSwitch::Holder};
inline constexpr AdUnitOwner kCollapseBannerUnit{"KAVCollapseBanner", "ca-app-pub-3940256099942544/2435281174",
                                                 TestSwitch::Holder};
inline constexpr AdUnitOwner kInterstitialImageUnit{"KAVInterstitialImage", "ca-app-pub-3940256099942544/1033173712",
                                                    TestSwitch::Holder};
inline constexpr AdUnitOwner kNativeAdUnit{"KAVNativeAdManager", "ca-app-pub-3940256099942544/2247696110",
                                           TestSwitch::Assignment};
// In the order the ad settings are checked.
inline constexpr std::array<AdUnitOwner, 4> kAdUnitOwners = {kAdaptiveBannerUnit, kCollapseBannerUnit,
                                                             kInterstitialImageUnit, kNativeAdUnit};

// The unit a component requests, chosen before its first frame in two steps: on creation the
// production unit of the ad settings, unless one is set already; on start, once the switches
// are as the scene and its tests leave them, the test unit when the owner's switch is set.
void TakeProductionUnit(engine::World& world, const AdUnitOwner& owner, std::string& unit);
void TakeTestUnitIfSwitched(engine::World& world, const AdUnitOwner& owner, std::string& unit);

}  // namespace ads
