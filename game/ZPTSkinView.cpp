// Skin browsing, unlocking at the threshold and selection.
#include "game/ZPTSkinView.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "game/ZPTAds.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTGameController.h"
#include "game/ZPTRequire.h"

// Moves a browse position over the game's shared skin list, separate from the stored selection.
// Showing the screen puts that position on the selection, the next and previous buttons move it in
// a ring, and the select button writes an unlock or a new selection to the shared data. Observers
// bring the score, the selection and the unlock values back into fields but draw nothing, so
// whatever changes the state must also ask for a redraw.
void ZPTSkinView::Fields(engine::FieldVisitor& v) {
  KAVView::Fields(v);
  v("btn_Back", btn_Back, engine::Required);
  v("btn_Next", btn_Next, engine::Required);
  v("btn_Previous", btn_Previous, engine::Required);
  v("btn_Select", btn_Select, engine::Required);
  v("icon_Skin", icon_Skin, engine::Required);
  v("txt_SkinLevel", txt_SkinLevel, engine::Required);
  v("txt_Select", txt_Select, engine::Required);
  v("obj_Lock", obj_Lock);
  v("color_SkinUnlocked", color_SkinUnlocked);
  v("color_SkinLocked", color_SkinLocked);
  v("color_ButtonAction", color_ButtonAction);
  v("color_ButtonSelected", color_ButtonSelected);
  v("color_ButtonLocked", color_ButtonLocked);
  v("color_TextAction", color_TextAction);
  v("color_TextSelected", color_TextSelected);
  v("color_TextLocked", color_TextLocked);
}

void ZPTSkinView::Init() {
  Listen(btn_Back->Callback_OnClick, engine::Bind(this, &ZPTSkinView::BindingBack));
  Listen(btn_Next->Callback_OnClick, engine::Bind(this, &ZPTSkinView::ButtonNext));
  Listen(btn_Previous->Callback_OnClick, engine::Bind(this, &ZPTSkinView::ButtonPrevious));
  Listen(btn_Select->Callback_OnClick, engine::Bind(this, &ZPTSkinView::ButtonSelect));
  ZPTDataConfig* data = game::RequireInstance<ZPTDataConfig>(this, "the skin screen shows no score and unlocks nothing");
  if (data) {
    Listen(data->ZPTScore.Binding(engine::Bind(this, &ZPTSkinView::BindingScore)));
    Listen(data->ZPTSelectedSkin.Binding(engine::Bind(this, &ZPTSkinView::BindingSelectedSkin)));
  }
  // Must come before the loop below, which binds one unlock value per record. Without a controller
  // the pointer stays on the view's own empty list and the loop binds nothing.
  if (auto* controller = game::RequireInstance<ZPTGameController>(this, "the skin screen lists no skins"))
    if (controller->playerManagement) skins = &controller->playerManagement->skins;
  if (!data) return;
  for (ZPTPlayerSkin& skin : *skins)
    if (KAVLiveData<int>* unlock = data->SkinUnlock(skin.skinName))
      Listen(unlock->Binding(engine::Bind(this, &ZPTSkinView::BindingSkinUnlock)));
}

void ZPTSkinView::BindingSkinUnlock(int) {
  ZPTDataConfig* data = ZPTDataConfig::Instance(world());
  if (!data) return;
  // The observer is not told which skin changed, so every record is refreshed. These are the
  // player management's own records, not copies.
  for (ZPTPlayerSkin& skin : *skins) {
    auto it = data->skinUnlockData.find(skin.skinName);
    // Just a stored 1 counts as unlocked; a skin whose name has no entry stays locked.
    skin.isUnlocked = it != data->skinUnlockData.end() && it->second.Get() == 1;
  }
}

void ZPTSkinView::BindingBack() {
  if (callback_Back) callback_Back();
}

void ZPTSkinView::Show() {
  ZPTCoveringView::Show();
  // Drops the position left from earlier browsing, so the screen opens on the selection.
  SetContent();
}

int ZPTSkinView::SafeCurrentIndex() const {
  return currentSkinIndex >= 0 && static_cast<size_t>(currentSkinIndex) < skins->size() ? currentSkinIndex : 0;
}

void ZPTSkinView::SetContent() {
  // SafeCurrentIndex also answers 0 for an empty list, so emptiness has to be ruled out before
  // indexing.
  if (skins->empty()) return;
  currentSkin = &(*skins)[static_cast<size_t>(SafeCurrentIndex())];
  ViewContent();
}

void ZPTSkinView::ViewContent() {
  indexSkin = SafeCurrentIndex();
  if (!currentSkin->isUnlocked)
    ShowSkin(*currentSkin, "Unlock");
  else
    ShowSkin(*currentSkin, currentSkinIndex == currentSkin->skinIndex ? "Selected" : "Select");
}

void ZPTSkinView::ShowBrowsed() {
  const ZPTPlayerSkin& b = (*skins)[static_cast<size_t>(indexSkin)];
  // A locked skin with a threshold of 500 reads "Locked" at 499 points and "Unlock" at 500.
  if (b.isUnlocked)
    ShowSkin(b, b.skinIndex == currentSkinIndex ? "Selected" : "Select");
  else
    ShowSkin(b, score >= b.scoreUnlock ? "Unlock" : "Locked");
}

void ZPTSkinView::ShowSkin(const ZPTPlayerSkin& skin, std::string_view label) {
  // A skin without sprites clears the picture, where reading element 0 would be out of bounds.
  icon_Skin->sprite = skin.sprites.empty() ? nullptr : skin.sprites[0];
  icon_Skin->color = skin.isUnlocked ? color_SkinUnlocked : color_SkinLocked;
  if (obj_Lock) obj_Lock->SetActive(!skin.isUnlocked);
  // Levels are shown from 1, so skinIndex 0 reads "Level 1".
  txt_SkinLevel->SetText("Level " + std::to_string(skin.skinIndex + 1));
  txt_Select->SetText(label);
  // The button looks pressable exactly when pressing it unlocks or selects.
  const bool acts = label == "Unlock" || label == "Select";
  // The colours follow from the label's text, so rewording a label in a caller without changing it
  // here would give the button its locked colours.
  const bool selected = label == "Selected";
  if (auto* face = btn_Select->GetComponent<engine::Image>())
    face->color = acts ? color_ButtonAction : selected ? color_ButtonSelected : color_ButtonLocked;
  txt_Select->color = acts ? color_TextAction : selected ? color_TextSelected : color_TextLocked;
}

void ZPTSkinView::ButtonNext() {
  if (skins->empty()) return;
  // With twelve skins, the step after position 11 is 0.
  indexSkin = indexSkin + 1 >= static_cast<int>(skins->size()) ? 0 : indexSkin + 1;
  ShowBrowsed();
}

void ZPTSkinView::ButtonPrevious() {
  if (skins->empty()) return;
  // The mirror case: from position 0 the step back goes to 11.
  indexSkin = indexSkin - 1 < 0 ? static_cast<int>(skins->size()) - 1 : indexSkin - 1;
  ShowBrowsed();
}

void ZPTSkinView::ButtonSelect() {
  if (skins->empty()) return;
  ZPTPlayerSkin& b = (*skins)[static_cast<size_t>(indexSkin)];
  ZPTDataConfig* data = game::RequireInstance<ZPTDataConfig>(this, "the skin is neither unlocked nor selected");
  if (!data) return;
  // b refers to the shared record, so announcing the 1 lets BindingSkinUnlock turn b.isUnlocked on
  // before the test below, and one press both unlocks and selects.
  if (!b.isUnlocked && score >= b.scoreUnlock)
    if (KAVLiveData<int>* unlock = data->SkinUnlock(b.skinName)) unlock->Set(1, true);
  // A skin still out of reach fails both tests, and the press changes nothing.
  if (b.isUnlocked) {
    // Set before the redraw: BindingSelectedSkin updates currentSkinIndex, which SetContent reads.
    // In the other order the previous skin would be drawn.
    data->ZPTSelectedSkin.Set(indexSkin, true);
    SetContent();
  }
}
