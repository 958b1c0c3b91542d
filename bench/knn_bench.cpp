// Nearest neighbours of one probe among 100,000 rows by 8 columns, k = 10, against a plain loop
// over the same Euclidean distances (row-major array, best-k list with one rejecting
// comparison); and the mean distance of every row to its 10 nearest (MeanDistanceKNN) over the
// first 10^4 and all 10^5 rows. bench/knn_sklearn.py times scikit-learn's brute-force and k-d
// tree searches on the same data.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "nuv/analysis/NUV_math2.hpp"

namespace {

constexpr int kRows = 100'000;
constexpr int kCols = 8;
constexpr int kK = 10;

// The data of knn_sklearn.py: s := s·1664525 + 1013904223 (mod 2^32), u = (s >> 8) / 2^24,
// values 10·u row by row; the probe is the next 8 values.
std::vector<double> KnnData() {
  std::vector<double> x(static_cast<std::size_t>(kRows + 1) * kCols);
  std::uint32_t s = 99u;
  for (double& v : x) {
    s = s * 1664525u + 1013904223u;
    v = static_cast<double>(s >> 8) / 16777216.0 * 10.0;
  }
  return x;
}

void BM_FindNearestNeighbors(benchmark::State& state) {
  const std::vector<double> x = KnnData();
  nuv::TMatrix data(nullptr);
  data.Resize(kCols, kRows);
  for (int i = 0; i < kRows; ++i) {
    for (int c = 0; c < kCols; ++c) {
      data.SetVal(c + 1, i + 1, x[static_cast<std::size_t>(i) * kCols + c]);
    }
  }
  nuv::TVector probe(nullptr);
  probe.SetVecSize(kCols);
  for (int c = 0; c < kCols; ++c) {
    probe.SetVal(c + 1, x[static_cast<std::size_t>(kRows) * kCols + c]);
  }
  nuv::TMatrix nb(nullptr);
  nb.Resize(2, kK);
  for (auto _ : state) {
    nuv::FindNearestNeighbors(kK, &data, 1, kRows, &probe, &nb, nullptr);
    benchmark::ClobberMemory();
  }
  state.counters["nearest"] = nb.GetVal(1, 1);
  state.counters["kth_dist"] = nb.GetVal(2, kK);
}
BENCHMARK(BM_FindNearestNeighbors)->Unit(benchmark::kMillisecond);

void BM_KnnPlainLoop(benchmark::State& state) {
  const std::vector<double> x = KnnData();
  const double* probe = x.data() + static_cast<std::size_t>(kRows) * kCols;
  std::array<double, kK> dist{};
  std::array<int, kK> row{};
  for (auto _ : state) {
    dist.fill(1.7976931348623157e308);
    row.fill(0);
    for (int i = 0; i < kRows; ++i) {
      const double* xi = x.data() + static_cast<std::size_t>(i) * kCols;
      double s = 0.0;
      for (int c = 0; c < kCols; ++c) s += (xi[c] - probe[c]) * (xi[c] - probe[c]);
      const double d = std::sqrt(s);
      if (!(d <= dist[kK - 1])) continue;
      int at = kK - 1;
      while (at > 0 && d <= dist[at - 1]) {
        dist[at] = dist[at - 1];
        row[at] = row[at - 1];
        --at;
      }
      dist[at] = d;
      row[at] = i + 1;
    }
    benchmark::DoNotOptimize(dist.data());
    benchmark::DoNotOptimize(row.data());
  }
  state.counters["nearest"] = row[0];
  state.counters["kth_dist"] = dist[kK - 1];
}
BENCHMARK(BM_KnnPlainLoop)->Unit(benchmark::kMillisecond);

// The first state.range(0) rows of the data. Observed: Result has an OnChange handler, which
// makes every row a full blocked scan of the others.
void MeanDistance(benchmark::State& state, bool Observed) {
  const std::vector<double> x = KnnData();
  const auto rows = static_cast<int>(state.range(0));
  nuv::TMatrix data(nullptr);
  data.Resize(kCols, rows);
  for (int i = 0; i < rows; ++i) {
    for (int c = 0; c < kCols; ++c) {
      data.SetVal(c + 1, i + 1, x[static_cast<std::size_t>(i) * kCols + c]);
    }
  }
  nuv::TVector res(nullptr);
  res.SetVecSize(rows);
  if (Observed) res.SetOnChange([](nuv::TObject*) {});
  for (auto _ : state) {
    nuv::MeanDistanceKNN(&data, kK, 1, rows, res);
    benchmark::ClobberMemory();
  }
  double sum = 0.0;
  for (int i = 1; i <= rows; ++i) sum += res.GetVal(i);
  state.counters["mean_of_means"] = sum / rows;
}
void BM_MeanDistanceKNN(benchmark::State& state) {
  MeanDistance(state, false);
}
BENCHMARK(BM_MeanDistanceKNN)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
void BM_MeanDistanceKNNFullScan(benchmark::State& state) {
  MeanDistance(state, true);
}
BENCHMARK(BM_MeanDistanceKNNFullScan)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
