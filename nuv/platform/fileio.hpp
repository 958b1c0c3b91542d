#pragma once
// Named files: opening one for reading or updating, and writing one as a whole so that a
// failed or interrupted write leaves the file that was there before.

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace nuv {

/// Whether FileName can name a file at all: not empty and free of NUL characters (a name
/// with a NUL is not a path; its prefix must not be opened in its place).
bool IsFileName(const std::string& FileName) noexcept;

/// Opens an existing file with the C mode Mode ("rb" or "r+b"); nullptr when the name is no
/// file name (see IsFileName), the file cannot be opened, or it is a directory.
std::FILE* OpenNamedFile(const std::string& FileName, const char* Mode) noexcept;

/// Writes a named file as a whole. A regular (or missing) target is written to a new file
/// beside it in the same folder, which replaces the target by a rename only once every byte
/// is written, flushed and synced; on any failure that new file is removed and the target
/// keeps its old contents. A symbolic link is followed and the file it leads to is replaced;
/// the replaced file's permission bits are kept (a new file gets 0666 less the umask). A
/// target that exists but is no regular file (a device, a pipe) is written in place.
class TSafeFileWriter {
 public:
  TSafeFileWriter() = default;
  /// Discards an uncommitted write: the target stays as it was.
  ~TSafeFileWriter();
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  /// Starts writing FileName (discarding any write begun before). False, touching nothing,
  /// when the name is no file name, the target is a directory or a regular file that may not
  /// be written, or the new file cannot be created.
  bool Open(const std::string& FileName) noexcept;
  /// The open file to write (and read back) through; nullptr before Open or after the end.
  std::FILE* File() const noexcept { return FFile; }
  /// Whether a write has failed (the C stream's error flag).
  bool Failed() const noexcept;
  /// Writes the buffered bytes; false when they, or any earlier ones, could not be written.
  bool Flush() noexcept;
  /// Ends the write: flushes, syncs and closes the file and puts it in place of the target.
  /// False when any of that or any earlier write failed; the target then keeps its old
  /// contents (a device or pipe written in place has received what it took).
  bool Commit() noexcept;
  /// Ends the write without touching the target; the new file is removed.
  void Discard() noexcept;

 private:
  std::FILE* FFile = nullptr;
  std::string FTarget;  // the file that is replaced (links followed)
  std::string FTemp;    // the new file; empty when writing in place
  std::string FFolder;  // the target's folder, synced after the rename
};

}  // namespace nuv
