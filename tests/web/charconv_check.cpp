// The floating-point conversions of <charconv> in bulk, printed as one line per kind of
// conversion (its count and a hash of every result): the browser build supplies them itself
// (engine/Compat.h), so this program is built natively (libstdc++) and for node, and the two
// outputs must be identical. --show KIND prints that kind's conversions one per line instead,
// to find where two builds part.
//   charconv_check [--count N] [--show KIND]
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

uint64_t state = 0x9E3779B97F4A7C15u;
uint64_t Next() {  // xorshift64*: the same sequence on every build
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 0x2545F4914F6CDD1Du;
}

struct Kind {
  const char* name;
  uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
  uint64_t count = 0;
};

std::vector<Kind> kinds;
const char* show = nullptr;

void Record(size_t kind, std::string_view input, std::string_view result) {
  Kind& k = kinds[kind];
  ++k.count;
  for (char c : result) k.hash = (k.hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  k.hash = (k.hash ^ 0xff) * 0x100000001b3u;
  if (show && std::strcmp(show, k.name) == 0)
    std::printf("%.*s -> %.*s\n", static_cast<int>(input.size()), input.data(), static_cast<int>(result.size()),
                result.data());
}

template <class T>
std::string Bits(T v) {
  char b[40];
  if constexpr (sizeof(T) == 8) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(u));
  } else {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    std::snprintf(b, sizeof b, "%08x", u);
  }
  return b;
}

// Every way the sources convert a value to text, and the text back.
template <class T>
void Convert(T v, size_t base) {
  char buf[1200];
  const std::string in = Bits(v);
  auto put = [&](size_t kind, std::to_chars_result r) {
    Record(kind, in, r.ec == std::errc() ? std::string_view(buf, static_cast<size_t>(r.ptr - buf)) : "<error>");
  };
  put(base + 0, std::to_chars(buf, buf + sizeof buf, v));
  // And the plain form read back: the same bits.
  {
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    T back{};
    auto p = std::from_chars(buf, r.ptr, back);
    const bool same = std::isnan(v) ? std::isnan(back) : back == v && std::signbit(back) == std::signbit(v);
    Record(base + 1, in, p.ec == std::errc() && p.ptr == r.ptr && same ? "ok" : "differs");
  }
  put(base + 2, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific));
  put(base + 3, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed));
  put(base + 4, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general));
  put(base + 5, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::hex));
  const int p = static_cast<int>(Next() % 20);
  put(base + 6, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, p % 4));
  put(base + 7, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, p));
  put(base + 8, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, p));
  // A buffer one short of the plain form: every build refuses it.
  {
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    const size_t n = static_cast<size_t>(r.ptr - buf);
    auto s = std::to_chars(buf, buf + n - 1, v);
    Record(base + 9, in, s.ec == std::errc::value_too_large ? "too large" : "fits");
  }
}

// Text read as a value: what it reads, how far, and the error.
template <class T>
void Parse(const std::string& text, size_t kind, std::chars_format f = std::chars_format::general) {
  T v = static_cast<T>(-12345);
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, f);
  // By name: the numbers of errno differ between C libraries.
  const char* ec = r.ec == std::errc()                       ? "ok"
                   : r.ec == std::errc::invalid_argument     ? "invalid"
                   : r.ec == std::errc::result_out_of_range  ? "range"
                                                             : "other";
  char out[80];
  std::snprintf(out, sizeof out, "%s %zu %s", Bits(v).c_str(), static_cast<size_t>(r.ptr - text.data()), ec);
  Record(kind, text, out);
}

template <class T>
T FromBits(uint64_t u) {
  T v;
  if constexpr (sizeof(T) == 8) {
    std::memcpy(&v, &u, 8);
  } else {
    const uint32_t w = static_cast<uint32_t>(u);
    std::memcpy(&v, &w, 4);
  }
  return v;
}

std::string RandomDecimal() {
  std::string s;
  if (Next() % 4 == 0) s += '-';
  const int whole = static_cast<int>(Next() % 20), frac = static_cast<int>(Next() % 20);
  for (int i = 0; i < whole; ++i) s += static_cast<char>('0' + Next() % 10);
  if (frac > 0 || whole == 0) {
    s += '.';
    for (int i = 0; i < frac + (whole == 0); ++i) s += static_cast<char>('0' + Next() % 10);
  }
  if (Next() % 2) {
    s += Next() % 2 ? 'e' : 'E';
    const int x = static_cast<int>(Next() % 700) - 350;
    s += std::to_string(x);
  }
  if (Next() % 8 == 0) s += "xyz"[Next() % 3];  // trailing text stops the read
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  long count = 200000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) count = std::atol(argv[++i]);
    else if (std::strcmp(argv[i], "--show") == 0 && i + 1 < argc) show = argv[++i];
    else {
      std::fprintf(stderr, "usage: charconv_check [--count N] [--show KIND]\n");
      return 2;
    }
  }
  for (const char* t : {"double", "float"})
    for (const char* k : {"plain", "roundtrip", "scientific", "fixed", "general", "hex", "fixed.p", "scientific.p",
                          "general.p", "toosmall"})
      kinds.push_back({strdup((std::string(t) + "." + k).c_str())});
  const size_t parseDouble = kinds.size();
  kinds.push_back({"parse.double"});
  kinds.push_back({"parse.float"});
  kinds.push_back({"parse.double.fixed"});
  kinds.push_back({"parse.double.scientific"});

  std::vector<double> doubles = {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 100, 1e5, 1e6, 1e15, 1e16, 1e21, 1e22, 1e23,
                                 123456.789, 999999999999999, 9007199254740993.0,
                                 std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::epsilon(),
                                 std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()};
  for (int e = -30; e <= 30; ++e) doubles.push_back(std::pow(10.0, e));
  for (double d : doubles) {
    Convert(d, 0);
    Convert(static_cast<float>(d), 10);
  }
  for (long i = 0; i < count; ++i) {
    // Any bit pattern, and numbers like the game's: integers, cents, tenths of seconds.
    Convert(FromBits<double>(Next()), 0);
    Convert(FromBits<float>(Next()), 10);
    const double score = static_cast<double>(Next() % 10000000000000000ull) / std::pow(10.0, Next() % 4);
    Convert(score, 0);
    Convert(static_cast<float>(score), 10);
    const std::string text = RandomDecimal();
    Parse<double>(text, parseDouble);
    Parse<float>(text, parseDouble + 1);
    Parse<double>(text, parseDouble + 2, std::chars_format::fixed);
    Parse<double>(text, parseDouble + 3, std::chars_format::scientific);
  }
  for (const std::string& t : {std::string("inf"), std::string("-infinity"), std::string("nan"),
                               std::string("NaN(123)"), std::string("1e400"), std::string("-1e400"),
                               std::string("1e-400"), std::string(""), std::string("-"), std::string("."),
                               std::string("+1"), std::string("0x1p3"), std::string(" 1")}) {
    Parse<double>(t, parseDouble);
    Parse<float>(t, parseDouble + 1);
  }
  if (show) return 0;
  for (const Kind& k : kinds)
    std::printf("%-24s %10llu %016llx\n", k.name, static_cast<unsigned long long>(k.count),
                static_cast<unsigned long long>(k.hash));
  return 0;
}
