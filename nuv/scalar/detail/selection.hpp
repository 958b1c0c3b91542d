#pragma once
// Order statistics of the private working copies behind QuickSelect and the percentiles and
// quartiles of the vectors, matrices, arrays and the data table. One selection for all of
// them, so that each returns exactly the value a full ascending sort of its copy would hold at
// the rank, ties and NaN included, in linear time on average and O(n log n) at worst whatever
// the input (organ pipes, few distinct values, McIlroy's adversary).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

#include "nuv/platform/rounding.hpp"
#include "nuv/platform/types.hpp"

namespace nuv::detail {

/// The most values a working copy may hold: the 32-bit index limit of SortArray and
/// QuickSelect, which the quartiles and the documented selection work with.
inline constexpr Int64 kMaxWorkingCopy = std::numeric_limits<Integer>::max();

/// Product of the extents of a box in 64 bits; a product beyond Int64 saturates at its
/// maximum (and is thus refused by WorkingCopyFits). Extents below 0 count as 0.
constexpr Int64 BoxCount(std::initializer_list<Int64> Extents) noexcept {
  Int64 n = 1;
  for (const Int64 e : Extents) {
    if (e <= 0) return 0;
    if (n > std::numeric_limits<Int64>::max() / e) return std::numeric_limits<Int64>::max();
    n *= e;
  }
  return n;
}

/// True when a working copy of N values can be indexed (0 <= N <= kMaxWorkingCopy).
constexpr bool WorkingCopyFits(Int64 N) noexcept {
  return N >= 0 && N <= kMaxWorkingCopy;
}

/// 0-based rank Round(prob·N/100) of N >= 1 values for prob in 0..100; a rank that rounds to
/// N (prob at or near 100) is the last value. Evaluated in double, then in 64 bits.
inline Int64 NearestRank(double prob, Int64 N) {
  const Int64 k = Round(prob * static_cast<double>(N) / 100.0);
  return std::clamp<Int64>(k, 0, N - 1);
}

/// Ascending order with every NaN after every number; NaNs are equal among themselves, and
/// so are -0 and +0.
template <class T>
struct TNaNLastLess {
  bool operator()(T a, T b) const noexcept {
    if constexpr (std::is_floating_point_v<T>) {
      return a < b || (std::isnan(b) && !std::isnan(a));
    } else {
      return a < b;
    }
  }
};

/// Whether a belongs after b in an ascending (or descending) sort, every NaN last either way:
/// the one order of every sort of numbers, whatever the position a NaN starts from.
template <class T>
bool SortsAfter(T a, T b, bool Ascending) noexcept {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(a)) return !std::isnan(b);
    if (std::isnan(b)) return false;
  }
  return Ascending ? a > b : b > a;
}

/// The value a fraction F (0..1) of the way from A to B, neighbours in sorted order: A itself
/// where F is 0 or the two are equal, A + F·(B - A) where that difference is finite, else
/// (1 - F)·A + F·B, so an interpolation between finite values never overflows and one at a
/// data value never meets ∞ - ∞.
inline double BetweenSorted(double A, double B, double F) noexcept {
  if (F == 0.0 || A == B) return A;
  const double d = B - A;
  if (std::isfinite(d)) return A + d * F;
  return (1.0 - F) * A + F * B;
}

/// Whether a selection in the order Less first moves the NaNs behind the numbers and then
/// orders the numbers by operator< alone, which spares every comparison its NaN tests.
template <class T, class Less>
inline constexpr bool kSplitsNaN =
    std::is_floating_point_v<T>&& std::is_same_v<Less, TNaNLastLess<T>>;

/// Moves every NaN of Data behind its numbers; returns the count of numbers.
template <class T>
std::size_t NaNsLast(std::span<T> Data) {
  const auto numbers = std::partition(Data.begin(), Data.end(), [](T x) { return !std::isnan(x); });
  return static_cast<std::size_t>(numbers - Data.begin());
}

/// The value that an ascending sort (NaN last) of Data would place at K (K < Data.size()).
/// Reorders Data. Introselect with a partition that splits runs of equal values evenly: linear
/// on average whatever the ties, O(n log n) at worst. Less is the order (the default above).
template <class T, class Less = TNaNLastLess<T>>
T SelectRank(std::span<T> Data, std::size_t K, Less Order = {}) {
  if constexpr (kSplitsNaN<T, Less>) {
    const std::size_t m = NaNsLast(Data);
    if (K >= m) return Data[K];
    return SelectRank(Data.first(m), K, std::less<T>{});
  }
  const auto kth = Data.begin() + static_cast<std::ptrdiff_t>(K);
  std::nth_element(Data.begin(), kth, Data.end(), Order);
  return *kth;
}

/// Places at every index of Ranks (ascending, each below Data.size(); repeats allowed) the
/// value an ascending sort (NaN last) of Data would put there, so that several order
/// statistics of one working copy read as from the sorted copy. Reorders Data. The middle rank
/// is selected first and the others inside the part on their side; a rank at either end of
/// its part is a single pass for the least or greatest value. So the two neighbours of an
/// interpolated percentile cost one selection and a pass, three quartiles about two selections.
/// Offset is the index in the whole copy of Data's first element (Ranks count in the whole).
template <class T, class Less = TNaNLastLess<T>>
void SelectRanks(std::span<T> Data, std::span<const std::size_t> Ranks, Less Order = {},
                 std::size_t Offset = 0) {
  if (Ranks.empty() || Data.empty()) return;
  if constexpr (kSplitsNaN<T, Less>) {
    // Ranks at or beyond the numbers hold a NaN already.
    const std::size_t m = NaNsLast(Data) + Offset;
    const auto below = std::lower_bound(Ranks.begin(), Ranks.end(), m) - Ranks.begin();
    SelectRanks(Data.first(m - Offset), Ranks.first(static_cast<std::size_t>(below)),
                std::less<T>{}, Offset);
    return;
  }
  const std::size_t mid = Ranks.size() / 2;
  const std::size_t k = Ranks[mid] - Offset;
  if (k == 0) {
    std::iter_swap(Data.begin(), std::min_element(Data.begin(), Data.end(), Order));
  } else if (k + 1 == Data.size()) {
    std::iter_swap(Data.end() - 1, std::max_element(Data.begin(), Data.end(), Order));
  } else {
    SelectRank(Data, k, Order);
  }
  // Ranks equal to this one are placed already; the others lie strictly on one side.
  std::size_t lo = mid;
  while (lo > 0 && Ranks[lo - 1] == Ranks[mid]) --lo;
  std::size_t hi = mid + 1;
  while (hi < Ranks.size() && Ranks[hi] == Ranks[mid]) ++hi;
  SelectRanks(Data.first(k), Ranks.first(lo), Order, Offset);
  SelectRanks(Data.subspan(k + 1), Ranks.subspan(hi), Order, Offset + k + 1);
}

/// Order statistics of many ranks in one pass (Floyd and Rivest's sampling): a sorted sample
/// of about N^(2/3) values at pseudo-random places gives for each rank two values that
/// bracket it with high probability; one pass counts the values below each bracket and
/// gathers those inside, and a selection among the few inside gives the value. Values[i]
/// receives the value at Ranks[i] (ascending) of the numbers in Data under operator<; Data is
/// only read. False (Values unspecified) when a rank fell outside its bracket.
template <class T>
bool SelectInBrackets(std::span<const T> Data, std::span<const std::size_t> Ranks, T* Values) {
  const std::size_t n = Data.size();
  const double n23 = std::cbrt(static_cast<double>(n) * static_cast<double>(n));
  const std::size_t s = std::clamp<std::size_t>(static_cast<std::size_t>(n23), 64, n / 4);
  std::vector<T> sample(s);
  std::uint64_t x = 0x9E3779B97F4A7C15u;
  for (T& v : sample) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    v = Data[static_cast<std::size_t>(((x >> 32) * n) >> 32)];
  }
  std::sort(sample.begin(), sample.end());
  // Brackets [Low, High] four standard deviations of the sample rank wide, the outermost open;
  // brackets that meet are merged, so the bounds strictly ascend from one to the next.
  constexpr T kBottom = std::numeric_limits<T>::has_infinity ? -std::numeric_limits<T>::infinity()
                                                             : std::numeric_limits<T>::lowest();
  constexpr T kTop = std::numeric_limits<T>::has_infinity ? std::numeric_limits<T>::infinity()
                                                          : std::numeric_limits<T>::max();
  const double gap = 2.0 * std::sqrt(static_cast<double>(s));
  struct TBracket {
    T Low, High;
  };
  std::vector<TBracket> br;
  for (const std::size_t r : Ranks) {
    const double c = static_cast<double>(r) * static_cast<double>(s) / static_cast<double>(n);
    const double lo = std::floor(c - gap);
    const double hi = std::ceil(c + gap);
    const T low = lo < 0 ? kBottom : sample[static_cast<std::size_t>(lo)];
    const T high = hi > static_cast<double>(s - 1) ? kTop : sample[static_cast<std::size_t>(hi)];
    if (!br.empty() && !(br.back().High < low)) {
      br.back().High = std::max(br.back().High, high);
    } else {
      br.push_back({low, high});
    }
  }
  // Class of a value: the number of bounds it has passed, odd inside a bracket.
  const std::size_t m = br.size();
  std::vector<std::size_t> count(2 * m + 1, 0);
  std::vector<std::vector<T>> inside(m);
  for (auto& in : inside) in.reserve(static_cast<std::size_t>(3.0 * gap * n / s) + 16);
  for (const T v : Data) {
    std::size_t cls = 0;
    for (std::size_t i = 0; i < m; ++i) {
      cls += static_cast<std::size_t>(!(v < br[i].Low)) + static_cast<std::size_t>(br[i].High < v);
    }
    ++count[cls];
    if (cls & 1u) inside[cls / 2].push_back(v);
  }
  std::size_t below = 0;
  std::size_t b = 0;
  for (std::size_t i = 0; i < Ranks.size(); ++i) {
    for (; b < m && Ranks[i] >= below + count[2 * b] + count[2 * b + 1]; ++b) {
      below += count[2 * b] + count[2 * b + 1];
    }
    if (b == m || Ranks[i] < below + count[2 * b]) return false;
    const std::size_t k = Ranks[i] - below - count[2 * b];
    auto& in = inside[b];
    std::nth_element(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(k), in.end());
    Values[i] = in[k];
  }
  return true;
}

/// Values[i] := the value an ascending sort (NaN last) of Data would put at Ranks[i] (Ranks
/// ascending). Reorders Data. Three or more ranks of a long copy take one pass through
/// SelectInBrackets where it succeeds, the others SelectRanks.
template <class T>
void RankValues(std::span<T> Data, std::span<const std::size_t> Ranks, T* Values) {
  constexpr std::size_t kBracketMin = 4096;
  std::size_t m = Data.size();
  if constexpr (std::is_floating_point_v<T>) m = NaNsLast(Data);
  const auto numbered =
      static_cast<std::size_t>(std::lower_bound(Ranks.begin(), Ranks.end(), m) - Ranks.begin());
  for (std::size_t i = numbered; i < Ranks.size(); ++i) Values[i] = Data[Ranks[i]];
  const auto inNumbers = Ranks.first(numbered);
  const std::span<T> numbers = Data.first(m);
  if (numbered >= 3 && m >= kBracketMin) {
    // The pass needs room for the sample and the brackets; without it the selection in place.
    try {
      if (SelectInBrackets(std::span<const T>(numbers), inNumbers, Values)) return;
    } catch (const std::bad_alloc&) {
    }
  }
  SelectRanks(numbers, inNumbers, std::less<T>{});
  for (std::size_t i = 0; i < numbered; ++i) Values[i] = numbers[inNumbers[i]];
}

/// The quartiles Q1, Q2, Q3 of a working copy of N >= 1 values: for q = 1/4, 1/2, 3/4 the
/// position p = (N + 1)q of the ascending order (NaN last), counted from 1, interpolated
/// linearly between the values at floor(p) and floor(p) + 1; a position below 1 gives the
/// least value, one at N or beyond the greatest. Reorders Data (a selection, no sort).
template <class T>
std::array<double, 3> QuartilesOfCopy(std::span<T> Data) {
  const auto n = static_cast<Int64>(Data.size());
  constexpr double kQ[3] = {0.25, 0.5, 0.75};
  std::array<double, 3> q{};
  if (n < 2) {
    q.fill(static_cast<double>(Data[0]));
    return q;
  }
  // Quartile i needs the 0-based ranks k - 1 and k, k = floor(p) clamped into 1..N - 1.
  std::size_t ranks[6];
  Int64 at[3];
  double frac[3];
  for (int i = 0; i < 3; ++i) {
    const double p = static_cast<double>(n + 1) * kQ[i];
    at[i] = static_cast<Int64>(p);
    frac[i] = p - static_cast<double>(at[i]);
    const Int64 k = std::clamp<Int64>(at[i], 1, n - 1);
    ranks[2 * i] = static_cast<std::size_t>(k - 1);
    ranks[2 * i + 1] = static_cast<std::size_t>(k);
  }
  std::sort(std::begin(ranks), std::end(ranks));
  T values[6];
  RankValues(Data, std::span<const std::size_t>(ranks), values);
  auto value = [&](Int64 r) {
    const auto slot =
        std::lower_bound(std::begin(ranks), std::end(ranks), static_cast<std::size_t>(r));
    return static_cast<double>(values[slot - std::begin(ranks)]);
  };
  for (int i = 0; i < 3; ++i) {
    if (at[i] == 0) {
      q[i] = value(0);
    } else if (at[i] >= n) {
      q[i] = value(n - 1);
    } else {
      q[i] = BetweenSorted(value(at[i] - 1), value(at[i]), frac[i]);
    }
  }
  return q;
}

}  // namespace nuv::detail
