// The loading screen's fill and completion.
#include "game/ZPTLoadingView.h"

#include "engine/World.h"
#include "kav/KAVNumber.h"

void ZPTLoadingView::Fields(engine::FieldVisitor& v) {
  KAVView::Fields(v);
  v("img_BG", img_BG);
  v("img_Logo", img_Logo);
  v("loadingText", loadingText, engine::Required);
  v("loadingBar", loadingBar, engine::Required);
}

void ZPTLoadingView::Show() {
  ZPTCoveringView::Show();
  // Clearing the flag is what lets Update fill the bar again when the screen is shown another
  // time.
  isLoadingComplete = false;
  loadingTime = 0;
  if (loadingText) loadingText->SetText("Loading 0%");
}

void ZPTLoadingView::Update() {
  if (!isLoadingComplete) ShowLoading();
}

void ZPTLoadingView::ShowLoading() {
  loadingTime += world().time().deltaTime;
  // Caps the time so a long last frame cannot push the fill past 1. Halfway, 2.5 of 5 seconds
  // gives 0.5.
  if (loadingTime >= loadingDuration) loadingTime = loadingDuration;
  // The literal 5 must stay equal to loadingDuration, or the text and the bar drift apart.
  if (loadingText) loadingText->SetText("Loading... " + KAVNumber::FormatPercent(loadingTime, 5));
  if (loadingBar) loadingBar->fillAmount = loadingTime / loadingDuration;
  if (loadingTime >= loadingDuration) {
    if (loadingText) loadingText->SetText("Loading... 100%");
    if (callback_LoadingComplete) callback_LoadingComplete();
    // Set after the callback, so IsLoadingComplete() still reads false inside it; from the next
    // frame Update does nothing.
    isLoadingComplete = true;
  }
}
