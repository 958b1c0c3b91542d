// The threaded matrix routines when the system refuses threads: a child process under a 1 GiB
// address space asks for 1000 workers (8 MiB of stack each), so most cannot be created.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

#include "nuv/matrix/TMat4D.hpp"
#include "nuv/matrix/TMatrix.hpp"
#include "nuv/platform/random.hpp"
#include "tests/matrix/matrix_test_util.hpp"
#include "tests/support/support.hpp"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NUV_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NUV_TEST_SANITIZED 1
#endif
#endif

namespace nuv::test {
namespace {

constexpr Integer kThreads = 1000;
constexpr rlim_t kAddressSpace = rlim_t{1} << 30;

// Exit codes of the child.
enum : int { kSame = 0, kDiffers = 1, kThrew = 2, kNoLimit = 3 };

// How many threads the process can hold at once (at most Want), each waiting until all exist.
[[maybe_unused]] int ThreadsThatFit(int Want) {
  std::promise<void> go;
  const std::shared_future<void> all = go.get_future().share();
  std::vector<std::thread> ts;
  try {
    while (static_cast<int>(ts.size()) < Want) ts.emplace_back([all] { all.wait(); });
  } catch (const std::system_error&) {
  }
  go.set_value();
  for (auto& t : ts) t.join();
  return static_cast<int>(ts.size());
}

// Runs Body in a child process under the address-space limit; Body gives the exit code.
[[maybe_unused]] int InLimitedChild(const std::function<int()>& Body) {
  const pid_t pid = fork();
  if (pid == 0) {
    int code = kThrew;
    try {
      const rlimit lim{kAddressSpace, kAddressSpace};
      const bool limited = setrlimit(RLIMIT_AS, &lim) == 0 && ThreadsThatFit(kThreads) < kThreads;
      code = limited ? Body() : kNoLimit;
    } catch (...) {
      code = kThrew;
    }
    _exit(code);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

[[maybe_unused]] bool SameBits(const TMatrix& a, const TMatrix& b) {
  if (a.NrOfColumns() != b.NrOfColumns() || a.NrOfRows() != b.NrOfRows()) return false;
  for (Integer c = 1; c <= a.NrOfColumns(); ++c) {
    for (Integer r = 1; r <= a.NrOfRows(); ++r) {
      if (std::bit_cast<std::uint64_t>(a.GetVal(c, r)) !=
          std::bit_cast<std::uint64_t>(b.GetVal(c, r))) {
        return false;
      }
    }
  }
  return true;
}

TEST(ThreadLimit, RefusedThreadsLeaveTheResultWholeAndBitIdentical) {
#ifdef NUV_TEST_SANITIZED
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit a 1 GiB address space";
#else
  HookGuard hooks;
  MathFeedBackProc = nullptr;
  TMatrix a(nullptr);
  LoadRandom(a, 5, 1200, 11u);  // 1200 columns: as many items
  TMat4D m(nullptr);
  m.Resize(1100, 3, 2, 2);
  SetRandSeed(99);
  m.FillRandomUniform(-4.0, 4.0);
  using Stat = void (TMat4D::*)(TMatrix*, Integer, Integer, Integer, Integer, Integer, Integer,
                                Integer, Integer, Integer);
  auto stat = [&](Stat s) {
    return [&m, s](TMatrix* res, Integer threads) {
      (m.*s)(res, 0, 0, 0, 0, 0, 0, 0, 0, threads);
      return true;
    };
  };
  const std::pair<const char*, std::function<bool(TMatrix*, Integer)> > runs[] = {
      {"Square", [&](TMatrix* res, Integer threads) { return a.Square(res, 3.0, threads); }},
      {"Mean", stat(&TMat4D::MeanOfLayersToMatrix)},
      {"Maximum", stat(&TMat4D::MaximumOfLayersToMatrix)},
      {"Minimum", stat(&TMat4D::MinimumOfLayersToMatrix)},
      {"StdDev", stat(&TMat4D::StdDevOfLayersToMatrix)},
  };
  for (const auto& [name, run] : runs) {
    SCOPED_TRACE(name);
    TMatrix one(nullptr);
    ASSERT_TRUE(run(&one, 1));
    EXPECT_EQ(InLimitedChild([&, run = run] {
                TMatrix res(nullptr);
                return run(&res, kThreads) && SameBits(res, one) ? kSame : kDiffers;
              }),
              kSame);
  }
#endif
}

}  // namespace
}  // namespace nuv::test
