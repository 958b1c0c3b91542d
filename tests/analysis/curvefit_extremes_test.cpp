// TCurveFit at the ends of the double range: means whose running sums overflow, polynomial and
// circle fits whose results must not depend on the data's unit.
#include <cmath>
#include <string>
#include <vector>

#include "nuv/analysis/TCurveFit.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

TEST(TCurveFitExtremes, MeansNeverOverflow) {
  struct TCase {
    std::vector<double> Values;
    double Mean;  // exact, or the nearest double to the exact mean
  };
  for (const TCase& c :
       {TCase{{1.7e308, 1.6e308}, 1.65e308}, TCase{{1e308, 1e308, 1e308}, 1e308},
        TCase{{-1.7e308, -1.7e308, 1.7e308}, -1.7e308 / 3},
        TCase{{1.7976931348623157e308, 1.7976931348623157e308}, 1.7976931348623157e308}}) {
    SCOPED_TRACE(c.Values.front());
    TCurveFit cf(nullptr);
    for (double v : c.Values) cf.EnterStatValue(v, -v);
    EXPECT_TRUE(test::UlpNear(cf.MeanX(), c.Mean, 1));
    EXPECT_TRUE(test::UlpNear(cf.MeanY(), -c.Mean, 1));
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

// want·unit (in long double, whose range holds every product here) where that is a normal
// double; no check where the scaled value is not representable.
void ExpectScaled(double got, double want, long double unit) {
  const auto w = static_cast<double>(static_cast<long double>(want) * unit);
  if (std::isfinite(w) && std::fabs(w) > 1e-300) {
    EXPECT_TRUE(test::RelNear(got, w, test::kScaleTol));
  }
}

TEST(TCurveFitExtremes, PolynomialFitsInAnyUnit) {
  // Significance levels go through the t distribution, accurate to about 1e-12 absolute.
  constexpr double kAlphaTol = 1e-9;
  // The shared factors and those that failed before; x and y scaled apart.
  std::vector<double> factors = test::ScaleFactors();
  for (double e : {6e171, 1e-210, 1e300, 1e-300, 0x1p1000, 0x1p-1000}) factors.push_back(e);
  // A parabola's 21 points with a wobble, so that the fit is not exact.
  auto fit = [](double fx, double fy, TDoubleArray& k, TDoubleArray& a, double& q, TDoubleArray& c,
                double& shift, double& cq) {
    TCurveFit cf(nullptr);
    for (int i = 0; i < 21; ++i) {
      cf.EnterStatValue(i * fx, (2.0 + 0.5 * i - 0.3 * i * i + ((i * 7) % 5 - 2) * 0.25) * fy);
    }
    bool near = true;
    ASSERT_TRUE(cf.CalcPolyFit(2, k, a, q, near));
    EXPECT_FALSE(near);
    near = true;
    ASSERT_TRUE(cf.CalcCenteredPolyFit(2, c, shift, cq, near));
    EXPECT_FALSE(near);
  };
  TDoubleArray k1, c1, a1;
  double q1 = 0.0, cq1 = 0.0, shift1 = 0.0;
  fit(1.0, 1.0, k1, a1, q1, c1, shift1, cq1);
  for (double fx : factors) {
    for (double fy : factors) {
      SCOPED_TRACE(std::to_string(fx) + " " + std::to_string(fy));
      TDoubleArray k, c, a;
      double q = 0.0, cq = 0.0, shift = 0.0;
      fit(fx, fy, k, a, q, c, shift, cq);
      if (HasFatalFailure()) return;
      EXPECT_TRUE(test::RelNear(q, q1, test::kScaleTol));
      EXPECT_TRUE(test::RelNear(cq, cq1, test::kScaleTol));
      ExpectScaled(shift, shift1, fx);
      for (std::size_t j = 0; j <= 2; ++j) {
        EXPECT_NEAR(a[j], a1[j], kAlphaTol);  // ratios: the same in any unit
        // k_j multiplies x^j: it scales as fy/fx^j.
        const long double unit = fy / std::pow(static_cast<long double>(fx), static_cast<int>(j));
        ExpectScaled(k[j], k1[j], unit);
        ExpectScaled(c[j], c1[j], unit);
      }
    }
  }
}

TEST(TCurveFitExtremes, CircleOfANearlyStraightArc) {
  // 21 points of the circle of radius R about (R, 0) with y in [-0.95, 0.95], x = R - sqrt(R² -
  // y²) free of cancellation; swapped, the same arc about (0, R). Rounding x moves R a few ulps.
  constexpr double kArcTol = 1e-9;
  struct TArc {
    double R;
    bool Swapped;
  };
  for (const TArc arc : {TArc{4.456e160, false}, TArc{2.25e159, true}, TArc{1e300, false},
                         TArc{1e6, true}, TArc{3.0, false}}) {
    SCOPED_TRACE(std::to_string(arc.R) + (arc.Swapped ? " swapped" : ""));
    TCurveFit cf(nullptr);
    for (int i = -10; i <= 10; ++i) {
      const double y = 0.095 * i, t = y / arc.R;
      const double xs = y * y / (arc.R * (1.0 + std::sqrt(1.0 - t * t)));
      cf.EnterStatValue(arc.Swapped ? y : xs, arc.Swapped ? xs : y);
    }
    double r = 0, dx = 0, dy = 0;
    cf.CalcCircleFit(r, dx, dy);
    EXPECT_TRUE(test::RelNear(r, arc.R, kArcTol));
    EXPECT_TRUE(test::RelNear(arc.Swapped ? dy : dx, arc.R, kArcTol));
    EXPECT_LE(std::fabs(arc.Swapped ? dx : dy), kArcTol * arc.R);
  }
}

}  // namespace
}  // namespace nuv
