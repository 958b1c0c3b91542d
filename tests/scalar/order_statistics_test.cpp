// Order statistics that select instead of sorting: QuickSelect, the shared multiple selection,
// and the vectors' percentiles and quartiles, each against a full sort of the same values (NaN
// last) read at the rank, bit for bit, on inputs that defeat naive partitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "nuv/scalar/NUV_vector.hpp"
#include "nuv/scalar/detail/selection.hpp"
#include "nuv/scalar/math1_sort.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool Same(double a, double b) {
  return test::SameOrBothNaN(a, b);
}

// The reference order: numbers by operator<, then every NaN.
std::vector<double> SortedNaNLast(const std::vector<double>& v) {
  std::vector<double> s;
  for (const double d : v) {
    if (!std::isnan(d)) s.push_back(d);
  }
  std::sort(s.begin(), s.end());
  s.resize(v.size(), kNaN);
  return s;
}

struct TInput {
  std::string Name;
  std::vector<double> Data;
};

// Inputs of n values that break partitions which ignore ties or take a fixed pivot.
std::vector<TInput> Inputs(std::size_t n) {
  std::vector<TInput> in;
  auto add = [&](const std::string& name, auto f) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = f(i);
    in.push_back({name, v});
  };
  std::uint32_t x = 12345u;
  auto next = [&x] { return x = x * 1664525u + 1013904223u; };
  add("random", [&](std::size_t) { return static_cast<double>(next() >> 8) / 16777216.0 - 0.5; });
  add("four distinct", [&](std::size_t) { return static_cast<double>((next() >> 12) % 4u); });
  add("organ pipe", [&](std::size_t i) { return static_cast<double>(std::min(i, n - 1 - i)); });
  add("sorted", [](std::size_t i) { return static_cast<double>(i); });
  add("reversed", [&](std::size_t i) { return static_cast<double>(n - i); });
  add("all equal", [](std::size_t) { return 2.5; });
  add("NaN and infinities", [&](std::size_t) {
    const unsigned r = (next() >> 10) % 10u;
    return r == 0 ? kNaN : r == 1 ? kInf : r == 2 ? -kInf : static_cast<double>(r % 3);
  });
  add("all NaN", [](std::size_t) { return kNaN; });
  return in;
}

TEST(QuickSelectOrder, TheExampleWithOneNaNGivesTheNaNLastOrder) {
  const std::vector<double> base{5, 1, 4, 2, kNaN, 8, 7, 3, 6, 9};
  const std::vector<double> want{1, 2, 3, 4, 5, 6, 7, 8, 9, kNaN};
  for (Integer k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    auto v = base;
    EXPECT_TRUE(Same(QuickSelect(v, k, 0, 9), want[static_cast<std::size_t>(k)]));
  }
}

TEST(QuickSelectOrder, EveryRankOfSmallArraysAndStretches) {
  for (const std::size_t n : {1u, 2u, 3u, 5u, 8u, 13u}) {
    for (const TInput& input : Inputs(n)) {
      SCOPED_TRACE(testing::Message() << input.Name << ", n " << n);
      const auto ref = SortedNaNLast(input.Data);
      for (std::size_t k = 0; k < n; ++k) {
        auto v = input.Data;
        EXPECT_TRUE(
            Same(QuickSelect(v, static_cast<Integer>(k), 0, static_cast<Integer>(n - 1)), ref[k]))
            << "rank " << k;
      }
    }
  }
  // A stretch inside a longer array: the values around it stay where they are.
  for (const TInput& input : Inputs(40)) {
    SCOPED_TRACE(input.Name);
    const std::vector<double> inner(input.Data.begin() + 7, input.Data.begin() + 31);
    const auto ref = SortedNaNLast(inner);
    for (Integer k = 7; k <= 30; ++k) {
      auto v = input.Data;
      EXPECT_TRUE(Same(QuickSelect(v, k, 7, 30), ref[static_cast<std::size_t>(k - 7)]));
      for (std::size_t i : {0u, 6u, 31u, 39u}) EXPECT_TRUE(Same(v[i], input.Data[i]));
    }
  }
}

TEST(QuickSelectOrder, LongAdversarialInputsEqualTheSortedValue) {
  constexpr std::size_t kN = 20001;
  for (const TInput& input : Inputs(kN)) {
    SCOPED_TRACE(input.Name);
    const auto ref = SortedNaNLast(input.Data);
    for (const std::size_t k : {std::size_t{0}, kN / 4, kN / 2, kN - 2, kN - 1}) {
      auto v = input.Data;
      EXPECT_TRUE(Same(QuickSelect(v, static_cast<Integer>(k), 0, kN - 1), ref[k])) << k;
    }
  }
}

TEST(SelectRanks, EveryRequestedRankHoldsItsSortedValue) {
  using Ranks = std::vector<std::size_t>;
  for (const TInput& input : Inputs(301)) {
    const auto ref = SortedNaNLast(input.Data);
    for (const Ranks& ranks : {Ranks{0}, Ranks{300}, Ranks{0, 1}, Ranks{299, 300}, Ranks{150, 151},
                               Ranks{74, 75, 149, 150, 224, 225}, Ranks{3, 3, 3, 4},
                               Ranks{0, 1, 2, 297, 298, 299, 300}, Ranks{10, 200}}) {
      SCOPED_TRACE(testing::Message()
                   << input.Name << ", " << ranks.size() << " ranks from " << ranks.front());
      auto v = input.Data;
      detail::SelectRanks(std::span<double>(v), std::span<const std::size_t>(ranks));
      for (const std::size_t r : ranks) EXPECT_TRUE(Same(v[r], ref[r])) << "rank " << r;
      const auto again = SortedNaNLast(v);
      EXPECT_TRUE(std::equal(again.begin(), again.end(), ref.begin(), Same));
    }
  }
}

// The percentile and quartiles as they were formed before: a full sort of the copy, then the
// position rules of TVector::Percentile and TVector::Quartiles.
double SortedPercentile(const std::vector<double>& v, double prob) {
  const auto s = SortedNaNLast(v);
  const auto n = static_cast<std::int64_t>(s.size());
  if (n == 1 || prob == 100.0) return s.back();
  const double pos = static_cast<double>(n - 1) * prob / 100.0;
  const auto k = static_cast<std::int64_t>(pos);
  if (k >= n - 1) return s.back();
  return detail::BetweenSorted(s[static_cast<std::size_t>(k)], s[static_cast<std::size_t>(k + 1)],
                               pos - static_cast<double>(k));
}

double SortedQuartile(const std::vector<double>& v, double q) {
  const auto s = SortedNaNLast(v);
  const auto n = static_cast<std::int64_t>(s.size());
  if (n <= 1) return s[0];
  const double p = static_cast<double>(n + 1) * q;
  const auto k = static_cast<std::int64_t>(p);
  if (k == 0) return s[0];
  if (k >= n) return s.back();
  return detail::BetweenSorted(s[static_cast<std::size_t>(k - 1)], s[static_cast<std::size_t>(k)],
                               p - static_cast<double>(k));
}

void Fill(TVector& v, const std::vector<double>& values) {
  v.SetVecSize(static_cast<Integer>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) v.SetVal(static_cast<Integer>(i + 1), values[i]);
}

TEST(VectorOrderStatistics, PercentilesAndQuartilesEqualTheSortedCopy) {
  for (const std::size_t n : {1u, 2u, 3u, 4u, 7u, 10u, 1000u, 1001u, 4099u, 20001u}) {
    for (TInput& input : Inputs(n)) {
      // Values that interpolate inexactly, and a range not starting at the first element.
      for (double& d : input.Data) d = d * 0.1 + 1e-3;
      SCOPED_TRACE(testing::Message() << input.Name << ", n " << n);
      TVector v(nullptr);
      Fill(v, input.Data);
      for (const double prob : {0.0, 1.0, 12.5, 25.0, 33.3, 50.0, 66.7, 90.0, 99.9, 100.0}) {
        EXPECT_TRUE(Same(v.Percentile(prob, 0, 0), SortedPercentile(input.Data, prob))) << prob;
      }
      double q[3];
      EXPECT_TRUE(v.Quartiles(0, 0, q[0], q[1], q[2]));
      for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Same(q[i], SortedQuartile(input.Data, 0.25 * (i + 1)))) << "Q" << i + 1;
      }
      if (n > 3) {
        const std::vector<double> part(input.Data.begin() + 2, input.Data.end());
        EXPECT_TRUE(Same(v.Percentile(40, 3, static_cast<Integer>(n)), SortedPercentile(part, 40)));
        EXPECT_TRUE(v.Quartiles(3, static_cast<Integer>(n), q[0], q[1], q[2]));
        EXPECT_TRUE(Same(q[2], SortedQuartile(part, 0.75)));
      }
      // The vector itself is left as it was.
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(Same(v.GetVal(static_cast<Integer>(i + 1)), input.Data[i]));
      }
    }
  }
}

TEST(VectorOrderStatistics, IntegerQuartilesEqualTheSortedCopy) {
  for (const TInput& input : Inputs(9999)) {
    if (input.Name.find("NaN") != std::string::npos) continue;
    SCOPED_TRACE(input.Name);
    TIntVector v(nullptr);
    v.SetIntVecSize(9999);
    std::vector<double> asDouble;
    for (Integer i = 1; i <= 9999; ++i) {
      const auto x = static_cast<Integer>(input.Data[static_cast<std::size_t>(i - 1)] * 1000.0);
      v.SetVal(i, x);
      asDouble.push_back(x);
    }
    double q[3];
    EXPECT_TRUE(v.Quartiles(0, 0, q[0], q[1], q[2]));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(q[i], SortedQuartile(asDouble, 0.25 * (i + 1))));
    EXPECT_TRUE(Same(v.Percentile(70, 0, 0), SortedPercentile(asDouble, 70)));
  }
}

}  // namespace
}  // namespace nuv
