// The palette's tree follows Undo and Redo in the window: what a step took back or brought
// back (an operation removed, made again) is what the tree shows, with no node left over.
#include "HostPaletteFixture.h"
#include "Nodes.h"
#include "StoreAccess.h"

namespace {

namespace fs = std::filesystem;

class NoGhostInTheTree : public hostpalette::HostPaletteTest {
 protected:
  // The store IDs of the operations the tree shows, in tree order.
  std::vector<int32_t> TreeOperations() {
    std::vector<int32_t> ids;
    for (auto* item : OperationItems())
      if (const auto* node = dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(item)))
        ids.push_back(static_cast<int32_t>(node->m_nID));
    return ids;
  }
  std::vector<int32_t> JobOperations() {
    std::vector<int32_t> ids;
    auto store = ncpanel::CreateJobStore();
    for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) ids.push_back(store->GetBlockSetByInd(i)->ID());
    return ids;
  }
  // Long enough for the window's repaint and the palette's state timer.
  void Settle() {
    hostpalette::Pump();
    QTest::qWait(hostpalette::kSettleMs);
    hostpalette::Pump();
  }
};

TEST_F(NoGhostInTheTree, AnOperationTakenBackOrBroughtBackByUndoAndRedoIsWhatTheTreeShows) {
  fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd", work / "plate.kcd");
  ASSERT_TRUE(Open(work / "plate.kcd"));
  constexpr int32_t kPocket = 147;
  const std::vector<int32_t> all = JobOperations();
  ASSERT_EQ(TreeOperations(), all);
  QTreeWidgetItem* pocket = nullptr;
  for (auto* item : OperationItems())
    if (const auto* node = dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(item)))
      if (static_cast<int32_t>(node->m_nID) == kPocket) pocket = item;
  ASSERT_TRUE(pocket);
  Dlg().SelectNodeItem(pocket);
  messages->QueueAnswer(ui::IDYES);
  Dlg().OnDeleteNode();
  Settle();
  const std::vector<int32_t> without = JobOperations();
  ASSERT_EQ(without.size(), all.size() - 1);
  EXPECT_EQ(TreeOperations(), without);

  window->Undo();
  Settle();
  EXPECT_EQ(JobOperations(), all);
  EXPECT_EQ(TreeOperations(), all) << "the operation Undo brought back is not in the tree";

  window->Redo();
  Settle();
  EXPECT_EQ(JobOperations(), without);
  EXPECT_EQ(TreeOperations(), without) << "the operation Redo took away is still in the tree";
}

}  // namespace
