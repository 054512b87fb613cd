// The tools box: its entries with their tool-kind pictures, and the fly-out of the chosen
// tool's data with stepped timers.
#include <QAbstractItemView>
#include <QApplication>

#include "AdvancedToolTip.h"
#include "ObjectFactory.h"
#include "PaletteFixture.h"
#include "StoreAccess.h"
#include "ToolsBox.h"

namespace ncpanel::testing {
namespace {

class ToolsBoxTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    drawing = OpenPlate();
    ASSERT_NE(drawing, nullptr);
    Dlg().Refresh();
    Pump();
    box = Dlg().ToolsCombo();
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->count(), 2);
    // The tip remembers where it was last dismissed, process-wide; start every test afresh.
    common::AdvancedToolTip_SetHideParams(QPoint(-1, -1), 0xFFFFFFFF);
    Dlg().pointerOverView = [] { return false; };
    Dlg().pointerPos = [this] { return box->mapToGlobal(QPoint(4, box->height() / 2)); };
  }
  void TearDown() override {
    if (box) common::AdvancedToolTip_Hide(box, 0);
    PaletteTest::TearDown();
  }
  // Steps the watch while the pointer rests on the box; true once the fly-out shows.
  bool Rest(int steps = 20) {
    for (int i = 0; i < steps; ++i) {
      Dlg().OnFlyOutWatch();
      if (Dlg().FlyOutVisible()) return true;
    }
    return false;
  }
  std::shared_ptr<host::Drawing> drawing;
  CToolsComboBox* box = nullptr;
};

TEST_F(ToolsBoxTest, EachToolShowsThePictureOfItsKindAndEntriesAreTextHighPlusTwo) {
  const auto toolSet = Store()->GetToolSet();
  // T1 comes from the database's flat end mills; T2 has no table and so no picture.
  toolSet->GetToolByPosition(1)->SetPropByName("CAM_ToolDBTable", com::Variant("FLAT_END_MILL"));
  Dlg().Refresh();
  const auto& images = box->ToolImageIndex();
  ASSERT_EQ(images.size(), static_cast<size_t>(box->count()));
  for (int i = 0; i + 1 < box->count(); ++i) {
    const auto tool = toolSet->GetToolByPosition(box->itemData(i).toInt());
    ASSERT_NE(tool, nullptr);
    const int kind = ToolKindOfTable(tool->TableName());
    EXPECT_EQ(images[static_cast<size_t>(i)], kind) << i;
    EXPECT_EQ(box->itemIcon(i).isNull(), kind == 0) << i;
  }
  EXPECT_EQ(images[0], 10);
  EXPECT_EQ(images[1], 0);
  EXPECT_EQ(images.back(), 0);  // "Other..."
  EXPECT_TRUE(box->itemIcon(box->count() - 1).isNull());
  const QSize entry =
      box->view()->itemDelegate()->sizeHint(QStyleOptionViewItem(), box->model()->index(0, 0));
  EXPECT_EQ(entry.height(), std::max(box->MeasureItem(), kToolImageSize + 2));
  EXPECT_EQ(box->MeasureItem(), box->fontMetrics().height() + 2);
}

TEST_F(ToolsBoxTest, A500ToolSetFillsTheBoxAndItOpens) {
  const auto toolSet = Store()->GetToolSet();
  ASSERT_NE(toolSet, nullptr);
  // One undo step for the whole set, as loading a tool set makes: a step per tool would
  // keep 500 growing copies of the set.
  auto step = drawing->StartUndoRecord("Load tools");
  for (int32_t n = toolSet->ToolCount() + 1; n <= 500; ++n) {
    auto tool =
        com::ObjectFactory::Instance().CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    tool->Init();
    tool->SetPosition(n);
    tool->SetPropByName("Name", com::Variant("Mill " + std::to_string(n)));
    tool->SetPropByName("CAM_ToolDBTable", com::Variant(n % 2 ? "FLAT_END_MILL" : "DRILL"));
    toolSet->AddTool(tool);
  }
  step->Close();
  ASSERT_EQ(toolSet->ToolCount(), 500);
  Dlg().Refresh();
  Pump();
  ASSERT_EQ(box->count(), 501);
  EXPECT_EQ(box->itemText(499).toStdString(), "T500 - Mill 500");
  EXPECT_EQ(box->itemText(500).toStdString(), "Other...");
  EXPECT_EQ(box->ToolImageIndex().size(), 501u);
  static_cast<QComboBox*>(box)->showPopup();
  Pump();
  EXPECT_TRUE(box->IsDroppedDown());
  box->hidePopup();
  EXPECT_TRUE(messages->Boxes().empty());
}

TEST_F(ToolsBoxTest, TheFlyOutShowsAfterTheRestAndHides2500MsLater) {
  box->setCurrentIndex(1);
  ASSERT_TRUE(Rest());
  ASSERT_NE(Dlg().FlyOutHideTimer(), nullptr);
  EXPECT_TRUE(Dlg().FlyOutHideTimer()->isActive());
  EXPECT_EQ(Dlg().FlyOutHideTimer()->interval(), 2500);
  QRect tip;
  common::AdvancedToolTip_GetCurrentRect(tip);
  EXPECT_GE(tip.width(), 130);  // the geometry picture's width at least
  // The watch keeps it while the pointer rests; the time-out ends it.
  Dlg().OnFlyOutWatch();
  EXPECT_TRUE(Dlg().FlyOutVisible());
  Dlg().OnFlyOutTimeOut();
  EXPECT_FALSE(Dlg().FlyOutVisible());
}

TEST_F(ToolsBoxTest, TheLastEntryNeverShowsAFlyOut) {
  box->setCurrentIndex(box->count() - 1);
  EXPECT_FALSE(Rest(30));
}

TEST_F(ToolsBoxTest, ThePointerLeavingTheBoxOrItsButtonHidesTheFlyOut) {
  box->setCurrentIndex(0);
  ASSERT_TRUE(Rest());
  // On the drop-down button the pointer no longer counts as over the box.
  Dlg().pointerPos = [this] {
    return box->mapToGlobal(QPoint(box->width() - box->height() / 2, box->height() / 2));
  };
  Dlg().OnFlyOutWatch();
  EXPECT_FALSE(Dlg().FlyOutVisible());
}

TEST_F(ToolsBoxTest, LosingTheFocusHidesTheFlyOut) {
  ASSERT_TRUE(GiveFocus(box));
  ASSERT_TRUE(Rest());
  ASSERT_TRUE(GiveFocus(Dlg().Tree()));
  Pump();
  EXPECT_FALSE(Dlg().FlyOutVisible());
  EXPECT_FALSE(Dlg().FlyOutHideTimer()->isActive());
}

TEST_F(ToolsBoxTest, SwitchedOffInTheOptionsTheFlyOutStaysAway) {
  Palette().Profile().m_bTTip_ShowInPal = 0;
  box->setCurrentIndex(0);
  EXPECT_FALSE(Rest(30));
}

}  // namespace
}  // namespace ncpanel::testing
