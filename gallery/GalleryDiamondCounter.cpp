// The diamond counter over every tab of the gallery.
#include "gallery/GalleryDiamondCounter.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "kav/KAVNumber.h"

// The label is written only from BindingDiamonds, so its text changes only when DiamondLiveData
// calls the bound handler.
void GalleryDiamondCounter::Start() {
  KAVGameDataManager* manager = KAVGameDataManager::Instance(world());
  if (!manager) {
    engine::Log::Error("GalleryDiamondCounter on \"" + gameObject()->Path() +
                       "\": the scene has no KAVGameDataManager; the counter stays as authored");
    return;
  }
  Listen(manager->DiamondLiveData.Binding(engine::Bind(this, &GalleryDiamondCounter::BindingDiamonds)));
}

// FormatMoney shortens the balance before it reaches the label; with no label set, the new balance
// is simply not shown.
void GalleryDiamondCounter::BindingDiamonds(int64_t diamonds) {
  if (engine::Text* t = txt_Diamonds.get()) t->SetText(KAVNumber::FormatMoney(diamonds));
}
