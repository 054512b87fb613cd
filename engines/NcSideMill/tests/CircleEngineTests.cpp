// Circular jobs run through the side engine: the chain it builds, the plunge it always
// takes, and the refusals with their message.
#include <cmath>

#include "CircleServices.h"
#include "EngineFixture.h"
#include "PickedShapes.h"

namespace sidemill::testing {
namespace {

using com::Variant;
using geometry::Contour;

// The circle values the adapter reads of the graphics, in their order.
std::vector<std::optional<CircleData>> CirclesOf(const std::vector<host::GraphicPtr>& graphics) {
  // Each graphic gives exactly one entry, so the result keeps the size and order of `graphics`,
  // and one that cannot be read stays in its place as nullopt.
  std::vector<std::optional<CircleData>> out;
  for (const auto& g : graphics) {
    CircleData c;
    out.push_back(ReadCircleGraphic(*g, c) ? std::optional<CircleData>(c) : std::nullopt);
  }
  return out;
}

// Keeps what the engine's circle services made.
class KeepingServices : public CircleSideServices {
 public:
  // Both overrides pass their arguments unchanged to the real services and keep a copy of the
  // outcome, so a test can look at intermediate contours that the engine itself does not return.
  com::Expected<CircleChain> Circle_Pocket_Boss(const std::string& kind, double D,
                                                const std::vector<std::optional<CircleData>>& set,
                                                int16_t dir, bool finish, double t,
                                                double stepover) override {
    // Counted before the real call, so the number is known even when the circles are refused.
    graphics = static_cast<int>(set.size());
    auto made = CircleSideServices::Circle_Pocket_Boss(kind, D, set, dir, finish, t, stepover);
    // A refusal stores an empty contour, so a chain from an earlier call cannot be mistaken for
    // this one.
    chain = made ? made->spiral : Contour();
    return made;
  }
  com::Expected<Contour> MakeCircleEntry(const AreaParams& area, const CircleRegion& region,
                                         const Contour& spiral) override {
    auto made = CircleSideServices::MakeCircleEntry(area, region, spiral);
    path = made ? *made : Contour();
    return made;
  }
  int graphics = 0;
  Contour chain, path;
};

// Run must come first in each test: it creates the engine, the services and the block set that the
// test then examines.
class CircleEngineTest : public EngineTest {
 protected:
  // A spiral side operation of diameter 10, depth 0 to -5 in one pass, with `graphics`.
  bool Run(const std::vector<host::GraphicPtr>& graphics, double stepover,
           const char* entry = "Zig-Zag") {
    engine_ = NewEngine();
    services_ = std::make_shared<KeepingServices>();
    engine_->SetSideServices(services_);
    bs_ = MakeBlockSet(*engine_, graphics, 1);
    // A false result here means the setup failed. The refusal test therefore checks the message as
    // well as the result.
    if (!bs_ || !store_->InsertBlockSet(bs_)) return false;
    bs_->SetPropertyByName("CAM_MillOffsetAmount", Variant(stepover));
    bs_->SetPropertyByName("CAM_MillEntryMethod", Variant(entry));
    bs_->SetPropertyByName("CAM_MillTrajectoryType", Variant("Spiral"));
    bs_->SetPropertyByName("RapidZPlane", Variant(20.0));
    bs_->SetPropertyByName("ClearPlaneHeight", Variant(2.5));
    bs_->SetPropertyByName("MaterialZTop", Variant(0.0));
    // A depth of 5 with 5 allowed on each pass gives the single pass, so the segment counts in the
    // tests cover one level only.
    bs_->SetPropertyByName("FinalZDepth", Variant(-5.0));
    bs_->SetPropertyByName("CAM_MillDepthOnPass", Variant(5.0));
    bs_->SetPropertyByName("CAM_MillFinishFinishPassCut", Variant(int16_t{0}));
    // Whatever the setup reported is dropped, so Texts() holds only what the update says.
    sink_->Clear();
    return engine_->UpdateBlockSet(*bs_, true);
  }
  // Needs a Run that got as far as making the block set, because bs_ is dereferenced here. The
  // result is null when no graphic of that name was built.
  host::GraphicPtr Trajectory() const { return bs_->GetGraphic()->Graphics().Find("Trajectory"); }
  std::shared_ptr<MillSide> engine_;
  std::shared_ptr<KeepingServices> services_;
  jobstore::CAMBlockSetPtr bs_;
};

TEST_F(CircleEngineTest, OneCircleIsAPlungedBossSpiral) {
  auto circle = host::testing::AddCircle(d_->Graphics(), 0, 0, 10);
  ASSERT_TRUE(Run({circle}, 2)) << ::testing::PrintToString(Texts());
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(services_->chain.NumSegm, 23);
  const Contour& p = services_->path;
  // The entry turns the 23 segments of the spiral into 27. This has to be an ASSERT, since the
  // checks below index up to segment 26.
  ASSERT_EQ(p.NumSegm, 27);
  EXPECT_NEAR(p.Segm[0].xyBeg[0], 15.5, 1e-9);
  EXPECT_NEAR(p.Segm[0].xyBeg[1], 5.5, 1e-9);
  // The path starts on the rapid plane of 20, and segment 1 then goes down to the final depth of
  // -5.
  EXPECT_DOUBLE_EQ(p.Segm[0].xyBeg[2], 20);
  EXPECT_DOUBLE_EQ(p.Segm[1].xyEnd[2], -5);
  EXPECT_EQ(p.Segm[1].UpDown, 2);
  // X does not change while Z drops, although Run asks for a "Zig-Zag" entry by default: circular
  // jobs plunge whatever entry method is set.
  EXPECT_NEAR(p.Segm[1].xyBeg[0], p.Segm[1].xyEnd[0], 1e-12);  // a plunge, not a ramp
  // hypot gives the distance from the origin in XY, so the path ends above the centre of the
  // circle, back at the rapid height.
  EXPECT_NEAR(std::hypot(p.Segm[26].xyEnd[0], p.Segm[26].xyEnd[1]), 0, 1e-9);
  EXPECT_DOUBLE_EQ(p.Segm[26].xyEnd[2], 20);
  EXPECT_TRUE(Trajectory());
}

TEST_F(CircleEngineTest, ConcentricCirclesBesideABorderReachTheTwoCircleBoss) {
  auto outer = host::testing::AddCircle(d_->Graphics(), 0, 0, 30);
  auto inner = host::testing::AddCircle(d_->Graphics(), 0, 0, 10);
  auto border = host::testing::AddRectangle(d_->Graphics(), -50, -50, 50, 50);
  border->SetName("OutBorder");
  ASSERT_TRUE(Run({outer, inner, border}, 4)) << ::testing::PrintToString(Texts());
  // Three graphics go in but the circle services receive two: the one named "OutBorder" is kept
  // out of the circle set.
  EXPECT_EQ(services_->graphics, 2);
  EXPECT_EQ(services_->chain.NumSegm, 21);
}

TEST_F(CircleEngineTest, ABossWithoutRoomIsRefusedWithOneMessage) {
  // Sizes 14 and 10 leave at most 4 between the two circles, which a tool of diameter 10 cannot
  // enter.
  auto outer = host::testing::AddCircle(d_->Graphics(), 0, 0, 14);
  auto inner = host::testing::AddCircle(d_->Graphics(), 0, 0, 10);
  EXPECT_FALSE(Run({outer, inner}, 4));
  EXPECT_EQ(Texts(), std::vector<std::string>{"The function cannot be performed."});
  EXPECT_EQ(Titles(), std::vector<std::string>{"CAM Side Milling"});
  EXPECT_FALSE(Trajectory());
}

TEST_F(CircleEngineTest, UnreadableCirclesGiveFalseAndAMessage) {
  auto circle = host::testing::AddCircle(d_->Graphics(), 0, 0, 10);
  auto other = host::testing::AddCircle(d_->Graphics(), 0, 0, 30);
  // The services are called directly here, without an engine, so a refusal comes back as an error
  // value and the test has to show it itself.
  CircleSideServices services;
  auto runOn = [&](const std::vector<host::GraphicPtr>& g, const char* kind = "Boss") {
    sink_->Clear();
    const auto chain = services.Circle_Pocket_Boss(kind, 10, CirclesOf(g), 1, false, 0, 4);
    if (!chain) ShowFailure(chain.Error());
    // One message for a refusal and none for a success, checked on every call made through the
    // lambda.
    EXPECT_EQ(Texts().size(), chain ? 0u : 1u);
    return chain.HasValue();
  };
  // An unknown kind and a third circle are refused while the circles are still intact. The lines
  // after these damage the same two graphics step by step, so the order matters.
  EXPECT_FALSE(runOn({circle}, "Side"));
  EXPECT_FALSE(runOn({circle, other, circle}));
  // Vertex 1 now lies on the centre, which leaves the circle without a size.
  circle->Vertices().SetPoint(1, {0, 0, 0});
  EXPECT_FALSE(runOn({circle}));
  // NaN makes every ordered comparison false, so a plain "too small" test would let it through. It
  // must still be refused.
  circle->Vertices().SetPoint(1, {NAN, 0, 0});
  EXPECT_FALSE(runOn({circle}));
  circle->Vertices().Remove(1);
  EXPECT_FALSE(runOn({circle}));
  other->Delete();
  EXPECT_FALSE(runOn({other}));
  // An empty region with an empty spiral yields an error, not an empty path.
  EXPECT_FALSE(services.MakeCircleEntry(NewPlanner(10, 4)->area, CircleRegion(), Contour()));
}

TEST(CirclePocketTest, PocketsWithoutRoomAreRefusedWithTheSideMessage) {
  auto values = [](std::vector<PickedShape> shapes) {
    std::vector<std::optional<CircleData>> out;
    for (const PickedShape& s : shapes) out.push_back(s.circle);
    return out;
  };
  CircleSideServices services;
  // 4.9 is just under half the tool diameter of 10. The second set fails for its extra circle, as
  // the circle of 20 is accepted alone below.
  for (const auto& set : {values({Circle(0, 0, 4.9)}), values({Circle(0, 0, 20), Circle(0, 0, 50)})}) {
    const auto chain = services.Circle_Pocket_Boss("Pocket", 10, set, 1, false, 0, 0);
    ASSERT_FALSE(chain);
    EXPECT_EQ(chain.Error().messageId, msg::kFunctionFailed);
  }
  const auto chain = services.Circle_Pocket_Boss("Pocket", 10, values({Circle(0, 0, 20)}), 1, false, 0, 0);
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->spiral.NumSegm, 11);
  const geometry::Contours& first = chain->firstPasses;
  ASSERT_EQ(first.NumCont, 1);
  EXPECT_EQ(first.Cont[0].ConType, "External");
}

// A side job with one open border builds its closed border path; a later job on the same
// services whose walls leave the tool no room fails without keeping the old path.
TEST(BorderPathTest, ABorderPathIsNeverReusedByALaterJob) {
  // Both jobs share these two objects, so anything the services remembered from the first job
  // would show up in the second.
  auto trajectories = MakeAreaTrajectoryBuilder();
  auto services = MakeSideServices();
  auto engine = std::make_unique<PlanSteps>(JobFor(10, 4), *trajectories, *services);
  ASSERT_TRUE(engine->ReadContours(Picked({Rectangle(0, 0, 100, 60), Border({{20, 0}, {80, 0}})})))
      << engine->Failure()->Text();
  EXPECT_EQ(engine->machiningKind, "Side");
  // These non-zero counts give the zeros at the end their meaning: the first job really did build
  // a border path.
  EXPECT_EQ(engine->lists.BossOutline.NumSegm, 12);
  EXPECT_EQ(engine->lists.SideContours.NumCont, 2);

  engine = std::make_unique<PlanSteps>(JobFor(10, 4), *trajectories, *services);
  // The rectangle is 8 high and the border 53 - 47 = 6 long, both less than the tool diameter of
  // 10.
  EXPECT_FALSE(engine->ReadContours(Picked({Rectangle(0, 0, 100, 8), Border({{47, 0}, {53, 0}})})));
  ASSERT_TRUE(engine->Failure());
  EXPECT_EQ(engine->Failure()->messageId, msg::kFunctionFailed);
  EXPECT_EQ(engine->lists.BossOutline.NumSegm, 0);
  EXPECT_EQ(engine->lists.SideContours.NumCont, 0);
}

// Degenerate borders as drawn: their reading and the plan refuse them with one message and
// leave the drawn border as it was.
TEST_F(CircleEngineTest, DegenerateBordersAreRefusedWithoutHarm) {
  auto trajectories = MakeAreaTrajectoryBuilder();
  auto services = MakeSideServices();
  auto side = host::testing::AddRectangle(d_->Graphics(), 0, 0, 100, 60);
  // `single` has one vertex and no segment; `zero` has one segment whose two ends coincide.
  auto single = host::testing::PolylineBuilder(d_->Graphics()).MoveTo(20, 0).Graphic();
  auto zero = host::testing::PolylineBuilder(d_->Graphics()).MoveTo(20, 0).LineTo(20, 0).Graphic();
  for (const auto& border : {single, zero}) {
    border->SetName("OutBorder");
    // Kept for the comparison at the end, which shows that neither reading nor planning edits the
    // user's drawing.
    const auto before = border->Vertices().Data();
    auto engine = NewPlanner(10, 4, *trajectories, *services);
    sink_->Clear();
    Contour path;
    EXPECT_FALSE(engine->ComputePath(ReadSideContours(*SetOf({side, border})), path));
    ShowFailure(*engine);
    // One message in total for ComputePath and ShowFailure together.
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_EQ(path.NumSegm, 0);
    EXPECT_EQ(border->Vertices().Data(), before);
    EXPECT_EQ(engine->lists.BossOutline.NumSegm, 0);
  }
}

}  // namespace
}  // namespace sidemill::testing
