// Files under faults, one table per rule: a write that fails (a full device, a file-size
// limit, a writer killed or interrupted) leaves the old file; a name holding a NUL opens
// nothing; every proper prefix of a valid file loads as a failure and changes nothing;
// endless zero bytes and a directory end the readers.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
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
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(Path))
      out.push_back(e.path().filename().string());
    return out;
  }
};

std::string ReadAll(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary) << Text;
}

// What a call reports, in one comparable form: "" (success), "false", or the exception
// (its whole message: what() would stop at a NUL of a file name).
std::string Outcome(const std::function<bool()>& Call) {
  try {
    return Call() ? "" : "false";
  } catch (const EStreamError& e) {
    return "EStreamError: " + e.Message();
  } catch (const EInOutError& e) {
    return "EInOutError: " + e.Message();
  } catch (const ENUVMatrixError& e) {
    return "ENUVMatrixError: " + e.Message();
  }
}

// A call that reports by exception only, as a call answering true.
template <class F>
std::function<bool()> Did(F Call) {
  return [Call] {
    Call();
    return true;
  };
}

std::string CannotOpen(const std::string& P) {
  return "EInOutError: Cannot open file \"" + P + "\"";
}
std::string CannotWrite(const std::string& P) {
  return "EInOutError: Cannot write file \"" + P + "\"";
}
std::string StreamWrite(const std::string&) {
  return "EStreamError: Stream write error";
}
std::string False(const std::string&) {
  return "false";
}

// Every overwriting writer, each writing more than 8 KiB. WriteError is its report when the
// bytes cannot be written, OpenError when the name cannot be opened.
struct TWriterCase {
  const char* Name;
  std::function<bool(const std::string&)> Write;
  std::string (*WriteError)(const std::string&);
  std::string (*OpenError)(const std::string&);
};

TVector* SampleVector() {
  static TVector v(nullptr);
  if (v.NrOfElem() != 1500) {
    v.Resize(1500);
    for (Integer i = 1; i <= 1500; ++i) v.SetVal(i, i / 7.0);
  }
  return &v;
}

std::vector<TWriterCase> Writers() {
  return {
      {"TMemoryStream::SaveToFile",
       [](const std::string& P) {
         TMemoryStream m;
         const std::string bytes(10000, 'm');
         m.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
         m.SaveToFile(P);
         return true;
       },
       StreamWrite, CannotOpen},
      {"TFileStream fmCreate, Close",
       [](const std::string& P) {
         TFileStream f(P, fmCreate);
         const std::string bytes(10000, 'f');
         f.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
         f.Close();
         return true;
       },
       StreamWrite, CannotOpen},
      {"TVector::SaveToStream(TFileStream*)",
       [](const std::string& P) {
         auto* f = new TFileStream(P, fmCreate);
         std::unique_ptr<TFileStream> owned(f);
         SampleVector()->SaveToStream(f, 0, 0);
         return true;
       },
       StreamWrite, CannotOpen},
      {"TMat4D::SaveBinary",
       [](const std::string& P) {
         TMat4D m(nullptr);
         m.Resize(10, 10, 10, 2);
         m.Fill(0.5);
         m.SaveBinary(P, 0, 0);
         return true;
       },
       CannotWrite, CannotOpen},
      {"TVector::StoreOnFile",
       [](const std::string& P) { return SampleVector()->StoreOnFile(1, 1500, 6, P); }, False,
       False},
      {"TIntVector::StoreOnFile",
       [](const std::string& P) {
         TIntVector v(nullptr);
         v.Resize(2000);
         for (Integer i = 1; i <= 2000; ++i) v.SetVal(i, i * 1000);
         return v.StoreOnFile(1, 2000, P);
       },
       False, False},
      {"TCurveFit::ExportAsASC",
       [](const std::string& P) {
         TCurveFit fit(nullptr);
         for (int i = 1; i <= 600; ++i) fit.EnterStatValue(i, i * 0.5);
         const std::string error = fit.ExportAsASC(P, "pairs", 6);
         if (!error.empty()) throw EInOutError(error);
         return true;
       },
       CannotWrite, CannotOpen},
  };
}

TEST(FileWriteFaults, FullDeviceGivesTheWriteError) {
  for (const TWriterCase& w : Writers()) {
    SCOPED_TRACE(w.Name);
    EXPECT_EQ(Outcome([&] { return w.Write("/dev/full"); }), w.WriteError("/dev/full"));
  }
}

// Runs Body in a child process and returns its exit status (128 + signal when killed).
int InChild(const std::function<int()>& Body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(Body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The disk fills at a given size: every writer reports its error, and the old file is there,
// byte for byte, with nothing beside it.
TEST(FileWriteFaults, SizeLimitKeepsTheOldFile) {
  const std::string old = "old contents that must survive\n";
  for (const TWriterCase& w : Writers()) {
    for (const rlim_t limit : {0, 1, 100, 512, 4095, 4096, 4097, 8000}) {
      SCOPED_TRACE(std::string(w.Name) + ", limit " + std::to_string(limit));
      TFolder dir;
      const std::string target = dir.File("data.out");
      WriteAll(target, old);
      const int status = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return 2;
        return Outcome([&] { return w.Write(target); }) == w.WriteError(target) ? 0 : 1;
      });
      EXPECT_EQ(status, 0);
      EXPECT_EQ(ReadAll(target), old);
      EXPECT_EQ(dir.Names(), std::vector<std::string>{"data.out"});
    }
  }
}

// Without a fault the new contents replace the old whole, as a write to a new name gives them.
TEST(FileWriteFaults, GoodWriteReplacesTheOldFile) {
  for (const TWriterCase& w : Writers()) {
    SCOPED_TRACE(w.Name);
    TFolder dir;
    const std::string fresh = dir.File("fresh.out");
    const std::string target = dir.File("data.out");
    WriteAll(target, std::string(20000, 'o'));  // longer than any new contents
    ASSERT_EQ(Outcome([&] { return w.Write(fresh); }), "");
    ASSERT_EQ(Outcome([&] { return w.Write(target); }), "");
    EXPECT_EQ(ReadAll(target), ReadAll(fresh));
    EXPECT_EQ(dir.Names().size(), 2u);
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
      if (kill) {
        EXPECT_EQ(InChild([&] {
                    m.SaveBinary(target, 0, 0);
                    return 0;
                  }),
                  128 + SIGKILL);
        EXPECT_EQ(ReadAll(target), old);
        continue;  // the killed writer's new file stays behind, beside the intact target
      }
      NUV_EXPECT_THROW_MSG(m.SaveBinary(target, 0, 0), EConvertError, "stopped");
      EXPECT_EQ(ReadAll(target), old);
      EXPECT_EQ(dir.Names(), std::vector<std::string>{"m.bin"});
    }
  }
}

// A name with a NUL is not the name of its prefix: nothing opens, and the prefix's file is
// neither read nor written.
TEST(FileNameFaults, NulInTheNameOpensNothing) {
  TFolder dir;
  const std::string prefix = dir.File("nul");
  const std::string name = prefix + std::string(1, '\0') + "tail";
  TMat4D m4(nullptr);
  m4.Resize(2, 2, 1, 1);
  m4.SaveBinary(prefix, 0, 0);
  const std::string kept = ReadAll(prefix);
  for (const TWriterCase& w : Writers()) {
    SCOPED_TRACE(w.Name);
    EXPECT_EQ(Outcome([&] { return w.Write(name); }), w.OpenError(name));
  }
  TVector v(nullptr);
  TIntVector iv(nullptr);
  TCurveFit fit(nullptr);
  TMemoryStream ms;
  std::string comment;
  Integer c = 0, r = 0;
  bool f1 = false, f2 = false, f3 = false, f4 = false;
  struct TReaderCase {
    const char* Name;
    std::function<bool()> Read;
    std::string Want;
  };
  const std::vector<TReaderCase> readers = {
      {"TVector::LoadFromFile", [&] { return v.LoadFromFile(name, true); }, "false"},
      {"TVector::LoadFromFile, AutoDetect", [&] { return v.LoadFromFile(name, true, true); },
       "false"},
      {"TIntVector::LoadFromFile", [&] { return iv.LoadFromFile(name, true); }, "false"},
      {"TMat4D::LoadBinary", Did([&] { m4.LoadBinary(name, 0, 0); }), CannotOpen(name)},
      {"TMat4D::ReadBinaryHeader", [&] { return m4.ReadBinaryHeader(name, c, r, c, r, comment); },
       CannotOpen(name)},
      {"TMat4D::AppendToBinaryFile", Did([&] { m4.AppendToBinaryFile(name, 0, 0); }),
       CannotOpen(name)},
      {"TMemoryStream::LoadFromFile", Did([&] { ms.LoadFromFile(name); }), CannotOpen(name)},
      {"TFileStream fmOpenReadWrite", Did([&] { TFileStream f(name, fmOpenReadWrite); }),
       CannotOpen(name)},
      {"TCurveFit::ImportASC", [&] { return fit.ImportASC(name) == -1; }, ""},
      {"ReadHeaderOfASC",
       [&] { return ReadHeaderOfASC(name, comment, c, r, f1, f2, f3, f4) == -1; }, ""},
  };
  for (const TReaderCase& rd : readers) {
    SCOPED_TRACE(rd.Name);
    EXPECT_EQ(Outcome(rd.Read), rd.Want);
  }
  EXPECT_EQ(ReadAll(prefix), kept);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"nul"});
}

// Every proper prefix of a valid file, as a killed writer or a cut transfer leaves it, loads
// as a failure and leaves the object as it was. Text is the exception where the cut falls
// inside the last number: what remains is a shorter number, which no reader can tell apart.
struct TPrefixReader {
  const char* Name;
  std::function<void(const std::string&)> Write;  // the valid file
  // Loads the file into an object prepared beforehand; "" when the load succeeds, and
  // the object's state after the call.
  std::function<std::string(const std::string&, std::string&)> Load;
  bool Text;
};

// A vector of five values written by its own writer, loaded over two elements of -1.
template <class V>
TPrefixReader VectorReader(const char* Name) {
  return {Name,
          [](const std::string& P) {
            V v(nullptr);
            v.Resize(5);
            for (Integer i = 1; i <= 5; ++i) v.SetVal(i, 1000 * i - 7);
            if constexpr (std::is_same_v<V, TVector>) {
              v.StoreOnFile(1, 5, 3, P);
            } else {
              v.StoreOnFile(1, 5, P);
            }
          },
          [](const std::string& P, std::string& State) {
            V v(nullptr);
            v.Resize(2);
            v.Fill(-1);
            const bool ok = v.LoadFromFile(P, true);
            State.clear();
            for (Integer i = 1; i <= v.NrOfElem(); ++i) State += std::to_string(v.GetVal(i)) + ",";
            return ok ? "" : "false";
          },
          true};
}

std::vector<TPrefixReader> PrefixReaders() {
  return {
      VectorReader<TVector>("TVector::LoadFromFile"),
      VectorReader<TIntVector>("TIntVector::LoadFromFile"),
      {"TCurveFit::ImportASC",
       [](const std::string& P) {
         TCurveFit fit(nullptr);
         for (int i = 1; i <= 4; ++i) fit.EnterStatValue(i * 1.5, -i * 2.25);
         fit.ExportAsASC(P, "four pairs", 3);
       },
       [](const std::string& P, std::string& State) {
         TCurveFit fit(nullptr);
         fit.EnterStatValue(9, 9);
         const Integer result = fit.ImportASC(P);
         State = std::to_string(fit.NumData()) + ":" + std::to_string(fit.DataX(1)) + "," +
                 std::to_string(fit.MeanY());
         return result == 0 ? std::string() : std::to_string(result);
       },
       true},
      {"TMat4D::LoadBinary",
       [](const std::string& P) {
         TMat4D m(nullptr);
         m.Resize(9, 8, 4, 2);  // 576 values: two data records
         for (Integer t = 1; t <= 2; ++t)
           for (Integer z = 1; z <= 4; ++z) m.SetVal(z, t, z, t, z * 10.0 + t);
         m.SetDataID("prefix");
         m.SaveBinary(P, 0, 0);
       },
       [](const std::string& P, std::string& State) {
         TMat4D m(nullptr);
         m.Resize(1, 1, 1, 1);
         m.SetVal(1, 1, 1, 1, 3.5);
         const std::string result = Outcome(Did([&] { m.LoadBinary(P, 0, 0); }));
         State =
             m.DataID() + std::to_string(m.NrOfColumns()) + std::to_string(m.GetVal(1, 1, 1, 1));
         return result;
       },
       false},
  };
}

TEST(FileReadFaults, EveryPrefixFailsAndChangesNothing) {
  for (const TPrefixReader& rd : PrefixReaders()) {
    SCOPED_TRACE(rd.Name);
    TFolder dir;
    const std::string whole = dir.File("whole");
    const std::string cut = dir.File("cut");
    rd.Write(whole);
    const std::string bytes = ReadAll(whole);
    std::string before;
    std::string after;
    ASSERT_EQ(rd.Load(whole, after), "");
    const std::string loaded = after;
    rd.Load(dir.File("missing"), before);  // the untouched state
    // Where the last number starts and ends (text: before the final CR LF).
    const std::size_t lastEnd = rd.Text ? bytes.size() - 2 : bytes.size();
    const std::size_t lastStart = rd.Text ? bytes.find_last_of(" \t\n", lastEnd - 1) + 1 : 0;
    WriteAll(cut, bytes);
    for (std::size_t n = bytes.size(); n-- > 0;) {
      ASSERT_EQ(truncate(cut.c_str(), static_cast<off_t>(n)), 0);
      const std::string result = rd.Load(cut, after);
      if (rd.Text && n >= lastEnd) {
        EXPECT_EQ(result, "") << n;
        EXPECT_EQ(after, loaded) << n;
      } else if (!rd.Text || n <= lastStart) {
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

// Endless zero bytes end every reader with its failure; a directory cannot be opened.
TEST(FileReadFaults, EndlessZerosAndDirectories) {
  TFolder dir;
  TVector v(nullptr);
  TIntVector iv(nullptr);
  TCurveFit fit(nullptr);
  TMat4D m(nullptr);
  m.SetName("M");
  std::string comment;
  Integer c = 0, r = 0;
  bool f1 = false, f2 = false, f3 = false, f4 = false;
  struct TCase {
    const char* Name;
    std::function<std::string(const std::string&)> Read;
    std::string Zeros;  // from /dev/zero
    std::string Folder;
  };
  const std::string notOpened = CannotOpen(dir.Path);
  const std::vector<TCase> cases = {
      {"TVector::LoadFromFile",
       [&](const std::string& P) { return Outcome([&] { return v.LoadFromFile(P, true); }); },
       "false", "false"},
      {"TVector::LoadFromFile, AutoDetect",
       [&](const std::string& P) { return Outcome([&] { return v.LoadFromFile(P, true, true); }); },
       "false", "false"},
      {"TIntVector::LoadFromFile",
       [&](const std::string& P) { return Outcome([&] { return iv.LoadFromFile(P, true); }); },
       "false", "false"},
      {"TCurveFit::ImportASC",
       [&](const std::string& P) { return std::to_string(fit.ImportASC(P)); }, "-2", "-1"},
      {"ReadHeaderOfASC",
       [&](const std::string& P) {
         return std::to_string(ReadHeaderOfASC(P, comment, c, r, f1, f2, f3, f4));
       },
       "-2", "-1"},
      {"TMat4D::LoadBinary",
       [&](const std::string& P) { return Outcome(Did([&] { m.LoadBinary(P, 0, 0); })); },
       "ENUVMatrixError: Component \"M\": specified time slot beyond data range", notOpened},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    EXPECT_EQ(k.Read("/dev/zero"), k.Zeros);
    EXPECT_EQ(k.Read(dir.Path), k.Folder);
  }
  EXPECT_EQ(v.NrOfElem(), 1);
  EXPECT_EQ(fit.NumData(), 0);
}

}  // namespace
}  // namespace nuv::test
