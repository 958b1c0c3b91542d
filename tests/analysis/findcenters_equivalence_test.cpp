// FindCenters against a transcription of the search it replaced (every live pair compared at
// every step): centres and separation must agree bit for bit, with ties, NaN, infinities,
// extreme scales and writes to the data from the progress procedure and OnChange.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "nuv/analysis/NUV_math2.hpp"
#include "nuv/base/hooks.hpp"
#include "nuv/base/scaling.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

using Rows = std::vector<std::vector<double>>;

// One write into the data while the routine runs: at the progress call of merge Step (1-based),
// or right after the Event-th change of the data (1-based); 0 = never.
struct Edit {
  int Step = 0, Event = 0;
  Integer Col = 1, Row = 1;
  double Value = 0;
};

struct Result {
  Rows Centres;
  double Sep = 0;
};

// The search as written before the nearest-partner cache, on rows First..Last (1-based): the
// first pair in scan order at the least squared distance merged (strict less-than), the last
// row moved into the merged partner's place.
Result Reference(Rows x, Integer First, Integer Last, Integer K, const Edit& edit) {
  const std::size_t p = x[0].size();
  std::vector<double> w(x.size() + 1, 1.0);
  auto row = [&](Integer r) -> std::vector<double>& { return x[static_cast<std::size_t>(r - 1)]; };
  double big = 0.0;
  for (Integer r = First; r <= Last; ++r) {
    for (double v : row(r)) big = std::max(big, std::fabs(v));
  }
  const int e = detail::SafeScaleExponent(big);
  const double f = detail::ScaleFactor(e);
  auto dist2 = [&](const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0.0;
    for (std::size_t c = 0; c < a.size(); ++c) {
      const double t = e == 0 ? a[c] - b[c] : a[c] * f - b[c] * f;
      s += t * t;
    }
    return s;
  };
  auto write = [&] { row(edit.Row)[static_cast<std::size_t>(edit.Col - 1)] = edit.Value; };
  int step = 0, events = 0;
  auto changed = [&] {
    if (++events == edit.Event) write();
  };
  for (Integer last = Last; last - First + 1 > K; --last) {
    if (++step == edit.Step) write();
    Integer pr = First, qr = First + 1;
    double best = dist2(row(pr), row(qr));
    for (Integer i = First; i < last; ++i) {
      for (Integer j = i + 1; j <= last; ++j) {
        const double d = dist2(row(i), row(j));
        if (d < best) {
          best = d;
          pr = i;
          qr = j;
        }
      }
    }
    const double wp = w[static_cast<std::size_t>(pr)], wq = w[static_cast<std::size_t>(qr)];
    for (std::size_t c = 0; c < p; ++c) {
      row(pr)[c] = (row(pr)[c] * wp + row(qr)[c] * wq) / (wp + wq);
      changed();
    }
    w[static_cast<std::size_t>(pr)] = wp + wq;
    for (std::size_t c = 0; c < p; ++c) {
      row(qr)[c] = row(last)[c];
      changed();
    }
    w[static_cast<std::size_t>(qr)] = w[static_cast<std::size_t>(last)];
  }
  Result out;
  for (Integer k = 0; k < K; ++k) out.Centres.push_back(row(First + k));
  double sum = 0.0;
  for (std::size_t k = 0; k < out.Centres.size(); ++k) {
    double nearest = std::numeric_limits<double>::max();
    for (std::size_t j = 0; j < out.Centres.size(); ++j) {
      if (j != k) nearest = std::min(nearest, dist2(out.Centres[k], out.Centres[j]));
    }
    sum += std::sqrt(nearest);
  }
  out.Sep = K == 1 ? 100000.0 : detail::ScaleUp(sum / static_cast<double>(K), e);
  return out;
}

// n rows of p pseudo-random values times scale; levels > 0: only that many distinct values.
// Planted: {row, column, value} (0-based) written over them.
Rows Gen(int n, int p, std::uint32_t seed, double scale, int levels,
         std::initializer_list<std::tuple<int, int, double>> planted = {}) {
  Rows x(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(p)));
  std::uint32_t s = seed;
  for (auto& row : x) {
    for (double& v : row) {
      s = s * 1664525u + 1013904223u;
      const double u = static_cast<double>(s >> 8) / 16777216.0;
      v = scale * (levels > 0 ? std::floor(u * levels) : u);
    }
  }
  for (const auto& [r, c, v] : planted)
    x[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = v;
  return x;
}

const Edit* gEdit = nullptr;
TMatrix* gData = nullptr;
int gSteps = 0;
void EditAtStep(double) {
  if (++gSteps == gEdit->Step) gData->SetVal(gEdit->Col, gEdit->Row, gEdit->Value);
}

TEST(FindCentersEquivalence, SameCentresAndSeparationAsComparingEveryPair) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* Name;
    Rows X;
    Integer First, Last, K;
    Edit E{};  // event 128: the 2nd change of merge 22 (3 columns, 6 changes a merge)
  };
  Rows line(90, {0.0});
  for (std::size_t i = 0; i < line.size(); ++i) line[i][0] = static_cast<double>(i % 30);
  const Case cases[] = {
      {"random", Gen(240, 3, 1u, 1.0, 0), 1, 240, 10, {}},
      {"few values, many ties", Gen(200, 2, 2u, 1.0, 4), 1, 200, 7, {}},
      {"integer grid, ties", Gen(150, 3, 3u, 1.0, 3), 1, 150, 12, {}},
      {"equal rows", Rows(60, {2.5, -1.0, 7.0}), 1, 60, 3, {}},
      {"equally spaced line, repeated", line, 1, 90, 5, {}},
      {"NaN in the first row", Gen(70, 2, 5u, 1.0, 4, {{0, 1, nan}}), 1, 70, 4, {}},
      {"NaN in the second row", Gen(50, 2, 9u, 1.0, 3, {{1, 0, nan}}), 1, 50, 6, {}},
      {"NaN inside", Gen(70, 2, 6u, 1.0, 0, {{13, 0, nan}, {40, 1, nan}}), 1, 70, 5, {}},
      {"infinities", Gen(70, 3, 7u, 1.0, 5, {{3, 2, inf}, {20, 2, inf}, {33, 0, -inf}}), 1, 70, 6},
      {"scale 1e300", Gen(120, 2, 4u, 1e300, 0), 1, 120, 9, {}},
      {"scale 1e-300, ties", Gen(120, 2, 8u, 1e-300, 3), 1, 120, 9, {}},
      {"sub-range", Gen(150, 2, 10u, 1.0, 0), 7, 131, 8, {}},
      {"last row beyond the data", Gen(80, 2, 11u, 1.0, 0), 3, 500, 5, {}},
      {"two rows, one centre", Gen(2, 2, 12u, 1.0, 0), 1, 2, 1, {}},
      {"progress writes a live row", Gen(160, 2, 13u, 1.0, 0), 1, 160, 6, {20, 0, 2, 33, 0.5}},
      {"progress writes NaN in row 1", Gen(100, 2, 14u, 1.0, 4), 1, 100, 6, {50, 0, 1, 1, nan}},
      {"OnChange writes in a merge", Gen(160, 3, 15u, 1.0, 0), 1, 160, 6, {0, 128, 3, 12, -0.25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Integer rows = static_cast<Integer>(c.X.size());
    const Integer p = static_cast<Integer>(c.X[0].size());
    const Integer last = std::min(c.Last, rows);
    const Result want = Reference(c.X, c.First, last, c.K, c.E);
    test::HookGuard hooks;
    TMatrix data(nullptr), centres(nullptr);
    data.Resize(p, rows);
    for (Integer r = 1; r <= rows; ++r) {
      for (Integer j = 1; j <= p; ++j) {
        data.SetVal(j, r, c.X[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(j - 1)]);
      }
    }
    const std::string before = data.CRCofData();
    centres.Resize(p, c.K);
    gEdit = &c.E;
    gData = &data;
    gSteps = 0;
    MathFeedBackProc = c.E.Step > 0 ? EditAtStep : nullptr;
    int events = 0;
    if (c.E.Event > 0) {  // only then: a handler may change the path taken
      data.SetOnChange([&](TObject*) {
        if (++events == c.E.Event) data.SetVal(c.E.Col, c.E.Row, c.E.Value);
      });
    }
    ProcStat = 0.0;
    double sep = -1.0;
    FindCenters(&data, c.First, c.Last, c.K, centres, sep);
    data.SetOnChange(nullptr);
    EXPECT_EQ(ProcStat.load(), static_cast<double>(std::max<Integer>(0, last - c.First + 1 - c.K)));
    EXPECT_EQ(data.CRCofData(), before);  // restored
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    std::vector<std::uint64_t> got{bits(sep)}, ref{bits(want.Sep)};  // then the centres
    for (Integer k = 1; k <= c.K; ++k) {
      for (Integer j = 1; j <= p; ++j) got.push_back(bits(centres.GetVal(j, k)));
      for (double v : want.Centres[static_cast<std::size_t>(k - 1)]) ref.push_back(bits(v));
    }
    EXPECT_EQ(got, ref);
  }
}

}  // namespace
}  // namespace nuv
