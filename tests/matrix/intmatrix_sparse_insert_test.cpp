// Sparse TIntMatrix writes in any order, with reads between them, give the list, count, growth
// bookkeeping, box and events of one sorted insert per new place.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "nuv/matrix/TIntMatrix.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

using Access = detail::TIntMatrixAccess;
using Triples = std::vector<std::vector<Integer>>;

// One SetVal call: column, row and value.
struct Write {
  Integer c, r, v;
};

// A sorted map of places; the allocation grows by AllocBy when a new entry finds it full.
struct Model {
  // Keys are (column, row) pairs, so the map's order is the same column-then-row order as the
  // sparse list.
  std::map<std::pair<Integer, Integer>, Integer> cells;
  Integer allocated, allocBy;
  // An empty box has both lows at kMax and both highs at 1, the same values the matrix reports
  // before its first entry.
  Integer box[4] = {2147483647, 1, 2147483647, 1};
  void Set(const Write& w) {
    // Writes with an index below 1 are ignored; insert_or_assign reports false on an overwrite, so
    // only a new place reaches the allocation and box steps, and a value of 0 still makes a new
    // place.
    if (w.c < 1 || w.r < 1 || !cells.insert_or_assign({w.c, w.r}, w.v).second) return;
    // The allocation grows by one step only when the new count passes it: with allocBy 7 the 8th
    // place raises 7 to 14.
    if (allocated < static_cast<Integer>(cells.size())) allocated += allocBy;
    box[0] = std::min(box[0], w.c);
    box[1] = std::max(box[1], w.c);
    box[2] = std::min(box[2], w.r);
    box[3] = std::max(box[3], w.r);
  }
};

Triples TriplesOf(const TIntMatrix& m) {
  Triples t;
  for (const auto& e : Access::Entries(m)) t.push_back({e.colidx, e.rowidx, e.value});
  return t;
}

void ExpectSame(const TIntMatrix& m, const Model& model) {
  Triples want;
  for (const auto& [place, v] : model.cells) want.push_back({place.first, place.second, v});
  EXPECT_EQ(TriplesOf(m), want);
  EXPECT_EQ(Access::SparseNumElem(m), static_cast<Integer>(want.size()));
  EXPECT_EQ(Access::NumAllocated(m), model.allocated);
  Integer box[4];
  Access::Box(m, box[0], box[1], box[2], box[3]);
  EXPECT_TRUE(std::equal(box, box + 4, model.box));
  // The column count follows the box's high column, and it is 0 while there are no entries.
  EXPECT_EQ(m.NrOfColumns(), want.empty() ? 0 : model.box[1]);
}

TEST(TIntMatrixSparseInsert, AnyOrderGivesTheSortedList) {
  // order: 0 as drawn, 1 sorted, 2 reversed. span 0: indices over all 16-bit digits of 31
  // bits up to the largest extent 2^31 - 2, else 0..span (0 is refused). Repeats and zeros come
  // with the draws.
  struct Case {
    unsigned seed;
    int writes, order;
    Integer span, allocBy;
    int readEvery;
  };
  const Case cases[] = {
      {1, 400, 0, 30, 1, 0},     {2, 400, 1, 30, 7, 0},    {3, 400, 2, 20, 3, 0},
      {4, 400, 0, 25, 64, 1},    {5, 400, 2, 30, 1, 5},    {6, 5000, 0, 0, 100, 0},
      {7, 5000, 0, 90, 1, 1700}, {8, 5000, 1, 0, 1000, 0}, {9, 3000, 0, 0, 2, 999}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << k.seed);
    std::mt19937 gen(k.seed);
    auto index = [&]() -> Integer {
      // With a positive span, indices are uniform over 0..span, so roughly one draw in span + 1 is
      // 0 and that write is refused.
      if (k.span > 0) return static_cast<Integer>(gen() % static_cast<unsigned>(k.span + 1));
      const unsigned pick = gen() % 4;
      // pick 0 gives 1..7, pick 1 gives 1..70000, pick 2 gives the five values just under 2^31 -
      // 1, and pick 3 gives anything from 1 up to 2^31 - 2.
      if (pick < 2) return static_cast<Integer>(gen() % (pick == 0 ? 7u : 70000u) + 1);
      return static_cast<Integer>(pick == 2 ? 2147483646 - gen() % 5 : gen() % 2147483646 + 1);
    };
    std::vector<Write> w;
    for (int i = 0; i < k.writes; ++i) {
      // Every sixth write puts a 0 at the column of one earlier write and the row of another,
      // which can be an existing place or a new one; the first such write is at i = 5, so w is
      // never empty here.
      w.push_back(i % 6 == 5 ? Write{w[gen() % w.size()].c, w[gen() % w.size()].r, 0}
                             : Write{index(), index(), static_cast<Integer>(gen() % 9) - 4});
    }
    if (k.order > 0) {
      // The sort is stable, so repeated writes to one place keep their order; the model replays
      // the same sequence, so it agrees with whichever write ends up last.
      std::stable_sort(w.begin(), w.end(), [](const Write& a, const Write& b) {
        return a.c < b.c || (a.c == b.c && a.r < b.r);
      });
    }
    if (k.order == 2) std::reverse(w.begin(), w.end());
    std::unique_ptr<TIntMatrix> m(TIntMatrix::CreateSparse(nullptr, k.allocBy));
    test::EventRecorder rec;
    rec.Attach(*m);
    // The fields are the cells, the initial allocation (one step) and the step.
    Model model{{}, k.allocBy, k.allocBy};
    int valid = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
      m->SetVal(w[i].c, w[i].r, w[i].v);
      model.Set(w[i]);
      // Overwrites count as well, because the matrix fires one change per accepted write, not per
      // new place.
      valid += w[i].c >= 1 && w[i].r >= 1 ? 1 : 0;
      if (k.readEvery == 0 || i % static_cast<std::size_t>(k.readEvery) != 0) continue;
      // The read just above the new write may fall on row 0, where both sides give 0.
      const auto near = model.cells.find({w[i].c, w[i].r - 1});
      EXPECT_EQ(m->GetVal(w[i].c, w[i].r - 1), near == model.cells.end() ? 0 : near->second);
      Integer sum = 0;
      for (const auto& [place, v] : model.cells) sum += place.first <= 10 ? v : 0;
      // The box is columns 1..10 over all rows, in the order low column, low row, high column,
      // high row.
      EXPECT_EQ(m->Sum(1, 1, 10, 2147483647), sum);
      // The full state is compared on every 40th index among the reads.
      if (i % 40 == 0) ExpectSame(*m, model);
    }
    EXPECT_EQ(rec.Changes, valid);
    ExpectSame(*m, model);
  }
}

TEST(TIntMatrixSparseInsert, ReadersAndCopiesSeeGatheredEntries) {
  auto fresh = [] {
    std::unique_ptr<TIntMatrix> m(TIntMatrix::CreateSparse(nullptr, 2));
    // (5,2) is written twice, so it ends at 8, and the zero at (3,3) is still stored as an entry.
    for (const Write& w : {Write{5, 2, 3}, {1, 1, -4}, {3, 3, 0}, {5, 2, 8}, {2, 2, 6}}) {
      m->SetVal(w.c, w.r, w.v);
    }
    return m;
  };
  std::unique_ptr<TIntMatrix> copy(TIntMatrix::CreateSparse(nullptr, 9));
  const struct {
    const char* name;
    std::function<void(TIntMatrix&)> op;
    Triples want;
  } cases[] = {
      {"as written", [](TIntMatrix&) {}, {{1, 1, -4}, {2, 2, 6}, {3, 3, 0}, {5, 2, 8}}},
      {"cloned from",
       [&](TIntMatrix& m) { copy->Clone(&m); },
       {{1, 1, -4}, {2, 2, 6}, {3, 3, 0}, {5, 2, 8}}},
      {"transpose",
       [](TIntMatrix& m) { m.Transpose(); },
       {{1, 1, -4}, {2, 2, 6}, {2, 5, 8}, {3, 3, 0}}},
      {"fill 7", [](TIntMatrix& m) { m.Fill(7); }, {{1, 1, 7}, {2, 2, 7}, {3, 3, 7}, {5, 2, 7}}},
      {"fill 0, then a write", [](TIntMatrix& m) { m.Fill(0), m.SetVal(4, 4, 1); }, {{4, 4, 1}}},
      {"resize", [](TIntMatrix& m) { m.Resize(4, 3); }, {{1, 1, -4}, {2, 2, 6}, {3, 3, 0}}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    auto m = fresh();
    t.op(*m);
    EXPECT_EQ(TriplesOf(*m), t.want);
  }
  EXPECT_EQ(TriplesOf(*copy), cases[0].want);
  // The copy holds 4 allocated entries, not one step of its own 9.
  EXPECT_EQ(Access::NumAllocated(*copy), 4);

  auto s = fresh();
  Integer lo = 0, hi = 0;
  // The zero entry at (3,3) lies inside the box but is neither the minimum nor the maximum.
  s->MinMax(1, 1, 5, 3, lo, hi);
  EXPECT_EQ(std::pair(lo, hi), std::pair(-4, 8));
  s->SetVal(5, 5, 10);
  // After the write at (5,5) the box highs are 5 and 5, so the trace adds the entries at (1,1),
  // (2,2), (3,3) and (5,5).
  EXPECT_EQ(s->Trace(), -4 + 6 + 0 + 10);
  TIntMatrix dense(nullptr);
  dense.Resize(5, 3);
  // The dense 5 by 3 matrix covers the box of the fresh entries, whose highs are column 5 and row
  // 3.
  EXPECT_TRUE(dense.Add(fresh().get()));
  EXPECT_EQ(dense.GetVal(5, 2), 8);
  s = fresh();
  s->SparseToArray();
  EXPECT_EQ(std::vector<Integer>({s->NrOfColumns(), s->NrOfRows(), s->GetVal(5, 2)}),
            std::vector<Integer>({5, 3, 8}));

  // A handler reads the entry its write just made.
  std::vector<Integer> seen;
  s.reset(TIntMatrix::CreateSparse(nullptr, 1));
  // The handler runs inside each SetVal and already sees the new value: 5 * 100 + 0, then 5 * 100
  // + 6, then 7 * 100 + 6.
  s->SetOnChange([&](TObject*) { seen.push_back(s->GetVal(3, 2) * 100 + s->GetVal(1, 4)); });
  for (const Write& w : {Write{3, 2, 5}, {1, 4, 6}, {3, 2, 7}}) s->SetVal(w.c, w.r, w.v);
  EXPECT_EQ(seen, (std::vector<Integer>{500, 506, 706}));
}

}  // namespace
}  // namespace nuv
