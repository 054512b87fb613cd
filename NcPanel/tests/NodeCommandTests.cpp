// Reordering operations by dragging them, and the node menu's commands.
#include <QMenu>

#include "AdvancedTree.h"
#include "Application.h"
#include "Commands.h"
#include "FaultInjection.h"
#include "ObjectFactory.h"
#include "OperationEngine.h"
#include "PaletteFixture.h"
#include "StoreAccess.h"

namespace ncpanel::testing {
namespace {

using com::Variant;
using common::HTREEITEM;

// An engine that computes an operation by keeping it as it is: the operations here hold no
// holes, and the code pane computes each operation again before it shows its code.
struct KeepingEngine : com::Object {
  // Accepts the setting of UseUndo and reports success for UpdateBlockSet without touching the
  // operation. Any other call throws, so a test that comes to need more of the engine fails with
  // the name of the missing member.
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>&) override {
    if (name == "UseUndo" && kind == com::InvokeKind::PropertyPut) return {};
    if (name == "UpdateBlockSet") return Variant(true);
    throw com::ComError(com::E_NOTIMPL, std::string(name));
  }
};

// A new drawing with part P1 and the drilling operations A, B, C, D (tool 1, group "G"),
// so the tree shows them in store order under one group path.
class FourOperationsTest : public PaletteTest {
 protected:
  // As a member it is registered before SetUp runs and stays until the fixture is destroyed, so
  // the operations made in between find this engine.
  com::ObjectFactory::ScopedRegistration engine_{engines::EngineProgId("Drilling"), "",
                                                  [] { return std::make_shared<KeepingEngine>(); }};
  void SetUp() override {
    PaletteTest::SetUp();
    window->NewDrawing();
    Pump();
    auto store = Store();
    auto part =
        com::ObjectFactory::Instance().CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
    part->Init();
    part->SetPropertyByName("CAM_PartName", Variant("P1"));
    // The ID is taken from the object that InsertPart returns, and the operations below refer to
    // it.
    partId = store->InsertPart(part)->ID();
    for (const char* name : {"A", "B", "C", "D"}) AddOperation(name, "G", partId);
    // The operations went straight into the store without a notice, so the tree has to be rebuilt
    // to show them.
    Dlg().Refresh();
  }
  // Adds one drilling operation at the end of the store and returns its ID. The tree is left as it
  // is, so callers refresh it afterwards.
  int32_t AddOperation(const char* name, const char* group, int32_t part) {
    auto bs = com::ObjectFactory::Instance().CreateAs<jobstore::CAMBlockSet>(
        jobstore::progid::kCAMBlockSet);
    bs->Init();
    bs->SetPropertyByName("OperationType", Variant("Drilling"));
    bs->SetPropertyByName("CAM_Name", Variant(name));
    bs->SetPropertyByName("OperationGroupName", Variant(group));
    bs->SetPropertyByName("CAM_PartID", Variant(part));
    bs->SetPropertyByName("CAM_ParentName", Variant("P1"));
    bs->SetPropertyByName("ToolNumber", Variant(int32_t{1}));
    // The hole it drills.
    auto hole =
        host::Application::Instance()->ActiveDrawing()->Graphics().AddCircle(0, 0, 0, 3, 0, 0);
    // The hole is made first because its ID is part of the value: a circle with ID 57 gives "57:".
    bs->SetPropertyByName("CAM_CtrGrs", Variant(std::to_string(hole->ID()) + ":"));
    EXPECT_TRUE(Store()->InsertBlockSet(bs));
    return bs->ID();
  }
  // Joins the names in store order without a separator, so the untouched job reads "ABCD" and a
  // rename of B to Bore reads "ABoreCD".
  std::string StoreNames() const {
    std::string names;
    auto store = Store();
    for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i)
      names += store->GetBlockSetByInd(i)->GetPropertyByName("CAM_Name").ToString();
    return names;
  }
  // The same form as StoreNames but read from the tree, so one expected string can check both.
  std::string TreeNames() const {
    std::string names;
    for (const auto& label : OperationLabels()) names += label;
    return names;
  }
  // Searches all levels for an item whose whole label matches and returns the first one, or null
  // if there is none. Groups are found as well as operations. A refresh may replace the items, so
  // look them up again after one.
  HTREEITEM ItemOf(const std::string& label) const {
    for (auto* node : palette->Dialog()->Tree()->findItems(QString::fromStdString(label),
                                                           Qt::MatchExactly | Qt::MatchRecursive))
      return node;
    return nullptr;
  }
  int32_t partId = 0;
};

struct Drop {
  const char* name;
  const char* drag;    // an operation's label, or "BC" for a group holding B and C
  const char* target;  // a label, or "" for the end
  // The names expected after the drop, in the store and in the tree alike.
  const char* order;
};

// The drop's name stands for it in test listings, which stay the same run to run.
void PrintTo(const Drop& d, std::ostream* os) { *os << d.name; }

class DropTest : public FourOperationsTest, public ::testing::WithParamInterface<Drop> {};

// The dragged operations are taken out and put back right before the target. B onto D: ABCD
// without B is ACD, and B before D gives ACBD. The group of B and C onto A leaves AD and then
// gives BCAD.
TEST_P(DropTest, PutsTheOperationRightBeforeItsTargetInStoreAndTree) {
  const Drop& d = GetParam();
  HTREEITEM drag = nullptr;
  if (std::string(d.drag) == "BC") {
    // B and C get a group of their own between A and D.
    for (const char* name : {"B", "C"}) {
      auto store = Store();
      for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) {
        auto bs = store->GetBlockSetByInd(i);
        if (bs->GetPropertyByName("CAM_Name").ToString() == name)
          bs->SetPropertyByName("OperationGroupName", Variant("H"));
      }
    }
    // Regroups the tree by the new names, so the item to drag can be looked up only after this.
    Dlg().Refresh();
    drag = ItemOf("B")->parent();
    ASSERT_EQ(drag->text(0).toStdString(), "H");
  } else {
    drag = ItemOf(d.drag);
  }
  // The end of the tree is asked for with a marker value, not with a null item, so a label that is
  // not found still fails the check below.
  HTREEITEM target = *d.target ? ItemOf(d.target) : common::TVI_LAST;
  ASSERT_NE(drag, nullptr);
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(Dlg().OnTreeDropItem(drag, target));
  EXPECT_EQ(StoreNames(), d.order);
  EXPECT_EQ(TreeNames(), d.order);
  // The part's program takes the operations in the store's order.
  Dlg().OnCommand(cmd::kViewCode);
  Dlg().SelectNodeItem(ItemOf("P1"));
  Dlg().ShowSelection();
  Pump();
  std::vector<int32_t> programOrder;
  // An operation can have several keys in a row, which count once here: keys of 5, 5, 7, 7 give 5,
  // 7. If an operation's code were split by another's, its ID would come up twice and the
  // comparison would fail.
  for (const auto& key : Dlg().GCodeMap().Keys())
    if (programOrder.empty() || programOrder.back() != key.nBlockSetID)
      programOrder.push_back(key.nBlockSetID);
  EXPECT_EQ(programOrder, StoreOrder());
}

INSTANTIATE_TEST_SUITE_P(Drops, DropTest,
                         ::testing::Values(Drop{"DownOntoD", "B", "D", "ACBD"},
                                           Drop{"UpOntoB", "D", "B", "ADBC"},
                                           Drop{"FirstToEnd", "A", "", "BCDA"},
                                           Drop{"GroupOntoA", "BC", "A", "BCAD"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each store read of a refresh failed in turn: the tree shows what could be read and the
// status line, once the refresh is done, says what could not and why; a refresh that shows
// no failure shows the whole job. The next refresh shows the whole job again.
TEST_F(FourOperationsTest, ARefreshThatCannotReadAValueSaysWhyOnTheStatusLine) {
  const QString quiet = Dlg().Progress()->GetText();
  const std::vector<std::string> whole = TreeLines();
  int reads = 0;
  {
    // No fault is armed in this scope; it counts the store reads of one undisturbed refresh, which
    // sets how many rounds the loop needs.
    com::faults::Scope counting;
    ASSERT_TRUE(Dlg().Refresh());
    reads = com::faults::Counted()["store read"];
  }
  ASSERT_GT(reads, 0);
  EXPECT_EQ(Dlg().Progress()->GetText(), quiet);
  int noted = 0;
  for (int n = 1; n <= reads; ++n) {
    const std::string injected = com::faults::InjectedText("store read", n);
    // Puts the quiet text back, so a message from an earlier round cannot be taken for this one's.
    Dlg().Progress()->SetText(quiet);
    {
      // Fails the nth store read. The scope closes before the status line and the tree are
      // examined, so those checks and the next refresh run without the fault.
      com::faults::Scope armed("store read", n);
      ASSERT_TRUE(Dlg().Refresh());
    }
    const std::string said = Dlg().Progress()->GetText().toStdString();
    if (said.find(injected) != std::string::npos) {
      ++noted;
      EXPECT_TRUE(said.starts_with("A display value could not be read: ") ||
                  said.starts_with("The job could not be read whole: "))
          << said;
    } else {
      // A failure that was not reported is accepted only if it cost the tree nothing.
      EXPECT_EQ(TreeLines(), whole) << "read " << n << " failed unseen";
    }
    ASSERT_TRUE(Dlg().Refresh());
    EXPECT_EQ(TreeLines(), whole);
  }
  // Guards against a loop in which no failure was ever reported, since the other branch alone
  // would pass.
  EXPECT_GT(noted, 0);
}

TEST_F(FourOperationsTest, DroppingAGroupOntoItsOwnMemberBeepsAndChangesNothing) {
  // All four operations share this group, so the target C lies inside what is dragged and there is
  // no place before it to move to.
  HTREEITEM group = ItemOf("B")->parent();
  EXPECT_FALSE(Dlg().OnTreeDropItem(group, ItemOf("C")));
  EXPECT_EQ(messages->Beeps().size(), 1u);
  EXPECT_EQ(StoreNames(), "ABCD");
}

TEST_F(FourOperationsTest, DroppingOntoAGroupPutsItBeforeTheGroupsFirstOperation) {
  // E is stored last and in a group of its own, so landing in front of A is a move across the
  // whole job.
  AddOperation("E", "K", partId);
  Dlg().Refresh();
  HTREEITEM groupG = ItemOf("A")->parent();
  EXPECT_TRUE(Dlg().OnTreeDropItem(ItemOf("E"), groupG));
  EXPECT_EQ(StoreNames(), "EABCD");
}

TEST_F(PaletteTest, ADropWithOneOperationInTheJobDoesNothing) {
  window->NewDrawing();
  Pump();
  Dlg().Refresh();
  // The new drawing has no operation to drag, hence the null item; the drop has to answer false
  // without reading through it.
  EXPECT_FALSE(Dlg().OnTreeDropItem(nullptr, common::TVI_LAST));
}

// ---- the node menu -------------------------------------------------------------------------

std::map<int, QAction*> Actions(QMenu* menu) {
  // Keyed by the command number kept in the action's data. Separators are left out because they
  // stand for no command. The menu owns the actions, so the pointers last no longer than the menu.
  std::map<int, QAction*> actions;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) actions[a->data().toInt()] = a;
  return actions;
}

QPoint LabelPoint(common::CObjectsTree* tree, HTREEITEM item) {
  // The rectangle is relative to the visible area, so the item is scrolled into view before it is
  // measured.
  tree->scrollToItem(item);
  return tree->visualItemRect(item).topLeft() + QPoint(8, 4);  // on the icon
}

TEST_F(FourOperationsTest, MenuStatesFollowTheNodeKind) {
  auto* tree = Dlg().Tree();
  HTREEITEM a = ItemOf("A");
  Dlg().SelectNodeItem(a);
  // BuildNodeMenu hands the menu over to its caller, so the test has to delete it.
  std::unique_ptr<QMenu> menu(Dlg().BuildNodeMenu(LabelPoint(tree, a)));
  ASSERT_NE(menu, nullptr);
  auto actions = Actions(menu.get());
  EXPECT_TRUE(actions[CNcPanelDlg::kDelete]->isEnabled());
  EXPECT_TRUE(actions[CNcPanelDlg::kHighlight]->isEnabled());

  struct Group {
    HTREEITEM item;
    bool renamable;
  };
  // Climbs from the operation through its group and its tool to the part. Of these three the tool
  // alone cannot be renamed, as its label is made from the tool's number and name.
  HTREEITEM groupG = a->parent(), tool = groupG->parent(), part = tool->parent();
  for (const Group& g : {Group{groupG, true}, Group{tool, false}, Group{part, true}}) {
    Dlg().SelectNodeItem(g.item);
    std::unique_ptr<QMenu> groupMenu(Dlg().BuildNodeMenu(LabelPoint(tree, g.item)));
    ASSERT_NE(groupMenu, nullptr) << g.item->text(0).toStdString();
    auto ga = Actions(groupMenu.get());
    EXPECT_FALSE(ga[CNcPanelDlg::kHighlight]->isEnabled());
    EXPECT_FALSE(ga[CNcPanelDlg::kRunSimulator]->isEnabled());
    EXPECT_EQ(ga[CNcPanelDlg::kRename]->isEnabled(), g.renamable) << g.item->text(0).toStdString();
  }
}

// The menu's switches show what the drawing shows: an operation whose switch was never
// written shows its toolpath and removed material.
TEST_F(FourOperationsTest, TheShowSwitchesAreCheckedWhileTheOperationShows) {
  struct Row {
    const char* value;  // null: the switch is not written
    bool checked;
  };
  // Null takes the switch off the operation's graphic, while the other rows write it as a 16-bit
  // number. The three rows show that a missing switch counts as 1 and not as 0.
  for (const Row& row : {Row{nullptr, true}, Row{"1", true}, Row{"0", false}}) {
    SCOPED_TRACE(row.value ? row.value : "not written");
    auto op = Store()->GetBlockSetByInd(0)->GetGraphic();
    for (const char* key : {"ShowTrajectory", "ShowBody"}) {
      if (row.value)
        op->SetProperty(key, Variant(static_cast<int16_t>(std::stoi(row.value))));
      else
        op->Properties().Remove(key);
    }
    Dlg().Refresh();
    HTREEITEM a = ItemOf("A");
    Dlg().SelectNodeItem(a);
    std::unique_ptr<QMenu> menu(Dlg().BuildNodeMenu(LabelPoint(Dlg().Tree(), a)));
    ASSERT_NE(menu, nullptr);
    auto actions = Actions(menu.get());
    EXPECT_EQ(actions[CNcPanelDlg::kShowToolPath]->isChecked(), row.checked);
    EXPECT_EQ(actions[CNcPanelDlg::kShowRemovedMaterial]->isChecked(), row.checked);
  }
}

TEST_F(FourOperationsTest, ARightClickBesideTheLabelOpensNoMenu) {
  auto* tree = Dlg().Tree();
  HTREEITEM a = ItemOf("A");
  Dlg().SelectNodeItem(a);
  const QRect rect = tree->visualItemRect(a);
  // The point is at the height of the row but 150 pixels from its left edge, far past a label of
  // one letter. The item is selected beforehand, so the place of the click is what decides.
  EXPECT_EQ(Dlg().BuildNodeMenu(QPoint(rect.left() + 150, rect.center().y())), nullptr);
}

TEST_F(FourOperationsTest, HighlightLeavesOneOperationLitAndTogglesIt) {
  // Looks the operation up by name and returns its active state as text, or "?" if no operation
  // has that name.
  auto state = [&](const char* name) {
    auto store = Store();
    for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) {
      auto bs = store->GetBlockSetByInd(i);
      if (bs->GetPropertyByName("CAM_Name").ToString() == name)
        return bs->GetPropertyByName("CAM_BlockSetActive").ToString();
    }
    return std::string("?");
  };
  Dlg().SelectNodeItem(ItemOf("A"));
  Dlg().OnHighlight();
  Dlg().SelectNodeItem(ItemOf("B"));
  Dlg().OnHighlight();
  // State 3 marks the lit operation. Lighting B has to take it away from A.
  EXPECT_EQ(state("B"), "3");
  EXPECT_NE(state("A"), "3");
  // The selection is still B, so the same command now switches it off, and the highlighted ID goes
  // back to 0.
  Dlg().OnHighlight();
  EXPECT_NE(state("B"), "3");
  EXPECT_EQ(Dlg().HighlightedOperation(), 0);
}

TEST_F(FourOperationsTest, ADoubleClickHighlightsTheOperation) {
  auto* tree = Dlg().Tree();
  HTREEITEM b = ItemOf("B");
  ASSERT_NE(b, nullptr);
  Dlg().SelectNodeItem(b);
  // Sends the tree's signal directly, so the test depends neither on mouse positions nor on the
  // double-click interval.
  emit tree->itemDoubleClicked(b, 0);
  auto store = Store();
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) {
    auto bs = store->GetBlockSetByInd(i);
    // Compares two truth values: B has to be lit and the others must not be, so one line covers
    // both cases.
    EXPECT_EQ(bs->GetPropertyByName("CAM_BlockSetActive").ToString() == "3",
              bs->GetPropertyByName("CAM_Name").ToString() == "B")
        << bs->GetPropertyByName("CAM_Name").ToString();
  }
}

TEST_F(FourOperationsTest, RenamingAnOperationIsOneRecordRenameBlockSet) {
  auto d = host::Application::Instance()->ActiveDrawing();
  // Stands in for the name prompt: it receives the current name and returns the new one.
  Dlg().askName = [](const std::string& old) {
    EXPECT_EQ(old, "B");
    return std::optional<std::string>("Bore");
  };
  Dlg().SelectNodeItem(ItemOf("B"));
  Dlg().OnRename();
  EXPECT_EQ(d->UndoName(), "Rename BlockSet");
  EXPECT_EQ(StoreNames(), "ABoreCD");
  EXPECT_NE(ItemOf("Bore"), nullptr);
  d->Undo();
  EXPECT_EQ(StoreNames(), "ABCD");
}

TEST_F(FourOperationsTest, RenamingAnOperationGroupRenamesItsOperationsUnderOneRecord) {
  // An operation in another group, to show that the rename stays within the group selected.
  AddOperation("X", "Other", partId);
  Dlg().Refresh();
  auto d = host::Application::Instance()->ActiveDrawing();
  Dlg().askName = [](const std::string&) { return std::optional<std::string>("Roughing"); };
  Dlg().SelectNodeItem(ItemOf("A")->parent());
  Dlg().OnRename();
  EXPECT_EQ(d->UndoName(), "Rename Operation");
  auto groups = [&] {
    std::string names;
    auto store = Store();
    for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i)
      names += store->GetBlockSetByInd(i)->GetPropertyByName("OperationGroupName").ToString() + ",";
    return names;
  };
  EXPECT_EQ(groups(), "Roughing,Roughing,Roughing,Roughing,Other,");
  ASSERT_NE(ItemOf("Roughing"), nullptr);
  EXPECT_NE(ItemOf("Other"), nullptr);
  // One record: a single undo brings every old name back.
  d->Undo();
  const std::string restored = groups();
  // One capital G for each of the four operations restored. Neither "Other" nor "Roughing"
  // contains one, so the count cannot be met by accident.
  EXPECT_EQ(std::count(restored.begin(), restored.end(), 'G'), 4) << restored;
  EXPECT_EQ(restored.find("Roughing"), std::string::npos) << restored;
}

TEST_F(FourOperationsTest, RenamingAPartGroupRenamesThePartOfItsOperations) {
  // A second part is the store's selected one; the group clicked is P1's.
  auto other =
      com::ObjectFactory::Instance().CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  other->Init();
  other->SetPropertyByName("CAM_PartName", Variant("P2"));
  auto store = Store();
  const int32_t p2 = store->InsertPart(other)->ID();
  // With P2 selected in the store, a rename that went by the store's selection and not by the
  // clicked group would change the wrong part.
  store->SelectPartByID(p2, true);
  Dlg().Refresh();
  Dlg().askName = [](const std::string&) { return std::optional<std::string>("Plate"); };
  Dlg().SelectNodeItem(ItemOf("P1"));
  Dlg().OnRename();
  EXPECT_EQ(store->GetPartByID(partId)->GetPropertyByName("CAM_PartName").ToString(), "Plate");
  EXPECT_EQ(store->GetPartByID(p2)->GetPropertyByName("CAM_PartName").ToString(), "P2");
  EXPECT_NE(ItemOf("Plate"), nullptr);
  EXPECT_EQ(ItemOf("P1"), nullptr);
}

TEST_F(FourOperationsTest, CancelledRenameChangesNothing) {
  // An empty optional means the prompt was cancelled, which differs from an empty name.
  Dlg().askName = [](const std::string&) { return std::optional<std::string>(); };
  Dlg().SelectNodeItem(ItemOf("A"));
  Dlg().OnRename();
  EXPECT_EQ(StoreNames(), "ABCD");
}

TEST_F(FourOperationsTest, DeletingAGroupRemovesItsOperationsUnderOneRecordAndUndoBringsThemBack) {
  auto d = host::Application::Instance()->ActiveDrawing();
  Dlg().SelectNodeItem(ItemOf("A")->parent());
  // The answer is queued first because OnDeleteNode asks its question during the call. After the
  // No the group is still selected, so the second call asks about the same node.
  messages->QueueAnswer(ui::IDNO);
  Dlg().OnDeleteNode();
  EXPECT_EQ(StoreNames(), "ABCD");
  messages->QueueAnswer(ui::IDYES);
  Dlg().OnDeleteNode();
  EXPECT_EQ(StoreNames(), "");
  EXPECT_TRUE(OperationLabels().empty());
  EXPECT_EQ(d->UndoName(), "Delete node");
  window->Undo();
  EXPECT_EQ(StoreNames(), "ABCD");
}

TEST_F(FourOperationsTest, ShowToolPathOnAGroupHidesAllAndShowsThemAgain) {
  Dlg().SelectNodeItem(ItemOf("A")->parent());
  // True if all operations in the store hold this value for the key; it stops at the first that
  // differs.
  auto all = [&](const char* key, const char* value) {
    auto store = Store();
    for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i)
      if (store->GetBlockSetByInd(i)->GetPropertyByName(key).ToString() != value) return false;
    return true;
  };
  // The switch was never written, which counts as shown, so the first call hides the toolpaths and
  // the second shows them.
  Dlg().OnShowToolPath();
  EXPECT_TRUE(all("ShowTrajectory", "0"));
  Dlg().OnShowToolPath();
  EXPECT_TRUE(all("ShowTrajectory", "1"));
}

}  // namespace
}  // namespace ncpanel::testing
