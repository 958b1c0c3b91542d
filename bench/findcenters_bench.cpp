// FindCenters: 1600 random rows by 8 columns merged down to 10 centres (centroid merges of the
// closest pair); bench/findcenters_scipy.py times scipy.cluster.hierarchy's centroid linkage of
// the whole tree on the same data.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "nuv/analysis/NUV_math2.hpp"

namespace {

constexpr int kCols = 8;
constexpr int kCentres = 10;

// The data of findcenters_scipy.py: s := s·1664525 + 1013904223 (mod 2^32), (s >> 8) / 2^24.
void Fill(nuv::TMatrix& data, int rows) {
  data.Resize(kCols, rows);
  std::uint32_t s = 2024u;
  for (int i = 1; i <= rows; ++i) {
    for (int c = 1; c <= kCols; ++c) {
      s = s * 1664525u + 1013904223u;
      data.SetVal(c, i, static_cast<double>(s >> 8) / 16777216.0);
    }
  }
}

void BM_FindCenters(benchmark::State& state) {
  const auto rows = static_cast<int>(state.range(0));
  nuv::TMatrix data(nullptr), centres(nullptr);
  Fill(data, rows);
  centres.Resize(kCols, kCentres);
  double sep = 0.0;
  for (auto _ : state) {
    nuv::FindCenters(&data, 1, rows, kCentres, centres, sep);
    benchmark::DoNotOptimize(sep);
  }
  state.counters["separation"] = sep;
}
BENCHMARK(BM_FindCenters)->Arg(400)->Arg(1600)->Arg(6400)->Unit(benchmark::kMillisecond);

}  // namespace
