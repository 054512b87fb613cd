// Steps 3 to 5 of the load wizard: the tools, the initial parameters and the execution.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "Drawing.h"
#include "FaultInjection.h"
#include "NcGeometry.h"
#include "NcMachineSetupStandIns.h"
#include "Numbers.h"
#include "WizardFixture.h"

namespace progfiles::test {
namespace {

// T1 mills, T2 drills and mills, T5 drills.
const char* const kToolsProgram =
    "%\nO1\nT1 M06\nG00 X0 Y0 Z20.\nG01 Z-1. F100.\nG01 X10.\n"
    "T2 M06\nG00 X0 Y0 Z20.\nG98 G81 X5. Y5. Z-10. R2. F100.\nG80\nG01 Z-1. F100.\nG01 X10.\n"
    "T5 M06\nG00 X0 Y0 Z20.\nG98 G81 X5. Y5. Z-10. R2. F100.\nG80\nM30\n%\n";

// Steps 3, 4 and 5 of the wizard are its pages 2, 3 and 4, because pages are counted from 0. The
// tests of this class drive page 2.
class ToolsPageTest : public WizardTest {
 protected:
  // Reads the four columns of each top-level row as text, in view order, so that one comparison
  // covers the content, the order and the number of rows.
  std::vector<std::vector<std::string>> Rows() {
    std::vector<std::vector<std::string>> rows;
    auto* view = Ctl<QTreeWidget>(sheet->ToolsPage(), 201);
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
      std::vector<std::string> row;
      for (int c = 0; c < 4; ++c) row.push_back(view->topLevelItem(i)->text(c).toStdString());
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(ToolsPageTest, ShowsWhatEachToolMustDoAndWhetherItCan) {
  TestJob job;
  const fs::path program = dir / "tools.txt";
  WriteText(program, kToolsProgram);
  Variant tools;
  // The generator is asked directly first, to fix what the page starts from: one entry for each
  // tool, its kinds of work joined and each ended by a semicolon. The page turns
  // "Drilling;Milling;" of T2 into two rows.
  ASSERT_EQ(NewGenerator()->GetToolListFromFile(program.string(), tools), com::S_OK);
  auto row = [](int32_t n, const char* work) {
    return Variant(std::vector<Variant>{Variant(n), Variant(work)});
  };
  ASSERT_EQ(tools, Variant(std::vector<Variant>{row(1, "Milling;"), row(2, "Drilling;Milling;"),
                                                row(5, "Drilling;")}));
  // These abilities decide the statuses expected below. T2 can drill but not mill, so its two rows
  // must differ.
  ASSERT_TRUE(job.toolSet->GetToolByPosition(1)->CanDo("Milling"));
  ASSERT_TRUE(job.toolSet->GetToolByPosition(2)->CanDo("Drilling"));
  ASSERT_FALSE(job.toolSet->GetToolByPosition(2)->CanDo("Milling"));

  // The tool-set setup adds the missing drill.
  auto setup = std::make_shared<standIn::HostTool>("&CAM|&Settings|   &Tool Set Setup", [&] {
    auto tool = machinetest::Job::Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    tool->Init();
    // Position 5 matches the T5 the program calls, which the tool set of the job lacks until this
    // setup runs.
    tool->SetPosition(5);
    tool->SetPropByName("Name", Variant("T5"));
    tool->SetPropByName("Measure", Variant("mm"));
    tool->SetPropByName("Diameter", Variant(5.0));
    tool->SetPropByName("CAM_ToolSubType", Variant("Twist Drill"));
    job.toolSet->AddTool(tool);
  });
  // Registered before the wizard opens, since the button of the page is disabled when no tool-set
  // setup is present.
  host.Register(setup, "ToolSetSetupStandIn");
  OpenWith("tools.txt", kToolsProgram);
  GoTo(2);
  auto* view = Ctl<QTreeWidget>(sheet->ToolsPage(), 201);
  const QStringList headers{"Tool#", "Function", "Description", "Status"};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(view->headerItem()->text(c), headers[c]);
  // The columns share the viewport width, not the width of the widget. With 500 pixels they would
  // be 50, 150, 200 and 100; one pixel of tolerance allows for rounding.
  const int width = view->viewport()->width();
  const double shares[] = {0.1, 0.3, 0.4, 0.2};
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(view->columnWidth(c), width * shares[c], 1.0) << c;
  using R = std::vector<std::vector<std::string>>;
  // The status belongs to a pair of tool and function, not to the tool alone: T2 is OK for
  // drilling and Not OK for milling. A tool missing from the set has no description and is Absent.
  EXPECT_EQ(Rows(), (R{{"T1", "Milling", "D10 flat end mill", "OK"},
                       {"T2", "Drilling", "D6 drill", "OK"},
                       {"T2", "Milling", "D6 drill", "Not OK"},
                       {"T5", "Drilling", "", "Absent"}}));
  // Tools that are absent or unfit are shown but do not hold the user on the page.
  EXPECT_TRUE(NextAllowed());
  EXPECT_TRUE(BackAllowed());

  auto* button = Ctl<QPushButton>(sheet->ToolsPage(), 203);
  ASSERT_TRUE(button->isEnabled());
  button->click();
  EXPECT_EQ(setup->runs, 1);
  // The view is filled again after the setup returns, without leaving the page. The description
  // stays blank although the new tool has a name.
  EXPECT_EQ(Rows().back(), (std::vector<std::string>{"T5", "Drilling", "", "OK"}));
}

// Each read of a tool that the view makes, failed in turn, leaves that cell as it was,
// keeps every other row, and is named with its cause on the status line.
TEST_F(ToolsPageTest, AToolReadThatFailsIsNamedAndTheOtherRowsStay) {
  TestJob job;
  OpenWith("tools.txt", kToolsProgram);
  GoTo(2);
  // The undisturbed view, against which each failing pass is compared.
  const auto whole = Rows();
  ASSERT_EQ(whole.size(), 4u);
  int reads = 0;
  {
    // A scope without arguments arms no fault and only counts. The loop below thus follows the
    // number of reads the view really makes, and a read added to FillView is covered without
    // changing the test.
    com::faults::Scope counting;
    sheet->ToolsPage()->FillView();
    reads = com::faults::Counted()["tool read"];
  }
  ASSERT_GT(reads, 0);
  for (int n = 1; n <= reads; ++n) {
    SCOPED_TRACE(n);
    // Boxes pile up over the passes, so each pass checks that exactly one was added.
    const size_t boxesBefore = Boxes().size();
    {
      com::faults::Scope armed("tool read", n);
      sheet->ToolsPage()->FillView();
      // Proves that read n was reached; otherwise the pass would check an ordinary fill.
      EXPECT_TRUE(com::faults::Tripped());
    }
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    const std::string& text = boxes.back().request.text;
    EXPECT_NE(text.find("could not be read: " + com::faults::InjectedText("tool read", n)),
              std::string::npos)
        << text;
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), whole.size());
    // Each comparison adds 0 or 1. All four rows must still be there and exactly one may differ,
    // so a failed read neither drops its row nor ends the fill early.
    int changed = 0;
    for (size_t r = 0; r < rows.size(); ++r) changed += rows[r] != whole[r];
    EXPECT_EQ(changed, 1);
  }
}

TEST_F(ToolsPageTest, AProgramWithoutAToolListLeavesTheViewEmpty) {
  TestJob job;
  // The length 17 takes in the zero byte that ends the literal, so the file holds control bytes at
  // the start and a zero at the end.
  OpenWith("bad.txt", std::string("\x01\x02 not a program", 17));
  // Set before the page is activated, because the list is made for the machine held in the
  // wizard's state.
  sheet->State()->machine = "NOSUCH";  // no code system, no list
  sheet->SetActivePage(2);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(NextAllowed());
  // Without the tool-set setup the button does nothing.
  EXPECT_FALSE(Ctl<QPushButton>(sheet->ToolsPage(), 203)->isEnabled());
}

// ---------------------------------------------------------------- step 4

class OffsetsPageTest : public WizardTest {
 protected:
  COffsetsPage* Page() { return sheet->OffsetsPage(); }
  QTreeWidget* Table() { return Ctl<QTreeWidget>(Page(), 217); }
  QLineEdit* Field(int id) { return Ctl<QLineEdit>(Page(), id); }
  // Parses by the rules of the locale, as the fields show their numbers. A text that is no number
  // fails the test but does not stop it.
  static double Number(QLineEdit* e) {
    double v = 0;
    EXPECT_TRUE(common::ParseLocaleNumber(e->text().toStdString(), v)) << e->text().toStdString();
    return v;
  }
  std::vector<std::vector<std::string>> Rows() {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < Table()->topLevelItemCount(); ++i) {
      std::vector<std::string> row;
      for (int c = 0; c < 4; ++c) row.push_back(Table()->topLevelItem(i)->text(c).toStdString());
      rows.push_back(row);
    }
    return rows;
  }
  // Edits a cell as a user would: a click opens the edit 204, and Return commits its text. The
  // item's rectangle gives the height of the click and the header gives the column, 10 pixels
  // inside its left edge. A failed assertion here leaves only this helper, not the calling test.
  void EditCell(int row, int column, const char* text) {
    QTreeWidgetItem* item = Table()->topLevelItem(row);
    QRect cell = Table()->visualItemRect(item);
    const int x = Table()->header()->sectionViewportPosition(column) + 10;
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
    auto* edit = Ctl<QLineEdit>(Page(), 204);
    ASSERT_TRUE(edit->isVisible());
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
};

// G54 and G56 are the first and third work offsets, so rows #1 and #3 are expected and no #2 for
// the unused G55.
const char* const kOffsetsProgram =
    "%\nO1\nG54 G00 X0 Y0 Z20.\nG01 Z-1. F100.\nG56 G00 X10. Y0\nG01 Z-1. F100.\nM30\n%\n";

TEST_F(OffsetsPageTest, ShowsAndEditsTheOffsetsTheProgramUses) {
  TestJob job;
  // Stored before the wizard opens, so the page must show it. Offset 1 is left unset and shows as
  // zeros.
  job.store->SetWorkCoordOffset("#CoordinateOffset3", 12.5, -3.25, 100);
  OpenWith("offsets.txt", kOffsetsProgram);
  GoTo(3);
  ASSERT_EQ(sheet->ActiveIndex(), 3);
  using R = std::vector<std::vector<std::string>>;
  EXPECT_EQ(Rows(),
            (R{{"#1", "0.0000", "0.0000", "0.0000"}, {"#3", "12.5000", "-3.2500", "100.0000"}}));
  EXPECT_TRUE(Table()->isEnabled());
  EXPECT_EQ(Table()->headerItem()->text(0), "Offset system");

  // A text that is no number is refused with a beep, and the cell keeps its value.
  EditCell(1, 1, "abc");
  EXPECT_EQ(host.Messages().Beeps().size(), 1u);
  EXPECT_EQ(Rows()[1][1], "12.5000");
  EditCell(1, 1, "7.5");
  // An accepted entry stays as typed; it is not brought to the four decimals of the values first
  // shown.
  EXPECT_EQ(Rows()[1][1], "7.5");
  EXPECT_EQ(sheet->ActiveIndex(), 3);  // Enter ends the cell's edit only
  double x = 0, y = 0, z = 0;
  job.store->GetWorkCoordOffset("#CoordinateOffset3", x, y, z);
  EXPECT_EQ(x, 12.5);  // not before Next
  // Next commits the table to the job. Only X was edited, so Y and Z must come through unchanged.
  sheet->PressNext();
  EXPECT_EQ(sheet->ActiveIndex(), 4);
  job.store->GetWorkCoordOffset("#CoordinateOffset3", x, y, z);
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({7.5, -3.25, 100}));
}

TEST_F(OffsetsPageTest, AProgramWithoutOffsetsGivesAnEmptyDisabledTable) {
  TestJob job;
  OpenWith("plain.txt", "%\nO1\nG00 X0 Y0\nM30\n%\n");
  // Activated directly, since only the content of this page matters here.
  sheet->SetActivePage(3);
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(Table()->isEnabled());
}

TEST_F(OffsetsPageTest, ZPlanesStartAtTheDefaultsAndAreKeptInOrder) {
  {
    // The inch defaults are values of their own, not converted metric ones: the rapid plane is 1
    // in, while the metric default is 20 mm.
    TestJob inch(true, "in");
    Open();
    EXPECT_EQ(Number(Field(219)), 1.0);
    EXPECT_EQ(Number(Field(220)), 0.1);
    EXPECT_EQ(Number(Field(222)), 0.0);
    // The wizard belongs to the fixture and would outlive this block, so it is closed before its
    // job goes.
    sheet.reset();
  }
  TestJob job;
  // The planes must keep the order Z top, clear plane, rapid plane. The field just edited gives
  // way and takes the value of the neighbour it crossed: a clear plane of 30 over a rapid plane of
  // 20 becomes 20, and one of -1 under a top of 0 becomes 0.
  const struct {
    int field;
    const char* entered;
    const char* message;
    int corrected;
    double value;
  } rows[] = {{219, "1", "Rapid Z Plane must be more than Clear Z Plane.", 219, 2.5},
              {222, "5", "Z Top must be less than Clear Z Plane.", 222, 2.5},
              {220, "30", "Clear Z Plane must be less than Rapid Z Plane.", 220, 20},
              {220, "-1", "Clear Z Plane must be more than Z Top.", 220, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    // A new wizard for each row brings the defaults back, as nothing was committed by Next.
    Open();
    EXPECT_EQ(Number(Field(219)), 20.0);
    EXPECT_EQ(Number(Field(220)), 2.5);
    EXPECT_EQ(Number(Field(222)), 0.0);
    host.Messages().Clear();
    Field(row.field)->setText(row.entered);
    // Setting the text from code does not emit this signal, so it is sent by hand to start the
    // check.
    emit Field(row.field)->editingFinished();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, row.message);
    EXPECT_EQ(Boxes()[0].request.title, "Warning.");
    EXPECT_EQ(Boxes()[0].request.icon, ui::Icon::Warning);
    EXPECT_EQ(Number(Field(row.corrected)), row.value);
    sheet.reset();
  }
}

TEST_F(OffsetsPageTest, NextWritesThePlanesAndOffsets) {
  TestJob job;
  OpenWith("offsets.txt", kOffsetsProgram);
  GoTo(3);
  // No signal is sent here, so Next must take the values from the fields themselves. 30, 3 and -1
  // are in the required order.
  Field(219)->setText("30");
  Field(220)->setText("3");
  Field(222)->setText("-1");
  sheet->PressNext();
  EXPECT_EQ(job.part->GetPropertyByName("RapidZPlane"), Variant(30.0));
  EXPECT_EQ(job.part->GetPropertyByName("ClearPlaneHeight"), Variant(3.0));
  EXPECT_EQ(job.part->GetPropertyByName("MaterialZTop"), Variant(-1.0));
}

// Without a part there is nothing to hold the Z planes: their fields show the defaults but are
// disabled, and Next must not create a part to store them.
TEST_F(OffsetsPageTest, AJobWithoutAPartKeepsTheOffsetsOnly) {
  TestJob job(false);
  job.store->SetWorkCoordOffset("#CoordinateOffset3", 12.5, -3.25, 100);
  const fs::path path = dir / "offsets.txt";
  WriteText(path, kOffsetsProgram);
  Open();
  sheet->State()->path = path.string();
  sheet->SetActivePage(3);
  for (int id : {219, 220, 222}) EXPECT_FALSE(Field(id)->isEnabled()) << id;
  EXPECT_EQ(Number(Field(219)), 20.0);
  // Row 1 is offset #3 and column 2 its Y, so only -3.25 changes, to -4.
  EditCell(1, 2, "-4");
  sheet->PressNext();
  EXPECT_EQ(sheet->ActiveIndex(), 4);
  EXPECT_EQ(job.store->GetPartsCount(), 0);
  double x = 0, y = 0, z = 0;
  job.store->GetWorkCoordOffset("#CoordinateOffset3", x, y, z);
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({12.5, -4, 100}));
}

// ---------------------------------------------------------------- step 5

// Makes an operation of its type for each call, or fails the call given.
class RecordingEngine : public com::Object {
 public:
  // Keeps the pointer, not a copy, so the type must be a text that outlives the engine, such as a
  // literal.
  explicit RecordingEngine(const char* type) : type_(type) {}
  // Answers the calls by name: parameters are accepted and dropped, each "Do" call succeeds, and
  // CreateBlockSet makes a bare operation carrying only its type. Other names go to the base
  // class.
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name == "SetParameter") return {};
    if (name == "CreateBlockSet") {
      // The count is raised before the comparison, so calls are numbered from 1 and the failing
      // call is counted too.
      if (++calls == failCall) throw com::ComError(com::E_FAIL, "the drill engine failed", "Test");
      auto bs = machinetest::Job::Create<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
      bs->Init();
      bs->SetPropertyByName("OperationType", Variant(type_));
      return Variant(std::static_pointer_cast<com::Object>(bs));
    }
    if (name.substr(0, 2) == "Do") return Variant(true);
    return com::Object::Invoke(name, kind, args);
  }
  int calls = 0;
  // The CreateBlockSet call that throws; 0 matches none, so all succeed.
  int failCall = 0;

 private:
  const char* type_;
};

// Two drilling cycles with two tools: two operations.
const char* const kDrillProgram =
    "%\nT2 M06\nG00 X15. Y25. Z20.\nG98 G81 X15. Y25. Z-20. R2.5 F150.\nX35. Y25.\nG80\n"
    "T1 M06\nG00 X50. Y10. Z20.\nG98 G81 X50. Y10. Z-5. R2.5 F100.\nG80\nM30\n%\n";

class FinishPageTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    geometry::RegisterNcGeometry();
  }
  // The operations of the job, each by its id and type.
  static std::vector<std::pair<int32_t, std::string>> Operations(const TestJob& job) {
    // The id is kept with the type, so an operation replaced by another of the same type shows as
    // a change.
    std::vector<std::pair<int32_t, std::string>> ops;
    for (int32_t i = 0; i < job.store->GetBlockSetsCount(); ++i) {
      auto bs = job.store->GetBlockSetByInd(i);
      ops.emplace_back(bs->ID(), bs->GetPropertyByName("OperationType").ToString());
    }
    return ops;
  }
  QPlainTextEdit* Status() { return Ctl<QPlainTextEdit>(sheet->FinishPage(), 211); }
  // The factory hands out this same engine on each creation, so its count runs over the whole load
  // and a test can set failCall beforehand.
  std::shared_ptr<RecordingEngine> drill = std::make_shared<RecordingEngine>("Drilling");
  std::shared_ptr<RecordingEngine> toolMove = std::make_shared<RecordingEngine>("ToolMove");
  // Declared after the engines, so the registrations, whose functions use this fixture, are
  // destroyed before them.
  com::ObjectFactory::ScopedRegistration drillRegistration{
      "Test.Drill", "{F79ADAA3-5505-49FE-8400-E3C1C5E3562C}", [this] { return drill; }};
  com::ObjectFactory::ScopedRegistration toolMoveRegistration{
      "Test.ToolMove", "{8D536B5E-5807-40E7-A94B-A27F9A09B922}", [this] { return toolMove; }};
};

TEST_F(FinishPageTest, ShowingThePageExecutesTheProgramOnce) {
  TestJob job;
  job.Square(1);
  const auto before = Operations(job);
  OpenWith("drill.txt", kDrillProgram);
  GoTo(1);
  auto* machines = Ctl<QComboBox>(sheet->MachinePage(), 209);
  const int linux = machines->findText("LINUXCNC");
  machines->setCurrentIndex(linux);
  // Changing the index from code does not emit activated, which Qt sends for a choice by the user,
  // so it is sent by hand.
  emit machines->activated(linux);
  ASSERT_TRUE(NextAllowed())
      << Ctl<QPlainTextEdit>(sheet->MachinePage(), 211)->toPlainText().toStdString();
  GoTo(3);
  // Differs from the default of 20, so the value found after Finish can only come from this entry.
  Ctl<QLineEdit>(sheet->OffsetsPage(), 219)->setText("25");
  GoTo(4);
  // Lets work queued by showing the page run before the results are read.
  QApplication::processEvents();
  EXPECT_EQ(sheet->FinishPage()->Runs(), 1);
  // One call for each drilling cycle, not for each hole: T2 drills two holes in one cycle and T1
  // one hole in another.
  EXPECT_EQ(drill->calls, 2);
  const auto after = Operations(job);
  // The number of tool moves is not fixed by the test; each call to either engine must have left
  // exactly one operation.
  ASSERT_EQ(after.size(), before.size() + drill->calls + toolMove->calls)
      << Status()->toPlainText().toStdString();
  EXPECT_EQ(std::count_if(after.begin(), after.end(),
                          [](const auto& op) { return op.second == "Drilling"; }),
            2);
  EXPECT_EQ(Ctl<QLineEdit>(sheet->FinishPage(), 213)->text(), "LINUXCNC");
  EXPECT_FALSE(Ctl<QPlainTextEdit>(sheet->FinishPage(), 204)->document()->isEmpty());
  // Once the program has run, Cancel becomes Close and the way back is shut, so the pages cannot
  // lead to a second run.
  EXPECT_EQ(Button("cancel")->text(), "Close");
  EXPECT_FALSE(BackAllowed());
  EXPECT_TRUE(Button("finish")->isEnabled());
  EXPECT_TRUE(Button("finish")->isVisible());

  // Finish writes the machine, the planes and the offsets again.
  job.part->SetPropertyByName("RapidZPlane", Variant(99.0));
  // The plane was set to 99 behind the wizard's back; finding 25 again shows that Finish itself
  // writes it. The run count must stay at 1, as Finish does not execute the program again.
  sheet->PressFinish();
  EXPECT_EQ(sheet->result(), QDialog::Accepted);
  EXPECT_EQ(job.toolSet->GetPropertyByName("CAM_CNCControl"), Variant("LINUXCNC"));
  EXPECT_EQ(job.part->GetPropertyByName("RapidZPlane"), Variant(25.0));
  EXPECT_EQ(sheet->FinishPage()->Runs(), 1);

  // One Undo takes the whole load back.
  ASSERT_TRUE(job.drawing->Undo());
  EXPECT_EQ(Operations(job), before);
}

TEST_F(FinishPageTest, AFailedExecutionLeavesTheJobAsItWas) {
  TestJob job;
  job.Square(1);
  const auto before = Operations(job);
  // The second call fails when the first operation has already been made, so the test shows that
  // finished work is taken back, not just that the load stops.
  drill->failCall = 2;
  OpenWith("drill.txt", kDrillProgram);
  GoTo(4);
  QApplication::processEvents();
  // A failed run counts as a run and is not tried again.
  EXPECT_EQ(sheet->FinishPage()->Runs(), 1);
  EXPECT_EQ(Operations(job), before);
  EXPECT_TRUE(Status()->toPlainText().contains("the drill engine failed"))
      << Status()->toPlainText().toStdString();
  EXPECT_TRUE(Status()->toPlainText().contains("the job is left as it was"));
}

}  // namespace
}  // namespace progfiles::test
