// The running command's setup panel in the lower pane, and the boxes and group name that
// feed the command's tool.
#include "AdvancedToolTip.h"
#include "ObjectFactory.h"
#include "PaletteFixture.h"
#include "PanelSite.h"
#include "RecordingSetupPanel.h"
#include "RecordingTool.h"
#include "StoreAccess.h"

namespace ncpanel::testing {
namespace {

using host::testing::OneCommand;
using host::testing::RecordingTool;

// Fixture for a running command with a setup panel: it opens the plate, loads a recording command
// into the application, finds it again as a tool, and makes a panel that the site knows only by
// its window handle. Tests then drive the palette through Site() and read the results back from
// the tool's properties, the panel's recorded commands and the command's recorded calls.
class PanelLinkTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    ASSERT_NE(OpenPlate(), nullptr);
    Dlg().Refresh();
    auto app = host::Application::Instance();
    command = std::make_shared<RecordingTool>(
        OneCommand("&CAM|&Functions|&Side Milling", "Side Milling", "", ""));
    app->Tools().Load(command, "Side milling");
    tool = app->Tools().Find("&CAM|&Functions|&Side Milling");
    ASSERT_NE(tool, nullptr);
    // The properties start empty, and ToolNumber at 0, so any other value found later was written
    // by the palette. ToolNumber is an I4 here, and the first test checks that it stays one.
    for (const char* name : {"CAM_PartName", "OperationGroupName"})
      tool->Properties().Add(name, com::Variant(""));
    tool->Properties().Add("ToolNumber", com::Variant(int32_t{0}));
    // The fixture owns the panel and TearDown deletes it. The QPointer turns null if something
    // else destroys the panel earlier, so a test can check that it survived.
    panel = new RecordingSetupPanel(400);
    handle = window->HandleOf(panel);
  }
  void TearDown() override {
    // Detaching comes first, so the dialog lets go of the panel while both still exist. The panel
    // is deleted next, and only then does the base fixture take down its part.
    Site().OnSetCustomPanel(nullptr, 0, false, false);
    delete panel.data();
    PaletteTest::TearDown();
  }
  // A tall palette, so the tree can give up room.
  void MakeTall() {
    window->resize(1000, 1600);
    Pump();
  }
  CNcPanelSite& Site() { return *CNcPanelSite::Instance(); }
  com::Variant Prop(const char* name) const { return tool->Properties().Find(name)->Value(); }

  std::shared_ptr<RecordingTool> command;
  std::shared_ptr<host::Tool> tool;
  QPointer<RecordingSetupPanel> panel;
  host::WindowHandle handle = 0;
};

TEST_F(PanelLinkTest, AShownPanelTakesTheLowerPaneAndTheToolGetsTheChoices) {
  MakeTall();
  const int lower = Dlg().LowerPaneRect().height();
  const int tree = Dlg().Tree()->height();
  ASSERT_GT(tree, 250);
  // A panel 200 pixels taller than the lower pane.
  panel->resize(200, lower + 200);
  Site().OnSetCustomPanel(tool, static_cast<int32_t>(handle), true, true);
  EXPECT_EQ(Dlg().Panel(), panel.data());
  EXPECT_EQ(panel->parentWidget(), Dlg().Window());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->geometry(), Dlg().LowerPaneRect());
  // Tree and lower pane share one height, so what one loses the other gains: a tree of 700 would
  // end near 500. Two pixels of slack allow for rounding in the split.
  EXPECT_NEAR(Dlg().Tree()->height(), tree - 200, 2);
  EXPECT_NEAR(Dlg().LowerPaneRect().height(), lower + 200, 2);
  // The running command as its menu entry reads, without the menu path or its markers.
  EXPECT_EQ(Dlg().Progress()->GetText().toStdString(), "Side Milling");
  EXPECT_EQ(Prop("CAM_PartName").ToString(), Dlg().PartsBox()->itemText(0).toStdString());
  EXPECT_EQ(Prop("ToolNumber").Type(), com::VarType::I4);
  EXPECT_EQ(Prop("ToolNumber").ToI4(), 1);
  EXPECT_EQ(Prop("OperationGroupName").ToString(), Dlg().GroupNameEdit()->text().toStdString());
}

// While a command with a setup panel runs, the fly-out of the chosen tool shows over the
// drawing when the pointer comes onto it, and is put away, until the pointer leaves the
// drawing, by its time running out, by a click in the drawing (a pick) or by the pointer
// moving onto it: it never stays over the geometry being picked.
TEST_F(PanelLinkTest, TheFlyOutOverTheDrawingGoesAwayForThePicks) {
  Site().OnSetCustomPanel(tool, static_cast<int32_t>(handle), true, true);
  ASSERT_TRUE(Dlg().HasPanel());
  ASSERT_TRUE(Palette().Profile().IsFlyOutShownInDrawing());
  common::AdvancedToolTip_SetHideParams(QPoint(-1, -1), 0xFFFFFFFF);
  bool overView = true, pressed = false;
  QPoint at = window->mapToGlobal(QPoint(300, 300));
  // The dialog asks these three hooks about the pointer, and the lambdas read the locals by
  // reference, so assigning to overView, at or pressed changes what the next watch step sees
  // without a real mouse.
  Dlg().pointerOverView = [&] { return overView; };
  Dlg().pointerPos = [&] { return at; };
  Dlg().pointerPressed = [&] { return pressed; };
  auto watch = [&](int steps) {
    for (int i = 0; i < steps; ++i) Dlg().OnFlyOutWatch();
  };
  // One step outside the drawing and one step back in: a fly-out that was put away shows again
  // only after the pointer has left, so each row needs this before it can start.
  auto enter = [&] {
    overView = false;
    watch(1);
    overView = true;
    watch(1);
  };
  const struct {
    const char* how;
    std::function<void()> putAway;
  } rows[] = {
      {"its time runs out", [&] { Dlg().OnFlyOutTimeOut(); }},
      {"a click in the drawing", [&] { pressed = true; watch(1); pressed = false; }},
      {"the pointer onto it",
       [&] {
         // The tip's rectangle is read while the fly-out is still visible, as the pointer must
         // land on its centre. The pointer then goes back to 300, 300 for the long watch that
         // follows.
         QRect tip;
         common::AdvancedToolTip_GetCurrentRect(tip);
         at = tip.center();
         watch(1);
         at = window->mapToGlobal(QPoint(300, 300));
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    enter();
    ASSERT_TRUE(Dlg().FlyOutVisible());
    row.putAway();
    EXPECT_FALSE(Dlg().FlyOutVisible());
    // overView is still true here, so these forty steps, a tenth of a second each, would bring the
    // fly-out back if it did not wait for the pointer to leave.
    watch(40);  // four seconds of picking
    EXPECT_FALSE(Dlg().FlyOutVisible());
  }
  // Back onto the drawing, it shows again.
  enter();
  EXPECT_TRUE(Dlg().FlyOutVisible());
  common::AdvancedToolTip_Hide(Dlg().ToolsCombo(), 0);
}

TEST_F(PanelLinkTest, APanelTallerThanThePaletteLeavesTheTreeItsSmallestShare) {
  const int tree = Dlg().Tree()->height();
  panel->resize(200, 5000);
  Site().OnSetCustomPanel(tool, static_cast<int32_t>(handle), true, true);
  // A height of 5000 pixels cannot be met, so the split stops at one hundredth for the tree
  // instead of shrinking it to nothing.
  EXPECT_FLOAT_EQ(Dlg().SplitFactor(), 0.01f);
  EXPECT_LE(Dlg().Tree()->height(), tree / 10);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->geometry(), Dlg().LowerPaneRect());
}

TEST_F(PanelLinkTest, ChoosingAPartSelectsItAndWritesItsNameIntoTheRunningTool) {
  auto second =
      com::ObjectFactory::Instance().CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  second->Init();
  second->SetPropertyByName("CAM_PartName", com::Variant("Second plate"));
  auto store = CreateJobStore();
  const int32_t id = store->InsertPart(second)->ID();
  Dlg().Refresh();
  Site().OnSetCustomPanel(tool, static_cast<int32_t>(handle), true, true);
  const int index = Dlg().PartsBox()->findText("Second plate");
  ASSERT_GE(index, 0);
  // Attaching the panel has already written a part name, so this makes sure that the later match
  // is due to the choice.
  ASSERT_NE(Prop("CAM_PartName").ToString(), "Second plate");
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // emits it itself.
  emit Dlg().PartsBox()->activated(index);
  Pump();
  ASSERT_NE(store->GetSelectedPart(), nullptr);
  EXPECT_EQ(store->GetSelectedPart()->ID(), id);
  EXPECT_EQ(Prop("CAM_PartName").ToString(), "Second plate");
}

TEST_F(PanelLinkTest, ThePanelsReportsDriveApplyAndApplyAndResetArePostedToIt) {
  Dlg().AutoapplyBox()->setChecked(false);
  Site().OnSetCustomPanel(tool, static_cast<int32_t>(handle), true, true);
  panel->Report(setuppanel::kChangesPending);
  EXPECT_TRUE(Dlg().ApplyButton()->isEnabled());
  panel->Report(setuppanel::kNoChanges);
  EXPECT_FALSE(Dlg().ApplyButton()->isEnabled());
  panel->Report(setuppanel::kChangesPending);
  Dlg().ApplyButton()->click();
  EXPECT_TRUE(panel->Commands().empty());  // posted, not sent
  Pump();
  // click() does nothing on a disabled button, so pending changes are reported again before Reset
  // is pressed.
  panel->Report(setuppanel::kChangesPending);
  Dlg().ResetButton()->click();
  Pump();
  EXPECT_EQ(panel->Commands(), (std::vector<int32_t>{setuppanel::kApply, setuppanel::kDrop}));
}

TEST_F(PanelLinkTest, WithAutoapplyThePanelsReportAppliesAtOnce) {
  Dlg().AutoapplyBox()->setChecked(true);
  Site().OnSetCustomPanel(tool, static_cast<int32_t>(handle), true, true);
  panel->Report(setuppanel::kChangesPending);
  Pump();
  EXPECT_EQ(panel->Commands(), (std::vector<int32_t>{setuppanel::kApply}));
}

TEST_F(PanelLinkTest, ThePanelGoesBackToItsParentAndIsNeverDestroyed) {
  QWidget owner;
  panel->setParent(&owner);
  Site().OnSetCustomPanel(tool, static_cast<int32_t>(handle), true, true);
  Site().OnSetCustomPanel(tool, 0, false, false);
  ASSERT_FALSE(panel.isNull());
  EXPECT_EQ(panel->parentWidget(), &owner);
  EXPECT_FALSE(Dlg().HasPanel());
  EXPECT_FALSE(panel->Attached());
  // owner is a local and would delete its child on leaving the test; without a parent, the panel
  // is left for TearDown.
  panel->setParent(nullptr);
}

TEST_F(PanelLinkTest, APanelNotShownAtOnceKeepsTheLowerPane) {
  Dlg().OnCommand(cmd::kViewProperties);
  Site().OnSetCustomPanel(tool, static_cast<int32_t>(handle), true, false);
  EXPECT_TRUE(Dlg().HasPanel());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(Dlg().PropList()->isVisible());
}

TEST_F(PanelLinkTest, AHandleThatIsNoWindowPlacesNothingButAttachesTheTool) {
  Site().OnSetCustomPanel(tool, 987654, true, true);
  EXPECT_FALSE(Dlg().HasPanel());
  EXPECT_EQ(Dlg().RunningTool(), tool);
}

TEST_F(PanelLinkTest, ChoosingAToolWritesItsNumberTellsThePanelAndEnablesApply) {
  Dlg().AutoapplyBox()->setChecked(false);
  Site().OnSetCustomPanel(tool, static_cast<int32_t>(handle), true, true);
  Dlg().OnToolChosen(1);
  EXPECT_EQ(Prop("ToolNumber").ToI4(), 2);
  // No Pump is needed before this check: the tool change reaches the panel directly, whereas
  // Apply's command arrives only once the event loop has run.
  EXPECT_EQ(panel->Commands(), (std::vector<int32_t>{setuppanel::kToolChanged}));
  EXPECT_TRUE(Dlg().ApplyButton()->isEnabled());
}

TEST_F(PanelLinkTest, AGroupNameIsWrittenOnlyWhileACommandRuns) {
  Dlg().GroupNameEdit()->setText("Roughing");
  Dlg().OnGroupNameEdited();
  EXPECT_EQ(Prop("OperationGroupName").ToString(), "");
  Site().OnSetCustomPanel(tool, static_cast<int32_t>(handle), true, true);
  Dlg().GroupNameEdit()->setText("Finishing");
  Dlg().OnGroupNameEdited();
  EXPECT_EQ(Prop("OperationGroupName").ToString(), "Finishing");
}

TEST_F(PanelLinkTest, ViewCodeWhileAPanelIsShownEndsTheRunningCommand) {
  ASSERT_TRUE(host::Application::Instance()->Tools().RunToolByID(tool->ID()));
  Site().OnSetCustomPanel(tool, static_cast<int32_t>(handle), true, true);
  const size_t before = command->Calls().size();
  Dlg().OnCommand(cmd::kViewCode);
  EXPECT_FALSE(Dlg().HasPanel());
  EXPECT_GT(command->Calls().size(), before);
}

TEST_F(PanelLinkTest, TheAwaitedToolStartingAppliesThePanelOnce) {
  Site().OnSetCustomPanel(tool, static_cast<int32_t>(handle), true, true);
  // The second argument has to agree between the two reports: 64 then 16, both with 7, bring one
  // kToolChanged and one kApply. In the second round 16 comes with 8 and nothing is added, so the
  // count stays at 2.
  Site().OnChange(64, 7);
  Site().OnChange(16, 7);
  Pump();
  EXPECT_EQ(panel->Commands(),
            (std::vector<int32_t>{setuppanel::kToolChanged, setuppanel::kApply}));
  Site().OnChange(64, 7);
  Site().OnChange(16, 8);
  Pump();
  EXPECT_EQ(panel->Commands().size(), 2u);
}

}  // namespace
}  // namespace ncpanel::testing
