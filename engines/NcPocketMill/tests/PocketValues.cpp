/*
 * Builds pocket jobs from plain numbers and writes them out as text for comparison. The shape
 * helpers produce contours, Filled and SetDepth produce the area values, and Job or TextJob joins
 * the two. Job sorts its contours into the boundary list, the letter holes and, for a spiral, the
 * true circles. DumpJob then renders a job exactly, so that two jobs can be compared as strings.
 */
#include "PocketValues.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ContourFixtures.h"
#include "ContourRoles.h"
#include "PickedShapes.h"
#include "PointIntoContour.h"

namespace pocketmill::testing::values {

namespace {

// A number as text to its last bit.
std::string Exact(double v) {
  std::ostringstream o;
  // Hexadecimal notation loses no bits, so values that differ only by rounding still give
  // different text.
  o << std::hexfloat << v;
  return o.str();
}

}  // namespace

Shape Poly(const Points& pts) {
  return {sidemill::testing::Outline(pts).contour, std::nullopt};
}

Shape Rect(double w, double h) {
  return Poly({{0, 0}, {w, 0}, {w, h}, {0, h}});
}

Shape Circle(double xc, double yc, double radius) {
  // A drawn circle holds its centre and its point at angle zero: its radius is their
  // distance.
  const double px = xc + radius, r = px - xc;
  geometry::Segment s;
  s.SegType = geometry::segtype::kCircle;
  s.xyBeg = {px, yc, 0};
  s.xyEnd = s.xyBeg;
  s.xyCent = {xc, yc, 0};
  s.xyMid = {xc - r, yc, 0};
  // The subtraction can differ from `radius` in the last bits: with xc 30 and radius 0.1 it gives
  // 0.10000000000000142.
  s.R = r;
  s.Rot = 1;
  s.Distinct = 1;
  Shape shape;
  shape.contour.AddSegment(s);
  shape.contour.ClickDirection = 1;
  shape.contour.Closed = true;
  sidemill::CircleData circle;
  // When no circle data can be made, `circle` stays empty and Job treats the shape as an ordinary
  // contour.
  if (sidemill::MakeCircleData(xc, yc, px, yc, circle)) shape.circle = circle;
  return shape;
}

// Each run repeats its first point at the end. With bx = 50 the letters stand 10 apart, from x =
// 40 to x = 50.
Letters AB(double bx) {
  return {{{{0, 0}, {40, 0}, {40, 60}, {0, 60}, {0, 0}},
           {{10, 30}, {10, 50}, {30, 50}, {30, 30}, {10, 30}}},
          {{{bx, 0}, {bx + 40, 0}, {bx + 40, 60}, {bx, 60}, {bx, 0}},
           {{bx + 10, 10}, {bx + 10, 25}, {bx + 30, 25}, {bx + 30, 10}, {bx + 10, 10}},
           {{bx + 10, 35}, {bx + 10, 50}, {bx + 30, 50}, {bx + 30, 35}, {bx + 10, 35}}}};
}

Points Facets(double xc, double yc, double r, int n) {
  const double pi = std::acos(-1.0);
  Points pts;
  // The loop includes k = n, so 100 sides give 101 points; the sine of the rounded full turn is
  // not exactly zero, so the last point may miss the first by a rounding error.
  for (int k = 0; k <= n; ++k)
    pts.emplace_back(xc + r * std::cos(2 * pi * k / n), yc + r * std::sin(2 * pi * k / n));
  return pts;
}

Shape Faceted(double xc, double yc, double r, int n) {
  Points pts = Facets(xc, yc, r, n);
  // Without this the nearly coincident last point would add a tiny extra side, since Poly closes
  // the contour itself.
  pts.pop_back();
  return Poly(pts);
}

namespace {
// A climb-milled spiral plunged in, from 20 mm over the part to `depth` in one pass.
PocketArea Filled(double toolDiameter, double depth, double stepover,
                  const std::function<void(PocketArea&)>& edit) {
  PocketArea a;
  a.toolDiameter = toolDiameter;
  a.rapidZ = 20;
  a.clearZ = 2.5;
  a.topZ = 0;
  a.finalZ = -depth;
  a.totalDepth = depth;
  a.depthPerPass = depth;
  a.stepover = stepover;
  a.trajectory = PocketTrajectory::Spiral;
  a.entry = PocketEntry::Plunge;
  a.direction = CutDirection::Climb;
  a.maxArcAngle = 3.14159265358979;
  // The edit runs last and overrides any value above, but nothing is derived again: changing
  // finalZ alone leaves totalDepth and depthPerPass as they were, which is why SetDepth exists.
  if (edit) edit(a);
  return a;
}
}  // namespace

PocketArea Area(const std::function<void(PocketArea&)>& edit) { return Filled(10, 5, 4, edit); }

PocketArea MetricDefaults(double toolDiameter, const std::function<void(PocketArea&)>& edit) {
  return Filled(toolDiameter, 20, 12, edit);
}

void SetDepth(PocketArea& area, double finalZ, double depthPerPass) {
  area.finalZ = finalZ;
  area.totalDepth = area.topZ - finalZ;
  // With the top at 0, a final depth of -2 and 20 per pass, the total is 2 and the pass is cut
  // down to 2.
  area.depthPerPass = std::min(depthPerPass, area.totalDepth);
}

PocketJob Job(const PocketArea& area, const std::vector<Shape>& shapes, const Letters& text) {
  using geometry::ContourRole;
  // TextJob is used here only for the area and tool values; the empty text leaves its letters
  // empty.
  PocketJob job = TextJob(area, {});
  job.text = false;
  geometry::Contours work;
  // The contour is taken by value, so retagging it leaves the caller's shape unchanged.
  auto add = [](geometry::Contours& list, geometry::Contour c, ContourRole role) {
    c.ConType = geometry::RoleText(role);
    c.ParentIndex = -1;
    list.AddContour(c);
  };
  // Text or a third shape rules out the circle form, and in the loop below so does one shape
  // without circle values.
  bool circles = text.empty() && !shapes.empty() && shapes.size() <= 2;
  for (size_t i = 0; i < shapes.size(); ++i) {
    add(work, shapes[i].contour, i == 0 ? ContourRole::ExternalBase : ContourRole::InternalBase);
    circles = circles && shapes[i].circle;
  }
  if (!text.empty()) {
    job.contours.numLetter = static_cast<int32_t>(text.size());
    for (const geometry::Contours& letter : sidemill::testing::Letters(text).letters)
      for (int32_t k = 0; k < letter.NumCont; ++k) {
        // A letter's outline is an island of the main pocket, while its hole becomes the outer
        // wall of a pocket of its own. "AB" thus adds two islands and three letter holes.
        const bool outline = letter.Cont[k].ConType == geometry::RoleText(ContourRole::External);
        add(outline ? work : job.contours.letterHoles, letter.Cont[k],
            outline ? ContourRole::InternalBase : ContourRole::ExternalBase);
      }
  }
  // An island that starts outside the boundary bounds nothing of the pocket.
  const geometry::PointIntoContour inside;
  for (int32_t i = 0; i < work.NumCont; ++i) {
    const auto& start = work.Cont[i].Segm[0].xyBeg;
    // Only the start point is tested, and the first contour is kept untested because it is the
    // boundary the others are measured against.
    if (i == 0 || inside.PointInsideContour(work.Cont[0], start[0], start[1]) >= 0)
      job.contours.boundary.AddContour(work.Cont[i]);
  }
  if (circles && area.trajectory == PocketTrajectory::Spiral)
    for (const Shape& s : shapes) job.circles.push_back(*s.circle);
  return job;
}

PocketJob TextJob(const PocketArea& area, const Letters& text) {
  PocketJob job;
  job.area = area;
  job.tool.CurToolDiameter = area.toolDiameter;
  job.tool.CurToolSubType = "Flat End Mill";
  job.text = true;
  if (!text.empty()) job.letters = sidemill::testing::Letters(text).letters;
  return job;
}

std::string DumpJob(const PocketJob& j) {
  std::string out = sidemill::testing::DumpArea(j.area) + "\n" + std::to_string(j.text) + " " +
                    std::to_string(j.letters.size()) + " " + std::to_string(j.contours.numLetter) +
                    " " + std::to_string(j.contours.letterHoles.NumCont) + " " +
                    Exact(j.tool.CurToolDiameter) + " " + j.tool.CurToolSubType + "\n";
  auto contours = [&](const char* what, const geometry::Contours& list) {
    for (int32_t i = 0; i < list.NumCont; ++i) {
      geometry::Contour c = list.Cont[i];
      // The graphic's id is cleared on a copy, so contours that differ only in it dump alike and
      // the job stays untouched.
      c.GrID = 0;
      out += what + geometry::testing::Dump(c);
    }
  };
  contours("", j.contours.boundary);
  contours("hole ", j.contours.letterHoles);
  for (const auto& letter : j.letters) contours("letter ", letter);
  for (const auto& c : j.circles)
    out += "circle " + Exact(c.cx) + " " + Exact(c.cy) + " " + Exact(c.px) + " " + Exact(c.py) +
           " " + Exact(c.R) + "\n";
  return out;
}

}  // namespace pocketmill::testing::values
