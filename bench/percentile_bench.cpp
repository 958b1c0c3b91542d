// Percentiles of 10^6 cells with a large block of equal values: 60 % zeros at Percentile(25)
// for the matrices, the 3D array and the vector, and 30 % equal values in the middle of the
// order at Percentile(50) for the 4D array (its 15-cell guess then rarely hits). A selection
// that loses only one element per partition inside such a block is quadratic here.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "nuv/analysis/NUV_math2.hpp"
#include "nuv/analysis/NUV_statis.hpp"
#include "nuv/matrix/TIntMatrix.hpp"
#include "nuv/matrix/TMat3D.hpp"
#include "nuv/matrix/TMat4D.hpp"
#include "nuv/matrix/TMatrix.hpp"
#include "nuv/platform/random.hpp"
#include "nuv/scalar/TVector.hpp"

namespace {

constexpr int kN = 1'000'000;

// kN values: a share Tied of them equal to TieValue, the others uniform in (Lo, Lo + 1000),
// all in random order.
std::vector<double> TiedValues(double Tied, double TieValue, double Lo) {
  nuv::SetRandSeed(7);
  std::vector<double> d(kN);
  for (double& x : d) x = nuv::Random() < Tied ? TieValue : Lo + 1000.0 * nuv::Random();
  return d;
}

const std::vector<double>& SixtyPercentZeros() {
  static const std::vector<double> d = TiedValues(0.6, 0.0, 1.0);
  return d;
}

void BM_MatrixPercentile25(benchmark::State& state) {
  nuv::TMatrix m(nullptr);
  m.Resize(1, kN);
  const auto& d = SixtyPercentZeros();
  for (int r = 1; r <= kN; ++r) m.SetVal(1, r, d[static_cast<std::size_t>(r - 1)]);
  for (auto _ : state) benchmark::DoNotOptimize(m.Percentile(25, 0, 0, 0, 0));
}
BENCHMARK(BM_MatrixPercentile25)->Unit(benchmark::kMillisecond);

void BM_IntMatrixPercentile25(benchmark::State& state) {
  nuv::TIntMatrix m(nullptr);
  m.Resize(1, kN);
  const auto& d = SixtyPercentZeros();
  for (int r = 1; r <= kN; ++r) {
    m.SetVal(1, r, static_cast<nuv::Integer>(d[static_cast<std::size_t>(r - 1)]));
  }
  for (auto _ : state) benchmark::DoNotOptimize(m.Percentile(25, 0, 0, 0, 0));
}
BENCHMARK(BM_IntMatrixPercentile25)->Unit(benchmark::kMillisecond);

void BM_Mat3DPercentile25(benchmark::State& state) {
  nuv::TMat3D a(nullptr);
  a.Resize(100, 100, 100);
  const auto& d = SixtyPercentZeros();
  std::size_t i = 0;
  for (int x = 1; x <= 100; ++x) {
    for (int y = 1; y <= 100; ++y) {
      for (int z = 1; z <= 100; ++z) a.SetVal(x, y, z, d[i++]);
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(a.Percentile(25, 0, 0, 0, 0, 0, 0));
}
BENCHMARK(BM_Mat3DPercentile25)->Unit(benchmark::kMillisecond);

void BM_Mat4DPercentile50(benchmark::State& state) {
  // 35 % below the tied value 500.5, 30 % equal to it, 35 % above.
  static const std::vector<double> d = [] {
    nuv::SetRandSeed(11);
    std::vector<double> v(kN);
    for (double& x : v) {
      const double u = nuv::Random();
      x = u < 0.3 ? 500.5 : u < 0.65 ? 500.0 * nuv::Random() : 501.0 + 500.0 * nuv::Random();
    }
    return v;
  }();
  nuv::TMat4D a(nullptr);
  a.Resize(100, 100, 10, 10);
  std::size_t i = 0;
  for (int x = 1; x <= 100; ++x) {
    for (int y = 1; y <= 100; ++y) {
      for (int z = 1; z <= 10; ++z) {
        for (int t = 1; t <= 10; ++t) a.SetVal(x, y, z, t, d[i++]);
      }
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(a.Percentile(50, 0, 0, 0, 0, 0, 0, 0, 0));
}
BENCHMARK(BM_Mat4DPercentile50)->Unit(benchmark::kMillisecond);

void BM_VectorPercentile25(benchmark::State& state) {
  nuv::TVector v(nullptr);
  v.Resize(kN);
  const auto& d = SixtyPercentZeros();
  for (int k = 1; k <= kN; ++k) v.SetVal(k, d[static_cast<std::size_t>(k - 1)]);
  for (auto _ : state) benchmark::DoNotOptimize(v.Percentile(25, 0, 0));
}
BENCHMARK(BM_VectorPercentile25)->Unit(benchmark::kMillisecond);

// PercentileOfArray on 10^6 values all 0 but one: a two-way partition is quadratic here. The
// stretch is refilled each round (the selection reorders it), outside the timing.
void BM_PercentileOfArrayTies(benchmark::State& state) {
  std::vector<double> d(kN, 0.0);
  d[kN / 3] = 5.0;
  for (auto _ : state) {
    state.PauseTiming();
    std::fill(d.begin(), d.end(), 0.0);
    d[kN / 3] = 5.0;
    state.ResumeTiming();
    double r = 0.0;
    benchmark::DoNotOptimize(nuv::PercentileOfArray(d, 50, 0, kN - 1, r));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PercentileOfArrayTies)->Unit(benchmark::kMillisecond);

// ---- percentiles, quartiles and the moving median beside their peers ----
// Random values (10^7) and a comb-sort adversary (10^6: four interleaved ascending runs, which
// the comb sort of the working copy needed thousands of passes for), each beside
// std::nth_element on a copy of the same values.

std::vector<double> RandomValues(std::size_t n) {
  nuv::SetRandSeed(3);
  std::vector<double> d(n);
  for (double& x : d) x = nuv::Random();
  return d;
}

std::vector<double> CombAdversary(std::size_t n) {
  std::vector<double> d(n);
  for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<double>((i % 4) * n + i);
  return d;
}

template <std::vector<double> (*Make)(std::size_t)>
nuv::TVector& VectorOf(std::size_t n) {
  static nuv::TVector v(nullptr);
  if (static_cast<std::size_t>(v.NrOfElem()) != n) {
    const std::vector<double> d = Make(n);
    v.Resize(static_cast<nuv::Integer>(n));
    for (std::size_t i = 0; i < n; ++i) v.SetVal(static_cast<nuv::Integer>(i + 1), d[i]);
  }
  return v;
}

template <std::vector<double> (*Make)(std::size_t)>
void BM_VectorPercentileOn(benchmark::State& state) {
  auto& v = VectorOf<Make>(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(v.Percentile(37.5, 0, 0));
}

template <std::vector<double> (*Make)(std::size_t)>
void BM_VectorQuartilesOn(benchmark::State& state) {
  auto& v = VectorOf<Make>(static_cast<std::size_t>(state.range(0)));
  double q1 = 0.0, q2 = 0.0, q3 = 0.0;
  for (auto _ : state) {
    v.Quartiles(0, 0, q1, q2, q3);
    benchmark::DoNotOptimize(q2);
  }
}

// The peer: copy the values, select one rank.
template <std::vector<double> (*Make)(std::size_t)>
void BM_NthElementCopyOn(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<double> src = Make(n);
  for (auto _ : state) {
    std::vector<double> d = src;
    const auto k = static_cast<std::ptrdiff_t>(n * 3 / 8);
    std::nth_element(d.begin(), d.begin() + k, d.end());
    benchmark::DoNotOptimize(d[static_cast<std::size_t>(k)]);
  }
}

BENCHMARK(BM_VectorPercentileOn<RandomValues>)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorQuartilesOn<RandomValues>)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NthElementCopyOn<RandomValues>)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorPercentileOn<CombAdversary>)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorQuartilesOn<CombAdversary>)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NthElementCopyOn<CombAdversary>)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The peer of MovingMedianSmooth: the median of each window of an odd length W from two
// multisets, the lower holding the (W + 1)/2 smallest values.
void TwoMultisetMedian(const std::vector<double>& x, std::size_t W, std::vector<double>& out) {
  std::multiset<double> lo, hi;
  auto balance = [&] {
    while (lo.size() > hi.size() + 1) {
      hi.insert(*std::prev(lo.end()));
      lo.erase(std::prev(lo.end()));
    }
    while (hi.size() > lo.size()) {
      lo.insert(*hi.begin());
      hi.erase(hi.begin());
    }
  };
  auto insert = [&](double v) {
    if (lo.empty() || v <= *std::prev(lo.end())) {
      lo.insert(v);
    } else {
      hi.insert(v);
    }
    balance();
  };
  auto erase = [&](double v) {
    if (v <= *std::prev(lo.end())) {
      lo.erase(lo.find(v));
    } else {
      hi.erase(hi.find(v));
    }
    balance();
  };
  out.assign(x.size(), 0.0);
  for (std::size_t i = 0; i < W; ++i) insert(x[i]);
  const std::size_t h = W / 2;
  for (std::size_t k = h;; ++k) {
    out[k] = *std::prev(lo.end());
    if (k + h + 1 >= x.size()) break;
    insert(x[k + h + 1]);
    erase(x[k - h]);
  }
}

// Arguments: window length, number of values.
void BM_MovingMedianSmooth(benchmark::State& state) {
  const auto w = static_cast<nuv::Integer>(state.range(0));
  const auto n = static_cast<nuv::Integer>(state.range(1));
  const std::vector<double> d = RandomValues(static_cast<std::size_t>(n));
  nuv::TVector src(nullptr), dst(nullptr);
  src.Resize(n);
  dst.Resize(n);
  for (nuv::Integer i = 1; i <= n; ++i) src.SetVal(i, d[static_cast<std::size_t>(i - 1)]);
  for (auto _ : state) {
    nuv::MovingMedianSmooth(&src, 1, n, &dst, w);
    benchmark::DoNotOptimize(dst.GetVal(n / 2));
  }
}

void BM_TwoMultisetMedian(benchmark::State& state) {
  const auto w = static_cast<std::size_t>(state.range(0));
  const std::vector<double> d = RandomValues(static_cast<std::size_t>(state.range(1)));
  std::vector<double> out;
  for (auto _ : state) {
    TwoMultisetMedian(d, w, out);
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK(BM_MovingMedianSmooth)
    ->Args({1001, 100'000})
    ->Args({101, 10'000'000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoMultisetMedian)
    ->Args({1001, 100'000})
    ->Args({101, 10'000'000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
