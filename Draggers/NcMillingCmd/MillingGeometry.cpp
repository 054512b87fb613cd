// The path milling command's geometry: leads, preview direction, tool diameter, checks.
#include "MillingGeometry.h"

#include <cmath>

#include "ArcRecord.h"
#include "ContourGeometry.h"
#include "ContourSplit.h"
#include "MathConstants.h"
#include "ToolReading.h"

namespace millingcmd {

namespace {

using geometry::Segment;

using kcam::kPi;
// Limit below which a value counts as zero. Where no absolute value is taken (tool sizes, the
// taper angle, speed and feeds), negative values fall below it too.
inline constexpr double kZero = 1e-6;
// The probes of the preview reach this half-length at the most.
inline constexpr double kProbeLimit = 1;
// The taper made up for a tapered end mill without an angle.
inline constexpr double kMadeUpBottom = 0.5, kMadeUpFluteFactor = 5, kMadeUpAngle = 15;
inline constexpr double kLeadRadiusFactor = 1.1;

// The point (u, v) of the local frame at (x0, y0) with u along direction t and v to its left.
PlanePoint Local(double x0, double y0, double t, double u, double v) {
  // Rotates (u, v) by t, then shifts it. With t = 0 the result is (x0 + u, y0 + v); with t = π/2,
  // u = 1 and v = 0 it is (x0, y0 + 1).
  return {x0 + u * std::cos(t) - v * std::sin(t), y0 + u * std::sin(t) + v * std::cos(t)};
}

// A rot of 1 turns counterclockwise and -1 clockwise; both leads pass 1 for the left side.
Segment Arc(PlanePoint start, PlanePoint end, PlanePoint centre, double R, int16_t rot) {
  return cmdkit::ArcRecord(start.x, start.y, end.x, end.y, centre.x, centre.y, R, rot);
}

// An empty property reads as 0, which the callers take as "not given" and replace with a fallback.
double ToolDouble(const jobstore::CAMTool& tool, const char* name) {
  const com::Variant v = tool.GetPropByName(name);
  return v.IsEmpty() ? 0.0 : v.ToDouble();
}

// The angle is the full one in degrees, so each side gets half of it. Flute 2.5, angle 15 and
// bottom 0.5 give 2 * 2.5 * tan(7.5°) + 0.5, about 1.158.
double TaperTop(double flute, double angle, double bottom) {
  return 2 * flute * std::tan(angle / 2 * kPi / 180) + bottom;
}


}  // namespace

// For a segment starting at (-10, 0) in direction 0 with R = 5.5, the left lead starts at (-15.5,
// 5.5) and turns counterclockwise about (-10, 5.5).
Segment LeadInArc(const Segment& first, double R, LeadSide side) {
  const double x0 = first.xyBeg[0], y0 = first.xyBeg[1], t = first.Alp[0];
  const double v = side == LeadSide::Left ? R : -R;
  return Arc(Local(x0, y0, t, -R, v), {x0, y0}, Local(x0, y0, t, 0, v), R, side == LeadSide::Left ? 1 : -1);
}

Segment LeadOutArc(const Segment& last, double R, LeadSide side) {
  const double x0 = last.xyEnd[0], y0 = last.xyEnd[1];
  // Alp[1] holds the direction at an arc's end. From the end (10, 0) in direction 0 with R = 5.5,
  // the left lead ends at (15.5, 5.5).
  const double t = last.IsLine() ? last.Alp[0] : last.Alp[1];
  const double v = side == LeadSide::Left ? R : -R;
  return Arc({x0, y0}, Local(x0, y0, t, R, v), Local(x0, y0, t, 0, v), R, side == LeadSide::Left ? 1 : -1);
}

namespace {

// The first crossing of a probe through (px, py) with the contour: single-angle probes at
// π/13, growing up to the limit.
std::optional<geometry::PickCrossing> PathCrossing(const geometry::Contour& contour, double px, double py) {
  geometry::PickCrossing at{0, 0, 0, px, py};
  if (!geometry::ProbePoint(contour, px, py, geometry::kMillingProbeAngle, kProbeLimit, at.segment, at.hx, at.hy,
                            geometry::ProbeAngles::BaseOnly))
    return std::nullopt;
  return at;
}

}  // namespace

std::optional<ArrowPlace> PathDirectionAt(const geometry::Contour& contour, double px, double py) {
  const auto at = PathCrossing(contour, px, py);
  if (!at) return std::nullopt;
  const double x = at->hx, y = at->hy;
  const Segment& s = contour.Segm[at->segment];
  if (s.IsLine()) return ArrowPlace{x, y, s.Alp[0]};
  // At the arc's own start the partial arc measured below would have no length, so the stored
  // start direction answers.
  if (std::abs(s.xyBeg[0] - x) < kZero && std::abs(s.xyBeg[1] - y) < kZero) return ArrowPlace{x, y, s.Alp[0]};
  double atStart = 0, atPoint = 0;
  // Treats the piece from the segment's start to the crossing as an arc of its own; its end
  // tangent is the direction of travel at the crossing.
  geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], x, y, s.xyCent[0], s.xyCent[1], s.R, s.Rot < 0 ? -1 : 1, atStart,
                           atPoint);
  return ArrowPlace{x, y, atPoint};
}

bool StartPathAtPick(geometry::Contour& contour, double px, double py) {
  const auto at = PathCrossing(contour, px, py);
  return !at || geometry::StartContourAtPick(contour, *at, geometry::kPathPickStart);
}

std::vector<PlanePoint> ArrowOutline(const ArrowPlace& at, double length) {
  // Runs round from the tip without repeating it at the end. The place is the arrow's middle: with
  // length 10 the tip lies 5 ahead and the tail 5 behind.
  static constexpr PlanePoint kArrow[] = {{0.5, 0}, {0, 0.4}, {0, 0.15}, {-0.5, 0.15}, {-0.5, -0.15}, {0, -0.15}, {0, -0.4}};
  std::vector<PlanePoint> out;
  for (const auto& p : kArrow) out.push_back(Local(at.x, at.y, at.theta, p.x * length, p.y * length));
  return out;
}

std::array<std::array<PlanePoint, 2>, 2> CrossStrokes(const ArrowPlace& at, double length) {
  constexpr double h = 0.1;
  auto p = [&](double u, double v) { return Local(at.x, at.y, at.theta, u * length, v * length); };
  return {{{p(-h, h), p(h, -h)}, {p(h, h), p(-h, -h)}}};
}

std::variant<double, cmdkit::UnitRefusal> MillingToolDiameter(const jobstore::CAMTool& tool,
                                                             const std::string& drawingUnit) {
  double d = ToolDouble(tool, "Diameter");
  const std::string subType = tool.GetPropByName("CAM_ToolSubType").ToString();
  double top = ToolDouble(tool, "CAM_ToolTopDiameter"), bottom = ToolDouble(tool, "CAM_ToolBottomDiameter");
  // The top diameter replaces the tool's diameter here. The tapered branch below sets only top and
  // bottom, which count when the diameter itself is zero.
  if (subType == "Corner Rounding End Mill") d = top;
  if (subType == "Tapered End Mill") {
    const double angle = ToolDouble(tool, "Angle");
    if (angle >= kZero) {
      top = TaperTop(ToolDouble(tool, "Flute_Length"), angle, bottom);
    } else {
      // These sizes are in the tool's own unit, since the scaling comes later.
      bottom = kMadeUpBottom;
      top = TaperTop(kMadeUpFluteFactor * kMadeUpBottom, kMadeUpAngle, bottom);
    }
  }
  const std::string measure = tool.GetPropByName("Measure").ToString();
  const auto scale = enginekit::ToolUnitScale(measure, drawingUnit);
  if (!scale) {
    // Finds which unit to name: if the tool's unit converts to mm, the drawing's unit is the
    // unknown one. With both unknown, the tool's unit is named.
    const bool toolUnitKnown = enginekit::ToolUnitScale(measure, "mm").has_value();
    return cmdkit::UnitRefusal{toolUnitKnown ? drawingUnit : measure};
  }
  d *= *scale;
  top *= *scale;
  bottom *= *scale;
  // Tested after the scaling, so the limit applies in drawing units.
  if (d < kZero) d = top > bottom ? top : bottom;
  return d;
}

double LeadRadius(double toolDiameter) { return toolDiameter * kLeadRadiusFactor / 2; }

std::optional<MillingCheck> FirstFailedMillingCheck(const MillingValues& v) {
  using enum MillingCheck;
  if (cmdkit::CheckFails(v.speed < kZero, {v.speed})) return SpeedZero;
  if (cmdkit::CheckFails(v.feed < kZero, {v.feed})) return FeedZero;
  if (cmdkit::CheckFails(v.zFeed < kZero, {v.zFeed})) return ZFeedZero;
  if (cmdkit::CheckFails(v.rapidZ <= v.materialTop, {v.rapidZ, v.materialTop})) return RapidBelowTop;
  // Unlike the rapid plane, the clear plane may lie exactly on the material top: with the top at
  // 0, a clear plane of 0 passes and a rapid plane of 0 fails.
  if (cmdkit::CheckFails(v.clearZ < v.materialTop, {v.clearZ})) return ClearBelowTop;
  if (cmdkit::CheckFails(v.materialTop <= v.finalDepth, {v.finalDepth})) return TopBelowDepth;
  return std::nullopt;
}

}  // namespace millingcmd
