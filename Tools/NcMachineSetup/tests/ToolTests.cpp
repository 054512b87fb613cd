/*
 * Runs the setup tool through the host application: by direct invocation, as a menu command and
 * through the scripted driver. The tool has to be registered before the host loads its tools, and
 * a drawing exists before either happens to be run. Opening the tool leaves a sheet that
 * ActiveSetup() returns; accepting it passes the chosen control to the tool's property and to the
 * connected sink. Closing is followed by processEvents(), so that pending Qt events are handled
 * before the outcome is checked.
 */
#include <QComboBox>

#include "Application.h"
#include "CncSetup.h"
#include "CncSetupHostTool.h"
#include "CncSetupPages.h"
#include "Controls.h"
#include "Drawing.h"
#include "GuiApp.h"
#include "ObjectFactory.h"
#include "ScriptedHost.h"
#include "WorkspaceFixture.h"

namespace ncsetup::test {
namespace {

// Records the control name of every notification, so a test can check both the choice and that it
// was told exactly once.
struct Sink : ICncSetupSink {
  std::vector<std::string> calls;
  void SetupFinished(const std::string& control) override { calls.push_back(control); }
};

class ToolTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    EnsureApplication();
    RegisterNcMachineSetup();
    app = host::Application::Create();
    app->NewDrawing()->Properties().Set("LinearUnitName", com::Variant("mm"));
    // Comes after RegisterNcMachineSetup(), as it loads what has been registered by then; the
    // tests find the tool by its menu path afterwards.
    app->Tools().LoadRegistered();
  }
  // Closes a sheet that a test left open, so it does not stay active for the next test. The base
  // members, with the workspace and its folder, are destroyed after this.
  void TearDown() override {
    if (auto* sheet = ActiveSetup()) sheet->reject();
    QApplication::processEvents();
  }
  std::shared_ptr<host::Application> app;
};

TEST_F(ToolTest, RunExOpensTheNamedSystemAndTellsTheChoice) {
  auto hostTool = app->Tools().Find(kCncSetupMenuPath);
  ASSERT_NE(hostTool, nullptr);
  auto object = com::ObjectFactory::Instance().CreateAs<ICncSetupTool>(kCncSetupToolClsid);
  ASSERT_NE(object, nullptr);
  auto sink = std::make_shared<Sink>();
  // Connected before the tool runs, so the notification sent on accept() cannot be missed.
  object->Finished().Connect(sink);
  EXPECT_TRUE(
      object->Call("Initialize", {com::Variant(std::static_pointer_cast<com::Object>(hostTool))})
          .ToBool());
  std::vector<com::Variant> args{com::Variant(std::static_pointer_cast<com::Object>(hostTool)),
                                 com::Variant("LINUXCNC")};
  ASSERT_TRUE(object->Invoke("RunEx", com::InvokeKind::Method, args).ToBool());
  CncSetupSheet* sheet = ActiveSetup();
  ASSERT_NE(sheet, nullptr);
  auto* combo = qobject_cast<QComboBox*>(common::FindControl(sheet, 1016));
  EXPECT_EQ(combo->currentText(), "LINUXCNC");
  int fanuc = combo->findText("FANUC");
  combo->setCurrentIndex(fanuc);
  // Choosing an entry by code does not emit activated, so the signal of a user's choice is sent by
  // hand. The sheet opened on LINUXCNC, which makes FANUC a real change.
  emit combo->activated(fanuc);
  sheet->accept();
  QApplication::processEvents();
  EXPECT_EQ(hostTool->Properties().Find("CAM_CNCControl")->Value().ToString(), "FANUC");
  EXPECT_EQ(sink->calls, std::vector<std::string>{"FANUC"});
}

TEST_F(ToolTest, TheMenuCommandOpensTheSheet) {
  auto hostTool = app->Tools().Find(kCncSetupMenuPath);
  ASSERT_NE(hostTool, nullptr);
  EXPECT_EQ(hostTool->Info().caption, "&CNC Setup");
  EXPECT_EQ(hostTool->Info().group, "CAMSettings");
  EXPECT_EQ(hostTool->Info().prompt, "Set up the CNC control and its G-code");
  EXPECT_EQ(hostTool->Info().tip, "CNC Setup");
  ASSERT_NE(hostTool->Properties().Find("CAM_CNCControl"), nullptr);
  // No control has been chosen yet, so the property is empty; the sheet then opens on FANUC.
  EXPECT_EQ(hostTool->Properties().Find("CAM_CNCControl")->Value().ToString(), "");
  ASSERT_TRUE(app->Tools().Run(hostTool));
  ASSERT_NE(ActiveSetup(), nullptr);
  EXPECT_EQ(qobject_cast<QComboBox*>(common::FindControl(ActiveSetup(), 1016))->currentText(),
            "FANUC");
}

}  // namespace
}  // namespace ncsetup::test

namespace ncsetup::test {
namespace {

TEST(ScriptedHostTest, TheDriverActivatesTheCommandByItsMenuPath) {
  // Declared before the host, so it is destroyed after it and the folder outlasts the application
  // that works with it.
  testsupport::CamFolder cam;
  EnsureApplication();
  RegisterNcMachineSetup();
  host::testing::ScriptedHost host;
  host.App().NewDrawing();
  host.App().Tools().LoadRegistered();
  ASSERT_TRUE(host.Run(kCncSetupMenuPath));
  ASSERT_NE(ActiveSetup(), nullptr);
  EXPECT_TRUE(ActiveSetup()->isVisible());
  ActiveSetup()->reject();
  QApplication::processEvents();
  // The sheet stops being the active one once it is rejected and the pending events have run.
  EXPECT_EQ(ActiveSetup(), nullptr);
}

}  // namespace
}  // namespace ncsetup::test
