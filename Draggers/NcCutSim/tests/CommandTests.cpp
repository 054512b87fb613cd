// The Simulator command on a real job: a pocket computed by the engine, the command run from
// its menu entry by the scripted host, and the drawing given back as it was on every way out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "FaultInjection.h"
#include "NormaliseCases.h"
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
    if (record) record(s);
    player.StepForward();
    player.StepForward();
    // What the window's title reads while the simulation shows, after the body has moved.
    modifiedWhileOpen = driver.job.drawing->Modified();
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
  std::function<void(SimulatorState&)> record;
  int shown = 0;
  bool bodyMade = false, ucsIdentity = false, modifiedWhileOpen = false;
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
  // The view is shaded before the run and is shaded the same way after it.
  auto render = driver.job.drawing->ActiveView()->RenderJob();
  render->Start("OpenGL", 3);
  bool modified = false;
  for (WindowEnd e : {WindowEnd::Close, WindowEnd::CloseInPlay, WindowEnd::HostCancel, WindowEnd::Throw}) {
    end = e;
    shown = 0;
    driver.host.ClearLog();
    // A saved drawing stays saved, and one with unsaved changes keeps its mark.
    modified = !modified;
    driver.job.drawing->SetModified(modified);
    driver.host.Run(kMenuPath);
    EXPECT_EQ(modifiedWhileOpen, modified) << static_cast<int>(e);
    EXPECT_EQ(driver.job.drawing->Modified(), modified) << static_cast<int>(e);
    EXPECT_EQ(render->Status(), 1) << static_cast<int>(e);
    EXPECT_EQ(render->TypeName(), "OpenGL");
    EXPECT_EQ(render->Mode(), 3);
    ASSERT_EQ(shown, 1) << static_cast<int>(e);
    EXPECT_TRUE(bodyMade);
    EXPECT_EQ(opLayer, "CAMSimulation");
    // The job has no 3D model, so the pocket may have no removed-material body to hide.
    if (!removedLayer.empty()) { EXPECT_EQ(removedLayer, "CAMHide3DBodies"); }
    EXPECT_TRUE(ucsIdentity);
    EXPECT_EQ(Saved("after.kcd"), before) << static_cast<int>(e);
    EXPECT_EQ(driver.job.drawing->CanUndo(), undo);
    EXPECT_EQ(driver.job.drawing->UndoName(), undoName);
    EXPECT_TRUE(driver.host.Messages().Boxes().empty());
    EXPECT_TRUE(driver.host.Messages().Beeps().empty());
  }
  EXPECT_DOUBLE_EQ(command->State().SimToolDiameter, 6);
}

// An operation value the run reads that holds no number (a drawing whose file was damaged:
// the store refuses such a value) ends the run naming it, where the earlier run's depth or
// tool would have stood in; a readable value runs again.
TEST_F(SimulatorCommandTest, AnOperationValueThatHoldsNoNumberEndsTheRunNamingIt) {
  auto op = Pocket();
  ASSERT_NE(op, nullptr);
  driver.host.Run(kMenuPath);
  ASSERT_EQ(shown, 1);
  const auto graphic = op->GetGraphic();
  for (const char* key : {"FinalZDepth", "MaterialZTop", "ToolNumber"}) {
    SCOPED_TRACE(key);
    const com::Variant kept = graphic->GetProperty(key);
    graphic->SetProperty(key, com::Variant("deep"));
    shown = 0;
    driver.host.ClearLog();
    driver.host.Run(kMenuPath);
    EXPECT_EQ(shown, 0);
    const auto errors = driver.host.Entries("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("the simulation cannot run: the operation's \"") + key + "\" holds no number"),
              std::string::npos)
        << errors[0];
    graphic->SetProperty(key, kept);
    driver.host.Run(kMenuPath);
    EXPECT_EQ(shown, 1);
  }
}

// Each store and tool read a run makes, failed in turn: the run ends and the user reads the
// injected cause, where a tool value that failed to read kept the earlier run's.
TEST_F(SimulatorCommandTest, EachFailedReadEndsTheRunWithItsCause) {
  auto op = Pocket();
  ASSERT_NE(op, nullptr);
  com::faults::Calls calls;
  {
    com::faults::Scope counting;
    driver.host.Run(kMenuPath);
    calls = com::faults::Counted();
  }
  ASSERT_EQ(shown, 1);
  for (const std::string step : {"store read", "tool read"}) {
    const int n = calls[step];
    EXPECT_GT(n, 0) << step;
    for (int k = 1; k <= n; ++k) {
      SCOPED_TRACE(step + " " + std::to_string(k));
      shown = 0;
      driver.host.ClearLog();
      {
        com::faults::Scope armed(step, k);
        driver.host.Run(kMenuPath);
        ASSERT_TRUE(com::faults::Tripped());
      }
      EXPECT_EQ(shown, 0);
      const auto errors = driver.host.Entries("error");
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("the simulation cannot run: "), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find(com::faults::InjectedText(step, k)), std::string::npos) << errors[0];
      // A run that reads again opens the window and clears the report.
      driver.host.Run(kMenuPath);
      EXPECT_EQ(shown, 1);
    }
  }
}

// The tool values the command reads, cleared in the store before a row's values are set.
constexpr const char* kReadToolKeys[] = {
    "Diameter",         "CAM_ToolType",          "CAM_ToolSubType",       "Measure",
    "Angle",            "CAM_ToolPitch",         "CAM_ToolCornerRadius",  "CAM_ToolPilotDiameter",
    "CAM_ToolPilotLength", "CAM_ToolTopDiameter", "CAM_ToolBottomDiameter", "Flute_Length"};

// The normalisation's rows through the whole command: the pocket's tool in the job's tool
// set given the row's values, the drawing the row's unit, and the state as the window
// sees it.
class CommandNormaliseTable : public SimulatorCommandTest,
                              public ::testing::WithParamInterface<testing::NormaliseCase> {
 protected:
  // The tool of the operation in the job's tool set.
  jobstore::CAMToolPtr ToolOf(const jobstore::CAMBlockSetPtr& op) {
    return driver.job.store->GetToolSet()->GetToolByPosition(op->GetPropertyByName("ToolNumber").ToI4());
  }
  // Gives the tool exactly `values` of those the command reads, and runs the command; false
  // when no window opened.
  bool RunWith(const jobstore::CAMToolPtr& tool, const testing::ToolValues& values) {
    for (const char* key : kReadToolKeys) tool->SetPropByName(key, com::Variant());
    for (const auto& [key, value] : values) tool->SetPropByName(key, value);
    shown = 0;
    driver.host.Run(kMenuPath);
    return shown == 1;
  }
};

TEST_P(CommandNormaliseTable, TheWindowSeesTheDerivedValue) {
  const auto& c = GetParam();
  double seen = std::nan("");
  record = [&](SimulatorState& s) { seen = s.*c.field; };
  auto op = Pocket();
  ASSERT_NE(op, nullptr);
  auto tool = ToolOf(op);
  ASSERT_NE(tool, nullptr);
  driver.job.drawing->Properties().Set("LinearUnitName", c.unit);
  ASSERT_TRUE(RunWith(tool, c.values));
  EXPECT_NEAR(seen, c.expected, 1e-4) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Tools, CommandNormaliseTable, ::testing::ValuesIn(testing::NormaliseCases()),
                         [](const auto& info) { return testing::NormaliseCaseName(info.param); });

// Without a flute length the body reaches from the tip through the cut depth and one
// diameter more; angle arithmetic that would give absurd diameters still gives a body of
// sane size.
TEST_F(CommandNormaliseTable, TheLengthAndTheBodiesOfAbsurdAngles) {
  using V = com::Variant;
  double length = 0;
  record = [&](SimulatorState& s) { length = s.SimToolLength; };
  auto pocket = Pocket();
  ASSERT_NE(pocket, nullptr);
  pocket->SetPropertyByName("MaterialZTop", V(0.0));
  pocket->SetPropertyByName("FinalZDepth", V(-5.0));
  auto tool = ToolOf(pocket);
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(RunWith(tool, {{"Diameter", V(6.0)}, {"Measure", V("mm")}, {"CAM_ToolSubType", V("Flat End Mill")}}));
  EXPECT_DOUBLE_EQ(length, 11);
  const struct {
    const char* name;
    testing::ToolValues values;
  } absurd[] = {
      {"dovetail at pi", {{"CAM_ToolSubType", V("Dovetail Cutter")}, {"Diameter", V(10.0)}, {"Angle", V(0.0)}, {"Flute_Length", V(3.0)}, {"CAM_ToolBottomDiameter", V(10.0)}}},
      {"angle cutter at 180", {{"CAM_ToolSubType", V("Angle Cutter")}, {"Diameter", V(10.0)}, {"Angle", V(180.0)}, {"Flute_Length", V(3.0)}}},
  };
  for (const auto& a : absurd) {
    host::Box3 box;
    record = [&](SimulatorState& s) {
      if (s.SimToolBody) box = s.SimToolBody->BoundingBox();
    };
    ASSERT_TRUE(RunWith(tool, a.values)) << a.name;
    ASSERT_FALSE(box.IsEmpty()) << a.name;
    for (double v : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}) {
      EXPECT_TRUE(std::isfinite(v)) << a.name;
      EXPECT_LE(std::fabs(v), kLargestBodyCoordinate) << a.name;
    }
  }
}

}  // namespace
}  // namespace cutsim

namespace cutsim {
namespace {

// A value the second run cannot read keeps the one the first run read, as the tool stores
// it: normalised once, not a second time (an angle taken for degrees again, a length
// converted twice).
TEST_F(CommandNormaliseTable, AnUnreadValueKeepsTheEarlierReadingNormalisedOnce) {
  const struct {
    const char* name;
    const char* unit;
    testing::ToolValues first;
    const char* unreadable;
    double SimulatorState::*field;
    double expected;
  } cases[] = {
      {"angle", "mm", {{"Angle", com::Variant(90.0)}, {"Diameter", com::Variant(6.0)}}, "Angle",
       &SimulatorState::SimPointAngle, std::acos(-1.0) / 2},
      {"flute length", "in",
       {{"Diameter", com::Variant(6.0)}, {"Flute_Length", com::Variant(25.4)}, {"Measure", com::Variant("mm")}},
       "Flute_Length", &SimulatorState::SimFluteLength, 1},
  };
  auto op = Pocket();
  ASSERT_NE(op, nullptr);
  auto tool = ToolOf(op);
  ASSERT_NE(tool, nullptr);
  for (const auto& c : cases) {
    driver.job.drawing->Properties().Set("LinearUnitName", com::Variant(c.unit));
    std::vector<double> seen;
    record = [&](SimulatorState& s) { seen.push_back(s.*c.field); };
    ASSERT_TRUE(RunWith(tool, c.first)) << c.name;
    testing::ToolValues second = c.first;
    for (auto& [key, value] : second)
      if (key == c.unreadable) value = com::Variant("not a number");
    ASSERT_TRUE(RunWith(tool, second)) << c.name;
    ASSERT_EQ(seen.size(), 2u) << c.name;
    EXPECT_NEAR(seen[0], c.expected, 1e-9) << c.name;
    EXPECT_NEAR(seen[1], c.expected, 1e-9) << c.name;
  }
}

}  // namespace
}  // namespace cutsim
