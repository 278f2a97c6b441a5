// emscripten_fetch transfers, finished in Poll (see FetchHttpClient.h).
#include "platform/web/FetchHttpClient.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

namespace platform::web {
namespace {

// Both onsuccess and onerror lead here, so the outcome is read from the status. The result is only
// stored; `done` waits for Poll.
void Finished(emscripten_fetch_t* fetch) {
  auto* t = static_cast<FetchHttpClient::Transfer*>(fetch->userData);
  engine::HttpResponse& r = t->response;
  r.status = fetch->status;
  const size_t bytes = static_cast<size_t>(fetch->numBytes);
  if (fetch->status == 0) {
    // The browser says no more than that it failed: no network, a refused connection, a
    // cross-origin answer without permission, or the time limit.
    r.error = t->request.url + ": the request failed (no answer from the server, or the browser refused it)";
  } else if (bytes > t->request.maxBodyBytes) {
    r.error = t->request.url + ": the answer is longer than " + std::to_string(t->request.maxBodyBytes) + " bytes";
  } else {
    // An HTTP answer counts as completed whatever its status: a 404 keeps its body but has ok
    // false and an error text.
    r.completed = true;
    r.body.assign(fetch->data, bytes);
    r.ok = fetch->status >= 200 && fetch->status < 300;
    if (!r.ok) r.error = t->request.url + ": HTTP status " + std::to_string(fetch->status);
  }
  t->finished = true;
  // Closing frees the fetch and its data, so the body is copied before, and the null tells Poll
  // and the destructor that nothing is under way.
  t->fetch = nullptr;
  emscripten_fetch_close(fetch);
}

}  // namespace

FetchHttpClient::~FetchHttpClient() {
  for (auto& t : transfers_)
    if (t->fetch) {
      t->fetch->userData = nullptr;
      emscripten_fetch_close(t->fetch);
    }
}

engine::HttpClient::Id FetchHttpClient::Get(const engine::HttpRequest& request, Done done) {
  std::string path;
  if (engine::FileUrlPath(request.url, path)) {
    // The packed files: answered in a later Poll, as every transfer is.
    Id own = next_++;
    // files_ numbers its requests itself, so its ids could clash with the ones given out here;
    // fileIds_ maps one to the other.
    Id inner = files_.Get(request, std::move(done));
    // 0 marks an id that is not a file's. After two network requests, a file gets id 3: the table
    // grows to 4 and slots 1 and 2 stay 0.
    fileIds_.resize(std::max<size_t>(fileIds_.size(), own + 1), 0);
    fileIds_[own] = inner;
    return own;
  }
  auto t = std::make_unique<Transfer>();
  t->id = next_++;
  t->request = request;
  t->done = std::move(done);
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(0.0, request.totalTimeoutSeconds) * 1000);
  // The Transfer lives on the heap, so this pointer holds while its unique_ptr moves between
  // vectors.
  attr.userData = t.get();
  attr.onsuccess = Finished;
  attr.onerror = Finished;
  t->fetch = emscripten_fetch(&attr, request.url.c_str());
  Id id = t->id;
  transfers_.push_back(std::move(t));
  return id;
}

void FetchHttpClient::Cancel(Id id) {
  if (id < fileIds_.size() && fileIds_[id]) {
    files_.Cancel(fileIds_[id]);
    fileIds_[id] = 0;
    return;
  }
  // Only marked: the browser's fetch goes on and Finished still writes into the Transfer, which
  // must therefore stay until Poll sees its fetch ended.
  for (auto& t : transfers_)
    if (t->id == id) t->cancelled = true;
}

void FetchHttpClient::Poll(double) {
  files_.Poll(0);
  // A `done` may start or cancel transfers: finished ones are taken out first.
  std::vector<std::unique_ptr<Transfer>> ready;
  // Moving out leaves null entries, which the erase below removes.
  for (auto& t : transfers_)
    if (t->finished || (t->cancelled && !t->fetch)) ready.push_back(std::move(t));
  std::erase(transfers_, nullptr);
  for (auto& t : ready)
    if (!t->cancelled && t->done) t->done(t->response);
}

bool FetchHttpClient::Pending(Id id) const {
  if (id < fileIds_.size() && fileIds_[id]) return files_.Pending(fileIds_[id]);
  for (auto& t : transfers_)
    if (t->id == id) return !t->finished && !t->cancelled;
  return false;
}

}  // namespace platform::web
