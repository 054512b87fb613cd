// Contours built from arbitrary bytes, malformed and self-touching ones included, offset
// every way: nothing may crash, the source stays as it was, a False leaves no contour,
// and every result point keeps its distance from the source.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "ContourFixtures.h"
#include "CreateOffset.h"
#include "OffsetTestSupport.h"

namespace {

using namespace geometry;

// Reads the input as a stream of small numbers, wrapping around; an empty input reads 0.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  unsigned Take(unsigned range) { return size == 0 ? 0 : data[at++ % size] % range; }
  double OnGrid() { return (static_cast<double>(Take(256)) - 128) / 4; }  // many touches
};

[[noreturn]] void Fail(const char* what, const Contour& src) {
  std::fprintf(stderr, "offset fuzz: %s\n%s", what, testing::Dump(src).c_str());
  std::abort();
}

// Corner points on a coarse grid, closed back to the first now and then, joined by lines,
// arcs on their chords, or (as the only segment) a circle; a few fields spoilt.
Contour Build(Reader& in) {
  std::vector<std::pair<double, double>> pts(1 + in.Take(24));
  for (auto& p : pts) p = {in.OnGrid(), in.OnGrid()};
  if (in.Take(4) != 0) pts.push_back(pts.front());
  Contour c;
  if (pts.size() > 1 && in.Take(16) == 0) {
    c.AddSegment(testing::MakeCircle(pts[0].first, pts[0].second, 0.25 + in.Take(16)));
  }
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const auto [x1, y1] = pts[i];
    const auto [x2, y2] = pts[i + 1];
    const unsigned how = in.Take(4);
    Segment s =
        how >= 2 && (x1 != x2 || y1 != y2)
            ? testing::MakeArcOnChord(x1, y1, x2, y2, 0.1 * (1 + in.Take(60)), how == 2 ? 1 : -1)
            : testing::MakeLine(x1, y1, x2, y2);
    const unsigned spoil = in.Take(64);
    if (spoil == 0) s.R = 0;
    if (spoil == 1) s.xyBeg[0] = std::numeric_limits<double>::infinity();
    if (spoil == 2) s.SegType = "Spline";
    c.AddSegment(s);
  }
  if (in.Take(32) == 0) c.NumSegm += 1;
  c.ClickDirection = static_cast<int16_t>(static_cast<int>(in.Take(3)) - 1);
  return c;
}

}  // namespace

int KcamFuzzOne(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const Contour src = Build(in);
  const std::string before = testing::Dump(src);
  const double d = 0.05 + in.Take(256) / 16.0;
  const char* side = in.Take(2) ? "External" : "Internal";
  const auto mode = static_cast<int16_t>(in.Take(2));
  Contours conts;
  const bool ok = CreateOffset().RunOffset(src, side, d, "Single", mode, conts);
  if (testing::Dump(src) != before) Fail("the source changed", src);
  if (ok != (conts.NumCont > 0)) Fail("result and contours disagree", src);
  for (const Contour& c : conts.Cont) {
    for (int32_t i = 0; i < c.NumSegm; ++i) {
      const Segment& s = c.Segm[static_cast<size_t>(i)];
      for (int k = 0; k <= 8; ++k) {
        const offsettest::P p = offsettest::PointOn(s, k / 8.0);
        const double dist = offsettest::DistanceTo(src, p);
        const bool sharp = mode == 0 && s.SegType == "Line";
        if (!(dist >= d - 1e-6) || !(dist <= (sharp ? 2 * d : d) + 1e-6))
          Fail("a result point is off the distance", src);
      }
    }
  }
  return 0;
}
