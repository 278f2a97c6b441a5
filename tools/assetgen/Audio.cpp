// Synthesises the game's sounds: a calm music loop, an energetic battle loop, a button click and
// the tap on the play area.
// Music is rendered into a ring buffer, so a note still sounding at the end of the loop carries
// on at its start and the seam is as smooth as any other moment.
#include "assetgen/Audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "assetgen/Output.h"
#include "assetgen/Random.h"
#include "assetgen/Wav.h"

namespace assetgen {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRate = kSampleRate;

double MidiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Timbres are sums of harmonics; capping them below 9 kHz keeps square waves from aliasing.
enum class Timbre { Sine, Bell, Soft, Square, Pulse };

double HarmonicWeight(Timbre timbre, int n) {
  switch (timbre) {
    case Timbre::Sine: return n == 1 ? 1.0 : 0.0;
    case Timbre::Bell: return n == 1 ? 1.0 : n == 2 ? 0.3 : n == 4 ? 0.08 : 0.0;
    case Timbre::Soft: return n % 2 == 1 ? 1.0 / (n * n) : 0.0;  // triangle-like
    case Timbre::Square: return n % 2 == 1 ? 1.0 / n : 0.0;
    case Timbre::Pulse: return std::abs(std::sin(kTwoPi * n / 8.0)) / n;  // a quarter duty cycle
  }
  return 0.0;
}

struct Envelope {
  double attack;   // seconds to full level from silence
  double decay;    // time constant of the fall after the attack; 0 holds the level
  double release;  // seconds of linear fade to silence at the end of the note
};

// Starts and ends at exactly zero, so no note can click.
double Level(const Envelope& e, double t, double length) {
  double a = t < e.attack ? t / e.attack : 1.0;
  if (e.decay > 0 && t > e.attack) a *= std::exp(-(t - e.attack) / e.decay);
  if (t > length - e.release) a *= std::max(0.0, (length - t) / e.release);
  return a;
}

class Ring {
 public:
  explicit Ring(double seconds) : samples_(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0) {}

  std::size_t size() const { return samples_.size(); }
  void Add(std::size_t index, double v) { samples_[index % samples_.size()] += v; }

  void Note(std::size_t start, double seconds, int midi, double amp, Timbre timbre, const Envelope& env) {
    const double hz = MidiHz(midi);
    std::vector<double> weights;
    for (int n = 1; n * hz < 9000.0 && n <= 24; ++n) weights.push_back(HarmonicWeight(timbre, n));
    const auto count = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double phase = kTwoPi * hz * t;
      double v = 0;
      for (std::size_t n = 0; n < weights.size(); ++n) {
        if (weights[n] != 0.0) v += weights[n] * std::sin(phase * static_cast<double>(n + 1));
      }
      Add(start + i, amp * Level(env, t, seconds) * v);
    }
  }

  // A kick drum: a sine whose pitch drops fast, which is what makes it thump rather than ring.
  void Kick(std::size_t start, double amp) {
    const double seconds = 0.25;
    const Envelope env{0.002, 0.07, 0.05};
    double phase = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * kRate); ++i) {
      const double t = static_cast<double>(i) / kRate;
      phase += kTwoPi * (45.0 + 110.0 * std::exp(-t / 0.03)) / kRate;
      Add(start + i, amp * Level(env, t, seconds) * std::sin(phase));
    }
  }

  // Noise bursts: `brightness` 1 is differenced (hi-hat hiss), 0 is raw (snare body).
  void Noise(std::size_t start, double seconds, double amp, double brightness, const Envelope& env, Lcg& rng) {
    double previous = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * kRate); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double white = rng.Unit() * 2.0 - 1.0;
      const double v = white - brightness * previous;
      previous = white;
      Add(start + i, amp * Level(env, t, seconds) * v);
    }
  }

  std::vector<float> Finish(double peak, double drive = 0.0) const {
    std::vector<double> s = samples_;
    if (drive > 0) {
      for (double& v : s) v = std::tanh(drive * v);
    }
    double loudest = 1e-9;
    for (double v : s) loudest = std::max(loudest, std::abs(v));
    std::vector<float> out(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<float>(s[i] * peak / loudest);
    return out;
  }

 private:
  std::vector<double> samples_;
};

using Chord = std::array<int, 3>;  // root, third, fifth as MIDI notes

// I - vi - IV - V in C, a chord a second, with a pad, a bass note and a bell arpeggio.
std::vector<float> IdleLoop() {
  const std::array<Chord, 4> chords = {{{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}};
  Ring ring(4.0);
  const std::size_t bar = ring.size() / 4;
  for (std::size_t k = 0; k < chords.size(); ++k) {
    const Chord& c = chords[k];
    const std::size_t start = k * bar;
    for (int note : c) ring.Note(start, 1.45, note, 0.09, Timbre::Soft, {0.3, 0.0, 0.6});
    ring.Note(start, 1.0, c[0] - 12, 0.16, Timbre::Sine, {0.02, 0.8, 0.2});
    const std::array<int, 4> arpeggio = {c[0] + 12, c[1] + 12, c[2] + 12, c[1] + 12};
    for (std::size_t i = 0; i < arpeggio.size(); ++i) {
      ring.Note(start + i * bar / 4, 0.7, arpeggio[i], 0.07, Timbre::Bell, {0.005, 0.3, 0.2});
    }
  }
  return ring.Finish(0.6);
}

// i - VI - III - VII in A minor, in sixteenth notes: square bass, pulse arpeggio, kick, snare, hats.
std::vector<float> BattleLoop() {
  const std::array<Chord, 4> chords = {{{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}}};
  Ring ring(4.0);
  constexpr std::size_t kSteps = 32;
  auto stepStart = [&](std::size_t step) { return step * ring.size() / kSteps; };
  Lcg rng(0xBA771Eu);
  for (std::size_t step = 0; step < kSteps; ++step) {
    const Chord& c = chords[step / 8];
    const std::size_t at = stepStart(step);
    const std::size_t inChord = step % 8;

    if (inChord % 2 == 0) {
      const int bass = c[0] - 12 + (inChord == 4 ? 12 : 0);
      ring.Note(at, 0.22, bass, 0.2, Timbre::Square, {0.004, 0.25, 0.04});
    }
    const std::array<int, 4> tones = {c[0] + 12, c[1] + 12, c[2] + 12, c[0] + 24};
    const std::array<std::size_t, 8> pattern = {0, 1, 2, 3, 2, 1, 2, 3};
    ring.Note(at, 0.11, tones[pattern[inChord]], 0.08, Timbre::Pulse, {0.003, 0.08, 0.02});

    if (step % 4 == 0) ring.Kick(at, 0.55);
    if (step % 8 == 4) {
      ring.Noise(at, 0.2, 0.22, 0.0, {0.001, 0.06, 0.05}, rng);
      ring.Note(at, 0.12, 54, 0.12, Timbre::Sine, {0.001, 0.04, 0.03});
    }
    const bool open = step % 4 == 2;
    ring.Noise(at, open ? 0.09 : 0.045, open ? 0.14 : 0.1, 1.0, {0.001, open ? 0.035 : 0.015, 0.01}, rng);
  }
  return ring.Finish(0.85, 1.3);
}

// A short falling blip with a touch of noise at the front for the "tick".
std::vector<float> Click() {
  const auto count = static_cast<std::size_t>(0.06 * kRate);
  const double seconds = static_cast<double>(count) / kRate;
  const Envelope env{0.0008, 0.012, 0.005};
  Lcg rng(1234u);
  std::vector<float> out(count);
  double phase = 0;
  double loudest = 1e-9;
  std::vector<double> s(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += kTwoPi * (1100.0 + 1100.0 * std::exp(-t / 0.01)) / kRate;
    const double tick = t < 0.004 ? (rng.Unit() * 2.0 - 1.0) * 0.5 * (1.0 - t / 0.004) : 0.0;
    s[i] = Level(env, t, seconds) * (std::sin(phase) + tick);
    loudest = std::max(loudest, std::abs(s[i]));
  }
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(s[i] * 0.7 / loudest);
  return out;
}

// The tap on the play area: a soft, low "pop" (a sine falling from 700 to 260 Hz) with a breath
// of noise at the front, quieter than the button click since it sounds on every tap.
std::vector<float> Tap() {
  const auto count = static_cast<std::size_t>(0.08 * kRate);
  const double seconds = static_cast<double>(count) / kRate;
  const Envelope env{0.0015, 0.022, 0.01};
  Lcg rng(4321u);
  std::vector<double> s(count);
  double phase = 0, loudest = 1e-9;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += kTwoPi * (260.0 + 440.0 * std::exp(-t / 0.012)) / kRate;
    const double breath = t < 0.006 ? (rng.Unit() * 2.0 - 1.0) * 0.3 * (1.0 - t / 0.006) : 0.0;
    s[i] = Level(env, t, seconds) * (std::sin(phase) + 0.25 * std::sin(2 * phase) + breath);
    loudest = std::max(loudest, std::abs(s[i]));
  }
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(s[i] * 0.45 / loudest);
  return out;
}

void WriteWav(const std::filesystem::path& path, const std::vector<float>& samples) {
  WriteFile(path, EncodeWav(ToPcm16(samples)));
}

}  // namespace

void GenerateAudio(const std::filesystem::path& contentDir) {
  const std::filesystem::path audio = contentDir / "Audio";
  WriteWav(audio / "bg_idle.wav", IdleLoop());
  WriteWav(audio / "bg_battle.wav", BattleLoop());
  WriteWav(audio / "button_click.wav", Click());
  WriteWav(audio / "tap.wav", Tap());
}

}  // namespace assetgen
