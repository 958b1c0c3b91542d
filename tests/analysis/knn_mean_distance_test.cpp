// MeanDistanceKNN against the row-by-row search it replaces (every pair of rows, a 51-place
// ascending list, the first k averaged): the same bits with ties, NaN, ∞, extreme scales, many
// columns and a handler that changes the data between rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "nuv/analysis/NUV_math2.hpp"
#include "nuv/base/constants.hpp"
#include "nuv/base/scaling.hpp"
#include "nuv/scalar/math1_sort.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

// The search as it was, bit patterns of Result(1..n); AfterRow runs where Result's handler would.
std::vector<std::uint64_t> Reference(TMatrix& d, Integer k, Integer first, Integer last,
                                     const std::function<void()>& AfterRow) {
  const Integer n = d.NrOfRows();
  // First and last are each clamped into 1..n and then swapped if reversed, so the "one column,
  // sub-range" case, given 350 and 40, scans rows 40..350.
  first = std::clamp<Integer>(first, 1, n);
  last = std::clamp<Integer>(last, 1, n);
  if (last < first) std::swap(first, last);
  // k is held to 1..50, to n and to the width of the range: "k above the range" asks for 40 over
  // rows 20..49 and averages 30.
  k = std::min({std::clamp<Integer>(k, 1, 50), n, last - first + 1});
  // Rows outside first..last keep the sentinel's bits, as Searched fills Result with the same
  // sentinel, so the comparison also checks that those rows are left untouched.
  std::vector<std::uint64_t> out(static_cast<std::size_t>(n),
                                 std::bit_cast<std::uint64_t>(test::kSentinel));
  for (Integer i = first; i <= last; ++i) {
    // Each row starts from a list filled with uc_MaxReal; every j in the range, i itself included,
    // is sorted into it.
    std::vector<double> list(51, uc_MaxReal);
    for (Integer j = first; j <= last; ++j) {
      // The distance reads every column's cells at the moment this pair is scanned, so a change
      // AfterRow makes between rows is seen by every later row.
      SortIntoArray(std::span<double>(list), detail::RootSumSqDiff([&](auto&& f) {
                      for (Integer c = 1; c <= d.NrOfColumns(); ++c) {
                        f(d.GetVal(c, i), d.GetVal(c, j));
                      }
                    }),
                    true, true);
    }
    // The mean is the first k entries summed in list order and divided by k; the comparison is bit
    // for bit, so that order counts.
    double sum = 0.0;
    for (Integer m = 0; m < k; ++m) sum += list[static_cast<std::size_t>(m)];
    out[static_cast<std::size_t>(i - 1)] = std::bit_cast<std::uint64_t>(sum / k);
    // Runs after the row's mean is stored, the point where Result's OnChange handler fires in
    // Searched.
    AfterRow();
  }
  return out;
}

// MeanDistanceKNN's bit patterns; OnChange, if given, is Result's handler (which makes every
// row a scan of the cells as they are at its turn).
std::vector<std::uint64_t> Searched(TMatrix& d, Integer k, Integer first, Integer last,
                                    const std::function<void()>& OnChange = nullptr) {
  // The sentinel fill comes before the handler is set, so it raises no event of its own.
  TVector res(nullptr);
  res.SetVecSize(d.NrOfRows());
  res.Fill(test::kSentinel);
  if (OnChange) res.SetOnChange([&](TObject*) { OnChange(); });
  MeanDistanceKNN(&d, k, first, last, res);
  std::vector<std::uint64_t> out;
  for (Integer i = 1; i <= d.NrOfRows(); ++i) {
    out.push_back(std::bit_cast<std::uint64_t>(res.GetVal(i)));
  }
  return out;
}

// Shared generator state; each test sets gSeed first, so its data depend only on the order of the
// U calls.
std::uint32_t gSeed = 1;
double U() {
  // The multiply-add wraps modulo 2^32; the top 24 bits divided by 2^24 give a value in [0, 1) on
  // a grid of 2^-24.
  gSeed = gSeed * 1664525u + 1013904223u;
  return static_cast<double>(gSeed >> 8) / 16777216.0;
}

// Resize takes columns, then rows; Cell gets row i and column c, both counted from 1.
void Make(TMatrix& d, Integer n, Integer p, const std::function<double(int, int)>& Cell) {
  d.Resize(p, n);
  for (Integer i = 1; i <= n; ++i) {
    for (Integer c = 1; c <= p; ++c) d.SetVal(c, i, Cell(i, c));
  }
}

TEST(MeanDistanceKNNPaths, SameBitsAsTheFullScan) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // "mixed scales" reads scale[c] for c = 1..4, giving columns scaled by 1e-150, 1, 1e120 and
  // 3e-5.
  const double scale[] = {0.0, 1e-150, 1.0, 1e120, 3e-5};
  const struct {
    const char* name;
    Integer n, p;
    std::function<double(int, int)> cell;
    Integer k, first, last;
  } cases[] = {
      {"uniform", 400, 8, [](int, int) { return 10.0 * U(); }, 10, 1, 400},
      {"integer grid, many ties", 300, 3, [](int i, int c) { return (i >> (2 * c)) % 4 * 1.0; }, 7,
       1, 300},
      {"equal rows", 200, 4, [](int i, int c) { return i % 5 + c * 1.0; }, 50, 1, 200},
      {"k equal copies", 300, 4, [](int i, int c) { return i % 7 * c * 1.0; }, 10, 1, 300},
      {"one column, sub-range", 500, 1, [](int, int) { return std::floor(40 * U()); }, 12, 350, 40},
      {"NaN and infinity", 150, 5,
       [&](int i, int c) {
         // Rows 3, 20, 37, … carry NaN in column 3, and rows 5, 28, 51, … carry infinity in column
         // 1.
         return i % 17 == 3 && c == 3 ? nan : (i % 23 == 5 && c == 1 ? inf : U());
       },
       9, 1, 150},
      {"huge", 180, 6, [](int, int) { return 1e300 * (U() - 0.5); }, 5, 1, 180},
      {"tiny, sums below the safe range", 180, 6,
       [](int, int) { return 1e-170 * std::floor(8 * U()); }, 6, 1, 180},
      {"mixed scales", 250, 4, [&](int, int c) { return scale[c] * U(); }, 8, 1, 250},
      {"twenty columns", 200, 20, [](int, int) { return U(); }, 10, 1, 200},
      {"k above the range", 100, 2, [](int, int) { return U(); }, 40, 20, 49},
      {"k of 1", 120, 3, [](int, int) { return U(); }, 1, 1, 120},
  };
  // Seeded once for the whole table; the cell functions draw from U as Make runs, so each case's
  // data depend on the cases before it.
  gSeed = 7;
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    TMatrix d(nullptr);
    Make(d, t.n, t.p, t.cell);
    // The empty AfterRow gives the plain search; a counting handler leaves the data alone, so the
    // same want serves both runs.
    const std::vector<std::uint64_t> want = Reference(d, t.k, t.first, t.last, [] {});
    EXPECT_EQ(Searched(d, t.k, t.first, t.last), want);
    int events = 0;
    EXPECT_EQ(Searched(d, t.k, t.first, t.last, [&] { ++events; }), want);
    // One change event per row of the range, whichever end is given first: 350 and 40 give 311.
    EXPECT_EQ(events, std::abs(t.last - t.first) + 1);
  }
}

TEST(MeanDistanceKNNPaths, HandlerChangingTheDataIsSeenByLaterRows) {
  gSeed = 3;
  TMatrix d(nullptr), e(nullptr);
  Make(d, 90, 3, [](int, int) { return U(); });
  // e starts with d's cells, and each run halves a cell of its own matrix only.
  e.Clone(&d);
  // Each stored mean moves row 90, so every later row sees other distances.
  auto halve = [](TMatrix& m) { return [&m] { m.SetVal(1, 90, m.GetVal(1, 90) * 0.5); }; };
  // Reference halves row 90 after each stored mean, just where Searched's handler does, so both
  // searches see the same sequence of changing data.
  EXPECT_EQ(Searched(d, 4, 1, 90, halve(d)), Reference(e, 4, 1, 90, halve(e)));
}

}  // namespace
}  // namespace nuv
