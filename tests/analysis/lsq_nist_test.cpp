// Least squares and PseudoInverse·y on NIST StRD linear-regression sets, scored by log relative
// error against exact rational values (tests/reference/nist_lsq_reference.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "nuv/analysis/NUV_math2.hpp"
#include "nuv/analysis/detail/lsq.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

struct TSet {
  std::string Name;
  int N = 0, P = 0;
  std::vector<double> Y, X, Coef, Sd;  // X: the design, row by row
};

// Each set: "set Name N P Model", N rows (y, then x or the regressors), "coef" and "sd" lines.
// The design as a user writes it: powers by repeated products (exact for these x), or the
// regressors after a column of ones for "linear".
std::vector<TSet> LoadSets() {
  std::ifstream f(test::ReferencePath("nist_lsq_reference.txt"));
  EXPECT_TRUE(f.good());
  std::vector<TSet> sets;
  for (std::string head, model; f >> head;) {
    TSet& s = sets.emplace_back();
    f >> s.Name >> s.N >> s.P >> model;
    for (int i = 0; i < s.N; ++i) {
      double v = 0.0;
      f >> s.Y.emplace_back();
      if (model.rfind("poly", 0) == 0) {
        f >> v;
        for (double p = 1.0; std::ssize(s.X) < (i + 1) * s.P; p *= v) s.X.push_back(p);
      } else {
        if (model == "linear") s.X.push_back(1.0);
        while (std::ssize(s.X) < (i + 1) * s.P) f >> s.X.emplace_back();
      }
    }
    for (std::vector<double>* line : {&s.Coef, &s.Sd}) {
      line->resize(static_cast<std::size_t>(s.P));
      f >> head;
      for (double& v : *line) f >> v;
    }
  }
  return sets;
}

void Design(const TSet& s, TMatrix& A, TVector& y) {
  A.Resize(s.P, s.N);
  y.SetVecSize(s.N);
  for (int i = 1; i <= s.N; ++i) {
    y.SetVal(i, s.Y[static_cast<std::size_t>(i - 1)]);
    for (int c = 1; c <= s.P; ++c)
      A.SetVal(c, i, s.X[static_cast<std::size_t>((i - 1) * s.P + c - 1)]);
  }
}

// Least log relative error (McCullough's LRE, capped at 15) of got(1..) against want; NaN is 0.
double MinLre(auto got, const std::vector<double>& want) {
  double m = 15.0;
  for (std::size_t j = 1; j <= want.size(); ++j) {
    const double l =
        -std::log10(std::fabs(got(static_cast<int>(j)) - want[j - 1]) / std::fabs(want[j - 1]));
    m = std::isnan(l) ? 0.0 : std::min(m, l);
  }
  return m;
}

// Floors: the best of numpy.linalg.lstsq and GSL's multifit_linear less half a digit (12 where
// one gets more); Norris, Pontius, Filip half a digit below this solve. Filip has condition
// 1.8e15: the default threshold drops a singular value, a caller sure of its rank keeps all.
struct TWant {
  const char* Name;
  double Coef, Sd, Pinv;
  double Threshold = 0.0;
};
constexpr TWant kWant[] = {
    {"Longley", 12.0, 12.0, 11.1}, {"Wampler1", 12.0, 0.0, 8.7},  {"Wampler2", 12.0, 0.0, 12.0},
    {"Wampler3", 9.7, 12.0, 9.0},  {"Wampler4", 7.6, 12.0, 7.6},  {"Wampler5", 5.6, 12.0, 5.6},
    {"NoInt1", 12.0, 12.0, 12.0},  {"NoInt2", 12.0, 12.0, 12.0},  {"PontiusLike", 12.0, 11.0, 11.1},
    {"Norris", 13.5, 13.5, 12.0},  {"Pontius", 13.0, 13.3, 12.3}, {"Filip", 7.8, 8.0, 8.3, 1e-300},
};

TEST(LeastSquaresNist, SolveAndPseudoInverseTimesYReachPeerDigits) {
  const std::vector<TSet> sets = LoadSets();
  ASSERT_EQ(sets.size(), std::size(kWant));
  for (std::size_t k = 0; k < sets.size(); ++k) {
    const TSet& s = sets[k];
    const TWant& want = kWant[k];
    SCOPED_TRACE(s.Name);
    ASSERT_EQ(s.Name, want.Name);
    TMatrix A(nullptr), P(nullptr);
    TVector y(nullptr), x(nullptr), se(nullptr);
    Design(s, A, y);
    x.SetVecSize(s.P);
    se.SetVecSize(s.P);
    bool nearSingular = true;
    ASSERT_TRUE(detail::SolveBySingValDecomp(&A, &y, &x, &se, nearSingular));
    EXPECT_FALSE(nearSingular);
    EXPECT_GE(MinLre([&](int j) { return x.GetVal(j); }, s.Coef), want.Coef);
    // Coefficient deviations: the residual deviation times StdErr (residuals summed in long
    // double, so that the figure is StdErr's and not the test's rounding).
    long double rss = 0.0L;
    for (std::size_t i = 0; i < s.Y.size(); ++i) {
      long double f = s.Y[i];
      for (int c = 0; c < s.P; ++c)
        f -= static_cast<long double>(s.X[i * s.P + c]) * x.GetVal(c + 1);
      rss += f * f;
    }
    const double sr = static_cast<double>(std::sqrt(rss / (s.N - s.P)));
    const auto sd = [&](int j) { return sr * se.GetVal(j); };
    EXPECT_GE(want.Sd > 0.0 ? MinLre(sd, s.Sd) : 0.0, want.Sd);  // NIST's Wampler1, 2 have none
    Design(s, A, y);  // afresh: the solve may have worked in place
    ASSERT_TRUE(PseudoInverse(&A, P, want.Threshold));
    const auto pinvY = [&](int r) {
      double c = 0.0;
      for (int i = 1; i <= s.N; ++i) c += P.GetVal(i, r) * y.GetVal(i);
      return c;
    };
    EXPECT_GE(MinLre(pinvY, s.Coef), want.Pinv);
  }
}

}  // namespace
}  // namespace nuv
