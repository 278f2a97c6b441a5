// The network loader against a loopback server: one hidden loader per world, each way a text
// download ends (body, HTTP error body, unreachable, time-out, size, redirects), a throwing
// callback, file:// without a network backend, and audio clips decoded from downloads.
#include "kav/KAVLoadNetwork.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/AudioSource.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "gallery/GalleryNetworkTab.h"
#include "kav/KAVNotification.h"
#include "platform/CurlHttpClient.h"

namespace {

// A 16-bit PCM WAV of `frames` frames, sample i of channel c being i * 7 + c.
std::string MakeWav(int frames, int channels, int rate) {
  // Appends the low n bytes of v, least significant first, whatever the host's byte order, as WAV
  // fields need. le(w, 8000, 4) appends 40 1f 00 00.
  auto le = [](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  uint32_t data = static_cast<uint32_t>(frames * channels * 2);
  std::string w = "RIFF";
  // The RIFF size leaves out the 8 bytes of its own tag and length: 4 for "WAVE", 24 for the fmt
  // chunk and 8 for the data chunk's header make 36. The whole header is thus 44 bytes, with the
  // channel count at offset 22, the data size at 40 and the samples from 44; tests below patch the
  // file at these offsets.
  le(w, 36 + data, 4);
  w += "WAVEfmt ";
  le(w, 16, 4);
  le(w, 1, 2);
  le(w, static_cast<uint32_t>(channels), 2);
  le(w, static_cast<uint32_t>(rate), 4);
  // Bytes per second, then bytes per frame, then bits per sample. For 2 channels at 8000 Hz these
  // are 32000, 4 and 16; they must agree with the 2 bytes written for each sample below.
  le(w, static_cast<uint32_t>(rate * channels * 2), 4);
  le(w, static_cast<uint32_t>(channels * 2), 2);
  le(w, 16, 2);
  w += "data";
  le(w, data, 4);
  // Samples are interleaved, frame by frame. The cast to 16 bits wraps, so i * 7 + c comes back as
  // itself only while it stays below 32768, which 100 frames do.
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) le(w, static_cast<uint16_t>(i * 7 + c), 2);
  return w;
}

// Serves the loader's cases from its own thread on a free loopback port.
class Server {
 public:
  // Adds every route before the listening thread starts, and returns only once the server reports
  // that it runs, so a test can send a request straight after construction.
  Server() {
    server.Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello, world", "text/plain"); });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page here", "text/plain");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("<html>something broke</html>", "text/html");
    });
    // Compressed though nobody asked, as a misconfigured server or a static .gz file answers.
    server.Get("/zipped", [](const httplib::Request&, httplib::Response& res) {
      static const char kGzip[] =
          "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xab\xca\x2c\x28\x48\x4d\x51\x28\x49\xad\x28\xe1\x2a"
          "\x4e\x4d\xce\xcf\x4b\x51\xc8\xc9\xcc\x4b\xe5\x02\x00\x09\x73\xca\x09\x18\x00\x00\x00";
      res.set_header("Content-Encoding", "gzip");
      // The bytes hold NULs, so the length is passed explicitly; the - 1 drops the terminator that
      // the compiler adds to the literal.
      res.set_content(std::string(kGzip, sizeof kGzip - 1), "application/octet-stream");
    });
    server.Get("/line", [](const httplib::Request&, httplib::Response& res) {
      // 1048576 characters without a line break, so that the body is one single line.
      res.set_content(std::string(1 << 20, 'x'), "text/plain");
    });
    // Four times the 1024-byte limit that the table of text downloads sets on its loader.
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(4096, 'x'), "text/plain"); });
    server.Get("/large", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(1 << 20, 'y'), "text/plain"); });
    // Holds the answer back for up to 300 * 10 ms = 3 s, in short sleeps so that it notices
    // `stopping` within about 10 ms and doesn't hold up the destructor.
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      for (int i = 0; i < 300 && !stopping.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("late", "text/plain");
    });
    // /hop/n takes exactly n redirects to reach "landed": /hop/2 goes to /hop/1, then /hop/0. The
    // digits-only pattern keeps std::stoi from seeing text that is no number.
    server.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      int n = std::stoi(req.matches[1]);
      if (n == 0)
        res.set_content("landed", "text/plain");
      else
        res.set_redirect("/hop/" + std::to_string(n - 1));
    });
    server.Get("/tone.wav", [](const httplib::Request&, httplib::Response& res) { res.set_content(MakeWav(100, 2, 8000), "audio/wav"); });
    // Binding happens here and not in the thread, so `port` is set before anything can build a URL
    // from it.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Server() {
    // The flag goes first so that a handler still waiting in /slow returns early; then stop() ends
    // the listening loop, and only then can join() come back. A std::thread destroyed without the
    // join would end the process.
    stopping.store(true);
    server.stop();
    thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  httplib::Server server;
  int port = 0;
  // Atomic because the destructor writes it on the test's thread while a /slow handler reads it on
  // one of the server's.
  std::atomic<bool> stopping{false};
  std::thread thread;
};

// A loopback port that nothing listens on: bound, then closed.
int ClosedPort() {
  // The address is zeroed, so it asks for port 0 and the system picks a free one; getsockname then
  // tells which. The socket never listens, and closing it leaves the number with no one to accept
  // a connection.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  // The port is stored in network byte order and must be turned round before it is printed in a
  // URL.
  return ntohs(a.sin_port);
}

// What a download callback delivered. `calls` shows a missing or repeated callback, and the
// optionals tell "not given" from an empty string.
struct Outcome {
  int calls = 0;
  std::optional<std::string> text, error;
  const engine::AudioClip* clip = nullptr;
};

// Each test gets its own server, client, store and log. The worlds are locals of the test bodies,
// so they are gone before these members, to which their configuration points.
class KAVLoadNetworkTest : public ::testing::Test {
 protected:
  // With a null client the HTTP service is left unset, which is how a test gets a world without a
  // network backend.
  engine::WorldConfig Config(engine::HttpClient* client) {
    engine::WorldConfig c{&prefs};
    if (client) c.services.Set<engine::HttpClient>(client);
    return c;
  }
  // Runs frames until `done` holds or five real seconds pass.
  template <class F>
  void FramesUntil(engine::World& w, F done) {
    // The limit is real time because the server and the sockets run in real time, while each frame
    // advances the game by 1/60 s however long it took. Running out of time is no failure here:
    // the caller must check what it waited for.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < until) {
      w.RunFrame(1.0 / 60);
      // Gives the server's threads time to answer instead of spinning through frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Copies the strings during the call, so the test needs neither pointer afterwards. The callback
  // keeps a reference to `o`, which has to outlive the download.
  KAVLoadNetwork::TextComplete Record(Outcome& o) {
    return [&o](const std::string* text, const std::string* error) {
      ++o.calls;
      if (text) o.text = *text;
      if (error) o.error = *error;
    };
  }
  // Downloads `url` as text, waits for the answer and two more frames (a second call would show).
  Outcome Text(engine::World& w, const std::string& url, KAVLoadNetwork* loader = nullptr) {
    Outcome o;
    if (!loader) loader = KAVLoadNetwork::Instance(w);
    loader->StartDownloadText(url, Record(o));
    FramesUntil(w, [&] { return o.calls > 0; });
    w.RunFrame(1.0 / 60);
    w.RunFrame(1.0 / 60);
    return o;
  }

  engine::CapturingLogSink log;
  // Declared after `log`, to which it points, so it is destroyed first and the sink is never left
  // in use after its end.
  engine::ScopedLogSink scoped{&log};
  engine::MemoryPreferenceStore prefs;
  Server server;
  platform::CurlHttpClient http;  // closes its connections before the server stops
};

// Goes through AllObjects(true) because the loader is hidden from FindObjectOfType, which would
// count none.
int CountLoaderObjects(engine::World& w) {
  int n = 0;
  for (engine::GameObject* o : w.AllObjects(true))
    if (o->GetComponent<KAVLoadNetwork>()) ++n;
  return n;
}

TEST_F(KAVLoadNetworkTest, InstanceMakesOneHiddenPersistentLoaderPerWorld) {
  engine::World world(Config(&http));
  // Both worlds share one client and one store, so a separate loader for each can only come from
  // the world itself.
  engine::World other(Config(&http));
  KAVLoadNetwork* first = KAVLoadNetwork::Instance(world);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(KAVLoadNetwork::Instance(world), first);
  KAVLoadNetwork::Init(world);
  EXPECT_EQ(KAVLoadNetwork::Instance(world), first);
  EXPECT_EQ(CountLoaderObjects(world), 1);
  engine::GameObject* go = first->gameObject();
  EXPECT_EQ(go->name, "KAVLoadNetwork");
  EXPECT_TRUE(go->hidden);
  EXPECT_TRUE(go->scene() && go->scene()->persistent) << "survives scene loads";
  EXPECT_EQ(world.FindObjectOfType<KAVLoadNetwork>(), nullptr) << "hidden from searches";
  // Still false after both Instance and Init, so it can't be used to tell whether the loader
  // exists.
  EXPECT_FALSE(first->IsInitialized);

  KAVLoadNetwork* second = KAVLoadNetwork::Instance(other);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(CountLoaderObjects(world), 1);
  EXPECT_EQ(CountLoaderObjects(other), 1);

  // Scene loads leave it in place.
  world.UnloadAllScenes(false);
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(KAVLoadNetwork::Instance(world), first);
}

TEST_F(KAVLoadNetworkTest, OutsidePlayInstanceIsEmptyAndMakesNothing) {
  engine::World world(Config(&http));
  world.application().isPlaying = false;
  // Taken before the first Instance, so the comparison at the end covers both Instance and Init:
  // neither may leave an object behind.
  size_t before = world.ObjectCount();
  EXPECT_EQ(KAVLoadNetwork::Instance(world), nullptr);
  KAVLoadNetwork::Init(world);
  EXPECT_EQ(KAVLoadNetwork::Instance(world), nullptr);
  EXPECT_EQ(world.ObjectCount(), before);
}

TEST_F(KAVLoadNetworkTest, EachWayATextDownloadEndsGivesOneCallback) {
  engine::World world(Config(&http));
  KAVLoadNetwork* loader = KAVLoadNetwork::Instance(world);
  // Set once for all the cases: 1024 bytes lets the short answers through but not the 4096 of
  // /big, and 0.4 s is far less than the 3 s that /slow can take, yet ample for the others on
  // loopback.
  loader->maxBodyBytes = 1024;
  loader->transferTimeoutSeconds = 0.4;
  const std::string unreachable = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/text";
  // A case with `text` expects success and ignores `errorPart`; one without expects an error
  // containing it. An HTTP error status belongs to the first kind: the loader hands over the body
  // as text and reports no error.
  struct Case {
    const char* what;
    std::string url;
    std::optional<std::string> text;
    std::string errorPart;  // when no text: a part of the error
  } cases[] = {
      {"a plain answer", server.Url("/text"), "hello, world", ""},
      {"an HTTP error status keeps its body", server.Url("/missing"), "no such page here", ""},
      {"redirects up to the limit are followed", server.Url("/hop/5"), "landed", ""},
      {"one redirect too many", server.Url("/hop/6"), std::nullopt, "too many redirects from " + server.Url("/hop/6") + " (more than 5)"},
      {"an unreachable host", unreachable, std::nullopt, "cannot reach " + unreachable},
      {"a body over the limit", server.Url("/big"), std::nullopt, "is larger than 1024 bytes"},
      {"no answer in time", server.Url("/slow"), std::nullopt, "within the transfer time-out of 0.4 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    Outcome o = Text(world, c.url, loader);
    EXPECT_EQ(o.calls, 1);
    // The log names the URL that was asked for, once, also when redirects lead elsewhere. The log
    // is cleared for each case so that the count is this download's own.
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Downloading: " + c.url), 1);
    if (c.text) {
      EXPECT_EQ(o.text, c.text);
      // GoogleTest evaluates the streamed message only on failure, which here means that the error
      // has a value, so the dereference holds.
      EXPECT_FALSE(o.error) << *o.error;
    } else {
      EXPECT_FALSE(o.text);
      // An assertion and not an expectation, since the next line dereferences the error.
      ASSERT_TRUE(o.error);
      EXPECT_NE(o.error->find(c.errorPart), std::string::npos) << *o.error;
    }
  }
}

TEST_F(KAVLoadNetworkTest, LimitsDefaultToThePlatformsAndReachTheRequest) {
  engine::World world(Config(&http));
  KAVLoadNetwork* loader = KAVLoadNetwork::Instance(world);
  EXPECT_EQ(loader->connectTimeoutSeconds, 10);
  EXPECT_EQ(loader->transferTimeoutSeconds, 60);
  EXPECT_EQ(loader->maxBodyBytes, 16u * 1024 * 1024);
  EXPECT_EQ(loader->maxRedirects, 5);
  // A body well past the HTTP client's own 64 KiB default arrives whole.
  Outcome o = Text(world, server.Url("/large"), loader);
  ASSERT_TRUE(o.text) << o.error.value_or("");
  // 1048576 bytes is 16 times 64 KiB but only a sixteenth of the loader's 16 MiB, so it arrives
  // whole only if the loader's own limit reaches the request.
  EXPECT_EQ(o.text->size(), 1u << 20);
}

TEST_F(KAVLoadNetworkTest, ACallbackThatThrowsHearsItsMessageAndTheFrameGoesOn) {
  engine::World world(Config(&http));
  KAVLoadNetwork* loader = KAVLoadNetwork::Instance(world);
  std::vector<std::string> calls;
  // The body's call throws #1, the loader answers with a second call carrying that message as the
  // error, and that call throws #2. Reading *error whenever text is null relies on one of the two
  // being given.
  loader->StartDownloadText(server.Url("/text"), [&](const std::string* text, const std::string* error) {
    calls.push_back(text ? "text:" + *text : "error:" + *error);
    throw std::runtime_error("callback failed #" + std::to_string(calls.size()));
  });
  // Another component's steps in the same frames keep running.
  int later = 0;
  // The counter is passed as a parameter because the lambda object is a temporary: a coroutine
  // that used captures after its first suspension would read a dead closure, while a parameter
  // lives in the coroutine's frame.
  loader->StartRoutine([](int& n) -> engine::Routine {
    for (;;) {
      ++n;
      co_await engine::NextFrame();
    }
  }(later));
  FramesUntil(world, [&] { return !calls.empty(); });
  int atAnswer = later;
  world.RunFrame(1.0 / 60);
  world.RunFrame(1.0 / 60);
  // Still two after two more frames: a throw from the error call is logged and brings no third
  // call.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "text:hello, world");
  EXPECT_EQ(calls[1], "error:callback failed #1");
  EXPECT_EQ(log.CountContaining("callback failed #2"), 1) << "the second throw is an error line";
  EXPECT_EQ(later, atAnswer + 2);
}

TEST_F(KAVLoadNetworkTest, WithoutANetworkBackendFileUrlsAreRead) {
  engine::World world(Config(nullptr));
  auto file = std::filesystem::temp_directory_path() / ("kav_load_" + std::to_string(::getpid()) + ".txt");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // download reads it.
  std::ofstream(file) << "from disk";
  Outcome o = Text(world, "file://" + file.string());
  EXPECT_EQ(o.text, "from disk");
  // The server is up and would answer, so this error comes from the missing backend and not from
  // an unreachable host.
  Outcome web = Text(world, server.Url("/text"));
  ASSERT_TRUE(web.error);
  EXPECT_NE(web.error->find("only file:// URLs"), std::string::npos) << *web.error;
  // The configuration set no client, yet the world has one after the downloads.
  EXPECT_NE(world.services().Get<engine::HttpClient>(), nullptr) << "the world's one client, for every later user";
  std::filesystem::remove(file);
}

// A loader destroyed mid-download drops its transfer: its callback never runs, and the next read
// of Instance makes a fresh loader that downloads as before.
TEST_F(KAVLoadNetworkTest, ADestroyedLoaderDropsItsDownloads) {
  engine::World world(Config(&http));
  KAVLoadNetwork* loader = KAVLoadNetwork::Instance(world);
  Outcome o;
  loader->StartDownloadText(server.Url("/slow"), Record(o));
  // One frame with the download pending; /slow keeps its answer back for up to 3 s, so the loader
  // is destroyed before any body has come.
  world.RunFrame(1.0 / 60);
  world.Destroy(loader->gameObject());
  // Destruction gets a frame to take effect before the client is polled and a new loader is asked
  // for.
  world.RunFrame(1.0 / 60);
  for (int i = 0; i < 10; ++i) http.Poll(0.01);
  EXPECT_EQ(o.calls, 0);
  KAVLoadNetwork* fresh = KAVLoadNetwork::Instance(world);
  ASSERT_NE(fresh, nullptr);
  // One, not two: the destroyed loader is gone from the world, not just replaced as the instance.
  EXPECT_EQ(CountLoaderObjects(world), 1);
  EXPECT_EQ(Text(world, server.Url("/text"), fresh).text, "hello, world");
}

// A WAV download becomes a clip the world keeps, with the server's samples, that a source plays.
TEST_F(KAVLoadNetworkTest, AWavDownloadBecomesAPlayableClip) {
  engine::World world(Config(&http));
  const engine::AudioClip* clip = nullptr;
  std::optional<std::string> error;
  int calls = 0;
  KAVLoadNetwork::Instance(world)->StartDownloadAudioClip(server.Url("/tone.wav?v=1"), engine::AudioType::Wav,
                                                          [&](const engine::AudioClip* c, const std::string* e) {
                                                            ++calls;
                                                            clip = c;
                                                            if (e) error = *e;
                                                          });
  FramesUntil(world, [&] { return calls > 0; });
  ASSERT_EQ(calls, 1);
  ASSERT_NE(clip, nullptr) << error.value_or("");
  // The clip takes the last part of the URL's path as its name, without the query "?v=1".
  EXPECT_EQ(clip->name, "tone.wav");
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->sampleRate, 8000);
  // 100 frames at 8000 per second last 0.0125 s; the length counts frames, not the 200 samples of
  // the two channels.
  EXPECT_DOUBLE_EQ(clip->length, 100.0 / 8000);
  ASSERT_EQ(clip->samples.size(), 200u);
  // The last sample: frame 99, channel 1, at index 199, holds 99 * 7 + 1 = 694. A decoder that
  // mixed up the channels or lost a frame would show here.
  EXPECT_EQ(clip->samples[2 * 99 + 1], 99 * 7 + 1);
  std::string why;
  EXPECT_TRUE(clip->LoadSamples(&why)) << why;
  auto* source = world.CreateGameObject("player")->AddComponent<engine::AudioSource>();
  source->SetClip(clip);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
}

// Every way a body fails to be audio is one callback with no clip and a reason; an Ogg Vorbis
// file made by oggenc decodes (by its type and by its first bytes).
TEST_F(KAVLoadNetworkTest, AudioBodiesAreDecodedOrRefusedWithAReason) {
  // The process id keeps test runs at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("kav_load_audio_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // One second of a 440 Hz tone at 22050 Hz, mono.
    std::string wav = MakeWav(22050, 1, 22050);
    // Replaces the counting samples with the tone, 2 bytes each from offset 44 on, and leaves the
    // header as it is: the number of samples doesn't change.
    for (int i = 0; i < 22050; ++i) {
      auto v = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / 22050.0));
      std::memcpy(&wav[44 + 2 * i], &v, 2);
    }
    std::ofstream(dir / "tone.wav", std::ios::binary) << wav;
    std::string wavBody = wav;
    // The header still promises 44100 bytes of samples, but only 44000 remain.
    wavBody.resize(wavBody.size() - 100);
    std::ofstream(dir / "cut.wav", std::ios::binary) << wavBody;
    std::ofstream(dir / "text.txt") << "not audio at all";
    // Headers that claim what the body does not hold: 4 GiB of data in a few bytes, and 65535
    // channels, which leave the short data chunk no whole frame.
    std::string huge = MakeWav(10, 1, 22050);
    // Offset 40 is the data size. The bytes f0 ff ff ff, least significant first, read as
    // 4294967280, while 10 mono frames hold 20 bytes; the expected error quotes both numbers.
    huge.replace(40, 4, "\xf0\xff\xff\xff");
    std::ofstream(dir / "huge.wav", std::ios::binary) << huge;
    std::string wide = MakeWav(100, 1, 22050);
    // Offset 22 is the channel count, here made 65535 with the rest of the header unchanged.
    wide.replace(22, 2, "\xff\xff");
    std::ofstream(dir / "wide.wav", std::ios::binary) << wide;
  }
  std::string encode = "oggenc -Q -o '" + (dir / "tone.ogg").string() + "' '" + (dir / "tone.wav").string() + "'";
  ASSERT_EQ(std::system(encode.c_str()), 0) << "oggenc (Debian's vorbis-tools, installed by scripts/setup) is needed";
  {
    std::ifstream in(dir / "tone.ogg", std::ios::binary);
    std::string ogg((std::istreambuf_iterator<char>(in)), {});
    // Keeps the first 4 bytes, by which an Ogg file is recognised, and follows them with filler,
    // so the refusal has to come from the decoder and not from a check of the first bytes.
    std::ofstream(dir / "damaged.ogg", std::ios::binary) << ogg.substr(0, 4) + std::string(200, '\x55');
    // A byte of the codebooks in the setup header turned over: the decoder gives up part way
    // through what it allocated (the leak checker of the sanitizer build sees anything kept).
    ogg[ogg.find("\x05vorbis") + 246] ^= '\xff';
    std::ofstream(dir / "broken-setup.ogg", std::ios::binary) << ogg;
  }
  engine::World world(Config(&http));
  KAVLoadNetwork* loader = KAVLoadNetwork::Instance(world);
  using engine::AudioType;
  struct Case {
    const char* file;
    AudioType type;
    // A refused case leaves the clip null; any other number is the channel count that the clip
    // must have.
    int channels;          // 0: refused
    std::string reason;    // when refused: a part of the error
  } cases[] = {
      {"tone.ogg", AudioType::OggVorbis, 1, ""},
      {"tone.ogg", AudioType::Unknown, 1, ""},
      {"tone.wav", AudioType::Unknown, 1, ""},
      {"tone.wav", AudioType::OggVorbis, 0, "not an Ogg Vorbis stream"},
      {"damaged.ogg", AudioType::OggVorbis, 0, "not an Ogg Vorbis stream"},
      {"broken-setup.ogg", AudioType::OggVorbis, 0, "not an Ogg Vorbis stream"},
      {"cut.wav", AudioType::Wav, 0, "the WAV data is cut short"},
      {"huge.wav", AudioType::Wav, 0, "the WAV data is cut short (20 of 4294967280 bytes)"},
      {"wide.wav", AudioType::Wav, 0, "the WAV file has 65535 channels; 1 to 8 are supported"},
      {"text.txt", AudioType::Unknown, 0, "neither a WAV nor an Ogg Vorbis file"},
      {"text.txt", AudioType::Wav, 0, "not a WAV file"},
      {"absent.wav", AudioType::Wav, 0, "absent.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " as type " + std::to_string(static_cast<int>(c.type)));
    std::string url = "file://" + (dir / c.file).string();
    int calls = 0;
    const engine::AudioClip* clip = nullptr;
    std::string error;
    loader->StartDownloadAudioClip(url, c.type, [&](const engine::AudioClip* got, const std::string* e) {
      ++calls;
      clip = got;
      if (e) error = *e;
    });
    FramesUntil(world, [&] { return calls > 0; });
    // One more frame after the answer, in which a second callback would raise `calls` above 1.
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(calls, 1);
    if (c.channels) {
      ASSERT_NE(clip, nullptr) << error;
      EXPECT_EQ(clip->channels, c.channels);
      EXPECT_EQ(clip->sampleRate, 22050);
      // The tolerance of 0.01 s allows 220 frames more or less at 22050 Hz.
      EXPECT_NEAR(clip->length, 1.0, 0.01);
      // The tone is there, not silence: its loudest sample is near the encoded peak.
      int16_t peak = 0;
      // The tone was written with a peak of 8000. Vorbis is lossy and doesn't give back exact
      // samples, hence a threshold of 6000 instead of an equality.
      for (int16_t s : clip->samples) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
      EXPECT_GT(peak, 6000);
    } else {
      EXPECT_EQ(clip, nullptr);
      // The reason depends on the type asked for: text.txt is "not a WAV file" as Wav, but
      // "neither a WAV nor an Ogg Vorbis file" as Unknown, where both were possible.
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
  std::filesystem::remove_all(dir);
}

// The gallery's network tab on the toast: an error page is a failure naming its status, a
// compressed body is decoded, and a megabyte line is cut to what a toast holds.
TEST_F(KAVLoadNetworkTest, TheGalleryTabFailsOnAnErrorStatusDecodesGzipAndCutsALongLine) {
  engine::World world(Config(&http));
  engine::GameObject* panel = world.CreateGameObject("Toast", nullptr, true);
  auto* toast = panel->AddComponent<KAVNotification>();
  toast->Notification = panel;
  toast->Loading = world.CreateGameObject("Loading", panel->transform(), true);
  toast->Success = world.CreateGameObject("Success", panel->transform(), true);
  toast->Fail = world.CreateGameObject("Fail", panel->transform(), true);
  toast->messageText = world.CreateGameObject("Message", panel->transform(), true)->AddComponent<engine::Text>();
  auto* tab = world.CreateGameObject("Tab")->AddComponent<GalleryNetworkTab>();
  // A frame for the new components before the first button press.
  world.RunFrame(1.0 / 60);
  struct Case {
    const char* path;
    // The toast's object that must be active once Loading is gone: Success or Fail.
    engine::GameObject* stage;
    std::string message;
  } cases[] = {
      {"/text", toast->Success.get(), "hello, world"},
      {"/missing", toast->Fail.get(), "HTTP status 404 from " + server.Url("/missing")},
      {"/broken", toast->Fail.get(), "HTTP status 500 from " + server.Url("/broken")},
      {"/zipped", toast->Success.get(), "zipped text"},
      {"/line", toast->Success.get(), std::string(KAVNotification::kMaxMessageBytes - 3, 'x') + "…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    tab->url = server.Url(c.path);
    tab->ButtonDownload();
    // Checked with no frame in between: the button shows Loading within its own call. The wait
    // below needs this, since it ends as soon as Loading is inactive and would otherwise end
    // before the download began.
    ASSERT_TRUE(toast->Loading->activeSelf());
    FramesUntil(world, [&] { return !toast->Loading->activeSelf(); });
    EXPECT_TRUE(c.stage->activeSelf());
    // Both error pages had a body, but the message shows only status and URL. For /line the
    // ellipsis takes 3 bytes in UTF-8, so kMaxMessageBytes - 3 characters and the ellipsis fill
    // the limit exactly.
    EXPECT_EQ(toast->messageText->text, c.message);
  }
}

}  // namespace
