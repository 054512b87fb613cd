/*
 * Builds and takes down the surroundings the palette's tests run in: one Qt application, a
 * temporary CAM folder reached through environment variables, and a host window with the palette
 * docked in it. SetUp registers the store, the editor, the code generator and the engines before
 * it makes the palette and the window, since loading the palettes may need them; TearDown ends the
 * window first and gives the old message sink back last. The other helpers drive the window and
 * its event loop, or turn the tree and the store into plain lists that a test can compare.
 */
#include "PaletteFixture.h"

#include <unistd.h>

#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "AdvancedTree.h"
#include "Commands.h"
#include "GCGenerator.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "NcJobStoreRegistration.h"
#include "NcProgramEditorCtrl.h"
#include "ObjectFactory.h"
#include "Palette.h"
#include "PanelSite.h"
#include "StoreAccess.h"

namespace ncpanel::testing {

namespace fs = std::filesystem;

// QApplication keeps references to argc and argv, so both are static and outlive the call. The
// object is never deleted, which keeps Qt's shutdown out of the order in which statics are
// destroyed.
QApplication& App() {
  static int argc = 1;
  static char name[] = "NcPanelTests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

ScopedCamHome::ScopedCamHome() {
  static int counter = 0;
  if (const char* old = std::getenv("KCAM_HOME")) {
    old_ = old;
    hadOld_ = true;
  }
  // The process id separates test processes running side by side, the counter the objects within
  // one: process 4711 gets names ending in 4711-0, then 4711-1.
  dir_ = fs::temp_directory_path() /
         ("kcam-panel-home-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids come round again, so a folder left by an aborted run could bear this name.
  fs::remove_all(dir_);
  fs::copy(fs::path(KCAM_SOURCE_DIR) / "data" / "CAM", dir_, fs::copy_options::recursive);
  ::setenv("KCAM_HOME", dir_.c_str(), 1);
  // The user's folder too: the palette writes the working tool set there, and tests running
  // beside this one in other processes would otherwise see and remove each other's file.
  if (const char* old = std::getenv("KCAM_DATA_DIR")) oldData_ = old;
  fs::create_directories(dir_ / ".user-data");
  ::setenv("KCAM_DATA_DIR", (dir_ / ".user-data").c_str(), 1);
}

ScopedCamHome::~ScopedCamHome() {
  // A variable that was not set is removed again; setting it to an empty string would leave it
  // present for later readers.
  if (hadOld_)
    ::setenv("KCAM_HOME", old_.c_str(), 1);
  else
    ::unsetenv("KCAM_HOME");
  if (oldData_)
    ::setenv("KCAM_DATA_DIR", oldData_->c_str(), 1);
  else
    ::unsetenv("KCAM_DATA_DIR");
  // The overload with an error code does not throw when the removal fails, and an exception
  // leaving a destructor would end the process.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

// The tests ask for the command states themselves: the idle-time timer would add an update
// whenever a loaded machine makes a test run longer than its period.
bool PaletteTest::StopStateTimers(QObject* root) {
  // The search goes through all descendants by object name, so root may be the host window or the
  // palette's own widget.
  const auto timers = root->findChildren<QTimer*>(QStringLiteral("commandStatesTimer"));
  for (QTimer* t : timers) t->stop();
  return !timers.empty();
}

void PaletteTest::SetUp() {
  App();
  jobstore::RegisterNcJobStore();
  nceditor::RegisterNcProgramEditor();
  ncpostgen::RegisterNcPostGen();
  // The code pane computes an operation again before it shows its code: the plate's engines.
  sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
  pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
  messages = std::make_shared<ui::RecordingSink>();
  hostwin::ClearPalettes();
  RegisterPanelSite();
  palette = std::make_shared<CNcPanelApp>();
  hostwin::RegisterPalette(palette);
  window = std::make_unique<hostwin::HostWindow>(host::Application::Instance());
  previous = ui::InstallSink(messages);
  window->resize(1000, 700);
  // Past the first start and without the splash: the tests of the start itself set them.
  SetNotFirstRun();
  WriteProfileValue("m_bShowNcSplash", int32_t{0}, kCommonSection);
  // The palette's timers exist only once its window is made, so stopping them has to follow this
  // call.
  window->LoadPalettes();
  ASSERT_TRUE(StopStateTimers(window.get()));
  window->show();
  Pump();
}

void PaletteTest::TearDown() {
  window.reset();
  auto app = host::Application::Instance();
  // The loop walks a copy, so closing a drawing may change the application's list without
  // upsetting the iteration.
  for (auto d : std::vector(app->Drawings())) app->CloseDrawing(d);
  hostwin::ClearPalettes();
  palette.reset();
  ui::InstallSink(previous);
}

std::shared_ptr<host::Drawing> PaletteTest::OpenPlate() {
  auto d = window->OpenFile(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd");
  Pump();
  return d;
}

void PaletteTest::Pump() {
  // Handling one event can post another; three rounds cover short chains of such events.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Keyboard focus arrives only in an active window, hence the two waits in this order, each of up
// to ten seconds.
bool PaletteTest::GiveFocus(QWidget* w) {
  w->window()->activateWindow();
  if (!QTest::qWaitForWindowActive(w->window(), 10000)) return false;
  w->setFocus();
  return QTest::qWaitFor([w] { return QApplication::focusWidget() == w; }, 10000);
}

std::shared_ptr<jobstore::NcJobStore> PaletteTest::Store() const {
  return CreateJobStore();
}

QWidget* PaletteTest::ReopenOnPlate() {
  // Only the widget goes; the dialog object stays and CreateWindow gives it a new one. If the
  // plate cannot be opened the new window is deleted here, so a null result leaves the caller
  // nothing to free.
  delete Dlg().Window();
  QWidget* again = Palette().CreateWindow(window.get(), 1);
  if (!again) return nullptr;
  StopStateTimers(again);
  if (!OpenPlate()) {
    delete again;
    return nullptr;
  }
  Dlg().Refresh();
  Dlg().OnCommand(cmd::kViewProperties);
  return again;
}

void PaletteTest::AddDamagedOperation(const std::function<void(jobstore::CAMBlockSet&)>& damage,
                                      bool named) {
  auto bs = com::ObjectFactory::Instance().CreateAs<jobstore::CAMBlockSet>(
      jobstore::progid::kCAMBlockSet);
  bs->Init();
  bs->SetPropertyByName("OperationType", com::Variant("Drilling"));
  bs->SetPropertyByName("ToolNumber", com::Variant(int32_t{1}));
  if (named) {
    bs->SetPropertyByName("CAM_Name", com::Variant("Named"));
    bs->SetPropertyByName("OperationGroupName", com::Variant("G"));
  }
  // Runs after the ordinary properties are set, so the damage can overwrite them, and before the
  // insertion, which must still succeed.
  damage(*bs);
  EXPECT_TRUE(Store()->InsertBlockSet(bs));
}

std::vector<std::string> PaletteTest::TreeLines() const {
  std::vector<std::string> lines;
  auto* tree = palette->Dialog()->Tree();
  // Parents come before their children. An item "T1 - x" at depth 1 with picture 47 becomes "  T1
  // - x [47]"; an item without a stored number shows [0].
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
    lines.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + item->text(0).toStdString() +
                    " [" + std::to_string(item->data(0, Qt::UserRole + 1).toInt()) + "]");
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return lines;
}

std::vector<std::string> PaletteTest::OperationLabels() const {
  std::vector<std::string> labels;
  auto* tree = palette->Dialog()->Tree();
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    // Rows without a drawing object, such as groups, are not listed, but their children are still
    // visited.
    if (tree->GetItemDwgObject(item)) labels.push_back(item->text(0).toStdString());
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
  return labels;
}

std::vector<int32_t> PaletteTest::StoreOrder() const {
  std::vector<int32_t> ids;
  auto store = Store();
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i)
    ids.push_back(store->GetBlockSetByInd(i)->ID());
  return ids;
}

}  // namespace ncpanel::testing
