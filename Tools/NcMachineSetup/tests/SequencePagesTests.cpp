/*
 * Checks the sequence pages from the user's side: choosing a sequence, selecting codes, being held
 * on an invalid cycle and editing a code's text. The helpers turn list and combo contents into
 * string vectors and imitate the signals a user's choice would send. Tests call Start()
 * themselves, because one of them has to record the folder before the workspace touches it.
 * Messages land in the recording sink, where their text and number can be checked.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "CncSetupPages.h"
#include "Controls.h"
#include "GuiApp.h"
#include "WorkspaceFixture.h"

namespace ncsetup::test {
namespace {

std::vector<std::string> Lines(QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

std::vector<std::string> Entries(QComboBox* combo) {
  std::vector<std::string> out;
  for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
  return out;
}

class SequencePagesTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    EnsureApplication();
  }
  // Chooses the entry of list 1001 with the description.
  static bool Choose(CDialogConfig& page, const std::string& description) {
    auto* combo = Control<QComboBox>(&page, 1001);
    int index = combo->findText(QString::fromStdString(description));
    EXPECT_GE(index, 0) << description;
    combo->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated, which Qt sends for a user's choice, so it is
    // emitted here.
    emit combo->activated(index);
    return combo->currentIndex() == index;
  }
  // Selects the first match: "#LineFeed" occurs twice in "Rapid moving", and row 0 is taken. A
  // failed ASSERT leaves this helper but not the calling test.
  static void SelectCode(CDialogConfig& page, const std::string& code) {
    auto* list = Control<QListWidget>(&page, 1003);
    auto lines = Lines(list);
    auto it = std::find(lines.begin(), lines.end(), code);
    ASSERT_NE(it, lines.end()) << code;
    list->setCurrentRow(static_cast<int>(it - lines.begin()));
  }
};

TEST_F(SequencePagesTest, MovingCodes) {
  Start("FANUC");
  CDialogConfig page(2, ws);
  page.show();
  auto* sequences = Control<QComboBox>(&page, 1001);
  EXPECT_EQ(Entries(sequences),
            (std::vector<std::string>{"CCW circular interpolation", "CW circular interpolation",
                                      "Linear interpolation", "Rapid moving"}));
  EXPECT_EQ(sequences->currentIndex(), 0);
  ASSERT_TRUE(Choose(page, "Rapid moving"));
  EXPECT_EQ(Lines(Control<QListWidget>(&page, 1003)),
            (std::vector<std::string>{"#LineFeed", "@LineNumber", "#MOV_Rapid", "@Current_X",
                                      "@Current_Y", "@Current_Z", "#LineFeed"}));
  // The edit shows the line ends as its own.
  EXPECT_EQ(Control<QPlainTextEdit>(&page, 1010)->toPlainText().simplified(),
            "N346 G00 X19.681 Y23.629 Z27.577");

  SelectCode(page, "#LineFeed");
  EXPECT_FALSE(Control<QCheckBox>(&page, 1041)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(&page, 1041)->isEnabled());
  EXPECT_FALSE(Control<QLineEdit>(&page, 1008)->isEnabled());
  SelectCode(page, "@Current_X");
  // Three metric and four imperial decimals; the example above shows the metric form, X19.681.
  EXPECT_EQ(Control<QSpinBox>(&page, 1012)->value(), 3);
  EXPECT_EQ(Control<QSpinBox>(&page, 1009)->value(), 4);
  EXPECT_TRUE(Control<QLineEdit>(&page, 1008)->isEnabled());
}

TEST_F(SequencePagesTest, AnInvalidCycleCannotBeLeft) {
  // Taken before Start(), so the comparison at the end also covers whatever scanning, backing up
  // and opening did to the folder, not just the edit.
  Snapshot before = TakeSnapshot(Systems());
  Start("FANUC");
  CncSetupSheet sheet(ws);
  sheet.AddPage(new CCNCSystemPage(ws));
  auto* page = new CDialogConfig(3, ws);
  sheet.AddPage(page);
  sheet.show();
  ASSERT_TRUE(sheet.SetActivePage(1));
  ASSERT_TRUE(Choose(*page, "Spot drilling cycle G81"));
  auto* codes = Control<QListWidget>(page, 1003);
  // Selecting the last row and clicking the button takes the closing block end away, which makes
  // the cycle invalid.
  codes->setCurrentRow(codes->count() - 1);
  Control<QPushButton>(page, 1005)->click();

  // Emptied so that the count below covers just the message raised by the refused change.
  sink->Clear();
  EXPECT_FALSE(Choose(*page, "Counter boring cycle G82"));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].request.text, "Last code should be block end");
  EXPECT_EQ(Boxes()[0].request.title, "CNC Setup");
  EXPECT_EQ(Boxes()[0].request.icon, ui::Icon::Warning);
  EXPECT_EQ(Control<QComboBox>(page, 1001)->currentText(), "Spot drilling cycle G81");
  // The invalid cycle blocks the change of page as well as the change of sequence, but reject()
  // must still get out and leave the files as they were.
  EXPECT_FALSE(sheet.SetActivePage(0));
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_FALSE(page->OnKillActive());  // as OK asks
  sheet.reject();
  EXPECT_EQ(TakeSnapshot(Systems()), before);
}

TEST_F(SequencePagesTest, TheIndexEditAppliesItsTextWhenFinished) {
  Start("FANUC");
  CDialogConfig page(2, ws);
  page.show();
  ASSERT_TRUE(Choose(page, "Rapid moving"));
  SelectCode(page, "#MOV_Rapid");
  auto* index = Control<QLineEdit>(&page, 1008);
  EXPECT_EQ(index->text(), "G00");
  index->setText("G01");
  // setText() does not emit editingFinished, so leaving the edit is imitated by hand. "G01" is
  // refused with one message, and both the edit and the workspace stay at "G00".
  emit index->editingFinished();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].request.text, "Symbol isn't correct.\nPlease type correct symbol.");
  EXPECT_EQ(index->text(), "G00");
  EXPECT_EQ(ws.GCodeText("#MOV_Rapid"), "G00");
  index->setText("G0");
  emit index->editingFinished();
  // Still one box, the one from "G01": accepting "G0" raises no message.
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(ws.GCodeText("#MOV_Rapid"), "G0");
  // Dumped before saving and compared with a fresh read of the file, so the edit must survive the
  // round trip without other changes.
  std::string edited = testsupport::Dump(*ws.Working());
  ASSERT_TRUE(ws.FinishSaving());
  EXPECT_EQ(DumpOf(File("FANUC.gcs")), edited);
}

}  // namespace
}  // namespace ncsetup::test
