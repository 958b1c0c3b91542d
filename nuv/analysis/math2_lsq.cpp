#include "nuv/analysis/math2_lsq.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "nuv/analysis/detail/lsq.hpp"
#include "nuv/base/constants.hpp"
#include "nuv/base/errors.hpp"
#include "nuv/base/scaling.hpp"
#include "nuv/base/usecount.hpp"
#include "nuv/matrix/detail/svd.hpp"
#include "nuv/scalar/scalar_errors.hpp"

namespace nuv {

namespace detail {

bool SolveBySingValDecomp(TMatrix* A, TVector* b, TVector* x, TVector* StdErr, bool& NearSingular) {
  TMatrix V(nullptr);
  TVector W(nullptr);
  return SolveBySingValDecomp(A, b, x, StdErr, NearSingular, V, W);
}

namespace {

// Power-of-two column factors d (column j times d[j] has its 2-norm in [0.5, 1), as GSL's
// multifit_linear balances): the decomposition of A·D is accurate for each column's own scale,
// not only for the largest. A zero or non-finite column keeps factor 1. Exact, so x = D·x' and
// the balanced problem is the caller's problem in other units.
std::vector<double> BalanceFactors(const TMatrix& A) {
  const Integer m = A.NrOfRows();
  const Integer n = A.NrOfColumns();
  std::vector<double> d(static_cast<std::size_t>(std::max<Integer>(n, 0)), 1.0);
  for (Integer j = 1; j <= n; ++j) {
    const double norm = RootSumSq([&](auto&& f) {
      for (Integer i = 1; i <= m; ++i) f(A.GetVal(j, i));
    });
    if (norm > 0.0 && std::isfinite(norm)) {
      int e = 0;
      std::frexp(norm, &e);
      d[static_cast<std::size_t>(j - 1)] = std::ldexp(1.0, -e);
    }
  }
  return d;
}

void ScaleColumns(TMatrix& A, const std::vector<double>& d) {
  const Integer m = A.NrOfRows();
  for (Integer j = 1; j <= A.NrOfColumns(); ++j) {
    const double f = d[static_cast<std::size_t>(j - 1)];
    if (f == 1.0) continue;
    for (Integer i = 1; i <= m; ++i) A.SetVal(j, i, A.GetVal(j, i) * f);
  }
}

// V of A·D into D·V: row r times d[r]. x = (D·V)·diag(1/W)·Uᵀ·b and the covariance
// (D·V)·diag(1/W²)·(D·V)ᵀ are then those of A.
void ScaleRowsOfV(TMatrix& V, const std::vector<double>& d) {
  for (Integer r = 1; r <= V.NrOfRows(); ++r) {
    const double f = d[static_cast<std::size_t>(r - 1)];
    if (f == 1.0) continue;
    for (Integer k = 1; k <= V.NrOfColumns(); ++k) V.SetVal(k, r, V.GetVal(k, r) * f);
  }
}

// Sets to 0 the singular values below 1e-14 times the largest; true when any was (or when
// none is above 0).
bool DropSmall(TVector& W) {
  const Integer n = W.NrOfElem();
  double wmax = 0.0;
  for (Integer j = 1; j <= n; ++j) {
    if (W.GetVal(j) > wmax) wmax = W.GetVal(j);
  }
  // A matrix without a non-zero singular value is singular, though nothing lies below 0.
  bool dropped = wmax == 0.0;
  const double thresh = 1e-14 * wmax;
  for (Integer j = 1; j <= n; ++j) {
    if (W.GetVal(j) < thresh) {
      W.SetVal(j, 0.0);
      dropped = true;
    }
  }
  return dropped;
}

// r := b − A·x, each row summed in twice the working precision (exact products by fma, error-free
// sums, Ogita, Rump and Oishi's Dot2), so that r is right to its own rounding even where it is
// far smaller than b. False when a value is not finite.
bool AccurateResidual(const TMatrix& A, TVector& b, const TVector& x, std::vector<double>& r) {
  const Integer m = A.NrOfRows();
  const Integer n = A.NrOfColumns();
  r.assign(static_cast<std::size_t>(std::max<Integer>(m, 0)), 0.0);
  for (Integer i = 1; i <= m; ++i) {
    double s = b.GetVal(i);
    double c = 0.0;
    for (Integer j = 1; j <= n; ++j) {
      const double p = -A.GetVal(j, i) * x.GetVal(j);
      const double pe = std::fma(-A.GetVal(j, i), x.GetVal(j), -p);
      const double t = s + p;
      const double z = t - s;
      c += ((s - (t - z)) + (p - z)) + pe;
      s = t;
    }
    r[static_cast<std::size_t>(i - 1)] = s + c;
    if (!std::isfinite(r[static_cast<std::size_t>(i - 1)])) return false;
  }
  return true;
}

}  // namespace

bool SolveBySingValDecomp(TMatrix* A, TVector* b, TVector* x, TVector* StdErr, bool& NearSingular,
                          TMatrix& V, TVector& W) {
  NearSingular = false;
  if (A == nullptr || b == nullptr || x == nullptr) return false;
  // The sizes taken here must hold through the progress reports of the decomposition.
  const TUseGuard use(A, b, x, StdErr);
  const Integer n = A->NrOfColumns();
  const Integer m = A->NrOfRows();
  V.Resize(n, n);
  W.SetVecSize(n);
  // Balanced columns give each coefficient the accuracy its own column allows. The minimum-norm
  // solution of a rank-deficient or wide system depends on the columns' units: there the
  // caller's matrix itself is decomposed, from a copy kept for that case.
  const std::vector<double> d = BalanceFactors(*A);
  const bool balance = m >= n && std::any_of(d.begin(), d.end(), [](double f) { return f != 1.0; });
  TMatrix raw(nullptr);
  raw.Clone(A);
  if (balance) ScaleColumns(*A, d);
  if (!SingValDecompCore(A, &V, &W)) return false;
  NearSingular = DropSmall(W);
  if (balance && NearSingular) {
    for (Integer j = 1; j <= n; ++j) {
      for (Integer i = 1; i <= m; ++i) A->SetVal(j, i, raw.GetVal(j, i));
    }
    if (!SingValDecompCore(A, &V, &W)) return false;
    NearSingular = DropSmall(W);
  } else if (balance) {
    ScaleRowsOfV(V, d);
  }
  if (!SingValBackSubst(A, &V, &W, b, x, StdErr)) return false;
  // One step of refinement on the accurate residual: the rounding of U'·b, of the size of b,
  // becomes that of U'·r, of the size of the residual (digits gained where the fit is close).
  std::vector<double> r;
  if (m >= n && AccurateResidual(raw, *b, *x, r)) {
    TVector rv(nullptr), dx(nullptr);
    rv.SetVecSize(m);
    dx.SetVecSize(n);
    for (Integer i = 1; i <= m; ++i) rv.SetVal(i, r[static_cast<std::size_t>(i - 1)]);
    SingValBackSubst(A, &V, &W, &rv, &dx, nullptr);
    for (Integer j = 1; j <= n; ++j) x->SetVal(j, x->GetVal(j) + dx.GetVal(j));
  }
  return true;
}

bool SingValBackSubst(TMatrix* U, TMatrix* V, TVector* W, TVector* b, TVector* x, TVector* StdErr) {
  if (U == nullptr || V == nullptr || W == nullptr || b == nullptr || x == nullptr) return false;
  const Integer n = U->NrOfColumns();
  const Integer m = U->NrOfRows();
  std::vector<double> t(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
  for (Integer j = 1; j <= n; ++j) {
    const double w = W->GetVal(j);
    if (w == 0.0) continue;
    double s = 0.0;
    for (Integer i = 1; i <= m; ++i) s += U->GetVal(j, i) * b->GetVal(i);
    t[static_cast<std::size_t>(j - 1)] = s / w;
  }
  for (Integer r = 1; r <= n; ++r) {
    double s = 0.0;
    for (Integer k = 1; k <= n; ++k) s += V->GetVal(k, r) * t[static_cast<std::size_t>(k - 1)];
    x->SetVal(r, s);
  }
  if (StdErr != nullptr) {
    for (Integer r = 1; r <= n; ++r) {
      double s = 0.0;
      for (Integer k = 1; k <= n; ++k) {
        const double w = W->GetVal(k);
        const double g = w != 0.0 ? 1.0 / (w * w) : 0.0;
        const double v = V->GetVal(k, r);
        s += v * v * g;
      }
      StdErr->SetVal(r, std::sqrt(s));
    }
  }
  return true;
}

}  // namespace detail

inline namespace NUV_math2 {

bool PseudoInverse(TMatrix* A, TMatrix& P, double threshold) {
  if (A == nullptr) return false;
  const Integer n = A->NrOfColumns();
  const Integer m = A->NrOfRows();
  TMatrix B(nullptr);
  TMatrix V(nullptr);
  TVector W(nullptr);
  P.Resize(m, n);
  // A has full column rank exactly when no singular value is dropped; then (A·D)⁺ = D⁻¹·A⁺ and
  // the balanced matrix gives A⁺ = D·(A·D)⁺ to the accuracy of each column's own scale. Which
  // values are dropped is decided on A's singular values: bounded through those of A·D
  // (σᵢ(A) >= σᵢ(A·D)/max d, σmax(A) <= σmax(A·D)/min d) and, where the bound cannot tell,
  // computed. A rank-deficient or wide A is inverted as it stands.
  const std::vector<double> d = detail::BalanceFactors(*A);
  bool balance = m >= n && std::any_of(d.begin(), d.end(), [](double f) { return f != 1.0; });
  auto decompose = [&](bool balanced) {
    B.Clone(A);
    if (balanced) detail::ScaleColumns(B, d);
    V.Resize(n, n);
    W.SetVecSize(n);
    // A and P keep the sizes read above while the decomposition reports its progress.
    const detail::TUseGuard use(A, &P);
    return detail::SingValDecompCore(&B, &V, &W);
  };
  // The dropping threshold over singular values w of largest wmax.
  auto thresholdFor = [&](double wmax) {
    return threshold == 0.0 ? static_cast<double>(std::max(n, m)) * wmax * 1.2e-16 : threshold;
  };
  auto keep = [](double w, double t) { return std::fabs(w) > t && w != 0.0; };
  bool ok = decompose(balance);
  if (ok && balance) {
    double wmin = 0.0, wmax = 0.0;
    W.MinMax(0, 0, wmin, wmax);
    const auto [dmin, dmax] = std::minmax_element(d.begin(), d.end());
    if (!keep(wmin / *dmax, thresholdFor(wmax / *dmin))) {
      TMatrix Bb(nullptr), Vb(nullptr);
      TVector Wb(nullptr);
      Bb.Clone(&B);
      Vb.Clone(&V);
      Wb.Assign(&W);
      ok = decompose(false);
      if (ok) {
        W.MinMax(0, 0, wmin, wmax);
        if (keep(wmin, thresholdFor(wmax))) {
          B.Clone(&Bb);
          V.Clone(&Vb);
          W.Assign(&Wb);
        } else {
          balance = false;
        }
      }
    }
  }
  if (ok) {
    double t = 0.0;
    if (!balance) {
      double wmin = 0.0, wmax = 0.0;
      W.MinMax(0, 0, wmin, wmax);
      t = thresholdFor(wmax);
    }
    for (Integer j = 1; j <= n; ++j) {
      const double w = W.GetVal(j);
      // A zero singular value is dropped whatever the threshold: dividing by it gives no number.
      const bool kept = balance || keep(w, t);
      for (Integer r = 1; r <= n; ++r) V.SetVal(j, r, kept ? V.GetVal(j, r) / w : 0.0);
    }
    if (balance) detail::ScaleRowsOfV(V, d);
    B.Transpose();
  }
  V.Multiply(&B, &P);
  return ok;
}

double MahalanobisDistance(TVector* x, TVector* y, TMatrix* M) {
  if (x == nullptr || y == nullptr || M == nullptr) return std::numeric_limits<double>::quiet_NaN();
  constexpr const char* kName = "MahalanobisDistance";
  if (x->NrOfElem() != y->NrOfElem()) {
    detail::RaiseFunction<ENUVVectorError>(kName, "dimensions of vectors do not match");
  }
  if (M->NrOfColumns() != M->NrOfRows()) {
    detail::RaiseFunction<ENUVVectorError>(kName, "inverse covariance matrix is not quadratric");
  }
  if (x->NrOfElem() != M->NrOfColumns()) {
    detail::RaiseFunction<ENUVVectorError>(
        kName, "dimension of vectors and inverse covariance matrix do not match");
  }
  const Integer n = x->NrOfElem();
  // The quadratic form of the differences read times f; the plain one first, and where it
  // leaves the normal range, again with the differences in a power-of-two unit (their
  // largest brought near 1; the values' own largest where a difference overflows).
  auto form = [&](double f) {
    double d2 = 0.0;
    for (Integer r = 1; r <= n; ++r) {
      const double dr = x->GetVal(r) * f - y->GetVal(r) * f;
      for (Integer k = 1; k <= n; ++k) {
        d2 += (x->GetVal(k) * f - y->GetVal(k) * f) * M->GetVal(k, r) * dr;
      }
    }
    if (d2 < 0.0) {
      detail::RaiseFunction<ENUVVectorError>(
          kName, "the inverse covariance matrix must be symmetric and positive definite");
    }
    return d2;
  };
  const double d2 = form(1.0);
  if (d2 >= 0x1p-960 && d2 <= 0x1p960) return std::sqrt(d2);
  double bd = 0.0, bv = 0.0;
  for (Integer k = 1; k <= n; ++k) {
    bd = std::max(bd, std::fabs(x->GetVal(k) - y->GetVal(k)));
    bv = std::max({bv, std::fabs(x->GetVal(k)), std::fabs(y->GetVal(k))});
  }
  const int e = detail::SafeScaleExponent(bd <= uc_MaxReal ? bd : bv, 0);
  if (e == 0) return std::sqrt(d2);  // equal vectors, or ∞ or NaN among the values
  return detail::ScaleUp(std::sqrt(form(detail::ScaleFactor(e))), e);
}

}  // namespace NUV_math2
}  // namespace nuv
