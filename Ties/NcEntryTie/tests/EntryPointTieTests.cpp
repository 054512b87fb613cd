#include <gtest/gtest.h>

#include <cmath>

#include "EntryPoint.h"
#include "EntryPointTie.h"
#include "TieFixture.h"

namespace entrytie {
namespace {

using com::Variant;
using host::GraphicPtr;
using host::Point3;

constexpr double kTol = 1e-9;
// The fixture's view: 800 x 600 pixels at 0.1 drawing units a pixel about the origin.
constexpr double kUnitsPerPixel = 0.1;

const bool kEntryRegistered = [] {
  RegisterNcEntryTie();
  return true;
}();

class EntryTie : public blocksettie::testing::TieJob {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kEntryRegistered);
    MakeJob(false);
    auto view = d_->ActiveView() ? d_->ActiveView() : d_->AddView("Top");
    view->SetWindow(800, 600, kUnitsPerPixel);
  }
  // The counter-clockwise square (-10,-10)..(10,10) starting at its lower left corner.
  GraphicPtr Square() { return Poly({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}); }
  GraphicPtr Marker(double x0, double y0, double x1, double y1) {
    auto m = d_->Graphics().Add(kMarkerType);
    m->Vertices().Add(x0, y0, 0);
    m->Vertices().Add(x1, y1, 0);
    return m;
  }
  void Tie(const GraphicPtr& subject, const GraphicPtr& subordinate) {
    ASSERT_TRUE(d_->TieSets().Add(kProgId, subject, subordinate));
  }
  static Point3 At(const GraphicPtr& g, int32_t i) { return g->Vertices().Point(i); }
  EntryRecord Stored(int32_t subject, int32_t subordinate) {
    EntryRecord r;
    auto set = d_->TieSets().Item(subject, subordinate);
    EXPECT_TRUE(set && set->Count() == 1 && ReadEntryRecord(set->Item(0)->Data(), r));
    return r;
  }
  static void ExpectPoint(const Point3& p, double x, double y) {
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
  }
  int Regens(const jobstore::CAMBlockSetPtr& op) const {
    auto it = recorder_->regens.find(op->ID());
    return it == recorder_->regens.end() ? 0 : it->second;
  }
  // Drops the marker's entry point at (x, y), as a drag does.
  void Drop(const GraphicPtr& marker, double x, double y) {
    marker->Vertices().SetPoint(0, {x, y, 0});
    marker->Update();
  }
};

TEST_F(EntryTie, TheFreeMethodsAnswerAndCopyShowsNothing) {
  auto object = com::ObjectFactory::Instance().Create(kProgId);
  auto* tie = dynamic_cast<host::IWrenfieldSmartTieServer*>(object.get());
  ASSERT_TRUE(tie);
  Variant names(std::string("x")), types(int32_t{3});
  EXPECT_EQ(tie->Description(), "NcSide tie");
  EXPECT_EQ(tie->GetTypesInfo(names, types), 0);
  EXPECT_EQ(names, Variant(std::string("x")));
  EXPECT_TRUE(tie->GetIDs(d_, 1, 2).IsEmpty());
  EXPECT_TRUE(tie->DeleteTie(d_, 1, 2, nullptr));
  EXPECT_TRUE(tie->CopyTie(d_, 1, 2, 3, 4));
  EXPECT_TRUE(tie->TieCanNODEED(d_, 1, 2));
  EXPECT_TRUE(sink_->Boxes().empty());
}

// AddTie puts the marker on the start of the segment under it (segment 0 when none), its
// tip square to the right at the marker's former length, in either order of the pair.
struct AttachCase {
  const char* name;
  double x0, y0, x1, y1;
  bool markerFirst;
  int32_t iSeg;
  double bx, by, tx, ty;
};

class EntryAttach : public EntryTie, public ::testing::WithParamInterface<AttachCase> {};

TEST_P(EntryAttach, MarkerGoesToItsSegmentStart) {
  const AttachCase& c = GetParam();
  auto contour = Square();
  auto marker = Marker(c.x0, c.y0, c.x1, c.y1);
  if (c.markerFirst)
    Tie(marker, contour);
  else
    Tie(contour, marker);
  ExpectPoint(At(marker, 0), c.bx, c.by);
  ExpectPoint(At(marker, 1), c.tx, c.ty);
  for (auto [a, b] : {std::pair{contour->ID(), marker->ID()}, std::pair{marker->ID(), contour->ID()}}) {
    const EntryRecord r = Stored(a, b);
    EXPECT_EQ(r.iSeg, c.iSeg);
    EXPECT_NEAR(r.xEntry, c.bx, kTol);
    EXPECT_NEAR(r.yEntry1, c.ty, kTol);
  }
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryAttach,
    ::testing::Values(
        // Segment 2 runs from (10,10) to (-10,10): its right is +y.
        AttachCase{"OnSegmentTwo", 10, 10, 13, 14, false, 2, 10, 10, 10, 15},
        AttachCase{"MarkerAsSubject", 10, 10, 13, 14, true, 2, 10, 10, 10, 15},
        AttachCase{"OnNoStart", 0, -10, 0, -12, false, 0, -10, -10, -10, -12},
        AttachCase{"TipOnEntry", 10, -10, 10, -10, false, 1, 10, -10, 10, -10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryTie, AMarkerMadeWithOneVertexGetsItsTip) {
  auto contour = Square();
  auto marker = cmdkit::AddEntryPoint(*d_, contour, 10, 10);
  ASSERT_EQ(marker->Vertices().Count(), 2);
  ExpectPoint(At(marker, 1), 10, 10);
  EXPECT_EQ(Stored(contour->ID(), marker->ID()).iSeg, 2);
}

TEST_F(EntryTie, AnEditedContourTakesTheMarkerAlongAtItsSegment) {
  auto contour = Square();
  auto marker = Marker(10, 10, 10, 12);
  Tie(contour, marker);
  contour->Move(5, 0, 0);
  ExpectPoint(At(marker, 0), 15, 10);
  ExpectPoint(At(marker, 1), 15, 11);  // unit length, to the right
  EXPECT_EQ(Stored(marker->ID(), contour->ID()).iSeg, 2);
  EXPECT_NEAR(Stored(marker->ID(), contour->ID()).xEntry, 15, kTol);
}

TEST_F(EntryTie, AnEditLeavingFewerSegmentsPutsTheMarkerOnTheFirst) {
  auto contour = Square();
  auto marker = Marker(-10, 10, -12, 10);
  Tie(contour, marker);
  ASSERT_EQ(Stored(contour->ID(), marker->ID()).iSeg, 3);
  contour->Vertices().Remove(3);  // a triangle of three segments
  contour->Update();
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  ExpectPoint(At(marker, 0), -10, -10);
  ExpectPoint(At(marker, 1), -10, -11);
}

TEST_F(EntryTie, DraggingRecutsTheLoopAndRegeneratesEveryMillingOperation) {
  auto contour = Square();
  auto marker = Marker(-10, -10, -10, -12);
  Tie(contour, marker);
  auto first = AddRecorded({contour});
  auto second = AddRecorded({contour});
  recorder_->regens.clear();
  Drop(marker, 0, -10.3);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  const std::vector<std::pair<double, double>> expected = {{0, -10}, {10, -10}, {10, 10},
                                                           {-10, 10}, {-10, -10}, {0, -10}};
  ASSERT_EQ(contour->Vertices().Count(), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) ExpectPoint(At(contour, static_cast<int32_t>(i)), expected[i].first, expected[i].second);
  ExpectPoint(At(marker, 0), 0, -10);
  ExpectPoint(At(marker, 1), 0, -11);  // out of the loop, unit length
  EXPECT_EQ(Regens(first), 1);
  EXPECT_EQ(Regens(second), 1);
  EXPECT_NEAR(Stored(contour->ID(), marker->ID()).xEntry, 0, kTol);
  // The tie follows the new entry point: a second drag re-cuts there again.
  Drop(marker, 10.2, 0);
  ExpectPoint(At(contour, 0), 10, 0);
  EXPECT_EQ(Regens(first), 2);
}

TEST_F(EntryTie, ADragKeepsTheMarkerWhereItWasDroppedWhenTheLeadInMerges) {
  // A lead-in of two pieces in one direction: the loop starts at segment 2, and after the
  // drag the lead-in is one line, so the loop starts at segment 1.
  auto contour = Poly({{-10, -16}, {-10, -13}, {-10, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -10}}, false);
  auto marker = Marker(-10, -10, -10, -12);
  Tie(contour, marker);
  ASSERT_EQ(Stored(contour->ID(), marker->ID()).iSeg, 2);
  Drop(marker, 0, -10.3);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  ExpectPoint(At(contour, 0), -6, -10);
  ExpectPoint(At(contour, 1), 0, -10);
  ExpectPoint(At(marker, 0), 0, -10);
  ExpectPoint(At(marker, 1), 0, -11);
  EXPECT_EQ(Stored(marker->ID(), contour->ID()).iSeg, 1);
  // A later edit of the contour takes the marker along from its new place.
  contour->Move(0, 5, 0);
  ExpectPoint(At(marker, 0), 0, -5);
}

TEST_F(EntryTie, LeadPathsAreCarriedToTheNewEntryAndKeepTheirLengths) {
  // Lead-in up the left side, the loop, lead-out to the left.
  auto contour = Poly({{-10, -13}, {-10, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -10}, {-12, -10}}, false);
  auto marker = Marker(-10, -10, -10, -12);
  Tie(contour, marker);
  ASSERT_EQ(Stored(contour->ID(), marker->ID()).iSeg, 1);
  Drop(marker, 0, -9.8);
  const std::vector<std::pair<double, double>> expected = {{-3, -10}, {0, -10}, {10, -10}, {10, 10},
                                                           {-10, 10}, {-10, -10}, {0, -10}, {2, -10}};
  ASSERT_EQ(contour->Vertices().Count(), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) ExpectPoint(At(contour, static_cast<int32_t>(i)), expected[i].first, expected[i].second);
  ExpectPoint(At(marker, 0), 0, -10);
}

TEST_F(EntryTie, ADragAndWhatItRecomputesIsOneUndoStep) {
  auto contour = Square();
  auto marker = Marker(-10, -10, -10, -12);
  Tie(contour, marker);
  AddRecorded({contour});
  auto r = d_->StartUndoRecord("Drag");
  r->AddGraphic(marker, host::UndoAction::Modified);
  Drop(marker, 0, -10.3);
  r->Close();
  ASSERT_EQ(contour->Vertices().Count(), 6);
  ASSERT_TRUE(d_->Undo());
  EXPECT_FALSE(d_->CanUndo() && d_->UndoName() == "Drag");
  auto back = d_->GraphicByID(contour->ID());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Vertices().Count(), 4);
  ExpectPoint(At(back, 0), -10, -10);
  auto markerBack = d_->GraphicByID(marker->ID());
  ExpectPoint(At(markerBack, 0), -10, -10);
  ExpectPoint(At(markerBack, 1), -10, -12);
  EXPECT_NEAR(Stored(contour->ID(), marker->ID()).xEntry, -10, kTol);
}

// Drops that change nothing but, perhaps, the marker's place.
struct StillCase {
  const char* name;
  double x, y;
  bool markerBack;  // the marker jumps back to its recorded place and tip
};

class EntryStill : public EntryTie, public ::testing::WithParamInterface<StillCase> {};

TEST_P(EntryStill, TheContourStaysAsItWas) {
  const StillCase& c = GetParam();
  auto contour = Square();
  auto marker = Marker(-10, -10, -10, -12);
  Tie(contour, marker);
  auto op = AddRecorded({contour});
  recorder_->regens.clear();
  const auto before = contour->Vertices().Data();
  Drop(marker, c.x, c.y);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  ASSERT_EQ(contour->Vertices().Count(), static_cast<int32_t>(before.size()));
  for (size_t i = 0; i < before.size(); ++i) ExpectPoint(At(contour, static_cast<int32_t>(i)), before[i].x, before[i].y);
  EXPECT_EQ(Regens(op), 0);
  if (c.markerBack) {
    ExpectPoint(At(marker, 0), -10, -10);
    ExpectPoint(At(marker, 1), -10, -12);
  } else {
    ExpectPoint(At(marker, 0), c.x, c.y);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EntryStill,
                         ::testing::Values(StillCase{"EmptySpace", 25, 25, true},
                                           StillCase{"WithinTheRecord", -10 + 5e-7, -10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryTie, AWholeCircleIsNotRewritten) {
  auto contour = Circle(0, 0, 10);
  auto marker = Marker(10, 0, 12, 0);
  Tie(contour, marker);
  const int32_t count = contour->Vertices().Count();
  const std::string type = contour->TypeName();
  Drop(marker, 0, 10.2);
  EXPECT_EQ(contour->TypeName(), type);
  EXPECT_EQ(contour->Vertices().Count(), count);
  ExpectPoint(At(marker, 0), 10, 0);
}

// Bad tie data goes back to the host as the cascade's error; the graphics stay.
TEST_F(EntryTie, DataOfAnotherLayoutIsAnErrorAndChangesNothing) {
  auto contour = Square();
  auto marker = Marker(-10, -10, -10, -12);
  Tie(contour, marker);
  const std::vector<Variant> bad = {Variant(std::string("text")), Variant(std::vector<Variant>{}),
                                    Variant(std::static_pointer_cast<com::Object>(ties::SignatureRecord({}, true))),
                                    Variant(std::static_pointer_cast<com::Object>(EntryTieRecord({std::nan(""), -10, -10, -12, 0})))};
  for (const Variant& data : bad) {
    d_->TieSets().Item(marker->ID(), contour->ID())->Item(0)->SetData(data);
    Drop(marker, 0, -10);
    EXPECT_FALSE(d_->LastTieError().empty());
    EXPECT_EQ(contour->Vertices().Count(), 4);
    Drop(marker, -10, -10);
  }
}

}  // namespace
}  // namespace entrytie
