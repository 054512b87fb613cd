// Bodies built the way the simulator builds its tool bodies: an outline taken out of the
// drawing's graphics into an extrusion or a spin, profiles with an edge on the spin axis,
// and outlines turned by rounded angles that leave them a hair off their plane.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "SolidFixtures.h"

using namespace solids::testing;
namespace fs = std::filesystem;

namespace {

using ToolBodySolids = SolidsTest;

// An extrusion one unit towards -Z whose profile is `outline`, taken out of `graphics`.
host::GraphicPtr ExtrudedDown(host::Graphics& graphics, const host::GraphicPtr& outline) {
  auto body = graphics.Add("WFW40EXTRUDE");
  body->Graphics().AddGraphic(graphics.Remove(outline->Index()));
  body->Vertices().SetWorldCoordinates(true);
  for (double z : {0.0, -1.0}) body->Vertices().Add(0, 0, z);
  body->Update();
  return body;
}

// The outline taken out of the drawing's list becomes the extrusion's profile, and stays so.
TEST_F(ToolBodySolids, RemovedOutlineBecomesTheExtrusionsProfile) {
  auto& graphics = d_->Graphics();
  auto outline = Rect(graphics, 0, 0, 10, 4);
  auto body = graphics.Add("WFW40EXTRUDE");
  const int32_t count = graphics.Count();
  auto taken = graphics.Remove(outline->Index());
  EXPECT_EQ(taken, outline);
  EXPECT_EQ(graphics.Count(), count - 1);
  body->Graphics().AddGraphic(taken);
  body->Vertices().SetWorldCoordinates(true);
  body->Vertices().Add(0, 0, 0);
  body->Vertices().Add(0, 0, -1);
  body->Update();
  ExpectVolume(*body, 40);
  ExpectBox(body->BoundingBox(), {0, 0, -1}, {10, 4, 0});

  const fs::path file =
      fs::temp_directory_path() / ("kcam-toolbody-" + std::to_string(::getpid()) + ".kcd");
  d_->Save(file);
  auto back = host::OpenDrawing(file);
  fs::remove(file);
  ASSERT_EQ(back->Graphics().Count(), 1);
  auto reread = back->Graphics().Item(0);
  ASSERT_EQ(reread->Graphics().Count(), 1);
  EXPECT_EQ(reread->Graphics().Item(0)->TypeName(), "WFW50Polyline");
  ExpectVolume(*reread, 40);
}

// A drill's half profile runs back to its tip along the axis it turns about.
TEST_F(ToolBodySolids, SpinWithAnEdgeOnItsAxis) {
  auto spin = d_->Graphics().Add("WFW40SPIN");
  Poly(spin->Graphics(), {{0, 0}, {2.5, 5}, {75, 5}, {75, 0}});
  spin->Vertices().Add(0, 0, 0);
  spin->Vertices().Add(75, 0, 0);
  spin->Update();
  ExpectVolume(*spin, 5759.586532, 1e-6);
  ExpectBox(spin->BoundingBox(), {0, -5, -5}, {75, 5, 5});
  EXPECT_FALSE(solids::IsSolid(*spin)) << "built for display only";
}

// Turned half a turn about x by a rounded pi, the outline's points leave z = 0 by about
// 1e-13; it still extrudes within the point tolerance.
TEST_F(ToolBodySolids, OutlineTurnedByRoundedAnglesStillExtrudes) {
  auto& graphics = d_->Graphics();
  auto outline = Poly(
      graphics,
      {{0, 0}, {6.928203, -4}, {26.928203, -4}, {26.928203, 146}, {6.928203, 146}, {6.928203, 4}});
  outline->Rotate(kPi, 1, 0, 0);
  outline->Rotate(1.570796326794895, 0, 0, 1);
  double offPlane = 0;
  for (int32_t i = 0; i < outline->Vertices().Count(); ++i)
    offPlane = std::max(offPlane, std::fabs(outline->Vertices().Point(i).z));
  EXPECT_GT(offPlane, 0) << "the rounded angle leaves the plane";
  EXPECT_LT(offPlane, 1e-6);
  auto body = ExtrudedDown(graphics, outline);
  ASSERT_TRUE(solids::HoldsShape(*body)) << solids::WhyNoShape(*body);
  ExpectVolume(*body, 3027.712813, 1e-6);
  ExpectBox(body->BoundingBox(), {-4, 0, -1}, {146, 26.928203, 0});
}

}  // namespace
