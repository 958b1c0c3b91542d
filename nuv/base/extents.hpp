#pragma once
// The size rule every container follows: how large one extent may be, and how many cells a
// store of given extents holds, computed without wrapping.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "nuv/platform/types.hpp"

namespace nuv::detail {

/// Largest extent of any container dimension: 2^31 - 2. Every 1-based loop
/// `for (Integer i = 1; i <= n; ++i)` over such an extent ends at i = n + 1 without
/// overflowing its counter.
inline constexpr Integer kMaxExtent = std::numeric_limits<Integer>::max() - 1;

/// Result of CheckedCells for extents that no store can hold.
inline constexpr std::size_t kTooManyCells = std::numeric_limits<std::size_t>::max();

/// Number of cells of a store with the given extents: kTooManyCells when an extent exceeds
/// kMaxExtent, else 0 when one extent is 0 or below, else kTooManyCells when the store's bytes
/// would exceed PTRDIFF_MAX (what a pointer difference, and so std::vector, can span on this
/// target). Each multiplication is checked against the limit before it is made: none wraps.
template <class Cell>
constexpr std::size_t CheckedCells(std::initializer_list<Integer> Extents) noexcept {
  constexpr std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(Cell);
  for (const Integer e : Extents) {
    if (e > kMaxExtent) return kTooManyCells;
  }
  for (const Integer e : Extents) {
    if (e <= 0) return 0;
  }
  std::uint64_t cells = 1;
  for (const Integer e : Extents) {
    if (cells > limit / static_cast<std::uint64_t>(e)) return kTooManyCells;
    cells *= static_cast<std::uint64_t>(e);
  }
  return static_cast<std::size_t>(cells);
}

}  // namespace nuv::detail
