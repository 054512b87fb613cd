// The load wizard's frame, its file page and its machine page.
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <random>

#include "CncSetup.h"
#include "CncSetupHostTool.h"
#include "CncSetupPages.h"
#include "CncSetupTool.h"
#include "HelpViewer.h"
#include "NcMachineSetupStandIns.h"
#include "WizardFixture.h"

namespace progfiles::test {
namespace {

// ---------------------------------------------------------------- frame

// Records the pages the help would open.
class HelpRecorder : public QObject {
  Q_OBJECT
 public:
  // The pages the help viewer shows.
  HelpRecorder() { connect(&common::HelpAnnouncer(), &common::CHelpAnnouncer::pageShown, this, &HelpRecorder::Open); }
  QStringList urls;
 public slots:
  // The receiving end of pageShown, connected in the constructor. Q_OBJECT in a .cpp needs the
  // include of WizardTests.moc at the end of the file, or the class does not link.
  void Open(const QUrl& url) { urls << url.toString(); }
};

TEST_F(WizardTest, TheFrameShowsTheStepsTitleAndHelp) {
  TestJob job;
  Open();
  EXPECT_EQ(sheet->Panel()->Titles(),
            (QStringList{"Open File", "CNC Setup", "Tools Setup", "Initial Parameters", "Finish"}));
  EXPECT_EQ(sheet->Panel()->ActiveStep(), 0);
  EXPECT_EQ(sheet->windowTitle(), "G-code Load Setup Open G-code File");
  EXPECT_EQ(Button("help")->text(), "&Help");
  EXPECT_EQ(common::GetControlId(sheet->Panel()), 1111);

  // Without the help page nothing opens, and nothing breaks.
  HelpRecorder help;
  // Pressed before the page is written below, so the viewer has no file to show. The recorder must
  // stay empty here, or the count of six further down would be off.
  QTest::keyClick(Ctl<QListWidget>(sheet->FilePage(), 207), Qt::Key_F1);
  EXPECT_TRUE(help.urls.isEmpty());
  const fs::path page =
      fs::path(std::getenv("KCAM_HOME")) / "Help" / "WFC-ch05Toolpaths" / "WFC-ch05Toolpaths.htm";
  fs::create_directories(page.parent_path());
  WriteText(page, "<html><h2 id=\"XREF_Loading_G-Code\">Loading G-code</h2></html>");
  for (int i = 0; i < sheet->PageCount(); ++i) {
    sheet->SetActivePage(i);
    EXPECT_EQ(sheet->Panel()->ActiveStep(), i);
    QTest::keyClick(sheet->Page(i), Qt::Key_F1);
  }
  Button("help")->click();
  // Five pages with F1 each and one press of the Help button make six, and each leads to the same
  // heading.
  ASSERT_EQ(help.urls.size(), 6);
  for (const QString& url : help.urls)
    EXPECT_TRUE(url.endsWith("Help/WFC-ch05Toolpaths/WFC-ch05Toolpaths.htm#XREF_Loading_G-Code"))
        << url.toStdString();
  sheet->SetActivePage(2);
  EXPECT_EQ(sheet->windowTitle(), "G-code Load Setup Tool Setup");
  sheet->SetActivePage(3);
  EXPECT_EQ(sheet->windowTitle(), "G-code Load Setup Offset systems");
}

TEST_F(WizardTest, TheLoadCommandRunsTheWizardModally) {
  TestJob job;
  bool seen = false;
  // Run does not return while the modal sheet is up, so the check and the cancel are queued
  // beforehand. The zero timer fires in the sheet's own event loop, where activeModalWidget finds
  // it; PressCancel ends that loop and lets Run return.
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<CLoadSetupSheet*>(QApplication::activeModalWidget());
    seen = shown != nullptr;
    if (shown) shown->PressCancel();
  });
  EXPECT_TRUE(host.Run("&CAM|&G-code|L&oad"));
  EXPECT_TRUE(seen);
}

// ---------------------------------------------------------------- step 1

class FilePageTest : public WizardTest {
 protected:
  // Lays out the files the sorting tests rest on. b.txt and c.tap share the size 20, and D.TXT has
  // capital letters, so ties and case show in the results. notes.doc and sub/x.txt must stay out
  // of the list: one by its type, the other by its folder.
  void SetUp() override {
    WizardTest::SetUp();
    folder = dir / "progs";
    fs::create_directories(folder / "sub");
    const std::pair<const char*, size_t> files[] = {
        {"b.txt", 20}, {"a.gcp", 10}, {"D.TXT", 5}, {"c.tap", 20}};
    // Files written in a row can get almost the same time, so times are set by hand: b.txt is ten
    // hours old, and a.gcp, D.TXT and c.tap follow five minutes apart. Sorting by date thus gives
    // the order of this table.
    auto when = fs::file_time_type::clock::now() - std::chrono::hours(10);
    for (const auto& [name, size] : files) {
      WriteText(folder / name, std::string(size, 'x'));
      fs::last_write_time(folder / name, when);
      when += std::chrono::minutes(5);
    }
    WriteText(folder / "notes.doc", "doc");
    WriteText(folder / "sub" / "x.txt", "sub");
    settings::Profile(kComponent).WriteString(".\\Common", "strGCodeFilePath", folder.string());
  }
  std::vector<std::string> Names() { return sheet->FilePage()->Names(); }
  // Opens "Arrange ..." and chooses the entry (none: dismisses the menu).
  void ChooseArrange(const QString& entry) {
    // The click below waits until the menu closes, so the choice is queued first and runs from the
    // event loop of the open popup. The entry is captured by value, so the callback holds its own
    // copy.
    QTimer::singleShot(0, [entry] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      if (entry.isEmpty()) {
        QTest::keyClick(menu, Qt::Key_Escape);
        return;
      }
      for (QAction* a : menu->actions())
        if (a->text() == entry) menu->setActiveAction(a);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    Ctl<QPushButton>(sheet->FilePage(), 224)->click();
  }
  fs::path folder;
};

TEST_F(FilePageTest, ListsTheProgramFilesInEveryOrder) {
  TestJob job;
  Open();
  using Names_ = std::vector<std::string>;
  // A fresh configuration: by type, ascending.
  EXPECT_EQ(Names(), (Names_{"D.TXT", "a.gcp", "c.tap", "b.txt"}));
  // Capitals sort before small letters: D.TXT leads by name, and by type TXT comes first and txt
  // last. Reversing the direction keeps equal sizes in name order: 5, 10, 20, 20 turns into 20,
  // 20, 10, 5 with b.txt still before c.tap, so that descending list is not the ascending one read
  // backwards.
  const struct {
    const char* order;
    int sorting;
    Names_ ascending, descending;
  } rows[] = {
      {"by &Name", 0, {"D.TXT", "a.gcp", "b.txt", "c.tap"}, {"c.tap", "b.txt", "a.gcp", "D.TXT"}},
      {"by &Type", 1, {"D.TXT", "a.gcp", "c.tap", "b.txt"}, {"b.txt", "c.tap", "a.gcp", "D.TXT"}},
      {"by &Size", 2, {"D.TXT", "a.gcp", "b.txt", "c.tap"}, {"b.txt", "c.tap", "a.gcp", "D.TXT"}},
      {"by &Date", 3, {"b.txt", "a.gcp", "D.TXT", "c.tap"}, {"c.tap", "D.TXT", "a.gcp", "b.txt"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.order);
    // The previous row leaves the direction at Descending, so each row sets it back before it
    // picks its order. The direction stays in force when the order changes.
    ChooseArrange("Ascending");
    ChooseArrange(row.order);
    EXPECT_EQ(Names(), row.ascending);
    EXPECT_EQ(Setting(".\\NcProgramFiles", "m_nSorting"), std::to_string(row.sorting));
    EXPECT_EQ(Setting(".\\NcProgramFiles", "m_bDescend"), "0");
    ChooseArrange("Descending");
    EXPECT_EQ(Names(), row.descending);
    EXPECT_EQ(Setting(".\\NcProgramFiles", "m_bDescend"), "1");
  }
  // Dismissing the menu changes nothing.
  ChooseArrange("");
  EXPECT_EQ(Names(), rows[3].descending);
  EXPECT_EQ(Setting(".\\NcProgramFiles", "m_nSorting"), "3");

  // The next run starts in the order kept.
  sheet.reset();
  Open();
  EXPECT_EQ(Names(), rows[3].descending);
}

TEST_F(FilePageTest, TheControlsOwnProgramTypesAreListedWithTheTextFiles) {
  TestJob job;
  // x.ngcx and y.nc1 begin like known types but must match in full to be listed. K.NGC shows that
  // case does not matter for being listed, though it does for the order: NGC, TXT, gcp, nc, ngc,
  // tap, txt.
  for (const char* name : {"m.ngc", "K.NGC", "f.nc", "x.ngcx", "y.nc1"}) WriteText(folder / name, "%\nM30\n%\n");
  Open();
  // By type, ascending (the fresh order), with the other names left out.
  EXPECT_EQ(Names(), (std::vector<std::string>{"K.NGC", "D.TXT", "a.gcp", "f.nc", "m.ngc", "c.tap", "b.txt"}));
  SelectFile("m.ngc");
  EXPECT_EQ(sheet->State()->path, (folder / "m.ngc").string());
  EXPECT_TRUE(NextAllowed());
}

TEST_F(FilePageTest, SelectingAFileAllowsNext) {
  TestJob job;
  Open();
  EXPECT_FALSE(NextAllowed());
  SelectFile("a.gcp");
  EXPECT_EQ(Ctl<QLineEdit>(sheet->FilePage(), 208)->text().toStdString(),
            (folder / "a.gcp").string());
  EXPECT_TRUE(NextAllowed());
  auto* list = Ctl<QListWidget>(sheet->FilePage(), 207);
  QListWidgetItem* item = list->currentItem();
  const QPoint at = list->visualItemRect(item).center();
  // A single click comes first, as it would from a real mouse; the double click then moves on to
  // page 1 without the Next button.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(sheet->ActiveIndex(), 1);
}

TEST_F(FilePageTest, AFolderWithoutProgramsRefusesNext) {
  TestJob job;
  settings::Profile(kComponent)
      .WriteString(".\\Common", "strGCodeFilePath", (folder / "sub" / "x.doc").string());
  // The remembered x.doc does not exist; its folder is what counts. With x.txt gone the folder
  // holds nothing to list.
  fs::remove(folder / "sub" / "x.txt");
  Open();
  EXPECT_TRUE(Names().empty());
  EXPECT_FALSE(NextAllowed());
  // Called directly because the disabled button would swallow a click. The refusal must come from
  // the page as well, with a box that names the reason.
  sheet->PressNext();
  EXPECT_EQ(sheet->ActiveIndex(), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].request.text, "Select file to load");
  EXPECT_EQ(Boxes()[0].request.icon, ui::Icon::Warning);
}

TEST_F(FilePageTest, BrowsingTakesTheChosenFilesFolder) {
  TestJob job;
  const fs::path other = dir / "other place";
  fs::create_directories(other);
  WriteText(other / "p.TAP", "%\nM30\n%\n");
  WriteText(other / "q.txt", "%\nM30\n%\n");
  Open();
  SelectFile("a.gcp");
  dialogs->QueueAnswer((other / "p.TAP").string());
  Ctl<QPushButton>(sheet->FilePage(), 206)->click();
  ASSERT_EQ(dialogs->Requests().size(), 1u);
  EXPECT_EQ(dialogs->Requests()[0].title, "Open G-Code File");
  EXPECT_EQ(dialogs->Requests()[0].folder, folder.string() + "/");
  EXPECT_EQ(dialogs->Requests()[0].filters,
            (std::vector<std::pair<std::string, std::string>>{
                {"GCP TAP TXT NGC NC - All G-Code", "*.GCP;*.TAP;*.TXT;*.NGC;*.NC"}, {"All files (*.*)", "*.*"}}));
  EXPECT_EQ(Setting(".\\Common", "strGCodeFilePath"), (dir / "other^place" / "p.TAP").string());
  EXPECT_EQ(Names(), (std::vector<std::string>{"p.TAP", "q.txt"}));
  EXPECT_EQ(Ctl<QListWidget>(sheet->FilePage(), 207)->currentItem()->text(), "p.TAP");
  EXPECT_EQ(sheet->State()->path, (other / "p.TAP").string());
  EXPECT_TRUE(NextAllowed());
}

// ---------------------------------------------------------------- step 2

class MachinePageTest : public WizardTest {
 protected:
  // The controls are looked up by id at each call, so the helpers follow the sheet when a test
  // closes it and opens another; a pointer kept across that would dangle.
  QComboBox* Machines() { return Ctl<QComboBox>(sheet->MachinePage(), 209); }
  QPlainTextEdit* Program() { return Ctl<QPlainTextEdit>(sheet->MachinePage(), 204); }
  QPlainTextEdit* Status() { return Ctl<QPlainTextEdit>(sheet->MachinePage(), 211); }
  QPushButton* Apply() { return Ctl<QPushButton>(sheet->MachinePage(), 3); }
  QStringList Items() {
    QStringList items;
    for (int i = 0; i < Machines()->count(); ++i) items << Machines()->itemText(i);
    return items;
  }
};

TEST_F(MachinePageTest, ListsTheMillingMachinesAndSelectsTheJobs) {
  TestJob job;
  OpenWith("job.txt", JobProgram());
  EXPECT_EQ(Items(), (QStringList{"FANUC", "LINUXCNC"}));
  EXPECT_EQ(Machines()->currentText(), "FANUC");
  sheet.reset();
  // Changed between two sheets, so the second one meets a control that its milling list does not
  // offer. It must settle on FANUC, in the box and in the generator.
  job.toolSet->SetPropertyByName("CAM_CNCControl", Variant("FANUC-LATHE"));
  Open();
  EXPECT_EQ(Machines()->currentText(), "FANUC");
  EXPECT_EQ(sheet->MachinePage()->Generator()->GetGSystem(), "FANUC");
}

TEST_F(MachinePageTest, ShowsTheProgramAndAppliesAnEditByteForByte) {
  TestJob job;
  job.Square(1);
  const std::string original = JobProgram();
  ASSERT_NE(original.find("\r\n"), std::string::npos);
  const fs::path path = OpenWith("job.txt", original);
  GoTo(1);
  // The edit gives its text with LF alone, so CR LF is folded before the first ten characters are
  // compared.
  EXPECT_EQ(Program()->toPlainText().toStdString().substr(0, 10),
            QString::fromStdString(original).replace("\r\n", "\n").toStdString().substr(0, 10));
  EXPECT_TRUE(NextAllowed());
  EXPECT_TRUE(BackAllowed());
  EXPECT_FALSE(Apply()->isEnabled());

  // One character typed at the start of the second line.
  QTextCursor cursor = Program()->textCursor();
  cursor.movePosition(QTextCursor::Start);
  cursor.movePosition(QTextCursor::Down);
  Program()->setTextCursor(cursor);
  QTest::keyClicks(Program(), " ");
  EXPECT_TRUE(Apply()->isEnabled());
  EXPECT_FALSE(NextAllowed());
  host.Messages().QueueAnswer(ui::IDYES);
  Apply()->click();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].request.text, "Are you sure you want to save the file?");
  EXPECT_EQ(Boxes()[0].request.title, "Kelvor CAM G-code file utility");
  EXPECT_EQ(Boxes()[0].request.icon, ui::Icon::Question);
  std::string expected = original;
  // The first CR LF is two bytes long, so + 2 is the first byte of the second line. Everything
  // around the inserted blank must be the original bytes, CR LF included, though the edit itself
  // shows LF.
  expected.insert(original.find("\r\n") + 2, " ");
  EXPECT_EQ(ReadText(path), expected);
  EXPECT_FALSE(Apply()->isEnabled());
  EXPECT_TRUE(NextAllowed());
}

// The lengths 27 and 14 are given because the second piece holds a NUL, where a plain C string
// would stop; they make 41 bytes. The literal is split after \0 so that the 3 is not read as part
// of an octal escape. A changed text needs new lengths.
TEST_F(MachinePageTest, AnEditChangesOnlyItsOwnBytesWhateverTheFileHolds) {
  TestJob job;
  // LF line ends with a stray CR, a NUL and Latin-1 bytes (not UTF-8) further down.
  const std::string original =
      std::string("%\nG00 X0 Y0\nG01 X1\rY2 (\xE9\xA0)\n", 27) + std::string(
                                                                     "G01 X\0"
                                                                     "3\nM30\n%\n",
                                                                     14);
  // A blank typed on the second line, before the stray CR, and at the end, after it.
  for (bool atEnd : {false, true}) {
    SCOPED_TRACE(atEnd);
    const fs::path path = OpenWith("odd.txt", original);
    sheet->SetActivePage(1);
    QTextCursor cursor = Program()->textCursor();
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(atEnd ? QTextCursor::End : QTextCursor::Down);
    Program()->setTextCursor(cursor);
    QTest::keyClicks(Program(), " ");
    host.Messages().QueueAnswer(ui::IDYES);
    Apply()->click();
    std::string expected = original;
    expected.insert(atEnd ? original.size() : 2, " ");
    EXPECT_EQ(ReadText(path), expected);
    sheet.reset();
  }
}

TEST_F(MachinePageTest, FilesThatCannotLoadKeepNextDisabled) {
  TestJob job;
  const fs::path big = dir / "big.nc";
  {
    std::ofstream out(big, std::ios::binary);
    // Seeking to the last byte and writing one there gives a file of 65 << 20 = 68157440 bytes, 1
    // MB over the limit, without writing 65 MB of data. The block closes the stream before the
    // wizard looks at the file.
    out.seekp((65 << 20) - 1);
    out.put('\n');
  }
  const struct {
    const char* name;
    const char* status;
  } rows[] = {{"missing.nc", ""},
              {"empty.nc", ""},
              {"big.nc", "The program file is too large to load (65 MB; the limit is 64 MB)."}};
  WriteText(dir / "empty.nc", "");
  Open();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Set directly in the shared state, since a file that does not exist cannot be picked from the
    // list. The machine page reads the path when it becomes active.
    sheet->State()->path = (dir / row.name).string();
    sheet->SetActivePage(1);
    EXPECT_FALSE(NextAllowed());
    EXPECT_FALSE(sheet->MachinePage()->Loaded());
    EXPECT_EQ(Status()->toPlainText().toStdString(), row.status);
    // Back on the file page, the next SetActivePage(1) is a real page change and loads the next
    // file.
    sheet->PressBack();
  }
}

TEST_F(MachinePageTest, RandomBytesWithNulsLoadAndStayAsTheyWere) {
  TestJob job;
  std::mt19937 random(40);
  std::string bytes(4096, '\0');
  // The fixed seed gives the same bytes on each run. About one byte in seven is forced to 0, so
  // roughly 600 of the 4096 are NUL; the rest spread over all byte values, valid UTF-8 or not.
  for (auto& b : bytes) b = static_cast<char>(random() % 7 == 0 ? 0 : random() % 256);
  const fs::path path = OpenWith("noise.txt", bytes);
  GoTo(1);
  EXPECT_FALSE(Program()->document()->isEmpty());
  sheet->PressBack();
  sheet->PressCancel();
  EXPECT_EQ(ReadText(path), bytes);
}

TEST_F(MachinePageTest, BackAfterAnEditAsksFirst) {
  TestJob job;
  job.Square(1);
  const std::string original = JobProgram();
  // No leaves the file as it was and Yes writes it, but both answers go back to the file page.
  for (int answer : {ui::IDNO, ui::IDYES}) {
    SCOPED_TRACE(answer);
    const fs::path path = OpenWith("job.txt", original);
    GoTo(1);
    QTest::keyClicks(Program(), "Q");
    // Boxes and answers of the round before would spoil the count of one below, so they go before
    // the new answer is queued.
    host.Messages().Clear();
    host.Messages().QueueAnswer(answer);
    sheet->PressBack();
    EXPECT_EQ(sheet->ActiveIndex(), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, "Are you sure you want to save the file?");
    EXPECT_EQ(ReadText(path), answer == ui::IDNO ? original : "Q" + original);
    // On return the program is read again from the file.
    sheet->PressNext();
    EXPECT_EQ(Program()->toPlainText().startsWith("Q"), answer == ui::IDYES);
    EXPECT_FALSE(Apply()->isEnabled());
    sheet.reset();
  }
}

TEST_F(MachinePageTest, AnEditThatCannotBeWrittenStaysInTheEdit) {
  TestJob job;
  job.Square(1);
  const fs::path path = OpenWith("job.txt", JobProgram());
  GoTo(1);
  QTest::keyClicks(Program(), "Q");
  // The program's name now stands for a folder: the new file cannot take its place.
  fs::remove(path);
  fs::create_directory(path);
  host.Messages().QueueAnswer(ui::IDYES);
  Apply()->click();
  // The first box is the question, the second the error. The failed write must lose nothing: text,
  // Apply and the block on Next stay as before the click.
  ASSERT_EQ(Boxes().size(), 2u);
  const std::string head = "File \"" + path.string() + "\"\n cannot be created.\n";
  EXPECT_EQ(Boxes()[1].request.text.substr(0, head.size()), head);
  EXPECT_GT(Boxes()[1].request.text.size(), head.size());
  EXPECT_TRUE(Program()->toPlainText().startsWith("Q"));
  EXPECT_TRUE(Apply()->isEnabled());
  EXPECT_FALSE(NextAllowed());
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"job.txt"});
}

TEST_F(MachinePageTest, CancelAfterAnEditAsksFirst) {
  TestJob job;
  job.Square(1);
  const std::string original = JobProgram();
  const fs::path path = OpenWith("job.txt", original);
  GoTo(1);
  QTest::keyClicks(Program(), "Q");
  host.Messages().QueueAnswer(ui::IDNO);
  Button("cancel")->click();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].request.text, "Are you sure you want to save the file?");
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(ReadText(path), original);
}

TEST_F(MachinePageTest, AnotherMachineSwitchesTheGeneratorAndReloads) {
  TestJob job;
  job.Square(1);
  OpenWith("job.txt", JobProgram());
  GoTo(1);
  Status()->clear();
  const int index = Machines()->findText("LINUXCNC");
  Machines()->setCurrentIndex(index);
  // setCurrentIndex by itself does not emit activated, which Qt keeps for a choice by the user, so
  // the test sends it to reach the page.
  emit Machines()->activated(index);
  EXPECT_EQ(sheet->MachinePage()->Generator()->GetGSystem(), "LINUXCNC");
  EXPECT_EQ(sheet->State()->machine, "LINUXCNC");
  EXPECT_FALSE(Program()->document()->isEmpty());
}

// ---------------------------------------------------------------- the CNC-setup hand-off

class HandOffTest : public MachinePageTest {
 protected:
  void SetUp() override {
    MachinePageTest::SetUp();
    host.Register(std::make_shared<standIn::HostTool>(ncsetup::kCncSetupMenuPath),
                  "CncSetupStandIn");
  }
  // One object for the whole test: the factory hands out this same one, so the test sees the calls
  // the page makes and can end the setup itself. It is declared before the registration, whose
  // callback reads it, so the registration is destroyed first.
  std::shared_ptr<standIn::CncSetupObject> object = std::make_shared<standIn::CncSetupObject>();
  com::ObjectFactory::ScopedRegistration registration{
      "Test.CncSetupTool", ncsetup::kCncSetupToolClsid, [this] { return object; }};
};

TEST_F(HandOffTest, TheSetupsChoiceBecomesTheMachine) {
  TestJob job;
  job.Square(1);
  OpenWith("job.txt", JobProgram());
  GoTo(1);
  auto* button = Ctl<QPushButton>(sheet->MachinePage(), 2);
  ASSERT_TRUE(button->isEnabled());
  button->click();
  auto hostTool = host.App().Tools().Find(ncsetup::kCncSetupMenuPath);
  ASSERT_EQ(object->calls.size(), 2u);
  EXPECT_EQ(object->calls[0], "Initialize");
  EXPECT_EQ(object->calls[1], "RunEx FANUC");
  EXPECT_EQ(object->tools[0], hostTool);
  EXPECT_EQ(object->tools[1], hostTool);
  // A second press waits for the same end.
  button->click();
  // Two presses and still one sink: a second one would have the page handle the same end twice.
  EXPECT_EQ(object->Finished().Count(), 1u);

  Status()->clear();
  object->Finish(hostTool, "LINUXCNC");
  EXPECT_EQ(Machines()->currentText(), "LINUXCNC");
  EXPECT_EQ(sheet->MachinePage()->Generator()->GetGSystem(), "LINUXCNC");
  EXPECT_FALSE(Status()->toPlainText().isEmpty());  // read again
  EXPECT_EQ(object->Finished().Count(), 0u);
}

TEST_F(HandOffTest, ASetupThatNeverEndsLeavesTheWizardUsable) {
  TestJob job;
  job.Square(1);
  OpenWith("job.txt", JobProgram());
  GoTo(1);
  Ctl<QPushButton>(sheet->MachinePage(), 2)->click();
  sheet->PressNext();
  EXPECT_EQ(sheet->ActiveIndex(), 2);
  sheet->PressBack();
  sheet->PressBack();
  EXPECT_EQ(sheet->ActiveIndex(), 0);
  sheet->PressCancel();
  EXPECT_FALSE(sheet->isVisible());
  // Closed and gone: a late end reaches no page.
  sheet.reset();
  // The sheet's destruction must take its sink off the event; otherwise the Finish below would
  // call into a page that no longer exists.
  EXPECT_EQ(object->Finished().Count(), 0u);
  object->Finish(host.App().Tools().Find(ncsetup::kCncSetupMenuPath), "LINUXCNC");
}

TEST_F(MachinePageTest, TheCncSetupOfTheSystemHandsItsChoiceBack) {
  TestJob job;
  job.Square(1);
  ncsetup::RegisterNcMachineSetup();
  host.Register(ncsetup::CncSetupHostTool::kProgId);
  OpenWith("job.txt", JobProgram());
  GoTo(1);
  auto* button = Ctl<QPushButton>(sheet->MachinePage(), 2);
  ASSERT_TRUE(button->isEnabled());
  button->click();
  // The setup opens without blocking: the click has returned while the sheet is still up, so the
  // test can work in it.
  ncsetup::CncSetupSheet* setup = ncsetup::ActiveSetup();
  ASSERT_NE(setup, nullptr);
  auto* combo = qobject_cast<QComboBox*>(common::FindControl(setup, 1016));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentText(), "FANUC");
  const int linux = combo->findText("LINUXCNC");
  combo->setCurrentIndex(linux);
  emit combo->activated(linux);
  Status()->clear();
  setup->accept();
  // Lets events queued by the closing setup arrive before the machine is checked.
  QApplication::processEvents();
  EXPECT_EQ(Machines()->currentText(), "LINUXCNC");
  EXPECT_EQ(sheet->MachinePage()->Generator()->GetGSystem(), "LINUXCNC");
  // Read again for the new machine, which does not know FANUC's program number.
  EXPECT_TRUE(Status()->toPlainText().contains("O1"));
  EXPECT_FALSE(NextAllowed());
}

// Inherits the machine page helpers without the registrations of HandOffTest, so each test can
// leave out one half of the pair the button needs.
class NoHostToolTest : public MachinePageTest {};

TEST_F(NoHostToolTest, WithoutTheHostToolTheButtonIsDisabled) {
  TestJob job;
  com::ObjectFactory::ScopedRegistration registration{
      "Test.CncSetupTool", ncsetup::kCncSetupToolClsid,
      [] { return std::make_shared<standIn::CncSetupObject>(); }};
  Open();
  EXPECT_FALSE(Ctl<QPushButton>(sheet->MachinePage(), 2)->isEnabled());
}

TEST_F(NoHostToolTest, WithoutTheObjectTheButtonIsDisabled) {
  TestJob job;
  host.Register(std::make_shared<standIn::HostTool>(ncsetup::kCncSetupMenuPath), "CncSetupStandIn");
  // Unregistered by name, then checked by class id, as the lookup must fail both ways; the shared
  // factory may still hold the object from RegisterNcMachineSetup.
  com::ObjectFactory::Instance().Unregister("NcMachineSetup.CncSetupTool");
  ASSERT_FALSE(com::ObjectFactory::Instance().IsRegistered(ncsetup::kCncSetupToolClsid));
  Open();
  EXPECT_FALSE(Ctl<QPushButton>(sheet->MachinePage(), 2)->isEnabled());
}

}  // namespace
}  // namespace progfiles::test

#include "WizardTests.moc"
