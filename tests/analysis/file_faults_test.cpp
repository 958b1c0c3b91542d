// Files under faults: a failed or killed write leaves the old file; a name holding a NUL opens
// nothing; every proper prefix of a valid file fails and changes nothing; endless zeros and a
// folder end the readers.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "nuv/analysis/TCurveFit.hpp"
#include "nuv/base/asc.hpp"
#include "nuv/matrix/TMat4D.hpp"
#include "nuv/matrix/matrix_errors.hpp"
#include "nuv/platform/exceptions.hpp"
#include "nuv/platform/stream.hpp"
#include "nuv/scalar/NUV_vector.hpp"
#include "tests/support/support.hpp"

namespace nuv::test {
namespace {

// A fresh folder of this process, removed with whatever it holds.
struct TFolder {
  std::string Path = TempPath("faults");
  TFolder() { std::filesystem::create_directory(Path); }
  ~TFolder() { std::filesystem::remove_all(Path); }
  std::string File(const std::string& Name) const { return Path + "/" + Name; }
  auto Count() const { return std::distance(std::filesystem::directory_iterator(Path), {}); }
};

std::string ReadAll(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary) << Text;
}

// "" (success, or no exception from a void call), "false", or the exception with its whole
// message (what() stops at a NUL).
template <class F>
std::string Outcome(F Call) {
  try {
    if constexpr (std::is_void_v<decltype(Call())>) {
      Call();
      return "";
    } else {
      return Call() ? "" : "false";
    }
  } catch (const EStreamError& e) {
    return "EStreamError: " + e.Message();
  } catch (const EInOutError& e) {
    return "EInOutError: " + e.Message();
  } catch (const ENUVMatrixError& e) {
    return "ENUVMatrixError: " + e.Message();
  }
}

// A call on a file name, as the Outcome of it.
using TFileCall = std::function<std::string(const std::string&)>;
template <class F>
TFileCall Reports(F Call) {
  return [Call](const std::string& P) { return Outcome([&] { return Call(P); }); };
}

// An expected report with the file name in place of "@".
std::string At(std::string Want, const std::string& Path) {
  const auto i = Want.find('@');
  return i == std::string::npos ? Want : Want.replace(i, 1, Path);
}
const char* const kOpen = "EInOutError: Cannot open file \"@\"";
const char* const kWrite = "EInOutError: Cannot write file \"@\"";
const char* const kStream = "EStreamError: Stream write error";

void Write10k(TStream& S, char C) {
  const std::string bytes(10000, C);
  S.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

void Sample(TVector& V, Integer N) {
  V.Resize(N);
  for (Integer i = 1; i <= N; ++i) V.SetVal(i, i / 7.0);
}

// Every overwriting writer with its report when the bytes cannot be written and when the name
// cannot be opened. Large, each writes more than 8 KiB; small, a few values (and two data
// records of TMat4D).
struct TWriterCase {
  const char* Name;
  TFileCall Write;
  const char* WriteError;
  const char* OpenError;
};
enum { kMemory, kFileStream, kVectorStream, kMat4D, kVector, kIntVector, kCurveFit };

std::vector<TWriterCase> Writers(bool Small = false) {
  const Integer n = Small ? 5 : 1500, slots = Small ? 2 : 4;
  return {
      {"TMemoryStream::SaveToFile", Reports([](const std::string& P) {
         TMemoryStream m;
         Write10k(m, 'm');
         m.SaveToFile(P);
       }),
       kStream, kOpen},
      {"TFileStream fmCreate, Close", Reports([](const std::string& P) {
         TFileStream f(P, fmCreate);
         Write10k(f, 'f');
         f.Close();
       }),
       kStream, kOpen},
      {"TVector::SaveToStream(TFileStream*)", Reports([n](const std::string& P) {
         TVector v(nullptr);
         Sample(v, n);
         TFileStream f(P, fmCreate);
         TFileStream* stream = &f;
         v.SaveToStream(stream, 0, 0);
       }),
       kStream, kOpen},
      {"TMat4D::SaveBinary", Reports([slots](const std::string& P) {
         TMat4D m(nullptr);
         m.Resize(9, 8, 4, slots);  // 288 values a time slot
         m.Fill(0.5);
         m.SetDataID("written");
         m.SaveBinary(P, 0, 0);
       }),
       kWrite, kOpen},
      {"TVector::StoreOnFile", Reports([n](const std::string& P) {
         TVector v(nullptr);
         Sample(v, n);
         return v.StoreOnFile(1, n, 6, P);
       }),
       "false", "false"},
      {"TIntVector::StoreOnFile", Reports([n](const std::string& P) {
         TIntVector v(nullptr);
         v.Resize(n);
         for (Integer i = 1; i <= n; ++i) v.SetVal(i, i * 1000);
         return v.StoreOnFile(1, n, P);
       }),
       "false", "false"},
      {"TCurveFit::ExportAsASC", Reports([n](const std::string& P) {
         TCurveFit fit(nullptr);
         for (Integer i = 1; i <= n; ++i) fit.EnterStatValue(i, i * -0.5);
         const std::string error = fit.ExportAsASC(P, "pairs", 6);
         if (!error.empty()) throw EInOutError(error);
       }),
       kWrite, kOpen},
  };
}

// Runs Body in a child process and returns its exit status (128 + signal when killed).
int InChild(const std::function<int()>& Body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(Body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A full device or a file-size limit: every writer reports its error, and the old file is
// there, byte for byte, with nothing beside it. Without a fault the new contents replace the
// old whole, as a write to a new name gives them.
TEST(FileWriteFaults, OverwriteIsAllOrNothing) {
  const std::string old = "old contents that must survive\n";
  for (const TWriterCase& w : Writers()) {
    SCOPED_TRACE(w.Name);
    TFolder good;
    const std::string fresh = good.File("fresh.out"), replaced = good.File("data.out");
    WriteAll(replaced, std::string(100000, 'o'));  // longer than any new contents
    ASSERT_EQ(w.Write(fresh), "");
    ASSERT_EQ(w.Write(replaced), "");
    EXPECT_EQ(ReadAll(replaced), ReadAll(fresh));
    EXPECT_EQ(good.Count(), 2);
    EXPECT_EQ(w.Write("/dev/full"), At(w.WriteError, "/dev/full"));
    for (const rlim_t limit : {0, 1, 100, 512, 4095, 4096, 4097, 8000}) {
      SCOPED_TRACE("limit " + std::to_string(limit));
      TFolder dir;
      const std::string target = dir.File("data.out");
      WriteAll(target, old);
      EXPECT_EQ(InChild([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit lim{limit, limit};
                  if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return 2;
                  return w.Write(target) == At(w.WriteError, target) ? 0 : 1;
                }),
                0);
      EXPECT_EQ(ReadAll(target), old);
      EXPECT_EQ(dir.Count(), 1);
    }
  }
}

// A writer killed at 5, 50 or 95 % of its values, or stopped by an exception from its own
// progress handler, leaves the old file.
TEST(FileWriteFaults, InterruptedWriterKeepsTheOldFile) {
  const std::string old = "old 4D file\n";
  for (const bool kill : {true, false}) {
    for (const Integer at : {5, 50, 95}) {
      SCOPED_TRACE(std::string(kill ? "killed" : "exception") + " at " + std::to_string(at));
      TFolder dir;
      const std::string target = dir.File("m.bin");
      WriteAll(target, old);
      TMat4D m(nullptr);
      m.Resize(16, 16, 4, 4);
      m.SetOnPercentDone([&](TObject*, Integer p) {
        if (p < at) return;
        if (kill) raise(SIGKILL);
        throw EConvertError("stopped");
      });
      if (kill) {  // the killed writer's new file may stay behind, beside the intact target
        EXPECT_EQ(InChild([&] { return m.SaveBinary(target, 0, 0), 0; }), 128 + SIGKILL);
      } else {
        NUV_EXPECT_THROW_MSG(m.SaveBinary(target, 0, 0), EConvertError, "stopped");
        EXPECT_EQ(dir.Count(), 1);
      }
      EXPECT_EQ(ReadAll(target), old);
    }
  }
}

// A load into an object prepared beforehand: its Outcome, and in State the object's state
// after it (untouched where the reader has no object).
using TLoad = std::function<std::string(const std::string&, std::string&)>;

// Every reader with the writer of its valid files (-1: none) and its reports on a name with a
// NUL ("@" the name), on /dev/zero and on a folder (nullptr: not checked).
struct TReaderCase {
  const char* Name;
  TLoad Load;
  int Writer;
  const char *Nul, *Zeros, *Folder;
};

// Loaded over two elements of -1.
template <class V, class... A>
TLoad VectorLoad(A... Args) {
  return [Args...](const std::string& P, std::string& State) {
    V v(nullptr);
    v.Resize(2);
    v.Fill(-1);
    const bool ok = v.LoadFromFile(P, Args...);
    State.clear();
    for (Integer i = 1; i <= v.NrOfElem(); ++i) State += std::to_string(v.GetVal(i)) + ",";
    return ok ? "" : "false";
  };
}

std::vector<TReaderCase> Readers() {
  return {
      {"TVector::LoadFromFile", VectorLoad<TVector>(true), kVector, "false", "false", "false"},
      {"TVector::LoadFromFile, AutoDetect", VectorLoad<TVector>(true, true), -1, "false", "false",
       "false"},
      {"TIntVector::LoadFromFile", VectorLoad<TIntVector>(true), kIntVector, "false", "false",
       "false"},
      {"TCurveFit::ImportASC",
       [](const std::string& P, std::string& State) {
         TCurveFit fit(nullptr);
         fit.EnterStatValue(9, 9);
         const Integer result = fit.ImportASC(P);
         State = std::to_string(fit.NumData()) + ":" + std::to_string(fit.DataX(1)) + "," +
                 std::to_string(fit.MeanY());
         return result == 0 ? std::string() : std::to_string(result);
       },
       kCurveFit, "-1", "-2", "-1"},
      {"ReadHeaderOfASC",
       [](const std::string& P, std::string& State) {
         Integer c = 0;
         bool b = false;
         return std::to_string(ReadHeaderOfASC(P, State, c, c, b, b, b, b));  // State: comment
       },
       -1, "-1", "-2", "-1"},
      {"TMat4D::LoadBinary",
       [](const std::string& P, std::string& State) {
         TMat4D m(nullptr);
         m.SetName("M");
         m.Resize(1, 1, 1, 1);
         m.SetVal(1, 1, 1, 1, 3.5);
         const std::string result = Outcome([&] { m.LoadBinary(P, 0, 0); });
         State = m.DataID() + std::to_string(m.NrOfColumns()) + "x" +
                 std::to_string(m.NrOfTimeSlots()) + std::to_string(m.GetVal(1, 1, 1, 1));
         return result;
       },
       kMat4D, kOpen, "ENUVMatrixError: Component \"M\": specified time slot beyond data range",
       kOpen},
      {"TMat4D::ReadBinaryHeader",
       [](const std::string& P, std::string& State) {
         Integer c = 0;
         return Outcome([&] { return TMat4D(nullptr).ReadBinaryHeader(P, c, c, c, c, State); });
       },
       -1, kOpen, nullptr, nullptr},
      {"TMat4D::AppendToBinaryFile",
       [](const std::string& P, std::string&) {
         TMat4D m(nullptr);
         m.Resize(2, 2, 1, 1);
         return Outcome([&] { m.AppendToBinaryFile(P, 0, 0); });
       },
       -1, kOpen, nullptr, nullptr},
      {"TMemoryStream::LoadFromFile",
       [](const std::string& P, std::string&) {
         return Outcome([&] { TMemoryStream().LoadFromFile(P); });
       },
       -1, kOpen, nullptr, nullptr},
      {"TFileStream fmOpenReadWrite",
       [](const std::string& P, std::string&) {
         return Outcome([&] { TFileStream f(P, fmOpenReadWrite); });
       },
       -1, kOpen, nullptr, nullptr},
  };
}

// A name with a NUL is not the name of its prefix: nothing opens and the prefix's file is
// neither read nor written. Endless zero bytes end every reader with its failure; a folder
// cannot be opened. The objects stay as they were.
TEST(FileReadFaults, NulNamesEndlessZerosAndFolders) {
  TFolder dir;
  const std::string prefix = dir.File("nul");
  const std::string name = prefix + std::string(1, '\0') + "tail";
  ASSERT_EQ(Writers(true)[kMat4D].Write(prefix), "");
  const std::string kept = ReadAll(prefix);
  for (const TWriterCase& w : Writers()) {
    SCOPED_TRACE(w.Name);
    EXPECT_EQ(w.Write(name), At(w.OpenError, name));
  }
  for (const TReaderCase& rd : Readers()) {
    SCOPED_TRACE(rd.Name);
    std::string before, after;
    rd.Load(dir.File("missing"), before);
    EXPECT_EQ(rd.Load(name, after), At(rd.Nul, name));
    EXPECT_EQ(after, before);
    if (rd.Zeros) {
      EXPECT_EQ(rd.Load("/dev/zero", after), rd.Zeros);
    }
    EXPECT_EQ(after, before);
    if (rd.Folder) {
      EXPECT_EQ(rd.Load(dir.Path, after), At(rd.Folder, dir.Path));
    }
    EXPECT_EQ(after, before);
  }
  EXPECT_EQ(ReadAll(prefix), kept);
  EXPECT_EQ(dir.Count(), 1);
}

// Every proper prefix of a valid file, as a killed writer or a cut transfer leaves it, fails
// and leaves the object as it was; in text, a cut inside the last number leaves a shorter
// valid number.
TEST(FileReadFaults, EveryPrefixFailsAndChangesNothing) {
  for (const TReaderCase& rd : Readers()) {
    if (rd.Writer < 0) continue;
    SCOPED_TRACE(rd.Name);
    const bool text = rd.Writer != kMat4D;
    TFolder dir;
    const std::string whole = dir.File("whole"), cut = dir.File("cut");
    ASSERT_EQ(Writers(true)[rd.Writer].Write(whole), "");
    const std::string bytes = ReadAll(whole);
    std::string before, loaded, after;
    ASSERT_EQ(rd.Load(whole, loaded), "");
    rd.Load(dir.File("missing"), before);  // the untouched state
    ASSERT_NE(loaded, before);
    // Where the last number starts and ends (text: before the final CR LF).
    const std::size_t lastEnd = text ? bytes.size() - 2 : bytes.size();
    const std::size_t lastStart = text ? bytes.find_last_of(" \t\n", lastEnd - 1) + 1 : 0;
    WriteAll(cut, bytes);
    for (std::size_t n = bytes.size(); n-- > 0;) {
      ASSERT_EQ(truncate(cut.c_str(), static_cast<off_t>(n)), 0);
      const std::string result = rd.Load(cut, after);
      if (text && n >= lastEnd) {
        EXPECT_EQ(result, "") << n;
        EXPECT_EQ(after, loaded) << n;
      } else if (!text || n <= lastStart) {
        EXPECT_NE(result, "") << n;
        EXPECT_EQ(after, before) << n;
      }
    }
  }
}

// A file replaced by a shorter one while it is being read: LoadBinary keeps the old array.
TEST(FileReadFaults, FileCutWhileReadKeepsTheArray) {
  TFolder dir;
  const std::string path = dir.File("m.bin");
  {
    TMat4D m(nullptr);
    m.Resize(32, 32, 2, 1);  // four data records
    m.Fill(7.0);
    m.SaveBinary(path, 0, 0);
  }
  TMat4D m(nullptr);
  m.SetName("M");
  m.Resize(2, 1, 1, 1);
  m.SetVal(1, 1, 1, 1, 1.25);
  m.SetDataID("old");
  m.SetOnPercentDone([&](TObject*, Integer) { truncate(path.c_str(), 2 * 4096); });
  NUV_EXPECT_THROW_MSG(m.LoadBinary(path, 0, 0), ENUVMatrixError,
                       "Component \"M\": read beyond end of file \"" + path + "\"");
  EXPECT_EQ(m.NrOfColumns(), 2);
  EXPECT_EQ(m.GetVal(1, 1, 1, 1), 1.25);
  EXPECT_EQ(m.DataID(), "old");
}

}  // namespace
}  // namespace nuv::test
