// The configuration and machine selection dialogs under the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ConfigureWindows.h"
#include "Device.h"
#include "MessageSink.h"
#include "Sender.h"
#include "QtApp.h"
#include "TempDir.h"
#include "Text.h"

namespace dnc {
namespace {

using testing::Read;
using testing::TempDir;
using testing::Write;

QApplication& App() { return testing::WidgetApp(); }

// Gives each test an empty settings folder of its own and a sink that records message boxes and
// answers them from a queue, so no dialog waits for a user. The sink is declared before the scope
// object that is built from it.
class ConfigureTest : public ::testing::Test {
 protected:
  // Qt widgets need an application object, so it is made before a test body creates its first
  // window.
  ConfigureTest() { App(); }
  TempDir dir;
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped{sink};
};

TEST_F(ConfigureTest, ApplyWithTheBuiltInDefaults) {
  configure_IO_lite d(dir.path(), kDefaultDevice);
  d.findChild<QPushButton*>("apply_button")->click();
  // The whole text is compared, because the blanks around numbers belong to the format. Other
  // tests pick single lines by their index from 0: 5 is the end of block, 14 the time-out and 24
  // the 8-bit choice.
  EXPECT_EQ(Read(dir / "Editor COM port settings"),
            "COM1\r\nBAUD 1\r\n 2\r\n 0\r\n 1\r\n 3\r\n%LFCR\r\n%\r\nYES\r\nYES\r\nNO\r\n5\r\nYES\r\n\r\n3\r\n"
            "\r\n\r\n 0 \r\n0\r\nNO\r\nNO\r\n0\r\n\r\n\r\nFalse\r\n");
  EXPECT_EQ(Read(dir / "Editor IO device list"), "");
  EXPECT_EQ(Read(dir / "Switchbox codes"), "\r\n");
  EXPECT_TRUE(sink->Boxes().empty());
}

TEST_F(ConfigureTest, TimeOutAndCustomEobAreSavedByTheRules) {
  configure_IO_lite d(dir.path(), kDefaultDevice);
  d.advanced->Timeout_txt->setText("70");
  d.advanced->Chk_RX_until_timeout->click();
  d.Chk_custom_EOB->click();
  d.Custom_EOB_txt->setText("13");
  d.Apply();
  auto lines = SplitLines(Read(dir / "Editor COM port settings"));
  // 70 is cut to the upper limit of 65.
  EXPECT_EQ(lines[14], "65");
  // The custom character 13 shares the line of the preset choices and is saved as 413. The second
  // window has to turn that back into the checked box and 13.
  EXPECT_EQ(lines[5], "413");

  configure_IO_lite again(dir.path(), kDefaultDevice);
  EXPECT_TRUE(again.Chk_custom_EOB->isChecked());
  EXPECT_EQ(again.Custom_EOB_txt->text(), "13");
  again.advanced->Timeout_txt->setText("10");
  again.advanced->Chk_RX_until_aborted->click();
  EXPECT_FALSE(again.advanced->Chk_RX_until_timeout->isChecked());
  again.Apply();
  // The asterisk marks receiving until aborted; the number behind it is kept.
  EXPECT_EQ(SplitLines(Read(dir / "Editor COM port settings"))[14], "*10");
}

TEST_F(ConfigureTest, ReadingRules) {
  auto lines = SplitLines(
      "COM1\r\nBAUD 1\r\n 2\r\n 0\r\n 1\r\n 3\r\n%LFCR\r\n%\r\nyes\r\nYES\r\nNO\r\n5\r\nYES\r\n\r\n3\r\n"
      "\r\n\r\n 0 \r\n0\r\nNO\r\nNO\r\n0\r\n\r\n\r\ntrue\r\n");
  Write(dir / "Editor COM port settings", JoinCrLf(lines));
  configure_IO_lite d(dir.path(), kDefaultDevice);
  // Lower-case "yes" does not count as YES, whereas the "true" in the last line does select 8
  // bits.
  EXPECT_FALSE(d.advanced->chk_ignore_before->isChecked());
  EXPECT_TRUE(d.Opt_8_bits->isChecked());
}

TEST_F(ConfigureTest, KeyboardSelectionLoadsTheMachine) {
  DeviceConfig a;
  a.port = 5;
  DeviceConfig b;
  b.port = 7;
  Write(dir / "Editor IO device list", "A\r\nB\r\n");
  Write(dir / "Editor COM port settings for A", FormatDeviceConfig(a));
  Write(dir / "Editor COM port settings for B", FormatDeviceConfig(b));
  configure_IO_lite d(dir.path(), "A");
  EXPECT_EQ(d.Values().port, 5);
  d.IO_device_lst->setFocus();
  // The selection moves by key and not by mouse, so the values must load on the change of row
  // itself, without a click.
  QTest::keyClick(d.IO_device_lst, Qt::Key_Down);
  EXPECT_EQ(d.IO_device_lst->currentItem()->text(), "B");
  EXPECT_EQ(d.Values().port, 7);
  d.Apply();
  EXPECT_EQ(SplitLines(Read(dir / "Editor COM port settings for B"))[0], "COM7");
  // Apply writes only the selected machine. If B's values had not been loaded, or the wrong name
  // were used, one of these two ports would differ.
  EXPECT_EQ(SplitLines(Read(dir / "Editor COM port settings for A"))[0], "COM5");
}

TEST_F(ConfigureTest, DeleteReloadsTheEntryNowSelected) {
  DeviceConfig a;
  a.port = 5;
  Write(dir / "Editor IO device list", "A\r\n");
  Write(dir / "Editor COM port settings for A", FormatDeviceConfig(a));
  configure_IO_lite d(dir.path(), "A");
  // The answer is queued first because Delete asks for confirmation before it returns.
  sink->QueueAnswer(ui::IDOK);
  d.Delete();
  EXPECT_EQ(d.IO_device_lst->currentRow(), 0);
  // If A's port 5 stayed on the screen, the next Apply would save it under the default machine.
  EXPECT_EQ(d.Values().port, 1);  // the default machine's values, not A's
  EXPECT_FALSE(std::filesystem::exists(dir / "Editor COM port settings for A"));
  EXPECT_EQ(Read(dir / "Editor IO device list"), "");
}

TEST_F(ConfigureTest, AddRefusesDuplicatesAndBadNames) {
  configure_IO_lite d(dir.path(), kDefaultDevice);
  // Differs from the default machine's name only in case, so the comparison has to ignore case.
  d.New_name_txt->setText("(DEFAULT)");
  d.Add();
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(sink->Boxes()[0].request.text, "I/O device name is already in the list");
  d.New_name_txt->setText("a/b");
  d.Add();
  EXPECT_EQ(sink->Boxes().size(), 2u);
  // A refused name must leave no file behind. Names become part of a file name, where the slash of
  // "a/b" would point into a subfolder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
  d.New_name_txt->setText("Mill 3");
  d.Add();
  EXPECT_TRUE(std::filesystem::exists(dir / "Editor COM port settings for Mill 3"));
  EXPECT_EQ(Read(dir / "Editor IO device list"), "Mill 3\r\n");
}

TEST_F(ConfigureTest, IllegalDataBitsAsk) {
  configure_IO_lite d(dir.path(), kDefaultDevice);
  // The default tape code together with 8 bits is the combination that raises the question. No
  // leaves the folder without a settings file; Yes saves the choice as it stands, with code 0 and
  // True.
  d.Opt_8_bits->setChecked(true);
  sink->QueueAnswer(ui::IDNO);
  d.Apply();
  EXPECT_FALSE(std::filesystem::exists(dir / "Editor COM port settings"));
  sink->QueueAnswer(ui::IDYES);
  d.Apply();
  auto lines = SplitLines(Read(dir / "Editor COM port settings"));
  EXPECT_EQ(lines[3], " 0");
  EXPECT_EQ(lines[24], "True");
}

TEST_F(ConfigureTest, ExclusiveGroupsAndTheTimer) {
  configure_IO_lite d(dir.path(), kDefaultDevice);
  // Choosing EIA also switches to 8 bits and releases the parity box. Choosing odd parity further
  // down reverses this, with 7 bits and LF CR.
  d.chk_EIA->click();
  EXPECT_FALSE(d.chk_even->isChecked());
  EXPECT_TRUE(d.Opt_8_bits->isChecked());
  EXPECT_FALSE(d.chk_CRLF->isChecked());
  d.chk_RTS->click();
  EXPECT_FALSE(d.chk_Xon->isChecked());
  d.chk_RTS->click();  // nothing checked now
  // Clicking a checked box again empties its group, which leaves no handshake chosen.
  // RestoreChoices fills it with Xon, and is called directly so that the test need not wait.
  d.RestoreChoices();
  EXPECT_TRUE(d.chk_Xon->isChecked());
  d.chk_odd->click();
  EXPECT_FALSE(d.chk_EIA->isChecked());
  EXPECT_TRUE(d.chk_LFCR->isChecked());
  EXPECT_TRUE(d.Opt_7_bits->isChecked());
}

TEST_F(ConfigureTest, SelectMachine) {
  Write(dir / "Editor IO device list", "A\r\n\r\nB\r\n");
  Sender s(dir.path());
  select_device_form_lite d(dir.path(), s);
  // The blank line in the list file takes no row: row 0 is the default machine, 1 is A and 2 is B.
  // The sender gets both the row and the name.
  d.IO_device_lst->setCurrentRow(2);
  d.findChild<QPushButton*>("Command1")->click();
  EXPECT_EQ(s.IO_device, 2);
  EXPECT_EQ(s.IO_device_name, "B");
}

}  // namespace
}  // namespace dnc

#include "SettingsWindows.h"

namespace dnc {
namespace {

// Uses the fixture above, which is visible here because the unnamed namespaces of one source file
// are the same namespace.
TEST_F(ConfigureTest, PageLayoutApply) {
  PageLayout layout;
  Page_layout_form_lite w(dir.path(), layout);
  w.Apply();
  EXPECT_EQ(Read(dir / "Editor page layout settings"),
            " 55\r\n 1 \r\n 1 \r\n 1 \r\n 70\r\n 5\r\nCourier\r\n 10 \r\nFalse\r\nFalse\r\n 0 \r\n 0 \r\n 0 \r\n");
  Page_layout_form_lite again(dir.path(), layout);
  // Empty fields have different fallbacks: the line count returns to 55, the margin becomes 0.
  again.Lines_txt->clear();
  again.Left_margin->clear();
  again.Chk_barcode2->setChecked(true);
  // The two barcode boxes exclude each other and the one set last wins, hence Barcode_file is 1.
  again.Chk_barcode->setChecked(true);
  EXPECT_FALSE(again.Chk_barcode2->isChecked());
  again.Apply();
  EXPECT_EQ(layout.Lines_per_page, 55);
  EXPECT_EQ(layout.margin, 0);
  EXPECT_EQ(layout.Barcode_file, 1);
  PageLayout back;
  // Apply changes the shared layout and the file alike, so the file is read into a fresh object to
  // check it separately.
  ReadPageLayout(dir / "Editor page layout settings", back);
  EXPECT_EQ(back.Lines_per_page, 55);
  EXPECT_EQ(back.Barcode_file, 1);
}

TEST_F(ConfigureTest, DirectoriesAndFileTypes) {
  FileDialogSettings s;
  s.file_types = FilterText({"*.*", "*.TXT", "PROG*"});
  s.default_file_type = "PROG*";
  directories_form_lite w(dir.path(), s);
  EXPECT_EQ(w.File_type_lst->currentRow(), 2);
  // Row 2 is one of the three built-in types, so the deletion is refused with a message.
  w.DeleteType();
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(sink->Boxes()[0].request.text, "Can't delete file types *.*, *.TXT, and PROG*");
  w.Add_to_type_txt->setText(".NC");
  w.AddType();
  EXPECT_EQ(w.Default_type_txt->text(), ".NC");
  w.File_path_txt->setText("/nc/programs");
  w.Chk_add_extension->setChecked(true);
  w.Apply();
  // The list is one string of description and pattern pairs divided by bars. The typed ".NC" stays
  // in the description, while its pattern gains the asterisk.
  EXPECT_EQ(s.file_types,
            "All files (*.*)|*.*|*.TXT files|*.TXT|Tornex/Feedlink files (PROG*)|PROG*|.NC files (.NC)|*.NC|");
  FileDialogSettings back;
  ReadFileDialogSettings(dir.path(), back);
  EXPECT_EQ(back.default_path, "/nc/programs");
  EXPECT_EQ(back.file_types, s.file_types);
  EXPECT_EQ(back.default_file_type, ".NC");
  // The index counts pairs from 1, so the added fourth type is 4 although its list row is 3. The
  // default ".NC" has to be matched to the pattern "*.NC" to find it.
  EXPECT_EQ(back.filterIndex, 4);
  EXPECT_EQ(back.Add_extension, 1);
  directories_form_lite reopened(dir.path(), back);
  EXPECT_EQ(reopened.File_type_lst->item(3)->text(), "*.NC");
  reopened.File_type_lst->setCurrentRow(3);
  reopened.DeleteType();
  EXPECT_EQ(reopened.File_type_lst->currentRow(), 0);
  // Deleting the default type falls back to the first entry; otherwise the default would name a
  // type no longer in the list.
  EXPECT_EQ(reopened.Default_type_txt->text(), "*.*");
}

}  // namespace
}  // namespace dnc
