// Pairs of closed contours on a coarse grid, built from arbitrary bytes, through all three
// booleans: touching corners, shared edges, crossings at vertices and tangent arcs. No call
// may crash or run away; a True result is a set of closed chains with the table used up,
// a False one leaves no contours, and an error is only ever a refusal of bad input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Boolean2D.h"
#include "ComError.h"
#include "ContourFixtures.h"
#include "DefineIntersections.h"

namespace {

using namespace geometry;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "boolean fuzz: %s\n", what);
  std::abort();
}

// A closed contour through up to 12 grid points; each side a line, or an arc of a chosen
// sweep bulging either way. One byte in 16 makes a whole circle instead.
Contour Closed(const uint8_t* data, size_t size, size_t& at) {
  auto next = [&]() -> uint8_t { return size == 0 ? 0 : data[at++ % size]; };
  const uint8_t head = next();
  if (head % 16 == 0)
    return testing::FromSegments(
        {testing::MakeCircle((next() % 16) / 2.0, (next() % 16) / 2.0, 0.5 + next() % 8)});
  const int corners = 3 + head % 10;
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < corners; ++i) pts.emplace_back((next() % 16) / 2.0, (next() % 16) / 2.0);
  std::vector<Segment> segs;
  for (int i = 0; i < corners; ++i) {
    const auto [x1, y1] = pts[static_cast<size_t>(i)];
    const auto [x2, y2] = pts[static_cast<size_t>((i + 1) % corners)];
    if (x1 == x2 && y1 == y2) continue;
    const uint8_t kind = next();
    if (kind % 3 == 0)
      segs.push_back(
          testing::MakeArcOnChord(x1, y1, x2, y2, 0.2 * (1 + kind % 15), kind % 2 ? 1 : -1));
    else
      segs.push_back(testing::MakeLine(x1, y1, x2, y2));
  }
  return testing::FromSegments(segs);
}

void CheckResult(bool ok, const IntersTwoCont& t, const Contours& out) {
  if (!ok) {
    if (out.NumCont != 0 || !out.Cont.empty()) Fail("a failed walk left contours");
    return;
  }
  if (t.NumInt != 0) Fail("the table is not used up");
  if (out.NumCont < 1 || out.Cont.size() != static_cast<size_t>(out.NumCont))
    Fail("no result contour");
  for (const Contour& c : out.Cont) {
    if (c.NumSegm < 1 || c.Segm.size() != static_cast<size_t>(c.NumSegm)) Fail("empty result");
    for (int32_t k = 0; k < c.NumSegm; ++k) {
      const Segment& s = c.Segm[static_cast<size_t>(k)];
      const Segment& n = c.Segm[static_cast<size_t>((k + 1) % c.NumSegm)];
      if (!std::isfinite(s.xyEnd[0]) || !std::isfinite(s.xyEnd[1])) Fail("non-finite point");
      if (!s.IsCircle() && !PointsEqual(s.xyEnd[0], s.xyEnd[1], n.xyBeg[0], n.xyBeg[1]))
        Fail("a result contour has a gap");
    }
  }
}

}  // namespace

int KcamFuzzOne(const uint8_t* data, size_t size) {
  size_t at = 0;
  const Contour a = Closed(data, size, at);
  const Contour b = Closed(data, size, at);
  const Boolean2D b2d;
  try {
    IntersTwoCont table;
    if (!DefineIntersections().RunIntersect(a, b, table)) return 0;
    for (int op = 0; op < 3; ++op) {
      IntersTwoCont t = table;
      Contours out;
      out.AddContour(a);  // a caller's leftovers
      const bool ok = op == 0   ? b2d.BoolAdd(a, b, t, out)
                      : op == 1 ? b2d.BoolSubtract(a, b, t, out)
                                : b2d.BoolIntersect(a, b, t, out);
      CheckResult(ok, t, out);
    }
  } catch (const com::ComError& e) {
    if (e.Hr() != com::E_INVALIDARG) Fail("unexpected error code");
  }
  return 0;
}
