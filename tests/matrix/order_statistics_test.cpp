// Matrix sorts with NaN keys, quartiles that select instead of sorting, and the edge mean of
// values whose sum overflows.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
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

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool Same(double a, double b) {
  return test::SameOrBothNaN(a, b);
}

bool SameAll(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), Same);
}

struct TSortCase {
  std::vector<double> Keys;
  bool Ascending;
  std::vector<double> Want;
};

const std::vector<TSortCase> kSortCases = {
    {{5, 1, 4, 2, kNaN, 8, 7, 3, 6, 9}, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, kNaN}},
    {{5, 1, 4, 2, kNaN, 8, 7, 3, 6, 9}, false, {9, 8, 7, 6, 5, 4, 3, 2, 1, kNaN}},
    {{kNaN, kInf, -kInf, 0, kNaN, 3}, true, {-kInf, 0, 3, kInf, kNaN, kNaN}},
    {{kNaN, kInf, -kInf, 0, kNaN, 3}, false, {kInf, 3, 0, -kInf, kNaN, kNaN}},
    {{kNaN, 2, kNaN}, true, {2, kNaN, kNaN}},
    {{kNaN, 2, kNaN}, false, {2, kNaN, kNaN}},
};

TEST(MatrixSortNaN, RowsAndColumnsPutNaNKeysLastAndMoveTheirCells) {
  for (const TSortCase& c : kSortCases) {
    SCOPED_TRACE(testing::Message() << c.Keys.size() << " keys, ascending " << c.Ascending);
    const auto n = static_cast<Integer>(c.Keys.size());
    // Rows: key in column 1, a tag 100·key in column 2 that must travel with it.
    TMatrix rows(nullptr);
    rows.Resize(2, n);
    // Columns: key in row 2, the tag in row 1.
    TMatrix cols(nullptr);
    cols.Resize(n, 2);
    for (Integer i = 1; i <= n; ++i) {
      const double k = c.Keys[static_cast<std::size_t>(i - 1)];
      rows.SetVal(1, i, k);
      rows.SetVal(2, i, 100 * k);
      cols.SetVal(i, 2, k);
      cols.SetVal(i, 1, 100 * k);
    }
    rows.SortRows(1, c.Ascending, 0, 0, 0, 0);
    cols.SortCols(2, c.Ascending, 0, 0, 0, 0);
    std::vector<double> rowKeys, rowTags, colKeys, colTags;
    for (Integer i = 1; i <= n; ++i) {
      rowKeys.push_back(rows.GetVal(1, i));
      rowTags.push_back(rows.GetVal(2, i) / 100);
      colKeys.push_back(cols.GetVal(i, 2));
      colTags.push_back(cols.GetVal(i, 1) / 100);
    }
    EXPECT_TRUE(SameAll(rowKeys, c.Want));
    EXPECT_TRUE(SameAll(rowTags, c.Want));
    EXPECT_TRUE(SameAll(colKeys, c.Want));
    EXPECT_TRUE(SameAll(colTags, c.Want));
  }
}

std::vector<double> SortedNaNLast(std::vector<double> v) {
  std::stable_partition(v.begin(), v.end(), [](double d) { return !std::isnan(d); });
  const auto numbers = std::find_if(v.begin(), v.end(), [](double d) { return std::isnan(d); });
  std::sort(v.begin(), numbers);
  return v;
}

// Quartiles at (n + 1)q of the fully sorted values, as they were formed before.
double SortedQuartile(const std::vector<double>& v, double q) {
  const auto s = SortedNaNLast(v);
  const auto n = static_cast<std::int64_t>(s.size());
  if (n < 2) return s[0];
  const double p = static_cast<double>(n + 1) * q;
  const auto k = static_cast<std::int64_t>(p);
  if (k == 0) return s[0];
  if (k >= n) return s.back();
  return detail::BetweenSorted(s[static_cast<std::size_t>(k - 1)], s[static_cast<std::size_t>(k)],
                               p - static_cast<double>(k));
}

TEST(MatrixOrderStatistics, QuartilesOfBoxesEqualTheSortedCopy) {
  constexpr Integer kCols = 7;
  constexpr Integer kRows = 143;
  std::uint32_t x = 99u;
  auto next = [&x] { return x = x * 1664525u + 1013904223u; };
  struct TFill {
    const char* Name;
    double (*F)(Integer c, Integer r, std::uint32_t u);
  };
  const TFill fills[] = {
      {"random", [](Integer, Integer, std::uint32_t u) { return (u >> 8) * 0x1p-24 + 0.1; }},
      {"three values", [](Integer, Integer, std::uint32_t u) { return (u >> 12) % 3 * 0.7; }},
      {"organ pipe", [](Integer, Integer r, std::uint32_t) { return 0.3 * std::min(r, 144 - r); }},
      {"descending", [](Integer c, Integer r, std::uint32_t) { return 1.1 * (1000 - 7 * r - c); }},
      {"NaN and infinities",
       [](Integer, Integer, std::uint32_t u) {
         const unsigned k = (u >> 9) % 7;
         return k == 0 ? kNaN : k == 1 ? kInf : k == 2 ? -kInf : 0.25 * k;
       }},
  };
  for (const TFill& f : fills) {
    SCOPED_TRACE(f.Name);
    TMatrix m(nullptr);
    m.Resize(kCols, kRows);
    TIntMatrix im(nullptr);
    im.Resize(kCols, kRows);
    for (Integer c = 1; c <= kCols; ++c) {
      for (Integer r = 1; r <= kRows; ++r) {
        const double v = f.F(c, r, next());
        m.SetVal(c, r, v);
        im.SetVal(c, r, std::isfinite(v) ? static_cast<Integer>(v * 10) : 77);
      }
    }
    struct TBox {
      Integer C1, R1, C2, R2;
    };
    for (const TBox b : {TBox{0, 0, 0, 0}, TBox{2, 5, 4, 60}, TBox{3, 3, 3, 3}, TBox{1, 1, 1, 2},
                         TBox{7, 10, 7, 12}}) {
      SCOPED_TRACE(testing::Message() << b.C1 << "," << b.R1 << ".." << b.C2 << "," << b.R2);
      const TBox w = b.C1 == 0 ? TBox{1, 1, kCols, kRows} : b;
      std::vector<double> cells, intCells;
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
        EXPECT_TRUE(Same(q[i], SortedQuartile(cells, 0.25 * (i + 1)))) << "Q" << i + 1;
        EXPECT_TRUE(Same(iq[i], SortedQuartile(intCells, 0.25 * (i + 1)))) << "integer Q" << i + 1;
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
    ASSERT_EQ(byRow.NrOfElem(), 2);
    EXPECT_TRUE(Same(byRow.GetVal(1), c.Mean));
    EXPECT_TRUE(Same(byRow.GetVal(2), c.Mean));
    // Each column holds one value twice: its mean is the value.
    for (Integer i = 1; i <= n; ++i) {
      EXPECT_TRUE(Same(byCol.GetVal(i), c.Line[static_cast<std::size_t>(i - 1)]));
    }
  }
}

}  // namespace
}  // namespace nuv
