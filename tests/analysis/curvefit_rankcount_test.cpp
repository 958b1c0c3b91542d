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

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The pairwise definition: every pair i < j by the signs of its differences (a NaN difference
// has sign 0 and is not 0); nothing is counted for fewer than 3 pairs.
std::array<Int64, 4> BruteCounts(const std::vector<double>& x, const std::vector<double>& y) {
  std::array<Int64, 4> k{0, 0, 0, 0};
  if (x.size() < 3) return k;
  auto sign = [](double d) { return (d > 0.0) - (d < 0.0); };
  for (std::size_t i = 0; i < x.size(); ++i) {
    for (std::size_t j = i + 1; j < x.size(); ++j) {
      const double dx = x[i] - x[j], dy = y[i] - y[j];
      const int f = sign(dx) * sign(dy);
      k[0] += f > 0;
      k[1] += f < 0;
      k[2] += f == 0 && dx != 0.0;
      k[3] += f == 0 && dy != 0.0;
    }
  }
  return k;
}

struct TCountCase {
  std::string Name;
  std::vector<double> X, Y;
};

TEST(TCurveFitPairCounts, MatchThePairwiseDefinition) {
  std::vector<TCountCase> cases{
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
  // Random tables from small pools (ties of every kind, NaN, infinities), then distinct values
  // in a table large enough for many merge passes and many growths of the store.
  const std::vector<std::vector<double>> pools{
      {1, 2, 3},           {0.5, -1, 2, 2.5, 7, 9, 11, -3},           {1, 2, kNaN},
      {-kInf, 0, kInf, 1}, {kNaN, kInf, -kInf, -0.0, 0.0, 1e-310, 5},
  };
  std::uint32_t g = 20261213u;
  auto next = [&g] { return g = g * 1664525u + 1013904223u; };
  for (std::size_t px = 0; px < pools.size(); ++px) {
    for (std::size_t py = 0; py < pools.size(); ++py) {
      for (std::size_t n : {3u, 17u, 64u, 257u}) {
        TCountCase& c = cases.emplace_back();
        c.Name =
            "pools " + std::to_string(px) + ", " + std::to_string(py) + ", n " + std::to_string(n);
        for (std::size_t i = 0; i < n; ++i) {
          c.X.push_back(pools[px][(next() >> 8) % pools[px].size()]);
          c.Y.push_back(pools[py][(next() >> 8) % pools[py].size()]);
        }
      }
    }
  }
  TCountCase& distinct = cases.emplace_back(TCountCase{"distinct, n 3001", {}, {}});
  for (int i = 0; i < 3001; ++i) {
    distinct.X.push_back(static_cast<double>(next()));
    distinct.Y.push_back(static_cast<double>(next()));
  }
  for (const TCountCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCurveFit cf(nullptr);
    for (std::size_t i = 0; i < c.X.size(); ++i) cf.EnterStatValue(c.X[i], c.Y[i]);
    const auto want = BruteCounts(c.X, c.Y);
    EXPECT_EQ(detail::TCurveFitAccess::PairCounts(cf), want);
    // tau and gamma from those counts, by the formulas they have always used.
    const double cc = static_cast<double>(want[0]), d = static_cast<double>(want[1]);
    const double r = std::sqrt((cc + d + static_cast<double>(want[2])) *
                               (cc + d + static_cast<double>(want[3])));
    double p = -1.0;
    const double tau = cf.KendallsTau(p);
    if (r == 0.0) {
      EXPECT_EQ(tau, 0.0);
      EXPECT_EQ(p, 0.0);
    } else {
      EXPECT_TRUE(test::UlpNear(tau, (cc - d) / r, 0));
      EXPECT_TRUE(p >= 0.0 && p <= 1.0);
    }
    EXPECT_EQ(cf.KruskalGamma(), cc + d == 0 ? 0.0 : (cc - d) / (cc + d));
  }
}

}  // namespace
}  // namespace nuv
