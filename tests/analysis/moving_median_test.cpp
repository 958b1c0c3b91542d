// The sliding median against each window sorted in full (NaN last) and read at its middle, for
// short windows (kept as a sorted array) and long ones (kept in a tree), with ties, NaN and
// infinities, through the watched destination (value by value) and the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "nuv/analysis/NUV_math2.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool Same(double a, double b) {
  return test::SameOrBothNaN(a, b);
}

// The filter over x[First - 1 .. Last - 1] as it was defined: the middle value of every
// window of W sorted in full, the first and last h outputs repeating their neighbour.
std::vector<double> SortedMedians(const std::vector<double>& x, std::size_t First, std::size_t Last,
                                  std::size_t W) {
  const std::size_t h = W / 2;
  const std::size_t len = Last - First + 1;
  std::vector<double> out(len);
  for (std::size_t k = h; k + h < len; ++k) {
    std::vector<double> win(x.begin() + static_cast<std::ptrdiff_t>(First - 1 + k - h),
                            x.begin() + static_cast<std::ptrdiff_t>(First + k + h));
    const auto numbers =
        std::stable_partition(win.begin(), win.end(), [](double d) { return !std::isnan(d); });
    std::sort(win.begin(), numbers);
    out[k] = win[h];
  }
  for (std::size_t k = 0; k < h; ++k) {
    out[k] = out[h];
    out[len - 1 - k] = out[len - 1 - h];
  }
  return out;
}

TEST(MovingMedian, EqualsTheMiddleOfEverySortedWindow) {
  struct TInput {
    const char* Name;
    double (*F)(std::size_t i, std::uint32_t u);
  };
  const TInput inputs[] = {
      {"random", [](std::size_t, std::uint32_t u) { return (u >> 8) * 0x1p-24 - 0.5; }},
      {"three values", [](std::size_t, std::uint32_t u) { return (u >> 12) % 3 * 1.5; }},
      {"organ pipe",
       [](std::size_t i, std::uint32_t) { return static_cast<double>(std::min(i, 5000 - i)); }},
      {"descending", [](std::size_t i, std::uint32_t) { return 1e4 - static_cast<double>(i); }},
      {"NaN, infinities and ties",
       [](std::size_t, std::uint32_t u) {
         const unsigned k = (u >> 9) % 9;
         return k == 0 ? kNaN : k == 1 ? kInf : k == 2 ? -kInf : 0.5 * (k % 4);
       }},
      {"near the top of the range",
       [](std::size_t, std::uint32_t u) { return ((u >> 8) * 0x1p-24 - 0.5) * 1e308; }},
  };
  struct TRun {
    std::size_t N, First, Last, W;
    bool Watched;
  };
  const TRun runs[] = {{40, 1, 40, 3, false},        {40, 3, 38, 5, true},
                       {900, 1, 900, 101, false},    {900, 7, 880, 101, true},
                       {4500, 1, 4500, 4097, false}, {4500, 5, 4400, 4097, true}};
  std::uint32_t u = 1u;
  for (const TInput& in : inputs) {
    for (const TRun& run : runs) {
      SCOPED_TRACE(testing::Message() << in.Name << ", W " << run.W << ", " << run.First << ".."
                                      << run.Last << (run.Watched ? ", watched" : ""));
      std::vector<double> x(run.N);
      for (std::size_t i = 0; i < run.N; ++i) x[i] = in.F(i, u = u * 1664525u + 1013904223u);
      test::HookGuard guard;
      TVector src(nullptr), dst(nullptr);
      src.SetVecSize(static_cast<Integer>(run.N));
      for (std::size_t i = 0; i < run.N; ++i) src.SetVal(static_cast<Integer>(i + 1), x[i]);
      dst.SetVecSize(static_cast<Integer>(run.N));
      int changes = 0;
      if (run.Watched) dst.SetOnChange([&changes](TObject*) { ++changes; });
      MovingMedianSmooth(&src, static_cast<Integer>(run.First), static_cast<Integer>(run.Last),
                         &dst, static_cast<Integer>(run.W));
      const auto want = SortedMedians(x, run.First, run.Last, run.W);
      std::size_t wrong = 0;
      for (std::size_t k = 0; k < want.size(); ++k) {
        if (!Same(dst.GetVal(static_cast<Integer>(k + 1)), want[k]) && wrong++ < 3) {
          ADD_FAILURE() << "output " << k + 1 << ": " << dst.GetVal(static_cast<Integer>(k + 1))
                        << ", sorted window " << want[k];
        }
      }
      EXPECT_EQ(wrong, 0u);
      if (run.Watched) {
        EXPECT_GT(changes, 0);
      }
    }
  }
}

}  // namespace
}  // namespace nuv
