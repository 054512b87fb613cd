// Contour intake: boundary and islands, the checks with their messages, nesting, and the
// letters of text.
#include <limits>

#include "ContourFixtures.h"
#include "PickedShapes.h"
#include "PocketFixture.h"
#include "PocketValues.h"

namespace pocketmill::testing {
namespace {

using com::Variant;

// Feeds drawn graphics to the contour reader and to whole engines, and checks what comes back:
// tagged contours, a refusal with its message, or a job equal to one built from plain values. Read
// returns the contours in read_, while a failure goes to engine_, whose Tell shows it in sink_ and
// keeps it for LastFailure. Only a successful read replaces read_, so Tags and direct looks at
// read_ belong after a Read that returned true. The later tests compare dumps of jobs and areas,
// which ties the values used by the planner tests to what a drawing or a block set really gives.
class IntakeTest : public PocketTest {
 protected:
  void SetUp() override {
    engine_ = NewEngine();
    // Cleared after the engine is made, so that the boxes a test counts come from its own reads.
    sink_->Clear();
  }
  // Reads the graphics as the engine does, which shows a refusal.
  bool Read(const std::vector<host::GraphicPtr>& g) {
    auto read = ReadPocketContours(*SetOf(g));
    if (!read) {
      // The reader only returns its failure. Without this call no box would appear and LastFailure
      // would have nothing to answer.
      engine_->Tell(read.Error());
      return false;
    }
    // Reached only on success: after a refusal read_ still holds the contours of the read before
    // it.
    read_ = std::move(read).Value();
    return true;
  }
  // Lists the tags in the order of the contours, so a comparison with an expected list checks
  // their number and order as well.
  std::vector<std::string> Tags() const {
    std::vector<std::string> out;
    const auto& w = read_.boundary;
    for (int32_t i = 0; i < w.NumCont; ++i) out.push_back(w.Cont[i].ConType);
    return out;
  }
  std::shared_ptr<MillPocket> engine_;
  PocketContours read_;
};

TEST_F(IntakeTest, RectangleWithTwoCirclesGivesBoundaryAndIslands) {
  ASSERT_TRUE(Read(MainContours()));
  EXPECT_EQ(Tags(), (std::vector<std::string>{"ExternalBase", "InternalBase", "InternalBase"}));
  const auto& w = read_.boundary;
  for (int32_t i = 0; i < w.NumCont; ++i) {
    // A contour read from the drawing has no parent. The passes later offset from it carry its
    // index here instead, which is how they are traced back to the picked contour.
    EXPECT_EQ(w.Cont[i].ParentIndex, -1);
    EXPECT_FALSE(w.Cont[i].TakePart);
  }
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(IntakeTest, IslandsOutsideTheBoundaryAreDropped) {
  auto rect = Poly({{0, 0}, {100, 0}, {100, 60}, {0, 60}});
  // The second circle spans x from 192 to 208, wholly to the right of the rectangle's side at x =
  // 100, so one island remains of two.
  ASSERT_TRUE(Read({rect, Circle(30, 30, 8), Circle(200, 30, 8)}));
  EXPECT_EQ(Tags(), (std::vector<std::string>{"ExternalBase", "InternalBase"}));
  // A second graphic that encloses the first is no boundary: the pocket is the first.
  auto small = Poly({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
  auto big = Poly({{-50, -50}, {150, -50}, {150, 150}, {-50, 150}});
  // The order of picking decides: the small square comes first and stays the boundary, and the big
  // one, lying outside it, is dropped like the far circle above.
  ASSERT_TRUE(Read({small, big}));
  EXPECT_EQ(Tags(), (std::vector<std::string>{"ExternalBase"}));
  // The start point tells which square was kept: the small one starts at x = 10, the big one at x
  // = -50.
  EXPECT_NEAR(read_.boundary.Cont[0].Segm[0].xyBeg[0], 10, 1e-9);
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(IntakeTest, FaultyContoursShowOneMessageEach) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> boundary;
    // False leaves the run open at its last vertex, which the gap case needs.
    bool close;
    // Empty when the boundary is drawn alone.
    std::vector<std::pair<double, double>> island;
    const char* text;
  };
  // In the first case the edges (0, 0) to (10, 10) and (10, 0) to (0, 10) cross at (5, 5). The
  // third island lies inside and only touches the side x = 10 with its vertex (10, 5), yet gets
  // the same message as the fourth, which reaches out to x = 12.
  const Case cases[] = {
      {"figure eight",
       {{0, 0}, {10, 10}, {10, 0}, {0, 10}},
       true,
       {},
       "One of the Pocket Contours has SelfIntersections"},
      // A gap below the drawing's accuracy (0.001) is closed as the contour is read.
      {"gap 2e-3",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 2e-3}},
       false,
       {},
       "One of the Pocket Contours is Unclosed"},
      {"island at a vertex",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
       true,
       {{10, 5}, {8, 4}, {8, 6}},
       "Pocket Contours have intersections"},
      {"island crossing",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
       true,
       {{8, 4}, {12, 4}, {12, 6}, {8, 6}},
       "Pocket Contours have intersections"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sink_->Clear();
    std::vector<host::GraphicPtr> g{Poly(c.boundary, c.close)};
    if (!c.island.empty()) g.push_back(Poly(c.island));
    EXPECT_FALSE(Read(g));
    // Comparing the whole list also proves that a fault is told once and not by several checks in
    // turn.
    EXPECT_EQ(Texts(), std::vector<std::string>{c.text});
    EXPECT_EQ(Titles(), std::vector<std::string>{kCheckTitle});
  }
}

TEST_F(IntakeTest, ASmallGapPasses) {
  // The run ends 5e-7 away from its start, far below the accuracy of 0.001, so it counts as
  // closed, whereas the gap of 2e-3 in the test above is refused.
  EXPECT_TRUE(Read({Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5e-7}}, false)}));
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(IntakeTest, DegenerateGraphicsAreRefusedWithAMessage) {
  // A single point, two equal points and a circle of radius zero: none of them encloses an area.
  for (auto g : {Poly({{5, 5}}, false), Poly({{5, 5}, {5, 5}}, false), Circle(5, 5, 0)}) {
    sink_->Clear();
    EXPECT_FALSE(Read({g}));
    // Must stop the test on failure, since the next line reads the first title. The wording of the
    // message is left open here.
    ASSERT_EQ(sink_->Boxes().size(), 1u);
    EXPECT_EQ(Titles()[0], kCheckTitle);
  }
}

TEST_F(IntakeTest, TextLettersBecomeIslandsAndTheirHolesPockets) {
  auto rect = Poly({{-10, -10}, {200, -10}, {200, 100}, {-10, 100}});
  // Two letters drawn as the host gives them: an "A"-like outline with one hole and a
  // "B"-like outline with two.
  auto text = host::testing::AddText(d_->Graphics(), "AB", 0, 0, 60);
  // Puts all runs of a letter into one child graphic. The last argument is false for the first
  // vertex of each run, which begins a new run there; otherwise the outline would be joined to its
  // holes by a line.
  auto letter = [&](const std::vector<std::vector<std::pair<double, double>>>& runs) {
    auto child = text->Graphics().Add(11);
    for (const auto& run : runs)
      for (size_t i = 0; i < run.size(); ++i)
        child->Vertices().Add(run[i].first, run[i].second, 0, i != 0);
  };
  // Each run repeats its first point at the end, so outline and holes are closed.
  letter({{{0, 0}, {40, 0}, {40, 60}, {0, 60}, {0, 0}},
          {{10, 30}, {10, 50}, {30, 50}, {30, 30}, {10, 30}}});
  letter({{{50, 0}, {90, 0}, {90, 60}, {50, 60}, {50, 0}},
          {{60, 10}, {60, 25}, {80, 25}, {80, 10}, {60, 10}},
          {{60, 35}, {60, 50}, {80, 50}, {80, 35}, {60, 35}}});
  ASSERT_TRUE(Read({rect, text}));
  // Only the two outlines join the boundary's list, as islands. The holes are kept apart in
  // letterHoles.
  EXPECT_EQ(Tags(), (std::vector<std::string>{"ExternalBase", "InternalBase", "InternalBase"}));
  const auto& holes = read_.letterHoles;
  // One hole from the first letter and two from the second.
  ASSERT_EQ(holes.NumCont, 3);
  // A hole is cleared like a pocket of its own, hence the tag of a boundary.
  for (int32_t i = 0; i < holes.NumCont; ++i) EXPECT_EQ(holes.Cont[i].ConType, "ExternalBase");
  // Counts letters, not their runs: two, although five runs were drawn.
  EXPECT_EQ(read_.numLetter, 2);
}

// Letters that cannot be read fail the pocket with their cause: left out, their islands
// would be cleared through.
TEST_F(IntakeTest, LettersThatCannotBeReadFailThePocketWithTheirCause) {
  auto rect = Poly({{-10, -10}, {200, -10}, {200, 100}, {-10, 100}});
  auto text = host::testing::AddText(d_->Graphics(), "O", 0, 0, 60);
  auto letter = text->Graphics().Add(11);
  // An outline, and a run inside it that starts at no finite point.
  const std::vector<std::vector<std::pair<double, double>>> runs = {
      {{0, 0}, {40, 0}, {40, 60}, {0, 60}, {0, 0}},
      {{std::numeric_limits<double>::infinity(), 30}, {10, 50}, {30, 50}, {30, 30}}};
  for (const auto& run : runs)
    for (size_t i = 0; i < run.size(); ++i)
      letter->Vertices().Add(run[i].first, run[i].second, 0, i != 0);
  // The outline alone would read well. The one bad run inside it is enough to refuse the whole
  // selection, rectangle included.
  EXPECT_FALSE(Read({rect, text}));
  // The user sees the general message, while the cause is kept in LastFailure, checked below only
  // for being there and having a text.
  EXPECT_EQ(Texts(), std::vector<std::string>{"The function cannot be performed."});
  ASSERT_TRUE(engine_->LastFailure());
  EXPECT_FALSE(engine_->LastFailure()->Text().empty());
}

// The job the planner tests build as values is the job the intake reads of the same drawn
// shapes, so a plan of those values is the plan of the drawing.
TEST_F(IntakeTest, DrawnPocketsReadAsTheirValues) {
  const values::Points island = {{40, 20}, {40, 40}, {60, 40}, {60, 20}};  // drawn clockwise
  struct Case {
    const char* what;
    PocketTrajectory trajectory;
    // The same shapes in the same order as in value. The order matters because the first shape is
    // the boundary: in "island listed first" the circle of radius 20 is the pocket and the one of
    // radius 50 encloses it.
    std::vector<host::GraphicPtr> drawn;
    std::vector<values::Shape> value;
  };
  const std::vector<Case> cases = {
      {"rectangle and island",
       PocketTrajectory::Spiral,
       {Poly({{0, 0}, {100, 0}, {100, 60}, {0, 60}}), Poly(island)},
       {values::Rect(100, 60), values::Poly(island)}},
      {"rectangle and circles",
       PocketTrajectory::HorizontalZigZag,
       MainContours(),
       {values::Rect(100, 60), values::Circle(30, 30, 8), values::Circle(70, 30, 8)}},
      {"circle", PocketTrajectory::Spiral, {Circle(50, 40, 15)}, {values::Circle(50, 40, 15)}},
      {"ring",
       PocketTrajectory::Spiral,
       {Circle(50, 50, 30), Circle(50, 50, 8)},
       {values::Circle(50, 50, 30), values::Circle(50, 50, 8)}},
      {"circle by zig-zag",
       PocketTrajectory::VerticalZigZag,
       {Circle(50, 40, 15)},
       {values::Circle(50, 40, 15)}},
      {"island listed first",
       PocketTrajectory::Spiral,
       {Circle(50, 50, 20), Circle(50, 50, 50)},
       {values::Circle(50, 50, 20), values::Circle(50, 50, 50)}},
      {"island outside",
       PocketTrajectory::Spiral,
       {Poly({{0, 0}, {100, 0}, {100, 60}, {0, 60}}), Circle(200, 30, 8)},
       {values::Rect(100, 60), values::Circle(200, 30, 8)}},
      {"faceted island",
       PocketTrajectory::Spiral,
       {Poly({{0, 0}, {60, 0}, {60, 60}, {0, 60}}), Poly(values::Facets(30, 30, 10, 100))},
       {values::Rect(60, 60), values::Faceted(30, 30, 10, 100)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PocketArea area = Area([&](PocketArea& a) { a.trajectory = c.trajectory; });
    // Both jobs get the same area, so a difference in the dumps comes from the reading of the
    // shapes.
    EXPECT_EQ(values::DumpJob(JobOf(area, c.drawn)), values::DumpJob(values::Job(area, c.value)));
  }
}

// A text alone, and a text inside a boundary, read as the values the planner tests build.
TEST_F(IntakeTest, DrawnTextsReadAsTheirValues) {
  // Reaches to x = 110, so it holds the letters at their usual place but not those of the last
  // case.
  const values::Points rect = {{-20, -20}, {110, -20}, {110, 80}, {-20, 80}};
  const PocketArea area = Area();
  EXPECT_EQ(values::DumpJob(JobOf(area, {Text(values::AB())})),
            values::DumpJob(values::TextJob(area, values::AB())));
  EXPECT_EQ(values::DumpJob(JobOf(area, {Poly(rect), Text(values::AB())})),
            values::DumpJob(values::Job(area, {values::Poly(rect)}, values::AB())));
  // Letters that start outside the boundary bound nothing of it.
  EXPECT_EQ(values::DumpJob(JobOf(area, {Poly(rect), Text(values::AB(150))})),
            values::DumpJob(values::Job(area, {values::Poly(rect)}, values::AB(150))));
}

// The areas the planner tests build from the parameters' defaults are those the engines
// read of block sets with the same values set.
TEST_F(IntakeTest, BlockSetsReadAsTheirDefaultAreas) {
  struct Case {
    const char* what;
    // Diameter of the tool added for the case; the job must give it back as its tool's diameter.
    double D;
    std::vector<std::pair<const char*, Variant>> set;
    PocketArea area;
  };
  const std::vector<Case> cases = {
      {"nothing set", 16, {}, values::MetricDefaults(16)},
      {"the main fixture's block set",
       10,
       {{"Diameter", Variant(10.0)},
        {"FinalZDepth", Variant(-5.0)},
        {"CAM_MillDepthOnPass", Variant(2.5)},
        {"CAM_MillOffsetAmount", Variant(4.0)}},
       values::MetricDefaults(10,
                              [](PocketArea& a) {
                                values::SetDepth(a, -5, 2.5);
                                a.stepover = 4;
                              })},
      {"the main fixture's block set with every option",
       10,
       {{"Diameter", Variant(10.0)},
        {"FinalZDepth", Variant(-5.0)},
        {"CAM_MillDepthOnPass", Variant(2.5)},
        {"CAM_MillOffsetAmount", Variant(4.0)},
        {"CAM_MillTrajectoryType", Variant("Vertical Zig-Zag")},
        {"CAM_MillEntryMethod", Variant("ZigZag")},
        {"CAM_MillCutDirection", Variant("Conventional")},
        {"CAM_MillFinishThickness", Variant(0.5)},
        {"CAM_MillFinishFinishPassCut", Variant(int16_t{1})}},
       values::MetricDefaults(10,
                              [](PocketArea& a) {
                                values::SetDepth(a, -5, 2.5);
                                a.stepover = 4;
                                a.trajectory = PocketTrajectory::VerticalZigZag;
                                a.entry = PocketEntry::ZigZag;
                                a.direction = CutDirection::Conventional;
                                a.finishThickness = 0.5;
                                a.finishPass = true;
                              })},
      {"a final depth above the default pass",
       4,
       {{"FinalZDepth", Variant(-2.0)}, {"CAM_MillOffsetAmount", Variant(1.6)}},
       values::MetricDefaults(4,
                              [](PocketArea& a) {
                                // CAM_MillDepthOnPass is not set in this case, so the area keeps
                                // the default pass of 20, although the pocket is only 2 deep.
                                values::SetDepth(a, -2, 20);
                                a.stepover = 1.6;
                              })},
  };
  // Position 1 is taken by the fixture's own tool. The four cases use 2 to 5, each with a tool of
  // its own diameter.
  int32_t position = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddTool(position, "Flat End Mill", c.D);
    auto e = NewEngine();
    // The number must match the position just given to AddTool, so it is raised only after this
    // use.
    e->SetParameter("ToolNumber", Variant(position++));
    for (const auto& [name, value] : c.set) EXPECT_TRUE(e->SetParameter(name, value)) << name;
    auto bs = e->CreateBlockSet(*SetOf(MainContours()));
    ASSERT_TRUE(bs);
    // A fresh engine holds nothing but defaults, so the values in the job must have come through
    // the block set and not from the engine that wrote it.
    e = NewEngine();
    e->SetParameters(*bs);
    const auto job = e->ReadJob(*bs, "test");
    ASSERT_TRUE(job) << ::testing::PrintToString(Texts());
    EXPECT_EQ(sidemill::testing::DumpArea(job->area), sidemill::testing::DumpArea(c.area));
    EXPECT_EQ(job->tool.CurToolDiameter, c.D);
  }
}

// The failures the planner answers, shown by the adapter as the messages they name, with
// the cause kept as the operation's failure.
TEST_F(IntakeTest, FailuresAreShownAsTheMessagesTheyName) {
  struct Case {
    com::Failure failure;
    std::vector<std::string> texts, titles;
    // Tells the two kinds apart: a general failure is silent, a tool that does not fit beeps once.
    size_t beeps;
  };
  // Worded as the pass build words it: the first offset is the tool radius, 70 / 2 = 35.
  const std::string noRoom = "the offset of contour 1 by 35 finds no room for the tool of diameter 70";
  const std::vector<Case> cases = {
      {Shown(com::Failure{com::E_INVALIDARG, 0, "AngleFromSinCos: c is not finite", "NcGeometry"},
             msg::kFunctionFailed),
       {"The function cannot be performed."},
       {LoadLangString(msg::kPocketMillingTitle)},
       0},
      {Shown(com::Failure{com::E_FAIL, 0, noRoom, kProgId}, msg::kToolTooLarge),
       {"Tool Diameter is too large."},
       {kCheckTitle},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure.Text());
    sink_->Clear();
    // A new engine for each case, so that LastFailure cannot answer with the failure of the case
    // before.
    engine_ = NewEngine();
    engine_->Tell(c.failure);
    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(Titles(), c.titles);
    EXPECT_EQ(sink_->Beeps().size(), c.beeps);
    ASSERT_TRUE(engine_->LastFailure());
    // The box shows only the message the failure names; the exact cause has to survive here.
    EXPECT_EQ(engine_->LastFailure()->Text(), c.failure.Text());
  }
}

}  // namespace
}  // namespace pocketmill::testing
