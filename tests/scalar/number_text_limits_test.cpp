// Number texts at the limits of their arguments, NaN angle parts, and angle texts whose
// rounding carries into the next field.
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

TEST(NumberTextLimits, DecimalsAndWidthsAreClamped) {
  // 2^-1074 written out has exactly 1074 decimals, ending in ...447265625 (exact arithmetic).
  const std::string tiny = strff(std::ldexp(1.0, -1074), 1, kMaxInt);
  ASSERT_EQ(tiny.size(), 1076u);
  EXPECT_EQ(tiny.substr(325, 16) + tiny.substr(1067), "4940656458412465447265625");
  EXPECT_EQ(strf(-0.5, 0, kMaxInt), "-0.5" + std::string(1073, '0'));
  // Widths are held to 0..2048: a negative one pads nothing, a huge one pads to 2048.
  EXPECT_EQ(FormatFloat(1.0, kMinInt, -1), " 1.0E+0000");
  EXPECT_EQ(strf(1.0, kMinInt, -2), " 1.0E+00");
  EXPECT_EQ(strff(1.0, kMaxInt, 2), std::string(2044, ' ') + "1.00");
  EXPECT_EQ(strf(1.0, kMaxInt, -2), " 1." + std::string(2039, '0') + "E+00");
}

TEST(ConvertDegrees, NaNMinutesOrSecondsAreOutOfRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string minutes = "ConvertDegrees: invalid range of minutes",
                    seconds = "ConvertDegrees: invalid range of seconds";
  const struct {
    double Min, Sec;
    const std::string& Msg;
  } cases[] = {{nan, 0, minutes}, {-nan, 30, minutes}, {nan, nan, minutes}, {0, nan, seconds}};
  for (const auto& c : cases) {
    for (const TDegreeFormat in : {dfDecDeg, dfDegMin, dfDegMinSec}) {
      SCOPED_TRACE(c.Msg + " from format " + std::to_string(in));
      double deg = 12.0, min = c.Min, sec = c.Sec;
      NUV_EXPECT_THROW_MSG(ConvertDegrees(deg, min, sec, in, dfDecDeg), ENUVMath1Error, c.Msg);
      EXPECT_EQ(deg, 12.0);
    }
  }
}

TEST(DegreeToStr, RoundingCarriesIntoTheNextField) {
  // 0.0333333323 degrees are 119.9999963 seconds: 2 minutes 0 seconds at whole seconds.
  EXPECT_EQ(DegreeToStr(-1000000.0333333323, dfDegMinSec, 0), "-1000000" + kDeg + "  2'   0\"");
  // A hair below each whole second up to a whole degree: fields below 60 that add up to the
  // angle within half a last-place unit (plus 5e-5 s, the spacing of doubles near 1e8 degrees).
  for (const double whole : {0.0, 1000000.0, -1000000.0, 123456789.0}) {
    for (int dec = 0; dec <= 3; ++dec) {
      const double unit = std::pow(10.0, -dec);
      for (int k = 3500; k <= 3600; ++k) {
        const double secs = k - 0.3 * unit;
        const std::string s =
            DegreeToStr(whole + std::copysign(secs / 3600.0, whole), dfDegMinSec, dec);
        SCOPED_TRACE(s);
        const auto d = s.find(kDeg), m = s.find('\''), q = s.find('"');
        ASSERT_TRUE(d != std::string::npos && m != std::string::npos && q != std::string::npos);
        const double min = std::stod(s.substr(d + kDeg.size(), m - d - kDeg.size()));
        const double sec = std::stod(s.substr(m + 1, q - m - 1));
        EXPECT_LT(min, 60.0);
        EXPECT_LT(sec, 60.0);
        const double deg = std::fabs(std::stod(s.substr(0, d))) - std::fabs(whole);
        EXPECT_NEAR(deg * 3600.0 + min * 60.0 + sec, secs, 0.5 * unit + 1e-4);
      }
    }
  }
}

}  // namespace
}  // namespace nuv::test
