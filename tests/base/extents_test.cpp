// Cell counts from extents without wrapping, refused beyond an extent of 2^31 - 2 or
// PTRDIFF_MAX bytes.
#include "nuv/base/extents.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace nuv::test {
namespace {

using detail::CheckedCells;
using detail::kTooManyCells;

constexpr std::uint64_t kNo = ~std::uint64_t{0};

TEST(CheckedCells, WrapPointsAndByteLimitsOfDoubleStores) {
  // 769546 * 494770 * 48448661 = 2^64 + 4; 2^60 - 1 and 2^28 - 1 doubles are the most a 64-bit
  // and a 32-bit target can span (PTRDIFF_MAX / 8).
  const struct {
    Integer e[4];  // unused extents are 1
    std::uint64_t cells64, cells32;
  } cases[] = {
      {{769546, 494770, 48448661, 1}, kNo, kNo},
      {{1 << 21, 1 << 21, 1 << 22, 1}, kNo, kNo},
      {{65536, 65536, 65536, 65536}, kNo, kNo},
      {{1073741823, 1073741825, 1, 1}, 1152921504606846975u, kNo},
      {{1073741824, 1073741825, 1, 1}, kNo, kNo},
      {{16383, 16385, 1, 1}, 268435455u, 268435455u},
      {{16384, 16385, 1, 1}, 268451840u, kNo},
      {{2147483646, 1, 1, 1}, 2147483646u, kNo},
      {{1, 1, 1, 2147483647}, kNo, kNo},
      {{2147483647, 0, 1, 1}, kNo, kNo},  // the extent rule holds for empty stores too
      {{3, -7, 5, 1}, 0, 0},
      {{7, 11, 13, 17}, 17017, 17017},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.e[0] << " " << c.e[1] << " " << c.e[2] << " " << c.e[3]);
    const std::uint64_t want = sizeof(void*) == 8 ? c.cells64 : c.cells32;
    EXPECT_EQ(CheckedCells<double>({c.e[0], c.e[1], c.e[2], c.e[3]}),
              want == kNo ? kTooManyCells : static_cast<std::size_t>(want));
  }
}

}  // namespace
}  // namespace nuv::test
