// The pages of the setup sheet, each in an inch and a mm drawing where units matter.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTextEdit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "CncSetup.h"
#include "CncSetupHostTool.h"
#include "CncSetupPages.h"
#include "CncSetupTool.h"
#include "Controls.h"
#include "Fixture.h"
#include "Settings.h"
#include "SetupPages.h"
#include "WriteRecorder.h"

namespace opdialogs::test {
namespace {

namespace fs = std::filesystem;
using com::Variant;

// Checks the pages of the setup sheet against what is stored in a drawing's job. Some tests build
// a page alone, load it, call OnInitDialog, edit its controls and save it; others open a sheet
// through RunCommand and work on it in a callback. Results are read back from the tool set, the
// G-code unit, the part or the settings, and WriteRecorder gives the order of the keys written.
// Message boxes gather in sink_. Tests that go through both unit systems close their drawing at
// the end of a round, so that the next round starts on a drawing and job of its own.
std::string TextOf(QWidget* w, int id) {
  return common::ControlText(common::FindControl(w, id)).toStdString();
}

class PagesTest : public DialogsTest {
 protected:
  // A drawing whose job has a tool set (and so its G-code unit).
  StorePtr JobWithToolSet(bool metric) {
    NewDrawing(metric);
    auto store = CreateJobStore();
    // The tool set has to be added to the job before a test asks for it or for the G-code unit; a
    // result of 0 means it was not added.
    EXPECT_NE(JobStoreAddToolSet(store, CreateToolSetObject()), 0);
    return store;
  }
  // Made through the object factory by its program id. In the RunCommand calls below, commands 0
  // and 1 open the wizard with several pages, and 2, 3, 5 and 6 open the Machine, G-Code, Part and
  // 3D Modeling pages.
  std::shared_ptr<CCNcOpDialogs> Make() {
    return com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  }
};

// ---------------------------------------------------------------- General

TEST_F(PagesTest, GeneralShowsTheUnitSystemInBold) {
  for (bool metric : {true, false}) {
    NewDrawing(metric);
    CGeneralPage page;
    page.OnInitDialog();
    const std::string name = metric ? "Metric" : "English";
    for (int id : {328, 329}) {
      auto* edit = Control<QTextEdit>(&page, id);
      const QString text = edit->toPlainText();
      const int at = text.indexOf(QString::fromStdString(name));
      ASSERT_GE(at, 0) << id;
      QTextCursor c(edit->document());
      // A cursor's charFormat describes the character before it, so at + 1 reads the first letter
      // of the unit name and position 1 the first letter of the whole text. The second check needs
      // the text to begin with other words than the name.
      c.setPosition(at + 1);
      EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold) << id;
      c.setPosition(1);
      EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold) << id;
    }
    EXPECT_EQ(TextOf(&page, 331), metric ? "mm" : "in");
    EXPECT_EQ(TextOf(&page, 333), metric ? "MMPM" : "IPM");
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

// ---------------------------------------------------------------- Machine

struct OverrideCase {
  // The factor as stored in the tool set, where 1.0 is one hundred percent.
  double stored;
  const char* shown;
};

TEST_F(PagesTest, MachineOverridesShowTheWholePercentAndWriteBackUnchanged) {
  // Fractions of a percent are cut, not rounded: 0.859 shows 85. The 0.29 guards the cut itself,
  // since 0.29 * 100 comes out just below 29 in a double and plain truncation would show 28. A
  // stored 0 counts as no override and shows 100.
  const OverrideCase cases[] = {{0, "100"}, {0.859, "85"}, {0.29, "29"}, {1.5, "150"}};
  for (const auto& c : cases) {
    auto store = JobWithToolSet(true);
    auto set = JobStoreGetToolSet(store);
    ASSERT_TRUE(SetToolSetProperty(set, "CAM_SpeedFactor", Variant(c.stored), false));
    CMachinePage page;
    // Loading fills the page's members and OnInitDialog then puts them into the controls, so the
    // two calls have to keep this order.
    LoadMachinePage(set, &page, nullptr);
    page.OnInitDialog();
    EXPECT_EQ(TextOf(&page, 203), c.shown) << c.stored;
    ASSERT_TRUE(page.OnWizardFinish());
    SaveMachinePage(set, &page);
    Variant after;
    GetToolSetProperty(set, "CAM_SpeedFactor", after);
    // An override nobody edited goes back with its full value, 0.859 and not the 0.85 that the
    // shown 85 would give. The exception is 0, which is saved as the 1.0 it was shown as.
    EXPECT_EQ(after.ToDouble(), c.stored > 0 ? c.stored : 1.0) << c.stored;
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

TEST_F(PagesTest, MachineSliderSnapsAndResetGivesHundred) {
  auto store = JobWithToolSet(true);
  CMachinePage page;
  LoadMachinePage(JobStoreGetToolSet(store), &page, nullptr);
  page.OnInitDialog();
  page.SliderMoved(57);
  // The slider does not stay at 57 but goes on to 60, and the three override fields take the
  // slider's value, not the raw position.
  EXPECT_EQ(Control<QSlider>(&page, 293)->value(), 60);
  for (int id : {203, 204, 206}) EXPECT_EQ(TextOf(&page, id), "60") << id;
  Control<QPushButton>(&page, 326)->click();
  for (int id : {203, 204, 206}) EXPECT_EQ(TextOf(&page, id), "100") << id;
  EXPECT_EQ(Control<QSlider>(&page, 293)->value(), 100);
}

TEST_F(PagesTest, MachineLimitsComeFromTheCodeSystemInTheDrawingsUnits) {
  ScopedCamHome home;
  // Makes a code system of a new name from FANUC with the given values replaced, so the expected
  // limits do not depend on the values FANUC comes with.
  home.Derive("FANUC", "TESTMILL", {{"@FeedXYMax", "2540.0000"}, {"@SpeedMax", "5000.0000"}});
  home.Derive("FANUC-LATHE", "NOKIND", {{"@MachineKind", ""}});
  struct Case {
    bool metric;
    const char* machine;
    const char* maxFeed;
    int32_t kind;
  } cases[] = {
      {false, "TESTMILL", "100", 0}, {true, "TESTMILL", "2540", 0}, {true, "NOKIND", nullptr, 0}};
  // The feed limit is kept in mm and converted for an inch drawing: 2540 / 25.4 = 100. The spindle
  // speed has no length in it and reads 5000 in both. A null maxFeed skips the limits and leaves
  // the check of the kind.
  for (const auto& c : cases) {
    auto store = JobWithToolSet(c.metric);
    auto set = JobStoreGetToolSet(store);
    SetToolSetProperty(set, "CAM_CNCControl", Variant(c.machine), false);
    SetToolSetProperty(set, "CAM_CNCControlKind", Variant(int32_t{1}), false);
    CMachinePage page;
    LoadMachinePage(set, &page, nullptr);
    // Set to lathe first, so that the 0 expected below has to come from the look-up and is not a
    // leftover default.
    page.m_nControlKind = 1;
    page.LoadMachineLimits();
    // The look-up changes the page's members; this moves them into the controls that TextOf reads.
    page.Exchange(false);
    if (c.maxFeed) {
      EXPECT_EQ(TextOf(&page, 207), c.maxFeed) << c.machine << c.metric;
      EXPECT_EQ(TextOf(&page, 344), "5000") << c.machine << c.metric;
    }
    EXPECT_EQ(page.m_nControlKind, c.kind) << c.machine;
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

TEST_F(PagesTest, MachineBadNamesOpenNothingAndAnEmptyFolderKeepsTheMachine) {
  auto store = JobWithToolSet(true);
  auto set = JobStoreGetToolSet(store);
  // A code system's name becomes a file name, so names with a slash, a backslash or a step to the
  // parent folder are refused. A hyphen is allowed, as the lathe names need it.
  for (const char* name : {"../../etc/x", "/etc/passwd", "..", "a\\b"})
    EXPECT_FALSE(IsSafeCodeSystemName(name)) << name;
  EXPECT_TRUE(IsSafeCodeSystemName("LINUXCNC-LATHE"));
  {
    CMachinePage page;
    // Names a path instead of a code system. The page must come out as for a machine without data:
    // limits of 0 and the milling kind.
    page.m_strMachine = "../CodeSystems/FANUC";
    page.LoadMachineLimits();
    EXPECT_EQ(page.m_dMaxXYFeed, 0);
    EXPECT_EQ(page.m_dMaxSpeed, 0);
    EXPECT_EQ(page.m_nControlKind, 0);
  }
  ScopedCamHome home;
  // Removes the code systems of the scoped home, so the ScopedCamHome must be in place before this
  // loop runs.
  for (const auto& e : fs::directory_iterator(home.CodeSystems())) fs::remove(e.path());
  SetToolSetProperty(set, "CAM_CNCControl", Variant("MYMILL"), false);
  CMachinePage page;
  LoadMachinePage(set, &page, nullptr);
  page.OnInitDialog();
  ASSERT_TRUE(page.OnWizardFinish());
  SaveMachinePage(set, &page);
  Variant machine;
  GetToolSetProperty(set, "CAM_CNCControl", machine);
  // With no code systems the list has nothing to offer for MYMILL, yet loading and saving the page
  // must not replace the stored name by an empty or different one.
  EXPECT_EQ(machine, Variant("MYMILL"));
}

// A stored control or kind that is no text or number is not shown as a choice of the
// page's own: the page starts as for a tool set without it, and the status line names it.
TEST_F(PagesTest, MachineValuesThatCannotBeReadAreNamedOnTheStatusLine) {
  struct Case {
    const char* key;
    Variant value;
  } cases[] = {{"CAM_CNCControl", Variant(std::vector<Variant>{Variant("FANUC"), Variant(1.0)})},
               {"CAM_CNCControlKind", Variant("lathe")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto store = JobWithToolSet(true);
    auto set = JobStoreGetToolSet(store);
    // Written to the tool set's graphic directly, so the unreadable value is in place before the
    // page loads.
    ASSERT_TRUE(set->GetGraphic()->SetProperty(c.key, c.value));
    // Clears what the set-up may have reported, so that the single message counted below belongs
    // to the load.
    sink_->Clear();
    CMachinePage page;
    LoadMachinePage(set, &page, nullptr);
    EXPECT_EQ(page.m_nControlKind, 0);
    const auto texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    // The message must name the key. The text after the colon, which gives the reason, is left
    // open here.
    EXPECT_NE(texts[0].find(std::string("The tool set's \"") + c.key + "\" could not be read: "),
              std::string::npos)
        << texts[0];
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

TEST_F(PagesTest, ACodeSystemFileThatCannotBeReadGivesNoLimitsAndThePageWorks) {
  ScopedCamHome home;
  std::stringstream fanuc;
  fanuc << std::ifstream(home.CodeSystems() / "FANUC.gcs").rdbuf();
  const std::string text = fanuc.str();
  // The temporary stream closes at the end of the statement, so the cut file is complete on disk
  // before a page reads it. The first third of the text breaks off inside the code system.
  std::ofstream(home.CodeSystems() / "TRUNC.gcs") << text.substr(0, text.size() / 3);
  std::ofstream(home.CodeSystems() / "JUNK.gcs") << "not a code system\n\x01\x02";
  std::ofstream(home.CodeSystems() / "EMPTY.gcs");
  // MISSING has no file: a machine of another installation, said nothing of each time a
  // page looks it up.
  for (const char* name : {"TRUNC", "JUNK", "EMPTY", "MISSING"}) {
    auto store = JobWithToolSet(true);
    auto set = JobStoreGetToolSet(store);
    ASSERT_TRUE(SetToolSetProperty(set, "CAM_CNCControl", Variant(name), false));
    CMachinePage page;
    LoadMachinePage(set, &page, nullptr);
    // The pages' own look-ups of the machine say nothing.
    sink_->Clear();
    page.m_strMachine = name;
    // A lathe kind set by hand, so that the 0 below shows the failed look-up resetting it.
    page.m_nControlKind = 1;
    page.LoadMachineLimits();
    EXPECT_EQ(page.m_dMaxXYFeed, 0) << name;
    EXPECT_EQ(page.m_dMaxZFeed, 0) << name;
    EXPECT_EQ(page.m_dMaxSpeed, 0) << name;
    EXPECT_EQ(page.m_nControlKind, 0) << name;
    {
      // The block ends the G-code page's life before the sheets open and the drawing is closed.
      CGCodePage gcode;
      LoadGCodePage(store, &gcode, nullptr);
      gcode.OnInitDialog();
    }
    // The text after the stream operator is evaluated only when the check fails, and then there is
    // a box, so reading the first one is in order.
    EXPECT_TRUE(sink_->Boxes().empty()) << name << ": " << BoxTexts()[0];
    // The sheets are opened for the files that exist but cannot be read; the machine without a
    // file ends its round here.
    if (std::string(name) == "MISSING") {
      app_->CloseDrawing(app_->ActiveDrawing());
      continue;
    }
    // The sheets on that machine open, take an edit and finish.
    RunCommand(Make(), 3, [&](CSetupSheet& s, int) { s.PressFinish(); });
    // The page must stay usable without limits: a rapid feed typed there has to pass the checks of
    // Finish and reach the tool set.
    RunCommand(Make(), 2, [&](CSetupSheet& s, int) {
      Control<QLineEdit>(s.ActivePage(), 202)->setText("321");
      s.PressFinish();
    });
    EXPECT_TRUE(sink_->Boxes().empty()) << name << ": " << BoxTexts()[0];
    Variant rapid;
    GetToolSetProperty(JobStoreGetToolSet(CreateJobStore()), "CAM_RapidFeed", rapid);
    EXPECT_EQ(rapid.ToDouble(), 321) << name;
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

TEST_F(PagesTest, LatheChosenInTheWizardRelabelsTheMachinePage) {
  NewDrawing(true);
  std::string rapid, maxFeed, override;
  bool zHidden = false;
  std::vector<std::string> machines;
  RunCommand(Make(), 0, [&](CSetupSheet& s, int) {
    // Choosing the lathe on the wizard's first page has to take effect on the next page within the
    // same run, before anything has been saved.
    Control<QRadioButton>(s.ActivePage(), 366)->setChecked(true);
    s.PressNext();
    auto* m = s.ActivePage();
    // The texts are copied out while the sheet is open, because its controls must not be used once
    // RunCommand has returned.
    rapid = TextOf(m, 372);
    maxFeed = TextOf(m, 376);
    override = TextOf(m, 374);
    // isHidden asks about the control's own state, so the answer does not depend on whether the
    // window around it is showing.
    zHidden = common::FindControl(m, 205)->isHidden();
    auto* combo = Control<QComboBox>(m, 201);
    for (int i = 0; i < combo->count(); ++i) machines.push_back(combo->itemText(i).toStdString());
    s.PressCancel();
  });
  EXPECT_EQ(rapid, "&Rapid Feed :");
  EXPECT_EQ(maxFeed, "&Max Feed");
  EXPECT_EQ(override, "&Feed Override");
  EXPECT_TRUE(zHidden);
  // The list offers just the code systems of the chosen kind; the milling ones, such as FANUC, are
  // gone from it.
  EXPECT_EQ(machines, (std::vector<std::string>{"FANUC-LATHE", "LINUXCNC-LATHE"}));
}

// The order of the writes is part of what is checked, and the whole list is compared, so a key
// that is added, repeated or left out fails the test as well.
TEST_F(PagesTest, MachineFinishWritesItsKeysInOrderThenTheRegistersByOffsetName) {
  const std::vector<std::string> keys = {
      "CAM_CNCControl", "CAM_CNCControlKind", "CAM_RapidFeed", "CAM_ZRapidFeed", "CAM_SpeedFactor",
      "CAM_FeedFactor", "CAM_ZFeedFactor",    "CAM_HomePos_X", "CAM_HomePos_Y",  "CAM_HomePos_Z",
      "CAM_MaxFeed_XY", "CAM_MaxFeed_Z",      "CAM_MaxSpeed",  "CAM_MaxArcAngle"};
  for (bool metric : {true, false}) {
    JobWithToolSet(metric);
    std::vector<std::string> list;
    ASSERT_EQ(GetWorkCoordOffsetList(list, nullptr), 6);
    std::vector<std::string> expected = keys;
    // An entry reads like "G54:#CoordinateOffset1", and the register is stored under the part
    // after the colon. The six offsets therefore follow the page's own keys in the order of the
    // list.
    for (const auto& text : list) expected.push_back(text.substr(text.find(':') + 1));
    // Created after the job is set up, so the writes that build the tool set are not in its list.
    WriteRecorder writes("GRAPHIC");
    RunCommand(Make(), 2, [&](CSetupSheet& s, int) {
      Control<QLineEdit>(s.ActivePage(), 202)->setText("250");
      s.PressFinish();
    });
    EXPECT_TRUE(sink_->Boxes().empty());
    EXPECT_EQ(writes.Keys("CAM_ToolSet"), expected) << metric;
    Variant rapid;
    // Asks the drawing for its job again, so the value comes from what was stored and not from the
    // sheet.
    GetToolSetProperty(JobStoreGetToolSet(CreateJobStore()), "CAM_RapidFeed", rapid);
    EXPECT_EQ(rapid.ToDouble(), 250) << metric;
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

// A generator whose work-offset list is a number, as a damaged code system gives it.
class NumberOffsetsGenerator : public com::Object {
 public:
  // Answers the one question about work offsets with a number in its first argument, where the
  // caller expects a list. Calls by other names go on to the base class, so the rest of the
  // generator stays as the base has it.
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name == "GetGSystemWorkCoordOffsets") {
      args.at(0) = Variant(5.0);
      return {};
    }
    return com::Object::Invoke(name, kind, args);
  }
};

TEST_F(PagesTest, AWorkOffsetListThatIsNoListGivesAnEmptyRegistersWindowAndNoRegisterWrites) {
  JobWithToolSet(true);
  // Puts the generator above in the place of the registered one for as long as this variable
  // lives, so it must outlast the sheet.
  com::ObjectFactory::ScopedRegistration generator(
      jobstore::kGCGeneratorProgId, "", [] { return std::make_shared<NumberOffsetsGenerator>(); });
  WriteRecorder writes("GRAPHIC");
  // Starts at -1, so that a 0 afterwards proves the rows were counted and the callback did not
  // stop at the missing window.
  int rows = -1;
  RunCommand(Make(), 2, [&](CSetupSheet& s, int) {
    Control<QCheckBox>(s.ActivePage(), 350)->setChecked(true);
    auto* page = dynamic_cast<CMachinePage*>(s.ActivePage());
    ASSERT_NE(page->RegistersWindow(), nullptr);
    rows = page->RegistersWindow()->List()->rowCount();
    s.PressFinish();
  });
  EXPECT_EQ(rows, 0);
  EXPECT_TRUE(sink_->Boxes().empty()) << BoxTexts()[0];
  const auto keys = writes.Keys("CAM_ToolSet");
  // The page's own 14 keys and nothing after them: without a usable list there are no registers to
  // write, and the page's other values are still saved. The size is asserted because back() needs
  // a key to return.
  ASSERT_EQ(keys.size(), 14u);
  EXPECT_EQ(keys.back(), "CAM_MaxArcAngle");
}

TEST_F(PagesTest, RegistersWindowEditsAndRefusesText) {
  auto store = JobWithToolSet(true);
  auto set = JobStoreGetToolSet(store);
  // The register as stored before the sheet opens. Y and Z are compared with it afterwards, since
  // one edited cell must not touch the other two.
  WorkCoordOffset before;
  ASSERT_TRUE(JobStoreGetWorkCoordOffset(store, "#CoordinateOffset1", before));
  int left = 0, sheetRight = 0;
  QStringList headers;
  RunCommand(Make(), 2, [&](CSetupSheet& s, int) {
    // Checking this box opens the registers window, which is a window of its own beside the sheet.
    Control<QCheckBox>(s.ActivePage(), 350)->setChecked(true);
    auto* page = dynamic_cast<CMachinePage*>(s.ActivePage());
    auto* window = page->RegistersWindow();
    ASSERT_NE(window, nullptr);
    auto* list = window->List();
    for (int c = 0; c < list->columnCount(); ++c) headers << list->horizontalHeaderItem(c)->text();
    // Column 0 holds the register's name and column 1 its X. The text is refused with one message,
    // and the number set right after it is taken, so a refused cell can be edited again.
    list->item(0, 1)->setText("abc");
    list->item(0, 1)->setText("12.5");
    // Moves the sheet while the window is open; the window has to follow and stay at the sheet's
    // right edge.
    s.move(s.x() + 40, s.y() + 10);
    left = window->x();
    // QRect::right gives the last column inside the frame, left + width - 1, so the first free
    // column is one further.
    sheetRight = s.frameGeometry().right() + 1;
    s.PressFinish();
  });
  EXPECT_EQ(headers, (QStringList{"Register", "X", "Y", "Z"}));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please enter correct value."});
  EXPECT_EQ(left, sheetRight);
  WorkCoordOffset after;
  ASSERT_TRUE(JobStoreGetWorkCoordOffset(store, "#CoordinateOffset1", after));
  EXPECT_EQ(after.X, 12.5);
  EXPECT_EQ(after.Y, before.Y);
  EXPECT_EQ(after.Z, before.Z);
}

// A CNC-setup tool object that answers as told and ends when the test says.
class FakeCncSetup : public ncsetup::ICncSetupTool {
 public:
  // These members are static because the page creates the object through the factory. The test
  // sets the answer beforehand and reaches the newest object through last.
  static inline bool runAnswer = true;
  static inline std::shared_ptr<FakeCncSetup> last;
  static inline std::string machineAsked;
  com::EventSource<ncsetup::ICncSetupSink>& Finished() override { return finished_; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override {
    if (name == "Initialize") return com::Variant(true);
    if (name == "RunEx") {
      // RunEx receives the page's machine as its second argument; a call with fewer arguments
      // records an empty name instead of reading past the end.
      machineAsked = args.size() > 1 ? args[1].ToString() : "";
      return com::Variant(runAnswer);
    }
    return com::Object::Invoke(name, kind, args);
  }
  // Stands for the end of the CNC setup: the listeners are told of it together with the machine
  // chosen there. The setup sheet stays locked until this is called.
  void Finish(const std::string& control) {
    finished_.Fire(1, [&](ncsetup::ICncSetupSink& s) { s.SetupFinished(control); });
  }

 private:
  com::EventSource<ncsetup::ICncSetupSink> finished_;
};

TEST_F(PagesTest, CncSetupLocksTheSheetUntilItEndsAndTakesItsMachine) {
  JobWithToolSet(true);
  com::ObjectFactory::ScopedRegistration fake(
      ncsetup::kCncSetupToolProgId, ncsetup::kCncSetupToolClsid, [] {
        // Keeps a second reference to the object handed out, so that the test can end the setup
        // from outside the page.
        FakeCncSetup::last = std::make_shared<FakeCncSetup>();
        return FakeCncSetup::last;
      });
  FakeCncSetup::runAnswer = true;
  std::string machine, asked;
  bool stayed = false;
  RunCommand(Make(), 2, [&](CSetupSheet& s, int) {
    Control<QPushButton>(s.ActivePage(), 333)->click();
    asked = FakeCncSetup::machineAsked;
    // While the CNC setup runs, neither Finish nor Cancel may close the sheet; the setup still
    // reports back to the page on it.
    s.PressFinish();
    s.PressCancel();
    stayed = s.isVisible();
    FakeCncSetup::last->Finish("LINUXCNC");
    machine = Control<QComboBox>(s.ActivePage(), 201)->currentText().toStdString();
    // The same button that was ignored above now closes the sheet, since the end of the setup has
    // unlocked it.
    s.PressCancel();
  });
  EXPECT_EQ(asked, "FANUC");
  EXPECT_TRUE(stayed);
  EXPECT_EQ(machine, "LINUXCNC");
  EXPECT_TRUE(sink_->Boxes().empty());

  // Now the setup refuses to start. No end will ever be reported, so the sheet must not stay
  // locked, and the user gets a message instead.
  FakeCncSetup::runAnswer = false;
  bool usable = false;
  RunCommand(Make(), 2, [&](CSetupSheet& s, int) {
    Control<QPushButton>(s.ActivePage(), 333)->click();
    usable = !s.Locked();
    s.PressCancel();
  });
  EXPECT_TRUE(usable);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The CNC setup could not be started."});
  // The static reference would keep the object alive beyond this test.
  FakeCncSetup::last.reset();
}

// The CNC setup itself: its sheet opens on the page's machine, the setup sheet stays put
// while it is open, and the machine chosen there comes back with its limits.
TEST_F(PagesTest, TheRealCncSetupOpensOnThePagesMachineAndGivesBackTheChosenOne) {
  ScopedCamHome home;
  // Derives the code system onto its own name, which replaces its limits by numbers the test can
  // recognise when they come back.
  home.Derive(
      "LINUXCNC", "LINUXCNC",
      {{"@FeedXYMax", "7000.0000"}, {"@FeedZMax", "3000.0000"}, {"@SpeedMax", "24000.0000"}});
  ncsetup::RegisterNcMachineSetup();
  // Loads the tool only when its menu path is not there yet, so that it is not loaded a second
  // time.
  if (!app_->Tools().Find(ncsetup::kCncSetupMenuPath))
    app_->Tools().Load(ncsetup::CncSetupHostTool::kProgId);
  ASSERT_NE(app_->Tools().Find(ncsetup::kCncSetupMenuPath), nullptr);
  NewDrawing(true);
  std::string opened, machine;
  std::vector<std::string> limits;
  int stayedOn = -1;
  bool visible = false, unlocked = false;
  RunCommand(Make(), 0, [&](CSetupSheet& s, int) {
    s.PressNext();
    const int machinePage = s.ActiveIndex();
    ASSERT_NE(dynamic_cast<CMachinePage*>(s.ActivePage()), nullptr);
    // The click returns with the CNC setup open beside the sheet, so the callback can go on and
    // work with both.
    Control<QPushButton>(s.ActivePage(), 333)->click();
    ncsetup::CncSetupSheet* cnc = ncsetup::ActiveSetup();
    ASSERT_NE(cnc, nullptr);
    opened = Control<QComboBox>(cnc, 1016)->currentText().toStdString();
    // Back, Next, Finish and Cancel are tried in turn while the setup is open; afterwards the
    // sheet must be visible and on the Machine page.
    s.PressBack();
    s.PressNext();
    s.PressFinish();
    s.PressCancel();
    stayedOn = s.ActiveIndex() == machinePage ? machinePage : -1;
    visible = s.isVisible();
    auto* systems = Control<QComboBox>(cnc, 1016);
    const int linux = systems->findText("LINUXCNC");
    systems->setCurrentIndex(linux);
    // setCurrentIndex alone does not count as a choice by the user, so activated is sent by hand.
    emit systems->activated(linux);
    cnc->accept();
    // The end of the setup may reach the sheet through the event loop. Events are processed until
    // it unlocks, for five rounds at most, so a sheet that stays locked fails the test instead of
    // hanging it.
    for (int i = 0; i < 5 && s.Locked(); ++i) QApplication::processEvents();
    unlocked = !s.Locked();
    machine = Control<QComboBox>(s.ActivePage(), 201)->currentText().toStdString();
    for (int id : {207, 208, 344}) limits.push_back(TextOf(s.ActivePage(), id));
    s.PressCancel();
  });
  EXPECT_EQ(opened, "FANUC");
  EXPECT_GE(stayedOn, 0);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(unlocked);
  EXPECT_EQ(machine, "LINUXCNC");
  // The limits of the machine that came back, in a metric drawing and so unconverted: XY feed, Z
  // feed and speed.
  EXPECT_EQ(limits, (std::vector<std::string>{"7000", "3000", "24000"}));
  EXPECT_TRUE(sink_->Boxes().empty()) << BoxTexts()[0];
  // Carries out deletions put off with deleteLater, so that the closed CNC setup is gone before
  // the check that none is active.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ncsetup::ActiveSetup(), nullptr);
}

// ---------------------------------------------------------------- G-Code

// The clamps are the same in either unit; the job's coordinate units shown beside them
// are the drawing's, and a Finish that only touched the numbers keeps them.
TEST_F(PagesTest, GCodeNumerationAndProgramNumberStayInSixteenBits) {
  for (bool metric : {true, false}) {
    auto store = JobWithToolSet(metric);
    CGCodePage page;
    LoadGCodePage(store, &page, nullptr);
    page.OnInitDialog();
    // Button 220 stands for mm and 219 for inch; the page starts on the unit system of the
    // drawing.
    EXPECT_TRUE(Control<QRadioButton>(&page, metric ? 220 : 219)->isChecked()) << metric;
    auto* use = Control<QCheckBox>(&page, 346);
    auto* increment = Control<QLineEdit>(&page, 347);
    EXPECT_FALSE(increment->isEnabled());
    // Switching the numbering on enables the increment and proposes 5, so the field does not start
    // on an increment of 0.
    use->click();
    EXPECT_EQ(increment->text(), "5");
    EXPECT_TRUE(increment->isEnabled());
    // Each text is corrected as it is typed. The values are stored as signed 16-bit integers, so
    // 40000 becomes 32767, the largest of them. The increment goes no lower than 1, while the
    // program number may be 0, so -3 becomes 0.
    struct Typed {
      int id;
      const char* text;
      const char* shown;
    } typed[] = {
        {347, "0", "1"}, {347, "40000", "32767"}, {356, "40000", "32767"}, {356, "-3", "0"}};
    for (const auto& t : typed) {
      auto* edit = Control<QLineEdit>(&page, t.id);
      edit->setText(t.text);
      // The correction hangs on the signal of typing, which setText does not send.
      emit edit->textEdited(t.text);
      EXPECT_EQ(edit->text().toStdString(), t.shown) << t.id << " " << t.text << " " << metric;
    }
    ASSERT_TRUE(page.OnWizardFinish());
    SaveGCodePage(store, &page);
    auto unit = JobStoreGetGCodeUnit(store);
    Variant v;
    GetGCodeUnitProperty(unit, "CAM_GProgNumber", v);
    // The last text typed into each field is what counts: -3 corrected to 0 for the program
    // number, and 40000 corrected to 32767 for the increment.
    EXPECT_EQ(v, Variant(int16_t{0}));
    GetGCodeUnitProperty(unit, "CAM_GCodeNumeration", v);
    EXPECT_EQ(v, Variant(int16_t{32767}));
    GetGCodeUnitProperty(unit, "CAM_GCodeUnitsSystem", v);
    EXPECT_EQ(v, Variant(static_cast<int16_t>(metric ? 1 : 0))) << metric;
    for (const char* key : {"CAM_GCodeCoordOutput", "CAM_GCodeCoordValues"}) {
      GetGCodeUnitProperty(unit, key, v);
      // The coordinate keys must come back as 16-bit integers, although the test did not touch
      // their buttons.
      EXPECT_EQ(v.Type(), com::VarType::I2) << key;
    }
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

TEST_F(PagesTest, GCodeFinishWritesItsKeysInOrderWithTheirTypes) {
  const std::vector<std::string> keys = {
      "CAM_GCodeDigits",  "CAM_GCodeUnitsSystem", "CAM_GCodeSpacing",     "CAM_GCodeComment",
      "CAM_GCodeOutput",  "CAM_GCodeCoordOutput", "CAM_GCodeCoordValues", "CAM_GCodeNumeration",
      "CAM_GProgNumber",  "CAM_GProgComments",    "CAM_GCodeGCodes",      "CAM_SeqProgramBegin",
      "CAM_SeqProgramEnd"};
  struct Case {
    bool metric;
    int coordinates;  // the radio button chosen
    int16_t stored;
  } cases[] = {{true, 204, 1}, {false, 203, 0}, {false, 204, 1}};
  for (const auto& c : cases) {
    auto store = JobWithToolSet(c.metric);
    // The two coordinate keys disagree before; the choice decides both.
    auto unit = JobStoreGetGCodeUnit(store);
    // Both coordinate keys start at the opposite of the expected value, 1 - 1 = 0 or 1 - 0 = 1, so
    // they can reach it only through the radio button clicked below.
    SetGCodeUnitProperty(unit, "CAM_GCodeCoordOutput", Variant(static_cast<int16_t>(1 - c.stored)),
                         false);
    SetGCodeUnitProperty(unit, "CAM_GCodeCoordValues", Variant(static_cast<int16_t>(1 - c.stored)),
                         false);
    // Created after the two writes above, which would otherwise stand at the head of the recorded
    // keys.
    WriteRecorder writes("GRAPHIC");
    RunCommand(Make(), 3, [&](CSetupSheet& s, int) {
      Control<QRadioButton>(s.ActivePage(), c.coordinates)->click();
      Control<QLineEdit>(s.ActivePage(), 356)->setText("1234");
      s.PressFinish();
    });
    EXPECT_TRUE(sink_->Boxes().empty());
    // The keys have to come in this order and once each, including those whose values nobody
    // changed.
    EXPECT_EQ(writes.Keys("CAM_GCodeUnit"), keys) << c.metric << c.coordinates;
    unit = JobStoreGetGCodeUnit(store);
    for (const auto& key : keys) {
      Variant v;
      ASSERT_TRUE(GetGCodeUnitProperty(unit, key, v)) << key;
      // The program comment and the two sequence keys hold text, and the rest are 16-bit integers.
      // rfind with position 0 tests whether the key begins with "CAM_Seq".
      const bool text = key == "CAM_GProgComments" || key.rfind("CAM_Seq", 0) == 0;
      EXPECT_EQ(v.Type(), text ? com::VarType::String : com::VarType::I2) << key;
    }
    Variant v;
    for (const char* key : {"CAM_GCodeCoordOutput", "CAM_GCodeCoordValues"}) {
      GetGCodeUnitProperty(unit, key, v);
      EXPECT_EQ(v, Variant(c.stored)) << key << " " << c.coordinates;
    }
    GetGCodeUnitProperty(unit, "CAM_GProgNumber", v);
    EXPECT_EQ(v, Variant(int16_t{1234}));
    GetGCodeUnitProperty(unit, "CAM_GCodeUnitsSystem", v);
    // The unit system follows the drawing, not the chosen coordinates: the inch drawing with
    // button 204 stores 0 here and 1 in both coordinate keys.
    EXPECT_EQ(v, Variant(static_cast<int16_t>(c.metric ? 1 : 0))) << c.metric;
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

TEST_F(PagesTest, GCodeProgramBlocksKeepTheirChoiceUntilTheMachineChanges) {
  auto store = JobWithToolSet(true);
  // A page of its own, used to learn which sequence stands behind the first entry of the box
  // before a sheet is opened.
  CGCodePage probe;
  LoadGCodePage(store, &probe, nullptr);
  probe.OnInitDialog();
  auto* begin = Control<QComboBox>(&probe, 393);
  ASSERT_GT(begin->count(), 0);
  EXPECT_EQ(begin->itemText(0), "Program begin");
  // The box shows a readable text, and its item data is an index into m_SequenceNames. The name
  // found there is what the G-code unit stores, not the text shown.
  const std::string sequence = probe.m_SequenceNames.at(begin->itemData(0).toInt());
  ASSERT_TRUE(SetGCodeUnitProperty(JobStoreGetGCodeUnit(store), "CAM_SeqProgramBegin",
                                   Variant(sequence), false));

  // The single-page sheet selects the stored choice.
  std::string shown;
  auto o = Make();
  RunCommand(o, 3, [&](CSetupSheet& s, int) {
    shown = Control<QComboBox>(s.ActivePage(), 393)->currentText().toStdString();
    s.PressCancel();
  });
  EXPECT_EQ(shown, "Program begin");

  // The wizard keeps it while the machine stays, and clears it after a change.
  ASSERT_NE(JobStoreInsertPart(store, CreatePartObject()), nullptr);
  // Goes through to the last page without an edit, so that every page is left once before Finish
  // saves.
  RunCommand(o, 1, [&](CSetupSheet& s, int) {
    while (s.ActiveIndex() < s.PageCount() - 1) s.PressNext();
    s.PressFinish();
  });
  Variant v;
  GetGCodeUnitProperty(JobStoreGetGCodeUnit(store), "CAM_SeqProgramBegin", v);
  EXPECT_EQ(v, Variant(sequence));
  RunCommand(o, 1, [&](CSetupSheet& s, int) {
    auto* combo = Control<QComboBox>(s.ActivePage(), 201);
    // The blocks belong to the machine's code system, so a different machine makes the stored
    // choice void. It is cleared even though the G-code page itself was not edited.
    combo->setCurrentIndex(combo->findText("LINUXCNC"));
    while (s.ActiveIndex() < s.PageCount() - 1) s.PressNext();
    s.PressFinish();
  });
  GetGCodeUnitProperty(JobStoreGetGCodeUnit(store), "CAM_SeqProgramBegin", v);
  EXPECT_EQ(v, Variant(""));
  GetToolSetProperty(JobStoreGetToolSet(store), "CAM_CNCControl", v);
  EXPECT_EQ(v, Variant("LINUXCNC"));
}

// ---------------------------------------------------------------- 3D Modeling

TEST_F(PagesTest, ThreeDSplitsTheMaterialAndWritesOnlyWhatChanged) {
  NewDrawing(true);
  auto store = CreateJobStore();
  ASSERT_NE(JobStoreInsertPart(store, CreatePartObject()), nullptr);
  struct Case {
    const char* stored;
    const char* category;
    const char* material;
  } cases[] = {{"Metals\\Chromium", "Metals", "Chromium"}, {"Chromium", "", "Chromium"}};
  // The part before the backslash is the category and the part after it the material. A name
  // without a backslash, as in the second row, is all material with an empty category.
  for (const auto& c : cases) {
    ASSERT_TRUE(SetStoreProperty(store, "CAM_PartBlankBodyMaterial", Variant(c.stored), false));
    C3DModelPage page;
    Load3DModelPage(store, &page);
    EXPECT_EQ(page.m_strCategory, c.category);
    EXPECT_EQ(page.m_strMaterial, c.material);
  }
  ASSERT_TRUE(
      SetStoreProperty(store, "CAM_PartBlankBodyMaterial", Variant("Metals\\Chromium"), false));
  auto d = app_->ActiveDrawing();
  const std::string undoBefore = d->UndoName();
  C3DModelPage page;
  Load3DModelPage(store, &page);
  {
    // The scope ends with its block and must have ended before the undo name is read. Nothing
    // changed on the page, so it must leave no step for the user to undo.
    CUndoScope scope(store, "unchanged");
    Save3DModelPage(store, &page);
  }
  EXPECT_EQ(d->UndoName(), undoBefore);
  page.m_strMaterial = "Gold";
  // A second change in the same scope: both are to be undone in one step, and the undo below
  // brings the old material back.
  page.m_bCreate3DModel = 0;
  {
    CUndoScope scope(store, "changed");
    Save3DModelPage(store, &page);
  }
  EXPECT_EQ(d->UndoName(), "changed");
  ASSERT_TRUE(d->Undo());
  Variant v;
  GetStoreProperty(store, "CAM_PartBlankBodyMaterial", v);
  EXPECT_EQ(v, Variant("Metals\\Chromium"));
}

// Write by write, which of the page's writes enter the job's parts into the open undo
// record: only the first write that a change calls for, so that the record takes the parts
// as they were before any of them changed; the lights, written at every Finish, never.
TEST_F(PagesTest, ThreeDSaveEntersThePartsIntoTheUndoRecordOnlyWithItsFirstConditionalWrite) {
  using W = std::pair<std::string, int>;  // the key, and the graphics in the record then
  struct Case {
    const char* name;
    const char* material;  // the page's new material, or null for the stored one
    bool toggleCreate;
    std::vector<W> writes;
  } cases[] = {
      {"unchanged", nullptr, false, {{"CAM_AddDefLights", 0}}},
      {"material", "Gold", false, {{"CAM_PartBlankBodyMaterial", 1}, {"CAM_AddDefLights", 1}}},
      // The 3D model switch enters every part: both are in the record before the write.
      {"3D model", nullptr, true, {{"CAM_Create3DModel", 2}, {"CAM_AddDefLights", 2}}},
      // After the material, the switch no longer carries the flag: the second part stays out.
      {"both",
       "Gold",
       true,
       {{"CAM_PartBlankBodyMaterial", 1}, {"CAM_Create3DModel", 1}, {"CAM_AddDefLights", 1}}},
  };
  const std::set<std::string> pageKeys = {"CAM_PartBlankBodyMaterial", "CAM_Create3DModel",
                                          "CAM_AddDefLights"};
  for (const auto& c : cases) {
    auto d = NewDrawing(true);
    auto store = CreateJobStore();
    ASSERT_NE(JobStoreInsertPart(store, CreatePartObject()), nullptr);
    ASSERT_NE(JobStoreInsertPart(store, CreatePartObject()), nullptr);
    ASSERT_TRUE(
        SetStoreProperty(store, "CAM_PartBlankBodyMaterial", Variant("Metals\\Brass"), false));
    // Gives the switch a known starting value, so that toggling it below is a real change from off
    // to on.
    ASSERT_TRUE(SetStoreProperty(store, "CAM_Create3DModel", Variant(false), false));
    C3DModelPage page;
    Load3DModelPage(store, &page);
    if (c.material) page.m_strMaterial = c.material;
    // Turned round from the loaded value rather than set to a fixed one, so it differs from the
    // stored value in any case.
    if (c.toggleCreate) page.m_bCreate3DModel = !page.m_bCreate3DModel;
    // The render settings are written at every Finish, whatever they became meanwhile.
    settings::SetString(settings::kCamKey, "RenderType", "Hidden Line");
    settings::SetString(settings::kCamKey, "RenderMode", "Wireframe");
    const std::string undoBefore = d->UndoName();
    WriteRecorder writes("CAM.PART");
    auto record = d->StartUndoRecord("3D");
    ASSERT_TRUE(Save3DModelPage(store, &page));
    // Has to be read before the record is closed.
    const int entered = record->Count();
    record->Close();
    std::vector<W> got;
    // The 3D model switch may lead to other writes on the parts, so the list is cut down to the
    // page's own keys. Where the switch is not toggled, a check below requires that there were no
    // others.
    for (const auto& w : writes.Writes())
      if (pageKeys.count(w.key)) got.emplace_back(w.key, w.undoEntries);
    EXPECT_EQ(got, c.writes) << c.name;
    if (!c.toggleCreate) { EXPECT_EQ(writes.Keys().size(), got.size()) << c.name; }
    // The count at the end equals the count at the first write, so no part enters the record after
    // that. In the case with both changes it stays at 1 although the job has two parts.
    EXPECT_EQ(entered, c.writes.front().second) << c.name;
    EXPECT_EQ(settings::GetString(settings::kCamKey, "RenderType"), page.m_strRenderType);
    EXPECT_EQ(settings::GetString(settings::kCamKey, "RenderMode"), page.m_strRenderMode);
    // A record that took in no graphics leaves the undo name as it was once it is closed.
    if (entered == 0) { EXPECT_EQ(d->UndoName(), undoBefore) << c.name; }
    app_->CloseDrawing(d);
  }
}

// What the 3D Modeling sheet writes to the job's part: the material only when it changed,
// the lights always (the render type and mode are the system's settings, no part's).
TEST_F(PagesTest, ThreeDSheetWritesTheMaterialOnlyWhenChanged) {
  struct Case {
    const char* material;  // chosen in the list, or null for none
    std::vector<std::string> written;
  } cases[] = {
      {nullptr, {"CAM_AddDefLights"}},
      {"Copper", {"CAM_PartBlankBodyMaterial", "CAM_AddDefLights"}},
  };
  for (const auto& c : cases) {
    NewDrawing(true);
    auto store = CreateJobStore();
    ASSERT_NE(JobStoreInsertPart(store, CreatePartObject()), nullptr);
    ASSERT_TRUE(
        SetStoreProperty(store, "CAM_PartBlankBodyMaterial", Variant("Metals\\Brass"), false));
    // The lights are already on, so the write of this key at Finish happens without a change in
    // value.
    ASSERT_TRUE(SetStoreProperty(store, "CAM_AddDefLights", Variant(true), false));
    WriteRecorder writes("CAM.PART");
    bool found = true;
    RunCommand(Make(), 6, [&](CSetupSheet& s, int) {
      if (c.material) {
        auto* materials = Control<QComboBox>(s.ActivePage(), 228);
        const int at = materials->findText(c.material);
        // The result is noted and checked after the run, so that Finish is pressed and the sheet
        // closes in either case.
        found = at >= 0;
        materials->setCurrentIndex(at);
      }
      s.PressFinish();
    });
    EXPECT_TRUE(found) << c.material;
    EXPECT_TRUE(sink_->Boxes().empty()) << BoxTexts()[0];
    EXPECT_EQ(writes.Keys(), c.written) << (c.material ? c.material : "unchanged");
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

TEST_F(PagesTest, ThreeDModeListFollowsTheRenderType) {
  NewDrawing(true);
  struct Case {
    const char* type;
    int modes;
    bool enabled;
  } cases[] = {{"Hidden Line", 1, false}, {"OpenGL", 4, true}, {"Nowhere", 0, true}};
  for (const auto& c : cases) {
    C3DModelPage page;
    // Set before OnInitDialog, which fills the mode list from the render type.
    page.m_strRenderType = c.type;
    page.OnInitDialog();
    auto* modes = Control<QComboBox>(&page, 231);
    EXPECT_EQ(modes->count(), c.modes) << c.type;
    if (c.modes > 0) {
      EXPECT_EQ(modes->isEnabled(), c.enabled) << c.type;
    }
  }
}

// ---------------------------------------------------------------- Part

TEST_F(PagesTest, NewPartStartsWithTheBlankOfTheDrawingsUnits) {
  for (bool metric : {true, false}) {
    NewDrawing(metric);
    std::vector<std::string> blank;
    RunCommand(Make(), 5, [&](CSetupSheet& s, int) {
      for (int id : {226, 227, 228}) blank.push_back(TextOf(s.ActivePage(), id));
      s.PressCancel();
    });
    // The proposal is a set of values for each unit system, not one converted into the other. The
    // height is negative because the blank reaches down from its top.
    EXPECT_EQ(blank, metric ? (std::vector<std::string>{"200", "100", "-20"})
                            : (std::vector<std::string>{"1", "1", "-1"}));
    // The part is made at Finish, so Cancel must leave the job without one.
    EXPECT_EQ(JobStoreGetPartsCount(CreateJobStore()), 0);
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

TEST_F(PagesTest, PartHardnessComesFromThePartAndItsMaterial) {
  NewDrawing(true);
  auto store = CreateJobStore();
  auto part = JobStoreInsertPart(store, CreatePartObject());
  ASSERT_NE(part, nullptr);
  SetPartProperty(part, "CAM_Material", Variant("Carbon steels, Medium carbon"), false);
  SetPartProperty(part, "CAM_Hardness", Variant(250.0), false);
  {
    CPartPage page;
    page.LoadFromPart(part, nullptr);
    page.OnInitDialog();
    EXPECT_EQ(TextOf(&page, 210), "250");
    EXPECT_TRUE(common::FindControl(&page, 210)->isEnabled());
    // Out of range blocks Finish with the range message.
    Control<QLineEdit>(&page, 210)->setText("400");
    EXPECT_FALSE(page.OnWizardFinish());
    EXPECT_EQ(BoxTexts().size(), 1u);
    // Rockwell converts what is shown, not what is stored, and the range with it.
    Control<QLineEdit>(&page, 210)->setText("250");
    // Kept from before the change of scale, which overwrites the page's range with the converted
    // one.
    const double range[] = {page.m_dMinHardness, page.m_dMaxHardness};
    auto* scale = Control<QComboBox>(&page, 342);
    scale->setCurrentIndex(1);
    emit scale->activated(1);
    double brinell = 250, rockwell = 0;
    // Takes the Brinell number in its first argument and fills in the second with the Rockwell
    // one. It is the page's own conversion, so the checks are about where it is applied and not
    // about its formula.
    ConvertHardnessScale(brinell, rockwell);
    EXPECT_NEAR(page.m_dShownHardness, rockwell, 1e-9);
    // Changing the scale alters the shown number and range; the part's hardness itself stays in
    // Brinell.
    EXPECT_EQ(page.m_dHardness, 250);
    double shownRange[2] = {};
    for (int i = 0; i < 2; ++i) {
      double b = range[i];
      ConvertHardnessScale(b, shownRange[i]);
    }
    EXPECT_NEAR(page.m_dMinHardness, shownRange[0], 1e-9);
    EXPECT_NEAR(page.m_dMaxHardness, shownRange[1], 1e-9);
    // A number above the converted top blocks Finish; the part's own hardness in Rockwell,
    // far below the Brinell range, passes.
    sink_->Clear();
    // Rounded up and one more, so the number lies above the converted top whatever fraction that
    // has.
    Control<QLineEdit>(&page, 210)->setText(QString::number(std::ceil(shownRange[1]) + 1));
    EXPECT_FALSE(page.OnWizardFinish());
    EXPECT_EQ(BoxTexts().size(), 1u);
    // Makes sure the next check means something: a Rockwell number below the Brinell minimum can
    // pass only if the range was converted too.
    ASSERT_LT(rockwell, range[0]);
    // Seventeen significant digits carry a double through text without loss.
    Control<QLineEdit>(&page, 210)->setText(QString::number(rockwell, 'g', 17));
    EXPECT_TRUE(page.OnWizardFinish());
    // Finish turns the Rockwell number back into Brinell. The way there and back is not exact,
    // hence the tolerance of 1.
    EXPECT_NEAR(page.m_dHardness, 250, 1.0);
  }
}

TEST_F(PagesTest, PartMaterialWithoutAHardnessRangeDisablesHardnessAndDoesNotBlockFinish) {
  NewDrawing(true);
  auto part = JobStoreInsertPart(CreateJobStore(), CreatePartObject());
  ASSERT_NE(part, nullptr);
  CPartPage page;
  page.LoadFromPart(part, nullptr);
  page.OnInitDialog();
  MaterialHardness unrated;
  unrated.key = "Unrated stock";
  // Added after OnInitDialog has filled the box, so the entry has to be put into the list control
  // by hand as well, under the same text as the key.
  page.m_Materials.push_back(unrated);
  auto* material = Control<QComboBox>(&page, 218);
  material->addItem("Unrated stock");
  material->setCurrentIndex(material->count() - 1);
  emit material->activated(material->currentIndex());
  EXPECT_FALSE(common::FindControl(&page, 210)->isEnabled());
  EXPECT_FALSE(common::FindControl(&page, 342)->isEnabled());
  // Empties the list, so that the check below is about Finish alone: a material without a range
  // must not fail a range check on a field the user cannot edit.
  sink_->Clear();
  EXPECT_TRUE(page.OnWizardFinish());
  EXPECT_TRUE(BoxTexts().empty());
}

// A new part has no material of its own: the page shows the material its box offers with
// that material's hardness, which Next and Finish accept.
TEST_F(PagesTest, ANewPartStartsWithAHardnessInItsMaterialsRange) {
  NewDrawing(true);
  CPartPage page;
  // A null part stands for a new one, with nothing stored to load.
  page.LoadFromPart(nullptr, nullptr);
  page.OnInitDialog();
  ASSERT_GT(Control<QComboBox>(&page, 218)->count(), 0);
  // Hardness is disabled for a material without a range, and then there is no range to compare
  // with.
  if (common::FindControl(&page, 210)->isEnabled()) {
    EXPECT_GE(page.m_dShownHardness, page.m_dMinHardness);
    EXPECT_LE(page.m_dShownHardness, page.m_dMaxHardness);
    EXPECT_GT(page.m_dShownHardness, 0);
  }
  sink_->Clear();
  // Leaving the page runs its checks too, so the proposed hardness has to pass there without the
  // user touching it.
  EXPECT_TRUE(page.OnKillActive());
  EXPECT_TRUE(BoxTexts().empty());
}

// A new part takes the extents of what the drawing shows as its stock, in either unit; the
// height stays that of the drawing's units, since a flat drawing gives none.
TEST_F(PagesTest, ANewPartsStockCoversTheDrawing) {
  for (bool metric : {false, true}) {
    JobWithToolSet(metric);
    app_->ActiveDrawing()->Graphics().AddCircle(30, 20, 0, 35, 20, 0);  // centre (30, 20), radius 5
    // A light the palette places above the drawing is no part of it.
    app_->ActiveDrawing()->Graphics().Add("WFLight")->Vertices().Add(-100, -100, 200);
    CPartPage page;
    page.LoadFromPart(nullptr, nullptr);
    page.OnInitDialog();
    // The circle reaches from 25 to 35 in X and from 15 to 25 in Y, so the corner is (25, 15) and
    // both sides are 10. The numbers are the same in both unit systems, as they are taken in
    // drawing units.
    EXPECT_NEAR(page.m_dBlankX0, 25, 1e-9) << metric;
    EXPECT_NEAR(page.m_dBlankY0, 15, 1e-9) << metric;
    EXPECT_NEAR(page.m_dBlankLength, 10, 1e-9) << metric;
    EXPECT_NEAR(page.m_dBlankWidth, 10, 1e-9) << metric;
    EXPECT_EQ(page.m_dBlankZ0, 0) << metric;
    EXPECT_EQ(page.m_dBlankHeight, metric ? -20 : -1) << metric;
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

// A shaft drawn from its face at X 0 towards -X: the proposed bar lies round it, with the
// allowance on the radius and past the face, whether the job is a lathe job from the start
// or is made one on the wizard's General page.
TEST_F(PagesTest, ANewLatheBarIsPlacedRoundTheDrawnProfile) {
  struct Case {
    bool metric;
    bool chosenInWizard;
    double allowance;
  } cases[] = {{true, false, 2.5}, {false, false, 0.1}, {true, true, 2.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.metric) + " " + std::to_string(c.chosenInWizard));
    auto store = JobWithToolSet(c.metric);
    if (!c.chosenInWizard) {
      // The job is a lathe job before the page is made. In the remaining case the kind is chosen
      // on the wizard's first page and is not stored yet when the bar is proposed.
      ASSERT_TRUE(SetToolSetProperty(JobStoreGetToolSet(store), "CAM_CNCControlKind", Variant(int32_t{1}), false));
    }
    auto profile = app_->ActiveDrawing()->Graphics().Add("WFW50Polyline");
    // Half the outline of the shaft, with X along the axis and Y as the radius: 80 long, 21 at the
    // thick end and 15 at the thin one.
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {0, 21}, {-50, 21}, {-50, 15}, {-80, 15}, {-80, 0}})
      profile->Vertices().Add(x, y, 0);
    std::vector<double> blank;
    // Reads the corner in X and Y, then the length and the diameter, in the order in which they
    // are checked below.
    auto read = [&](CSetupPage* page) {
      for (int id : {223, 224, 226, 227}) blank.push_back(std::stod(TextOf(page, id)));
    };
    if (c.chosenInWizard) {
      RunCommand(Make(), 0, [&](CSetupSheet& s, int) {
        Control<QRadioButton>(s.ActivePage(), 366)->setChecked(true);
        // Goes on until the Part page is in front. The limit of six steps ends the loop if a page
        // refuses to be left.
        for (int guard = 0; guard < 6 && !dynamic_cast<CPartPage*>(s.ActivePage()); ++guard) s.PressNext();
        read(s.ActivePage());
        s.PressCancel();
      });
    } else {
      CPartPage page;
      page.LoadFromPart(nullptr, nullptr);
      page.OnInitDialog();
      read(&page);
    }
    const double a = c.allowance;
    // The four values are indexed below, so the test must stop if they were not read exactly once.
    ASSERT_EQ(blank.size(), 4u);
    EXPECT_NEAR(blank[0], -80, 1e-6);     // X0: at the far end, which is held
    EXPECT_NEAR(blank[1], 0, 1e-6);       // on the axis
    EXPECT_NEAR(blank[2], 80 + a, 1e-6);  // past the face
    // Twice the largest radius, 2 * 21 = 42, and the allowance on both sides: 47 in the metric
    // cases and 42.2 in the inch one. The length takes the allowance once, which gives 82.5 or
    // 80.1.
    EXPECT_NEAR(blank[3], 42 + 2 * a, 1e-6);  // the largest diameter and the allowance
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

// A new machine proposes rapid rates, so the run time counts its rapid moves; a machine
// with rates of its own keeps them.
TEST_F(PagesTest, ANewMachineProposesRapidRatesInTheDrawingsUnits) {
  struct Case {
    bool metric;
    double stored;  // 0: none stored
    double xy, z;
  } cases[] = {{true, 0, 5000, 2500}, {false, 0, 200, 100}, {true, 3000, 3000, 3000}};
  // The inch proposals are round numbers of their own, 200 and 100, and not 5000 and 2500 divided
  // by 25.4. In the last row both stored rates are kept, although the Z rate differs from the
  // proposal.
  for (const auto& c : cases) {
    auto store = JobWithToolSet(c.metric);
    auto set = JobStoreGetToolSet(store);
    if (c.stored > 0) {
      for (const char* key : {"CAM_RapidFeed", "CAM_ZRapidFeed"}) {
        ASSERT_TRUE(SetToolSetProperty(set, key, Variant(c.stored), false));
      }
    }
    RunCommand(Make(), 2, [&](CSetupSheet& s, int) {
      EXPECT_EQ(std::stod(TextOf(s.ActivePage(), 202)), c.xy);
      EXPECT_EQ(std::stod(TextOf(s.ActivePage(), 205)), c.z);
      s.PressFinish();
    });
    EXPECT_TRUE(BoxTexts().empty());
    Variant xy, z;
    GetToolSetProperty(JobStoreGetToolSet(CreateJobStore()), "CAM_RapidFeed", xy);
    GetToolSetProperty(JobStoreGetToolSet(CreateJobStore()), "CAM_ZRapidFeed", z);
    // Finish without an edit stores the proposed rates, so the proposal takes effect without the
    // user typing it.
    EXPECT_EQ(xy.ToDouble(), c.xy) << c.metric;
    EXPECT_EQ(z.ToDouble(), c.z) << c.metric;
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

// The size rows of a lathe or milling job, with the drawing's length unit beside them.
TEST_F(PagesTest, PartLatheJobShowsDiameterAndHidesTheHeight) {
  struct Case {
    bool metric;
    int32_t kind;  // CAM_CNCControlKind: 0 milling, 1 lathe
    const char* width;
    const char* unit;
  } cases[] = {{true, 1, "&Diameter", "mm"},
               {false, 1, "&Diameter", "in"},
               {true, 0, "&Width :", "mm"},
               {false, 0, "&Width :", "in"}};
  for (const auto& c : cases) {
    auto store = JobWithToolSet(c.metric);
    // The kind must be stored before the page loads, since the page takes its labels and visible
    // rows from the job.
    ASSERT_TRUE(SetToolSetProperty(JobStoreGetToolSet(store), "CAM_CNCControlKind", Variant(c.kind),
                                   false));
    CPartPage page;
    page.LoadFromPart(nullptr, nullptr);
    page.OnInitDialog();
    const std::string what = std::string(c.unit) + " " + std::to_string(c.kind);
    // The lathe keeps the width field under another label, and the rows of the height are hidden
    // with their label and unit.
    EXPECT_EQ(TextOf(&page, 368), c.width) << what;
    for (int id : {228, 369, 380})
      EXPECT_EQ(common::FindControl(&page, id)->isHidden(), c.kind == 1) << what << " " << id;
    for (int id : {237, 238}) EXPECT_EQ(TextOf(&page, id), c.unit) << what << " " << id;
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

// ---------------------------------------------------------------- bad input

TEST_F(PagesTest, BadStoredValuesLoadAsDefaults) {
  auto store = JobWithToolSet(true);
  auto set = JobStoreGetToolSet(store);
  SetToolSetProperty(set, "CAM_SpeedFactor", Variant("abc"), false);
  SetToolSetProperty(set, "CAM_CNCControl", Variant("..\\..\\x"), false);
  auto unit = JobStoreGetGCodeUnit(store);
  SetGCodeUnitProperty(unit, "CAM_GProgNumber", Variant("seven"), false);
  SetGCodeUnitProperty(unit, "CAM_GCodeNumeration", Variant(std::vector<Variant>{Variant(1.0)}),
                       false);
  auto part = JobStoreInsertPart(store, CreatePartObject());
  // A very long material name without a backslash; the pages have to load it like any other text.
  SetStoreProperty(store, "CAM_PartBlankBodyMaterial", Variant(std::string(10000, 'x')), false);
  SetPartProperty(part, "CAM_PartBlankBodyWidth", Variant("wide"), false);
  const std::string undoBefore = app_->ActiveDrawing()->UndoName();
  auto o = Make();
  int shown = 0;
  // Opens the wizard and the single pages on the same damaged job with one object, so a page that
  // changed something would affect those after it.
  for (int command : {1, 2, 3, 5, 6}) {
    RunCommand(o, command, [&](CSetupSheet& s, int) {
      // Brings each page to the front, so that pages the command does not start on have to show
      // the bad values too.
      for (int i = 0; i < s.PageCount(); ++i) s.SetActivePage(i);
      ++shown;
      s.PressCancel();
    });
  }
  // Five sheets for five commands: bad values must not keep a setup sheet from opening.
  EXPECT_EQ(shown, 5);
  // Showing defaults in place of the bad values must not write them to the job, and after Cancel
  // there is nothing new to undo.
  EXPECT_EQ(app_->ActiveDrawing()->UndoName(), undoBefore);
}

}  // namespace
}  // namespace opdialogs::test
