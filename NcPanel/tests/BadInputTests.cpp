// A damaged job opens with every operation shown and nothing crashes.
#include "ObjectFactory.h"
#include "PaletteFixture.h"
#include "StoreAccess.h"

namespace ncpanel::testing {
namespace {

using com::Variant;

TEST_F(PaletteTest, ADamagedJobShowsEveryOperation) {
  window->NewDrawing();
  Pump();
  auto store = Store();
  auto add = [&](const std::function<void(jobstore::CAMBlockSet&)>& damage) {
    auto bs = com::ObjectFactory::Instance().CreateAs<jobstore::CAMBlockSet>(
        jobstore::progid::kCAMBlockSet);
    bs->Init();
    bs->SetPropertyByName("OperationType", Variant("Drilling"));
    bs->SetPropertyByName("ToolNumber", Variant(int32_t{1}));
    damage(*bs);
    EXPECT_TRUE(store->InsertBlockSet(bs));
  };
  add([](auto& bs) { bs.SetPropertyByName("OperationType", Variant("NoSuchKind")); });
  add([](auto& bs) { bs.SetPropertyByName("OperationType", Variant(int32_t{42})); });
  add([](auto& bs) { bs.SetPropertyByName("CAM_PartID", Variant(int32_t{99999})); });
  add([](auto& bs) { bs.SetPropertyByName("CAM_ParentName", Variant(std::string(100000, 'p'))); });
  add([](auto& bs) { bs.SetPropertyByName("CAM_Name", Variant("Twin")); });
  add([](auto& bs) { bs.SetPropertyByName("CAM_Name", Variant("Twin")); });
  ASSERT_TRUE(Dlg().Refresh());
  EXPECT_EQ(OperationLabels().size(), 6u);
  EXPECT_EQ(Dlg().Objects().BlockSets().size(), 6u);
  // Unknown kinds get picture 2.
  EXPECT_EQ(Dlg().Objects().BlockSets()[0]->m_nTypeIndex, 2);
  for (auto* item = Dlg().Tree()->topLevelItem(0); item; item = nullptr) Dlg().SelectNodeItem(item);
  Dlg().ShowSelection();
}

TEST_F(PaletteTest, AMissingFormatFileShowsEmptyPropertyLists) {
  std::filesystem::remove(camHome.Path() / "Palettes" / "CAMPropsFormat.cam");
  delete Dlg().Window();
  QWidget* again = Palette().CreateWindow(window.get(), 1);
  ASSERT_NE(again, nullptr);
  ASSERT_NE(OpenPlate(), nullptr);
  Dlg().Refresh();
  Dlg().OnCommand(cmd::kViewProperties);
  Dlg().SelectNodeItem(Dlg().FindNodeItem(Dlg().Objects().BlockSets().front().get()));
  EXPECT_EQ(Dlg().PropList()->GetItemCount(), 0);
  EXPECT_EQ(OperationLabels().size(), 2u);
  delete again;
}

}  // namespace
}  // namespace ncpanel::testing
