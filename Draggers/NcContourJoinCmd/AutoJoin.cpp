/*
 * Finds the chain of open graphics that runs through a clicked one. The click is turned into a
 * pick, the nearest suitable graphic is checked, and the chain is then followed from one of its
 * ends and afterwards from the other, with a small pick at the current end for each step. A step
 * is taken only if exactly one end of a neighbour meets the chain, so a dead end and a fork both
 * stop it. The join rule decides whether touching points are enough or their vertices must also be
 * tied by a coincidence constraint. The caller gets the graphics in the order they were taken, or
 * an empty list with the reason for the refusal.
 */
#include "AutoJoin.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Picking.h"

namespace joincmd {

namespace {

// The aperture base of a click: this fraction of a view extent.
inline constexpr double kApertureDivisor = 50;
// Multiplied by the aperture, this gives the greatest distance of the click: a view 100 wide has
// an aperture of 2 and a reach of 4.
inline constexpr double kPlainReachFactor = 2;
inline constexpr double kConstrainedReachFactor = 3;
// The aperture of the neighbour picks at the chain end, in drawing units.
inline constexpr double kNeighbourAperture = 0.001;
inline constexpr int32_t kArcVertexCount = 4;

using cmdkit::Picking;

// Vertices are stored in the graphic's own coordinates, so its matrix is applied before points are
// compared. An index out of range throws.
host::Point3 WorldPoint(const host::Graphic& g, int32_t index) {
  const host::VertexData& v = g.Vertices().Data().at(static_cast<size_t>(index));
  const host::Point3 p{v.x, v.y, v.z};
  return g.HasIdentityMatrix() ? p : g.Matrix().Apply(p);
}

// Vertex IDs only where constraints are followed (reading one gives the vertex an ID).
ChainEnds EndsAt(const host::Graphic& g, int32_t first, int32_t last, JoinRule rule) {
  ChainEnds e{WorldPoint(g, first), WorldPoint(g, last)};
  if (rule == JoinRule::Constrained) {
    e.va = g.Vertices().ID(first);
    e.vb = g.Vertices().ID(last);
  }
  return e;
}

// An arc keeps its ends at vertices 1 and 2, other kinds at the first and the last. At least one
// vertex is needed: with none the last index would be -1 and the read would throw.
ChainEnds EndsOf(const host::Graphic& g, JoinRule rule) {
  if (g.TypeName() == kArcKind) return EndsAt(g, 1, 2, rule);
  return EndsAt(g, 0, g.Vertices().Count() - 1, rule);
}

// An arc counts as open here whatever its closed flag says.
bool IsClosedAlone(const host::Graphic& g) {
  return g.TypeName() == kCircleKind || (g.Closed() && g.TypeName() != kArcKind);
}

// Children alone do not make an arc a group; it must also lack the four vertices of a plain arc.
bool IsArcGroup(const host::Graphic& g) {
  return g.Graphics().Count() > 0 && g.Vertices().Count() != kArcVertexCount;
}

// The graphics a click may choose.
bool ClickCandidate(const host::Drawing& d, const host::Graphic& g, JoinRule rule) {
  if (rule == JoinRule::Constrained) return Picking::IsSimple(g) && Picking::HasNoJoinIds(g);
  if (!Picking::IsOfType(g, {kGraphicKind, kArcKind, kCircleKind, kPolylineKind, kCurveKind})) return false;
  if (g.Excluded()) return false;
  if (g.TypeName() == kPolylineKind && Picking::IsWidthPolyline(g)) return false;
  // Thickness rules a graphic out in model space only.
  return !InModelSpace(d) || Picking::HasNoThickness(g);
}

// The checks on the chosen graphic before its ends are read.
std::optional<ClickRejection> CheckClicked(const host::Graphic& g, JoinRule rule) {
  if (g.TypeName() == kArcKind) return IsArcGroup(g) ? std::optional(ClickRejection::IsGroup) : std::nullopt;
  if (g.TypeName() != kGraphicKind) return std::nullopt;
  // Tested before the vertex count below, which would otherwise report the same graphic as unable
  // to take part. Under the constrained rule a group does get that answer.
  const bool group = g.Graphics().Count() > 0 && g.Vertices().Count() < 2;
  if (rule == JoinRule::Plain && group) return ClickRejection::IsGroup;
  if (rule == JoinRule::Constrained && g.Excluded()) return ClickRejection::CannotTakePart;
  if (IsBrokenGraphic(g) || g.Vertices().Count() < 2) return ClickRejection::CannotTakePart;
  return std::nullopt;
}

// The temporary group of green copies that shows the chain while it is followed; gone with
// this object.
class Highlight {
 public:
  Highlight(host::Drawing& d, JoinRule rule) : d_(d), rule_(rule) {
    group_ = d.Graphics().Add(kGroupKind);
    if (InModelSpace(d)) group_->Properties().Set("Thickness", com::Variant(int16_t{0}));
  }
  ~Highlight() {
    // The group may already have left the drawing, so that is checked before deleting it.
    if (group_ && group_->InDrawing() && !group_->Deleted()) group_->Delete();
  }
  // A copy would delete the same group a second time.
  Highlight(const Highlight&) = delete;
  Highlight& operator=(const Highlight&) = delete;

  void Add(const host::GraphicPtr& g) {
    host::GraphicPtr copy = g->Duplicate();
    // Under the constrained rule the copy carries the ID of its source. The property may have come
    // along with the duplicate, so it is set if present and added if not.
    if (rule_ == JoinRule::Constrained) {
      if (copy->Properties().Has(kBaseIdProperty))
        copy->Properties().Set(kBaseIdProperty, com::Variant(g->ID()));
      else
        copy->Properties().Add(kBaseIdProperty, com::Variant(g->ID()));
    }
    copy->SetPenColor(kFollowColor);
    // The copy is taken out of the drawing's own list before it goes into the group, so that it is
    // held in one place only.
    d_.Graphics().Remove(copy->Index());
    group_->Graphics().AddGraphic(copy);
  }

 private:
  host::Drawing& d_;
  JoinRule rule_;
  host::GraphicPtr group_;
};

bool Touches(const host::Drawing& d, const host::Point3& p, int32_t vp, const host::Point3& at, int32_t vAt,
             JoinRule rule) {
  if (!Coincide3d(p, at)) return false;
  // Vertex IDs of 0 mean that none were read, and such ends never match under the constrained
  // rule.
  return rule == JoinRule::Plain || (vAt > 0 && vp > 0 && d.Constraints().Coincident(vAt, vp));
}

// The chain state while it is followed.
struct Follow {
  // The chain grows at end while start stays put; current is the graphic taken last, which the
  // next pick would otherwise find again.
  host::Point3 start, end;
  int32_t startVertex = 0, endVertex = 0;
  int32_t current = 0;
};

// The single graphic that continues the chain at its end, or null (dead end or fork).
host::GraphicPtr NextAtEnd(host::Drawing& d, const host::View& view, const Follow& f, const host::Matrix4& m0,
                           JoinRule rule) {
  double px = 0, py = 0;
  view.ViewToWindow(view.WorldToView(f.end), px, py);
  com::Variant aperture(kNeighbourAperture);
  auto picks = view.Pick(px, py, aperture);
  int matches = 0;
  host::GraphicPtr found;
  for (const auto& entry : picks->entries) {
    const host::GraphicPtr& c = entry.graphic;
    // Skips empty entries, the graphic just taken, graphics with another matrix than the first
    // one, and closed shapes, which have no free end.
    if (!c || c->ID() == f.current || !(c->Matrix() == m0) || IsClosedAlone(*c)) continue;
    auto ends = NeighbourEnds(d, *c, rule);
    if (!ends) continue;
    for (const auto& [p, v] : {std::pair{ends->a, ends->va}, std::pair{ends->b, ends->vb}})
      if (Touches(d, p, v, f.end, f.endVertex, rule)) {
        // Ends are counted, not graphics: two neighbours at this point give 2, and so does a
        // single one with both ends here. Either way the chain stops.
        ++matches;
        found = c;
      }
  }
  return matches == 1 ? found : nullptr;
}

// Follows the chain from `first`, appending to `chain` in the order taken (the first
// direction, then the second); `along` gets the graphics in their order along the chain.
void FollowChain(host::Drawing& d, const host::View& view, const host::GraphicPtr& first, JoinRule rule,
                 std::vector<host::GraphicPtr>& chain, std::vector<host::GraphicPtr>& along) {
  along.push_back(first);
  const ChainEnds ends = EndsOf(*first, rule);
  Follow f{ends.a, ends.b, ends.va, ends.vb, first->ID()};
  std::unordered_set<int32_t> joined{first->ID()};
  bool switched = false;
  for (;;) {
    host::GraphicPtr next = NextAtEnd(d, view, f, first->Matrix(), rule);
    // A graphic already taken counts as a dead end, so the loop cannot run in circles.
    if (next && joined.insert(next->ID()).second) {
      chain.push_back(next);
      const ChainEnds n = EndsOf(*next, rule);
      // If the neighbour's first end meets the chain, its other end becomes the new chain end,
      // otherwise the reverse: from (10, 0), a line (10, 5) to (10, 0) moves the end to (10, 5).
      const bool forward = Coincide3d(n.a, f.end);
      f.end = forward ? n.b : n.a;
      f.endVertex = forward ? n.vb : n.va;
      f.current = next->ID();
      along.push_back(next);
      if (Coincide3d(f.end, f.start)) return;  // the chain closed
      continue;
    }
    // The first stop turns to the other side of the clicked graphic, the second one ends the
    // search. Reversing the list lets the second side be appended too: F, B, C becomes C, B, F and
    // then C, B, F, A, while chain holds F, B, C, A.
    if (switched) return;
    switched = true;
    std::swap(f.start, f.end);
    std::swap(f.startVertex, f.endVertex);
    f.current = first->ID();
    std::reverse(along.begin(), along.end());
  }
}

}  // namespace

ClickReach PlainReach(const host::View& view) {
  // A click exactly at the limit is refused here but accepted under the constrained rule, whose
  // reach is inclusive.
  return {view.ViewWidth() / kApertureDivisor, kPlainReachFactor, false};
}

ClickReach ConstrainedReach(const host::View& view) {
  return {view.ViewDiagonal() / kApertureDivisor, kConstrainedReachFactor, true};
}

host::Point3 WorldOfPixel(const host::View& view, double px, double py) {
  host::Point3 v = view.WindowToView(px, py);
  // The depth is dropped in view coordinates, before the change to world, so the point lies in the
  // view's zero plane even in a tilted view.
  v.z = 0;
  return view.ViewToWorld(v);
}

// Null means that the graphic cannot continue a chain. Under the constrained rule, one without a
// coincidence constraint is dropped before its vertex IDs are read; polylines take part under the
// plain rule only, and circles under neither.
std::optional<ChainEnds> NeighbourEnds(const host::Drawing& d, const host::Graphic& g, JoinRule rule) {
  const int32_t count = g.Vertices().Count();
  if (rule == JoinRule::Constrained && d.Constraints().CountFor(g.ID(), host::kCoincidenceKind) == 0)
    return std::nullopt;
  if (g.TypeName() == kArcKind) return count == kArcVertexCount ? std::optional(EndsOf(g, rule)) : std::nullopt;
  if (g.TypeName() == kGraphicKind)
    return count >= 2 && !g.Closed() && !IsBrokenGraphic(g) ? std::optional(EndsOf(g, rule)) : std::nullopt;
  if (g.TypeName() == kCurveKind) return count >= 1 ? std::optional(EndsOf(g, rule)) : std::nullopt;
  if (rule == JoinRule::Plain && g.TypeName() == kPolylineKind && !Picking::IsWidthPolyline(g) && count >= 1)
    return EndsOf(g, rule);
  return std::nullopt;
}

ClickChain FollowFromClick(host::Drawing& d, const host::View& view, double px, double py, JoinRule rule) {
  const host::Point3 click = WorldOfPixel(view, px, py);
  const ClickReach reach = rule == JoinRule::Plain ? PlainReach(view) : ConstrainedReach(view);
  com::Variant aperture(reach.aperture);
  auto picks = view.Pick(px, py, aperture);
  if (picks->entries.empty()) return {{}, ClickRejection::NothingClicked};
  const auto chosen = Picking::NearestReported(picks->entries, click, view.ViewSize(), [&](const host::PickEntry& e) {
    return e.graphic && ClickCandidate(d, *e.graphic, rule);
  });
  // The aperture is read back after the pick, so the limit rests on the value the variant holds
  // then.
  const double limit = reach.reachFactor * aperture.ToDouble();
  const double distance = chosen ? Distance(click, picks->entries[*chosen].point) : 0;
  if (!chosen || (reach.reachInclusive ? distance > limit : distance >= limit))
    return {{}, ClickRejection::CannotTakePart};
  const host::GraphicPtr first = picks->entries[*chosen].graphic;
  ClickChain out{{first}, std::nullopt};
  // A closed shape is complete in itself and is returned as a chain of one.
  if (IsClosedAlone(*first)) return out;
  if ((out.rejection = CheckClicked(*first, rule))) return {{}, out.rejection};
  // Without a coincidence constraint there is nothing to follow, so the clicked graphic is
  // returned alone and not refused.
  if (rule == JoinRule::Constrained && d.Constraints().CountFor(first->ID(), host::kCoincidenceKind) == 0)
    return out;
  std::vector<host::GraphicPtr> along;
  // The result already holds the clicked graphic and receives only the later ones; along starts
  // empty and gets the clicked one too.
  FollowChain(d, view, first, rule, out.graphics, along);
  // The chain shown in green along its course; the copies are made once it is known, as
  // each copy made during the follow would make the next pick re-measure the drawing.
  Highlight highlight(d, rule);
  for (const auto& g : along) highlight.Add(g);
  return out;
}

}  // namespace joincmd
