// Threading operations through the G-code machine as LINUXCNC-LATHE programs, read back by
// LinuxCNC's rs274: the synchronised passes reach the thread depth, follow the infeed law
// and never cut outside the thread.
#include <cstdlib>
#include <map>

#include "LatheJobFixture.h"
#include "LatheThread.h"
#include "MachineFixture.h"
#include "MachiningOracle.h"
#include "ThreadPassCheck.h"

namespace lathethread {
namespace {

using com::Variant;
using lathekit::testing::Points;

class ThreadProgram : public lathekit::testing::LatheJobTest {
 protected:
  ThreadProgram()
      : LatheJobTest([] { RegisterNcLatheThreading(com::ObjectFactory::Instance()); }) {}
  void TearDown() override { Close(); }
  void Close() {
    if (machine_) gcMachineDispose(machine_);
    if (system_) gcGCodeSystemExDispose(system_);
    machine_ = nullptr;
    system_ = nullptr;
  }

  void BuildJob(const Points& blank) {
    Build(blank, false);
    AddTool(3, {{"CAM_ToolSubType", Variant("Threading")},
                {"Measure", Variant("mm")},
                {"Comment", Variant("OD thread tool")}});
  }

  // A thread of pitch 1.5 and depth 0.92 from Z 5 to -30 on diameter 40, as the example
  // job cuts it; `set` changes it.
  jobstore::CAMBlockSetPtr Thread(const std::vector<std::pair<const char*, Variant>>& set,
                                  std::shared_ptr<LatheThread>& e) {
    e = com::ObjectFactory::Instance().CreateAs<LatheThread>(kProgId);
    const std::vector<std::pair<const char*, Variant>> base{
        {"ToolNumber", Variant(int32_t{3})},
        {"Speed", Variant(600.0)},
        {"CAM_TurningStartPointX", Variant(44.0)},
        {"CAM_TurningStartPointZ", Variant(8.0)},
        {"StartPosZ", Variant(5.0)},
        {"EndPosZ", Variant(-30.0)},
        {"CAM_LatheThreadDiameter", Variant(40.0)},
        {"CAM_LatheThreadPitch", Variant(1.5)},
        {"CAM_LatheThreadDepth", Variant(0.92)},
        {"CAM_LatheDepthFirstPass", Variant(0.4)},
        {"CAM_LatheThreadCycle", Variant("")}};
    for (const auto& [k, v] : base) e->SetParameter(k, v);
    for (const auto& [k, v] : set) e->SetParameter(k, v);
    bool ok = false;
    auto bs = Operation(
        *e, [&] { return e->DoLatheThread(*current_); }, &ok);
    EXPECT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
    bs->SetPropertyByName("OperationGroupName", Variant("Thread"));
    bs->SetPropertyByName("OperationNumber", Variant(int32_t{1}));
    return bs;
  }

  // The program of one operation; `added` tells what gcMachineAddBlockSet answered.
  std::string Program(const jobstore::CAMBlockSetPtr& op, const char* control,
                      int* added = nullptr) {
    Close();
    gcClearErrInfo();
    system_ = gcGCodeSystemExCreate(control);
    EXPECT_NE(system_, nullptr);
    machine_ = gcMachineCreate(system_);
    machinetest::Generator gen(machine_);
    gen.Begin(true, 1, "Thread");
    const int result = gen.Add(op);
    if (added) *added = result;
    gen.End();
    return gen.text;
  }

  static std::string LastError() {
    const auto all = testsupport::ErrorEntries();
    return all.empty() ? std::string() : all.back();
  }

  testsupport::TraceFolder trace_;
  testsupport::CamFolder cam_;
  CGCodeSystem* system_ = nullptr;
  CGMachine* machine_ = nullptr;
};

TEST_F(ThreadProgram, PassesReadBackThroughRs274FollowTheSchedule) {
  struct Case {
    const char* name;
    Points blank;
    std::vector<std::pair<const char*, Variant>> set;
    double r0, r1, s;
  };
  const Points bar{{-50, 0}, {0, 0}, {0, 20}, {-50, 20}};
  const Points tube{{-50, 15}, {0, 15}, {0, 25}, {-50, 25}};
  const std::vector<Case> cases{
      {"constant amount", bar, {}, 20, 20, 1},
      {"constant depth", bar, {{"CAM_LatheThreadInfeed", Variant(int16_t{3})}}, 20, 20, 1},
      {"pass count",
       bar,
       {{"CAM_LatheDepthFirstPass", Variant(0.0)},
        {"CAM_LatheThreadPassCount", Variant(int16_t{5})}},
       20,
       20,
       1},
      {"internal",
       tube,
       {{"CAM_LatheThreadDirection", Variant("Internal")},
        {"CAM_LatheThreadDiameter", Variant(30.0)},
        {"CAM_TurningStartPointX", Variant(20.0)}},
       15,
       15,
       -1},
      {"tapered",
       {{-50, 0}, {0, 0}, {0, 20.25}, {-50, 22.75}},
       {{"CAM_LatheThreadTaper", Variant(0.05)}, {"CAM_TurningStartPointX", Variant(48.0)}},
       20,
       20 + 0.05 * 35,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BuildJob(c.blank);
    std::shared_ptr<LatheThread> e;
    auto op = Thread(c.set, e);
    int added = 0;
    const std::string program = Program(op, "LINUXCNC-LATHE", &added);
    ASSERT_EQ(added, 1) << LastError() << program;
    // LinuxCNC takes the lead on every synchronised move.
    for (const auto& line : machinetest::Lines(program)) {
      if (line.find("G33") != std::string::npos) {
        EXPECT_NE(line.find("K1.5"), std::string::npos) << line;
      }
    }
    const auto file = testsupport::MakeTempFolder("thread") / "program.ngc";
    testsupport::WriteText(file, program);
    const auto run = machining::RunRs274(file, {{3, 1.0}});
    if (!run.available) {
      EXPECT_EQ(std::getenv("CI"), nullptr) << "rs274 is missing";
      return;
    }
    EXPECT_EQ(run.status, 0) << run.messages << program;
    EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
    EXPECT_NE(run.canon.find("PROGRAM_END"), std::string::npos);
    const auto read = oracle::ReadThreadPasses(run.canon);
    EXPECT_EQ(read.unsynchronisedFeeds, 0);
    EXPECT_FALSE(read.unterminated);
    int64_t needed = 0;
    const auto schedule = PassDepths(
        "", 0.92, e->params.Number("CAM_LatheDepthFirstPass"),
        static_cast<int32_t>(e->params.Number("CAM_LatheThreadPassCount")),
        static_cast<int32_t>(e->params.Number("CAM_LatheThreadInfeed")), kMaxPasses, needed);
    ASSERT_GT(schedule.size(), 1u);
    const auto verdict = oracle::JudgeThread(read, 5, c.r0, -30, c.r1, 1.5, 0.92, c.s, schedule);
    EXPECT_FALSE(verdict.wrongLead) << verdict.Describe();
    EXPECT_FALSE(verdict.outsideRegion) << verdict.Describe();
    EXPECT_FALSE(verdict.depthUnreached) << verdict.Describe();
    EXPECT_FALSE(verdict.wrongInfeed) << verdict.Describe();
  }
}

TEST_F(ThreadProgram, TheCheckCatchesAPassTooDeep) {
  // A pass 0.1 below the root, one at another lead and one beyond the thread's end.
  oracle::ThreadProgram read;
  read.passes = {{1.5, 5, 19.6, -30, 19.6}, {1.5, 5, 18.98, -30, 18.98}};
  const auto deep = oracle::JudgeThread(read, 5, 20, -30, 20, 1.5, 0.92, 1, {0.4, 0.92});
  EXPECT_TRUE(deep.outsideRegion);
  EXPECT_TRUE(deep.depthUnreached);
  read.passes = {{1.5, 5, 19.6, -30, 19.6}, {1.0, 5, 19.08, -31, 19.08}};
  const auto other = oracle::JudgeThread(read, 5, 20, -30, 20, 1.5, 0.92, 1, {0.4, 0.92});
  EXPECT_TRUE(other.wrongLead);
  EXPECT_TRUE(other.outsideRegion);
  EXPECT_FALSE(other.wrongInfeed);
  read.passes = {{1.5, 5, 19.08, -30, 19.08}};
  EXPECT_TRUE(oracle::JudgeThread(read, 5, 20, -30, 20, 1.5, 0.92, 1, {0.4, 0.92}).wrongInfeed);
}

TEST_F(ThreadProgram, ACycleThreadIsRefusedWithoutACycleSequence) {
  BuildJob({{-50, 0}, {0, 0}, {0, 20}, {-50, 20}});
  std::shared_ptr<LatheThread> e;
  auto op = Thread({{"CAM_LatheThreadCycle", Variant("G76")}}, e);
  for (const char* control : {"LINUXCNC-LATHE", "FANUC-LATHE"}) {
    SCOPED_TRACE(control);
    int added = -1;
    Program(op, control, &added);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(LastError(),
              "Operation Thread (1) was not written: the code system has no lathe threading "
              "cycle");
  }
  op->SetPropertyByName("CAM_LatheThreadCycle", Variant(""));
  int added = -1;
  Program(op, "FANUC", &added);
  EXPECT_EQ(added, 0);
  EXPECT_NE(LastError().find("the code system has no sequence $MOV_LatheThread_G32"),
            std::string::npos);
  op->SetPropertyByName("CAM_LatheThreadPitch", Variant(0.0));
  Program(op, "LINUXCNC-LATHE", &added);
  EXPECT_EQ(added, 0);
  EXPECT_NE(LastError().find("the lathe thread pitch is missing or not above zero"),
            std::string::npos);
}

}  // namespace
}  // namespace lathethread
