// Downloads a text or an audio clip by URL over the world's HttpClient and hands the result to a
// callback on the main thread. The loader lives on a hidden object of its own that survives
// scene loads, so downloads go on while scenes change.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/AudioDecode.h"
#include "engine/Component.h"
#include "engine/HttpClient.h"
#include "engine/Routine.h"

namespace engine {
struct AudioClip;
class World;
}  // namespace engine

class KAVLoadNetwork : public engine::Component {
  ENGINE_COMPONENT(KAVLoadNetwork, engine::Component)

 public:
  // One loader per world, the one Init made (a later one lives on, unreachable). Instance
  // below makes it on first read.
  static constexpr engine::InstanceRule kInstanceRule = engine::InstanceRule::FirstWins;
  using InstanceOwner = KAVLoadNetwork;

  // Exactly one of the two is set (the other is null); the pointers live for the call only.
  using TextComplete = std::function<void(const std::string* text, const std::string* error)>;
  // The clip (owned by the world's resources, alive as long as the world) and no error, or no
  // clip and an error.
  using AudioComplete = std::function<void(const engine::AudioClip* clip, const std::string* error)>;

  // The loader of `world`, made by Init on the first read; null while the application is not
  // playing (and none was made before).
  static KAVLoadNetwork* Instance(engine::World& world);
  // Makes the loader, unless `world` has one or is not playing: a hidden object
  // "KAVLoadNetwork" that survives scene loads, with the loader on it.
  static void Init(engine::World& world);

  // Read and set by nobody here; kept for callers that track their own set-up.
  bool IsInitialized = false;

  // Limits of every download, read when it starts. Breaking one is a connection error.
  double connectTimeoutSeconds = 10;   // real seconds to set up the connection
  double transferTimeoutSeconds = 60;  // real seconds for the whole download
  size_t maxBodyBytes = 16u << 20;     // bytes of the answer's body
  int maxRedirects = 5;

  // What a text download hands on for an answer with an HTTP error status (404, 500, ...): its
  // body as the text, as for a success (the toolkit's way), or the error "HTTP status 404 from
  // <url>" for a caller that must not show an error page as the content.
  enum class ErrorStatus { AsText, AsError };

  // Main thread. Starts a download routine on the loader: "Downloading: <url>" goes to the log,
  // and `complete` runs once from a later frame's routine step (twice when it throws on
  // success: the second call carries the exception's message). A connection error (unreachable
  // host, time-out, too large, too many redirects, a body in an encoding that cannot be
  // decoded) gives the transport's error; an answer with an HTTP error status is handed on as
  // `errorStatus` says.
  engine::RoutineHandle StartDownloadText(std::string url, TextComplete complete,
                                          ErrorStatus errorStatus = ErrorStatus::AsText);
  // As StartDownloadText; the body is decoded as `type` (WAV or Ogg Vorbis; Unknown tells them
  // by their first bytes) into a clip named after the URL's last path part.
  engine::RoutineHandle StartDownloadAudioClip(std::string url, engine::AudioType type, AudioComplete complete);

  void Awake() override;
  // Moves the world's HTTP transfers on once a frame, so answers arrive without an ad layer.
  void Update() override;

 private:
  struct Request;
  // Logs the download and sends it; the answer lands in the request, which the caller keeps.
  std::shared_ptr<Request> Send(const std::string& url);
  static engine::WaitAwaiter Answered(const Request* request);
  engine::Routine DownloadText(std::string url, TextComplete complete, ErrorStatus errorStatus);
  engine::Routine DownloadAudioClip(std::string url, engine::AudioType type, AudioComplete complete);

  engine::HttpClient* http_ = nullptr;
};
