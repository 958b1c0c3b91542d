// Results at the ends of the double range: lines and polygons of any size, random borders whose
// width overflows, and Student's t at very many degrees of freedom. Reference values from
// tests/reference/range_extremes_reference.py (mpmath, 50 digits).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nuv/analysis/NUV_math2.hpp"
#include "nuv/analysis/NUV_sline.hpp"
#include "nuv/analysis/NUV_statis.hpp"
#include "nuv/platform/random.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

using test::RelNear;

// A few roundings of a plain formula.
constexpr double kFewRoundings = 1e-15;
// Distribution values: the quadrature and its prefactor keep about 13 digits.
constexpr double kDistriTol = 1e-12;

TEST(RangeExtremes, LineDistanceAndPolygonInsideAtAnySize) {
  for (const double s : {1e300, 0x1p1000, 1e-300, 0x1p-1000, 1e-160, 1.0, 1.7e308 / 4}) {
    SCOPED_TRACE(s);
    TSLine line(nullptr);
    ASSERT_TRUE(line.LineFrom2Points(0.0, 0.0, s, s));
    EXPECT_TRUE(RelNear(line.Distance(s, 0.0), -s / std::sqrt(2.0), kFewRoundings));
    EXPECT_TRUE(RelNear(line.Distance(0.0, s), s / std::sqrt(2.0), kFewRoundings));
    const TPDblArray square{{0, 0}, {4 * s, 0}, {4 * s, 4 * s}, {0, 4 * s}};
    EXPECT_TRUE(PointIsInsidePolygon(2 * s, 2 * s, square));
    EXPECT_FALSE(PointIsInsidePolygon(-s, 2 * s, square));
    EXPECT_FALSE(PointIsInsidePolygon(2 * s, 4 * s + 4 * s * 0x1p-40, square));
  }
}

// Bin edges against Low + i·(High - Low)/n in long double, whose range holds the width; every
// bin's middle falls in that bin, and draws stay in [Low, High).
TEST(RangeExtremes, RandomBordersWhoseWidthOverflows) {
  struct Case {
    double Low, High;
  };
  for (const Case c : {Case{-1.7e308, 1.7e308}, Case{1e308, 1.7e308}, Case{-1.7e308, -1e308},
                       Case{1e15, 1e15 + 1}, Case{0.0, 1.0}}) {
    SCOPED_TRACE(std::to_string(c.Low) + " " + std::to_string(c.High));
    TRandGen g(nullptr);
    g.SetLowBorder(c.Low);
    g.SetHighBorder(c.High);
    const Integer n = g.Resolution();
    const long double w = (static_cast<long double>(c.High) - c.Low) / n;
    const double scale = std::fmax(std::fabs(c.Low), std::fabs(c.High));
    for (Integer i = 1; i <= n; ++i) {
      const double edge = static_cast<double>(c.Low + (i - 1) * w);
      ASSERT_LE(std::fabs(g.GetLambda(i) - edge), 4e-16 * scale) << i;
      // A middle that rounds onto another bin (bins finer than the doubles there) is skipped.
      const auto mid = static_cast<double>(c.Low + (i - 0.5L) * w);
      if (mid > c.Low + (i - 1) * w && mid < c.Low + i * w) {
        ASSERT_EQ(g.IndexOfLambda(mid), i);
      }
    }
    const double top = std::nextafter(c.High, c.Low);
    EXPECT_EQ(g.IndexOfLambda(top),
              static_cast<Integer>(std::floor((static_cast<long double>(top) - c.Low) / w)) + 1);
    EXPECT_EQ(g.IndexOfLambda(c.High), n + 1);
    const test::HookGuard guard;
    SetRandSeed(20261213);
    int below = 0, above = 0, lowerHalf = 0;
    for (int k = 0; k < 20000; ++k) {
      const double x = g.GetRandNum();
      below += x < c.Low;
      above += x >= c.High;
      lowerHalf += x < 0.5 * c.Low + 0.5 * c.High;
    }
    EXPECT_EQ(below, 0);
    EXPECT_EQ(above, 0);
    // Uniform: half the draws in each half, where the doubles between the borders are dense (at
    // 1e15 they lie 1/8 apart and rounding moves the halves).
    if (w * n > 1e-9L * scale) {
      EXPECT_NEAR(lowerHalf, 10000, 500);
    }
  }
}

TEST(RangeExtremes, StudentTAtVeryManyDegreesOfFreedom) {
  struct Case {
    Integer Df;
    double T, P;
  };
  const Case cases[] = {{1000000000, -8.0, 6.2209671422273817033e-16},
                        {1000000000, -5.0, 2.8665162019758142154e-7},
                        {1000000000, -2.0, 0.022750132083156623547},
                        {1000000000, 0.5, 0.69146246121900289634},
                        {1000000000, 2.0, 0.97724986791684337645},
                        {2147483647, -8.0, 6.2209636327136506115e-16},
                        {2147483647, -5.0, 2.8665159437919563425e-7},
                        {2147483647, -2.0, 0.022750132011032964667},
                        {2147483647, 0.5, 0.69146246124839697968},
                        {2147483647, 2.0, 0.97724986798896703533},
                        {5000, -8.0, 7.6699359434577272998e-16},
                        {5000, -5.0, 2.9644737295606598796e-7},
                        {5000, -2.0, 0.022777129994146986172},
                        {5000, 0.5, 0.69145145957298311074},
                        {5000, 2.0, 0.97722287000585301383}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Df) + " " + std::to_string(c.T));
    EXPECT_TRUE(RelNear(tDistriIntegral(c.T, c.Df), c.P, kDistriTol));
  }
  const Case quantiles[] = {
      {1000000000, 1.9599639869123250887, 0.975}, {1000000000, 0.25334710320320177253, 0.6},
      {1000000000, -4.7534243368622114384, 1e-6}, {2147483647, 1.9599639856447287317, 0.975},
      {2147483647, 0.25334710316718625796, 0.6},  {2147483647, -4.7534243218797212726, 1e-6}};
  for (const Case& c : quantiles) {
    SCOPED_TRACE(std::to_string(c.Df) + " " + std::to_string(c.P));
    EXPECT_TRUE(RelNear(tDistriQuantile(c.P, c.Df), c.T, kDistriTol));
  }
}

TEST(RangeExtremes, NormalQuantileNearTheMiddleKeepsItsSign) {
  struct Case {
    double P, Z;
  };
  for (const Case c :
       {Case{0.5 - 1e-9, -2.5066283428845326712e-9}, Case{0.5 + 1e-12, 2.5065728237018604669e-12},
        Case{0.3, -0.52440051270804081597}, Case{0.7, 0.52440051270804065631}}) {
    SCOPED_TRACE(c.P);
    EXPECT_TRUE(RelNear(nDistriQuantile(c.P), c.Z, 1e-14));
  }
}

}  // namespace
}  // namespace nuv
