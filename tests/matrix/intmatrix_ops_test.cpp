// TIntMatrix operations: statistics, wrapping arithmetic, products, sorts and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "nuv/matrix/TIntMatrix.hpp"
#include "nuv/scalar/TIntVector.hpp"
#include "nuv/scalar/TVector.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

using test::EventRecorder;

// kMin is written as -2147483647 - 1 because 2147483648 does not fit in a 32-bit int before it is
// negated; kMax and kMin are the two ends of the 32-bit Integer range.
constexpr Integer kMax = 2147483647;
constexpr Integer kMin = -2147483647 - 1;

// Matrix with the given rows (each a list of column values).
void Load(TIntMatrix& m, const std::vector<std::vector<Integer>>& rows) {
  // Resize takes the column count first, then the row count, so the width comes from the first
  // row; rows must be non-empty and all of that length.
  m.Resize(static_cast<Integer>(rows[0].size()), static_cast<Integer>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      // SetVal and GetVal take (column, row) and are 1-based, so the 0-based loop indices are
      // shifted by one and swapped into that order.
      m.SetVal(static_cast<Integer>(c + 1), static_cast<Integer>(r + 1), rows[r][c]);
    }
  }
}

// The sparse matrix is created with a growth step of 2, and the entries go in one SetVal at a time
// in list order, so the matrix must sort them itself; brace lists read as column, row, value.
std::unique_ptr<TIntMatrix> Sparse(const std::vector<TSpMatElemInt>& entries) {
  std::unique_ptr<TIntMatrix> s(TIntMatrix::CreateSparse(nullptr, 2));
  for (const auto& e : entries) s->SetVal(e.colidx, e.rowidx, e.value);
  return s;
}

// Load gives a 3 by 3 matrix whose row 1 is 1, 2, 3 and whose cell at column 3, row 3 is kMax;
// all-zero box bounds select the whole matrix.
TEST(TIntMatrixStats, CountsSumsAndExtremesOfDenseBoxes) {
  TIntMatrix m(nullptr);
  Load(m, {{1, 2, 3}, {4, 5, 6}, {7, 8, kMax}});
  // The value range 2..7 is inclusive at both ends: the cells 2, 3, 4, 5, 6 and 7 make 6.
  EXPECT_EQ(m.CountValues(0, 0, 0, 0, 2, 7), 6);
  // Unlike Sum and MinMax, CountValues takes its box as low and high column, then low and high
  // row; the cells 2, 3, 5 and 6 all lie in 2..7.
  EXPECT_EQ(m.CountValues(2, 3, 1, 2, 2, 7), 4);    // columns 2..3, rows 1..2
  // Mask 1 keeps the cells whose lowest bit is clear; kMax is odd, so it is not counted.
  EXPECT_EQ(m.CountMaskedZeros(0, 0, 0, 0, 1), 4);  // the even cells 2, 4, 6, 8
  // With mask 0 every one of the 9 cells counts.
  EXPECT_EQ(m.CountMaskedZeros(0, 0, 0, 0, 0), 9);
  // The sum wraps in 32 bits: 36 + 2147483647.
  EXPECT_EQ(m.Sum(0, 0, 0, 0), static_cast<Integer>(36u + 2147483647u));
  // Sum's box is low column, low row, high column, high row: columns 1..2 by rows 1..2 give 1 + 2
  // + 4 + 5 = 12.
  EXPECT_EQ(m.Sum(1, 1, 2, 2), 12);
  // The diagonal is 1 + 5 + kMax; the expectation is built in unsigned arithmetic so that the test
  // itself has no signed overflow.
  EXPECT_EQ(m.Trace(), static_cast<Integer>(6u + 2147483647u));
  Integer lo = 0, hi = 0;
  // The box order is the same as for Sum: columns 2..3, rows 1..2 hold 2, 3, 5 and 6.
  m.MinMax(2, 1, 3, 2, lo, hi);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 6);
  TBool2DArray flags;
  // Dichotomize counts the cells strictly above 5: 6, 7, 8 and kMax make 4. flags is indexed
  // [column - 1][row - 1] and has one entry per column.
  EXPECT_EQ(m.Dichotomize(5, flags), 4);
  ASSERT_EQ(flags.size(), 3u);
  EXPECT_EQ(flags[2][1], 1);  // column 3, row 2 holds 6
  EXPECT_EQ(flags[1][1], 0);  // 5 is not above 5
}

// Cells are (1,1) = kMin, (2,1) = 0, (1,2) = kMax and (2,2) = -5; Find writes back the column and
// row of the cell nearest the target.
TEST(TIntMatrixStats, FindUsesDistancesBeyondThirtyTwoBits) {
  TIntMatrix m(nullptr);
  Load(m, {{kMin, 0}, {kMax, -5}});
  Integer c = -1, r = -1;
  // |kMin - kMax| would overflow in 32 bits and look nearest.
  m.Find(0, 0, 0, 0, kMax, c, r);
  // The exact hit kMax is at column 1, row 2.
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 2);
  m.Find(0, 0, 0, 0, -3, c, r);  // 0 and -5 are 3 and 2 away
  EXPECT_EQ(c, 2);
  EXPECT_EQ(r, 2);

  TIntMatrix s(nullptr);
  Load(s, {{1}, {4}, {9}, {16}, {kMax}});
  // Column 1 holds 1, 4, 9, 16 and kMax in ascending order, and the result is a 1-based row; 15
  // lands on row 4, which holds 16.
  EXPECT_EQ(s.FindInSortedColumn(1, true, 9), 3);
  EXPECT_EQ(s.FindInSortedColumn(1, true, 15), 4);
  // The probes at kMin and kMax - 1 sit at the limits of the 32-bit range and must still reach the
  // first and last rows.
  EXPECT_EQ(s.FindInSortedColumn(1, true, kMin), 1);
  EXPECT_EQ(s.FindInSortedColumn(1, true, kMax - 1), 5);
}

TEST(TIntMatrixStats, MomentsAndOrderStatisticsMatchNaiveReferences) {
  TIntMatrix m(nullptr);
  const std::vector<Integer> v{7, -3, 12, 5, 5, 0, 9, 2, 14, -8, 6, 1};
  m.Resize(3, 4);
  // k / 4 picks the column and k % 4 the row, so the values fill column by column: k = 5 goes to
  // column 2, row 2 as v[5] = 0.
  for (Integer k = 0; k < 12; ++k) m.SetVal(k / 4 + 1, k % 4 + 1, v[static_cast<std::size_t>(k)]);
  double mean = 0, var = 0;
  m.MeanVar(0, 0, 0, 0, mean, var);
  double s = 0, q = 0;
  for (Integer x : v) s += x, q += static_cast<double>(x) * x;
  EXPECT_DOUBLE_EQ(mean, s / 12);
  // The variance is the sample variance with divisor n - 1 = 11, taken here from the sum and the
  // sum of squares.
  EXPECT_NEAR(var, (q - s * s / 12) / 11, 1e-12);
  double skew = 0, kurt = 0;
  m.SkewKurt(0, 0, 0, 0, skew, kurt);
  double m2 = 0, m3 = 0, m4 = 0;
  for (Integer x : v) {
    const double d = x - s / 12;
    m2 += d * d, m3 += d * d * d, m4 += d * d * d * d;
  }
  const double sd = std::sqrt(m2 / 11);
  // Skewness divides the third central moment over n by the cube of the sample deviation (divisor
  // n - 1); kurtosis is the fourth moment over the fourth power, minus 3.
  EXPECT_NEAR(skew, m3 / 12 / (sd * sd * sd), 1e-12);
  EXPECT_NEAR(kurt, m4 / 12 / (sd * sd * sd * sd) - 3, 1e-12);

  std::vector<Integer> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  double q1 = 0, q2 = 0, q3 = 0;
  // Quartiles returns true for a dense box; for a sparse matrix it returns false.
  ASSERT_TRUE(m.Quartiles(0, 0, 0, 0, q1, q2, q3));
  // Positions 3.25, 6.5 and 9.75 of the sorted twelve.
  EXPECT_DOUBLE_EQ(q1, sorted[2] + 0.25 * (sorted[3] - sorted[2]));
  // Each position is a fraction of n + 1 = 13, so 13 / 2 = 6.5 lies halfway between the 1-based
  // 6th and 7th values, sorted[5] and sorted[6].
  EXPECT_DOUBLE_EQ(q2, sorted[5] + 0.5 * (sorted[6] - sorted[5]));
  EXPECT_DOUBLE_EQ(q3, sorted[8] + 0.75 * (sorted[9] - sorted[8]));
  // Here sorted[5] and sorted[6] are both 5.
  EXPECT_DOUBLE_EQ(m.Percentile(50, 0, 0, 0, 0), sorted[6]);
  EXPECT_DOUBLE_EQ(m.Percentile(100, 0, 0, 0, 0), 14.0);  // rank n is the largest

  // The values -3 and -8 lie in the whole-matrix box; the message quotes the component name, which
  // is empty because no name was set.
  NUV_EXPECT_THROW_MSG(m.GeometricMean(0, 0, 0, 0), ENUVMatrixError,
                       "Component \"\": negative argument passed to GeometricMean");
  // The box (2,2,2,2) is the single cell at column 2, row 2, which is v[5] = 0.
  NUV_EXPECT_THROW_MSG(m.HarmonicMean(2, 2, 2, 2), ENUVMatrixError,
                       "Component \"\": negative or zero argument passed to HarmonicMean");
  // Column 3, rows 3..4 hold v[10] = 6 and v[11] = 1, so the geometric mean is sqrt(6) and the
  // harmonic mean is 2 / (1/6 + 1).
  EXPECT_NEAR(m.GeometricMean(3, 3, 3, 4), std::sqrt(6.0), 1e-12);
  EXPECT_NEAR(m.HarmonicMean(3, 3, 3, 4), 2.0 / (1.0 / 6 + 1.0), 1e-12);
  // Column 2, rows 1..4 hold 5, 0, 9 and 2: a zero gives 0.0 rather than an error, while negatives
  // raise.
  EXPECT_EQ(m.GeometricMean(2, 1, 2, 4), 0.0);  // a zero cell

  TIntMatrix z(nullptr);
  z.ResizeAndClear(5, 5);
  // The sixth argument limits how many cells feed the percentile; an all-zero matrix gives 0
  // whichever cells are taken.
  EXPECT_EQ(z.Percentile(50, 0, 0, 0, 0, 10), 0.0);
  z.FillDiag(3);
  const double p = z.Percentile(100, 0, 0, 0, 0, 24);  // largest of the sample: 0 or 3
  EXPECT_TRUE(p == 0.0 || p == 3.0);

  TVector ev(nullptr);
  // orColumns gives one value per column; column 2 holds v[4..7] = 5, 0, 9 and 2.
  m.EdgeVector(orColumns, eopMean, &ev);
  ASSERT_EQ(ev.NrOfElem(), 3);
  EXPECT_DOUBLE_EQ(ev.GetVal(2), (5 + 0 + 9 + 2) / 4.0);
  // orRows gives one value per row; row 2 holds v[1], v[5] and v[9], which are -3, 0 and -8.
  m.EdgeVector(orRows, eopMin, &ev);
  ASSERT_EQ(ev.NrOfElem(), 4);
  EXPECT_DOUBLE_EQ(ev.GetVal(2), -8.0);
}

TEST(TIntMatrixSparse, SparseAwareStatisticsReadOnlyTheEntries) {
  // The entries sit at (2,2) = 5, (3,3) = -4 and (1,3) = 10, so the box spans columns 1..3 and
  // rows 2..3.
  auto s = Sparse({{2, 2, 5}, {3, 3, -4}, {1, 3, 10}});
  EXPECT_EQ(s->Sum(0, 0, 0, 0), 11);
  // Columns 2..3 by rows 1..2 contain only the entry at (2,2).
  EXPECT_EQ(s->Sum(2, 1, 3, 2), 5);
  EXPECT_EQ(s->Sum(1, 1, 1, 2), 0);  // no entry inside
  EXPECT_EQ(s->Trace(), 1);          // box highs 3 and 3: 5 - 4
  Integer lo = 0, hi = 0;
  s->MinMax(0, 0, 0, 0, lo, hi);
  EXPECT_EQ(lo, -4);
  EXPECT_EQ(hi, 10);
  // A box with no entries leaves lo at kMax and hi at -2147483647, which is one above kMin.
  s->MinMax(1, 1, 1, 2, lo, hi);
  EXPECT_EQ(lo, 2147483647);
  EXPECT_EQ(hi, -2147483647);
  double mean = 0, var = 0;
  // The whole box is 3 by 3 = 9 places, so the mean is 11 / 9.
  s->MeanVar(0, 0, 0, 0, mean, var);  // absent places count as 0
  EXPECT_DOUBLE_EQ(mean, 11.0 / 9);

  auto empty = Sparse({});
  empty->MinMax(0, 0, 0, 0, lo, hi);
  EXPECT_EQ(lo, 2147483647);
  EXPECT_EQ(hi, -2147483647);
  // The box highs are column 4 and row 2, which differ, so there is no trace.
  EXPECT_EQ(Sparse({{4, 2, 1}})->Trace(), 0);  // not square

  // Dense-only operations give their empty results and fire nothing.
  EventRecorder rec;
  // From here rec counts the change events that s fires.
  rec.Attach(*s);
  Integer c = -1, r = -1;
  s->Find(0, 0, 0, 0, 5, c, r);
  // Find overwrites the -1 inputs with 0 and finds nothing.
  EXPECT_EQ(c, 0);
  EXPECT_EQ(r, 0);
  double q1 = 1, q2 = 1, q3 = 1;
  EXPECT_FALSE(s->Quartiles(0, 0, 0, 0, q1, q2, q3));
  EXPECT_EQ(s->Percentile(50, 0, 0, 0, 0), 0.0);
  EXPECT_EQ(s->GeometricMean(0, 0, 0, 0), 0.0);
  s->SMult(3);
  s->MirrorRows();
  EXPECT_FALSE(s->Subtract(s.get()));
  EXPECT_EQ(rec.Changes, 0);
  // The entry still holds 10 and not 30, so SMult left the sparse matrix untouched.
  EXPECT_EQ(s->GetVal(1, 3), 10);
}

TEST(TIntMatrixArithmetic, CellWiseOperationsWrapAndFireOnce) {
  TIntMatrix a(nullptr), b(nullptr);
  // a holds (1,1) = kMax, (2,1) = 1, (1,2) = kMin and (2,2) = 4.
  Load(a, {{kMax, 1}, {kMin, 4}});
  Load(b, {{1, 2}, {-1, 3}});
  EventRecorder rec;
  rec.Attach(a);
  ASSERT_TRUE(a.Add(&b));
  // kMax + 1 wraps to kMin, and kMin + (-1) wraps to kMax.
  EXPECT_EQ(a.GetVal(1, 1), kMin);
  EXPECT_EQ(a.GetVal(1, 2), kMax);
  ASSERT_TRUE(a.Subtract(&b));
  EXPECT_EQ(a.GetVal(1, 1), kMax);
  a.SMult(2);
  // kMax * 2 wraps to -2.
  EXPECT_EQ(a.GetVal(1, 1), -2);
  a.SAdd(kMax);
  // Cell (2,2) went 4, then 7 after Add, then 4 after Subtract, then 8 after SMult, and 8 + kMax
  // wraps.
  EXPECT_EQ(a.GetVal(2, 2), static_cast<Integer>(8u + 2147483647u));
  // Each of the four whole-matrix operations fires once, not once per cell.
  EXPECT_EQ(rec.Changes, 4);
  b.Resize(3, 2);
  // b is now 3 columns by 2 rows against a's 2 by 2, so Add refuses and fires nothing.
  EXPECT_FALSE(a.Add(&b));
  EXPECT_FALSE(a.Add(nullptr));
  EXPECT_EQ(rec.Changes, 4);
}

TEST(TIntMatrixArithmetic, AddOfSparseEntriesNeedsRoomForTheirBox) {
  TIntMatrix a(nullptr);
  Load(a, {{1, 1, 1}, {1, 1, 1}});
  auto s = Sparse({{3, 2, 10}, {1, 1, kMax}});
  EventRecorder rec;
  rec.Attach(a);
  // Only the places that hold entries change: (3,2) goes from 1 to 11, (1,1) from 1 + kMax wraps
  // to kMin, and (2,1) keeps its 1.
  ASSERT_TRUE(a.Add(s.get()));
  EXPECT_EQ(a.GetVal(3, 2), 11);
  EXPECT_EQ(a.GetVal(1, 1), kMin);
  EXPECT_EQ(a.GetVal(2, 1), 1);
  EXPECT_EQ(rec.Changes, 1);
  auto wide = Sparse({{4, 1, 7}});
  const std::string crc = a.CRCofData();
  // The entry in column 4 lies beyond a's 3 columns; the unchanged checksum shows that no cell was
  // written before the refusal.
  EXPECT_FALSE(a.Add(wide.get()));
  EXPECT_EQ(a.CRCofData(), crc);
  EXPECT_EQ(rec.Changes, 1);
  EXPECT_FALSE(s->Add(&a));  // a sparse Self adds nothing
}

// Naive product with wrap-around, cells given as [col][row].
std::vector<std::vector<Integer>> NaiveProduct(const TIntMatrix& a, bool ta, const TIntMatrix& b,
                                               bool tb) {
  // at returns the element at row i, column j of m, or of its transpose when t is set; GetVal
  // takes (column, row), so the plain case passes (j, i).
  auto at = [](const TIntMatrix& m, bool t, Integer i, Integer j) {  // row i, column j
    return t ? m.GetVal(i, j) : m.GetVal(j, i);
  };
  // rows, inner and cols are the dimensions of op(a) times op(b), where op transposes when its
  // flag is set.
  const Integer rows = ta ? a.NrOfColumns() : a.NrOfRows();
  const Integer inner = ta ? a.NrOfRows() : a.NrOfColumns();
  const Integer cols = tb ? b.NrOfRows() : b.NrOfColumns();
  std::vector<std::vector<Integer>> res(static_cast<std::size_t>(cols));
  for (Integer j = 1; j <= cols; ++j) {
    for (Integer i = 1; i <= rows; ++i) {
      std::int64_t s = 0;
      // A product of two 32-bit values fits in 64 bits, and these inner sizes are small, so s
      // holds the exact sum.
      for (Integer k = 1; k <= inner; ++k) s += std::int64_t{at(a, ta, i, k)} * at(b, tb, k, j);
      // The cast chain keeps the low 32 bits, the same modulo-2^32 result as the matrix's wrapping
      // arithmetic; the result is stored as [column][row].
      res[static_cast<std::size_t>(j - 1)].push_back(
          static_cast<Integer>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(s))));
    }
  }
  return res;
}

void ExpectCells(const TIntMatrix& m, const std::vector<std::vector<Integer>>& ref) {
  // The sizes are asserted before the cell loop so that a mismatch stops before GetVal walks past
  // either side.
  ASSERT_EQ(m.NrOfColumns(), static_cast<Integer>(ref.size()));
  for (std::size_t c = 0; c < ref.size(); ++c) {
    ASSERT_EQ(m.NrOfRows(), static_cast<Integer>(ref[c].size()));
    for (std::size_t r = 0; r < ref[c].size(); ++r) {
      EXPECT_EQ(m.GetVal(static_cast<Integer>(c + 1), static_cast<Integer>(r + 1)), ref[c][r]);
    }
  }
}

TEST(TIntMatrixProducts, MatrixProductsMatchNaiveWrappedSums) {
  TIntMatrix a(nullptr), b(nullptr), res(nullptr);
  // a is 2 by 3 and b is 3 by 2, so the product is 2 by 2.
  Load(a, {{1, 2, 3}, {4, 5, 6}});             // 2 rows, 3 columns
  Load(b, {{7, 8}, {9, 10}, {kMax, 100000}});  // 3 rows, 2 columns
  ASSERT_TRUE(a.Multiply(&b, &res));
  ExpectCells(res, NaiveProduct(a, false, b, false));
  // Row 2 times column 2 is 32 + 50 + 600000 = 600082, which fits in 32 bits.
  EXPECT_EQ(res.GetVal(2, 2), 4 * 8 + 5 * 10 + 6 * 100000);
  TIntMatrix bt(nullptr);
  // bt is b transposed, so a times bt transposed is the same product as a times b.
  Load(bt, {{7, 9, kMax}, {8, 10, 100000}});
  ASSERT_TRUE(a.MultiplyTransposed(&bt, &res));
  ExpectCells(res, NaiveProduct(a, false, bt, true));
  TIntMatrix c(nullptr);
  Load(c, {{1, -1}, {kMin, 3}});
  // c transposed (2 by 2) times a (2 by 3) gives a 2 by 3 result.
  ASSERT_TRUE(c.TransposeAndMultiply(&a, &res));
  ExpectCells(res, NaiveProduct(c, true, a, false));
  // EMult multiplies cell by cell: column 3, row 2 is 6 * 6.
  ASSERT_TRUE(a.EMult(&a, &res));
  EXPECT_EQ(res.GetVal(3, 2), 36);

  // The result may be an operand; MatRes fires per cell, Self once.
  const auto ref = NaiveProduct(a, false, b, false);
  EventRecorder ra, rb;
  ra.Attach(a);
  rb.Attach(b);
  // b is both operand and result; matching ref, which was computed beforehand, shows the product
  // used b's old cells even though b is resized from 2 by 3 to 2 by 2 along the way.
  ASSERT_TRUE(a.Multiply(&b, &b));
  ExpectCells(b, ref);
  EXPECT_EQ(ra.Changes, 1);
  EXPECT_EQ(rb.Changes, 1 + 4);        // the Resize, then four cells
  EXPECT_FALSE(a.Multiply(&a, &res));  // 3 columns against 2 rows
  auto s = Sparse({{1, 1, 1}});
  // A sparse Self refuses the product.
  EXPECT_FALSE(s->Multiply(s.get(), &res));
}

TEST(TIntMatrixProducts, VectorProducts) {
  TIntMatrix m(nullptr);
  Load(m, {{1, 2}, {3, 4}});
  TIntVector b(nullptr), res(nullptr);
  b.Resize(2);
  b.Fill(1);
  // m is [[1, 2], [3, 4]] by rows, and b is all ones, so the row sums are 3 and 7; b itself stays
  // unchanged.
  ASSERT_TRUE(m.Multiply(&b, &res));
  ASSERT_EQ(res.NrOfElem(), 2);
  EXPECT_EQ(res.GetVal(1), 3);
  EXPECT_EQ(res.GetVal(2), 7);
  EXPECT_EQ(b.GetVal(1), 1);
  EXPECT_EQ(b.GetVal(2), 1);
  // m transposed times the ones vector gives the column sums, 1 + 3 and 2 + 4.
  ASSERT_TRUE(m.TransposeAndMultiply(&b, &res));
  EXPECT_EQ(res.GetVal(1), 4);
  EXPECT_EQ(res.GetVal(2), 6);
  m.SetVal(1, 1, kMax);
  ASSERT_TRUE(m.Multiply(&b, &b));  // in place, wrapping
  // Row 1 is kMax + 2, which wraps to kMin + 1.
  EXPECT_EQ(b.GetVal(1), kMin + 1);
  b.Resize(3);
  // A vector of length 3 does not match m's 2 columns.
  EXPECT_FALSE(m.Multiply(&b, &res));
}

TEST(TIntMatrixSort, SortColsMirrorsAndExchanges) {
  TIntMatrix m(nullptr);
  // Row 1 is 3, 1, 2 and row 2 is 30, 10, 20.
  Load(m, {{3, 1, 2}, {30, 10, 20}});
  EventRecorder rec;
  rec.Attach(m);
  // The columns are reordered by their row 1 keys, so row 2 follows them to 10, 20, 30.
  m.SortCols(1, true, 0, 0, 0, 0);
  EXPECT_EQ(m.GetVal(1, 2), 10);
  EXPECT_EQ(m.GetVal(3, 2), 30);
  ASSERT_FALSE(rec.Exchanges.empty());
  for (const auto& e : rec.Exchanges) {
    EXPECT_EQ(e.Kind, 1);
    EXPECT_EQ(e.Lo, 1);
    EXPECT_EQ(e.Hi, 2);
  }
  // The whole sort fires one change however many exchanges it reports.
  EXPECT_EQ(rec.Changes, 1);
  m.MirrorColumns();
  // After the sort row 1 is 1, 2, 3, and mirroring the columns makes it 3, 2, 1.
  EXPECT_EQ(m.GetVal(1, 1), 3);
  m.MirrorRows();
  EXPECT_EQ(m.GetVal(1, 1), 30);
  m.ExchangeColumns(1, 3);
  // Row 1 is now 30, 20, 10, and exchanging columns 1 and 3 moves 30 to column 3.
  EXPECT_EQ(m.GetVal(3, 1), 30);
  // Row 0 and column 4 are out of range, so these two calls fire nothing; the 4 changes are the
  // sort, two mirrors and one exchange.
  m.ExchangeRows(0, 1);
  m.ExchangeColumns(1, 4);
  EXPECT_EQ(rec.Changes, 4);
}

TEST(TIntMatrixCopy, VectorsBlocksAndArrays) {
  TIntMatrix m(nullptr);
  Load(m, {{1, 2, 3}, {4, 5, 6}});
  TIntVector v(nullptr);
  v.Resize(4);
  v.Fill(9);
  // The -3 still selects row 1 here; element 3 reads 0, not the 9 it was filled with.
  m.CopyRowToVec(&v, -3, 2, 3);  // row 1, columns 2..3
  EXPECT_EQ(v.GetVal(1), 2);
  EXPECT_EQ(v.GetVal(2), 3);
  EXPECT_EQ(v.GetVal(3), 0);
  // All-zero arguments copy column 1, rows 1..2, which are 1 and 4.
  m.CopyColToVec(&v, 0, 0, 0);
  EXPECT_EQ(v.GetVal(2), 4);

  // Into a sparse matrix every copied cell becomes an entry, zeros included.
  m.SetVal(2, 2, 0);
  auto s = Sparse({});
  // The source box is columns 1..3 by rows 1..2, placed from column 5, row 1 on, so its 6 cells,
  // including the zero at (2,2), become entries at columns 5..7.
  s->CopyFrom(&m, 1, 1, 3, 2, 5, 1);
  EXPECT_EQ(detail::TIntMatrixAccess::SparseNumElem(*s), 6);
  EXPECT_EQ(s->GetVal(7, 2), 6);
  EXPECT_EQ(s->NrOfColumns(), 7);
  // Overlapping copy within one matrix reads the cells from before the copy.
  m.CopyFrom(&m, 1, 1, 2, 2, 2, 1);
  EXPECT_EQ(m.GetVal(2, 1), 1);
  EXPECT_EQ(m.GetVal(3, 1), 2);
  EXPECT_EQ(m.GetVal(3, 2), 0);

  TInt2DArray a;
  // CopyToArray takes low and high column, then low and high row, and fills [column][row]: columns
  // 2..3 by row 2 give two lists of one value, and (3,2) is 0.
  m.CopyToArray(a, 2, 3, 2, 2);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(a[0].size(), 1u);
  EXPECT_EQ(a[1][0], 0);
  s->CopyToArray(a, 0, 0, 0, 0);
  EXPECT_TRUE(a.empty());
  // The outer list steps columns from 8 and the inner lists step rows from 3, so the 3 lands at
  // (9,3); the lists may differ in length, and the two-value list reaches row 4.
  s->CopyFromArray({{1, 2}, {3}}, 8, 3);
  EXPECT_EQ(s->GetVal(9, 3), 3);
  EXPECT_EQ(s->NrOfRows(), 4);
  // A dense target is not grown by an array that reaches past it, unlike the sparse one.
  m.CopyFromArray({{7, 8, 9}}, 3, 2);  // only cell (3, 2) lies inside
  EXPECT_EQ(m.GetVal(3, 2), 7);
  EXPECT_EQ(m.NrOfRows(), 2);

  // A sparse source reporting a box beyond memory is refused, not walked (its entry at the
  // largest extent, 2^31 - 2).
  auto far = Sparse({{kMax - 1, kMax - 1, 1}});
  // The only entry sits at column and row kMax - 1, so the requested box reaches past it to kMax;
  // the error is raised before any cell is written.
  NUV_EXPECT_THROW_MSG(s->CopyFrom(far.get(), 0, 0, kMax, kMax, 1, 1), ENUVMatrixError,
                       "Component \"\": not enough memory on heap");
}

}  // namespace
}  // namespace nuv
