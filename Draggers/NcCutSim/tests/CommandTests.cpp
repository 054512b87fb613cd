// The Simulator command on a real job: a pocket computed by the engine, the command run from
// its menu entry by the scripted host, and the drawing given back as it was on every way out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "PocketJob.h"
#include "SimPlayer.h"
#include "SimulatorCommand.h"
#include "Solids.h"

namespace cutsim {
namespace {

constexpr const char* kMenuPath = "&CAM|Si&mulations|Simul&ator";

// How the recording window ends.
enum class WindowEnd { Close, CloseInPlay, HostCancel, Throw };

class SimulatorCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    solids::Register();
    command = std::make_shared<Simulator>(ShowWindow{});
    command->SetShowWindow([this](SimulatorState& s) { Window(s); });
    ASSERT_EQ(driver.host.Register(command, kSimulatorProgId), 1);
  }
  // Commits the pocket through the kit's test command and ends that command.
  jobstore::CAMBlockSetPtr Pocket() {
    EXPECT_TRUE(driver.PickRectangleAndFinish());
    driver.Cancel();
    return driver.job.store->GetSelectedBlockSet();
  }
  void Window(SimulatorState& s) {
    ++shown;
    auto op = s.SimOperationGraphic;
    opLayer = op->Layer();
    removedLayer = op->Graphics().Find("RemovedMaterial") ? op->Graphics().Find("RemovedMaterial")->Layer() : "";
    ucsIdentity = driver.job.drawing->Ucs().IsIdentity();
    SimPlayer player(s);
    PlayerSession session(player);
    bodyMade = s.SimToolBody != nullptr;
    player.StepForward();
    player.StepForward();
    command->SetCloseWindow([&player] { player.Unload(); });
    switch (end) {
      case WindowEnd::Close: break;
      case WindowEnd::CloseInPlay:
        player.PlayForward();
        player.Tick();
        player.Unload();
        break;
      case WindowEnd::HostCancel: {
        bool please = true, can = false;
        command->Cancel(please, can);
        EXPECT_FALSE(player.Playing());
        break;
      }
      case WindowEnd::Throw: throw std::runtime_error("the window failed");
    }
    command->SetCloseWindow({});
  }
  nlohmann::json Saved(const char* name) {
    const auto path = std::filesystem::path(::testing::TempDir()) / name;
    EXPECT_TRUE(driver.host.SaveDrawing(path));
    std::ifstream in(path);
    nlohmann::json j = nlohmann::json::parse(in);
    j.erase("nextId");
    j.erase("nextVertexId");
    j.erase("views");
    return j;
  }

  cmdkit::testing::PocketDriver driver;
  std::shared_ptr<Simulator> command;
  WindowEnd end = WindowEnd::Close;
  int shown = 0;
  bool bodyMade = false, ucsIdentity = false;
  std::string opLayer, removedLayer;
};

TEST_F(SimulatorCommandTest, TheEntryIsEnabledOnlyWithASelectedOperation) {
  bool enabled = true, checked = true;
  command->UpdateToolStatus(nullptr, enabled, checked);
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(checked);
  driver.host.Run(kMenuPath);
  EXPECT_EQ(shown, 0);
  ASSERT_NE(Pocket(), nullptr);
  command->UpdateToolStatus(nullptr, enabled, checked);
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(checked);
}

TEST_F(SimulatorCommandTest, EveryWayOutGivesTheDrawingBack) {
  auto op = Pocket();
  ASSERT_NE(op, nullptr);
  // A user coordinate system and a segment drawn wider than the default.
  host::Matrix4 ucs = host::Matrix4::Translation(5, 6, 0);
  driver.job.drawing->SetUcs(ucs);
  auto trajectory = op->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_NE(trajectory, nullptr);
  ASSERT_GT(trajectory->Graphics().Count(), 2);
  trajectory->Graphics().Item(0)->SetPenWidth(0.02);
  const bool undo = driver.job.drawing->CanUndo();
  const std::string undoName = driver.job.drawing->UndoName();
  const nlohmann::json before = Saved("before.kcd");
  for (WindowEnd e : {WindowEnd::Close, WindowEnd::CloseInPlay, WindowEnd::HostCancel, WindowEnd::Throw}) {
    end = e;
    shown = 0;
    driver.host.ClearLog();
    driver.host.Run(kMenuPath);
    ASSERT_EQ(shown, 1) << static_cast<int>(e);
    EXPECT_TRUE(bodyMade);
    EXPECT_EQ(opLayer, "CAMSimulation");
    // The job has no 3D model, so the pocket may have no removed-material body to hide.
    if (!removedLayer.empty()) EXPECT_EQ(removedLayer, "CAMHide3DBodies");
    EXPECT_TRUE(ucsIdentity);
    EXPECT_EQ(Saved("after.kcd"), before) << static_cast<int>(e);
    EXPECT_EQ(driver.job.drawing->CanUndo(), undo);
    EXPECT_EQ(driver.job.drawing->UndoName(), undoName);
    EXPECT_TRUE(driver.host.Messages().Boxes().empty());
    EXPECT_TRUE(driver.host.Messages().Beeps().empty());
  }
  EXPECT_DOUBLE_EQ(command->State().SimToolDiameter, 6);
}

}  // namespace
}  // namespace cutsim
