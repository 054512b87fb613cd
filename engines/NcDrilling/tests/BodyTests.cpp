// The hole profiles by tool kind, the hole body's volume and place, and what a body call
// leaves in the drawing.
#include <cmath>

#include "Drill.h"
#include "HoleFixture.h"
#include "HoleSolid.h"
#include "Solids.h"

namespace holetest {
namespace {

using com::Variant;
using drilling::HoleAxis;
using drilling::HoleProfileOf;
using drilling::HoleTool;

// Fills only the fields given, so the pilot and taper values stay 0 until a test sets them. The
// angle is in degrees here and stored in radians.
HoleTool Tool(const char* subType, double diameter, double angleDegrees) {
  HoleTool t;
  t.SubType = subType;
  t.Diameter = diameter;
  t.Angle = angleDegrees * 3.14159265358979 / 180;
  return t;
}

// The size is asserted first, which leaves the helper on a mismatch before any point is indexed.
void ExpectProfile(const enginekit::HoleProfile& p,
                   const std::vector<std::pair<double, double>>& want) {
  ASSERT_EQ(p.points.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(p.points[i].u, want[i].first, 1e-6) << i;
    EXPECT_NEAR(p.points[i].r, want[i].second, 1e-6) << i;
  }
}

// The expected numbers follow from the tip: 118 degrees and radius 5 give a cone 3.004303 long, so
// the wall ends at 20 - 3.004303 and the drilling axis at 20 + 3.004303 + 1. The boring axis
// ignores the cone and ends at 21.
TEST(HoleProfile, ByToolKind) {
  const auto drill = Tool("Twist Drill", 10, 118);
  auto p = HoleProfileOf(drill, 20, HoleAxis::Drilling);
  ExpectProfile(p, {{0, 0}, {0, 5}, {16.995697, 5}, {20, 0}});
  EXPECT_NEAR(p.axisStart, 0, 1e-12);
  EXPECT_NEAR(p.axisEnd, 24.004303, 1e-6);
  EXPECT_NEAR(HoleProfileOf(drill, 20, HoleAxis::Boring).axisEnd, 21, 1e-12);
  // At depth 2 the cone has not reached full width, so the profile is a triangle.
  ExpectProfile(HoleProfileOf(drill, 2, HoleAxis::Drilling), {{0, 0}, {0, 3.328559}, {2, 0}});
  p = HoleProfileOf(Tool("Straight Reamer", 8, 180), 5, HoleAxis::Drilling);
  ExpectProfile(p, {{0, 0}, {0, 4}, {5, 4}, {5, 0}});
  EXPECT_NEAR(p.axisEnd, 6, 1e-12);
  auto cb = Tool("Counterbore/Spotface", 20, 180);
  cb.PilotDiameter = 10;
  cb.PilotLength = 4;
  ExpectProfile(HoleProfileOf(cb, 12, HoleAxis::Drilling),
                {{0, 0}, {0, 10}, {8, 10}, {8, 5}, {12, 5}, {12, 0}});
  // A depth of 3 is less than the pilot length of 4, so only the pilot radius appears.
  ExpectProfile(HoleProfileOf(cb, 3, HoleAxis::Drilling), {{0, 0}, {0, 5}, {3, 5}, {3, 0}});
  auto taper = Tool("Taper Reamer", 9, 0);
  taper.BottomDiameter = 8;
  // tan(A / 2) is 0.05 here, which widens the radius from 4 at the bottom to 5 over a depth of 20.
  taper.Angle = 2 * std::atan(0.05);
  ExpectProfile(HoleProfileOf(taper, 20, HoleAxis::Drilling), {{0, 0}, {0, 5}, {20, 4}, {20, 0}});
  EXPECT_TRUE(HoleProfileOf(drill, 0, HoleAxis::Drilling).points.empty());
  EXPECT_TRUE(HoleProfileOf(Tool("Twist Drill", 0, 118), 5, HoleAxis::Drilling).points.empty());
}

// Holes and Body each create their own engine, so whatever the body needs has to come from the
// block set and the tool set, not from parameters left in the engine that made the operation.
class HoleBodyTest : public HoleTest {
 protected:
  // A drilling block set over the points with tool 1, depth 20.
  jobstore::CAMBlockSetPtr Holes(const std::vector<std::pair<double, double>>& xy) {
    auto e = com::ObjectFactory::Instance().CreateAs<drilling::Drill>(drilling::kProgId);
    e->SetParameter("ToolNumber", Variant(1));
    return e->CreateBlockSet(*Points(xy));
  }
  host::GraphicPtr Body(jobstore::CAMBlockSet& bs) {
    auto e = com::ObjectFactory::Instance().CreateAs<drilling::Drill>(drilling::kProgId);
    return e->RemovedBody(bs);
  }
};

TEST_F(HoleBodyTest, OneHoleIsTheSpinItself) {
  AddTool(1, "Twist Drill", 10);
  auto bs = Holes({{15, 25}});
  const auto before = d_->GraphicCount();
  auto body = Body(*bs);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->TypeName(), "WFW40SPIN");
  EXPECT_EQ(body->Name(), "RemovedMaterial");
  EXPECT_EQ(body->PenColor(), 65280);
  EXPECT_EQ(body->Graphics().Count(), 1);
  // This is the cylinder of radius 5 and length 16.995697, about 1334.84, plus the cone of height
  // 3.004303, about 78.65.
  EXPECT_NEAR(solids::Volume(*body).value_or(0), 1413.491385, 1413.491385 * 1e-7);
  const auto box = body->BoundingBox();
  EXPECT_NEAR(box.min.x, 10, 1e-6);
  EXPECT_NEAR(box.min.y, 20, 1e-6);
  EXPECT_NEAR(box.min.z, -20, 1e-6);
  EXPECT_NEAR(box.max.x, 20, 1e-6);
  EXPECT_NEAR(box.max.y, 30, 1e-6);
  EXPECT_NEAR(box.max.z, 0, 1e-6);
  // Nothing but the body and its profile is left behind.
  EXPECT_EQ(d_->GraphicCount(), before + 2);
}

// The drill at depth 2 cuts with its cone only, pi * 3.328559² * 2 / 3 = 23.2044; the reamer is a
// plain cylinder, pi * 16 * 5 = 251.327.
TEST_F(HoleBodyTest, VolumesByToolKind) {
  struct Case {
    const char* subType;
    double diameter, depth, volume;
  };
  const Case cases[] = {{"Twist Drill", 10, 2, 23.204442}, {"Straight Reamer", 8, 5, 251.327412}};
  int position = 1;
  for (const auto& c : cases) {
    AddTool(position, c.subType, c.diameter);
    auto e = com::ObjectFactory::Instance().CreateAs<drilling::Drill>(drilling::kProgId);
    e->SetParameter("ToolNumber", Variant(position++));
    e->SetParameter("FinalZDepth", Variant(-c.depth));
    auto bs = e->CreateBlockSet(*Points({{15, 25}}));
    auto body = Body(*bs);
    ASSERT_TRUE(body) << c.subType;
    EXPECT_NEAR(solids::Volume(*body).value_or(0), c.volume, c.volume * 1e-7) << c.subType;
  }
}

// The holes do not overlap, so the volume is three times that of a single one, 3 * 1413.491385.
TEST_F(HoleBodyTest, ThreeHolesAreOneBody) {
  AddTool(1, "Twist Drill", 10);
  auto bs = Holes({{15, 25}, {35, 40}, {60, 25}});
  const auto before = d_->GraphicCount();
  const auto sets = d_->GraphicSets().Count();
  auto body = Body(*bs);
  ASSERT_TRUE(body);
  EXPECT_NEAR(solids::Volume(*body).value_or(0), 4240.474154, 4240.474154 * 1e-5);
  // Only the united body may remain: the separate spins, their profiles and any working graphic
  // set must be gone.
  EXPECT_EQ(d_->GraphicCount(), before + 1);
  EXPECT_EQ(d_->GraphicSets().Count(), sets);
}

TEST_F(HoleBodyTest, NoMaterialNoBody) {
  AddTool(1, "Twist Drill", 10);
  auto bs = Holes({{15, 25}});
  // The bottom is now level with the material top, so the depth is 0 and the profile has no
  // points. The call must return before it adds anything to the drawing.
  bs->SetPropertyByName("FinalZDepth", Variant(0.0));
  const auto before = d_->GraphicCount();
  EXPECT_FALSE(Body(*bs));
  EXPECT_EQ(d_->GraphicCount(), before);
}

// The second engine is set up and run between the first engine's setup and its body. If tool data
// were shared, the first body would be cut with the drill and come out near 785. The right value
// is the counterbore's, pi * 100 * 8 + pi * 25 * 4 = 2827.43.
TEST_F(HoleBodyTest, EachEngineKeepsItsOwnTool) {
  auto cb = AddTool(1, "Counterbore/Spotface", 20);
  cb->SetPropByName("CAM_ToolPilotDiameter", Variant(10.0));
  cb->SetPropByName("CAM_ToolPilotLength", Variant(4.0));
  AddTool(2, "Twist Drill", 10);
  auto a = com::ObjectFactory::Instance().CreateAs<drilling::Drill>(drilling::kProgId);
  auto b = com::ObjectFactory::Instance().CreateAs<drilling::Drill>(drilling::kProgId);
  a->SetParameter("ToolNumber", Variant(1));
  a->SetParameter("FinalZDepth", Variant(-12.0));
  b->SetParameter("ToolNumber", Variant(2));
  auto bsA = a->CreateBlockSet(*Points({{15, 25}}));
  auto bsB = b->CreateBlockSet(*Points({{60, 25}}));
  auto bodyB = b->RemovedBody(*bsB);
  auto bodyA = a->RemovedBody(*bsA);
  ASSERT_TRUE(bodyA && bodyB);
  EXPECT_NEAR(solids::Volume(*bodyA).value_or(0), 2827.433388, 2827.433388 * 1e-7);
}

}  // namespace
}  // namespace holetest
