/*
 * Tests TIntVector, a vector of 32-bit integers with 1-based indices: its checksum, copying,
 * wrapping integer arithmetic, statistics computed in double, searching, sorting and copying,
 * histograms, the binary stream layout and the text file format. Make and Values are the only way
 * the tests build and read vectors, so every expected list is in index order 1..n. Each test
 * builds its own vectors and attaches an EventRecorder where it checks how many change events an
 * operation fires.
 */
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "nuv/scalar/NUV_vector.hpp"
#include "tests/support/support.hpp"

namespace nuv {
namespace {

using test::DataPath;
using test::EventRecorder;
using test::HookGuard;
using test::TempPath;

// The size is set before any SetVal, so every index 1..n is in range. The name shows up in error
// messages as Component "name".
std::unique_ptr<TIntVector> Make(const std::vector<Integer>& values, const char* name = "IV") {
  auto v = std::make_unique<TIntVector>(nullptr);
  v->SetName(name);
  v->SetIntVecSize(static_cast<Integer>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) v->SetVal(static_cast<Integer>(i + 1), values[i]);
  return v;
}

std::vector<Integer> Values(const TIntVector& v) {
  std::vector<Integer> out;
  for (Integer i = 1; i <= v.NrOfElem(); ++i) out.push_back(v.GetVal(i));
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A new vector holds one zero element yet counts as empty, and SetIntVecSize(0) still leaves one
// element.
TEST(TIntVectorCore, NewVectorAndChecksum) {
  TIntVector v(nullptr);
  EXPECT_EQ(v.NrOfElem(), 1);
  EXPECT_EQ(v.GetVal(1), 0);
  EXPECT_TRUE(v.IsEmpty());
  // CRC-32 of the single byte 0x00 is D202EF8D; each of the four lanes sees one zero byte.
  EXPECT_EQ(v.CRCofData(), "D202EF8DD202EF8DD202EF8DD202EF8D");
  // Setting element 1 changes only the first lane's eight hex digits; the other three lanes still
  // hash a zero byte.
  v.SetVal(1, 1);
  EXPECT_NE(v.CRCofData().substr(0, 8), "D202EF8D");
  EXPECT_EQ(v.CRCofData().substr(8), "D202EF8DD202EF8DD202EF8D");
  v.SetIntVecSize(0);
  EXPECT_EQ(v.NrOfElem(), 1);
}

// Assign itself fires no change event, but the recorder's handler travels to b, so b's own change
// is counted. A TVector refuses a TIntVector source with EConvertError.
TEST(TIntVectorCore, AssignCopiesHandlersAndRejectsOtherClasses) {
  auto a = Make({1, 2, 3});
  EventRecorder rec;
  rec.Attach(*a);
  TIntVector b(nullptr);
  b.Assign(a.get());
  EXPECT_EQ(Values(b), (std::vector<Integer>{1, 2, 3}));
  EXPECT_EQ(rec.Changes, 0);
  b.SetVal(1, 5);
  EXPECT_EQ(rec.Changes, 1);  // b's copied handler
  TVector dv(nullptr);
  NUV_EXPECT_THROW_MSG(dv.Assign(a.get()), EConvertError,
                       "Cannot assign a TIntVector to a TVector");
}

// Results wrap modulo 2^32: INT_MAX + 1 gives INT_MIN, INT_MIN + (-1) gives INT_MAX, and Subtract
// restores the originals.
TEST(TIntVectorArithmetic, IntegerResultsWrapAround) {
  auto a = Make({INT_MAX, INT_MIN, 5});
  auto b = Make({1, -1, 7});
  a->Add(b.get());
  EXPECT_EQ(Values(*a), (std::vector<Integer>{INT_MIN, INT_MAX, 12}));
  a->Subtract(b.get());
  EXPECT_EQ(Values(*a), (std::vector<Integer>{INT_MAX, INT_MIN, 5}));
  auto c = Make({65536, -3, INT_MIN});
  // 65536 * 65536 is 2^32 and wraps to 0; INT_MIN * 65536 wraps to 0 too; -3 * 65536 = -196608
  // fits.
  c->SMult(65536);
  EXPECT_EQ(Values(*c), (std::vector<Integer>{0, -196608, 0}));
  auto d = Make({INT_MIN, -4, 4});
  // |INT_MIN| does not fit in 32 bits, so it stays INT_MIN.
  d->AbsVal();
  EXPECT_EQ(Values(*d), (std::vector<Integer>{INT_MIN, 4, 4}));
  auto e = Make({INT_MAX, 1});
  EXPECT_EQ(e->Sum(0, 0), INT_MIN);
  auto f = Make({65536, 65536});
  EXPECT_EQ(f->DotProduct(f.get()), 0);
  EXPECT_EQ(f->Correlate(f.get(), 1), 0);  // 65536*65536 wraps to 0, then + 65536*0
  auto g = Make({1, 2, 3});
  auto h = Make({4, 5, 6});
  EXPECT_EQ(g->DotProduct(h.get()), 32);
  // 23 = 2*4 + 3*5: with lag -1, element i+1 of g is paired with element i of h.
  EXPECT_EQ(g->Correlate(h.get(), -1), 23);
  NUV_EXPECT_THROW_MSG(g->Add(f.get()), ENUVVectorError,
                       "Component \"IV\": vectors have different dimensions");
}

// Accumulating in double gives exact answers where integers would wrap: INT_MAX - INT_MIN = 2^32 -
// 1, and the midpoint of INT_MIN and INT_MAX is -0.5.
TEST(TIntVectorStats, DoubleResultsDoNotWrap) {
  auto v = Make({INT_MIN, INT_MAX});
  EXPECT_EQ(v->Leng(), std::sqrt(2.0 * 2147483648.0 * 2147483648.0 - 2 * 2147483648.0 + 1));
  auto w = Make({INT_MAX, INT_MIN});
  EXPECT_EQ(Make({INT_MIN})->EuclideanDistance(Make({INT_MAX}).get()), 4294967295.0);
  EXPECT_EQ(v->Percentile(50, 0, 0), -0.5);
  double q1 = 0, q2 = 0, q3 = 0;
  w->Quartiles(0, 0, q1, q2, q3);
  EXPECT_EQ(q2, -0.5);
  EXPECT_EQ(v->FindInSortedVector(true, 0), 2);
  EXPECT_EQ(Make({3, 4})->Leng(), 5.0);

  // Mean and variance against a two-pass reference on values whose squares exceed 32 bits.
  const std::vector<Integer> data{2000000000, -1999999999, 1500000000, 123456789, -7, 99};
  auto big = Make(data);
  double mean = 0, var = 0;
  // MeanVar returns the sample variance, divided by n - 1, as the reference shows; the correlation
  // of a vector with itself must be 1.
  big->MeanVar(0, 0, mean, var);
  double m = 0;
  for (Integer x : data) m += x;
  m /= data.size();
  double ss = 0;
  for (Integer x : data) ss += (x - m) * (x - m);
  EXPECT_TRUE(test::RelNear(mean, m, 1e-15));
  EXPECT_TRUE(test::RelNear(var, ss / (data.size() - 1), 1e-14));
  double r = big->PearsonCorrCoeff(big.get());
  EXPECT_TRUE(test::RelNear(r, 1.0, 1e-14));
}

TEST(TIntVectorStats, ModeMeansAndMessages) {
  HookGuard guard;
  // 3 and 2 occur twice each and the result is 2. The harmonic mean of 1, 4 and 4 is 3 / (1 + 0.25
  // + 0.25) = 2.
  EXPECT_EQ(Make({3, 1, 3, 2, 2})->Mode(0, 0), 2);
  EXPECT_EQ(Make({1, 4, 4})->HarmonicMean(0, 0), 2.0);
  EXPECT_TRUE(test::RelNear(Make({2, 8})->GeometricMean(0, 0), 4.0, 1e-15));
  // A zero makes the geometric mean 0 rather than an error, whereas a negative element throws; for
  // the harmonic mean a zero throws.
  EXPECT_EQ(Make({0, 8})->GeometricMean(0, 0), 0.0);
  NUV_EXPECT_THROW_MSG(Make({2, -8}, "N")->GeometricMean(0, 0), ENUVVectorError,
                       "Component \"N\": negative argument passed to GeometricMean");
  NUV_EXPECT_THROW_MSG(Make({2, 0}, "N")->HarmonicMean(0, 0), ENUVVectorError,
                       "Component \"N\": negative or zero argument passed to HarmonicMean");
  double s = 0, k = 0;
  Make({1, 2, 3, 10})->SkewKurtSample(0, 0, s, k);
  // Reference: G1 and G2 of (1, 2, 3, 10) from the usual sample formulas.
  const double n = 4, mean = 4;
  double m2 = 0, m3 = 0, m4 = 0;
  for (double x : {1.0, 2.0, 3.0, 10.0}) {
    m2 += (x - mean) * (x - mean) / n;
    m3 += std::pow(x - mean, 3) / n;
    m4 += std::pow(x - mean, 4) / n;
  }
  const double g1 = m3 / std::pow(m2, 1.5);
  const double g2 = m4 / (m2 * m2) - 3;
  EXPECT_TRUE(test::RelNear(s, g1 * std::sqrt(n * (n - 1)) / (n - 2), 1e-13));
  EXPECT_TRUE(test::RelNear(k, (n - 1) / ((n - 2) * (n - 3)) * ((n + 1) * g2 + 6), 1e-13));
}

TEST(TIntVectorSearch, MinMaxFindAndFindExact) {
  auto v = Make({4, 7, 7});
  // Ties give the first index (7 at 2, not 3), and 0 means not found.
  EXPECT_EQ(v->FindExact(0, 0, 7), 2);
  EXPECT_EQ(v->FindExact(0, 0, 5), 0);
  // The range end 9 lies past the three elements, yet the search still finds index 3.
  EXPECT_EQ(v->FindExact(3, 9, 7), 3);
  EXPECT_EQ(v->Find(0, 0, 6), 2);
  EXPECT_EQ(v->Find(0, 0, INT_MIN), 1);
  Integer mn = 0, mx = 0, imn = 0, imx = 0;
  // For the two equal 7s the maximum's index is the first one, 2.
  v->MinMax(0, 0, mn, mx, imn, imx);
  EXPECT_EQ(mn, 4);
  EXPECT_EQ(mx, 7);
  EXPECT_EQ(imn, 1);
  EXPECT_EQ(imx, 2);
  // Vectors made only of INT_MIN or only of INT_MAX show that both extremes are reported as they
  // are.
  auto low = Make({INT_MIN, INT_MIN});
  low->MinMax(0, 0, mn, mx, imn, imx);
  EXPECT_EQ(mn, INT_MIN);
  EXPECT_EQ(mx, INT_MIN);
  EXPECT_EQ(imx, 1);
  auto high = Make({INT_MAX});
  high->MinMax(0, 0, mn, mx);
  EXPECT_EQ(mn, INT_MAX);
  EXPECT_EQ(mx, INT_MAX);
}

TEST(TIntVectorSort, SortMirrorCopiesWithEvents) {
  auto v = Make({3, 1, 2});
  EventRecorder rec;
  rec.Attach(*v);
  // A descending sort fires exactly one change event for the whole sort, and exchange events
  // besides.
  v->SortElems(false, 0, 0);
  EXPECT_EQ(Values(*v), (std::vector<Integer>{3, 2, 1}));
  EXPECT_EQ(rec.Changes, 1);
  EXPECT_FALSE(rec.Exchanges.empty());
  v->Mirror();
  EXPECT_EQ(Values(*v), (std::vector<Integer>{1, 2, 3}));
  TIntArray a;
  // Copies elements 2..3 into a, whose size becomes 2.
  v->CopyToArray(a, 2, 3);
  EXPECT_EQ(a, (TIntArray{2, 3}));
  const TIntArray src{8, 9};
  // Writes src over elements 2 and 3, starting at index 2.
  v->CopyFromArray(src, 2);
  EXPECT_EQ(Values(*v), (std::vector<Integer>{1, 8, 9}));
  auto w = Make({0});
  w->Clone(v.get());
  EXPECT_EQ(Values(*w), Values(*v));
  // Copies v's elements 2..3 into w from index 1, so {1, 8, 9} becomes {8, 9, 9}.
  w->CopyFrom(v.get(), 2, 3, 1);
  EXPECT_EQ(Values(*w), (std::vector<Integer>{8, 9, 9}));
  w->Fill(-4);
  EXPECT_EQ(w->Sum(0, 0), -12);
  w->Clear();
  EXPECT_TRUE(w->IsEmpty());
}

struct HistResult {
  bool Ok;
  Integer Under, Over, MaxCnt;
  std::vector<Integer> Bins;
};

// The same h is reused across calls, and Histogram sets its size each time (10, 4, then 3 bins
// below).
HistResult Hist(const std::vector<Integer>& data, Integer first, Integer last, Integer fb,
                Integer lb, Integer w, TIntVector& h) {
  auto v = Make(data, "Src");
  HistResult r{};
  r.Ok = v->Histogram(first, last, fb, lb, w, &h, r.Under, r.Over, r.MaxCnt);
  r.Bins = Values(h);
  return r;
}

TEST(TIntVectorHistogram, BinsUnderflowOverflow) {
  TIntVector h(nullptr);
  // Bins are 0..9: -1 is underflow, 10 is overflow, and the two 5s make bin 5 the fullest, so
  // MaxCnt is 2.
  auto r = Hist({0, 9, 10, -1, 5, 5}, 1, 6, 0, 9, 0, h);  // width 0 is taken as 1
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Bins.size(), 10u);
  EXPECT_EQ(r.Bins[0], 1);
  EXPECT_EQ(r.Bins[5], 2);
  EXPECT_EQ(r.Bins[9], 1);
  EXPECT_EQ(r.Under, 1);
  EXPECT_EQ(r.Over, 1);
  EXPECT_EQ(r.MaxCnt, 2);
  // Width 3 over 0..10: 4 bins cover 0..11, the top edge is 13; 12 is overflow.
  r = Hist({12, 11, 0}, 1, 3, 0, 10, 3, h);
  EXPECT_EQ(r.Bins, (std::vector<Integer>{1, 0, 0, 1}));
  EXPECT_EQ(r.Over, 1);
  // Bounds at the ends of the 32-bit range do not wrap.
  r = Hist({INT_MAX, INT_MAX - 5, INT_MIN}, 1, 3, INT_MAX - 5, INT_MAX, 2, h);
  // Six values of width 2 make 3 bins; INT_MAX is 5 above the first edge, so it lands in bin 5 / 2
  // = 2.
  EXPECT_EQ(r.Bins, (std::vector<Integer>{1, 0, 1}));
  EXPECT_EQ(r.Under, 1);
  // INT_MIN..INT_MIN+100 holds 101 values, so width 50 needs 3 bins; 0 lies far above them and
  // counts as overflow.
  r = Hist({INT_MIN, 0}, 1, 2, INT_MIN, INT_MIN + 100, 50, h);
  EXPECT_EQ(r.Bins, (std::vector<Integer>{1, 0, 0}));
  EXPECT_EQ(r.Over, 1);
}

TEST(TIntVectorHistogram, TooManyBinsRaise) {
  TIntVector h(nullptr);
  h.SetIntVecSize(2);
  auto v = Make({1}, "Hv");
  Integer u = -7, o = -7, m = -7;
  // 1001 bins are refused while 500 are accepted; a refusal leaves h at 2 elements and the out
  // values untouched.
  NUV_EXPECT_THROW_MSG(v->Histogram(1, 1, 0, 1000, 1, &h, u, o, m), ENUVVectorError,
                       "Component \"Hv.Histogram\": invalid number of bins");
  NUV_EXPECT_THROW_MSG(v->Histogram(1, 1, INT_MIN, INT_MAX, 1, &h, u, o, m), ENUVVectorError,
                       "Component \"Hv.Histogram\": invalid number of bins");
  EXPECT_EQ(h.NrOfElem(), 2);
  EXPECT_EQ(u, -7);
  EXPECT_TRUE(v->Histogram(1, 1, 0, 499, 1, &h, u, o, m));
  // A null target histogram gives false rather than an exception.
  EXPECT_FALSE(v->Histogram(1, 1, 0, 10, 1, nullptr, u, o, m));
}

TEST(TIntVectorStream, FourByteItemsRoundTrip) {
  auto v = Make({-1, 0x01020304, INT_MIN});
  TMemoryStream* s = nullptr;
  // Given a null pointer, SaveToStream creates the stream, and the caller owns it from then on.
  v->SaveToStream(s, 0, 0);
  std::unique_ptr<TMemoryStream> owned(s);
  // The layout is two 4-byte little-endian header values, 1 and 3, then each item as 4
  // little-endian bytes: -1 as FF FF FF FF, 0x01020304 as 04 03 02 01, INT_MIN as 00 00 00 80.
  const std::vector<Byte> expected{1,    0,    0, 0, 3, 0, 0, 0, 0xFF, 0xFF,
                                   0xFF, 0xFF, 4, 3, 2, 1, 0, 0, 0,    0x80};
  EXPECT_EQ(std::vector<Byte>(s->Memory(), s->Memory() + s->Size()), expected);
  s->SetPosition(0);
  TIntVector w(nullptr);
  EXPECT_TRUE(w.LoadFromStream(s, true));
  EXPECT_EQ(w.CRCofData(), v->CRCofData());

  TMemoryStream t;
  t.LoadFromFile(DataPath("vector_int_stream_truncated.bin"));
  t.SetPosition(0);
  auto x = Make({0, 0, 0, 0});
  // A short stream makes the load fail, yet the items read so far (7, 8) are kept.
  EXPECT_FALSE(x->LoadFromStream(&t, false));
  EXPECT_EQ(Values(*x), (std::vector<Integer>{7, 8, 0, 0}));
  // With growth the vector takes the high index and keeps what could be read.
  t.SetPosition(0);
  auto y = Make({0});
  EXPECT_FALSE(y->LoadFromStream(&t, true));
  EXPECT_EQ(Values(*y), (std::vector<Integer>{7, 8, 0, 0}));
}

TEST(TIntVectorTextFile, PlainDecimalsAndRoundedValues) {
  const std::string path = TempPath("iv.txt");
  auto v = Make({-12, 0, INT_MAX, INT_MIN});
  EXPECT_TRUE(v->StoreOnFile(4, 1, path));
  // The file starts with the header line "1 4", and every line ends in CRLF.
  EXPECT_EQ(ReadFile(path), "1 4\r\n-12\r\n0\r\n2147483647\r\n-2147483648\r\n");
  TIntVector w(nullptr);
  EXPECT_TRUE(w.LoadFromFile(path, true));
  EXPECT_EQ(Values(w), Values(*v));
  std::remove(path.c_str());
  // An unwritable path gives false, not an exception.
  EXPECT_FALSE(v->StoreOnFile(1, 2, "/nonexistent-dir/iv.txt"));

  // 1e20 and NaN are no 32-bit integers: the load fails and changes nothing.
  auto z = Make({9, 9, 9, 9, 9});
  EventRecorder rec;
  rec.Attach(*z);
  EXPECT_FALSE(z->LoadFromFile(DataPath("vector_int_values.txt"), false));
  EXPECT_EQ(Values(*z), (std::vector<Integer>{9, 9, 9, 9, 9}));
  EXPECT_EQ(rec.Changes, 0);
  // 2.5 -> 2 and 3.5 -> 4 (halves to even).
  const std::string halves = TempPath("iv_halves.txt");
  {
    std::ofstream out(halves, std::ios::binary);
    out << "1 3\n2.5\n3.5\n-7.0\n";
  }
  EXPECT_TRUE(z->LoadFromFile(halves, false));
  // Only the three listed elements are replaced; without growth the vector keeps its size and its
  // other values.
  EXPECT_EQ(Values(*z), (std::vector<Integer>{2, 4, -7, 9, 9}));
  EXPECT_EQ(rec.Changes, 4);
  std::remove(halves.c_str());
}

}  // namespace
}  // namespace nuv
