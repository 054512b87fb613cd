// The Simulator command with its real window, offscreen, run from the menu by the scripted
// host on a pocket the engine computed: the window opens modally, is driven through its
// buttons and keys, closes by Escape or the host's cancel, and the drawing comes back as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "NcCutSimUi.h"
#include "PocketJob.h"
#include "SimQtApp.h"
#include "SimWindow.h"
#include "SimulatorCommand.h"
#include "Solids.h"

namespace cutsim {
namespace {


class SimWindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SimQtApp();
    solids::Register();
    RegisterNcCutSim();
    ASSERT_EQ(driver.host.Register(kSimulatorProgId), 1);
    ASSERT_TRUE(driver.PickRectangleAndFinish());
    driver.Cancel();
    ASSERT_NE(driver.job.store->GetSelectedBlockSet(), nullptr);
  }
  void TearDown() override { SimWindow::SetOpenedHook({}); }
  nlohmann::json Saved(const char* name) {
    const auto path = std::filesystem::path(::testing::TempDir()) / name;
    driver.job.drawing->Save(path);
    std::ifstream in(path);
    nlohmann::json j = nlohmann::json::parse(in);
    for (const char* key : {"nextId", "nextVertexId", "views"}) j.erase(key);
    return j;
  }
  cmdkit::testing::PocketDriver driver;
};

TEST_F(SimWindowRunTest, TheWindowOpensOverTheRunAndClosesEveryWay) {
  driver.job.drawing->SetUcs(host::Matrix4::Translation(1, 2, 3));
  const nlohmann::json before = Saved("window-before.kcd");
  enum class Close { Escape, HostCancel, InPlay };
  for (Close how : {Close::Escape, Close::HostCancel, Close::InPlay}) {
    int opened = 0;
    SimWindow::SetOpenedHook([&](SimWindow& w) {
      ++opened;
      w.SetDelayScale(0);
      w.Button("ByStep")->click();
      w.Button("ByStep")->click();
      QTest::keyClick(w.Button("ByStep"), '+');
      if (how == Close::InPlay) {
        w.Button("Play")->click();
        w.RunTick();
      }
      if (how == Close::HostCancel) {
        bool please = true, can = false;
        auto tool = driver.host.App().Tools().Find("&CAM|Si&mulations|Simul&ator");
        ASSERT_NE(tool, nullptr);
        std::dynamic_pointer_cast<Simulator>(tool->Command())->Cancel(please, can);
      } else {
        QTest::keyClick(&w, Qt::Key_Escape);
      }
    });
    driver.host.Run("&CAM|Si&mulations|Simul&ator");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Saved("window-after.kcd"), before) << static_cast<int>(how);
    EXPECT_TRUE(driver.host.Messages().Boxes().empty());
    EXPECT_TRUE(driver.host.Messages().Beeps().empty());
  }
}

// A script closes the drawing in the middle of a play: the window hears it and closes
// through its close path while the drawing can still be given back, and the run ends.
TEST_F(SimWindowRunTest, ADrawingClosedUnderTheWindowClosesItFirst) {
  const nlohmann::json before = Saved("closed-before.kcd");
  int opened = 0;
  bool closedWindow = false;
  SimWindow::SetOpenedHook([&](SimWindow& w) {
    ++opened;
    w.SetDelayScale(0);
    w.Button("ByStep")->click();
    w.Button("Play")->click();
    w.RunTick();
    driver.host.App().CloseDrawing(driver.job.drawing);
    closedWindow = !w.isVisible() && !w.TimerActive();
    if (!closedWindow) w.reject();  // the test ends either way
  });
  driver.host.Run("&CAM|Si&mulations|Simul&ator");
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(closedWindow);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(Saved("closed-after.kcd"), before);
  EXPECT_TRUE(driver.host.Messages().Boxes().empty());
  EXPECT_TRUE(driver.host.Messages().Beeps().empty());
}

}  // namespace
}  // namespace cutsim
