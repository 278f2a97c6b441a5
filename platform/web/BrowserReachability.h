// Reachability from the browser's online state (navigator.onLine and its online/offline events).
#pragma once

#include "engine/Reachability.h"

namespace platform::web {

class BrowserReachability : public engine::Reachability {
 public:
  bool IsReachable() const override;
};

}  // namespace platform::web
