/*
 * Helpers shared by the tests. HookGuard saves the library's global progress value, feedback and
 * abort hooks and random seed, then restores them. UlpNear and RelNear compare doubles by ulp
 * distance or relative tolerance and return gtest assertion results carrying a message. The path
 * helpers build file names in the test data, reference and temporary directories.
 */
#include "tests/support/support.hpp"

#include <unistd.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "nuv/platform/random.hpp"

namespace nuv::test {

// Takes a snapshot of each global; the destructor writes every one back, so a test that changes
// them leaves nothing behind.
HookGuard::HookGuard()
    : FProcStat(ProcStat.load()),
      FFeedBack(MathFeedBackProc.load()),
      FAbort(AbortMathProc.load()),
      FSeed(RandSeed()) {}

HookGuard::~HookGuard() {
  ProcStat = FProcStat;
  MathFeedBackProc = FFeedBack;
  AbortMathProc = FAbort;
  SetRandSeed(FSeed);
}

namespace {
// Maps doubles onto integers whose order and spacing follow the doubles' order.
std::int64_t Ordered(double x) {
  const auto bits = std::bit_cast<std::int64_t>(x);
  // Negative doubles grow in bit pattern as they fall in value. Subtracting from INT64_MIN mirrors
  // them below zero: -0.0 maps to 0 like +0.0, and the smallest negative subnormal maps to -1.
  return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
}
}  // namespace

bool SameOrBothNaN(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::uint64_t UlpDistance(double a, double b) {
  // NaN gives the largest distance, so UlpNear always fails on it.
  if (std::isnan(a) || std::isnan(b)) return UINT64_MAX;
  const std::int64_t ia = Ordered(a);
  const std::int64_t ib = Ordered(b);
  // Unsigned subtraction keeps spans across zero, such as -DBL_MAX to DBL_MAX, from overflowing.
  return ia > ib ? static_cast<std::uint64_t>(ia) - static_cast<std::uint64_t>(ib)
                 : static_cast<std::uint64_t>(ib) - static_cast<std::uint64_t>(ia);
}

::testing::AssertionResult UlpNear(double a, double b, std::uint64_t maxUlps) {
  const std::uint64_t d = UlpDistance(a, b);
  if (d <= maxUlps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << a << " and " << b << " are " << d << " ulps apart (max " << maxUlps << ")";
}

::testing::AssertionResult RelNear(double a, double b, double tol) {
  if (std::isnan(a) || std::isnan(b)) {
    return ::testing::AssertionFailure() << "NaN in comparison: " << a << " vs " << b;
  }
  // Exact equality comes first so that equal infinities pass, where a - b would be NaN.
  if (a == b) return ::testing::AssertionSuccess();
  const double scale = std::fmax(std::fabs(a), std::fabs(b));
  if (std::fabs(a - b) <= tol * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b << ": relative difference "
                                       << std::fabs(a - b) / scale << " > " << tol;
}

// Returns 1 plus matching pairs of large and small powers of ten and two.
std::vector<double> ScaleFactors() {
  std::vector<double> f{1.0};
  for (int e : {10, 50, 100, 150, 200, 250}) {
    f.push_back(std::pow(10.0, e));
    f.push_back(std::pow(10.0, -e));
  }
  for (int e : {64, 333, 500, 830}) {
    f.push_back(std::ldexp(1.0, e));
    f.push_back(std::ldexp(1.0, -e));
  }
  return f;
}

std::string DataPath(const std::string& name) {
  return std::string(NUV_TEST_DATA_DIR) + "/" + name;
}

std::string ReferencePath(const std::string& name) {
  return std::string(NUV_TEST_REFERENCE_DIR) + "/" + name;
}

std::string TempPath(const std::string& stem) {
  // The process id plus this counter keep names distinct across calls and across runs at the same
  // time.
  static std::atomic<int> counter{0};
  const auto dir = std::filesystem::temp_directory_path();
  return (dir / ("nuv_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + stem))
      .string();
}

}  // namespace nuv::test
