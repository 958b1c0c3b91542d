// Least squares on the NIST StRD linear-regression sets (and a Pontius-like quadratic built
// from exact decimals), scored by the log relative error against values certified in exact
// rational arithmetic (tests/reference/nist_lsq_reference.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nuv/analysis/NUV_math2.hpp"
#include "nuv/analysis/detail/lsq.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

struct TSet {
  std::string Name, Model;
  int N = 0, P = 0;
  std::vector<std::vector<double>> Rows;  // y, x1, x2...
  std::vector<double> Coef, Sd;
};

std::vector<double> Numbers(std::istringstream& in) {
  std::vector<double> v;
  std::string t;
  while (in >> t) v.push_back(std::strtod(t.c_str(), nullptr));
  return v;
}

std::vector<TSet> LoadSets() {
  std::ifstream f(test::ReferencePath("nist_lsq_reference.txt"));
  EXPECT_TRUE(f.good());
  std::vector<TSet> sets;
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string head;
    in >> head;
    if (head == "set") {
      TSet s;
      in >> s.Name >> s.N >> s.P >> s.Model;
      sets.push_back(s);
    } else if (head == "coef") {
      sets.back().Coef = Numbers(in);
    } else if (head == "sd") {
      sets.back().Sd = Numbers(in);
    } else {
      std::istringstream all(line);
      sets.back().Rows.push_back(Numbers(all));
    }
  }
  return sets;
}

// The design matrix as a user writes it: powers by repeated products (exact for these x).
void Design(const TSet& s, TMatrix& A, TVector& y) {
  A.Resize(s.P, s.N);
  y.SetVecSize(s.N);
  for (int i = 0; i < s.N; ++i) {
    const auto& r = s.Rows[static_cast<std::size_t>(i)];
    y.SetVal(i + 1, r[0]);
    std::vector<double> cells;
    if (s.Model.rfind("poly", 0) == 0) {
      double p = 1.0;
      for (int k = 0; k < s.P; ++k, p *= r[1]) cells.push_back(p);
    } else {
      if (s.Model == "linear") cells.push_back(1.0);
      cells.insert(cells.end(), r.begin() + 1, r.end());
    }
    for (int c = 0; c < s.P; ++c) A.SetVal(c + 1, i + 1, cells[static_cast<std::size_t>(c)]);
  }
}

// McCullough's log relative error, capped at 15 (certified values carry 15 digits and more).
double Lre(double x, double c) {
  const double e = c == 0.0 ? std::fabs(x) : std::fabs(x - c) / std::fabs(c);
  return e == 0.0 ? 15.0 : std::min(15.0, -std::log10(e));
}

double MinLre(const std::vector<double>& got, const std::vector<double>& want) {
  double m = 15.0;
  for (std::size_t i = 0; i < want.size(); ++i) m = std::min(m, Lre(got[i], want[i]));
  return m;
}

// Standard deviations of the coefficients: the residual deviation times StdErr. The residuals
// are summed in long double, so that the figure is StdErr's and not the test's rounding.
std::vector<double> Deviations(const TSet& s, const std::vector<double>& coef,
                               const std::vector<double>& stdErr) {
  TMatrix A(nullptr);
  TVector y(nullptr);
  Design(s, A, y);
  long double rss = 0.0;
  for (int i = 1; i <= s.N; ++i) {
    long double f = y.GetVal(i);
    for (int c = 1; c <= s.P; ++c) {
      f -= static_cast<long double>(A.GetVal(c, i)) * coef[static_cast<std::size_t>(c - 1)];
    }
    rss += f * f;
  }
  const double sr = static_cast<double>(std::sqrt(rss / (s.N - s.P)));
  std::vector<double> sd;
  for (double e : stdErr) sd.push_back(sr * e);
  return sd;
}

// Digits each set must reach: the best of LAPACK's driver (numpy.linalg.lstsq) and GSL's
// multifit_linear less half a digit, and 12 where a peer or the refined solve gets more (peers
// on these data: Longley 11.6, Wampler1 9.2, Wampler2 12.5, Wampler3 9.5 (10.2 reported for
// GSL elsewhere), Wampler4 8.0, Wampler5 6.0, PontiusLike 11.6; deviations 13.4, 13.4 to 13.1,
// 10.7). PseudoInverse·y cannot refine on its residual and keeps the peers' bound alone.
// Norris, Pontius and Filip sit half a digit below what the solve gets (13.98/14.00,
// 13.50/13.80, 8.28/8.53; PseudoInverse·y 12.42, 12.74, 8.85). The doubles nearest NIST's
// decimals move the exact solution by 10^-14.0, 10^-13.5 and 10^-14.2: Norris and Pontius are
// solved to their data. Peers on the same raw design: numpy.linalg.lstsq 12.24/14.00,
// 6.24/9.16 and, keeping all singular values (rcond 1e-30), 6.10/1.91 on Filip (its default
// rcond drops one: -0.03); GSL 2.7 multifit_linear 12.27/14.19, 12.12/13.12, 7.54/7.56.
// Filip's raw design has condition 1.8e15, so PseudoInverse's default threshold drops its
// smallest singular value: a caller who knows the design has full rank keeps all (Threshold).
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

TEST(LeastSquaresNist, SolveReachesPeerDigits) {
  int count = 0;
  for (const TSet& s : LoadSets()) {
    SCOPED_TRACE(s.Name);
    const auto want = std::find_if(std::begin(kWant), std::end(kWant),
                                   [&](const TWant& w) { return s.Name == w.Name; });
    ASSERT_NE(want, std::end(kWant));
    TMatrix A(nullptr);
    TVector y(nullptr), x(nullptr), se(nullptr);
    Design(s, A, y);
    x.SetVecSize(s.P);
    se.SetVecSize(s.P);
    bool nearSingular = true;
    ASSERT_TRUE(detail::SolveBySingValDecomp(&A, &y, &x, &se, nearSingular));
    EXPECT_FALSE(nearSingular);
    std::vector<double> coef, stdErr;
    for (int j = 1; j <= s.P; ++j) {
      coef.push_back(x.GetVal(j));
      stdErr.push_back(se.GetVal(j));
    }
    const double lc = MinLre(coef, s.Coef);
    EXPECT_GE(lc, want->Coef);
    if (want->Sd > 0.0) {
      const double ls = MinLre(Deviations(s, coef, stdErr), s.Sd);
      EXPECT_GE(ls, want->Sd);
    }
    ++count;
  }
  EXPECT_EQ(count, 12);
}

TEST(LeastSquaresNist, PseudoInverseTimesYReachesPeerDigits) {
  for (const TSet& s : LoadSets()) {
    SCOPED_TRACE(s.Name);
    const auto want = std::find_if(std::begin(kWant), std::end(kWant),
                                   [&](const TWant& w) { return s.Name == w.Name; });
    ASSERT_NE(want, std::end(kWant));
    TMatrix A(nullptr), P(nullptr);
    TVector y(nullptr);
    Design(s, A, y);
    ASSERT_TRUE(PseudoInverse(&A, P, want->Threshold));
    std::vector<double> coef;
    for (int r = 1; r <= s.P; ++r) {
      double c = 0.0;
      for (int i = 1; i <= s.N; ++i) c += P.GetVal(i, r) * y.GetVal(i);
      coef.push_back(c);
    }
    const double lc = MinLre(coef, s.Coef);
    EXPECT_GE(lc, want->Pinv);
  }
}

}  // namespace
}  // namespace nuv
