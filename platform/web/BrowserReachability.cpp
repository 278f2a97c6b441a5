// navigator.onLine is kept current by the browser's online/offline events; reading it is cheap.
#include "platform/web/BrowserReachability.h"

#include <emscripten.h>
#include <emscripten/em_js.h>

namespace platform::web {
namespace {
EM_JS(int, tapfield_online, (), { return (typeof navigator === "undefined" || navigator.onLine !== false) ? 1 : 0; });
}  // namespace

bool BrowserReachability::IsReachable() const { return tapfield_online() != 0; }

}  // namespace platform::web
