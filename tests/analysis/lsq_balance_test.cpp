// Column balancing in the least squares and the pseudo-inverse: the minimum-norm solution of a
// rank-deficient system and the pseudo-inverse's threshold stay in the caller's units.
#include <gtest/gtest.h>

#include <cmath>

#include "nuv/analysis/NUV_math2.hpp"
#include "nuv/analysis/detail/lsq.hpp"

namespace nuv {
namespace {

// Rounding of a few operations on values near 1.
constexpr double kTol = 1e-13;

// Columns c, 2^20·c and 1 (rank 2): the minimum-norm solution is orthogonal to A's null vector
// (1, -2^-20, 0); the balanced matrix's would have x1 ≈ 2^20·x2 instead.
TEST(SolveBySingValDecompBalance, RankDeficientStaysMinimumNormInCallersUnits) {
  const double c[5] = {1.0, 2.0, 4.0, 3.0, -1.0};
  const double b[5] = {2.0, 3.5, 9.0, 6.0, -2.5};
  TMatrix A(nullptr);
  TVector y(nullptr), x(nullptr);
  A.Resize(3, 5);
  y.SetVecSize(5);
  x.SetVecSize(3);
  for (int i = 1; i <= 5; ++i) {
    A.SetVal(1, i, c[i - 1]);
    A.SetVal(2, i, c[i - 1] * 0x1p20);
    A.SetVal(3, i, 1.0);
    y.SetVal(i, b[i - 1]);
  }
  bool nearSingular = false;
  ASSERT_TRUE(detail::SolveBySingValDecomp(&A, &y, &x, nullptr, nearSingular));
  EXPECT_TRUE(nearSingular);
  EXPECT_NEAR(x.GetVal(1) - 0x1p-20 * x.GetVal(2), 0.0,
              kTol * std::hypot(x.GetVal(1), x.GetVal(2), x.GetVal(3)));
  // The fit of [c, 1] by the normal equations (sums 9, 31, 18 and 65.5, by hand): slope
  // 165.5/74 = x1 + 2^20·x2, intercept (18 - 9·slope)/5 = x3.
  const double z = 165.5 / 74;
  EXPECT_NEAR(x.GetVal(1) + 0x1p20 * x.GetVal(2), z, kTol * z);
  EXPECT_NEAR(x.GetVal(3), (18 - 9 * z) / 5, kTol);
}

// diag(1, 10^-3) has singular values 1 and 10^-3; balanced, 1 and 1.024. A threshold between
// drops the second (A's own values decide); none at all inverts each column exactly.
TEST(PseudoInverseBalance, ThresholdMeansSingularValuesOfA) {
  for (const auto& [threshold, want22] : {std::pair{1e-2, 0.0}, {0.0, 1e3}, {1e-4, 1e3}}) {
    SCOPED_TRACE(threshold);
    TMatrix A(nullptr), P(nullptr);
    A.Resize(2, 3);
    A.SetVal(1, 1, 1.0);
    A.SetVal(2, 2, 1e-3);
    ASSERT_TRUE(PseudoInverse(&A, P, threshold));
    ASSERT_EQ(P.NrOfColumns(), 3);
    ASSERT_EQ(P.NrOfRows(), 2);
    EXPECT_NEAR(P.GetVal(1, 1), 1.0, kTol);
    EXPECT_NEAR(P.GetVal(2, 2), want22, kTol * want22);
    EXPECT_NEAR(P.GetVal(1, 2), 0.0, kTol);
    EXPECT_NEAR(P.GetVal(2, 1), 0.0, kTol);
    EXPECT_EQ(P.GetVal(3, 1), 0.0);
    EXPECT_EQ(P.GetVal(3, 2), 0.0);
  }
}

}  // namespace
}  // namespace nuv
