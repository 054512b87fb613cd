// The rebuild of a joined contour from its sources:
//   1. each source is read as a piece (one contour), sources that give none are left out;
//   2. the pieces are chained head to tail, each turned to start where the chain ends; a
//      piece that does not start there is a gap, and a closed contour whose chain no longer
//      closes has one at its end: a constrained line or arc found there joins the list and
//      the contour is rebuilt through it, otherwise nothing changes;
//   3. the chain is written as a new graphic and its geometry moved into the joined one,
//      which keeps its ID, pen, layer and ties (a joined arc whose first source is no arc
//      is replaced by the new polyline in one undoable step).
#include <algorithm>
#include <array>
#include <cmath>

#include "ComError.h"
#include "ConstraintApi.h"
#include "ContourGeometry.h"
#include "ContourGraphic.h"
#include "HandleTable.h"
#include "HitTest.h"
#include "InitializeContour.h"
#include "JoinContour.h"
#include "JoinContourTie.h"
#include "JoinTies.h"

namespace jointie {

using geometry::Contour;
using geometry::Segment;
using host::Drawing;
using host::Graphic;
using host::GraphicPtr;

namespace {

// The pick aperture of the gap search, in drawing units.
constexpr double kGapAperture = 1e-4;
// An arc graphic whose axis ratio lies this close to 1 is circular.
constexpr double kCircular = 1e-6;
// The arc parameter that holds the axis ratio.
constexpr size_t kAxisRatio = 6;
// The constraint kind a gap candidate must carry.
constexpr int32_t kCoincidenceKind = 1;
constexpr const char* kArcKind = "ARC";
constexpr const char* kCircleKind = "CIRCLE";
constexpr const char* kPlainKind = "GRAPHIC";
constexpr const char* kPolylineKind = "WFW50Polyline";

bool Meet(double x0, double y0, double x1, double y1) {
  return std::fabs(x0 - x1) < kMeet && std::fabs(y0 - y1) < kMeet;
}

const Segment& First(const Contour& c) {
  return c.Segm[0];
}
const Segment& Last(const Contour& c) {
  return c.Segm[static_cast<size_t>(c.NumSegm) - 1];
}

bool Finite(const std::array<double, 3>& p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]);
}

bool FinitePiece(const Contour& c) {
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[static_cast<size_t>(i)];
    if (!Finite(s.xyBeg) || !Finite(s.xyEnd) ||
        ((s.IsArc() || s.IsCircle()) && (!Finite(s.xyCent) || !std::isfinite(s.R))))
      return false;
  }
  return true;
}

bool IsCurve(const std::string& kind) {
  return kind == kArcKind || kind == kCircleKind;
}

// Whether the joined contour's first and last vertices meet (none: open).
bool JoinedClosed(Graphic& joined) {
  const auto pts = ties::VertexPoints(joined, true);
  return !pts.empty() && Meet(pts.front().x, pts.front().y, pts.back().x, pts.back().y);
}

// Whether the graphic is a circular arc or circle (its axis ratio is 1).
bool Circular(const Graphic& g) {
  try {
    return std::fabs(g.ArcParameters()[kAxisRatio] - 1) < kCircular;
  } catch (const com::ComError& e) {
    if (e.Hr() != com::E_FAIL) throw;
    return false;  // no arc data (the host's E_FAIL for a graphic of another kind): not circular
  }
}

// Sets x and y of the vertex in drawing coordinates; z stays.
void SetXY(Graphic& g, int32_t index, double x, double y) {
  auto& v = g.Vertices();
  ties::CoordinateMode world(v, true);
  const host::Point3 p = v.Point(index);
  v.SetPoint(index, {x, y, p.z});
}

// The joined graphic's vertices in place of the ones it has, in drawing coordinates, z 0.
void ReplaceVertices(Graphic& g, const std::vector<host::VertexData>& with) {
  auto& v = g.Vertices();
  ties::CoordinateMode world(v, true);
  v.Clear();
  for (const auto& p : with)
    v.Add(p.x, p.y, 0, true, true, (p.flags & host::VertexArcControl) != 0);
}

// A circle as two counter-clockwise half circles from its point at angle 0.
std::vector<host::VertexData> HalfCircles(Graphic& circle) {
  const auto pts = ties::VertexPoints(circle, true);
  const host::Point3 c = pts.at(0), p = pts.at(1);
  const double r = std::hypot(p.x - c.x, p.y - c.y);
  const uint32_t plain = host::VertexPenDown | host::VertexSelectable;
  const uint32_t mark = plain | host::VertexArcControl;
  return {{p.x, p.y, 0, plain},     {c.x, c.y, 0, mark}, {c.x, c.y + r, 0, mark},
          {c.x - r, p.y, 0, plain}, {c.x, c.y, 0, mark}, {c.x, c.y - r, 0, mark},
          {p.x, p.y, 0, plain}};
}

std::vector<host::VertexData> WorldVertices(Graphic& g) {
  auto& v = g.Vertices();
  ties::CoordinateMode world(v, true);
  std::vector<host::VertexData> out;
  out.reserve(static_cast<size_t>(v.Count()));
  for (int32_t i = 0; i < v.Count(); ++i) {
    const host::Point3 p = v.Point(i);
    out.push_back({p.x, p.y, p.z, v.Flags(i)});
  }
  return out;
}

// A candidate of the gap search: no source yet, a line or arc, bound by a constraint.
bool IsCandidate(Drawing& d, const Graphic& g, const std::vector<int32_t>& ids, int32_t joinedId) {
  if (g.ID() == joinedId || std::find(ids.begin(), ids.end(), g.ID()) != ids.end()) return false;
  if (g.TypeName() != kArcKind && g.TypeName() != kPlainKind) return false;
  // A count that cannot be had raises: a candidate left out would leave the gap open.
  const int32_t handle = hostapi::HandleTable::Instance().Of(d.Self());
  return hostapi::wfmGraphicGetConstrainCount(handle, g.ID(), kCoincidenceKind) > 0;
}

}  // namespace

std::vector<Contour> ReadJoinPieces(const std::vector<GraphicPtr>& sources) {
  geometry::InitializeContour reader(geometry::InitializeOptions::ForJoinTie());
  std::vector<Contour> pieces;
  for (const auto& g : sources) {
    Contour c;
    try {
      reader.RunInitialize(*g, c, 0, 0);
    } catch (const com::ComError& e) {
      // A graphic the reader refuses (its argument) gives no piece, as one without
      // segments; any other failure is raised.
      if (e.Hr() != com::E_INVALIDARG) throw;
      continue;
    }
    if (c.NumSegm < 1 || !FinitePiece(c)) continue;
    c.GrID = g->ID();
    pieces.push_back(std::move(c));
  }
  return pieces;
}

bool JoinContourTie::RebuildJoinedContour(Drawing& d, Sources& sources, GraphicPtr& joined,
                                          const std::vector<int32_t>& ids) {
  const bool closed = JoinedClosed(*joined);
  std::vector<Contour> pieces = ReadJoinPieces(sources);
  if (pieces.empty()) return false;
  int32_t gap = -1;
  Contour chain = geometry::ChainJoinPieces(pieces, gap);
  if (gap > 0) {
    // Pieces j and j + 1 no longer meet: a graphic at either end of piece j may bridge them.
    const Contour& piece = pieces[static_cast<size_t>(gap - 1)];
    const int32_t after = piece.GrID;
    if (!FillGap(d, sources, joined, ids, First(piece).xyBeg[0], First(piece).xyBeg[1], after))
      FillGap(d, sources, joined, ids, Last(piece).xyEnd[0], Last(piece).xyEnd[1], after);
    sources.clear();
    return false;
  }
  if (closed && chain.NumSegm > 1 && pieces.size() > 1) {
    const Segment& a = First(chain);
    const Segment& b = Last(chain);
    if (std::fabs(a.xyBeg[0] - b.xyEnd[0]) > kMeet || std::fabs(a.xyBeg[1] - b.xyEnd[1]) > kMeet) {
      FillGap(d, sources, joined, ids, b.xyEnd[0], b.xyEnd[1], 0);
      sources.clear();
      return false;
    }
  }
  WriteJoined(d, sources, joined, chain);
  return true;
}

bool JoinContourTie::FillGap(Drawing& d, Sources& sources, GraphicPtr& joined,
                             const std::vector<int32_t>& ids, double x, double y, int32_t after) {
  auto view = d.ActiveView();
  if (!view || !std::isfinite(x) || !std::isfinite(y)) return false;
  double px = 0, py = 0;
  view->ViewToWindow(view->WorldToView({x, y, 0}), px, py);
  com::Variant aperture(kGapAperture);
  auto picked = view->Pick(px, py, aperture);
  if (!picked) return false;
  GraphicPtr found;
  for (const auto& e : picked->entries)
    if (e.graphic && IsCandidate(d, *e.graphic, ids, joined->ID())) {
      found = e.graphic;
      break;
    }
  if (!found) return false;
  Sources grown;
  grown.reserve(sources.size() + 1);
  for (const auto& g : sources) {
    grown.push_back(g);
    if (after != 0 && g->ID() == after) grown.push_back(found);
  }
  if (after == 0 || grown.size() == sources.size()) grown.push_back(found);
  const std::vector<int32_t> grownIds = IdsOf(grown);
  const std::vector<int32_t> before = IdsOf(sources);
  cmdkit::WriteJoinIds(*joined, grownIds);
  try {
    RebuildJoinedContour(d, grown, joined, grownIds);
  } catch (const std::exception&) {
    cmdkit::WriteJoinIds(*joined, before);  // the graphic joins the list only with its tie
    throw;
  }
  sources.clear();
  RegenerateDependentOperations(d, *joined);
  d.TieSets().Add(kProgId, found, joined, 0, 0);
  return true;
}

void JoinContourTie::WriteJoined(Drawing& d, const Sources& sources, GraphicPtr& joined,
                                 Contour& chain) {
  GraphicPtr made = cmdkit::WriteFreeContourGraphic(
      chain, d, cmdkit::ContourGraphicPreset::ForJoinTie(), joined.get());
  const std::string& j = joined->TypeName();
  const std::string& n = made->TypeName();
  const GraphicPtr& first = sources.front();
  bool replaced = false;
  try {
    if (IsCurve(j) && n == kPolylineKind && IsCurve(first->TypeName()) &&
        joined->Vertices().Count() >= 4 && made->Vertices().Count() >= 4 && Circular(*first)) {
      // The joined arc stays an arc: centre, start, end and the quarter point.
      const auto v = WorldVertices(*made);
      const int from[4] = {1, 0, 3, 2};
      for (int k = 0; k < 4; ++k)
        SetXY(*joined, k, v[static_cast<size_t>(from[k])].x, v[static_cast<size_t>(from[k])].y);
    } else if (IsCurve(j) && n == kPolylineKind && IsCurve(first->TypeName()) &&
               joined->Vertices().Count() >= 4 && first->Vertices().Count() >= 4) {
      // An elliptic source: the joined arc takes its defining vertices.
      const auto v = WorldVertices(*first);
      for (int k = 0; k < 4; ++k)
        SetXY(*joined, k, v[static_cast<size_t>(k)].x, v[static_cast<size_t>(k)].y);
    } else if (IsCurve(j) && n == kPolylineKind && !IsCurve(first->TypeName())) {
      // An arc cannot hold the chain: the new polyline takes the joined graphic's place,
      // its ID and so its ties, in one undoable step.
      // The writer lent it the joined graphic's pen, layer and name; the list goes along.
      made->SetProperty(cmdkit::kJoinIdsProperty, com::Variant(cmdkit::JoinIdsText(*joined)));
      auto record = d.StartUndoRecord("");
      try {
        d.ReplaceGraphic(record, joined, made);
      } catch (const std::exception&) {
        record->Discard();
        throw;
      }
      record->Close();
      replaced = true;
      joined = made;
    } else if ((j == kPolylineKind || j == kPlainKind) && n == kCircleKind) {
      ReplaceVertices(*joined, HalfCircles(*made));
    } else {
      ReplaceVertices(*joined, WorldVertices(*made));
    }
  } catch (const std::exception&) {
    if (!replaced) made->Delete();
    throw;
  }
  if (!replaced) made->Delete();
  joined->Draw();
  if (std::find(reshaped_.begin(), reshaped_.end(), joined->ID()) == reshaped_.end())
    reshaped_.push_back(joined->ID());
}

}  // namespace jointie
