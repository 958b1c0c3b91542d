// TMatrix against its peers on the same input, single thread: singular value decomposition
// with both sets of vectors (400×400, 500×500, 2000×200; Eigen's BDCSVD, GSL, LAPACK's dgesvd),
// inverse and determinant (500×500), product (500×500).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/bench_input.hpp"
#include "nuv/matrix/TMatrix.hpp"
#include "nuv/matrix/detail/svd.hpp"
#include "nuv/scalar/TVector.hpp"

#if defined(NUV_HAVE_GSL)
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_permutation.h>
#include <gsl/gsl_vector.h>
#endif
#if defined(NUV_HAVE_LAPACKE)
#include <lapacke.h>
#endif
#if defined(NUV_HAVE_EIGEN)
#include <Eigen/Dense>
#include <Eigen/SVD>
#endif

namespace {

using nuv::bench::Input;

// Copies a column-major vector into m, with element (column c, row r) read from index (c-1)·rows +
// (r-1). Indices are 1-based and Resize takes the column count first. For example, rows = 3 sends
// c = 2, r = 1 to index 3. Eigen's default Map and LAPACK_COL_MAJOR read the same layout, so every
// peer sees the same matrix.
void Load(nuv::TMatrix& m, const std::vector<double>& v, int rows, int cols) {
  m.Resize(cols, rows);
  for (int c = 1; c <= cols; ++c) {
    for (int r = 1; r <= rows; ++r) {
      m.SetVal(c, r,
               v[static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(rows) +
                 static_cast<std::size_t>(r - 1)]);
    }
  }
}

// ---- singular value decomposition ----

void BM_SVD_nuv(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int cols = static_cast<int>(state.range(1));
  // Seed 1 is shared by every SVD variant, so each one decomposes the same values for a given
  // {rows, cols}.
  const auto in = Input(rows, cols, 1);
  nuv::TMatrix a(nullptr), v(nullptr);
  nuv::TVector w(nullptr);
  for (auto _ : state) {
    // Reloading a and resizing v and w happen outside the timed part. Each round therefore starts
    // from the original values, and only SingValDecompCore is measured.
    state.PauseTiming();
    Load(a, in, rows, cols);
    v.Resize(cols, cols);
    w.SetVecSize(cols);
    state.ResumeTiming();
    benchmark::DoNotOptimize(nuv::detail::SingValDecompCore(&a, &v, &w));
  }
}
// Each Args pair is {rows, cols}. The last pair is tall, with ten times as many rows as columns.
BENCHMARK(BM_SVD_nuv)
    ->Args({400, 400})
    ->Args({500, 500})
    ->Args({2000, 200})
    ->Unit(benchmark::kMillisecond);

#if defined(NUV_HAVE_EIGEN)
// Thin U and V: the same output as ours.
void BM_SVD_eigen_BDCSVD(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int cols = static_cast<int>(state.range(1));
  const auto in = Input(rows, cols, 1);
  // The map reads in column-major, as Load does. The copy into a is made once, outside the loop,
  // and BDCSVD reads a through a const reference, so a needs no reload.
  const Eigen::MatrixXd a = Eigen::Map<const Eigen::MatrixXd>(in.data(), rows, cols);
  for (auto _ : state) {
    Eigen::BDCSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
    benchmark::DoNotOptimize(svd.singularValues().data());
  }
}
BENCHMARK(BM_SVD_eigen_BDCSVD)
    ->Args({400, 400})
    ->Args({500, 500})
    ->Args({2000, 200})
    ->Unit(benchmark::kMillisecond);
#endif

#if defined(NUV_HAVE_GSL)
// gsl_matrix is row-major, so element (r, c) is taken from the column-major index c·rows + r. The
// caller owns the result and must free it with gsl_matrix_free.
gsl_matrix* GslFrom(const std::vector<double>& in, int rows, int cols) {
  gsl_matrix* m = gsl_matrix_alloc(static_cast<std::size_t>(rows), static_cast<std::size_t>(cols));
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      gsl_matrix_set(m, static_cast<std::size_t>(r), static_cast<std::size_t>(c),
                     in[static_cast<std::size_t>(c) * static_cast<std::size_t>(rows) +
                        static_cast<std::size_t>(r)]);
    }
  }
  return m;
}

void BM_SVD_gsl(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int cols = static_cast<int>(state.range(1));
  const auto in = Input(rows, cols, 1);
  // src keeps the pristine input. gsl_linalg_SV_decomp overwrites its first argument with U, so a
  // is refilled from src before each timed call.
  gsl_matrix* src = GslFrom(in, rows, cols);
  gsl_matrix* a = gsl_matrix_alloc(static_cast<std::size_t>(rows), static_cast<std::size_t>(cols));
  gsl_matrix* v = gsl_matrix_alloc(static_cast<std::size_t>(cols), static_cast<std::size_t>(cols));
  gsl_vector* s = gsl_vector_alloc(static_cast<std::size_t>(cols));
  gsl_vector* work = gsl_vector_alloc(static_cast<std::size_t>(cols));
  for (auto _ : state) {
    state.PauseTiming();
    gsl_matrix_memcpy(a, src);
    state.ResumeTiming();
    benchmark::DoNotOptimize(gsl_linalg_SV_decomp(a, v, s, work));
  }
  // Every allocation above is freed exactly once, after the loop.
  gsl_vector_free(work);
  gsl_vector_free(s);
  gsl_matrix_free(v);
  gsl_matrix_free(a);
  gsl_matrix_free(src);
}
// Only shapes with rows ≥ cols are registered for GSL.
BENCHMARK(BM_SVD_gsl)->Args({500, 500})->Args({2000, 200})->Unit(benchmark::kMillisecond);
#endif

#if defined(NUV_HAVE_LAPACKE)
void BM_SVD_lapack_dgesvd(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int cols = static_cast<int>(state.range(1));
  const auto in = Input(rows, cols, 1);
  // u is rows×cols for the thin 'S' request, and vt is cols×cols for the full 'A' request. superb
  // is the extra workspace that LAPACKE_dgesvd takes.
  std::vector<double> a(in.size()), s(static_cast<std::size_t>(cols)),
      u(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols)),
      vt(static_cast<std::size_t>(cols) * static_cast<std::size_t>(cols)),
      superb(static_cast<std::size_t>(cols));
  for (auto _ : state) {
    state.PauseTiming();
    // dgesvd destroys the contents of a, so the input is copied back untimed before each round.
    a = in;
    state.ResumeTiming();
    // Thin U and full Vᵀ: the same output as ours.
    benchmark::DoNotOptimize(LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'S', 'A', rows, cols, a.data(), rows,
                                            s.data(), u.data(), rows, vt.data(), cols,
                                            superb.data()));
  }
}
BENCHMARK(BM_SVD_lapack_dgesvd)->Args({500, 500})->Args({2000, 200})->Unit(benchmark::kMillisecond);
#endif

// ---- inverse and determinant ----

constexpr int kInvN = 500;

// The input is reloaded untimed before every call, so each round inverts the same freshly loaded
// matrix.
void BM_Invert_nuv(benchmark::State& state) {
  const auto in = Input(kInvN, kInvN, 7);
  nuv::TMatrix a(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    Load(a, in, kInvN, kInvN);
    state.ResumeTiming();
    benchmark::DoNotOptimize(a.Invert());
  }
}
BENCHMARK(BM_Invert_nuv)->Unit(benchmark::kMillisecond);

// The matrix is loaded once, and every round calls Determinant on that same a without a reload.
void BM_Determinant_nuv(benchmark::State& state) {
  const auto in = Input(kInvN, kInvN, 7);
  nuv::TMatrix a(nullptr);
  Load(a, in, kInvN, kInvN);
  for (auto _ : state) benchmark::DoNotOptimize(a.Determinant());
}
BENCHMARK(BM_Determinant_nuv)->Unit(benchmark::kMillisecond);

#if defined(NUV_HAVE_GSL)
// The timed part covers both the LU decomposition and the inversion from it, matching dgetrf plus
// dgetri in the LAPACK variant.
void BM_Invert_gsl(benchmark::State& state) {
  const auto in = Input(kInvN, kInvN, 7);
  gsl_matrix* src = GslFrom(in, kInvN, kInvN);
  gsl_matrix* lu = gsl_matrix_alloc(kInvN, kInvN);
  gsl_matrix* inv = gsl_matrix_alloc(kInvN, kInvN);
  gsl_permutation* p = gsl_permutation_alloc(kInvN);
  int signum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // LU_decomp overwrites its matrix in place, so lu is refreshed from src outside the timing.
    gsl_matrix_memcpy(lu, src);
    state.ResumeTiming();
    gsl_linalg_LU_decomp(lu, p, &signum);
    benchmark::DoNotOptimize(gsl_linalg_LU_invert(lu, p, inv));
  }
  gsl_permutation_free(p);
  gsl_matrix_free(inv);
  gsl_matrix_free(lu);
  gsl_matrix_free(src);
}
BENCHMARK(BM_Invert_gsl)->Unit(benchmark::kMillisecond);

void BM_Determinant_gsl(benchmark::State& state) {
  const auto in = Input(kInvN, kInvN, 7);
  gsl_matrix* src = GslFrom(in, kInvN, kInvN);
  gsl_matrix* lu = gsl_matrix_alloc(kInvN, kInvN);
  gsl_permutation* p = gsl_permutation_alloc(kInvN);
  int signum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    gsl_matrix_memcpy(lu, src);
    state.ResumeTiming();
    // signum carries the parity of the row swaps, and LU_det combines it with the product of the
    // diagonal of lu.
    gsl_linalg_LU_decomp(lu, p, &signum);
    benchmark::DoNotOptimize(gsl_linalg_LU_det(lu, signum));
  }
  gsl_permutation_free(p);
  gsl_matrix_free(lu);
  gsl_matrix_free(src);
}
BENCHMARK(BM_Determinant_gsl)->Unit(benchmark::kMillisecond);
#endif

#if defined(NUV_HAVE_LAPACKE)
void BM_Invert_lapack(benchmark::State& state) {
  const auto in = Input(kInvN, kInvN, 7);
  std::vector<double> a(in.size());
  std::vector<lapack_int> ipiv(kInvN);
  for (auto _ : state) {
    state.PauseTiming();
    a = in;
    state.ResumeTiming();
    LAPACKE_dgetrf(LAPACK_COL_MAJOR, kInvN, kInvN, a.data(), kInvN, ipiv.data());
    benchmark::DoNotOptimize(LAPACKE_dgetri(LAPACK_COL_MAJOR, kInvN, a.data(), kInvN, ipiv.data()));
  }
}
BENCHMARK(BM_Invert_lapack)->Unit(benchmark::kMillisecond);

void BM_Determinant_lapack(benchmark::State& state) {
  const auto in = Input(kInvN, kInvN, 7);
  std::vector<double> a(in.size());
  std::vector<lapack_int> ipiv(kInvN);
  for (auto _ : state) {
    state.PauseTiming();
    a = in;
    state.ResumeTiming();
    // After dgetrf, a holds L and U packed in place, and ipiv records the row swaps, 1-based.
    LAPACKE_dgetrf(LAPACK_COL_MAJOR, kInvN, kInvN, a.data(), kInvN, ipiv.data());
    double d = 1.0;
    for (int i = 0; i < kInvN; ++i) {
      // In column-major storage with leading dimension 500, diagonal entry (i, i) sits at i·500 +
      // i = i·501. For example, i = 2 gives 1002. The product of U's diagonal gives the
      // determinant up to sign.
      d *= a[static_cast<std::size_t>(i) * (kInvN + 1)];
      // ipiv[i] == i+1 means row i+1 was not exchanged. Any other value is one swap, and each swap
      // flips the sign.
      if (ipiv[static_cast<std::size_t>(i)] != i + 1) d = -d;
    }
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_Determinant_lapack)->Unit(benchmark::kMillisecond);
#endif

// ---- product ----

constexpr int kMulN = 500;

// a and b are loaded once, outside the loop, from seeds 3 and 4, the same inputs the Eigen variant
// maps. Each round writes the product into c.
void BM_Multiply_nuv(benchmark::State& state) {
  nuv::TMatrix a(nullptr), b(nullptr), c(nullptr);
  Load(a, Input(kMulN, kMulN, 3), kMulN, kMulN);
  Load(b, Input(kMulN, kMulN, 4), kMulN, kMulN);
  for (auto _ : state) benchmark::DoNotOptimize(a.Multiply(&b, &c));
}
BENCHMARK(BM_Multiply_nuv)->Unit(benchmark::kMillisecond);

#if defined(NUV_HAVE_EIGEN)
void BM_Multiply_eigen(benchmark::State& state) {
  const auto ia = Input(kMulN, kMulN, 3);
  const auto ib = Input(kMulN, kMulN, 4);
  const Eigen::MatrixXd a = Eigen::Map<const Eigen::MatrixXd>(ia.data(), kMulN, kMulN);
  const Eigen::MatrixXd b = Eigen::Map<const Eigen::MatrixXd>(ib.data(), kMulN, kMulN);
  Eigen::MatrixXd c(kMulN, kMulN);
  for (auto _ : state) {
    // noalias lets Eigen write the product straight into c without a temporary. c is a separate
    // matrix from a and b.
    c.noalias() = a * b;
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_Multiply_eigen)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
