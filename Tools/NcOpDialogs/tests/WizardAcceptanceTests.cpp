// A new user's first job: the CAM Setup Wizard on a new metric drawing, the saved drawing
// read back by `kcam info`, then a tool and a pocket added as the example plate adds them
// and the program of `kcam gcode` run through the interpreter.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <regex>

#include "Fixture.h"
#include "HostWindow.h"
#include "KcamProgram.h"
#include "MachiningOracle.h"
#include "MillPocket.h"
#include "SetupPages.h"

namespace opdialogs::test {
namespace {

namespace fs = std::filesystem;
using com::Variant;

// Runs `kcam info` on the drawing as a separate process, with its error output merged into the
// returned text. A nonzero exit status is a non-fatal failure, so callers still get whatever was
// printed and run their own searches on it.
std::string KcamInfo(const fs::path& drawing) {
  testrun::Options merged;
  merged.errorsToOutput = true;
  const testrun::Result r = testrun::Run({KCAM_EXE, "info", drawing.string()}, merged);
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}

// What `kcam info` reports of the plate job a new user sets up.
void ExpectNewPlateJob(const fs::path& file) {
  const std::string info = KcamInfo(file);
  for (const char* line : {"Job kind: milling", "Code system: LINUXCNC", "Parts: 1",
                           "Tool set: 0 tools", "Operations: 0"})
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  // The dot matches no line break, so the part's name and its blank must stand in one line of the
  // report. The wizard's thickness field holds -20, while the report gives the size as 20.
  EXPECT_TRUE(std::regex_search(info, std::regex("Plate .*stock 200 x 100 x 20"))) << info;
}

// Adds to the active drawing's job, as the example plate does, a tool and a pocket, and
// saves the drawing.
void AddToolAndPocket(host::Drawing& d) {
  // Both tests of this file come through here, so the flag keeps the registration to one per
  // process.
  static bool registered = false;
  if (!registered) {
    registered = true;
    pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
  }
  // A 10 mm flat end mill at T1 and a pocket of 24 mm in the blank's middle.
  auto store = CreateJobStore();
  // The job store is created without naming a drawing, while the circle and the save go through
  // `d`. So `d` must be the active drawing, or tool and pocket would land in another drawing's
  // job.
  auto set = JobStoreGetToolSet(store);
  // A failed ASSERT returns from this helper only; the calling test carries on with its next step.
  ASSERT_NE(set, nullptr);
  auto tool = CreateToolObject();
  for (auto [k, v] :
       std::vector<std::pair<const char*, Variant>>{{"ToolNumber", Variant(int32_t{1})},
                                                    {"CAM_ToolType", Variant("Mill")},
                                                    {"CAM_ToolSubType", Variant("Flat End Mill")},
                                                    {"Diameter", Variant(10.0)},
                                                    {"Measure", Variant("mm")},
                                                    {"Speed", Variant(6000.0)},
                                                    {"Feed", Variant(600.0)},
                                                    {"CAM_ToolSecondFeed", Variant(200.0)}})
    SetToolProperty(tool, k, v);
  ASSERT_TRUE(ToolSetAddTool(set, tool));
  // Centre (100, 50) is the middle of the 200 x 100 blank, and the point (112, 50) on the circle
  // gives radius 12, so a pocket 24 mm across.
  auto pocket = d.Graphics().AddCircle(100, 50, 0, 112, 50, 0);
  auto engine =
      com::ObjectFactory::Instance().CreateAs<pocketmill::MillPocket>(pocketmill::kProgId);
  // Number, diameter, speed and feeds repeat those of the tool above. From 0 down to -4 at 2 per
  // pass makes two passes, well within the 20 mm blank.
  for (auto [k, v] :
       std::vector<std::pair<const char*, Variant>>{{"ToolNumber", Variant(int32_t{1})},
                                                    {"Diameter", Variant(10.0)},
                                                    {"RapidZPlane", Variant(20.0)},
                                                    {"ClearPlaneHeight", Variant(2.0)},
                                                    {"MaterialZTop", Variant(0.0)},
                                                    {"FinalZDepth", Variant(-4.0)},
                                                    {"Speed", Variant(6000.0)},
                                                    {"Feed", Variant(600.0)},
                                                    {"CAM_MillDepthOnPass", Variant(2.0)},
                                                    {"CAM_MillOffsetAmount", Variant(4.0)},
                                                    {"CAM_ToolSecondFeed", Variant(200.0)}})
    ASSERT_TRUE(engine->SetParameter(k, v)) << k;
  auto contours = d.CreateGraphicSet();
  contours->AddGraphic(pocket);
  auto bs = engine->CreateBlockSet(*contours);
  ASSERT_NE(bs, nullptr);
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{1}));
  ASSERT_TRUE(engine->DoMillPocket(*bs));
  ASSERT_TRUE(store->InsertBlockSet(bs));
  // The save comes last because the program is made from the file, not from the drawing in memory.
  d.Save();
}

// The program `kcam gcode --control LINUXCNC` writes for the file: numbered by 5, metric,
// and accepted by the interpreter.
void ExpectNumberedMetricProgram(const fs::path& file, const fs::path& dir) {
  const std::string program = Program(file, "LINUXCNC");
  ASSERT_FALSE(program.empty());
  std::smatch first;
  // The search returns the leftmost match, so this is the first block number in the program.
  ASSERT_TRUE(std::regex_search(program, first, std::regex("N([0-9]+)"))) << program;
  EXPECT_EQ(first[1].str(), "5");
  // The line break before and the space after pin the number to a line's start and keep N100 from
  // passing for N10. With 5 first, 10 and 15 show the step of 5.
  EXPECT_NE(program.find("\nN10 "), std::string::npos) << program;
  EXPECT_NE(program.find("\nN15 "), std::string::npos) << program;
  EXPECT_TRUE(std::regex_search(program, std::regex("\\bG21\\b"))) << program;
  EXPECT_FALSE(std::regex_search(program, std::regex("\\bG20\\b")));
  // The stream is a temporary that is closed at the end of this statement, so the interpreter
  // reads a complete file.
  std::ofstream(dir / "job.ngc") << program;
  // Tool 1 with diameter 10 matches the tool AddToolAndPocket adds. Where no interpreter is
  // available, the run is skipped without a failure.
  const auto run = machining::RunRs274(dir / "job.ngc", {{1, 10.0}});
  if (run.available) {
    EXPECT_EQ(run.status, 0) << run.messages;
  }
}

// Gives each test an empty directory. The process id in its name keeps test processes running side
// by side apart, and SetUp first clears anything left under the same name.
class WizardAcceptanceTest : public DialogsTest {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wizard-accept-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code passed, a failed removal neither throws nor fails the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(WizardAcceptanceTest, ANewMetricJobThroughTheWizardGivesANumberedMetricProgram) {
  auto d = NewDrawing(true);
  const fs::path file = dir_ / "job.kcd";
  d->SetPath(file);
  auto o = com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  std::vector<std::string> seen;
  RunCommand(o, 0, [&](CSetupSheet& s, int) {
    // Bounds the walk to ten pages, so a Next that does not advance cannot loop forever.
    for (int guard = 0; guard < 10; ++guard) {
      CSetupPage* page = s.ActivePage();
      seen.push_back(page->Caption());
      // Pages are recognised by type, not position; those without a branch keep the values the
      // wizard offers.
      if (dynamic_cast<CMachinePage*>(page)) {
        auto* machines = Control<QComboBox>(page, 201);
        machines->setCurrentIndex(machines->findText("LINUXCNC"));
        // Qt sends `activated` only for a user's choice, not for setCurrentIndex, so it is emitted
        // here for the page to react as it would to a user.
        emit machines->activated(machines->currentIndex());
        Control<QLineEdit>(page, 202)->setText("5000");
      } else if (dynamic_cast<CPartPage*>(page)) {
        Control<QLineEdit>(page, 221)->setText("Plate");
      } else if (dynamic_cast<CGCodePage*>(page)) {
        auto* numeration = Control<QCheckBox>(page, 346);
        // A click toggles, so a box that is already checked must be left alone.
        if (!numeration->isChecked()) numeration->click();
      } else if (dynamic_cast<C3DModelPage*>(page)) {
        auto* model = Control<QCheckBox>(page, 226);
        if (!model->isChecked()) model->click();
      }
      if (s.ActiveIndex() == s.PageCount() - 1) break;
      s.PressNext();
    }
    s.PressFinish();
  });
  // The streamed text is evaluated only when the assertion fails, so element 0 is not read from an
  // empty list.
  ASSERT_TRUE(BoxTexts().empty()) << BoxTexts()[0];
  EXPECT_GE(seen.size(), 5u);
  EXPECT_EQ(d->UndoName(), "CAM Wizard");
  d->Save();

  ExpectNewPlateJob(file);

  AddToolAndPocket(*d);
  ExpectNumberedMetricProgram(file, dir_);
}

// The same job as a new user makes it in kcam-host: the wizard from the CAM menu, its
// pages filled through their controls, the sheet's own buttons, the drawing saved from the
// window, and the window's Undo afterwards.
TEST_F(WizardAcceptanceTest, InTheHostWindowTheMenusWizardMakesTheJobAndOneUndoTakesItBack) {
  auto window = std::make_unique<hostwin::HostWindow>(host::Application::Instance());
  // After the window, whose own sink would show message boxes nobody closes.
  ui::InstallSink(sink_);
  window->LoadTools();
  window->resize(1000, 700);
  window->show();
  auto d = window->NewDrawing();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->Properties().Get("LinearUnitName"), Variant("mm"));
  QApplication::processEvents();
  // Taken before the wizard runs, to be compared with the state after the single Undo below.
  const std::string before = UndoableState(*d);

  QAction* start = window->ToolAction("&CAM|Start CAM &Job...");
  ASSERT_NE(start, nullptr);
  QMenu* cam = qobject_cast<QMenu*>(start->parent());
  ASSERT_NE(cam, nullptr);
  // Sends the menu's signal without opening it on screen, so that handlers tied to it run before
  // the action's enabled state is checked.
  QMetaObject::invokeMethod(cam, "aboutToShow");
  ASSERT_TRUE(start->isEnabled());

  // Clicks a button of the sheet as a user would, which needs it visible and enabled. A failed
  // ASSERT leaves only this lambda, so the page loop goes on until its guard ends it.
  auto press = [](CSetupSheet& s, int id) {
    auto* button = qobject_cast<QAbstractButton*>(common::FindControl(&s, id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
  };
  auto type = [](QWidget* page, int id, const char* text) {
    auto* edit = Control<QLineEdit>(page, id);
    edit->setFocus();
    // Selecting everything first makes the typed text replace the field's content instead of
    // adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
  };
  std::vector<std::string> seen;
  bool mill = false;
  std::vector<std::string> blank;
  int shown = 0;
  // The hook must be set before the action is triggered, as it does all the work on the sheet. It
  // captures locals by reference and hands its findings back through them.
  CSetupSheet::SetShowHook([&](CSetupSheet& s) {
    ++shown;
    for (int guard = 0; guard < 10; ++guard) {
      CSetupPage* page = s.ActivePage();
      seen.push_back(page->Caption());
      if (dynamic_cast<CGeneralPage*>(page)) {
        mill = Control<QRadioButton>(page, 365)->isChecked();
      } else if (dynamic_cast<CMachinePage*>(page)) {
        auto* machines = Control<QComboBox>(page, 201);
        const int linux = machines->findText("LINUXCNC");
        machines->setCurrentIndex(linux);
        emit machines->activated(linux);
        type(page, 202, "5000");
      } else if (dynamic_cast<CPartPage*>(page)) {
        type(page, 221, "Plate");
        // These fields are only read, to check the blank the wizard offers by itself. On the 3D
        // page, id 226 is a check box: ids are looked up within a page.
        for (int id : {226, 227, 228})
          blank.push_back(Control<QLineEdit>(page, id)->text().toStdString());
      } else if (dynamic_cast<CGCodePage*>(page)) {
        auto* numeration = Control<QCheckBox>(page, 346);
        if (!numeration->isChecked()) QTest::mouseClick(numeration, Qt::LeftButton);
      } else if (dynamic_cast<C3DModelPage*>(page)) {
        auto* model = Control<QCheckBox>(page, 226);
        if (!model->isChecked()) QTest::mouseClick(model, Qt::LeftButton);
      }
      if (s.ActiveIndex() == s.PageCount() - 1) break;
      press(s, 12324);
    }
    press(s, 12325);
    // A sheet still open after its last button is reported and then closed, so that the test can
    // go on.
    if (s.isVisible()) {
      ADD_FAILURE() << "the wizard stayed open";
      s.done(kSheetCancel);
    }
  });
  start->trigger();
  // The hook refers to this test's locals, so it must not outlive them.
  CSetupSheet::SetShowHook(nullptr);
  QApplication::processEvents();
  ASSERT_EQ(shown, 1);
  ASSERT_TRUE(BoxTexts().empty()) << BoxTexts()[0];
  EXPECT_TRUE(mill);
  EXPECT_EQ(blank, (std::vector<std::string>{"200", "100", "-20"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"- General -", "- Machine -", "- Part -",
                                            "- Tools Setup -", "- G-Code -", "- 3D Modeling -"}));

  const fs::path file = dir_ / "host-job.kcd";
  ASSERT_TRUE(window->SaveAs(file));
  ExpectNewPlateJob(file);

  QMetaObject::invokeMethod(window->EditMenu(), "aboutToShow");
  EXPECT_EQ(window->UndoAction()->text().remove('&').toStdString(), "Undo CAM Wizard");
  ASSERT_TRUE(window->UndoAction()->isEnabled());
  // One Undo has to take back all the wizard did. The file was saved before it, so the copy made
  // below still holds the job.
  window->UndoAction()->trigger();
  EXPECT_EQ(UndoableState(*d), before);

  // The saved job, opened again (a copy: the file itself is open, and opening it shows its
  // tab), takes a tool and a pocket as the example plate does.
  const fs::path again = dir_ / "host-job-again.kcd";
  fs::copy_file(file, again);
  auto saved = window->OpenFile(again);
  ASSERT_NE(saved, nullptr);
  // The job store calls below name no drawing and depend on the reopened one being active.
  ASSERT_EQ(app_->ActiveDrawing(), saved);
  Variant rapid;
  GetToolSetProperty(JobStoreGetToolSet(CreateJobStore()), "CAM_RapidFeed", rapid);
  // The 5000 typed into the machine page has survived saving and reopening.
  EXPECT_EQ(rapid.ToDouble(), 5000);
  AddToolAndPocket(*saved);
  ExpectNumberedMetricProgram(again, dir_);

  // Destroying the window first leaves the fixture's sink as the one installed when the test ends.
  window.reset();
  ui::InstallSink(sink_);
}

}  // namespace
}  // namespace opdialogs::test
