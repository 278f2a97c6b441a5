// The disk-only HTTP stand-in.
#include "engine/HttpClient.h"

#include <fstream>
#include <sstream>

namespace engine {

bool FileUrlPath(const std::string& url, std::string& path) {
  static const std::string kScheme = "file://";
  if (url.compare(0, kScheme.size(), kScheme) != 0) return false;
  std::string rest = url.substr(kScheme.size());
  // "file://localhost/x" and "file:///x" both name /x.
  if (rest.compare(0, 9, "localhost") == 0) rest = rest.substr(9);
  if (rest.empty() || rest[0] != '/') return false;
  path = rest;
  return true;
}

HttpClient::Id FileHttpClient::Get(const HttpRequest& request, Done done) {
  Id id = next_++;
  transfers_.push_back({id, request, std::move(done)});
  return id;
}

void FileHttpClient::Cancel(Id id) {
  std::erase_if(transfers_, [&](const Transfer& t) { return t.id == id; });
}

bool FileHttpClient::Pending(Id id) const {
  for (auto& t : transfers_)
    if (t.id == id) return true;
  return false;
}

void FileHttpClient::Poll(double) {
  std::vector<Transfer> now;
  // Taking the whole batch out first lets a callback call Get without disturbing this loop; what
  // it starts waits for the next Poll.
  now.swap(transfers_);
  for (Transfer& t : now) {
    HttpResponse r;
    std::string path;
    if (!FileUrlPath(t.request.url, path)) {
      r.error = "cannot fetch " + t.request.url + ": only file:// URLs can be read without a network backend";
    } else {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        r.error = "cannot read " + t.request.url + ": no such file or not readable";
      } else {
        std::ostringstream body;
        body << in.rdbuf();
        r.body = body.str();
        // A body of exactly maxBodyBytes passes; a longer one is dropped whole, leaving an error
        // and an empty body.
        if (r.body.size() > t.request.maxBodyBytes) {
          r.error = "the body of " + t.request.url + " is larger than " + std::to_string(t.request.maxBodyBytes) + " bytes";
          r.body.clear();
        } else {
          r.ok = r.completed = true;
        }
      }
    }
    if (t.done) t.done(r);
  }
}

}  // namespace engine
