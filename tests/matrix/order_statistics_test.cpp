// Matrix sorts with NaN keys, quartiles that select instead of sorting, and the edge mean of
// values whose sum overflows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "nuv/matrix/TIntMatrix.hpp"
#include "nuv/matrix/TMatrix.hpp"
#include "nuv/scalar/TVector.hpp"
#include "nuv/scalar/detail/selection.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

using test::SameOrBothNaN;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each key list is sorted both ways by rows and by columns, and the partner cell of every key must
// move with it. For example, {NaN, 2, NaN} must come out as {2, NaN, NaN} in either direction.
TEST(MatrixSortNaN, RowsAndColumnsPutNaNKeysLastAndMoveTheirCells) {
  for (const std::vector<double>& keys : {std::vector<double>{5, 1, 4, 2, kNaN, 8, 7, 3, 6, 9},
                                          {kNaN, kInf, -kInf, 0, kNaN, 3},
                                          {kNaN, 2, kNaN}}) {
    for (const bool ascending : {true, false}) {
      SCOPED_TRACE(testing::Message() << keys.size() << " keys, ascending " << ascending);
      // The numbers in order either way, then every NaN.
      std::vector<double> want = keys;
      // NaN keys go after the returned boundary, and the numbers keep their relative order before
      // it.
      const auto nan =
          std::stable_partition(want.begin(), want.end(), [](double d) { return !std::isnan(d); });
      // Only the numbers are sorted, because NaN breaks the strict weak ordering that std::sort
      // requires.
      std::sort(want.begin(), nan);
      // Reversing only the numeric prefix keeps the NaNs last even for a descending sort.
      if (!ascending) std::reverse(want.begin(), nan);
      const auto n = static_cast<Integer>(keys.size());
      // Rows: key in column 1 and a tag 100·key in column 2; columns: key in row 2, tag in row 1.
      TMatrix rows(nullptr), cols(nullptr);
      rows.Resize(2, n);
      cols.Resize(n, 2);
      for (Integer i = 1; i <= n; ++i) {
        const double k = keys[static_cast<std::size_t>(i - 1)];
        rows.SetVal(1, i, k);
        rows.SetVal(2, i, 100 * k);
        cols.SetVal(i, 2, k);
        cols.SetVal(i, 1, 100 * k);
      }
      rows.SortRows(1, ascending, 0, 0, 0, 0);
      cols.SortCols(2, ascending, 0, 0, 0, 0);
      for (Integer i = 1; i <= n; ++i) {
        const double w = want[static_cast<std::size_t>(i - 1)];
        EXPECT_TRUE(SameOrBothNaN(rows.GetVal(1, i), w)) << i;
        // Dividing the tag by 100 gives the key back, so this checks that the second cell
        // travelled with its key; NaN and infinite tags stay NaN and infinite.
        EXPECT_TRUE(SameOrBothNaN(rows.GetVal(2, i) / 100, w)) << i;
        EXPECT_TRUE(SameOrBothNaN(cols.GetVal(i, 2), w)) << i;
        EXPECT_TRUE(SameOrBothNaN(cols.GetVal(i, 1) / 100, w)) << i;
      }
    }
  }
}

// Quartiles at (n + 1)q of the cells fully sorted, NaN last.
double SortedQuartile(std::vector<double> s, double q) {
  std::sort(s.begin(),
            std::stable_partition(s.begin(), s.end(), [](double d) { return !std::isnan(d); }));
  // The quantile position is 1-based. With 7 cells and q = 0.25, p = 2 and k = 2.
  const double p = static_cast<double>(s.size() + 1) * q;
  const auto k = static_cast<std::size_t>(p);
  // With fewer than two cells, or p below 1, the result is the smallest value.
  if (s.size() < 2 || k == 0) return s[0];
  // With p at or past the cell count the result is the last value, which is NaN whenever any cell
  // is NaN. For 3 cells and q = 0.75, p = 3 = k.
  if (k >= s.size()) return s.back();
  // The fraction p − k goes to detail::BetweenSorted together with the k-th and (k+1)-th sorted
  // values.
  return detail::BetweenSorted(s[k - 1], s[k], p - static_cast<double>(k));
}

TEST(MatrixOrderStatistics, QuartilesOfBoxesEqualTheSortedCopy) {
  constexpr Integer kCols = 7, kRows = 143;
  // Seeding the generator once makes every fill and box the same on each run.
  std::uint32_t x = 99u;
  const char* const kFills[] = {"random", "three values", "organ pipe", "descending",
                                "NaN, infinities"};
  for (const int f : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(kFills[f]);
    TMatrix m(nullptr);
    TIntMatrix im(nullptr);
    m.Resize(kCols, kRows);
    im.Resize(kCols, kRows);
    for (Integer c = 1; c <= kCols; ++c) {
      for (Integer r = 1; r <= kRows; ++r) {
        // This is a 32-bit linear congruential step, so it wraps modulo 2^32.
        const std::uint32_t u = x = x * 1664525u + 1013904223u;
        // k runs from 0 to 6: 0 gives NaN, 1 gives +inf, 2 gives −inf, and 3 to 6 give 0.75 to
        // 1.5.
        const unsigned k = (u >> 9) % 7;
        const double special = k == 0 ? kNaN : k == 1 ? kInf : k == 2 ? -kInf : 0.25 * k;
        // The fills, in order, are: 24 high bits scaled into [0.1, 1.1); one of 0, 0.7 or 1.4; a
        // ramp that rises to row 72 and falls again; a value falling with row and column; and the
        // special values.
        const double v =
            std::array{(u >> 8) * 0x1p-24 + 0.1, (u >> 12) % 3 * 0.7, 0.3 * std::min(r, 144 - r),
                       1.1 * (1000 - 7 * r - c), special}[f];
        m.SetVal(c, r, v);
        // Non-finite cells become 77 in the integer matrix, since they have no integer value.
        im.SetVal(c, r, std::isfinite(v) ? static_cast<Integer>(v * 10) : 77);
      }
    }
    struct TBox {
      Integer C1, R1, C2, R2;
    };
    for (const TBox b : {TBox{0, 0, 0, 0}, TBox{2, 5, 4, 60}, TBox{3, 3, 3, 3}, TBox{1, 1, 1, 2},
                         TBox{7, 10, 7, 12}}) {
      SCOPED_TRACE(testing::Message() << b.C1 << "," << b.R1 << ".." << b.C2 << "," << b.R2);
      // The all-zero box asks Quartiles for the whole matrix, so the reference walks every cell.
      const TBox w = b.C1 == 0 ? TBox{1, 1, kCols, kRows} : b;
      std::vector<double> cells, intCells;
      // Cells are gathered column by column; the order does not matter, because the reference
      // sorts its own copy.
      for (Integer c = w.C1; c <= w.C2; ++c) {
        for (Integer r = w.R1; r <= w.R2; ++r) {
          cells.push_back(m.GetVal(c, r));
          intCells.push_back(im.GetVal(c, r));
        }
      }
      double q[3], iq[3];
      EXPECT_TRUE(m.Quartiles(b.C1, b.R1, b.C2, b.R2, q[0], q[1], q[2]));
      EXPECT_TRUE(im.Quartiles(b.C1, b.R1, b.C2, b.R2, iq[0], iq[1], iq[2]));
      for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(SameOrBothNaN(q[i], SortedQuartile(cells, 0.25 * (i + 1)))) << "Q" << i + 1;
        EXPECT_TRUE(SameOrBothNaN(iq[i], SortedQuartile(intCells, 0.25 * (i + 1)))) << "int Q";
      }
    }
  }
}

TEST(MatrixEdgeMean, DoesNotOverflowWhereTheSumDoes) {
  struct TCase {
    std::vector<double> Line;
    double Mean;
  };
  // Means of the exact rationals, rounded (the double nearest 1.65e308 lies one unit above).
  for (const TCase& c :
       {TCase{{1.7e308, 1.6e308}, 1.6499999999999999e308}, TCase{{1e308, 1e308, 1e308}, 1e308},
        TCase{{-1.7e308, -1.6e308}, -1.6499999999999999e308}, TCase{{1, 2, 4}, 7.0 / 3},
        TCase{{kInf, 1}, kInf}, TCase{{kInf, -kInf}, kNaN}}) {
    SCOPED_TRACE(c.Line[0]);
    // The line fills n columns of two identical rows, so each row's mean is the line's mean.
    const auto n = static_cast<Integer>(c.Line.size());
    TMatrix m(nullptr);
    m.Resize(n, 2);
    for (Integer i = 1; i <= n; ++i) {
      m.SetVal(i, 1, c.Line[static_cast<std::size_t>(i - 1)]);
      m.SetVal(i, 2, c.Line[static_cast<std::size_t>(i - 1)]);
    }
    TVector byRow(nullptr), byCol(nullptr);
    m.EdgeVector(orRows, eopMean, &byRow);
    m.EdgeVector(orColumns, eopMean, &byCol);
    // Stopping here keeps the row checks below from reading a vector of the wrong size.
    ASSERT_EQ(byRow.NrOfElem(), 2);
    // For {1.7e308, 1.6e308} the sum overflows to infinity, yet the mean must stay finite.
    EXPECT_TRUE(SameOrBothNaN(byRow.GetVal(1), c.Mean));
    EXPECT_TRUE(SameOrBothNaN(byRow.GetVal(2), c.Mean));
    for (Integer i = 1; i <= n; ++i) {  // each column holds one value twice
      EXPECT_TRUE(SameOrBothNaN(byCol.GetVal(i), c.Line[static_cast<std::size_t>(i - 1)]));
    }
  }
}

}  // namespace
}  // namespace nuv
