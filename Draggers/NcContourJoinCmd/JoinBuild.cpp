/*
 * Joins drawing graphics into contours in stages that share one vector of pieces. UsablePieces
 * filters the input and notes the two ends of each graphic, ChainPieces links pieces whose ends
 * meet, and JoinGroupToContour reads a chain's graphics as contour records, turns them to run one
 * way and writes a single graphic. Chains hold indices into the piece vector, so it must not be
 * reordered between the stages. BuildJoinContours and FinishConstrainedJoin run the stages and
 * open their undo scope only after at least one piece has proved usable.
 */
#include "JoinBuild.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "ContourGeometry.h"
#include "ContourGraphic.h"
#include "InitializeContour.h"
#include "JoinTies.h"
#include "Picking.h"
#include "UndoScope.h"

namespace joincmd {

namespace {

inline constexpr int32_t kModelSpace = 1;
inline constexpr const char* kPenStyleContinuous = "CONTINUOUS";

using geometry::Contour;

// The constrained list leaves out kPolylineKind, so a graphic of that kind can be joined under the
// plain rule only.
bool IsJoinKind(const host::Graphic& g, JoinRule rule) {
  if (rule == JoinRule::Plain)
    return cmdkit::Picking::IsOfType(g, {kCircleKind, kArcKind, kGraphicKind, kPolylineKind, kCurveKind});
  return cmdkit::Picking::IsOfType(g, {kCircleKind, kArcKind, kGraphicKind, kCurveKind});
}

// Gives the stored coordinates without applying the graphic's matrix, which is why GrowChain also
// compares matrices. An index outside the vertex data, a negative one included, raises through
// at().
host::Point3 RawPoint(const host::Graphic& g, int32_t index) {
  const host::VertexData& v = g.Vertices().Data().at(static_cast<size_t>(index));
  return {v.x, v.y, v.z};
}

// An arc joins at its vertices 1 and 2. Fewer than three vertices counts as coinciding, which
// keeps PieceOf from reading an arc end that is not there.
bool ArcEndsCoincide(const host::Graphic& g) {
  return g.Vertices().Count() < 3 || Coincide2d(RawPoint(g, 1), RawPoint(g, 2));
}

// The rules of a join set that leave a graphic out, each tested whatever the others said.
bool IsUsable(const host::Drawing& d, const host::Graphic& g, JoinRule rule) {
  const bool isGraphic = g.TypeName() == kGraphicKind;
  const int32_t vertices = g.Vertices().Count();
  const bool hasChildren = g.Graphics().Count() > 0;
  bool usable = IsJoinKind(g, rule);
  if (rule == JoinRule::Constrained)
    usable = usable && (cmdkit::Picking::IsSimple(g) || cmdkit::Picking(d).IsConstrained(g));
  if (g.TypeName() == kPolylineKind && cmdkit::Picking::IsWidthPolyline(g)) usable = false;
  if (InModelSpace(d) && !cmdkit::Picking::HasNoThickness(g)) usable = false;
  // With child graphics, the plain rule refuses fewer than 2 vertices and the constrained rule any
  // count but 2: a "GRAPHIC" with children and 5 vertices passes this test as plain but not as
  // constrained.
  const bool group = rule == JoinRule::Plain ? hasChildren && vertices < 2 : hasChildren && vertices != 2;
  if (isGraphic && (group || IsBrokenGraphic(g))) usable = false;
  if (g.TypeName() == kArcKind && ArcEndsCoincide(g)) usable = false;
  return usable;
}

// Vertex IDs are read only where constraints are followed: reading one gives the vertex an
// ID, which a plain join must not add to the user's graphics.
JoinPiece PieceOf(const host::GraphicPtr& g, size_t position, JoinRule rule) {
  JoinPiece p{g};
  const bool arc = g->TypeName() == kArcKind;
  if (g->Closed() && !arc) {
    // Both ends go to one far point that depends on the position: position 0 gives 99999.9 and
    // position 3 gives 100002.9. Two closed pieces thus lie at least 1 apart and cannot chain with
    // each other.
    const double far = static_cast<double>(position) + kClosedFarOffset;
    p.ends = {host::Point3{far, far, 0}, host::Point3{far, far, 0}};
    return p;
  }
  // These indices must agree with ArcEndsCoincide; other open graphics join at their first and
  // last vertex.
  const int32_t first = arc ? 1 : 0;
  const int32_t last = arc ? 2 : g->Vertices().Count() - 1;
  p.ends = {RawPoint(*g, first), RawPoint(*g, last)};
  if (rule == JoinRule::Constrained) p.vertexIds = {g->Vertices().ID(first), g->Vertices().ID(last)};
  return p;
}

// The growing end of a chain: where it is, the vertex there, and the matrix of its start.
struct ChainEnd {
  host::Point3 point;
  int32_t vertexId = 0;
};

// Which end of the piece continues the chain at `end` (0 or 1), or -1.
int ContinuingEnd(const host::Drawing& d, const JoinPiece& p, const ChainEnd& end, JoinRule rule) {
  for (int e = 0; e < 2; ++e) {
    // End 0 is tested first, so a piece with both ends at the point continues by end 0.
    if (!Coincide2d(p.ends[e], end.point)) continue;
    if (rule == JoinRule::Plain) return e;
    // Both vertex IDs of the piece must be positive, not just the one at the touching end, before
    // the drawing's constraints are asked.
    const bool held = end.vertexId > 0 && p.vertexIds[0] > 0 && p.vertexIds[1] > 0 &&
                      d.Constraints().Coincident(end.vertexId, p.vertexIds[e]);
    return held ? e : -1;  // the first coinciding end decides
  }
  return -1;
}

// The pieces by the cells of their ends, so that the pieces at a point are found without
// scanning the set: two coinciding ends lie in the same or a neighbouring cell.
class EndIndex {
 public:
  // A piece whose two ends share a cell is entered there twice; Near removes the repeat.
  explicit EndIndex(const std::vector<JoinPiece>& pieces) {
    for (size_t i = 0; i < pieces.size(); ++i)
      for (const auto& end : pieces[i].ends) cells_[CellOf(end)].push_back(i);
  }
  // The pieces with an end near `p`, each once, in ascending order.
  std::vector<size_t> Near(const host::Point3& p) const {
    std::vector<size_t> out;
    const Cell c = CellOf(p);
    // The nine cells are only a coarse filter: they can hold ends further away than the tolerance,
    // so the caller still has to test each piece with ContinuingEnd.
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto it = cells_.find({c.first + dx, c.second + dy});
        if (it != cells_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
      }
    // std::unique drops only adjacent repeats, so the sort has to come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

 private:
  using Cell = std::pair<int64_t, int64_t>;
  struct CellHash {
    size_t operator()(const Cell& c) const { return std::hash<int64_t>()(c.first * 1000003 ^ c.second); }
  };
  // The cell side equals the tolerance: x = 2.5e-6 falls in cell 2 and x = -0.5e-6 in cell -1.
  // Rounding down rather than towards zero keeps the cells around zero as wide as the others.
  static Cell CellOf(const host::Point3& p) {
    return {static_cast<int64_t>(std::floor(p.x / kPointTolerance)), static_cast<int64_t>(std::floor(p.y / kPointTolerance))};
  }
  std::unordered_map<Cell, std::vector<size_t>, CellHash> cells_;
};

// Grows from end 1 of the start piece, then turns the chain round and grows from end 0. With A
// from (0,0) to (1,0), B from (1,0) to (2,0) and C from (-1,0) to (0,0), a start at A first gives
// A, B; after the turn the chain is B, A and C is added, so the result is B, A, C.
std::vector<size_t> GrowChain(const host::Drawing& d, const std::vector<JoinPiece>& pieces, const EndIndex& index,
                              std::vector<bool>& taken, size_t start, JoinRule rule) {
  std::vector<size_t> chain{start};
  // The marks are shared by all chains of one run, so a piece enters one chain only; marking the
  // start also keeps it from being found as its own continuation.
  taken[start] = true;
  const host::Matrix4& m0 = pieces[start].graphic->Matrix();
  ChainEnd head{pieces[start].ends[0], pieces[start].vertexIds[0]};
  ChainEnd tail{pieces[start].ends[1], pieces[start].vertexIds[1]};
  bool reversed = false;
  for (;;) {
    size_t found = 0, candidate = 0;
    int candidateEnd = -1;
    for (size_t j : index.Near(tail.point)) {
      if (taken[j]) continue;
      const int e = ContinuingEnd(d, pieces[j], tail, rule);
      // Ends are compared in each graphic's own coordinates, so they mean the same place only when
      // the matrices are equal. The finished contour also gets a single matrix for the whole
      // chain.
      if (e < 0 || !(pieces[j].graphic->Matrix() == m0)) continue;
      ++found;
      candidate = j;
      candidateEnd = e;
    }
    // Growth stops at a gap and at a fork alike. At a fork the candidates stay unmarked and can
    // start or join later chains.
    if (found == 1) {
      chain.push_back(candidate);
      taken[candidate] = true;
      // A piece that touches with end 1 goes on from its end 0, and the other way round.
      const int other = 1 - candidateEnd;
      tail = {pieces[candidate].ends[other], pieces[candidate].vertexIds[other]};
      continue;
    }
    if (reversed) return chain;
    reversed = true;
    // After the swap the open start of the chain is the tail, so the same loop serves both
    // directions; the reversal keeps push_back adding at the growing end.
    std::swap(head, tail);
    std::reverse(chain.begin(), chain.end());
  }
}

// The pieces read as contour records, the first turned so that the chain begins at its
// free end.
std::vector<Contour> ReadPieces(std::span<const host::GraphicPtr> pieces) {
  geometry::InitializeContour reader(geometry::InitializeOptions::ForContourJoinCmd());
  std::vector<Contour> out(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    reader.RunInitialize(*pieces[i], out[i], 0, 0);
    // TakePart serves here as the mark of a record already appended, so it is cleared before
    // chaining begins.
    out[i].TakePart = false;
  }
  return out;
}

host::Point3 StartOf(const Contour& c) {
  const auto& p = c.Segm.front().xyBeg;
  return {p[0], p[1], p[2]};
}

// Needs at least one segment, as StartOf does; callers test NumSegm first.
host::Point3 EndOf(const Contour& c) {
  const auto& p = c.Segm[static_cast<size_t>(c.NumSegm - 1)].xyEnd;
  return {p[0], p[1], p[2]};
}

void Append(Contour& to, const Contour& piece) {
  for (int32_t s = 0; s < piece.NumSegm; ++s) to.AddSegment(piece.Segm[static_cast<size_t>(s)]);
}

// Appends the first unmarked piece that continues `result` at its end; false when none.
// `first` is the lowest piece that may be unmarked; pieces come in chain order, so the scan
// mostly ends at once.
bool GrowOnce(Contour& result, std::vector<Contour>& pieces, size_t& first) {
  while (first < pieces.size() && pieces[first].TakePart) ++first;
  const host::Point3 end = EndOf(result);
  for (size_t i = first; i < pieces.size(); ++i) {
    Contour& piece = pieces[i];
    if (piece.TakePart || piece.NumSegm == 0) continue;
    // The start is tested before the end, so a record that begins and ends at this point is
    // appended without being turned.
    if (Coincide2d(StartOf(piece), end)) {
      Append(result, piece);
    } else if (Coincide2d(EndOf(piece), end)) {
      // Turned in place, so that its former end meets the end of the result and the segments
      // follow on in order.
      geometry::ReverseContour(piece);
      Append(result, piece);
    } else {
      continue;
    }
    piece.TakePart = true;
    return true;
  }
  return false;
}

// Takes the records by value because it turns and marks them while working.
Contour ChainRecords(std::vector<Contour> pieces) {
  if (pieces.size() >= 2 && pieces[0].NumSegm > 0 && pieces[1].NumSegm > 0) {
    const host::Point3 s0 = StartOf(pieces[0]);
    // If the first runs from (0,0) to (1,0) and the second from (0,0) to (0,1), the first is
    // turned to end at (0,0), where the second can follow.
    if (Coincide2d(s0, StartOf(pieces[1])) || Coincide2d(s0, EndOf(pieces[1]))) geometry::ReverseContour(pieces[0]);
  }
  Contour result = pieces[0];
  pieces[0].TakePart = true;
  if (result.NumSegm == 0) return result;
  size_t first = 0;
  while (GrowOnce(result, pieces, first)) {
  }
  const bool allTaken = std::all_of(pieces.begin(), pieces.end(), [](const Contour& c) { return c.TakePart; });
  if (!allTaken) {
    // Records left unmarked may continue the other end, so the result is turned and grown once
    // more; the scan restarts at 0 and skips the marked ones.
    geometry::ReverseContour(result);
    first = 0;
    while (GrowOnce(result, pieces, first)) {
    }
  }
  return result;
}

void StyleContour(const host::Drawing& d, host::Graphic& c) {
  c.SetPenColor(cmdkit::kJoinPenColor);
  c.SetPenWidth(cmdkit::kJoinPenWidth);
  c.SetName(kContourName);
  c.SetLayer(kContourLayer);
  c.Properties().Set("BrushStyle", com::Variant(std::string()));
}

// A chain of one graphic under the plain rule: a restyled copy of it.
host::GraphicPtr CopyAsContour(const host::Drawing& d, const host::GraphicPtr& source) {
  // The copy does not pass through contour records, and the source graphic keeps its own style.
  host::GraphicPtr copy = source->Duplicate();
  StyleContour(d, *copy);
  copy->Draw();
  return copy;
}

// Only a layer that is found and not selectable blocks deletion; an empty layer name or an unknown
// layer does not.
bool LayerAllowsDeletion(const host::Drawing& d, const host::Graphic& g) {
  auto layer = g.Layer().empty() ? nullptr : d.Layers().Item(g.Layer());
  return !layer || layer->Selectable();
}

void DeleteSources(cmdkit::UndoScope& scope, const host::Drawing& d, const std::vector<JoinPiece>& pieces,
                   const std::vector<std::vector<size_t>>& chains) {
  const cmdkit::Picking picking(d);
  for (const auto& chain : chains)
    for (size_t i : chain) {
      const host::GraphicPtr& g = pieces[i].graphic;
      if (!g->InDrawing() || g->Deleted() || !LayerAllowsDeletion(d, *g) || picking.IsUsedByOperation(*g)) continue;
      // The graphic is entered in the undo scope before it is deleted, while it is still in the
      // drawing.
      scope.Enter(g, host::UndoAction::Deleted);
      g->Delete();
    }
}

std::vector<host::GraphicPtr> ChainGraphics(const std::vector<JoinPiece>& pieces, const std::vector<size_t>& chain) {
  std::vector<host::GraphicPtr> out;
  out.reserve(chain.size());
  for (size_t i : chain) out.push_back(pieces[i].graphic);
  return out;
}

void CollectIds(BuildResult& result, const std::vector<JoinPiece>& pieces, const std::vector<size_t>& chain) {
  for (size_t i : chain) result.joinIds.push_back(pieces[i].graphic->ID());
}

}  // namespace

// A missing or non-numeric "TileMode" counts as not being in model space.
bool InModelSpace(const host::Drawing& d) {
  const com::Variant mode = d.Properties().Get("TileMode");
  return !mode.IsEmpty() && mode.IsNumeric() && mode.ToI4() == kModelSpace;
}

double Distance(const host::Point3& a, const host::Point3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Each axis is tested by itself, so (0,0) and (0.9e-6,0.9e-6) coincide although they lie about
// 1.27e-6 apart.
bool Coincide2d(const host::Point3& a, const host::Point3& b) {
  return std::fabs(a.x - b.x) < kPointTolerance && std::fabs(a.y - b.y) < kPointTolerance;
}

bool Coincide3d(const host::Point3& a, const host::Point3& b) {
  return Coincide2d(a, b) && std::fabs(a.z - b.z) < kPointTolerance;
}

bool IsBrokenGraphic(const host::Graphic& g) {
  const auto& data = g.Vertices().Data();
  // The first vertex is skipped whatever its flag; the min keeps the start iterator within an
  // empty list.
  return std::any_of(data.begin() + std::min<size_t>(1, data.size()), data.end(),
                     [](const host::VertexData& v) { return (v.flags & host::VertexPenDown) == 0; });
}

std::vector<JoinPiece> UsablePieces(const host::Drawing& d, std::span<const host::GraphicPtr> set, JoinRule rule) {
  std::vector<JoinPiece> out;
  std::unordered_set<int32_t> seen;
  for (const auto& g : set) {
    // The ID is noted only for live graphics, and a repeated one is dropped here, as otherwise a
    // graphic could chain with itself.
    if (!g || !g->InDrawing() || g->Deleted() || !seen.insert(g->ID()).second) continue;
    // out.size() is the position the piece is about to take, which gives each closed piece its own
    // far point.
    if (IsUsable(d, *g, rule)) out.push_back(PieceOf(g, out.size(), rule));
  }
  return out;
}

std::vector<std::vector<size_t>> ChainPieces(const host::Drawing& d, const std::vector<JoinPiece>& pieces,
                                             JoinRule rule, size_t maxChains) {
  std::vector<std::vector<size_t>> chains;
  std::vector<bool> taken(pieces.size(), false);
  const EndIndex index(pieces);
  // Starts run upwards from piece 0, so a limit of 1 yields just the chain through the first
  // usable piece.
  for (size_t s = 0; s < pieces.size() && chains.size() < maxChains; ++s)
    if (!taken[s]) chains.push_back(GrowChain(d, pieces, index, taken, s, rule));
  return chains;
}

void ReverseGroupOrder(host::Graphic& group) {
  host::Graphics& children = group.Graphics();
  std::vector<host::GraphicPtr> all;
  while (children.Count() > 0) all.push_back(children.Remove(0));
  // All children are taken out before any is put back: 1, 2, 3 becomes 3, 2, 1.
  for (auto it = all.rbegin(); it != all.rend(); ++it) children.AddGraphic(*it);
}

host::GraphicPtr JoinGroupToContour(host::Drawing& d, std::span<const host::GraphicPtr> pieces,
                                    const host::Matrix4& m) {
  Contour joined = ChainRecords(ReadPieces(pieces));
  host::GraphicPtr contour =
      cmdkit::WriteContourGraphic(joined, d.Graphics(), cmdkit::ContourGraphicPreset::ForContourJoinCmd());
  StyleContour(d, *contour);
  contour->Properties().Set("PenStyle", com::Variant(std::string(kPenStyleContinuous)));
  if (InModelSpace(d)) contour->Properties().Set("Thickness", com::Variant(int16_t{0}));
  // Callers pass the matrix of the chain's front piece, which GrowChain has found equal to that of
  // the other pieces.
  contour->SetMatrix(m);
  contour->Draw();
  return contour;
}

BuildResult BuildJoinContours(const std::shared_ptr<host::Drawing>& d, std::span<const host::GraphicPtr> set,
                              bool deleteOriginals, std::string_view undoName) {
  BuildResult result;
  const std::vector<JoinPiece> pieces = UsablePieces(*d, set, JoinRule::Plain);
  if (pieces.empty()) return result;
  // Each chain takes at least one piece, so this limit never cuts the list short.
  const auto chains = ChainPieces(*d, pieces, JoinRule::Plain, pieces.size());
  cmdkit::UndoScope scope(d, undoName);
  for (const auto& chain : chains) {
    host::GraphicPtr contour = chain.size() < 2
                                   ? CopyAsContour(*d, pieces[chain.front()].graphic)
                                   : JoinGroupToContour(*d, ChainGraphics(pieces, chain), pieces[chain.front()].graphic->Matrix());
    scope.Enter(contour, host::UndoAction::Added);
    result.contours.push_back(contour);
    CollectIds(result, pieces, chain);
  }
  // Deletion waits until every contour exists, since the builders still read the source graphics.
  if (deleteOriginals) DeleteSources(scope, *d, pieces, chains);
  scope.Close();
  return result;
}

BuildResult FinishConstrainedJoin(const std::shared_ptr<host::Drawing>& d, std::span<const host::GraphicPtr> set,
                                  std::string_view undoName) {
  BuildResult result;
  const std::vector<JoinPiece> pieces = UsablePieces(*d, set, JoinRule::Constrained);
  if (pieces.empty()) return result;
  // front() needs a chain to exist, which the test for empty pieces ensures.
  const std::vector<size_t> chain = ChainPieces(*d, pieces, JoinRule::Constrained, 1).front();
  const std::vector<host::GraphicPtr> sources = ChainGraphics(pieces, chain);
  cmdkit::UndoScope scope(d, undoName);
  // A chain of one is also written through contour records here, not copied as in the plain build.
  host::GraphicPtr contour = JoinGroupToContour(*d, sources, pieces[chain.front()].graphic->Matrix());
  scope.Enter(contour, host::UndoAction::Added);
  CollectIds(result, pieces, chain);
  // CollectIds has to run before this, because the IDs written to the contour are those gathered
  // in the result.
  cmdkit::WriteJoinIds(*contour, result.joinIds);
  cmdkit::AddJoinTies(*d, sources, contour);
  result.contours.push_back(contour);
  scope.Close();
  return result;
}

}  // namespace joincmd
