#include "nuv/platform/fileio.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace nuv {
namespace {

// Links followed before a name counts as a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;
// Room kept in a folder entry for the suffix of a new file's name.
constexpr std::size_t kMaxBaseInTemp = 200;
constexpr int kTempAttempts = 64;

std::atomic<unsigned> TempCounter{0};

std::string FolderOf(const std::string& Path) {
  const std::size_t slash = Path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return Path.substr(0, slash);
}

std::string BaseOf(const std::string& Path) {
  const std::size_t slash = Path.rfind('/');
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

// The file that writing Path replaces: symbolic links followed (a relative link from the
// link's folder), also a link that leads to no file yet. False on a loop or unreadable link.
bool ResolveLinks(const std::string& Path, std::string& Target) {
  std::string path = Path;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      Target = path;
      return true;
    }
    char buf[4096];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return false;
    std::string link(buf, static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
  }
  return false;
}

std::string HexOf(unsigned long V) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  do {
    s.insert(s.begin(), kDigits[V & 15]);
    V >>= 4;
  } while (V != 0);
  return s;
}

void SyncFolder(const std::string& Folder) noexcept {
  const int fd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // best effort: the rename is done, some file systems refuse this
  close(fd);
}

}  // namespace

bool IsFileName(const std::string& FileName) noexcept {
  return !FileName.empty() && FileName.find('\0') == std::string::npos;
}

std::FILE* OpenNamedFile(const std::string& FileName, const char* Mode) noexcept {
  if (!IsFileName(FileName)) return nullptr;
  std::FILE* f = std::fopen(FileName.c_str(), Mode);
  if (f == nullptr) return nullptr;
  // A directory opens for reading on POSIX but holds no bytes.
  struct stat info {};
  if (fstat(fileno(f), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

TSafeFileWriter::~TSafeFileWriter() {
  Discard();
}

bool TSafeFileWriter::Open(const std::string& FileName) noexcept {
  Discard();
  if (!IsFileName(FileName)) return false;
  try {
    std::string target;
    if (!ResolveLinks(FileName, target)) return false;
    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return false;
    if (exists && !S_ISREG(old.st_mode)) {
      // A device or a pipe cannot be replaced: its writes go straight to it.
      FFile = std::fopen(target.c_str(), "w+b");
      if (FFile == nullptr) FFile = std::fopen(target.c_str(), "wb");
      if (FFile == nullptr) return false;
      FTarget = target;
      return true;
    }
    // A file we may not write is not replaced behind its back.
    if (exists && access(target.c_str(), W_OK) != 0) return false;
    const std::string stem = FolderOf(target) + "/." + BaseOf(target).substr(0, kMaxBaseInTemp) +
                             "." + HexOf(static_cast<unsigned long>(getpid())) + ".";
    int fd = -1;
    std::string temp;
    for (int attempt = 0; fd < 0 && attempt < kTempAttempts; ++attempt) {
      temp = stem + HexOf(TempCounter.fetch_add(1)) + ".tmp";
      // 0666 less the umask, as a newly created target would get.
      fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    if (exists) fchmod(fd, old.st_mode & 07777);
    FFile = fdopen(fd, "w+b");
    if (FFile == nullptr) {
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    FTarget = target;
    FTemp = temp;
    FFolder = FolderOf(target);
    return true;
  } catch (...) {  // std::bad_alloc from a name: nothing has been created yet
    if (FFile != nullptr) std::fclose(FFile);
    FFile = nullptr;
    return false;
  }
}

bool TSafeFileWriter::Failed() const noexcept {
  return FFile != nullptr && std::ferror(FFile) != 0;
}

bool TSafeFileWriter::Flush() noexcept {
  if (FFile == nullptr) return false;
  return std::fflush(FFile) == 0 && std::ferror(FFile) == 0;
}

bool TSafeFileWriter::Commit() noexcept {
  if (FFile == nullptr) return false;
  bool ok = Flush();
  // Synced before the rename: otherwise a crash soon after may leave the new name on a file
  // whose blocks never reached the disk.
  if (ok && !FTemp.empty() && fsync(fileno(FFile)) != 0) ok = false;
  std::FILE* f = FFile;
  FFile = nullptr;
  if (std::fclose(f) != 0) ok = false;
  if (!FTemp.empty()) {
    if (ok && std::rename(FTemp.c_str(), FTarget.c_str()) != 0) ok = false;
    if (ok) {
      SyncFolder(FFolder);
    } else {
      unlink(FTemp.c_str());
    }
  }
  FTemp.clear();
  FTarget.clear();
  return ok;
}

void TSafeFileWriter::Discard() noexcept {
  if (FFile != nullptr) std::fclose(FFile);
  FFile = nullptr;
  if (!FTemp.empty()) unlink(FTemp.c_str());
  FTemp.clear();
  FTarget.clear();
}

}  // namespace nuv
