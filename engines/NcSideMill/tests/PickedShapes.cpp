/*
 * Builds side contours from plain numbers and writes them out as text, so that expected and actual
 * values can be compared as strings. The closed line shapes go through one helper that settles
 * direction, closing and pick side, while borders, circles and rounded rectangles set those values
 * themselves. The shapes are then gathered into a SideContours and moved into a job. The dump
 * functions nest the same way: a job's text is its area values, tool and curve flags followed by
 * the text of each shape.
 */
#include "PickedShapes.h"

#include <cmath>
#include <sstream>

#include "ContourFixtures.h"
#include "ContourRoles.h"
#include "InitializeContourInternal.h"

namespace sidemill::testing {

namespace gt = geometry::testing;

namespace {

// Half the sum of the cross products of neighbouring points: positive for a counter-clockwise run,
// negative for a clockwise one. The rectangle (0,0), (100,0), (100,60), (0,60) sums to 12000 and
// gives 6000.
double SignedArea(const Points& pts) {
  double a = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto& p = pts[i];
    // The index wraps, so the side from the last point back to the first is counted too.
    const auto& q = pts[(i + 1) % pts.size()];
    a += p.first * q.second - q.first * p.second;
  }
  return a / 2;
}

// A closed run of lines as the reader gives it: counter-clockwise (a clockwise run
// reversed), closed, picked on its inside.
geometry::Contour ClosedLines(Points pts) {
  // With the repeated last point dropped, a run gives the same contour whether or not its caller
  // repeats the first point.
  if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  geometry::Contour c = gt::Polyline(pts, true);
  if (SignedArea(pts) < 0) geometry::ReverseContour(c);
  // Set after the possible reversal, so both directions end with the same pick side and closed
  // flag.
  c.ClickDirection = 1;
  c.Closed = true;
  return c;
}

// A number as text to its last bit.
std::string Exact(double v) {
  std::ostringstream o;
  o << std::hexfloat << v;
  return o.str();
}

}  // namespace

PickedShape Outline(const Points& pts) {
  PickedShape shape;
  shape.contour = ClosedLines(pts);
  return shape;
}

PickedShape Rectangle(double x0, double y0, double x1, double y1) {
  return Outline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

PickedShape RoundedRectangle(double x0, double y0, double x1, double y1, double r) {
  PickedShape shape;
  // Sides and corners alternate, each starting where the one before ends. With corners (-12, -12)
  // and (112, 92) and r = 12, the first line runs from (0, -12) to (100, -12) and the first arc
  // turns about (100, 0) to (112, 0). r must stay below half the shorter side, or the lines shrink
  // to nothing or run backwards.
  shape.contour = gt::FromSegments({gt::MakeLine(x0 + r, y0, x1 - r, y0),
                                    gt::MakeArc(x1 - r, y0 + r, x1 - r, y0, x1, y0 + r, r, 1),
                                    gt::MakeLine(x1, y0 + r, x1, y1 - r),
                                    gt::MakeArc(x1 - r, y1 - r, x1, y1 - r, x1 - r, y1, r, 1),
                                    gt::MakeLine(x1 - r, y1, x0 + r, y1),
                                    gt::MakeArc(x0 + r, y1 - r, x0 + r, y1, x0, y1 - r, r, 1),
                                    gt::MakeLine(x0, y1 - r, x0, y0 + r),
                                    gt::MakeArc(x0 + r, y0 + r, x0, y0 + r, x0 + r, y0, r, 1)});
  shape.contour.ClickDirection = 1;
  shape.contour.Closed = true;
  return shape;
}

PickedShape Border(const Points& pts) {
  PickedShape shape;
  shape.kind = PickedShape::Kind::Border;
  shape.contour = gt::Polyline(pts, false);
  // A border keeps the direction of its points; its pick side is worked out from the segments
  // rather than fixed at 1 as for closed shapes.
  shape.contour.ClickDirection = geometry::init::ClickSide(shape.contour.Segm, 0, 0);
  return shape;
}

// Only the kind changes, on the function's own copy: the contour keeps its direction, closed flag
// and pick side.
PickedShape AsBorder(PickedShape closed) {
  closed.kind = PickedShape::Kind::Border;
  return closed;
}

PickedShape Circle(double xc, double yc, double radius) {
  // A drawn circle holds its centre and its point at angle zero: its radius is their
  // distance. The two half arcs run from that point, the upper one first.
  const double px = xc + radius, r = px - xc;
  geometry::Segment upper;
  upper.SegType = geometry::segtype::kArc;
  upper.xyCent = {xc, yc, 0};
  upper.R = r;
  upper.Rot = 1;
  upper.Distinct = 1;
  // Copied before the end points are set, so the lower arc shares the type, centre, radius and
  // direction, and gets its own ends, middle and angles below.
  geometry::Segment lower = upper;
  upper.xyBeg = {px, yc, 0};
  upper.xyEnd = {xc - r, yc, 0};
  upper.xyMid = {xc, yc + r, 0};
  // The headings at the two ends: a counter-clockwise circle goes straight up at angle zero and
  // straight down at the opposite point. The lower arc has them the other way round.
  upper.Alp = {geometry::kHalfPi, 3 * geometry::kPi / 2, 0};
  lower.xyBeg = upper.xyEnd;
  lower.xyEnd = upper.xyBeg;
  lower.xyMid = {xc, yc - r, 0};
  lower.Alp = {3 * geometry::kPi / 2, geometry::kHalfPi, 0};
  PickedShape shape;
  shape.contour = gt::FromSegments({upper, lower});
  shape.contour.ClickDirection = 1;
  shape.trueCircle = true;
  shape.xc = xc;
  shape.yc = yc;
  CircleData circle;
  // If the circle's values cannot be made, shape.circle stays empty and DumpShape leaves out its
  // circle line.
  if (MakeCircleData(xc, yc, px, yc, circle)) shape.circle = circle;
  return shape;
}

PickedShape Letters(const std::vector<std::vector<Points>>& letters) {
  PickedShape shape;
  shape.kind = PickedShape::Kind::Letters;
  for (const auto& runs : letters) {
    geometry::Contours letter;
    for (size_t i = 0; i < runs.size(); ++i) {
      // Holes go through the same helper as the outline, so they end up counter-clockwise too; the
      // contour type is what tells them apart.
      geometry::Contour run = ClosedLines(runs[i]);
      run.ConType = i == 0 ? "External" : "Internal";
      // The text reader makes no closed test and leaves every run's parent at 0.
      run.Closed = false;
      run.ParentIndex = 0;
      letter.AddContour(run);
    }
    shape.letters.push_back(letter);
  }
  shape.letterCount = static_cast<int32_t>(shape.letters.size());
  return shape;
}

SideContours Picked(std::vector<PickedShape> shapes, bool curve) {
  SideContours out;
  out.shapes = std::move(shapes);
  out.curve = curve;
  return out;
}

SideJob JobFor(double toolDiameter, double stepover, SideContours contours) {
  SideJob job;
  job.area.toolDiameter = toolDiameter;
  job.area.stepover = stepover;
  job.area.trajectory = TrajectoryKind::Spiral;
  // The diameter is held both in the area values and in the tool, and a test that changes one by
  // hand has to change the other.
  job.tool.CurToolDiameter = toolDiameter;
  job.contours = std::move(contours);
  return job;
}

std::string DumpArea(const AreaParams& a) {
  std::ostringstream o;
  // Seventeen significant digits are enough to tell any two different doubles apart.
  o.precision(17);
  o << a.toolDiameter << " " << a.rapidZ << " " << a.clearZ << " " << a.topZ << " " << a.finalZ
    << " " << a.totalDepth << " " << a.depthPerPass << " " << a.stepover << " " << a.finishThickness
    << " " << a.finishPass << " " << static_cast<int>(a.trajectory) << " "
    << static_cast<int>(a.entry) << " " << static_cast<int>(a.direction) << " " << a.maxArcAngle;
  return o.str();
}

// Takes the shape by value, so the graphic ids can be cleared for the comparison without touching
// the caller's shape.
std::string DumpShape(PickedShape s) {
  std::string out = std::to_string(static_cast<int>(s.kind)) + " " + std::to_string(s.letterCount) +
                    " " + std::to_string(s.trueCircle) + " " + Exact(s.xc) + " " + Exact(s.yc) +
                    " " + std::to_string(s.unreadable.has_value()) + "\n";
  if (s.circle)
    out += "circle " + Exact(s.circle->cx) + " " + Exact(s.circle->cy) + " " + Exact(s.circle->px) +
           " " + Exact(s.circle->py) + " " + Exact(s.circle->R) + "\n";
  s.contour.GrID = 0;
  out += gt::Dump(s.contour);
  for (auto& letter : s.letters)
    for (int32_t i = 0; i < letter.NumCont; ++i) {
      // A letter's contours carry graphic ids of their own, which would otherwise make a drawn
      // letter differ from a built one.
      letter.Cont[i].GrID = 0;
      out += "letter " + gt::Dump(letter.Cont[i]);
    }
  return out;
}

std::string DumpJob(const SideJob& job) {
  // The two curve flags are written side by side: a readable curve gives "curve 10", no curve
  // gives "curve 00".
  std::string out = DumpArea(job.area) + " tool " + std::to_string(job.tool.CurToolDiameter) +
                    " curve " + std::to_string(job.contours.curve) +
                    std::to_string(job.contours.curveUnreadable.has_value()) + "\n";
  for (const PickedShape& shape : job.contours.shapes) out += DumpShape(shape);
  return out;
}

}  // namespace sidemill::testing
