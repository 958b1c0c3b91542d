// QuickSelect, the shared multiple selection and the vectors' percentiles and quartiles against a
// full NaN-last sort read at the rank, bit for bit, on inputs that defeat naive partitions.
#include <gtest/gtest.h>

#include <algorithm>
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

using test::SameOrBothNaN;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The reference order: numbers by operator<, then every NaN.
std::vector<double> SortedNaNLast(std::vector<double> v) {
  const auto nan =
      std::stable_partition(v.begin(), v.end(), [](double d) { return !std::isnan(d); });
  std::sort(v.begin(), nan);
  return v;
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

TEST(QuickSelectOrder, EachRankEqualsTheSortedValue) {
  // The documented example first; every rank of short arrays, sample ranks of long ones.
  std::vector<TInput> all{{"documented example", {5, 1, 4, 2, kNaN, 8, 7, 3, 6, 9}}};
  for (const std::size_t n : {1u, 2u, 3u, 5u, 8u, 13u, 20001u}) {
    for (TInput& in : Inputs(n)) all.push_back(std::move(in));
  }
  for (const TInput& in : all) {
    const std::size_t n = in.Data.size();
    SCOPED_TRACE(testing::Message() << in.Name << ", n " << n);
    const auto ref = SortedNaNLast(in.Data);
    for (std::size_t k = 0; k < n; ++k) {
      if (n > 13 && k != 0 && k != n / 4 && k != n / 2 && k + 2 < n) continue;
      auto v = in.Data;
      EXPECT_TRUE(SameOrBothNaN(QuickSelect(v, static_cast<Integer>(k), 0, Integer(n - 1)), ref[k]))
          << "rank " << k;
    }
  }
  // A stretch inside a longer array: K counts from the array's start, the values around stay.
  for (const TInput& in : Inputs(40)) {
    SCOPED_TRACE(in.Name);
    const auto ref = SortedNaNLast({in.Data.begin() + 7, in.Data.begin() + 31});
    for (Integer k = 7; k <= 30; ++k) {
      auto v = in.Data;
      EXPECT_TRUE(SameOrBothNaN(QuickSelect(v, k, 7, 30), ref[static_cast<std::size_t>(k - 7)]));
      for (std::size_t i : {0u, 6u, 31u, 39u}) EXPECT_TRUE(SameOrBothNaN(v[i], in.Data[i]));
    }
  }
}

TEST(SelectRanks, EveryRequestedRankHoldsItsSortedValue) {
  using Ranks = std::vector<std::size_t>;
  for (const TInput& in : Inputs(301)) {
    const auto ref = SortedNaNLast(in.Data);
    for (const Ranks& ranks : {Ranks{0}, Ranks{300}, Ranks{0, 1}, Ranks{299, 300}, Ranks{150, 151},
                               Ranks{74, 75, 149, 150, 224, 225}, Ranks{3, 3, 3, 4},
                               Ranks{0, 1, 2, 297, 298, 299, 300}, Ranks{10, 200}}) {
      SCOPED_TRACE(testing::Message() << in.Name << ", " << ranks.size() << " from " << ranks[0]);
      auto v = in.Data;
      detail::SelectRanks(std::span<double>(v), std::span<const std::size_t>(ranks));
      for (const std::size_t r : ranks) EXPECT_TRUE(SameOrBothNaN(v[r], ref[r])) << "rank " << r;
      const auto again = SortedNaNLast(v);  // a permutation of the input
      EXPECT_TRUE(std::equal(again.begin(), again.end(), ref.begin(), SameOrBothNaN));
    }
  }
}

// The position rules of TVector::Percentile ((n - 1)p) and Quartiles ((n + 1)q) on a full sort.
double SortedPercentile(const std::vector<double>& v, double prob) {
  const auto s = SortedNaNLast(v);
  const double pos = static_cast<double>(s.size() - 1) * prob / 100.0;
  const auto k = static_cast<std::size_t>(pos);
  if (s.size() == 1 || prob == 100.0 || k + 1 >= s.size()) return s.back();
  return detail::BetweenSorted(s[k], s[k + 1], pos - static_cast<double>(k));
}

double SortedQuartile(const std::vector<double>& v, double q) {
  const auto s = SortedNaNLast(v);
  const double p = static_cast<double>(s.size() + 1) * q;
  const auto k = static_cast<std::size_t>(p);
  if (s.size() <= 1 || k == 0) return s[0];
  if (k >= s.size()) return s.back();
  return detail::BetweenSorted(s[k - 1], s[k], p - static_cast<double>(k));
}

// v's percentiles and quartiles, of all of it and of a range from its third element.
template <class V>
void ExpectAsSorted(V& v, const std::vector<double>& data) {
  for (const double prob : {0.0, 1.0, 12.5, 25.0, 33.3, 50.0, 66.7, 90.0, 99.9, 100.0}) {
    EXPECT_TRUE(SameOrBothNaN(v.Percentile(prob, 0, 0), SortedPercentile(data, prob))) << prob;
  }
  double q[3];
  EXPECT_TRUE(v.Quartiles(0, 0, q[0], q[1], q[2]));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(SameOrBothNaN(q[i], SortedQuartile(data, 0.25 * (i + 1)))) << "Q" << i + 1;
  }
  if (data.size() > 3) {
    const std::vector<double> part(data.begin() + 2, data.end());
    const auto last = static_cast<Integer>(data.size());
    EXPECT_TRUE(SameOrBothNaN(v.Percentile(40, 3, last), SortedPercentile(part, 40)));
    EXPECT_TRUE(v.Quartiles(3, last, q[0], q[1], q[2]));
    EXPECT_TRUE(SameOrBothNaN(q[2], SortedQuartile(part, 0.75)));
  }
}

TEST(VectorOrderStatistics, PercentilesAndQuartilesEqualTheSortedCopy) {
  for (const std::size_t n : {1u, 2u, 3u, 4u, 7u, 10u, 1000u, 1001u, 4099u, 9999u, 20001u}) {
    for (TInput& in : Inputs(n)) {
      for (double& d : in.Data) d = d * 0.1 + 1e-3;  // values that interpolate inexactly
      SCOPED_TRACE(testing::Message() << in.Name << ", n " << n);
      TVector v(nullptr);
      v.SetVecSize(static_cast<Integer>(n));
      for (std::size_t i = 0; i < n; ++i) v.SetVal(static_cast<Integer>(i + 1), in.Data[i]);
      ExpectAsSorted(v, in.Data);
      for (std::size_t i = 0; i < n; ++i) {  // the vector is left as it was
        ASSERT_TRUE(SameOrBothNaN(v.GetVal(static_cast<Integer>(i + 1)), in.Data[i]));
      }
      if (in.Name.find("NaN") != std::string::npos) continue;
      TIntVector iv(nullptr);
      iv.SetIntVecSize(static_cast<Integer>(n));
      std::vector<double> ints;
      for (std::size_t i = 0; i < n; ++i) {
        ints.push_back(static_cast<Integer>(in.Data[i] * 1e4));
        iv.SetVal(static_cast<Integer>(i + 1), static_cast<Integer>(ints.back()));
      }
      ExpectAsSorted(iv, ints);
    }
  }
}

}  // namespace
}  // namespace nuv
