#pragma once
// Test access to the private state of TCurveFit that no property shows; one definition for every
// test file that needs it.
#include <array>
#include <vector>

#include "nuv/analysis/TCurveFit.hpp"

namespace nuv::detail {

// Reads the private state that no property shows.
struct TCurveFitAccess {
  static TCurveFitErrors Errors(const TCurveFit& c) { return c.FErrIndic; }
  static Integer Capacity(const TCurveFit& c) { return c.FData->NrOfRows(); }
  static double Cell(const TCurveFit& c, Integer col, Integer row) {
    return c.FData->GetVal(col, row);
  }
  static void SetFlags(TCurveFit& c, bool v) {
    c.FSplineValid = v;
    c.FPenSplineValid = v;
    c.FKendallValid = v;
  }
  static std::array<bool, 3> Flags(const TCurveFit& c) {
    return {c.FSplineValid, c.FPenSplineValid, c.FKendallValid};
  }
  // Concordant, discordant and the two kinds of singly tied pairs, as Kendall's tau reads them.
  static std::array<Int64, 4> PairCounts(TCurveFit& c) {
    c.BasicRankCounts();
    return {c.FKendallConcord, c.FKendallDiscord, c.FKendallTies1, c.FKendallTies2};
  }
  // The 33 sums in declaration order.
  static std::vector<long double> Sums(const TCurveFit& c) {
    std::vector<Extended> s = {
        c.sumx,      c.sumy,     c.sumxq,   c.sumyq,    c.sumDiff, c.SumDiffq,  c.sumxy,
        c.sumx2y,    c.sumxy2,   c.sumx3,   c.sumy3,    c.sumx4,   c.sumy4,     c.sum1byy,
        c.sum1byxy,  c.sum1byyq, c.sumxbyy, c.sumybyx,  c.sum1byx, c.sum1byxq,  c.sumlnx,
        c.sumlnxlny, c.sumlnxq,  c.sumylny, c.sumylnx,  c.sumxlnx, c.sumlnxbyy, c.sumlnybyx,
        c.sumlny,    c.sumlnyq,  c.sumxlny, c.sumxqlny, c.sumyqlnx};
    return {s.begin(), s.end()};
  }
};

}  // namespace nuv::detail
