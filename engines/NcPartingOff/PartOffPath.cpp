// The part-off geometry: the stock split at the part-off line, and the plunges that cut
// through it.
#include <cmath>

#include "Boolean2D.h"
#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "EnginePlumbing.h"
#include "PartOff.h"
#include "PointIntoContour.h"

namespace partoff {

using com::Variant;
using geometry::Contour;
using geometry::lathe::LineMove;

namespace {

// Intersection points of two contours; 0 when they do not meet.
int32_t Crossings(const Contour& a, const Contour& b) {
  geometry::IntersTwoCont inter;
  return geometry::DefineIntersections().RunIntersect(a, b, inter) ? inter.NumInt : 0;
}

// The line sticks out 1e-5 beyond the blank at both ends, so it passes through the outline instead
// of just ending on it.
Contour CutLine(double z, const Contour& blank) {
  Contour line;
  line.AddSegment(LineMove(z, blank.yMin - 1e-5, z, blank.yMax + 1e-5, 0));
  return line;
}

// x0 may be larger than x1, as in the right-hand case of SplitBlank; the outline then runs the
// other way round.
Contour Rectangle(double x0, double y0, double x1, double y1) {
  Contour r;
  r.AddSegment(LineMove(x0, y0, x0, y1, 0));
  r.AddSegment(LineMove(x0, y1, x1, y1, 0));
  r.AddSegment(LineMove(x1, y1, x1, y0, 0));
  r.AddSegment(LineMove(x1, y0, x0, y0, 0));
  r.Closed = true;
  return r;
}

}  // namespace

// Divides the blank at the part-off line into the stock that stays and the piece that goes. In
// these contours x runs along the lathe axis and y is the radius.
bool LathePartOff::SplitBlank(jobstore::CAMBlockSet& bs) {
  auto noBlank = [&] {
    ShowAlone(text::kNoBlank);
    return false;
  };
  auto position = [&] {
    ShowCheck(messages.Text(text::kPosition));
    return false;
  };
  auto part = enginekit::OperationPartOrShow(bs, kOperationWord, messages);
  if (!part) return false;
  if (!part->GetGraphic()) return noBlank();
  Contour blank;
  if (std::string cause; !lathekit::ReadOperationBlank(bs, blank, &cause) || !lathekit::OutlineUsable(blank)) {
    if (!cause.empty()) SetLastFailure(lathekit::BlankFailure(cause, text::kNoBlank, kProgId));
    return noBlank();
  }
  // The limits xMin to yMax used from here on come from the bounding box, so it has to be computed
  // before the position is checked.
  lathekit::CloseOutline(blank);
  geometry::ContourBoundingBox(blank);
  BlankContour = blank;
  double z = Num("CAM_ZPartOff");
  if (!std::isfinite(z) || std::fabs(z - blank.xMax) <= 1e-6 || std::fabs(z - blank.xMin) <= 1e-6)
    return position();
  int32_t count = Crossings(CutLine(z, blank), blank);
  if (count == 0) return position();
  // An edge lying on the cut line would meet every boolean below along its length: the
  // cut moves 1e-4 off it, away from the material beside it.
  for (int32_t i = 0; i < blank.NumSegm; ++i) {
    const auto& s = blank.Segm[i];
    if (!s.IsLine() || std::fabs(s.xyBeg[0] - z) >= 1e-5 || std::fabs(s.xyEnd[0] - z) >= 1e-5)
      continue;
    const double y = (s.xyBeg[1] + s.xyEnd[1]) / 2;
    // Probes just to the right of the edge, at its middle. With an edge at 50 and material on its
    // left, 50.0001 is outside and the cut moves there; with material on the right it moves to
    // 49.9999.
    const bool inside = geometry::PointIntoContour().PointInsideContour(blank, z + 1e-4, y) == 1;
    const double moved = inside ? z - 1e-4 : z + 1e-4;
    count = Crossings(CutLine(moved, blank), blank);
    if (count == 0 || count % 2 != 0) return position();
    z = moved;
    // PartOffPath reads the position from the parameters again, so the moved value must be stored
    // or the tool would cut beside the split.
    params.Set("CAM_ZPartOff", Variant(z));
    break;
  }
  // The rectangle reaches 1 past the blank on three sides, so only its edge at z cuts the outline.
  // For a blank from 0 to 100 cut at 60, "Left" takes away 0 to 60 and keeps 60 to 100.
  const bool left = params.Text("CAM_TurningDirection") == "Left";
  const Contour rect = left ? Rectangle(blank.xMin - 1, blank.yMin - 1, z, blank.yMax + 1)
                            : Rectangle(blank.xMax + 1, blank.yMin - 1, z, blank.yMax + 1);
  const geometry::Boolean2D booleans;
  geometry::IntersTwoCont inter;
  geometry::Contours next, removed;
  if (!geometry::DefineIntersections().RunIntersect(blank, rect, inter)) return position();
  if (!booleans.BoolSubtract(blank, rect, inter, next) || next.NumCont <= 0) return position();
  NextBlankContour = next.Cont[0];
  NextBlankContour.Closed = true;
  geometry::DefineIntersections().RunIntersect(blank, rect, inter);
  // The removed piece is optional: if this step yields nothing, the split still succeeds with the
  // remaining stock.
  if (booleans.BoolIntersect(blank, rect, inter, removed) && removed.NumCont > 0)
    RemovedContours = removed;
  return true;
}

bool LathePartOff::PartOffPath() {
  const double w = toolWidth;
  const bool left = params.Text("CAM_TurningDirection") == "Left";
  const double zOff = Num("CAM_ZPartOff");
  // The tool's width lies on the side that is cut away. With "Left", a cut at 60 and a 3 wide
  // tool, the path runs at 57.
  const double zc = left ? zOff - w : zOff;
  const double zs = Num("CAM_TurningStartPointZ"), rs = Num("CAM_TurningStartPointX") / 2;
  // The cut runs one tool width past the stock on both sides.
  const double lower = BlankContour.yMin - w, upper = BlankContour.yMax + w;
  double depth = Num("CAM_TurningDepthOnPass");
  // A pass of more than half the travel becomes one full plunge. For a blank from -20 to 20 and a
  // width of 3 the travel is 46, so a pass of 30 is raised to 46.
  if ((upper - lower) * 0.5 < depth) {
    depth = upper - lower;
    params.Set("CAM_TurningDepthOnPass", Variant(depth));
  }
  // The added 1e-4 keeps rounding from losing the last plunge when the pass divides the travel
  // evenly.
  const double plunges = std::floor((upper - lower + 1e-4) / depth);
  // Written as a negation so that a count that is not a number is refused too. The 9e18 limit
  // below keeps the conversion to int64_t in range.
  if (!(plunges <= static_cast<double>(kMaxPlunges))) {
    const std::string t = lathekit::FillTwo(messages.Text(text::kTooManySteps),
                                            std::isfinite(plunges) && plunges < 9e18
                                                ? std::to_string(static_cast<int64_t>(plunges))
                                                : std::string("more"),
                                            std::to_string(kMaxPlunges));
    ShowCheck(t);
    return false;
  }
  const double retract = 0.1 * depth;
  Contour& path = ToolPath;
  path = Contour{};
  auto add = [&](double x0, double y0, double x1, double y1, int16_t upDown) {
    path.AddSegment(LineMove(x0, y0, x1, y1, upDown));
  };
  // Each plunge starts where the previous move ended, which after a retract is above the last
  // depth. The path must not be empty, so the approach is added first.
  auto endY = [&] { return path.Segm[path.NumSegm - 1].xyEnd[1]; };
  Contour approach;
  approach.AddSegment(LineMove(zs, rs, zc, rs, 0));
  double top = rs;
  const bool over = Crossings(approach, BlankContour) > 0;
  if (over) {
    // The straight approach would touch the stock: go over it.
    top = BlankContour.yMax + w;
    add(zs, rs, zs, top, 0);
    add(zs, top, zc, top, 0);
    add(zc, top, zc, std::fmin(upper, top), 0);
  } else {
    add(zs, rs, zc, rs, 0);
    add(zc, rs, zc, upper, 0);
  }
  const int64_t n = static_cast<int64_t>(plunges);
  double y = upper;
  bool retracted = false;
  for (int64_t k = 1; k <= n; ++k) {
    const double next = upper - static_cast<double>(k) * depth;
    if (next < lower - 1e-4) break;
    y = next;
    add(zc, endY(), zc, y, 1);
    retracted = y > lower + 1e-6;
    if (retracted) add(zc, y, zc, y + retract, 0);
  }
  // With a travel from 23 to -23 and a pass of 10, four plunges reach 13, 3, -7 and -17. The final
  // retract is dropped and one more cut goes from -17 to -23. If the last plunge already reached
  // the limit, nothing is added.
  if (retracted) {
    // The cut always reaches the lower limit.
    path.NumSegm -= 1;
    add(zc, y, zc, lower, 1);
  }
  add(zc, endY(), zc, top, 0);
  // The way out retraces the way in, so it never crosses the stock that stays.
  if (over) add(zc, top, zs, top, 0);
  // Both ways out finish at the start point, so the path ends where it began.
  add(over ? zs : zc, top, zs, rs, 0);
  return true;
}

}  // namespace partoff
