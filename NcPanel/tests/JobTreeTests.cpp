// The job tree: filled from the job and kept in step with the store's notices.
#include "AdvancedTree.h"
#include "ObjectFactory.h"
#include "PaletteFixture.h"
#include "PanelSite.h"
#include "StoreAccess.h"

#include <vector>

namespace ncpanel::testing {
namespace {

using com::Variant;

// Opens the sample plate and checks that the palette's tree agrees with the job store. Where a
// test changes the job, it writes to the store first and then calls the panel site's notice
// itself. That order matters: a notice passes numbers alone, so the store must already hold the
// new state when the tree looks it up. The results are read back as indented lines, as operation
// labels or as the current item.
class JobTreeTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    ASSERT_NE(OpenPlate(), nullptr);
    window->ActiveView()->repaint();
    Pump();
  }
  // A new drilling operation with T2 in the store (not yet shown).
  int32_t InsertOperation(const char* name, int32_t tool = 2) {
    auto store = Store();
    auto bs = com::ObjectFactory::Instance().CreateAs<jobstore::CAMBlockSet>(
        jobstore::progid::kCAMBlockSet);
    bs->Init();
    bs->SetPropertyByName("OperationType", Variant("Drilling"));
    bs->SetPropertyByName("CAM_Name", Variant(name));
    auto part = store->GetSelectedPart();
    // With no part selected the operation is stored under part ID 0.
    bs->SetPropertyByName("CAM_PartID", Variant(part ? part->ID() : int32_t{0}));
    bs->SetPropertyByName("ToolNumber", Variant(tool));
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method has
    // to give back the ID.
    EXPECT_TRUE(store->InsertBlockSet(bs));
    return bs->ID();
  }
  CNcPanelSite& Site() { return *CNcPanelSite::Instance(); }
  std::string SelectedText() const {
    auto* item = palette->Dialog()->Tree()->currentItem();
    return item ? item->text(0).toStdString() : std::string();
  }
};

TEST_F(JobTreeTest, ThePlateIsGroupedByPartToolAndOperationGroup) {
  const auto lines = TreeLines();
  // Three levels stand above an operation, so two operations with different tools make seven
  // lines: the part, then tool, group and operation twice. A wrong count stops the test before the
  // fixed indexes below are used.
  ASSERT_EQ(lines.size(), 7u) << ::testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("[30]"), std::string::npos);
  // rfind with start position 0 can match at the very beginning alone, so this is a prefix test
  // that includes the indent.
  EXPECT_EQ(lines[1].rfind("  T1 - ", 0), 0u);
  EXPECT_EQ(lines[2].rfind("    Operation-", 0), 0u);
  EXPECT_NE(lines[2].find("[44]"), std::string::npos);
  EXPECT_NE(lines[3].find("[8]"), std::string::npos);
  EXPECT_EQ(lines[4].rfind("  T2 - ", 0), 0u);
  EXPECT_NE(lines[6].find("[7]"), std::string::npos);
}

TEST_F(JobTreeTest, NoticesOfNewOperationsPlaceThem) {
  const auto before = OperationLabels();
  const int32_t first = InsertOperation("First");
  // -1 as the second argument puts the operation before all others, while 0 below puts it after
  // them.
  Site().OnAddBlockSet(first, -1);
  EXPECT_EQ(OperationLabels().front(), "First");
  EXPECT_EQ(SelectedText(), "First");

  // T1's existing group stands before T2's, so coming last in the labels shows that the place
  // asked for wins over joining the earlier group of the same tool.
  const int32_t last = InsertOperation("Last", 1);
  Site().OnAddBlockSet(last, 0);
  EXPECT_EQ(OperationLabels().back(), "Last");
}

TEST_F(JobTreeTest, ANewOperationAfterOneNotShownGoesToTheEndOfItsGroup) {
  const int32_t id = InsertOperation("After");
  // No operation shown in the tree has this ID, so the place to insert after cannot be found.
  Site().OnAddBlockSet(id, 999999);
  const auto lines = TreeLines();
  // T2's group ends with the new operation.
  EXPECT_EQ(lines.back().find("After"), 6u) << ::testing::PrintToString(lines);
}

TEST_F(JobTreeTest, DeletingTheOnlyOperationOfAToolRemovesItsEmptyGroups) {
  const auto ids = StoreOrder();
  ASSERT_EQ(ids.size(), 2u);
  Store()->RemoveBlockSetByID(ids[1]);
  Site().OnDeleteBlockSet(ids[1]);
  for (const auto& line : TreeLines()) EXPECT_EQ(line.find("T2 - "), std::string::npos) << line;
  EXPECT_EQ(OperationLabels().size(), 1u);
}

TEST_F(JobTreeTest, DeletingTheLastOperationEmptiesThePropertyPane) {
  Dlg().ShowPropertyList(true);
  // The IDs are gathered once, before the first removal, so the loop does not walk the store while
  // it shrinks.
  for (int32_t id : StoreOrder()) {
    Store()->RemoveBlockSetByID(id);
    Site().OnDeleteBlockSet(id);
  }
  EXPECT_EQ(Dlg().PropList()->GetItemCount(), 0);
  EXPECT_TRUE(Dlg().Rows().empty());
}

TEST_F(JobTreeTest, AToolChangeMovesTheNodeToItsNewGroupAndKeepsItSelected) {
  const auto ids = StoreOrder();
  auto* node = Dlg().Objects().FindObjectById(ids[0]);
  ASSERT_NE(node, nullptr);
  Dlg().SelectNodeItem(Dlg().FindNodeItem(node));
  const std::string label = SelectedText();
  Store()->GetBlockSetByID(ids[0])->SetPropertyByName("ToolNumber", Variant(int32_t{2}));
  Site().OnChange(8, ids[0]);
  EXPECT_EQ(SelectedText(), label);
  // The item is taken from the tree again, since moving to another group may have replaced the one
  // selected before.
  auto* item = Dlg().Tree()->currentItem();
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->parent(), nullptr);
  ASSERT_NE(item->parent()->parent(), nullptr);
  // One level up from an operation is its operation group, two levels up is its tool.
  EXPECT_EQ(item->parent()->parent()->text(0).toStdString().rfind("T2 - ", 0), 0u);
}

TEST_F(JobTreeTest, ARenameNoticeShowsTheNewLabel) {
  const auto ids = StoreOrder();
  Store()->GetBlockSetByID(ids[1])->SetPropertyByName("CAM_Name", Variant("Renamed pocket"));
  Site().OnChange(8, ids[1]);
  const auto labels = OperationLabels();
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Renamed pocket"), labels.end());
}

// The tree lays its rows out at one height while every label is one line, and a name
// that breaks into two lines still gets the taller row it needs.
TEST_F(JobTreeTest, EveryRowIsLaidOutAtTheHeightItsLabelNeeds) {
  auto* tree = Dlg().Tree();
  auto rows = [tree] {
    // A row inside a collapsed branch has an empty visual rectangle, so all branches are opened
    // before heights are compared.
    tree->expandAll();
    std::vector<QModelIndex> out;
    // A work list that starts with the invalid index, which stands for the model's root. A row
    // found is both a result and a parent still to be searched, so the walk reaches any depth.
    std::vector<QModelIndex> todo{QModelIndex()};
    while (!todo.empty()) {
      QModelIndex parent = todo.back();
      todo.pop_back();
      for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
        out.push_back(tree->model()->index(r, 0, parent));
        todo.push_back(out.back());
      }
    }
    return out;
  };
  auto expectHeightsAsNeeded = [&](const char* when) {
    for (const QModelIndex& i : rows())
      EXPECT_EQ(tree->visualRect(i).height(), tree->sizeHintForIndex(i).height())
          << when << ": " << i.data().toString().toStdString();
  };
  const auto before = rows();
  ASSERT_GE(before.size(), 5u);
  const int oneLine = tree->sizeHintForIndex(before.front()).height();
  // With this flag Qt measures one row and uses its height for the rest, so it can stay on only
  // while the labels are equally tall.
  EXPECT_TRUE(tree->uniformRowHeights());
  expectHeightsAsNeeded("as opened");

  const auto ids = StoreOrder();
  Store()->GetBlockSetByID(ids[1])->SetPropertyByName("CAM_Name", Variant("Pocket\nsecond line"));
  Site().OnChange(8, ids[1]);
  expectHeightsAsNeeded("after a two-line name");
  // Without this flag the loop would also pass if the two-line label never reached the tree.
  bool found = false;
  for (const QModelIndex& i : rows())
    if (i.data().toString().contains("second line")) {
      found = true;
      EXPECT_GT(tree->visualRect(i).height(), oneLine);
    }
  EXPECT_TRUE(found);
}

TEST_F(JobTreeTest, ASegmentNotOfAToolpathSelectsTheOperationOnly) {
  const auto ids = StoreOrder();
  auto d = host::Application::Instance()->ActiveDrawing();
  // A plain point of the drawing, so its ID belongs to no segment of the operation's toolpath.
  auto point = d->Graphics().AddPoint(1, 1, 0);
  Site().OnSelectBlockSet(ids[1], point->ID());
  auto* node = Dlg().Objects().FindObjectById(ids[1]);
  EXPECT_EQ(Dlg().Tree()->currentItem(), Dlg().FindNodeItem(node));
}

}  // namespace
}  // namespace ncpanel::testing
