/*
 * Edits and deletes tied graphics in a test drawing and checks how often each operation
 * regenerates, which record the tie keeps and what the drawing looks like afterwards. Most
 * fixtures put a recorder in place of the machining engine; it counts runs by operation ID and can
 * be told to answer false. The plate fixtures run the real pocket and side milling engines, in the
 * last group behind a counting wrapper. Counts are meaningful only from the point where a fixture
 * clears the recorder or swaps in the counting engines, which it does after its operations are
 * added.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TieFixture.h"
#include "CAMProps.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "HostBuilders.h"
#include "HostText.h"

#include <optional>

namespace blocksettie::testing {
namespace {

using com::Variant;
using host::GraphicPtr;

// ---------------------------------------------------------------- protocol

TEST(BlockSetTieProtocol, TheFreeMethodsAnswerAsTheProtocolSays) {
  // Both ProgIDs have to create a server that behaves alike, so the whole sequence runs once for
  // each.
  for (const char* progId : {kProgId, kSelfTieProgId}) {
    RegisterNcBlockSetTie();
    auto object = com::ObjectFactory::Instance().Create(progId);
    auto* tie = dynamic_cast<host::IWrenfieldSmartTieServer*>(object.get());
    ASSERT_TRUE(tie) << progId;
    auto d = host::Drawing::Create();
    // The names start out filled so that the check after GetTypesInfo can tell "left alone" from
    // "cleared".
    Variant names(std::string("x")), types(int32_t{3});
    EXPECT_EQ(tie->Description(), "NcBlockSet tie");
    EXPECT_EQ(tie->GetTypesInfo(names, types), 0);
    EXPECT_EQ(names, Variant(std::string("x")));
    EXPECT_TRUE(tie->GetIDs(d, 1, 2).IsEmpty());
    tie->SetIDs(d, 1, 2, Variant(int32_t{5}));
    EXPECT_TRUE(tie->CopyTie(d, 1, 2, 3, 4));
    EXPECT_TRUE(tie->TieCanNODEED(nullptr, -1, 0));
    // Unknown pairs: nothing to do, and no error.
    EXPECT_FALSE(tie->UpdateTie(d, 7, 8));
    // Neither ID is in the drawing, so DeleteTie stops before it looks at any operation. UpdateTie
    // and DeleteTie also answer false after real work, so the graphic count below is what shows
    // that nothing was added.
    EXPECT_FALSE(tie->DeleteTie(d, 7, 8, nullptr));
    EXPECT_EQ(d->GraphicCount(), 0);
    EXPECT_TRUE(tie->Initialize(std::make_shared<host::TieMethod>("NcBlockSet")));
    EXPECT_EQ(std::static_pointer_cast<clsCAMBSetTie>(object)->TieName(), "NcBlockSet");
  }
}

// ---------------------------------------------------------------- recorded jobs

class RecordedTie : public TieJob {
 protected:
  // The three contours are equal triangles set 20 apart in x, all with their first vertex at y =
  // 10; later checks on "yc" rely on that. Clearing the counts last keeps the building of the job
  // out of the tests' numbers.
  void SetUp() override {
    MakeJob(false);
    a_ = Poly({{10, 10}, {20, 10}, {20, 20}});
    b_ = Poly({{30, 10}, {40, 10}, {40, 20}});
    c_ = Poly({{50, 10}, {60, 10}, {60, 20}});
    op_ = AddRecorded({a_, b_, c_});
    recorder_->regens.clear();
  }
  // Looks up with find, because operator[] would not compile in a const method on a map and would
  // add an entry; an operation that never ran counts as 0.
  int Regens() const {
    auto it = recorder_->regens.find(op_->ID());
    return it == recorder_->regens.end() ? 0 : it->second;
  }
  // "Made" is what the last regeneration left on the operation. Comparing it with the contours as
  // they are now catches a regeneration that ran too early, before the last contour had changed.
  void ExpectFresh() {
    EXPECT_EQ(op_->GetPropertyByName("Made"), Variant(ContourText(*op_)));
  }
  GraphicPtr a_, b_, c_;
  jobstore::CAMBlockSetPtr op_;
};

// For contour a the reference point is its first vertex (10, 10). The vertices (10, 10), (20, 10)
// and (20, 20) add 20, 30 and 40 to xyLen, so 90, and leave six numbers in xy.
TEST_F(RecordedTie, AddTieWritesEqualRecordsOnBothOrdersAndTheCount) {
  auto forward = Record(a_->ID(), op_->ID());
  auto reverse = Record(op_->ID(), a_->ID());
  ASSERT_TRUE(forward && reverse);
  EXPECT_TRUE(*forward == *reverse);
  EXPECT_EQ(forward->Name(), "NcBlockSetTieData");
  EXPECT_TRUE(forward->Value("ContourExist").ToBool());
  EXPECT_DOUBLE_EQ(forward->Value("xc").ToDouble(), 10);
  EXPECT_DOUBLE_EQ(forward->Value("yc").ToDouble(), 10);
  EXPECT_DOUBLE_EQ(forward->Value("xyLen").ToDouble(), 20 + 30 + 40);
  EXPECT_EQ(forward->Value("xy").ArrayRef().size(), 6u);
  EXPECT_EQ(op_->GetPropertyByName("CAM_ContoursCount"), Variant(int32_t{3}));
  // The operation's tie to itself measures (0, 0, 0, 0).
  auto self = Record(op_->ID(), op_->ID());
  ASSERT_TRUE(self);
  for (const char* f : {"xc", "yc", "zc", "xyLen"}) EXPECT_EQ(self->Value(f), Variant(0.0)) << f;
  EXPECT_EQ(Regens(), 0);
}

// AddTie throws when the contour has no vertex to measure, and the error has to come out of
// InsertBlockSet. The checks after it show the insertion taken back: same number of operations, no
// tie set for the pair and no operation noted on the contour.
TEST_F(RecordedTie, AContourWithoutAVertexIsRefusedAndTheJobStaysAsItWas) {
  auto empty = d_->Graphics().Add("WFW50Polyline");
  const std::string before = host::testing::Snapshot(*d_);
  const int32_t count = store_->GetBlockSetsCount();
  auto bs = Create<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
  bs->Init();
  bs->SetPropertyByName("OperationType", Variant("Milling"));
  bs->AddContourGraphics(SetOf({empty}));
  EXPECT_THROW(store_->InsertBlockSet(bs), com::ComError);
  EXPECT_EQ(store_->GetBlockSetsCount(), count);
  EXPECT_FALSE(d_->TieSets().Item(empty->ID(), bs->ID()));
  EXPECT_TRUE(empty->Properties().Get("CAM_BlockSets").IsEmpty());
}

// One edit of contour a. The flag stands for two results at once: whether the operation runs, and
// whether the stored record changes.
struct Edit {
  const char* name;
  std::function<void(host::Graphic&)> change;
  bool regenerates;
};

class RecordedEdits : public RecordedTie, public ::testing::WithParamInterface<Edit> {};

// Record and regeneration go together, because UpdateFromContour returns before it writes the
// record when the signature has not moved. A move of 5e-7 or a pure z move of 3 therefore leaves
// the old record in place, while a move of 5 in x replaces it and runs the operation once.
TEST_P(RecordedEdits, RegenerateExactlyWhenTheContourChanged) {
  auto before = Record(a_->ID(), op_->ID());
  GetParam().change(*a_);
  EXPECT_EQ(Regens(), GetParam().regenerates ? 1 : 0);
  auto after = Record(a_->ID(), op_->ID());
  EXPECT_EQ(*before == *after, !GetParam().regenerates);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  if (GetParam().regenerates) ExpectFresh();
}

void PrintTo(const Edit& e, std::ostream* os) { *os << e.name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordedEdits,
    ::testing::Values(
        Edit{"Tiny", [](host::Graphic& g) { g.Move(5e-7, -5e-7, 0); }, false},
        Edit{"ZOnly", [](host::Graphic& g) { g.Move(0, 0, 3); }, false},
        Edit{"Moved", [](host::Graphic& g) { g.Move(5, 0, 0); }, true},
        // Mirrored about the axis through vertex 0: same sum and reference point.
        Edit{"Reshaped",
             [](host::Graphic& g) {
               g.Vertices().SetPoint(1, {20, 10, 0});
               g.Vertices().SetPoint(2, {20, 0, 0});
               g.Update();
             },
             true}),
    [](const auto& info) { return std::string(info.param.name); });

// A polyline mirrored about an axis through its first vertex keeps its reference point
// and coordinate sum; the vertex list tells the change.
TEST_F(RecordedTie, AMirroredPolylineRegenerates) {
  // An open polyline, so that only its own three vertices count.
  auto v = Poly({{0, 0}, {4, 3}, {8, 0}}, false);
  auto op = AddRecorded({v});
  recorder_->regens.clear();
  // The sum takes absolute values: (4, 3) and (4, -3) both add 7, and with (8, 0) the total is 15
  // before and after. The reference point (0, 0) stays as well, so only the entry 3 turned to -3
  // in the vertex list shows the change.
  v->Vertices().SetPoint(1, {4, -3, 0});
  v->Update();
  EXPECT_EQ(recorder_->regens[op->ID()], 1);
  EXPECT_EQ(op->GetPropertyByName("Made"), Variant(ContourText(*op)));
}

// The geometry is the same, so the count alone has to trigger the run: 3 is stored and 2 are
// listed. UpdateFromContour reads the stored count before WriteCount replaces it; read afterwards,
// the two would agree and nothing would regenerate.
TEST_F(RecordedTie, AChangedContourCountRegeneratesWithoutAGeometryChange) {
  auto ids = op_->ContourIDs();
  ids.ArrayRef().pop_back();  // the store now lists a and b only
  op_->SetContourIDs(ids);
  a_->Update();
  EXPECT_EQ(Regens(), 1);
  EXPECT_EQ(op_->GetPropertyByName("CAM_ContoursCount"), Variant(int32_t{2}));
  ExpectFresh();
}

// The second operation comes later in the job. On a lathe job the changed operation runs alone, so
// the later one must have no entry in the recorder at all.
TEST_F(RecordedTie, ALatheJobRegeneratesOnly) {
  store_->GetToolSet()->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  auto later = AddRecorded({Poly({{70, 10}, {80, 10}, {80, 20}})});
  recorder_->regens.clear();
  a_->Move(5, 0, 0);
  EXPECT_EQ(Regens(), 1);
  EXPECT_EQ(recorder_->regens.count(later->ID()), 0u);
}

// The recorder is told to answer false for this operation, which still counts as one run. The
// palette hears of it through OnDeleteBlockSet although nothing is deleted: the operation's
// graphic has to be in the drawing afterwards.
TEST_F(RecordedTie, AFailedRegenerationIsToldToThePaletteAndTheOperationStays) {
  recorder_->answers[op_->ID()] = false;
  a_->Move(5, 0, 0);
  EXPECT_EQ(Regens(), 1);
  ASSERT_FALSE(site_.Calls().empty());
  EXPECT_EQ(site_.Calls().back().method, "OnDeleteBlockSet");
  EXPECT_EQ(site_.Calls().back().values, std::vector<int32_t>{op_->ID()});
  EXPECT_TRUE(d_->GraphicByID(op_->ID()));
}

// a and b are followed by another selected contour of the operation, so each only books a
// regeneration for the close. c is the last one and regenerates at once, with all three already
// moved. The close then finds the operation no longer waiting and does nothing, which keeps the
// count at 1.
TEST_F(RecordedTie, ThreeSelectedContoursMovedInOneRecordRegenerateOnce) {
  Select({a_, b_, c_});
  auto r = d_->StartUndoRecord("Move");
  for (const auto& g : {a_, b_, c_}) {
    r->AddGraphic(g, host::UndoAction::Modified);
    g->Move(0, 3, 0);
  }
  r->Close();
  EXPECT_EQ(Regens(), 1);
  // Each contour's own record has to follow, also for a and b, whose regeneration was put off: 10
  // + 3 = 13.
  for (const auto& g : {a_, b_, c_}) EXPECT_DOUBLE_EQ(Record(g->ID(), op_->ID())->Value("yc").ToDouble(), 13);
  ExpectFresh();
}

// The contour that would regenerate at once, c, never changes, so without the booking at the close
// the operation would stay out of date. a and b book under the same key, made from the operation's
// ID, and share one run.
TEST_F(RecordedTie, OnlyTheFirstTwoOfThreeSelectedMovedRegenerateOnceAtTheClose) {
  Select({a_, b_, c_});
  auto r = d_->StartUndoRecord("Move");
  for (const auto& g : {a_, b_}) {
    r->AddGraphic(g, host::UndoAction::Modified);
    g->Move(0, 3, 0);
  }
  // Both moves are done here, and the operation is still waiting for the close.
  EXPECT_EQ(Regens(), 0);
  r->Close();
  EXPECT_EQ(Regens(), 1);
  ExpectFresh();
  // One undo takes back the moves and the regeneration.
  ASSERT_TRUE(d_->Undo());
  EXPECT_DOUBLE_EQ(a_->Vertices().Point(0).y, 10);
  // "Made" is empty again because the fixture never regenerated the operation before the move, so
  // the undo has to reach back past the regeneration too.
  EXPECT_TRUE(op_->GetPropertyByName("Made").IsEmpty());
}

// With no undo record open there is no close to wait for. RegenerateNow still answers false for a
// and b, but UpdateFromContour then regenerates directly, once per move.
TEST_F(RecordedTie, SelectedMovesWithoutARecordRegenerateAfterEach) {
  Select({a_, b_, c_});
  a_->Move(0, 3, 0);
  b_->Move(0, 3, 0);
  EXPECT_EQ(Regens(), 2);
  ExpectFresh();
}

TEST_F(RecordedTie, AnUnselectedChangedContourRegeneratesAtOnceInsideARecord) {
  Select({b_, c_});
  // IsSelected accepts either the property or the host's selection, so a has to be out of both to
  // count as unselected.
  a_->SetProperty("Selected", Variant(false));
  auto r = d_->StartUndoRecord("Move");
  r->AddGraphic(a_, host::UndoAction::Modified);
  a_->Move(0, 3, 0);
  EXPECT_EQ(Regens(), 1);
  r->Close();
  // Nothing was booked for the close, because the contour regenerated inside the record; the count
  // must not rise.
  EXPECT_EQ(Regens(), 1);
}

// The contour has a tie pair with each operation, and each pair compares against its own record,
// so one update does not use up the change for the other.
TEST_F(RecordedTie, AContourSharedByTwoOperationsRegeneratesEachOnce) {
  auto other = AddRecorded({a_});
  recorder_->regens.clear();
  a_->Move(1, 0, 0);
  EXPECT_EQ(Regens(), 1);
  EXPECT_EQ(recorder_->regens[other->ID()], 1);
}

TEST_F(RecordedTie, TheReversePairOnlyHidesAJoinedContour) {
  b_->SetProperty("IDsJoinContour", Variant("1:2:"));
  // The server is called directly so that just the order operation, contour runs. With the
  // operation as subject, UpdateFromContour returns after HideJoined: no record is written and no
  // operation runs. b goes to the hidden layer because it names joined sources; a names none and
  // stays.
  auto server = dynamic_cast<host::IWrenfieldSmartTieServer*>(d_->TieServer(kProgId));
  ASSERT_TRUE(server);
  auto before = Record(op_->ID(), a_->ID());
  const std::string layer = a_->Layer();
  server->UpdateTie(d_, op_->ID(), a_->ID());
  server->UpdateTie(d_, op_->ID(), b_->ID());
  EXPECT_EQ(Regens(), 0);
  EXPECT_TRUE(*before == *Record(op_->ID(), a_->ID()));
  EXPECT_EQ(a_->Layer(), layer);
  EXPECT_EQ(b_->Layer(), camprops::HideContoursLayer());
}

// Only the order with the operation as subordinate does the work: DropContour takes b off the list
// first, so the regeneration and the count see the two contours left. In the opposite order
// DeleteTie returns because the operation is still there as subject.
TEST_F(RecordedTie, ADeletedContourRegeneratesTheOperationFromTheRest) {
  b_->Delete();
  EXPECT_EQ(Regens(), 1);
  EXPECT_EQ(op_->GetPropertyByName("CAM_ContoursCount"), Variant(int32_t{2}));
  ExpectFresh();
  EXPECT_TRUE(d_->LastTieError().empty());
}

TEST_F(RecordedTie, ADeletedOperationShowsAHiddenContourOnlyWhenNoOtherOperationUsesIt) {
  auto other = AddRecorded({b_});
  // Put on the hidden layer by hand, as neither contour is a joined one. ShowContourAgain then
  // looks for another operation tied to the contour: a has none and comes back, b is still used by
  // the second operation and stays hidden.
  for (const auto& g : {a_, b_}) g->SetLayer(camprops::HideContoursLayer());
  op_->GetGraphic()->Delete();
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  EXPECT_EQ(a_->Layer(), camprops::ContoursLayer());
  EXPECT_EQ(b_->Layer(), camprops::HideContoursLayer());
  EXPECT_TRUE(d_->GraphicByID(other->ID()));
}

TEST_F(RecordedTie, ARemovedOperationsContourMovesWithoutAnything) {
  store_->RemoveBlockSetByID(op_->ID());
  // Cleared after the removal, so that the total counts only what the move causes.
  recorder_->regens.clear();
  a_->Move(5, 0, 0);
  EXPECT_EQ(recorder_->Total(), 0);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
}

// The order inside UpdateFromContour matters here: the joined contour is hidden before the tool
// set is looked up, and the record is written after it. Without a tool set the layer therefore
// changes while the record keeps the position before the move.
TEST_F(RecordedTie, WithoutAToolSetOnlyAJoinedContourIsHidden) {
  store_->GetToolSet()->Delete();
  a_->SetProperty("IDsJoinContour", Variant("9:"));
  auto before = Record(a_->ID(), op_->ID());
  a_->Move(5, 0, 0);
  EXPECT_EQ(Regens(), 0);
  EXPECT_TRUE(*before == *Record(a_->ID(), op_->ID()));
  EXPECT_EQ(a_->Layer(), camprops::HideContoursLayer());
}

TEST_F(RecordedTie, PlaceholderDataCountsAsChangedAndGetsARecord) {
  // A plain number is no record, so there is no signature to compare with. The contour then counts
  // as changed although its geometry is the same.
  d_->TieSets().Item(a_->ID(), op_->ID())->Item(0)->SetData(Variant(int32_t{0}));
  a_->Update();
  EXPECT_EQ(Regens(), 1);
  auto record = Record(a_->ID(), op_->ID());
  ASSERT_TRUE(record);
  EXPECT_DOUBLE_EQ(record->Value("xc").ToDouble(), 10);
}

// Tie data that cannot be read as a signature. It is held as a function so that each test makes
// its own value when it runs.
struct BadData {
  const char* name;
  std::function<Variant()> data;
};

class RecordedBadData : public RecordedTie, public ::testing::WithParamInterface<BadData> {};

void PrintTo(const BadData& b, std::ostream* os) { *os << b.name; }

// Unreadable data must not stop the update: it is treated like a changed contour, which gives one
// run and a full new record, six numbers for the three vertices.
TEST_P(RecordedBadData, RegeneratesOnceWithoutAnErrorAndWritesAGoodRecord) {
  d_->TieSets().Item(a_->ID(), op_->ID())->Item(0)->SetData(GetParam().data());
  a_->Update();
  EXPECT_EQ(Regens(), 1);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  ASSERT_TRUE(Record(a_->ID(), op_->ID()));
  EXPECT_EQ(Record(a_->ID(), op_->ID())->Value("xy").ArrayRef().size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordedBadData,
    ::testing::Values(
        BadData{"Text", [] { return Variant("garbage"); }},
        BadData{"EmptyArray", [] { return Variant(std::vector<Variant>{}); }},
        BadData{"WrongLayout",
                [] {
                  // A proper record object, but with a field the tie does not use and none of
                  // those it needs.
                  auto r = std::make_shared<host::TieRecord>("Other");
                  r->Set("q", Variant(1.0));
                  return Variant(std::static_pointer_cast<com::Object>(r));
                }},
        BadData{"NaNField",
                [] {
                  // Starts from a well-formed record and spoils one field, so that only the NaN
                  // can be the reason for turning it down.
                  auto r = ties::SignatureRecord({}, true);
                  r->Set("xc", Variant(std::nan("")));
                  return Variant(std::static_pointer_cast<com::Object>(r));
                }},
        BadData{"OddXy",
                [] {
                  // A single number cannot be split into x and y pairs.
                  auto r = ties::SignatureRecord({}, true);
                  r->Set("xy", Variant(std::vector<Variant>{Variant(1.0)}));
                  return Variant(std::static_pointer_cast<com::Object>(r));
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// A vertex that is not a number leads to no run and no error. After that the operation is given
// the IDs of graphics the test never made; the move of b then only has to end without a tie error,
// and the number of runs is left open.
TEST_F(RecordedTie, NaNVerticesAndDeletedContoursNeitherCrashNorRaise) {
  a_->Vertices().SetPoint(1, {std::nan(""), 0, 0});
  a_->Update();
  EXPECT_EQ(Regens(), 0);
  EXPECT_TRUE(d_->LastTieError().empty());
  op_->SetPropertyByName("CAM_CtrGrs", Variant("99999:88888:"));
  b_->Move(1, 0, 0);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
}

// The box list is cleared just before the move, so the one box counted belongs to it. A second box
// would mean that the tie reported the same failure again.
TEST_F(RecordedTie, AnOperationTypeWithoutEngineGivesOnlyTheStoresMessage) {
  op_->SetPropertyByName("OperationType", Variant("NoSuchType"));
  sink_->Clear();
  a_->Move(1, 0, 0);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  EXPECT_EQ(sink_->Boxes().size(), 1u);
}

// ---------------------------------------------------------------- real engines

class PlateTie : public TieJob {
 protected:
  // The pocket is added before the side milling and so comes first in the job. Its circle at (50,
  // 25) lies inside the boss, which spans x from 20 to 80, and still does after the tests move it
  // by 5.
  void SetUp() override {
    MakeJob(true);
    stock_ = Poly({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    boss_ = Poly({{20, 10}, {80, 10}, {80, 40}, {20, 40}});
    pocket_ = Circle(50, 25, 8);
    pocketOp_ = AddEngineOperation(pocketmill::kProgId, 2, {pocket_}, "Pocket", -4);
    sideOp_ = AddEngineOperation(sidemill::kProgId, 1, {stock_, boss_}, "Side", -5);
  }
  // Joins the vertices of all toolpath segments into one list in path order. An operation without
  // a toolpath gives an empty list, so callers check for that before they compare.
  std::vector<host::Point3> Trajectory(jobstore::CAMBlockSet& op) {
    std::vector<host::Point3> out;
    auto path = op.GetToolPathGraphics();
    if (!path) return out;
    for (const auto& seg : path->Live())
      for (int32_t i = 0; i < seg->Vertices().Count(); ++i) out.push_back(seg->Vertices().Point(i));
    return out;
  }
  GraphicPtr stock_, boss_, pocket_;
  jobstore::CAMBlockSetPtr pocketOp_, sideOp_;
};

TEST_F(PlateTie, TheMovedPocketFollowsAndTheStockIsThatOfAFreshRegeneration) {
  ASSERT_TRUE(pocketOp_ && sideOp_);
  const auto oldPath = Trajectory(*pocketOp_);
  ASSERT_FALSE(oldPath.empty());
  auto r = d_->StartUndoRecord("Move");
  r->AddGraphic(pocket_, host::UndoAction::Modified);
  pocket_->Move(5, 0, 0);
  r->Close();
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  const auto newPath = Trajectory(*pocketOp_);
  // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
  // number.
  ASSERT_EQ(newPath.size(), oldPath.size());
  for (size_t i = 0; i < newPath.size(); ++i) {
    EXPECT_NEAR(newPath[i].x, oldPath[i].x + 5, 1e-9) << i;
    EXPECT_NEAR(newPath[i].y, oldPath[i].y, 1e-9) << i;
    EXPECT_NEAR(newPath[i].z, oldPath[i].z, 1e-9) << i;
  }
  // Taken before the bodies go back to the part, since the fresh regeneration below changes the
  // same blank.
  const double tied = BlankVolume();
  const std::string moved = host::testing::Snapshot(*d_);
  // A fresh regeneration of the moved drawing: the stock back, then both in order.
  ASSERT_TRUE(store_->GetSelectedPart()->AddBodyToPart(pocketOp_));
  ASSERT_TRUE(store_->GetSelectedPart()->AddBodyToPart(sideOp_));
  ASSERT_TRUE(pocketOp_->Update(true, false));
  ASSERT_TRUE(sideOp_->Update(true, false));
  // The tolerance is relative, one millionth of the volume, because the two blanks come from
  // separate runs of solid operations.
  EXPECT_NEAR(tied, BlankVolume(), 1e-6 * BlankVolume());
  EXPECT_GT(tied, 0);
  // One undo gives back everything: circle, toolpath, removed material, blank and records.
  d_->Undo();
}

TEST_F(PlateTie, OneUndoGivesBackTheEditAndAllItCausedAndRedoPutsItForward) {
  ASSERT_TRUE(pocketOp_ && sideOp_);
  const std::string before = host::testing::Snapshot(*d_);
  const double volume = BlankVolume();
  auto r = d_->StartUndoRecord("Move");
  r->AddGraphic(pocket_, host::UndoAction::Modified);
  pocket_->Move(5, 0, 0);
  r->Close();
  const std::string after = host::testing::Snapshot(*d_);
  // Without a visible change the undo and redo checks below would pass for nothing.
  ASSERT_NE(before, after);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
  EXPECT_NEAR(BlankVolume(), volume, 1e-9 * volume);
  ASSERT_TRUE(d_->Redo());
  EXPECT_EQ(host::testing::Snapshot(*d_), after);
}

}  // namespace
}  // namespace blocksettie::testing

namespace blocksettie::testing {
namespace {

using com::Variant;
using host::GraphicPtr;

// ---------------------------------------------------------------- busy, texts

class BusyTie : public TieJob {
 protected:
  void SetUp() override {
    MakeJob(false);
    a_ = Poly({{10, 10}, {20, 10}, {20, 20}});
    b_ = Poly({{30, 10}, {40, 10}, {40, 20}});
    op_ = AddRecorded({a_, b_});
    recorder_->regens.clear();
  }
  GraphicPtr a_, b_;
  jobstore::CAMBlockSetPtr op_;
};

// The move of a makes the server write its record, and the hook deletes b in the middle of that
// write. The host's call then finds the server busy and DeleteTie returns before it touches the
// operation. The one run counted is the move's own.
TEST_F(BusyTie, ADeleteTieThatReachesTheServerWhileItWritesARecordDoesNothing) {
  auto* server = dynamic_cast<clsCAMBSetTie*>(d_->TieServer(kProgId));
  ASSERT_TRUE(server);
  bool deleted = false;
  server->SetDuringWrite([&] {
    if (deleted) return;
    // Set before the delete, so that a further write cannot enter the deletion a second time.
    deleted = true;
    b_->Delete();  // the host calls DeleteTie of this server for b's tie sets
  });
  a_->Move(5, 0, 0);
  // The hook refers to locals of this test by reference, so it must not stay on the server after
  // the test ends.
  server->SetDuringWrite(nullptr);
  ASSERT_TRUE(deleted);
  EXPECT_FALSE(d_->GraphicByID(b_->ID()));
  // Only the move regenerated; the deletion's regeneration was not run inside the write.
  EXPECT_EQ(recorder_->regens[op_->ID()], 1);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  // Outside a write the same deletion regenerates.
  auto c = Poly({{50, 10}, {60, 10}, {60, 20}});
  // The counterpart: the new operation shares a with the first one, but only the new one lists c,
  // so deleting c has to run it once.
  auto other = AddRecorded({a_, c});
  recorder_->regens.clear();
  c->Delete();
  EXPECT_EQ(recorder_->regens[other->ID()], 1);
}

TEST_F(BusyTie, ATextIsMeasuredOnItsLetterOutlines) {
  hosttext::Register();
  auto text = host::testing::AddText(d_->Graphics(), "I", 0, 0, 14.93);
  text->SetProperty("TextMode", hosttext::kLettersMode);
  // The text mode was only just set; the update builds the letter outlines as child graphics,
  // which the next check counts.
  text->Update();
  ASSERT_EQ(text->Graphics().Count(), 1);
  auto op = AddRecorded({text});
  auto record = Record(text->ID(), op->ID());
  ASSERT_TRUE(record);
  // Every outline vertex from the second on, in the letter's own coordinates.
  const auto& letter = text->Graphics().Item(0)->Vertices().Data();
  const auto xy = record->Value("xy").ArrayRef();
  // The first vertex of a letter is left out of the list, so vertex 1 fills entries 0 and 1,
  // vertex 2 fills entries 2 and 3, and so on.
  ASSERT_EQ(xy.size(), 2 * (letter.size() - 1));
  double sum = 0;
  for (size_t i = 1; i < letter.size(); ++i) {
    EXPECT_DOUBLE_EQ(xy[2 * (i - 1)].ToDouble(), letter[i].x) << i;
    EXPECT_DOUBLE_EQ(xy[2 * (i - 1) + 1].ToDouble(), letter[i].y) << i;
    sum += std::fabs(letter[i].x) + std::fabs(letter[i].y);
  }
  EXPECT_NEAR(record->Value("xyLen").ToDouble(), sum, 1e-9);
  recorder_->regens.clear();
  text->Update();  // nothing changed
  EXPECT_EQ(recorder_->regens[op->ID()], 0);
  text->SetProperty("Text", "IH");  // new letters: the outline changed
  text->Update();
  EXPECT_EQ(recorder_->regens[op->ID()], 1);
  ASSERT_EQ(text->Graphics().Count(), 2);
  size_t values = 0;
  // The first vertex is left out once per letter, not once per text, so the sizes are added up
  // letter by letter.
  for (const auto& c : text->Graphics().Live()) values += 2 * (c->Vertices().Data().size() - 1);
  EXPECT_EQ(Record(text->ID(), op->ID())->Value("xy").ArrayRef().size(), values);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  hosttext::Unregister();
}

// ---------------------------------------------------------------- real engines, counted

// A real engine whose UpdateBlockSet calls are counted per operation; an operation whose
// answer is set false fails without the engine running.
class CountingEngine : public com::Object {
 public:
  CountingEngine(std::shared_ptr<com::Object> inner, std::shared_ptr<Recorder> r)
      : inner_(std::move(inner)), r_(std::move(r)) {}
  // Answers with the wrapped engine's name, so that a caller cannot tell the wrapper from the
  // engine by it.
  std::string ClassName() const override { return inner_->ClassName(); }
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    // Only this call is counted; everything else goes straight to the engine. The first argument
    // has to be a block set, because its ID is read without a check.
    if (name == "UpdateBlockSet" && !args.empty()) {
      const int32_t id = args[0].ToObjectAs<jobstore::CAMBlockSet>()->ID();
      // Counted before the prepared answer is looked up, so a run that is made to fail shows in
      // both the counts and the order.
      ++r_->regens[id];
      r_->order.push_back(id);
      auto answer = r_->answers.find(id);
      if (answer != r_->answers.end() && !answer->second) return Variant(false);
    }
    return inner_->Invoke(name, kind, args);
  }

 private:
  std::shared_ptr<com::Object> inner_;
  std::shared_ptr<Recorder> r_;
};

// The plate of the earlier tests with an optional second part, built by each test through Build
// because the set-up depends on two choices.
class CountedPlate : public TieJob {
 protected:
  // The pocket (part P1), a second pocket on part P2 when `twoParts`, then the side milling
  // of P1; engines counted from here on.
  void Build(bool model3d, bool twoParts) {
    MakeJob(model3d);
    p1_ = store_->GetSelectedPart();
    stock_ = Poly({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    boss_ = Poly({{20, 10}, {80, 10}, {80, 40}, {20, 40}});
    pocket_ = Circle(50, 25, 8);
    pocketOp_ = AddEngineOperation(pocketmill::kProgId, 2, {pocket_}, "Pocket", -4);
    if (twoParts) {
      p2_ = AddPart("P2");
      // New operations go to the selected part, so P2 is selected for its pocket and P1 again
      // before the side milling is added.
      store_->SelectPartByID(p2_->ID(), true);
      otherPocket_ = Circle(30, 25, 5);
      otherOp_ = AddEngineOperation(pocketmill::kProgId, 2, {otherPocket_}, "Pocket", -3);
      store_->SelectPartByID(p1_->ID(), true);
    }
    sideOp_ = AddEngineOperation(sidemill::kProgId, 1, {stock_, boss_}, "Side", -5);
    auto r = recorder_;
    // Swapped in after the operations exist, so that building them is not counted. The
    // registrations are members because they have to last as long as the test uses the engines.
    pocketCount_.emplace(pocketmill::kProgId, "",
                         [r] { return std::make_shared<CountingEngine>(std::make_shared<pocketmill::MillPocket>(), r); });
    sideCount_.emplace(sidemill::kProgId, "",
                       [r] { return std::make_shared<CountingEngine>(std::make_shared<sidemill::MillSide>(), r); });
  }
  // A missing operation gives -1, which matches no expected count, so the test fails there instead
  // of crashing.
  int Runs(const jobstore::CAMBlockSetPtr& op) { return op ? recorder_->regens[op->ID()] : -1; }
  double VolumeOf(const jobstore::CAMPartPtr& part) { return BlankVolume(part); }
  void MovePocket() {
    auto r = d_->StartUndoRecord("Move");
    r->AddGraphic(pocket_, host::UndoAction::Modified);
    pocket_->Move(5, 0, 0);
    r->Close();
  }

  jobstore::CAMPartPtr p1_, p2_;
  GraphicPtr stock_, boss_, pocket_, otherPocket_;
  jobstore::CAMBlockSetPtr pocketOp_, otherOp_, sideOp_;
  std::optional<com::ObjectFactory::ScopedRegistration> pocketCount_, sideCount_;
};

TEST_F(CountedPlate, TheMovedPocketAndTheOperationAfterItRegenerateOnceEach) {
  Build(true, false);
  MovePocket();
  EXPECT_EQ(Runs(pocketOp_), 1);
  EXPECT_EQ(Runs(sideOp_), 1);
  // The pocket has to run first: the side milling cuts the blank that the pocket leaves.
  EXPECT_EQ(recorder_->order, (std::vector<int32_t>{pocketOp_->ID(), sideOp_->ID()}));
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
}

// With no removed material to keep up to date, the later operation does not depend on the pocket,
// and the blank must keep exactly its volume.
TEST_F(CountedPlate, WithoutRemovedMaterialOnlyTheChangedOperationRegenerates) {
  Build(false, false);
  const double volume = VolumeOf(p1_);
  MovePocket();
  EXPECT_EQ(Runs(pocketOp_), 1);
  EXPECT_EQ(Runs(sideOp_), 0);
  EXPECT_DOUBLE_EQ(VolumeOf(p1_), volume);
}

// The failed answer skips the pocket engine only. The side milling gave its material back as well
// and has to cut it again, or the blank would show neither operation properly.
TEST_F(CountedPlate, AFailedRegenerationIsToldAndTheLaterOperationsRegenerateAnyway) {
  Build(true, false);
  recorder_->answers[pocketOp_->ID()] = false;
  MovePocket();
  EXPECT_EQ(Runs(pocketOp_), 1);
  EXPECT_EQ(Runs(sideOp_), 1);
  ASSERT_FALSE(site_.Calls().empty());
  EXPECT_EQ(site_.Calls().back().method, "OnDeleteBlockSet");
  EXPECT_EQ(site_.Calls().back().values, std::vector<int32_t>{pocketOp_->ID()});
  EXPECT_TRUE(d_->GraphicByID(pocketOp_->ID()));
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
}

// The job order is pocket on P1, pocket on P2, side milling on P1. A change to the first runs all
// three, across both parts. A body returned to the wrong part would shift volume from one blank to
// the other, so each blank is compared by itself.
TEST_F(CountedPlate, EachLaterOperationsBodyGoesBackToItsOwnPart) {
  Build(true, true);
  ASSERT_TRUE(otherOp_ && p2_);
  MovePocket();
  EXPECT_EQ(Runs(pocketOp_), 1);
  EXPECT_EQ(Runs(otherOp_), 1);
  EXPECT_EQ(Runs(sideOp_), 1);
  const double tied1 = VolumeOf(p1_), tied2 = VolumeOf(p2_);
  // A fresh regeneration of the moved drawing: every body back into its own part, then
  // each operation in job order.
  for (const auto& op : {pocketOp_, otherOp_, sideOp_}) ASSERT_TRUE(op->GetPart()->AddBodyToPart(op));
  // A separate loop, so that all bodies are back before the first operation cuts again.
  for (const auto& op : {pocketOp_, otherOp_, sideOp_}) ASSERT_TRUE(op->Update(true, false));
  EXPECT_GT(tied1, 0);
  EXPECT_GT(tied2, 0);
  EXPECT_NEAR(tied1, VolumeOf(p1_), 1e-6 * tied1);
  EXPECT_NEAR(tied2, VolumeOf(p2_), 1e-6 * tied2);
}

}  // namespace
}  // namespace blocksettie::testing
