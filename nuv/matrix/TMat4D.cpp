/*
 * Implements TMat4D over one contiguous vector whose cell order, fixed by Index, runs column
 * fastest, then row, layer and time slot. Resize rebuilds that vector so the box shared by the old
 * and new sizes keeps its values, and the fills, Clone and Assign write the same store. Resize,
 * Assign and Clone consult MayResize or a use guard so that code run by a call cannot change the
 * sizes of the arrays that call uses. Changed, PercDone and ReadElement pass this array as sender
 * to the handlers.
 */
#include "nuv/matrix/TMat4D.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "nuv/base/crc.hpp"
#include "nuv/base/hooks.hpp"
#include "nuv/platform/random.hpp"
#include "nuv/platform/rounding.hpp"
#include "nuv/scalar/detail/vector_core.hpp"
#include "nuv/scalar/math1_random.hpp"

namespace nuv {
TMat4D::TMat4D(TComponent* AOwner) : TMatrixContainer(AOwner) {
  // FData must always hold FNumX·FNumY·FNumZ·FNumT cells; the four sizes start at 1, so the store
  // starts with one cell.
  FData = ZeroStore<double>({1});
}

std::size_t TMat4D::VolumeCells() const noexcept {
  return static_cast<std::size_t>(FNumX) * static_cast<std::size_t>(FNumY) *
         static_cast<std::size_t>(FNumZ);
}

std::size_t TMat4D::TotalCells() const noexcept {
  return VolumeCells() * static_cast<std::size_t>(FNumT);
}

// The checks run in a fixed order: any size below 1 returns true, then the current sizes return
// true, and only then can a refusal return false. For example, going from 3×2×1×1 to 2×4×1×1 gives
// keepX = 2 and keepY = 2, so two cells of each old row are copied, and rows 3 and 4 stay 0.
bool TMat4D::Resize(Integer Nc, Integer Nr, Integer Nl, Integer Nt) {
  const bool may = MayResize();  // spent even by a resize that changes nothing
  if (Nc < 1 || Nr < 1 || Nl < 1 || Nt < 1) return true;
  if (Nc == FNumX && Nr == FNumY && Nl == FNumZ && Nt == FNumT) return true;
  if (!may) return false;
  std::vector<double> store = ZeroStore<double>({Nc, Nr, Nl, Nt});
  // Rows are contiguous in both stores: copy the overlapping part of each row at once.
  const auto keepX = static_cast<std::size_t>(std::min(Nc, FNumX));
  const Integer keepY = std::min(Nr, FNumY);
  const Integer keepZ = std::min(Nl, FNumZ);
  const Integer keepT = std::min(Nt, FNumT);
  for (Integer t = 0; t < keepT; ++t) {
    for (Integer z = 0; z < keepZ; ++z) {
      for (Integer y = 0; y < keepY; ++y) {
        // This is the start of row y, layer z, slot t under the new sizes. The source offset uses
        // Index, which still reads the old sizes, so FNumX..FNumT may only change after this loop.
        const std::size_t to = ((static_cast<std::size_t>(t) * static_cast<std::size_t>(Nl) +
                                 static_cast<std::size_t>(z)) *
                                    static_cast<std::size_t>(Nr) +
                                static_cast<std::size_t>(y)) *
                               static_cast<std::size_t>(Nc);
        std::memcpy(store.data() + to, FData.data() + Index(1, y + 1, z + 1, t + 1),
                    keepX * sizeof(double));
      }
    }
  }
  // The sizes change only after the swap, so OnChange sees a store and sizes that agree. The old
  // cells are freed when store leaves scope.
  FData.swap(store);
  FNumX = Nc;
  FNumY = Nr;
  FNumZ = Nl;
  FNumT = Nt;
  Changed();
  return true;
}

bool TMat4D::ResizeAndClear(Integer Nc, Integer Nr, Integer Nl, Integer Nt) {
  if (!Resize(Nc, Nr, Nl, Nt)) return false;
  // Fill fires OnChange even when Resize changed nothing, so a real resize fires it twice.
  Fill(0.0);
  return true;
}

void TMat4D::SetNCols(Integer Nc) {
  // Clamping to 1 keeps the writers away from Resize's early return for sizes below 1.
  Resize(std::max<Integer>(1, Nc), FNumY, FNumZ, FNumT);
}

void TMat4D::SetNRows(Integer Nr) {
  Resize(FNumX, std::max<Integer>(1, Nr), FNumZ, FNumT);
}

void TMat4D::SetNLayers(Integer Nl) {
  Resize(FNumX, FNumY, std::max<Integer>(1, Nl), FNumT);
}

void TMat4D::SetNTSlots(Integer Nt) {
  Resize(FNumX, FNumY, FNumZ, std::max<Integer>(1, Nt));
}

void TMat4D::MakeValidColRange(Integer& LowCol, Integer& HighCol) const noexcept {
  detail::MakeValidRange(LowCol, HighCol, FNumX);
}

void TMat4D::MakeValidRowRange(Integer& LowRow, Integer& HighRow) const noexcept {
  detail::MakeValidRange(LowRow, HighRow, FNumY);
}

void TMat4D::MakeValidLayerRange(Integer& LowLayer, Integer& HighLayer) const noexcept {
  detail::MakeValidRange(LowLayer, HighLayer, FNumZ);
}

void TMat4D::MakeValidTSlotRange(Integer& LowTSlot, Integer& HighTSlot) const noexcept {
  detail::MakeValidRange(LowTSlot, HighTSlot, FNumT);
}

void TMat4D::Changed() {
  if (FOnChange) FOnChange(this);
}

void TMat4D::PercDone(TObject* /*Sender*/, Integer Percent) {
  if (FOnPercentDone) FOnPercentDone(this, Percent);
}

void TMat4D::ReadElement(TObject* /*Sender*/, Integer ix, Integer iy, Integer il, Integer it,
                         double Value) {
  if (FOnReadElement) FOnReadElement(this, ix, iy, il, it, Value);
}

Integer TMat4D::Lin3DAddr(Integer ix, Integer iy, Integer il) const noexcept {
  // The volume is formed in double, so the size check itself cannot overflow. It comes before the
  // index check, so an oversized volume gives -2 even for bad indices.
  if (static_cast<double>(FNumX) * FNumY * FNumZ > 2147483647.0) return -2;
  if (ix < 1 || ix > FNumX || iy < 1 || iy > FNumY || il < 1 || il > FNumZ) return -1;
  // Unlike Index, this order puts the layer fastest. With FNumX = 3 and FNumZ = 2, the cell (2, 1,
  // 2) gives ((0·3 + 1)·2 + 1) = 3.
  return ((iy - 1) * FNumX + (ix - 1)) * FNumZ + (il - 1);
}

bool TMat4D::ConvertLinTo3DAddr(Integer LinAddr, Integer& ix, Integer& iy,
                                Integer& il) const noexcept {
  // The volume in 64 bits: a 32-bit product of large sizes would overflow.
  if (LinAddr < 0 || static_cast<std::uint64_t>(LinAddr) >= VolumeCells()) return false;
  // This reverses Lin3DAddr's order. For LinAddr 3 with FNumZ = 2 and FNumX = 3, il = 3 % 2 + 1 =
  // 2, ix = (3 / 2) % 3 + 1 = 2, and iy = 3 / 2 / 3 + 1 = 1.
  il = LinAddr % FNumZ + 1;
  ix = (LinAddr / FNumZ) % FNumX + 1;
  iy = LinAddr / FNumZ / FNumX + 1;
  return true;
}

double TMat4D::MemoryConsumed() const noexcept {
  // Dividing first, in double, keeps the integer sizes from overflowing. A 1024×1024×1×1 array
  // gives 1·8 = 8 MB.
  return static_cast<double>(FNumX) / 1048576.0 * FNumY * FNumZ * FNumT * 8.0;
}

void TMat4D::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TMat4D*>(Source);
  if (src == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  // Self-assignment returns before MayResize, so it is never refused.
  if (src == this) return;
  // Replacing the store is a resize: refused while a call uses this array.
  if (!MayResize()) return;
  std::vector<double> store(src->FData);  // std::bad_alloc propagates, nothing changed
  std::string id = src->FDataID;
  TNotifyEvent onChange = src->FOnChange;
  TOnPercentDoneEvent onPercent = src->FOnPercentDone;
  TOnReadMat4DElementEvent onRead = src->FOnReadElement;
  // Every copy that can throw is made before the first member of this array changes, so a failure
  // leaves it whole. No OnChange follows.
  FData.swap(store);
  FNumX = src->FNumX;
  FNumY = src->FNumY;
  FNumZ = src->FNumZ;
  FNumT = src->FNumT;
  FDataID.swap(id);
  FOnChange = std::move(onChange);
  FOnPercentDone = std::move(onPercent);
  FOnReadElement = std::move(onRead);
}

void TMat4D::AssignTo(TPersistent* Dest) {
  if (auto* dst = dynamic_cast<TMat4D*>(Dest)) {
    // The copy runs through Assign, with the same refusal and handler copying.
    dst->Assign(this);
    return;
  }
  TPersistent::AssignTo(Dest);
}

void TMat4D::Clone(TMat4D* MatSource) {
  if (MatSource == nullptr) return;
  // Held before the resize, whose OnChange could otherwise shrink the source.
  const detail::TUseGuard use(this, MatSource);
  if (FNumX != MatSource->FNumX || FNumY != MatSource->FNumY || FNumZ != MatSource->FNumZ ||
      FNumT != MatSource->FNumT) {
    use.AllowResize(this);
    // Refused when a running call uses this array: then nothing is copied.
    if (!Resize(MatSource->FNumX, MatSource->FNumY, MatSource->FNumZ, MatSource->FNumT)) return;
  }
  // ProcStat steps once per hundredth of the column-row pairs, counted before each pair.
  const std::int64_t step =
      static_cast<std::int64_t>(FNumX) * static_cast<std::int64_t>(FNumY) / 100;
  std::int64_t pairs = 0;
  for (Integer x = 1; x <= FNumX; ++x) {
    for (Integer y = 1; y <= FNumY; ++y) {
      ++pairs;
      if (pairs % (step + 1) == 0) StepProcStat();
      for (Integer z = 1; z <= FNumZ; ++z) {
        for (Integer t = 1; t <= FNumT; ++t) {
          FData[Index(x, y, z, t)] = MatSource->FData[Index(x, y, z, t)];
        }
      }
    }
  }
  Changed();
}

void TMat4D::Fill(double value) {
  // A value equal to 0 (either sign) clears the store, which leaves +0 in every cell.
  std::fill(FData.begin(), FData.end(), value == 0.0 ? 0.0 : value);
  Changed();
}

void TMat4D::FillDiag(double value) {
  // With sizes 3, 5, 2, 4, n = 2, so only (1,1,1,1) and (2,2,2,2) are written.
  const Integer n = std::min({FNumX, FNumY, FNumZ, FNumT});
  for (Integer i = 1; i <= n; ++i) FData[Index(i, i, i, i)] = value;
  Changed();
}

void TMat4D::FillLayer(Integer Layer, double value) {
  if (Layer < 1 || Layer > FNumZ) return;
  // In Index order, one layer of one slot is X·Y adjacent cells, so one fill_n per slot covers it.
  // No OnChange fires here.
  const auto plane = static_cast<std::size_t>(FNumX) * static_cast<std::size_t>(FNumY);
  for (Integer t = 1; t <= FNumT; ++t) {
    std::fill_n(FData.begin() + static_cast<std::ptrdiff_t>(Index(1, 1, Layer, t)), plane, value);
  }
}

void TMat4D::FillRandomUniform(double RangeLow, double RangeHigh) {
  // The loop order fixes which random draw lands in which cell. Reordering it changes the contents
  // for the same generator state.
  for (Integer x = 1; x <= FNumX; ++x) {
    for (Integer y = 1; y <= FNumY; ++y) {
      for (Integer z = 1; z <= FNumZ; ++z) {
        for (Integer t = 1; t <= FNumT; ++t) {
          FData[Index(x, y, z, t)] = RangeLow + (RangeHigh - RangeLow) * Random();
        }
      }
    }
  }
  Changed();
}

void TMat4D::FillRandomGauss(double Mean, double StdDev) {
  for (Integer x = 1; x <= FNumX; ++x) {
    for (Integer y = 1; y <= FNumY; ++y) {
      for (Integer z = 1; z <= FNumZ; ++z) {
        for (Integer t = 1; t <= FNumT; ++t) FData[Index(x, y, z, t)] = Mean + StdDev * GRandom();
      }
    }
  }
  Changed();
}

std::string TMat4D::CRCofData() {
  return CRCofData(1);
}

std::string TMat4D::CRCofData(Integer Sample) {
  const detail::TUseGuard use(this);
  // The stride is clamped to NrOfLayers div 2, and at least 1. With 5 layers and Sample 3, the
  // stride is 2, so layers 2 and 4 are read. With one layer, 1 / 2 = 0 becomes stride 1.
  Integer stride = Sample;
  if (FNumZ / 2 < stride) stride = FNumZ / 2;
  if (stride < 1) stride = 1;
  std::array<Cardinal, 8> lanes;
  lanes.fill(0xFFFFFFFFu);
  const std::int64_t pairsTotal = static_cast<std::int64_t>(FNumX) * FNumY;
  // With 250 pairs, step = 2, so PercDone fires at every second pair with Round(pairs·100/250),
  // ending at 100. The max keeps step from being 0 below 100 pairs.
  const std::int64_t step = std::max<std::int64_t>(1, pairsTotal / 100);
  std::int64_t pairs = 0;
  for (Integer x = 1; x <= FNumX; ++x) {
    for (Integer y = 1; y <= FNumY; ++y) {
      ++pairs;
      if (pairs % step == 0) {
        PercDone(this, static_cast<Integer>(Round(static_cast<double>(pairs) * 100.0 /
                                                  static_cast<double>(pairsTotal))));
      }
      // The layer counts in 64 bits: a stride step past a layer count near 2^31 would overflow.
      for (Int64 z = stride; z <= FNumZ; z += stride) {
        for (Integer t = 1; t <= FNumT; ++t) {
          unsigned char bytes[8];
          std::memcpy(bytes, &FData[Index(x, y, static_cast<Integer>(z), t)],
                      8);  // little-endian memory order
          // Byte k of every value goes to lane k: eight running CRC-32 values, each started at all
          // ones.
          for (std::size_t k = 0; k < 8; ++k) lanes[k] = detail::Crc32Step(bytes[k], lanes[k]);
        }
      }
    }
  }
  std::string text;
  text.reserve(64);
  // Each lane is inverted as it finishes and gives 8 hex digits, so the eight lanes make 64.
  for (Cardinal lane : lanes) text += detail::Hex8(~lane);
  return text;
}

}  // namespace nuv
