/*
 * Implements byte streams over a growable vector and over C FILE handles, with TStream's
 * exact-count and copy helpers built only on the virtual Read, Write, Seek and Size. TMemoryStream
 * lets FPosition run past the end of FData, so a later write fills the gap. TFileStream writes in
 * fmCreate mode through FWriter, whose file replaces the target only on Close or a destruction
 * that is not unwinding. Calls that move the FILE position reset FLastOp, which Read and Write use
 * to insert the seek C streams need between a read and a write.
 */
#include "nuv/platform/stream.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "nuv/platform/exceptions.hpp"

namespace nuv {

// A Count of zero or less does nothing, and a short read raises, so callers need not check a
// returned count.
void TStream::ReadBuffer(void* Buffer, Int64 Count) {
  if (Count > 0 && Read(Buffer, Count) != Count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, Int64 Count) {
  if (Count > 0 && Write(Buffer, Count) != Count) throw EStreamError("Stream write error");
}

// With Count <= 0 the source is rewound and copied from its first byte, not from its current
// position. A short read ends the loop early, while a short write raises from WriteBuffer.
Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
  if (Source == nullptr) return 0;
  if (Count <= 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  Byte chunk[65536];
  Int64 done = 0;
  while (done < Count) {
    const Int64 n = Source->Read(chunk, std::min<Int64>(Count - done, sizeof chunk));
    if (n <= 0) break;
    WriteBuffer(chunk, n);
    done += n;
  }
  return done;
}

Int64 TMemoryStream::Read(void* Buffer, Int64 Count) {
  // Seek may leave the position past the end, so that case reads nothing instead of a negative
  // count.
  if (Count <= 0 || FPosition >= Size()) return 0;
  const Int64 n = std::min(Count, Size() - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

Int64 TMemoryStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0) return 0;
  const Int64 end = FPosition + Count;
  // Growing value-initialises the new bytes: at size 10 with position 20, writing 4 bytes gives
  // size 24 with bytes 10 to 19 zero.
  if (end > Size()) FData.resize(static_cast<std::size_t>(end));
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<std::size_t>(Count));
  FPosition = end;
  return Count;
}

Int64 TMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  Int64 base = 0;
  if (Origin == soCurrent) base = FPosition;
  if (Origin == soEnd) base = Size();
  // Only the lower bound is clamped; a position beyond Size is kept.
  FPosition = std::max<Int64>(0, base + Offset);
  return FPosition;
}

void TMemoryStream::SetSize(Int64 NewSize) {
  FData.resize(static_cast<std::size_t>(std::max<Int64>(0, NewSize)));
  FPosition = std::min(FPosition, Size());
}

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& FileName) {
  TFileStream f(FileName, fmCreate);
  f.WriteBuffer(FData.data(), Size());
  f.Close();
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream f(FileName, fmOpenRead);
  const Int64 n = f.Size();
  if (n < 0) throw EStreamError("Stream read error");  // not a seekable file
  // The file is read into a local vector and swapped in only after ReadBuffer succeeds, so a
  // failure leaves contents and position untouched.
  std::vector<Byte> data(static_cast<std::size_t>(n));
  f.ReadBuffer(data.data(), n);
  FData.swap(data);
  FPosition = 0;
}

// FUnwinding records the exceptions already in flight. A stream built inside a destructor while
// one exception is active stores 1, and when it is destroyed normally the count is still 1, so the
// file is committed.
TFileStream::TFileStream(const std::string& FileName, TFileMode Mode)
    : FFileName(FileName), FUnwinding(std::uncaught_exceptions()) {
  if (Mode == fmCreate) {
    if (FWriter.Open(FileName)) FFile = FWriter.File();
  } else {
    // Both write modes use "r+b", which needs an existing file and also permits reads.
    FFile = OpenNamedFile(FileName, Mode == fmOpenRead ? "rb" : "r+b");
  }
  if (FFile == nullptr) throw EInOutError("Cannot open file \"" + FileName + "\"");
}

TFileStream::~TFileStream() {
  if (FFile == nullptr) return;
  if (FWriter.File() == nullptr) {
    // An open mode: the file itself is written, and nothing is left to decide.
    std::fclose(FFile);
    return;
  }
  // Half a file must never replace a whole one: an exception may have cut the writing short.
  if (std::uncaught_exceptions() > FUnwinding || FWriter.Failed()) {
    FWriter.Discard();
  } else {
    FWriter.Commit();
  }
}

void TFileStream::Flush() {
  if (FFile == nullptr) return;
  if (std::fflush(FFile) != 0 || std::ferror(FFile) != 0) throw EStreamError("Stream write error");
}

void TFileStream::Close() {
  if (FFile == nullptr) return;
  std::FILE* f = FFile;
  // FFile is cleared before any step can throw, so a second Close or the destructor returns at
  // once.
  FFile = nullptr;
  bool ok = true;
  if (FWriter.File() != nullptr) {
    ok = FWriter.Commit();
  } else {
    ok = std::fflush(f) == 0 && std::ferror(f) == 0;
    if (std::fclose(f) != 0) ok = false;
  }
  if (!ok) throw EStreamError("Stream write error");
}

Int64 TFileStream::Read(void* Buffer, Int64 Count) {
  if (Count <= 0 || FFile == nullptr) return 0;
  if (FLastOp == kWrite) std::fseek(FFile, 0, SEEK_CUR);  // C streams need this on a switch
  FLastOp = kRead;
  return static_cast<Int64>(fread_unlocked(Buffer, 1, static_cast<std::size_t>(Count), FFile));
}

Int64 TFileStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0 || FFile == nullptr) return 0;
  if (FLastOp == kRead) std::fseek(FFile, 0, SEEK_CUR);  // C streams need this on a switch
  FLastOp = kWrite;
  return static_cast<Int64>(fwrite_unlocked(Buffer, 1, static_cast<std::size_t>(Count), FFile));
}

Int64 TFileStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  if (FFile == nullptr) return 0;
  if (Origin == soCurrent && Offset == 0) return static_cast<Int64>(ftello(FFile));
  Int64 base = 0;
  if (Origin == soCurrent) base = static_cast<Int64>(ftello(FFile));
  if (Origin == soEnd) base = Size();
  const Int64 target = std::max<Int64>(0, base + Offset);
  fseeko(FFile, static_cast<off_t>(target), SEEK_SET);
  FLastOp = kNone;
  return static_cast<Int64>(ftello(FFile));
}

Int64 TFileStream::Size() {
  if (FFile == nullptr) return 0;
  const off_t here = ftello(FFile);
  // Moving to the end and back also meets the read/write switch rule, hence FLastOp becomes kNone.
  // A failing ftello gives -1, which LoadFromFile checks.
  fseeko(FFile, 0, SEEK_END);
  const off_t end = ftello(FFile);
  fseeko(FFile, here, SEEK_SET);
  FLastOp = kNone;
  return static_cast<Int64>(end);
}

void TFileStream::SetSize(Int64 NewSize) {
  // Buffered bytes are flushed first, so none are written past the new end after truncation.
  if (FFile == nullptr || std::fflush(FFile) != 0 ||
      ftruncate(fileno(FFile), static_cast<off_t>(std::max<Int64>(0, NewSize))) != 0) {
    throw EStreamError("Stream write error");
  }
  // Example: size 100, position 80, SetSize(50) moves the position to 50.
  if (Position() > NewSize) Seek(NewSize, soBeginning);
}

}  // namespace nuv
