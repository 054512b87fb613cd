// A damaged job opens with every operation shown and nothing crashes.
#include "Commands.h"
#include "ObjectFactory.h"
#include "PaletteFixture.h"
#include "StoreAccess.h"

namespace ncpanel::testing {
namespace {

using com::Variant;

// The job starts on a new drawing, so the six operations added here are all that the counts below
// expect. They hold six only if none is dropped for its bad value, and only if the two operations
// that share the name Twin stay apart.
TEST_F(PaletteTest, ADamagedJobShowsEveryOperation) {
  window->NewDrawing();
  Pump();
  auto add = [&](const auto& damage) { AddDamagedOperation(damage); };
  add([](auto& bs) { bs.SetPropertyByName("OperationType", Variant("NoSuchKind")); });
  add([](auto& bs) { bs.SetPropertyByName("OperationType", Variant(int32_t{42})); });
  add([](auto& bs) { bs.SetPropertyByName("CAM_PartID", Variant(int32_t{99999})); });
  add([](auto& bs) { bs.SetPropertyByName("CAM_ParentName", Variant(std::string(100000, 'p'))); });
  add([](auto& bs) { bs.SetPropertyByName("CAM_Name", Variant("Twin")); });
  add([](auto& bs) { bs.SetPropertyByName("CAM_Name", Variant("Twin")); });
  ASSERT_TRUE(Dlg().Refresh());
  EXPECT_EQ(OperationLabels().size(), 6u);
  // The tree labels and the object list are counted separately, so an operation that is read but
  // gets no tree node is noticed too.
  EXPECT_EQ(Dlg().Objects().BlockSets().size(), 6u);
  // Unknown kinds get picture 2.
  EXPECT_EQ(Dlg().Objects().BlockSets()[0]->m_nTypeIndex, 2);
  // The step sets item to null, so the body runs at most once: the first top-level node is
  // selected if there is one, and an empty tree is skipped.
  for (auto* item = Dlg().Tree()->topLevelItem(0); item; item = nullptr) Dlg().SelectNodeItem(item);
  Dlg().ShowSelection();
}

// The palette reads and browses a damaged job without changing it: the names it makes up
// for operations without one are shown, not written.
TEST_F(PaletteTest, ADamagedJobKeepsItsData) {
  window->NewDrawing();
  Pump();
  auto store = Store();
  auto add = [&](const auto& damage) { AddDamagedOperation(damage, true); };
  add([](auto& bs) { bs.SetPropertyByName("OperationType", Variant()); });
  add([](auto& bs) { bs.SetPropertyByName("OperationType", Variant(int32_t{42})); });
  add([](auto& bs) { bs.SetPropertyByName("CAM_PartID", Variant(int32_t{99999})); });
  add([](auto& bs) { bs.SetPropertyByName("CAM_ParentName", Variant(std::string(100000, 'p'))); });
  add([](auto& bs) { bs.SetPropertyByName("CAM_Name", Variant("")); });
  add([](auto& bs) { bs.SetPropertyByName("OperationGroupName", Variant("")); });
  // The order matters to the checks at the end, which index by position: after[4][4] is CAM_Name
  // of the fifth operation and after[5][5] is OperationGroupName of the sixth.
  const std::vector<std::string> keys = {"OperationType",   "ToolNumber",     "CAM_PartID",
                                         "CAM_ParentName",  "CAM_Name",       "OperationGroupName",
                                         "OperationNumber", "ShowTrajectory", "ShowBody"};
  // Reads from the store and not from the palette's nodes, so a value the palette wrote back would
  // show as a difference.
  auto snapshot = [&] {
    std::vector<std::vector<std::string>> all;
    for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) {
      std::vector<std::string> values;
      for (const auto& key : keys)
        values.push_back(store->GetBlockSetByInd(i)->GetPropertyByName(key).ToString());
      all.push_back(values);
    }
    return all;
  };
  const auto before = snapshot();
  ASSERT_TRUE(Dlg().Refresh());
  // The property view is switched on before the nodes are selected, so browsing the properties is
  // covered by the comparison as well.
  Dlg().OnCommand(cmd::kViewProperties);
  for (const auto& node : Dlg().Objects().BlockSets()) {
    Dlg().SelectNodeItem(Dlg().FindNodeItem(node.get()));
    Pump();
  }
  EXPECT_EQ(OperationLabels().size(), before.size());
  const auto after = snapshot();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after, before);
  EXPECT_TRUE(after[4][4].empty());
  EXPECT_TRUE(after[5][5].empty());
  // These are the two operations stored with an empty name and an empty group name. Their nodes
  // carry text although the store still holds none.
  EXPECT_FALSE(Dlg().Objects().BlockSets()[4]->m_strName.empty());
  EXPECT_FALSE(Dlg().Objects().BlockSets()[5]->m_strGroupName.empty());
}

TEST_F(PaletteTest, AMissingFormatFileShowsEmptyPropertyLists) {
  // The file has to go before the plate is reopened, so that the palette under test starts without
  // it.
  std::filesystem::remove(camHome.Path() / "Palettes" / "CAMPropsFormat.cam");
  QWidget* again = ReopenOnPlate();
  ASSERT_NE(again, nullptr);
  Dlg().SelectNodeItem(Dlg().FindNodeItem(Dlg().Objects().BlockSets().front().get()));
  EXPECT_EQ(Dlg().PropList()->GetItemCount(), 0);
  EXPECT_EQ(OperationLabels().size(), 2u);
  delete again;
}

}  // namespace
}  // namespace ncpanel::testing
