// The table's row sort with NaN keys and its percentiles and quartiles, which select instead of
// sorting, against a full sort of the same cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "nuv/datatable/NUV_datatable.hpp"
#include "nuv/scalar/detail/selection.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool Same(double a, double b) {
  return test::SameOrBothNaN(a, b);
}

TEST(TDataTableOrder, RowSortPutsNaNKeysLastAndMovesNamesAlong) {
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
      const double want = ascending ? r : 10 - r;
      EXPECT_EQ(t.GetElem(1, r), want) << r;
      EXPECT_EQ(t.GetElem(2, r), -want) << r;
      EXPECT_EQ(t.RowName(r), std::to_string(static_cast<int>(want)));
    }
    EXPECT_TRUE(std::isnan(t.GetElem(1, 10)));
    EXPECT_EQ(t.RowName(10), "nan");
  }
}

std::vector<double> SortedNaNLast(std::vector<double> v) {
  const auto numbers =
      std::stable_partition(v.begin(), v.end(), [](double d) { return !std::isnan(d); });
  std::sort(v.begin(), numbers);
  return v;
}

TEST(TDataTableOrder, PercentilesAndQuartilesEqualTheSortedCells) {
  constexpr Integer kRows = 211;
  std::uint32_t x = 7u;
  auto next = [&x] { return x = x * 1664525u + 1013904223u; };
  struct TFill {
    const char* Name;
    double (*F)(Integer r, std::uint32_t u);
  };
  const TFill fills[] = {
      {"random", [](Integer, std::uint32_t u) { return (u >> 8) * 0x1p-24 - 0.3; }},
      {"two values", [](Integer, std::uint32_t u) { return (u >> 14) % 2 * 0.1; }},
      {"organ pipe", [](Integer r, std::uint32_t) { return 0.7 * std::min(r, kRows + 1 - r); }},
      {"NaN and infinities",
       [](Integer, std::uint32_t u) {
         const unsigned k = (u >> 9) % 6;
         return k == 0 ? kNaN : k == 1 ? kInf : k == 2 ? -kInf : 0.1 * k;
       }},
  };
  for (const TFill& f : fills) {
    SCOPED_TRACE(f.Name);
    TDataTable t(nullptr);
    t.Resize(3, kRows);
    std::vector<double> cells;
    for (Integer c = 1; c <= 3; ++c) {
      for (Integer r = 1; r <= kRows; ++r) {
        const double v = f.F(r, next());
        t.SetElem(c, r, v);
        cells.push_back(v);
      }
    }
    const auto s = SortedNaNLast(cells);
    const auto n = static_cast<double>(s.size());
    Integer count = 0;
    for (const double prob : {0.0, 0.5, 10.0, 25.0, 50.0, 77.7, 99.99, 100.0}) {
      // Position (n - 1)p/100 of the sorted cells, interpolated.
      const double pos = (n - 1) * prob / 100;
      const auto k = std::min(static_cast<std::size_t>(pos), s.size() - 2);
      const double want = prob == 100.0
                              ? s.back()
                              : detail::BetweenSorted(s[k], s[k + 1], pos - static_cast<double>(k));
      EXPECT_TRUE(Same(t.PercentileOfNumCells(prob, 0, 0, 0, 0, count), want)) << prob;
      EXPECT_EQ(count, 3 * kRows);
    }
    double q[3];
    EXPECT_TRUE(t.QuartilesOfNumCells(0, 0, 0, 0, q[0], q[1], q[2], count));
    for (int i = 0; i < 3; ++i) {
      // Position (n + 1)q counted from 1.
      const double p = (n + 1) * 0.25 * (i + 1);
      const auto k = static_cast<std::size_t>(p);
      EXPECT_TRUE(Same(q[i], detail::BetweenSorted(s[k - 1], s[k], p - static_cast<double>(k))))
          << "Q" << i + 1;
    }
  }
}

}  // namespace
}  // namespace nuv
