/*
 * Sorts, inserts into and selects from arrays of double, Single and Integer, either through typed
 * spans or through untyped pointers whose element type comes from a TVarKind ordinal. The untyped
 * entry points check their pointers and counts, map the kind with TypeOfKind and view the memory
 * as a span with Typed, then share the same templates as the typed overloads. Comparisons widen
 * every element to double. The untyped calls count positions from 1, the typed ones from 0.
 */
#include "nuv/scalar/math1_sort.hpp"

#include <algorithm>

#include "nuv/scalar/detail/selection.hpp"

namespace nuv {
inline namespace NUV_math1 {
namespace {

// Untyped routines accept the raw ordinals 0..4 only; anything else is "no kind".
enum class ElemType { Double, Single, Int, None };

// Ordinals 0 and 1 both give double and 3 and 4 both give Integer; any other value gives None, and
// callers then leave the data untouched.
ElemType TypeOfKind(TVarKind Kind) {
  switch (static_cast<unsigned>(Kind)) {
    case 0:
    case 1:
      return ElemType::Double;
    case 2:
      return ElemType::Single;
    case 3:
    case 4:
      return ElemType::Int;
    default:
      return ElemType::None;
  }
}

template <class T>
void CombSortArray(std::span<T> Data, bool Ascending) {
  const auto n = static_cast<Int64>(Data.size());
  if (n < 2) return;
  // Singles are compared after widening; for double and Integer the widening is exact too.
  auto outOfOrder = [&](Int64 i, Int64 j) {
    const double a = static_cast<double>(Data[static_cast<std::size_t>(i)]);
    const double b = static_cast<double>(Data[static_cast<std::size_t>(j)]);
    return detail::SortsAfter(a, b, Ascending);
  };
  auto swap = [&](Int64 i, Int64 j) {
    std::swap(Data[static_cast<std::size_t>(i)], Data[static_cast<std::size_t>(j)]);
  };
  // Passes the index range 0..n-1 and a swap callback; StepProcStat is called as the progress step
  // callback.
  detail::CombSort(
      0, [n] { return n - 1; }, n, outOfOrder, swap, [] { StepProcStat(); });
}

// Inserts x in an array already sorted in the given direction, keeping its length: the element at
// the end is dropped. Returns the 0-based slot, or -1 when x belongs after the end or is a
// duplicate that is not allowed. Example: {1,3,5,7} with x = 4, ascending: r stops at 2 (4 <= 5),
// the array becomes {1,3,4,5} and 2 is returned; x = 8 scans to r = 3 and gives -1.
template <class T>
Integer SortInto(std::span<T> Data, T x, bool Ascending, bool AllowDup) {
  if (Data.empty()) return -1;
  const std::size_t high = Data.size() - 1;
  const double xv = static_cast<double>(x);
  std::size_t r = 0;
  if (Ascending) {
    while (r < high && !(xv <= static_cast<double>(Data[r]))) ++r;
    if (xv > static_cast<double>(Data[r])) return -1;
  } else {
    while (r < high && !(xv >= static_cast<double>(Data[r]))) ++r;
    if (xv < static_cast<double>(Data[r])) return -1;
  }
  if (!AllowDup && xv == static_cast<double>(Data[r])) return -1;
  // Moves Data[r..high-1] one place right, overwriting the last element.
  std::copy_backward(Data.begin() + static_cast<std::ptrdiff_t>(r),
                     Data.begin() + static_cast<std::ptrdiff_t>(high),
                     Data.begin() + static_cast<std::ptrdiff_t>(high + 1));
  Data[r] = x;
  return static_cast<Integer>(r);
}

// Shifts Data[Index..] one place right, dropping the last element, and stores x at Index; an Index
// outside the span does nothing.
template <class T>
void InsertInto(std::span<T> Data, T x, Integer Index) {
  if (Index < 0 || static_cast<std::size_t>(Index) >= Data.size()) return;
  const auto ix = static_cast<std::ptrdiff_t>(Index);
  std::copy_backward(Data.begin() + ix, Data.end() - 1, Data.end());
  Data[static_cast<std::size_t>(Index)] = x;
}

// The caller's buffer must hold N elements of type T; no size check is possible here.
template <class T>
std::span<T> Typed(void* Data, Integer N) {
  return std::span<T>(static_cast<T*>(Data), static_cast<std::size_t>(N));
}

}  // namespace

void SortArray(std::span<double> Data, bool Ascending) {
  CombSortArray(Data, Ascending);
}
void SortArray(std::span<Integer> Data, bool Ascending) {
  CombSortArray(Data, Ascending);
}
void SortArray(std::span<Single> Data, bool Ascending) {
  CombSortArray(Data, Ascending);
}

void SortArray(void* Data, Integer N, TVarKind Kind, bool Ascending) {
  if (Data == nullptr || N < 2) return;
  switch (TypeOfKind(Kind)) {
    case ElemType::Double:
      CombSortArray(Typed<double>(Data, N), Ascending);
      break;
    case ElemType::Single:
      CombSortArray(Typed<Single>(Data, N), Ascending);
      break;
    case ElemType::Int:
      CombSortArray(Typed<Integer>(Data, N), Ascending);
      break;
    case ElemType::None:
      break;
  }
}

// Clamps First and Last into the array and gives 0.0 for an empty array or when Last is before
// First. K is a rank counted from index 0, so k - first is the rank within the stretch. Example:
// 10 elements, First = -3, Last = 20, K = 5 select rank 5 of Data[0..9].
double QuickSelect(std::span<double> Data, Integer K, Integer First, Integer Last) {
  if (Data.empty()) return 0.0;
  const auto high = static_cast<Int64>(Data.size()) - 1;
  const Int64 first = std::clamp<Int64>(First, 0, high);
  const Int64 last = std::clamp<Int64>(Last, 0, high);
  if (last < first) return 0.0;
  // A K below the stretch is taken as its first rank.
  const Int64 k = std::max<Int64>(K, first);
  // A K past the stretch selects nothing and gives its first element.
  if (k > last) return Data[static_cast<std::size_t>(first)];
  const auto stretch =
      Data.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
  return detail::SelectRank(stretch, static_cast<std::size_t>(k - first));
}

Integer SortIntoArray(std::span<double> Data, double x, bool Ascending, bool AllowDup) {
  return SortInto(Data, x, Ascending, AllowDup);
}
Integer SortIntoArray(std::span<Single> Data, Single x, bool Ascending, bool AllowDup) {
  return SortInto(Data, x, Ascending, AllowDup);
}
Integer SortIntoArray(std::span<Integer> Data, Integer x, bool Ascending, bool AllowDup) {
  return SortInto(Data, x, Ascending, AllowDup);
}

Integer SortIntoArray(void* Data, Integer N, TVarKind Kind, const void* Value, bool Ascending,
                      bool AllowDup) {
  if (Data == nullptr || Value == nullptr || N < 1) return 0;
  Integer r = -1;
  switch (TypeOfKind(Kind)) {
    case ElemType::Double:
      r = SortInto(Typed<double>(Data, N), *static_cast<const double*>(Value), Ascending, AllowDup);
      break;
    case ElemType::Single:
      r = SortInto(Typed<Single>(Data, N), *static_cast<const Single*>(Value), Ascending, AllowDup);
      break;
    case ElemType::Int:
      r = SortInto(Typed<Integer>(Data, N), *static_cast<const Integer*>(Value), Ascending,
                   AllowDup);
      break;
    case ElemType::None:
      break;
  }
  // Converts to a 1-based slot: -1 (no insertion or unknown kind) becomes 0, the same as the
  // result for bad arguments.
  return r + 1;
}

void InsertIntoArray(std::span<double> Data, double x, Integer Index) {
  InsertInto(Data, x, Index);
}
void InsertIntoArray(std::span<Single> Data, Single x, Integer Index) {
  InsertInto(Data, x, Index);
}
void InsertIntoArray(std::span<Integer> Data, Integer x, Integer Index) {
  InsertInto(Data, x, Index);
}

void InsertIntoArray(void* Data, Integer N, TVarKind Kind, const void* Value, Integer Index) {
  // Index is 1-based here (1..N) and is passed to InsertInto as Index - 1.
  if (Data == nullptr || Value == nullptr || N < 1 || Index < 1 || Index > N) return;
  switch (TypeOfKind(Kind)) {
    case ElemType::Double:
      InsertInto(Typed<double>(Data, N), *static_cast<const double*>(Value), Index - 1);
      break;
    case ElemType::Single:
      InsertInto(Typed<Single>(Data, N), *static_cast<const Single*>(Value), Index - 1);
      break;
    case ElemType::Int:
      InsertInto(Typed<Integer>(Data, N), *static_cast<const Integer*>(Value), Index - 1);
      break;
    case ElemType::None:
      break;
  }
}

// Swaps Size bytes one at a time, so a and b may point to any type of that size.
void ExChange(void* a, void* b, Word Size) noexcept {
  if (a == nullptr || b == nullptr) return;
  auto* pa = static_cast<unsigned char*>(a);
  auto* pb = static_cast<unsigned char*>(b);
  for (Word i = 0; i < Size; ++i) std::swap(pa[i], pb[i]);
}

bool SortSwap(double& a, double& b, bool Ascending) noexcept {
  // Ascending swaps equal values too and reports true; descending swaps only when b is strictly
  // greater. Example: a = b = 2 ascending returns true.
  const bool swap = Ascending ? b <= a : b > a;
  if (swap) std::swap(a, b);
  return swap;
}

}  // namespace NUV_math1
}  // namespace nuv
