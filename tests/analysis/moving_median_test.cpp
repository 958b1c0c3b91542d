// The sliding median against each window sorted in full (NaN last) and read at its middle, for
// short windows and long ones, through the watched destination and the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// The middle of every window of W over x[First - 1 .. Last - 1]; the first and last W/2 outputs
// repeat their neighbour.
std::vector<double> SortedMedians(const std::vector<double>& x, std::size_t First, std::size_t Last,
                                  std::size_t W) {
  // h is the half-width; for W = 5 over 3..38 (len 36), full windows exist for k = 2..33, each
  // covering x[First - 1 + k - h .. First - 1 + k + h].
  const std::size_t h = W / 2, len = Last - First + 1;
  std::vector<double> out(len);
  for (std::size_t k = h; k + h < len; ++k) {
    std::vector<double> win(x.begin() + static_cast<std::ptrdiff_t>(First - 1 + k - h),
                            x.begin() + static_cast<std::ptrdiff_t>(First + k + h));
    // NaNs are moved to the back in their order and only the front is sorted, so ±infinity land at
    // the ends; with h or fewer non-NaN values in a window, the middle is NaN.
    std::sort(win.begin(), std::stable_partition(win.begin(), win.end(),
                                                 [](double d) { return !std::isnan(d); }));
    out[k] = win[h];
  }
  // Copying out[h] and out[len - 1 - h] relies on len being at least W, which each run here meets
  // (4097 against 4396 at the tightest).
  for (std::size_t k = 0; k < h; ++k) {
    out[k] = out[h];
    out[len - 1 - k] = out[len - 1 - h];
  }
  return out;
}

TEST(MovingMedian, EqualsTheMiddleOfEverySortedWindow) {
  struct TRun {
    std::size_t N, First, Last, W;
    bool Watched;  // the destination has an OnChange handler, so it is written value by value
  };
  // Windows of 3, 5, 101 and 4097, over the whole vector and over a sub-range, each once plain and
  // once watched.
  const TRun runs[] = {{40, 1, 40, 3, false},        {40, 3, 38, 5, true},
                       {900, 1, 900, 101, false},    {900, 7, 880, 101, true},
                       {4500, 1, 4500, 4097, false}, {4500, 5, 4400, 4097, true}};
  // u carries on across fills and runs, so each run gets new values.
  std::uint32_t u = 1u;
  const char* const kFills[] = {"random",     "three values",          "organ pipe",
                                "descending", "NaN, infinities, ties", "near the top of the range"};
  for (const int f : {0, 1, 2, 3, 4, 5}) {
    for (const TRun& run : runs) {
      SCOPED_TRACE(testing::Message() << kFills[f] << ", W " << run.W << ", " << run.First << ".."
                                      << run.Last << (run.Watched ? ", watched" : ""));
      test::HookGuard guard;
      std::vector<double> x(run.N);
      TVector src(nullptr), dst(nullptr);
      src.SetVecSize(static_cast<Integer>(run.N));
      dst.SetVecSize(static_cast<Integer>(run.N));
      for (std::size_t i = 0; i < run.N; ++i) {
        const std::uint32_t g = u = u * 1664525u + 1013904223u;
        // k takes 0..8: 0, 1 and 2 give NaN, +∞ and −∞; 3..8 give 0.5·(k mod 4), that is 1.5, 0,
        // 0.5, 1, 1.5, 0, which makes many ties.
        const unsigned k = (g >> 9) % 9;
        const double special = k == 0 ? kNaN : k == 1 ? kInf : k == 2 ? -kInf : 0.5 * (k % 4);
        const double random = (g >> 8) * 0x1p-24 - 0.5;
        // Organ pipe min(i, 5000 − i) climbs to 2500 and falls after it, which only the 4500-point
        // runs reach; the last fill scales random values close to the largest doubles.
        x[i] = std::array{
            random,  (g >> 12) % 3 * 1.5, std::min(i, 5000 - i) * 1.0, 1e4 - static_cast<double>(i),
            special, random * 1e308}[f];
        src.SetVal(static_cast<Integer>(i + 1), x[i]);
      }
      int changes = 0;
      if (run.Watched) dst.SetOnChange([&changes](TObject*) { ++changes; });
      MovingMedianSmooth(&src, static_cast<Integer>(run.First), static_cast<Integer>(run.Last),
                         &dst, static_cast<Integer>(run.W));
      const auto want = SortedMedians(x, run.First, run.Last, run.W);
      std::vector<double> got(want.size());
      // The test expects the smoothed values in dst's positions 1..len, whatever First is.
      for (std::size_t k = 0; k < got.size(); ++k) got[k] = dst.GetVal(static_cast<Integer>(k + 1));
      // SameOrBothNaN lets a NaN median match a NaN one; all other values must compare equal.
      const auto bad = std::mismatch(got.begin(), got.end(), want.begin(), test::SameOrBothNaN);
      EXPECT_TRUE(bad.first == got.end()) << "output " << bad.first - got.begin() + 1 << ": "
                                          << *bad.first << ", sorted window " << *bad.second;
      // A watched destination must raise at least one change, a plain one none.
      EXPECT_EQ(changes > 0, run.Watched);
    }
  }
}

}  // namespace
}  // namespace nuv
