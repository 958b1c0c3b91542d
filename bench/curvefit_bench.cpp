// The curve-fit store: Kendall's tau of random pairs (bench/kendall_scipy.py times
// scipy.stats.kendalltau on the same pairs) and filling the store next to std::vector::push_back
// of the same pairs.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_input.hpp"
#include "nuv/analysis/TCurveFit.hpp"

namespace {

// Column 1 of Input(n, 2, 7) is x, column 2 is y (kendall_scipy.py builds the same).
void BM_KendallsTau(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> v = nuv::bench::Input(n, 2, 7u);
  nuv::TCurveFit cf(nullptr);
  for (int i = 0; i < n; ++i) cf.EnterStatValue(v[i], v[static_cast<std::size_t>(n) + i]);
  double tau = 0.0, p = 0.0;
  for (auto _ : state) {
    cf.EnterStatValue(0.0, 0.0);  // marks the pair counts stale, so that each round counts
    cf.RemoveStatValue(n + 1);
    tau = cf.KendallsTau(p);
    benchmark::DoNotOptimize(tau);
  }
  state.counters["tau"] = tau;
}
BENCHMARK(BM_KendallsTau)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

constexpr int kFill = 10'000'000;

void BM_EnterStatValue(benchmark::State& state) {
  const std::vector<double> v = nuv::bench::Input(kFill, 2, 11u);
  for (auto _ : state) {
    nuv::TCurveFit cf(nullptr);
    for (int i = 0; i < kFill; ++i) cf.EnterStatValue(v[i], v[static_cast<std::size_t>(kFill) + i]);
    benchmark::DoNotOptimize(cf.NumData());
  }
}
BENCHMARK(BM_EnterStatValue)->Unit(benchmark::kMillisecond);

struct TPairXY {
  double x, y;
};

void BM_VectorPushBack(benchmark::State& state) {
  const std::vector<double> v = nuv::bench::Input(kFill, 2, 11u);
  for (auto _ : state) {
    std::vector<TPairXY> store;
    for (int i = 0; i < kFill; ++i) store.push_back({v[i], v[static_cast<std::size_t>(kFill) + i]});
    benchmark::DoNotOptimize(store.data());
  }
}
BENCHMARK(BM_VectorPushBack)->Unit(benchmark::kMillisecond);

}  // namespace
