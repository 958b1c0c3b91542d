// Interpolation over abscissa widths that overflow; complex quotients of Baudin and Smith's hard
// cases (tests/reference/range_extremes_reference.py, mpmath at 50 digits).
#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "nuv/scalar/NUV_complex.hpp"
#include "nuv/scalar/NUV_math1.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

using test::RelNear;

// A few roundings of the interpolation formula.
constexpr double kFewRoundings = 1e-15;

TEST(RangeExtremes, InterpolationWhereTheAbscissaWidthOverflows) {
  const double table[] = {0.0, 1.0};
  const TDouble2DArray xy{{-1e308, 1e308}, {0.0, 1.0}};
  // Inside, and extended past either end along the end segment.
  for (const auto& [x, y] :
       {std::pair{0.0, 0.5}, {5e307, 0.75}, {1.7e308, 1.35}, {-1.7e308, -0.35}}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(
        RelNear(InterpolTable(x, -1e308, 1e308, std::span<const double>(table)), y, kFewRoundings));
    EXPECT_TRUE(RelNear(InterpolXYTable(x, xy), y, kFewRoundings));
  }
}

TEST(RangeExtremes, ComplexQuotientsOfBaudinAndSmith) {
  struct Case {
    int Ar, Ai, Br, Bi;  // powers of two of the parts
    double Re, Im;
  };
  for (const Case& c :
       {Case{1023, -1023, 677, -677, 1.4334366349937946948e+104, -3.6455610097781987461e-304},
        Case{0, 0, 0, 1023, 1.1125369292536006915e-308, -1.1125369292536006915e-308},
        Case{-71, 1021, 1001, -323, 1.9762625833649861767e-323, 1048576.0},
        Case{-347, -54, -1037, -1058, 3.898125604559113301e+289, 8.1749619078523535774e+295},
        Case{-622, -1071, -343, -798, 1.0295115178936057836e-84, 6.9714598751507623169e-220}}) {
    SCOPED_TRACE(c.Ar);  // unique in the table
    const TComplex q = CpxDiv(Cpx(std::ldexp(1.0, c.Ar), std::ldexp(1.0, c.Ai)),
                              Cpx(std::ldexp(1.0, c.Br), std::ldexp(1.0, c.Bi)));
    EXPECT_TRUE(test::UlpNear(static_cast<double>(q.re), c.Re, 2));
    EXPECT_TRUE(test::UlpNear(static_cast<double>(q.im), c.Im, 2));
  }
}

}  // namespace
}  // namespace nuv
