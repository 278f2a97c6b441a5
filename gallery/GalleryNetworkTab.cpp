// The network tab's download through KAVLoadNetwork, reported on the toast.
#include "gallery/GalleryNetworkTab.h"

#include <filesystem>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "kav/KAVLoadNetwork.h"
#include "kav/KAVNotification.h"

namespace {

bool HasScheme(const std::string& url) { return url.find("://") != std::string::npos; }

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is never scanned.
bool Starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::string GalleryNetworkTab::FirstLine(const std::string& text) {
  // With no line break, find gives npos and substr takes the whole text.
  std::string line = text.substr(0, text.find('\n'));
  // A text with CRLF breaks leaves a '\r' at the end: "a\r\nb" becomes "a". The empty test must
  // come first, since back() needs a character.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string GalleryNetworkTab::ResolvedUrl() {
  if (HasScheme(url)) return url;
  std::error_code ec;
  // The content directory may be relative, so the path is made absolute first; the normalizing
  // works on the text alone.
  std::filesystem::path p = std::filesystem::absolute(world().resources().contentDir() / url, ec).lexically_normal();
  return "file://" + p.generic_string();
}

void GalleryNetworkTab::Validate(engine::Validator& v) {
  if (HasScheme(url)) {
    if (!Starts(url, "http://") && !Starts(url, "https://") && !Starts(url, "file://"))
      v.Error(".url", engine::Quoted(url) + " is neither an http://, https:// or file:// URL nor a file under content/");
    return;
  }
  // The ".." test is on the text, not on path parts, so a name such as "a..b.txt" is refused too.
  if (url.empty() || url[0] == '/' || url.find("..") != std::string::npos) {
    v.Error(".url", engine::Quoted(url) + " must name a file inside content/ (not empty, no \"..\", not absolute), or be a URL");
    return;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(world().resources().contentDir() / url, ec))
    v.Error(".url", engine::Quoted(url) + " is not a file under content/; add it or name another");
}

void GalleryNetworkTab::Start() {
  if (KAVButton* b = btn_Download.get()) Listen(b->Callback_OnClick, engine::Bind(this, &GalleryNetworkTab::ButtonDownload));
  if (engine::Text* t = txt_Url.get()) t->SetText(url);
}

void GalleryNetworkTab::ButtonDownload() {
  engine::World& w = world();
  if (KAVNotification* toast = KAVNotification::Instance(w)) toast->ShowNotification(kDownloading, 0);
  KAVLoadNetwork* loader = KAVLoadNetwork::Instance(w);
  if (!loader) return;  // not playing
  // The answer may come after this tab is gone; it needs only the world, which outlives the
  // loader's routine.
  engine::World* world = &w;
  // An error page is no content: a 404 or 500 fails, naming its status.
  loader->StartDownloadText(
      ResolvedUrl(),
      [world](const std::string* text, const std::string* error) {
        // Looked up again when the answer comes, because the toast that showed stage 0 may no
        // longer be there.
        KAVNotification* toast = KAVNotification::Instance(*world);
        if (!toast) return;
        if (text)
          toast->ShowNotification(FirstLine(*text), 1);
        else
          toast->ShowNotification(error ? *error : std::string("the download failed"), 2);
      },
      KAVLoadNetwork::ErrorStatus::AsError);
}
