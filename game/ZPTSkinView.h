// The skin screen: browse the twelve skins one at a time, unlock one once the score has reached
// its threshold (the score is not spent), and select an unlocked one.
#pragma once

#include <string_view>
#include <vector>

#include "engine/Delegate.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ZPTPlayerManagement.h"
#include "kav/KAVButton.h"
#include "game/ZPTCoveringView.h"

class ZPTSkinView : public ZPTCoveringView {
  ENGINE_COMPONENT(ZPTSkinView, ZPTCoveringView)

 public:
  ZPTSkinView() : ZPTCoveringView(/*adWhenClosed=*/true) {}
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
  // Optional looks that tell the states apart at a glance: the badge shown over a locked skin's
  // picture, the picture's tint when unlocked and when locked (darkened), and the action
  // button's face and label colours when pressing it acts ("Unlock", "Select"), on the
  // selected skin and on a skin still out of reach.
  engine::Ref<engine::GameObject> obj_Lock;
  engine::Color color_SkinUnlocked{1, 1, 1, 1};
  engine::Color color_SkinLocked{0.25f, 0.28f, 0.38f, 1};
  engine::Color color_ButtonAction{0.184f, 0.682f, 0.353f, 1};
  engine::Color color_ButtonSelected{0.16f, 0.22f, 0.36f, 1};
  engine::Color color_ButtonLocked{0.24f, 0.25f, 0.30f, 1};
  engine::Color color_TextAction{1, 1, 1, 1};
  engine::Color color_TextSelected{1, 0.83f, 0.35f, 1};
  engine::Color color_TextLocked{0.6f, 0.63f, 0.7f, 1};

  // Binds the buttons, the score, the selection and every skin's unlock value, once.
  void Init() override;
  // Shows the selected skin and resets browsing to it.
  void SetContent();
  using KAVView::Back;
  void Back() override { KAVView::Back(); }
  void Fields(engine::FieldVisitor& v) override;

  int IndexSkin() const { return indexSkin; }

 protected:
  using KAVView::Hide;
  // The view's show (which holds the idle countdown off), then SetContent.
  void Show() override;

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
  // Shows `skin`'s picture and level and `label` on the action button, in the looks of its state.
  void ShowSkin(const ZPTPlayerSkin& skin, std::string_view label);
  // currentSkinIndex when it names a skin, else 0 (a damaged store must not crash the screen).
  int SafeCurrentIndex() const;

  int currentSkinIndex = 0;
  int indexSkin = 0;
  double score = 0;
  std::vector<ZPTPlayerSkin> noSkins_;
};
