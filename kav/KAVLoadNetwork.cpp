// The toolkit's network content loader.
#include "kav/KAVLoadNetwork.h"

#include <exception>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"

namespace {

// The message of the exception being handled, whatever its type.
std::string CurrentMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception that is no std::exception";
  }
}

// "http://h/a/b.ogg?x=1" -> "b.ogg": what the clip is called.
std::string LastPathPart(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// One transfer of a download routine. The routine's frame owns it: when the routine ends or is
// stopped, the transfer goes with it (a transfer still running is cancelled).
struct KAVLoadNetwork::Request {
  engine::HttpClient* http = nullptr;
  engine::HttpClient::Id id = 0;
  bool done = false;
  engine::HttpResponse response;
  ~Request() {
    if (!done && http) http->Cancel(id);
  }
};

KAVLoadNetwork* KAVLoadNetwork::Instance(engine::World& world) {
  auto* loader = static_cast<KAVLoadNetwork*>(engine::InstanceOf(world, StaticType()));
  if (loader) return loader;
  Init(world);
  return static_cast<KAVLoadNetwork*>(engine::InstanceOf(world, StaticType()));
}

void KAVLoadNetwork::Init(engine::World& world) {
  if (engine::InstanceOf(world, StaticType()) || !world.application().isPlaying) return;
  engine::GameObject* go = world.CreateGameObject("KAVLoadNetwork");
  go->hidden = true;
  go->AddComponent<KAVLoadNetwork>();  // its creation fills the world's slot
  world.DontDestroyOnLoad(go);
}

void KAVLoadNetwork::Awake() {
  engine::Services& services = world().services();
  http_ = services.Get<engine::HttpClient>();
  // Without a network backend the world still reads file:// URLs, through one client that
  // every later user of the world's services shares.
  if (!http_) http_ = services.Own<engine::HttpClient>(std::make_shared<engine::FileHttpClient>());
}

void KAVLoadNetwork::Update() { http_->Poll(0); }

std::shared_ptr<KAVLoadNetwork::Request> KAVLoadNetwork::Send(const std::string& url) {
  engine::Log::Info("Downloading: " + url);
  engine::HttpRequest request;
  request.url = url;
  request.connectTimeoutSeconds = connectTimeoutSeconds;
  request.totalTimeoutSeconds = transferTimeoutSeconds;
  request.maxBodyBytes = maxBodyBytes;
  request.maxRedirects = maxRedirects;
  auto r = std::make_shared<Request>();
  r->http = http_;
  std::weak_ptr<Request> weak = r;
  r->id = http_->Get(request, [weak](const engine::HttpResponse& response) {
    if (auto req = weak.lock()) {
      req->response = response;
      req->done = true;
    }
  });
  return r;
}

engine::WaitAwaiter KAVLoadNetwork::Answered(const Request* request) {
  // The caller's frame holds the request; the wait sees it through a plain pointer, so that the
  // awaited temporary owns nothing.
  return engine::WaitUntil([request] { return request->done; });
}

engine::RoutineHandle KAVLoadNetwork::StartDownloadText(std::string url, TextComplete complete,
                                                        ErrorStatus errorStatus) {
  return StartRoutine(DownloadText(std::move(url), std::move(complete), errorStatus));
}

engine::RoutineHandle KAVLoadNetwork::StartDownloadAudioClip(std::string url, engine::AudioType type, AudioComplete complete) {
  return StartRoutine(DownloadAudioClip(std::move(url), type, std::move(complete)));
}

engine::Routine KAVLoadNetwork::DownloadText(std::string url, TextComplete complete, ErrorStatus errorStatus) {
  std::shared_ptr<Request> request = Send(url);
  co_await Answered(request.get());
  const engine::HttpResponse& r = request->response;
  if (!r.completed || (!r.ok && errorStatus == ErrorStatus::AsError)) {
    if (complete) complete(nullptr, &r.error);
    co_return;
  }
  // An HTTP error status still has a body, and the caller who asked for it gets it as the text.
  try {
    if (complete) complete(&r.body, nullptr);
  } catch (...) {
    std::string message = CurrentMessage();
    if (complete) complete(nullptr, &message);
  }
}

engine::Routine KAVLoadNetwork::DownloadAudioClip(std::string url, engine::AudioType type, AudioComplete complete) {
  std::shared_ptr<Request> request = Send(url);
  co_await Answered(request.get());
  const engine::HttpResponse& r = request->response;
  if (!r.completed) {
    if (complete) complete(nullptr, &r.error);
    co_return;
  }
  try {
    auto clip = std::make_unique<engine::AudioClip>();
    clip->kind = engine::AssetKind::AudioClip;
    clip->name = LastPathPart(url);
    clip->address = url;
    std::string why;
    if (!engine::DecodeAudio(r.body, type, *clip, &why))
      throw std::runtime_error("cannot take the answer of " + url + " as audio: " + why);
    const engine::AudioClip* kept = world().resources().Keep(std::move(clip));
    if (complete) complete(kept, nullptr);
  } catch (...) {
    std::string message = CurrentMessage();
    if (complete) complete(nullptr, &message);
  }
}
