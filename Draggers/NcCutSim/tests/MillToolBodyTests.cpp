// The milling tool bodies: the half profile of each sub-type, the revolved body standing on
// its tip at the origin along +Z on the simulation layer, and what happens without a body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Application.h"
#include "Drawing.h"
#include "MathConstants.h"
#include "MillToolBody.h"
#include "Solids.h"

namespace cutsim {
namespace {

using Pts = std::vector<std::pair<double, double>>;

// The profile's points: the start of every segment, then the last end.
Pts ProfilePoints(const geometry::Contour& c) {
  // A closed profile of n segments gives n + 1 points with the first repeated at the end, so the
  // four segments of a flat end mill give five. The last end is read only when there is a segment,
  // so an empty contour gives an empty list.
  Pts p;
  for (int32_t i = 0; i < c.NumSegm; ++i) p.emplace_back(c.Segm[i].xyBeg[0], c.Segm[i].xyBeg[1]);
  if (c.NumSegm > 0) p.emplace_back(c.Segm[c.NumSegm - 1].xyEnd[0], c.Segm[c.NumSegm - 1].xyEnd[1]);
  return p;
}

// One set of values serves all the sub-types, and the expected points follow from it: diameter 6
// shows as radius 3, corner radius 1 as the step from (0, 2) to (1, 3), top and bottom diameters 8
// and 4 as radii 4 and 2, and the flute length as the 10 along the axis. Changing a default here
// changes the table of rows below.
SimulatorState Tool(const char* subType, double D = 6, double L = 20) {
  SimulatorState s;
  s.SimToolSubType = subType;
  s.SimToolDiameter = D;
  s.SimToolLength = L;
  s.SimFluteLength = 10;
  s.SimCornerRadius = 1;
  s.SimPointAngle = kcam::kPi / 2;
  s.SimPitch = 1;
  s.SimPilotDiameter = 2;
  s.SimPilotLength = 2;
  s.SimTopDiameter = 8;
  s.SimBottomDiameter = 4;
  return s;
}

struct ProfileCase {
  const char* subType;
  double L;
  // Each pair is the distance from the tip along the axis, then the radius there.
  Pts points;
  // The profile runs back over itself (a tap shorter than its teeth): the body is the plain
  // cylinder of D and L.
  bool crossesItself = false;
};

class ProfileRows : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileRows, RunFromTheTipAndCloseOnTheAxis) {
  const auto& c = GetParam();
  SimulatorState s = Tool(c.subType, 6, c.L);
  const Pts got = ProfilePoints(MillingToolProfile(s));
  // The count must match before the loop, which indexes both lists by the size of the first.
  ASSERT_EQ(got.size(), c.points.size()) << c.subType;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, c.points[i].first, 1e-9) << c.subType << " point " << i;
    EXPECT_NEAR(got[i].second, c.points[i].second, 1e-9) << c.subType << " point " << i;
  }
}

// The profile revolved: a spin on the simulation layer standing on its tip at the origin,
// its axis along +Z, as long as the profile and as wide as its widest point.
TEST_P(ProfileRows, RevolveIntoABodyOnItsTipAlongZ) {
  const auto& c = GetParam();
  solids::Register();  // the body's box is its solid's
  // The state below takes the address of this drawing's graphics, so the application and drawing
  // are declared first and are destroyed after it.
  auto app = host::Application::Create();
  auto drawing = app->NewDrawing();
  SimulatorState s = Tool(c.subType, 6, c.L);
  s.SimDrawingGraphics = &drawing->Graphics();
  BuildToolBody(s);
  ASSERT_NE(s.SimToolBody, nullptr) << c.subType;
  EXPECT_EQ(s.SimToolBody->TypeName(), "WFW40SPIN");
  EXPECT_EQ(s.SimToolBody->Layer(), "CAMSimulation");
  EXPECT_EQ(s.SimToolBody->PenWidth(), 0);
  EXPECT_EQ(drawing->Graphics().Live().size(), 1u);  // the body alone, also after a profile that failed
  // The expected box comes from the row itself: the farthest point along the axis gives its height
  // and the largest radius its half width.
  double length = 0, radius = 0;
  for (const auto& [along, across] : c.points) {
    length = std::max(length, along);
    radius = std::max(radius, across);
  }
  // The short Tapping Head has teeth up to 4 but a length of 2, so the farthest point would give 4
  // where the plain cylinder ends at 2. Its radius needs no change, as the teeth already reach 3,
  // half of D.
  if (c.crossesItself) length = c.L;
  const host::Box3 box = s.SimToolBody->BoundingBox();
  constexpr double kBoxTolerance = 1e-3;
  EXPECT_NEAR(box.min.z, 0, kBoxTolerance) << c.subType;
  EXPECT_NEAR(box.max.z, length, kBoxTolerance) << c.subType;
  // A body turned about Z reaches the same radius on both sides in X and in Y.
  for (double lo : {box.min.x, box.min.y}) EXPECT_NEAR(lo, -radius, kBoxTolerance) << c.subType;
  for (double hi : {box.max.x, box.max.y}) EXPECT_NEAR(hi, radius, kBoxTolerance) << c.subType;
}

// With a point angle of 90 degrees the drill's cone is 3 * tan(45 degrees) = 3 long. The thread's
// root radius is 3 - sin(60 degrees) = 2.134 for a pitch of 1.
const double kT45 = std::tan(kcam::kPi / 4), kRm = 3 - std::sin(kcam::kPi / 3);

// Sub-types whose shape depends on the length have several rows. A Taper Reamer of 20 has a
// straight part from 10 to 20, which vanishes when the length equals the flute's 10. The Dovetail
// and Angle Cutter rows at 15 and 18 lie on the two sides of a limit: at 15 the profile runs on to
// 18, at 18 it ends with the flute at 10. The last two rows expect the plain cylinder for a
// lower-case name and for a sub-type with no milling shape of its own.
INSTANTIATE_TEST_SUITE_P(
    SubTypes, ProfileRows,
    ::testing::Values(
        ProfileCase{"Flat End Mill", 20, {{0, 0}, {0, 3}, {20, 3}, {20, 0}, {0, 0}}},
        ProfileCase{"Ball End Mill", 20, {{0, 0}, {3, 3}, {20, 3}, {20, 0}, {0, 0}}},
        ProfileCase{"Bull Nose End Mill", 20, {{0, 0}, {0, 2}, {1, 3}, {20, 3}, {20, 0}, {0, 0}}},
        ProfileCase{"Corner Rounding End Mill", 20, {{0, 0}, {0, 2}, {1, 3}, {20, 3}, {20, 0}, {0, 0}}},
        ProfileCase{"Taper Reamer", 20, {{0, 0}, {0, 2}, {10, 4}, {20, 4}, {20, 0}, {0, 0}}},
        ProfileCase{"Taper Reamer", 10, {{0, 0}, {0, 2}, {10, 4}, {10, 0}, {0, 0}}},
        ProfileCase{"Tapered End Mill", 10, {{0, 0}, {0, 2}, {10, 4}, {10, 0}, {0, 0}}},
        ProfileCase{"Twist Drill", 20, {{0, 0}, {3 * kT45, 3}, {20, 3}, {20, 0}, {0, 0}}},
        ProfileCase{"Counterbore/Spotface", 20, {{0, 0}, {0, 1}, {2, 1}, {2, 3}, {20, 3}, {20, 0}, {0, 0}}},
        ProfileCase{"Tap", 20, {{0, 0}, {0, kRm}, {0.5, 3}, {1, kRm}, {1.5, 3}, {2, kRm}, {2.5, 3}, {3, kRm}, {3.5, 3}, {4, 3}, {20, kRm}, {20, 0}, {0, 0}}},
        ProfileCase{"Tapping Head", 2, {{0, 0}, {0, kRm}, {0.5, 3}, {1, kRm}, {1.5, 3}, {2, kRm}, {2.5, 3}, {3, kRm}, {3.5, 3}, {4, 3}, {2, kRm}, {2, 0}, {0, 0}}, true},
        ProfileCase{"Dovetail Cutter", 20, {{0, 0}, {0, 2}, {10, 4}, {10, 0}, {0, 0}}},
        ProfileCase{"Dovetail Cutter", 18, {{0, 0}, {0, 2}, {10, 4}, {10, 0}, {0, 0}}},
        ProfileCase{"Dovetail Cutter", 15, {{0, 0}, {0, 2}, {10, 4}, {18, 4}, {18, 0}, {0, 0}}},
        ProfileCase{"Tee Slot Cutter", 20, {{0, 0}, {0, 3}, {10, 3}, {10, 1.5}, {20, 1.5}, {20, 0}, {0, 0}}},
        ProfileCase{"Tee Slot Cutter", 10, {{0, 0}, {0, 3}, {10, 3}, {10, 0}, {0, 0}}},
        ProfileCase{"Angle Cutter", 15, {{0, 0}, {0, 2}, {10, 4}, {10, 2}, {18, 2}, {18, 0}, {0, 0}}},
        ProfileCase{"Angle Cutter", 18, {{0, 0}, {0, 2}, {10, 4}, {10, 0}, {0, 0}}},
        ProfileCase{"flat end mill", 20, {{0, 0}, {0, 3}, {20, 3}, {20, 0}, {0, 0}}},
        ProfileCase{"Turning", 20, {{0, 0}, {0, 3}, {20, 3}, {20, 0}, {0, 0}}}),
    [](const auto& info) {
      // GoogleTest needs unique names made of letters, digits and underscores. The length keeps
      // the two Taper Reamer rows apart, as Taper_Reamer_20 and Taper_Reamer_10; its fraction is
      // dropped, so lengths of 20 and 20.5 for one sub-type would clash.
      std::string n = std::string(info.param.subType) + "_" + std::to_string(static_cast<int>(info.param.L));
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The near-zero angle is replaced in the state itself while the profile is made, so the state is
// checked after that call. A point of pi has no height, which puts the second profile point at 0
// along the axis with the full radius 3, as on a flat end mill.
TEST(MillProfile, AFlatDrillPointBecomesPi) {
  SimulatorState s = Tool("Spot Drill");
  s.SimPointAngle = 0.005;
  const Pts got = ProfilePoints(MillingToolProfile(s));
  EXPECT_DOUBLE_EQ(s.SimPointAngle, kcam::kPi);
  ASSERT_GE(got.size(), 2u);
  EXPECT_NEAR(got[1].first, 0, 1e-9);
  EXPECT_NEAR(got[1].second, 3, 1e-9);
}

class ToolBodyBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    solids::Register();  // the body's box is its solid's
    app = host::Application::Create();
    drawing = app->NewDrawing();
  }
  // Comparing these lists before and after a call shows a graphic added, removed or moved in the
  // order.
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (const auto& g : drawing->Graphics().Live()) ids.push_back(g->ID());
    return ids;
  }
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
};

TEST_F(ToolBodyBuild, AFlatEndMillStandsOnItsTipAlongZ) {
  SimulatorState s = Tool("Flat End Mill");
  s.SimDrawingGraphics = &drawing->Graphics();
  BuildToolBody(s);
  ASSERT_NE(s.SimToolBody, nullptr);
  EXPECT_EQ(s.SimToolBody->TypeName(), "WFW40SPIN");
  EXPECT_EQ(s.SimToolBody->Layer(), "CAMSimulation");
  EXPECT_EQ(s.SimToolBody->PenWidth(), 0);
  const host::Box3 box = s.SimToolBody->BoundingBox();
  EXPECT_NEAR(box.min.x, -3, 1e-3);
  EXPECT_NEAR(box.max.x, 3, 1e-3);
  EXPECT_NEAR(box.min.y, -3, 1e-3);
  EXPECT_NEAR(box.max.y, 3, 1e-3);
  EXPECT_NEAR(box.min.z, 0, 1e-3);
  EXPECT_NEAR(box.max.z, 20, 1e-3);
}

// Two ways to get no body: a diameter of 0, and a lathe machine with a sub-type that is not built
// as a lathe tool. In the second the maker passed in must not even be called, so it records a
// failure if it is.
TEST_F(ToolBodyBuild, NoBodyLeavesTheDrawingAsItWas) {
  const auto before = Ids();
  SimulatorState zero = Tool("Flat End Mill", 0);
  zero.SimDrawingGraphics = &drawing->Graphics();
  BuildToolBody(zero);
  EXPECT_EQ(zero.SimToolBody, nullptr);
  SimulatorState lathe = Tool("Flat End Mill");
  lathe.SimLatheMachine = true;
  lathe.SimDrawingGraphics = &drawing->Graphics();
  BuildToolBody(lathe, [](SimulatorState&) -> host::GraphicPtr { ADD_FAILURE() << "not a lathe body"; return nullptr; });
  EXPECT_EQ(lathe.SimToolBody, nullptr);
  EXPECT_EQ(Ids(), before);
}

// The diameter becomes half the smaller side of the body's box: 10 by 4 gives 4 / 2 = 2, and so
// does 4 by 10, while 6 by 6 gives 3. This replaces the 6 that Tool set.
TEST_F(ToolBodyBuild, ALatheBodySetsTheDiameterFromItsSmallerExtent) {
  struct Case {
    double ex, ey, D;
  } cases[] = {{10, 4, 2}, {4, 10, 2}, {6, 6, 3}};
  for (const auto& c : cases) {
    SimulatorState s = Tool("Twist Drill");
    s.SimLatheMachine = true;
    s.SimDrawingGraphics = &drawing->Graphics();
    BuildToolBody(s, [&](SimulatorState&) {
      // Two opposite corners are enough to give the box its size. The layer is not set here, so
      // the check below shows that BuildToolBody sets it.
      auto g = drawing->Graphics().Add(11);
      g->Vertices().Add(0, 0, 0);
      g->Vertices().Add(c.ex, c.ey, 0);
      return g;
    });
    ASSERT_NE(s.SimToolBody, nullptr);
    EXPECT_DOUBLE_EQ(s.SimToolDiameter, c.D);
    EXPECT_EQ(s.SimToolBody->Layer(), "CAMSimulation");
  }
}

}  // namespace
}  // namespace cutsim
