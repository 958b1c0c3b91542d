// The size rule: cell counts from extents without wrapping, refused beyond an extent of
// 2^31 - 2 or PTRDIFF_MAX bytes.
#include "nuv/base/extents.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace nuv::test {
namespace {

using detail::CheckedCells;
using detail::kTooManyCells;

constexpr std::uint64_t kRefused = ~std::uint64_t{0};

struct TCellCase {
  Integer e[4];           // unused trailing extents are 1
  std::uint64_t cells64;  // 8-byte cells, 64-bit target (limit 2^60 - 1)
  std::uint64_t cells32;  // 8-byte cells, 32-bit target (limit 2^28 - 1)
};

TEST(CheckedCells, WrapPointsAndByteLimitsOfDoubleStores) {
  // Products from exact integer arithmetic: 769546 * 494770 * 48448661 = 2^64 + 4, which a
  // plain 64-bit product takes for 4 cells; 2^60 - 1 = (2^30 - 1)(2^30 + 1) and
  // 2^28 - 1 = (2^14 - 1)(2^14 + 1) are the largest counts of doubles on either target.
  const TCellCase cases[] = {
      {{769546, 494770, 48448661, 1}, kRefused, kRefused},
      {{1 << 21, 1 << 21, 1 << 22, 1}, kRefused, kRefused},
      {{65536, 65536, 65536, 65536}, kRefused, kRefused},
      {{1073741823, 1073741825, 1, 1}, 1152921504606846975u, kRefused},
      {{1073741824, 1073741825, 1, 1}, kRefused, kRefused},
      {{1 << 20, 1 << 20, (1 << 20) - 1, 1}, 1152920405095219200u, kRefused},
      {{1 << 20, 1 << 20, 1 << 20, 1}, kRefused, kRefused},
      {{16383, 16385, 1, 1}, 268435455u, 268435455u},
      {{16384, 16385, 1, 1}, 268451840u, kRefused},
      {{2147483646, 1, 1, 1}, 2147483646u, kRefused},
      {{2147483647, 1, 1, 1}, kRefused, kRefused},
      {{1, 1, 1, 2147483647}, kRefused, kRefused},
      {{2147483647, 0, 1, 1}, kRefused, kRefused},  // the extent rule holds for empty stores
      {{3, 0, 5, 1}, 0, 0},
      {{3, -7, 5, 1}, 0, 0},
      {{7, 11, 13, 17}, 17017, 17017},
  };
  for (const TCellCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.e[0]) + " " + std::to_string(c.e[1]) + " " +
                 std::to_string(c.e[2]) + " " + std::to_string(c.e[3]));
    const std::uint64_t want = sizeof(void*) == 8 ? c.cells64 : c.cells32;
    const std::size_t got = CheckedCells<double>({c.e[0], c.e[1], c.e[2], c.e[3]});
    if (want == kRefused) {
      EXPECT_EQ(got, kTooManyCells);
    } else {
      EXPECT_EQ(got, want);
    }
  }
}

TEST(CheckedCells, ByteLimitFollowsTheCellSize) {
  // 4-byte cells: 2^61 - 1 on 64 bits, 2^29 - 1 on 32 bits; one-byte cells: PTRDIFF_MAX.
  const bool wide = sizeof(void*) == 8;
  EXPECT_EQ(CheckedCells<std::int32_t>({1073741824, 1073741824}),
            wide ? std::size_t{1} << 60 : kTooManyCells);
  EXPECT_EQ(CheckedCells<std::int32_t>({2147483646, 2147483646}), kTooManyCells);
  EXPECT_EQ(CheckedCells<std::int32_t>({536870911}), std::size_t{536870911});
  EXPECT_EQ(CheckedCells<std::int32_t>({536870912}), wide ? std::size_t{536870912} : kTooManyCells);
  EXPECT_EQ(CheckedCells<char>({2147483646}), std::size_t{2147483646});
}

}  // namespace
}  // namespace nuv::test
