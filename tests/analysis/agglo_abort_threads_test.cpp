// AgglomClustering stopped by AbortMathProc while its distances are formed: from the user's
// distance event, and from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "nuv/analysis/NUV_math2.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

using test::HookGuard;

struct Outputs {
  TIntMatrix Dendro{nullptr};
  TVector MergeDist{nullptr};
  TVector Pos{nullptr};
};

void Fill(TMatrix& m, Integer rows, Integer cols) {
  m.Resize(cols, rows);
  std::uint32_t s = 77u;
  for (Integer r = 1; r <= rows; ++r) {
    for (Integer c = 1; c <= cols; ++c) {
      s = s * 1664525u + 1013904223u;
      m.SetVal(c, r, static_cast<double>(s >> 8) / 16777216.0);
    }
  }
}

// The abort result: outputs at their full sizes, all zero, and the flag left set.
void ExpectAbortResult(const Outputs& o, Integer n) {
  ASSERT_EQ(o.Dendro.NrOfColumns(), 3);
  ASSERT_EQ(o.Dendro.NrOfRows(), n - 1);
  for (Integer r = 1; r < n; ++r) {
    for (Integer c = 1; c <= 3; ++c) ASSERT_EQ(o.Dendro.GetVal(c, r), 0) << c << "," << r;
  }
  ASSERT_EQ(o.MergeDist.NrOfElem(), n - 1);
  ASSERT_EQ(o.Pos.NrOfElem(), 2 * n - 1);
  for (Integer i = 1; i < n; ++i) ASSERT_EQ(o.MergeDist.GetVal(i), 0.0) << i;
  for (Integer i = 1; i < 2 * n; ++i) ASSERT_EQ(o.Pos.GetVal(i), 0.0) << i;
  EXPECT_TRUE(AbortMathProc.load());
}

int gFeedBacks = 0;
void CountFeedBack(TObject*, double, double) {
  ++gFeedBacks;
}

TEST(AgglomClusteringAbort, SetByTheUserDistanceStopsBeforeTheNextDistance) {
  const Integer n = 40;  // 780 distances
  for (TClusterMethod method : {cmSingleLink, cmWard, cmAvgLink}) {
    for (int abortAt : {1, 2, 300, 779}) {
      SCOPED_TRACE(testing::Message()
                   << ClusterMethodID[method] << ", abort at distance " << abortAt);
      HookGuard hooks;
      AbortMathProc = true;  // left over: cleared at the start
      TMatrix data(nullptr);
      Fill(data, n, 3);
      int calls = 0;
      auto dist = [&](TObject*, Integer r1, Integer r2, double& d) {
        d = data.DistanceOfObjects(dmEuclidSqr, r1, r2);
        if (++calls == abortAt) AbortMathProc = true;
      };
      Outputs o;
      gFeedBacks = 0;
      ProcStat = 0.0;
      EXPECT_EQ(AgglomClustering(nullptr, &data, dmUserDef, method, 0.0, o.Dendro, o.MergeDist,
                                 o.Pos, CountFeedBack, dist),
                -1);
      EXPECT_EQ(calls, abortAt);  // no distance asked for after the flag
      EXPECT_EQ(gFeedBacks, 1);   // the call at 0 % only: no merge began
      EXPECT_EQ(ProcStat.load(), 0.0);
      ExpectAbortResult(o, n);
      EXPECT_FALSE(data.OnCalcDistance());  // the event put back after the abort
    }
  }
}

// Another thread sets the flag once, as soon as it sees the clear at the start: the call
// stops while forming its distances (3000 rows take far longer than that), before any merge.
std::atomic<bool> gSawStart{false};
void MarkStart(TObject*, double, double) {
  ++gFeedBacks;
  gSawStart = true;
}

TEST(AgglomClusteringAbort, SetByAnotherThreadWhileTheDistancesAreFormed) {
  const Integer n = 3000;
  TMatrix data(nullptr);
  Fill(data, n, 8);
  struct Case {
    TDistMode Mode;
    TClusterMethod Method;
  };
  for (const Case c : {Case{dmEuclidSqr, cmWard}, Case{dmEuclid, cmSingleLink},
                       Case{dmManhattan, cmCompleteLink}}) {
    SCOPED_TRACE(ClusterMethodID[c.Method]);
    HookGuard hooks;
    AbortMathProc = true;
    gSawStart = false;
    gFeedBacks = 0;
    ProcStat = 0.0;
    std::thread setter([] {
      while (!gSawStart.load()) std::this_thread::yield();
      while (AbortMathProc.load()) std::this_thread::yield();  // the clear after the 0 % call
      AbortMathProc = true;
    });
    Outputs o;
    const Integer result = AgglomClustering(nullptr, &data, c.Mode, c.Method, 0.0, o.Dendro,
                                            o.MergeDist, o.Pos, MarkStart, {});
    setter.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(gFeedBacks, 1);
    EXPECT_EQ(ProcStat.load(), 0.0);
    ExpectAbortResult(o, n);
  }
}

}  // namespace
}  // namespace nuv
