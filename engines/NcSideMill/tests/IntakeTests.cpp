// Contour intake: self-crossings, open contours, contacts, nesting, borders, letters, and
// the contour steps it uses.
#include <cmath>

#include "ContourFixtures.h"
#include "ContourGeometry.h"
#include "EngineFixture.h"
#include "PickedShapes.h"
#include "TextContours.h"

namespace sidemill::testing {
namespace {

using com::Variant;
using geometry::Contour;
using geometry::Segment;

// A closed polyline through the points.
host::GraphicPtr Poly(host::Graphics& into, const std::vector<std::pair<double, double>>& pts,
                      bool close = true) {
  host::testing::PolylineBuilder b(into);
  b.MoveTo(pts[0].first, pts[0].second);
  for (size_t i = 1; i < pts.size(); ++i) b.LineTo(pts[i].first, pts[i].second);
  if (close) b.LineTo(pts[0].first, pts[0].second).Close();
  return b.Graphic();
}

// Answers BuildSideBorders as told and records the calls.
class RecordingServices : public SideServices {
 public:
  com::Expected<SideBorderPaths> BuildSideBorders(const AreaParams&, const ContourLists&) override {
    ++borderCalls;
    if (!answer) return Shown(0);
    return SideBorderPaths{};
  }
  bool answer = true;
  int borderCalls = 0;
};

// The intake of picked contours built as values, with the failure it answers.
class IntakeTest : public ::testing::Test {
 protected:
  // The intake of a new planner (no tool, stepover `stepover_`).
  bool Read(std::vector<PickedShape> shapes) {
    plan_ = std::make_unique<PlanSteps>(JobFor(0, stepover_), *trajectories_, *services_);
    return plan_->ReadContours(Picked(std::move(shapes)));
  }
  // The message the intake's failure names (0: nothing is shown).
  int32_t Message() const {
    EXPECT_TRUE(plan_->Failure());
    return plan_->Failure() ? plan_->Failure()->messageId : -1;
  }
  std::unique_ptr<PlanSteps> plan_;
  double stepover_ = 4;
  std::shared_ptr<TrajectoryBuilder> trajectories_ = MakeAreaTrajectoryBuilder();
  std::shared_ptr<SideServices> services_ = MakeSideServices();
  const PickedShape outer_ = Rectangle(0, 0, 100, 60);
  // The letter O: a ring of squares, outline (20,20)-(40,40) and hole (25,25)-(35,35).
  const PickedShape letterO_ = Letters({{{{20, 20}, {40, 20}, {40, 40}, {20, 40}, {20, 20}},
                                         {{25, 25}, {25, 35}, {35, 35}, {35, 25}, {25, 25}}}});
};

TEST_F(IntakeTest, OneClosedPolylineIsTheOuterContour) {
  ASSERT_TRUE(Read({outer_}));
  const auto& part = plan_->lists.PartContours;
  ASSERT_EQ(part.NumCont, 1);
  EXPECT_EQ(part.Cont[0].ConType, "ExternalBase");
  EXPECT_EQ(part.Cont[0].ParentIndex, -1);
  EXPECT_FALSE(part.Cont[0].TakePart);
  EXPECT_EQ(plan_->machiningKind, "Boss");
}

TEST_F(IntakeTest, IslandsAreCheckedAgainstTheOuterContour) {
  struct Case {
    const char* what;
    Points island;
    bool ok;
    int32_t contours;
  };
  const std::vector<Case> cases = {
      {"inside", {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true, 2},
      {"start on the outer contour", {{50, 0}, {50, -20}, {70, -20}, {70, 0}}, false, 0},
      {"crossing", {{90, 10}, {110, 10}, {110, 30}, {90, 30}}, false, 0},
      {"outside", {{200, 10}, {210, 10}, {210, 30}, {200, 30}}, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read({outer_, Outline(c.island)}), c.ok);
    if (c.ok) {
      ASSERT_EQ(plan_->lists.PartContours.NumCont, c.contours);
      if (c.contours == 2) {
        EXPECT_EQ(plan_->lists.PartContours.Cont[1].ConType, "InternalBase");
      }
    } else {
      EXPECT_EQ(Message(), msg::kContoursIntersect);
    }
  }
}

TEST_F(IntakeTest, BordersDecideTheMachiningKind) {
  auto services = std::make_shared<RecordingServices>();
  services_ = services;
  const PickedShape closed = AsBorder(Rectangle(-10, -10, 110, 70));
  const PickedShape openBorder = Border({{0, 20}, {-10, 20}, {-10, 40}, {0, 40}});
  const PickedShape second = Border({{100, 20}, {110, 20}, {110, 40}, {100, 40}});

  ASSERT_TRUE(Read({outer_, closed}));
  EXPECT_EQ(plan_->machiningKind, "Boss");
  ASSERT_TRUE(Read({outer_, openBorder}));
  EXPECT_EQ(plan_->machiningKind, "Side");
  EXPECT_EQ(plan_->lists.BorderContours.NumCont, 1);
  ASSERT_TRUE(Read({outer_, openBorder, second}));
  EXPECT_EQ(plan_->machiningKind, "Side");
  EXPECT_EQ(services->borderCalls, 2);

  // A side-border builder that fails ends the intake; without one a Side operation is
  // refused with a message.
  services->answer = false;
  EXPECT_FALSE(Read({outer_, openBorder}));
  EXPECT_EQ(Message(), 0);
  services_ = MakeSideServices();
  EXPECT_FALSE(Read({outer_, openBorder}));
  EXPECT_EQ(Message(), msg::kFunctionFailed);

  // A border that starts 2 away from the outer contour fails without a message.
  EXPECT_FALSE(Read({outer_, Border({{-2, 20}, {-10, 20}, {-10, 40}, {0, 40}})}));
  EXPECT_EQ(Message(), 0);
}

TEST_F(IntakeTest, ABorderFirstInTheSetLeavesTheNextContourOuter) {
  ASSERT_TRUE(Read({AsBorder(Rectangle(-10, -10, 110, 70)), outer_, Rectangle(10, 10, 20, 20)}));
  const auto& part = plan_->lists.PartContours;
  ASSERT_EQ(part.NumCont, 2);
  EXPECT_EQ(part.Cont[0].ConType, "InternalBase");
  EXPECT_EQ(part.Cont[1].ConType, "InternalBase");
  EXPECT_EQ(part.Cont[0].Segm[0].xyBeg[0], 0);  // the rectangle serves as the outer one
}

TEST_F(IntakeTest, LetterOutlinesAreIslandsAndHolesAreAreasOfTheirOwn) {
  for (int run = 0; run < 2; ++run) {  // a second intake holds the hole once
    ASSERT_TRUE(Read({outer_, letterO_}));
    const auto& part = plan_->lists.PartContours;
    ASSERT_EQ(part.NumCont, 2);
    EXPECT_EQ(part.Cont[1].ConType, "InternalBase");
    ASSERT_EQ(plan_->lists.BossContours.NumCont, 1);
    EXPECT_EQ(plan_->lists.BossContours.Cont[0].ConType, "ExternalBase");
    EXPECT_EQ(plan_->lists.LetterCount, 1);
  }
}

TEST_F(IntakeTest, VeryWideWorkIsRefused) {
  stepover_ = 0.001;
  EXPECT_FALSE(Read({Rectangle(0, 0, 1000, 10)}));
  EXPECT_EQ(Message(), msg::kCheckParameters);
  EXPECT_EQ(plan_->Failure()->Text(),
            "The SideMilling operation cannot use CAM_MillOffsetAmount = 0.001 with its other values.");
}

// What the adapter reads of drawn contours that are no sound contour, and the messages it
// shows for them: the reading of the drawing is part of what is refused.
class DrawnIntakeTest : public EngineTest {
 protected:
  void SetUp() override {
    outer_ = host::testing::AddRectangle(d_->Graphics(), 0, 0, 100, 60);
    sink_->Clear();
  }
  // The intake of a new planner (no tool, stepover 4), its failure shown as the engine
  // shows it.
  bool Read(const std::vector<host::GraphicPtr>& g) {
    plan_ = NewPlanner(0, 4, *trajectories_, *services_);
    const bool read = plan_->ReadContours(ReadSideContours(*SetOf(g)));
    ShowFailure(*plan_);
    return read;
  }
  host::GraphicPtr Text(
      const std::vector<std::vector<std::vector<std::pair<double, double>>>>& letters) {
    return AddLetters(letters);
  }
  // The letter O: a ring of squares, outline (20,20)-(40,40) and hole (25,25)-(35,35).
  host::GraphicPtr LetterO() {
    return Text({{{{20, 20}, {40, 20}, {40, 40}, {20, 40}, {20, 20}},
                  {{25, 25}, {25, 35}, {35, 35}, {35, 25}, {25, 25}}}});
  }
  std::unique_ptr<PlanSteps> plan_;
  std::shared_ptr<TrajectoryBuilder> trajectories_ = MakeAreaTrajectoryBuilder();
  std::shared_ptr<SideServices> services_ = MakeSideServices();
  host::GraphicPtr outer_;
};

TEST_F(DrawnIntakeTest, BadContoursAreRefusedWithTheirMessages) {
  struct Case {
    const char* what;
    host::GraphicPtr g;
    std::string text, title;
  };
  auto bowTie = Poly(d_->Graphics(), {{0, 0}, {2, 2}, {2, 0}, {0, 2}});
  auto open = Poly(d_->Graphics(), {{0, 0}, {10, 0}, {10, 10}}, false);
  auto border = host::testing::AddRectangle(d_->Graphics(), 0, 0, 5, 5);
  border->SetName("OutBorder");
  const std::vector<Case> cases = {
      {"bow tie", bowTie, "One of the Side Contours has SelfIntersections", kCheckTitle},
      {"open", open, "One of the Side Contours is Unclosed", kCheckTitle},
      {"only a border", border, "The function cannot be performed.", "CAM Side Milling"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sink_->Clear();
    EXPECT_FALSE(Read({c.g}));
    EXPECT_EQ(Texts(), std::vector<std::string>{c.text});
    EXPECT_EQ(Titles(), std::vector<std::string>{c.title});
  }
}

TEST_F(DrawnIntakeTest, OddGraphicsGiveAMessageOrPassesNeverACrash) {
  std::vector<host::GraphicPtr> odd = {
      Poly(d_->Graphics(), {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}),
      Poly(d_->Graphics(), {{5, 5}}, false),
      host::testing::AddCircle(d_->Graphics(), 5, 5, 0),
      host::testing::AddText(d_->Graphics(), "", 0, 0, 5),
      d_->Graphics().AddPoint(1, 1, 0),
      host::testing::AddRectangle(d_->Graphics(), 0, 0, 1e9, 1e9),
  };
  for (size_t i = 0; i < odd.size(); ++i) {
    SCOPED_TRACE(i);
    sink_->Clear();
    try {
      Read({odd[i]});
    } catch (const com::ComError&) {
      // The computation reports a raised error with its own message.
    }
    EXPECT_LE(sink_->Boxes().size(), 1u);
  }
}

// ---- Contour steps -----------------------------------------------------------------------

// An arc about (cx, cy) from angle a0 to a1 in direction rot.
Segment ArcSeg(double cx, double cy, double r, double a0, double a1, int16_t rot) {
  return geometry::testing::MakeArc(cx, cy, cx + r * std::cos(a0), cy + r * std::sin(a0),
                                    cx + r * std::cos(a1), cy + r * std::sin(a1), r, rot);
}

TEST(SplitCircleIntoHalves, HalvesMeetOppositeTheStart) {
  const double xc = 3, yc = -2, r = 5;
  Contour c;
  Segment circle = ArcSeg(xc, yc, r, 0.7, 0.7, 1);
  circle.SegType = "Circle";
  c.AddSegment(circle);
  const double sx = circle.xyBeg[0], sy = circle.xyBeg[1];
  SplitCircleIntoHalves(c);
  ASSERT_EQ(c.NumSegm, 2);
  EXPECT_EQ(c.Segm[0].SegType, "Arc");
  EXPECT_EQ(c.Segm[0].xyEnd[0], 2 * xc - sx);
  EXPECT_EQ(c.Segm[0].xyEnd[1], 2 * yc - sy);
  EXPECT_EQ(c.Segm[0].xyMid[1], yc + r);
  EXPECT_EQ(c.Segm[0].Alp[0], kPi / 2);
  EXPECT_EQ(c.Segm[0].Alp[1], 3 * kPi / 2);
  EXPECT_EQ(c.Segm[1].xyBeg, c.Segm[0].xyEnd);
  EXPECT_EQ(c.Segm[1].xyEnd, c.Segm[0].xyBeg);
  EXPECT_EQ(c.Segm[1].xyMid[1], yc - r);
  EXPECT_EQ(c.Segm[1].R, r);
}

// ---- Text letters ------------------------------------------------------------------------

class TextTest : public DrawnIntakeTest {};

TEST_F(TextTest, LettersBecomeRunsTaggedByNesting) {
  auto o = LetterO();
  // The letter i: stem and dot, the stem with a repeated vertex.
  auto i = Text({{{{50, 0}, {52, 0}, {52, 0}, {52, 10}, {50, 10}, {50, 0}},
                  {{50, 12}, {52, 12}, {52, 14}, {50, 14}, {50, 12}}}});
  int32_t n = 0;
  std::vector<geometry::Contours> letters;
  ASSERT_TRUE(RunInitializeText(*o, n, letters));
  ASSERT_EQ(n, 1);
  ASSERT_EQ(letters[0].NumCont, 2);
  EXPECT_EQ(letters[0].Cont[0].ConType, "External");
  EXPECT_EQ(letters[0].Cont[1].ConType, "Internal");
  for (const auto& c : {letters[0].Cont[0], letters[0].Cont[1]}) {
    EXPECT_EQ(geometry::ContourOrientation(c), 1);  // the hole was drawn clockwise
    EXPECT_EQ(c.ClickDirection, 1);
  }
  ASSERT_TRUE(RunInitializeText(*i, n, letters));
  ASSERT_EQ(letters[0].NumCont, 2);
  EXPECT_EQ(letters[0].Cont[0].ConType, "External");
  EXPECT_EQ(letters[0].Cont[1].ConType, "External");
  const auto& stem = letters[0].Cont[0];
  EXPECT_EQ(stem.NumSegm, 4);  // the zero-length edge is left out
  EXPECT_NEAR(stem.Segm[3].xyEnd[0], stem.Segm[0].xyBeg[0], 1e-6);
  EXPECT_NEAR(stem.Segm[3].xyEnd[1], stem.Segm[0].xyBeg[1], 1e-6);

  auto three = Text({{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}},
                     {{{5, 0}, {6, 0}, {6, 1}, {5, 0}}},
                     {{{9, 0}, {10, 0}, {10, 1}, {9, 0}}}});
  ASSERT_TRUE(RunInitializeText(*three, n, letters));
  ASSERT_EQ(n, 3);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(letters[k].Cont[0].Segm[0].xyBeg[0], k == 0 ? 0 : k == 1 ? 5 : 9);
}

TEST_F(TextTest, TextModeIsPutBack) {
  auto o = LetterO();
  int32_t n = 0;
  std::vector<geometry::Contours> letters;
  o->SetProperty("TextMode", Variant(int16_t{0}));
  ASSERT_TRUE(RunInitializeText(*o, n, letters));
  EXPECT_EQ(o->GetProperty("TextMode"), Variant(int16_t{0}));
  auto empty = host::testing::AddText(d_->Graphics(), "", 0, 0, 5);
  empty->SetProperty("TextMode", Variant(int16_t{0}));
  EXPECT_FALSE(RunInitializeText(*empty, n, letters));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(empty->GetProperty("TextMode"), Variant(int16_t{0}));
  // Already 3: neither written nor restored, so its type stays as it was.
  o->SetProperty("TextMode", Variant(int32_t{3}));
  ASSERT_TRUE(RunInitializeText(*o, n, letters));
  EXPECT_EQ(o->GetProperty("TextMode"), Variant(int32_t{3}));
  // Other type names are no text.
  auto poly = host::testing::AddRectangle(d_->Graphics(), 0, 0, 1, 1);
  EXPECT_FALSE(RunInitializeText(*poly, n, letters));
}

}  // namespace
}  // namespace sidemill::testing

namespace sidemill::testing {
namespace {

using geometry::Contour;
using geometry::Segment;

void ExpectStart(const Contour& c, double x, double y) {
  ASSERT_GT(c.NumSegm, 0);
  EXPECT_NEAR(c.Segm[0].xyBeg[0], x, 1e-6);
  EXPECT_NEAR(c.Segm[0].xyBeg[1], y, 1e-6);
  // Still closed.
  EXPECT_NEAR(c.Segm[c.NumSegm - 1].xyEnd[0], c.Segm[0].xyBeg[0], 1e-12);
  EXPECT_NEAR(c.Segm[c.NumSegm - 1].xyEnd[1], c.Segm[0].xyBeg[1], 1e-12);
}

TEST(SetContourStartPoint, Square) {
  const Contour square = geometry::testing::Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  Contour c = square;
  SetContourStartPoint(c, 10, 0, 10);
  EXPECT_EQ(c.NumSegm, 4);
  ExpectStart(c, 10, 0);

  c = square;
  SetContourStartPoint(c, 3, -1, 10);
  ASSERT_EQ(c.NumSegm, 5);
  ExpectStart(c, 3, 0);
  EXPECT_NEAR(c.Segm[4].xyBeg[0], 0, 1e-9);
  EXPECT_NEAR(c.Segm[4].L, 3, 1e-9);

  // Two starts equally near: the earlier one, split at the foot between them.
  c = square;
  SetContourStartPoint(c, 5, -20, 10);
  ASSERT_EQ(c.NumSegm, 5);
  ExpectStart(c, 5, 0);
  EXPECT_NEAR(c.Segm[4].xyBeg[0], 0, 1e-9);

  // A foot less than 1e-6 nearer than the vertex: no split.
  c = square;
  SetContourStartPoint(c, 10 + 1e-3, 1e-9, 10);
  EXPECT_EQ(c.NumSegm, 4);
  ExpectStart(c, 10, 0);
}

TEST(SetContourStartPoint, HalfDiscSplitsItsArc) {
  Contour c =
      geometry::testing::FromSegments({geometry::testing::MakeArc(0, 0, 10, 0, -10, 0, 10, 1),
                                       geometry::testing::MakeLine(-10, 0, 10, 0)});
  SetContourStartPoint(c, 3, 11, 10);
  ASSERT_EQ(c.NumSegm, 3);
  ExpectStart(c, 2.631174, 9.647638);
  EXPECT_NEAR(c.Segm[0].xyMid[0], -6.069937, 1e-6);
  EXPECT_NEAR(c.Segm[0].xyMid[1], 7.947067, 1e-6);
  EXPECT_NEAR(c.Segm[2].xyMid[0], 7.947067, 1e-6);
  EXPECT_NEAR(c.Segm[2].xyMid[1], 6.069937, 1e-6);
}

TEST(SetContourStartPoint, ACircleSplitsIntoTwoCircleSegments) {
  Contour c = geometry::testing::FromSegments({geometry::testing::MakeCircle(0, 0, 5)});
  SetContourStartPoint(c, 0, 8, 10);
  ASSERT_EQ(c.NumSegm, 2);
  EXPECT_EQ(c.Segm[0].SegType, "Circle");
  EXPECT_EQ(c.Segm[1].SegType, "Circle");
  ExpectStart(c, 0, 5);
}

}  // namespace
}  // namespace sidemill::testing
