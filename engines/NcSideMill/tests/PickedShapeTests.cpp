// The adapter's side of the planner tests: each drawn shape reads as the value the planner
// tests build for it, so a plan of those values is the plan of the drawing; and each
// failure the planner answers is shown as the message it names.
#include "ContourFixtures.h"
#include "EngineFixture.h"
#include "PickedShapes.h"

namespace sidemill::testing {
namespace {

// The shared steps for drawing the shapes these tests read. Poly needs at least one point, since
// it moves to pts[0] before it looks at the rest.
class PickedShapeTest : public EngineTest {
 protected:
  host::GraphicPtr Poly(const Points& pts, bool close) {
    host::testing::PolylineBuilder b(d_->Graphics());
    b.MoveTo(pts[0].first, pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i) b.LineTo(pts[i].first, pts[i].second);
    // A closed polyline gets a drawn line back to its first point as well as the close, so four
    // points give four drawn sides.
    if (close) b.LineTo(pts[0].first, pts[0].second).Close();
    return b.Graphic();
  }
  host::GraphicPtr Text(const std::vector<std::vector<Points>>& letters) { return AddLetters(letters); }
};

// Shapes are compared through DumpShape, which writes a circle's numbers as hexadecimal floats, so
// a centre or radius that differs in its last bit fails the test.
TEST_F(PickedShapeTest, DrawnShapesReadAsTheirValues) {
  const Points square = {{0, 0}, {100, 0}, {100, 60}, {0, 60}};
  // The signed area of these points is -400, so Outline has to reverse the run to match what the
  // reader gives.
  const Points clockwise = {{10, 10}, {10, 30}, {30, 30}, {30, 10}};
  const Points open = {{20, 0}, {80, 0}, {80, -5}};
  // One letter of two runs, an outer square and a hole running the other way. Each run repeats its
  // first point at the end, which the builder drops.
  const std::vector<std::vector<Points>> letterO = {
      {{{20, 20}, {40, 20}, {40, 40}, {20, 40}, {20, 20}},
       {{25, 25}, {25, 35}, {35, 35}, {35, 25}, {25, 25}}}};
  auto border = Poly(open, false);
  // The name has to be set before the read, because it is what makes this open polyline a border.
  border->SetName("OutBorder");
  struct Case {
    const char* what;
    host::GraphicPtr drawn;
    PickedShape value;
  };
  const std::vector<Case> cases = {
      {"rectangle", host::testing::AddRectangle(d_->Graphics(), 0, 0, 100, 60),
       Rectangle(0, 0, 100, 60)},
      {"closed polyline", Poly(square, true), Outline(square)},
      {"rounded rectangle",
       host::testing::AddRoundedRectangle(d_->Graphics(), -12, -12, 112, 92, 12),
       RoundedRectangle(-12, -12, 112, 92, 12)},
      {"clockwise polyline", Poly(clockwise, true), Outline(clockwise)},
      {"border", border, Border(open)},
      {"circle", host::testing::AddCircle(d_->Graphics(), 50, 40, 15), Circle(50, 40, 15)},
      {"text", Text(letterO), Letters(letterO)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each shape is read in a set of its own, so it must come back as the one entry at index 0.
    const SideContours read = ReadSideContours(*SetOf({c.drawn}));
    // An assertion that stops the test, since the next check indexes shapes[0].
    ASSERT_EQ(read.shapes.size(), 1u);
    EXPECT_EQ(DumpShape(read.shapes[0]), DumpShape(c.value));
    EXPECT_FALSE(read.curve);
    EXPECT_FALSE(read.curveUnreadable);
  }
}

// An ellipse is drawn as a "CIRCLE" too: it reads as a curve, never as a true circle.
TEST_F(PickedShapeTest, AnEllipseIsACurveAndNoTrueCircle) {
  const SideContours read =
      ReadSideContours(*SetOf({host::testing::AddEllipse(d_->Graphics(), 50, 50, 80, 50, 0.9)}));
  ASSERT_EQ(read.shapes.size(), 1u);
  EXPECT_TRUE(read.curve);
  EXPECT_FALSE(read.shapes[0].trueCircle);
  EXPECT_FALSE(read.shapes[0].unreadable);
  // A true circle is built as two half arcs, so more than two segments tells the ellipse's contour
  // from a circle's.
  EXPECT_GT(read.shapes[0].contour.NumSegm, 2);
}

TEST_F(PickedShapeTest, FailuresAreShownAsTheMessagesTheyName) {
  const std::string refusal =
      "The SideMilling operation cannot use CAM_MillOffsetAmount = 0.001 with its other values.";
  struct Case {
    com::Failure failure;
    std::vector<std::string> texts, titles;
    // Zero unless a case says otherwise; the row for the tool that is too large is the one that
    // expects a beep.
    size_t beeps = 0;
  };
  // The last row is message 0, which must show no box and make no sound.
  const std::vector<Case> cases = {
      {Shown(msg::kSelfIntersections), {"One of the Side Contours has SelfIntersections"}, {kCheckTitle}},
      {Shown(msg::kUnclosed), {"One of the Side Contours is Unclosed"}, {kCheckTitle}},
      {Shown(msg::kContoursIntersect), {"Side Contours have intersections"}, {kCheckTitle}},
      {Shown(msg::kFunctionFailed), {"The function cannot be performed."}, {"CAM Side Milling"}},
      {com::Failure{com::E_INVALIDARG, msg::kCheckParameters, refusal, kProgId},
       {CheckText(refusal)},
       {kCheckTitle}},
      {Shown(msg::kToolTooLarge), {"Tool Diameter is too large."}, {kCheckTitle}, 1},
      {Shown(0), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure.messageId);
    // Emptied before each case, so that the texts, titles and beeps compared below belong to this
    // failure alone.
    sink_->Clear();
    ShowFailure(c.failure);
    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(Titles(), c.titles);
    EXPECT_EQ(sink_->Beeps().size(), c.beeps);
  }
}

}  // namespace
}  // namespace sidemill::testing
