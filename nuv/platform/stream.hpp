#pragma once
// Binary streams: an abstract TStream, a growable TMemoryStream and a file-backed TFileStream.

#include <cstdio>
#include <string>
#include <vector>

#include "nuv/platform/component.hpp"
#include "nuv/platform/fileio.hpp"
#include "nuv/platform/types.hpp"

namespace nuv {

enum TSeekOrigin : std::uint8_t { soBeginning, soCurrent, soEnd };

/// A sequence of bytes with a read/write position.
class TStream : public TObject {
 public:
  /// Reads up to Count bytes into Buffer; returns the number read (fewer at the end).
  virtual Int64 Read(void* Buffer, Int64 Count) = 0;
  /// Writes Count bytes; returns the number written.
  virtual Int64 Write(const void* Buffer, Int64 Count) = 0;
  /// Moves the position; returns the new position. Positions below 0 become 0.
  virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;
  /// Number of bytes in the stream.
  virtual Int64 Size() = 0;
  /// Truncates or extends (with zero bytes) the stream to NewSize bytes (below 0: 0).
  virtual void SetSize(Int64 NewSize) = 0;

  /// Current position in bytes from the start.
  Int64 Position() { return Seek(0, soCurrent); }
  /// Moves to byte Pos from the start (below 0: 0).
  void SetPosition(Int64 Pos) { Seek(Pos, soBeginning); }
  /// Reads exactly Count bytes or raises EStreamError "Stream read error".
  void ReadBuffer(void* Buffer, Int64 Count);
  /// Writes exactly Count bytes or raises EStreamError "Stream write error".
  void WriteBuffer(const void* Buffer, Int64 Count);
  /// Copies Count bytes from Source (the rest of Source when Count <= 0); returns bytes copied.
  Int64 CopyFrom(TStream* Source, Int64 Count);
};

/// A stream held in memory; writing past the end grows it.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Write(const void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 Size() override { return static_cast<Int64>(FData.size()); }
  void SetSize(Int64 NewSize) override;

  /// Empties the stream and resets the position.
  void Clear();
  /// The stream's bytes (Size() of them).
  const Byte* Memory() const noexcept { return FData.data(); }
  Byte* Memory() noexcept { return FData.data(); }
  /// Writes the whole stream to FileName as TFileStream in fmCreate mode does: EInOutError
  /// "Cannot open file \"<name>\"" or EStreamError "Stream write error" when that fails,
  /// and the file then keeps what it held before.
  void SaveToFile(const std::string& FileName);
  /// Replaces the contents by the bytes of FileName and moves to the start; EInOutError or
  /// EStreamError when that fails (the stream is then unchanged).
  void LoadFromFile(const std::string& FileName);

 private:
  std::vector<Byte> FData;
  Int64 FPosition = 0;
};

enum TFileMode : std::uint8_t { fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite };

/// A stream over a file. fmCreate creates or replaces the file; the open modes need an
/// existing file and change it in place. Raises EInOutError "Cannot open file \"<name>\""
/// when the file cannot be opened, is a directory, or the name holds a NUL.
/// In fmCreate mode the bytes go to a new file beside the target, which takes the target's
/// place only when Close succeeds (see TSafeFileWriter): a write that fails, or a stream
/// destroyed by an exception, leaves the old file as it was. A target that is a device or a
/// pipe is written directly.
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& FileName, TFileMode Mode);
  /// Closes the file. In fmCreate mode it ends as Close does, raising nothing, except that during
  /// the unwinding of an exception, or after a failed write, it discards the new file instead (the
  /// old file stays). Call Close to learn whether the file was saved.
  ~TFileStream() override;
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Write(const void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 Size() override;
  void SetSize(Int64 NewSize) override;
  const std::string& FileName() const noexcept { return FFileName; }

  /// Passes the buffered bytes to the file; EStreamError "Stream write error" when they, or
  /// bytes written before, could not be written.
  void Flush();
  /// Writes what is buffered and closes the file; in fmCreate mode the new file is synced
  /// and then replaces the target. EStreamError "Stream write error" when any write or step failed
  /// (in fmCreate mode the target is then unchanged). Afterwards reads and writes do nothing.
  void Close();

 private:
  enum TLastOp : std::uint8_t { kNone, kRead, kWrite };
  std::string FFileName;
  std::FILE* FFile = nullptr;
  TSafeFileWriter FWriter;  // in fmCreate mode, the file FFile writes
  int FUnwinding = 0;       // exceptions in flight when the stream was made
  TLastOp FLastOp = kNone;
};

}  // namespace nuv
