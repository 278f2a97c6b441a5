// The component types of the toolkit that content files may name.
#include "kav/RegisterKav.h"

#include "engine/RegisterEngine.h"
#include "kav/DemoView.h"
#include "kav/KAVBaseView.h"
#include "kav/KAVButton.h"
#include "kav/KAVDailyItem.h"
#include "kav/KAVDailyRewardDataSystem.h"
#include "kav/KAVDailyRewardManager.h"
#include "kav/KAVDailyRewardPopUp.h"
#include "kav/KAVDefaultDailyItem.h"
#include "kav/KAVGameDataManager.h"
#include "kav/KAVHapticManagement.h"
#include "kav/KAVInitView.h"
#include "kav/KAVInnerScrollRect.h"
#include "kav/KAVLoadNetwork.h"
#include "kav/KAVLuckyWheelManager.h"
#include "kav/KAVNotification.h"
#include "kav/KAVPickerWheelItem.h"
#include "kav/KAVPickerWheelPopUp.h"
#include "kav/KAVPoolingGameItem.h"
#include "kav/KAVPoolingGameManager.h"
#include "kav/KAVSelfAnimation.h"
#include "kav/KAVSoundManagement.h"
#include "kav/KAVTabbarView.h"
#include "kav/KAVTextParticles.h"
#include "kav/KAVBackgroundController.h"
#include "kav/KAVBackgroundSpriteMeshMove.h"
#include "kav/KAVSpriteMeshOffset.h"
#include "kav/YMOBackgroundControl.h"
#include "kav/YMOBackgroundMove.h"
#include "kav/YMOObjectBackgroundMove.h"
#include "kav/YMOSpriteMesh.h"
#include "kav/YMOSpriteMeshOffset.h"
#include "kav/YMOTextMesh.h"
#include "kav/KAVViewInfoSystem.h"
#include "kav/KAVWindow.h"
#include "kav/Rho2_ZKEffectManagement.h"

// Registers the engine's component types and then the toolkit's, one call per concrete type, so a
// single call prepares everything content may name here. Each type is a template argument, so a
// new component needs its header included above as well as a line in this list.
void RegisterKavComponents() {
  using engine::RegisterComponent;
  engine::RegisterEngineComponents();
  // Without an instance of this pool in the world, KAVView's hide step destroys views instead of
  // parking them.
  RegisterComponent<KAVPoolingGameManager>();
  RegisterComponent<KAVPoolingGameItem>();
  RegisterComponent<KAVSoundManagement>();
  RegisterComponent<KAVHapticManagement>();
  RegisterComponent<KAVButton>();
  RegisterComponent<KAVLoadNetwork>();
  // Rho2_ZKEffectManagement finds this emitter through its instance and shows no floating numbers
  // without one.
  RegisterComponent<KAVTextParticles>();
  RegisterComponent<YMOSpriteMesh>();
  RegisterComponent<YMOSpriteMeshOffset>();
  RegisterComponent<KAVSpriteMeshOffset>();
  RegisterComponent<YMOTextMesh>();
  RegisterComponent<YMOBackgroundControl>();
  RegisterComponent<YMOBackgroundMove>();
  RegisterComponent<YMOObjectBackgroundMove>();
  RegisterComponent<KAVBackgroundController>();
  RegisterComponent<KAVBackgroundSpriteMeshMove>();
  // This type and KAVBurstEffect have no header of their own name above; their declarations come
  // in through one of the other includes.
  RegisterComponent<KAVFloatingText>();
  RegisterComponent<KAVBurstEffect>();
  RegisterComponent<Rho2_ZKEffectManagement>();
  // Needed although the component never runs: the registry is a template whose root carries it.
  RegisterComponent<KAVViewInfoSystem>();
  // KAVView creates views by type through the instance of this component; without one it logs an
  // error and returns null.
  RegisterComponent<KAVInitView>();
  // KAVView itself is not listed, because its pure virtual Init makes it abstract. KAVWindow
  // overrides Init and can be created.
  RegisterComponent<KAVWindow>();
  // The using declaration above covers only RegisterComponent, so types in KAVUIManagerV2 keep
  // their qualifier.
  RegisterComponent<KAVUIManagerV2::KAVBaseView>();
  RegisterComponent<KAVGameDataManager>();
  RegisterComponent<KAVLuckyWheelManager>();
  RegisterComponent<KAVPickerWheelItem>();
  RegisterComponent<KAVUIManagerV2::KAVPickerWheelPopUp>();
  RegisterComponent<KAVDailyRewardManager>();
  RegisterComponent<KAVDailyRewardDataSystem>();
  RegisterComponent<KAVDailyItem>();
  RegisterComponent<KAVDefaultDailyItem>();
  RegisterComponent<KAVUIManagerV2::KAVDailyRewardPopUp>();
  RegisterComponent<KAVNotification>();
  RegisterComponent<KAVTabbarView>();
  // Declared in the same header as KAVTabbarView, so one include serves both lines.
  RegisterComponent<KAVTabbarButton>();
  RegisterComponent<KAVInnerScrollRect>();
  RegisterComponent<DemoView1>();
  RegisterComponent<DemoView2>();
}
