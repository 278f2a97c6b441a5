// Lookup of view template addresses by view name.
#include "kav/KAVViewInfoSystem.h"

#include <set>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"

// Resolves view names to template addresses through a hash index copied from the rows, and checks
// those rows against the real templates. GetStringAddress fills the index on demand, and once it
// holds an entry, rows added later are not found. Validate reads ViewInfos directly and neither
// builds nor uses the index. Both let the first row of a repeated name count.
void KAVViewInfoSystem::CreateHashTable() {
  viewInfoTable_.clear();
  for (size_t i = 0; i < ViewInfos.size(); ++i) {
    const KAVViewInfo& row = ViewInfos[i];
    if (viewInfoTable_.contains(row.ViewName)) {
      engine::Log::Warning("Duplicate ViewName detected: '" + row.ViewName + "' at index " + std::to_string(i) +
                           ". Skipping...");
      continue;
    }
    viewInfoTable_.emplace(row.ViewName, row);
  }
}

std::string KAVViewInfoSystem::GetStringAddress(std::string_view viewName) {
  // While there are no rows the index stays empty and each lookup tries again, so rows filled in
  // after a failed lookup are still picked up.
  if (viewInfoTable_.empty()) CreateHashTable();
  if (auto it = viewInfoTable_.find(std::string(viewName)); it != viewInfoTable_.end()) return it->second.Address;
  engine::Log::Error("ViewInfo not found for: '" + std::string(viewName) +
                     "'. Please check ViewInfoSystem: add a row with this ViewName and the address of its template.");
  return {};
}

void KAVViewInfoSystem::Validate(engine::Validator& v) {
  std::set<std::string> seen;
  for (size_t i = 0; i < ViewInfos.size(); ++i) {
    const KAVViewInfo& row = ViewInfos[i];
    const std::string at = ".ViewInfos[" + std::to_string(i) + "]";
    if (row.ViewName.empty()) {
      v.Error(at + ".ViewName", "every row names a view (the class name of the view on its template's root)");
      continue;
    }
    // A repeated row is skipped before its template is loaded, so a bad address in it adds no
    // error.
    if (!seen.insert(row.ViewName).second) {
      v.Warning(at + ".ViewName", "'" + row.ViewName + "' is listed above already; the first row wins and this one is never used");
      continue;
    }
    std::vector<std::string> nested;
    // An empty address is not passed to the loader and counts as a missing template.
    engine::GameObject* t = row.Address.empty() ? nullptr : world().resources().LoadTemplate(row.Address, &nested);
    if (!t) {
      v.Error(at + ".Address", "no template at \"" + row.Address + "\" for view '" + row.ViewName + "'" +
                                   (nested.empty() ? "" : ": " + nested.front()));
      continue;
    }
    bool found = false;
    // Only components on the root are compared, by exact type name.
    for (auto& c : t->components()) found = found || c->GetType().name == row.ViewName;
    if (!found)
      v.Error(at + ".Address", "the root of \"" + row.Address + "\" carries no " + row.ViewName +
                                   " component, so the view cannot be created from it");
  }
}
