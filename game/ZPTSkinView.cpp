// Skin browsing, unlocking at the threshold and selection.
#include "game/ZPTSkinView.h"

#include "engine/World.h"
#include "game/ZPTAds.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTGameController.h"
#include "game/ZPTRequire.h"

void ZPTSkinView::Fields(engine::FieldVisitor& v) {
  KAVView::Fields(v);
  v("btn_Back", btn_Back, engine::Required);
  v("btn_Next", btn_Next, engine::Required);
  v("btn_Previous", btn_Previous, engine::Required);
  v("btn_Select", btn_Select, engine::Required);
  v("icon_Skin", icon_Skin, engine::Required);
  v("txt_SkinLevel", txt_SkinLevel, engine::Required);
  v("txt_Select", txt_Select, engine::Required);
}

void ZPTSkinView::Init() {
  Listen(btn_Back->Callback_OnClick, engine::Bind(this, &ZPTSkinView::BindingBack));
  Listen(btn_Next->Callback_OnClick, engine::Bind(this, &ZPTSkinView::ButtonNext));
  Listen(btn_Previous->Callback_OnClick, engine::Bind(this, &ZPTSkinView::ButtonPrevious));
  Listen(btn_Select->Callback_OnClick, engine::Bind(this, &ZPTSkinView::ButtonSelect));
  ZPTDataConfig* data = game::RequireInstance<ZPTDataConfig>(this, "the skin screen shows no score and unlocks nothing");
  if (data) {
    data->ZPTScore.Binding(engine::Bind(this, &ZPTSkinView::BindingScore));
    data->ZPTSelectedSkin.Binding(engine::Bind(this, &ZPTSkinView::BindingSelectedSkin));
  }
  if (auto* controller = game::RequireInstance<ZPTGameController>(this, "the skin screen lists no skins"))
    if (controller->playerManagement) skins = &controller->playerManagement->skins;
  if (!data) return;
  bound = true;
  for (ZPTPlayerSkin& skin : *skins)
    if (KAVLiveData<int>* unlock = data->SkinUnlock(skin.skinName))
      unlock->Binding(engine::Bind(this, &ZPTSkinView::BindingSkinUnlock));
}

void ZPTSkinView::OnDestroy() {
  ZPTDataConfig* data = ZPTDataConfig::Instance(world());
  if (bound && data) {
    data->ZPTScore.UnBinding(engine::Bind(this, &ZPTSkinView::BindingScore));
    data->ZPTSelectedSkin.UnBinding(engine::Bind(this, &ZPTSkinView::BindingSelectedSkin));
    for (auto& [key, unlock] : data->skinUnlockData) unlock.UnBinding(engine::Bind(this, &ZPTSkinView::BindingSkinUnlock));
  }
  idleHold.Release();
  KAVView::OnDestroy();
}

void ZPTSkinView::BindingSkinUnlock(int) {
  ZPTDataConfig* data = ZPTDataConfig::Instance(world());
  if (!data) return;
  for (ZPTPlayerSkin& skin : *skins) {
    auto it = data->skinUnlockData.find(skin.skinName);
    skin.isUnlocked = it != data->skinUnlockData.end() && it->second.Get() == 1;
  }
}

void ZPTSkinView::BindingBack() {
  if (callback_Back) callback_Back();
}

void ZPTSkinView::Show() {
  KAVView::Show();
  idleHold = ads::IdleHolds::Of(world()).Take("ZPTSkinView");
  SetContent();
}

void ZPTSkinView::Hide() {
  ZPTAds::ShowLoadingInterstitialAds(world(), nullptr);
  idleHold.Release();
  KAVView::Hide();
}

int ZPTSkinView::SafeCurrentIndex() const {
  return currentSkinIndex >= 0 && static_cast<size_t>(currentSkinIndex) < skins->size() ? currentSkinIndex : 0;
}

void ZPTSkinView::SetContent() {
  if (skins->empty()) return;
  currentSkin = &(*skins)[static_cast<size_t>(SafeCurrentIndex())];
  ViewContent();
}

void ZPTSkinView::ViewContent() {
  indexSkin = SafeCurrentIndex();
  icon_Skin->sprite = currentSkin->sprites.empty() ? nullptr : currentSkin->sprites[0];
  txt_SkinLevel->SetText("Level " + std::to_string(currentSkin->skinIndex + 1));
  if (!currentSkin->isUnlocked)
    txt_Select->SetText("Unlock");
  else
    txt_Select->SetText(currentSkinIndex == currentSkin->skinIndex ? "Selected" : "Select");
}

void ZPTSkinView::ShowBrowsed() {
  const ZPTPlayerSkin& b = (*skins)[static_cast<size_t>(indexSkin)];
  icon_Skin->sprite = b.sprites.empty() ? nullptr : b.sprites[0];
  txt_SkinLevel->SetText("Level " + std::to_string(b.skinIndex + 1));
  if (b.isUnlocked)
    txt_Select->SetText(b.skinIndex == currentSkinIndex ? "Selected" : "Select");
  else
    txt_Select->SetText(score >= b.scoreUnlock ? "Unlock" : "Locked");
}

void ZPTSkinView::ButtonNext() {
  if (skins->empty()) return;
  indexSkin = indexSkin + 1 >= static_cast<int>(skins->size()) ? 0 : indexSkin + 1;
  ShowBrowsed();
}

void ZPTSkinView::ButtonPrevious() {
  if (skins->empty()) return;
  indexSkin = indexSkin - 1 < 0 ? static_cast<int>(skins->size()) - 1 : indexSkin - 1;
  ShowBrowsed();
}

void ZPTSkinView::ButtonSelect() {
  if (skins->empty()) return;
  ZPTPlayerSkin& b = (*skins)[static_cast<size_t>(indexSkin)];
  ZPTDataConfig* data = game::RequireInstance<ZPTDataConfig>(this, "the skin is neither unlocked nor selected");
  if (!data) return;
  if (!b.isUnlocked && score >= b.scoreUnlock)
    if (KAVLiveData<int>* unlock = data->SkinUnlock(b.skinName)) unlock->Set(1, true);
  if (b.isUnlocked) {
    data->ZPTSelectedSkin.Set(indexSkin, true);
    SetContent();
  }
}
