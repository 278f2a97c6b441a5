// What a path names, as the command line's error lines say it, and the font lookup that uses it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/FileKind.h"
#include "platform/soft/Font.h"

namespace {

namespace fs = std::filesystem;

// Builds a scratch directory with ordinary, linked, broken and special paths and checks what the
// platform calls say of them: the kind, why a path cannot be read, and why it cannot be replaced.
// A second test gives the font lookup a device, once as its argument and once through the
// environment, and compares the whole error text.
TEST(FileKindTest, EachKindOfPathIsNamedWithoutOpeningIt) {
  const fs::path dir = fs::temp_directory_path() / ("tapfield-filekind-" + std::to_string(::getpid()));
  // A directory left by an earlier run with the same process id would make mkfifo and the symlink
  // calls fail on names that exist.
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "file") << "x";
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "loop", dir / "loop");
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_symlink(dir / "absent", dir / "dangling");
  struct Case {
    fs::path path;
    platform::FileKind kind;
    // Reading follows a link and replacing looks at the link itself, so the dangling link is "no
    // such file" to the first and "it is a symbolic link" to the second.
    const char* read;     // NotARegularFile
    const char* replace;  // NotReplaceable
  } cases[] = {
      {dir / "file", platform::FileKind::Regular, "", ""},
      {dir / "link", platform::FileKind::Regular, "", "it is a symbolic link"},
      {dir, platform::FileKind::Directory, "it is a directory", "it is a directory"},
      {dir / "fifo", platform::FileKind::Fifo, "it is a FIFO (a named pipe), not a file",
       "it is a FIFO (a named pipe), not a file"},
      {"/dev/zero", platform::FileKind::Device, "it is a device, not a file", "it is a device, not a file"},
      {dir / "loop", platform::FileKind::Unreachable, "its symbolic links loop (or nest too deep) and lead to no file",
       "it is a symbolic link"},
      {dir / "dangling", platform::FileKind::Unreachable, "no such file", "it is a symbolic link"},
      {dir / "absent", platform::FileKind::Unreachable, "no such file", ""},
      {dir / "file" / "below", platform::FileKind::Unreachable, "no such file (a part of its path is not a directory)",
       "no such file (a part of its path is not a directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string why;
    // Nothing writes to the FIFO, so an ordinary blocking open for reading would hang the test
    // here.
    EXPECT_EQ(platform::KindOf(c.path, &why), c.kind);
    EXPECT_EQ(platform::NotARegularFile(c.path), c.read);
    EXPECT_EQ(platform::NotReplaceable(c.path), c.replace);
  }
  fs::remove_all(dir);
}

TEST(FileKindTest, AFontThatIsNoFileIsNamedForWhatItIs) {
  std::string error;
  EXPECT_TRUE(platform::FindFont("/dev/zero", &error).empty());
  EXPECT_EQ(error, "cannot read the font file \"/dev/zero\": it is a device, not a file; name a TTF file");
  ::setenv("TAPFIELD_FONT", "/dev/zero", 1);
  // With an empty argument the lookup turns to the variable, and the message names that variable
  // so the user knows what to correct.
  EXPECT_TRUE(platform::FindFont({}, &error).empty());
  ::unsetenv("TAPFIELD_FONT");
  EXPECT_EQ(error,
            "TAPFIELD_FONT names \"/dev/zero\", which cannot be read as a font: it is a device, not a file; "
            "name a TTF file");
}

}  // namespace
