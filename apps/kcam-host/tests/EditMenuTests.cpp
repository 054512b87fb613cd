// The window's own edits in kcam-host as the program starts it: Edit > Move and
// Edit > Delete of the selection run the ties, so the operation that machines a moved or
// deleted contour follows within the same undo record.
#include <QAction>
#include <QMenu>
#include <QTest>

#include "HostAppFixture.h"
#include "HostBuilders.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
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

}  // namespace
