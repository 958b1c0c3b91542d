// Which Chebyshev designs double precision holds: every accepted design, run through the
// zero-phase filter, settles within 1e-6 of its pass-band gain over a whole settled stretch, and
// designs that settle well within it are not refused. The measured error of the double run is
// the judge; the refusal rests on a rounding bound.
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
};

std::string Name(const Design& d) {
  return std::to_string(d.NPoles) + (d.HighPass ? " high " : " low ") + std::to_string(d.CutOff) +
         " " + std::to_string(d.Ripple);
}

// Steps after which the loop's impulse response has died to 1e-17 of its magnitude sum (no
// rounding of the settled run is then left from the start), or -1 beyond 10^6.
long SettleSteps(const TMatrix& m) {
  const Integer p = m.NrOfRows();
  std::vector<long double> h(static_cast<std::size_t>(p) + 1, 0.0L);
  long double l1 = 0.0L;
  for (long k = 0; k < 1000000; ++k) {
    long double y = k == 0 ? 1.0L : 0.0L;
    for (Integer r = 1; r <= p; ++r) y += m.Elem(2, r) * h[static_cast<std::size_t>(r - 1)];
    std::rotate(h.rbegin(), h.rbegin() + 1, h.rend());
    h[0] = y;
    l1 += std::fabs(y);
    if (k > 10 && k % (p + 1) == 0) {
      long double big = 0.0L;
      for (long double v : h) big = std::max(big, std::fabs(v));
      if (big < 1e-17L * l1) return k;
    }
  }
  return -1;
}

// Largest deviation from the gain over the stretch where both passes have settled: the input is
// 1 (low pass) or alternating ±1 (high pass), the gain there 1.
double SettledError(const Design& d, double a0, TMatrix& m) {
  const long settle = SettleSteps(m);
  if (settle < 0) return INFINITY;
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

bool Accepted(const Design& d, double& a0, TMatrix& m) {
  try {
    CalcChebFilterCoeffs(d.NPoles, d.HighPass, d.CutOff, d.Ripple, a0, &m);
    return true;
  } catch (const ENUVMath2Error& e) {
    const std::string msg = e.Message();
    EXPECT_TRUE(msg == "CalcChebFilterCoeffs: design is unstable in double precision" ||
                msg == "CalcChebFilterCoeffs: design amplifies rounding beyond 1e-6")
        << msg;
    return false;
  }
}

TEST(ChebRounding, AcceptedDesignsSettleWithinOneMillionth) {
  int accepted = 0;
  for (Integer np = 4; np <= 20; np += 4) {
    for (const double fc : {0.01, 0.05, 0.1, 0.2, 0.3, 0.45}) {
      for (const double ripple : {0.5, 20.0}) {
        for (const bool hp : {false, true}) {
          const Design d{np, hp, fc, ripple};
          SCOPED_TRACE(Name(d));
          double a0 = 0.0;
          TMatrix m(nullptr);
          if (!Accepted(d, a0, m)) continue;
          ++accepted;
          EXPECT_LT(SettledError(d, a0, m), 1e-6);
        }
      }
    }
  }
  EXPECT_GT(accepted, 40);
}

// Designs whose double run settles within 4e-8 to 2e-7 of the gain (measured against the same
// passes in long double), which a bound summing every coefficient P + 1 times refused; and
// designs that exceed 1e-6 by a little, which stay refused.
TEST(ChebRounding, BorderlineDesignsAreJudgedByTheirRealError) {
  for (const Design& d :
       {Design{20, false, 0.2, 0.5}, Design{18, false, 0.1, 0.0}, Design{12, false, 0.45, 0.0},
        Design{16, true, 0.35, 20.0}, Design{8, true, 0.02, 0.0}, Design{4, false, 0.002, 0.5},
        Design{20, false, 0.2, 5.0}}) {
    SCOPED_TRACE(Name(d));
    double a0 = 0.0;
    TMatrix m(nullptr);
    ASSERT_TRUE(Accepted(d, a0, m));
    EXPECT_LT(SettledError(d, a0, m), 4e-7);
  }
  for (const Design& d :
       {Design{14, false, 0.1, 5.0}, Design{18, true, 0.35, 5.0}, Design{10, false, 0.05, 20.0}}) {
    SCOPED_TRACE(Name(d));
    double a0 = 0.0;
    TMatrix m(nullptr);
    EXPECT_FALSE(Accepted(d, a0, m));
  }
}

}  // namespace
}  // namespace nuv
