#include "TrajectoryGraphic.h"

#include <cmath>

#include "ArcPieces.h"
#include "CAMProps.h"
#include "ContourGeometry.h"
#include "CorePoint.h"
#include "Messages.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"

namespace enginekit {

using com::Variant;
using geometry::kPi;
using geometry::kTwoPi;

namespace {

using geometry::core::Point2;

// An "ARC" child about (xc, yc) from angle a to angle b (b < a runs clockwise) at z,
// beginning at `from` and ending at `to`.
void AddArcChild(host::Graphic& parent, double xc, double yc, double r, double a, double b,
                 Point2 from, Point2 to, double z) {
  auto arc = parent.Graphics().Add("ARC");
  auto& v = arc->Vertices();
  v.SetWorldCoordinates(true);
  const double turn = b >= a ? kPi / 2 : -kPi / 2;  // a quarter turn in the arc's sense
  v.Add(xc, yc, z, false);
  v.Add(from.x, from.y, z, false);
  v.Add(to.x, to.y, z, false);
  v.Add(xc + r * std::cos(a + turn), yc + r * std::sin(a + turn), z, false);
  SetMovePen(*arc);
  arc->SetPenColor(kCutPen);
}

void AddArcMove(host::Graphic& toolpath, const geometry::Segment& s, double maxArc) {
  const double r = std::fabs(s.R), xc = s.xyCent[0], yc = s.xyCent[1];
  if (!(r > 0) || !std::isfinite(r)) throw com::ComError(com::E_INVALIDARG, "arc radius");
  const double sinS = (s.xyBeg[1] - yc) / r, cosS = (s.xyBeg[0] - xc) / r;
  const double start = geometry::AngleFromSinCos(sinS, cosS);
  const int16_t rot = s.Rot == -1 ? -1 : 1;
  double sweep = kTwoPi;
  if (s.IsArc()) {
    const double sinG = ((s.xyEnd[1] - yc) * cosS - (s.xyEnd[0] - xc) * sinS) / r;
    const double cosG = ((s.xyEnd[1] - yc) * sinS + (s.xyEnd[0] - xc) * cosS) / r;
    sweep = geometry::AngleFromSinCos(sinG, cosG);
    if (rot == -1) sweep = kTwoPi - sweep;
  }
  int32_t n = ArcPieceCount(sweep, maxArc);
  // A full circle always goes out as arcs: the program output takes no circles.
  if (s.IsCircle() && n < 2) n = 2;
  const double step = sweep / n;
  auto at = [&](double angle) {
    return Point2{xc + r * std::cos(angle), yc + r * std::sin(angle)};
  };
  for (int32_t k = 0; k < n; ++k) {
    const double a = start + k * step * rot, b = start + (k + 1) * step * rot;
    // The pieces begin and end exactly where the move does.
    const Point2 from = k == 0 ? Point2{s.xyBeg[0], s.xyBeg[1]} : at(a);
    const Point2 to = k + 1 == n && s.IsArc() ? Point2{s.xyEnd[0], s.xyEnd[1]}
                      : k + 1 == n            ? Point2{s.xyBeg[0], s.xyBeg[1]}
                                              : at(b);
    AddArcChild(toolpath, xc, yc, r, a, b, from, to, s.xyBeg[2]);
  }
}

bool Finite(const host::VertexData& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

double ReadMaxArcAngle() {
  double degrees = 0;
  jobstore::CAMToolSetPtr toolSet;
  try {
    auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
        jobstore::progid::kNcJobStore);
    toolSet = store->GetToolSet();
    if (toolSet) degrees = toolSet->GetPropertyByName(camprops::key::CAM_MaxArcAngle).ToDouble();
  } catch (const com::ComError&) {
    degrees = 0;  // an angle that cannot be read is repaired below like one out of range
  }
  double radians = std::isfinite(degrees) ? DegToRad(degrees) : 0;
  if (radians > kTwoPi || radians < 1e-6) {
    try {
      if (toolSet) toolSet->SetPropertyByName(camprops::key::CAM_MaxArcAngle, Variant(180.0));
    } catch (const com::ComError&) {
      // The job keeps its value and is repaired again next time; this path uses 180.
    }
    radians = kPi;
  }
  return radians;
}

int32_t PenOfMove(int16_t upDown) {
  const auto kind = toolpath::KindOfUpDown(upDown);
  return kind ? toolpath::PenOf(*kind) : -1;
}

void SetMovePen(host::Graphic& g) {
  g.SetPenWidth(0);
  g.SetProperty("PenStyle", Variant("CONTINUOUS"));
}

host::GraphicPtr WriteTrajectoryGraphic(const geometry::Contour& path, host::Drawing& drawing,
                                        const TrajectoryOptions& options) {
  host::GraphicPtr toolpath;
  try {
    toolpath = drawing.AddFreeGraphic("GRAPHIC", kGroupKind);
    if (!toolpath) return nullptr;
    toolpath->SetName("Trajectory");
    for (int32_t i = 0; i < path.NumSegm; ++i) {
      const geometry::Segment& s = path.Segm[i];
      if (s.IsLine() || (options.emptyTypeAsLine && s.SegType.empty())) {
        auto line = toolpath->Graphics().Add(kOutlineKind);
        line->Vertices().SetWorldCoordinates(true);
        line->Vertices().Add(s.xyBeg[0], s.xyBeg[1], s.xyBeg[2]);
        line->Vertices().Add(s.xyEnd[0], s.xyEnd[1], s.xyEnd[2]);
        SetMovePen(*line);
        const int32_t pen = options.pen ? options.pen(s) : PenOfMove(s.UpDown);
        if (pen >= 0) line->SetPenColor(pen);
        if (options.markCalculated)
          line->SetProperty("Calculated", Variant(s.xyBeg[2] != s.xyEnd[2]));
        continue;
      }
      // A move of another kind would be missing from the program, and the next move would
      // start from the wrong place: no graphic at all.
      if (!s.IsArc() && !s.IsCircle())
        throw com::ComError(com::E_INVALIDARG, "a move of kind \"" + s.SegType + "\" cannot be written");
      AddArcMove(*toolpath, s, options.maxArcAngle);
    }
    return toolpath;
  } catch (const std::exception&) {
    // A graphic that cannot be made whole is no graphic: the engine says its function failed.
    if (toolpath) toolpath->Delete();
    return nullptr;
  }
}

bool ReadTrajectoryGraphic(const host::Graphic& graphic, geometry::Contour& path) {
  geometry::Contour read;
  try {
    const auto children = const_cast<host::Graphic&>(graphic).Graphics().Live();
    // One move a child: a list that grows as it goes copies every move read so far.
    read.Segm.reserve(children.size());
    for (const auto& child : children) {
      const auto& v = child->Vertices().Data();
      for (const auto& p : v)
        if (!Finite(p)) return false;
      geometry::Segment s;
      const std::string& kind = child->TypeName();
      if (kind == "ARC" || kind == "CIRCLE") {
        if (v.size() < (kind == "ARC" ? 4u : 2u)) return false;
        const double xc = v[0].x, yc = v[0].y, z = v[0].z;
        s.xyCent = {xc, yc, z};
        s.xyBeg = {v[1].x, v[1].y, z};
        s.R = std::hypot(v[1].x - xc, v[1].y - yc);
        if (!(s.R > 0)) return false;
        s.UpDown = 1;
        if (kind == "ARC") {
          s.SegType = geometry::segtype::kArc;
          s.xyEnd = {v[2].x, v[2].y, z};
          s.Rot = geometry::ArcDirectionSign(v[1].x, v[1].y, v[3].x, v[3].y, xc, yc, s.R);
        } else {
          s.SegType = geometry::segtype::kCircle;
          s.xyEnd = s.xyBeg;
          s.Rot = 1;
        }
        geometry::ArcMidPoint(xc, yc, s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.R, s.Rot,
                              s.xyMid[0], s.xyMid[1]);
        s.xyMid[2] = z;
        geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], xc, yc, s.R, s.Rot,
                                 s.Alp[0], s.Alp[1]);
      } else {
        if (v.size() != 2) return false;
        s.SegType = geometry::segtype::kLine;
        const auto kind = toolpath::KindOfPen(child->PenColor());
        if (!kind) return false;
        s.UpDown = toolpath::UpDownOf(*kind);
        s.xyBeg = {v[0].x, v[0].y, v[0].z};
        s.xyEnd = {v[1].x, v[1].y, v[1].z};
        geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
        s.Alp[1] = s.Alp[0];
      }
      read.AddSegment(s);
    }
  } catch (const std::exception&) {
    return false;  // a damaged graphic is no path: callers refuse it as unreadable
  }
  path = std::move(read);
  return true;
}

}  // namespace enginekit
