// The comb sort and QuickSelect of the scalar unit against std::sort and std::nth_element on
// the same 10^6 doubles. The comb sort is the library's documented algorithm; the ratio tells
// what it costs. QuickSelect also beside std::nth_element on inputs that make a plain
// partition quadratic: organ pipes, four distinct values, and McIlroy's adversary.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

#include "nuv/platform/random.hpp"
#include "nuv/scalar/math1_sort.hpp"

namespace {

constexpr int kN = 1'000'000;

const std::vector<double>& Data() {
  static const std::vector<double> data = [] {
    nuv::SetRandSeed(42);
    std::vector<double> d(kN);
    for (double& x : d) x = nuv::Random();
    return d;
  }();
  return data;
}

void BM_SortArray(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<double> d = Data();
    state.ResumeTiming();
    nuv::SortArray(std::span<double>(d), true);
    benchmark::DoNotOptimize(d.data());
  }
}
BENCHMARK(BM_SortArray)->Unit(benchmark::kMillisecond);

void BM_StdSort(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<double> d = Data();
    state.ResumeTiming();
    std::sort(d.begin(), d.end());
    benchmark::DoNotOptimize(d.data());
  }
}
BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond);

void BM_QuickSelect(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<double> d = Data();
    state.ResumeTiming();
    benchmark::DoNotOptimize(nuv::QuickSelect(std::span<double>(d), kN / 2, 0, kN - 1));
  }
}
BENCHMARK(BM_QuickSelect)->Unit(benchmark::kMillisecond);

void BM_StdNthElement(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<double> d = Data();
    state.ResumeTiming();
    std::nth_element(d.begin(), d.begin() + kN / 2, d.end());
    benchmark::DoNotOptimize(d[kN / 2]);
  }
}
BENCHMARK(BM_StdNthElement)->Unit(benchmark::kMillisecond);

// ---- QuickSelect on adversarial inputs ----

std::vector<double> OrganPipe(std::size_t n) {
  std::vector<double> d(n);
  for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<double>(std::min(i, n - 1 - i));
  return d;
}

std::vector<double> FourDistinct(std::size_t n) {
  nuv::SetRandSeed(5);
  std::vector<double> d(n);
  for (double& x : d) x = static_cast<double>(nuv::Random(4));
  return d;
}

// McIlroy's "killer adversary" (Software—Practice and Experience 29, 1999) against the
// partition QuickSelect used before: pivot at the middle of the stretch, one-sided scan. All
// values start as "gas" (above every solid value); a comparison of two gas values freezes one
// of them, preferring the last pivot candidate, to the next solid value. The values given to
// the positions by the end make that partition remove one element per pass.
std::vector<double> McIlroyAdversary(std::size_t n) {
  const std::size_t gas = n;
  std::vector<std::size_t> val(n, gas);
  std::size_t solid = 0;
  std::size_t candidate = 0;
  // Less than: the partition's test `pivot > x`, read as x < pivot.
  auto less = [&](std::size_t x, std::size_t y) {
    if (val[x] == gas && val[y] == gas) val[x == candidate ? x : y] = solid++;
    if (val[x] == gas) {
      candidate = x;
    } else if (val[y] == gas) {
      candidate = y;
    }
    return val[x] < val[y];
  };
  std::vector<std::size_t> ptr(n);
  std::iota(ptr.begin(), ptr.end(), std::size_t{0});
  const std::size_t k = n / 2;
  std::size_t first = 0;
  std::size_t last = n - 1;
  for (;;) {
    const std::size_t m = (first + last) / 2;
    std::swap(ptr[m], ptr[first]);
    const std::size_t a = ptr[first];
    std::size_t i = first + 1;
    while (i <= last && less(ptr[i], a)) ++i;
    for (std::size_t j = i + 1; j <= last; ++j) {
      if (less(ptr[j], a)) std::swap(ptr[j], ptr[i++]);
    }
    --i;
    ptr[first] = ptr[i];
    ptr[i] = a;
    if (k < i) {
      last = i;
    } else if (k > i) {
      first = i + 1;
      if (first > last) break;
    } else {
      break;
    }
  }
  std::vector<double> d(n);
  for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<double>(val[i] == gas ? solid : val[i]);
  return d;
}

template <std::vector<double> (*Make)(std::size_t)>
const std::vector<double>& Input(std::size_t n) {
  static std::vector<double> d;
  if (d.size() != n) d = Make(n);
  return d;
}

template <std::vector<double> (*Make)(std::size_t)>
void BM_QuickSelectOn(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto& src = Input<Make>(n);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<double> d = src;
    state.ResumeTiming();
    benchmark::DoNotOptimize(nuv::QuickSelect(std::span<double>(d),
                                              static_cast<nuv::Integer>(n / 2), 0,
                                              static_cast<nuv::Integer>(n - 1)));
  }
}

template <std::vector<double> (*Make)(std::size_t)>
void BM_NthElementOn(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto& src = Input<Make>(n);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<double> d = src;
    state.ResumeTiming();
    std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(n / 2), d.end());
    benchmark::DoNotOptimize(d[n / 2]);
  }
}

BENCHMARK(BM_QuickSelectOn<OrganPipe>)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NthElementOn<OrganPipe>)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSelectOn<FourDistinct>)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NthElementOn<FourDistinct>)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSelectOn<McIlroyAdversary>)->Arg(65'536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NthElementOn<McIlroyAdversary>)->Arg(65'536)->Unit(benchmark::kMillisecond);

}  // namespace
