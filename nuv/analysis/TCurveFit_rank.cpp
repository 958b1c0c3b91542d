// TCurveFit: rank correlations, order statistics, circular means and the regression analysis of
// variance.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "nuv/analysis/NUV_statis.hpp"
#include "nuv/analysis/TCurveFit.hpp"
#include "nuv/base/constants.hpp"
#include "nuv/base/scaling.hpp"
#include "nuv/scalar/TKahanSum.hpp"

namespace nuv {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHugeF = 1e10;

// Replaces each run of equal keys (column KeyCol, rows sorted by it) in column RankCol by the
// mean of its ranks and returns the tie correction sum of t(t² - 1)/12 over the runs.
double AverageTiedRanks(TMatrix& M, Integer n, Integer KeyCol, Integer RankCol) {
  double corr = 0.0;
  Integer first = 1;
  while (first <= n) {
    Integer last = first;
    while (last < n && M.GetVal(KeyCol, last + 1) == M.GetVal(KeyCol, first)) ++last;
    if (last > first) {
      const double t = static_cast<double>(last - first + 1);
      const double mean = 0.5 * (static_cast<double>(first) + static_cast<double>(last));
      for (Integer i = first; i <= last; ++i) M.SetVal(RankCol, i, mean);
      corr += t * (t * t - 1.0) / 12.0;
    }
    first = last + 1;
  }
  return corr;
}

// Pairs i < j counted by the signs of their differences dx = xi - xj, dy = yi - yj, where a NaN
// difference (a NaN member, or equal infinities) has sign 0 but is not 0: concordant (signs
// alike and not 0), discordant (opposite), Ties1 (no sign product, dx != 0), Ties2 (the same,
// dy != 0). Knight's count in O(n log n) gives the numbers of the pairwise definition exactly:
// with N pairs and Zx pairs of dx == 0 (equal finite x), Ties1 = N - Zx - (C + D), and C + D,
// the pairs ordered in both members, follows from the ties among the rows without NaN.
struct TPairCounts {
  Int64 Concord = 0, Discord = 0, Ties1 = 0, Ties2 = 0;
};

Int64 PairsOf(Int64 t) noexcept {
  return t * (t - 1) / 2;
}

// Pairs of equal values in v, sorted: the sum of t(t - 1)/2 over its runs of equal values.
Int64 TiedPairsSorted(const std::vector<double>& v) noexcept {
  Int64 pairs = 0;
  std::size_t first = 0;
  for (std::size_t i = 1; i <= v.size(); ++i) {
    if (i == v.size() || v[i] != v[first]) {
      pairs += PairsOf(static_cast<Int64>(i - first));
      first = i;
    }
  }
  return pairs;
}

// Pairs with equal finite values in v (a difference of exactly 0).
Int64 FiniteTiedPairs(const std::vector<double>& v) {
  std::vector<double> f;
  f.reserve(v.size());
  for (const double e : v) {
    if (std::isfinite(e)) f.push_back(e);
  }
  std::sort(f.begin(), f.end());
  return TiedPairsSorted(f);
}

// Sorts v ascending by a stable bottom-up merge and returns the number of pairs i < j with
// v[i] > v[j] (equal values are not counted).
Int64 SortCountingInversions(std::vector<double>& v) {
  const std::size_t n = v.size();
  std::vector<double> buf(n);
  Int64 swaps = 0;
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        if (v[j] < v[i]) {
          swaps += static_cast<Int64>(mid - i);
          buf[k++] = v[j++];
        } else {
          buf[k++] = v[i++];
        }
      }
      while (i < mid) buf[k++] = v[i++];
      while (j < hi) buf[k++] = v[j++];
    }
    v.swap(buf);
  }
  return swaps;
}

TPairCounts CountPairs(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t n = x.size();
  // The rows without NaN, ordered by x and then y: a pair is ordered in x when the x differ.
  std::vector<std::pair<double, double>> rows;
  rows.reserve(n);
  bool special = false;  // a NaN or an infinity, whose pairs have no difference of 0
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(x[i]) || std::isnan(y[i])) {
      special = true;
    } else {
      special = special || std::isinf(x[i]) || std::isinf(y[i]);
      rows.emplace_back(x[i], y[i]);
    }
  }
  std::sort(rows.begin(), rows.end());
  const std::size_t m = rows.size();
  Int64 tx = 0, txy = 0;
  for (std::size_t a = 0, b = 0; a < m; a = b) {
    b = a + 1;
    while (b < m && rows[b].first == rows[a].first) ++b;
    tx += PairsOf(static_cast<Int64>(b - a));
    for (std::size_t c = a, d = a; c < b; c = d) {
      d = c + 1;
      while (d < b && rows[d].second == rows[c].second) ++d;
      txy += PairsOf(static_cast<Int64>(d - c));
    }
  }
  std::vector<double> ys(m);
  for (std::size_t i = 0; i < m; ++i) ys[i] = rows[i].second;
  // Sorted by x (y within equal x), a y out of order marks exactly a discordant pair.
  const Int64 discord = SortCountingInversions(ys);
  const Int64 ty = TiedPairsSorted(ys);
  const Int64 ordered = PairsOf(static_cast<Int64>(m)) - tx - ty + txy;
  TPairCounts k;
  k.Discord = discord;
  k.Concord = ordered - discord;
  // Pairs with a difference of 0: equal finite values, over all rows.
  const Int64 zx = special ? FiniteTiedPairs(x) : tx;
  const Int64 zy = special ? FiniteTiedPairs(y) : ty;
  const Int64 all = PairsOf(static_cast<Int64>(n));
  k.Ties1 = all - zx - ordered;
  k.Ties2 = all - zy - ordered;
  return k;
}

}  // namespace

void TCurveFit::BasicRankCounts() {
  FKendallConcord = 0;
  FKendallDiscord = 0;
  FKendallTies1 = 0;
  FKendallTies2 = 0;
  const Integer n = FNumData;
  if (n > 2) {
    std::vector<double> x(static_cast<std::size_t>(n)), y(x.size());
    for (Integer i = 1; i <= n; ++i) {
      x[static_cast<std::size_t>(i - 1)] = FData->GetVal(1, i);
      y[static_cast<std::size_t>(i - 1)] = FData->GetVal(2, i);
    }
    const TPairCounts k = CountPairs(x, y);
    FKendallConcord = k.Concord;
    FKendallDiscord = k.Discord;
    FKendallTies1 = k.Ties1;
    FKendallTies2 = k.Ties2;
  }
  FKendallValid = true;
}

double TCurveFit::KendallsTau(double& p) {
  if (!FKendallValid) BasicRankCounts();
  const double c = static_cast<double>(FKendallConcord);
  const double d = static_cast<double>(FKendallDiscord);
  const double r = std::sqrt((c + d + static_cast<double>(FKendallTies1)) *
                             (c + d + static_cast<double>(FKendallTies2)));
  if (r == 0.0) {
    p = 0.0;
    return 0.0;
  }
  const double tau = (c - d) / r;
  const double n = FNumData;
  const double sigma = std::sqrt((4.0 * n + 10.0) / (9.0 * n * (n - 1.0)));
  // The approximation of erf may stray beyond [0, 1] by its own error.
  p = std::clamp(1.0 - ErfApprox(std::fabs(tau / sigma) / uc_sqrt2), 0.0, 1.0);
  return tau;
}

double TCurveFit::GetKruskalGamma() {
  if (!FKendallValid) BasicRankCounts();
  const Int64 sum = FKendallConcord + FKendallDiscord;
  if (sum == 0) return 0.0;
  return static_cast<double>(FKendallConcord - FKendallDiscord) / static_cast<double>(sum);
}

double TCurveFit::GetSpearman() {
  const Integer n = FNumData;
  if (n < 3) return 0.0;
  TMatrix ranks(nullptr);
  ranks.Resize(4, n);
  for (Integer i = 1; i <= n; ++i) {
    ranks.SetVal(1, i, FData->GetVal(1, i));
    ranks.SetVal(2, i, FData->GetVal(2, i));
  }
  ranks.SortRows(1, true, 1, 1, 4, n);
  for (Integer i = 1; i <= n; ++i) ranks.SetVal(3, i, i);
  const double tx = AverageTiedRanks(ranks, n, 1, 3);
  ranks.SortRows(2, true, 1, 1, 4, n);
  for (Integer i = 1; i <= n; ++i) ranks.SetVal(4, i, i);
  const double ty = AverageTiedRanks(ranks, n, 2, 4);

  auto* ks = new TKahanSum(this);
  ks->Reset();
  for (Integer i = 1; i <= n; ++i) {
    const double diff = ranks.GetVal(3, i) - ranks.GetVal(4, i);
    ks->Add(diff * diff);
  }
  const double sd = ks->Sum;
  delete ks;

  const double nd = n;
  const double t = (nd * nd - 1.0) * nd;
  if (tx == 0.0 && ty == 0.0) return 1.0 - 6.0 * sd / t;
  if (t == 12.0 * tx || t == 12.0 * ty) return 0.0;
  return (t - 6.0 * (sd + tx + ty)) / std::sqrt((t - 12.0 * tx) * (t - 12.0 * ty));
}

bool TCurveFit::QuartilesX(double& q1, double& q2, double& q3) const {
  q1 = q2 = q3 = 0.0;
  // Rows 1..0 would become row 1 under the range rule; no pairs means no quartiles.
  if (FNumData < 1) return false;
  return FData->Quartiles(1, 1, 1, FNumData, q1, q2, q3);
}

bool TCurveFit::QuartilesY(double& q1, double& q2, double& q3) const {
  q1 = q2 = q3 = 0.0;
  if (FNumData < 1) return false;
  return FData->Quartiles(2, 1, 2, FNumData, q1, q2, q3);
}

double TCurveFit::SkewnessX() const {
  double skew = 0.0, kurt = 0.0;
  if (FNumData > 0) FData->SkewKurtSample(1, 1, 1, FNumData, skew, kurt);
  return skew;
}

double TCurveFit::SkewnessY() const {
  double skew = 0.0, kurt = 0.0;
  if (FNumData > 0) FData->SkewKurtSample(2, 1, 2, FNumData, skew, kurt);
  return skew;
}

double TCurveFit::KurtosisX() const {
  double skew = 0.0, kurt = 0.0;
  if (FNumData > 0) FData->SkewKurtSample(1, 1, 1, FNumData, skew, kurt);
  return kurt;
}

double TCurveFit::KurtosisY() const {
  double skew = 0.0, kurt = 0.0;
  if (FNumData > 0) FData->SkewKurtSample(2, 1, 2, FNumData, skew, kurt);
  return kurt;
}

double TCurveFit::CalcMeanDegrees(Integer Nc) const {
  if (FNumData < 1) return std::numeric_limits<double>::quiet_NaN();
  double s = 0.0;
  double c = 0.0;
  for (Integer i = 1; i <= FNumData; ++i) {
    const double v = FData->GetVal(Nc, i) * kPi / 180.0;
    s += std::sin(v);
    c += std::cos(v);
  }
  // atan of S/C covers (-90, 90); the signs of C and S put it into the right quadrant.
  const double a = std::atan(s / c) * 180.0 / kPi;
  if (c < 0.0) return a + 180.0;
  if (s < 0.0) return a + 360.0;
  return a;
}

void TCurveFit::CalcAnovaReg(Integer NumVars, bool IncludeConst, Integer& dfreg, Integer& dfres,
                             Integer& dftotal, double& SSE, double& SSR, double& SST, double& MSE,
                             double& MSR, double& F) const {
  const Integer n = FNumData;
  dfreg = NumVars;
  double m = 0.0;
  // Pairs of extreme magnitude are summed in a power-of-two unit (see scaling.hpp): the sums of
  // squares are given back in the caller's units (∞ where one itself overflows), F as a ratio.
  const TMatrix& D = *FData;
  const int unit = detail::SafeScaleExponent(detail::MaxAbsOf([&](auto&& f) {
    for (Integer i = 1; i <= n; ++i) {
      f(D.GetVal(1, i));
      f(D.GetVal(2, i));
    }
  }));
  const double fs = detail::ScaleFactor(unit);
  if (IncludeConst) {
    dftotal = n - 1;
    // The mean of the observed values, refined by the mean deviation from it: SSR is taken
    // about it, so a mean rounded at the data's magnitude would count as regression.
    double s = 0.0;
    for (Integer i = 1; i <= n; ++i) s += D.GetVal(1, i) * fs;
    m = s / static_cast<double>(n);
    double dm = 0.0;
    for (Integer i = 1; i <= n; ++i) dm += D.GetVal(1, i) * fs - m;
    if (n > 0) m += dm / n;
  } else {
    dftotal = n;
  }
  // Through 64 bits: NumVars is the caller's and may be as low as the 32-bit minimum.
  const Int64 res = static_cast<Int64>(dftotal) - static_cast<Int64>(dfreg);
  dfres = res < std::numeric_limits<Integer>::min()   ? std::numeric_limits<Integer>::min()
          : res > std::numeric_limits<Integer>::max() ? std::numeric_limits<Integer>::max()
                                                      : static_cast<Integer>(res);
  // Sums of squares straight from the pairs: the expanded sumxq - 2m·sumx + n·m² cancels to
  // nothing for values far from zero. With a constant, SST is about x's own mean, corrected by
  // the square of the deviations' sum over n.
  double sse = 0.0, ssr = 0.0, sst = 0.0, d1 = 0.0;
  for (Integer i = 1; i <= n; ++i) {
    const double x = D.GetVal(1, i) * fs;
    const double y = D.GetVal(2, i) * fs;
    const double e = x - y;
    const double r = y - m;
    const double t = x - m;
    sse += e * e;
    ssr += r * r;
    sst += t * t;
    d1 += t;
  }
  if (IncludeConst && n > 0) sst = std::max(0.0, sst - d1 * d1 / n);
  if (std::isnan(m)) ssr = sst = m;
  auto back = [unit](double v) { return unit == 0 ? v : std::ldexp(v, 2 * unit); };
  SSE = back(sse);
  SSR = back(ssr);
  SST = back(sst);
  // No guard: without degrees of freedom the division gives inf or NaN.
  const double mse = sse / static_cast<double>(res);
  const double msr = ssr / static_cast<double>(dfreg);
  MSE = back(mse);
  MSR = back(msr);
  if (msr == 0.0) {
    F = 0.0;
  } else if (mse != 0.0) {
    F = msr / mse;
  } else {
    F = kHugeF;
  }
}

}  // namespace nuv
