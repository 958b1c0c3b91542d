// The size rule of the matrix containers: extents above 2^31 - 2 and cell counts that wrap or
// exceed the addressable bytes are refused with the memory error before anything is
// allocated, and the container keeps its sizes, cells and events.
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nuv/datatable/NUV_datatable.hpp"
#include "nuv/matrix/NUV_matrix.hpp"
#include "tests/support/support.hpp"

namespace nuv::test {
namespace {

constexpr Integer kMaxInt = std::numeric_limits<Integer>::max();
const std::string kHeapMsg = "Component \"m\": not enough memory on heap";

struct TRefusal {
  const char* What;
  std::function<void()> Call;
};

// Runs every refused call on a fresh container made by Make, checks the message and that
// Same(container) still holds and no OnChange fired.
template <class C, class E = ENUVMatrixError>
void ExpectRefused(const std::function<void(C&)>& Make,
                   const std::vector<std::pair<const char*, std::function<void(C&)>>>& Calls,
                   const std::function<void(const C&)>& Same, const std::string& Msg = kHeapMsg) {
  for (const auto& [what, call] : Calls) {
    SCOPED_TRACE(what);
    C c(nullptr);
    c.SetName("m");
    Make(c);
    int changes = 0;
    c.SetOnChange([&changes](TObject*) { ++changes; });
    NUV_EXPECT_THROW_MSG(call(c), E, Msg);
    EXPECT_EQ(changes, 0);
    Same(c);
  }
}

TEST(SizeLimits, Mat3DRefusesWrappingAndOversizedExtents) {
  ExpectRefused<TMat3D>(
      [](TMat3D& a) {
        a.Resize(2, 3, 4);
        a.SetVal(2, 3, 4, 7.5);
      },
      {{"2^64 + 4 cells", [](TMat3D& a) { a.Resize(769546, 494770, 48448661); }},
       {"2^64 cells", [](TMat3D& a) { a.Resize(1 << 21, 1 << 21, 1 << 22); }},
       {"2^31 - 1 columns", [](TMat3D& a) { a.Resize(kMaxInt, 1, 1); }},
       {"2^31 - 1 layers, cleared", [](TMat3D& a) { a.ResizeAndClear(1, 1, kMaxInt); }},
       {"size writer", [](TMat3D& a) { a.SetNRows(kMaxInt); }}},
      [](const TMat3D& a) {
        EXPECT_EQ(a.NrOfColumns(), 2);
        EXPECT_EQ(a.NrOfRows(), 3);
        EXPECT_EQ(a.NrOfLayers(), 4);
        EXPECT_EQ(a.GetVal(2, 3, 4), 7.5);
      });
}

TEST(SizeLimits, Mat4DRefusesWrappingAndOversizedExtents) {
  ExpectRefused<TMat4D>(
      [](TMat4D& a) {
        a.Resize(2, 3, 4, 5);
        a.SetVal(2, 3, 4, 5, -1.25);
      },
      {{"65536^4 = 2^64 cells", [](TMat4D& a) { a.Resize(65536, 65536, 65536, 65536); }},
       {"2^64 + 4 cells", [](TMat4D& a) { a.Resize(769546, 494770, 48448661, 1); }},
       {"2^31 - 1 columns", [](TMat4D& a) { a.Resize(kMaxInt, 1, 1, 1); }},
       {"slot writer", [](TMat4D& a) { a.SetNTSlots(kMaxInt); }},
       {"column writer", [](TMat4D& a) { a.SetNCols(kMaxInt); }},
       {"cleared", [](TMat4D& a) { a.ResizeAndClear(1, kMaxInt, 1, 1); }}},
      [](const TMat4D& a) {
        EXPECT_EQ(a.NrOfColumns(), 2);
        EXPECT_EQ(a.NrOfRows(), 3);
        EXPECT_EQ(a.NrOfLayers(), 4);
        EXPECT_EQ(a.NrOfTimeSlots(), 5);
        EXPECT_EQ(a.GetVal(2, 3, 4, 5), -1.25);
      });
}

TEST(SizeLimits, MatrixAndIntMatrixRefuseExtentsTheirLoopsCannotCount) {
  ExpectRefused<TMatrix>(
      [](TMatrix& m) {
        m.Resize(3, 2);
        m.SetVal(3, 2, 4.0);
      },
      {{"2^31 - 1 columns, cleared", [](TMatrix& m) { m.ResizeAndClear(kMaxInt, 1); }},
       {"2^31 - 1 columns, no rows", [](TMatrix& m) { m.Resize(kMaxInt, 0); }},
       {"row writer", [](TMatrix& m) { m.SetNRows(kMaxInt); }},
       {"2^62 cells", [](TMatrix& m) { m.Resize(kMaxInt - 1, kMaxInt - 1); }}},
      [](const TMatrix& m) {
        EXPECT_EQ(m.NrOfColumns(), 3);
        EXPECT_EQ(m.NrOfRows(), 2);
        EXPECT_EQ(m.GetVal(3, 2), 4.0);
      });
  auto same = [](const TIntMatrix& m) {
    EXPECT_EQ(m.NrOfColumns(), 3);
    EXPECT_EQ(m.NrOfRows(), 2);
    EXPECT_EQ(m.GetVal(3, 2), 9);
  };
  ExpectRefused<TIntMatrix>(
      [](TIntMatrix& m) {
        m.Resize(3, 2);
        m.SetVal(3, 2, 9);
      },
      {{"dense 1 x 2^31 - 1", [](TIntMatrix& m) { m.Resize(1, kMaxInt); }},
       {"dense column writer", [](TIntMatrix& m) { m.SetNCols(kMaxInt); }}},
      same);
  ExpectRefused<TIntMatrix>(
      [](TIntMatrix& m) {
        m.ArrayToSparse(4);
        m.SetVal(3, 2, 9);
      },
      {{"sparse 2^31 - 1 x 1", [](TIntMatrix& m) { m.Resize(kMaxInt, 1); }}}, same);
}

TEST(SizeLimits, SparseEntriesBeyondTheLargestExtentAreIgnored) {
  std::unique_ptr<TIntMatrix> m(TIntMatrix::CreateSparse(nullptr, 4));
  int changes = 0;
  m->SetOnChange([&changes](TObject*) { ++changes; });
  m->SetVal(kMaxInt, 1, 5);
  m->SetVal(1, kMaxInt, 5);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(m->NrOfColumns(), 0);
  EXPECT_EQ(m->GetVal(kMaxInt, 1), 0);
  m->SetVal(kMaxInt - 1, 2, 5);  // the largest extent itself is stored
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(m->NrOfColumns(), kMaxInt - 1);
  EXPECT_EQ(m->GetVal(kMaxInt - 1, 2), 5);
}

TEST(SizeLimits, DataTableRefusesWhatItsMatrixCannotHold) {
  TDataTable t(nullptr);
  t.SetName("m");
  t.Resize(2, 3);
  t.NumericData()->SetVal(2, 3, 1.5);
  for (const auto& [cols, rows] :
       {std::pair{kMaxInt, 1}, std::pair{1, kMaxInt}, std::pair{kMaxInt - 1, kMaxInt - 1}}) {
    SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows));
    NUV_EXPECT_THROW_MSG(t.Resize(cols, rows), ENUVDataTableError, kHeapMsg);
    EXPECT_EQ(t.NrOfColumns(), 2);
    EXPECT_EQ(t.NrOfRows(), 3);
    EXPECT_EQ(t.NumericData()->GetVal(2, 3), 1.5);
  }
}

}  // namespace
}  // namespace nuv::test
