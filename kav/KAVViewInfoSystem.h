// The view registry: a data asset that maps a view's name (the simple class name of its KAVView)
// to the address of its template, one KAVViewInfo row per view.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"

// One row of the registry.
struct KAVViewInfo {
  std::string ViewName;
  // Template address, passed unchanged to the resource loader; new rows start in the folder of
  // view templates.
  std::string Address = "Views/";

  void Fields(engine::FieldVisitor& v) {
    v("ViewName", ViewName);
    v("Address", Address);
  }
};

// The registry asset: a template whose root carries this component (it never runs; the view
// framework only reads it).
class KAVViewInfoSystem : public engine::Component {
  ENGINE_COMPONENT(KAVViewInfoSystem, engine::Component)

 public:
  std::vector<KAVViewInfo> ViewInfos;

  // The template address for `viewName` (exact, case-sensitive), or "" with an error line. The
  // lookup index is built on the first lookup and rebuilt only while it is still empty.
  std::string GetStringAddress(std::string_view viewName);

  // The lookup index; empty until the first lookup. Exposed for tests and the content check.
  const std::unordered_map<std::string, KAVViewInfo>& ViewInfoTable() const { return viewInfoTable_; }

  void Fields(engine::FieldVisitor& v) override { v("ViewInfos", ViewInfos); }
  // Every row names a view and an address whose template carries that view on its root; a
  // later row of a name already listed is never used (a warning).
  void Validate(engine::Validator& v) override;

 private:
  // Rebuilds the index from ViewInfos; the first row of a name wins, each later one is reported.
  void CreateHashTable();
  // Copies of the rows, so that rows added to ViewInfos later can never leave it dangling.
  std::unordered_map<std::string, KAVViewInfo> viewInfoTable_;
};
