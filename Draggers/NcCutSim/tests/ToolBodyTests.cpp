// The lathe tool bodies: the tool's data in the drawing's unit, the profile polyline and
// the twist-drill body, and nothing left in the drawing when no body comes back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "Application.h"
#include "Solids.h"
#include "ToolBodies.h"

namespace cutsim {
namespace {

using Props = std::map<std::string, com::Variant, std::less<>>;

geometry::Segment Line(double x1, double y1, double x2, double y2) {
  geometry::Segment s;
  s.SegType = "Line";
  s.xyBeg = {x1, y1, 0};
  s.xyEnd = {x2, y2, 0};
  s.L = std::hypot(x2 - x1, y2 - y1);
  return s;
}

geometry::Contour Profile(std::vector<geometry::Segment> segments) {
  geometry::Contour c;
  c.Segm = std::move(segments);
  c.NumSegm = static_cast<int32_t>(c.Segm.size());
  return c;
}

class ToolBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    solids::Register();
    app = host::Application::Create();
    drawing = app->NewDrawing();
    drawing->Properties().Set("LinearUnitName", com::Variant("mm"));
    drawing->Graphics().Add("WFW50Polyline");  // something of the user's
    state.SimDrawingGraphics = &drawing->Graphics();
    state.SimToolNumber = 4;
  }
  std::vector<int32_t> Ids() {
    std::vector<int32_t> ids;
    for (const auto& g : drawing->Graphics().Live()) ids.push_back(g->ID());
    return ids;
  }
  // Runs CreateToolContour on a tool with these properties at position 4.
  host::GraphicPtr Create(const Props& props, LatheToolData* data = nullptr) {
    CreateToolGraphic maker(state, [&props](int32_t number) -> ToolPropertyReader {
      if (number != 4) return {};
      return [&props](std::string_view key) {
        auto it = props.find(key);
        return it == props.end() ? com::Variant() : it->second;
      };
    });
    auto body = maker.CreateToolContour();
    if (data) *data = maker.Data();
    return body;
  }

  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  SimulatorState state;
};

Props Drill(double diameter, double flute, double angle) {
  return {{"CAM_ToolSubType", com::Variant("Twist Drill")},
          {"Diameter", com::Variant(diameter)},
          {"Flute_Length", com::Variant(flute)},
          {"Angle", com::Variant(angle)}};
}

TEST_F(ToolBodyTest, TwistDrill) {
  const auto before = Ids();
  auto body = Create(Drill(10, 8, 0));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->TypeName(), "WFW40SPIN");
  EXPECT_EQ(Ids().size(), before.size() + 1);
  ASSERT_EQ(body->Graphics().Count(), 1);
  const auto& v = body->Graphics().Item(0)->Vertices();
  ASSERT_EQ(v.Count(), 5);
  const double want[][2] = {{0, 0}, {2.5, 5}, {75, 5}, {75, 0}, {0, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(v.Point(i).x, want[i][0], 1e-9) << i;
    EXPECT_NEAR(v.Point(i).y, want[i][1], 1e-9) << i;
  }
  EXPECT_TRUE(body->Graphics().Item(0)->Closed());
  EXPECT_NEAR(body->Vertices().Point(1).x, 75, 1e-12);
  const auto box = body->BoundingBox();
  EXPECT_NEAR(box.min.x, 0, 1e-6);
  EXPECT_NEAR(box.max.x, 75, 1e-6);
  EXPECT_NEAR(box.min.y, -5, 1e-6);
  EXPECT_NEAR(box.max.z, 5, 1e-6);
  auto volume = solids::Volume(*body);
  ASSERT_TRUE(volume.has_value());
  EXPECT_NEAR(*volume, 5759.586532, 5759.586532 * 1e-6);
}

TEST_F(ToolBodyTest, NoBodyLeavesTheDrawingAsItWas) {
  const auto before = Ids();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Props cases[] = {
      Drill(0, 8, 0),
      Drill(nan, 8, 0),
      Drill(1e308, 8, 0),
      Drill(-3, 8, 0),
      {{"CAM_ToolSubType", com::Variant("Flat End Mill")}},
      {{"CAM_ToolSubType", com::Variant("turning")}},
      {{"CAM_ToolSubType", com::Variant("Twist Drill")}, {"Diameter", com::Variant("ten")}}};
  for (const auto& props : cases) {
    EXPECT_EQ(Create(props), nullptr);
    EXPECT_EQ(Ids(), before);
  }
  state.SimToolNumber = 5;  // no tool there
  EXPECT_EQ(Create(Drill(10, 8, 0)), nullptr);
  state.SimToolNumber = 4;
  state.SimDrawingGraphics = nullptr;
  EXPECT_EQ(Create(Drill(10, 8, 0)), nullptr);
  EXPECT_EQ(Ids(), before);
}

TEST_F(ToolBodyTest, LengthsComeInTheDrawingsUnit) {
  struct Case {
    const char* drawingUnit;
    const char* measure;
    double width, converted;
    bool body;
  };
  const Case cases[] = {{"mm", "in", 0.5, 12.7, true}, {"\"", "mm", 25.4, 1, true},
                        {"cm", "mm", 3, 0.3, true},    {"mm", "", 0.5, 0.5, true},
                        {"", "in", 0.5, 0.5, true},    {"furlong", "mm", 3, 0, false},
                        {"mm", "furlong", 3, 0, false}};
  for (const auto& c : cases) {
    drawing->Properties().Set("LinearUnitName", com::Variant(c.drawingUnit));
    Props props = Drill(10, 8, 0);
    props["Measure"] = com::Variant(c.measure);
    props["CAM_ToolWidth"] = com::Variant(c.width);
    props["CAM_ToolFrontAngle"] = com::Variant(55.0);
    LatheToolData data;
    auto body = Create(props, &data);
    EXPECT_EQ(body != nullptr, c.body) << c.drawingUnit << " " << c.measure;
    if (!c.body) continue;
    EXPECT_NEAR(data.Width, c.converted, 1e-12) << c.drawingUnit << " " << c.measure;
    EXPECT_EQ(data.FrontAngle, 55);
  }
}

TEST(ToolData, ASideFlagThatIsNoBooleanStaysFalse) {
  const Props props{{"CAM_ToolIsSide", com::Variant("yes")}, {"CAM_ToolWidth", com::Variant(3.0)}};
  auto data = LoadLatheToolData([&props](std::string_view key) {
    auto it = props.find(key);
    return it == props.end() ? com::Variant() : it->second;
  });
  EXPECT_FALSE(data.IsSide);
  EXPECT_EQ(data.Width, 3);
}

class ProfileTest : public ToolBodyTest {};

TEST_F(ProfileTest, ClosesOnlyWithinTheTolerance) {
  for (double miss : {5e-6, 2e-5}) {
    auto c = Profile({Line(0, 0, 10, 0), Line(10, 0, 10, 5), Line(10, 5, miss, 0)});
    auto g = MakeToolProfilePolyline(c, drawing->Graphics());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Closed(), miss < 1e-5);
    const auto& v = g->Vertices();
    EXPECT_EQ(v.Point(v.Count() - 1).x, miss < 1e-5 ? 0 : miss);
    EXPECT_EQ(g->PenColor(), 0);
    EXPECT_EQ(g->PenWidth(), 0);
  }
}

TEST_F(ProfileTest, ShortLinesAddNoVertex) {
  auto c = Profile({Line(0, 0, 9e-6, 0), Line(9e-6, 0, 9e-6 + 1e-5, 0)});
  auto g = MakeToolProfilePolyline(c, drawing->Graphics());
  EXPECT_EQ(g->Vertices().Count(), 2);
}

TEST_F(ProfileTest, ArcsAreCentreQuarterPointAndEnd) {
  geometry::Segment arc;
  arc.SegType = "Arc";
  arc.xyBeg = {10, 0, 0};
  arc.xyEnd = {0, 10, 0};
  arc.xyCent = {0, 0, 0};
  arc.R = 10;
  arc.Rot = 1;
  auto c = Profile({arc});
  auto g = MakeToolProfilePolyline(c, drawing->Graphics());
  const auto& v = g->Vertices();
  ASSERT_EQ(v.Count(), 4);
  EXPECT_TRUE(v.Data()[1].flags & host::VertexArcControl);
  EXPECT_TRUE(v.Data()[2].flags & host::VertexArcControl);
  EXPECT_FALSE(v.Data()[3].flags & host::VertexArcControl);
  EXPECT_NEAR(v.Point(2).x, 0, 1e-12);
  EXPECT_NEAR(v.Point(2).y, 10, 1e-12);
  EXPECT_EQ(v.Point(3).y, 10);
}

TEST_F(ProfileTest, AFirstCircleIsAHostCircle) {
  geometry::Segment circle;
  circle.SegType = "Circle";
  circle.xyCent = {1, 2, 0};
  circle.R = 3;
  auto c = Profile({circle});
  auto g = MakeToolProfilePolyline(c, drawing->Graphics());
  EXPECT_EQ(g->TypeName(), "CIRCLE");
  EXPECT_EQ(g->Vertices().Point(1).x, 4);
}

}  // namespace
}  // namespace cutsim
