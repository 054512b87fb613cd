// Node objects, tool kinds and the object lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "FaultInjection.h"
#include "Nodes.h"
#include "PaletteFailures.h"
#include "PropertyEdits.h"
#include "StandIns.h"
#include "StoreFixture.h"

namespace ncpanel {
namespace {

using com::Variant;
using jobstore::testing::StoreTest;

// Fixture for the tests that need a store. AddPart, AddOperation and AddToolSet come from the
// StoreTest base; the list and tool-kind tests below use plain TEST because they touch no store.
class NodesTest : public StoreTest {
 protected:
  // A drilling operation number 3 of a new part, with neither a name nor a group name.
  jobstore::CAMBlockSetPtr UnnamedDrilling() {
    AddPart();
    auto op = AddOperation("Drilling", 1);
    // The three values are set by hand so that the expected labels, Drilling-3 and Operation-3, do
    // not depend on what AddOperation stores itself.
    op->SetPropertyByName("CAM_Name", Variant(""));
    op->SetPropertyByName("OperationNumber", Variant(int32_t{3}));
    op->SetPropertyByName("OperationGroupName", Variant(""));
    return op;
  }
  // GoogleTest builds a new fixture object for each test, so the format is loaded afresh each time
  // and no test can pass on a changed one.
  PropertyFormat format_ = LoadPropertyFormat(DefaultFormatPath());
};

// Builds a node that carries only an id and has no store object behind it, which is enough for the
// list lookups. The caller owns it until it is moved into a list.
std::unique_ptr<CCAMBlockSet> NodeWithId(long id) {
  auto node = std::make_unique<CCAMBlockSet>();
  node->m_nID = id;
  return node;
}

TEST(ObjectListsTest, RemovingReindexesTheRest) {
  PaletteObjects objects;
  // Ids 11 to 15 land at indices 0 to 4, so before any removal an id's index is the id minus 11.
  for (long id : {11, 12, 13, 14, 15}) objects.AddBlockSetObject(NodeWithId(id));
  std::unique_ptr<CCAMBlockSet> removed;
  // The result is the number of nodes left, 5 - 1 = 4. The removed node is handed to the caller
  // through the second argument, which may also be left out.
  EXPECT_EQ(objects.RemoveBlockSetObject(2, &removed), 4);
  EXPECT_EQ(removed->m_nID, 13);
  // Removing index 2 moves 14 from 3 to 2 and 15 from 4 to 3, and the lookup by id has to follow.
  // A stale index would make callers pick the wrong node.
  EXPECT_EQ(objects.IndexOfId(14), 2);
  EXPECT_EQ(objects.IndexOfId(15), 3);
  EXPECT_EQ(objects.IndexOfId(13), -1);
  objects.InsertBlockSetObject(0, NodeWithId(10));
  // With 10 in front the list is 10, 11, 12, 14, 15, so 15 is back at index 4.
  EXPECT_EQ(objects.IndexOfId(15), 4);
  EXPECT_EQ(objects.IndexOfObject(objects.BlockSets()[1].get()), 1);
}

TEST(ObjectListsTest, IdsSharingTheirLowBitsAreFoundApart) {
  PaletteObjects objects;
  // Both ids end in 0x0005 and differ only above the low 16 bits, so a lookup that cut ids to 16
  // bits would mix them up.
  objects.AddBlockSetObject(NodeWithId(0x00010005));
  objects.AddBlockSetObject(NodeWithId(0x00020005));
  // Starts at a value that is no valid index, so the 1 expected below can only have been written
  // by the call.
  int32_t index = -5;
  ASSERT_TRUE(objects.FindObjectById(0x00020005, &index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(objects.FindObjectById(0x00010005)->m_nID, 0x00010005);
  // Shares the low bits with both stored ids but equals neither, so the result must be null and
  // not a near match.
  EXPECT_EQ(objects.FindObjectById(0x00030005), nullptr);
  objects.RemoveBlockSetObject(0);
  EXPECT_EQ(objects.IndexOfId(0x00010005), -1);
  EXPECT_EQ(objects.IndexOfId(0x00020005), 0);
}

TEST(ObjectListsTest, TimeTexts) {
  // The argument is in minutes: 90 gives 1 h 30 m, and 0.5 gives 30 s. Minutes are padded to two
  // places with a zero, seconds with a blank, hence ": 0s".
  EXPECT_EQ(OperationTimeText(90), "1h:30m: 0s");
  EXPECT_EQ(OperationTimeText(0.5), "0h:00m:30s");
}

TEST(ToolKindTest, TableNames) {
  // Case does not matter: the upper-case name gives the same 10 as flat_end_mill in the list
  // below.
  EXPECT_EQ(ToolKindOfTable("FLAT_END_MILL"), 10);
  // The whole name has to match. This is only the tail of several known names and gives 0, the
  // kind for an unknown table, which a null tool gets too.
  EXPECT_EQ(ToolKindOfTable("end_mill"), 0);
  EXPECT_EQ(ToolKind(nullptr), 0);
  // The order is part of the rule, since a kind is the position plus one: angle_cutter is 1, drill
  // is 6, tapping_head is 18. The tool key's image is found by adding the kind to a base, so a
  // reordered list would also shift the images.
  const char* names[] = {"angle_cutter",
                         "dovetail_cutter",
                         "counterbore",
                         "countersink",
                         "spot_drill",
                         "drill",
                         "ball_end_mill",
                         "bullnose_end_mill",
                         "corner_rounding_end_mill",
                         "flat_end_mill",
                         "shell_mill",
                         "tapered_end_mill",
                         "straight_reamer",
                         "taper_reamer",
                         "pipe_tap",
                         "tap",
                         "thread_mill",
                         "tapping_head"};
  // The bound is written out, so a name added to the array needs it raised as well.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(ToolKindOfTable(names[i]), i + 1) << names[i];
}

// Looking at a node leaves the store as it was: the made-up name and group name are shown,
// and the next edit stores them with the edited value.
TEST_F(NodesTest, MadeUpNamesAreShownUntilAnEditStoresThem) {
  auto op = UnnamedDrilling();
  CCAMBlockSet node;
  ASSERT_TRUE(node.InitFromBlockSet(op));
  // The label is the type, a dash and the operation number; the group name puts the word Operation
  // before the same number.
  EXPECT_EQ(node.m_strName, "Drilling-3");
  EXPECT_EQ(node.m_strGroupName, "Operation-3");
  EXPECT_EQ(node.m_nTypeIndex, 2);
  // Read from the operation itself and not through the node, because the node would answer with
  // the made-up text.
  EXPECT_EQ(op->GetPropertyByName("CAM_Name").ToString(), "");
  EXPECT_EQ(op->GetPropertyByName("OperationGroupName").ToString(), "");
  const common::StringArray shownKeys{"CAM_Name", "OperationGroupName"};
  common::StringArray shown;
  node.GetProps(&shownKeys, &shown);
  EXPECT_EQ(shown, (common::StringArray{"Drilling-3", "Operation-3"}));
  // A second look finds the same: nothing was written in between.
  ASSERT_TRUE(node.InitFromBlockSet(op));
  EXPECT_EQ(node.m_strName, "Drilling-3");
  EXPECT_EQ(op->GetPropertyByName("CAM_Name").ToString(), "");

  const common::StringArray keys{"OperationNumber"};
  const common::StringArray texts{"4"};
  // Only the number is edited, so any name found in the store afterwards was put there by the node
  // along with the edit.
  ASSERT_TRUE(node.PutProps(&keys, &texts, 1));
  // The stored names still end in 3 although the number is now 4: the texts that were shown are
  // stored, not new ones built from the edited number.
  EXPECT_EQ(op->GetPropertyByName("CAM_Name").ToString(), "Drilling-3");
  EXPECT_EQ(op->GetPropertyByName("OperationGroupName").ToString(), "Operation-3");
  EXPECT_EQ(op->GetPropertyByName("OperationNumber").ToI4(), 4);
  // Once written, nothing may stay pending, or a later edit could store the old made-up names
  // again.
  EXPECT_TRUE(node.Pending().empty());
}

// A rename stores the new name, and the made-up group name with it.
TEST_F(NodesTest, ARenameStoresItsOwnNameNotTheMadeUpOne) {
  auto op = UnnamedDrilling();
  CCAMBlockSet node;
  ASSERT_TRUE(node.InitFromBlockSet(op));
  const common::StringArray keys{"CAM_Name"};
  const common::StringArray texts{"Holes"};
  // Two values compete for CAM_Name here, the waiting Drilling-3 and the edited Holes. The edit
  // must win, while the waiting group name is still stored.
  ASSERT_TRUE(node.PutProps(&keys, &texts, 1));
  EXPECT_EQ(op->GetPropertyByName("CAM_Name").ToString(), "Holes");
  EXPECT_EQ(op->GetPropertyByName("OperationGroupName").ToString(), "Operation-3");
}

// Parts follow the same rule as operations: the made-up name is visible through the node, and the
// store stays empty until PutProps.
TEST_F(NodesTest, APartsMadeUpNamesWaitForAnEdit) {
  auto part = AddPart();
  part->SetPropertyByName("CAM_PartName", Variant(""));
  part->SetPropertyByName("OperationGroupName", Variant(""));
  CCAMPart node;
  ASSERT_TRUE(node.InitFromPart(part));
  EXPECT_FALSE(node.m_strName.empty());
  EXPECT_EQ(part->GetPropertyByName("CAM_PartName").ToString(), "");
  const common::StringArray keys{"CAM_PartName"};
  common::StringArray shown;
  node.GetProps(&keys, &shown);
  // GetProps and m_strName must agree, so that the property list and the tree cannot show
  // different names for one part.
  EXPECT_EQ(shown.at(0), node.m_strName);
  const common::StringArray texts{"Plate"};
  ASSERT_TRUE(node.PutProps(&keys, &texts, 1));
  EXPECT_EQ(part->GetPropertyByName("CAM_PartName").ToString(), "Plate");
  // The group name was not among the edited keys, yet the edit stored its made-up text too.
  EXPECT_FALSE(part->GetPropertyByName("OperationGroupName").ToString().empty());
}

// A made-up label takes the glossary's display name of the type (the shipped list), or the
// type word itself when the list has none.
TEST_F(NodesTest, MadeUpLabelsUseTheGlossarysOperationName) {
  AddPart();
  struct Case {
    const char* type;
    const char* label;
  };
  // The first two types have a display name that differs from the type word; the third is unknown
  // to the list and so appears unchanged in its label.
  for (const Case& c :
       {Case{"PocketMilling", "Pocket milling-2"}, Case{"MillingSide", "Side milling-2"},
        Case{"Frobnicate", "Frobnicate-2"}}) {
    auto op = AddOperation(c.type, 1);
    op->SetPropertyByName("CAM_Name", Variant(""));
    // Each pass adds one more operation to the same part. Fixing the number at 2 keeps every label
    // ending in -2, whatever number the new operation was given.
    op->SetPropertyByName("OperationNumber", Variant(int32_t{2}));
    CCAMBlockSet node;
    ASSERT_TRUE(node.InitFromBlockSet(op)) << c.type;
    EXPECT_EQ(node.m_strName, c.label);
  }
}

// An older operation word is shown in its current form and written with the next edit.
TEST_F(NodesTest, OlderTypeWordIsPutRightByTheNextEdit) {
  AddPart();
  auto op = AddOperation("MillingText", 1);
  CCAMBlockSet node;
  ASSERT_TRUE(node.InitFromBlockSet(op));
  // The type index already follows the current word, although the store still holds the older one.
  EXPECT_EQ(node.m_nTypeIndex, 9);
  EXPECT_EQ(op->GetPropertyByName("OperationType").ToString(), "MillingText");
  const common::StringArray typeKey{"OperationType"};
  common::StringArray shown;
  node.GetProps(&typeKey, &shown);
  EXPECT_EQ(shown.at(0), "TextMilling");
  const common::StringArray keys{"OperationNumber"};
  const common::StringArray texts{"7"};
  // The edit does not name OperationType at all; the corrected word goes along with the new
  // number.
  ASSERT_TRUE(node.PutProps(&keys, &texts, 1));
  EXPECT_EQ(op->GetPropertyByName("OperationType").ToString(), "TextMilling");
}

TEST_F(NodesTest, InfeedAndWorkOffsetAsShown) {
  AddPart();
  auto op = AddOperation("LatheThread", 1);
  // The infeed is shown as one less than the stored number, so a stored 2 reads as "1".
  op->SetPropertyByName("CAM_LatheThreadInfeed", Variant(int32_t{2}));
  op->SetPropertyByName("CAM_OperationWorkCoordOffset", Variant(""));
  CCAMBlockSet node;
  ASSERT_TRUE(node.InitFromBlockSet(op));
  const common::StringArray names{"CAM_LatheThreadInfeed"};
  common::StringArray values;
  node.GetProps(&names, &values);
  EXPECT_EQ(values[0], "1");
  const common::StringArray one{"1"};
  // Writing back the text just shown must leave the store unchanged: "1" becomes 2 again. Without
  // the shift on the way in, each unchanged edit would lower the value by one.
  EXPECT_TRUE(node.PutProps(&names, &one, 0));
  EXPECT_EQ(op->GetPropertyByName("CAM_LatheThreadInfeed").ToI4(), 2);
}

// An operation without a work offset shows the variable of G54 from the code system's
// list; a list without G54, or no answer at all, shows nothing.
TEST_F(NodesTest, AnEmptyWorkOffsetShowsTheVariableOfG54) {
  AddPart();
  auto op = AddOperation("Drilling", 1);
  op->SetPropertyByName("CAM_OperationWorkCoordOffset", Variant(""));
  CCAMBlockSet node;
  ASSERT_TRUE(node.InitFromBlockSet(op));
  const common::StringArray names{"CAM_OperationWorkCoordOffset"};
  // Supplies the code system's answer for as long as this object lives; the loop below swaps the
  // answer through the static member.
  testing::ScopedFanucGenerator generator;
  struct Case {
    com::Variant offsets;
    const char* shown;
  };
  int n = 0;
  // An entry has the form code, colon, variable, and the part after the colon is shown. The third
  // case names G54 but is a bare text and not a list, so it counts as no answer.
  for (const Case& c : {Case{testing::FanucOffsets(), "#CoordinateOffset1"},
                        Case{Variant(std::vector<Variant>{Variant("G55:#CoordinateOffset2")}), ""},
                        Case{Variant("G54:#CoordinateOffset1"), ""}, Case{Variant(), ""}}) {
    // The node is not initialised again between the cases, so GetProps has to ask for the offsets
    // on each call instead of keeping the first answer.
    testing::OffsetsGenerator::answer = c.offsets;
    common::StringArray values;
    // An empty result still counts as a value: the call returns 1 and fills one entry in all four
    // cases, which keeps names and values aligned.
    EXPECT_EQ(node.GetProps(&names, &values), 1);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], c.shown) << "case " << n++;
  }
  // A stored offset is shown as it is.
  op->SetPropertyByName("CAM_OperationWorkCoordOffset", Variant("#CoordinateOffset3"));
  // The list does offer G54 here, so the result proves that a stored offset goes before the
  // fallback.
  testing::OffsetsGenerator::answer = testing::FanucOffsets();
  common::StringArray values;
  node.GetProps(&names, &values);
  EXPECT_EQ(values.at(0), "#CoordinateOffset3");
}

TEST_F(NodesTest, PutPropsChecksEveryValueFirst) {
  AddPart();
  auto op = AddOperation("Drilling", 1);
  op->SetPropertyByName("Feed", Variant(4.0));
  op->SetPropertyByName("Speed", Variant(1000.0));
  CCAMBlockSet node;
  ASSERT_TRUE(node.InitFromBlockSet(op));
  struct Case {
    const char* key;
    const char* text;
    bool written;
  };
  // The order matters: the third case changes Feed to 12.5, and the NaN case after it must leave
  // that value in place. 1e999 is too large for a double and is refused like a text that is no
  // number.
  for (const Case& c :
       {Case{"Feed", "-5", false}, Case{"Speed", "abc", false}, Case{"Feed", "12.5", true},
        Case{"Feed", "NaN", false}, Case{"Speed", "1e999", false}}) {
    SCOPED_TRACE(std::string(c.key) + " " + c.text);
    // Read anew in each pass, because the value to be kept is the one left by the passes before.
    const Variant before = op->GetPropertyByName(c.key);
    const common::StringArray names{c.key};
    const common::StringArray texts{c.text};
    EXPECT_EQ(node.PutProps(&names, &texts, 0) != 0, c.written);
    if (c.written) {
      // Compared with a Variant holding a double, so the edited text must have been converted to
      // the number and not stored as text.
      EXPECT_EQ(op->GetPropertyByName(c.key), Variant(12.5));
    } else {
      EXPECT_EQ(op->GetPropertyByName(c.key), before);
      // The same node has refused edits in earlier passes, yet one refusal is expected, so the
      // list starts empty with each PutProps.
      ASSERT_EQ(node.Refusals().size(), 1u);
      EXPECT_EQ(node.Refusals()[0].text, c.text);
    }
  }
  // One refused value keeps the whole call from writing.
  const common::StringArray names{"CAM_Name", "Feed"};
  // The good value comes first on purpose: if values were written as they are checked, the name
  // would already be stored when -5 is refused.
  const common::StringArray texts{"x", "-5"};
  EXPECT_FALSE(node.PutProps(&names, &texts, 0));
  EXPECT_NE(op->GetPropertyByName("CAM_Name"), Variant("x"));
}

// Each property read of a display failed in turn: the value shows as none and the status
// line says why; every other value shows as it does without the failure.
TEST_F(NodesTest, AValueThatCannotBeReadShowsAsNoneAndIsNoted) {
  AddPart();
  auto op = AddOperation("LatheThread", 1);
  op->SetPropertyByName("Feed", Variant(4.0));
  op->SetPropertyByName("CAM_LatheThreadInfeed", Variant(int32_t{3}));
  CCAMBlockSet node;
  ASSERT_TRUE(node.InitFromBlockSet(op));
  const common::StringArray names{"Feed", "CAM_LatheThreadInfeed", "CAM_Name"};
  common::StringArray shown;
  int reads = 0;
  {
    // A scope without arguments fails nothing and only counts. The same run gives the undisturbed
    // texts that the failing runs are compared with.
    com::faults::Scope counting;
    node.GetProps(&names, &shown);
    reads = com::faults::Counted()["store read"];
  }
  ASSERT_EQ(shown.size(), names.size());
  EXPECT_EQ(shown[1], "2");
  // Guards the loop below: with a count of zero it would pass without testing anything.
  ASSERT_GE(reads, static_cast<int>(names.size()));
  // Failures are numbered from 1, so the last pass fails the final read that was counted.
  for (int n = 1; n <= reads; ++n) {
    std::vector<std::string> notes;
    FailureNotes statusLine([&](const std::string& text) { notes.push_back(text); });
    common::StringArray values;
    {
      // Ends right after GetProps, so the failure cannot reach code outside the display being
      // tested.
      com::faults::Scope armed("store read", n);
      node.GetProps(&names, &values);
    }
    ASSERT_EQ(notes.size(), 1u) << "read " << n;
    EXPECT_EQ(notes[0],
              "A display value could not be read: " + com::faults::InjectedText("store read", n));
    // A failed read leaves an empty entry and does not drop it; otherwise the values after it
    // would stand beside the wrong names.
    ASSERT_EQ(values.size(), names.size());
    int differ = 0;
    for (size_t i = 0; i < names.size(); ++i)
      if (values[i] != shown[i]) {
        ++differ;
        EXPECT_EQ(values[i], "") << names[i];
      }
    // No difference at all is also accepted, since a failed read need not alter any shown text.
    // More than one would mean that the failure spread to other properties.
    EXPECT_LE(differ, 1) << "read " << n;
  }
}

// An edit whose stored value cannot be read has no type to be checked against: it is
// refused with the cause and nothing is written, never stored as a bare text.
TEST_F(NodesTest, AnEditWhoseStoredValueCannotBeReadIsRefusedWithItsCause) {
  AddPart();
  auto op = AddOperation("Drilling", 1);
  op->SetPropertyByName("Feed", Variant(4.0));
  CCAMBlockSet node;
  ASSERT_TRUE(node.InitFromBlockSet(op));
  const common::StringArray names{"Feed"};
  const common::StringArray texts{"12.5"};
  int reads = 0;
  {
    com::faults::Scope counting;
    // CheckProps makes the reads of an edit without writing, so Feed still holds 4.0 when the
    // failing runs begin.
    node.CheckProps(names, texts);
    reads = com::faults::Counted()["store read"];
  }
  ASSERT_GE(reads, 1);
  for (int n = 1; n <= reads; ++n) {
    SCOPED_TRACE("read " + std::to_string(n));
    BOOL written = 0;
    {
      com::faults::Scope armed("store read", n);
      written = node.PutProps(&names, &texts, 0);
    }
    EXPECT_FALSE(written);
    // This read must stand outside the armed scope, or it could be the one that fails.
    EXPECT_EQ(op->GetPropertyByName("Feed"), Variant(4.0));
    ASSERT_EQ(node.Refusals().size(), 1u);
    EXPECT_NE(node.Refusals()[0].reason.find(com::faults::InjectedText("store read", n)),
              std::string::npos)
        << node.Refusals()[0].reason;
  }
  // The same node and the same edit succeed once reads work again, so a refusal leaves nothing
  // behind that blocks later edits.
  EXPECT_TRUE(node.PutProps(&names, &texts, 0));
  EXPECT_EQ(op->GetPropertyByName("Feed"), Variant(12.5));
}

TEST_F(NodesTest, ChangedReportsAndToolKey) {
  AddPart("Plate");
  auto ts = AddToolSet();
  auto op = AddOperation("SideMilling", 1);
  op->SetPropertyByName("CAM_ParentName", Variant("Plate"));
  CCAMBlockSet node;
  int changed = -1;
  ASSERT_TRUE(node.InitFromBlockSet(op, &changed));
  // The group keys go from the outside in: the parent part, the tool as its number and name, then
  // the operation's group. The images checked below use the same order.
  EXPECT_EQ(node.m_arrGroupNames,
            (common::StringArray{"Plate", "T1 - " + ts->GetToolByPosition(1)->Name(),
                                 node.m_strGroupName}));
  EXPECT_EQ(node.m_arrGroupImages[0], kPartKeyImage);
  EXPECT_EQ(node.m_arrGroupImages[1], kToolKeyImageBase + ToolKind(ts->GetToolByPosition(1)));
  EXPECT_EQ(node.m_arrGroupImages[2], kGroupKeyImage);
  node.InitFromBlockSet(op, &changed);
  // Nothing was touched in between, so the flag must be set to 0 by the call itself; it still held
  // the result of the first load.
  EXPECT_EQ(changed, 0);
  // The tool is renamed and not the operation. The node must notice it because the tool's name is
  // part of its group key.
  ts->GetToolByPosition(1)->SetName("Renamed");
  node.InitFromBlockSet(op, &changed);
  EXPECT_EQ(changed, 1);
  // The side-milling node lists CAM_PartID first and CAM_Name second.
  node.InitPropNames(format_);
  // Stops the test before the two entries are read, as indexing a shorter array would be
  // undefined.
  ASSERT_GE(node.m_arrPropNames.size(), 2u);
  EXPECT_EQ(node.m_arrPropNames[0], "CAM_PartID");
  EXPECT_EQ(node.m_arrPropNames[1], "CAM_Name");
}

TEST_F(NodesTest, IndexMovedByTheStoreIsAChange) {
  AddPart();
  auto first = AddOperation("Drilling", 1);
  auto second = AddOperation("Drilling", 1);
  CCAMBlockSet node;
  int changed = -1;
  node.InitFromBlockSet(second, &changed);
  EXPECT_EQ(node.m_nIndex, 1);
  // Moves the operation in the store without telling the node, which still holds index 1 until it
  // is initialised again.
  second->SetIndex(0);
  node.InitFromBlockSet(second, &changed);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(node.m_nIndex, 0);
}

TEST_F(NodesTest, PartNode) {
  auto part = AddPart("");
  part->SetPropertyByName("CAM_PartName", Variant(""));
  CCAMPart node;
  ASSERT_TRUE(node.InitFromPart(part));
  EXPECT_EQ(node.m_strName, "-");
  // Shown, not written, until the part is edited.
  EXPECT_EQ(part->GetPropertyByName("CAM_PartName").ToString(), "");
  EXPECT_EQ(node.m_nTypeIndex, 1);
}

TEST_F(NodesTest, LoadObjectsReportsItsProgress) {
  AddPart();
  for (int i = 0; i < 5; ++i) AddOperation("Drilling", 1);
  PaletteObjects objects;
  std::vector<std::string> texts;
  // The last argument is the text sent when the load has finished, so that the status line does
  // not stay on a scan message.
  objects.LoadObjects(
      format_, [&](const std::string& t, int32_t) { texts.push_back(t); }, "Ready");
  EXPECT_EQ(objects.BlockSets().size(), 5u);
  EXPECT_EQ(objects.Parts().size(), 1u);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts.front(), "Scan CAM Blocks ...");
  // Progress counts from zero, so the last of five operations is announced as 4. It is next to
  // last because the closing text follows it.
  EXPECT_EQ(texts[texts.size() - 2], "Scanning CAM Block - (4 of 5)");
  EXPECT_EQ(texts.back(), "Ready");
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(objects.BlockSets()[i]->m_nIndex, i);
}

// A load of the palette and a group's rows read the code system's work offsets once each,
// however many operations show them; outside those every node reads them afresh.
TEST_F(NodesTest, ALoadAndAGroupsRowsReadTheWorkOffsetsOnce) {
  AddPart();
  // Every operation gets an empty offset, so each one needs the list; a stored offset would be
  // shown without it.
  for (int i = 0; i < 5; ++i)
    AddOperation("Drilling", 1)->SetPropertyByName("CAM_OperationWorkCoordOffset", Variant(""));
  testing::ScopedFanucGenerator generator;
  // The counter is static and keeps its value, so it is set to zero before each step that is
  // measured.
  testing::OffsetsGenerator::asked = 0;
  PaletteObjects objects;
  objects.LoadObjects(format_);
  ASSERT_EQ(objects.BlockSets().size(), 5u);
  EXPECT_EQ(testing::OffsetsGenerator::asked, 1);
  // Plain pointers into the list: the objects stay owned by PaletteObjects, which must outlive
  // this vector.
  std::vector<CCAMBlockSet*> nodes;
  for (const auto& n : objects.BlockSets()) nodes.push_back(n.get());
  testing::OffsetsGenerator::asked = 0;
  const auto rows = GroupRows(nodes);
  EXPECT_EQ(testing::OffsetsGenerator::asked, 1);
  const auto offset = std::find_if(rows.begin(), rows.end(), [](const PropertyRow& r) {
    return r.key == "CAM_OperationWorkCoordOffset";
  });
  ASSERT_NE(offset, rows.end());
  // A group's row shows the code G54, while GetProps on a single node gives the variable behind
  // it, #CoordinateOffset1.
  EXPECT_EQ(offset->value, "G54");
  testing::OffsetsGenerator::asked = 0;
  const common::StringArray names{"CAM_OperationWorkCoordOffset"};
  for (CCAMBlockSet* node : nodes) {
    common::StringArray values;
    node->GetProps(&names, &values);
    EXPECT_EQ(values.at(0), "#CoordinateOffset1");
  }
  // Five nodes, five questions: the shared answer ended with GroupRows, so a changed code system
  // cannot leave old offsets on show.
  EXPECT_EQ(testing::OffsetsGenerator::asked, 5);
}

}  // namespace
}  // namespace ncpanel
