// Writing a named file as a whole: links, permissions, devices, pipes, refused targets and
// what a stopped fmCreate stream leaves.

#include "nuv/platform/fileio.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "nuv/platform/exceptions.hpp"
#include "nuv/platform/stream.hpp"
#include "tests/support/support.hpp"

namespace nuv::test {
namespace {

namespace fs = std::filesystem;

struct TFolder {
  std::string Path = TempPath("fileio");
  TFolder() { fs::create_directory(Path); }
  ~TFolder() { fs::remove_all(Path); }
  std::string File(const std::string& Name) const { return Path + "/" + Name; }
  auto Count() const { return std::distance(fs::directory_iterator(Path), {}); }
};

std::string ReadAll(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary) << Text;
}

mode_t ModeOf(const std::string& Path) {
  struct stat info {};
  stat(Path.c_str(), &info);
  return info.st_mode & 07777;
}

void Save(const std::string& Path, const std::string& Text) {
  TMemoryStream m;
  m.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
  m.SaveToFile(Path);
}

// Links are followed, stay links, and the replaced file keeps its permission bits.
TEST(TSafeFileWriter, LinksAreFollowedAndPermissionsKept) {
  TFolder dir;
  const std::string real = dir.File("real");
  WriteAll(real, "old");
  chmod(real.c_str(), 0640);
  ASSERT_EQ(symlink("real", dir.File("link").c_str()), 0);
  ASSERT_EQ(symlink("link", dir.File("link2").c_str()), 0);
  ASSERT_EQ(symlink("later", dir.File("dangling").c_str()), 0);
  Save(dir.File("link2"), "new contents");
  EXPECT_EQ(ReadAll(real), "new contents");
  EXPECT_EQ(ModeOf(real), 0640u);
  EXPECT_TRUE(fs::is_symlink(dir.File("link")));
  EXPECT_TRUE(fs::is_symlink(dir.File("link2")));
  // A dangling link creates its file with 0666 less the umask.
  Save(dir.File("dangling"), "made");
  EXPECT_TRUE(fs::is_symlink(dir.File("dangling")));
  EXPECT_EQ(ReadAll(dir.File("later")), "made");
  const mode_t mask = umask(022);
  umask(mask);
  EXPECT_EQ(ModeOf(dir.File("later")), 0666u & ~mask);
  EXPECT_EQ(dir.Count(), 5);  // nothing left beside them
  ASSERT_EQ(symlink("loop", dir.File("loop").c_str()), 0);
  NUV_EXPECT_THROW_MSG(Save(dir.File("loop"), "x"), EInOutError,
                       "Cannot open file \"" + dir.File("loop") + "\"");
}

// A device or a pipe cannot be replaced: the bytes go straight to it.
TEST(TSafeFileWriter, DevicesAndPipesAreWrittenInPlace) {
  TFolder dir;
  Save("/dev/null", "into nothing");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Save(fifo, "through the pipe");
  char buf[64] = {};
  EXPECT_EQ(read(reader, buf, sizeof buf), 16);
  EXPECT_EQ(std::string(buf), "through the pipe");
  close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(dir.Count(), 1);
}

// Targets that are refused leave everything as it was.
TEST(TSafeFileWriter, RefusedTargets) {
  TFolder dir;
  const std::string locked = dir.File("locked");
  WriteAll(locked, "read only");
  chmod(locked.c_str(), 0444);
  const std::string paths[] = {dir.Path, locked + std::string(1, '\0') + "x", "",
                               dir.File("no/such"), geteuid() == 0 ? "" : locked};
  for (const std::string& p : paths) {  // root may write a read-only file
    SCOPED_TRACE(p);
    TSafeFileWriter w;
    EXPECT_FALSE(w.Open(p));
    EXPECT_EQ(w.File(), nullptr);
    EXPECT_FALSE(w.Commit());
    std::string message;
    try {
      TFileStream f(p, fmCreate);
    } catch (const EInOutError& e) {
      message = e.Message();  // whole: what() would stop at the NUL
    }
    EXPECT_EQ(message, "Cannot open file \"" + p + "\"");
  }
  EXPECT_EQ(ReadAll(locked), "read only");
  EXPECT_EQ(dir.Count(), 1);
}

// A TFileStream in fmCreate mode puts its file in place when closed or destroyed normally,
// and never when an exception unwinds it or a write has failed.
TEST(TFileStream, CreateModeReplacesOnlyAWholeFile) {
  TFolder dir;
  const std::string path = dir.File("data");
  // closed, destroyed, unwound by an exception: what the target holds after
  const char* const left[] = {"new", "new", "old"};
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    WriteAll(path, "old");
    try {
      TFileStream f(path, fmCreate);
      f.WriteBuffer("new", 3);
      EXPECT_EQ(ReadAll(path), "old");  // nothing replaced before the end
      if (how == 0) f.Close();
      if (how == 2) throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadAll(path), left[how]);
    EXPECT_EQ(dir.Count(), 1);
  }
  // After Close the stream reads and writes nothing.
  TFileStream f(path, fmCreate);
  f.Close();
  EXPECT_EQ(f.Write("x", 1), 0);
  EXPECT_EQ(f.Size(), 0);
  NUV_EXPECT_THROW_MSG(f.WriteBuffer("x", 1), EStreamError, "Stream write error");
}

}  // namespace
}  // namespace nuv::test
