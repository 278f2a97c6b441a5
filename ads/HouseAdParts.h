// The parts of the house ads' layout (the template Views/HouseAds): each part's root names the
// objects that HouseAds fills and shows. What the layout's labels and buttons say before an app
// is shown (their colours too) is what an ad shows when content lists no apps.
#pragma once

#include "engine/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace ads {

// What a part shows of an app: its icon, name, pitch and call to action.
class HouseApp : public engine::Component {
  ENGINE_COMPONENT(HouseApp, engine::Component)

 public:
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Text> name;
  engine::Ref<engine::Text> pitch;
  engine::Ref<engine::Image> cta;  // tinted in the app's accent
  engine::Ref<engine::Text> ctaLabel;

  void Fields(engine::FieldVisitor& v) override {
    v("icon", icon, engine::Required);
    v("name", name, engine::Required);
    v("pitch", pitch, engine::Required);
    v("cta", cta, engine::Required);
    v("ctaLabel", ctaLabel, engine::Required);
  }
};

// A banner strip. With a button the whole strip is the ad's click (the adaptive banner's: the
// network takes clicks on that banner only); without one it keeps taps off the play area and does
// nothing with them.
class HouseStrip : public HouseApp {
  ENGINE_COMPONENT(HouseStrip, HouseApp)

 public:
  engine::Ref<engine::Button> button;

  void Fields(engine::FieldVisitor& v) override {
    HouseApp::Fields(v);
    v("button", button);
  }
};

// The full-screen creative: the app over its picture (the part's own image) with the call to
// action as a button, the bar that says what kind of ad it is, a rewarded video's progress, and
// the countdown where the close (or skip) button comes.
class HouseFullScreen : public HouseApp {
  ENGINE_COMPONENT(HouseFullScreen, HouseApp)

 public:
  engine::Ref<engine::Image> picture;
  engine::Ref<engine::Button> ctaButton;
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> countdown;
  engine::Ref<engine::Image> progress;      // shown for a rewarded video only
  engine::Ref<engine::Image> progressFill;  // a filled image
  engine::Ref<engine::Text> reward;
  engine::Ref<engine::Button> close;
  engine::Ref<engine::Text> closeLabel;

  void Fields(engine::FieldVisitor& v) override {
    HouseApp::Fields(v);
    v("picture", picture, engine::Required);
    v("ctaButton", ctaButton, engine::Required);
    v("title", title, engine::Required);
    v("countdown", countdown, engine::Required);
    v("progress", progress, engine::Required);
    v("progressFill", progressFill, engine::Required);
    v("reward", reward, engine::Required);
    v("close", close, engine::Required);
    v("closeLabel", closeLabel, engine::Required);
  }
};

// The toast that says what a click did: faded out through its group, which lets taps through.
class HouseToast : public engine::Component {
  ENGINE_COMPONENT(HouseToast, engine::Component)

 public:
  engine::Ref<engine::CanvasGroup> fade;
  engine::Ref<engine::Text> label;

  void Fields(engine::FieldVisitor& v) override {
    v("fade", fade, engine::Required);
    v("label", label, engine::Required);
  }
};

}  // namespace ads
