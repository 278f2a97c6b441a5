// The interlude's countdown and close button.
#include "game/ZPTNativeAdsView.h"

#include <charconv>
#include <string>

#include "engine/GameObject.h"
#include "engine/World.h"

void ZPTNativeAdsView::Init() { Listen(btn_Close->Callback_OnClick, engine::Bind(this, &ZPTNativeAdsView::BindingClose)); }

void ZPTNativeAdsView::Show() {
  ZPTCoveringView::Show();
  text_CountDown->SetText("5");
  text_CountDown->gameObject()->SetActive(true);
  StartRoutine(CountDown());
}

void ZPTNativeAdsView::ShowCount(int count) {
  // Twelve bytes hold any 32-bit int, whose longest text is 11 characters with the sign.
  char buf[12];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, count);
  text_CountDown->SetText(std::string_view(buf, static_cast<size_t>(end - buf)));
}

engine::Routine ZPTNativeAdsView::CountDown() {
  // Hidden here rather than in the layout, so each new showing starts without a way to close it
  // early.
  btn_Close->gameObject()->SetActive(false);
  text_CountDown->gameObject()->SetActive(true);
  int counter = 5;
  ShowCount(counter);
  co_await waitSecond;
  for (;;) {
    --counter;
    ShowCount(counter);
    co_await waitSecond;
    // Tested after the wait, so 0 also stays visible for a full second: one wait for 5, then five
    // more for 4 down to 0.
    if (counter <= 0) break;
  }
  text_CountDown->gameObject()->SetActive(false);
  btn_Close->gameObject()->SetActive(true);
}
