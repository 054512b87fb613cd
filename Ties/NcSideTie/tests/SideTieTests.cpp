// The side-contour tie: what it records of a border when attached, and how the border
// follows its external contour, snaps back when edited alone, and stays put otherwise.
#include <gtest/gtest.h>

#include <cmath>

#include "BorderStretch.h"
#include "ObjectFactory.h"
#include "SideTie.h"
#include "TieFixture.h"

namespace sidetie {
namespace {

using com::Variant;
using host::GraphicPtr;
using host::Point3;

constexpr double kSideTol = 1e-9;

const bool kSideRegistered = [] {
  RegisterNcSideTie();
  return true;
}();

class SideTie : public blocksettie::testing::TieJob {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kSideRegistered);
    MakeJob(false);
  }
  // The counter-clockwise rectangle (0, 0)-(w, h), 2 (w + h) long.
  GraphicPtr Rectangle(double w, double h) { return Poly({{0, 0}, {w, 0}, {w, h}, {0, h}}); }
  static void SetRectangle(const GraphicPtr& g, double w, double h) {
    auto& v = g->Vertices();
    v.Clear();
    for (auto [x, y] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}}) v.Add(x, y, 0);
    g->Update();
  }
  GraphicPtr Border(const std::vector<std::pair<double, double>>& pts) {
    auto b = Poly(pts, false);
    b->SetName(ties::kOutBorderName);
    b->Update();
    return b;
  }
  // Ties the pair as the side milling command does: the contour first.
  void Tie(const GraphicPtr& subject, const GraphicPtr& subordinate) {
    ASSERT_TRUE(d_->TieSets().Add(kProgId, subject, subordinate));
  }
  ties::SideRecord Stored(int32_t subject, int32_t subordinate) {
    ties::SideRecord r;
    auto set = d_->TieSets().Item(subject, subordinate);
    EXPECT_TRUE(set && set->Count() == 1 && ties::ReadSideRecord(set->Item(0)->Data(), r));
    return r;
  }
  static std::vector<host::VertexData> Vertices(const GraphicPtr& g) { return g->Vertices().Data(); }
  // The border's vertices are these points, in order, and nothing went to LastTieError.
  void ExpectBorder(const GraphicPtr& border, const std::vector<std::pair<double, double>>& points) {
    EXPECT_EQ(d_->LastTieError(), "");
    const auto v = Vertices(border);
    ASSERT_EQ(v.size(), points.size());
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(v[i].x, points[i].first, kSideTol) << i;
      EXPECT_NEAR(v[i].y, points[i].second, kSideTol) << i;
    }
  }
};

TEST_F(SideTie, TheFreeMethodsAnswerAndCopyShowsNothing) {
  auto object = com::ObjectFactory::Instance().Create(kProgId);
  auto* tie = dynamic_cast<host::IWrenfieldSmartTieServer*>(object.get());
  ASSERT_TRUE(tie);
  Variant names(std::string("x")), types(int32_t{3});
  EXPECT_EQ(tie->Description(), "NcSide tie");
  EXPECT_EQ(tie->GetTypesInfo(names, types), 0);
  EXPECT_EQ(names, Variant(std::string("x")));
  EXPECT_EQ(types, Variant(int32_t{3}));
  EXPECT_TRUE(tie->GetIDs(d_, 1, 2).IsEmpty());
  EXPECT_TRUE(tie->DeleteTie(d_, 1, 2, nullptr));
  EXPECT_TRUE(tie->CopyTie(d_, 1, 2, 3, 4));
  EXPECT_TRUE(tie->TieCanNODEED(d_, 1, 2));
  EXPECT_TRUE(sink_->Boxes().empty());
}

// The border's middle: vertex floor((n - 1) / 2) of its n vertices, or the middle of its one
// segment; fractions of the rectangle's length 300.
struct MiddleCase {
  const char* what;
  std::vector<std::pair<double, double>> border;
  double lBeg, lMid, lEnd;
};

TEST_F(SideTie, AttachingRecordsTheFractionsOnBothOrders) {
  const MiddleCase cases[] = {
      {"three vertices: vertex 1", {{75, 0}, {100, 0}, {100, 50}}, 0.25, 100 / 300.0, 0.5},
      {"four vertices: vertex 1", {{10, 0}, {100, 0}, {100, 50}, {40, 50}}, 10 / 300.0, 100 / 300.0, 210 / 300.0},
      {"five vertices: vertex 2",
       {{10, 0}, {100, 0}, {100, 50}, {40, 50}, {0, 50}},
       10 / 300.0,
       150 / 300.0,
       250 / 300.0},
      {"one line: its midpoint", {{30, 0}, {60, 0}}, 0.1, 0.15, 0.2},
  };
  for (const auto& c : cases) {
    auto contour = Rectangle(100, 50);
    auto border = Border(c.border);
    Tie(contour, border);
    for (auto [a, b] : {std::pair{contour->ID(), border->ID()}, std::pair{border->ID(), contour->ID()}}) {
      const ties::SideRecord r = Stored(a, b);
      EXPECT_NEAR(r.LBeg, c.lBeg, kSideTol) << c.what;
      EXPECT_NEAR(r.LMid, c.lMid, kSideTol) << c.what;
      EXPECT_NEAR(r.LEnd, c.lEnd, kSideTol) << c.what;
      EXPECT_EQ(r.xBeg, c.border.front().first) << c.what;
      EXPECT_EQ(r.yEnd, c.border.back().second) << c.what;
    }
    // The tie added to the empty set is named after the tie method.
    EXPECT_EQ(d_->TieSets().Item(contour->ID(), border->ID())->Item(0)->Name(), kProgId);
  }
}

TEST_F(SideTie, ABorderOfOneArcTakesItsMiddlePoint) {
  auto contour = Rectangle(100, 50);
  auto border = Poly({{10, 0}}, false);
  border->SetName(ties::kOutBorderName);
  // A half turn about (10, 5): vertex 1 would be its centre.
  border->Vertices().Add(10, 5, 0, true, true, true);
  border->Vertices().Add(15, 5, 0, true, true, true);
  border->Vertices().Add(10, 10, 0);
  Tie(contour, border);
  const ties::SideRecord r = Stored(contour->ID(), border->ID());
  EXPECT_NEAR(r.xMid, 15, kSideTol);
  EXPECT_NEAR(r.yMid, 5, kSideTol);
  // Five from the rectangle: no probe reaches it, and its fraction is negative.
  EXPECT_LT(r.LMid, 0);
  EXPECT_NEAR(r.LBeg, 10 / 300.0, kSideTol);
}

// A contour with a rounded corner, and a border round it whose middle vertex is the
// corner arc's centre, off the contour.
TEST_F(SideTie, AMiddleVertexOffTheContourDoesNotTurnTheBorderRound) {
  const double c45 = 10 * std::sqrt(0.5);
  auto contour = Poly({{0, 0}, {90, 0}}, false);
  contour->Vertices().Add(90, 10, 0, true, true, true);
  contour->Vertices().Add(90 + c45, 10 - c45, 0, true, true, true);
  for (auto [x, y] : {std::pair{100.0, 10.0}, {100.0, 50.0}, {0.0, 50.0}}) contour->Vertices().Add(x, y, 0);
  contour->Vertices().Close();
  auto border = Poly({{50, 0}, {90, 0}}, false);
  border->SetName(ties::kOutBorderName);
  border->Vertices().Add(90, 10, 0, true, true, true);
  border->Vertices().Add(90 + c45, 10 - c45, 0, true, true, true);
  border->Vertices().Add(100, 10, 0);
  border->Vertices().Add(100, 30, 0);
  Tie(contour, border);
  const ties::SideRecord r = Stored(contour->ID(), border->ID());
  EXPECT_GT(r.LMid, r.LBeg);
  EXPECT_LT(r.LMid, r.LEnd);
  // Dragged off alone, it comes back on the same side of the contour, not round the rest.
  border->Vertices().SetPoint(0, {50, -8, 0});
  border->Update();
  EXPECT_EQ(d_->LastTieError(), "");
  const auto back = ties::ReadSideContour(*border);
  geometry::Contour measured = back;
  EXPECT_NEAR(geometry::ContourLength(measured), 40 + 10 * 3.14159265358979 / 2 + 20, 1e-6);
  EXPECT_NEAR(back.Segm[0].xyBeg[0], 50, kSideTol);
  EXPECT_NEAR(back.Segm[back.NumSegm - 1].xyEnd[1], 30, kSideTol);
}

TEST_F(SideTie, AttachingAgainRewritesTheFirstTieAndAddsNone) {
  auto contour = Rectangle(100, 50);
  auto border = Border({{75, 0}, {100, 0}, {100, 50}});
  Tie(border, contour);  // the border first: told apart by its name
  EXPECT_NEAR(Stored(border->ID(), contour->ID()).LBeg, 0.25, kSideTol);
  border->Vertices().SetPoint(0, {90, 0, 0});
  auto object = com::ObjectFactory::Instance().Create(kProgId);
  auto* tie = dynamic_cast<host::IWrenfieldSmartTieServer*>(object.get());
  ASSERT_TRUE(tie);
  EXPECT_TRUE(tie->AddTie(d_, contour->ID(), border->ID(), 0));
  EXPECT_NEAR(Stored(border->ID(), contour->ID()).LBeg, 0.3, kSideTol);
  EXPECT_NEAR(Stored(contour->ID(), border->ID()).LBeg, 0.3, kSideTol);
}

TEST_F(SideTie, TheBorderFollowsTheContourAtItsFractions) {
  auto contour = Rectangle(100, 50);
  auto border = Border({{75, 0}, {100, 0}, {100, 50}});
  Tie(contour, border);
  // Twice the length: LBeg 0.25 and LEnd 0.5 now lie twice as far along.
  SetRectangle(contour, 200, 100);
  ExpectBorder(border, {{150, 0}, {200, 0}, {200, 100}});
  EXPECT_EQ(border->Name(), ties::kOutBorderName);
}

TEST_F(SideTie, ABorderMovedAloneSnapsBackAndOneStillOnItsContourStays) {
  auto contour = Rectangle(100, 50);
  auto border = Border({{75, 0}, {100, 0}, {100, 20}});
  Tie(contour, border);
  const auto attached = Vertices(border);
  // The contour grows upwards: both ends still lie on it.
  SetRectangle(contour, 100, 80);
  EXPECT_EQ(Vertices(border), attached);
  // The border dragged off on its own comes back at the same fractions of the contour.
  border->Vertices().SetPoint(0, {60, -5, 0});
  border->Vertices().SetPoint(2, {120, 30, 0});
  border->Update();
  ExpectBorder(border, {{90, 0}, {100, 0}, {100, 44}});  // 0.25, 0.3 and 0.4 of 360
}

TEST_F(SideTie, AContourOfNoLengthIsNoFailureAndMovesNoBorder) {
  auto contour = Poly({{5, 5}, {5, 5}, {5, 5}}, false);
  auto border = Border({{75, 0}, {100, 0}, {100, 50}});
  Tie(contour, border);
  EXPECT_EQ(d_->LastTieError(), "");
  const ties::SideRecord r = Stored(contour->ID(), border->ID());
  EXPECT_LT(r.LBeg, 0);
  EXPECT_LT(r.LEnd, 0);
  // Neither a change of the contour nor one of the border places an end from it.
  const auto before = Vertices(border);
  border->Update();
  contour->Update();
  EXPECT_EQ(d_->LastTieError(), "");
  EXPECT_EQ(Vertices(border), before);
  // A later contour with a length still finds no place for the border.
  SetRectangle(contour, 100, 50);
  EXPECT_EQ(Vertices(border), before);
}

TEST_F(SideTie, AFailedTransferLeavesTheBorderAndNoGraphic) {
  auto contour = Rectangle(100, 50);
  auto border = Border({{75, 0}, {100, 0}, {100, 50}});
  Tie(contour, border);
  auto object = com::ObjectFactory::Instance().Create(kProgId);
  auto tie = std::dynamic_pointer_cast<clsSideTie>(object);
  ASSERT_TRUE(tie);
  tie->duringTransfer = [] { throw com::ComError(com::E_FAIL, "no room for the vertices", "test"); };
  const auto before = Vertices(border);
  const int32_t graphics = d_->Graphics().Count();
  EXPECT_THROW(tie->UpdateTie(d_, border->ID(), contour->ID()), com::ComError);
  EXPECT_EQ(Vertices(border), before);
  EXPECT_EQ(d_->Graphics().Count(), graphics);
}

TEST_F(SideTie, BadTieDataAndBadBordersFailBackAndChangeNothing) {
  auto contour = Rectangle(100, 50);
  auto border = Border({{75, 0}, {100, 0}, {100, 50}});
  Tie(contour, border);
  const auto before = Vertices(border);
  auto tie = d_->TieSets().Item(border->ID(), contour->ID())->Item(0);
  ties::SideRecord nan = Stored(border->ID(), contour->ID());
  nan.LMid = std::nan("");
  auto blockSetLayout = std::make_shared<host::TieRecord>(ties::kSideRecord);
  blockSetLayout->Declare("xc", host::TieRecord::FieldType::R8, Variant(1.0));
  for (const Variant& bad :
       {Variant(std::string("text")), Variant(std::vector<Variant>{}), Variant(std::static_pointer_cast<com::Object>(blockSetLayout)),
        Variant(std::static_pointer_cast<com::Object>(ties::SideTieRecord(nan)))}) {
    tie->SetData(bad);
    border->Vertices().SetPoint(0, {60, -5, 0});
    border->Update();
    EXPECT_NE(d_->LastTieError(), "");
    EXPECT_NEAR(border->Vertices().Point(0).x, 60, kSideTol);
    border->Vertices().SetPoint(0, {75, 0, 0});
  }
  EXPECT_EQ(Vertices(border), before);
  // A border of one vertex, or one with a vertex that is not a number, is not attached.
  for (const auto& pts : {std::vector<std::pair<double, double>>{{75, 0}},
                          std::vector<std::pair<double, double>>{{75, 0}, {std::nan(""), 0}}}) {
    auto loose = Border(pts);
    EXPECT_THROW(d_->TieSets().Add(kProgId, contour, loose), com::ComError);
    auto set = d_->TieSets().Item(contour->ID(), loose->ID());
    EXPECT_TRUE(!set || set->Count() == 0);
  }
}

// The operation that mills along the border regenerates with the border where it follows
// the contour to.
TEST_F(SideTie, TheOperationOnTheBorderSeesItWhereItFollowed) {
  auto contour = Rectangle(100, 50);
  auto border = Border({{75, 0}, {100, 0}, {100, 50}});
  auto op = AddRecorded({contour, border});
  Tie(contour, border);
  SetRectangle(contour, 200, 100);
  EXPECT_EQ(d_->LastTieError(), "");
  EXPECT_GE(recorder_->regens[op->ID()], 1);
  const Variant made = op->GetPropertyByName("Made");
  ASSERT_TRUE(made.IsString());
  const std::string seen = made.StringRef();
  EXPECT_NE(seen.find("150"), std::string::npos) << seen;
}

}  // namespace
}  // namespace sidetie
