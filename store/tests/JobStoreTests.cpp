// The root object over a real host drawing: round trip through independent objects,
// save and reopen, insertion positions, selection, removal and undo.
#include <filesystem>
#include <functional>
#include <random>

#include "CAMProps.h"
#include "HitTest.h"
#include "StoreFixture.h"

namespace jobstore::testing {
namespace {

using com::Variant;
using com::VarType;
using host::GraphicPtr;
using host::testing::AddCircle;
using host::testing::AddRectangle;

// Fixture for a complete job. BuildJob keeps what it makes in the members, and ExpectJob compares
// a given store and drawing with them. The comparison goes by ID and value and not by pointer, so
// it also serves for a drawing read back from a file, whose graphics are different objects.
class JobStore : public StoreTest {
 protected:
  // The round-trip job: part P1, tool set with tools 1 and 2, a pocket on two polylines
  // and a drilling on three points.
  void BuildJob() {
    part_ = AddPart();
    AddToolSet();
    poly1_ = AddRectangle(d_->Graphics(), 10, 10, 30, 20);
    poly2_ = AddRectangle(d_->Graphics(), 40, 10, 60, 20);
    for (double x : {5.0, 15.0, 25.0}) points_.push_back(d_->Graphics().AddPoint(x, 40, 0));
    // The second argument is the tool number, so the pocket uses tool 1 and the drilling tool 2.
    // The order of these two calls is the job order that ExpectJob checks.
    pocket_ = AddOperation("PocketMilling", 1, {poly1_, poly2_});
    drill_ = AddOperation("Drilling", 2, points_);
  }

  void ExpectJob(NcJobStore& s, host::Drawing& d) {
    EXPECT_EQ(s.GetPartsCount(), 1);
    // An ASSERT in this helper leaves only the helper. The calling test runs on, already marked as
    // failed.
    ASSERT_TRUE(s.GetSelectedPart());
    EXPECT_EQ(s.GetSelectedPart()->ID(), part_->ID());
    EXPECT_EQ(s.GetSelectedPart()->Name(), "P1");
    auto ts = s.GetToolSet();
    ASSERT_TRUE(ts);
    EXPECT_EQ(ts->ToolCount(), 2);
    auto t2 = ts->GetToolByPosition(2);
    ASSERT_TRUE(t2);
    EXPECT_EQ(t2->GetPropByName("Diameter"), Variant(6.0));
    // The type is checked besides the value, because a number that came back as text or as a
    // double could still look right to a reader.
    EXPECT_EQ(t2->GetPropByName("ToolNumber").Type(), VarType::I4);
    EXPECT_EQ(ts->GetToolByPosition(3), nullptr);
    EXPECT_EQ(ts->GetPropertyByName("CAM_MaxSpeed"), Variant(10000.0));
    EXPECT_EQ(ts->GetPropertyByName("CAM_CNCControl"), Variant("Fanuc"));
    ASSERT_EQ(s.GetBlockSetsCount(), 2);
    auto op0 = s.GetBlockSetByInd(0), op1 = s.GetBlockSetByInd(1);
    EXPECT_EQ(op0->ID(), pocket_->ID());
    EXPECT_EQ(op1->ID(), drill_->ID());
    EXPECT_EQ(op0->Index(), 0);
    EXPECT_EQ(op1->Index(), 1);
    // The list ends each ID with a colon, the last one included: contours 12 and 13 give "12:13:".
    std::string list = std::to_string(poly1_->ID()) + ":" + std::to_string(poly2_->ID()) + ":";
    EXPECT_EQ(op0->GetPropertyByName("CAM_CtrGrs"), Variant(list));
    auto contours = op0->ContourGraphics();
    ASSERT_TRUE(contours);
    ASSERT_EQ(contours->Count(), 2);
    EXPECT_EQ(contours->Item(0)->ID(), poly1_->ID());
    EXPECT_EQ(contours->Item(1)->ID(), poly2_->ID());
    // The link is kept on both sides. The operation lists its contours and each contour lists its
    // operations, so a change to one side has to be matched on the other. The graphic is fetched
    // from d so that the drawing under test is read.
    auto contourOps = [&](int32_t id) { return d.GraphicByID(id)->GetProperty("CAM_BlockSets"); };
    EXPECT_EQ(contourOps(poly1_->ID()), Variant(std::to_string(pocket_->ID()) + ":"));
    EXPECT_EQ(contourOps(points_[2]->ID()), Variant(std::to_string(drill_->ID()) + ":"));
    for (const auto& [op, contour] :
         {std::pair{pocket_, poly1_}, std::pair{pocket_, poly2_}, std::pair{drill_, points_[0]},
          std::pair{drill_, points_[2]}}) {
      // A tie is looked up with the contour first and the operation second. The count of 1 shows
      // that linking did not add a second tie for the same pair.
      auto tie = d.TieSets().Item(contour->ID(), op->ID());
      ASSERT_TRUE(tie);
      EXPECT_EQ(tie->Server(), "CAMContoursTie.clsCAMBSetTie");
      EXPECT_EQ(tie->Count(), 1);
    }
    for (const auto& op : {pocket_, drill_}) {
      // Each operation also has a tie to itself, with a different server from the one on its
      // contours.
      auto self = d.TieSets().Item(op->ID(), op->ID());
      ASSERT_TRUE(self);
      EXPECT_EQ(self->Server(), "CAMBSetTie.clsCAMBSetTie");
    }
    // Walks the whole layer table, so a layer that is missing or has the wrong visibility or
    // selectability is reported by name.
    for (const auto& l : camprops::CamLayers()) {
      auto layer = d.Layers().Item(l.name);
      ASSERT_TRUE(layer) << l.name;
      EXPECT_EQ(layer->Visible(), l.visible) << l.name;
      EXPECT_EQ(layer->Selectable(), l.selectable) << l.name;
    }
    // Parts and operations are also members of named graphic sets, which have to agree with the
    // counts the store gives.
    auto partsSet = d.GraphicSets().Item("CAMParts");
    ASSERT_TRUE(partsSet);
    ASSERT_EQ(partsSet->Count(), 1);
    EXPECT_EQ(partsSet->Item(0)->ID(), part_->ID());
    auto opsSet = d.GraphicSets().Item("CAMBlockSets");
    ASSERT_TRUE(opsSet);
    EXPECT_EQ(opsSet->Count(), 2);
    auto unit = s.GetGCodeUnit();
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->GetPropertyByName("CAM_GCodeDigits"), Variant(int16_t{4}));
  }

  CAMPartPtr part_;
  GraphicPtr poly1_, poly2_;
  std::vector<GraphicPtr> points_;
  CAMBlockSetPtr pocket_, drill_;
};

TEST_F(JobStore, RoundTripThroughIndependentObjects) {
  BuildJob();
  auto b = NewStore();
  ExpectJob(*b, *d_);
  // An operation bound before reads the same values.
  EXPECT_EQ(drill_->GetPropertyByName("ToolNumber"), Variant(int32_t{2}));
  EXPECT_EQ(drill_->Index(), 1);

  // Store objects hold nothing: making and dropping them leaves the drawing as it was.
  std::string before = host::testing::Snapshot(*d_);
  int32_t nextId = d_->NextID();
  for (int i = 0; i < 100; ++i) {
    auto s = NewStore();
    s->GetBlockSetsCount();
    s->GetSelectedBlockSet();
  }
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
  EXPECT_EQ(d_->NextID(), nextId);

  // Another active drawing: the root follows it; a bound operation keeps its own.
  auto other = app_->NewDrawing();
  EXPECT_EQ(b->GetPartsCount(), 0);
  EXPECT_EQ(b->GetBlockSetsCount(), 0);
  EXPECT_EQ(pocket_->GetPropertyByName("OperationType"), Variant("PocketMilling"));
  EXPECT_EQ(pocket_->Index(), 0);
}

TEST_F(JobStore, SaveAndReopenKeepsValuesWithTheirTypes) {
  BuildJob();
  auto ts = store_->GetToolSet();
  // Tool 2 is chosen on purpose: GetSelectedTool falls back to the first tool, so a lost selection
  // of tool 1 would go unnoticed after reopening.
  ASSERT_TRUE(ts->SelectToolByPosition(2));
  ASSERT_TRUE(store_->SelectBlockSetByID(drill_->ID(), Variant(true)));
  ASSERT_TRUE(store_->SetWorkCoordOffset("#CoordinateOffset2", 1.5, -2.25, 0.1));
  auto path = std::filesystem::path(config_.Path()) / "job.kcd";
  d_->Save(path);

  auto reopened = app_->OpenDrawing(path);
  // NewStore works on the active drawing, so this has to hold before the checks below say anything
  // about the reopened file.
  ASSERT_EQ(app_->ActiveDrawing(), reopened);
  auto s = NewStore();
  ExpectJob(*s, *reopened);
  auto ts2 = s->GetToolSet();
  EXPECT_EQ(ts2->GetSelectedTool()->Position(), 2);
  EXPECT_EQ(ts2->GetToolByPosition(1)->GetPropByName("ToolNumber").Type(), VarType::I4);
  auto selected = s->GetSelectedBlockSet();
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->ID(), drill_->ID());
  EXPECT_EQ(selected->GetPropertyByName("CAM_BlockSetActive"), Variant(int32_t{1}));
  double x, y, z;
  ASSERT_TRUE(s->GetWorkCoordOffset("#CoordinateOffset2", x, y, z));
  // Exact comparison is meant. 0.1 has no exact binary form, so it comes back equal only if the
  // file keeps the full precision of a double.
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, -2.25);
  EXPECT_EQ(z, 0.1);
}

TEST_F(JobStore, MalformedValuesInAFileAreReadWithoutLoss) {
  BuildJob();
  // The bad values are written on the graphics themselves, because SetPropertyByName refuses "abc"
  // for ToolNumber and the file could not be prepared through it.
  auto op = d_->GraphicByID(drill_->ID());
  op->SetProperty("ToolNumber", Variant("abc"));
  store_->GetToolSet()->GetToolByPosition(2)->GetGraphic()->SetProperty("ToolNumber",
                                                                        Variant("abc"));
  // The list mixes a word and a number too large for 32 bits with two valid IDs, and it lacks the
  // closing colon. Reading it must give the two valid IDs in their order.
  op->SetProperty("CAM_CtrGrs", Variant(std::to_string(poly1_->ID()) +
                                        ":x:99999999999:" + std::to_string(poly2_->ID())));
  auto path = std::filesystem::path(config_.Path()) / "odd.kcd";
  d_->Save(path);
  app_->OpenDrawing(path);
  auto s = NewStore();
  auto bs = s->GetBlockSetByID(drill_->ID());
  ASSERT_TRUE(bs);
  auto ts = s->GetToolSet();
  // The number of this tool cannot be read, so it is found neither under its old position nor
  // under 0, yet it still counts as a tool.
  EXPECT_EQ(ts->GetToolByPosition(2), nullptr);
  EXPECT_EQ(ts->GetToolByPosition(0), nullptr);
  ASSERT_TRUE(ts->GetToolByPosition(1));
  EXPECT_EQ(ts->ToolCount(), 2);
  EXPECT_EQ(bs->ContourIDs(),
            Variant(std::vector<Variant>{Variant(poly1_->ID()), Variant(poly2_->ID())}));
  // Reading hands back the stored text as it is; the declared type is applied when a value is
  // written.
  EXPECT_EQ(bs->GetPropertyByName("ToolNumber"), Variant("abc"));
  EXPECT_EQ(s->GetBlockSetsCount(), 2);
}

TEST_F(JobStore, InsertBlockSetIsOneUndoStepAndRedoBringsItBack) {
  AddPart();
  auto contour = AddRectangle(d_->Graphics(), 0, 0, 10, 10);
  auto undoDepth = [&] { return d_->CanUndo(); };
  (void)undoDepth;
  auto op = AddOperation("Milling", 1, {contour});
  int32_t id = op->ID();
  ASSERT_EQ(store_->GetBlockSetsCount(), 1);
  ASSERT_TRUE(d_->TieSets().Item(contour->ID(), id));
  // A single undo has to take back the operation, its entry in the contour's list and both ties.
  // Anything left behind would point at an operation that is gone.
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(store_->GetBlockSetsCount(), 0);
  EXPECT_EQ(contour->GetProperty("CAM_BlockSets").ToString(), "");
  EXPECT_FALSE(d_->TieSets().Item(contour->ID(), id));
  EXPECT_FALSE(d_->TieSets().Item(id, id));
  // That the second undo reaches the part proves that the insertion took no more than one step.
  // The two redos then replay the part first and the operation after it.
  ASSERT_TRUE(d_->Undo());  // the part
  EXPECT_EQ(store_->GetPartsCount(), 0);
  ASSERT_TRUE(d_->Redo());
  ASSERT_TRUE(d_->Redo());
  EXPECT_EQ(store_->GetBlockSetsCount(), 1);
  EXPECT_EQ(contour->GetProperty("CAM_BlockSets"), Variant(std::to_string(id) + ":"));
  EXPECT_TRUE(d_->TieSets().Item(contour->ID(), id));
  EXPECT_TRUE(d_->TieSets().Item(id, id));
}

TEST_F(JobStore, TwoInsertsInsideOneRecordAreOneStep) {
  // While this record is open, the insertions join it instead of making steps of their own. One
  // undo therefore removes both, and nothing remains to be undone.
  auto rec = store_->AddUndoRecord("X");
  AddOperation("Milling", 1);
  AddOperation("Drilling", 2);
  store_->CloseUndoRecord(rec);
  ASSERT_EQ(store_->GetBlockSetsCount(), 2);
  EXPECT_EQ(d_->UndoName(), "X");
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(store_->GetBlockSetsCount(), 0);
  EXPECT_FALSE(d_->CanUndo());
}

TEST_F(JobStore, RevertOfAModifyRecordRestoresTheOperationOnItsId) {
  auto op = AddOperation("Milling", 1);
  // The value 5 is set before the record opens, so it is the state that the revert has to bring
  // back.
  op->SetPropertyByName("RapidZPlane", Variant(5.0));
  auto rec = store_->AddUndoRecord("Edit");
  GraphicPtr copy;
  // The record is given a copy of the operation. The copy is marked deleted and has its own ID, so
  // the job still counts one operation.
  store_->UndoAddBlockSetForModify(rec, op, copy);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->Deleted());
  EXPECT_NE(copy->ID(), op->ID());
  EXPECT_EQ(store_->GetBlockSetsCount(), 1);
  op->SetPropertyByName("RapidZPlane", Variant(9.0));
  store_->RevertUndoRecord(rec);
  // The look-up uses the ID the operation had before, so links stored by ID would still lead to it
  // after the revert.
  auto again = store_->GetBlockSetByID(op->ID());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetPropertyByName("RapidZPlane"), Variant(5.0));
  EXPECT_EQ(store_->GetBlockSetsCount(), 1);
}

TEST_F(JobStore, PartForModifyWithoutARecordKeepsThePartLive) {
  auto part = AddPart();
  GraphicPtr copy;
  // With a null record the copy is still handed out. The part must stay live and selected, and no
  // undo record may be left open.
  store_->UndoAddPartForModify(nullptr, part, copy);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->Deleted());
  EXPECT_EQ(store_->GetPartsCount(), 1);
  EXPECT_EQ(store_->GetSelectedPart()->ID(), part->ID());
  EXPECT_FALSE(d_->IsUndoRecordOpen());
}

TEST_F(JobStore, Create3DModelWriteInsideARecordIsUndoneWithIt) {
  AddPart();
  auto rec = store_->AddUndoRecord("Model");
  // The value travels in an array with a flag behind it. Only the first element is stored, which
  // is why reading gives a plain true and not an array.
  ASSERT_TRUE(store_->SetPropertyByName(
      "CAM_Create3DModel", Variant(std::vector<Variant>{Variant(true), Variant(true)})));
  store_->CloseUndoRecord(rec);
  EXPECT_EQ(store_->GetPropertyByName("CAM_Create3DModel"), Variant(true));
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(store_->GetPropertyByName("CAM_Create3DModel"), Variant(false));
  // The flag written as the number 1, as the palette writes it.
  rec = store_->AddUndoRecord("Material");
  ASSERT_TRUE(store_->SetPropertyByName(
      "CAM_PartBlankBodyMaterial",
      Variant(std::vector<Variant>{Variant("Steel\\1.0037"), Variant(int16_t{1})})));
  store_->CloseUndoRecord(rec);
  EXPECT_EQ(store_->GetPropertyByName("CAM_PartBlankBodyMaterial"), Variant("Steel\\1.0037"));
  ASSERT_TRUE(d_->Undo());
  // After the undo this property is empty, whereas CAM_Create3DModel reads false when nothing is
  // stored.
  EXPECT_TRUE(store_->GetPropertyByName("CAM_PartBlankBodyMaterial").IsEmpty());
}

TEST_F(JobStore, SelectionOfOperationsAndParts) {
  auto a = AddOperation("Milling", 1);
  auto b = AddOperation("Milling", 1);
  // State 3 highlights an operation and 1 selects it. True is accepted as well and is stored as
  // the integer 1.
  ASSERT_TRUE(store_->SelectBlockSetByInd(0, Variant(int32_t{3})));
  ASSERT_TRUE(store_->SelectBlockSetByID(b->ID(), Variant(true)));
  EXPECT_EQ(b->GetPropertyByName("CAM_BlockSetActive"), Variant(int32_t{1}));
  EXPECT_EQ(store_->GetSelectedBlockSet()->ID(), b->ID());
  store_->SelectBlockSetByID(b->ID(), Variant(false));
  EXPECT_EQ(store_->GetSelectedBlockSet(), nullptr);  // the highlighted one is not selected
  b->SetPropertyByName("CAM_BlockSetActive", Variant(int32_t{-1}));  // older drawings
  EXPECT_EQ(store_->GetSelectedBlockSet()->ID(), b->ID());
  // An unknown state is an error and throws, while an ID that is not in the job only gives false.
  EXPECT_THROW(store_->SelectBlockSetByID(a->ID(), Variant(int32_t{2})), com::ComError);
  EXPECT_FALSE(store_->SelectBlockSetByID(99999, Variant(true)));

  auto p1 = AddPart("A");
  auto p2 = AddPart("B");
  // No part has been selected yet, so the first one is the answer.
  EXPECT_EQ(store_->GetSelectedPart()->ID(), p1->ID());
  ASSERT_TRUE(store_->SelectPartByID(p2->ID(), true));
  ASSERT_TRUE(store_->SelectPartByID(p1->ID(), true));
  // Selecting a part must release the one selected before. The flags are added up over all parts,
  // so two active parts would give 2.
  int active = 0;
  for (int i = 0; i < store_->GetPartsCount(); ++i)
    active += store_->GetPartByInd(i)->GetPropertyByName("CAM_PartActive").ToI4();
  EXPECT_EQ(active, 1);
  EXPECT_EQ(store_->GetSelectedPart()->ID(), p1->ID());
  // The ID belongs to a live graphic, but that graphic is an operation and not a part.
  EXPECT_FALSE(store_->SelectPartByID(a->ID(), true));
}

// A run of insertions keeps placing each new operation after the selected one, whichever
// way the selection changed in between: through the store, by writing or removing the flag
// on the graphic itself, by undo, by deleting or moving the selected operation.
TEST_F(JobStore, EachInsertionGoesAfterTheOperationSelectedThen) {
  struct Step {
    const char* what;
    std::function<void(NcJobStore&, host::Drawing&, const std::vector<CAMBlockSetPtr>&)> change;
    int selected;  // the index in the list of the operation then selected, -1 for none
  };
  // The steps build on each other, so their order matters. Removing the flag of the first makes
  // the second the selected one again, because its own flag was still set and had only been passed
  // over for an earlier operation.
  const std::vector<Step> steps = {
      {"nothing selected", [](auto&, auto&, auto&) {}, -1},
      {"the store selects the second", [](NcJobStore& store, host::Drawing& d, auto& ops) { store.SelectBlockSetByID(ops[1]->ID(), Variant(true)); }, 1},
      {"no change", [](auto&, auto&, auto&) {}, 1},
      {"the flag written on the first", [](auto&, auto&, auto& ops) { ops[0]->GetGraphic()->SetProperty("cam_blocksetactive", Variant(int32_t{1})); }, 0},
      {"the first's flag removed", [](auto&, auto&, auto& ops) { ops[0]->GetGraphic()->Properties().Remove("CAM_BlockSetActive"); }, 1},
      {"the second released", [](NcJobStore& store, host::Drawing& d, auto& ops) { store.SelectBlockSetByID(ops[1]->ID(), Variant(false)); }, -1},
      {"the third selected and then undone", [](NcJobStore& store, host::Drawing& d, auto& ops) {
         auto r = d.StartUndoRecord("Select");
         // The graphic is recorded before the store writes the flag, so the undo returns it to the
         // unselected state. The step before released the second operation, which leaves none
         // selected.
         r->AddGraphic(ops[2]->GetGraphic(), host::UndoAction::Modified);
         store.SelectBlockSetByID(ops[2]->ID(), Variant(true));
         r->Close();
         d.Undo();
       }, -1},
      {"the third selected for good", [](NcJobStore& store, host::Drawing& d, auto& ops) { store.SelectBlockSetByID(ops[2]->ID(), Variant(true)); }, 2},
      {"the third moved first", [](auto&, auto&, auto& ops) { ops[2]->GetGraphic()->SetIndex(0); }, 2},
      {"the third removed", [](NcJobStore& store, host::Drawing& d, auto& ops) { store.RemoveBlockSetByID(ops[2]->ID()); }, -1},
  };
  std::vector<CAMBlockSetPtr> ops;
  for (int i = 0; i < 3; ++i) ops.push_back(AddOperation("Milling", 1));
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(*store_, *d_, ops);
    auto selected = store_->GetSelectedBlockSet();
    if (step.selected < 0) {
      EXPECT_EQ(selected, nullptr);
    } else {
      ASSERT_TRUE(selected);
      EXPECT_EQ(selected->ID(), ops[static_cast<size_t>(step.selected)]->ID());
    }
    // The expected place is worked out before inserting. It counts all graphics of the drawing,
    // not operations only: a selected operation at 0 gives 1, and without a selection the new one
    // goes to the end.
    const int32_t afterIndex = selected ? selected->GetGraphic()->Index() + 1 : d_->Graphics().Count();
    auto added = AddOperation("Drilling", 1);
    EXPECT_EQ(added->GetGraphic()->Index(), afterIndex);
    // The new operation is not selected, so the selection stands.
    auto again = store_->GetSelectedBlockSet();
    // Zero stands for no operation, so both sides can be compared without dereferencing null.
    EXPECT_EQ(again ? again->ID() : 0, selected ? selected->ID() : 0);
  }
}

// Choosing operations one after another keeps what the store answers for the selected one
// without walking the job: after every write through the store (selecting, releasing,
// highlighting, several selected at once) it is the first operation in job order whose flag
// says selected, as a plain look at every operation finds.
TEST_F(JobStore, TheSelectedOperationFollowsEveryWriteOfTheFlagThroughTheStore) {
  std::vector<CAMBlockSetPtr> ops;
  for (int i = 0; i < 12; ++i) ops.push_back(AddOperation("Milling", 1));
  // The fixed seed repeats the same sequence on each run, so the step number in a failure message
  // can be reached again.
  std::mt19937 random(121);
  for (int step = 0; step < 400; ++step) {
    const auto& op = ops[random() % ops.size()];
    const int32_t states[] = {0, 1, 3};
    // The three states release, select and highlight. Since operations are drawn at random, the
    // same one is often written several times, also with the state it already has.
    store_->SelectBlockSetByID(op->ID(), Variant(states[random() % 3]));
    int32_t expected = 0;
    // The plain search stops at the first operation whose flag is 1, because expected is then no
    // longer 0. Highlighted operations, with 3, are passed over.
    for (int32_t i = 0; i < store_->GetBlockSetsCount() && !expected; ++i) {
      const auto at = store_->GetBlockSetByInd(i);
      if (at->GetPropertyByName("CAM_BlockSetActive") == Variant(int32_t{1})) expected = at->ID();
    }
    const auto selected = store_->GetSelectedBlockSet();
    // ASSERT ends the run at the first wrong step, as the later ones would mostly repeat the same
    // difference.
    ASSERT_EQ(selected ? selected->ID() : 0, expected) << "after step " << step;
  }
}

TEST_F(JobStore, InsertionPositions) {
  auto a = AddOperation("Milling", 1);
  auto b = AddOperation("Milling", 1);
  auto c = AddOperation("Milling", 1);
  store_->SelectBlockSetByID(a->ID(), Variant(true));
  auto d = AddOperation("Drilling", 1);
  // The order is now a, d, b, c. With a released, e goes behind c and gets index 4.
  EXPECT_EQ(d->Index(), 1);  // after the selected operation
  store_->SelectBlockSetByID(a->ID(), Variant(false));
  auto e = AddOperation("Drilling", 1);
  EXPECT_EQ(e->Index(), 4);  // last
  // An `after` that was deleted meanwhile counts as not given.
  store_->RemoveBlockSetByID(c->ID());
  auto f = Create<CAMBlockSet>(progid::kCAMBlockSet);
  f->Init();
  ASSERT_TRUE(
      store_->InsertBlockSet(f, Variant(), Variant(std::static_pointer_cast<com::Object>(c))));
  EXPECT_EQ(f->Index(), store_->GetBlockSetsCount() - 1);
  // `before` an operation.
  auto g = Create<CAMBlockSet>(progid::kCAMBlockSet);
  g->Init();
  // With g placed before b the order is a, d, g, b, e, f, so g has index 2 and b index 3.
  ASSERT_TRUE(store_->InsertBlockSet(g, Variant(std::static_pointer_cast<com::Object>(b))));
  EXPECT_EQ(g->Index(), b->Index() - 1);
  // Index (let) moves; out of range is refused and nothing moves.
  g->SetIndex(0);
  EXPECT_EQ(store_->GetBlockSetByInd(0)->ID(), g->ID());
  // Valid indices run from 0 to the count less one, so the count itself is the first that is
  // refused.
  EXPECT_THROW(g->SetIndex(store_->GetBlockSetsCount()), com::ComError);
  EXPECT_EQ(g->Index(), 0);
  Variant range;
  // A range reaching past both ends is cut to the operations that exist. A range whose end lies
  // before its start gives 0 and an empty array, so callers still receive an array.
  EXPECT_EQ(store_->GetBlockSetsByInd(-3, 100, range), store_->GetBlockSetsCount());
  EXPECT_EQ(store_->GetBlockSetsByInd(3, 1, range), 0);
  EXPECT_TRUE(range.IsArray() && range.ArrayRef().empty());
}

TEST_F(JobStore, RemoveBlockSetUnlinksItsContoursAndIsUndone) {
  auto contour = AddRectangle(d_->Graphics(), 0, 0, 10, 10);
  auto a = AddOperation("Milling", 1, {contour});
  auto b = AddOperation("Milling", 1, {contour});
  // Both operations appear in the order in which they were inserted. Removing a must take out its
  // own entry only and leave the one of b.
  EXPECT_EQ(contour->GetProperty("CAM_BlockSets"),
            Variant(std::to_string(a->ID()) + ":" + std::to_string(b->ID()) + ":"));
  store_->RemoveBlockSetByID(a->ID());
  EXPECT_EQ(store_->GetBlockSetsCount(), 1);
  // The object still refers to the removed graphic. Its index is -1, writing throws and reading
  // gives an empty value, so callers holding an old object can detect the removal.
  EXPECT_EQ(a->Index(), -1);
  EXPECT_EQ(contour->GetProperty("CAM_BlockSets"), Variant(std::to_string(b->ID()) + ":"));
  EXPECT_EQ(d_->GraphicSets().Item("CAMBlockSets")->Count(), 1);
  EXPECT_THROW(a->SetPropertyByName("Feed", Variant(1.0)), com::ComError);
  EXPECT_TRUE(a->GetPropertyByName("Feed").IsEmpty());
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(store_->GetBlockSetsCount(), 2);
  // The same object answers again after the undo, at its old place, without being fetched anew.
  EXPECT_EQ(a->Index(), 0);
}

TEST_F(JobStore, BlockSetFromAPointOfItsToolpath) {
  auto op = AddOperation("Milling", 1);
  auto traj = d_->AddFreeGraphic("GRAPHIC", 7);
  // The toolpath is a segment along the x axis from 0 to 10. The view shows 0.1 units per pixel,
  // so 50 pixels right of the centre is x = 5, in the middle of the segment.
  host::testing::PolylineBuilder(traj->Graphics()).MoveTo(0, 0).LineTo(10, 0);
  op->AddToolPathGraphic(traj);
  auto view = d_->AddView("Top");
  view->SetWindow(200, 200, 0.1);                           // window centre is world (0, 0)
  auto hit = store_->GetBlockSetFromPoint(view, 150, 100);  // world (5, 0)
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->ID(), op->ID());
  // This point lies 90 pixels above the centre, which is 9 units from the segment, so nothing is
  // hit.
  EXPECT_EQ(store_->GetBlockSetFromPoint(view, 150, 10), nullptr);
}

TEST_F(JobStore, BadInput) {
  auto part = AddPart();
  auto op = AddOperation("Milling", 1);
  // A block set whose part is gone has no part (not the selected one).
  auto other = AddPart("gone");
  // The reference to the deleted part is kept as it is. GetPart must answer null for it, while the
  // value 0 below means that no part was named and leads to the live one.
  op->SetPropertyByName("CAM_PartID", Variant(other->ID()));
  d_->GraphicByID(other->ID())->SetDeleted(true);
  EXPECT_EQ(op->GetPart(), nullptr);
  op->SetPropertyByName("CAM_PartID", Variant(int32_t{0}));
  EXPECT_EQ(op->GetPart()->ID(), part->ID());

  op->SetPropertyByName("ToolNumber", Variant(int32_t{4}));
  try {
    op->SetPropertyByName("ToolNumber", Variant("abc"));
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), com::DISP_E_TYPEMISMATCH);
    EXPECT_NE(e.Description().find("ToolNumber"), std::string::npos);
  }
  // The refused text must not have replaced the number written before it.
  EXPECT_EQ(op->GetPropertyByName("ToolNumber"), Variant(int32_t{4}));
  op->SetPropertyByName("ToolNumber", Variant("7"));
  EXPECT_EQ(op->GetPropertyByName("ToolNumber"), Variant(int32_t{7}));

  AddToolSet();
  // This write is turned down by returning false, not by throwing, and the value read afterwards
  // is unchanged. Callers have to look at the result.
  EXPECT_FALSE(store_->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{2})));
  EXPECT_EQ(store_->GetPropertyByName("CAM_CNCControlKind"), Variant(int32_t{0}));
  EXPECT_FALSE(store_->SetPropertyByName("CAM_UnitsSystem", Variant(int32_t{1})));

  // Earlier messages are cleared so that the single box counted below is the one for the unknown
  // property.
  sink_->Clear();
  EXPECT_TRUE(store_->GetPropertyByName("CAM_Foo").IsEmpty());
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(sink_->Boxes()[0].request.text, "Unknown property: CAM_Foo");
  EXPECT_EQ(sink_->Boxes()[0].request.title, "NcJobStore.GetPropertyByName");

  EXPECT_FALSE(store_->InsertBlockSet(op));  // already in the drawing
  EXPECT_EQ(store_->GetBlockSetsCount(), 1);
  // Init alone does not put an operation into the job, so its index is -1, just as for an object
  // without Init. The latter cannot be inserted at all.
  auto never = Create<CAMBlockSet>(progid::kCAMBlockSet);
  never->Init();
  EXPECT_EQ(never->Index(), -1);
  EXPECT_EQ(Create<CAMBlockSet>(progid::kCAMBlockSet)->Index(), -1);
  EXPECT_FALSE(store_->InsertBlockSet(Create<CAMBlockSet>(progid::kCAMBlockSet)));

  auto second = Create<CAMToolSet>(progid::kCAMToolSet);
  second->Init();
  // The job already has a tool set, so adding another one is an error.
  EXPECT_THROW(store_->AddToolSet(second), com::ComError);

  // A second tool-set graphic pasted in: the first on "CAMCnc" is the job's.
  auto first = store_->GetToolSet()->GetGraphic();
  // The pasted graphic has the same name and layer as the real tool set, so only the order in the
  // drawing decides between them.
  auto pasted = d_->Graphics().Add(7);
  pasted->SetName("CAM_ToolSet");
  pasted->SetLayer("CAMCnc");
  EXPECT_EQ(store_->GetToolSet()->ID(), first->ID());
}

TEST_F(JobStore, EveryRootMemberWithoutADrawing) {
  app_->CloseDrawing(d_);
  ASSERT_EQ(app_->ActiveDrawing(), nullptr);
  // From here the store has no drawing to work on. Look-ups must answer null, 0 or false; the two
  // calls that have to put something into a drawing throw instead.
  auto& s = *store_;
  EXPECT_EQ(s.GetPartsCount(), 0);
  EXPECT_EQ(s.GetPartByInd(0), nullptr);
  EXPECT_EQ(s.GetPartByID(1), nullptr);
  EXPECT_EQ(s.GetSelectedPart(), nullptr);
  EXPECT_FALSE(s.SelectPartByID(1, true));
  EXPECT_EQ(s.InsertPart(nullptr), nullptr);
  EXPECT_EQ(s.GetBlockSetsCount(), 0);
  EXPECT_EQ(s.GetBlockSetByInd(0), nullptr);
  Variant arr;
  EXPECT_EQ(s.GetBlockSetsByInd(0, 5, arr), 0);
  EXPECT_EQ(s.GetBlockSetByID(1), nullptr);
  // A real view is passed, so the null answer is not owed to a missing argument.
  EXPECT_EQ(s.GetBlockSetFromPoint(std::make_shared<host::View>(), 1, 1), nullptr);
  EXPECT_EQ(s.GetSelectedBlockSet(), nullptr);
  EXPECT_FALSE(s.SelectBlockSetByID(1, Variant(true)));
  EXPECT_FALSE(s.SelectBlockSetByInd(0, Variant(true)));
  EXPECT_FALSE(s.InsertBlockSet(nullptr));
  s.RemoveBlockSetByID(1);
  EXPECT_EQ(s.GetToolSet(), nullptr);
  EXPECT_EQ(s.GetGCodeUnit(), nullptr);
  EXPECT_TRUE(s.GetPropertyByName("CAM_UnitsSystem").IsEmpty());
  // These three properties have an answer even without a drawing, unlike the units system, which
  // is empty.
  EXPECT_EQ(s.GetPropertyByName("CAM_CNCControlKind"), Variant(int32_t{0}));
  EXPECT_EQ(s.GetPropertyByName("CAM_OperationsCount"), Variant(int32_t{0}));
  EXPECT_EQ(s.GetPropertyByName("CAM_Create3DModel"), Variant(false));
  // The coordinates start at 1, so zeros afterwards prove that the call wrote them.
  double x = 1, y = 1, z = 1;
  EXPECT_TRUE(s.GetWorkCoordOffset("#CoordinateOffset1", x, y, z));
  EXPECT_EQ(x + y + z, 0);
  EXPECT_THROW(s.SetWorkCoordOffset("#CoordinateOffset1", 1, 2, 3), com::ComError);
  // These calls have no result to compare; an exception from one of them would fail the test.
  s.ShowToolpath(true);
  s.ShowRemovedMaterial(false);
  EXPECT_EQ(s.AddUndoRecord("X"), nullptr);
  // AddUndoRecord gave null above, so callers may pass that null on to each of the closing calls
  // without testing it first.
  s.CloseUndoRecord(nullptr);
  s.DeleteUndoRecord(nullptr);
  s.RevertUndoRecord(nullptr);
  EXPECT_THROW(s.AddToolSet(nullptr), com::ComError);
}

TEST_F(JobStore, UnitsSystemIsNeverEmptyWithADrawing) {
  EXPECT_EQ(store_->GetPropertyByName("CAM_UnitsSystem"), Variant(int32_t{2}));
  // An inch mark as unit name changes the answer from 2 to 1. The system variable set next takes
  // precedence over it, and its 16-bit value comes back as a 32-bit one.
  d_->Properties().Set("LinearUnitName", Variant("\""));
  EXPECT_EQ(store_->GetPropertyByName("CAM_UnitsSystem"), Variant(int32_t{1}));
  d_->Properties().Set("$LUNITSYS", Variant(int16_t{4}));
  EXPECT_EQ(store_->GetPropertyByName("CAM_UnitsSystem"), Variant(int32_t{4}));
}

TEST_F(JobStore, OperationsCountIsTheFirstPartsOrCountedAndWritten) {
  EXPECT_EQ(store_->GetPropertyByName("CAM_OperationsCount"), Variant(int32_t{0}));
  // There is no part yet, and the write still reports success. The count read after adding the
  // part and two operations is 2, so the 5 has left no trace.
  EXPECT_TRUE(store_->SetPropertyByName("CAM_OperationsCount", Variant(int32_t{5})));
  auto part = AddPart();
  AddOperation("Milling", 1);
  AddOperation("Milling", 1);
  EXPECT_EQ(store_->GetPropertyByName("CAM_OperationsCount"), Variant(int32_t{2}));
  // The count was also written on the part, by the read through the store in the line above.
  EXPECT_EQ(part->GetPropertyByName("CAM_OperationsCount"), Variant(int32_t{2}));
  // A number written on the part takes precedence over counting: the answer is 9 although the job
  // has two operations. The text was converted to an integer on the way.
  EXPECT_TRUE(store_->SetPropertyByName("CAM_OperationsCount", Variant("9")));
  EXPECT_EQ(store_->GetPropertyByName("CAM_OperationsCount"), Variant(int32_t{9}));
}

TEST_F(JobStore, FactoryCreatesEachClassAndObjectsAnswerTheirInterfaceIds) {
  struct Row {
    const char* progId;
    const char* iid;
  };
  for (const auto& r :
       {Row{progid::kNcJobStore, iid::kNcJobStore}, Row{progid::kCAMBlockSet, iid::kCAMBlockSet},
        Row{progid::kCAMPart, iid::kCAMPart}, Row{progid::kCAMToolSet, iid::kCAMToolSet},
        Row{progid::kCAMTool, iid::kCAMTool}}) {
    auto obj = com::ObjectFactory::Instance().Create(r.progId);
    ASSERT_TRUE(obj) << r.progId;
    // Asking for its own interface returns the very same object and not a wrapper.
    EXPECT_EQ(QueryInterfaceById(obj, r.iid), obj);
    EXPECT_TRUE(com::ObjectFactory::Instance().ClsidFromProgId(r.progId).has_value());
  }
  AddToolSet();
  std::shared_ptr<com::Object> unit = store_->GetGCodeUnit();
  ASSERT_TRUE(unit);
  // The G-code unit and the operation must not pass for each other, so each refuses the other's
  // interface ID by throwing.
  EXPECT_THROW(QueryInterfaceById(unit, iid::kCAMBlockSet), com::ComError);
  EXPECT_EQ(QueryInterfaceById(unit, iid::kCAMGCodeUnit), unit);
  std::shared_ptr<com::Object> op = AddOperation("Milling", 1);
  EXPECT_EQ(QueryInterfaceById(op, iid::kCAMBlockSet), op);
  EXPECT_THROW(QueryInterfaceById(op, iid::kCAMGCodeUnit), com::ComError);
}

// The store's view of the job against a walk of the drawing: every look-up by place, by
// ID and each operation's place agree with the live operation graphics in drawing order.
void ExpectJobOrder(jobstore::NcJobStore& store, host::Drawing& d) {
  // The expected order comes from the drawing itself: live graphics whose regen method marks them
  // as operations. It does not use the store, so an answer the store failed to update shows up as
  // a difference.
  std::vector<int32_t> walk;
  for (const auto& g : d.Graphics().Live())
    if (g->RegenMethod() == "CAM.Operation") walk.push_back(g->ID());
  ASSERT_EQ(store.GetBlockSetsCount(), static_cast<int32_t>(walk.size()));
  for (int32_t i = 0; i < static_cast<int32_t>(walk.size()); ++i) {
    auto bs = store.GetBlockSetByInd(i);
    ASSERT_TRUE(bs);
    EXPECT_EQ(bs->ID(), walk[i]) << "place " << i;
    EXPECT_EQ(bs->Index(), i);
    EXPECT_TRUE(store.GetBlockSetByID(walk[i]));
  }
  // The place just behind the last operation must be empty, which shows an entry left over after a
  // removal.
  EXPECT_FALSE(store.GetBlockSetByInd(static_cast<int32_t>(walk.size())));
}

TEST_F(JobStore, OperationLookupsFollowRemovalMovesUndoAndRedo) {
  AddPart();
  auto contour = AddRectangle(d_->Graphics(), 0, 0, 10, 10);
  std::vector<int32_t> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(AddOperation("Milling", 1, {contour})->ID());
  ExpectJobOrder(*store_, *d_);
  // With the operations numbered 0 to 4, this leaves 0, 2, 3, 4, and the move below makes it 4, 0,
  // 2, 3. The order is checked after each change because look-ups made earlier must not be
  // answered from the old state.
  store_->RemoveBlockSetByID(ids[1]);
  EXPECT_FALSE(store_->GetBlockSetByID(ids[1]));
  ExpectJobOrder(*store_, *d_);
  store_->GetBlockSetByID(ids[4])->SetIndex(0);
  EXPECT_EQ(store_->GetBlockSetByInd(0)->ID(), ids[4]);
  ExpectJobOrder(*store_, *d_);
  // Undo takes back the latest change first, so the move goes before the removal. After both,
  // operation 1 is at place 1 again.
  ASSERT_TRUE(d_->Undo());  // the move
  EXPECT_EQ(store_->GetBlockSetByInd(0)->ID(), ids[0]);
  ExpectJobOrder(*store_, *d_);
  ASSERT_TRUE(d_->Undo());  // the removal
  EXPECT_EQ(store_->GetBlockSetByInd(1)->ID(), ids[1]);
  ExpectJobOrder(*store_, *d_);
  ASSERT_TRUE(d_->Redo());
  ASSERT_TRUE(d_->Redo());
  EXPECT_EQ(store_->GetBlockSetsCount(), 4);
  EXPECT_EQ(store_->GetBlockSetByInd(0)->ID(), ids[4]);
  ExpectJobOrder(*store_, *d_);
  // A graphic that stops being an operation leaves the job at once.
  d_->GraphicByID(ids[2])->SetRegenMethod("");
  ExpectJobOrder(*store_, *d_);
  EXPECT_EQ(store_->GetBlockSetsCount(), 3);
  // Other graphics coming, going and moving ahead of the operations leave the answers right.
  auto circle = AddCircle(d_->Graphics(), 5, 5, 1);
  // The circle moves every operation one place on among the graphics, while the places among
  // operations must stay the same.
  circle->SetIndex(0);
  ExpectJobOrder(*store_, *d_);
  // Marking graphics deleted directly bypasses the store, which still has to give the right order
  // afterwards.
  contour->SetDeleted(true);
  circle->SetDeleted(true);
  ExpectJobOrder(*store_, *d_);
  EXPECT_EQ(store_->GetBlockSetByInd(0)->ID(), ids[4]);
  d_->GraphicByID(ids[2])->SetRegenMethod("CAM.Operation");
  ExpectJobOrder(*store_, *d_);
  EXPECT_EQ(store_->GetBlockSetsCount(), 4);
}

}  // namespace
}  // namespace jobstore::testing
