// TCurveFit at the ends of the double range: means whose running sums overflow.
#include <cmath>
#include <string>
#include <vector>

#include "nuv/analysis/TCurveFit.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

struct TMeanCase {
  std::vector<double> values;
  double mean;  // exact, or the nearest double to the exact mean
};

TEST(TCurveFitExtremes, MeansNeverOverflow) {
  const std::vector<TMeanCase> cases{
      {{1.7e308, 1.6e308}, 1.65e308},
      {{1e308, 1e308, 1e308}, 1e308},
      {{-1.7e308, -1.7e308, 1.7e308}, -1.7e308 / 3},
      {{1.7976931348623157e308, 1.7976931348623157e308}, 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.front());
    TCurveFit cf(nullptr);
    for (double v : c.values) cf.EnterStatValue(v, -v);
    EXPECT_TRUE(test::UlpNear(cf.MeanX(), c.mean, 1));
    EXPECT_TRUE(test::UlpNear(cf.MeanY(), -c.mean, 1));
    Integer n = 0;
    double mx = 0, my = 0, sx = 0, sy = 0, md = 0, sd = 0, r = 0;
    cf.CalcStatistics(n, mx, my, sx, sy, md, sd, r);
    EXPECT_EQ(mx, cf.MeanX());
    EXPECT_EQ(my, cf.MeanY());
  }
  // A sum that overflowed stays infinite after a removal; the mean comes from the pairs left.
  TCurveFit cf(nullptr);
  for (double v : {1.5e308, 1.5e308, 3.0}) cf.EnterStatValue(v, 1.0);
  cf.RemoveStatValue(1);
  EXPECT_TRUE(test::UlpNear(cf.MeanX(), (1.5e308 + 3.0) / 2, 1));
  EXPECT_EQ(cf.MeanY(), 1.0);
}

}  // namespace
}  // namespace nuv
