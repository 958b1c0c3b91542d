// TCurveFit pair counts behind Kendall's tau and Goodman and Kruskal's gamma: the O(n log n)
// count against the pairwise definition, bit for bit, on tables with ties, NaN and infinities.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "nuv/analysis/TCurveFit.hpp"
#include "tests/analysis/curvefit_access.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

using Access = detail::TCurveFitAccess;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The pairwise definition: every pair i < j by the signs of its differences (a NaN difference
// has sign 0 and is not 0); nothing is counted for fewer than 3 pairs.
std::array<Int64, 4> BruteCounts(const std::vector<double>& x, const std::vector<double>& y) {
  std::array<Int64, 4> k{0, 0, 0, 0};
  const std::size_t n = x.size();
  if (n < 3) return k;
  auto sign = [](double d) { return (d > 0.0) - (d < 0.0); };
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      const double dx = x[i] - x[j], dy = y[i] - y[j];
      const int f = sign(dx) * sign(dy);
      if (f > 0) {
        ++k[0];
      } else if (f < 0) {
        ++k[1];
      } else {
        k[2] += dx != 0.0;
        k[3] += dy != 0.0;
      }
    }
  }
  return k;
}

struct TCountCase {
  const char* name;
  std::vector<double> x, y;
};

void ExpectCountsAsDefined(const TCountCase& c) {
  SCOPED_TRACE(c.name);
  TCurveFit cf(nullptr);
  for (std::size_t i = 0; i < c.x.size(); ++i) cf.EnterStatValue(c.x[i], c.y[i]);
  const auto want = BruteCounts(c.x, c.y);
  EXPECT_EQ(Access::PairCounts(cf), want);
  // tau and gamma from those counts, by the formulas they have always used.
  const double cc = static_cast<double>(want[0]), d = static_cast<double>(want[1]);
  const double r =
      std::sqrt((cc + d + static_cast<double>(want[2])) * (cc + d + static_cast<double>(want[3])));
  double p = -1.0;
  const double tau = cf.KendallsTau(p);
  if (r == 0.0) {
    EXPECT_EQ(tau, 0.0);
    EXPECT_EQ(p, 0.0);
  } else {
    EXPECT_TRUE(test::UlpNear(tau, (cc - d) / r, 0));
    EXPECT_TRUE(p >= 0.0 && p <= 1.0);
  }
  const Int64 cd = want[0] + want[1];
  EXPECT_EQ(cf.KruskalGamma(),
            cd == 0 ? 0.0 : static_cast<double>(want[0] - want[1]) / static_cast<double>(cd));
}

TEST(TCurveFitPairCounts, SmallTablesMatchThePairwiseDefinition) {
  const std::vector<TCountCase> cases{
      {"no pairs", {}, {}},
      {"one pair", {1}, {2}},
      {"two pairs", {1, 2}, {2, 1}},
      {"three distinct", {1, 2, 3}, {3, 1, 2}},
      {"ties in x", {1, 1, 2, 2, 3, 1}, {5, 4, 3, 6, 1, 2}},
      {"ties in y", {6, 5, 4, 3, 2, 1}, {1, 2, 1, 2, 1, 2}},
      {"ties in both", {1, 1, 2, 2, 3, 3, 1}, {1, 2, 1, 2, 2, 1, 1}},
      {"equal pairs", {4, 4, 4, 2, 2}, {7, 7, 7, 1, 1}},
      {"all equal", {3, 3, 3, 3}, {9, 9, 9, 9}},
      {"signed zeros", {0.0, -0.0, 1, -0.0}, {-0.0, 0.0, 0.0, 2}},
      {"NaN in x", {1, kNaN, 3, 2, 5}, {2, 1, 3, 3, 4}},
      {"NaN in y", {1, 2, 3, 4, 5}, {kNaN, 1, kNaN, 0, 1}},
      {"NaN in both", {kNaN, 1, 2, kNaN, 3}, {kNaN, kNaN, 1, 2, 1}},
      {"only NaN", {kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}},
      {"equal infinities", {kInf, kInf, 1, -kInf, -kInf, 1}, {1, 2, 2, kInf, kInf, -kInf}},
      {"infinities and NaN", {kInf, kNaN, kInf, 0, -kInf}, {kInf, 0, kInf, kNaN, 3}},
      {"extremes", {1.7e308, -1.7e308, 4e-324, -4e-324, 0}, {-1.7e308, 1.7e308, 1, 1, 4e-324}},
  };
  for (const auto& c : cases) ExpectCountsAsDefined(c);
}

// A fixed generator, so that the tables are the same on every platform.
struct TLcg {
  std::uint32_t s;
  std::uint32_t Next() { return s = s * 1664525u + 1013904223u; }
};

TEST(TCurveFitPairCounts, RandomTablesWithTiesAndSpecialValues) {
  // Values drawn from small pools make ties of every kind; the pools hold NaN and infinities.
  const std::vector<std::vector<double>> pools{
      {1, 2, 3},           {0.5, -1, 2, 2.5, 7, 9, 11, -3},           {1, 2, kNaN},
      {-kInf, 0, kInf, 1}, {kNaN, kInf, -kInf, -0.0, 0.0, 1e-310, 5},
  };
  TLcg g{20261213u};
  for (std::size_t px = 0; px < pools.size(); ++px) {
    for (std::size_t py = 0; py < pools.size(); ++py) {
      for (std::size_t n : {3u, 17u, 64u, 257u}) {
        TCountCase c{"", {}, {}};
        for (std::size_t i = 0; i < n; ++i) {
          c.x.push_back(pools[px][(g.Next() >> 8) % pools[px].size()]);
          c.y.push_back(pools[py][(g.Next() >> 8) % pools[py].size()]);
        }
        const std::string name =
            "pools " + std::to_string(px) + ", " + std::to_string(py) + ", n " + std::to_string(n);
        c.name = name.c_str();
        ExpectCountsAsDefined(c);
      }
    }
  }
  // Distinct values throughout, in a table large enough for many merge passes.
  TCountCase c{"distinct, n 3001", {}, {}};
  for (int i = 0; i < 3001; ++i) {
    c.x.push_back(static_cast<double>(g.Next()));
    c.y.push_back(static_cast<double>(g.Next()));
  }
  ExpectCountsAsDefined(c);
}

}  // namespace
}  // namespace nuv
