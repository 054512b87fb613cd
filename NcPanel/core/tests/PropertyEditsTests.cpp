// Property rows and edits: undo titles, what is written, what is recomputed, and the
// all-or-nothing apply with one message.
#include <gtest/gtest.h>

#include "CAMProps.h"
#include "ChoiceLists.h"
#include "HostBuilders.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "PropertyEdits.h"
#include "StandIns.h"
#include "StoreFixture.h"

namespace ncpanel {
namespace {

using com::Variant;

// A stand-in engine counting its UpdateBlockSet calls; answers as told.
struct EngineCalls {
  int count = 0;
  bool answer = true;
};
// One shared object rather than a member, because the object factory creates the engines by ProgID
// and a test never holds the instance it gets. The fixture constructor resets it, and a test that
// needs exact counts resets it again.
EngineCalls g_engine;

// Answers just the two names the edits are tested with and passes other calls on to com::Object.
class CountingEngine : public com::Object {
 public:
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    // Reading UseUndo gives -1. A put is accepted but not kept, so a later read still gives -1.
    if (name == "UseUndo")
      return kind == com::InvokeKind::PropertyGet ? Variant(int32_t{-1}) : Variant();
    if (name == "UpdateBlockSet") {
      // Counted before the answer is chosen, so a refused recompute counts as a call too.
      ++g_engine.count;
      if (g_engine.answer) return Variant(true);
      // A refusing engine that has already changed the operation: the revert must undo it.
      args.at(0).ToObjectAs<jobstore::CAMBlockSet>()->SetPropertyByName("CAM_Name",
                                                                        Variant("half-done"));
      // By now the operation is renamed, so a revert that restored just the edited property would
      // leave "half-done" behind.
      return Variant(false);
    }
    return com::Object::Invoke(name, kind, args);
  }
};

// Builds a drawing with a part and a tool set, and puts CountingEngine in place of the engines of
// three operation types. A test that counts recomputes for another type must add that type to the
// constructor's list.
class PropertyEditsTest : public jobstore::testing::StoreTest {
 protected:
  PropertyEditsTest() {
    auto& factory = com::ObjectFactory::Instance();
    for (const char* type : {"Drilling", "Tapping", "SideMilling"}) {
      const auto* row = camprops::FindOperationType(type);
      factory.Unregister(row->engineProgId);
      factory.Register<CountingEngine>(row->engineProgId, row->engineClsid);
      progIds_.push_back(row->engineProgId);
    }
    g_engine = {};
    AddPart("Plate");
    AddToolSet();
  }
  ~PropertyEditsTest() override {
    for (const auto& p : progIds_) com::ObjectFactory::Instance().Unregister(p);
  }

  // Adds a new operation on each call and returns a palette node filled from it. The values set
  // here are the "before" values the tests compare with: name "Side", Feed 4, FinalZDepth -5. Two
  // calls therefore give two operations with the same name.
  CCAMBlockSet Node(const char* type) {
    auto op = AddOperation(type, 1);
    op->SetPropertyByName("CAM_Name", Variant("Side"));
    op->SetPropertyByName("Feed", Variant(4.0));
    op->SetPropertyByName("Speed", Variant(1000.0));
    op->SetPropertyByName("FinalZDepth", Variant(-5.0));
    op->SetPropertyByName("ClearPlaneHeight", Variant(2.0));
    op->SetPropertyByName("CAM_MillEntryMethod", Variant("Plunge"));
    CCAMBlockSet node;
    // The node is filled from the finished operation, so the properties must be set before this
    // call.
    node.InitFromBlockSet(op);
    node.InitPropNames(format_);
    return node;
  }
  // Gives "none" when there is nothing to undo, so a test can compare titles before and after
  // without checking CanUndo itself.
  std::string UndoName() const { return d_->CanUndo() ? d_->UndoName() : "none"; }

  PropertyFormat format_ = LoadPropertyFormat(DefaultFormatPath());
  PaletteState state_;
  std::vector<std::string> progIds_;
};

// Each row edits a fresh operation and checks four things together: the returned flag, the number
// of engine calls, the undo title and the stored values.
TEST_F(PropertyEditsTest, EditsTable) {
  struct Case {
    const char* type;
    common::StringArray keys, texts;
    std::string record;  // "none": no new record
    bool written;
    // Expected number of UpdateBlockSet calls during the edit.
    int recomputed;
  };
  // A name differing only in case ("SIDE" for "Side") is a change, while "plunge" for "Plunge" is
  // none. Feed recomputes Tapping but not Drilling. One key puts its own title on the record, two
  // keys give plain "Modify". In the last row the name is valid, but the negative Feed holds back
  // both.
  const std::vector<Case> cases = {
      {"SideMilling", {"CAM_Name"}, {"side2"}, "Rename BlockSet", true, 0},
      {"SideMilling", {"CAM_Name"}, {"SIDE"}, "Rename BlockSet", true, 0},
      {"SideMilling", {"CAM_MillEntryMethod"}, {"plunge"}, "none", false, 0},
      {"Drilling", {"Feed"}, {"5"}, "Modify Feed", true, 0},
      {"Tapping", {"Feed"}, {"5"}, "Modify Feed", true, 1},
      {"SideMilling", {"OperationGroupName"}, {"Roughing"}, "Modify Operation Name", true, 0},
      {"SideMilling", {"FinalZDepth"}, {"-7"}, "Modify Final Z Depth", true, 1},
      {"SideMilling", {"FinalZDepth", "CAM_Name"}, {"-7", "x"}, "Modify", true, 1},
      {"Drilling", {"CAM_Name", "Feed"}, {"x", "-5"}, "none", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.keys[0] + "=" + c.texts[0]);
    CCAMBlockSet node = Node(c.type);
    const auto op = store_->GetBlockSetByID(static_cast<int32_t>(node.m_nID));
    // Read after Node, so that whatever adding the operation did to the undo list is not taken for
    // the edit's record.
    const std::string before = UndoName();
    // Cleared after Node as well, so that only calls made by the edit are counted.
    g_engine = {};
    sink_->Clear();
    const bool ok = SetOperationProperties(node, c.keys, c.texts, state_);
    EXPECT_EQ(ok, c.written);
    EXPECT_EQ(g_engine.count, c.recomputed);
    if (c.record == "none") {
      // An unchanged title stands for "no new record".
      EXPECT_EQ(UndoName(), before);
    } else {
      EXPECT_EQ(UndoName(), c.record);
    }
    if (c.written) {
      // Compared as text, so a Feed typed as "5" must read back as "5" whatever type the store
      // keeps it in.
      for (size_t i = 0; i < c.keys.size(); ++i)
        EXPECT_EQ(op->GetPropertyByName(c.keys[i]).ToString(), c.texts[i]) << c.keys[i];
    } else {
      // In the last row this shows that a valid value is not written when another value of the
      // same edit is refused.
      EXPECT_EQ(op->GetPropertyByName("CAM_Name").ToString(), "Side");
    }
  }
}

// Checking goes on after the first bad value: Feed and Speed are both refused, and each gets its
// own line in a single box, in the order of the keys. The valid CAM_Name gets no line and is not
// written either.
TEST_F(PropertyEditsTest, RefusedValuesGiveOneMessageAndWriteNothing) {
  CCAMBlockSet node = Node("Drilling");
  const auto op = store_->GetBlockSetByID(static_cast<int32_t>(node.m_nID));
  EXPECT_FALSE(
      SetOperationProperties(node, {"CAM_Name", "Feed", "Speed"}, {"x", "-5", "abc"}, state_));
  const auto boxes = sink_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Several keys were edited, so the box has the general title and not that of one property.
  EXPECT_EQ(boxes[0].request.title, "Modify");
  EXPECT_EQ(boxes[0].request.text,
            "Feed: \"-5\" must not be negative.\nSpeed: \"abc\" is not a number.");
  EXPECT_EQ(op->GetPropertyByName("CAM_Name").ToString(), "Side");
  EXPECT_EQ(op->GetPropertyByName("Feed"), Variant(4.0));
}

TEST_F(PropertyEditsTest, KeyWithoutADisplayNameTitlesTheRecordByItsMappedName) {
  CCAMBlockSet node = Node("SideMilling");
  // Keeps the number of entries and blanks their texts, so the keys are still found but have no
  // display name.
  node.m_arrPropUINames.assign(node.m_arrPropUINames.size(), "");  // a format that lacks it
  EXPECT_TRUE(SetOperationProperties(node, {"ClearPlaneHeight"}, {"3"}, state_));
  // The fallback is the mapped name "ClearZPlane", not the key "ClearPlaneHeight" that was passed
  // in.
  EXPECT_EQ(UndoName(), "Modify ClearZPlane");
  EXPECT_EQ(g_engine.count, 1);
}

TEST_F(PropertyEditsTest, ARefusedRecomputeRevertsTheRecord) {
  CCAMBlockSet node = Node("SideMilling");
  GraphicSetPtr undoSet;  // the set exists (empty) before and after
  // Asked for ahead of the snapshot, so that the creation of the set cannot show up as a
  // difference.
  GetNamedGraphicSet(nullptr, kUndoSetName, Variant(int32_t{1}), undoSet);
  const std::string before = host::testing::Snapshot(*d_);
  const std::string undoBefore = UndoName();
  g_engine.answer = false;
  EXPECT_FALSE(SetOperationProperties(node, {"FinalZDepth"}, {"-9"}, state_));
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
  EXPECT_EQ(UndoName(), undoBefore);
  // The set must not keep graphics of the reverted edit, or they would be mixed with those of the
  // next one.
  EXPECT_TRUE(undoSet->All().empty());
}

TEST_F(PropertyEditsTest, RowsAndPositions) {
  CCAMBlockSet node = Node("SideMilling");
  const auto rows = OperationRows(node);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].key, "CAM_Name");  // the first listed key is not shown
  EXPECT_EQ(rows[0].value, "Side");
  const auto op = store_->GetBlockSetByID(static_cast<int32_t>(node.m_nID));
  // Finds a row by its key. A missing key gives 0xFFFF, a position beyond the rows, so the edit
  // that uses it does not succeed unnoticed.
  auto rowOf = [&](const std::string& key) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].key == key) return static_cast<uint32_t>(i);
    return uint32_t{0xFFFF};
  };
  // ToolNumber "1" is the second entry of the tools box.
  EXPECT_TRUE(ApplyPropertiesToOperation(node, rows, {MakeCellKey(rowOf("ToolNumber"), 1)}, {"1"},
                                         {1, 2}, state_));
  // The typed text is a zero-based position in the list {1, 2}, not a tool number: "1" picks the
  // second entry, so tool 2 is stored.
  EXPECT_EQ(op->GetPropertyByName("ToolNumber").ToI4(), 2);
  // A row outside the rows is refused with the one message, nothing written.
  sink_->Clear();
  // The first cell is a valid rename and the second names row 9999. The bad cell holds back the
  // whole edit, so the name stays "Side".
  EXPECT_FALSE(ApplyPropertiesToOperation(node, rows,
                                          {MakeCellKey(rowOf("CAM_Name"), 1), MakeCellKey(9999, 1)},
                                          {"y", "z"}, {1, 2}, state_));
  EXPECT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(op->GetPropertyByName("CAM_Name").ToString(), "Side");
}

}  // namespace
}  // namespace ncpanel

namespace ncpanel {
namespace {

TEST(ChoiceListTest, Lists) {
  std::string text = "kept";
  // The key is written in lower case on purpose: lists are found without regard to case.
  EXPECT_TRUE(GetPropertyChoiceList("cam_drillcicle", text));
  // The old text is replaced, not added to. The list has two halves split by a line end, and each
  // entry, the last one too, ends with "|".
  EXPECT_EQ(text, "G73|G83|G81|\nG73|G83|G81|");
  text = "kept";
  EXPECT_FALSE(GetPropertyChoiceList("CAM_Name", text));
  // A key without a list returns false and leaves the caller's text as it was.
  EXPECT_EQ(text, "kept");
  // Both halves are the same in these lists. The work offsets differ: their first half holds
  // variables and their second half codes.
  const std::vector<std::pair<const char*, const char*>> table = {
      {"CAM_MillEntryMethod", "Plunge|Zig-Zag|\nPlunge|Zig-Zag|"},
      {"CAM_MillTrajectoryType",
       "Spiral|Horizontal Zig-Zag|Vertical Zig-Zag|\nSpiral|Horizontal Zig-Zag|Vertical Zig-Zag|"},
      {"CAM_MillFinishPass",
       "Return To Start|Reverse Tool Path|\nReturn To Start|Reverse Tool Path|"},
      {"CAM_MillCutDirection", "Climb Milling|Conventional|\nClimb Milling|Conventional|"},
      {"CAM_BoreCicle", "G82|G85|G86|G87|G88|G89|\nG82|G85|G86|G87|G88|G89|"},
      {"CAM_TapCicle", "G74|G84|\nG74|G84|"},
      {"CAM_TapHeadDirection", "Left-Handled|Right-Handled|\nLeft-Handled|Right-Handled|"},
      {"CAM_MillLineLineFillet", "No|Yes|\nNo|Yes|"},
      {"CAM_MillFinishFinishPassCut", "No|Yes|\nNo|Yes|"},
      {"CAM_MillThreadDirection", "Internal|External|\nInternal|External|"},
      {"CAM_LatheThreadDirection", "Internal|External|\nInternal|External|"},
      {"CAM_MillThreadHand", "Left Hand|Right Hand|\nLeft Hand|Right Hand|"},
      {"CAM_LatheThreadHand", "Left Hand|Right Hand|\nLeft Hand|Right Hand|"},
      {"CAM_MillThreadSpindleRotation", "Normal|Reverse|\nNormal|Reverse|"},
      {"CAM_LatheThreadSpindleRotation", "Normal|Reverse|\nNormal|Reverse|"},
      {"CAM_TurningTrajectoryType", "Turn|Face|\nTurn|Face|"},
      {"CAM_LatheThreadPullOut", "Straight|Gradual|\nStraight|Gradual|"},
      {"CAM_LatheThreadInfeed", "P1|P2|P3|P4|\nP1|P2|P3|P4|"},
  };
  for (const auto& [key, list] : table) {
    std::string t;
    EXPECT_TRUE(GetPropertyChoiceList(key, t)) << key;
    EXPECT_EQ(t, list) << key;
  }
}

TEST(ChoiceListTest, WorkOffsetsWithoutAStoreAreAnEmptyList) {
  com::ObjectFactory::Instance().Unregister(jobstore::progid::kNcJobStore);
  std::string text;
  EXPECT_TRUE(GetPropertyChoiceList("CAM_OperationWorkCoordOffset", text));
  // Two empty halves with the separator between them. The call still returns true, because the
  // property does have a list.
  EXPECT_EQ(text, "\n");
  // Registered again because the factory outlives this test and the store tests need the class.
  jobstore::RegisterNcJobStore();
}

TEST_F(PropertyEditsTest, WorkOffsetListAndGroupRows) {
  testing::ScopedFanucGenerator generator;
  std::string text;
  GetPropertyChoiceList("CAM_OperationWorkCoordOffset", text);
  // Each "code:variable" pair of the generator is split: "G54:#CoordinateOffset1" puts the
  // variable in the first half and G54 at the same position in the second.
  EXPECT_EQ(text,
            "#CoordinateOffset1|#CoordinateOffset2|#CoordinateOffset3|#CoordinateOffset4|"
            "#CoordinateOffset5|#CoordinateOffset6|\nG54|G55|G56|G57|G58|G59|");
  CCAMBlockSet a = Node("Drilling"), b = Node("Drilling");
  auto opB = store_->GetBlockSetByID(static_cast<int32_t>(b.m_nID));
  auto offsetOf = [](const std::vector<PropertyRow>& rows) {
    for (const auto& r : rows)
      if (r.key == "CAM_OperationWorkCoordOffset") return r.value;
    return std::string("<none>");
  };
  for (const auto& op : {store_->GetBlockSetByID(static_cast<int32_t>(a.m_nID)), opB})
    op->SetPropertyByName("CAM_OperationWorkCoordOffset", Variant("#CoordinateOffset2"));
  // Both operations hold #CoordinateOffset2, and the row shows the code that belongs to it, not
  // the stored variable.
  EXPECT_EQ(offsetOf(GroupRows({&a, &b})), "G55");
  opB->SetPropertyByName("CAM_OperationWorkCoordOffset", Variant("#CoordinateOffset3"));
  // Operations that disagree give a blank value; the row itself stays.
  EXPECT_EQ(offsetOf(GroupRows({&a, &b})), "");
  EXPECT_TRUE(GroupRowsEditable(store_));
  store_->GetToolSet()->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  EXPECT_FALSE(GroupRowsEditable(store_));
  // The work-offset code goes in as its variable; "" as G54's.
  const auto rows = OperationRows(b);
  uint32_t row = 0;
  while (row < rows.size() && rows[row].key != "CAM_OperationWorkCoordOffset") ++row;
  // The search stops at rows.size() when the key is absent, so this must hold before the row is
  // used.
  ASSERT_LT(row, rows.size());
  EXPECT_TRUE(ApplyPropertiesToOperation(b, rows, {MakeCellKey(row, 1)}, {"G55"}, {}, state_));
  EXPECT_EQ(opB->GetPropertyByName("CAM_OperationWorkCoordOffset").ToString(),
            "#CoordinateOffset2");
  // The same rows serve a second edit although the stored value has changed since they were read.
  EXPECT_TRUE(ApplyPropertiesToOperation(b, rows, {MakeCellKey(row, 1)}, {""}, {}, state_));
  EXPECT_EQ(opB->GetPropertyByName("CAM_OperationWorkCoordOffset").ToString(),
            "#CoordinateOffset1");
}

}  // namespace
}  // namespace ncpanel

namespace ncpanel {
namespace {

TEST_F(PropertyEditsTest, GroupEditChangesOnlyWhatDiffersUnderOneRecord) {
  CCAMBlockSet a = Node("Drilling"), b = Node("Drilling");
  auto opA = store_->GetBlockSetByID(static_cast<int32_t>(a.m_nID));
  auto opB = store_->GetBlockSetByID(static_cast<int32_t>(b.m_nID));
  // Operation b already has the value that will be typed, so only a has anything to change.
  opB->SetPropertyByName("Feed", Variant(5.0));
  const auto rows = GroupRows({&a, &b});
  uint32_t row = 0;
  while (row < rows.size() && rows[row].key != "Feed") ++row;
  ASSERT_LT(row, rows.size());
  EXPECT_EQ(rows[row].value, "");  // the two differ
  const std::string undoBefore = UndoName();
  EXPECT_TRUE(ApplyGroupPropertyEdits({&a, &b}, rows, {MakeCellKey(row, 1)}, {"5"}, {}, state_));
  EXPECT_EQ(opA->GetPropertyByName("Feed"), Variant(5.0));
  EXPECT_EQ(opB->GetPropertyByName("Feed"), Variant(5.0));
  EXPECT_EQ(UndoName(), "Modify Feed");
  // The batch flag must be off again, or later single edits would run as part of a group.
  EXPECT_FALSE(state_.batch);
  // One step takes the whole group edit back: a returns to 4, and b keeps the 5 it had before.
  ASSERT_TRUE(d_->Undo());
  // Looked up again by ID, so the check does not rest on an object held from before the undo.
  EXPECT_EQ(store_->GetBlockSetByID(static_cast<int32_t>(a.m_nID))->GetPropertyByName("Feed"),
            Variant(4.0));
  EXPECT_EQ(store_->GetBlockSetByID(static_cast<int32_t>(b.m_nID))->GetPropertyByName("Feed"),
            Variant(5.0));
  EXPECT_EQ(UndoName(), undoBefore);
}

TEST_F(PropertyEditsTest, GroupEditLeavesARefusedOperationAloneAndNamesIt) {
  CCAMBlockSet a = Node("Drilling"), b = Node("Drilling");
  const auto rows = GroupRows({&a, &b});
  uint32_t row = 0;
  while (row < rows.size() && rows[row].key != "Feed") ++row;
  sink_->Clear();
  EXPECT_FALSE(ApplyGroupPropertyEdits({&a, &b}, rows, {MakeCellKey(row, 1)}, {"-1"}, {}, state_));
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  // Both lines begin with "Side" because Node gives every operation that name. Each refused
  // operation adds one line, and the group still shows a single box.
  EXPECT_EQ(sink_->Boxes()[0].request.text,
            "Side: Feed: \"-1\" must not be negative.\nSide: Feed: \"-1\" must not be negative.");
  EXPECT_EQ(store_->GetBlockSetByID(static_cast<int32_t>(a.m_nID))->GetPropertyByName("Feed"),
            Variant(4.0));
}

}  // namespace
}  // namespace ncpanel
