// An "ARC" whose ends lie at different heights is a helical arc: it is drawn rising
// linearly with the angle, and its bounding box covers the helix.
#include <gtest/gtest.h>

#include <cmath>

#include "Drawing.h"
#include "DrawnLines.h"

namespace host {
namespace {

TEST(HelixArc, IsDrawnRisingWithTheAngleAndBoxedWhole) {
  auto d = Drawing::Create();
  // A clockwise half turn of radius 6 about the origin from (6, 0, -3) to (-6, 0, -2.25),
  // its centre at the start's height and its side point at the middle height.
  for (const bool clockwise : {true, false}) {
    SCOPED_TRACE(clockwise);
    auto arc = d->Graphics().Add("ARC");
    const double side = clockwise ? -6 : 6;
    arc->Vertices().Add(0, 0, -3, false);
    arc->Vertices().Add(6, 0, -3, false);
    arc->Vertices().Add(-6, 0, -2.25, false);
    arc->Vertices().Add(0, side, -2.625, false);
    const auto strokes = DrawnLines(*arc, 1e-3);
    ASSERT_EQ(strokes.size(), 1u);
    const auto& s = strokes[0];
    ASSERT_GT(s.size(), 8u);
    for (const auto& p : s) {
      EXPECT_NEAR(std::hypot(p.x, p.y), 6, 1e-9);
      EXPECT_EQ(p.y * side >= -1e-9, true);
      // The height follows the angle travelled from the start.
      const double travelled = std::acos(std::clamp(p.x / 6, -1.0, 1.0));
      EXPECT_NEAR(p.z, -3 + 0.75 * travelled / 3.14159265358979, 1e-6);
    }
    const Box3 b = arc->BoundingBox();
    EXPECT_NEAR(b.min.z, -3, 1e-12);
    EXPECT_NEAR(b.max.z, -2.25, 1e-12);
    EXPECT_NEAR(clockwise ? b.min.y : b.max.y, side, 1e-12);
    EXPECT_NEAR(b.min.x, -6, 1e-12);
    EXPECT_NEAR(b.max.x, 6, 1e-12);
  }
}

}  // namespace
}  // namespace host
