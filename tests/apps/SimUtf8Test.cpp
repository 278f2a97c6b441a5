// A store holding bytes that are not UTF-8 (a key or a text edited by hand, a file from another
// program) must not stop the simulator: its dumps and log lines come out as valid UTF-8.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "TapfieldBinary.h"
#include "engine/Log.h"
#include "platform/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SimUtf8Test, InvalidBytesInTheStoreAreReplacedInDumpsAndLogLines) {
  std::string pattern = (fs::temp_directory_path() / "tapfield-utf8-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(pattern.data()));
  fs::path dir = pattern;
  {
    std::string error;
    auto store = platform::SqlitePreferenceStore::Open(dir / "data", &error);
    ASSERT_TRUE(store) << error;
    store->SetString("name\xFF\xFE", "caf\xE9");
    store->SetInt("ok", 1);
    store->SetString("KAVHaptic", "\xC0\xAF");  // read as an integer: the error line quotes it
  }
  std::ofstream(dir / "script.sim") << "frames 2\ndump\n";
  std::string cmd = tapfield_test::TapfieldCommand() + " sim --data-dir " + (dir / "data").string() + " --log " +
                    (dir / "log.txt").string() + " " + (dir / "script.sim").string() + " >" +
                    (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
  int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << "the simulator died: " << Slurp(dir / "err.txt");
  EXPECT_EQ(WEXITSTATUS(raw), 0) << Slurp(dir / "err.txt");

  std::string out = Slurp(dir / "out.txt"), log = Slurp(dir / "log.txt");
  EXPECT_TRUE(engine::IsValidUtf8(out));
  EXPECT_TRUE(engine::IsValidUtf8(log));
  EXPECT_TRUE(engine::IsValidUtf8(Slurp(dir / "err.txt")));
  nlohmann::json dump = nlohmann::json::parse(out.substr(0, out.find('\n')));
  EXPECT_EQ(dump["prefs"]["name\xEF\xBF\xBD\xEF\xBF\xBD"], "caf\xEF\xBF\xBD");
  EXPECT_EQ(dump["prefs"]["ok"], 1);
  EXPECT_NE(log.find("\"KAVHaptic\" is stored as text (\"\xEF\xBF\xBD\xEF\xBF\xBD\")"), std::string::npos) << log;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
