// Chebyshev designs in double: every accepted one settles through the zero-phase filter within
// 1e-6 of its gain, and the measured error, not a rounding bound, decides the borderline ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "nuv/analysis/NUV_math2.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

struct Design {
  Integer NPoles;
  bool HighPass;
  double CutOff, Ripple;
  bool Accept = true;
};

// -1 if the design is refused (with one of its two messages); else the largest deviation from
// the gain 1, for the input 1 (low pass) or ±1 (high pass), where both passes have settled: the
// loop's impulse response (in long double) has died to 1e-17 of its magnitude sum.
double SettledError(const Design& d) {
  double a0 = 0.0;
  TMatrix m(nullptr);
  try {
    CalcChebFilterCoeffs(d.NPoles, d.HighPass, d.CutOff, d.Ripple, a0, &m);
  } catch (const ENUVMath2Error& e) {
    const std::string msg = e.Message();
    EXPECT_TRUE(msg == "CalcChebFilterCoeffs: design is unstable in double precision" ||
                msg == "CalcChebFilterCoeffs: design amplifies rounding beyond 1e-6")
        << msg;
    return -1.0;
  }
  const Integer p = m.NrOfRows();
  std::vector<long double> h(static_cast<std::size_t>(p) + 1, 0.0L);
  const auto mag = [](long double v) { return std::fabs(v); };
  long double l1 = 0.0L;
  long settle = -1;
  for (long k = 0; settle < 0; ++k) {
    if (k == 1000000) return INFINITY;
    long double y = k == 0 ? 1.0L : 0.0L;
    for (Integer r = 1; r <= p; ++r) y += m.Elem(2, r) * h[static_cast<std::size_t>(r - 1)];
    std::rotate(h.rbegin(), h.rbegin() + 1, h.rend());
    h[0] = y;
    l1 += std::fabs(y);
    if (k > 10 && k % (p + 1) == 0 && mag(std::ranges::max(h, {}, mag)) < 1e-17L * l1) settle = k;
  }
  const auto n = static_cast<Integer>(2 * settle + 2001);
  TVector x(nullptr), y(nullptr);
  x.SetVecSize(n);
  y.SetVecSize(n);
  for (Integer i = 1; i <= n; ++i) x.SetVal(i, d.HighPass && i % 2 == 0 ? -1.0 : 1.0);
  ChebychevFilter(&x, 1, n, &y, a0, &m);
  double worst = 0.0;
  for (Integer i = static_cast<Integer>(settle) + 1; i <= n - settle; ++i)
    worst = std::max(worst, std::fabs(y.Elem(i) * x.Elem(i) - 1.0));
  return worst;
}

TEST(ChebRounding, AcceptedDesignsSettleWithinOneMillionth) {
  int accepted = 0;
  for (Integer np = 4; np <= 20; np += 4) {
    for (const double fc : {0.01, 0.05, 0.1, 0.2, 0.3, 0.45}) {
      for (const double ripple : {0.5, 20.0}) {
        for (const bool hp : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << np << (hp ? " high " : " low ") << fc << " " << ripple);
          const double err = SettledError({np, hp, fc, ripple});
          accepted += err >= 0.0;
          EXPECT_LT(err, 1e-6);  // a refusal gives -1
        }
      }
    }
  }
  EXPECT_GT(accepted, 40);
}

// Accepted: double runs within 4e-8 to 2e-7 of the gain (against long double), which a bound
// summing every coefficient P + 1 times refused. Refused: designs a little over 1e-6.
TEST(ChebRounding, BorderlineDesignsAreJudgedByTheirRealError) {
  const Design cases[] = {{20, false, 0.2, 0.5},        {18, false, 0.1, 0.0},
                          {12, false, 0.45, 0.0},       {16, true, 0.35, 20.0},
                          {8, true, 0.02, 0.0},         {4, false, 0.002, 0.5},
                          {20, false, 0.2, 5.0},        {14, false, 0.1, 5.0, false},
                          {18, true, 0.35, 5.0, false}, {10, false, 0.05, 20.0, false}};
  for (const Design& d : cases) {
    SCOPED_TRACE(&d - cases);
    const double err = SettledError(d);
    EXPECT_EQ(err >= 0.0, d.Accept);
    EXPECT_LT(err, 4e-7);
  }
}

}  // namespace
}  // namespace nuv
