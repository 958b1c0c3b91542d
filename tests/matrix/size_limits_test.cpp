// Extents above 2^31 - 2 and cell counts that wrap or exceed the addressable bytes raise the
// memory error before anything is allocated; size, cells and events stay as they were.
#include <limits>
#include <memory>
#include <string>

#include "nuv/datatable/NUV_datatable.hpp"
#include "nuv/matrix/NUV_matrix.hpp"
#include "nuv/scalar/NUV_vector.hpp"
#include "tests/support/support.hpp"

namespace nuv::test {
namespace {

constexpr Integer kMaxInt = std::numeric_limits<Integer>::max();
const std::string kHeap = "Component \"m\": not enough memory on heap";

template <class C>
std::string State(C& c) {
  if constexpr (requires { c.NrOfColumns(); }) {
    return c.CRCofData() + " " + std::to_string(c.NrOfColumns()) + "x" +
           std::to_string(c.NrOfRows());
  } else {
    return c.CRCofData() + " " + std::to_string(c.NrOfElem());
  }
}

template <class E, class C, class F>
void ExpectRefused(const char* What, C& c, F Call, const std::string& Msg = kHeap) {
  SCOPED_TRACE(What);
  const std::string before = State(c);
  int changes = 0;
  c.SetOnChange([&changes](TObject*) { ++changes; });
  NUV_EXPECT_THROW_MSG(Call(c), E, Msg);
  EXPECT_EQ(State(c), before);
  EXPECT_EQ(changes, 0);
}

// A container named "m" of the given extents, Val in its last cell.
template <class C, class V, class... I>
std::unique_ptr<C> Made(V Val, I... Ext) {
  auto c = std::make_unique<C>(nullptr);
  c->SetName("m");
  c->Resize(Ext...);
  c->SetVal(Ext..., Val);
  return c;
}

TEST(SizeLimits, WrappingCellCountsAndUncountableExtentsAreRefused) {
  using E = ENUVMatrixError;
  auto a = Made<TMat3D>(7.5, 2, 3, 4);
  ExpectRefused<E>("3D 2^64 + 4", *a, [](TMat3D& m) { m.Resize(769546, 494770, 48448661); });
  ExpectRefused<E>("3D 2^64", *a, [](TMat3D& m) { m.Resize(1 << 21, 1 << 21, 1 << 22); });
  ExpectRefused<E>("3D layers", *a, [](TMat3D& m) { m.ResizeAndClear(1, 1, kMaxInt); });
  auto b = Made<TMat4D>(-1.25, 2, 3, 4, 5);
  ExpectRefused<E>("4D 65536^4", *b, [](TMat4D& m) { m.Resize(65536, 65536, 65536, 65536); });
  ExpectRefused<E>("4D slots", *b, [](TMat4D& m) { m.SetNTSlots(kMaxInt); });
  auto c = Made<TMatrix>(4.0, 3, 2);
  ExpectRefused<E>("matrix", *c, [](TMatrix& m) { m.ResizeAndClear(kMaxInt, 1); });
  ExpectRefused<E>("matrix 2^62", *c, [](TMatrix& m) { m.Resize(kMaxInt - 1, kMaxInt - 1); });
  auto d = Made<TIntMatrix>(9, 3, 2);
  ExpectRefused<E>("int matrix", *d, [](TIntMatrix& m) { m.Resize(1, kMaxInt); });
  std::unique_ptr<TIntMatrix> s(TIntMatrix::CreateSparse(nullptr, 4));
  s->SetName("m");
  s->SetVal(3, 2, 9);
  ExpectRefused<E>("sparse", *s, [](TIntMatrix& m) { m.SetNCols(kMaxInt); });
  const std::string sparse = State(*s);
  s->SetVal(kMaxInt, 1, 5);  // beyond the largest extent: outside, ignored as in a dense matrix
  EXPECT_EQ(State(*s), sparse);
  const std::string vecMsg = "Component \"m\": not enough memory";
  auto v = Made<TVector>(2.5, 3);
  ExpectRefused<ENUVVectorError>(
      "vector", *v, [](TVector& x) { x.Resize(kMaxInt); }, vecMsg);
  auto w = Made<TIntVector>(4, 3);
  ExpectRefused<ENUVVectorError>(
      "int vector", *w, [](TIntVector& x) { x.SetIntVecSize(kMaxInt); }, vecMsg);
  if (sizeof(void*) == 4) {  // 2^28 doubles are 2^31 bytes, one more than x86-32 can span
    ExpectRefused<ENUVVectorError>(
        "2^31 bytes", *v, [](TVector& x) { x.Resize(1 << 28); }, vecMsg);
  }
  TDataTable t(nullptr);
  t.SetName("m");
  t.Resize(2, 3);
  NUV_EXPECT_THROW_MSG(t.Resize(1, kMaxInt), ENUVDataTableError, kHeap);
  EXPECT_EQ(t.NrOfRows(), 3);
}

}  // namespace
}  // namespace nuv::test
