// The gallery's network tab: btn_Download fetches the text at `url` with the toolkit's loader
// while the toast shows stage 0 ("Downloading…"), then stage 1 with the text's first line or
// stage 2 with the error (an HTTP error status is one).
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "kav/KAVButton.h"
#include "kav/KAVMono.h"

class GalleryNetworkTab : public KAVMono {
  ENGINE_COMPONENT(GalleryNetworkTab, KAVMono)

 public:
  static constexpr const char* kDownloading = "Downloading…";

  // http://, https:// or file://, or a file under content/ (fetched as a file:// URL, as the
  // remote configuration's bundled document is).
  std::string url = "Data/GalleryDownload.txt";
  engine::Ref<KAVButton> btn_Download;
  // Shows the URL; may be unset.
  engine::Ref<engine::Text> txt_Url;

  // What a download fetches: `url`, a file under content/ as an absolute file:// URL.
  std::string ResolvedUrl();
  // Shows stage 0 and starts a download; its answer shows stage 1 or 2 on the toast of the
  // world (read when the answer comes, from the loader's routine on the main thread).
  void ButtonDownload();
  void Start() override;
  void Fields(engine::FieldVisitor& v) override {
    v("url", url);
    v("btn_Download", btn_Download, engine::Required);
    v("txt_Url", txt_Url);
  }
  // A URL of another scheme, a path that leaves content/, or a file that is not there.
  void Validate(engine::Validator& v) override;

  // The first line of `text` (without its line break), what stage 1 shows.
  static std::string FirstLine(const std::string& text);
};
