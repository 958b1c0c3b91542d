// AgglomClustering stopped by AbortMathProc while its distances are formed: from the user's
// distance event, and from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "nuv/analysis/NUV_math2.hpp"
#include "tests/matrix/matrix_test_util.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

struct Outputs {
  TIntMatrix Dendro{nullptr};
  TVector MergeDist{nullptr};
  TVector Pos{nullptr};
};

// Counts feedback calls and tells the setter thread the call has begun.
int gFeedBacks = 0;
std::atomic<bool> gSawStart{false};
void MarkStart(TObject*, double, double) {
  ++gFeedBacks;
  gSawStart = true;
}

// The abort result: outputs at their full sizes, all zero, the flag left set, and no merge
// begun (one feedback call, at 0 %).
void ExpectAbortResult(const Outputs& o, Integer n) {
  ASSERT_EQ(o.Dendro.NrOfColumns(), 3);
  ASSERT_EQ(o.Dendro.NrOfRows(), n - 1);
  ASSERT_EQ(o.MergeDist.NrOfElem(), n - 1);
  ASSERT_EQ(o.Pos.NrOfElem(), 2 * n - 1);
  for (Integer r = 1; r < n; ++r) {
    for (Integer c = 1; c <= 3; ++c) ASSERT_EQ(o.Dendro.GetVal(c, r), 0) << c << "," << r;
    ASSERT_EQ(o.MergeDist.GetVal(r), 0.0) << r;
  }
  for (Integer i = 1; i < 2 * n; ++i) ASSERT_EQ(o.Pos.GetVal(i), 0.0) << i;
  EXPECT_TRUE(AbortMathProc.load());
  EXPECT_EQ(gFeedBacks, 1);
  EXPECT_EQ(ProcStat.load(), 0.0);
}

TEST(AgglomClusteringAbort, SetByTheUserDistanceStopsBeforeTheNextDistance) {
  const Integer n = 40;  // 780 distances
  for (TClusterMethod method : {cmSingleLink, cmWard, cmAvgLink}) {
    for (int abortAt : {1, 2, 300, 779}) {
      SCOPED_TRACE(testing::Message()
                   << ClusterMethodID[method] << ", abort at distance " << abortAt);
      test::HookGuard hooks;
      AbortMathProc = true;  // left over: cleared at the start
      TMatrix data(nullptr);
      test::LoadRandom(data, n, 3, 77u);
      int calls = 0;
      auto dist = [&](TObject*, Integer r1, Integer r2, double& d) {
        d = data.DistanceOfObjects(dmEuclidSqr, r1, r2);
        if (++calls == abortAt) AbortMathProc = true;
      };
      Outputs o;
      gFeedBacks = 0;
      ProcStat = 0.0;
      EXPECT_EQ(AgglomClustering(nullptr, &data, dmUserDef, method, 0.0, o.Dendro, o.MergeDist,
                                 o.Pos, MarkStart, dist),
                -1);
      EXPECT_EQ(calls, abortAt);  // no distance asked for after the flag
      ExpectAbortResult(o, n);
      EXPECT_FALSE(data.OnCalcDistance());  // the event put back after the abort
    }
  }
}

// Another thread sets the flag once it sees the clear after the 0 % call: the call stops while
// forming its distances (3000 rows take far longer than that), before any merge.
TEST(AgglomClusteringAbort, SetByAnotherThreadWhileTheDistancesAreFormed) {
  const Integer n = 3000;
  TMatrix data(nullptr);
  test::LoadRandom(data, n, 8, 77u);
  const std::pair<TDistMode, TClusterMethod> cases[] = {
      {dmEuclidSqr, cmWard}, {dmEuclid, cmSingleLink}, {dmManhattan, cmCompleteLink}};
  for (const auto& [mode, method] : cases) {
    SCOPED_TRACE(ClusterMethodID[method]);
    test::HookGuard hooks;
    AbortMathProc = true;
    gSawStart = false;
    gFeedBacks = 0;
    ProcStat = 0.0;
    std::thread setter([] {
      while (!gSawStart.load()) std::this_thread::yield();
      while (AbortMathProc.load()) std::this_thread::yield();
      AbortMathProc = true;
    });
    Outputs o;
    const Integer result = AgglomClustering(nullptr, &data, mode, method, 0.0, o.Dendro,
                                            o.MergeDist, o.Pos, MarkStart, {});
    setter.join();
    EXPECT_EQ(result, -1);
    ExpectAbortResult(o, n);
  }
}

}  // namespace
}  // namespace nuv
