// The lathe tool bodies: the tool's data in the drawing's unit, the profile polyline and
// the twist-drill body, and nothing left in the drawing when no body comes back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "Application.h"
#include "Solids.h"
#include "ToolBodies.h"

namespace cutsim {
namespace {

using Props = std::map<std::string, com::Variant, std::less<>>;

// The length is kept beside the end points, so it is worked out from the same coordinates and
// cannot disagree with them. The profiles are flat, with z at 0.
geometry::Segment Line(double x1, double y1, double x2, double y2) {
  geometry::Segment s;
  s.SegType = "Line";
  s.xyBeg = {x1, y1, 0};
  s.xyEnd = {x2, y2, 0};
  s.L = std::hypot(x2 - x1, y2 - y1);
  return s;
}

// NumSegm is a field of its own and does not follow the vector, so it has to be set here. It is
// taken from c.Segm because segments has already been moved from by then.
geometry::Contour Profile(std::vector<geometry::Segment> segments) {
  geometry::Contour c;
  c.Segm = std::move(segments);
  c.NumSegm = static_cast<int32_t>(c.Segm.size());
  return c;
}

// Gives each test a fresh millimetre drawing and a state that asks for tool 4. The tests describe
// a tool as a property map, have a body made from it, and compare the drawing's graphics before
// and after.
class ToolBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    solids::Register();
    app = host::Application::Create();
    drawing = app->NewDrawing();
    drawing->Properties().Set("LinearUnitName", com::Variant("mm"));
    // Because one graphic is already there, comparing Ids() before and after also shows whether a
    // failed build removed something it did not add.
    drawing->Graphics().Add("WFW50Polyline");  // something of the user's
    // This is a plain pointer into the drawing; the drawing member keeps its target alive as long
    // as state is used.
    state.SimDrawingGraphics = &drawing->Graphics();
    state.SimToolNumber = 4;
  }
  // Comparing two of these lists checks identity and order as well as number, so a graphic deleted
  // and replaced by another still shows up as a change.
  std::vector<int32_t> Ids() {
    std::vector<int32_t> ids;
    for (const auto& g : drawing->Graphics().Live()) ids.push_back(g->ID());
    return ids;
  }
  // Runs CreateToolContour on a tool with these properties at position 4.
  host::GraphicPtr Create(const Props& props, LatheToolData* data = nullptr) {
    // The second argument stands in for the job's tool set: it turns a tool position into a
    // property reader. An empty reader means that no tool is there. Both lambdas hold props by
    // reference, which is valid because the maker does not outlive this call.
    CreateToolGraphic maker(state, [&props](int32_t number) -> ToolPropertyReader {
      if (number != 4) return {};
      return [&props](std::string_view key) {
        // The map's std::less<> lets find take the string_view without building a string. A key
        // that is absent gives an empty Variant, so leaving a key out of the map is how a test
        // says that the property is not given.
        auto it = props.find(key);
        return it == props.end() ? com::Variant() : it->second;
      };
    });
    auto body = maker.CreateToolContour();
    // Copied after the build, so that tests see the fields as the build left them, for instance a
    // Hand that became "Center". It is filled in even when no body came back.
    if (data) *data = maker.Data();
    return body;
  }

  // Runs CreateToolContour for an operation of this sub-type; the body must be one extrusion
  // of one outline, and the only graphic added to the drawing. Null when it is not.
  host::GraphicPtr CreateExtrusion(const Props& props, const char* subType) {
    // The sub-type stays in the shared state after this call, so a later plain Create in the same
    // test still uses it.
    state.SimTrajectorySubType = subType;
    const size_t before = Ids().size();
    auto body = Create(props);
    if (!body) return nullptr;
    EXPECT_EQ(body->TypeName(), "WFW40EXTRUDE");
    EXPECT_EQ(Ids().size(), before + 1) << "the body alone joins the drawing";
    EXPECT_EQ(body->Graphics().Count(), 1);
    // A function that returns a value cannot use ASSERT, so the wrong count is reported above and
    // turned into null here. The caller's own null check then stops it before it reads Item(0).
    return body->Graphics().Count() == 1 ? body : nullptr;
  }

  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  SimulatorState state;
};

// No "Measure" is given, so the lengths count as being in the drawing's unit already.
Props Drill(double diameter, double flute, double angle) {
  return {{"CAM_ToolSubType", com::Variant("Twist Drill")},
          {"Diameter", com::Variant(diameter)},
          {"Flute_Length", com::Variant(flute)},
          {"Angle", com::Variant(angle)}};
}

// The outline is half of a lengthwise section, with the x axis as the axis of the spin. For
// diameter 10 the rim is at y = 5, and the point runs from x = 0 to 2.5. The volume is a cone, 25π
// · 2.5 / 3 = 65.45, plus a cylinder, 25π · 72.5 = 5694.14, together 5759.59.
TEST_F(ToolBodyTest, TwistDrill) {
  const auto before = Ids();
  auto body = Create(Drill(10, 8, 0));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->TypeName(), "WFW40SPIN");
  // The outline belongs to the spin's own Graphics(), so the drawing's list grows by one and not
  // by two.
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
  // The tolerance is relative, one millionth of the volume, or about 0.006 here.
  EXPECT_NEAR(*volume, 5759.586532, 5759.586532 * 1e-6);
}

// A one-unit extrusion's box, and its volume, which is its outline's area (0: not checked).
void ExpectBoxAndArea(const host::Graphic& body, const double (&want)[6], double area) {
  const auto box = body.BoundingBox();
  const double got[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "box " << i;
  if (area > 0) {
    auto volume = solids::Volume(body);
    // ASSERT leaves only this helper; the calling test goes on with its next case.
    ASSERT_TRUE(volume.has_value());
    EXPECT_NEAR(*volume, area, 1e-6);
  }
}

// With angle 80 and front angle 5, one edge leaves the tip 5 degrees from the x axis and the other
// 5 degrees from the y axis. At x = 25 the first is at 25 · tan 5° = 2.1872, and at y = 30 the
// second is at 30 · tan 5° = 2.6247.
Props Insert(double angle, double front, const char* hand, double r = 0, double width = 20,
             double overall = 150) {
  return {{"CAM_ToolSubType", com::Variant("Turning")},
          {"Angle", com::Variant(angle)},
          {"CAM_ToolFrontAngle", com::Variant(front)},
          {"CAM_ToolCornerRadius", com::Variant(r)},
          {"CAM_ToolWidth", com::Variant(width)},
          {"CAM_ToolOverallLength", com::Variant(overall)},
          {"CAM_ToolHeadLength", com::Variant(30.0)},
          {"CAM_ToolHand", com::Variant(hand)}};
}

// A catalogue insert that gives its inscribed circle and nothing of its shank.
Props InsertOfCircle(double circle) {
  // The zeros are placeholders: the three shank keys are erased below, so the maker finds them
  // absent and not zero. The circle can be added with emplace, which does not overwrite, because
  // Insert sets no such key.
  Props p = Insert(80, 5, "Right", 0, 0, 0);
  p.erase("CAM_ToolWidth");
  p.erase("CAM_ToolOverallLength");
  p.erase("CAM_ToolHeadLength");
  p.emplace("CAM_ToolInscribedCircle", com::Variant(circle));
  return p;
}

using Points = std::vector<std::array<double, 2>>;

// Returns the raw vertices, so the centre and quarter point of an arc appear in the list as well
// as the points on the outline. The body must have an outline at Item(0), which CreateExtrusion
// has checked for its callers.
Points ProfilePoints(const host::Graphic& body) {
  Points p;
  const auto& v = body.Graphics().Item(0)->Vertices();
  for (int32_t i = 0; i < v.Count(); ++i) p.push_back({v.Point(i).x, v.Point(i).y});
  return p;
}

// The sizes are compared first because the loop indexes got by want's length. A tol of 0 demands
// equal values.
void ExpectPoints(const Points& got, const Points& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i][0], want[i][0], tol) << "vertex " << i;
    EXPECT_NEAR(got[i][1], want[i][1], tol) << "vertex " << i;
  }
}

// The centre outline is a V with 40 degrees on each side of the y axis, so it meets the shank's
// half width of 10 at 10 / tan 40° = 11.9175.
TEST_F(ToolBodyTest, TurningBodies) {
  const Points side{{0, 0}, {25, 2.1872}, {25, 150}, {5, 150}, {5, 30}, {2.6247, 30}, {0, 0}};
  const Points centre{{0, 0}, {10, 11.9175}, {10, 150}, {-10, 150}, {-10, 11.9175}, {0, 0}};
  // With a nose radius the origin is the centre of the nose, not the sharp tip. That centre lies
  // 0.8 / sin 40° = 1.2446 from the tip along the 45 degree bisector, so x and y both drop by
  // 0.8800: 25 becomes 24.1200 and 150 becomes 149.1200. The arc passes through (-0.8, 0) and (0,
  // -0.8), so the box reaches -0.8 although no vertex does.
  const Points nose{{0.0697, -0.7970},  {24.1199, 1.3072}, {24.1199, 149.1199}, {4.1199, 149.1199},
                    {4.1199, 29.1199},  {1.7446, 29.1199}, {-0.7970, 0.0697},   {0, 0},
                    {-0.0697, -0.7970}, {0.0697, -0.7970}};
  // The turned cases are checked by their box. A clockwise quarter turn takes (x, y) to (y, -x),
  // so the corner (25, 150) goes to (150, -25); the mirrored one goes to (-25, 150). With an
  // overall length of 0 the shank ends at 80, four times its width of 20.
  struct Case {
    const char* name;
    Props props;
    const char* subType;
    const Points* outline;  // as drawn, within 1e-4; null when turned
    double box[6];
  } cases[] = {
      {"right external", Insert(80, 5, "Right"), "External", &side, {0, 0, -1, 25, 150, 0}},
      {"left is right", Insert(80, 5, "Left"), "External", &side, {0, 0, -1, 25, 150, 0}},
      {"any other hand is right",
       Insert(80, 5, "right"),
       "External",
       &side,
       {0, 0, -1, 25, 150, 0}},
      {"face is as drawn", Insert(80, 5, "Right"), "Face", &side, {0, 0, -1, 25, 150, 0}},
      {"no sub-type is as drawn", Insert(80, 5, "Right"), "", &side, {0, 0, -1, 25, 150, 0}},
      {"nose radius",
       Insert(80, 5, "Right", 0.8),
       "External",
       &nose,
       {-0.8, -0.8, -1, 24.119950, 149.119950, 0}},
      {"centre", Insert(80, 5, "Center"), "External", &centre, {-10, 0, -1, 10, 150, 0}},
      {"back face is mirrored",
       Insert(80, 5, "Right"),
       "BackFace",
       nullptr,
       {-25, 0, -1, 0, 150, 0}},
      {"internal is turned clockwise",
       Insert(80, 5, "Right"),
       "Internal",
       nullptr,
       {0, -25, -1, 150, 0, 0}},
      {"short shank", Insert(80, 5, "Right", 0, 20, 0), "External", nullptr, {0, 0, -1, 25, 80, 0}},
      {"no width: the insert's circle sizes the shank", InsertOfCircle(20), "External", nullptr,
       {0, 0, -1, 25, 80, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = CreateExtrusion(c.props, c.subType);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->Graphics().Item(0)->Closed());
    // The extrusion's own two vertices are its path, from z = 0 to z = -1. The depth of 1 is what
    // lets ExpectBoxAndArea compare a volume with an area.
    ASSERT_EQ(body->Vertices().Count(), 2);
    EXPECT_EQ(body->Vertices().Point(0).z, 0);
    EXPECT_EQ(body->Vertices().Point(1).z, -1);
    if (c.outline) ExpectPoints(ProfilePoints(*body), *c.outline, 1e-4);
    // An area of 0 skips the volume check, so these cases compare only the box.
    ExpectBoxAndArea(*body, c.box, 0);
  }
}

TEST_F(ToolBodyTest, TurningNoseAndDerivedFields) {
  state.SimTrajectorySubType = "External";
  LatheToolData data;
  auto body = Create(Insert(80, 5, "Right", 0.8), &data);
  ASSERT_NE(body, nullptr);
  // The back angle is what the other two leave of a right angle: 90 - (80 + 5) = 5.
  EXPECT_DOUBLE_EQ(data.BackAngle, 5);
  EXPECT_DOUBLE_EQ(data.HolderWidth, 25);
  // The nose arc: centre and quarter point flagged, its end back on the first vertex.
  const auto& v = body->Graphics().Item(0)->Vertices();
  // Six outline points and the arc's start are followed by its centre, quarter point and end. The
  // arc sweeps 180 - 80 = 100 degrees, from 175 to 275, so the quarter point at 265 is close to
  // the end but not on it.
  ASSERT_EQ(v.Count(), 10);
  EXPECT_TRUE(v.Data()[7].flags & host::VertexArcControl);
  EXPECT_TRUE(v.Data()[8].flags & host::VertexArcControl);
  EXPECT_FALSE(v.Data()[9].flags & host::VertexArcControl);
  // Every rim point of the nose lies on the circle of radius 0.8 about the origin.
  for (int i : {0, 6, 8, 9}) EXPECT_NEAR(std::hypot(v.Point(i).x, v.Point(i).y), 0.8, 1e-9) << i;

  // Bisector along the shank: the hand becomes "Center", the V symmetric about the y axis.
  auto forced = Create(Insert(35, -17.5, "Left"), &data);
  ASSERT_NE(forced, nullptr);
  // The properties say "Left", so the maker has changed its own data here. The front angle of
  // -17.5 is minus half the point angle of 35. The V then has 17.5 degrees on each side and meets
  // the shank at 10 / tan 17.5° = 31.7159.
  EXPECT_EQ(data.Hand, "Center");
  ExpectPoints(ProfilePoints(*forced),
               {{0, 0}, {10, 31.715948}, {10, 150}, {-10, 150}, {-10, 31.715948}, {0, 0}}, 1e-6);
  // The nose of a forced centre point touches both edges: its rim points lie on them.
  auto rounded = Create(Insert(35, -17.5, "Left", 0.5));
  ASSERT_NE(rounded, nullptr);
  const auto p = ProfilePoints(*rounded);
  // The edges start from the sharp tip, which lies 0.5 / sin 17.5° = 1.6628 below the nose centre
  // at the origin. The first vertex, (0.4769, -0.1504), is 1.5124 above that tip, and 3.1716 ·
  // 0.4769 gives the same. Vertex 5 is its mirror image on the left edge.
  const double slope = 31.715948 / 10;  // of the V's edges, about the sharp tip
  const double tipY = -0.5 / std::sin(35.0 / 2 * 3.14159265358979 / 180);
  EXPECT_NEAR(p.front()[1] - tipY, slope * p.front()[0], 1e-5);
  EXPECT_NEAR(p[5][1] - tipY, -slope * p[5][0], 1e-5);

  // A radius of exactly 1e-6 draws no arc; the inscribed circle and the height change nothing.
  Props props = Insert(80, 5, "Right", 1e-6);
  props["CAM_ToolInscribedCircle"] = com::Variant(12.7);
  props["CAM_ToolHeight"] = com::Variant(40.0);
  auto sharp = Create(props);
  ASSERT_NE(sharp, nullptr);
  // The tolerance is 0, so a radius of 1e-6 has to give the very same numbers as no radius, with
  // no tiny shift of the outline.
  ExpectPoints(ProfilePoints(*sharp), ProfilePoints(*Create(Insert(80, 5, "Right"))), 0);
}

TEST_F(ToolBodyTest, TurningToolDataThatGivesNoBody) {
  const auto before = Ids();
  // NaN makes an ordered comparison false, so a check such as "width <= 0" alone would let it
  // through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Props props;
  } cases[] = {
      {"edge along the shank", Insert(35, -35, "Left")},
      {"front edge across the shank", Insert(80, 90, "Right")},
      {"no width", Insert(80, 5, "Right", 0, 0)},
      {"no point angle", Insert(0, 5, "Right")},
      {"no point angle, centre", Insert(0, 5, "Center", 0.4)},
      {"NaN angle", Insert(nan, 5, "Right")},
      {"infinite width", Insert(80, 5, "Right", 0, inf)},
      {"huge shank", Insert(80, 5, "Right", 0, 20, 1e308)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.SimTrajectorySubType = "Internal";
    EXPECT_EQ(Create(c.props), nullptr);
    // An equal list means that any outline drawn on the way to the failure has been taken out
    // again. The 1e308 shank is finite, so a test for infinity alone would not reject it.
    EXPECT_EQ(Ids(), before);
  }
}

TEST_F(ToolBodyTest, TurningBodyMeshLiesInItsBox) {
  state.SimTrajectorySubType = "External";
  auto body = Create(Insert(80, 5, "Right"));
  ASSERT_NE(body, nullptr);
  const auto mesh = solids::TriangleMesh({body});
  // Without this check an empty mesh would pass, as the loop below would have nothing to look at.
  ASSERT_FALSE(mesh.triangles.empty());
  for (const auto& p : mesh.vertices) {
    EXPECT_GE(p.x, -1e-6);
    EXPECT_LE(p.x, 25 + 1e-6);
    EXPECT_GE(p.y, -1e-6);
    EXPECT_LE(p.y, 150 + 1e-6);
    EXPECT_GE(p.z, -1 - 1e-6);
    EXPECT_LE(p.z, 1e-6);
  }
}

// The defaults give a blade 3 wide and 10 long under a holder 5 wide that ends at 30. The area is
// 30 + 100, less 2 · 0.25 · (1 - π/4) = 0.1073 for the two rounded corners, or 129.8927. The
// origin is the centre of a corner arc, hence the box edges at -0.5.
Props Blade(const char* subType, double frontAngle, const char* hand, bool isSide = false,
            double r = 0.5, double height = 5, double overall = 30) {
  return {{"CAM_ToolSubType", com::Variant(subType)},
          {"CAM_ToolFrontAngle", com::Variant(frontAngle)},
          {"CAM_ToolCornerRadius", com::Variant(r)},
          {"CAM_ToolWidth", com::Variant(3.0)},
          {"CAM_ToolHeadLength", com::Variant(10.0)},
          {"CAM_ToolHeight", com::Variant(height)},
          {"CAM_ToolOverallLength", com::Variant(overall)},
          {"CAM_ToolHand", com::Variant(hand)},
          {"CAM_ToolIsSide", com::Variant(isSide)}};
}

// Where the overall length of 10 is below the height of 12, the holder ends at 4 · 12 = 48. A
// front angle of 180 has a sine of about 1.2e-16 in doubles, not 0, so it counts as straight only
// through a tolerance; the last case sits at that tolerance, 1e-6.
TEST_F(ToolBodyTest, GroovingAndCutOffBodies) {
  struct Case {
    const char* name;
    Props props;
    const char* subType;
    double area;  // of the extruded outline; 0 when not checked
    double box[6];
  } cases[] = {
      {"straight right external",
       Blade("Groove", 0, "Right"),
       "External",
       129.892719,
       {-0.5, -0.5, -1, 4.5, 29.5, 0}},
      {"straight left",
       Blade("Groove", 0, "Left"),
       "External",
       129.892719,
       {-2.5, -0.5, -1, 2.5, 29.5, 0}},
      {"straight internal",
       Blade("Groove", 0, "Right"),
       "Internal",
       0,
       {-1.5, -29.5, -1, 3.5, 0.5, 0}},
      {"straight face", Blade("Groove", 0, "Right"), "Face", 0, {-0.5, -1.5, -1, 29.5, 3.5, 0}},
      {"straight back face",
       Blade("Groove", 0, "Right"),
       "BackFace",
       0,
       {-29.5, -0.5, -1, 0.5, 4.5, 0}},
      {"side right external",
       Blade("Groove", 0, "Right", true),
       "External",
       179.892669,
       {-0.5, -0.5, -1, 29.5, 14.49999, 0}},
      {"angled right",
       Blade("Groove", 10, "Right", false, 0),
       "External",
       129.230455,
       {0, -0.520945, -1, 6.736482, 29.327133, 0}},
      {"angled left",
       Blade("Groove", 10, "Left", false, 0),
       "External",
       129.230455,
       {-3.782059, 0, -1, 2.954423, 29.848078, 0}},
      {"angled internal is not turned",
       Blade("Groove", 10, "Right", false, 0),
       "Internal",
       129.230455,
       {0, -0.520945, -1, 6.736482, 29.327133, 0}},
      {"overall below height",
       Blade("Groove", 0, "Right", false, 0, 12, 10),
       "External",
       0,
       {0, 0, -1, 12, 48, 0}},
      {"front angle 180 is straight",
       Blade("Groove", 180, "Right"),
       "External",
       129.892719,
       {-0.5, -0.5, -1, 4.5, 29.5, 0}},
      {"a sine of 1e-6 is straight",
       Blade("Groove", std::asin(1e-6) * 180 / 3.14159265358979, "Right"),
       "External",
       129.892719,
       {-0.5, -0.5, -1, 4.5, 29.5, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = CreateExtrusion(c.props, c.subType);
    ASSERT_NE(body, nullptr);
    // The box also tells the side tool from the straight one: its holder lies across the blade, so
    // it is 30 wide and only 15 high.
    ExpectBoxAndArea(*body, c.box, c.area);
  }
}

// For a "Groove" the side flag lays the holder across the blade. For a "Cut" it must change
// nothing, so the two outlines are compared vertex by vertex.
TEST_F(ToolBodyTest, ACutOffBladeIsNeverASideTool) {
  state.SimTrajectorySubType = "External";
  for (const char* hand : {"Right", "Left"}) {
    auto flat = Create(Blade("Cut", 0, hand, false));
    auto side = Create(Blade("Cut", 0, hand, true));
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(side, nullptr);
    const auto& a = flat->Graphics().Item(0)->Vertices();
    const auto& b = side->Graphics().Item(0)->Vertices();
    ASSERT_EQ(a.Count(), b.Count());
    for (int32_t i = 0; i < a.Count(); ++i) {
      EXPECT_NEAR(a.Point(i).x, b.Point(i).x, 1e-12);
      EXPECT_NEAR(a.Point(i).y, b.Point(i).y, 1e-12);
    }
  }
}

TEST_F(ToolBodyTest, BladeAndHolderThatDoNotUniteStandSideBySide) {
  // The builder is called directly, so the data is filled in by hand and no property reader or
  // unit conversion takes part. Fields not set here keep their defaults.
  LatheToolData d;
  d.ToolSubType = "Groove";
  d.CornerRadius = 0.5;
  d.Width = 3;
  d.HeadLength = 10;
  d.Height = 5;
  d.OverallLength = 30;
  d.Hand = "Right";
  // The last argument is the function that unites the two outlines. Returning false makes it fail
  // on purpose, which leads to the fallback: a group that holds both parts.
  auto group = BuildGroovingToolBody(d, "Internal", drawing->Graphics(),
                                     [](const geometry::Contour&, const geometry::Contour&,
                                        geometry::Contours&) { return false; });
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->TypeName(), "GRAPHIC");
  ASSERT_EQ(group->Vertices().Count(), 1);
  EXPECT_EQ(group->Vertices().Point(0).x, 0);
  ASSERT_EQ(group->Graphics().Count(), 2);
  // The holder first, then the blade with the brush style; as drawn, neither shifted nor turned.
  const auto holder = group->Graphics().Item(0)->BoundingBox();
  // The holder starts 1e-5 below the blade's end at 10, so that the outlines overlap and do not
  // merely touch. In the united body this adds 5e-5 and takes away the shared 3e-5, which is the
  // last 0.00002 in the area 129.892719.
  EXPECT_NEAR(holder.min.y, 9.99999, 1e-9);
  EXPECT_NEAR(holder.max.x, 5, 1e-9);
  EXPECT_NEAR(holder.max.y, 30, 1e-9);
  auto blade = group->Graphics().Item(1);
  EXPECT_EQ(blade->GetProperty("BrushStyle"), com::Variant("ANSI31"));
  const auto box = blade->BoundingBox();
  EXPECT_NEAR(box.min.x, 0, 1e-9);
  EXPECT_NEAR(box.min.y, 0, 1e-9);
  EXPECT_NEAR(box.max.x, 3, 1e-9);
  EXPECT_NEAR(box.max.y, 10, 1e-9);
}

// The front angle, corner radius and head length are set although the expected outlines show no
// trace of them; the front angle does enter the derived BackAngle.
Props Thread(bool isSide, const char* hand, double overall = 150, double angle = 60) {
  return {{"CAM_ToolSubType", com::Variant("Threading")},
          {"Angle", com::Variant(angle)},
          {"CAM_ToolWidth", com::Variant(20.0)},
          {"CAM_ToolOverallLength", com::Variant(overall)},
          {"CAM_ToolInscribedCircle", com::Variant(9.5)},
          {"CAM_ToolIsSide", com::Variant(isSide)},
          {"CAM_ToolHand", com::Variant(hand)},
          {"CAM_ToolFrontAngle", com::Variant(5.0)},
          {"CAM_ToolCornerRadius", com::Variant(0.4)},
          {"CAM_ToolHeadLength", com::Variant(7.0)}};
}

TEST_F(ToolBodyTest, ThreadingBodies) {
  // The shank is 20 wide and the point stands 4 / tan 30° = 6.928203 out of it, for a pitch of 2
  // and an angle of 60. The side body's area is therefore 150 · 20 + 4 · 6.928203 = 3027.7128.
  const double x = 26.928203;  // the far side of the shank
  struct Case {
    const char* name;
    Props props;
    const char* direction;
    double pitch, area;  // area 0: not checked
    double box[6];
  } cases[] = {
      {"centre external",
       Thread(false, "Right"),
       "External",
       2,
       2826.794919,
       {-10, 0, -1, 10, 150, 0}},
      {"centre internal",
       Thread(false, "Left"),
       "Internal",
       2,
       2826.794919,
       {-10, -150, -1, 10, 0, 0}},
      {"side right external",
       Thread(true, "Right"),
       "External",
       2,
       3027.712813,
       {-4, 0, -1, 146, x, 0}},
      {"side right internal", Thread(true, "Right"), "Internal", 2, 0, {-4, -x, -1, 146, 0, 0}},
      {"side left external", Thread(true, "Left"), "External", 2, 0, {-4, 0, -1, 146, x, 0}},
      {"side left internal", Thread(true, "Left"), "Internal", 2, 0, {-4, -x, -1, 146, 0, 0}},
      {"side centre hand", Thread(true, "Center"), "External", 2, 0, {0, -4, -1, x, 146, 0}},
      {"side empty hand", Thread(true, ""), "Internal", 2, 0, {0, -4, -1, x, 146, 0}},
      {"no direction", Thread(true, "Right"), "", 2, 0, {0, -4, -1, x, 146, 0}},
      {"short shank", Thread(false, "Right", 10), "External", 2, 0, {-10, 0, -1, 10, 80, 0}},
      // Without a pitch the insert sizes the point: s = 21.939310, u = 38.
      {"side by the insert",
       Thread(true, "Center"),
       "External",
       0,
       0,
       {0, -21.939310, -1, 58, 150 - 21.939310, 0}},
  };
  // Without a pitch, u is four times the inscribed circle, 4 · 9.5 = 38, and s is 38 · tan 30° =
  // 21.939310; the far side is then at 38 + 20 = 58. With a hand and a direction, the side body's
  // box has its x and y ranges swapped, and for "Internal" it lies below the x axis.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For threading, the direction comes from this field of the state and not from
    // SimTrajectorySubType, which this test leaves unset.
    state.SimThreadDirection = c.direction;
    state.SimThreadPitch = c.pitch;
    LatheToolData data;
    // Counted anew for each case, because the bodies of earlier cases are still in the drawing.
    const size_t before = Ids().size();
    auto body = Create(c.props, &data);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->TypeName(), "WFW40EXTRUDE");
    EXPECT_EQ(Ids().size(), before + 1);
    ExpectBoxAndArea(*body, c.box, c.area);
  }
}

TEST_F(ToolBodyTest, ThreadingOutlinesAndTheDerivedFields) {
  state.SimThreadDirection = "External";
  state.SimThreadPitch = 2;
  LatheToolData data;
  auto centre = Create(Thread(false, "Right"), &data);
  ASSERT_NE(centre, nullptr);
  // The properties say "Right", but a threading tool that is not a side tool is drawn as a centre
  // one, and the data is changed to match.
  EXPECT_EQ(data.Hand, "Center");
  EXPECT_DOUBLE_EQ(data.BackAngle, 90 - (60 + 5));
  EXPECT_DOUBLE_EQ(data.HolderWidth, 25);
  // The V has 30 degrees on each side and meets the half width of 10 at 10 / tan 30° = 17.320508.
  const double want[][2] = {{0, 0},     {10, 17.320508},  {10, 150},
                            {-10, 150}, {-10, 17.320508}, {0, 0}};
  const auto& v = centre->Graphics().Item(0)->Vertices();
  ASSERT_EQ(v.Count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(v.Point(i).x, want[i][0], 1e-6) << i;
    EXPECT_NEAR(v.Point(i).y, want[i][1], 1e-6) << i;
  }
  // No angle, no point: no body, and nothing left behind.
  const auto before = Ids();
  EXPECT_EQ(Create(Thread(false, "Right", 150, 0)), nullptr);
  EXPECT_EQ(Ids(), before);
}

TEST_F(ToolBodyTest, NoBodyLeavesTheDrawingAsItWas) {
  const auto before = Ids();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Besides bad diameters, the list covers a sub-type with no lathe body, one that differs from
  // "Turning" only in case, and a diameter that is a text.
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
  // Ids() goes through the drawing and not through the state, so it still works after this pointer
  // is cleared.
  state.SimDrawingGraphics = nullptr;
  EXPECT_EQ(Create(Drill(10, 8, 0)), nullptr);
  EXPECT_EQ(Ids(), before);
}

// Any one tool property made a text, NaN, infinite, negative or huge: a body that stays
// within 1e6 of the origin, or none, and in either case nothing else left in the drawing.
TEST_F(ToolBodyTest, BadToolDataGivesASaneBodyOrNone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Five tools, ten keys, six values and three sub-types make 900 builds.
  const Props tools[] = {Insert(80, 5, "Right", 0.8), Blade("Groove", 0, "Right"),
                         Blade("Cut", 10, "Left"), Thread(true, "Right"), Drill(10, 8, 0)};
  const char* keys[] = {
      "Angle",          "CAM_ToolFrontAngle",    "CAM_ToolCornerRadius", "CAM_ToolWidth",
      "CAM_ToolHeight", "CAM_ToolOverallLength", "CAM_ToolHeadLength",   "CAM_ToolInscribedCircle",
      "Diameter",       "Flute_Length"};
  const com::Variant values[] = {com::Variant("abc"), com::Variant(nan),  com::Variant(inf),
                                 com::Variant(-inf),  com::Variant(-3.0), com::Variant(1e308)};
  state.SimThreadDirection = "External";
  state.SimThreadPitch = 2;
  for (const char* subType : {"External", "Internal", "BackFace"}) {
    state.SimTrajectorySubType = subType;
    for (const auto& tool : tools)
      for (const char* key : keys)
        for (const auto& value : values) {
          Props props = tool;
          // This also adds keys the tool did not have, such as a Diameter on a turning insert, so
          // properties that do not belong to the tool are tried as well.
          props[key] = value;
          const auto before = Ids();
          auto body = Create(props);
          SCOPED_TRACE(props.at("CAM_ToolSubType").ToString() + " " + key + " " + value.ToString() +
                       " " + subType);
          if (!body) {
            EXPECT_EQ(Ids(), before);
            continue;
          }
          EXPECT_EQ(Ids().size(), before.size() + 1);
          const auto box = body->BoundingBox();
          for (double c : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}) {
            EXPECT_TRUE(std::isfinite(c));
            EXPECT_LE(std::fabs(c), 1e6);
          }
          // The body is removed before the next build, so the drawing does not fill up over the
          // many rounds.
          body->Delete();
        }
  }
}

TEST_F(ToolBodyTest, LengthsComeInTheDrawingsUnit) {
  struct Case {
    const char* drawingUnit;
    const char* measure;
    double width, converted;
    bool body;
  };
  // An empty unit on either side means no conversion, so 0.5 stays 0.5. An unknown unit on either
  // side gives no body, and its converted value of 0 is not compared. The inch drawing is named by
  // its quote mark: 25.4 mm becomes 1.
  const Case cases[] = {{"mm", "in", 0.5, 12.7, true}, {"\"", "mm", 25.4, 1, true},
                        {"cm", "mm", 3, 0.3, true},    {"mm", "", 0.5, 0.5, true},
                        {"", "in", 0.5, 0.5, true},    {"furlong", "mm", 3, 0, false},
                        {"mm", "furlong", 3, 0, false}};
  for (const auto& c : cases) {
    drawing->Properties().Set("LinearUnitName", com::Variant(c.drawingUnit));
    Props props = Drill(10, 8, 0);
    props["Measure"] = com::Variant(c.measure);
    props["CAM_ToolWidth"] = com::Variant(c.width);
    // An angle is not a length, so it has to come through as 55 whatever the units are.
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
  // The text "yes" is not read as true, and it does not stop the load either: the width beside it
  // still arrives.
  EXPECT_FALSE(data.IsSide);
  EXPECT_EQ(data.Width, 3);
}

// Adds nothing to the fixture; it only gives the polyline tests a suite name of their own.
class ProfileTest : public ToolBodyTest {};

// The two gaps lie on either side of the tolerance of 1e-5. At 5e-6 the last vertex is moved onto
// the start, so its x is exactly 0 and the polyline is closed; at 2e-5 it stays where it is and
// the polyline is open.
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

// The first line, 9e-6 long, is dropped and the second, 1e-5 long, is kept, which leaves the start
// and one end. Keeping both would give 3 vertices and dropping both only 1.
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
  // The sweep is exactly 90 degrees, so the quarter point falls on the arc's end at (0, 10) and
  // only the flag tells vertices 2 and 3 apart. Rot = 1 runs anticlockwise; the other way round
  // the quarter point would be (0, -10).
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
  // Vertex 1 is a point on the rim: the centre's x of 1 plus the radius of 3.
  EXPECT_EQ(g->Vertices().Point(1).x, 4);
}

}  // namespace
}  // namespace cutsim
