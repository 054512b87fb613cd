// The toolbars: routing each button to the host tool of its menu path, the way back from
// a running tool to its command, the button states and the fly-out rule of a running tool.
#include <QAbstractButton>
#include <QDockWidget>
#include <optional>

#include "CamFolders.h"
#include "Commands.h"
#include "HostHelpers.h"
#include "NcToolDbUi.h"
#include "ObjectFactory.h"
#include "PaletteFixture.h"
#include "PanelSite.h"
#include "RecordingTool.h"
#include "StoreAccess.h"
#include "ToolSetFiles.h"

namespace ncpanel::testing {
namespace {

using host::testing::OneCommand;
using host::testing::RecordingTool;

// Turns a path of the command table into the form the host's tool lookup takes:
// "&CAM\n&Functions\n&Drilling" becomes "&CAM|&Functions|&Drilling". The path comes in by value,
// so the caller's text is untouched.
std::string Pipes(std::string path) {
  std::replace(path.begin(), path.end(), '\n', '|');
  return path;
}

// Every command with a menu path, in the command table.
std::vector<uint32_t> PathCommands() {
  std::vector<uint32_t> commands;
  // Both ends of the range are included. Ids with an empty path are left out, since there is no
  // host tool to look up for them.
  for (uint32_t c = 32771; c <= 32925; ++c)
    if (!CommandPath(c).empty()) commands.push_back(c);
  return commands;
}

// Gives each command with a menu path a recording tool under that same path, so a test can tell
// from the tool's calls whether a button reached it.
class CommandTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    auto app = host::Application::Instance();
    // The tools are loaded before the plate is opened and the palette refreshed. The map keeps a
    // second reference to each one, by which Ran reads its calls later.
    for (uint32_t c : PathCommands()) {
      auto tool = std::make_shared<RecordingTool>(
          OneCommand(Pipes(CommandPath(c)), CommandName(c), "", ""));
      app->Tools().Load(tool, "Recording " + std::to_string(c));
      tools[c] = tool;
    }
    ASSERT_NE(OpenPlate(), nullptr);
    Dlg().Refresh();
  }
  void TearDown() override {
    // The fixture lets go of its own references before the base class takes down the rest.
    tools.clear();
    PaletteTest::TearDown();
  }
  // Looks for a recorded call whose text begins with "Run"; rfind from position 0 can match
  // nowhere else. A command without a menu path has no entry, and at() throws for it.
  bool Ran(uint32_t c) const {
    const auto& calls = tools.at(c)->Calls();
    return std::any_of(calls.begin(), calls.end(),
                       [](const std::string& s) { return s.rfind("Run", 0) == 0; });
  }
  std::map<uint32_t, std::shared_ptr<RecordingTool>> tools;
};

TEST_F(CommandTest, EveryRoutedCommandRunsTheToolOfItsPath) {
  for (uint32_t c : PathCommands()) {
    if (c == cmd::kPartSetup || c == cmd::kToolSetup) continue;  // checked with their boxes
    if (c == cmd::kRunSimulator) continue;  // needs an operation: checked on its own
    Dlg().OnCommand(c);
    EXPECT_TRUE(Ran(c)) << c << " " << Pipes(CommandPath(c));
    // Going back to the selection tool ends each round, so the next command does not start while
    // the tool of the previous one is active.
    host::Application::Instance()->Tools().RunToolByID(
        host::Application::Instance()->Tools().SelectionTool()->ID());
  }
  EXPECT_TRUE(messages->Boxes().empty()) << "a command whose tool is there said something";
  EXPECT_EQ(CommandPath(32811), "&CAM\n&Functions\n&Drilling");
  // The three spaces before "&Machine Setup" are part of the path. A lookup must keep them, as the
  // one in the test of CommandFromHostTool does.
  EXPECT_EQ(CommandPath(cmd::kMachineSetup), "&CAM\n&Settings\n   &Machine Setup");
}

// RunHostTool reports a missing tool by its return value alone. The message to the user comes with
// OnCommand, as the test without host tools shows.
TEST_F(CommandTest, APathNoToolHasRunsNothingAndShowsNothing) {
  EXPECT_FALSE(Dlg().RunHostTool("&CAM\n&Functions\nNo Such Thing"));
  EXPECT_TRUE(messages->Boxes().empty());
}

// The palette with no host tools loaded, as when its functions are not built.
class CommandWithoutToolsTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    ASSERT_NE(OpenPlate(), nullptr);
    Dlg().Refresh();
  }
};

TEST_F(CommandWithoutToolsTest, AButtonWhoseCommandHasNoToolSaysItIsNotAvailable) {
  Dlg().OnCommand(32850);
  // Stops the test unless there is exactly one box, so the index below is valid.
  ASSERT_EQ(messages->Boxes().size(), 1u);
  EXPECT_EQ(messages->Boxes()[0].request.text,
            "\"Drill/Boring\" is not available in this version of Kelvor CAM.");
}

TEST_F(CommandTest, CommandFromHostToolMapsRoutedToolsBackAndSetupPathsToNothing) {
  auto& hostTools = host::Application::Instance()->Tools();
  for (uint32_t c : PathCommands()) {
    auto tool = hostTools.Find(Pipes(CommandPath(c)));
    ASSERT_NE(tool, nullptr) << c;
    // A routed command has to come back as its own id. Other commands with a path, the setup ones
    // among them, give 0, which stands for no command.
    EXPECT_EQ(Dlg().CommandFromHostTool(tool), IsRoutedCommand(c) ? c : 0u) << c;
  }
  EXPECT_EQ(Dlg().CommandFromHostTool(hostTools.Find("&CAM|&Settings|   &Machine Setup")), 0u);
}

TEST_F(CommandTest, TipsAreTheCommandTextsAndAFlyOutShowsItsCommands) {
  EXPECT_EQ(Dlg().Button(cmd::kRefresh)->toolTip().toStdString(), "Refresh");
  // The drilling fly-out shows "Drilling" first.
  EXPECT_EQ(Dlg().Button(32811)->toolTip().toStdString(), "Drilling");
}

// Kind 0 enables 32811 and 32877 and disables 32881 and 32924; kind 1 does the reverse. The
// context is filled by hand, so the result does not depend on the open drawing.
TEST_F(CommandTest, MillingAndLatheCommandsFollowTheControlKind) {
  struct Case {
    int32_t kind;
    bool milling;
  };
  for (const Case& k : {Case{0, true}, Case{1, false}}) {
    CommandContext c;
    // The other conditions are all met, which leaves the control kind as the one thing that
    // differs between the two cases.
    c.ready = c.unitsOk = c.hasPart = c.hasTool = true;
    c.controlKind = k.kind;
    EXPECT_EQ(StateOf(32811, c).enabled, k.milling);
    EXPECT_EQ(StateOf(32877, c).enabled, k.milling);
    EXPECT_EQ(StateOf(32881, c).enabled, !k.milling);
    EXPECT_EQ(StateOf(32924, c).enabled, !k.milling);
  }
}

TEST_F(CommandTest, FeetDisableEverythingButPaletteOptions) {
  auto d = host::Application::Instance()->ActiveDrawing();
  d->Properties().Set("LinearUnitName", "ft");
  Dlg().UpdateCommandStates();  // the first sight of the drawing posts a Refresh only
  Dlg().UpdateCommandStates();
  // The plain number is written as uint32_t because the elements of a braced list in a range loop
  // must share one type.
  for (uint32_t c : {cmd::kViewCode, cmd::kViewProperties, cmd::kRefresh, uint32_t{32811}}) {
    auto* b = Dlg().Button(c);
    ASSERT_NE(b, nullptr) << c;
    EXPECT_FALSE(b->isEnabled()) << c;
  }
  // Palette Options is checked through StateOf with a context of its own, where the drawing is
  // ready but its units are not accepted.
  CommandContext ctx;
  ctx.ready = true;
  ctx.unitsOk = false;
  EXPECT_TRUE(StateOf(cmd::kPaletteOptions, ctx).enabled);
}

TEST_F(CommandTest, AJobWithAPartDisablesStartAndCreatePart) {
  Dlg().UpdateCommandStates();
  Dlg().UpdateCommandStates();
  // Confirms that the box holds more than a single entry, so the disabled button below is judged
  // on a job that has a part.
  ASSERT_GT(Dlg().PartsBox()->count(), 1);
  EXPECT_FALSE(Dlg().Button(cmd::kStartCamJob)->isEnabled());
}

TEST_F(CommandTest, TheFirstUpdateOnAReadyDrawingPostsOneRefreshAndChangesNoState) {
  const int32_t before = Dlg().RebuildCount();
  const bool enabled = Dlg().Button(cmd::kRefresh)->isEnabled();
  // The button is put by hand into the opposite state. An update that worked out the states would
  // set it back, so finding it unchanged proves that the first update left the buttons alone.
  Dlg().Button(cmd::kRefresh)->setEnabled(!enabled);
  Dlg().UpdateCommandStates();
  EXPECT_EQ(Dlg().Button(cmd::kRefresh)->isEnabled(), !enabled);
  // The refresh is posted and not run in place, so the rebuild count goes up by one only after the
  // queue is pumped.
  Pump();
  EXPECT_EQ(Dlg().RebuildCount(), before + 1);
}

TEST_F(CommandTest, AGroupNodeDisablesRunSimulator) {
  // This update uses up the first sight of the drawing; the one after the selection is the one
  // that sets the button states.
  Dlg().UpdateCommandStates();
  Dlg().SelectNodeItem(Dlg().Tree()->topLevelItem(0));
  Dlg().UpdateCommandStates();
  EXPECT_FALSE(Dlg().Button(cmd::kRunSimulator)->isEnabled());
}

TEST_F(CommandTest, Create3DGeometryTwiceRestoresTheSwitchWithTwoRecords) {
  auto store = Store();
  com::Variant before;
  GetStoreProperty(store, "CAM_Create3DModel", before);
  auto d = host::Application::Instance()->ActiveDrawing();
  Dlg().OnCommand(cmd::kCreate3D);
  // The undo name is read before the second command, which puts a newer record on top. If the
  // switch starts on, the names are "Delete 3D Part Model" and then "Generate 3D Part Model"; if
  // it starts off, they come the other way round.
  const std::string first = d->UndoName();
  Dlg().UpdateCommandStates();
  Dlg().UpdateCommandStates();
  com::Variant middle;
  GetStoreProperty(store, "CAM_Create3DModel", middle);
  // The pressed look of the button follows the stored switch after the updates, so it has to agree
  // with the value between the two commands.
  EXPECT_EQ(Dlg().Button(cmd::kCreate3D)->isChecked(), middle.ToBool());
  Dlg().OnCommand(cmd::kCreate3D);
  com::Variant after;
  GetStoreProperty(store, "CAM_Create3DModel", after);
  EXPECT_EQ(after.ToBool(), before.ToBool());
  EXPECT_NE(middle.ToBool(), before.ToBool());
  EXPECT_EQ(first, before.ToBool() ? "Delete 3D Part Model" : "Generate 3D Part Model");
  EXPECT_EQ(d->UndoName(), before.ToBool() ? "Generate 3D Part Model" : "Delete 3D Part Model");
}

TEST_F(CommandTest, GroupByToolFlipsTheGroupingAndRefreshes) {
  const bool before = Dlg().GroupedByTool();
  Dlg().OnCommand(cmd::kGroupByTool);
  EXPECT_NE(Dlg().GroupedByTool(), before);
  // The tool heading must be gone from the tree without a separate call to Refresh, which shows
  // that the command rebuilds the tree itself.
  for (const auto& line : TreeLines()) EXPECT_EQ(line.find("T1 - "), std::string::npos) << line;
}

TEST_F(CommandTest, ShowHideAllToolpathsFlipsEveryOperation) {
  Dlg().OnCommand(cmd::kShowHideToolpaths);
  auto store = Store();
  // The flag is read from the store for each operation. The first press has to turn every one to 0
  // and the second back to 1, so the job must start with its toolpaths shown.
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i)
    EXPECT_EQ(store->GetBlockSetByInd(i)->GetPropertyByName("ShowTrajectory").ToString(), "0");
  Dlg().OnCommand(cmd::kShowHideToolpaths);
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i)
    EXPECT_EQ(store->GetBlockSetByInd(i)->GetPropertyByName("ShowTrajectory").ToString(), "1");
}

TEST_F(CommandTest, TheSelectionToolWithin100MsKeepsTheFlyOutCommand) {
  uint64_t now = 1000;
  // The palette's clock is replaced, so the test sets the time itself and does not wait. The
  // lambda captures now by reference and sees each later change.
  Dlg().clock = [&] { return now; };
  auto& hostTools = host::Application::Instance()->Tools();
  struct Step {
    uint64_t later;
    uint32_t kept;
  };
  // The limit is exclusive. The tool runs at 1000 and the selection tool at 1099, a gap of 99, so
  // the command is kept. The second round runs at 1099 and 1199, a gap of 100, and the command
  // drops to 0.
  for (const Step& s : {Step{99, 32880u}, Step{100, 0u}}) {
    Dlg().OnRunTool(hostTools.Find(Pipes(CommandPath(32880))));
    EXPECT_EQ(Dlg().FlyOutCommand(), 32880u);
    now += s.later;
    Dlg().OnRunTool(hostTools.SelectionTool());
    EXPECT_EQ(Dlg().FlyOutCommand(), s.kept) << s.later;
  }
}

TEST_F(CommandTest, RunToolWithThePaletteHiddenChangesNothing) {
  window->PaletteDock("CAM")->hide();
  Pump();
  // The same tool sets the fly-out command when the palette is visible, so the 0 below comes from
  // the hidden dock.
  Dlg().OnRunTool(host::Application::Instance()->Tools().Find(Pipes(CommandPath(32880))));
  EXPECT_EQ(Dlg().FlyOutCommand(), 0u);
}

// ---- the palette's own commands ------------------------------------------------------------

// A calculator that counts its Exec calls.
class CountingCalculator : public com::Object {
 public:
  // Counts Exec and answers true; any other name goes on to the base class.
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override {
    if (name != "Exec") return com::Object::Invoke(name, kind, args);
    ++execs;
    return com::Variant(true);
  }
  int execs = 0;
};

TEST_F(CommandTest, TheCalculatorButtonOpensTheCalculatorOnce) {
  auto calculator = std::make_shared<CountingCalculator>();
  // The factory hands out the one calculator made above, so the test can read its counter. The
  // registration is scoped and ends with the test.
  com::ObjectFactory::ScopedRegistration registration(ncfeedcalc::kCalculatorProgId,
                                                      ncfeedcalc::kCalculatorClsid,
                                                      [calculator] { return calculator; });
  Dlg().UpdateCommandStates();
  Dlg().UpdateCommandStates();
  auto* button = Dlg().Button(cmd::kCalculator);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  button->click();
  // Runs what the click may have posted before the calls are counted.
  Pump();
  EXPECT_EQ(calculator->execs, 1);
  EXPECT_TRUE(messages->Boxes().empty());
}

TEST_F(CommandTest, ShowHidePartFlipsThePartsLayer) {
  const bool before = common::IsLayerVisible("CAMParts") != 0;
  Dlg().OnCommand(cmd::kShowHidePart);
  EXPECT_EQ(common::IsLayerVisible("CAMParts") != 0, !before);
  Dlg().OnCommand(cmd::kShowHidePart);
  EXPECT_EQ(common::IsLayerVisible("CAMParts") != 0, before);
}

TEST_F(CommandTest, ShowHideRemovedMaterialFlipsEveryOperation) {
  auto store = Store();
  // With a single operation the check that they all agree would prove nothing.
  ASSERT_GT(store->GetBlockSetsCount(), 1);
  std::optional<bool> first;
  for (int pass = 0; pass < 2; ++pass) {
    Dlg().OnCommand(cmd::kShowHideRemoved);
    for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) {
      const bool shown = store->GetBlockSetByInd(i)->GetPropertyByName("ShowBody").ToBool();
      // The value of the first operation after the first press becomes the measure. If it is true,
      // all must be true in pass 0 and false in pass 1, so operations that flip out of step are
      // caught.
      if (!first) first = shown;
      EXPECT_EQ(shown, pass == 0 ? *first : !*first) << pass << " " << i;
    }
  }
}

// A running tool of the tool-move fly-out keeps that fly-out button pressed until the site
// hears that the tool ended.
TEST_F(CommandTest, ARunningToolMoveKeepsItsFlyOutPressedUntilItEnds) {
  auto& hostTools = host::Application::Instance()->Tools();
  Dlg().UpdateCommandStates();  // the first sight of the drawing posts a Refresh only
  // This notes the fly-out command. The site's message that a tool runs then makes the next update
  // show its button pressed, while the drilling button stays up.
  Dlg().OnRunTool(hostTools.Find(Pipes(CommandPath(32880))));
  auto* site = CNcPanelSite::Instance().get();
  site->OnChange(jobstore::sitechange::kToolRuns, 7);
  Dlg().UpdateCommandStates();
  auto* button = Dlg().Button(32880);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isChecked());
  EXPECT_FALSE(Dlg().Button(32811)->isChecked());
  site->OnChange(jobstore::sitechange::kToolEnds, 0);
  Dlg().UpdateCommandStates();
  EXPECT_FALSE(button->isChecked());
}

TEST_F(CommandTest, RunSimulatorOnAGroupRunsNoToolAndKeepsTheStoresSelection) {
  const auto store = Store();
  const auto ids = StoreOrder();
  ASSERT_EQ(ids.size(), 2u);
  // The store starts on the second operation, so a command that moved the selection before
  // refusing the group would be noticed.
  SelectOnlyBlockSetByID(store, ids[1], true);
  Dlg().SelectNodeItem(Dlg().Tree()->topLevelItem(0));
  Dlg().OnCommand(cmd::kRunSimulator);
  EXPECT_FALSE(Ran(cmd::kRunSimulator));
  ASSERT_NE(store->GetSelectedBlockSet(), nullptr);
  EXPECT_EQ(store->GetSelectedBlockSet()->ID(), ids[1]);
}

TEST_F(CommandTest, RunSimulatorSelectsTheOperationMakesItsProgramAndRunsTheSimulator) {
  const auto store = Store();
  const auto ids = StoreOrder();
  // The store's selection and the tree's selection differ on purpose: the store has ids[1] and the
  // tree ids[0]. The command has to bring the store to the tree's choice before the simulator
  // runs.
  SelectOnlyBlockSetByID(store, ids[1], true);
  Dlg().OnCommand(cmd::kViewProperties);
  Dlg().SelectNodeItem(Dlg().FindNodeItem(Dlg().Objects().FindObjectById(ids[0])));
  // The pane must be empty here, or the program text found after the command could be an older
  // one.
  ASSERT_TRUE(Dlg().GCodeEditor().GetText().empty());
  Dlg().OnCommand(cmd::kRunSimulator);
  EXPECT_TRUE(Ran(cmd::kRunSimulator));
  ASSERT_NE(store->GetSelectedBlockSet(), nullptr);
  EXPECT_EQ(store->GetSelectedBlockSet()->ID(), ids[0]);
  // The simulator finds the operation's program in the pane; the view stays as it was.
  EXPECT_NE(Dlg().GCodeEditor().GetText().find("( MILLING SIDE )"), std::string::npos);
  EXPECT_FALSE(Dlg().CodeView()->isVisible());
}

// A tool-database dialogs object that notes what it is asked.
class RecordingToolDbUi : public nctooldbui::INcToolDbUiObj {
 public:
  // Throws on a null database, so a caller that passes none gets a failure and not a silent run.
  void SetNcToolDb(const std::shared_ptr<nctooldb::INcToolDbObj>& db) override {
    ++databases;
    if (!db) throw com::ComError(com::E_FAIL, "WFC DBDlg Error", nctooldbui::kToolDbUiProgId);
  }
  void RunToolSelection(const jobstore::CAMToolSetPtr& set, jobstore::CAMToolPtr& tool,
                        nctooldbui::WindowHandle list, nctooldbui::WindowHandle parent,
                        const std::string* material, double hardness, double speedOver,
                        double feedOver, double zFeedOver, double maxFeed, double maxZFeed,
                        double maxSpeed, const std::string* query, double blank) override {
    ++runs;
    toolSet = set;
    hadTool = tool != nullptr;
    listWindow = list;
    owner = parent;
    // Copies the text during the call and keeps null apart from an empty string: null becomes
    // nullopt.
    stockMaterial = material ? std::optional<std::string>(*material) : std::nullopt;
    numbers = {hardness, speedOver, feedOver, zFeedOver, maxFeed, maxZFeed, maxSpeed, blank};
    hadQuery = query != nullptr;
  }
  int databases = 0, runs = 0;
  jobstore::CAMToolSetPtr toolSet;
  // The start values are the opposite of what the test expects, as are the window handles below,
  // so a field that was not written cannot pass by chance.
  bool hadTool = true, hadQuery = true;
  nctooldbui::WindowHandle listWindow = -1, owner = 0;
  std::optional<std::string> stockMaterial;
  std::vector<double> numbers;
};

TEST_F(CommandTest, EditViewToolsRunsTheToolSelectionOverTheJobsToolSet) {
  auto dialogs = std::make_shared<RecordingToolDbUi>();
  com::ObjectFactory::ScopedRegistration registration(
      nctooldbui::kToolDbUiProgId, nctooldbui::kToolDbUiClsid, [dialogs] { return dialogs; });
  Dlg().OnCommand(cmd::kEditViewTools);
  ASSERT_EQ(dialogs->runs, 1);
  ASSERT_NE(dialogs->toolSet, nullptr);
  EXPECT_EQ(dialogs->toolSet->ToolCount(), Store()->GetToolSet()->ToolCount());
  EXPECT_FALSE(dialogs->hadTool);
  EXPECT_EQ(dialogs->listWindow, 0);
  EXPECT_NE(dialogs->owner, 0);
  EXPECT_EQ(dialogs->stockMaterial, std::optional<std::string>(""));
  // In the order noted by the recorder: hardness -1, the three overrides 1, the three maximums -1
  // and blank -1.
  EXPECT_EQ(dialogs->numbers, (std::vector<double>{-1, 1, 1, 1, -1, -1, -1, -1}));
  EXPECT_FALSE(dialogs->hadQuery);
  EXPECT_TRUE(messages->Boxes().empty());
}

// Without the dialogs in the installation the command does nothing; dialogs that fail as
// they are made tell why.
TEST_F(CommandTest, WithoutTheDialogsObjectEditViewToolsDoesNothing) {
  {
    com::ObjectFactory::ScopedRegistration registration(
        nctooldbui::kToolDbUiProgId, nctooldbui::kToolDbUiClsid, [] { return std::make_shared<RecordingToolDbUi>(); });
    // Removes the id that was just registered, so the command meets a factory that does not know
    // the dialogs.
    com::ObjectFactory::Instance().Unregister(nctooldbui::kToolDbUiProgId);
    Dlg().OnCommand(cmd::kEditViewTools);
    EXPECT_TRUE(messages->Boxes().empty());
  }
  // Here the id is known but making the object throws, and the text of that error has to reach the
  // user's message box.
  com::ObjectFactory::ScopedRegistration registration(
      nctooldbui::kToolDbUiProgId, nctooldbui::kToolDbUiClsid,
      []() -> std::shared_ptr<com::Object> {
        throw com::ComError(com::E_FAIL, "not here", nctooldbui::kToolDbUiProgId);
      });
  Dlg().OnCommand(cmd::kEditViewTools);
  ASSERT_EQ(messages->Boxes().size(), 1u);
  EXPECT_NE(messages->Boxes()[0].request.text.find("not here"), std::string::npos) << messages->Boxes()[0].request.text;
}

TEST_F(CommandTest, DeactivatingAfterTheToolsBoxWasFilledWritesTheToolMagazineOnce) {
  // The working tool set is the user's file; nothing goes into the shipped folder.
  const auto file = files::UserCamFolder("TOOLSETS") / "#CurrentToolMagazine.cts";
  const auto shipped = camHome.Path() / "TOOLSETS" / "#CurrentToolMagazine.cts";
  // Clears any file left over, so its existence later proves that this deactivation wrote it.
  std::filesystem::remove(file);
  // Tools of the database, as the tool selection makes them.
  const auto toolSet = Store()->GetToolSet();
  for (int32_t place : {1, 2}) {
    const auto tool = toolSet->GetToolByPosition(place);
    tool->SetPropByName("CAM_ToolDBTable", com::Variant("FLAT_END_MILL"));
    // Place 1 gets database id 11 and place 2 gets 12, which is the value read back from the file
    // below.
    tool->SetPropByName("CAM_ToolDBID", com::Variant(int32_t{10 + place}));
  }
  // The refresh fills the tools box and sets ToolSetShown, which the first deactivation needs in
  // order to write. Writing clears it again.
  Dlg().Refresh();
  ASSERT_TRUE(Dlg().ToolSetShown());
  Dlg().OnDrawingDeactivate(nullptr);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(shipped));
  EXPECT_FALSE(Dlg().ToolSetShown());
  nctooldbui::CCAMToolSetInfo read(nctooldbui::ToolSetVariant::Palette);
  ASSERT_TRUE(read.ReadToolSet(file.string(), nullptr));
  ASSERT_EQ(read.tools.size(), 2u);
  EXPECT_EQ(read.tools[0]->ToolPlace, 1);
  EXPECT_EQ(read.tools[1]->ToolPlace, 2);
  EXPECT_EQ(read.tools[1]->DBToolID, 12);
  EXPECT_EQ(read.tools[0]->Name, toolSet->GetToolByPosition(1)->Name());
  // With the file deleted and ToolSetShown cleared, a second deactivation that wrote again would
  // bring the file back.
  std::filesystem::remove(file);
  Dlg().OnDrawingDeactivate(nullptr);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(CommandTest, AReadyDrawingGetsItsDefaultLightsOnce) {
  const auto d = host::Application::Instance()->ActiveDrawing();
  auto lights = [&] {
    std::vector<host::GraphicPtr> out;
    for (int32_t i = 0; i < d->Graphics().Count(); ++i)
      if (const auto g = d->Graphics().Item(i); g && g->TypeName() == "WFLight") out.push_back(g);
    return out;
  };
  ASSERT_EQ(lights().size(), 2u);
  for (const auto& light : lights()) EXPECT_EQ(light->Properties().Get("ACTIVE").ToString(), "1");
  // A second refresh must find the two lights already there and add none.
  Dlg().Refresh();
  EXPECT_EQ(lights().size(), 2u);
}

}  // namespace
}  // namespace ncpanel::testing
