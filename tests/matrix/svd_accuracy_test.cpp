// Graded singular values to digits of their own size; determinants of rows far apart in scale
// (tests/reference/graded_reference.py: mpmath, 50 digits; exact rational elimination).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "matrix_test_util.hpp"
#include "nuv/matrix/detail/svd.hpp"
#include "nuv/scalar/TVector.hpp"

namespace nuv::test {
namespace {

// A well-conditioned core graded by powers of two keeps each singular value to a few roundings
// of its own size (relative to the whole matrix the smallest would keep no digit).
constexpr double kRelative = 1e-13;
// That core (its first three rows have determinant 70).
constexpr double kB[4][3] = {{4, 1, 2}, {1, 5, 3}, {2, 3, 6}, {1, -1, 2}};

// a becomes the m by n matrix with cells cell(row, column), counted from 0.
void Fill(TMatrix& a, int m, int n, auto cell) {
  a.Resize(n, m);
  for (int r = 0; r < m; ++r) {
    for (int k = 0; k < n; ++k) a.SetVal(k + 1, r + 1, cell(r, k));
  }
}

// Singular values of that matrix, largest first.
std::vector<double> SingularValues(int m, int n, auto cell) {
  TMatrix a(nullptr), v(nullptr);
  TVector w(nullptr);
  Fill(a, m, n, cell);
  v.Resize(n, n);
  w.SetVecSize(n);
  EXPECT_TRUE(detail::SingValDecompCore(&a, &v, &w));
  std::vector<double> got;
  for (int i = 1; i <= n; ++i) got.push_back(w.GetVal(i));
  std::sort(got.rbegin(), got.rend());
  return got;
}

// Upper bidiagonal: diagonal first·2^(-step·r), superdiagonal half a step below its row's.
auto Bidiagonal(double first, int step) {
  return [=](int r, int k) {
    return k == r || k == r + 1 ? std::ldexp(first, -step * r - (k - r) * step / 2) : 0.0;
  };
}

// B with its columns, or (3 by 3) its rows, times 1, 2^-30, 2^-60; a bidiagonal whose small
// singular values come out of the QR sweeps.
TEST(SingValDecompAccuracy, GradedMatricesKeepSmallSingularValues) {
  const auto expect = [](const std::vector<double>& got, const std::vector<double>& want) {
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i], want[i], kRelative * want[i]) << i;
    }
  };
  expect(SingularValues(4, 3, [&](int r, int k) { return std::ldexp(kB[r][k], -30 * k); }),
         {4.6904157598234295554, 4.8474341659043447645e-9, 3.2231242515127854785e-18});
  expect(SingularValues(3, 3, [&](int r, int k) { return std::ldexp(kB[r][k], -30 * r); }),
         {4.5825756949558400076, 4.58960775569622543e-9, 2.6885196320866034426e-18});
  expect(SingularValues(4, 4, Bidiagonal(1.0, 30)),
         {1.0000000004656612872, 9.3132257461547851603e-10, 8.6736173798840354721e-19,
          8.0779356657015789639e-28});
}

// n = 58, diagonal 2^-10(r+1): no element is negligible beside its
// neighbours, so the sweeps reach entries whose squares underflow. They must still converge, to
// values multiplying to |det| = 2^-(5·n·(n+1)) (summed as exponent and fraction).
TEST(SingValDecompAccuracy, DeepGradedBidiagonalConvergesToItsDeterminant) {
  constexpr int n = 58;
  const std::vector<double> w = SingularValues(n, n, Bidiagonal(0x1p-10, 10));
  long exp2 = 0;
  double frac = 0.0;
  for (const double s : w) {
    exp2 += std::ilogb(s);
    frac += std::log2(std::scalbn(s, -std::ilogb(s)));
  }
  EXPECT_NEAR(static_cast<double>(exp2) + frac, -5.0 * n * (n + 1), n * kRelative);
}

// diag(s)·B (first three rows): the exact determinant of the double cells,
// rounded once. A multiplier between rows 1e330 apart underflows unless the rows are first
// brought to one unit; a pivot of 1e-150 is floored to 0 unless it is.
TEST(DeterminantScale, RowsFarApartInMagnitude) {
  struct Case {
    double S[3];
    double Want;
  };
  const Case cases[] = {{{2e250, 4e100, 1e-80}, 5.599999999999999e+272},
                        {{1e-100, 1e-50, 3e-70}, 2.1e-218},
                        {{1e300, 1e-300, 1.0}, 70.0},
                        {{0x1p600, 0x1p-600, 1024.0}, 71680.0},
                        {{1.0, 2.0, 0.5}, 70.0}};
  // Elimination in double rounds a few times per cell.
  constexpr double kTol = 1e-14;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.S[0]);
    TMatrix a(nullptr);
    Fill(a, 3, 3, [&](int r, int k) { return kB[r][k] * c.S[r]; });
    EXPECT_NEAR(a.Determinant(), c.Want, kTol * c.Want);
  }
}

}  // namespace
}  // namespace nuv::test
