// The table's row sort with NaN keys, and its percentiles and quartiles, which select instead of
// sorting, against a full NaN-last sort of the same cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "nuv/datatable/NUV_datatable.hpp"
#include "nuv/scalar/detail/selection.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TDataTableOrder, RowSortPutsNaNKeysLastAndMovesNamesAlong) {
  // The NaN key sits at row 5; the second column holds the negated key and the row name the key's
  // text, so the checks see both travel with their row.
  const std::vector<double> keys{5, 1, 4, 2, kNaN, 8, 7, 3, 6, 9};
  for (const bool ascending : {true, false}) {
    SCOPED_TRACE(ascending);
    TDataTable t(nullptr);
    t.Resize(2, 10);
    for (Integer r = 1; r <= 10; ++r) {
      const double k = keys[static_cast<std::size_t>(r - 1)];
      t.SetElem(1, r, k);
      t.SetElem(2, r, -k);
      t.SetRowName(r, std::isnan(k) ? "nan" : std::to_string(static_cast<int>(k)));
    }
    t.SortRows(1, ascending, 0, 0, 0, 0, true);
    for (Integer r = 1; r <= 9; ++r) {
      // Ascending, row r holds r; descending, 10 − r, so 9 down to 1; in both orders the NaN row
      // ends up at row 10.
      const double want = ascending ? r : 10 - r;
      EXPECT_EQ(t.GetElem(1, r), want) << r;
      EXPECT_EQ(t.GetElem(2, r), -want) << r;
      EXPECT_EQ(t.RowName(r), std::to_string(static_cast<int>(want)));
    }
    EXPECT_TRUE(std::isnan(t.GetElem(1, 10)));
    EXPECT_EQ(t.RowName(10), "nan");
  }
}

TEST(TDataTableOrder, PercentilesAndQuartilesEqualTheSortedCells) {
  constexpr Integer kRows = 211;
  // x carries on across fills.
  std::uint32_t x = 7u;
  const char* const kFills[] = {"random", "two values", "organ pipe", "NaN and infinities"};
  for (const int f : {0, 1, 2, 3}) {
    SCOPED_TRACE(kFills[f]);
    TDataTable t(nullptr);
    t.Resize(3, kRows);
    std::vector<double> s;
    for (Integer c = 1; c <= 3; ++c) {
      for (Integer r = 1; r <= kRows; ++r) {
        const std::uint32_t u = x = x * 1664525u + 1013904223u;
        // k in 0..5 gives NaN, +∞, −∞, 0.3, 0.4 or 0.5.
        const unsigned k = (u >> 9) % 6;
        const double special = k == 0 ? kNaN : k == 1 ? kInf : k == 2 ? -kInf : 0.1 * k;
        const double v = std::array{(u >> 8) * 0x1p-24 - 0.3, (u >> 14) % 2 * 0.1,
                                    0.7 * std::min(r, kRows + 1 - r), special}[f];
        t.SetElem(c, r, v);
        s.push_back(v);
      }
    }
    std::sort(s.begin(),
              std::stable_partition(s.begin(), s.end(), [](double d) { return !std::isnan(d); }));
    const auto n = static_cast<double>(s.size());
    Integer count = 0;
    for (const double prob : {0.0, 0.5, 10.0, 25.0, 50.0, 77.7, 99.99, 100.0}) {
      const double pos = (n - 1) * prob / 100;  // position (n - 1)p/100, interpolated
      // k stays below size − 1 so s[k + 1] exists, and 100 takes the last cell directly; with 633
      // cells, 77.7 gives pos 632·0.777 = 491.064, so k = 491 and the fraction 0.064.
      const auto k = std::min(static_cast<std::size_t>(pos), s.size() - 2);
      const double want = prob == 100.0
                              ? s.back()
                              : detail::BetweenSorted(s[k], s[k + 1], pos - static_cast<double>(k));
      EXPECT_TRUE(test::SameOrBothNaN(t.PercentileOfNumCells(prob, 0, 0, 0, 0, count), want))
          << prob;
      // count is 633 in every fill, the NaN fill included.
      EXPECT_EQ(count, 3 * kRows);
    }
    double q[3];
    EXPECT_TRUE(t.QuartilesOfNumCells(0, 0, 0, 0, q[0], q[1], q[2], count));
    for (int i = 0; i < 3; ++i) {
      // With 633 cells, Q1 sits at 634·0.25 = 158.5: k = 158, halfway between s[157] and s[158].
      const double p = (n + 1) * 0.25 * (i + 1);  // position (n + 1)q, counted from 1
      const auto k = static_cast<std::size_t>(p);
      const double want = detail::BetweenSorted(s[k - 1], s[k], p - static_cast<double>(k));
      EXPECT_TRUE(test::SameOrBothNaN(q[i], want)) << "Q" << i + 1;
    }
  }
}

}  // namespace
}  // namespace nuv
