#include "nuv/analysis/math2_knn.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "nuv/analysis/detail/lsq.hpp"
#include "nuv/base/constants.hpp"
#include "nuv/base/scaling.hpp"
#include "nuv/base/usecount.hpp"
#include "nuv/matrix/detail/matrix_access.hpp"
#include "nuv/platform/rounding.hpp"

namespace nuv {
inline namespace NUV_math2 {
namespace {

// The sum of squares s of a distance is safe where it lies well inside the normal range; a
// row outside it (far beyond the data's unit, a near twin, or an exact one) is measured again
// by the scaled sum.
bool SafeSumSq(double s) {
  return s >= 0x1p-960 && s <= 0x1p960;
}

// The k (1..50) smallest distances offered, ascending. A distance enters when it is <= the
// k-th; NaN and anything above uc_MaxReal never do. These are the values of the first k places
// of the searches' neighbour list (a 51-place list ignores NaN and ∞ in its first 50 places),
// whatever the order of the offers, so the search may visit rows in any order and skip rows
// that could not enter.
class TBestK {
 public:
  explicit TBestK(std::size_t k) : FK(k) { Reset(); }
  void Reset() { std::fill_n(FDist.begin(), FK, uc_MaxReal); }
  double Bound() const { return FDist[FK - 1]; }
  void Offer(double d) {
    if (!(d <= FDist[FK - 1])) return;
    std::size_t at = FK - 1;
    for (; at > 0 && d < FDist[at - 1]; --at) FDist[at] = FDist[at - 1];
    FDist[at] = d;
  }
  double Mean() const {
    double sum = 0.0;
    for (std::size_t m = 0; m < FK; ++m) sum += FDist[m];
    return sum / static_cast<double>(FK);
  }

 private:
  std::size_t FK;
  std::array<double, 50> FDist{};
};

// A sum of squares s whose root may be <= Bound is <= this; larger ones are skipped without a
// root. Generous by 2^-40 against the roundings of the root and of Bound²; no filter where
// Bound² might leave the normal range.
double SumSqLimit(double Bound) {
  if (!(Bound >= 0x1p-400 && Bound <= 0x1p400)) return std::numeric_limits<double>::infinity();
  return Bound * Bound * (1.0 + 0x1p-40);
}

// Offers the distance of a pair whose plain sum of squares is s, computed column by column as
// Σ (x - y)²; the pairs are measured again by the scaled sum where s is not safe, exactly as
// detail::RootSumSqDiff does.
template <class Visit>
void OfferPair(double s, TBestK& best, double& limit, Visit&& pairs) {
  if (!(s <= limit) && SafeSumSq(s)) return;
  best.Offer(SafeSumSq(s) ? std::sqrt(s) : detail::RootSumSqDiff(pairs));
  limit = SumSqLimit(best.Bound());
}

// Row i against rows First..Last, a block of rows at a time from the column-major cells.
void ScanRows(const double* cells, std::size_t nr, std::size_t nc, std::size_t i, std::size_t first,
              std::size_t last, TBestK& best, std::vector<double>& xi) {
  for (std::size_t c = 0; c < nc; ++c) xi[c] = cells[c * nr + i];
  constexpr std::size_t kBlock = 512;
  std::array<double, kBlock> sum;
  double limit = SumSqLimit(best.Bound());
  for (std::size_t j0 = first; j0 <= last; j0 += kBlock) {
    const std::size_t len = std::min(kBlock, last - j0 + 1);
    std::fill_n(sum.begin(), len, 0.0);
    for (std::size_t c = 0; c < nc; ++c) {
      const double q = xi[c];
      const double* x = cells + c * nr + j0;
      for (std::size_t m = 0; m < len; ++m) {
        const double t = q - x[m];
        sum[m] += t * t;
      }
    }
    for (std::size_t m = 0; m < len; ++m) {
      OfferPair(sum[m], best, limit, [&](auto&& f) {
        for (std::size_t c = 0; c < nc; ++c) f(xi[c], cells[c * nr + j0 + m]);
      });
    }
  }
}

// A k-d tree over rows of moderate magnitude. A box is skipped when the sum of its squared
// gaps to the query, taken column by column like a distance, is safe and its root exceeds the
// current k-th distance: every row inside has a plain sum at least that large (rounding is
// monotone and the terms are summed in the same order), hence a larger distance.
class TKdTree {
 public:
  static constexpr std::size_t kLeaf = 16;

  TKdTree(const double* cells, std::size_t nr, std::size_t nc, std::size_t first, std::size_t count)
      : FNc(nc), FPts(count * nc), FRow(count) {
    std::vector<std::size_t> perm(count);
    for (std::size_t t = 0; t < count; ++t) perm[t] = first + t;
    auto at = [&](std::size_t row, std::size_t c) { return cells[c * nr + row]; };
    Build(perm, 0, count, at);
    for (std::size_t t = 0; t < count; ++t) {
      FRow[t] = perm[t];
      for (std::size_t c = 0; c < nc; ++c) FPts[t * nc + c] = at(perm[t], c);
    }
  }

  std::size_t Size() const { return FRow.size(); }
  std::size_t RowAt(std::size_t t) const { return FRow[t]; }

  // The k nearest distances of the t-th row in tree order.
  void Search(std::size_t t, TBestK& best) const {
    best.Reset();
    double limit = SumSqLimit(best.Bound());
    Visit(0, FPts.data() + t * FNc, best, limit);
  }

 private:
  struct TNode {
    std::size_t Begin, End;
    std::size_t Left = 0, Right = 0;  // 0: a leaf (the root is never a child)
  };

  template <class At>
  std::size_t Build(std::vector<std::size_t>& perm, std::size_t b, std::size_t e, At&& at) {
    const std::size_t id = FNodes.size();
    FNodes.push_back({b, e});
    FLo.resize(FLo.size() + FNc);
    FHi.resize(FHi.size() + FNc);
    std::size_t split = 0;
    double spread = 0.0;
    for (std::size_t c = 0; c < FNc; ++c) {
      double lo = at(perm[b], c), hi = lo;
      for (std::size_t t = b + 1; t < e; ++t) {
        const double v = at(perm[t], c);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      FLo[id * FNc + c] = lo;
      FHi[id * FNc + c] = hi;
      if (hi - lo > spread) {
        spread = hi - lo;
        split = c;
      }
    }
    if (e - b <= kLeaf || !(spread > 0.0)) return id;
    const std::size_t mid = b + (e - b) / 2;
    std::nth_element(perm.begin() + static_cast<std::ptrdiff_t>(b),
                     perm.begin() + static_cast<std::ptrdiff_t>(mid),
                     perm.begin() + static_cast<std::ptrdiff_t>(e),
                     [&](std::size_t r1, std::size_t r2) { return at(r1, split) < at(r2, split); });
    const std::size_t left = Build(perm, b, mid, at);
    const std::size_t right = Build(perm, mid, e, at);
    FNodes[id].Left = left;
    FNodes[id].Right = right;
    return id;
  }

  double GapSumSq(std::size_t id, const double* q) const {
    const double* lo = FLo.data() + id * FNc;
    const double* hi = FHi.data() + id * FNc;
    double s = 0.0;
    for (std::size_t c = 0; c < FNc; ++c) {
      const double g = q[c] < lo[c] ? lo[c] - q[c] : (q[c] > hi[c] ? q[c] - hi[c] : 0.0);
      s += g * g;
    }
    return s;
  }

  static bool Beyond(double gap, const TBestK& best) {
    return gap >= 0x1p-960 && std::sqrt(gap) > best.Bound();
  }

  void Visit(std::size_t id, const double* q, TBestK& best, double& limit) const {
    // k rows at distance 0 (equal rows): nothing else can change the list's values.
    if (best.Bound() == 0.0) return;
    const TNode& node = FNodes[id];
    if (node.Left == 0) {
      for (std::size_t t = node.Begin; t < node.End; ++t) {
        const double* p = FPts.data() + t * FNc;
        double s = 0.0;
        for (std::size_t c = 0; c < FNc; ++c) {
          const double d = q[c] - p[c];
          s += d * d;
        }
        OfferPair(s, best, limit, [&](auto&& f) {
          for (std::size_t c = 0; c < FNc; ++c) f(q[c], p[c]);
        });
      }
      return;
    }
    const double gl = GapSumSq(node.Left, q);
    const double gr = GapSumSq(node.Right, q);
    const std::size_t near = gl <= gr ? node.Left : node.Right;
    const std::size_t far = gl <= gr ? node.Right : node.Left;
    if (!Beyond(std::min(gl, gr), best)) Visit(near, q, best, limit);
    if (!Beyond(std::max(gl, gr), best)) Visit(far, q, best, limit);
  }

  std::size_t FNc;
  std::vector<double> FPts;  // row-major, in tree order
  std::vector<std::size_t> FRow;
  std::vector<TNode> FNodes;
  std::vector<double> FLo, FHi;  // each node's box, FNc values per node
};

// The tree needs finite values small enough that no plain sum over its columns can leave the
// safe range from above, and few enough columns to pay.
bool TreeFits(const double* cells, std::size_t nr, std::size_t nc, std::size_t first,
              std::size_t count) {
  if (nc < 1 || nc > 16 || count < 64) return false;
  for (std::size_t c = 0; c < nc; ++c) {
    const double* x = cells + c * nr + first;
    for (std::size_t m = 0; m < count; ++m) {
      if (!(std::fabs(x[m]) <= 0x1p400)) return false;
    }
  }
  return true;
}

// (distance / width)² from the plain sum of squares s where it and width² are safe, else from
// the scaled distance, so the kernel depends on the ratio alone.
template <class Visit>
double GaussExponent(double s, double width, Visit&& pairs) {
  const double w2 = width * width;
  if ((SafeSumSq(s) || s == 0.0) && SafeSumSq(w2)) return s / w2;
  const double r = detail::RootSumSqDiff(pairs) / std::fabs(width);
  return r * r;
}

}  // namespace

void MeanDistanceKNN(TMatrix* Data, Integer k, Integer FirstRow, Integer LastRow, TVector& Result) {
  if (Data == nullptr) return;
  // The clamped range is held across Result's handler.
  detail::TUseGuard use(Data, &Result);
  const Integer n = Data->NrOfRows();
  if (n < 1) return;
  FirstRow = std::clamp<Integer>(FirstRow, 1, n);
  LastRow = std::clamp<Integer>(LastRow, 1, n);
  if (LastRow < FirstRow) std::swap(FirstRow, LastRow);
  k = std::clamp<Integer>(k, 1, 50);
  k = std::min(k, n);
  // Fewer rows than k would average unfilled list entries.
  k = std::min(k, LastRow - FirstRow + 1);
  const auto nr = static_cast<std::size_t>(n);
  const auto nc = static_cast<std::size_t>(std::max<Integer>(Data->NrOfColumns(), 0));
  const double* cells = nc > 0 ? detail::TMatrixAccess::Cells(*Data) : nullptr;
  const auto first = static_cast<std::size_t>(FirstRow - 1);
  const auto count = static_cast<std::size_t>(LastRow - FirstRow + 1);
  TBestK best(static_cast<std::size_t>(k));
  // Result's handler may change the data's values between rows: then each row is measured
  // from the cells as they are when its turn comes.
  if (!Result.OnChange() && TreeFits(cells, nr, nc, first, count)) {
    const TKdTree tree(cells, nr, nc, first, count);
    std::vector<double> mean(count);
    for (std::size_t t = 0; t < tree.Size(); ++t) {
      tree.Search(t, best);
      mean[tree.RowAt(t) - first] = best.Mean();
    }
    for (std::size_t m = 0; m < count; ++m) {
      Result.SetVal(FirstRow + static_cast<Integer>(m), mean[m]);
    }
    return;
  }
  std::vector<double> xi(nc);
  for (Integer i = FirstRow; i <= LastRow; ++i) {
    best.Reset();
    ScanRows(cells, nr, nc, static_cast<std::size_t>(i - 1), first, first + count - 1, best, xi);
    Result.SetVal(i, best.Mean());
  }
}

void FindNearestNeighbors(Integer k, TMatrix* Data, Integer FirstRow, Integer LastRow,
                          TVector* Probe, TMatrix* Neighbors, TCalcDistFunc DistFunc) {
  if (Data == nullptr || Neighbors == nullptr || (Probe == nullptr && DistFunc == nullptr)) {
    return;
  }
  // k, the sizes and the data's cells are held across the user's distance function and the
  // handler of Neighbors.
  detail::TUseGuard use(Data, Probe, Neighbors);
  k = std::min({k, 100, Data->NrOfRows()});
  // Only the first k places of the 101-place list are reported, and those depend on nothing
  // behind them: a candidate changes them exactly when it is <= the k-th entry, and then goes
  // in front of the first entry it is <= to. So a k-place list with a one-comparison
  // rejection gives the same neighbours; NaN, never <=, is always rejected.
  const auto uk = static_cast<std::size_t>(std::max<Integer>(k, 0));
  std::array<double, 100> dist;
  std::array<Integer, 100> row;
  dist.fill(uc_MaxReal);
  row.fill(0);
  auto offer = [&](double d, Integer r) {
    if (!(d <= dist[uk - 1])) return;
    std::size_t at = 0;
    while (!(d <= dist[at])) ++at;
    for (std::size_t m = uk - 1; m > at; --m) {
      dist[m] = dist[m - 1];
      row[m] = row[m - 1];
    }
    dist[at] = d;
    row[at] = r;
  };
  if (DistFunc != nullptr) {
    // The user's function is called for every row, also when nothing is to be reported.
    for (Int64 r64 = FirstRow; r64 <= LastRow; ++r64) {
      const double d = DistFunc(static_cast<Integer>(r64));
      if (uk > 0) offer(d, static_cast<Integer>(r64));
    }
  } else if (uk > 0 && FirstRow <= LastRow) {
    // Rows and columns outside the data read as 0; the terms of each row are summed in
    // column order, a block of rows at a time from the column-major cells.
    const Integer nr = Data->NrOfRows();
    const Integer nc = Data->NrOfColumns();
    const Integer np = Probe->NrOfElem();
    std::vector<double> probe(static_cast<std::size_t>(std::max<Integer>(np, 0)));
    for (Integer c = 1; c <= np; ++c) probe[static_cast<std::size_t>(c - 1)] = Probe->GetVal(c);
    const double outside = detail::RootSumSq([&probe](auto&& f) {  // a row outside the data
      for (const double v : probe) f(0.0 - v);
    });
    const double* cells = nr > 0 && nc > 0 ? detail::TMatrixAccess::Cells(*Data) : nullptr;
    const auto unr = static_cast<std::size_t>(nr);
    constexpr Int64 kBlock = 1024;
    std::array<double, kBlock> sum;
    Int64 r64 = FirstRow;
    while (r64 <= LastRow) {
      if (r64 < 1 || r64 > nr || cells == nullptr) {
        offer(outside, static_cast<Integer>(r64));
        ++r64;
        continue;
      }
      const Int64 end = std::min<Int64>({LastRow, static_cast<Int64>(nr), r64 + kBlock - 1});
      const auto len = static_cast<std::size_t>(end - r64 + 1);
      const auto first = static_cast<std::size_t>(r64 - 1);
      std::fill_n(sum.begin(), len, 0.0);
      for (Integer c = 1; c <= np; ++c) {
        const double pc = probe[static_cast<std::size_t>(c - 1)];
        if (c <= nc) {
          const double* x = cells + static_cast<std::size_t>(c - 1) * unr + first;
          for (std::size_t m = 0; m < len; ++m) {
            const double t = x[m] - pc;
            sum[m] += t * t;
          }
        } else {
          const double t = 0.0 - pc;
          for (std::size_t m = 0; m < len; ++m) sum[m] += t * t;
        }
      }
      for (std::size_t m = 0; m < len; ++m) {
        double d = std::sqrt(sum[m]);
        if (!SafeSumSq(sum[m])) {
          d = detail::RootSumSqDiff([&](auto&& f) {
            for (Integer c = 1; c <= np; ++c) {
              const double v =
                  c <= nc ? cells[static_cast<std::size_t>(c - 1) * unr + first + m] : 0.0;
              f(v, probe[static_cast<std::size_t>(c - 1)]);
            }
          });
        }
        if (d <= dist[uk - 1]) offer(d, static_cast<Integer>(r64 + static_cast<Int64>(m)));
      }
      r64 = end + 1;
    }
  }
  for (Integer m = 1; m <= k; ++m) {
    Neighbors->SetVal(1, m, row[static_cast<std::size_t>(m - 1)]);
    Neighbors->SetVal(2, m, dist[static_cast<std::size_t>(m - 1)]);
  }
}

void EstimateByKNN(TMatrix* Data, TVector* Prop, Integer k, TKnnWMode WMode, double Param,
                   TVector* Probe, double& Estimate, double& MeanDistance) {
  Estimate = 0.0;
  MeanDistance = 0.0;
  if (Data == nullptr || Prop == nullptr || Probe == nullptr) return;
  // k and the neighbours' rows are held across the progress reports of the median's sort
  // and of the regression.
  detail::TUseGuard use(Data, Prop, Probe);
  // The neighbour search fills at most 100 rows.
  k = std::min({k, 100, Data->NrOfRows()});
  if (k < 1) return;
  TMatrix nb(nullptr);
  nb.Resize(2, k);
  FindNearestNeighbors(k, Data, 1, Data->NrOfRows(), Probe, &nb, nullptr);

  std::vector<double> d(static_cast<std::size_t>(k));
  std::vector<double> y(static_cast<std::size_t>(k));
  std::vector<Integer> rows(static_cast<std::size_t>(k));
  double sumDist = 0.0;
  for (Integer n = 0; n < k; ++n) {
    const auto un = static_cast<std::size_t>(n);
    const double rowIx = nb.GetVal(1, n + 1);
    rows[un] = static_cast<Integer>(Round(rowIx));
    d[un] = nb.GetVal(2, n + 1);
    y[un] = Prop->GetVal(rows[un]);
    sumDist += d[un];
  }
  MeanDistance = sumDist / k;
  const double s = MeanDistance == 0.0 ? 0.001 : MeanDistance;

  switch (WMode) {
    case kwmGauss:
    case kwmLinear: {
      double sw = 0.0;
      double swy = 0.0;
      for (std::size_t n = 0; n < d.size(); ++n) {
        double w = 0.0;
        if (WMode == kwmGauss) {
          const double z = Param * d[n] / s;
          w = std::exp(-(z * z));
        } else {
          w = 1.0 - d[n] / s / Param;
          if (!(w > 0.0)) continue;
        }
        sw += w;
        swy += w * y[n];
      }
      // Weights that all vanish (a Gauss kernel can underflow) give no estimate: 0.
      Estimate = sw > 0.0 ? swy / sw : 0.0;
      break;
    }
    case kwmAverage: {
      double sy = 0.0;
      for (double v : y) sy += v;
      Estimate = sy / k;
      break;
    }
    case kwmMedian: {
      TVector vals(nullptr);
      vals.SetVecSize(k);
      for (Integer n = 1; n <= k; ++n) vals.SetVal(n, y[static_cast<std::size_t>(n - 1)]);
      double q1 = 0.0, q2 = 0.0, q3 = 0.0;
      vals.Quartiles(1, k, q1, q2, q3);
      Estimate = q2;
      break;
    }
    case kwmBiQuad: {
      const Integer p = Data->NrOfColumns();
      const Int64 ncoef64 = 1 + 2 * static_cast<Int64>(p) + static_cast<Int64>(p) * (p - 1) / 2;
      if (ncoef64 > std::numeric_limits<Integer>::max()) break;  // no design matrix that wide
      const auto ncoef = static_cast<Integer>(ncoef64);
      TMatrix design(nullptr);
      TVector rhs(nullptr);
      TVector coef(nullptr);
      design.Resize(ncoef, k);
      rhs.SetVecSize(k);
      coef.SetVecSize(ncoef);
      std::vector<double> terms(static_cast<std::size_t>(ncoef));
      // 1, x(1)..x(p), x(1)²..x(p)², then x(j)·x(l) for j < l.
      auto fillTerms = [&](auto value) {
        std::size_t t = 0;
        terms[t++] = 1.0;
        for (Integer j = 1; j <= p; ++j) terms[t++] = value(j);
        for (Integer j = 1; j <= p; ++j) terms[t++] = value(j) * value(j);
        for (Integer j = 1; j <= p; ++j) {
          for (Integer l = j + 1; l <= p; ++l) terms[t++] = value(j) * value(l);
        }
      };
      for (Integer n = 1; n <= k; ++n) {
        const Integer row = rows[static_cast<std::size_t>(n - 1)];
        fillTerms([&](Integer j) { return Data->GetVal(j, row); });
        for (Integer t = 1; t <= ncoef; ++t)
          design.SetVal(t, n, terms[static_cast<std::size_t>(t - 1)]);
        rhs.SetVal(n, y[static_cast<std::size_t>(n - 1)]);
      }
      bool nearSingular = false;
      if (detail::SolveBySingValDecomp(&design, &rhs, &coef, nullptr, nearSingular)) {
        fillTerms([&](Integer j) { return Probe->GetVal(j); });
        double e = 0.0;
        for (Integer t = 1; t <= ncoef; ++t)
          e += coef.GetVal(t) * terms[static_cast<std::size_t>(t - 1)];
        Estimate = e;
      }
      break;
    }
  }
}

double CalcGaussKernel(TVector* x, TVector* y, double width) {
  if (x == nullptr || y == nullptr) return 0.0;
  double s = 0.0;
  for (Integer i = 1; i <= y->NrOfElem(); ++i) {
    const double t = x->GetVal(i) - y->GetVal(i);
    s += t * t;
  }
  double q = GaussExponent(s, width, [&](auto&& f) {
    for (Integer i = 1; i <= y->NrOfElem(); ++i) f(x->GetVal(i), y->GetVal(i));
  });
  if (q > 20.0) q = 20.0;  // NaN (width 0, identical vectors) passes through
  return std::exp(-q);
}

double CalcGaussKernelMat(TVector* x, TMatrix* M, Integer RowIx, double width) {
  if (x == nullptr || M == nullptr) return 0.0;
  double s = 0.0;
  for (Integer i = 1; i <= M->NrOfColumns(); ++i) {
    const double t = x->GetVal(i) - M->GetVal(i, RowIx);
    s += t * t;
  }
  double q = GaussExponent(s, width, [&](auto&& f) {
    for (Integer i = 1; i <= M->NrOfColumns(); ++i) f(x->GetVal(i), M->GetVal(i, RowIx));
  });
  if (q > 20.0) q = 20.0;
  return std::exp(-q);
}

}  // namespace NUV_math2
}  // namespace nuv
