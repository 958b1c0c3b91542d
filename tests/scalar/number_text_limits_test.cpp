// Number texts at the limits of their arguments (no std:: exception, decimals held to what a
// double can need) and angle texts whose rounding carries into the next field.
#include <cmath>
#include <limits>
#include <string>

#include "nuv/base/strings.hpp"
#include "nuv/platform/format.hpp"
#include "nuv/scalar/NUV_math1.hpp"
#include "tests/support/support.hpp"

namespace nuv::test {
namespace {

constexpr Integer kMaxInt = std::numeric_limits<Integer>::max();
constexpr Integer kMinInt = std::numeric_limits<Integer>::min();
const std::string kDeg = "\xC2\xB0";

TEST(NumberTextLimits, HugeDecimalsAreHeldToTheExactExpansion) {
  // 2^-1074 written out has exactly 1074 decimals: 323 zeros, then 4940656458412465441765...
  // ending in ...447265625 (from exact decimal arithmetic).
  const double tiny = std::ldexp(1.0, -1074);
  for (const int decimals : {1074, 1075, kMaxInt}) {
    SCOPED_TRACE(decimals);
    const std::string s = strff(tiny, 1, decimals);
    ASSERT_EQ(s.size(), 1076u);
    EXPECT_EQ(s.substr(0, 325), "0." + std::string(323, '0'));
    EXPECT_EQ(s.substr(325, 22), "4940656458412465441765");
    EXPECT_EQ(s.substr(1076 - 9), "447265625");
  }
  EXPECT_EQ(strff(0.5, 1, kMaxInt), "0.5" + std::string(1073, '0'));
  EXPECT_EQ(strf(-2.0, 0, kMaxInt), "-2." + std::string(1074, '0'));
  // The largest double: 309 integer digits, all 1074 decimals zero.
  EXPECT_EQ(FormatFloat(std::numeric_limits<double>::max(), 0, kMaxInt).size(), 1384u);
}

TEST(NumberTextLimits, ExtremeWidthsNeitherOverflowNorRaise) {
  // Widths are held to 0..2048: a negative one pads nothing, a huge one pads to 2048.
  EXPECT_EQ(FormatFloat(1.0, kMinInt, -1), " 1.0E+0000");
  EXPECT_EQ(FormatFloat(-3.0, kMinInt, 0), "-3");
  EXPECT_EQ(strff(1.0, kMaxInt, 2), std::string(2044, ' ') + "1.00");
  // Exponent form with the widest field: 2039 mantissa digits, all zero past the first.
  const std::string e = FormatFloat(1.0, kMaxInt, -1);
  EXPECT_EQ(e, " 1." + std::string(2039, '0') + "E+0000");
  const std::string f = strf(1.0, kMaxInt, -2);
  EXPECT_EQ(f, " 1." + std::string(2039, '0') + "E+00");
  EXPECT_EQ(strf(1.0, kMinInt, -2), " 1.0E+00");
}

TEST(ConvertDegrees, NaNMinutesOrSecondsAreOutOfRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    double Min, Sec;
    const char* Msg;
  } cases[] = {
      {nan, 0.0, "ConvertDegrees: invalid range of minutes"},
      {0.0, nan, "ConvertDegrees: invalid range of seconds"},
      {nan, nan, "ConvertDegrees: invalid range of minutes"},
      {-nan, 30.0, "ConvertDegrees: invalid range of minutes"},
  };
  for (const TCase& c : cases) {
    for (const TDegreeFormat in : {dfDecDeg, dfDegMin, dfDegMinSec}) {
      SCOPED_TRACE(std::string(c.Msg) + " in " + std::to_string(in));
      double deg = 12.0, min = c.Min, sec = c.Sec;
      NUV_EXPECT_THROW_MSG(ConvertDegrees(deg, min, sec, in, dfDecDeg), ENUVMath1Error, c.Msg);
      EXPECT_EQ(deg, 12.0);
    }
  }
}

TEST(DegreeToStr, RoundingCarriesIntoTheNextField) {
  // 0.0333333323 degrees are 119.9999963 seconds: 2 minutes 0 seconds at whole seconds.
  EXPECT_EQ(DegreeToStr(1000000.0333333323, dfDegMinSec, 0), "1000000" + kDeg + "  2'   0\"");
  EXPECT_EQ(DegreeToStr(-1000000.0333333323, dfDegMinSec, 0), "-1000000" + kDeg + "  2'   0\"");
  // 59' 59.99999 " rounds to a whole degree.
  EXPECT_EQ(DegreeToStr(1000000.0 + 3599.99999 / 3600.0, dfDegMinSec, 2),
            "1000001" + kDeg + "  0'  0.00\"");
  EXPECT_EQ(DegreeToStr(-(0.0 + 3599.9999 / 3600.0), dfDegMinSec, 1), "-1" + kDeg + "  0'  0.0\"");
}

// Degrees, minutes and seconds read back from a DegreeToStr text in degrees-minutes-seconds.
bool ParseDms(const std::string& s, double& Deg, double& Min, double& Sec) {
  const auto d = s.find(kDeg);
  const auto m = s.find('\'');
  const auto q = s.find('"');
  if (d == std::string::npos || m == std::string::npos || q == std::string::npos) return false;
  Deg = std::stod(s.substr(0, d));
  Min = std::stod(s.substr(d + kDeg.size(), m - d - kDeg.size()));
  Sec = std::stod(s.substr(m + 1, q - m - 1));
  return true;
}

TEST(DegreeToStr, FieldsStayBelowSixtyAndAddUpToTheAngle) {
  // Angles a hair below every whole second of a 100-second stretch, at several magnitudes:
  // the fields must stay below 60 and sum to the angle within half a unit of the last
  // place (plus the spacing of the doubles near 1e8 degrees, 5e-5 seconds).
  for (const double whole : {0.0, 7.0, 1000000.0, -1000000.0, 123456789.0}) {
    for (int dec = 0; dec <= 3; ++dec) {
      const double unit = std::pow(10.0, -dec);
      for (int k = 3500; k <= 3600; ++k) {
        const double secs = k - 0.3 * unit;
        const double x = whole < 0 ? whole - secs / 3600.0 : whole + secs / 3600.0;
        const std::string s = DegreeToStr(x, dfDegMinSec, dec);
        SCOPED_TRACE(s);
        double deg = 0, min = 0, sec = 0;
        ASSERT_TRUE(ParseDms(s, deg, min, sec));
        EXPECT_LT(min, 60.0);
        EXPECT_LT(sec, 60.0);
        const double back = (std::fabs(deg) - std::fabs(whole)) * 3600.0 + min * 60.0 + sec;
        EXPECT_NEAR(back, secs, 0.5 * unit + 1e-4);
      }
    }
  }
}

}  // namespace
}  // namespace nuv::test
