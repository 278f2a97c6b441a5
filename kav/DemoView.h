// Two minimal views that show how views open each other: DemoView2 opens a DemoView1, and
// DemoView1 opens the lucky-wheel popup. Each one's btn_Next calls its Next.
#pragma once

#include "kav/KAVButton.h"
#include "kav/KAVView.h"

// What both demo views share: the btn_Next binding.
class DemoViewBase : public KAVView {
  ENGINE_COMPONENT(DemoViewBase, KAVView)

 public:
  engine::Ref<KAVButton> btn_Next;

  // Opens the next view on this one.
  virtual void Next() = 0;
  // Binds btn_Next to Next (once per instance; it survives parking).
  void Init() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void ButtonNext() { Next(); }
};

class DemoView1 : public DemoViewBase {
  ENGINE_COMPONENT(DemoView1, DemoViewBase)

 public:
  // The name the lucky-wheel popup is registered under.
  static constexpr const char* kNextView = "KAVPickerWheelPopUp";
  // Opens the lucky-wheel popup on this view.
  void Next() override;
};

class DemoView2 : public DemoViewBase {
  ENGINE_COMPONENT(DemoView2, DemoViewBase)

 public:
  // Opens a DemoView1 on this view.
  void Next() override { ShowSubView<DemoView1>(); }
};
