// Sparse TIntMatrix inserts in any order: the entry list, count, growth bookkeeping, box and
// events match a model that inserts each new place into a sorted list at once, whatever the
// order of the writes and whatever is read in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

struct Write {
  Integer c, r, v;
};

// The list as one insert at a time builds it: a sorted map of places, and the allocation
// that grows by AllocBy whenever a new entry finds the list full.
struct Model {
  std::map<std::pair<Integer, Integer>, Integer> cells;
  Integer allocated;
  Integer allocBy;
  Integer lowC = 2147483647, highC = 1, lowR = 2147483647, highR = 1;
  explicit Model(Integer AllocBy) : allocated(AllocBy), allocBy(AllocBy) {}
  void Set(const Write& w) {
    if (w.c < 1 || w.r < 1) return;
    const auto [it, fresh] = cells.insert_or_assign({w.c, w.r}, w.v);
    if (!fresh) return;
    if (allocated < static_cast<Integer>(cells.size())) allocated += allocBy;
    lowC = std::min(lowC, w.c);
    highC = std::max(highC, w.c);
    lowR = std::min(lowR, w.r);
    highR = std::max(highR, w.r);
  }
};

std::unique_ptr<TIntMatrix> Sparse(Integer AllocBy) {
  return std::unique_ptr<TIntMatrix>(TIntMatrix::CreateSparse(nullptr, AllocBy));
}

void ExpectSame(const TIntMatrix& m, const Model& model) {
  std::vector<std::vector<Integer>> want;
  for (const auto& [place, v] : model.cells) want.push_back({place.first, place.second, v});
  std::vector<std::vector<Integer>> got;
  for (const auto& e : Access::Entries(m)) got.push_back({e.colidx, e.rowidx, e.value});
  EXPECT_EQ(got, want);
  EXPECT_EQ(Access::SparseNumElem(m), static_cast<Integer>(want.size()));
  EXPECT_EQ(Access::NumAllocated(m), model.allocated);
  Integer lc = 0, hc = 0, lr = 0, hr = 0;
  Access::Box(m, lc, hc, lr, hr);
  EXPECT_EQ(std::vector<Integer>({lc, hc, lr, hr}),
            std::vector<Integer>({model.lowC, model.highC, model.lowR, model.highR}));
  EXPECT_EQ(m.NrOfColumns(), model.cells.empty() ? 0 : model.highC);
  EXPECT_EQ(m.NrOfRows(), model.cells.empty() ? 0 : model.highR);
}

// Writes on a 30 x 20 grid with repeats, zeros and invalid places, in the given order.
std::vector<Write> Writes(unsigned Seed, bool Sorted, bool Reversed) {
  std::mt19937 gen(Seed);
  std::vector<Write> w;
  for (int i = 0; i < 400; ++i) {
    const auto c = static_cast<Integer>(gen() % 31);  // 0 is refused
    const auto r = static_cast<Integer>(gen() % 21);
    const auto v = static_cast<Integer>(gen() % 5) - 2;  // zeros stay entries
    w.push_back({c, r, v});
  }
  if (Sorted) {
    std::stable_sort(w.begin(), w.end(), [](const Write& a, const Write& b) {
      return a.c < b.c || (a.c == b.c && a.r < b.r);
    });
  }
  if (Reversed) std::reverse(w.begin(), w.end());
  return w;
}

TEST(TIntMatrixSparseInsert, AnyOrderGivesTheSortedList) {
  struct Case {
    unsigned seed;
    bool sorted, reversed;
    Integer allocBy;
    int readEvery;  // 0: no reads between the writes
  };
  const Case cases[] = {{1, false, false, 1, 0},   {2, true, false, 7, 0}, {3, true, true, 3, 0},
                        {4, false, false, 64, 1},  {5, false, true, 1, 5}, {6, true, false, 2, 17},
                        {7, false, false, 1000, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << k.seed << " sorted " << k.sorted << " reversed "
                                    << k.reversed << " readEvery " << k.readEvery);
    const std::vector<Write> writes = Writes(k.seed, k.sorted, k.reversed);
    auto m = Sparse(k.allocBy);
    test::EventRecorder rec;
    rec.Attach(*m);
    Model model(k.allocBy);
    int valid = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
      m->SetVal(writes[i].c, writes[i].r, writes[i].v);
      model.Set(writes[i]);
      if (writes[i].c >= 1 && writes[i].r >= 1) ++valid;
      if (k.readEvery > 0 && i % static_cast<std::size_t>(k.readEvery) == 0) {
        // Reads see every write so far: the cell just written, a neighbour, sums and extremes.
        const Write& w = writes[i];
        const auto at = model.cells.find({w.c, w.r - 1});
        EXPECT_EQ(m->GetVal(w.c, w.r - 1), at == model.cells.end() ? 0 : at->second);
        if (w.c >= 1 && w.r >= 1) {
          EXPECT_EQ(m->GetVal(w.c, w.r), w.v);
        }
        Integer s = 0;
        for (const auto& [place, v] : model.cells) s += place.first <= 10 ? v : 0;
        EXPECT_EQ(m->Sum(1, 1, 10, 20), s);
        if (i % 40 == 0) ExpectSame(*m, model);
      }
    }
    EXPECT_EQ(rec.Changes, valid);
    ExpectSame(*m, model);
  }
}

TEST(TIntMatrixSparseInsert, LongBatchesWithWideIndices) {
  // Batches long enough for the digit-wise sort, with places spread over every 16-bit digit of
  // both indices, repeats within a batch (the later write wins) and reads between batches.
  std::mt19937 gen(11);
  auto index = [&gen]() -> Integer {
    switch (gen() % 4) {
      case 0:
        return static_cast<Integer>(gen() % 7 + 1);
      case 1:
        return static_cast<Integer>(gen() % 70000 + 1);
      case 2:
        return static_cast<Integer>(2147483647 - gen() % 5);
      default:
        return static_cast<Integer>(gen() % 2147483647 + 1);
    }
  };
  auto m = Sparse(100);
  Model model(100);
  for (int batch = 0; batch < 3; ++batch) {
    SCOPED_TRACE(testing::Message() << "batch " << batch);
    std::vector<Write> w;
    for (int i = 0; i < 3000; ++i) w.push_back({index(), index(), static_cast<Integer>(gen())});
    for (int i = 0; i < 600; ++i) w.push_back(w[gen() % w.size()]);  // repeats, new values
    for (int i = 3000; i < 3600; ++i) w[static_cast<std::size_t>(i)].v ^= 0x5a5a;
    for (const Write& x : w) {
      m->SetVal(x.c, x.r, x.v);
      model.Set(x);
    }
    const Write& probe = w.back();
    EXPECT_EQ(m->GetVal(probe.c, probe.r), probe.v);
    ExpectSame(*m, model);
  }
}

TEST(TIntMatrixSparseInsert, ReadersAndCopiesSeeGatheredEntries) {
  const std::vector<Write> writes = {{5, 2, 3}, {1, 1, -4}, {3, 3, 0}, {5, 2, 8}, {2, 2, 6}};
  auto fresh = [&] {
    auto m = Sparse(2);
    for (const Write& w : writes) m->SetVal(w.c, w.r, w.v);
    return m;
  };
  using Triples = std::vector<std::vector<Integer>>;
  auto triples = [](const TIntMatrix& m) {
    Triples t;
    for (const auto& e : Access::Entries(m)) t.push_back({e.colidx, e.rowidx, e.value});
    return t;
  };
  const Triples sorted = {{1, 1, -4}, {2, 2, 6}, {3, 3, 0}, {5, 2, 8}};

  auto a = fresh();
  auto b = Sparse(9);
  b->Clone(a.get());
  EXPECT_EQ(triples(*b), sorted);
  EXPECT_EQ(Access::NumAllocated(*b), 4);

  auto t = fresh();
  EXPECT_TRUE(t->Transpose());
  EXPECT_EQ(triples(*t), (Triples{{1, 1, -4}, {2, 2, 6}, {2, 5, 8}, {3, 3, 0}}));

  auto f = fresh();
  f->Fill(7);
  EXPECT_EQ(triples(*f), (Triples{{1, 1, 7}, {2, 2, 7}, {3, 3, 7}, {5, 2, 7}}));
  auto z = fresh();
  z->Fill(0);
  EXPECT_TRUE(triples(*z).empty());
  z->SetVal(4, 4, 1);
  EXPECT_EQ(triples(*z), (Triples{{4, 4, 1}}));

  auto r = fresh();
  r->Resize(4, 3);
  EXPECT_EQ(triples(*r), (Triples{{1, 1, -4}, {2, 2, 6}, {3, 3, 0}}));

  auto d = fresh();
  d->SparseToArray();
  EXPECT_EQ(d->NrOfColumns(), 5);
  EXPECT_EQ(d->NrOfRows(), 3);
  EXPECT_EQ(d->GetVal(5, 2), 8);
  EXPECT_EQ(d->GetVal(1, 1), -4);

  auto s = fresh();
  Integer lo = 0, hi = 0;
  s->MinMax(1, 1, 5, 3, lo, hi);
  EXPECT_EQ(std::pair(lo, hi), std::pair(-4, 8));
  auto sq = fresh();
  sq->SetVal(3, 1, 1);  // box highs 5 and 3: not square
  EXPECT_EQ(sq->Trace(), 0);
  sq->SetVal(5, 5, 10);
  EXPECT_EQ(sq->Trace(), -4 + 6 + 0 + 10);

  TIntMatrix dense(nullptr);
  dense.Resize(5, 3);
  dense.Fill(1);
  EXPECT_TRUE(dense.Add(fresh().get()));
  EXPECT_EQ(dense.GetVal(5, 2), 9);
  EXPECT_EQ(dense.GetVal(4, 1), 1);
}

TEST(TIntMatrixSparseInsert, HandlerReadsTheNewEntry) {
  auto m = Sparse(1);
  std::vector<Integer> seen;
  m->SetOnChange([&](TObject*) { seen.push_back(m->GetVal(3, 2) * 100 + m->GetVal(1, 4)); });
  m->SetVal(3, 2, 5);
  m->SetVal(1, 4, 6);
  m->SetVal(3, 2, 7);
  EXPECT_EQ(seen, (std::vector<Integer>{500, 506, 706}));
}

}  // namespace
}  // namespace nuv
