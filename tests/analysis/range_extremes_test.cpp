// Ends of the double range: lines and polygons, random borders whose width overflows, Student's t
// at very many degrees of freedom (tests/reference/range_extremes_reference.py, mpmath).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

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
  const std::pair<double, double> borders[] = {
      {-1.7e308, 1.7e308}, {1e308, 1.7e308}, {-1.7e308, -1e308}, {1e15, 1e15 + 1}, {0.0, 1.0}};
  for (const auto& [low, high] : borders) {
    SCOPED_TRACE(testing::Message() << low << " " << high);
    TRandGen g(nullptr);
    g.SetLowBorder(low);
    g.SetHighBorder(high);
    const Integer n = g.Resolution();
    const long double w = (static_cast<long double>(high) - low) / n;
    const double scale = std::fmax(std::fabs(low), std::fabs(high));
    for (Integer i = 1; i <= n; ++i) {
      const auto edge = static_cast<double>(low + (i - 1) * w);
      ASSERT_LE(std::fabs(g.GetLambda(i) - edge), 4e-16 * scale) << i;
      // A middle that rounds onto another bin (bins finer than the doubles there) is skipped.
      const auto mid = static_cast<double>(low + (i - 0.5L) * w);
      ASSERT_EQ(mid > low + (i - 1) * w && mid < low + i * w ? g.IndexOfLambda(mid) : i, i);
    }
    const double top = std::nextafter(high, low);
    EXPECT_EQ(g.IndexOfLambda(top),
              static_cast<Integer>(std::floor((static_cast<long double>(top) - low) / w)) + 1);
    EXPECT_EQ(g.IndexOfLambda(high), n + 1);
    const test::HookGuard guard;
    SetRandSeed(20261213);
    int outside = 0, lowerHalf = 0;
    for (int k = 0; k < 20000; ++k) {
      const double x = g.GetRandNum();
      outside += x < low || x >= high;
      lowerHalf += x < 0.5 * low + 0.5 * high;
    }
    EXPECT_EQ(outside, 0);
    // Half the draws in each half where the doubles are dense (at 1e15 they lie 1/8 apart).
    EXPECT_NEAR(w * n > 1e-9L * scale ? lowerHalf : 10000, 10000, 500);
  }
}

TEST(RangeExtremes, StudentTAtVeryManyDegreesOfFreedom) {
  const Integer dfs[] = {1000000000, 2147483647, 5000};
  const double ts[] = {-8.0, -5.0, -2.0, 0.5, 2.0}, ps[] = {0.975, 0.6, 1e-6};
  const double cdf[3][5] = {
      // P(T <= ts[j]) at dfs[i]
      {6.2209671422273817033e-16, 2.8665162019758142154e-7, 0.022750132083156623547,
       0.69146246121900289634, 0.97724986791684337645},
      {6.2209636327136506115e-16, 2.8665159437919563425e-7, 0.022750132011032964667,
       0.69146246124839697968, 0.97724986798896703533},
      {7.6699359434577272998e-16, 2.9644737295606598796e-7, 0.022777129994146986172,
       0.69145145957298311074, 0.97722287000585301383}};
  const double quantile[2][3] = {
      // t with P(T <= t) = ps[j] at dfs[i]
      {1.9599639869123250887, 0.25334710320320177253, -4.7534243368622114384},
      {1.9599639856447287317, 0.25334710316718625796, -4.7534243218797212726}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 5; ++j) {
      SCOPED_TRACE(std::to_string(dfs[i]) + " " + std::to_string(ts[j]) + " " + std::to_string(j));
      EXPECT_TRUE(RelNear(tDistriIntegral(ts[j], dfs[i]), cdf[i][j], kDistriTol));
      if (i < 2 && j < 3) {
        EXPECT_TRUE(RelNear(tDistriQuantile(ps[j], dfs[i]), quantile[i][j], kDistriTol));
      }
    }
  }
}

TEST(RangeExtremes, NormalQuantileNearTheMiddleKeepsItsSign) {
  const std::pair<double, double> cases[] = {{0.5 - 1e-9, -2.5066283428845326712e-9},
                                             {0.5 + 1e-12, 2.5065728237018604669e-12},
                                             {0.3, -0.52440051270804081597},
                                             {0.7, 0.52440051270804065631}};
  for (const auto& [p, z] : cases) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(RelNear(nDistriQuantile(p), z, 1e-14));
  }
}

}  // namespace
}  // namespace nuv
