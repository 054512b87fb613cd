#include "PointIntoContour.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ArcMath.h"
#include "ComError.h"
#include "ContourGeometry.h"
#include "SegmentBoxIndex.h"

namespace geometry {

namespace {

struct Xy {
  double x;
  double y;
};

double DistanceToLine(Xy a, Xy b, double px, double py) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = 0;
  if (len2 > 0) t = std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(a.x + t * dx - px, a.y + t * dy - py);
}

// Distance from a point to an arc between its own ends.
double DistanceToArc(const Segment& s, double px, double py) {
  const double a0 = detail::AngleAbout(s.xyCent, s.R, s.xyBeg[0], s.xyBeg[1]);
  const double a1 = detail::AngleAbout(s.xyCent, s.R, s.xyEnd[0], s.xyEnd[1]);
  const double ap = detail::AngleAbout(s.xyCent, s.R, px, py);
  const double sweep = detail::SweepBetween(a0, a1, s.Rot);
  double at = detail::SweepBetween(a0, ap, s.Rot);
  if (at > kTwoPi - tol::kSweep) at = 0;
  const double toEnds = std::min(std::hypot(s.xyBeg[0] - px, s.xyBeg[1] - py),
                                 std::hypot(s.xyEnd[0] - px, s.xyEnd[1] - py));
  if (at <= sweep + tol::kSweep)
    return std::min(toEnds, std::abs(std::hypot(px - s.xyCent[0], py - s.xyCent[1]) - s.R));
  return toEnds;
}

// Counts crossings of the ray from (px, py) towards +x with the straight piece a-b. The
// half-open rule (an end counts when it lies above the ray) counts a vertex on the ray
// once for two pieces that cross there and zero or two times for two that only touch.
int LineCrossing(Xy a, Xy b, double px, double py) {
  if ((a.y > py) == (b.y > py)) return 0;
  const double x = a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y);
  return x > px ? 1 : 0;
}

// A y-monotone piece of a circle from a to b, on the right half (x >= centre) or left.
int CirclePieceCrossing(Xy a, Xy b, double cx, double cy, double R, bool right, double px,
                        double py) {
  if ((a.y > py) == (b.y > py)) return 0;
  const double dy = py - cy;
  const double half = std::sqrt(std::max(0.0, R * R - dy * dy));
  const double x = right ? cx + half : cx - half;
  return x > px ? 1 : 0;
}

// Crossings with an arc running from vertex a to vertex b (the chain's own vertices, so
// that neighbouring pieces share them exactly), split at its top and bottom points.
int ArcCrossings(const Segment& s, Xy a, Xy b, double px, double py) {
  const double cx = s.xyCent[0];
  const double cy = s.xyCent[1];
  const double a0 = detail::AngleAbout(s.xyCent, s.R, a.x, a.y);
  const double a1 = detail::AngleAbout(s.xyCent, s.R, b.x, b.y);
  const double sweep = detail::SweepBetween(a0, a1, s.Rot);
  struct Stop {
    double at;
    Xy p;
  };
  Stop stops[4];
  int n = 0;
  stops[n++] = {0, a};
  for (double extreme : {kHalfPi, 3 * kHalfPi}) {
    const double at = detail::SweepBetween(a0, extreme, s.Rot);
    if (at > 0 && at < sweep) stops[n++] = {at, {cx, extreme == kHalfPi ? cy + s.R : cy - s.R}};
  }
  if (n == 3 && stops[2].at < stops[1].at) std::swap(stops[1], stops[2]);
  stops[n++] = {sweep, b};
  int count = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const double mid = stops[k].at + (stops[k + 1].at - stops[k].at) / 2;
    const double angle = s.Rot == 1 ? a0 + mid : a0 - mid;
    const bool right = std::cos(angle) >= 0;
    count += CirclePieceCrossing(stops[k].p, stops[k + 1].p, cx, cy, s.R, right, px, py);
  }
  return count;
}

int FullCircleCrossings(const Segment& s, double px, double py) {
  const double cx = s.xyCent[0];
  const double cy = s.xyCent[1];
  const Xy bottom{cx, cy - s.R};
  const Xy top{cx, cy + s.R};
  return CirclePieceCrossing(bottom, top, cx, cy, s.R, true, px, py) +
         CirclePieceCrossing(top, bottom, cx, cy, s.R, false, px, py);
}

// The outline of a contour as the containment test reads it: the chain of lines and arcs
// as straight or arc pieces, and the circles among its segments.
struct Outline {
  struct Piece {
    const Segment* seg;  // null for a chord
    bool arc;
    Xy a;
    Xy b;
    Box box;  // holds the piece and every point its crossing test uses
  };
  const Segment* onlyCircle = nullptr;  // the first segment is a Circle: nothing else counts
  std::vector<Piece> pieces;
  std::vector<const Segment*> circles;
  Box all{};
  bool haveAll = false;

  explicit Outline(const Contour& Cont);
  // The answer over the pieces listed by `ids` (every piece passing the ray filter must be
  // among them), or over all pieces when `ids` is null.
  int16_t Classify(const std::vector<int32_t>* ids, double xP, double yP) const;
};

Outline::Outline(const Contour& Cont) {
  if (Cont.NumSegm == 0) return;
  if (Cont.Segm.front().IsCircle()) {
    onlyCircle = &Cont.Segm.front();
    return;
  }

  // The chain of lines and arcs; segments of any other kind meet nothing. Each piece runs
  // from its own start to the next piece's start when the two meet, so the chain is closed
  // exactly; a gap (an open contour's ends) is closed by a straight chord.
  std::vector<int32_t> chain;
  for (int32_t i = 0; i < Cont.NumSegm; ++i) {
    const Segment& s = Cont.Segm[static_cast<size_t>(i)];
    if (s.IsLine() || s.IsArc()) {
      chain.push_back(i);
    } else if (s.IsCircle()) {
      circles.push_back(&s);
    }
  }

  pieces.reserve(chain.size() + 1);
  auto addToAll = [&](const Box& b) {
    if (haveAll) {
      all.Add(b);
    } else {
      all = b;
      haveAll = true;
    }
  };
  auto addPiece = [&](const Segment* seg, Xy a, Xy b) {
    const bool arc = seg && seg->IsArc();
    Box box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (arc) {
      // The whole circle's box: it holds the arc's extremes and costs no angles, and an
      // answer never depends on how tight the box is.
      const double cx = seg->xyCent[0];
      const double cy = seg->xyCent[1];
      box.Add({cx - seg->R, cy - seg->R, cx + seg->R, cy + seg->R});
      box.Grow(tol::kClosure);  // its ends may stand off the circle by that much
    }
    addToAll(box);
    pieces.push_back({seg, arc, a, b, box});
  };
  for (size_t k = 0; k < chain.size(); ++k) {
    const Segment& s = Cont.Segm[static_cast<size_t>(chain[k])];
    const Segment& next = Cont.Segm[static_cast<size_t>(chain[(k + 1) % chain.size()])];
    const Xy a{s.xyBeg[0], s.xyBeg[1]};
    const Xy nb{next.xyBeg[0], next.xyBeg[1]};
    if (PointsEqual(s.xyEnd[0], s.xyEnd[1], nb.x, nb.y, tol::kClosure)) {
      addPiece(&s, a, nb);
    } else {
      const Xy e{s.xyEnd[0], s.xyEnd[1]};
      addPiece(&s, a, e);
      addPiece(nullptr, e, nb);
    }
  }
  for (const Segment* c : circles) addToAll(SegmentBox(*c));
  if (haveAll) all.Grow(tol::kOnOutline);
}

int16_t Outline::Classify(const std::vector<int32_t>* ids, double xP, double yP) const {
  if (onlyCircle) {
    const double d = std::hypot(xP - onlyCircle->xyCent[0], yP - onlyCircle->xyCent[1]);
    if (std::abs(d - onlyCircle->R) <= tol::kOnOutline) return 0;
    return d < onlyCircle->R ? 1 : -1;
  }
  if (!haveAll || !all.Contains(xP, yP)) return -1;

  int crossings = 0;
  const size_t count = ids ? ids->size() : pieces.size();
  for (size_t k = 0; k < count; ++k) {
    const Piece& p = pieces[ids ? static_cast<size_t>((*ids)[k]) : k];
    // Pieces far from the point are neither near it nor cross its ray.
    if (yP + tol::kOnOutline < p.box.yMin || yP - tol::kOnOutline > p.box.yMax ||
        xP - tol::kOnOutline > p.box.xMax)
      continue;
    const double d = p.arc ? DistanceToArc(*p.seg, xP, yP) : DistanceToLine(p.a, p.b, xP, yP);
    if (d <= tol::kOnOutline) return 0;
    crossings += p.arc ? ArcCrossings(*p.seg, p.a, p.b, xP, yP) : LineCrossing(p.a, p.b, xP, yP);
  }
  for (const Segment* s : circles) {
    if (std::abs(std::hypot(xP - s->xyCent[0], yP - s->xyCent[1]) - s->R) <= tol::kOnOutline)
      return 0;
    crossings += FullCircleCrossings(*s, xP, yP);
  }
  return crossings % 2 == 1 ? 1 : -1;
}

void RequireFinitePoint(double xP, double yP, const std::string& source) {
  if (!std::isfinite(xP) || !std::isfinite(yP))
    throw com::ComError(com::E_INVALIDARG, "PointInsideContour: xP and yP must be finite", source);
}

}  // namespace

int16_t PointIntoContour::PointInsideContour(const Contour& Cont, double xP, double yP) const {
  CheckContour(Cont, "PointInsideContour", "Cont");
  RequireFinitePoint(xP, yP, ClassName());
  return Outline(Cont).Classify(nullptr, xP, yP);
}

// The pieces sorted into horizontal bands of equal height; a piece is listed in every band
// its box (widened beyond the ray filter's margin) reaches.
struct ContainmentIndex::Impl {
  explicit Impl(const Contour& Cont) : outline(Cont) {}
  Outline outline;
  double y0 = 0;
  double bandHeight = 1;
  std::vector<std::vector<int32_t>> bands;

  int32_t BandOf(double y) const {
    const double b = std::floor((y - y0) / bandHeight);
    if (!(b > 0)) return 0;
    const double last = static_cast<double>(bands.size() - 1);
    return static_cast<int32_t>(std::min(b, last));
  }
};

ContainmentIndex::ContainmentIndex(const Contour& Cont) {
  CheckContour(Cont, "PointInsideContour", "Cont");
  impl_ = std::make_unique<Impl>(Cont);
  Impl& m = *impl_;
  const auto& pieces = m.outline.pieces;
  if (pieces.empty()) return;
  // Twice the filter's margin, so that rounding never leaves out a piece the filter keeps.
  const double margin = 2 * tol::kOnOutline;
  m.y0 = m.outline.all.yMin;
  const double height = m.outline.all.yMax - m.outline.all.yMin;
  // One band per piece at most, fewer when long pieces would be listed too often.
  size_t count = pieces.size();
  for (;;) {
    m.bandHeight = height > 0 ? height / static_cast<double>(count) : 1;
    m.bands.assign(count, {});
    size_t listed = 0;
    for (const auto& p : pieces)
      listed +=
          static_cast<size_t>(m.BandOf(p.box.yMax + margin) - m.BandOf(p.box.yMin - margin)) + 1;
    if (count == 1 || listed <= 8 * pieces.size() + 64) break;
    count /= 2;
  }
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Box& b = pieces[k].box;
    for (int32_t i = m.BandOf(b.yMin - margin); i <= m.BandOf(b.yMax + margin); ++i)
      m.bands[static_cast<size_t>(i)].push_back(static_cast<int32_t>(k));
  }
}

ContainmentIndex::~ContainmentIndex() = default;

int16_t ContainmentIndex::PointInside(double xP, double yP) const {
  RequireFinitePoint(xP, yP, ids::kPointIntoContour.progId);
  const Impl& m = *impl_;
  if (m.bands.empty()) return m.outline.Classify(nullptr, xP, yP);
  return m.outline.Classify(&m.bands[static_cast<size_t>(m.BandOf(yP))], xP, yP);
}

}  // namespace geometry
