/*
 * Puts single pages, or a sheet filled by hand, straight on the fixture's workspace and compares
 * what the controls show with what the workspace and the files hold. Input goes in through the
 * widgets or the pages' own methods, lands in the working copy, and reaches the file when
 * FinishSaving() or the sheet's OK runs; tests of saved values therefore read the file again.
 * Boxes() holds the messages that would have been shown, and a name asker can stand in for the
 * name dialog.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <fstream>

#include "CncSetupPages.h"
#include "Controls.h"
#include "GuiApp.h"
#include "HelpViewer.h"
#include "ResizingDialog.h"
#include "WorkspaceFixture.h"

// Records the pages the help would have opened.
class HelpPages : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  // Takes the announcer's pageShown signal. Q_OBJECT in a .cpp file is the reason for the
  // PagesTests.moc include at the end.
  void open(const QUrl& url) { urls.push_back(url); }
};

namespace ncsetup::test {
namespace {

class PagesTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    EnsureApplication();
  }
  // Types into a number edit and leaves it.
  static void Type(QLineEdit* edit, const QString& text) {
    // setText() alone does not emit editingFinished(), the signal a user's Enter or leaving the
    // field would cause.
    edit->setText(text);
    emit edit->editingFinished();
  }
  // Reads the working copy through the library, past GetNumber() and its unit conversion.
  double Stored(const char* property) {
    return gcGetGCodeSystemProperty(ws.Working(), property).ToDouble();
  }
};

TEST_F(PagesTest, SystemPageShowsTheMachineInBothUnits) {
  for (bool inch : {false, true}) {
    Start("FANUC", KindFilter::All, inch);
    CCNCSystemPage page(ws);
    page.show();
    // The system holds millimetres, so in inches 10000 shows as about 393.7008 and 100 as about
    // 3.9370. The speed in 1051 is in RPM and is not divided.
    const double k = inch ? 25.4 : 1;
    EXPECT_NEAR(Control<QLineEdit>(&page, 1049)->text().toDouble(), 10000 / k, 1e-6);
    EXPECT_NEAR(Control<QLineEdit>(&page, 1050)->text().toDouble(), 5000 / k, 1e-6);
    EXPECT_EQ(Control<QLineEdit>(&page, 1051)->text().toDouble(), 10000);
    EXPECT_NEAR(Control<QLineEdit>(&page, 1054)->text().toDouble(), 100 / k, 1e-6);
    EXPECT_EQ(Control<QLabel>(&page, 1056)->text(), inch ? "IPM" : "MMPM");
    EXPECT_EQ(Control<QLabel>(&page, 1057)->text(), inch ? "IPM" : "MMPM");
    EXPECT_EQ(Control<QLabel>(&page, 1058)->text(), "RPM");
    EXPECT_TRUE(Control<QCheckBox>(&page, 1062)->isChecked());
    EXPECT_FALSE(Control<QPushButton>(&page, 1019)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(&page, 1018)->isEnabled());
    EXPECT_EQ(Control<QComboBox>(&page, 1016)->currentText(), "FANUC");
    // Puts the backups back, so the second pass starts from the same files.
    ws.FinishDiscarding();
  }
}

TEST_F(PagesTest, SystemPageWritesWhatIsTyped) {
  Start("FANUC", KindFilter::All, true);
  CCNCSystemPage page(ws);
  page.show();
  auto* z0 = Control<QLineEdit>(&page, 1054);
  // The stored 100 mm shows as 3.9370 in. Typing a value 0.00005 in away, about 0.0013 mm, must
  // not count as a change, so Reset stays off; 10 in is a real one.
  Type(z0, QString::number(3.9370078740157 + 0.00005, 'f', 10));
  EXPECT_FALSE(page.ResetButton()->isEnabled());
  Type(z0, "10");
  EXPECT_TRUE(page.ResetButton()->isEnabled());
  Type(Control<QLineEdit>(&page, 1051), "12000");
  EXPECT_EQ(Stored("@SpeedMax"), 12000);
  Control<QCheckBox>(&page, 1062)->click();
  // The box is the reverse of the property: it starts checked, and the click that clears it stores
  // 1.
  EXPECT_EQ(ws.GetInteger("@CanOmitDacimalPoint"), 1);

  std::string before = testsupport::Dump(*ws.Working());
  // The middle character is the letter O, not a zero, so the text is no number: one message, and
  // the working copy stays as it was.
  Type(Control<QLineEdit>(&page, 1049), "1O0");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(testsupport::Dump(*ws.Working()), before);

  ASSERT_TRUE(ws.FinishSaving());
  // Loaded anew from the file, which keeps millimetres: the 10 in typed above is 254. A system
  // created here has to be released here.
  CGCodeSystem* saved = gcGCodeSystemCreate(File("FANUC.gcs").string());
  EXPECT_DOUBLE_EQ(gcGetGCodeSystemProperty(saved, "@HomePositionZ").ToDouble(), 254);
  gcGCodeSystemRelease(saved);
}

TEST_F(PagesTest, ResetOnTheSystemPageKeepsTheCodesPageEdits) {
  Start("FANUC");
  CCNCCodesPage codes(ws);
  codes.show();
  auto flood = std::find(ws.Available().begin(), ws.Available().end(), "#CoolantFlood");
  codes.ApplyGCodeText(static_cast<int>(flood - ws.Available().begin()), "M88");
  codes.hide();
  // No sheet switches the pages in this test, so it hides the page and tells it by hand that it is
  // no longer active.
  codes.OnKillActive();
  CCNCSystemPage system(ws);
  system.show();
  Type(Control<QLineEdit>(&system, 1051), "12000");
  // Reset returns to the reference copy. M88 survives because the reference has taken it in by
  // now; only the speed typed since then goes back to 10000.
  system.ResetButton()->click();
  EXPECT_EQ(Control<QLineEdit>(&system, 1051)->text().toDouble(), 10000);
  EXPECT_EQ(ws.GCodeText("#CoolantFlood"), "M88");
  EXPECT_FALSE(system.ResetButton()->isEnabled());
}

TEST_F(PagesTest, AddOpensTheCopy) {
  Start("FANUC");
  CCNCSystemPage page(ws);
  // The asker answers in place of the modal dialog, which would otherwise wait for input. Add
  // starts with an empty name, unlike Rename, which starts with the current one.
  page.SetNameAsker(
      [](const QString& caption, const QString& initial) -> std::optional<std::string> {
        EXPECT_EQ(caption, "Enter a new name");
        EXPECT_EQ(initial, "");
        return "MYMILL";
      });
  page.show();
  Control<QPushButton>(&page, 1004)->click();
  EXPECT_EQ(Control<QComboBox>(&page, 1016)->currentText(), "MYMILL");
  EXPECT_EQ(ws.OpenName(), "MYMILL");
  EXPECT_TRUE(Control<QPushButton>(&page, 1019)->isEnabled());
  EXPECT_TRUE(fs::exists(File("MYMILL.gcs")));
}

TEST_F(PagesTest, CodesPageRowsAndFormats) {
  Start("FANUC");
  CCNCCodesPage page(ws);
  page.show();
  auto* list = Control<QTreeWidget>(&page, 1033);
  ASSERT_EQ(list->topLevelItemCount(), 56);
  // Rows follow the order of Available(), so an index there is also the row. A code that is not
  // listed gives the list's size, a row that does not exist.
  auto row = [&](const char* code) {
    auto it = std::find(ws.Available().begin(), ws.Available().end(), code);
    return static_cast<int>(it - ws.Available().begin());
  };
  EXPECT_EQ(list->topLevelItem(row("#MOV_Rapid"))->text(0), "G00");
  EXPECT_EQ(list->topLevelItem(row("#MOV_Rapid"))->text(1).toStdString(),
            ws.Description("#MOV_Rapid"));

  list->setCurrentItem(list->topLevelItem(row("@Current_X")));
  EXPECT_EQ(Control<QSpinBox>(&page, 1038)->value(), 4);
  EXPECT_EQ(Control<QSpinBox>(&page, 1039)->value(), 3);
  for (int id : {1038, 1039, 1034}) EXPECT_TRUE(common::FindControl(&page, id)->isEnabled()) << id;
  // Values above 16 are cut to 16, not refused.
  Control<QSpinBox>(&page, 1039)->setValue(25);
  EXPECT_EQ(Control<QSpinBox>(&page, 1039)->value(), 16);
  Control<QSpinBox>(&page, 1039)->setValue(5);
  EXPECT_TRUE(page.ResetButton()->isEnabled());

  // A plain code such as G00 has no number format: the decimals show 0 and are disabled with the
  // plus box. 1068 is off too, since it deletes custom commands only.
  list->setCurrentItem(list->topLevelItem(row("#MOV_Rapid")));
  EXPECT_EQ(Control<QSpinBox>(&page, 1038)->value(), 0);
  EXPECT_EQ(Control<QSpinBox>(&page, 1039)->value(), 0);
  EXPECT_FALSE(Control<QCheckBox>(&page, 1034)->isChecked());
  for (int id : {1038, 1039, 1034, 1068})
    EXPECT_FALSE(common::FindControl(&page, id)->isEnabled()) << id;
}

// The name dialog of Add and Rename: its caption, the text it starts with, and an OK that
// stays off (Enter included) until the text is changed.
TEST_F(PagesTest, TheNameDialogWaitsForAChangedName) {
  Start("LINUXCNC");
  CCNCSystemPage page(ws);
  page.show();
  struct Seen {
    // The flags start at the values the checks below reject, so the test fails if the dialog is
    // not answered.
    QString title, text;
    bool okAtFirst = true, openAfterEnter = false, okAfterTyping = false;
  };
  // Answers the dialog once it is shown: Enter first, then `typed` and OK, or Cancel.
  auto answer = [&](Seen& seen, const QString& typed, bool ok) {
    // Must be queued before the button is clicked: the click returns only once the dialog is
    // closed, and the timer fires while the dialog waits. `typed` and `ok` are captured by copy
    // because answer() has returned by then; `seen` is a local of the test and outlives the
    // dialog.
    QTimer::singleShot(0, &page, [&seen, typed, ok, &page] {
      auto* dialog = page.findChild<common::CStringDialog*>();
      ASSERT_NE(dialog, nullptr);
      auto* okButton = qobject_cast<QPushButton*>(common::FindControl(dialog, 1));
      auto* edit = qobject_cast<QLineEdit*>(common::FindControl(dialog, 1021));
      ASSERT_TRUE(okButton && edit);
      seen.title = dialog->windowTitle();
      seen.text = edit->text();
      seen.okAtFirst = okButton->isEnabled();
      QTest::keyClick(edit, Qt::Key_Return);
      seen.openAfterEnter = dialog->isVisible();
      if (!ok) {
        qobject_cast<QPushButton*>(common::FindControl(dialog, 2))->click();
        return;
      }
      // Selecting first makes the typed text replace the old name; otherwise LCNC2 would be added
      // to LINUXCNC.
      edit->selectAll();
      QTest::keyClicks(edit, typed);
      seen.okAfterTyping = okButton->isEnabled();
      okButton->click();
    });
  };
  Seen rename;
  answer(rename, "LCNC2", true);
  Control<QPushButton>(&page, 1018)->click();
  EXPECT_EQ(rename.title, "Enter a new name");
  EXPECT_EQ(rename.text, "LINUXCNC");
  EXPECT_FALSE(rename.okAtFirst);
  EXPECT_TRUE(rename.openAfterEnter);
  EXPECT_TRUE(rename.okAfterTyping);
  EXPECT_EQ(ws.OpenName(), "LCNC2");
  EXPECT_TRUE(fs::exists(File("LCNC2.gcs")));
  EXPECT_FALSE(fs::exists(File("LINUXCNC.gcs")));

  Seen add;
  answer(add, {}, false);
  // Taken after the rename, so it holds LCNC2.gcs; the cancelled Add must change nothing from here
  // on.
  Snapshot before = TakeSnapshot(Systems());
  Control<QPushButton>(&page, 1004)->click();
  EXPECT_EQ(add.title, "Enter a new name");
  EXPECT_EQ(add.text, "");
  EXPECT_FALSE(add.okAtFirst);
  EXPECT_EQ(TakeSnapshot(Systems()), before);
  EXPECT_EQ(ws.OpenName(), "LCNC2");
}

// Sixteen decimals is the most the page takes; what it shows is what the file keeps.
TEST_F(PagesTest, DecimalsAboveSixteenAreStoredAsSixteen) {
  Start("FANUC");
  CCNCCodesPage page(ws);
  page.show();
  auto* list = Control<QTreeWidget>(&page, 1033);
  auto it = std::find(ws.Available().begin(), ws.Available().end(), "@Current_X");
  list->setCurrentItem(list->topLevelItem(static_cast<int>(it - ws.Available().begin())));
  for (int id : {1039, 1038}) {
    auto* spin = Control<QSpinBox>(&page, id);
    spin->setFocus();
    spin->selectAll();
    // The digits arrive one by one. Expecting 16 means that 25 may be typed and is then cut, not
    // that the 5 is refused and 2 remains.
    QTest::keyClicks(spin, "25");
    EXPECT_EQ(spin->value(), 16) << id;
  }
  ASSERT_TRUE(ws.FinishSaving());
  CGCodeSystem* again = gcGCodeSystemCreate(File("FANUC.gcs").string());
  ASSERT_NE(again, nullptr);
  long metric = 0, imperial = 0;
  gcGetCodePrecision(again, "@Current_X", "", metric, imperial);
  EXPECT_EQ(metric, 16);
  EXPECT_EQ(imperial, 16);
  gcGCodeSystemRelease(again);
}

TEST_F(PagesTest, InPlaceEditsOfTheGCodeText) {
  Start("FANUC");
  CCNCCodesPage page(ws);
  page.show();
  auto* list = Control<QTreeWidget>(&page, 1033);
  int flood =
      static_cast<int>(std::find(ws.Available().begin(), ws.Available().end(), "#CoolantFlood") -
                       ws.Available().begin());
  // The refused text costs one message, and the row goes back to M08.
  page.ApplyGCodeText(flood, " G01 ");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].request.text, "Symbol isn't correct.\nPlease type correct symbol.");
  EXPECT_EQ(Boxes()[0].request.title, "CNC Setup");
  EXPECT_EQ(Boxes()[0].request.icon, ui::Icon::Warning);
  EXPECT_EQ(list->topLevelItem(flood)->text(0), "M08");
  page.ApplyGCodeText(flood, "M88");
  EXPECT_EQ(list->topLevelItem(flood)->text(0), "M88");
  std::string edited = testsupport::Dump(*ws.Working());
  ASSERT_TRUE(ws.FinishSaving());
  EXPECT_EQ(DumpOf(File("FANUC.gcs")), edited);
}

TEST_F(PagesTest, AddingAndDeletingACustomCommandLeavesTheSystemAsBefore) {
  Start("FANUC");
  CCNCCodesPage page(ws);
  page.SetNameAsker(
      [](const QString&, const QString&) -> std::optional<std::string> { return "Pallet change"; });
  page.show();
  std::string before = testsupport::Dump(*ws.Working());
  Control<QPushButton>(&page, 1067)->click();
  auto* list = Control<QTreeWidget>(&page, 1033);
  EXPECT_EQ(list->topLevelItemCount(), 57);
  // No row is selected by the test, so Add has to leave the new command current for the delete
  // button to work on it.
  ASSERT_TRUE(Control<QPushButton>(&page, 1068)->isEnabled());
  Control<QPushButton>(&page, 1068)->click();
  EXPECT_EQ(list->topLevelItemCount(), 56);
  // Comparing whole dumps also catches a leftover entry that the row count would not show.
  EXPECT_EQ(testsupport::Dump(*ws.Working()), before);
}

TEST_F(PagesTest, AChooseOnlyRunDisablesTheEditing) {
  // A directory under the backup's name keeps LINUXCNC.gcs from being copied, so MakeBackups()
  // fails and the run becomes choose-only. Choosing another system must still work.
  fs::create_directory(File("LINUXCNC.gcr"));
  ws.Scan(Systems());
  ws.MakeBackups();
  ws.Open("LINUXCNC");
  CCNCSystemPage page(ws);
  page.show();
  for (int id : {1049, 1054, 1062, 1019, 1004, 1018})
    EXPECT_FALSE(common::FindControl(&page, id)->isEnabled()) << id;
  EXPECT_TRUE(Control<QComboBox>(&page, 1016)->isEnabled());
}

TEST_F(PagesTest, OkStaysOpenWhenTheSaveFails) {
  Start("FANUC");
  CncSetupSheet sheet(ws);
  sheet.AddPage(new CCNCSystemPage(ws));
  sheet.show();
  ws.SetNumber("@SpeedMax", 4321, false);
  // A directory in the file's place makes the save fail. The sheet must then stay open and the
  // backup remain, since Cancel may still need it.
  fs::remove(File("FANUC.gcs"));
  fs::create_directory(File("FANUC.gcs"));
  sheet.accept();
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_TRUE(fs::exists(File("FANUC.gcr")));
  // With the directory gone the same edit can be saved, so the second OK closes the sheet and
  // deletes the backup.
  fs::remove(File("FANUC.gcs"));
  sheet.accept();
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_FALSE(fs::exists(File("FANUC.gcr")));
}

TEST_F(PagesTest, HelpOpensTheCncSetupPageOfTheCamFoldersHelp) {
  // The help folder is the CAM folder's, like every other help of the system.
  const fs::path home = Systems().parent_path();
  fs::create_directories(home / "Help" / "WFC-ch03NcOpDialogs");
  std::ofstream(home / "Help" / "WFC-ch03NcOpDialogs" / "WFC-ch03NcOpDialogs.htm")
      << "<html><h2 id=\"XREF_CNC_Setup\">CNC Setup</h2></html>";
  HelpPages pages;
  QObject::connect(&common::HelpAnnouncer(), &common::CHelpAnnouncer::pageShown, &pages, &HelpPages::open);
  Start("FANUC");
  CncSetupSheet sheet(ws);
  sheet.AddPage(new CCNCSystemPage(ws));
  sheet.AddPage(new CCNCCodesPage(ws));
  sheet.AddPage(new CDialogConfig(2, ws));
  sheet.AddPage(new CDialogConfig(3, ws));
  sheet.AddPage(new CCNCProgramPage(ws));
  sheet.show();
  sheet.HelpButton()->click();
  QApplication::setActiveWindow(&sheet);
  for (int i = 0; i < sheet.GetPageCount(); ++i) {
    ASSERT_TRUE(sheet.SetActivePage(i)) << i;
    QTest::keyClick(sheet.GetPage(i), Qt::Key_F1);
    // The Help button has already opened one page, so F1 on page 0 makes two and on page 4 six.
    EXPECT_EQ(pages.urls.size(), i + 2) << "F1 on page " << i;
  }
  // A What's-This request of a control of its own opens nothing.
  QWidget* control = common::FindControl(sheet.GetPage(4), 1027);
  QHelpEvent whatsThis(QEvent::WhatsThis, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(control, &whatsThis);
  // Still six: the What's-This request added nothing.
  ASSERT_EQ(pages.urls.size(), 6);
  for (const QUrl& url : pages.urls) {
    EXPECT_EQ(fs::path(url.toLocalFile().toStdString()),
              home / "Help" / "WFC-ch03NcOpDialogs" / "WFC-ch03NcOpDialogs.htm");
    EXPECT_EQ(url.fragment(), "XREF_CNC_Setup");
  }
  sheet.reject();
}

}  // namespace
}  // namespace ncsetup::test

#include "PagesTests.moc"
