// The window's own edits in kcam-host as the program starts it: Edit > Move and
// Edit > Delete of the selection run the ties, so the operation that machines a moved or
// deleted contour follows within the same undo record.
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include "Boolean3D.h"
#include "CAMProps.h"
#include "DrawnLines.h"
#include "HostAppFixture.h"
#include "HostBuilders.h"
#include "NcJobStore.h"
#include "Nodes.h"
#include "ObjectFactory.h"
#include "StrokeDistance.h"
#include "ViewWidget.h"

namespace {

struct PathPoint3 {
  double x, y, z;
};

class EditMenuInHost : public hostapp::HostAppTest {
 protected:
  void SetUp() override {
    HostAppTest::SetUp();
    // A copy: the window may save the edited drawing when it closes.
    const auto copy = work / "plate.kcd";
    std::filesystem::copy_file(Plate(), copy, std::filesystem::copy_options::overwrite_existing);
    StartWindow({copy});
    drawing = window->Host().ActiveDrawing();
    ASSERT_TRUE(drawing);
    for (const auto& g : drawing->Graphics().Live())
      if (g->Name() == "Pocket") pocket = g;
    ASSERT_TRUE(pocket);
    auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) {
      auto op = store->GetBlockSetByInd(i);
      if (drawing->TieSets().Item(pocket->ID(), op->ID())) pocketOp = op;
    }
    ASSERT_TRUE(pocketOp);
  }
  std::vector<PathPoint3> Toolpath() const {
    std::vector<PathPoint3> out;
    auto path = pocketOp->GetToolPathGraphics();
    if (!path) return out;
    for (const auto& seg : path->Live())
      for (int32_t i = 0; i < seg->Vertices().Count(); ++i) {
        const auto p = seg->Vertices().Point(i);
        out.push_back({p.x, p.y, p.z});
      }
    return out;
  }
  static void ExpectShifted(const std::vector<PathPoint3>& now, const std::vector<PathPoint3>& was, double dx) {
    ASSERT_EQ(now.size(), was.size());
    for (size_t i = 0; i < now.size(); ++i) {
      EXPECT_NEAR(now[i].x, was[i].x + dx, 1e-7) << i;
      EXPECT_NEAR(now[i].y, was[i].y, 1e-7) << i;
      EXPECT_NEAR(now[i].z, was[i].z, 1e-7) << i;
    }
  }

  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr pocket;
  jobstore::CAMBlockSetPtr pocketOp;
};

TEST_F(EditMenuInHost, MovingThePocketContourMovesItsToolpathInTheSameRecord) {
  const auto before = Toolpath();
  ASSERT_FALSE(before.empty());
  const auto centre = pocket->Vertices().Point(0);
  window->Host().SelectByUser(pocket);
  messages->QueueFormAnswer(ui::IDOK, {{"dx", "5"}, {"dy", "0"}});
  window->MoveAction()->trigger();
  Pump();
  EXPECT_EQ(messages->Mismatches(), 0);
  EXPECT_NEAR(pocket->Vertices().Point(0).x, centre.x + 5, 1e-12);
  EXPECT_TRUE(drawing->LastTieError().empty()) << drawing->LastTieError();
  ExpectShifted(Toolpath(), before, 5);
  EXPECT_EQ(drawing->UndoName(), "Move");
  emit window->EditMenu()->aboutToShow();
  EXPECT_EQ(window->UndoAction()->text().toStdString(), "&Undo Move");
  // One Undo brings back the contour and the toolpath together.
  window->Undo();
  EXPECT_NEAR(pocket->Vertices().Point(0).x, centre.x, 1e-12);
  ExpectShifted(Toolpath(), before, 0);
  EXPECT_FALSE(drawing->CanUndo());
}

TEST_F(EditMenuInHost, ACancelledOrRefusedMoveFormChangesNothing) {
  const auto before = host::testing::Snapshot(*drawing);
  window->Host().SelectByUser(pocket);
  messages->QueueFormAnswer(ui::IDCANCEL);
  window->MoveAction()->trigger();
  // A text that is no number is refused by the form's check, then the user cancels.
  messages->QueueFormAnswer(ui::IDOK, {{"dx", "five"}, {"dy", "0"}});
  messages->QueueFormAnswer(ui::IDCANCEL);
  window->MoveAction()->trigger();
  Pump();
  EXPECT_EQ(host::testing::Snapshot(*drawing), before);
  EXPECT_FALSE(drawing->CanUndo());
}

TEST_F(EditMenuInHost, TheDeleteKeyDeletesTheSelectionAndOneUndoBringsItBack) {
  const auto before = host::testing::Snapshot(*drawing);
  window->Host().SelectByUser(pocket);
  auto* view = window->ActiveView();
  ASSERT_TRUE(view);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Delete);
  Pump();
  EXPECT_FALSE(drawing->GraphicByID(pocket->ID()));
  EXPECT_EQ(drawing->UndoName(), "Delete");
  window->Undo();
  EXPECT_TRUE(drawing->GraphicByID(pocket->ID()));
  EXPECT_EQ(host::testing::Snapshot(*drawing), before);
}

// Undo and redo by their keys with the job tree in focus, as in the view: Ctrl+Z takes the
// delete back, Ctrl+Y and Ctrl+Shift+Z make it again.
TEST_F(EditMenuInHost, UndoAndRedoKeysWorkWhileTheJobTreeHasTheFocus) {
  window->Host().SelectByUser(pocket);
  ASSERT_TRUE(window->Host().DeleteSelection());
  Pump();
  QWidget* tree = Dlg().Tree();
  ASSERT_TRUE(tree);
  tree->setFocus();
  Pump();
  for (const QKeySequence& redo : {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
    SCOPED_TRACE(redo.toString().toStdString());
    QTest::keySequence(tree, QKeySequence(Qt::CTRL | Qt::Key_Z));
    Pump();
    EXPECT_TRUE(drawing->GraphicByID(pocket->ID()));
    EXPECT_TRUE(drawing->CanRedo());
    QTest::keySequence(tree, redo);
    Pump();
    EXPECT_FALSE(drawing->GraphicByID(pocket->ID()));
    EXPECT_FALSE(drawing->CanRedo());
  }
}

// The stock of the part cut afresh, in the store's order, by the removed material of every
// operation the job holds: what the blank is when no operation was ever moved or deleted.
host::GraphicPtr StockCutAfresh(host::Drawing& d, jobstore::NcJobStore& store) {
  auto part = store.GetPartByInd(0);
  auto number = [&](const char* key) { return part->GetPropertyByName(key).ToDouble(); };
  const double x0 = number(camprops::key::CAM_PartBlankBodyX0), y0 = number(camprops::key::CAM_PartBlankBodyY0);
  const double z0 = number(camprops::key::CAM_PartBlankBodyZ0), height = number(camprops::key::CAM_PartBlankBodyHeight);
  auto stock = d.Graphics().Add("WFW50Polyline");
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{
           {x0, y0}, {x0 + number(camprops::key::CAM_PartBlankBodyLength), y0},
           {x0 + number(camprops::key::CAM_PartBlankBodyLength), y0 + number(camprops::key::CAM_PartBlankBodyWidth)},
           {x0, y0 + number(camprops::key::CAM_PartBlankBodyWidth)}})
    stock->Vertices().Add(x, y, 0, true, true, false);
  stock->Vertices().Close();
  stock->SetProperty("Thickness", height);
  stock->SetProperty("Solid", 1);
  stock->Move(0, 0, z0);
  solids::Boolean3D cut;
  cut.SetSwitchA(true);
  cut.SetSwitchB(false);
  for (int32_t i = 0; i < store.GetBlockSetsCount(); ++i) {
    auto removed = store.GetBlockSetByInd(i)->GetGraphic()->Graphics().Find("RemovedMaterial");
    if (!removed) continue;
    auto rest = cut.Subtract(stock, removed);
    if (!rest) return nullptr;
    stock = rest;
  }
  return stock;
}

// After Edit > Move of the pocket's contour, of the boss's (whose material goes back to a
// stock the pocket cut since), and after the palette deletes the side operation, the blank draws the edges of the stock cut afresh by the operations left, no
// outline of where the pocket was or of what the side operation cut; and the view shows
// what a full paint of the drawing shows.
TEST_F(EditMenuInHost, AfterAMoveOrADeleteTheBlankDrawsOnlyTheEdgesOfTheCutsLeft) {
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  // The job with its solids: the stock as a solid, cut by each operation's removed material.
  ASSERT_TRUE(store->SetPropertyByName(camprops::key::CAM_Create3DModel, com::Variant(int32_t{-1})));
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) ASSERT_TRUE(store->GetBlockSetByInd(i)->Update(true, false));
  auto* view = window->ActiveView();
  ASSERT_TRUE(view);
  view->Render();  // the scene is kept from here on
  auto expectAsCutAfresh = [&](const char* when) {
    SCOPED_TRACE(when);
    drawing->Selection().Clear();
    auto blank = store->GetPartByInd(0)->GetGraphic()->Graphics().Find("PartBlank");
    ASSERT_TRUE(blank);
    ASSERT_TRUE(blank->BoundingBox().max.z > blank->BoundingBox().min.z) << "the blank is no solid";
    const auto drawn = host::DrawnLines(*blank);
    auto fresh = StockCutAfresh(*drawing, *store);
    ASSERT_TRUE(fresh);
    EXPECT_LT(host::testing::StrokesApart(drawn, host::DrawnLines(*fresh)), 1e-3);
    fresh->Delete();
    Pump();
    const QImage shown = view->Render();
    QImage whole(shown.size(), QImage::Format_RGB32);
    hostwin::PaintView(whole, *drawing, *view->View(), window->StyleOf(view));
    // The kept scene draws the selected and changed graphics over the others, so a few
    // pixels where lines cross may differ; an outline left over differs along its length.
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) differing += shown.pixel(x, y) != whole.pixel(x, y);
    EXPECT_LT(differing, 40) << "the view shows lines a full paint does not";
  };

  window->Host().SelectByUser(pocket);
  messages->QueueFormAnswer(ui::IDOK, {{"dx", "7"}, {"dy", "-4"}});
  window->MoveAction()->trigger();
  Pump();
  ASSERT_EQ(drawing->UndoName(), "Move");
  expectAsCutAfresh("after the move");
  // The boss's material goes back to a stock the pocket cut after it.
  host::GraphicPtr boss;
  for (const auto& g : drawing->Graphics().Live())
    if (g->Name() == "Boss") boss = g;
  ASSERT_TRUE(boss);
  window->Host().SelectByUser(boss);
  messages->QueueFormAnswer(ui::IDOK, {{"dx", "-3"}, {"dy", "2"}});
  window->MoveAction()->trigger();
  Pump();
  ASSERT_TRUE(drawing->LastTieError().empty()) << drawing->LastTieError();
  expectAsCutAfresh("after the boss's move");

  jobstore::CAMBlockSetPtr side;
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i)
    if (store->GetBlockSetByInd(i)->ID() != pocketOp->ID()) side = store->GetBlockSetByInd(i);
  ASSERT_TRUE(side);
  QTreeWidgetItem* item = nullptr;
  for (QTreeWidgetItemIterator it(Dlg().Tree()); *it; ++it)
    if (const auto* node = dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(*it)))
      if (static_cast<int32_t>(node->m_nID) == side->ID()) item = *it;
  ASSERT_TRUE(item);
  Dlg().SelectNodeItem(item);
  messages->QueueAnswer(ui::IDYES);
  Dlg().OnDeleteNode();
  Pump();
  ASSERT_EQ(store->GetBlockSetsCount(), 1);
  expectAsCutAfresh("after the delete");
}

}  // namespace
