// The "Trajectory" graphic of a thread path. A helical arc goes out as "ARC" children whose
// ends lie at different heights: the G-code machine writes each as one helical G02/G03
// with a Z word, which is the motion a control knows for a thread. The centre vertex lies at
// the piece's start height, so |start - centre| is the plan radius a control expects.
#include <cmath>

#include "ContourGeometry.h"
#include "MillThread.h"
#include "TrajectoryGraphicCodec.h"

namespace threadmill {

using com::Variant;
using geometry::kTwoPi;

namespace {

void AddHelixChildren(host::Graphic& toolpath, const geometry::Segment& s, double maxArc,
                      double feed) {
  const double R = s.R, xc = s.xyCent[0], yc = s.xyCent[1];
  if (!(R > 0) || !std::isfinite(R)) throw com::ComError(com::E_INVALIDARG, "helix radius");
  const double a0 = SinCosAngle((s.xyBeg[1] - yc) / R, (s.xyBeg[0] - xc) / R);
  const double a1 = SinCosAngle((s.xyEnd[1] - yc) / R, (s.xyEnd[0] - xc) / R);
  const int rot = s.Rot == -1 ? -1 : 1;
  double sweep = std::fmod((a1 - a0) * rot + 2 * kTwoPi, kTwoPi);
  if (sweep < 1e-9) sweep = kTwoPi;
  const int32_t n = toolpath::ArcPieceCount(sweep, maxArc);
  const double step = sweep / n, zb = s.xyBeg[2], rise = s.xyEnd[2] - zb;
  auto at = [&](double t) {
    const double a = a0 + rot * t;
    return host::Point3{xc + R * std::cos(a), yc + R * std::sin(a), zb + rise * t / sweep};
  };
  for (int32_t k = 0; k < n; ++k) {
    // The pieces begin and end exactly where the move does.
    const host::Point3 from =
        k == 0 ? host::Point3{s.xyBeg[0], s.xyBeg[1], s.xyBeg[2]} : at(k * step);
    const host::Point3 to =
        k + 1 == n ? host::Point3{s.xyEnd[0], s.xyEnd[1], s.xyEnd[2]} : at((k + 1) * step);
    const host::Point3 mid = at((k + 0.5) * step);
    auto arc = toolpath.Graphics().Add("ARC");
    auto& v = arc->Vertices();
    v.SetWorldCoordinates(true);
    v.Add(xc, yc, from.z, false);
    v.Add(from.x, from.y, from.z, false);
    v.Add(to.x, to.y, to.z, false);
    v.Add(mid.x, mid.y, mid.z, false);
    toolpath::SetMovePen(*arc);
    toolpath::SetKindPen(*arc, geometry::core::MoveKind::Feed);
    arc->SetProperty("Calculated", Variant(true));
    if (feed > 0) arc->SetProperty("Feed", Variant(feed));
  }
}

void AddLineChild(host::Graphic& toolpath, const geometry::Segment& s) {
  auto line = toolpath.Graphics().Add(toolpath::kOutlineKind);
  auto& v = line->Vertices();
  v.SetWorldCoordinates(true);
  v.Add(s.xyBeg[0], s.xyBeg[1], s.xyBeg[2], true, false, false, false);
  v.Add(s.xyEnd[0], s.xyEnd[1], s.xyEnd[2], true, false, false, false);
  toolpath::SetMovePen(*line);
  // A move whose UpDown names no kind keeps the host's pen.
  if (const auto kind = toolpath::KindOfUpDown(s.UpDown)) toolpath::SetKindPen(*line, *kind);
  line->SetProperty("Calculated", Variant(s.xyBeg[2] != s.xyEnd[2]));
}

}  // namespace

host::GraphicPtr WriteThreadTrajectory(const geometry::Contour& path, host::Drawing& drawing,
                                       double maxArcAngle, std::span<const double> feeds) {
  host::GraphicPtr toolpath;
  try {
    toolpath = drawing.AddFreeGraphic("GRAPHIC", toolpath::kGroupKind);
    if (!toolpath) return nullptr;
    toolpath->SetName("Trajectory");
    for (int32_t i = 0; i < path.NumSegm; ++i) {
      const geometry::Segment& s = path.Segm[i];
      if (s.IsLine())
        AddLineChild(*toolpath, s);
      else if (s.SegType == kHelixSegType)
        AddHelixChildren(*toolpath, s, maxArcAngle,
                         static_cast<size_t>(i) < feeds.size() ? feeds[static_cast<size_t>(i)] : 0);
      else
        throw com::ComError(com::E_INVALIDARG, "a move of kind " + s.SegType);
    }
    return toolpath;
  } catch (const std::exception&) {
    // A graphic that cannot be made whole is no graphic.
    if (toolpath) toolpath->Delete();
    return nullptr;
  }
}

}  // namespace threadmill
