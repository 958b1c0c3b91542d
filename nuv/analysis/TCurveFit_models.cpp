// TCurveFit: straight line, parabola, polynomials and circle fitted to the stored pairs.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "nuv/analysis/NUV_statis.hpp"
#include "nuv/analysis/TCurveFit.hpp"
#include "nuv/analysis/detail/lsq.hpp"
#include "nuv/base/errors.hpp"
#include "nuv/base/hooks.hpp"
#include "nuv/base/moments.hpp"
#include "nuv/base/scaling.hpp"
#include "nuv/base/usecount.hpp"

namespace nuv {
namespace {

// Two-sided significance of coefficient c with standard error e (in units of s).
double Significance(double c, double e, double s, Integer df) {
  if (s == 0.0 || e == 0.0) return 0.0;
  return 2.0 * (1.0 - tDistriIntegral(std::fabs(c / s / e), df));
}

// Mean and variance of column Col over the first n pairs as TMatrix::MeanVar defines them (the
// variance 1 for fewer than three pairs), the variance in the corrected two-pass form. A constant
// column has its value as mean and no spread: centred on a rounded mean it would leave
// deviations of an ulp, which the fits would take for a slope.
void ColumnMeanVar(const TMatrix& D, Integer n, Integer Col, double& Mean, double& Var) {
  double ss = 0.0;
  detail::MeanSumSq(
      n,
      [&](auto&& f) {
        for (Integer i = 1; i <= n; ++i) f(D.GetVal(Col, i));
      },
      Mean, ss);
  bool varies = false;
  for (Integer i = 2; i <= n && !varies; ++i) varies = D.GetVal(Col, i) != D.GetVal(Col, 1);
  if (!varies) {
    Mean = D.GetVal(Col, 1);
    ss = 0.0;
  }
  Var = n >= 3 ? ss / (n - 1) : 1.0;
}

// The unit in which the polynomial fits measure x - mean: the sample standard deviation of
// column Col over the first n pairs (representable whenever the deviations are, where the
// variance may overflow or underflow), 1 for fewer than three pairs or a constant column.
double ColumnSpread(const TMatrix& D, Integer n, Integer Col) {
  bool varies = false;
  for (Integer i = 2; i <= n && !varies; ++i) varies = D.GetVal(Col, i) != D.GetVal(Col, 1);
  if (n < 3 || !varies) return 1.0;
  const double sd = detail::SpreadOf(n, [&](auto&& f) {
                      for (Integer i = 1; i <= n; ++i) f(D.GetVal(Col, i));
                    }).StdDev(n - 1);
  return sd > 0.0 ? sd : 1.0;
}

// The power-of-two exponent of column Col's unit over the first n pairs (see scaling.hpp).
int ColumnUnit(const TMatrix& D, Integer n, Integer Col) {
  return detail::SafeScaleExponent(detail::MaxAbsOf([&](auto&& f) {
    for (Integer i = 1; i <= n; ++i) f(D.GetVal(Col, i));
  }));
}

// The power-of-two exponent that brings the largest deviation of column Col from Mean over the
// first n pairs into [0.5, 1) (0 for none).
int SpreadUnit(const TMatrix& D, Integer n, Integer Col, double Mean) {
  return detail::SafeScaleExponent(detail::MaxAbsOf([&](auto&& f) {
                                     for (Integer i = 1; i <= n; ++i) f(D.GetVal(Col, i) - Mean);
                                   }),
                                   0);
}

// Pearson's r of the pairs (a(i), b(i)), i = 1..n, in the corrected two-pass form; 0 when either
// member is constant (its rounded mean would leave deviations of an ulp).
template <class A, class B>
double CorrelationOfPairs(Integer n, const A& a, const B& b) {
  bool va = false, vb = false;
  for (Integer i = 2; i <= n && !(va && vb); ++i) {
    va = va || a(i) != a(1);
    vb = vb || b(i) != b(1);
  }
  if (!va || !vb) return 0.0;
  return detail::CorrelationOf(detail::CoMomentsOf(n, [&](auto&& f) {
    for (Integer i = 1; i <= n; ++i) f(a(i), b(i));
  }));
}

// y - p(w) for p(w) = sum k[j]·w^j, as accurate as if Horner's rule ran in twice the precision
// (compensated Horner: the exact rounding error of each product and sum is carried along), so
// that a residual far below the terms it cancels keeps its leading digits.
double ResidualOfPolynomial(const std::vector<double>& k, double w, double y) {
  double p = k.back(), c = 0.0;
  for (std::size_t j = k.size() - 1; j-- > 0;) {
    const double prod = p * w;
    const double perr = std::fma(p, w, -prod);
    const double sum = prod + k[j];
    const double z = sum - prod;
    const double serr = (prod - (sum - z)) + (k[j] - z);
    p = sum;
    c = c * w + (perr + serr);
  }
  const double d = y - p;
  const double z = d - y;
  const double derr = (y - (d - z)) + (-p - z);
  return d + (derr - c);
}

// Largest factor by which the terms of a polynomial in raw powers may cancel at the data for a
// refinement in those powers to sharpen its coefficients.
constexpr double kRawCancel = 0x1p16;

// Whether sum |k[j]|·|w|^j stays within kRawCancel times the largest |y| at every stored x
// (w = (x - X0)·Fx, y in units 1/Fy).
bool RawPowersHold(const TMatrix& Data, Integer n, double X0, double Fx, double Fy,
                   const std::vector<double>& k) {
  double terms = 0.0, ymax = 0.0;
  for (Integer i = 1; i <= n; ++i) {
    const double w = std::fabs((Data.GetVal(1, i) - X0) * Fx);
    double sum = 0.0, power = 1.0;
    for (const double kj : k) {
      sum += std::fabs(kj) * power;
      power *= w;
    }
    terms = std::max(terms, sum);
    ymax = std::max(ymax, std::fabs(Data.GetVal(2, i) * Fy));
  }
  return terms <= kRawCancel * ymax;
}

// Where and how a polynomial fit is solved and reported. The solve runs in u = (x - Centre) /
// Scale for the target y - YShift; the coefficients are reported for powers of x - X0, with
// YShift added back to the constant. Alpha[0] tests that constant, or with CentredConstant the
// constant of the shifted target.
struct TPolyFrame {
  double Centre, Scale, YShift, X0;
  bool CentredConstant;
};

// Least-squares polynomial of order m over the first n rows of Data (m < n). c(1..m) multiply
// u^1..u^m, c(m+1) is the constant. Data of extreme magnitude is handled in power-of-two units
// (see scaling.hpp): the target in units 2^ey, x - X0 in units 2^ex (where Scale^±2m, which the
// standard errors reach, would leave the range), so that coefficient j is computed as a number
// in units 2^(ey - j·ex) and scaled back exactly; in range, a power of two changes no bit.
bool FitPolynomial(const TMatrix& Data, Integer n, Integer m, const TPolyFrame& Fr,
                   TDoubleArray& kArray, TDoubleArray& Alpha, double& FitQual, bool& NearSingular) {
  TMatrix design(nullptr);
  TVector target(nullptr);
  TVector coef(nullptr);
  TVector stdErr(nullptr);
  TMatrix V(nullptr);
  TVector W(nullptr);
  design.Resize(m + 1, n);
  target.SetVecSize(n);
  coef.SetVecSize(m + 1);
  stdErr.SetVecSize(m + 1);
  const int ey = detail::SafeScaleExponent(detail::MaxAbsOf([&](auto&& f) {
    for (Integer i = 1; i <= n; ++i) f(Data.GetVal(2, i) - Fr.YShift);
  }));
  const int ex = detail::SafeScaleExponent(Fr.Scale, detail::kSquareSafeExp / std::max(m, 1));
  const double fy = detail::ScaleFactor(ey), fx = detail::ScaleFactor(ex);
  const double scale = Fr.Scale * fx;  // in [0.5, 1) when scaled
  auto uOf = [&](Integer i) { return (Data.GetVal(1, i) - Fr.Centre) / Fr.Scale; };
  auto yOf = [&](Integer i) { return (Data.GetVal(2, i) - Fr.YShift) * fy; };
  for (Integer i = 1; i <= n; ++i) {
    const double u = uOf(i);
    double p = 1.0;
    for (Integer j = 1; j <= m; ++j) {
      p *= u;
      design.SetVal(j, i, p);
    }
    design.SetVal(m + 1, i, 1.0);
    target.SetVal(i, yOf(i));
  }
  const double a = Fr.X0 - Fr.Centre;
  TMatrix raw(nullptr);  // the design, kept for the refinement below
  if (a != 0.0) raw.Assign(&design);
  const bool ok =
      detail::SolveBySingValDecomp(&design, &target, &coef, &stdErr, NearSingular, V, W);

  std::vector<double> fit(static_cast<std::size_t>(n));
  double sse = 0.0;
  for (Integer i = 1; i <= n; ++i) {
    const double u = uOf(i);
    const double y = yOf(i);
    double f = coef.GetVal(m + 1);
    double p = 1.0;
    for (Integer j = 1; j <= m; ++j) {
      p *= u;
      f += coef.GetVal(j) * p;
    }
    fit[static_cast<std::size_t>(i - 1)] = f;
    sse += (f - y) * (f - y);
  }
  const Integer df = n - m - 1;
  const double s = df >= 1 ? std::sqrt(sse / df) : 0.0;
  const double r = CorrelationOfPairs(
      n, [&](Integer i) { return yOf(i); },
      [&](Integer i) { return fit[static_cast<std::size_t>(i - 1)]; });
  FitQual = r * r;

  const auto len = static_cast<std::size_t>(m) + 1;
  // Writing past the caller's array would corrupt memory: a short array grows instead.
  if (kArray.size() < len) kArray.resize(len, 0.0);
  Alpha.assign(len, 0.0);
  // Coefficient j from its value in units 2^(ey - j·ex).
  auto back = [&](Integer j, double v) { return detail::ScaleUp(v, ey - j * ex); };
  // The index in c of the coefficient of u^i.
  auto cIndex = [m](Integer i) { return i == 0 ? m + 1 : i; };
  const double yShift = Fr.YShift * fy;
  if (a == 0.0) {
    // Reported about the centre itself: the coefficients and their tests are those of u.
    double power = 1.0;
    for (Integer j = 1; j <= m; ++j) {
      power *= scale;
      kArray[static_cast<std::size_t>(j)] = back(j, coef.GetVal(j) / power);
      Alpha[static_cast<std::size_t>(j)] = Significance(coef.GetVal(j), stdErr.GetVal(j), s, df);
    }
    kArray[0] = back(0, coef.GetVal(m + 1)) + Fr.YShift;
    Alpha[0] = Significance(Fr.CentredConstant ? coef.GetVal(m + 1) : coef.GetVal(m + 1) + yShift,
                            stdErr.GetVal(m + 1), s, df);
    return ok;
  }
  // x - Centre = (x - X0) + a: the coefficient of (x - X0)^j is the sum over i >= j of
  // c(i)/Scale^i·C(i, j)·a^(i - j); its standard error follows from the same map applied to
  // the columns of V over the singular values.
  const double as = a * fx;
  std::vector<double> pw(len, 1.0);  // Scale^i
  for (std::size_t i = 1; i < len; ++i) pw[i] = pw[i - 1] * scale;
  std::vector<double> t(len * len, 0.0);  // t[j·len + i]: weight of c(cIndex(i)) in k[j]
  for (Integer i = 0; i <= m; ++i) {
    const auto is = static_cast<std::size_t>(i);
    double binom = 1.0;  // C(i, j), built downwards from j = i
    double ap = 1.0;     // a^(i - j)
    for (Integer j = i; j >= 0; --j) {
      t[static_cast<std::size_t>(j) * len + is] = binom * ap / pw[is];
      binom = binom * static_cast<double>(j) / static_cast<double>(i - j + 1);
      ap *= as;
    }
  }
  std::vector<double> k(len, 0.0);
  auto expand = [&](const TVector& c, std::vector<double>& into) {
    for (Integer j = 0; j <= m; ++j) {
      const auto js = static_cast<std::size_t>(j);
      double kj = 0.0;
      for (Integer i = m; i >= j; --i) {
        kj += t[js * len + static_cast<std::size_t>(i)] * c.GetVal(cIndex(i));
      }
      into[js] = kj;
    }
  };
  expand(coef, k);
  for (Integer j = 0; j <= m; ++j) {
    const auto js = static_cast<std::size_t>(j);
    double e2 = 0.0;
    for (Integer col = 1; col <= m + 1; ++col) {
      const double w = W.GetVal(col);
      if (w == 0.0) continue;
      double q = 0.0;
      for (Integer i = j; i <= m; ++i) {
        q += t[js * len + static_cast<std::size_t>(i)] * V.GetVal(col, cIndex(i));
      }
      e2 += q * q / (w * w);
    }
    const double tested = j == 0 && !Fr.CentredConstant ? k[0] + yShift : k[js];
    Alpha[js] = Significance(tested, std::sqrt(e2), s, df);
  }
  k[0] += yShift;
  // The expansion amplifies the rounding of c by the terms c(i)·a^i/Scale^i it cancels. One step
  // of refinement fits the residual of the expanded polynomial itself, evaluated in powers of
  // x - X0 (compensated), and adds the expanded correction. Only where those powers hold the
  // polynomial to nearly the data's precision (its terms cancel by less than kRawCancel):
  // beyond, rounding the coefficients to doubles moves the polynomial by more than the solve's
  // error, and a correction would chase that rounding instead of the coefficients.
  if (ok && RawPowersHold(Data, n, Fr.X0, fx, fy, k)) {
    TVector res(nullptr), dc(nullptr);
    res.SetVecSize(n);
    dc.SetVecSize(m + 1);
    bool finite = true;
    for (Integer i = 1; i <= n && finite; ++i) {
      const double e =
          ResidualOfPolynomial(k, (Data.GetVal(1, i) - Fr.X0) * fx, Data.GetVal(2, i) * fy);
      finite = std::isfinite(e);
      res.SetVal(i, e);
    }
    bool dropped = false;
    if (finite && detail::SolveBySingValDecomp(&raw, &res, &dc, nullptr, dropped)) {
      std::vector<double> dk(len, 0.0);
      expand(dc, dk);
      for (std::size_t j = 0; j < len; ++j) k[j] += dk[j];
    }
  }
  for (Integer j = 0; j <= m; ++j) {
    kArray[static_cast<std::size_t>(j)] = back(j, k[static_cast<std::size_t>(j)]);
  }
  return ok;
}

}  // namespace

void TCurveFit::CalcLinFit(double& k, double& d, double& FitQual) const {
  k = 0.0;
  d = 0.0;
  FitQual = 0.0;
  const Integer n = FNumData;
  if (n < 2) detail::RaiseFunction<ENUVMath2Error>("CalcLinFit", "not enough data points");
  double mx = 0.0, my = 0.0, var = 0.0;
  ColumnMeanVar(*FData, n, 1, mx, var);
  ColumnMeanVar(*FData, n, 2, my, var);
  // x and y of extreme magnitude are fitted in power-of-two units of their own, where their
  // squares and products are representable; k and d are given back in the caller's units.
  const int ex = ColumnUnit(*FData, n, 1), ey = ColumnUnit(*FData, n, 2);
  const double fx = detail::ScaleFactor(ex), fy = detail::ScaleFactor(ey);
  mx *= fx;
  my *= fy;
  double s1 = 0.0, t1 = 0.0, s2 = 0.0, t2 = 0.0, p = 0.0;
  for (Integer i = 1; i <= n; ++i) {
    const double u = FData->GetVal(1, i) * fx - mx;
    const double v = FData->GetVal(2, i) * fy - my;
    s1 += u;
    t1 += v;
    s2 += u * u;
    t2 += v * v;
    p += u * v;
  }
  const double det = n * s2 - s1 * s1;
  if (det == 0.0) detail::RaiseFunction<ENUVMath2Error>("CalcLinFit", "slope is infinite");
  const double kk = (n * p - s1 * t1) / det;
  const double dc = (s2 * t1 - s1 * p) / det;
  const double q = t1 * t1 / n;
  k = detail::ScaleUp(kk, ey - ex);
  d = detail::ScaleUp(dc - kk * mx + my, ey);
  // The centred intercept: the raw one times T1 (rounding noise) would grow with the offset.
  FitQual = t2 - q != 0.0 ? (dc * t1 + kk * p - q) / (t2 - q) : 1.0;
}

void TCurveFit::CalcParabolFit(double& k0, double& k1, double& k2, double& FitQual) const {
  k0 = 0.0;
  k1 = 0.0;
  k2 = 0.0;
  FitQual = 0.0;
  const Integer n = FNumData;
  if (n < 3) detail::RaiseFunction<ENUVMath2Error>("CalcParabolFit", "not enough data points");
  double mx = 0.0, my = 0.0, var = 0.0;
  ColumnMeanVar(*FData, n, 1, mx, var);
  ColumnMeanVar(*FData, n, 2, my, var);
  // The deviations in units of their own spread (an exact power of two each): the sums reach
  // sixth powers of x's, which would leave the double range for spreads far from 1.
  const int eu = SpreadUnit(*FData, n, 1, mx), ev = SpreadUnit(*FData, n, 2, my);
  const double fu = detail::ScaleFactor(eu), fv = detail::ScaleFactor(ev);
  double s1 = 0.0, t1 = 0.0, s2 = 0.0, t2 = 0.0, p = 0.0, a = 0.0, b = 0.0, c = 0.0;
  for (Integer i = 1; i <= n; ++i) {
    const double u = (FData->GetVal(1, i) - mx) * fu;
    const double v = (FData->GetVal(2, i) - my) * fv;
    const double uu = u * u;
    s1 += u;
    t1 += v;
    s2 += uu;
    t2 += v * v;
    p += u * v;
    a += uu * v;
    b += uu * u;
    c += uu * uu;
  }
  const double e = n * s2 - s1 * s1;
  const double f = e * (n * c - s2 * s2);
  const double g = n * b - s1 * s2;
  const double h = n * p - s1 * t1;
  const double c2 = f != g * g ? (e * (n * a - s2 * t1) - g * h) / (f - g * g) : 0.0;
  const double c1 = e != 0.0 ? (h - g * c2) / e : 0.0;
  const double c0 = (t1 - c1 * s1 - c2 * s2) / n;
  // Back to x and y: c2, c1, c0 are in units 2^(ev - 2eu), 2^(ev - eu), 2^ev.
  const double ms = mx * fu;
  k2 = detail::ScaleUp(c2, ev - 2 * eu);
  k1 = detail::ScaleUp(c1 - 2.0 * c2 * ms, ev - eu);
  k0 = detail::ScaleUp(c0 + c2 * ms * ms - c1 * ms, ev) + my;
  const double q = t1 * t1 / n;
  FitQual = t2 - q != 0.0 ? (c0 * t1 + c1 * p + c2 * a - q) / (t2 - q) : 1.0;
}

bool TCurveFit::CalcPolyFit(Integer nOrder, TDoubleArray& kArray, TDoubleArray& Alpha,
                            double& FitQual, bool& NearSingular) const {
  // The pairs and their count must hold through the solver's progress reports.
  const detail::TUseGuard use(this, FData.get());
  if (nOrder < 0 || nOrder >= FNumData) return false;
  AbortMathProc = false;
  // Powers of raw x far from zero make the design nearly singular; the solve runs about the
  // mean in units of the spread and the coefficients are carried back to powers of x.
  double mx = 0.0, varx = 0.0, my = 0.0, vary = 0.0;
  ColumnMeanVar(*FData, FNumData, 1, mx, varx);
  ColumnMeanVar(*FData, FNumData, 2, my, vary);
  const double scale = ColumnSpread(*FData, FNumData, 1);
  return FitPolynomial(*FData, FNumData, nOrder, TPolyFrame{mx, scale, my, 0.0, false}, kArray,
                       Alpha, FitQual, NearSingular);
}

bool TCurveFit::CalcPolyFit(Integer nOrder, TDoubleArray& kArray, double& FitQual,
                            bool& NearSingular) const {
  TDoubleArray alpha;
  return CalcPolyFit(nOrder, kArray, alpha, FitQual, NearSingular);
}

bool TCurveFit::CalcCenteredPolyFit(Integer nOrder, TDoubleArray& kArray, TDoubleArray& alpha,
                                    double& XShift, double& FitQual, bool& NearSingular) const {
  const detail::TUseGuard use(this, FData.get());
  const Integer n = FNumData;
  if (nOrder < 0 || nOrder >= n) return false;
  AbortMathProc = false;
  double mx = 0.0, varx = 0.0, my = 0.0, vary = 0.0;
  ColumnMeanVar(*FData, n, 1, mx, varx);
  ColumnMeanVar(*FData, n, 2, my, vary);
  if (XShift == 0.0) XShift = mx;
  const double scale = ColumnSpread(*FData, n, 1);
  // Solved about the mean whatever XShift is, then expanded about XShift.
  return FitPolynomial(*FData, n, nOrder, TPolyFrame{mx, scale, my, XShift, true}, kArray, alpha,
                       FitQual, NearSingular);
}

bool TCurveFit::CalcCenteredPolyFit(Integer nOrder, TDoubleArray& kArray, double& XShift,
                                    double& FitQual, bool& NearSingular) const {
  TDoubleArray alpha;
  return CalcCenteredPolyFit(nOrder, kArray, alpha, XShift, FitQual, NearSingular);
}

void TCurveFit::CalcCircleFit(double& r, double& dx, double& dy) const {
  r = 0.0;
  dx = 0.0;
  dy = 0.0;
  const Integer n = FNumData;
  if (n < 3) detail::RaiseFunction<ENUVMath2Error>("CalcCircleFit", "not enough data points");
  // The algebraic fit is the same about any origin: taken about the means of the pairs, its
  // sums stay as small as the spread, where the raw running sums would cancel.
  const TMatrix& D = *FData;
  const double mx = detail::MeanOf(n, [&](auto&& f) {
    for (Integer i = 1; i <= n; ++i) f(D.GetVal(1, i));
  });
  const double my = detail::MeanOf(n, [&](auto&& f) {
    for (Integer i = 1; i <= n; ++i) f(D.GetVal(2, i));
  });
  // In units of the points' spread: the sums reach third powers, which would leave the double
  // range for circles far from unit size. One power of two 2^es for both axes, that of the
  // larger spread, unless the spreads differ by more than 2^kAxisRatioExp: then the smaller
  // axis would underflow in that unit, and the centre of the nearly straight arc (as far out
  // as the square of the ratio) would overflow when squared. Each axis then has its own unit;
  // the fit, linear least squares in (u, v, 1) for the target u² + v² (held in units 4^es), is
  // invariant under the scaling of its columns, so the centre comes back exactly.
  constexpr int kAxisRatioExp = 240;
  int eu = SpreadUnit(D, n, 1, mx), ev = SpreadUnit(D, n, 2, my);
  const int es = std::max(eu, ev);
  if (std::abs(eu - ev) <= kAxisRatioExp) eu = ev = es;
  const double fu = detail::ScaleFactor(eu), fv = detail::ScaleFactor(ev);
  double su = 0, sv = 0, suu = 0, svv = 0, suv = 0, suuv = 0, suvv = 0, suuu = 0, svvv = 0;
  for (Integer i = 1; i <= n; ++i) {
    const double u = (D.GetVal(1, i) - mx) * fu;
    const double v = (D.GetVal(2, i) - my) * fv;
    su += u;
    sv += v;
    suu += u * u;
    svv += v * v;
    suv += u * v;
    suuv += u * u * v;
    suvv += u * v * v;
    suuu += u * u * u;
    svvv += v * v * v;
  }
  // u² and v² in the common unit 4^es.
  const double gu = std::ldexp(1.0, 2 * (eu - es)), gv = std::ldexp(1.0, 2 * (ev - es));
  const double sw = suu * gu + svv * gv;
  const double a = n * suv - su * sv;
  const double b = sw * sv - (suuv * gu + svvv * gv) * n;
  const double c = sv * sv - svv * n;
  const double d = sw * su - (suvv * gv + suuu * gu) * n;
  const double e = su * su - suu * n;
  const double det = c * e - a * a;
  if (det == 0) detail::RaiseFunction<ENUVMath2Error>("CalcCircleFit", "radius is infinite");
  // The centre in units 2^(2es - eu) and 2^(2es - ev).
  const double cu = (a * b + c * d) / 2 / det;
  const double cv = (a * d + b * e) / 2 / det;
  dx = detail::ScaleUp(cu, 2 * es - eu) + mx;
  dy = detail::ScaleUp(cv, 2 * es - ev) + my;
  // The mean squared distance in units 4^g, g the larger of es and the centre's exponents, and
  // never negative: rounding must not turn it into a NaN radius.
  int g = es;
  if (eu != ev) {
    int k = 0;
    if (cu != 0.0) g = std::max(g, (std::frexp(cu, &k), k + 2 * es - eu));
    if (cv != 0.0) g = std::max(g, (std::frexp(cv, &k), k + 2 * es - ev));
  }
  const double hu = std::ldexp(1.0, eu - g), hv = std::ldexp(1.0, ev - g);
  const double cug = std::ldexp(cu, 2 * es - eu - g), cvg = std::ldexp(cv, 2 * es - ev - g);
  const double msq = (suu * (hu * hu) + svv * (hv * hv) - 2 * (cug * su * hu + cvg * sv * hv) +
                      (cug * cug + cvg * cvg) * n) /
                     n;
  r = detail::ScaleUp(std::sqrt(std::max(msq, 0.0)), g);
}

}  // namespace nuv
