// The toolpath graphic: a group graphic named "Trajectory" whose children are the moves,
// lines coloured by move kind and arcs no longer than the machine's largest arc angle.
#include <cmath>

#include "CAMProps.h"
#include "ContourGeometry.h"
#include "Drawing.h"
#include "MillSide.h"

namespace sidemill {

using com::Variant;

namespace {

constexpr int32_t kYellow = 65535, kRed = 255, kCyan = 16776960;
constexpr int32_t kGroupKind = 7, kOutlineKind = 11;

void Pen(host::Graphic& g) {
  g.SetPenWidth(0);
  g.SetProperty("PenStyle", Variant("CONTINUOUS"));
}

struct Point2 {
  double x, y;
};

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
  Pen(*arc);
  arc->SetPenColor(kRed);
}

}  // namespace

double MillSide::ReadMaxArcAngle() {
  double degrees = 0;
  jobstore::CAMToolSetPtr toolSet;
  try {
    auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
        jobstore::progid::kNcJobStore);
    toolSet = store->GetToolSet();
    if (toolSet) degrees = toolSet->GetPropertyByName(camprops::key::CAM_MaxArcAngle).ToDouble();
  } catch (...) {
    degrees = 0;
  }
  double radians = std::isfinite(degrees) ? DegToRad(degrees) : 0;
  if (radians > k2Pi || radians < 1e-6) {
    try {
      if (toolSet) toolSet->SetPropertyByName(camprops::key::CAM_MaxArcAngle, Variant(180.0));
    } catch (...) {
    }
    radians = kPi;
  }
  work.MaxArcAngle = radians;
  return radians;
}

host::GraphicPtr MillSide::MakeTrajectoryGraphic(const geometry::Contour& path,
                                                 host::Drawing& drawing) {
  const double maxArc = ReadMaxArcAngle();
  // The engine draws only when the host can make its graphics.
  if (!scratchGraphic_) return nullptr;
  host::GraphicPtr toolpath;
  try {
    toolpath = drawing.AddFreeGraphic("GRAPHIC", kGroupKind);
    if (!toolpath) return nullptr;
    toolpath->SetName("Trajectory");
    for (int32_t i = 0; i < path.NumSegm; ++i) {
      const geometry::Segment& s = path.Segm[i];
      if (s.IsLine()) {
        auto line = toolpath->Graphics().Add(kOutlineKind);
        line->Vertices().SetWorldCoordinates(true);
        line->Vertices().Add(s.xyBeg[0], s.xyBeg[1], s.xyBeg[2]);
        line->Vertices().Add(s.xyEnd[0], s.xyEnd[1], s.xyEnd[2]);
        Pen(*line);
        if (s.UpDown == 0) line->SetPenColor(kYellow);
        if (s.UpDown == 1) line->SetPenColor(kRed);
        if (s.UpDown == 2) line->SetPenColor(kCyan);
        continue;
      }
      if (!s.IsArc() && !s.IsCircle()) continue;
      const double r = std::fabs(s.R), xc = s.xyCent[0], yc = s.xyCent[1];
      if (!(r > 0) || !std::isfinite(r)) throw com::ComError(com::E_INVALIDARG, "arc radius");
      const double sinS = (s.xyBeg[1] - yc) / r, cosS = (s.xyBeg[0] - xc) / r;
      const double start = geometry::AngleFromSinCos(sinS, cosS);
      const int16_t rot = s.Rot == -1 ? -1 : 1;
      double sweep = k2Pi;
      if (s.IsArc()) {
        const double sinG = ((s.xyEnd[1] - yc) * cosS - (s.xyEnd[0] - xc) * sinS) / r;
        const double cosG = ((s.xyEnd[1] - yc) * sinS + (s.xyEnd[0] - xc) * cosS) / r;
        sweep = geometry::AngleFromSinCos(sinG, cosG);
        if (rot == -1) sweep = k2Pi - sweep;
      }
      int32_t n = 1;
      if (maxArc + 1e-6 < sweep) {
        n = static_cast<int32_t>(std::floor(sweep / maxArc));
        if (sweep / n > maxArc + 1e-6) ++n;
      }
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
        AddArcChild(*toolpath, xc, yc, r, a, b, from, to, s.xyBeg[2]);
      }
    }
    return toolpath;
  } catch (...) {
    // A graphic that cannot be made whole is no graphic.
    if (toolpath) toolpath->Delete();
    return nullptr;
  }
}

}  // namespace sidemill
