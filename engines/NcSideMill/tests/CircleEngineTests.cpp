// Circular jobs run through the side engine: the chain it builds, the plunge it always
// takes, and the refusals with their message.
#include <cmath>

#include "CircleServices.h"
#include "EngineFixture.h"

namespace sidemill::testing {
namespace {

using com::Variant;
using geometry::Contour;

// Keeps what the engine's circle services made.
class KeepingServices : public CircleSideServices {
 public:
  bool Circle_Pocket_Boss(MillSide& e, const std::string& kind, double D, host::GraphicSet& set,
                          int16_t dir, bool finish, double t, geometry::Contours& first,
                          Contour& spiral) override {
    graphics = set.Count();
    const bool ok =
        CircleSideServices::Circle_Pocket_Boss(e, kind, D, set, dir, finish, t, first, spiral);
    chain = spiral;
    return ok;
  }
  bool MakeCircleEntry(MillSide& e, const Contour& spiral, Contour& p) override {
    const bool ok = CircleSideServices::MakeCircleEntry(e, spiral, p);
    path = p;
    return ok;
  }
  int graphics = 0;
  Contour chain, path;
};

class CircleEngineTest : public EngineTest {
 protected:
  // A spiral side operation of diameter 10, depth 0 to -5 in one pass, with `graphics`.
  bool Run(const std::vector<host::GraphicPtr>& graphics, double stepover,
           const char* entry = "Zig-Zag") {
    engine_ = NewEngine();
    services_ = std::make_shared<KeepingServices>();
    engine_->SetSideServices(services_);
    bs_ = MakeBlockSet(*engine_, graphics, 1);
    if (!bs_ || !store_->InsertBlockSet(bs_)) return false;
    bs_->SetPropertyByName("CAM_MillOffsetAmount", Variant(stepover));
    bs_->SetPropertyByName("CAM_MillEntryMethod", Variant(entry));
    bs_->SetPropertyByName("CAM_MillTrajectoryType", Variant("Spiral"));
    bs_->SetPropertyByName("RapidZPlane", Variant(20.0));
    bs_->SetPropertyByName("ClearPlaneHeight", Variant(2.5));
    bs_->SetPropertyByName("MaterialZTop", Variant(0.0));
    bs_->SetPropertyByName("FinalZDepth", Variant(-5.0));
    bs_->SetPropertyByName("CAM_MillDepthOnPass", Variant(5.0));
    bs_->SetPropertyByName("CAM_MillFinishFinishPassCut", Variant(int16_t{0}));
    sink_->Clear();
    return engine_->UpdateBlockSet(*bs_, true);
  }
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
  ASSERT_EQ(p.NumSegm, 27);
  EXPECT_NEAR(p.Segm[0].xyBeg[0], 15.5, 1e-9);
  EXPECT_NEAR(p.Segm[0].xyBeg[1], 5.5, 1e-9);
  EXPECT_DOUBLE_EQ(p.Segm[0].xyBeg[2], 20);
  EXPECT_DOUBLE_EQ(p.Segm[1].xyEnd[2], -5);
  EXPECT_EQ(p.Segm[1].UpDown, 2);
  EXPECT_NEAR(p.Segm[1].xyBeg[0], p.Segm[1].xyEnd[0], 1e-12);  // a plunge, not a ramp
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
  EXPECT_EQ(services_->graphics, 2);
  EXPECT_EQ(services_->chain.NumSegm, 21);
}

TEST_F(CircleEngineTest, ABossWithoutRoomIsRefusedWithOneMessage) {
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
  CircleSideServices services;
  auto engine = NewEngine();
  engine->work.WorkToolDiameter = 10;
  engine->work.StepoverWork = 4;
  geometry::Contours first;
  first.AddContour(Contour());
  Contour spiral;
  auto runOn = [&](const std::vector<host::GraphicPtr>& g, const char* kind = "Boss") {
    sink_->Clear();
    const bool ok =
        services.Circle_Pocket_Boss(*engine, kind, 10, *SetOf(g), 1, false, 0, first, spiral);
    EXPECT_EQ(Texts().size(), ok ? 0u : 1u);
    return ok;
  };
  EXPECT_FALSE(runOn({circle}, "Side"));
  EXPECT_FALSE(runOn({circle, other, circle}));
  EXPECT_EQ(first.NumCont, 1);  // untouched by the refusals
  circle->Vertices().SetPoint(1, {0, 0, 0});
  EXPECT_FALSE(runOn({circle}));
  circle->Vertices().SetPoint(1, {NAN, 0, 0});
  EXPECT_FALSE(runOn({circle}));
  circle->Vertices().Remove(1);
  EXPECT_FALSE(runOn({circle}));
  other->Delete();
  EXPECT_FALSE(runOn({other}));
  EXPECT_FALSE(services.MakeCircleEntry(*engine, Contour(), spiral));
}

}  // namespace
}  // namespace sidemill::testing
