// The removed material through the profile-milling engine: the body cut out of the part's
// blank and shown as ShowBody says, given back before a regeneration, left alone by a failed
// one, and the tool-move engine's road to it; and bad input.
#include <gtest/gtest.h>

#include <limits>

#include "EngineJob.h"
#include "Boolean3D.h"
#include "MillFixture.h"
#include "Solids.h"

namespace profilemill::testing {
namespace {

class MillDisplayTest : public MillTest {
 protected:
  // The stock: the box (-100..100) x (-100..100) x (-20..0), volume 800,000.
  void AddBlank() {
    solids::Register();
    solids::RegisterBoolean3D();
    ASSERT_TRUE(part_->GetGraphic());
    testsupport::ReplaceBlock(*part_, {-100, -100, 100, 100, 20});
  }
  double BlankVolume() const {
    auto blank = part_->GetGraphic()->Graphics().Find("PartBlank");
    return blank ? solids::Volume(*blank).value_or(-1) : -1;
  }
  double BodyVolume(jobstore::CAMBlockSet& bs) const {
    auto body = bs.GetGraphic()->Graphics().Find("RemovedMaterial");
    return body ? solids::Volume(*body).value_or(-1) : -1;
  }
  int Count(const host::GraphicPtr& parent, const std::string& name) const {
    int n = 0;
    for (const auto& g : parent->Graphics().Live()) n += g->Name() == name;
    return n;
  }
  // The closed square of side 40 at (x, 0), one level at -5, in the job.
  jobstore::CAMBlockSetPtr Square(double x = 0) {
    auto e = NewEngine(20, 2.5);
    e->SetParameter("FinalZDepth", Variant(-5.0));
    e->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
    auto bs = BlockSet(*e, {Polyline({{x, 0}, {x + 40, 0}, {x + 40, 40}, {x, 40}, {x, 0}})});
    EXPECT_TRUE(store_->InsertBlockSet(bs));
    EXPECT_TRUE(e->DoMill(*bs)) << ::testing::PrintToString(Texts());
    return bs;
  }
};

constexpr double kBlank = 800000;
constexpr double kRelative = 1e-5;

TEST_F(MillDisplayTest, TheBodyIsCutOutOfTheBlankAndGivenBackOnRegeneration) {
  AddBlank();
  auto bs = Square();
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->PenColor(), 65280);
  EXPECT_NEAR(BodyVolume(*bs), 7892.742850, 7892.742850 * kRelative);
  EXPECT_NEAR(BlankVolume(), kBlank - 7892.742850, kBlank * kRelative);
  EXPECT_EQ(Count(part_->GetGraphic(), "PartBlank"), 1);

  // Twice as deep: the old body goes back into the blank first, so the blank loses only the
  // new one.
  bs->SetPropertyByName("FinalZDepth", Variant(-10.0));
  bs->SetPropertyByName("CAM_MillDepthOnPass", Variant(10.0));
  ASSERT_TRUE(NewEngine()->UpdateBlockSet(*bs, true)) << ::testing::PrintToString(Texts());
  EXPECT_NEAR(BodyVolume(*bs), 15785.485700, 15785.485700 * kRelative);
  EXPECT_NEAR(BlankVolume(), kBlank - 15785.485700, kBlank * kRelative);
  EXPECT_EQ(Count(part_->GetGraphic(), "PartBlank"), 1);
  EXPECT_EQ(Count(bs->GetGraphic(), "RemovedMaterial"), 1);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(MillDisplayTest, ShowBodyChoosesTheLayer) {
  AddBlank();
  auto bs = Square();
  struct Case {
    int32_t value;
    bool shown;
  } cases[] = {{1, true}, {-1, true}, {0, false}};
  for (const auto& c : cases) {
    bs->GetGraphic()->SetProperty("ShowBody", Variant(c.value));
    ASSERT_TRUE(NewEngine()->UpdateBlockSet(*bs, true));
    auto b = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
    ASSERT_TRUE(b) << c.value;
    EXPECT_EQ(b->Visible(), c.shown) << c.value;
    EXPECT_EQ(b->Layer(), c.shown ? "CAMOperations" : "CAMHide3DBodies") << c.value;
    EXPECT_EQ(Count(bs->GetGraphic(), "RemovedMaterial"), 1);
    EXPECT_EQ(Count(part_->GetGraphic(), "PartBlank"), 1);
  }
}

TEST_F(MillDisplayTest, AFailedRegenerationChangesNothing) {
  AddBlank();
  auto bs = Square();
  auto trajectory = bs->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(trajectory);
  const auto before = Toolpath(*bs);
  const double body = BodyVolume(*bs), blank = BlankVolume();
  auto text = host::testing::AddText(d_->Graphics(), "A", 0, 0, 5);
  bs->GetGraphic()->SetProperty("CAM_CtrGrs", Variant(std::to_string(text->ID()) + ":"));
  sink_->Clear();
  EXPECT_FALSE(NewEngine()->UpdateBlockSet(*bs, true));
  EXPECT_EQ(Texts(), std::vector<std::string>{"The function cannot be performed."});
  EXPECT_EQ(Titles(), std::vector<std::string>{"CAM Milling"});
  EXPECT_EQ(bs->GetGraphic()->Graphics().Find("Trajectory")->ID(), trajectory->ID());
  const auto after = Toolpath(*bs);
  ASSERT_EQ(after.NumSegm, before.NumSegm);
  for (int32_t i = 0; i < before.NumSegm; ++i) EXPECT_EQ(after.Segm[i].xyEnd, before.Segm[i].xyEnd);
  EXPECT_DOUBLE_EQ(BodyVolume(*bs), body);
  EXPECT_DOUBLE_EQ(BlankVolume(), blank);
}

TEST_F(MillDisplayTest, NoBlankOrNoCutGivesAToolpathWithoutABody) {
  AddBlank();
  auto blank = part_->GetGraphic()->Graphics().Find("PartBlank");
  const int32_t live = d_->GraphicCount();
  auto far = Square(1000);
  EXPECT_TRUE(far->GetGraphic()->Graphics().Find("Trajectory"));
  EXPECT_EQ(Count(far->GetGraphic(), "RemovedMaterial"), 0);
  EXPECT_EQ(part_->GetGraphic()->Graphics().Find("PartBlank")->ID(), blank->ID());
  EXPECT_DOUBLE_EQ(BlankVolume(), kBlank);
  // The contour, the operation, its toolpath and the toolpath's moves are all it gained.
  EXPECT_EQ(d_->GraphicCount() - live,
            1 + 1 + 1 + far->GetGraphic()->Graphics().Find("Trajectory")->Graphics().Count());

  part_->GetGraphic()->Graphics().Find("PartBlank")->Delete();
  auto bare = Square(0);
  EXPECT_TRUE(bare->GetGraphic()->Graphics().Find("Trajectory"));
  EXPECT_EQ(Count(bare->GetGraphic(), "RemovedMaterial"), 0);
  EXPECT_TRUE(Texts().empty());
}

// The tool-move engine borrows DoMill for the body of a cutting move with its own planes.
TEST_F(MillDisplayTest, TheToolMoveRoad) {
  AddBlank();
  auto e = NewEngine(20, 2.5);
  e->SetParameter("FinalZDepth", Variant(-5.0));
  e->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
  auto bs = BlockSet(*e, {Polyline({{0, 0}, {50, 0}})});
  ASSERT_TRUE(e->DoMill(*bs));
  EXPECT_TRUE(bs->GetGraphic()->Graphics().Find("Trajectory"));
  EXPECT_NEAR(BodyVolume(*bs), 2892.724820, 2892.724820 * kRelative);
  EXPECT_NEAR(BlankVolume(), 797107.275180, kBlank * kRelative);
}

}  // namespace
}  // namespace profilemill::testing

namespace profilemill::testing {
namespace {

// Bad input gives a message or false, never a throw or a hang, and attaches nothing.
TEST_F(MillTest, BadInputGivesFalseOrAMessage) {
  auto e = NewEngine();
  for (const Variant& v : {Variant("x"), Variant(std::numeric_limits<double>::quiet_NaN()),
                           Variant(std::numeric_limits<double>::infinity()),
                           Variant(-std::numeric_limits<double>::infinity())}) {
    EXPECT_NO_THROW(EXPECT_FALSE(e->SetParameter("FinalZDepth", v)));
    EXPECT_NO_THROW(e->SetParameter("CAM_MillLineLineFillet", v));
  }
  EXPECT_TRUE(e->SetParameter("FinalZDepth", Variant(1e308)));
  auto bs = BlockSet(*e, {Polyline({{0, 0}, {50, 0}})});
  EXPECT_FALSE(e->DoMill(*bs));
  bs->GetGraphic()->SetProperty("FinalZDepth", Variant("deep"));
  EXPECT_NO_THROW(EXPECT_FALSE(NewEngine()->UpdateBlockSet(*bs, true)));

  // Too many levels (named by the depth per pass), and a ramp of too many legs: the check
  // layout's own box.
  struct Case {
    double depth, pass, diameter;
    const char* entry;
    const char* text;
  } refused[] = {
      {-100, 0.00001, 10, "Plunge",
       "The Milling operation cannot use CAM_MillDepthOnPass = 1e-05 with its other "
       "values.\r\n\r\nPlease, check parameters."},
      {-1000, 1000, 1e-5, "Zig-Zag", "Please, check parameters."}};
  for (const auto& c : refused) {
    sink_->Clear();
    toolSet_->GetToolByPosition(1)->SetPropByName("Diameter", Variant(c.diameter));
    auto m = NewEngine();
    m->SetParameter("FinalZDepth", Variant(c.depth));
    m->SetParameter("CAM_MillDepthOnPass", Variant(c.pass));
    m->SetParameter("CAM_MillEntryMethod", Variant(c.entry));
    auto b = BlockSet(*m, {Polyline({{0, 0}, {50, 0}})});
    EXPECT_FALSE(m->DoMill(*b)) << c.entry;
    EXPECT_EQ(Texts(), std::vector<std::string>{c.text}) << c.entry;
    EXPECT_EQ(Titles(), std::vector<std::string>{kCheckTitle}) << c.entry;
    EXPECT_FALSE(b->GetGraphic()->Graphics().Find("Trajectory"));
  }
  toolSet_->GetToolByPosition(1)->SetPropByName("Diameter", Variant(10.0));

  // Graphics contour initialisation cannot take, alone or after a good polyline.
  const std::vector<host::GraphicPtr> bad{
      host::testing::AddText(d_->Graphics(), "A", 0, 0, 5), d_->Graphics().AddPoint(1, 1, 0),
      host::testing::PolylineBuilder(d_->Graphics()).MoveTo(1, 1).Graphic(),
      host::testing::AddCircle(d_->Graphics(), 0, 0, 0)};
  for (const auto& g : bad) {
    for (bool alone : {true, false}) {
      sink_->Clear();
      auto m = NewEngine();
      m->SetParameter("FinalZDepth", Variant(-5.0));
      auto made = d_->CreateGraphicSet();
      if (!alone) made->AddGraphic(Polyline({{0, 0}, {50, 0}}));
      made->AddGraphic(g);
      auto b = m->CreateBlockSet(*made);
      if (!b) continue;
      EXPECT_NO_THROW(EXPECT_FALSE(m->DoMill(*b)) << g->TypeName());
      EXPECT_EQ(Texts(), std::vector<std::string>{"The function cannot be performed."})
          << g->TypeName();
      EXPECT_FALSE(b->GetGraphic()->Graphics().Find("Trajectory")) << g->TypeName();
    }
  }

  // Coordinates of 1e9.
  sink_->Clear();
  auto far = NewEngine();
  far->SetParameter("FinalZDepth", Variant(-5.0));
  auto huge = BlockSet(*far, {Polyline({{1e9, 1e9}, {1e9 + 50, 1e9}, {1e9 + 50, 1e9 + 30}})});
  EXPECT_NO_THROW(far->DoMill(*huge));

  // Deleted contour graphics are skipped; with none left, false without a message.
  auto line = Polyline({{0, 0}, {50, 0}});
  auto gone = Polyline({{0, 10}, {50, 10}});
  auto two = BlockSet(*far, {gone, line});
  gone->Delete();
  sink_->Clear();
  EXPECT_TRUE(far->DoMill(*two));
  EXPECT_TRUE(Texts().empty());
  line->Delete();
  EXPECT_FALSE(far->DoMill(*two));
  EXPECT_TRUE(Texts().empty());
}

}  // namespace
}  // namespace profilemill::testing
