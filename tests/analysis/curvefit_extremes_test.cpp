// TCurveFit at the ends of the double range: means whose running sums overflow, polynomial and
// circle fits whose results must not depend on the data's unit.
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

// Scale factors of the shared table and those that failed before, x and y scaled apart.
std::vector<double> Factors() {
  std::vector<double> f = test::ScaleFactors();
  for (double e : {6e171, 1e-210, 1e300, 1e-300, 0x1p1000, 0x1p-1000}) f.push_back(e);
  return f;
}

// want·unit (formed in long double, whose range holds every product here) where that is a
// normal double; no check where the scaled value is not representable.
void ExpectScaled(double got, double want, long double unit) {
  const auto w = static_cast<double>(static_cast<long double>(want) * unit);
  if (std::isfinite(w) && std::fabs(w) > 1e-300) {
    EXPECT_TRUE(test::RelNear(got, w, test::kScaleTol));
  }
}

TEST(TCurveFitExtremes, PolynomialFitsInAnyUnit) {
  // Significance levels go through the t distribution, accurate to about 1e-12 absolute.
  constexpr double kAlphaTol = 1e-9;
  // A parabola's 21 points with a wobble, so that the fit is not exact.
  std::vector<double> x, y;
  for (int i = 0; i < 21; ++i) {
    x.push_back(i);
    y.push_back(2.0 + 0.5 * i - 0.3 * i * i + ((i * 7) % 5 - 2) * 0.25);
  }
  auto fill = [&](TCurveFit& cf, double fx, double fy) {
    for (std::size_t i = 0; i < x.size(); ++i) cf.EnterStatValue(x[i] * fx, y[i] * fy);
  };
  TCurveFit one(nullptr);
  fill(one, 1.0, 1.0);
  TDoubleArray k1, c1, a1;
  double q1 = 0.0, cq1 = 0.0, shift1 = 0.0;
  bool near = true;
  ASSERT_TRUE(one.CalcPolyFit(2, k1, a1, q1, near));
  ASSERT_TRUE(one.CalcCenteredPolyFit(2, c1, shift1, cq1, near));
  for (double fx : Factors()) {
    for (double fy : Factors()) {
      SCOPED_TRACE(std::to_string(fx) + " " + std::to_string(fy));
      TCurveFit cf(nullptr);
      fill(cf, fx, fy);
      TDoubleArray k, c, a;
      double q = 0.0, cq = 0.0, shift = 0.0;
      near = true;
      ASSERT_TRUE(cf.CalcPolyFit(2, k, a, q, near));
      EXPECT_FALSE(near);
      EXPECT_TRUE(test::RelNear(q, q1, test::kScaleTol));
      near = true;
      ASSERT_TRUE(cf.CalcCenteredPolyFit(2, c, shift, cq, near));
      EXPECT_FALSE(near);
      EXPECT_TRUE(test::RelNear(cq, cq1, test::kScaleTol));
      ExpectScaled(shift, shift1, fx);
      for (int j = 0; j <= 2; ++j) {
        // Significance levels are ratios: the same in any unit.
        EXPECT_NEAR(a[static_cast<std::size_t>(j)], a1[static_cast<std::size_t>(j)], kAlphaTol);
        // k_j multiplies x^j: it scales as fy/fx^j.
        const long double unit = fy / std::pow(static_cast<long double>(fx), j);
        ExpectScaled(k[static_cast<std::size_t>(j)], k1[static_cast<std::size_t>(j)], unit);
        ExpectScaled(c[static_cast<std::size_t>(j)], c1[static_cast<std::size_t>(j)], unit);
      }
    }
  }
}

TEST(TCurveFitExtremes, CircleOfANearlyStraightArc) {
  // 21 points of the circle of radius R about (R, 0) with y in [-0.95, 0.95]: x = R - sqrt(R² -
  // y²) in a form free of cancellation and overflow, an x-spread of about 0.45/R. Swapped, the same
  // arc about (0, R). The rounding of x moves the exact fit by a few ulps of R.
  constexpr double kArcTol = 1e-9;
  struct TArc {
    double R;
    bool swapped;
  };
  for (const TArc arc : {TArc{4.456e160, false}, TArc{2.25e159, true}, TArc{1e300, false},
                         TArc{1e6, true}, TArc{3.0, false}}) {
    SCOPED_TRACE(std::to_string(arc.R) + (arc.swapped ? " swapped" : ""));
    TCurveFit cf(nullptr);
    for (int i = -10; i <= 10; ++i) {
      const double y = 0.095 * i;
      const double t = y / arc.R;
      const double xs = y * y / (arc.R * (1.0 + std::sqrt(1.0 - t * t)));
      if (arc.swapped) {
        cf.EnterStatValue(y, xs);
      } else {
        cf.EnterStatValue(xs, y);
      }
    }
    double r = 0, dx = 0, dy = 0;
    cf.CalcCircleFit(r, dx, dy);
    EXPECT_TRUE(test::RelNear(r, arc.R, kArcTol));
    EXPECT_TRUE(test::RelNear(arc.swapped ? dy : dx, arc.R, kArcTol));
    EXPECT_LE(std::fabs(arc.swapped ? dx : dy), kArcTol * arc.R);
  }
}

}  // namespace
}  // namespace nuv
