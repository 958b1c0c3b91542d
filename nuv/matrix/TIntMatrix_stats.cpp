// TIntMatrix: counts, searches and descriptive statistics over boxes of cells.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>

#include "nuv/base/constants.hpp"
#include "nuv/base/errors.hpp"
#include "nuv/base/moments.hpp"
#include "nuv/matrix/TIntMatrix.hpp"
#include "nuv/matrix/detail/intmatrix_box.hpp"
#include "nuv/platform/random.hpp"
#include "nuv/platform/rounding.hpp"
#include "nuv/scalar/TVector.hpp"
#include "nuv/scalar/detail/selection.hpp"
#include "nuv/scalar/math1_sort.hpp"

namespace nuv {
namespace {

using detail::ForIntBox;
using detail::MakeIntBox;
using detail::TIntBox;

// Reserves room for Count values, or raises the component's memory message; a count beyond
// the 32-bit index limit of the working copies is refused the same way.
template <class T>
void ReserveOrRaise(const TIntMatrix& M, std::vector<T>& V, Int64 Count) {
  // The size check comes before reserve, so a count the working copies cannot index raises the
  // same memory message as a failed allocation, and the cast below only ever sees an accepted
  // count.
  if (!detail::WorkingCopyFits(Count)) {
    detail::RaiseComponent<ENUVMatrixError>(&M, "not enough memory on heap");
  }
  const auto n = static_cast<std::uint64_t>(Count);
  // A reserve can fail in two ways: bad_alloc, or length_error when the count passes max_size.
  // Both end in the one component error, so callers see a single failure kind.
  try {
    V.reserve(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    detail::RaiseComponent<ENUVMatrixError>(&M, "not enough memory on heap");
  } catch (const std::length_error&) {
    detail::RaiseComponent<ENUVMatrixError>(&M, "not enough memory on heap");
  }
}

}  // namespace

Integer TIntMatrix::CountValues(Integer LowCol, Integer HighCol, Integer LowRow, Integer HighRow,
                                Integer RangeLow, Integer RangeHigh) const {
  if (FIsSparse) return 0;
  // The tally is kept in 64 bits and only narrowed by WrapCount at the end, so it cannot overflow
  // partway through a box. Bounds are inclusive: RangeLow 3 and RangeHigh 5 count cells holding 3,
  // 4 or 5, and RangeLow above RangeHigh counts nothing.
  std::uint64_t n = 0;
  ForIntBox(Mat.data(), FAllocRows, MakeIntBox(*this, LowCol, LowRow, HighCol, HighRow),
            [&](Integer, Integer, Integer x) {
              if (RangeLow <= x && x <= RangeHigh) ++n;
            });
  return detail::WrapCount(n);
}

Integer TIntMatrix::CountMaskedZeros(Integer LowCol, Integer HighCol, Integer LowRow,
                                     Integer HighRow, std::uint32_t Bitmask) const {
  if (FIsSparse) return 0;
  std::uint64_t n = 0;
  ForIntBox(Mat.data(), FAllocRows, MakeIntBox(*this, LowCol, LowRow, HighCol, HighRow),
            [&](Integer, Integer, Integer x) {
              // Cells are reinterpreted as unsigned, so the mask also tests the sign bit. For
              // example, Bitmask 1 counts the even cells, negative ones included, because x & 1 is
              // zero exactly for them.
              if ((static_cast<std::uint32_t>(x) & Bitmask) == 0) ++n;
            });
  return detail::WrapCount(n);
}

Integer TIntMatrix::Dichotomize(Integer Threshold, TBool2DArray& ResultArray) const {
  // Negative sizes clamp to 0, and a sparse matrix yields an empty array and a count of 0. The
  // array is still reassigned in that case, so old contents never survive.
  const Integer nc = FIsSparse ? 0 : std::max<Integer>(FNCol, 0);
  const Integer nr = FIsSparse ? 0 : std::max<Integer>(FNRow, 0);
  try {
    // ResultArray is indexed [column][row]: one inner array of nr flags per column, all starting
    // at 0.
    ResultArray.assign(static_cast<std::size_t>(nc), TBoolArray(static_cast<std::size_t>(nr), 0));
  } catch (const std::bad_alloc&) {
    Raise("not enough memory on heap");
  }
  if (FIsSparse) return 0;
  std::uint64_t n = 0;
  ForIntBox(Mat.data(), FAllocRows, MakeIntBox(*this, 0, 0, 0, 0),
            [&](Integer c, Integer r, Integer x) {
              // The test is strictly greater, so a cell equal to Threshold stores 0 and is not
              // counted.
              const bool above = x > Threshold;
              ResultArray[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(r - 1)] =
                  above ? 1 : 0;
              if (above) ++n;
            });
  return detail::WrapCount(n);
}

void TIntMatrix::MeanVec(TDims Dim, TVector* Means) const {
  if (Means == nullptr || FIsSparse) return;
  // Any Dim other than dimColumns averages along rows instead.
  const bool perColumn = Dim == dimColumns;
  const Integer outer = perColumn ? FNCol : FNRow;
  const Integer inner = perColumn ? FNRow : FNCol;
  // The vector's events may not resize the matrix read or the vector written; its own resize
  // passes.
  const detail::TUseGuard use(this, Means);
  // The guard forbids resizing either container. AllowResize grants Means a pass only for its own
  // Resize on the next line.
  use.AllowResize(Means);
  Means->Resize(outer);
  for (Integer i = 1; i <= outer; ++i) {
    double s = 0.0;
    for (Integer j = 1; j <= inner; ++j) {
      s += static_cast<double>(perColumn ? Mat[Index(i, j)] : Mat[Index(j, i)]);
    }
    // A line with no cells stores 0.0 instead of dividing by zero. A double sum holds each Integer
    // exactly, though a long line can round.
    Means->SetVal(i, inner > 0 ? s / inner : 0.0);
  }
}

void TIntMatrix::Find(Integer LowCol, Integer HighCol, Integer LowRow, Integer HighRow,
                      Integer Value, Integer& ColIx, Integer& RowIx) const {
  // The result is 0, 0 when the matrix is sparse or the box yields no cell.
  ColIx = 0;
  RowIx = 0;
  if (FIsSparse) return;
  // Distances in 64 bits: |x - Value| of two 32-bit cells may exceed the 32-bit range.
  Int64 best = std::numeric_limits<Int64>::max();
  ForIntBox(Mat.data(), FAllocRows, MakeIntBox(*this, LowCol, LowRow, HighCol, HighRow),
            [&](Integer c, Integer r, Integer x) {
              const Int64 d = x >= Value ? Int64{x} - Value : Int64{Value} - x;
              // best starts at the Int64 maximum, so the first cell always wins. Strict less-than
              // keeps the first-visited of equally near cells. Example: Value 2147483647 and x
              // -2147483648 give d 4294967295, which no Integer can hold.
              if (d < best) {
                best = d;
                ColIx = c;
                RowIx = r;
              }
            });
}

Integer TIntMatrix::FindInSortedColumn(Integer Col, bool ColIsAscending, Integer Value) const {
  // This is a binary search that relies on the column being sorted in the ColIsAscending
  // direction. It keeps lo < hi as a bracket until they are adjacent, and an exact hit returns its
  // row at once.
  if (FIsSparse || FNRow < 1) return 0;
  Integer lo = 1;
  Integer hi = FNRow;
  while (hi - lo > 1) {
    // The midpoint is formed in 64 bits so lo + hi cannot overflow.
    const auto mid = static_cast<Integer>((Int64{lo} + hi) / 2);
    const Integer cell = GetVal(Col, mid);
    if (cell == Value) return mid;
    // When ascending, a Value below the cell moves hi down; descending flips the sense. Trace,
    // ascending rows 10, 20, 30, 40 with Value 25: mid 2 holds 20, so lo becomes 2; mid 3 holds
    // 30, so hi becomes 3; the loop then stops.
    if ((Value < cell) == ColIsAscending) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  auto dist = [&](Integer r) {
    const Int64 x = GetVal(Col, r);
    return x >= Value ? x - Value : Value - x;
  };
  // The nearer of the final pair wins, and a tie returns hi. In the trace above, 20 and 30 are
  // both 5 from 25, so row 3 is returned. A one-row column has lo = hi = 1.
  return dist(hi) > dist(lo) ? lo : hi;
}

Integer TIntMatrix::Sum(Integer LoC, Integer LoR, Integer HiC, Integer HiR) const {
  const TIntBox b = MakeIntBox(*this, LoC, LoR, HiC, HiR);
  // The sum wraps modulo 2^32 in unsigned arithmetic and is then cast back, matching the cell-wise
  // wrapping operations.
  auto s = std::uint32_t{0};
  if (FIsSparse) {
    if (b.Empty()) return 0;
    // Settle runs before SpMat is read. Only stored elements inside the box add to the sum; absent
    // places count as zero.
    Settle();
    for (Integer k = 0; k < FSparseNumElem; ++k) {
      const TSpMatElemInt& e = SpMat[static_cast<std::size_t>(k)];
      if (b.Holds(e.colidx, e.rowidx)) s += static_cast<std::uint32_t>(e.value);
    }
  } else {
    ForIntBox(Mat.data(), FAllocRows, b,
              [&](Integer, Integer, Integer x) { s += static_cast<std::uint32_t>(x); });
  }
  return static_cast<Integer>(s);
}

Integer TIntMatrix::Trace() const {
  auto s = std::uint32_t{0};
  if (FIsSparse) {
    // For a sparse matrix, squareness is judged by FSparseHighCol and FSparseHighRow, not FNCol
    // and FNRow. Every stored diagonal element is summed.
    if (FSparseHighCol != FSparseHighRow) return 0;
    Settle();
    for (Integer k = 0; k < FSparseNumElem; ++k) {
      const TSpMatElemInt& e = SpMat[static_cast<std::size_t>(k)];
      if (e.colidx == e.rowidx) s += static_cast<std::uint32_t>(e.value);
    }
    return static_cast<Integer>(s);
  }
  // A non-square matrix or an empty dense store gives a trace of 0.
  if (FNCol != FNRow || Mat.empty()) return 0;
  for (Integer i = 1; i <= FNCol; ++i) s += static_cast<std::uint32_t>(Mat[Index(i, i)]);
  return static_cast<Integer>(s);
}

void TIntMatrix::MinMax(Integer LowCol, Integer LowRow, Integer HighCol, Integer HighRow,
                        Integer& Minimum, Integer& Maximum) const {
  // These seeds are returned unchanged when no cell is visited, so an empty box reports Minimum
  // 2147483647 and Maximum -2147483647.
  Integer lo = 2147483647;
  Integer hi = -2147483647;
  // Seeded from the first counted cell: a box of -2147483648 reports it as its maximum.
  bool seeded = false;
  auto visit = [&](Integer x) {
    if (!seeded) {
      lo = hi = x;
      seeded = true;
    }
    if (x < lo) lo = x;
    if (x > hi) hi = x;
  };
  const TIntBox b = MakeIntBox(*this, LowCol, LowRow, HighCol, HighRow);
  if (FIsSparse) {
    Settle();
    // An empty box skips the element loop, but Settle has still run.
    for (Integer k = 0; k < FSparseNumElem && !b.Empty(); ++k) {
      const TSpMatElemInt& e = SpMat[static_cast<std::size_t>(k)];
      if (b.Holds(e.colidx, e.rowidx)) visit(e.value);
    }
  } else {
    ForIntBox(Mat.data(), FAllocRows, b, [&](Integer, Integer, Integer x) { visit(x); });
  }
  Minimum = lo;
  Maximum = hi;
}

void TIntMatrix::MeanVar(Integer LowCol, Integer LowRow, Integer HighCol, Integer HighRow,
                         double& Mean, double& Variance) const {
  Mean = 0.0;
  Variance = 0.0;
  const TIntBox b = MakeIntBox(*this, LowCol, LowRow, HighCol, HighRow);
  // An empty box leaves both Mean and Variance at 0.
  if (b.Empty()) return;
  const auto n = static_cast<double>(b.Cells());
  // Sparse: every place of the box, absent ones as 0, so both stores visit the same values.
  auto each = [&](auto&& F) {
    if (FIsSparse) {
      for (Integer c = b.C1; c <= b.C2; ++c) {
        for (Integer r = b.R1; r <= b.R2; ++r) F(static_cast<double>(GetVal(c, r)));
      }
    } else {
      ForIntBox(Mat.data(), FAllocRows, b,
                [&](Integer, Integer, Integer x) { F(static_cast<double>(x)); });
    }
  };
  double ss = 0.0;
  detail::MeanSumSq(n, each, Mean, ss);
  // Fewer than three cells report a variance of 1.0 instead of ss / (n - 1).
  Variance = n >= 3 ? ss / (n - 1) : 1.0;
}

double TIntMatrix::GeometricMean(Integer LowCol, Integer LowRow, Integer HighCol,
                                 Integer HighRow) const {
  if (FIsSparse) return 0.0;
  const TIntBox b = MakeIntBox(*this, LowCol, LowRow, HighCol, HighRow);
  if (b.Empty()) return 0.0;
  bool zero = false;
  double s = 0.0;
  ForIntBox(Mat.data(), FAllocRows, b, [&](Integer, Integer, Integer x) {
    // A negative cell raises when it is visited. A zero only sets the flag, so the scan goes on
    // and a later negative cell still raises.
    if (x < 0) Raise("negative argument passed to GeometricMean");
    if (x == 0) {
      zero = true;
    } else {
      s += std::log(static_cast<double>(x));
    }
  });
  if (zero) return 0.0;
  // The result is the exponential of the mean logarithm. Dividing by Rows and then by Cols equals
  // dividing by the cell count. Example: cells 2 and 8 give ln 16, halved to ln 4, which yields 4.
  return std::exp(s / static_cast<double>(b.Rows()) / static_cast<double>(b.Cols()));
}

double TIntMatrix::HarmonicMean(Integer LowCol, Integer LowRow, Integer HighCol,
                                Integer HighRow) const {
  if (FIsSparse) return 0.0;
  const TIntBox b = MakeIntBox(*this, LowCol, LowRow, HighCol, HighRow);
  if (b.Empty()) return 0.0;
  double s = 0.0;
  ForIntBox(Mat.data(), FAllocRows, b, [&](Integer, Integer, Integer x) {
    // Any cell at or below zero raises. The result is the cell count over the sum of reciprocals:
    // cells 1 and 3 give 2 / (1 + 1/3) = 1.5.
    if (x <= 0) Raise("negative or zero argument passed to HarmonicMean");
    s += 1.0 / static_cast<double>(x);
  });
  return static_cast<double>(b.Cells()) / s;
}

void TIntMatrix::SkewKurt(Integer LowCol, Integer LowRow, Integer HighCol, Integer HighRow,
                          double& Skewness, double& Kurtosis) const {
  Skewness = 0.0;
  Kurtosis = 0.0;
  const TIntBox b = MakeIntBox(*this, LowCol, LowRow, HighCol, HighRow);
  const auto n = static_cast<double>(b.Cells());
  // Fewer than two cells leave both outputs at zero. Reads go through GetVal, so sparse and dense
  // stores are both handled.
  if (n < 2) return;
  auto each = [&](auto&& F) {
    for (Integer c = b.C1; c <= b.C2; ++c) {
      for (Integer r = b.R1; r <= b.R2; ++r) F(static_cast<double>(GetVal(c, r)));
    }
  };
  detail::SkewKurtOf(n, each, Skewness, Kurtosis);
}

void TIntMatrix::SkewKurtSample(Integer LowCol, Integer LowRow, Integer HighCol, Integer HighRow,
                                double& Skewness, double& Kurtosis) const {
  double skew = 0.0;
  double kurt = 0.0;
  // The population figures from SkewKurt are converted by SampleSkewKurt, using the cell count
  // recomputed from the same bounds.
  SkewKurt(LowCol, LowRow, HighCol, HighRow, skew, kurt);
  const auto n = static_cast<double>(MakeIntBox(*this, LowCol, LowRow, HighCol, HighRow).Cells());
  detail::SampleSkewKurt(n, skew, kurt, Skewness, Kurtosis);
}

bool TIntMatrix::Quartiles(Integer LowCol, Integer LowRow, Integer HighCol, Integer HighRow,
                           double& Q1, double& Q2, double& Q3) const {
  Q1 = Q2 = Q3 = 0.0;
  if (FIsSparse) return false;
  const TIntBox b = MakeIntBox(*this, LowCol, LowRow, HighCol, HighRow);
  if (b.Empty()) return false;
  std::vector<Integer> s;
  // The cells are copied into s, so the quartiles are computed on the copy and the matrix is never
  // reordered. StepProcStat runs between the copy and the computation.
  ReserveOrRaise(*this, s, b.Cells());
  ForIntBox(Mat.data(), FAllocRows, b, [&](Integer, Integer, Integer x) { s.push_back(x); });
  StepProcStat();
  const auto q = detail::QuartilesOfCopy(std::span<Integer>(s));
  Q1 = q[0];
  Q2 = q[1];
  Q3 = q[2];
  return true;
}

double TIntMatrix::Percentile(double prob, Integer LowCol, Integer LowRow, Integer HighCol,
                              Integer HighRow) const {
  // A NaN prob is returned unchanged, even before the sparse test. Any other probability is
  // clamped to 0..100.
  if (std::isnan(prob)) return prob;
  if (FIsSparse) return 0.0;
  prob = std::clamp(prob, 0.0, 100.0);
  const TIntBox b = MakeIntBox(*this, LowCol, LowRow, HighCol, HighRow);
  if (b.Empty()) return 0.0;
  std::vector<double> s;
  ReserveOrRaise(*this, s, b.Cells());
  ForIntBox(Mat.data(), FAllocRows, b,
            [&](Integer, Integer, Integer x) { s.push_back(static_cast<double>(x)); });
  const auto n = static_cast<Int64>(s.size());
  // NearestRank maps prob and the copy's size to a rank, and SelectRank picks the value of that
  // rank from the copy.
  return detail::SelectRank(std::span<double>(s),
                            static_cast<std::size_t>(detail::NearestRank(prob, n)));
}

double TIntMatrix::Percentile(double prob, Integer LowCol, Integer LowRow, Integer HighCol,
                              Integer HighRow, Integer SampleSize) const {
  if (FIsSparse) return std::isnan(prob) ? prob : 0.0;
  const TIntBox b = MakeIntBox(*this, LowCol, LowRow, HighCol, HighRow);
  // Sampling happens only when SampleSize lies strictly between 0 and the box's cell count. Every
  // other case, including NaN, falls back to the full-box percentile.
  if (std::isnan(prob) || SampleSize <= 0 || SampleSize >= b.Cells()) {
    return Percentile(prob, LowCol, LowRow, HighCol, HighRow);
  }
  prob = std::clamp(prob, 0.0, 100.0);
  std::vector<double> s;
  ReserveOrRaise(*this, s, SampleSize);
  // Randomize runs before the draws. Each draw offsets the box's low corner by Random(cols) and
  // Random(rows), and nothing stops a cell from being drawn twice.
  Randomize();
  const auto cols = static_cast<Integer>(b.Cols());
  const auto rows = static_cast<Integer>(b.Rows());
  for (Integer i = 0; i < SampleSize; ++i) {
    const Integer c = b.C1 + Random(cols);
    const Integer r = b.R1 + Random(rows);
    s.push_back(static_cast<double>(Mat[Index(c, r)]));
  }
  return detail::SelectRank(std::span<double>(s),
                            static_cast<std::size_t>(detail::NearestRank(prob, SampleSize)));
}

void TIntMatrix::EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* DestVec) const {
  if (DestVec == nullptr || FIsSparse) return;
  // Any Orient other than 0 walks columns.
  const bool perColumn = Orient != 0;
  const Integer outer = perColumn ? FNCol : FNRow;
  const Integer inner = perColumn ? FNRow : FNCol;
  const detail::TUseGuard use(this, DestVec);
  use.AllowResize(DestVec);
  DestVec->Resize(outer);
  for (Integer i = 1; i <= outer; ++i) {
    // Min starts at uc_MaxDouble, max at its negative, and every other op at 0. Any op other than
    // eopMin or eopMax sums, and only eopMean divides afterwards.
    double v = EdgeOp == eopMin ? uc_MaxDouble : EdgeOp == eopMax ? -uc_MaxDouble : 0.0;
    for (Integer j = 1; j <= inner; ++j) {
      const auto x = static_cast<double>(perColumn ? Mat[Index(i, j)] : Mat[Index(j, i)]);
      if (EdgeOp == eopMin) {
        if (x < v) v = x;
      } else if (EdgeOp == eopMax) {
        if (x > v) v = x;
      } else {
        v += x;
      }
    }
    // The mean of a line with no cells is stored as 0.0.
    if (EdgeOp == eopMean) v = inner > 0 ? v / inner : 0.0;
    DestVec->SetVal(i, v);
  }
}

}  // namespace nuv
