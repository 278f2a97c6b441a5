// The demo views' button binding and the wheel's opening.
#include "kav/DemoView.h"

#include <string>

#include "engine/Log.h"
#include "engine/World.h"
#include "kav/KAVInitView.h"

void DemoViewBase::Fields(engine::FieldVisitor& v) {
  KAVView::Fields(v);
  v("btn_Next", btn_Next, engine::Required);
}

void DemoViewBase::Init() {
  if (KAVButton* b = btn_Next.get()) Listen(b->Callback_OnClick, engine::Bind(this, &DemoViewBase::ButtonNext));
}

void DemoView1::Next() {
  // By its registered name: the same request as by its class (a view's name is its class name).
  KAVInitView* init = KAVInitView::_instance(world());
  if (!init) {
    engine::Log::Error(std::string("DemoView1: there is no KAVInitView, so view '") + kNextView + "' cannot be created");
    return;
  }
  ShowSubView(init->Init(kNextView, transform()));
}
