#include "PointIntoContour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "ComError.h"
#include "ContourGeometry.h"
#include "CoreQueries.h"
#include "CoreRecords.h"
#include "FaultPoint.h"
#include "ScratchVector.h"
#include "SegmentBoxIndex.h"

namespace geometry {

namespace {

using core::Point2;
namespace cn = core::containment;

// A box that holds every point an arc piece from a to b can answer for: the segment's
// own box (its ends and axis points) with a and b, grown past the distance and sweep
// tolerances of the test and the 1e-6 by which b may stand off the segment's end. Ends
// that nearly meet may stand for a whole turn or for none: the whole circle then.
Box ArcReach(const Segment& s, Point2 a, Point2 b) {
  constexpr double kNear = 10 * tol::kClosure;
  Box box = SegmentBox(s);
  if (PointsEqual(a.x, a.y, b.x, b.y, kNear) ||
      PointsEqual(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], kNear)) {
    box.Add({s.xyCent[0] - s.R, s.xyCent[1] - s.R, s.xyCent[0] + s.R, s.xyCent[1] + s.R});
  }
  box.Add({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  box.Grow(kNear + s.R * 10 * tol::kSweep);
  return box;
}

// The outline of a contour as the containment test reads it: the chain of lines and arcs
// as straight or arc pieces, and the circles among its segments. Its mirror is the outline
// of the contour mirrored in the line y = x (x and y exchanged, arcs turning the other way):
// its horizontal bands are the original's vertical ones, and a ray towards +x in it is a ray
// towards +y in the original. The mirror is exact in floating point, and parity and
// distances do not change under it.
struct Outline {
  struct Piece {
    core::Segment arc;  // the arc the piece lies on, when it is one
    bool isArc;
    Point2 a;
    Point2 b;
    Box box;  // holds every point the piece is near or its crossing test uses
  };
  std::optional<core::Segment> onlyCircle;  // the first segment is a Circle: nothing else counts
  ScratchVector<Piece> pieces;
  ScratchVector<core::Segment> circles;
  Box all{};
  bool haveAll = false;

  explicit Outline(const Contour& Cont);
  // The mirror of an outline already read: each piece, circle and box with x and y
  // exchanged and every arc turning the other way, without reading the contour again.
  struct MirrorOf {
    const Outline& of;
  };
  explicit Outline(MirrorOf m);
  // The answer over the `count` pieces listed at `ids`, or over all pieces when `ids` is
  // null. Pieces left out must be neither near the point nor cross its ray.
  int16_t Classify(const int32_t* ids, size_t count, double xP, double yP) const;
};

Outline::Outline(const Contour& Cont) {
  if (Cont.NumSegm == 0) return;
  auto xy = [](const std::array<double, 3>& p) { return Point2{p[0], p[1]}; };
  if (Cont.Segm.front().IsCircle()) {
    onlyCircle = ToCore(Cont.Segm.front());
    return;
  }

  // The chain of lines and arcs; segments of any other kind meet nothing. Each piece runs
  // from its own start to the next piece's start when the two meet, so the chain is closed
  // exactly; a gap (an open contour's ends) is closed by a straight chord.
  ScratchVector<int32_t> chain;
  ScratchVector<const Segment*> circleCurves;
  for (int32_t i = 0; i < Cont.NumSegm; ++i) {
    const Segment& s = Cont.Segm[static_cast<size_t>(i)];
    if (s.IsLine() || s.IsArc())
      chain.push_back(i);
    else if (s.IsCircle())
      circleCurves.push_back(&s);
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
  auto addPiece = [&](const Segment* seg, Point2 a, Point2 b) {
    const bool arc = seg && seg->IsArc();
    const Box box =
        arc ? ArcReach(*seg, a, b)
            : Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    addToAll(box);
    pieces.push_back({arc ? *ToCore(*seg) : core::Segment{}, arc, a, b, box});
  };
  for (size_t k = 0; k < chain.size(); ++k) {
    const Segment& s = Cont.Segm[static_cast<size_t>(chain[k])];
    const Segment& next = Cont.Segm[static_cast<size_t>(chain[(k + 1) % chain.size()])];
    const Point2 a = xy(s.xyBeg);
    const Point2 nb = xy(next.xyBeg);
    const Point2 e = xy(s.xyEnd);
    if (PointsEqual(e.x, e.y, nb.x, nb.y, tol::kClosure)) {
      addPiece(&s, a, nb);
    } else {
      addPiece(&s, a, e);
      addPiece(nullptr, e, nb);
    }
  }
  circles.reserve(circleCurves.size());
  for (const Segment* c : circleCurves) {
    addToAll(SegmentBox(*c));
    circles.push_back(*ToCore(*c));
  }
  if (haveAll) all.Grow(tol::kOnOutline);
}

namespace {

Point2 Swapped(Point2 p) {
  return {p.y, p.x};
}

core::Segment Swapped(const core::Segment& s) {
  core::Segment m = s;
  m.from = Swapped(s.from);
  m.to = Swapped(s.to);
  m.centre = Swapped(s.centre);
  m.sense = s.sense == core::Sense::CounterClockwise ? core::Sense::Clockwise
                                                     : core::Sense::CounterClockwise;
  return m;
}

Box Swapped(const Box& b) {
  return {b.yMin, b.xMin, b.yMax, b.xMax};
}

}  // namespace

Outline::Outline(MirrorOf m) : all(Swapped(m.of.all)), haveAll(m.of.haveAll) {
  if (m.of.onlyCircle) onlyCircle = Swapped(*m.of.onlyCircle);
  pieces.reserve(m.of.pieces.size());
  for (const Piece& p : m.of.pieces)
    pieces.push_back(
        {p.isArc ? Swapped(p.arc) : p.arc, p.isArc, Swapped(p.a), Swapped(p.b), Swapped(p.box)});
  circles.reserve(m.of.circles.size());
  for (const core::Segment& c : m.of.circles) circles.push_back(Swapped(c));
}

int16_t Outline::Classify(const int32_t* ids, size_t count, double xP, double yP) const {
  if (onlyCircle) {
    const double d = std::hypot(xP - onlyCircle->centre.x, yP - onlyCircle->centre.y);
    if (std::abs(d - onlyCircle->radius) <= tol::kOnOutline) return 0;
    return d < onlyCircle->radius ? 1 : -1;
  }
  if (!haveAll || !all.Contains(xP, yP)) return -1;

  int crossings = 0;
  if (!ids) count = pieces.size();
  for (size_t k = 0; k < count; ++k) {
    const Piece& p = pieces[ids ? static_cast<size_t>(ids[k]) : k];
    // Pieces far from the point are neither near it nor cross its ray.
    if (yP + tol::kOnOutline < p.box.yMin || yP - tol::kOnOutline > p.box.yMax ||
        xP - tol::kOnOutline > p.box.xMax)
      continue;
    const Point2 at{xP, yP};
    if (p.isArc ? cn::NearArc(p.arc, at) : cn::DistanceToLine(p.a, p.b, at) <= tol::kOnOutline)
      return 0;
    crossings += p.isArc ? cn::ArcCrossings(p.arc, p.a, p.b, at) : cn::LineCrossings(p.a, p.b, at);
  }
  for (const core::Segment& c : circles) {
    if (cn::NearCircle(c, {xP, yP})) return 0;
    crossings += cn::CircleCrossings(c, {xP, yP});
  }
  return crossings % 2 == 1 ? 1 : -1;
}

void RequireFinitePoint(double xP, double yP, const std::string& source) {
  if (!std::isfinite(xP) || !std::isfinite(yP))
    throw com::ComError(com::E_INVALIDARG, "PointInsideContour: xP and yP must be finite", source);
}

}  // namespace

int16_t PointInside(const Contour& Cont, double xP, double yP) {
  CheckContour(Cont, "PointInsideContour", "Cont");
  RequireFinitePoint(xP, yP, ids::kPointIntoContour.progId);
  return Outline(Cont).Classify(nullptr, 0, xP, yP);
}

int16_t FirstPointInside(const Contour& Cont, const Contour& probe) {
  if (probe.NumSegm < 1 || probe.Segm.empty()) return -1;
  return PointInside(Cont, probe.Segm[0].xyBeg[0], probe.Segm[0].xyBeg[1]);
}

int16_t PointIntoContour::PointInsideContour(const Contour& Cont, double xP, double yP) const {
  com::FaultPoint("containment");
  return PointInside(Cont, xP, yP);
}

// The pieces sorted into horizontal bands of equal height; a piece is listed in every band
// its box touches.
struct Banded {
  explicit Banded(const Contour& Cont) : outline(Cont) {}
  explicit Banded(Outline::MirrorOf m) : outline(m) {}
  Outline outline;
  double y0 = 0;
  double perBand = 1;  // bands per unit of y
  int32_t bandCount = 0;
  ScratchVector<int32_t> bandStart;  // band b lists listed[bandStart[b] .. bandStart[b + 1])
  ScratchVector<int32_t> listed;

  int32_t BandOf(double y) const {
    const double b = (y - y0) * perBand;
    if (!(b > 0)) return 0;
    if (b >= bandCount - 1) return bandCount - 1;
    return static_cast<int32_t>(b);  // truncation, the floor of a positive number
  }
  void Build();
  // The band of a probe at (x, y) and how many of its pieces the probe visits: a band lists
  // its pieces by the right side of their boxes, furthest first, so the pieces that reach
  // to the right of the point are a prefix. The rest the ray filter would skip anyway (the
  // same comparison decides), so leaving them out changes no answer.
  std::pair<int32_t, size_t> Reach(double x, double y) const {
    const auto b = static_cast<size_t>(BandOf(y));
    const int32_t* first = listed.data() + bandStart[b];
    const int32_t* last = listed.data() + bandStart[b + 1];
    const int32_t* end = std::partition_point(first, last, [&](int32_t k) {
      return !(x - tol::kOnOutline > outline.pieces[static_cast<size_t>(k)].box.xMax);
    });
    return {bandStart[b], static_cast<size_t>(end - first)};
  }
  // What a probe at (x, y) visits: all pieces (null) without bands.
  struct Visit {
    const int32_t* ids = nullptr;
    size_t count = 0;
  };
  Visit VisitOf(double x, double y) const {
    if (bandCount == 0) return {nullptr, outline.pieces.size()};
    const auto [first, count] = Reach(x, y);
    return {listed.data() + first, count};
  }
  int16_t Classify(const Visit& v, double xP, double yP) const {
    return outline.Classify(v.ids, v.count, xP, yP);
  }
};

void Banded::Build() {
  const auto& pieces = outline.pieces;
  if (pieces.empty()) return;
  y0 = outline.all.yMin;
  const double height = outline.all.yMax - outline.all.yMin;
  // Each piece's first and last band; its box is widened by twice the ray filter's margin,
  // so that rounding never leaves out a piece the filter keeps.
  ScratchVector<std::pair<int32_t, int32_t>> spans(pieces.size());
  auto bandPieces = [&] {
    size_t total = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
      const Box& b = pieces[k].box;
      spans[k] = {BandOf(b.yMin - 2 * tol::kOnOutline), BandOf(b.yMax + 2 * tol::kOnOutline)};
      total += static_cast<size_t>(spans[k].second - spans[k].first) + 1;
    }
    return total;
  };
  // One band per piece at most, fewer when long pieces would be listed too often. A piece
  // is listed in about one band plus its height's worth, so the listings beyond one a piece
  // shrink with the band count: the first count tells how many halvings bring the total
  // within bounds, and those are skipped at once rather than each paid for with a pass
  // over every piece (a fine comb of tall teeth would otherwise take several).
  const size_t bound = 16 * pieces.size() + 64;
  bandCount = static_cast<int32_t>(pieces.size());
  perBand = height > 0 ? bandCount / height : 1;
  size_t total = bandPieces();
  if (total > bound && bandCount > 1) {
    const double beyond = static_cast<double>(total - pieces.size());
    double expected = beyond;
    while (bandCount > 1 && static_cast<double>(pieces.size()) + expected > bound) {
      bandCount /= 2;
      expected /= 2;
    }
    for (;;) {
      perBand = height > 0 ? bandCount / height : 1;
      total = bandPieces();
      if (bandCount == 1 || total <= bound) break;
      bandCount /= 2;
    }
  }
  bandStart.assign(static_cast<size_t>(bandCount) + 1, 0);
  for (const auto& [lo, hi] : spans)
    for (int32_t b = lo; b <= hi; ++b) ++bandStart[static_cast<size_t>(b) + 1];
  for (size_t b = 1; b < bandStart.size(); ++b) bandStart[b] += bandStart[b - 1];
  listed.resize(total);
  ScratchVector<int32_t> fill;
  fill.assign(bandStart.begin(), bandStart.end() - 1);
  // Pieces filed furthest right first, so that every band lists them so (see Reach); ties
  // keep the order of the outline.
  ScratchVector<std::pair<double, int32_t>> order(pieces.size());
  for (size_t k = 0; k < pieces.size(); ++k)
    order[k] = {-pieces[k].box.xMax, static_cast<int32_t>(k)};
  std::sort(order.begin(), order.end());
  for (const auto& entry : order) {
    const auto& [lo, hi] = spans[static_cast<size_t>(entry.second)];
    for (int32_t b = lo; b <= hi; ++b)
      listed[static_cast<size_t>(fill[static_cast<size_t>(b)]++)] = entry.second;
  }
}

struct ContainmentIndex::Impl {
  explicit Impl(const Contour& Cont) : rows(Cont) {}
  Banded rows;
  // Where every piece shares the probe's horizontal band (a comb of teeth, a wavy floor),
  // the vertical bands of the mirror hold far fewer; a probe takes them only then.
  const Contour* contour = nullptr;  // alive and unchanged while the index is used
  const Contour* source = nullptr;   // the contour, once the rows have bands
  size_t crowdedWork = 0;           // pieces visited by crowded probes so far
  std::unique_ptr<Banded> columns;  // the bands of the mirrored outline
};

ContainmentIndex::ContainmentIndex(const Contour& Cont, Banding banding) {
  CheckContour(Cont, "PointInsideContour", "Cont");
  impl_ = std::make_unique<Impl>(Cont);
  impl_->contour = &Cont;
  if (banding == Banding::Bands) AddBands();
}

void ContainmentIndex::AddBands() {
  Impl& m = *impl_;
  if (m.source || m.rows.outline.pieces.empty()) return;
  m.rows.Build();
  m.source = m.contour;
}

ContainmentIndex::~ContainmentIndex() = default;

int16_t ContainmentIndex::PointInside(double xP, double yP) const {
  RequireFinitePoint(xP, yP, ids::kPointIntoContour.progId);
  Impl& m = *impl_;
  // Both answer alike; the columns, built at the first probe that would visit many pieces,
  // only when they spare most of the work.
  constexpr size_t kCrowded = 64;
  const Banded::Visit rows = m.rows.VisitOf(xP, yP);
  const size_t load = rows.count;
  // The mirror costs about as much as a few crowded probes: it is built once those have
  // visited several times the pieces it holds, so that few probes never pay for it.
  if (load >= kCrowded && !m.columns) m.crowdedWork += load;
  if (m.crowdedWork > 8 * m.rows.outline.pieces.size() && m.source && !m.columns &&
      !m.rows.outline.onlyCircle) {
    m.columns = std::make_unique<Banded>(Outline::MirrorOf{m.rows.outline});
    m.columns->Build();
  }
  if (load >= kCrowded && m.columns) {
    const Banded::Visit columns = m.columns->VisitOf(yP, xP);
    if (4 * columns.count < load) return m.columns->Classify(columns, yP, xP);
  }
  return m.rows.Classify(rows, xP, yP);
}

}  // namespace geometry
