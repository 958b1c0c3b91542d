/*
 * Reads a text file through a 64 KiB buffer and writes one through TSafeFileWriter. Fill refills
 * FBuf and Peek returns the next byte, -1 at the end, or -2 on an error or a NUL. Advance moves
 * past that byte and counts FConsumed for BytesLeft, and every reading call is built on this pair.
 * The writer's FFailed stays set once a write fails, so later lines do nothing and Close discards
 * instead of committing.
 */
#include "nuv/platform/textfile.hpp"

#include <charconv>

#include "nuv/platform/format.hpp"

namespace nuv {
namespace {

constexpr std::size_t kBufferSize = 65536;

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

TTextFileReader::~TTextFileReader() {
  Close();
}

bool TTextFileReader::Open(const std::string& FileName) {
  Close();
  FFile = OpenNamedFile(FileName, "rb");
  if (FFile == nullptr) return false;
  FBuf.resize(kBufferSize);
  FFileSize = 0;
  // When the seek fails or ftell gives no positive size, FFileSize stays 0. Rewind then returns to
  // the start.
  if (std::fseek(FFile, 0, SEEK_END) == 0) {
    const long size = std::ftell(FFile);
    if (size > 0) FFileSize = size;
  }
  return Rewind();
}

bool TTextFileReader::Rewind() {
  if (FFile == nullptr) return false;
  FPos = FLen = 0;
  FConsumed = 0;
  FError = false;
  // Clears any end or error state left by the size probe or an earlier read.
  std::clearerr(FFile);
  return std::fseek(FFile, 0, SEEK_SET) == 0;
}

void TTextFileReader::Close() noexcept {
  if (FFile != nullptr) std::fclose(FFile);
  FFile = nullptr;
  FPos = FLen = 0;
}

bool TTextFileReader::Fill() {
  if (FFile == nullptr || FError) return false;
  FPos = 0;
  FLen = std::fread(FBuf.data(), 1, FBuf.size(), FFile);
  // Only a read that returns nothing and sets ferror counts as an error. Once FError is set, Fill
  // refuses and every later Peek gives -2.
  if (FLen == 0 && std::ferror(FFile)) FError = true;
  return FLen > 0;
}

int TTextFileReader::Peek() {
  if (FPos >= FLen && !Fill()) return FError ? -2 : -1;
  // FError is set, so this and every later Peek stop at the same byte.
  if (FBuf[FPos] == '\0') {
    FError = true;
    return -2;
  }
  return static_cast<unsigned char>(FBuf[FPos]);
}

void TTextFileReader::Advance() noexcept {
  ++FPos;
  ++FConsumed;
}

TTextReadStatus TTextFileReader::ReadToken(std::string& Token, bool& Truncated) {
  Token.clear();
  Truncated = false;
  int c = Peek();
  while (c >= 0 && IsSpace(c)) {
    Advance();
    c = Peek();
  }
  if (c == -2) return trError;
  if (c == -1) return trEndOfFile;
  while (c >= 0 && !IsSpace(c)) {
    // Bytes past kMaxToken are still consumed, so the next read starts after the whole token.
    if (Token.size() < kMaxToken) {
      Token += static_cast<char>(c);
    } else {
      Truncated = true;
    }
    Advance();
    c = Peek();
  }
  // A read error right after a token discards the token.
  return c == -2 ? trError : trOk;
}

TTextReadStatus TTextFileReader::ReadNumber(double& Value) {
  std::string token;
  bool truncated = false;
  const TTextReadStatus st = ReadToken(token, truncated);
  if (st != trOk) return st;
  double v = 0.0;
  if (truncated || !TryStrToFloat(token, v)) return trNotNumber;
  Value = v;
  return trOk;
}

TTextReadStatus TTextFileReader::ReadInteger(Integer& Value) {
  std::string token;
  bool truncated = false;
  const TTextReadStatus st = ReadToken(token, truncated);
  if (st != trOk) return st;
  std::string_view body(token);
  // from_chars takes a '-' but no '+': strip a '+' ourselves, and never let a second sign in.
  if (!body.empty() && body[0] == '+') {
    body.remove_prefix(1);
    if (!body.empty() && body[0] == '-') return trNotNumber;
  }
  // Example: "++5" is left as "+5" and is rejected here.
  if (truncated || body.empty() || body[0] == '+') return trNotNumber;
  Integer v = 0;
  const auto res = std::from_chars(body.data(), body.data() + body.size(), v, 10);
  // Out-of-range text such as 2147483648, and text with trailing bytes such as "12a", both give
  // trNotNumber.
  if (res.ec != std::errc() || res.ptr != body.data() + body.size()) return trNotNumber;
  Value = v;
  return trOk;
}

TTextReadStatus TTextFileReader::ReadLinePart(std::string& Part, bool& LineEnded) {
  Part.clear();
  LineEnded = false;
  int c = Peek();
  if (c == -2) return trError;
  if (c == -1) return trEndOfFile;
  // Example: a 512-byte line followed by LF yields the 512 bytes with LineEnded false, and then an
  // empty piece with LineEnded true.
  while (Part.size() < kMaxToken) {
    c = Peek();
    if (c == -2) return trError;
    if (c == -1) {
      LineEnded = true;
      break;
    }
    Advance();
    if (c == '\n') {
      LineEnded = true;
      break;
    }
    // A CR is dropped anywhere in the line, and dropped bytes do not count toward kMaxToken.
    if (c != '\r') Part += static_cast<char>(c);
  }
  // A full piece that ends exactly at the end of the file still ends its line: no later call
  // would report it.
  if (!LineEnded) {
    c = Peek();
    if (c == -2) return trError;
    LineEnded = c == -1;
  }
  return trOk;
}

TTextReadStatus TTextFileReader::ReadChar(char& Ch) {
  const int c = Peek();
  if (c == -2) return trError;
  if (c == -1) return trEndOfFile;
  Advance();
  Ch = static_cast<char>(c);
  return trOk;
}

TTextFileWriter::~TTextFileWriter() = default;

bool TTextFileWriter::Create(const std::string& FileName) {
  // Each Create sets FFailed from the open result, clearing an earlier failure when the open
  // succeeds.
  FFailed = !FWriter.Open(FileName);
  return !FFailed;
}

bool TTextFileWriter::WriteLine(std::string_view Line) {
  std::FILE* f = FWriter.File();
  // Writing with no open file counts as a failure, so a later Close reports false.
  if (f == nullptr) FFailed = true;
  if (FFailed) return false;
  if (std::fwrite(Line.data(), 1, Line.size(), f) != Line.size() ||
      std::fwrite("\r\n", 1, 2, f) != 2) {
    FFailed = true;
  }
  return !FFailed;
}

bool TTextFileWriter::Close() noexcept {
  if (FWriter.File() == nullptr) return !FFailed;
  if (FFailed) {
    FWriter.Discard();
    return false;
  }
  FFailed = !FWriter.Commit();
  return !FFailed;
}

}  // namespace nuv
