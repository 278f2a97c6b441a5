// Lookup of view template addresses by view name.
#include "kav/KAVViewInfoSystem.h"

#include "engine/Log.h"

void KAVViewInfoSystem::CreateHashTable() {
  viewInfoTable_.clear();
  for (size_t i = 0; i < ViewInfos.size(); ++i) {
    const KAVViewInfo& row = ViewInfos[i];
    if (viewInfoTable_.contains(row.ViewName)) {
      engine::Log::Warning("Duplicate ViewName detected: '" + row.ViewName + "' at index " + std::to_string(i) +
                           ". Skipping...");
      continue;
    }
    viewInfoTable_.emplace(row.ViewName, &row);
  }
}

std::string KAVViewInfoSystem::GetStringAddress(std::string_view viewName) {
  if (viewInfoTable_.empty()) CreateHashTable();
  if (auto it = viewInfoTable_.find(std::string(viewName)); it != viewInfoTable_.end()) return it->second->Address;
  engine::Log::Error("ViewInfo not found for: '" + std::string(viewName) +
                     "'. Please check ViewInfoSystem: add a row with this ViewName and the address of its template.");
  return {};
}
