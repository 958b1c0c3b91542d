// The singular value decomposition with both sets of vectors, ours next to Eigen's BDCSVD on
// the same 400×400 matrix (and 2000×200), single thread.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_input.hpp"
#include "nuv/matrix/TMatrix.hpp"
#include "nuv/matrix/detail/svd.hpp"
#include "nuv/scalar/TVector.hpp"

#if defined(NUV_HAVE_EIGEN)
#include <Eigen/SVD>
#endif

namespace {

using nuv::bench::Input;

void BM_SVD_nuv(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int cols = static_cast<int>(state.range(1));
  const auto in = Input(rows, cols, 1);
  nuv::TMatrix a(nullptr), v(nullptr);
  nuv::TVector w(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    a.Resize(cols, rows);
    for (int c = 1; c <= cols; ++c) {
      for (int r = 1; r <= rows; ++r) {
        a.SetVal(c, r,
                 in[static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(rows) +
                    static_cast<std::size_t>(r - 1)]);
      }
    }
    v.Resize(cols, cols);
    w.SetVecSize(cols);
    state.ResumeTiming();
    benchmark::DoNotOptimize(nuv::detail::SingValDecompCore(&a, &v, &w));
  }
}
BENCHMARK(BM_SVD_nuv)->Args({400, 400})->Args({2000, 200})->Unit(benchmark::kMillisecond);

#if defined(NUV_HAVE_EIGEN)
// Thin U and V: the same output as ours.
void BM_SVD_eigen_BDCSVD(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int cols = static_cast<int>(state.range(1));
  const auto in = Input(rows, cols, 1);
  const Eigen::MatrixXd a = Eigen::Map<const Eigen::MatrixXd>(in.data(), rows, cols);
  for (auto _ : state) {
    Eigen::BDCSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
    benchmark::DoNotOptimize(svd.singularValues().data());
  }
}
BENCHMARK(BM_SVD_eigen_BDCSVD)->Args({400, 400})->Args({2000, 200})->Unit(benchmark::kMillisecond);
#endif

}  // namespace
