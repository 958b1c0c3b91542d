// The size rule of the vectors: a count above 2^31 - 2, or more bytes than the target can
// address, raises the memory error before anything is allocated and changes nothing.
#include <limits>
#include <string>

#include "nuv/scalar/NUV_vector.hpp"
#include "tests/support/support.hpp"

namespace nuv::test {
namespace {

constexpr Integer kMaxInt = std::numeric_limits<Integer>::max();

void SetSize(TVector& v, Integer NE) {
  v.SetVecSize(NE);
}
void SetSize(TIntVector& v, Integer NE) {
  v.SetIntVecSize(NE);
}

template <class V>
void ExpectCountRefused(Integer NE) {
  SCOPED_TRACE(NE);
  V v(nullptr);
  v.SetName("v");
  v.Resize(3);
  v.SetVal(3, 5);
  int changes = 0;
  v.SetOnChange([&changes](TObject*) { ++changes; });
  NUV_EXPECT_THROW_MSG(v.Resize(NE), ENUVVectorError, "Component \"v\": not enough memory");
  NUV_EXPECT_THROW_MSG(SetSize(v, NE), ENUVVectorError, "Component \"v\": not enough memory");
  EXPECT_EQ(v.NrOfElem(), 3);
  EXPECT_EQ(v.GetVal(3), 5);
  EXPECT_EQ(changes, 0);
}

TEST(VectorSizeLimits, CountsTheLoopsCannotReachAreRefused) {
  ExpectCountRefused<TVector>(kMaxInt);
  ExpectCountRefused<TIntVector>(kMaxInt);
  if (sizeof(void*) == 4) {
    // 2^31 - 2 elements of 4 or 8 bytes exceed what a 32-bit target can address.
    ExpectCountRefused<TVector>(kMaxInt - 1);
    ExpectCountRefused<TIntVector>(kMaxInt - 1);
    ExpectCountRefused<TVector>(268435456);  // 2^31 bytes
  }
}

}  // namespace
}  // namespace nuv::test
