#include "nuv/analysis/math2_kmeans.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "nuv/base/errors.hpp"
#include "nuv/base/hooks.hpp"
#include "nuv/base/scaling.hpp"
#include "nuv/base/usecount.hpp"
#include "nuv/matrix/TIntMatrix.hpp"
#include "nuv/matrix/detail/matrix_access.hpp"
#include "nuv/platform/random.hpp"
#include "nuv/platform/rounding.hpp"

namespace nuv {
inline namespace NUV_math2 {
namespace {

constexpr const char* kKMeans = "kMeansClustering";
constexpr Integer kMaxIterations = 1000;
constexpr std::size_t kBlock = 2048;  // rows per nearest-centre block

using V2 = double __attribute__((vector_size(16)));
using V2i = long long __attribute__((vector_size(16)));

V2 Load2(const double* p) {
  V2 v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

// Nearest of the K centres to each of the rows first .. first + count - 1 by squared Euclidean
// distance; x holds the data variable by variable (x[c·N + i]), ct the centres likewise
// (ct[c·K + k]). Every distance is summed in column order with the same operations as one row
// at a time, and the centres are scanned from the largest double with a strict less-than, so
// the lowest number wins ties and a row whose every distance is NaN or +inf keeps cluster 0.
// Eight rows go through the centres together, two per vector.
void NearestCenters(const double* x, std::size_t N, std::size_t p, const double* ct, std::size_t K,
                    std::size_t first, std::size_t count, Integer* best) {
  std::size_t i = first;
  const std::size_t end = first + count;
  for (; i + 8 <= end; i += 8) {
    V2 bd[4];
    V2i bk[4];
    for (int h = 0; h < 4; ++h) {
      bd[h] = V2{DBL_MAX, DBL_MAX};
      bk[h] = V2i{0, 0};
    }
    for (std::size_t k = 0; k < K; ++k) {
      V2 acc[4] = {};
      for (std::size_t c = 0; c < p; ++c) {
        const double* xc = x + c * N + i;
        const double m = ct[c * K + k];
        const V2 mv{m, m};
        for (int h = 0; h < 4; ++h) {
          const V2 t = Load2(xc + 2 * h) - mv;
          acc[h] += t * t;
        }
      }
      const auto kk = static_cast<long long>(k + 1);
      const V2i kv{kk, kk};
      for (int h = 0; h < 4; ++h) {
        const V2i less = reinterpret_cast<V2i>(acc[h] < bd[h]);
        bd[h] = reinterpret_cast<V2>((reinterpret_cast<V2i>(acc[h]) & less) |
                                     (reinterpret_cast<V2i>(bd[h]) & ~less));
        bk[h] = (kv & less) | (bk[h] & ~less);
      }
    }
    for (int h = 0; h < 4; ++h) {
      best[i - first + 2 * h] = static_cast<Integer>(bk[h][0]);
      best[i - first + 2 * h + 1] = static_cast<Integer>(bk[h][1]);
    }
  }
  for (; i < end; ++i) {
    double bestDist = DBL_MAX;
    Integer b = 0;
    for (std::size_t k = 0; k < K; ++k) {
      double dist = 0.0;
      for (std::size_t c = 0; c < p; ++c) {
        const double t = x[c * N + i] - ct[c * K + k];
        dist += t * t;
      }
      if (dist < bestDist) {
        bestDist = dist;
        b = static_cast<Integer>(k + 1);
      }
    }
    best[i - first] = b;
  }
}

// The live rows of FindCenters, row by row (Data holds them column by column), with each
// row's first nearest partner among the rows after it. Positions are 0-based from the first
// live row. Distances are summed in column order with the operations of the full search, so
// every value compared is the same bits.
class TNearestCache {
 public:
  TNearestCache(double ToWork, bool Scaled) : FToWork(ToWork), FScaled(Scaled) {}

  bool Built() const { return FBuilt; }

  // Takes the M live rows from row First of Data and finds every row's partner.
  void Build(const TMatrix& Data, Integer First, std::size_t M) {
    FP = static_cast<std::size_t>(Data.NrOfColumns());
    FM = M;
    FX.resize(FM * FP);
    for (std::size_t k = 0; k < FM; ++k) Take(Data, First, k);
    FNear.assign(FM, 0);
    FDist.assign(FM, 0.0);
    for (std::size_t k = 0; k + 1 < FM; ++k) Rescan(k);
    FBuilt = true;
  }

  // Whether the live rows of Data are still the ones held (bit for bit).
  bool Holds(const TMatrix& Data, Integer First) const {
    const double* x = detail::TMatrixAccess::Cells(Data);
    const auto rows = static_cast<std::size_t>(Data.NrOfRows());
    const auto base = static_cast<std::size_t>(First - 1);
    for (std::size_t k = 0; k < FM; ++k) {
      for (std::size_t c = 0; c < FP; ++c) {
        if (std::memcmp(&x[c * rows + base + k], &FX[k * FP + c], sizeof(double)) != 0) {
          return false;
        }
      }
    }
    return true;
  }

  // The pair the full search takes: its seed (0, 1) when that distance is NaN, else the first
  // row, in order, at the least distance to its partner.
  void ClosestPair(std::size_t& P, std::size_t& Q) const {
    P = 0;
    Q = 1;
    if (std::isnan(Distance(0, 1))) return;
    for (std::size_t k = 1; k + 1 < FM; ++k) {
      if (Before(FDist[k], FDist[P])) P = k;
    }
    Q = FNear[P];
  }

  // After Data merged row P into its place, moved the last row into Q's place and dropped the
  // last: takes the two rows again and renews the partners that changed.
  void Merged(const TMatrix& Data, Integer First, std::size_t P, std::size_t Q) {
    const std::size_t last = FM - 1;
    --FM;
    Take(Data, First, P);
    if (Q < FM) Take(Data, First, Q);
    for (std::size_t k = 0; k + 1 < FM; ++k) {
      const std::size_t nk = FNear[k];
      if (k == P || k == Q || nk == P || nk == Q || nk == last) {
        Rescan(k);
        continue;
      }
      // Every other partner kept its distance: only rows P and Q can come first now.
      if (P > k) Offer(k, P);
      if (Q > k && Q < FM) Offer(k, Q);
    }
  }

 private:
  // NaN ranks behind every number (and +inf).
  static bool Before(double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); }

  void Take(const TMatrix& Data, Integer First, std::size_t K) {
    const double* x = detail::TMatrixAccess::Cells(Data);
    const auto rows = static_cast<std::size_t>(Data.NrOfRows());
    const std::size_t r = static_cast<std::size_t>(First - 1) + K;
    for (std::size_t c = 0; c < FP; ++c) FX[K * FP + c] = x[c * rows + r];
  }

  // The squared distance of rows I < J as the full search forms it.
  double Distance(std::size_t I, std::size_t J) const {
    const double* a = FX.data() + I * FP;
    const double* b = FX.data() + J * FP;
    double s = 0.0;
    if (FScaled) {
      for (std::size_t c = 0; c < FP; ++c) {
        const double t = a[c] * FToWork - b[c] * FToWork;
        s += t * t;
      }
    } else {
      for (std::size_t c = 0; c < FP; ++c) {
        const double t = a[c] - b[c];
        s += t * t;
      }
    }
    return s;
  }

  void Rescan(std::size_t K) {
    std::size_t best = K + 1;
    double d = Distance(K, best);
    for (std::size_t j = K + 2; j < FM; ++j) {
      const double v = Distance(K, j);
      if (Before(v, d)) {
        d = v;
        best = j;
      }
    }
    FNear[K] = best;
    FDist[K] = d;
  }

  // Row J as a partner of row K, at a new distance: first if nearer, or as near and earlier.
  void Offer(std::size_t K, std::size_t J) {
    const double v = Distance(K, J);
    const bool same = v == FDist[K] || (std::isnan(v) && std::isnan(FDist[K]));
    if (Before(v, FDist[K]) || (same && J < FNear[K])) {
      FDist[K] = v;
      FNear[K] = J;
    }
  }

  double FToWork;
  bool FScaled;
  bool FBuilt = false;
  std::size_t FP = 0, FM = 0;
  std::vector<double> FX;          // FX[k·FP + c]: column c of live row k
  std::vector<std::size_t> FNear;  // first nearest later row of each row
  std::vector<double> FDist;       // its distance
};

}  // namespace

double kMeansClustering(TMatrix* Data, Integer Ignored1, Integer Ignored2, Integer NumClusters,
                        TMatrix& Centers, TIntVector& ClusterIx) {
  TIntVector sizes(nullptr);
  return kMeansClustering(Data, Ignored1, Ignored2, NumClusters, 0, Centers, ClusterIx, sizes);
}

double kMeansClustering(TMatrix* Data, Integer /*Ignored1*/, Integer /*Ignored2*/,
                        Integer NumClusters, Integer RandSeed, TMatrix& Centers,
                        TIntVector& ClusterIx, TIntVector& ClusterSize) {
  if (Data == nullptr) return -1.0;
  const Integer N = Data->NrOfRows();
  const Integer p = Data->NrOfColumns();
  const Integer K = NumClusters;
  if (K > N) {
    detail::RaiseFunction<ENUVMath2Error>(kKMeans,
                                          "number of clusters is greater than number of objects");
  }
  if (K < 1) return -1.0;
  // Progress procedure and handlers run while the sizes below are held: none may resize the
  // data or the results; the resizes of this call pass one by one.
  detail::TUseGuard use(Data, &Centers, &ClusterIx, &ClusterSize);

  // Working copy of the data and the centres, both variable by variable, and the assignment.
  const auto uN = static_cast<std::size_t>(N);
  const auto up = static_cast<std::size_t>(p);
  const auto uK = static_cast<std::size_t>(K);
  std::vector<double> x, ct, sums;
  std::vector<Integer> idx, counts, best;
  try {
    x.resize(uN * up);
    ct.resize(up * uK);
    sums.resize(up * uK);
    idx.resize(uN);
    best.resize(kBlock);
    counts.resize(uK);
  } catch (const std::bad_alloc&) {
    detail::RaiseFunction<ENUVMath2Error>(kKMeans, "not enough memory on heap");
  } catch (const std::length_error&) {
    detail::RaiseFunction<ENUVMath2Error>(kKMeans, "not enough memory on heap");
  }
  // The matrix keeps its cells variable by variable too; reading them fires nothing.
  if (uN * up > 0) {
    const double* cells = detail::TMatrixAccess::Cells(*Data);
    std::copy(cells, cells + uN * up, x.begin());
  }
  // Data of extreme magnitude are clustered in units of 2^e, where their squared distances
  // neither overflow nor underflow; centres and the sum of squares are given back in the
  // caller's units. A power of two scales exactly, so the partition is the one of any unit.
  const int e = detail::SafeScaleExponent(detail::MaxAbsOf([&x](auto&& f) {
    for (double v : x) f(v);
  }));
  const double toWork = detail::ScaleFactor(e);
  auto toCaller = [e](double v) { return detail::ScaleUp(v, e); };
  if (e != 0) {
    for (double& v : x) v *= toWork;
  }

  if (Centers.NrOfColumns() != p || Centers.NrOfRows() != K) {
    use.AllowResize(&Centers);
    Centers.Resize(p, K);
  }
  if (ClusterIx.NrOfElem() != N) {
    use.AllowResize(&ClusterIx);
    ClusterIx.Resize(N);
  }
  use.AllowResize(&ClusterSize);
  ClusterSize.Resize(K);

  if (RandSeed > 0) SetRandSeed(RandSeed);
  for (Integer k = 0; k < K; ++k) {
    const Integer row = RandSeed > 0 ? Random(N) : k;
    for (Integer c = 0; c < p; ++c) {
      Centers.SetVal(c + 1, k + 1,
                     toCaller(x[static_cast<std::size_t>(c) * uN + static_cast<std::size_t>(row)]));
    }
  }

  Integer iterations = 0;
  for (;;) {
    StepProcStat();
    ++iterations;
    // Each round starts from the centres and indices the containers hold, so that a progress
    // procedure or handler that changes them is seen (on entry: the caller's indices).
    for (Integer k = 0; k < K; ++k) {
      for (Integer c = 0; c < p; ++c) {
        ct[static_cast<std::size_t>(c) * uK + static_cast<std::size_t>(k)] =
            Centers.GetVal(c + 1, k + 1) * toWork;
      }
    }
    // A handler of the index vector may change it while it is written: then all indices are
    // read first. Without one, nothing else can, and each block reads its own.
    const bool ixWatched = static_cast<bool>(ClusterIx.OnChange());
    if (ixWatched) {
      for (std::size_t i = 0; i < uN; ++i) idx[i] = ClusterIx.GetVal(static_cast<Integer>(i + 1));
    }
    bool changed = false;
    // The sums of the new clusters are formed block by block while the rows are in cache;
    // they are used only when nobody watches the centres and sizes (checked after the pass,
    // as a handler may attach one). Each sum still takes its rows in ascending order.
    std::fill(sums.begin(), sums.end(), 0.0);
    std::fill(counts.begin(), counts.end(), 0);
    // The nearest centres depend only on the working copies, so a block of them is formed
    // before the index vector is written, still row by row.
    for (std::size_t i0 = 0; i0 < uN; i0 += kBlock) {
      const std::size_t len = std::min(kBlock, uN - i0);
      NearestCenters(x.data(), uN, up, ct.data(), uK, i0, len, best.data());
      for (std::size_t m = 0; m < len; ++m) {
        const std::size_t i = i0 + m;
        if (!ixWatched) idx[i] = ClusterIx.GetVal(static_cast<Integer>(i + 1));
        if (best[m] != idx[i]) {
          idx[i] = best[m];
          ClusterIx.SetVal(static_cast<Integer>(i + 1), best[m]);
          changed = true;
        }
        const Integer k = best[m];
        if (k >= 1) ++counts[static_cast<std::size_t>(k - 1)];
      }
      for (std::size_t c = 0; c < up; ++c) {
        const double* xc = x.data() + c * uN + i0;
        double* sc = sums.data() + c * uK;
        for (std::size_t m = 0; m < len; ++m) {
          if (best[m] >= 1) sc[best[m] - 1] += xc[m];
        }
      }
    }
    // The first round always recounts: an index vector that already holds the nearest-centre
    // assignment would otherwise leave the initial rows as centres and the sizes uncounted.
    if (iterations == 1) changed = true;
    if (changed && (Centers.OnChange() || ClusterSize.OnChange())) {
      // A handler watches: clear both, add row by row and divide through the containers, so
      // that it sees every write (one OnChange per cell written) and the partial sums.
      ClusterSize.Fill(0);
      Centers.Fill(0.0);
      for (Integer i = 0; i < N; ++i) {
        const Integer k = idx[static_cast<std::size_t>(i)];
        if (k < 1 || k > K) continue;
        ClusterSize.SetVal(
            k, static_cast<Integer>(static_cast<Cardinal>(ClusterSize.GetVal(k)) + Cardinal{1}));
        for (Integer c = 0; c < p; ++c) {
          Centers.SetVal(
              c + 1, k,
              Centers.GetVal(c + 1, k) +
                  toCaller(x[static_cast<std::size_t>(c) * uN + static_cast<std::size_t>(i)]));
        }
      }
      for (Integer k = 1; k <= K; ++k) {
        const Integer n = ClusterSize.GetVal(k);
        if (n == 0) continue;
        for (Integer c = 1; c <= p; ++c) Centers.SetVal(c, k, Centers.GetVal(c, k) / n);
      }
      for (Integer k = 0; k < K; ++k) {
        for (Integer c = 0; c < p; ++c) {
          ct[static_cast<std::size_t>(c) * uK + static_cast<std::size_t>(k)] =
              Centers.GetVal(c + 1, k + 1) * toWork;
        }
      }
    } else if (changed) {
      // Nobody watches: the sums of the pass, each cell written once.
      for (Integer k = 0; k < K; ++k) {
        const Integer n = counts[static_cast<std::size_t>(k)];
        ClusterSize.SetVal(k + 1, n);
        for (Integer c = 0; c < p; ++c) {
          const std::size_t at = static_cast<std::size_t>(c) * uK + static_cast<std::size_t>(k);
          ct[at] = n != 0 ? sums[at] / n : 0.0;
          Centers.SetVal(c + 1, k + 1, toCaller(ct[at]));
        }
      }
    }
    if (!changed || iterations > kMaxIterations) break;
    if (AbortMathProc) break;
  }
  if (AbortMathProc) return -1.0;

  double ssq = 0.0;
  for (Integer i = 0; i < N; ++i) {
    const Integer k = idx[static_cast<std::size_t>(i)];
    double d = 0.0;
    for (Integer c = 0; c < p; ++c) {
      const double m = (k >= 1 && k <= K)
                           ? ct[static_cast<std::size_t>(c) * uK + static_cast<std::size_t>(k - 1)]
                           : 0.0;
      const double t = x[static_cast<std::size_t>(c) * uN + static_cast<std::size_t>(i)] - m;
      d += t * t;
    }
    ssq += d;
  }
  if (e != 0) ssq = std::ldexp(ssq, 2 * e);  // may overflow: the sum itself is then too large

  // Renumber by decreasing size. Clusters of equal size come out in the order the comb sort of
  // the rows leaves them.
  {
    TMatrix saved(nullptr);
    saved.Clone(&Centers);
    TIntMatrix order(nullptr);
    order.Resize(2, K);
    for (Integer k = 1; k <= K; ++k) {
      order.SetVal(1, k, k);
      order.SetVal(2, k, ClusterSize.GetVal(k));
    }
    order.SortRows(2, false, 0, 0, 0, 0);
    ClusterSize.SortElems(false, 0, 0);
    for (Integer r = 1; r <= K; ++r) order.SetVal(2, r, r);
    order.SortRows(1, true, 0, 0, 0, 0);
    for (Integer i = 0; i < N; ++i) {
      ClusterIx.SetVal(i + 1, order.GetVal(2, idx[static_cast<std::size_t>(i)]));
    }
    for (Integer k = 1; k <= K; ++k) {
      const Integer nk = order.GetVal(2, k);
      for (Integer c = 1; c <= p; ++c) Centers.SetVal(c, nk, saved.GetVal(c, k));
    }
  }

  if (iterations > kMaxIterations) {
    detail::RaiseFunction<ENUVMath2Error>(kKMeans, "max. number of iterations exceeded");
  }
  return ssq;
}

Integer kMeansEstimatedSteps(Integer a, Integer b, Integer c) {
  // Products in 64 bits, the bounds tested in double: a negative product gives NaN under the
  // root, and NaN or anything below 20 gives 20.
  const auto ab = static_cast<double>(static_cast<Int64>(a) * b);
  const auto ac = static_cast<double>(static_cast<Int64>(a) * c);
  const double est =
      0.18232 * std::sqrt(ab) - 0.00092427 * a - 0.00017557 * ac + 0.38775 * std::sqrt(ac) - 108.0;
  if (!(est >= 20.0)) return 20;
  if (est >= 2147483647.0) return 2147483647;
  return static_cast<Integer>(Round(est));
}

void FindCenters(TMatrix* Data, Integer FirstRow, Integer LastRow, Integer NumCenters,
                 TMatrix& Centers, double& MeanSeparation) {
  if (Data == nullptr || NumCenters < 1) return;
  // The live rows, their weights and the sizes are held across the progress procedure and
  // the handlers of Data and Centers: none of them may resize either.
  detail::TUseGuard use(Data, &Centers);
  const Integer p = Data->NrOfColumns();
  // Rows outside the data would only be phantom rows of zeros; keeping the live range inside
  // the data also bounds the work and the weight list.
  Integer first = std::max<Integer>(FirstRow, 1);
  Integer last = std::min(LastRow, Data->NrOfRows());
  TMatrix saved(nullptr);
  saved.Clone(Data);
  std::vector<double> w(last >= first ? static_cast<std::size_t>(last - first + 1) : 0u, 1.0);
  auto live = [&] { return static_cast<Int64>(last) - first + 1; };
  auto weight = [&](Integer row) -> double& { return w[static_cast<std::size_t>(row - first)]; };
  // Squared distances in units of 2^e where the data's magnitude is extreme (see scaling.hpp):
  // the search and the separation then hold at any scale.
  const int e = detail::SafeScaleExponent(detail::MaxAbsOf([&](auto&& f) {
    for (Integer r = first; r <= last; ++r) {
      for (Integer c = 1; c <= p; ++c) f(Data->GetVal(c, r));
    }
  }));
  const double toWork = detail::ScaleFactor(e);

  // The search merges the first pair in scan order (i < j, i then j ascending) at the least
  // distance; NaN distances never win, unless the first pair's (the search's seed) is NaN.
  // Each live row keeps its first nearest partner among the rows after it, so a step scans
  // one value per row and recomputes only the rows whose partner changed: the same pairs as
  // comparing every pair, in O(n²) time for most data rather than O(n³).
  TNearestCache cache(e == 0 ? 1.0 : toWork, e != 0);
  bool watched = false;  // user code may write Data: compare its rows with the cache's
  while (live() > NumCenters) {
    if (MathFeedBackProc.load(std::memory_order_acquire) != nullptr) watched = true;
    StepProcStat();
    const auto m = static_cast<std::size_t>(live());
    if (!cache.Built()) {
      cache.Build(*Data, first, m);
    } else if (watched && !cache.Holds(*Data, first)) {
      cache.Build(*Data, first, m);
    }
    std::size_t pk = 0, qk = 0;
    cache.ClosestPair(pk, qk);
    const Integer pr = first + static_cast<Integer>(pk);
    const Integer qr = first + static_cast<Integer>(qk);
    if (detail::TMatrixAccess::Observed(*Data)) watched = true;
    const double wp = weight(pr);
    const double wq = weight(qr);
    for (Integer c = 1; c <= p; ++c) {
      Data->SetVal(c, pr, (Data->GetVal(c, pr) * wp + Data->GetVal(c, qr) * wq) / (wp + wq));
    }
    weight(pr) = wp + wq;
    for (Integer c = 1; c <= p; ++c) Data->SetVal(c, qr, Data->GetVal(c, last));
    weight(qr) = weight(last);
    --last;
    cache.Merged(*Data, first, pk, qk);
  }

  // Rows of Centers beyond its size ignore writes and read as zeros: only the first
  // `filled` centres are real, the other `phantoms` all lie at the origin. Treating those
  // together keeps a huge NumCenters from running for ever, with the same result.
  const Integer nc = Centers.NrOfColumns();
  const Integer filled = std::clamp<Integer>(Centers.NrOfRows(), 0, NumCenters);
  const Int64 phantoms = static_cast<Int64>(NumCenters) - filled;
  for (Integer k = 0; k < filled; ++k) {
    const Int64 r = static_cast<Int64>(first) + k;
    const Integer row = r > std::numeric_limits<Integer>::max() ? 0 : static_cast<Integer>(r);
    for (Integer c = 1; c <= nc; ++c) Centers.SetVal(c, k + 1, Data->GetVal(c, row));
  }
  if (NumCenters == 1) {
    MeanSeparation = 100000.0;  // the square root of the search's former start value 1e10
  } else {
    auto dist2c = [&](Integer k, Integer j) {  // j = 0: the origin
      double s = 0.0;
      for (Integer c = 1; c <= nc; ++c) {
        const double t = e == 0 ? Centers.GetVal(c, k) - Centers.GetVal(c, j)
                                : Centers.GetVal(c, k) * toWork - Centers.GetVal(c, j) * toWork;
        s += t * t;
      }
      return s;
    };
    double sum = 0.0;
    double nearestToOrigin = DBL_MAX;
    for (Integer k = 1; k <= filled; ++k) {
      double nearest = DBL_MAX;
      for (Integer j = 1; j <= filled; ++j) {
        if (j == k) continue;
        const double s = dist2c(k, j);
        if (s < nearest) nearest = s;
      }
      if (phantoms > 0) {
        const double s = dist2c(k, 0);
        if (s < nearest) nearest = s;
        if (s < nearestToOrigin) nearestToOrigin = s;
      }
      sum += std::sqrt(nearest);
    }
    // A lone phantom's nearest centre is the real one closest to the origin; with two or more
    // each has another at distance 0, which adds nothing.
    if (phantoms == 1) sum += std::sqrt(nearestToOrigin);
    MeanSeparation = detail::ScaleUp(sum / NumCenters, e);
  }
  // Data kept its size, so the values go back cell by cell (one OnChange each, then one more)
  // without a resize that a handler of Data could reach.
  Data->CopyFrom(&saved, 1, 1, saved.NrOfColumns(), saved.NrOfRows(), 1, 1);
}

}  // namespace NUV_math2
}  // namespace nuv
