// MeanDistanceKNN against the row-by-row search it replaces: every row measured against every
// row of the range by the scaled Euclidean distance, kept in a 51-place ascending list, the
// first k averaged. Ties, equal rows, NaN, ∞, extreme scales, many columns and a handler that
// changes the data between rows must all give the same bits.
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

using Rows = std::vector<std::vector<double>>;

void Load(TMatrix& m, const Rows& rows) {
  m.Resize(static_cast<Integer>(rows[0].size()), static_cast<Integer>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      m.SetVal(static_cast<Integer>(c + 1), static_cast<Integer>(r + 1), rows[r][c]);
    }
  }
}

// The search as it was: a full scan per row into a 51-place list. AfterRow runs after each
// row is stored, as Result's handler does.
std::vector<double> Reference(TMatrix& d, Integer k, Integer first, Integer last,
                              const std::function<void()>& AfterRow) {
  const Integer n = d.NrOfRows();
  first = std::clamp<Integer>(first, 1, n);
  last = std::clamp<Integer>(last, 1, n);
  if (last < first) std::swap(first, last);
  k = std::min({std::clamp<Integer>(k, 1, 50), n, last - first + 1});
  std::vector<double> out(static_cast<std::size_t>(n), test::kSentinel);
  for (Integer i = first; i <= last; ++i) {
    std::vector<double> list(51, uc_MaxReal);
    for (Integer j = first; j <= last; ++j) {
      const double dist = detail::RootSumSqDiff([&](auto&& f) {
        for (Integer c = 1; c <= d.NrOfColumns(); ++c) f(d.GetVal(c, i), d.GetVal(c, j));
      });
      SortIntoArray(std::span<double>(list), dist, true, true);
    }
    double sum = 0.0;
    for (Integer m = 0; m < k; ++m) sum += list[static_cast<std::size_t>(m)];
    out[static_cast<std::size_t>(i - 1)] = sum / k;
    AfterRow();
  }
  return out;
}

std::uint32_t gSeed = 1;
double Uniform() {
  gSeed = gSeed * 1664525u + 1013904223u;
  return static_cast<double>(gSeed >> 8) / 16777216.0;
}

Rows Make(int n, int p, const std::function<double(int, int)>& Cell) {
  Rows x(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(p)));
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < p; ++c)
      x[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] = Cell(i, c);
  }
  return x;
}

void ExpectBits(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i + 1);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want[i]))
        << got[i] << " vs " << want[i];
  }
}

TEST(MeanDistanceKNNPaths, SameBitsAsTheFullScan) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Rows x;
    Integer k, first, last;
  };
  gSeed = 7;
  const std::vector<Case> cases = {
      {"uniform 8 columns", Make(400, 8, [](int, int) { return 10.0 * Uniform(); }), 10, 1, 400},
      {"integer grid, many equal distances",
       Make(300, 3, [](int i, int c) { return static_cast<double>((i >> (2 * c)) % 4); }), 7, 1,
       300},
      {"equal rows", Make(200, 4, [](int i, int c) { return static_cast<double>(i % 5 + c); }), 50,
       1, 200},
      {"equal rows, k within the copies",
       Make(300, 4, [](int i, int c) { return static_cast<double>(i % 7) * (c + 1); }), 10, 1, 300},
      {"one column, sub-range", Make(500, 1, [](int, int) { return std::floor(40 * Uniform()); }),
       12, 350, 40},
      {"NaN and infinity in cells",
       Make(150, 5,
            [&](int i, int c) {
              return i % 17 == 3 && c == 2 ? nan : (i % 23 == 5 && c == 0 ? inf : Uniform());
            }),
       9, 1, 150},
      {"huge values", Make(180, 6, [](int, int) { return 1e300 * (Uniform() - 0.5); }), 5, 1, 180},
      {"tiny values, sums below the safe range",
       Make(180, 6, [](int i, int) { return 1e-170 * std::floor(8 * Uniform()) + 0.0 * i; }), 6, 1,
       180},
      {"mixed scales per column",
       Make(250, 4,
            [](int, int c) {
              const double scale[] = {1e-150, 1.0, 1e120, 3e-5};
              return scale[c] * Uniform();
            }),
       8, 1, 250},
      {"twenty columns", Make(200, 20, [](int, int) { return Uniform(); }), 10, 1, 200},
      {"k above the range", Make(100, 2, [](int, int) { return Uniform(); }), 40, 20, 49},
      {"k of 1", Make(120, 3, [](int, int) { return Uniform(); }), 1, 1, 120},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    TMatrix d(nullptr);
    Load(d, t.x);
    const auto n = static_cast<Integer>(t.x.size());
    const std::vector<double> want = Reference(d, t.k, t.first, t.last, [] {});
    for (const bool observed : {false, true}) {
      SCOPED_TRACE(observed ? "with a handler on Result" : "without a handler");
      TVector res(nullptr);
      res.SetVecSize(n);
      res.Fill(test::kSentinel);
      int events = 0;
      if (observed) res.SetOnChange([&events](TObject*) { ++events; });
      MeanDistanceKNN(&d, t.k, t.first, t.last, res);
      std::vector<double> got;
      for (Integer i = 1; i <= n; ++i) got.push_back(res.GetVal(i));
      ExpectBits(got, want);
      if (observed) {
        EXPECT_EQ(events, std::abs(t.last - t.first) + 1);
      }
    }
  }
}

TEST(MeanDistanceKNNPaths, HandlerChangingTheDataIsSeenByLaterRows) {
  gSeed = 3;
  const Rows x = Make(90, 3, [](int, int) { return Uniform(); });
  TMatrix d(nullptr), e(nullptr);
  Load(d, x);
  Load(e, x);
  // Each stored mean moves row 90 a little, so every later row sees other distances.
  const std::vector<double> want =
      Reference(e, 4, 1, 90, [&e] { e.SetVal(1, 90, e.GetVal(1, 90) * 0.5); });
  TVector res(nullptr);
  res.SetVecSize(90);
  res.SetOnChange([&d](TObject*) { d.SetVal(1, 90, d.GetVal(1, 90) * 0.5); });
  MeanDistanceKNN(&d, 4, 1, 90, res);
  std::vector<double> got;
  for (Integer i = 1; i <= 90; ++i) got.push_back(res.GetVal(i));
  ExpectBits(got, want);
}

}  // namespace
}  // namespace nuv
