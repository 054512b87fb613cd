// The palette as the host loads it: its exports, its window's life, the host events that
// rebuild or empty it, and what its end leaves behind.
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

#include "AdvancedTree.h"
#include "CamFolders.h"
#include "Commands.h"
#include "Files.h"
#include "HostWindow.h"
#include "NcToolDb.h"
#include "Numbers.h"
#include "ObjectFactory.h"
#include "PaletteFixture.h"
#include "Settings.h"
#include "StoreAccess.h"

namespace ncpanel::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(PaletteTest, ExportsAnswerNameDescriptionHelpAndPictures) {
  EXPECT_EQ(Palette().Name(), "CAM");
  EXPECT_EQ(Palette().Description(), "ROR Avarava");
  EXPECT_EQ(Palette().HelpID(), 1001);
  EXPECT_EQ(Palette().Picture(true).size(), QSize(24, 24));
  EXPECT_EQ(Palette().Picture(false).size(), QSize(16, 15));
}

TEST_F(PaletteTest, IsDockedInTheHostWindow) {
  QDockWidget* dock = window->PaletteDock("CAM");
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->widget(), Dlg().Window());
  // A cookie above zero stands for a live connection to the application's events; it falls back to
  // zero when the window is destroyed.
  EXPECT_GT(Dlg().EventCookie(), 0u);
}

TEST_F(PaletteTest, SecondCreateWindowGivesTheSameWidgetAndReloadsSettings) {
  QWidget* first = Dlg().Window();
  // Another writer stores a factor between the calls; the one in memory differs.
  Palette().Profile().m_fPaletteSplitFactor = 0.3;
  Palette().Profile().Save();
  // The file now holds 0.3 and memory 0.9. Only a reload inside CreateWindow can bring 0.3 back,
  // so the last check tells a reload from a window that is merely handed out again.
  Palette().Profile().m_fPaletteSplitFactor = 0.9;
  EXPECT_EQ(Palette().CreateWindow(window.get(), 1), first);
  EXPECT_DOUBLE_EQ(Palette().Profile().m_fPaletteSplitFactor, 0.3);
}

// The dialog object outlives its widget. Its event connection follows the widget instead: the
// number of listeners drops by one with the deletion and returns to the old value with the new
// window, under a cookie that is neither zero nor the earlier one.
TEST_F(PaletteTest, AfterItsWindowIsDestroyedANewOneIsMadeOnTheSameDialogAndConnected) {
  CNcPanelDlg* dialog = Palette().Dialog();
  const uint32_t cookie = dialog->EventCookie();
  const size_t connected = host::Application::Instance()->AppEvents().Count();
  delete Dlg().Window();
  EXPECT_FALSE(dialog->HasWindow());
  EXPECT_EQ(dialog->EventCookie(), 0u);
  EXPECT_EQ(host::Application::Instance()->AppEvents().Count(), connected - 1);
  QWidget* again = Palette().CreateWindow(window.get(), 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Palette().Dialog(), dialog);
  EXPECT_NE(dialog->EventCookie(), 0u);
  EXPECT_NE(dialog->EventCookie(), cookie);
  EXPECT_EQ(host::Application::Instance()->AppEvents().Count(), connected);
  delete again;
}

TEST_F(PaletteTest, DestroyingTheWindowSavesWidthsAndGroupingAndRemovesTheWorkingToolSet) {
  // The working tool set is the user's; the shipped folder's file stays.
  const fs::path shipped = camHome.Path() / "TOOLSETS" / "CURRENT.cts";
  const fs::path current = files::UserCamFolder("TOOLSETS") / "CURRENT.cts";
  // Written by the test itself, so that the file surely exists before the window ends and its
  // absence afterwards is the window's doing.
  files::WriteFileAtomic(current, "working");
  ASSERT_TRUE(fs::exists(shipped));
  // Two different widths, so that columns stored or restored in the wrong order would show.
  Dlg().PropList()->setColumnWidth(0, 123);
  Dlg().PropList()->setColumnWidth(1, 77);
  Dlg().SetGroupedByTool(false);
  delete Dlg().Window();
  EXPECT_FALSE(fs::exists(current));
  EXPECT_TRUE(fs::exists(shipped));

  CNcPanelProfileInfo stored;
  // A second profile object reads the stored settings, which proves that they were saved and not
  // just changed in the palette's memory.
  stored.Load();
  EXPECT_EQ(stored.m_iPalPropListWidth1, 123);
  EXPECT_EQ(stored.m_iPalPropListWidth2, 77);
  EXPECT_EQ(stored.m_bPalOpGroupedByTool, 0);

  QWidget* again = Palette().CreateWindow(window.get(), 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Dlg().PropList()->columnWidth(0), 123);
  EXPECT_EQ(Dlg().PropList()->columnWidth(1), 77);
  EXPECT_FALSE(Dlg().GroupedByTool());
  delete again;
}

TEST_F(PaletteTest, AWorkingToolSetThatIsALinkIsRemovedWithoutTouchingItsTarget) {
  const fs::path folder = files::UserCamFolder("TOOLSETS");
  const fs::path outside = camHome.Path() / "outside.cts";
  files::WriteFileAtomic(outside, "outside");
  // create_symlink fails when the name is taken, so a file already there has to go first; removing
  // a missing one is no error.
  fs::remove(folder / "CURRENT.cts");
  fs::create_symlink(outside, folder / "CURRENT.cts");
  delete Dlg().Window();
  // symlink_status looks at the link itself. A plain exists follows it, and would call a link left
  // behind with a lost target absent.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "CURRENT.cts")));
  EXPECT_TRUE(fs::exists(outside));
}

// The dialog gets a null application while a real one exists beside it. The listener count of that
// one must be the same after the inner block, which covers the making of the panel as well as its
// end. Without the fixture, the test needs a CAM folder and a settings folder of its own.
TEST(PaletteDialogTest, WithoutAHostApplicationNothingIsConnectedOrDisconnected) {
  App();
  ScopedCamHome home;
  settings::ScopedConfigDir config;
  CNcPanelProfileInfo profile;
  auto app = host::Application::Create();
  const size_t before = app->AppEvents().Count();
  {
    CNcPanelDlg dialog(nullptr, profile);
    // Declared after the dialog and therefore destroyed before it, so the dialog object still
    // exists when its parent widget goes.
    QWidget parent;
    ASSERT_TRUE(dialog.CreatePanel(&parent, 7));
    EXPECT_EQ(dialog.EventCookie(), 0u);
    EXPECT_NE(dialog.Tree(), nullptr);
    EXPECT_NE(dialog.ToolsBox(), nullptr);
  }
  EXPECT_EQ(app->AppEvents().Count(), before);
}

TEST_F(PaletteTest, ANewWindowRestoresThePrecisionTheLastOneSaved) {
  const int32_t precision = common::g_SysVars.nDblUIPrecision;
  const int32_t full = common::g_SysVars.bDblUIFullPrecision;
  // The pair 5 and 1 is what the closing window has to save. The globals are then set to 2 and 0,
  // so finding 5 and 1 again means that the new window loaded them.
  common::g_SysVars.nDblUIPrecision = 5;
  common::g_SysVars.bDblUIFullPrecision = 1;
  delete Dlg().Window();
  common::g_SysVars.nDblUIPrecision = 2;
  common::g_SysVars.bDblUIFullPrecision = 0;
  QWidget* again = Palette().CreateWindow(window.get(), 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(common::g_SysVars.nDblUIPrecision, 5);
  EXPECT_EQ(common::g_SysVars.bDblUIFullPrecision, 1);
  delete again;
  // These globals belong to the whole process, so later tests would otherwise run with this one's
  // precision.
  common::g_SysVars.nDblUIPrecision = precision;
  common::g_SysVars.bDblUIFullPrecision = full;
}

// A tool database that cannot be made.
class NoToolDatabaseTest : public PaletteTest {
 protected:
  // The failing factory has to be in place before the base SetUp, which already loads the palette.
  void SetUp() override {
    noDatabase.emplace(nctooldb::kToolDbProgId, nctooldb::kToolDbClsid,
                       []() -> std::shared_ptr<com::Object> {
                         throw com::ComError(com::E_FAIL, "no database", nctooldb::kToolDbProgId);
                       });
    PaletteTest::SetUp();
  }
  // The reverse order: the window still closes under the failing factory, and only then does the
  // registration end.
  void TearDown() override {
    PaletteTest::TearDown();
    noDatabase.reset();
  }
  // Optional, so that the registration can begin and end at chosen points of SetUp and TearDown
  // and not with the fixture object.
  std::optional<com::ObjectFactory::ScopedRegistration> noDatabase;
};

TEST_F(NoToolDatabaseTest, TheWindowOpensWithTheTreeAndTheToolsBox) {
  ASSERT_NE(OpenPlate(), nullptr);
  Dlg().Refresh();
  Pump();
  EXPECT_EQ(OperationLabels().size(), 2u);
  auto* box = Dlg().ToolsBox();
  // The plate's two tools and the closing "Other..." entry: the tools are listed even though no
  // database can be made. Searching backwards from position 0 tests for a prefix, so the rest of
  // each tool's text is left open.
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->itemText(0).toStdString().rfind("T1 - ", 0), 0u);
  EXPECT_EQ(box->itemText(1).toStdString().rfind("T2 - ", 0), 0u);
  EXPECT_EQ(box->itemText(2).toStdString(), "Other...");
  // The missing database must not be reported to the user in a message box.
  EXPECT_TRUE(messages->Boxes().empty());
}

// ---- host events ---------------------------------------------------------------------------

// The host's events called in sequences on an open drawing; the rebuilds they make.
TEST_F(PaletteTest, HostEventSequencesRebuildAsOftenAsTheirTableSays) {
  ASSERT_NE(OpenPlate(), nullptr);
  // Uses up the rebuild that opening the plate left for the first redraw; otherwise it would be
  // counted in the first case.
  window->ActiveView()->repaint();
  Pump();
  struct Case {
    const char* events;  // o: DrawingOpen, a: DrawingActivate, r: ViewAfterRedraw
    bool visible;
    int32_t rebuilds;
  };
  QDockWidget* dock = window->PaletteDock("CAM");
  ASSERT_NE(dock, nullptr);
  // Opening alone does not rebuild, it leaves that to the redraw, so "or" gives one. "oar" also
  // gives one, not one for the activation and another for the redraw. With the dock hidden the
  // same "or" gives none.
  for (const Case& c :
       {Case{"or", true, 1}, Case{"or", false, 0}, Case{"oar", true, 1}, Case{"a", true, 1}}) {
    dock->setVisible(c.visible);
    Pump();
    // The counter runs on through all cases, so each one compares the difference.
    const int32_t before = Dlg().RebuildCount();
    for (const char* e = c.events; *e; ++e) {
      if (*e == 'o') Dlg().OnDrawingOpen(nullptr);
      if (*e == 'a') Dlg().OnDrawingActivate(nullptr);
      if (*e == 'r') Dlg().OnViewAfterRedraw(nullptr, nullptr);
    }
    EXPECT_EQ(Dlg().RebuildCount() - before, c.rebuilds) << c.events << " " << c.visible;
    EXPECT_FALSE(Dlg().RefreshPending()) << c.events << " " << c.visible;
  }
}

TEST_F(PaletteTest, AnOpenedDrawingIsRebuiltOnceAtItsFirstRedraw) {
  const int32_t before = Dlg().RebuildCount();
  auto d = OpenPlate();
  ASSERT_NE(d, nullptr);
  window->ActiveView()->repaint();
  Pump();
  EXPECT_EQ(Dlg().RebuildCount(), before + 1);
  EXPECT_FALSE(Dlg().RefreshPending());
}

// The pending flag is checked beside the count, since an unchanged count alone could also mean a
// rebuild that was only put off.
TEST_F(PaletteTest, HiddenPaletteRebuildsNothingAndKeepsNothingPending) {
  window->PaletteDock("CAM")->hide();
  Pump();
  const int32_t before = Dlg().RebuildCount();
  OpenPlate();
  window->ActiveView()->repaint();
  Pump();
  EXPECT_EQ(Dlg().RebuildCount(), before);
  EXPECT_FALSE(Dlg().RefreshPending());
}

TEST_F(PaletteTest, ActivatingADrawingRebuildsOnce) {
  OpenPlate();
  // Taken after the opening, so that only the activation's own rebuild is counted.
  const int32_t before = Dlg().RebuildCount();
  Dlg().OnDrawingActivate(nullptr);
  EXPECT_EQ(Dlg().RebuildCount(), before + 1);
}

TEST_F(PaletteTest, DeactivationEmptiesTheTreeThePaneAndTheBoxes) {
  OpenPlate();
  // Without rows to begin with, the empty tree below would prove nothing.
  ASSERT_GT(Dlg().Tree()->topLevelItemCount(), 0);
  Dlg().OnDrawingDeactivate(nullptr);
  EXPECT_EQ(Dlg().Tree()->topLevelItemCount(), 0);
  EXPECT_EQ(Dlg().PropList()->GetItemCount(), 0);
  // An emptied box is not left blank: it holds a single entry that tells the user which setup to
  // run.
  ASSERT_EQ(Dlg().PartsBox()->count(), 1);
  EXPECT_EQ(Dlg().PartsBox()->currentText().toStdString(), "<No Part> - Run Part Setup");
  ASSERT_EQ(Dlg().ToolsBox()->count(), 1);
  EXPECT_EQ(Dlg().ToolsBox()->currentText().toStdString(), "<No tools> - Run Tool Setup");
  EXPECT_FALSE(Dlg().ApplyButton()->isEnabled());
  EXPECT_FALSE(Dlg().ResetButton()->isEnabled());
}

TEST_F(PaletteTest, MouseEventsAreAnsweredWithCancelFalse) {
  // Starts as true before each call, so a handler that leaves the argument alone fails the check.
  bool cancel = true;
  Dlg().OnMouseDown(cancel);
  EXPECT_FALSE(cancel);
  cancel = true;
  Dlg().OnMouseUp(cancel);
  EXPECT_FALSE(cancel);
  cancel = true;
  Dlg().OnMouseMove(cancel);
  EXPECT_FALSE(cancel);
}

// The focus-return timer, stepped: over the view a focused tree gives the keyboard back
// to the drawing's window; a group name being typed keeps it; away from the view nothing
// moves.
TEST_F(PaletteTest, TheFocusTimerGivesTheKeyboardBackToTheDrawingButNotFromATypedText) {
  OpenPlate();
  bool over = true;
  // Takes the place of the real pointer position. The variable is captured by reference, so each
  // case below changes the answer by assigning to it.
  Dlg().pointerOverView = [&over] { return over; };
  struct Case {
    QWidget* focus;
    bool pointerOver;
    bool keeps;
  };
  // Code typed into the G-code pane keeps the keyboard like any text.
  Dlg().OnCommand(cmd::kViewCode);
  Pump();
  QWidget* code = Dlg().CodeView()->findChild<QPlainTextEdit*>("view");
  ASSERT_NE(code, nullptr);
  for (const Case& c : {Case{Dlg().Tree(), true, false}, Case{Dlg().GroupNameEdit(), true, true},
                        Case{code, true, true}, Case{Dlg().Tree(), false, true}}) {
    // The focus must really have arrived: the comparison below could otherwise report a lost focus
    // that the widget never had.
    ASSERT_TRUE(GiveFocus(c.focus)) << c.focus->objectName().toStdString();
    over = c.pointerOver;
    // Called directly, so that the test does not wait for the timer's period.
    Dlg().OnFocusTimer();
    Pump();
    EXPECT_EQ(QApplication::focusWidget() == c.focus, c.keeps)
        << c.focus->objectName().toStdString();
  }
}

}  // namespace
}  // namespace ncpanel::testing
