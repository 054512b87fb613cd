// The toolpath graphic, the roads of the dispatch, and the order in which DoMillSide and
// UpdateBlockSet change the drawing.
#include <cmath>
#include <limits>

#include "ContourGeometry.h"
#include "EngineFixture.h"
#include "PickedShapes.h"

namespace sidemill::testing {
namespace {

using com::Variant;
using geometry::Contour;
using geometry::Segment;

// Links the passes into a toolpath: each pass cut at the bottom, joined by rapid lines.
class LinkingBuilder : public TrajectoryBuilder {
 public:
  com::Expected<Contour> MakeTrajectory(const AreaParams& area, const SideWork& work) override {
    ++calls;
    Contour path;
    // The call is counted before this return, and the empty path is a success, so the engine has
    // to reject it on its own.
    if (writesNothing) return path;
    const auto& part = work.lists.PartContours;
    for (int32_t i = 0; i < part.NumCont; ++i) {
      // Only contours that have a parent are taken as passes; the others are not cut.
      if (part.Cont[i].ParentIndex < 0) continue;
      for (int32_t k = 0; k < part.Cont[i].NumSegm; ++k) {
        Segment s = part.Cont[i].Segm[k];
        // The segment is a copy, so flattening it to the final depth leaves the contours in the
        // work untouched.
        s.xyBeg[2] = s.xyEnd[2] = area.finalZ;
        s.UpDown = 1;
        // A link is needed only before the first segment of a later contour. Two passes of four
        // segments give 4 + 1 + 4 = 9.
        if (path.NumSegm > 0 && k == 0) {
          Segment link = s;
          // The link starts as a copy of the coming segment, which may be an arc, so its type has
          // to be set to a line.
          link.SegType = "Line";
          // Read before the coming segment is added, while the last segment in the path still ends
          // the previous pass.
          link.xyBeg = path.Segm[path.NumSegm - 1].xyEnd;
          link.xyEnd = s.xyBeg;
          link.UpDown = 0;
          path.AddSegment(link);
        }
        path.AddSegment(s);
      }
    }
    return path;
  }
  // Counts over the builder's whole life; a test that needs a fresh count resets it.
  int calls = 0;
  bool writesNothing = false;
};

// Records the circle builder's arguments and answers with a one-circle path.
class RecordingCircles : public SideServices {
 public:
  com::Expected<CircleChain> Circle_Pocket_Boss(
      const std::string& typeBoundary, double toolDiameter,
      const std::vector<std::optional<CircleData>>& circles, int16_t directionOfCut,
      bool finishExist, double thickFinish, double) override {
    ++calls;
    kind = typeBoundary;
    diameter = toolDiameter;
    radii.clear();
    // An unreadable circle keeps its place as -1, so the list still shows how many were handed
    // over and in what order.
    for (const auto& c : circles) radii.push_back(c ? c->R : -1);
    sign = directionOfCut;
    finish = finishExist;
    thickness = thickFinish;
    Segment c;
    c.SegType = "Circle";
    // The radius has no meaning for the tests; the answer only has to be a path that is not empty.
    c.R = 5;
    CircleChain chain;
    chain.spiral.AddSegment(c);
    return chain;
  }
  com::Expected<Contour> MakeCircleEntry(const AreaParams& area, const CircleRegion&,
                                         const Contour& spiral) override {
    // Every entry kind other than ZigZag is recorded as "Plunge".
    entry = area.entry == EntryKind::ZigZag ? "ZigZag" : "Plunge";
    return spiral;
  }
  int calls = 0;
  std::string kind, entry;
  // The thickness starts at -1 so that a recorded 0 can be told from no call at all.
  double diameter = 0, thickness = -1;
  // The radius of each circle handed over (-1: one that could not be read).
  std::vector<double> radii;
  int16_t sign = 0;
  bool finish = false;
};

Segment Line(double x0, double y0, double x1, double y1, int16_t upDown) {
  Segment s;
  s.SegType = "Line";
  s.xyBeg = {x0, y0, 0};
  s.xyEnd = {x1, y1, 0};
  s.UpDown = upDown;
  return s;
}

// Angles are in radians around the origin; rot is 1 for counterclockwise and -1 for clockwise.
// Arc(5, 0, kPi, 1) runs from (5, 0) over the top to (-5, 0).
Segment Arc(double r, double a0, double a1, int16_t rot, double z = 0) {
  Segment s;
  s.SegType = "Arc";
  s.R = r;
  s.Rot = rot;
  s.xyBeg = {r * std::cos(a0), r * std::sin(a0), z};
  s.xyEnd = {r * std::cos(a1), r * std::sin(a1), z};
  return s;
}

// Two drawing texts are the same; on a difference only the first differing line is shown.
void ExpectSame(const std::string& got, const std::string& want) {
  if (got == want) return;
  // If one text is the start of the other, the loop ends at the shorter length, which is still a
  // valid position in both.
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  // Goes back to the line break before the difference, or to the start if there is none. Both
  // texts are equal up to the difference, so the same position serves for the expected text too.
  const size_t from = got.rfind('\n', at) == std::string::npos ? 0 : got.rfind('\n', at);
  ADD_FAILURE() << "drawings differ near: " << got.substr(from, 200)
                << "\n  expected: " << want.substr(from, 200);
}

class ToolpathTest : public EngineTest {
 protected:
  void SetUp() override {
    // With 180 degrees as the limit, an arc of up to half a turn stays in one piece unless a test
    // sets another value.
    toolSet_->SetPropertyByName("CAM_MaxArcAngle", Variant(180.0));
    engine_ = NewEngine();
    builder_ = std::make_shared<LinkingBuilder>();
    engine_->SetTrajectoryBuilder(builder_);
    rect_ = host::testing::AddRectangle(d_->Graphics(), 0, 0, 100, 60);
    bs_ = MakeBlockSet(*engine_, {rect_}, 1);
    ASSERT_TRUE(store_->InsertBlockSet(bs_));
    sink_->Clear();
  }
  host::GraphicPtr Trajectory() const { return bs_->GetGraphic()->Graphics().Find("Trajectory"); }
  // Find gives one graphic even if there are several of that name; counting shows a toolpath left
  // behind by a regeneration.
  int TrajectoryCount() const {
    int n = 0;
    for (const auto& g : bs_->GetGraphic()->Graphics().Live()) n += g->Name() == "Trajectory";
    return n;
  }
  std::shared_ptr<MillSide> engine_;
  std::shared_ptr<LinkingBuilder> builder_;
  host::GraphicPtr rect_;
  jobstore::CAMBlockSetPtr bs_;
};

TEST_F(ToolpathTest, LinesTakeTheirPenFromTheMoveKind) {
  Contour path;
  // The kind is also used as the y of its line, so the four lines lie apart.
  for (int16_t kind : {0, 1, 2, 3}) path.AddSegment(Line(0, kind, 10, kind, kind));
  auto g = engine_->MakeTrajectoryGraphic(path, *d_);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Name(), "Trajectory");
  EXPECT_EQ(g->KindCode(), 7);
  const auto children = g->Graphics().Live();
  ASSERT_EQ(children.size(), 4u);
  // Indexed by move kind, in the order in which the lines were added.
  const int32_t colours[] = {65535, 255, 16776960, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(children[i]->KindCode(), 11);
    EXPECT_EQ(children[i]->PenColor(), colours[i]);
    EXPECT_EQ(children[i]->PenWidth(), 0);
    EXPECT_EQ(children[i]->GetProperty("PenStyle"), Variant("CONTINUOUS"));
    EXPECT_EQ(children[i]->Vertices().Count(), 2);
  }
  // No block set has taken this graphic over, so the test removes it from the drawing itself.
  g->Delete();
}

TEST_F(ToolpathTest, ArcsAreCutIntoPiecesNoLongerThanTheLargestArcAngle) {
  // Start and end coincide at (5, 0); only the type says that this is a full turn and not an arc
  // of no length.
  Segment circle = Arc(5, 0, 0, 1);
  circle.SegType = "Circle";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Variant maxAngle;
    Segment seg;
    size_t pieces;
    bool repaired;
  };
  // The count is the sweep divided by the limit, rounded up: 360 / 100 = 3.6 gives 4. A circle is
  // cut into at least two pieces, even when the limit is 360. A missing limit, 0, a negative one,
  // one above 360 or a NaN is replaced by 180, which leaves the half turn in one piece.
  const std::vector<Case> cases = {
      {Variant(90.0), Arc(5, 0, kPi, 1), 2, false}, {Variant(90.0), circle, 4, false},
      {Variant(100.0), circle, 4, false},           {Variant(360.0), circle, 2, false},
      {Variant(), Arc(5, 0, kPi, 1), 1, true},      {Variant(0.0), Arc(5, 0, kPi, 1), 1, true},
      {Variant(-10.0), Arc(5, 0, kPi, 1), 1, true}, {Variant(400.0), Arc(5, 0, kPi, 1), 1, true},
      {Variant(nan), Arc(5, 0, kPi, 1), 1, true},   {Variant(180.0), circle, 2, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    auto tsg = toolSet_->GetGraphic();
    // An empty value stands for a tool set without the property, so it is removed instead of being
    // set to empty.
    if (cases[i].maxAngle.IsEmpty())
      tsg->Properties().Remove("CAM_MaxArcAngle");
    else
      tsg->SetProperty("CAM_MaxArcAngle", cases[i].maxAngle);
    Contour path;
    Segment s = cases[i].seg;
    // A height other than zero shows that the pieces keep the z of their segment.
    s.xyBeg[2] = s.xyEnd[2] = -3;
    path.AddSegment(s);
    auto g = engine_->MakeTrajectoryGraphic(path, *d_);
    ASSERT_TRUE(g);
    // Read after the graphic was made, so for a bad limit this is the repaired value that the
    // pieces must respect.
    const double maxArcAngle = engine_->ReadMaxArcAngle();
    const auto children = g->Graphics().Live();
    ASSERT_EQ(children.size(), cases[i].pieces);
    for (const auto& c : children) {
      EXPECT_EQ(c->TypeName(), "ARC");
      EXPECT_EQ(c->PenColor(), 255);
      for (int v = 0; v < c->Vertices().Count(); ++v) EXPECT_EQ(c->Vertices().Point(v).z, -3);
      // Each piece spans at most the largest angle.
      const auto p = c->ArcParameters();
      double span = p[8] - p[7];
      // A piece that crosses angle zero ends at a smaller angle than it starts: from 3 * pi / 2 to
      // 0 gives -3 * pi / 2, and adding a full turn gives pi / 2.
      if (span < 0) span += 2 * kPi;
      EXPECT_LE(span, maxArcAngle + 1e-6);
    }
    if (cases[i].repaired) {
      // The repaired limit must be written back to the tool set, not merely used for this one
      // toolpath.
      EXPECT_EQ(toolSet_->GetPropertyByName("CAM_MaxArcAngle"), Variant(180.0));
    }
    g->Delete();
  }
}

// The sweep is 45 degrees clockwise from (10, 0). Point 3 lies at -90 degrees, further clockwise
// than the end at -45, and so fixes the direction that the two end points alone leave open.
TEST_F(ToolpathTest, AClockwiseArcNamesItsSense) {
  Contour path;
  path.AddSegment(Arc(10, 0, -kPi / 4, -1));
  auto g = engine_->MakeTrajectoryGraphic(path, *d_);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->Graphics().Count(), 1);
  const auto& v = g->Graphics().Item(0)->Vertices();
  EXPECT_NEAR(v.Point(1).x, 10, 1e-9);
  EXPECT_NEAR(v.Point(1).y, 0, 1e-9);
  EXPECT_NEAR(v.Point(2).x, 7.0710678, 1e-7);
  EXPECT_NEAR(v.Point(2).y, -7.0710678, 1e-7);
  EXPECT_NEAR(v.Point(3).x, 0, 1e-9);
  EXPECT_NEAR(v.Point(3).y, -10, 1e-9);
  g->Delete();
}

TEST_F(ToolpathTest, DoMillSideAttachesTheTrajectoryAndSavesTheParameters) {
  ASSERT_TRUE(engine_->DoMillSide(*bs_));
  EXPECT_TRUE(sink_->Boxes().empty());
  auto t = Trajectory();
  ASSERT_TRUE(t);
  EXPECT_GT(t->Graphics().Count(), 0);
  EXPECT_EQ(bs_->GetPropertyByName("OperationType"), Variant("SideMilling"));
  // The diameter comes from tool 1 and must end up among the block set's own parameters.
  EXPECT_EQ(bs_->GetPropertyByName("Diameter"), Variant(10.0));
  // Regeneration replaces the toolpath.
  ASSERT_TRUE(engine_->UpdateBlockSet(*bs_, true));
  EXPECT_EQ(TrajectoryCount(), 1);
  // t still holds the old graphic, so a different pointer means that a new one was made.
  EXPECT_NE(Trajectory(), t);
  // The store regenerates through an engine of its own, by name, with the area builders:
  // the toolpath is replaced by one new "Trajectory", and nothing is shown.
  sink_->Clear();
  auto previous = Trajectory();
  EXPECT_TRUE(bs_->Update(true, false));
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(TrajectoryCount(), 1);
  EXPECT_NE(Trajectory(), previous);
}

TEST_F(ToolpathTest, FailedComputationsLeaveTheDrawingAsItWas) {
  ASSERT_TRUE(engine_->DoMillSide(*bs_));
  // An extra child beside the toolpath, so that the snapshots also show whether a failed run drops
  // or changes it.
  auto removed = bs_->GetGraphic()->Graphics().Add(11);
  removed->SetName("RemovedMaterial");

  // A tool too large for the contour.
  AddTool(5, "Flat End Mill", 200.0);
  bs_->SetPropertyByName("ToolNumber", Variant(int32_t{5}));
  // Taken after the tool number is changed, so the test's own edit does not count as a difference.
  const auto withBigTool = host::testing::Snapshot(*d_);
  sink_->Clear();
  EXPECT_FALSE(engine_->UpdateBlockSet(*bs_, true));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Tool Diameter is too large."});
  ExpectSame(host::testing::Snapshot(*d_), withBigTool);
  // Back to the tool that works, so that the failures below come from their own causes.
  bs_->SetPropertyByName("ToolNumber", Variant(int32_t{1}));
  const auto before = host::testing::Snapshot(*d_);

  // No toolpath from the trajectory step.
  builder_->writesNothing = true;
  sink_->Clear();
  EXPECT_FALSE(engine_->UpdateBlockSet(*bs_, true));
  EXPECT_EQ(Texts(), std::vector<std::string>{"The function cannot be performed."});
  EXPECT_EQ(Titles(), std::vector<std::string>{"CAM Side Milling"});
  ExpectSame(host::testing::Snapshot(*d_), before);
  builder_->writesNothing = false;

  // A host that makes no graphics.
  {
    // Until the end of this block the factory makes no host graphics. The path itself can be built
    // again, so the run fails only when it has to be drawn.
    com::ObjectFactory::ScopedRegistration noGraphic(kHostGraphicProgId, "",
                                                     [] { return nullptr; });
    auto blind = NewEngine();
    blind->SetTrajectoryBuilder(builder_);
    blind->SetParameter("CAM_MillOffsetAmount", Variant(4.0));
    sink_->Clear();
    EXPECT_FALSE(blind->DoMillSide(*bs_));
    EXPECT_EQ(Texts(), std::vector<std::string>{"The function cannot be performed."});
    // The old toolpath must still be there: it may be removed only once its replacement exists.
    ExpectSame(host::testing::Snapshot(*d_), before);
  }
}

// With its only contour deleted, the update returns false without a message, unlike the failures
// that show a box.
TEST_F(ToolpathTest, ContourGraphicsThatAreGoneLeaveNothingToCompute) {
  rect_->Delete();
  EXPECT_FALSE(engine_->UpdateBlockSet(*bs_, true));
  EXPECT_TRUE(sink_->Boxes().empty());
}

// Which road a job's contours take: the circle builder or the trajectory builder.
class RoadTest : public ::testing::Test {
 protected:
  // Plans the shapes with the trajectory and entry, a tool of 10, stepover 4 and a finish
  // pass of 0.5; `curve`: the first shape is a curve.
  bool Dispatch(std::vector<PickedShape> shapes, TrajectoryKind trajectory,
                EntryKind entry = EntryKind::ZigZag, bool curve = false) {
    // A new recorder for each call, so its counts and values belong to the last dispatch only.
    circles_ = std::make_shared<RecordingCircles>();
    SideJob job = JobFor(10, 4);
    job.area.trajectory = trajectory;
    job.area.entry = entry;
    job.area.finishThickness = 0.5;
    job.area.finishPass = true;
    // The trajectory builder is shared by all dispatches of a test, so its count is reset by hand.
    builder_.calls = 0;
    Contour path;
    PlanSteps plan(job, builder_, *circles_);
    return plan.ComputePath(Picked(std::move(shapes), curve), path);
  }
  LinkingBuilder builder_;
  std::shared_ptr<RecordingCircles> circles_;
};

TEST_F(RoadTest, TrueCirclesGoToTheCircleBuilder) {
  const PickedShape circle = Circle(50, 50, 30);
  ASSERT_TRUE(Dispatch({circle}, TrajectoryKind::Spiral));
  EXPECT_EQ(circles_->calls, 1);
  EXPECT_EQ(circles_->kind, "Boss");
  EXPECT_EQ(circles_->diameter, 10.0);
  EXPECT_EQ(circles_->radii, std::vector<double>{30});
  EXPECT_EQ(circles_->sign, 1);
  EXPECT_TRUE(circles_->finish);
  EXPECT_EQ(circles_->thickness, 0.5);
  // Dispatch asked for a zigzag entry by default, yet a spiral over circles must reach the entry
  // step as a plunge.
  EXPECT_EQ(circles_->entry, "Plunge");
  EXPECT_EQ(builder_.calls, 0);

  // The same circle with a zigzag trajectory goes to the trajectory builder: the circle road is
  // for spirals.
  ASSERT_TRUE(Dispatch({circle}, TrajectoryKind::HorizontalZigZag));
  EXPECT_EQ(circles_->calls, 0);
  EXPECT_EQ(builder_.calls, 1);

  // A round shape that was not drawn as a true circle (an ellipse's outline) takes the
  // offset passes.
  PickedShape ellipse = circle;
  // The flag and the circle data are both cleared, so nothing marks the shape as a circle although
  // its outline is still round.
  ellipse.trueCircle = false;
  ellipse.circle.reset();
  ASSERT_TRUE(Dispatch({ellipse}, TrajectoryKind::Spiral, EntryKind::ZigZag, true));
  EXPECT_EQ(circles_->calls, 0);
}

TEST_F(RoadTest, ConcentricCirclesBesideABorderGoToTheCircleBuilderWithoutTheBorder) {
  const PickedShape outer = Circle(50, 50, 30), inner = Circle(50, 50, 10);
  // The border is the third shape handed in, but only the radii 30 and 10 may arrive at the circle
  // builder.
  ASSERT_TRUE(Dispatch({outer, inner, AsBorder(Rectangle(0, 0, 100, 100))}, TrajectoryKind::Spiral));
  EXPECT_EQ(circles_->calls, 1);
  EXPECT_EQ(circles_->radii, (std::vector<double>{30, 10}));

  // Centres 2e-6 apart no longer count as concentric, so the circle builder is not called. The
  // result of the dispatch is left open here.
  Dispatch({outer, Circle(50 + 2e-6, 50, 10)}, TrajectoryKind::Spiral);
  EXPECT_EQ(circles_->calls, 0);
}

}  // namespace
}  // namespace sidemill::testing
