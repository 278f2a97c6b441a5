// libcurl multi backend of HttpClient.
#include "platform/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

// libcurl's global set-up has to come before its other calls; call_once lets several clients, even
// on different threads, share a single run of it.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "10 s", "0.3 s": a time-out as an error line names it.
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

// Rounds to the nearest millisecond, so 0.3 becomes 300. Zero or less becomes 1, because libcurl
// takes 0 as a request for its default, which for the whole transfer means no limit.
long Milliseconds(double seconds) { return seconds <= 0 ? 1 : static_cast<long>(seconds * 1000 + 0.5); }

}  // namespace

// Everything one request needs until it ends. libcurl holds raw pointers to this object and its
// error buffer, so it lives on the heap at a fixed address and must outlive its easy handle.
struct CurlHttpClient::Transfer {
  Id id;
  engine::HttpRequest request;
  Done done;
  CURL* easy = nullptr;
  std::string body;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // libcurl calls this for each piece of the body. With a limit of 100 and 90 bytes held, 10 more
  // are accepted, while 11 end the transfer and none of them are stored. tooLarge records the
  // reason, since libcurl itself reports only a write error.
  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->request.maxBodyBytes) {
      t->tooLarge = true;
      return 0;  // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
  }
};

CurlHttpClient::CurlHttpClient() {
  GlobalInit();
  multi_ = curl_multi_init();
}

// Each easy handle leaves the multi handle before it is cleaned up, and the multi handle goes
// last. Callbacks of unfinished transfers are dropped without being called.
CurlHttpClient::~CurlHttpClient() {
  for (auto& [id, t] : transfers_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    curl_easy_cleanup(t->easy);
  }
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

engine::HttpClient::Id CurlHttpClient::Get(const engine::HttpRequest& request, Done done) {
  auto t = std::make_unique<Transfer>();
  t->id = next_++;
  t->request = request;
  t->done = std::move(done);
  CURL* e = t->easy = curl_easy_init();
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A server may redirect to another http(s) URL, never to a local file.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(request.connectTimeoutSeconds));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(request.totalTimeoutSeconds));
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "tapfield/1");
  // Every encoding this libcurl decodes is offered, and a body in one of them (asked for or
  // not) is decoded before it counts against the body limit; one it cannot decode fails the
  // transfer, rather than reaching the caller as compressed bytes.
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
  Id id = t->id;
  transfers_[id] = std::move(t);
  return id;
}

// Drops the transfer without calling its callback; an unknown or already finished id does nothing.
// A result that the running Poll has already collected is still delivered.
void CurlHttpClient::Cancel(Id id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  curl_easy_cleanup(it->second->easy);
  transfers_.erase(it);
}

// Already false for a transfer when its own callback runs, because Poll erases it first.
bool CurlHttpClient::Pending(Id id) const { return transfers_.count(id) != 0; }

void CurlHttpClient::Poll(double waitSeconds) {
  if (transfers_.empty()) return;
  CURLM* m = static_cast<CURLM*>(multi_);
  if (waitSeconds > 0) curl_multi_poll(m, nullptr, 0, static_cast<int>(waitSeconds * 1000), nullptr);
  int running = 0;
  curl_multi_perform(m, &running);
  // Results are handed out after the loop: a callback may start or cancel transfers.
  std::vector<std::pair<Done, engine::HttpResponse>> finished;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    CURLcode code = msg->data.result;
    engine::HttpResponse r;
    const std::string& url = t->request.url;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    const char* detail = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
    bool isFile = url.rfind("file://", 0) == 0;
    if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.error = "the answer of " + url + " is larger than " + std::to_string(t->request.maxBodyBytes) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      // No connect time means the connection itself was never set up.
      curl_off_t connected = 0;
      curl_easy_getinfo(t->easy, CURLINFO_CONNECT_TIME_T, &connected);
      r.error = connected > 0 ? "no answer from " + url + " within the transfer time-out of " + Seconds(t->request.totalTimeoutSeconds) +
                                    " (timed out: " + detail + ")"
                              : "no connection to " + url + " within the connect time-out of " +
                                    Seconds(std::min(t->request.connectTimeoutSeconds, t->request.totalTimeoutSeconds)) +
                                    " (timed out: " + detail + ")";
    } else if (code == CURLE_TOO_MANY_REDIRECTS) {
      r.error = "too many redirects from " + url + " (more than " + std::to_string(t->request.maxRedirects) + ")";
    } else if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT) {
      r.error = "cannot reach " + url + ": " + detail;
    } else if (code == CURLE_BAD_CONTENT_ENCODING) {
      r.error = "the answer of " + url + " is compressed in a way that cannot be decoded (" + detail + ")";
    } else if (code != CURLE_OK) {
      r.error = "the request for " + url + " failed: " + detail;
    } else if (!isFile && (status < 200 || status > 299)) {
      // The server answered in full: its body often says why, so it is kept.
      r.error = "HTTP status " + std::to_string(status) + " from " + url;
      r.completed = true;
      r.body = std::move(t->body);
    } else {
      r.ok = r.completed = true;
      r.body = std::move(t->body);
    }
    finished.emplace_back(std::move(t->done), std::move(r));
    Id id = t->id;
    curl_multi_remove_handle(m, t->easy);
    curl_easy_cleanup(t->easy);
    transfers_.erase(id);
  }
  for (auto& [done, response] : finished)
    if (done) done(response);
}

}  // namespace platform
