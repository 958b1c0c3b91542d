// CalcPolyFit against certified coefficients (exact rational solutions, of the stored data or
// of NIST's decimals; tests/reference/polyfit_reference.py): NIST's Wampler1, Wampler3, Pontius
// and Filip, and a degree-10 set of Filip's difficulty. Scored by the log relative error
// LRE = -log10(|k - c|/|c|), 15.9 at best.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "nuv/analysis/TCurveFit.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

double Lre(double got, double want) {
  if (got == want) return 15.9;
  return std::min(15.9, -std::log10(std::fabs(got - want) / std::fabs(want)));
}

TEST(TCurveFitPolyAccuracy, CertifiedSetsInRawPowers) {
  // Least LRE over the coefficients. The peers on the raw design (LAPACK's driver, GSL's
  // balanced SVD) reach 9.8 on Wampler1 and 10.2 on Wampler3; the expansion from the centred
  // solve alone gave 8.9 and 8.8. The degree-10 set must keep what the centred solve gives.
  // Pontius and Filip against NIST's certified values: 13.51 and 13.89 here, where the doubles
  // nearest the printed decimals allow 13.5 and 14.2; the raw design gives 6.24 and 6.10 with
  // numpy.linalg.lstsq (rcond 1e-30 on Filip), 12.12 and 7.54 with GSL's multifit_linear.
  const std::map<std::string, double> minLre{{"wampler1", 13.0},
                                             {"wampler3", 11.0},
                                             {"filiplike", 13.0},
                                             {"pontius", 13.0},
                                             {"filip", 13.4}};
  std::ifstream in(test::ReferencePath("polyfit_reference.txt"));
  ASSERT_TRUE(in.good());
  int sets = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string name;
    int order = 0;
    std::size_t n = 0;
    ls >> name >> order >> n;
    std::vector<double> v;
    for (std::string t; ls >> t;) v.push_back(std::stod(t));
    ASSERT_EQ(v.size(), 2 * n + static_cast<std::size_t>(order) + 1);
    SCOPED_TRACE(name);
    TCurveFit cf(nullptr);
    for (std::size_t i = 0; i < n; ++i) cf.EnterStatValue(v[i], v[n + i]);
    TDoubleArray k;
    double q = 0.0;
    bool near = true;
    ASSERT_TRUE(cf.CalcPolyFit(order, k, q, near));
    double least = 15.9;
    for (int j = 0; j <= order; ++j) {
      least = std::min(least, Lre(k[static_cast<std::size_t>(j)], v[2 * n + j]));
    }
    EXPECT_GE(least, minLre.at(name));
    ++sets;
  }
  EXPECT_EQ(sets, 5);
}

}  // namespace
}  // namespace nuv
