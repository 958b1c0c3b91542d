// Accuracy at the extremes of scale: singular values of graded matrices to digits relative to
// their own size, and determinants of rows far apart in magnitude. References from
// tests/reference/graded_reference.py (mpmath at 50 digits; exact rational elimination over the
// double entries).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "matrix_test_util.hpp"
#include "nuv/matrix/detail/svd.hpp"
#include "nuv/scalar/TVector.hpp"

namespace nuv::test {
namespace {

// A well-conditioned core graded by powers of two keeps its singular values to a few rounding
// errors each, whatever their size; a test relative to the whole matrix gets the smallest of
// these to no digit at all.
constexpr double kRelative = 1e-13;

// B = [[4,1,2],[1,5,3],[2,3,6],[1,-1,2]] with its columns, or (3 by 3) its rows, times
// 1, 2^-30, 2^-60; and the upper bidiagonal with diagonal 1, 2^-30, 2^-60, 2^-90 and
// superdiagonal 2^-15, 2^-45, 2^-75, whose small values come out of the QR sweeps.
TEST(SingValDecompAccuracy, GradedMatricesKeepSmallSingularValues) {
  const double b[4][3] = {{4, 1, 2}, {1, 5, 3}, {2, 3, 6}, {1, -1, 2}};
  const double g[4] = {1.0, 0x1p-30, 0x1p-60, 0x1p-90};
  struct Case {
    const char* Name;
    int M, N;
    double Want[4];
  };
  const Case cases[] = {
      {"columns",
       4,
       3,
       {4.6904157598234295554, 4.8474341659043447645e-9, 3.2231242515127854785e-18}},
      {"rows", 3, 3, {4.5825756949558400076, 4.58960775569622543e-9, 2.6885196320866034426e-18}},
      {"bidiagonal",
       4,
       4,
       {1.0000000004656612872, 9.3132257461547851603e-10, 8.6736173798840354721e-19,
        8.0779356657015789639e-28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMatrix a(nullptr), v(nullptr);
    TVector w(nullptr);
    a.Resize(c.N, c.M);
    for (int r = 0; r < c.M; ++r) {
      for (int k = 0; k < c.N; ++k) {
        double x = 0.0;
        if (c.N == 4) {
          x = k == r ? g[r] : k == r + 1 ? g[r] * 0x1p-15 : 0.0;
        } else {
          x = b[r][k] * (c.M == 4 ? g[k] : g[r]);
        }
        a.SetVal(k + 1, r + 1, x);
      }
    }
    v.Resize(c.N, c.N);
    w.SetVecSize(c.N);
    ASSERT_TRUE(detail::SingValDecompCore(&a, &v, &w));
    std::vector<double> got;
    for (int i = 1; i <= c.N; ++i) got.push_back(w.GetVal(i));
    std::sort(got.rbegin(), got.rend());
    for (int i = 0; i < c.N; ++i) EXPECT_NEAR(got[i], c.Want[i], kRelative * c.Want[i]) << i;
  }
}

// Upper bidiagonal, n = 58, diagonal 2^-10i and superdiagonal 2^(5-10(i+1)): no element is
// negligible beside its neighbours, so the sweeps run down to entries of 2^-580, whose squares
// underflow. They must still converge, to singular values that multiply to
// |det| = 2^-(5·n·(n+1)) (products taken as mantissa and exponent).
TEST(SingValDecompAccuracy, DeepGradedBidiagonalConvergesToItsDeterminant) {
  constexpr int n = 58;
  TMatrix a(nullptr), v(nullptr);
  TVector w(nullptr);
  a.Resize(n, n);
  for (int i = 1; i <= n; ++i) {
    a.SetVal(i, i, std::ldexp(1.0, -10 * i));
    if (i < n) a.SetVal(i + 1, i, std::ldexp(1.0, 5 - 10 * (i + 1)));
  }
  v.Resize(n, n);
  w.SetVecSize(n);
  ASSERT_TRUE(detail::SingValDecompCore(&a, &v, &w));
  double mant = 1.0;
  long exp2 = 0;
  for (int i = 1; i <= n; ++i) {
    int e = 0;
    mant *= std::frexp(w.GetVal(i), &e);
    exp2 += e;
    mant = std::frexp(mant, &e);
    exp2 += e;
  }
  EXPECT_NEAR(static_cast<double>(exp2) + std::log2(mant), -5.0 * n * (n + 1), n * kRelative);
}

// diag(s)·B, B = [[4,1,2],[1,5,3],[2,3,6]] (det 70): the exact determinant of the double cells,
// rounded once. A multiplier between rows 1e330 apart underflows unless the rows are first
// brought to one unit; a pivot of 1e-150 is floored to 0 unless it is.
TEST(DeterminantScale, RowsFarApartInMagnitude) {
  struct Case {
    double S[3];
    double Want;
  };
  const Case cases[] = {
      {{2e250, 4e100, 1e-80}, 5.599999999999999e+272},
      {{1e-100, 1e-50, 3e-70}, 2.1e-218},
      {{1e300, 1e-300, 1.0}, 70.0},
      {{0x1p600, 0x1p-600, 1024.0}, 71680.0},
      {{1.0, 2.0, 0.5}, 70.0},
  };
  // Elimination in double rounds a few times per cell.
  constexpr double kTol = 1e-14;
  const double b[3][3] = {{4, 1, 2}, {1, 5, 3}, {2, 3, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.S[0]);
    TMatrix a(nullptr);
    a.Resize(3, 3);
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) a.SetVal(k + 1, r + 1, b[r][k] * c.S[r]);
    }
    EXPECT_NEAR(a.Determinant(), c.Want, kTol * c.Want);
  }
}

}  // namespace
}  // namespace nuv::test
