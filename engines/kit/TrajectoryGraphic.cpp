#include "TrajectoryGraphic.h"

#include <algorithm>
#include <cmath>

#include "CAMProps.h"
#include "ContourGeometry.h"
#include "Messages.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "TryConvert.h"

namespace enginekit {

using com::Variant;
using geometry::kPi;
using geometry::kTwoPi;
using geometry::core::Move;
using geometry::core::MoveKind;
using geometry::core::SegmentKind;
using geometry::core::Sense;
using geometry::core::Toolpath;

namespace {

geometry::core::Point3 MovePoint(const std::array<double, 3>& a) {
  return {a[0], a[1], a[2]};
}

bool KnownUpDown(const geometry::Segment& s) {
  return toolpath::KindOfUpDown(s.UpDown).has_value();
}

}  // namespace

double ReadMaxArcAngle() {
  double degrees = 0;
  jobstore::CAMToolSetPtr toolSet;
  // No store or no tool set, or an angle that is no number: repaired below like one out of
  // range. A tool set that fails the read or the repair fails the path with its cause,
  // rather than splitting the program's arcs at another angle than the job's.
  if (com::ObjectFactory::Instance().IsRegistered(jobstore::progid::kNcJobStore))
    if (auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
            jobstore::progid::kNcJobStore))
      toolSet = store->GetToolSet();
  if (toolSet)
    if (auto v = com::TryChangeType(toolSet->GetPropertyByName(camprops::key::CAM_MaxArcAngle),
                                    com::VarType::R8))
      degrees = v->ToDouble();
  double radians = std::isfinite(degrees) ? DegToRad(degrees) : 0;
  if (radians > kTwoPi || radians < 1e-6) {
    if (toolSet) toolSet->SetPropertyByName(camprops::key::CAM_MaxArcAngle, Variant(180.0));
    radians = kPi;
  }
  return radians;
}

Toolpath ToolpathOf(const geometry::Contour& path, bool emptyTypeAsLine) {
  Toolpath out;
  out.moves.reserve(path.Segm.size());
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const geometry::Segment& s = path.Segm[i];
    Move m;
    m.kind = toolpath::KindOfUpDown(s.UpDown).value_or(MoveKind::Feed);
    m.from = MovePoint(s.xyBeg);
    m.to = MovePoint(s.xyEnd);
    if (s.IsLine() || (emptyTypeAsLine && s.SegType.empty())) {
      m.shape = SegmentKind::Line;
    } else if (s.IsArc() || s.IsCircle()) {
      // A move of another kind would be missing from the program, and the next move would
      // start from the wrong place: no toolpath at all.
      m.shape = s.IsArc() ? SegmentKind::Arc : SegmentKind::Circle;
      m.centre = MovePoint(s.xyCent);
      m.radius = s.R;
      m.sense = s.Rot == -1 ? Sense::Clockwise : Sense::CounterClockwise;
    } else {
      throw com::ComError(com::E_INVALIDARG, "a move of kind \"" + s.SegType + "\" cannot be written");
    }
    out.moves.push_back(m);
  }
  return out;
}

std::function<std::optional<int32_t>(std::size_t)> HostPenOfUnknownKinds(const geometry::Contour& path) {
  if (std::all_of(path.Segm.begin(), path.Segm.begin() + path.NumSegm, KnownUpDown)) return {};
  return [&path](std::size_t i) -> std::optional<int32_t> {
    if (KnownUpDown(path.Segm[i])) return std::nullopt;
    return -1;
  };
}

geometry::Contour ContourOf(const Toolpath& path) {
  geometry::Contour out;
  // One segment a move: a list that grows as it goes copies every segment so far.
  out.Segm.reserve(path.moves.size());
  for (const Move& m : path.moves) {
    geometry::Segment s;
    s.UpDown = toolpath::UpDownOf(m.kind);
    s.xyBeg = {m.from.x, m.from.y, m.from.z};
    s.xyEnd = {m.to.x, m.to.y, m.to.z};
    if (m.shape == SegmentKind::Line) {
      s.SegType = geometry::segtype::kLine;
      geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
      s.Alp[1] = s.Alp[0];
    } else {
      const double xc = m.centre.x, yc = m.centre.y;
      s.SegType = m.shape == SegmentKind::Arc ? geometry::segtype::kArc : geometry::segtype::kCircle;
      s.xyCent = {xc, yc, m.centre.z};
      s.R = m.radius;
      s.Rot = m.sense == Sense::Clockwise ? -1 : 1;
      geometry::ArcMidPoint(xc, yc, s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.R, s.Rot,
                            s.xyMid[0], s.xyMid[1]);
      s.xyMid[2] = m.from.z;
      geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], xc, yc, s.R, s.Rot,
                               s.Alp[0], s.Alp[1]);
    }
    out.AddSegment(s);
  }
  return out;
}

host::GraphicPtr WriteTrajectoryGraphic(const geometry::Contour& path, host::Drawing& drawing,
                                        const TrajectoryOptions& options) {
  // A move the graphic cannot draw fails the operation with its cause.
  Toolpath moves = ToolpathOf(path, options.emptyTypeAsLine);
  toolpath::WriteOptions write;
  write.maxArcAngle = options.maxArcAngle;
  write.markCalculated = options.markCalculated;
  // A given pen rule decides alone.
  if (options.pen)
    write.pen = [&](std::size_t i) -> std::optional<int32_t> { return options.pen(path.Segm[i]); };
  else
    write.pen = HostPenOfUnknownKinds(path);
  return toolpath::WriteTrajectory(moves, drawing, write);
}

bool ReadTrajectoryGraphic(const host::Graphic& graphic, geometry::Contour& path) {
  const auto moves = toolpath::ReadTrajectory(graphic);
  if (!moves) return false;
  // Only the removed material is built from a path read back (the program reads the
  // toolpath graphic itself): a path that cannot be made of the moves fails the body with
  // its cause, and the toolpath stands.
  path = ContourOf(*moves);
  return true;
}

}  // namespace enginekit
