// Rebuilding a joined contour graphic from its source graphics. The new outline is made
// in memory and checked before anything in the drawing changes; the graphic's vertices
// are then replaced in one undoable change, or left as they were.
#include <cmath>
#include <optional>

#include "CAMContours.h"
#include "ComError.h"
#include "ContourGeometry.h"
#include "InitializeContour.h"
#include "JoinContour.h"
#include "ParseIdList.h"

namespace geometry {

namespace {

constexpr double kCoincide = 1e-6;    // chain ends meet
constexpr double kShortChord = 1e-5;  // an arc this short adds only its end vertex
constexpr double kCloseGap = 1e-4;    // rebuilt ends this close are closed exactly
constexpr double kRadiusMatch = 1e-6;

struct Outline {
  std::vector<host::VertexData> vertices;
  bool closed = false;
};

host::VertexData Plain(double x, double y) {
  return {x, y, 0, host::VertexPenDown | host::VertexSelectable};
}
host::VertexData ArcVertex(double x, double y) {
  return {x, y, 0, host::VertexPenDown | host::VertexSelectable | host::VertexArcControl};
}

bool Coincide(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) < kCoincide && std::fabs(y1 - y2) < kCoincide;
}

const Segment& First(const Contour& c) {
  return c.Segm[0];
}
const Segment& Last(const Contour& c) {
  return c.Segm[static_cast<size_t>(c.NumSegm - 1)];
}

// The polyline encoding of the chain: a line adds its end; an arc its centre and its
// direction vertex (both flagged) and its end. A circle becomes two half circles.
Outline Encode(const Contour& j) {
  Outline n;
  const Segment& s0 = First(j);
  if (s0.IsCircle()) {
    const double xc = s0.xyCent[0], yc = s0.xyCent[1], r = s0.R;
    if (!(r > 1e-6)) return n;  // no outline: the rebuild fails
    const double x1 = xc + r, y1 = yc;
    n.vertices = {Plain(x1, y1),     ArcVertex(xc, yc), ArcVertex(xc, yc + r),
                  Plain(xc - r, y1), ArcVertex(xc, yc), ArcVertex(xc, yc - r),
                  Plain(x1, y1)};
    n.closed = true;
    return n;
  }
  n.vertices.push_back(Plain(s0.xyBeg[0], s0.xyBeg[1]));
  for (int32_t i = 0; i < j.NumSegm; ++i) {
    const Segment& s = j.Segm[static_cast<size_t>(i)];
    if (s.IsArc() && std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]) > kShortChord) {
      const double xs = s.xyBeg[0], ys = s.xyBeg[1], xc = s.xyCent[0], yc = s.xyCent[1];
      double xd, yd;
      if (s.R <= 1e-6) {
        xd = s.xyMid[0];
        yd = s.xyMid[1];
      } else if (s.Rot == 1) {
        xd = xc - (ys - yc);
        yd = yc + (xs - xc);
      } else {
        xd = xc + (ys - yc);
        yd = yc - (xs - xc);
      }
      n.vertices.push_back(ArcVertex(xc, yc));
      n.vertices.push_back(ArcVertex(xd, yd));
    }
    n.vertices.push_back(Plain(s.xyEnd[0], s.xyEnd[1]));
  }
  host::VertexData& first = n.vertices.front();
  host::VertexData& last = n.vertices.back();
  if (n.vertices.size() > 1 && std::fabs(first.x - last.x) < kCloseGap &&
      std::fabs(first.y - last.y) < kCloseGap) {
    last.x = first.x;
    last.y = first.y;
    n.closed = true;
  }
  return n;
}

// Whether the outline can replace a graphic's vertices: enough vertices, finite
// coordinates, and every arc group's ends on one circle about its centre.
bool Valid(const Outline& n) {
  const auto& v = n.vertices;
  if (v.size() < 2) return false;
  for (const auto& p : v)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!(v[i].flags & host::VertexArcControl)) continue;
    // An arc group: start, centre, direction vertex, end.
    if (i == 0 || i + 2 >= v.size() || !(v[i + 1].flags & host::VertexArcControl) ||
        (v[i + 2].flags & host::VertexArcControl))
      return false;
    const double r1 = std::hypot(v[i - 1].x - v[i].x, v[i - 1].y - v[i].y);
    const double r2 = std::hypot(v[i + 2].x - v[i].x, v[i + 2].y - v[i].y);
    if (!(std::fabs(r1 - r2) <= kRadiusMatch)) return false;
    i += 1;
  }
  return true;
}

bool IsSingleArcGroup(const Outline& n) {
  const auto& v = n.vertices;
  return v.size() == 4 && !(v[0].flags & host::VertexArcControl) &&
         (v[1].flags & host::VertexArcControl) && (v[2].flags & host::VertexArcControl) &&
         !(v[3].flags & host::VertexArcControl);
}

}  // namespace

Contour ChainJoinPieces(std::vector<Contour>& pieces, int32_t& firstGap) {
  firstGap = -1;
  if (pieces.empty()) return {};
  if (pieces.size() > 1) {
    const Segment& s0 = First(pieces[0]);
    const Segment& b = First(pieces[1]);
    const Segment& e = Last(pieces[1]);
    if (Coincide(s0.xyBeg[0], s0.xyBeg[1], b.xyBeg[0], b.xyBeg[1]) ||
        Coincide(s0.xyBeg[0], s0.xyBeg[1], e.xyEnd[0], e.xyEnd[1]))
      ReverseContour(pieces[0]);
  }
  Contour j = pieces[0];
  j.Segm.resize(static_cast<size_t>(j.NumSegm));
  for (size_t k = 1; k < pieces.size(); ++k) {
    const Segment& chainEnd = Last(j);
    const double x = chainEnd.xyEnd[0], y = chainEnd.xyEnd[1];
    const Segment& end = Last(pieces[k]);
    if (Coincide(end.xyEnd[0], end.xyEnd[1], x, y)) ReverseContour(pieces[k]);
    const Segment& start = First(pieces[k]);
    if (firstGap < 0 && !Coincide(start.xyBeg[0], start.xyBeg[1], x, y))
      firstGap = static_cast<int32_t>(k);
    for (int32_t i = 0; i < pieces[k].NumSegm; ++i)
      j.AddSegment(pieces[k].Segm[static_cast<size_t>(i)]);
  }
  return j;
}

bool CAMContours::UpdateJoinContour(const host::GraphicPtr& GrCont) {
  if (!GrCont) return false;
  auto d = GrCont->Drawing();  // the graphic's own drawing, never the active one
  if (!d) return false;
  com::Variant text = GrCont->GetProperty("IDsJoinContour");
  if (!text.IsString() || text.ToString().empty()) return false;
  std::vector<int32_t> ids;
  int32_t count = 0;
  if (!ParseIdList(text.ToString(), ids, count) || count == 0) return false;

  std::vector<host::GraphicPtr> sources;
  for (int32_t k = 0; k < count; ++k)
    if (auto g = d->GraphicByID(ids[static_cast<size_t>(k)])) sources.push_back(g);
  if (sources.empty()) return false;

  InitializeContour reader(InitializeOptions::ForGeometry());
  std::vector<Contour> pieces;
  for (const auto& g : sources) {
    Contour c;
    reader.RunInitialize(*g, c, 0, 0);  // a source that cannot be read stops the rebuild
    if (c.NumSegm > 0) pieces.push_back(std::move(c));
  }
  if (pieces.empty()) return false;
  int32_t firstGap = -1;  // pieces that do not touch are appended as they are
  Outline n = Encode(ChainJoinPieces(pieces, firstGap));

  const std::string& kind = GrCont->TypeName();
  const bool curveTarget = kind == "ARC" || kind == "CIRCLE";
  if (curveTarget && std::fabs(GrCont->ArcParameters()[6] - 1) >= 1e-6)
    return true;  // an elliptic curve is left as it is
  if (!Valid(n)) return false;

  // The new vertices in the graphic's own coordinates.
  std::vector<host::VertexData> data;
  const host::Matrix4 toLocal = GrCont->Matrix().Inverse();
  auto local = [&](const host::VertexData& w) {
    host::Point3 p = toLocal.Apply({w.x, w.y, w.z});
    return host::VertexData{p.x, p.y, p.z, w.flags};
  };
  if (curveTarget) {
    if (!IsSingleArcGroup(n) || GrCont->Vertices().Count() < 4) return false;
    // Centre, start, end and direction vertex take the new values; z and flags stay.
    data = GrCont->Vertices().Data();
    const int from[4] = {1, 0, 3, 2};
    for (int k = 0; k < 4; ++k) {
      host::VertexData p = local(n.vertices[static_cast<size_t>(from[k])]);
      data[static_cast<size_t>(k)].x = p.x;
      data[static_cast<size_t>(k)].y = p.y;
    }
  } else {
    for (const auto& w : n.vertices) data.push_back(local(w));
  }
  for (const auto& p : data)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;

  // One change, inside the caller's undo record when one is open.
  auto record = d->StartUndoRecord("Update Join Contour");
  try {
    record->AddGraphic(GrCont, host::UndoAction::Modified);
  } catch (const std::exception&) {
    record->Discard();
    throw;
  }
  GrCont->Vertices().MutableData() = std::move(data);
  if (!curveTarget) GrCont->SetClosed(n.closed);
  record->Close();
  return true;
}

}  // namespace geometry
