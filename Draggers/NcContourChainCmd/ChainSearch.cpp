// The host side of the chain: picks along the chain, the walkers and the searches at the
// chain end.
#include "ChainSearch.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "DefineIntersections.h"
#include "InitializeContour.h"

namespace chaincmd {

namespace {

using cmdkit::Picking;

// The kinds the geometric chain follows.
bool IsFollowedKind(const host::Graphic& g) {
  // Polylines and curves are listed here but not in HasChildrenTest, so IsChainKind accepts them
  // without looking at their children.
  return Picking::IsOfType(g, {"GRAPHIC", "CIRCLE", "ARC", "WFW50Polyline", "WFW30CURVE"});
}

bool HasChildrenTest(const host::Graphic& g) { return Picking::IsOfType(g, {"GRAPHIC", "CIRCLE", "ARC"}); }

geometry::IntersTwoCont Meeting(const Contour& a, const Contour& b) {
  geometry::IntersTwoCont inter;
  geometry::DefineIntersections().RunIntersect(a, b, inter, geometry::IntersectMode::Contacts);
  return inter;
}

// A geometric candidate away from the walked graphic and in the chain's plane.
bool QualifiesGeometric(const ChainHost& h, const host::Graphic& g, const host::Graphic& current) {
  // The walked graphic has to be ruled out by ID, since a pick on its own path finds it too and it
  // would meet itself all along the segment.
  return g.Vertices().Count() >= 2 && IsChainKind(g) && g.ID() != current.ID() &&
         Picking(*h.drawing).InPlane(g, h.plane);
}

// The nearest crossing of `s` with the graphics picked along it, farther than its start.
std::optional<geometry::Point> NearestCrossing(const ChainHost& h, const host::Graphic& g, const Segment& s) {
  const double len = PathLength(s);
  // A zero length would make the step 0 and the sampling loop below would never advance.
  if (len <= 0) return std::nullopt;
  const double spacing = h.view->ViewSize() / kSamplesPerViewSize;
  const double want = std::floor(len / spacing) + 1;
  // The cap is applied while the count is still a double, so a huge ratio cannot overflow the
  // cast. With a length of 1 and a ViewSize of 20 the spacing is 0.4, 1 / 0.4 gives floor 2, plus
  // 1 is 3 samples, and the step becomes 1/3, never wider than the spacing unless the cap applies.
  const int32_t n = static_cast<int32_t>(std::min<double>(want, kMaxSamplesPerSegment));
  const double step = len / n;
  Contour one;
  one.AddSegment(s);
  std::unordered_set<int32_t> seen;  // a graphic meets the segment where it meets it, once
  double best = 1e7;
  std::optional<geometry::Point> found;
  // Samples start just short of half a step in, and the loop runs n + 1 times: the last one lies
  // at len + step / 2.01, just past the end, so a graphic touching the end is still picked.
  // Dividing by 2.01 rather than 2 keeps that last sample under the bound despite rounding. With a
  // step of 1/3 the samples are near 0.166, 0.499, 0.832 and 1.166.
  for (double t = step / 2.01; t <= len + step / 2; t += step) {
    const geometry::Point q = PointAlong(s, t);
    // The aperture equals the step, so neighbouring picks overlap and leave no gap between
    // samples.
    const auto entries = PickAtPlanePoint(h, q.x, q.y, step);
    if (entries.size() <= 1) continue;
    for (const auto& e : entries) {
      if (!e.graphic || seen.count(e.graphic->ID()) || !QualifiesGeometric(h, *e.graphic, g)) continue;
      // Marked only after it qualifies, so its contour is read and intersected once however many
      // samples pick it.
      seen.insert(e.graphic->ID());
      const auto inter = Meeting(one, ReadContour(*e.graphic));
      for (int32_t j = 0; j < inter.NumInt; ++j) {
        const double d = DistanceAlong(s, inter.xInt[j], inter.yInt[j]);
        // A crossing at the segment's start does not count, or a walk resuming from a stop would
        // stop there again; one at the segment's end does, within the tolerance.
        if (d < len + geometry::tol::kPoint && d < best && d > geometry::tol::kPoint) {
          best = d;
          found = geometry::Point{inter.xInt[j], inter.yInt[j]};
        }
      }
    }
  }
  return found;
}

Candidates Collect(std::vector<host::GraphicPtr> graphics) {
  Candidates c;
  // Cleared even for an empty list: the pick did find several graphics, though none may have
  // qualified. The searches return a default Candidates, with the flag still true, when the pick
  // gave one entry or none.
  c.nothingElse = false;
  // Contours are read before the list is moved away, and in the same order, so index i means the
  // same graphic in both lists.
  for (const auto& g : graphics) c.contours.AddContour(ReadContour(*g));
  c.graphics = std::move(graphics);
  return c;
}

// The ID under which a coincidence names the vertex, or 0 when none does. Read from the
// constraint store, so that asking hands out no vertex ID: the graphics stay as saved.
int32_t VertexId(const host::Drawing& d, const host::Graphic& g, int32_t index) {
  // Each vertex an entry lists is looked up among this graphic's own vertices, and the first one
  // found at the index wins.
  for (const auto& entry : d.Constraints().Naming({g.ID()}))
    for (int32_t v : entry.vertices)
      if (g.Vertices().IndexOfID(v) == index) return v;
  return 0;
}

// 0 stands for a vertex no coincidence names, so two such vertices must not be taken as bound to
// each other.
bool Coincident(const host::Drawing& d, int32_t a, int32_t b) { return a != 0 && b != 0 && d.Constraints().Coincident(a, b); }

}  // namespace

// The point goes from the chain's plane to world, then to view, then to window coordinates, which
// is what Pick takes. An empty variant leaves the aperture to the host.
std::vector<host::PickEntry> PickAtPlanePoint(const ChainHost& h, double x, double y, std::optional<double> aperture) {
  const host::Point3 world = h.chainMatrix.Apply({x, y, 0});
  double px = 0, py = 0;
  h.view->ViewToWindow(h.view->WorldToView(world), px, py);
  com::Variant a = aperture ? com::Variant(*aperture) : com::Variant();
  return h.view->Pick(px, py, a)->entries;
}

Contour ReadContour(const host::Graphic& g) {
  Contour c;
  geometry::InitializeContour(geometry::InitializeOptions::ForContourChainCmd()).RunInitialize(g, c, 0, 0);
  // Set after the contour is filled, so the graphic's ID stands whatever the initialisation wrote.
  c.GrID = g.ID();
  return c;
}

bool IsChainKind(const host::Graphic& g) {
  return IsFollowedKind(g) && Picking::HasNoThickness(g) && (!HasChildrenTest(g) || Picking::HasOnlyDataChildren(g)) &&
         Picking::IsNotExcluded(g);
}

WalkAnswer WalkChain(const ChainHost& h, const host::Graphic& g, const Contour& c, int32_t start,
                     geometry::Point chainStart, Contour& chain) {
  // Every crossing with another graphic stops the walk, the segment cut there.
  cmdkit::WalkPolicy policy;
  policy.nextStop = [&](const Segment& s) { return NearestCrossing(h, g, s); };
  policy.cut = [](const Segment& s, double x, double y) { return CutAt(s, x, y); };
  policy.chainStart = chainStart;
  const cmdkit::WalkStop stop = cmdkit::WalkContour(c, start, policy, chain);
  // For any other kind of stop the default answer goes back, and its index of 0 carries no
  // meaning.
  if (stop.kind != cmdkit::WalkStop::Kind::Stopped) return {};
  return {true, stop.index};
}

std::optional<int32_t> EndVertexAt(const host::Graphic& g, double x, double y) {
  const auto [a, b] = EndVertices(g);
  if (b >= g.Vertices().Count() || a < 0) return std::nullopt;
  const auto at = [&](int32_t i) {
    const host::Point3 p = g.Vertices().Point(i);
    return SamePoint(p.x, p.y, x, y);
  };
  // The second end is tried first, which decides the case of a closed graphic whose two ends share
  // a point. Only x and y are compared.
  if (at(b)) return b;
  if (at(a)) return a;
  return std::nullopt;
}

WalkAnswer WalkChainConstrained(const ChainHost& h, const host::Graphic& g, const Contour& c,
                                geometry::Point chainStart, Contour& chain) {
  const auto& constraints = h.drawing->Constraints();
  // With no coincidence on the graphic nothing can be bound to its end, so the contour is appended
  // whole and the chain cannot go on from it.
  if (constraints.CountFor(g.ID(), host::kCoincidenceKind) == 0) {
    for (int32_t i = 0; i < c.NumSegm; ++i) chain.AddSegment(c.Segm[static_cast<size_t>(i)]);
    return {};
  }
  const Segment& last = LastSegment(c);
  const double ex = last.xyEnd[0], ey = last.xyEnd[1];
  const auto [first, second] = EndVertices(g);
  // When neither end vertex lies at the contour's end, the first one is used for the coincidence
  // lookup.
  const int32_t near = EndVertexAt(g, ex, ey).value_or(first);
  (void)second;
  const int32_t vid = VertexId(*h.drawing, g, near);
  bool found = false;
  for (const auto& e : PickAtPlanePoint(h, ex, ey, kCoincidentPickAperture)) {
    const host::Graphic* o = e.graphic.get();
    if (!o || o->ID() == g.ID() || constraints.CountFor(o->ID(), host::kCoincidenceKind) == 0) continue;
    // Vertex coordinates are compared with the chain's end as they stand, which needs both
    // graphics to share one matrix.
    if (o->Vertices().Count() <= 1 || !(o->Matrix() == h.sourceMatrix)) continue;
    const auto w = EndVertexAt(*o, ex, ey);
    if (w && Coincident(*h.drawing, vid, VertexId(*h.drawing, *o, *w))) found = true;
  }
  for (int32_t i = 0; i < c.NumSegm; ++i) chain.AddSegment(c.Segm[static_cast<size_t>(i)]);
  const Segment& appended = LastSegment(chain);
  // Closing the chain outranks a bound neighbour: in a closed ring the first graphic is bound at
  // this very point, and the walk would otherwise go round again.
  if (SamePoint(appended.xyEnd, chainStart.x, chainStart.y)) return {};
  if (found) return {true, c.NumSegm - 1};
  return {};
}

Candidates FindContinuations(const ChainHost& h, double xEnd, double yEnd, const host::Graphic& current) {
  const auto entries = PickAtPlanePoint(h, xEnd, yEnd, std::nullopt);
  if (entries.size() <= 1) return {};
  std::vector<host::GraphicPtr> found;
  for (const auto& e : entries) {
    if (!e.graphic || !QualifiesGeometric(h, *e.graphic, current)) continue;
    // The pick has a tolerance, so being picked is not enough: the contour must pass through the
    // end point itself. It may do so anywhere, not just at its ends, so the crossbar of a T
    // qualifies.
    if (SegmentThrough(ReadContour(*e.graphic), xEnd, yEnd)) found.push_back(e.graphic);
  }
  return Collect(std::move(found));
}

Candidates FindCoincidentContinuations(const ChainHost& h, double xEnd, double yEnd, const host::Graphic& current) {
  const auto& constraints = h.drawing->Constraints();
  const auto own = EndVertexAt(current, xEnd, yEnd);
  const int32_t ownId = VertexId(*h.drawing, current, own.value_or(EndVertices(current).first));
  const auto entries = PickAtPlanePoint(h, xEnd, yEnd, h.view->ViewSize() / kCoincidentSearchFraction);
  if (entries.size() <= 1) return {};
  std::vector<host::GraphicPtr> found;
  for (const auto& e : entries) {
    const host::Graphic* o = e.graphic.get();
    if (!o || o->ID() == current.ID() || !Picking::IsSimple(*o)) continue;
    if (constraints.CountFor(o->ID(), host::kCoincidenceKind) == 0 || !(o->Matrix() == h.sourceMatrix)) continue;
    if (o->Vertices().Count() < 2) continue;
    const auto v = EndVertexAt(*o, xEnd, yEnd);
    // Touching is not enough here: the candidate needs an end vertex at the point, and the
    // constraint store must bind that vertex to the current graphic's.
    if (v && Coincident(*h.drawing, ownId, VertexId(*h.drawing, *o, *v))) found.push_back(e.graphic);
  }
  return Collect(std::move(found));
}

}  // namespace chaincmd
