// HTTP(S) GET as a polled service: a request is started on the main thread and its result is
// handed back on the main thread inside Poll, which the game calls once a frame, so no frame
// ever waits on the network. The desktop backend is libcurl (platform/CurlHttpClient); tests
// run it against a loopback server they start themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct HttpRequest {
  std::string url;                     // http://, https:// or file://
  double connectTimeoutSeconds = 5;    // real seconds to set up the connection
  double totalTimeoutSeconds = 10;     // real seconds for the whole transfer
  size_t maxBodyBytes = 64 * 1024;     // a longer body fails the request
  int maxRedirects = 5;                // more redirects than this fail the request
};

struct HttpResponse {
  bool ok = false;         // the transfer completed with a 2xx status (always for file://)
  bool completed = false;  // the whole answer arrived, whatever its status (ok, or an HTTP error)
  long status = 0;         // the HTTP status; 0 when none was received
  std::string body;        // the body, when completed (an error status keeps the server's text)
  std::string error;       // when not ok: what went wrong, naming the URL
};

class HttpClient {
 public:
  using Id = uint64_t;
  using Done = std::function<void(const HttpResponse&)>;
  virtual ~HttpClient() = default;
  // Main thread. Starts a GET; `done` runs exactly once, later, inside Poll (never inside Get).
  virtual Id Get(const HttpRequest& request, Done done) = 0;
  // Main thread. Drops a transfer; its `done` never runs. Unknown or finished ids are ignored.
  virtual void Cancel(Id id) = 0;
  // Main thread, once a frame: moves transfers on and runs the `done` of those that finished.
  // Waits up to `waitSeconds` (real time) for network activity first; 0 never waits.
  virtual void Poll(double waitSeconds = 0) = 0;
  // Whether the transfer is still under way (its `done` has not run).
  virtual bool Pending(Id id) const = 0;
};

// Serves file:// URLs from the local disk and fails every other scheme: the stand-in when no
// network backend is wired (tests of the game scene, the content check).
class FileHttpClient : public HttpClient {
 public:
  Id Get(const HttpRequest& request, Done done) override;
  void Cancel(Id id) override;
  void Poll(double waitSeconds = 0) override;
  bool Pending(Id id) const override;

 private:
  struct Transfer {
    Id id;
    HttpRequest request;
    Done done;
  };
  std::vector<Transfer> transfers_;
  Id next_ = 1;
};

// The path of a file:// URL ("file:///a/b" -> "/a/b"), or false when it is not one.
bool FileUrlPath(const std::string& url, std::string& path);

}  // namespace engine
