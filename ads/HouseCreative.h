// One made-up app that the simulated network's house ads advertise: what its banners, native ads
// and full-screen creatives show. Content lists them on the HouseAds component.
#pragma once

#include <string>
#include <vector>

#include "engine/Reflect.h"

namespace ads {

struct HouseCreative {
  std::string name;                              // the app's name (a native ad's headline)
  std::string advertiser;                        // who makes it
  std::string pitch;                             // one line
  std::string callToAction;                      // the button's caption
  const engine::Sprite* icon = nullptr;          // a square app icon (an asset)
  const engine::Sprite* picture = nullptr;       // full-screen 9:16 art, plain and dark in its lower half
  engine::Color accent{0.18f, 0.68f, 0.35f, 1};  // the call-to-action button

  void Fields(engine::FieldVisitor& v) {
    v("name", name);
    v("advertiser", advertiser);
    v("pitch", pitch);
    v("callToAction", callToAction);
    v("icon", icon);
    v("picture", picture);
    v("accent", accent);
  }
};

// The house ads' artwork, as content sets it on the HouseAds component: the native ads of the
// simulated network read it from there.
struct HouseArt {
  const engine::Sprite* icon = nullptr;       // the advertiser's icon when an app has none
  const engine::Sprite* adChoices = nullptr;  // the AdChoices mark
  std::vector<HouseCreative> creatives;       // the apps advertised, in turn
};

}  // namespace ads
