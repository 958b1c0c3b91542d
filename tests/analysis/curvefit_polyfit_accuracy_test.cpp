// CalcPolyFit against certified coefficients (exact rational solutions of the stored data or of
// NIST's decimals; tests/reference/polyfit_reference.py), scored by the least log relative error.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "nuv/analysis/TCurveFit.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

// Peers on the raw design reach 9.8 (Wampler1) and 10.2 (Wampler3); a centred solve expanded to
// powers alone gave 8.9 and 8.8. Pontius and Filip: NIST's decimals as doubles allow 13.5, 14.2.
TEST(TCurveFitPolyAccuracy, CertifiedSetsInRawPowers) {
  const std::pair<std::string, double> floors[] = {{"wampler1", 13.0},
                                                   {"wampler3", 11.0},
                                                   {"filiplike", 13.0},
                                                   {"pontius", 13.0},
                                                   {"filip", 13.4}};
  std::ifstream in(test::ReferencePath("polyfit_reference.txt"));
  ASSERT_TRUE(in.good());
  std::size_t sets = 0;
  // Each line: name, order, n, then n x, n y and the order + 1 certified coefficients.
  for (std::string name; in >> name; ++sets) {
    SCOPED_TRACE(name);
    ASSERT_LT(sets, std::size(floors));
    ASSERT_EQ(name, floors[sets].first);
    int order = 0;
    std::size_t n = 0;
    in >> order >> n;
    std::vector<double> v(2 * n + static_cast<std::size_t>(order) + 1);
    for (double& x : v) in >> x;
    TCurveFit cf(nullptr);
    for (std::size_t i = 0; i < n; ++i) cf.EnterStatValue(v[i], v[n + i]);
    TDoubleArray k;
    double q = 0.0;
    bool near = true;
    ASSERT_TRUE(cf.CalcPolyFit(order, k, q, near));
    for (int j = 0; j <= order; ++j) {
      const double want = v[2 * n + static_cast<std::size_t>(j)],
                   got = k[static_cast<std::size_t>(j)];
      EXPECT_TRUE(got == want ||
                  -std::log10(std::fabs(got - want) / std::fabs(want)) >= floors[sets].second)
          << j;
    }
  }
  EXPECT_EQ(sets, std::size(floors));
}

}  // namespace
}  // namespace nuv
