// The removed material as the user sees it, the toolpath read back, and bad input.
#include <cmath>
#include <limits>

#include "ChainFixture.h"
#include "HostBuilders.h"
#include "InitializeContour.h"
#include "Solids.h"

namespace chainmill::testing {
namespace {

using com::Variant;

class ChainDisplayTest : public ChainEngineTest {
 protected:
  // The open chain (0,5)-(50,5) offset "External" by 5, one level at -5.
  jobstore::CAMBlockSetPtr Slot(double y = 5, double x0 = 0) {
    auto e = NewEngine();
    e->SetParameter("CAM_MillOffsetDirection", Variant("External"));
    e->SetParameter("CAM_MillOffsetAmount", Variant(5.0));
    e->SetParameter("FinalZDepth", Variant(-5.0));
    e->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
    auto bs = MakeBlockSet(*e, Polyline({{x0, y}, {x0 + 50, y}}));
    EXPECT_TRUE(store_->InsertBlockSet(bs));
    EXPECT_TRUE(e->DoMillChainOffset(*bs));
    return bs;
  }
  int Bodies(jobstore::CAMBlockSet& bs) {
    int n = 0;
    for (const auto& g : bs.GetGraphic()->Graphics().Live()) n += g->Name() == "RemovedMaterial";
    return n;
  }
  int Blanks() {
    int n = 0;
    for (const auto& g : part_->GetGraphic()->Graphics().Live()) n += g->Name() == "PartBlank";
    return n;
  }
};

TEST_F(ChainDisplayTest, TheBodyIsGreenAndShownAsShowBodySays) {
  AddBlank();
  auto bs = Slot();
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->PenColor(), 65280);
  EXPECT_EQ(body->PenWidth(), 0);
  EXPECT_EQ(Blanks(), 1);
  struct Case {
    Variant value;
    bool set, shown;
  } cases[] = {{Variant(int32_t{1}), true, true},
               {Variant(int32_t{-1}), true, true},
               {Variant(int32_t{0}), true, false},
               {Variant(), false, false}};
  auto e = NewEngine();
  for (const auto& c : cases) {
    auto op = bs->GetGraphic();
    if (c.set) op->SetProperty("ShowBody", c.value);
    ASSERT_TRUE(e->UpdateBlockSet(*bs, true));
    auto b = op->Graphics().Find("RemovedMaterial");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Visible(), c.shown);
    EXPECT_EQ(b->Layer(), c.shown ? "CAMOperations" : "CAMHide3DBodies");
    EXPECT_EQ(Bodies(*bs), 1);
    EXPECT_EQ(Blanks(), 1);
  }
}

TEST_F(ChainDisplayTest, NoCutInTheBlankAndNoBlank) {
  AddBlank();
  auto blank = part_->GetGraphic()->Graphics().Find("PartBlank");
  const double volume = BlankVolume();
  const int32_t live = d_->GraphicCount();
  auto far = Slot(5, 1000);
  EXPECT_TRUE(far->GetGraphic()->Graphics().Find("Trajectory"));
  EXPECT_EQ(Bodies(*far), 0);
  EXPECT_EQ(part_->GetGraphic()->Graphics().Find("PartBlank")->ID(), blank->ID());
  EXPECT_DOUBLE_EQ(BlankVolume(), volume);
  // The toolpath and the operation are all the drawing gained.
  EXPECT_EQ(d_->GraphicCount() - live,
            1 + 1 + far->GetGraphic()->Graphics().Find("Trajectory")->Graphics().Count() + 1);

  part_->GetGraphic()->Graphics().Find("PartBlank")->Delete();
  auto bare = Slot(40);
  EXPECT_TRUE(bare->GetGraphic()->Graphics().Find("Trajectory"));
  EXPECT_EQ(Bodies(*bare), 0);
}

TEST_F(ChainDisplayTest, AToolpathThatDoesNotReadBackGivesNoBody) {
  AddBlank();
  auto bs = Slot();
  auto trajectory = bs->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(trajectory);
  auto e = NewEngine();
  auto body = e->RemovedBodyMill(*bs);
  ASSERT_TRUE(body);
  body->Delete();
  auto child = trajectory->Graphics().Item(2);
  const int32_t pen = child->PenColor();
  child->SetPenColor(12345);
  sink_->Clear();
  EXPECT_FALSE(e->RemovedBodyMill(*bs));
  EXPECT_TRUE(Texts().empty());
  child->SetPenColor(pen);
  child->Vertices().Item(1)->SetX(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(e->RemovedBodyMill(*bs));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(ChainDisplayTest, BadInputGivesFalseOrAMessageNeverAThrow) {
  auto e = NewEngine();
  for (const Variant& v : {Variant("x"), Variant(std::numeric_limits<double>::infinity()),
                           Variant(-std::numeric_limits<double>::infinity()), Variant(1e308)}) {
    EXPECT_NO_THROW(e->SetParameter("FinalZDepth", v));
    EXPECT_NO_THROW(e->SetParameter("CAM_MillLineLineFillet", v));
  }
  // 1e308 is a number; the checks refuse it before anything is computed.
  auto bs = MakeBlockSet(*e, Polyline({{0, 0}, {50, 0}}));
  bs->SetPropertyByName("FinalZDepth", Variant(1e308));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  // A block set whose stored value does not convert.
  bs->GetGraphic()->SetProperty("FinalZDepth", Variant("deep"));
  EXPECT_NO_THROW(EXPECT_FALSE(e->UpdateBlockSet(*bs, true)));
  bs->SetPropertyByName("FinalZDepth", Variant(-5.0));
  EXPECT_TRUE(e->SetParameters(*bs));

  // Coordinates of 1e9.
  sink_->Clear();
  auto huge = MakeBlockSet(*e, Polyline({{1e9, 1e9}, {1e9 + 50, 1e9}, {1e9 + 50, 1e9 + 30}}));
  EXPECT_NO_THROW(e->UpdateBlockSet(*huge, true));

  // First contour graphics that contour initialisation cannot take.
  std::vector<host::GraphicPtr> bad{d_->Graphics().Add("TEXT"), d_->Graphics().AddPoint(1, 1, 0),
                                    Polyline({{1, 1}}),
                                    host::testing::AddCircle(d_->Graphics(), 0, 0, 0)};
  for (const auto& g : bad) {
    sink_->Clear();
    auto b = MakeBlockSet(*e, g);
    if (!b) continue;
    EXPECT_FALSE(e->DoMillChainOffset(*b));
    EXPECT_TRUE(Texts().empty());
    EXPECT_FALSE(e->UpdateBlockSet(*b, true));
    EXPECT_EQ(Texts(), std::vector<std::string>{"The function cannot be performed."});
  }

  // Deleted contour graphics are skipped; with none left the answer is a silent false.
  sink_->Clear();
  auto chain = Polyline({{0, 0}, {50, 0}});
  auto gone = MakeBlockSet(*e, chain);
  chain->Delete();
  EXPECT_FALSE(e->UpdateBlockSet(*gone, true));
  EXPECT_FALSE(e->DoMillChainOffset(*gone));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(ChainDisplayTest, InterleavedObjectsGiveWhatTheyGiveAlone) {
  auto a = NewEngine(), b = NewEngine();
  a->SetParameter("CAM_MillOffsetDirection", Variant("External"));
  a->SetParameter("CAM_MillOffsetAmount", Variant(5.0));
  a->SetParameter("CAM_MillEntryMethod", Variant("Arc"));
  b->SetParameter("CAM_MillOffsetDirection", Variant("Internal"));
  b->SetParameter("CAM_MillOffsetAmount", Variant(6.0));
  b->SetParameter("CAM_MillEntryMethod", Variant("Zig-Zag"));
  AddTool(2, "Flat End Mill", 8.0);
  for (auto* e : {a.get(), b.get()}) {
    e->SetParameter("FinalZDepth", Variant(-6.0));
    e->SetParameter("CAM_MillDepthOnPass", Variant(3.0));
  }
  auto bsA = MakeBlockSet(*a, Polyline({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}}));
  auto bsB = MakeBlockSet(*b, Polyline({{100, 0}, {140, 0}, {140, 30}, {100, 30}, {100, 0}}));
  bsB->SetPropertyByName("ToolNumber", Variant(int32_t{2}));
  ASSERT_TRUE(a->DoMillChainOffset(*bsA));
  ASSERT_TRUE(b->UpdateBlockSet(*bsB, true));
  const auto alongA = Toolpath(*bsA), alongB = Toolpath(*bsB);
  // Again, interleaved the other way round on the same objects.
  ASSERT_TRUE(b->UpdateBlockSet(*bsB, true));
  ASSERT_TRUE(a->UpdateBlockSet(*bsA, true));
  EXPECT_EQ(Toolpath(*bsA), alongA);
  EXPECT_EQ(Toolpath(*bsB), alongB);
}

TEST(ChainPreset, ContourInitialisationForChainMilling) {
  const auto o = geometry::InitializeOptions::ForChainMill();
  EXPECT_NEAR(o.closedTolerance, 1e-5, 1e-15);
  EXPECT_FALSE(o.openSelfCrossing);
  EXPECT_EQ(o.ellipses, geometry::InitializeOptions::Ellipses::Lines);
  EXPECT_EQ(o.curves, geometry::InitializeOptions::Curves::Lines);
  EXPECT_EQ(o.circleForm, geometry::InitializeOptions::CircleForm::HalfArcsFromAngleZero);
  EXPECT_TRUE(o.orientAndClickSide);
}

}  // namespace
}  // namespace chainmill::testing
