// The palette's Delete node on the plate's pocket, with the solid model on: the pocket's
// material goes back to the stock, and one Undo brings back the operation and the cut.
#include "HostPaletteFixture.h"
#include "Nodes.h"
#include "Solids.h"
#include "StoreAccess.h"

namespace {

using com::Variant;
namespace fs = std::filesystem;

class PaletteRemovalTest : public hostpalette::HostPaletteTest {
 protected:
  // Takes the first live solid named "PartBlank" in the selected part. A missing blank and a
  // volume that can't be computed both give 0, so a caller has to check for a positive value
  // before comparing.
  double StockVolume() {
    auto part = ncpanel::CreateJobStore()->GetSelectedPart();
    for (const auto& c : part->GetGraphic()->Graphics().Live())
      if (c->Name() == "PartBlank" && solids::IsSolid(*c)) return solids::Volume(*c).value_or(0);
    return 0;
  }
  // The tree item of the operation with that store ID.
  QTreeWidgetItem* ItemOfOperation(int32_t id) {
    for (auto* item : OperationItems()) {
      // The cast gives null for a tree item whose object is not an operation, and such an item is
      // passed over.
      const auto* node = dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(item));
      if (node && static_cast<int32_t>(node->m_nID) == id) return item;
    }
    return nullptr;
  }
};

TEST_F(PaletteRemovalTest, DeletingThePocketGivesItsMaterialBackInTheSameUndoStep) {
  solids::Register();
  fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd", work / "plate.kcd");
  auto d = Open(work / "plate.kcd");
  ASSERT_TRUE(d);
  auto store = ncpanel::CreateJobStore();
  // The model is switched on before the operations are updated, because the update is what cuts
  // their material from the blank.
  ASSERT_TRUE(store->SetPropertyByName("CAM_Create3DModel", Variant(true)));
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) ASSERT_TRUE(store->GetBlockSetByInd(i)->Update(true, false));
  constexpr int32_t kPocket = 147;
  ASSERT_TRUE(store->GetBlockSetByID(kPocket));
  const double cut = StockVolume();
  ASSERT_GT(cut, 0);
  // The tree item is looked up only after the refresh and the pump, since a rebuilt tree would
  // leave an earlier pointer dangling.
  Dlg().Refresh();
  Pump();
  auto* item = ItemOfOperation(kPocket);
  ASSERT_TRUE(item);

  Dlg().SelectNodeItem(item);
  // The Yes must be queued before the delete, which asks for confirmation while it runs.
  messages->QueueAnswer(ui::IDYES);
  Dlg().OnDeleteNode();
  EXPECT_FALSE(store->GetBlockSetByID(kPocket));
  EXPECT_GT(StockVolume(), cut);

  window->Undo();
  ASSERT_TRUE(store->GetBlockSetByID(kPocket));
  // The tolerance is relative to the volume: a stock of 50000 may differ by 0.00005.
  EXPECT_NEAR(StockVolume(), cut, 1e-9 * cut);
}

}  // namespace

namespace {

// The x of the first vertex of the operation's toolpath.
double ToolpathStartX(const jobstore::CAMBlockSetPtr& op) {
  // Without a toolpath the result is NaN, which fails every EXPECT_NEAR, so a lost path can't pass
  // for an unmoved one.
  auto path = op->GetGraphic()->Graphics().Find("Trajectory");
  return path ? path->Graphics().Item(0)->Vertices().Point(0).x : std::nan("");
}

TEST_F(PaletteRemovalTest, MovingThePocketsCircleInTheHostCarriesItsOperationAndOneUndoTakesItBack) {
  fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd", work / "plate.kcd");
  auto d = Open(work / "plate.kcd");
  ASSERT_TRUE(d);
  auto store = ncpanel::CreateJobStore();
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) ASSERT_TRUE(store->GetBlockSetByInd(i)->Update(true, false));
  constexpr int32_t kPocket = 147, kCircle = 3;
  const double x0 = ToolpathStartX(store->GetBlockSetByID(kPocket));
  const double time = store->GetBlockSetByID(kPocket)->GetPropertyByName("OperationTime").ToDouble();
  ASSERT_GT(time, 0);
  // Zeroed so that finding the old time after the move proves a new estimate; an untouched
  // property would have matched anyway.
  store->GetBlockSetByID(kPocket)->GetGraphic()->SetProperty("OperationTime", Variant(0.0));

  d->Selection().Clear();
  // Only the circle is selected, so the toolpath can move only by following its contour.
  d->Selection().AddGraphic(d->GraphicByID(kCircle));
  ASSERT_TRUE(window->Host().MoveSelection(5, 0));
  EXPECT_NEAR(ToolpathStartX(store->GetBlockSetByID(kPocket)), x0 + 5, 1e-9);
  EXPECT_NEAR(store->GetBlockSetByID(kPocket)->GetPropertyByName("OperationTime").ToDouble(), time, 1e-9)
      << "the moved pocket's time is estimated again";
  // The palette shows the time estimated again for the selected operation.
  Dlg().Refresh();
  Pump();
  auto* item = ItemOfOperation(kPocket);
  ASSERT_TRUE(item);
  Dlg().SelectNodeItem(item);
  Dlg().ShowOperationTimes();
  EXPECT_NE(Dlg().Progress()->GetText().toStdString().find(ncpanel::OperationTimeText(time)), std::string::npos)
      << Dlg().Progress()->GetText().toStdString();

  window->Undo();
  EXPECT_NEAR(ToolpathStartX(store->GetBlockSetByID(kPocket)), x0, 1e-9);
  // The circle's first vertex starts at x = 50, goes to 55 with the move and must be back at 50
  // after the single Undo.
  EXPECT_NEAR(d->GraphicByID(kCircle)->Vertices().Point(0).x, 50, 1e-9);
}

}  // namespace
