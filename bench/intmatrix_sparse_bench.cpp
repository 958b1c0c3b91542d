// 10^6 new entries written into a sparse TIntMatrix one SetVal at a time, in random and in
// sorted order, then read once (which merges what was gathered), beside Eigen's triplet list
// and setFromTriplets on the same places.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "nuv/matrix/TIntMatrix.hpp"

#ifdef NUV_HAVE_EIGEN
#include <Eigen/SparseCore>
#endif

namespace {

constexpr int kSide = 1000;  // places on a 1000 x 1000 grid, every one written once

struct Place {
  int c, r, v;
};

std::vector<Place> Places(bool Shuffled) {
  std::vector<Place> p;
  p.reserve(static_cast<std::size_t>(kSide) * kSide);
  for (int c = 1; c <= kSide; ++c) {
    for (int r = 1; r <= kSide; ++r) p.push_back({c, r, c * 7 + r});
  }
  if (Shuffled) std::shuffle(p.begin(), p.end(), std::mt19937(12345));
  return p;
}

void SparseSetVal(benchmark::State& state, bool Shuffled) {
  const std::vector<Place> p = Places(Shuffled);
  for (auto _ : state) {
    std::unique_ptr<nuv::TIntMatrix> m(nuv::TIntMatrix::CreateSparse(nullptr, 1000));
    for (const Place& e : p) m->SetVal(e.c, e.r, e.v);
    benchmark::DoNotOptimize(m->GetVal(kSide / 2, kSide / 3));
  }
}
void BM_IntMatrixSparseSetValRandom(benchmark::State& state) {
  SparseSetVal(state, true);
}
void BM_IntMatrixSparseSetValSorted(benchmark::State& state) {
  SparseSetVal(state, false);
}
BENCHMARK(BM_IntMatrixSparseSetValRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntMatrixSparseSetValSorted)->Unit(benchmark::kMillisecond);

#ifdef NUV_HAVE_EIGEN
void BM_EigenSetFromTripletsRandom(benchmark::State& state) {
  const std::vector<Place> p = Places(true);
  for (auto _ : state) {
    std::vector<Eigen::Triplet<int>> t;
    t.reserve(p.size());
    for (const Place& e : p) t.emplace_back(e.r - 1, e.c - 1, e.v);
    Eigen::SparseMatrix<int> m(kSide, kSide);
    m.setFromTriplets(t.begin(), t.end());
    benchmark::DoNotOptimize(m.coeff(kSide / 3 - 1, kSide / 2 - 1));
  }
}
BENCHMARK(BM_EigenSetFromTripletsRandom)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
