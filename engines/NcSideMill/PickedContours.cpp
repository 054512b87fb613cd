// The adapter's reading of the picked contour graphics into the values the planner takes,
// and the rebuild of the borders that came loose from their side contour.
#include <algorithm>
#include <cmath>

#include "BorderRebuild.h"
#include "ContourRoles.h"
#include "Drawing.h"
#include "Graphic.h"
#include "InitializeContour.h"
#include "InitializeText.h"
#include "MillSide.h"

namespace sidemill {

namespace {

// A "CIRCLE" graphic that is a true circle, with its centre. Parameters the drawing cannot
// answer raise their cause, which the graphic's reading keeps: taken as round, an elliptic
// circle would be milled as the wrong shape.
bool TrueCircle(const host::Graphic& g, double& xc, double& yc) {
  if (g.TypeName() != "CIRCLE") return false;
  const auto p = g.ArcParameters();
  xc = p[0];
  yc = p[1];
  return std::fabs(p[6] - 1) < 1e-6;
}

PickedShape ReadShape(host::Graphic& g, geometry::InitializeContour& reader) {
  PickedShape shape;
  try {
    if (g.Name() == RoleText(ContourRole::OutBorder)) {
      shape.kind = PickedShape::Kind::Border;
      reader.RunInitialize(g, shape.contour, 0, 0);
      return shape;
    }
    if (g.TypeName() == "TEXT") {
      shape.kind = PickedShape::Kind::Letters;
      int32_t count = 0;
      std::vector<geometry::Contours> letters;
      if (geometry::RunInitializeText(g, count, letters) && count >= 1) {
        shape.letterCount = count;
        shape.letters = std::move(letters);
      }
    } else {
      reader.RunInitialize(g, shape.contour, 0, 0);
    }
    shape.trueCircle = TrueCircle(g, shape.xc, shape.yc);
    if (shape.trueCircle) {
      CircleData circle;
      if (ReadCircleGraphic(g, circle)) shape.circle = circle;
    }
  } catch (const std::exception& e) {
    // A geometry routine's error: the intake fails with it when it reaches the graphic.
    shape.unreadable = com::FailureOf(e, kProgId);
  }
  return shape;
}

}  // namespace

SideContours ReadSideContours(const host::GraphicSet& contours) {
  SideContours out;
  const std::vector<host::GraphicPtr> live = contours.Live();
  if (live.empty()) return out;
  try {
    const host::Graphic& first = *live[0];
    if (first.TypeName() == "WFW30CURVE") out.curve = true;
    // A circle whose parameters cannot be read keeps its cause: taken as round, an
    // elliptic one would be milled as the wrong shape.
    if (first.TypeName() == "CIRCLE") out.curve = std::fabs(first.ArcParameters()[6] - 1) > 1e-6;
  } catch (const std::exception& e) {
    out.curveUnreadable = com::FailureOf(e, kProgId);
  }
  geometry::InitializeContour reader(geometry::InitializeOptions::ForSideMill());
  out.shapes.reserve(live.size());
  for (const auto& g : live) out.shapes.push_back(ReadShape(*g, reader));
  return out;
}

void MillSide::ReadContours(host::GraphicSet& contours, SideJob& job) {
  job.contours = ReadSideContours(contours);
  auto& shapes = job.contours.shapes;
  const bool borders = std::any_of(shapes.begin(), shapes.end(), [](const PickedShape& s) {
    return s.kind == PickedShape::Kind::Border && !s.unreadable;
  });
  if (!borders) return;
  // The borders are rebuilt against the first base contour once the bases pass: the
  // intake the plan repeats refuses the same job with the same failure.
  const auto bases = ReadBases(job.area, job.contours);
  if (!bases) return;
  const geometry::Contour& firstBase = bases->lists.PartContours.Cont[0];
  const std::vector<host::GraphicPtr> live = contours.Live();
  for (size_t i = 0; i < shapes.size() && i < live.size(); ++i) {
    PickedShape& shape = shapes[i];
    if (shape.kind != PickedShape::Kind::Border || shape.unreadable) continue;
    try {
      // A border that is not rebuilt keeps its place; a border that could not be put back
      // raises its cause, which the plan fails with.
      RebuildLooseBorder(*live[i], firstBase, shape.contour);
    } catch (const std::exception& e) {
      shape.unreadable = com::FailureOf(e, kProgId);
    }
  }
}

}  // namespace sidemill
