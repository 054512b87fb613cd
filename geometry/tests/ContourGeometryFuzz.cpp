// Contours built from arbitrary bytes, malformed ones included, through every contour
// routine: nothing may crash or answer outside its range, a containment answer may not
// depend on the running direction, and the indexed intersection search must give the
// all-pairs table.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "ComError.h"
#include "ContourFixtures.h"
#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "PointIntoContour.h"

namespace {

using namespace geometry;

// Reads the input as an endless stream: past the end it starts again from the first byte, and
// empty input gives zeros. It keeps only the pointer, so the data must outlive it.
class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  uint8_t Next() { return n_ == 0 ? 0 : d_[i_++ % n_]; }
  // Runs from -32 to 31.75 in steps of 0.25.
  double Coord() { return static_cast<int8_t>(Next()) / 4.0; }  // a coarse grid: many touches

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "contour fuzz: %s\n", what);
  std::abort();
}

// Chains count segments, each starting where the one before was meant to end; a count of 0 gives
// an empty contour. The same bytes give the same contour, so changing the order or number of draws
// changes what a saved input means.
Contour Build(Bytes& b, int count) {
  Contour c;
  double x = b.Coord(), y = b.Coord();
  const double x0 = x, y0 = y;
  const bool close = b.Next() % 4 != 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t kind = b.Next() % 8;
    double x2 = b.Coord(), y2 = b.Coord();
    // The last end point is drawn and then replaced by the start, so closing does not shift the
    // bytes that follow.
    if (close && i == count - 1) {
      x2 = x0;
      y2 = y0;
    }
    Segment s;
    if (kind == 6 && count == 1) {  // a whole circle is a contour of its own
      s = testing::MakeCircle(x, y, 0.25 + b.Next() % 16);
    } else if ((kind == 4 || kind == 5) && (x2 != x || y2 != y)) {
      // Sweeps run from 0.1 to 6.0 radians, short of a full turn. The condition above keeps
      // coinciding ends out, because the chord is a divisor in MakeArcOnChord.
      s = testing::MakeArcOnChord(x, y, x2, y2, 0.1 * (1 + b.Next() % 60), kind == 4 ? 1 : -1);
    } else {
      s = testing::MakeLine(x, y, x2, y2);
      if (kind == 7) s.SegType = "Spline";
    }
    switch (b.Next() % 32) {  // now and then a malformed field
      case 0:
        s.R = 0;
        break;
      case 1:
        // Only this segment's end is spoiled: the next one starts from x2 and y2, which stay
        // finite.
        s.xyEnd[1] = std::numeric_limits<double>::quiet_NaN();
        break;
      case 2:
        s.R = -1;
        break;
      default:
        break;
    }
    c.AddSegment(s);
    x = x2;
    y = y2;
  }
  // Makes NumSegm disagree with the segments stored, one too many or negative.
  switch (b.Next() % 32) {
    case 0:
      c.NumSegm += 1;
      break;
    case 1:
      c.NumSegm = -1;
      break;
    default:
      break;
  }
  return c;
}

// The contours stay const; routines that change their argument get a copy. The first broken rule
// aborts through Fail.
void Check(const Contour& a, const Contour& b, Bytes& bytes) {
  const PointIntoContour pic;
  Contour reversed = a;
  ReverseContour(reversed);
  for (int k = 0; k < 8; ++k) {
    // The added part is below 0.25, so x mostly falls between grid steps while y stays on the
    // grid, level with many vertices.
    const double x = bytes.Coord() + bytes.Next() / 1024.0, y = bytes.Coord();
    const int16_t r = pic.PointInsideContour(a, x, y);
    if (r < -1 || r > 1) Fail("containment answer out of range");
    if (pic.PointInsideContour(reversed, x, y) != r) {
      std::fprintf(stderr, "point %.17g %.17g answers %d\n%s", x, y, r, testing::Dump(a).c_str());
      Fail("containment depends on direction");
    }
  }
  const int16_t o = ContourOrientation(a);
  if (o != 1 && o != -1) Fail("orientation out of range");
  for (IntersectMode mode : {IntersectMode::Crossings, IntersectMode::Contacts}) {
    IntersTwoCont indexed, reference;
    const bool r1 = DefineIntersections().RunIntersect(a, b, indexed, mode);
    const bool r2 = RunIntersectAllPairs(a, b, reference, mode);
    // Compares the return value as well as the whole table, in both modes.
    if (r1 != r2 || !(indexed == reference)) Fail("indexed search differs from all pairs");
    if (r1 != (indexed.NumInt > 0)) Fail("result does not match the table");
    for (int32_t k = 0; k < indexed.NumInt; ++k) {
      const size_t kk = static_cast<size_t>(k);
      if (!std::isfinite(indexed.xInt[kk]) || !std::isfinite(indexed.yInt[kk]))
        Fail("non-finite intersection");
      if (indexed.IndInt1[kk] < 0 || indexed.IndInt1[kk] >= a.NumSegm || indexed.IndInt2[kk] < 0 ||
          indexed.IndInt2[kk] >= b.NumSegm)
        Fail("intersection index out of range");
    }
  }
  // No result is checked here; these calls only have to finish.
  Contour work = a;
  RecalcSegmentGeometry(work);
  RotateContourToNearestVertex(work, 0, 0);
}

}  // namespace

int KcamFuzzOne(const uint8_t* data, size_t size) {
  Bytes bytes(data, size);
  const int n1 = bytes.Next() % 48;
  const int n2 = bytes.Next() % 48;
  // Separate statements fix the order of draws: both counts, then a, then b, and the probe points
  // from what follows.
  const Contour a = Build(bytes, n1);
  const Contour b = Build(bytes, n2);
  try {
    Check(a, b, bytes);
  } catch (const com::ComError& e) {
    // Refusing a malformed contour as an invalid argument is an accepted outcome and ends the
    // checks for this input; any other code is a failure.
    if (e.Hr() != com::E_INVALIDARG) Fail("unexpected error code");
  }
  return 0;
}
