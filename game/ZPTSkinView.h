// The skin screen: browse the twelve skins one at a time, unlock one once the score has reached
// its threshold (the score is not spent), and select an unlocked one.
#pragma once

#include <vector>

#include "ads/IdleHolds.h"
#include "engine/Delegate.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ZPTPlayerManagement.h"
#include "kav/KAVButton.h"
#include "kav/KAVView.h"

class ZPTSkinView : public KAVView {
  ENGINE_COMPONENT(ZPTSkinView, KAVView)

 public:
  // The selected skin's record, refreshed by SetContent.
  const ZPTPlayerSkin* currentSkin = nullptr;
  // The game's skin list itself (the player management's), taken in Init; an empty list without
  // a controller.
  std::vector<ZPTPlayerSkin>* skins = &noSkins_;
  engine::Ref<KAVButton> btn_Back;
  engine::Ref<KAVButton> btn_Next;
  engine::Ref<KAVButton> btn_Previous;
  engine::Ref<KAVButton> btn_Select;
  engine::Delegate<void()> callback_Back;  // set by the canvas window
  engine::Ref<engine::Image> icon_Skin;
  engine::Ref<engine::Text> txt_SkinLevel;
  engine::Ref<engine::Text> txt_Select;

  // Binds the buttons, the score, the selection and every skin's unlock value, once.
  void Init() override;
  // Shows the selected skin and resets browsing to it.
  void SetContent();
  using KAVView::Back;
  void Back() override { KAVView::Back(); }
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

  int IndexSkin() const { return indexSkin; }

 protected:
  using KAVView::Hide;
  // The view's show, the idle countdown held off, then SetContent.
  void Show() override;
  // The loading overlay and a paced interstitial, the idle countdown's hold given back, then
  // the hide.
  void Hide() override;

 private:
  void ViewContent();
  void BindingBack();
  void BindingScore(double value) { score = value; }
  void BindingSelectedSkin(int value) { currentSkinIndex = value; }
  void BindingSkinUnlock(int value);
  void ButtonNext();
  void ButtonPrevious();
  void ButtonSelect();
  // Shows skins[indexSkin] with the label of the browse table.
  void ShowBrowsed();
  // currentSkinIndex when it names a skin, else 0 (a damaged store must not crash the screen).
  int SafeCurrentIndex() const;

  int currentSkinIndex = 0;
  int indexSkin = 0;
  double score = 0;
  bool bound = false;
  ads::IdleHold idleHold;  // while shown
  std::vector<ZPTPlayerSkin> noSkins_;
};
