// A lathe job of a thread and a drilled hole, computed by the threading and lathe drilling
// engines and written by the G-code machine: the golden program on FANUC-LATHE, and the
// variants that must refuse a block set or state the thread's lead again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LatheDrill.h"
#include "LatheJobFixture.h"
#include "LatheThread.h"
#include "LatheTravel.h"
#include "MachineFixture.h"
#include "MachiningOracle.h"
#include "TestSupport.h"
#include "ThreadPassCheck.h"

namespace {

using com::Variant;
using Params = std::vector<std::pair<const char*, Variant>>;

class LatheCycleProgram : public lathekit::testing::LatheJobTest {
 protected:
  LatheCycleProgram()
      : LatheJobTest([] {
          lathethread::RegisterNcLatheThreading(com::ObjectFactory::Instance());
          lathedrill::RegisterNcLatheDrilling(com::ObjectFactory::Instance());
        }) {}
  void SetUp() override {
    gcClearErrInfo();
    Build({{-40, 0}, {0, 0}, {0, 10}, {-40, 10}}, false);
    AddTool(3, {{"CAM_ToolSubType", Variant("Threading")},
                {"Comment", Variant("OD thread tool")},
                {"Measure", Variant("mm")}});
    AddTool(4, {{"CAM_ToolSubType", Variant("Twist Drill")},
                {"Comment", Variant("D8 drill")},
                {"Diameter", Variant(8.0)},
                {"Measure", Variant("mm")}});
  }
  void TearDown() override {
    Close();
    gcClearErrInfo();
  }
  void Close() {
    if (machine_) gcMachineDispose(machine_);
    if (system_) gcGCodeSystemExDispose(system_);
    machine_ = nullptr;
    system_ = nullptr;
  }

  // Block set 1: the M20x1.5 thread from Z 5 to -20, passes of the constant-amount law.
  jobstore::CAMBlockSetPtr Thread(const Params& change = {}) {
    auto e =
        com::ObjectFactory::Instance().CreateAs<lathethread::LatheThread>(lathethread::kProgId);
    Params p{{"ToolNumber", Variant(int32_t{3})},
             {"Speed", Variant(600.0)},
             {"Feed", Variant(112.5)},
             {"CAM_TurningStartPointX", Variant(21.0)},
             {"CAM_TurningStartPointZ", Variant(1.0)},
             {"StartPosX", Variant(20.0)},
             {"StartPosZ", Variant(5.0)},
             {"EndPosZ", Variant(-20.0)},
             {"CAM_LatheThreadDiameter", Variant(20.0)},
             {"CAM_LatheThreadPitch", Variant(1.5)},
             {"CAM_LatheThreadDepth", Variant(0.92)},
             {"CAM_LatheDepthFirstPass", Variant(0.4)},
             {"CAM_LatheThreadInfeed", Variant(int16_t{1})},
             {"CAM_LatheThreadTaper", Variant(0.0)},
             {"CAM_LatheThreadStartNumber", Variant(int16_t{1})},
             {"CAM_LatheThreadPullOut", Variant("Straight")},
             {"CAM_LatheThreadCycle", Variant("")},
             {"CAM_LatheThreadDirection", Variant("External")}};
    for (const auto& [k, v] : p) e->SetParameter(k, v);
    for (const auto& [k, v] : change) e->SetParameter(k, v);
    bool ok = false;
    auto bs = Operation(
        *e, [&] { return e->DoLatheThread(*current_); }, &ok);
    EXPECT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
    bs->SetPropertyByName("OperationGroupName", Variant("Thread"));
    bs->SetPropertyByName("OperationNumber", Variant(int32_t{1}));
    return bs;
  }

  // Block set 2: the D8 hole from Z 2 to -20 in pecks of 8; its toolpath in `toolpath`.
  jobstore::CAMBlockSetPtr Drill(const Params& change = {},
                                 geometry::Contour* toolpath = nullptr) {
    auto e = com::ObjectFactory::Instance().CreateAs<lathedrill::LatheDrill>(lathedrill::kProgId);
    const Params p{{"ToolNumber", Variant(int32_t{4})},
                   {"Speed", Variant(1000.0)},
                   {"Feed", Variant(112.5)},
                   {"CAM_LatheDrillStartPosZ", Variant(2.0)},
                   {"CAM_LatheDrillDepth", Variant(-20.0)},
                   {"CAM_DrillFirstPeck", Variant(8.0)},
                   {"CAM_LatheDrillCycle", Variant("G74")}};
    for (const auto& [k, v] : p) e->SetParameter(k, v);
    for (const auto& [k, v] : change) e->SetParameter(k, v);
    bool ok = false;
    auto bs = Operation(
        *e, [&] { return e->DoLatheDrill(*current_); }, &ok);
    EXPECT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
    if (toolpath) *toolpath = e->ToolPath;
    bs->SetPropertyByName("OperationGroupName", Variant("Drill"));
    bs->SetPropertyByName("OperationNumber", Variant(int32_t{2}));
    return bs;
  }

  // The program of the block sets on the control, each Add's answer in `added`.
  std::string Program(const char* control, const std::vector<jobstore::CAMBlockSetPtr>& ops,
                      std::vector<int>* added = nullptr) {
    Close();
    system_ = gcGCodeSystemExCreate(control);
    EXPECT_NE(system_, nullptr);
    if (!system_) return {};
    machine_ = gcMachineCreate(system_);
    machinetest::Generator gen(machine_);
    gen.Begin(true, 3000, "Thread and drill");
    for (const auto& op : ops) {
      const int result = gen.Add(op);
      if (added) added->push_back(result);
    }
    gen.End();
    return gen.text;
  }

  testsupport::TraceFolder trace_;
  testsupport::CamFolder cam_;
  CGCodeSystem* system_ = nullptr;
  CGMachine* machine_ = nullptr;
};

std::string Golden(const char* name) {
  return testsupport::ReadText(std::filesystem::path(KCAM_TEST_GOLDEN_DIR) / name);
}

TEST_F(LatheCycleProgram, ThreadAndDrillOnFanucLathe) {
  auto thread = Thread();
  auto drill = Drill();
  EXPECT_EQ(thread->GetPropertyByName("CAM_LatheThreadPassCount").ToI4(), 6);
  std::vector<int> added;
  const std::string text = Program("FANUC-LATHE", {thread, drill}, &added);
  EXPECT_EQ(added, (std::vector<int>{1, 1}));
  EXPECT_EQ(text, Golden("thread-and-drill.FANUC-LATHE.nc"));
  EXPECT_TRUE(testsupport::ErrorEntries().empty());
  auto trajectory = thread->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(trajectory);
  EXPECT_EQ(trajectory->Graphics().Item(2)->GetProperty("Info").ToString(),
            "12:N80 G32 Z-20. F1.5\r\n");
}

// The same job on LINUXCNC-LATHE: each pass a G33 move with its lead, the hole move by move;
// LinuxCNC's interpreter reads it to the end.
TEST_F(LatheCycleProgram, ThreadAndDrillOnLinuxCncLathe) {
  auto thread = Thread();
  auto drill = Drill();
  std::vector<int> added;
  const std::string text = Program("LINUXCNC-LATHE", {thread, drill}, &added);
  EXPECT_EQ(added, (std::vector<int>{1, 1}));
  EXPECT_EQ(text, Golden("thread-and-drill.LINUXCNC-LATHE.ngc"));
  for (const auto& line : machinetest::Lines(text)) {
    if (line.find("G33") != std::string::npos) {
      EXPECT_NE(line.find("K1.5"), std::string::npos) << line;
    }
  }
  const auto file = testsupport::MakeTempFolder("lathe-cycles") / "thread-and-drill.ngc";
  testsupport::WriteText(file, text);
  const auto run = machining::RunRs274(file, {{3, 1.0}, {4, 8.0}});
  if (!run.available) {
    EXPECT_EQ(std::getenv("CI"), nullptr) << "rs274 is missing";
    return;
  }
  EXPECT_EQ(run.status, 0) << run.messages << text;
  EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
  for (const char* word : {"SELECT_TOOL(3)", "SELECT_TOOL(4)", "PROGRAM_END"})
    EXPECT_NE(run.canon.find(word), std::string::npos) << word;
}

// Consecutive straight moves of one kind along one line and one way as one move, moves of no
// length left out: how far and how the tool goes, whatever points a move stops at.
std::vector<oracle::LatheMove> Joined(const std::vector<oracle::LatheMove>& moves) {
  std::vector<oracle::LatheMove> out;
  for (const auto& m : moves) {
    if (std::hypot(m.x1 - m.x0, m.y1 - m.y0) < 1e-9) continue;
    if (!out.empty()) {
      auto& last = out.back();
      const double cross = (last.x1 - last.x0) * (m.y1 - m.y0) - (last.y1 - last.y0) * (m.x1 - m.x0);
      const double dot = (last.x1 - last.x0) * (m.x1 - m.x0) + (last.y1 - last.y0) * (m.y1 - m.y0);
      if (last.rapid == m.rapid && std::fabs(cross) < 1e-9 && dot > 0) {
        last.x1 = m.x1, last.y1 = m.y1;
        continue;
      }
    }
    out.push_back(m);
  }
  return out;
}

// FANUC-LATHE drills with its two-block G74 cycle; the moves the control makes for it, by
// the control's rule, are the drilling toolpath's, from its start to its return.
TEST_F(LatheCycleProgram, FanucLatheDrillsWithTheTwoBlockG74Cycle) {
  const struct {
    double start, depth, peck;
    const char* first;
    const char* second;
  } cases[] = {
      {2, -20, 8, "G74 R0.8", "G74 Z-20. Q8000 F112.5"},
      {0, -12, 4, "G74 R0.4", "G74 Z-12. Q4000 F112.5"},  // the last peck ends at the depth
      {2, -20, 2.5, "G74 R0.25", "G74 Z-20. Q2500 F112.5"},
      {2, -20, 0, "G74 R2.2", "G74 Z-20. Q22000 F112.5"},  // no peck: one feed to the depth
      {2, -5, 30, "G74 R0.7", "G74 Z-5. Q7000 F112.5"},    // a peck beyond the hole: one feed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.depth << " " << c.peck);
    geometry::Contour toolpath;
    auto drill = Drill({{"CAM_LatheDrillStartPosZ", Variant(c.start)},
                        {"CAM_LatheDrillDepth", Variant(c.depth)},
                        {"CAM_DrillFirstPeck", Variant(c.peck)}},
                       &toolpath);
    std::vector<int> added;
    const std::string text = Program("FANUC-LATHE", {drill}, &added);
    EXPECT_EQ(added, (std::vector<int>{1}));
    const auto lines = machinetest::Lines(text);
    size_t at = 0;
    while (at < lines.size() && lines[at].find("G74") == std::string::npos) ++at;
    ASSERT_LT(at + 1, lines.size()) << text;
    EXPECT_NE(lines[at].find(c.first), std::string::npos) << lines[at];
    EXPECT_NE(lines[at + 1].find(c.second), std::string::npos) << lines[at + 1];
    // Nothing of the toolpath is written move by move beside the cycle.
    for (const auto& line : lines) EXPECT_EQ(line.find("G01"), std::string::npos) << line;
    const auto control = oracle::ExpandFanucDrillCycles(text);
    ASSERT_TRUE(control.fault.empty()) << control.fault;
    const auto want = Joined(oracle::LineMovesOf(toolpath));
    const auto got = Joined(control.moves);
    ASSERT_EQ(got.size(), want.size()) << text;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].rapid, want[k].rapid) << k;
      for (const auto& [g, w] : {std::pair{got[k].x0, want[k].x0}, {got[k].y0, want[k].y0},
                                 {got[k].x1, want[k].x1}, {got[k].y1, want[k].y1}})
        EXPECT_NEAR(g, w, 1e-4) << k;
    }
  }
}

// A peck the cycle's word writes as no increment at all is refused, naming it; the program
// stays as it was without the operation.
TEST_F(LatheCycleProgram, FanucLatheRefusesAPeckBelowTheLeastIncrement) {
  auto thread = Thread();
  auto drill = Drill();
  const std::string plain = Program("FANUC-LATHE", {thread});
  drill->SetPropertyByName("CAM_DrillFirstPeck", Variant(0.0004));
  gcClearErrInfo();
  std::vector<int> added;
  EXPECT_EQ(Program("FANUC-LATHE", {thread, drill}, &added), plain);
  EXPECT_EQ(added, (std::vector<int>{1, 0}));
  const auto errors = testsupport::ErrorEntries();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("the lathe drilling peck 0.0004 cannot be written in the G74 cycle"),
            std::string::npos)
      << errors.back();
}

// Block sets the machine refuses leave the program as it was; a thread after another
// operation's feed states its lead again.
TEST_F(LatheCycleProgram, RefusedThreadsAndTheLeadAfterAnotherFeed) {
  auto thread = Thread();
  auto drill = Drill();
  const std::string plain = Program("FANUC-LATHE", {drill});
  // The threading cycle cuts no taper.
  thread->SetPropertyByName("CAM_LatheThreadCycle", Variant("G76"));
  thread->SetPropertyByName("CAM_LatheThreadTaper", Variant(0.05));
  std::vector<int> added;
  EXPECT_EQ(Program("FANUC-LATHE", {thread, drill}, &added), plain);
  EXPECT_EQ(added, (std::vector<int>{0, 1}));
  thread->SetPropertyByName("CAM_LatheThreadTaper", Variant(0.0));
  thread->SetPropertyByName("CAM_LatheThreadCycle", Variant(""));
  added.clear();
  const std::string again = Program("FANUC-LATHE", {thread, drill, thread}, &added);
  EXPECT_EQ(added, (std::vector<int>{1, 1, 1}));
  const auto lines = machinetest::Lines(again);
  size_t drillAt = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("T0404") != std::string::npos) drillAt = i;
  ASSERT_GT(drillAt, 0u) << again;
  bool checked = false;
  for (size_t i = drillAt; i < lines.size() && !checked; ++i) {
    if (lines[i].find("G32") == std::string::npos) continue;
    EXPECT_NE(lines[i].find("F1.5"), std::string::npos) << lines[i];
    checked = true;
  }
  EXPECT_TRUE(checked) << again;
}

}  // namespace
