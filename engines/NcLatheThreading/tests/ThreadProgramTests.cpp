// Threading operations through the G-code machine as LINUXCNC-LATHE programs, read back by
// LinuxCNC's rs274: the synchronised passes reach the thread depth, follow the infeed law
// and never cut outside the thread.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>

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

  // Runs `body` on each of the cycle cases' threads asking for the "G76" cycle, with its
  // case's index, the engine, the block set and its schedule's pass count.
  template <class Cases, class Body>
  void ForEachCycleThread(const Cases& cases, size_t expected, Body body) {
    ASSERT_EQ(cases.size(), expected);
    for (size_t i = 0; i < cases.size(); ++i) {
      const auto& c = cases[i];
      SCOPED_TRACE(c.name);
      BuildJob(c.blank);
      auto set = c.set;
      set.emplace_back("CAM_LatheThreadCycle", Variant("G76"));
      std::shared_ptr<LatheThread> e;
      auto op = Thread(set, e);
      if (c.passCount) op->SetPropertyByName("CAM_LatheThreadPassCount", Variant(c.passCount));
      const int32_t passCount =
          c.passCount ? c.passCount
                      : static_cast<int32_t>(e->params.Number("CAM_LatheThreadPassCount"));
      body(i, c, *e, op, passCount);
    }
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

// The passes rs274 reads from a program, or nothing when rs274 is missing.
std::optional<oracle::ThreadProgram> ReadBack(const std::string& program) {
  const auto file = testsupport::MakeTempFolder("thread") / "program.ngc";
  testsupport::WriteText(file, program);
  const auto run = machining::RunRs274(file, {{3, 1.0}});
  if (!run.available) return std::nullopt;
  EXPECT_EQ(run.status, 0) << run.messages << program;
  EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
  EXPECT_NE(run.canon.find("PROGRAM_END"), std::string::npos);
  const auto read = oracle::ReadThreadPasses(run.canon);
  EXPECT_EQ(read.unsynchronisedFeeds, 0);
  EXPECT_FALSE(read.unterminated);
  return read;
}

// The pass depths of the operation's thread of depth 0.92 with that pass count.
std::vector<double> Schedule(LatheThread& e, int32_t passCount) {
  int64_t needed = 0;
  return PassDepths("", 0.92, e.params.Number("CAM_LatheDepthFirstPass"), passCount,
                    static_cast<int32_t>(e.params.Number("CAM_LatheThreadInfeed")), kMaxPasses,
                    needed);
}

// The passes read back cut the thread from Z 5 to -30, pitch 1.5, depth 0.92, pass by pass
// as the schedule goes.
void ExpectTheThread(const oracle::ThreadProgram& read, double r0, double r1, double s,
                     const std::vector<double>& schedule) {
  const auto verdict = oracle::JudgeThread(read, 5, r0, -30, r1, 1.5, 0.92, s, schedule);
  EXPECT_FALSE(verdict.wrongLead) << verdict.Describe();
  EXPECT_FALSE(verdict.outsideRegion) << verdict.Describe();
  EXPECT_FALSE(verdict.depthUnreached) << verdict.Describe();
  EXPECT_FALSE(verdict.wrongInfeed) << verdict.Describe();
}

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
    const auto read = ReadBack(program);
    if (!read) {
      EXPECT_EQ(std::getenv("CI"), nullptr) << "rs274 is missing";
      return;
    }
    const auto schedule =
        Schedule(*e, static_cast<int32_t>(e->params.Number("CAM_LatheThreadPassCount")));
    ASSERT_GT(schedule.size(), 1u);
    ExpectTheThread(*read, c.r0, c.r1, c.s, schedule);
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
  {
    int added = -1;
    Program(op, "FANUC", &added);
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

// Lead, Z range and deepest radius (s = +1 external: the smallest) of the passes.
struct ThreadCut {
  double lead = 0, zMin = 1e9, zMax = -1e9, root = 0;
};
ThreadCut CutOf(const oracle::ThreadProgram& read, double s) {
  ThreadCut cut;
  cut.root = s > 0 ? 1e9 : -1e9;
  for (const auto& p : read.passes) {
    cut.lead = p.lead;
    cut.zMin = std::min({cut.zMin, p.z0, p.z1});
    cut.zMax = std::max({cut.zMax, p.z0, p.z1});
    cut.root = s > 0 ? std::min({cut.root, p.r0, p.r1}) : std::max({cut.root, p.r0, p.r1});
  }
  return cut;
}

// The "G76" threads the cycle tests write: equal area, equal depth, a first cut from a pass
// count edited after the computation, and an internal thread.
struct CycleCase {
  const char* name;
  Points blank;
  std::vector<std::pair<const char*, Variant>> set;
  double r0, s;
  int16_t passCount = 0;  // not 0: the block set's pass count, edited after the computation
};
std::vector<CycleCase> CycleCases() {
  const Points bar{{-50, 0}, {0, 0}, {0, 20}, {-50, 20}};
  const Points tube{{-50, 15}, {0, 15}, {0, 25}, {-50, 25}};
  return {
      {"equal area", bar, {}, 20, 1},
      {"equal depth", bar, {{"CAM_LatheThreadInfeed", Variant(int16_t{3})}}, 20, 1},
      {"first cut from the pass schedule",
       bar,
       {{"CAM_LatheDepthFirstPass", Variant(0.0)}},
       20,
       1,
       4},
      {"internal",
       tube,
       {{"CAM_LatheThreadDirection", Variant("Internal")},
        {"CAM_LatheThreadDiameter", Variant(30.0)},
        {"CAM_TurningStartPointX", Variant(20.0)}},
       15,
       -1},
  };
}

// LINUXCNC-LATHE writes the "G76" thread as LinuxCNC's threading cycle; rs274 expands it into
// synchronised passes that follow the operation's schedule and cut the thread the pass by
// pass form cuts: the same lead, length and root.
TEST_F(ThreadProgram, TheG76CycleCutsTheThreadOfThePassByPassForm) {
  const char* const cycleLines[] = {
      "G76 P1.5 Z-30. I-4. J0.8 R2. K1.84", "G76 P1.5 Z-30. I-4. J0.8 R1. K1.84",
      "G76 P1.5 Z-30. I-4. J0.92 R2. K1.84", "G76 P1.5 Z-30. I10. J0.8 R2. K1.84"};
  ForEachCycleThread(CycleCases(), std::size(cycleLines), [&](size_t i, const CycleCase& c,
                                                               LatheThread& e,
                                                               const jobstore::CAMBlockSetPtr& op,
                                                               int32_t passCount) {
    const char* const cycleLine = cycleLines[i];
    int added = 0;
    const std::string program = Program(op, "LINUXCNC-LATHE", &added);
    ASSERT_EQ(added, 1) << LastError() << program;
    EXPECT_NE(program.find(cycleLine), std::string::npos) << program;
    EXPECT_EQ(program.find("G33"), std::string::npos) << program;
    const auto cycle = ReadBack(program);
    if (!cycle) {
      EXPECT_EQ(std::getenv("CI"), nullptr) << "rs274 is missing";
      return;
    }
    const auto schedule = Schedule(e, passCount);
    ASSERT_GT(schedule.size(), 1u);
    ExpectTheThread(*cycle, c.r0, c.r0, c.s, schedule);
    // The same operation written pass by pass.
    op->SetPropertyByName("CAM_LatheThreadCycle", Variant(""));
    const auto passes = ReadBack(Program(op, "LINUXCNC-LATHE", &added));
    ASSERT_TRUE(passes);
    ASSERT_FALSE(passes->passes.empty());
    const ThreadCut a = CutOf(*cycle, c.s), b = CutOf(*passes, c.s);
    EXPECT_NEAR(a.lead, b.lead, 1e-3);
    EXPECT_NEAR(a.zMin, b.zMin, 1e-3);
    EXPECT_NEAR(a.zMax, b.zMax, 1e-3);
    EXPECT_NEAR(a.root, b.root, 1e-3);
   });
}

// FANUC-LATHE writes the default "G76" thread as FANUC's two-block cycle; the passes the
// control cuts for it are the operation's schedule, from the start point to the thread's end.
TEST_F(ThreadProgram, FanucLatheWritesTheG76ThreadAsItsTwoBlockCycle) {
  const char* const blocks[][2] = {
      {"G76 P10000 Q0 R0.026", "G76 X38.16 Z-30. P920 Q400 F1.5"},
      {"G76 P10000 Q400 R0.12", "G76 X38.16 Z-30. P920 Q400 F1.5"},
      {"G76 P10000 Q0 R0.124", "G76 X38.16 Z-30. P920 Q460 F1.5"},
      {"G76 P10000 Q0 R0.026", "G76 X31.84 Z-30. P920 Q400 F1.5"}};
  ForEachCycleThread(CycleCases(), std::size(blocks), [&](size_t i, const CycleCase& c,
                                                           LatheThread& e,
                                                           const jobstore::CAMBlockSetPtr& op,
                                                           int32_t passCount) {
    int added = 0;
    const std::string program = Program(op, "FANUC-LATHE", &added);
    ASSERT_EQ(added, 1) << LastError() << program;
    EXPECT_NE(program.find(blocks[i][0]), std::string::npos) << program;
    EXPECT_NE(program.find(blocks[i][1]), std::string::npos) << program;
    EXPECT_EQ(program.find("G32"), std::string::npos) << program;
    const auto cut = oracle::ExpandFanucThreadCycles(program);
    ASSERT_EQ(cut.fault, "") << program;
    const auto schedule = Schedule(e, passCount);
    ASSERT_GT(schedule.size(), 1u);
    ExpectTheThread(cut, c.r0, c.r0, c.s, schedule);
   });
}

// A thread the cycle cannot cut is refused with the machine's reason, and no cycle is written.
TEST_F(ThreadProgram, TheG76CycleRefusesWhatItCannotCut) {
  struct Case {
    const char* name;
    const char* key;
    Variant value;
    const char* reason;
  };
  const Case cases[] = {
      {"tapered", "CAM_LatheThreadTaper", Variant(0.05),
       "a tapered thread cannot be cut by the G76 cycle"},
      {"no pitch", "CAM_LatheThreadPitch", Variant(0.0),
       "the lathe thread pitch is missing or not above zero"},
      {"negative pitch", "CAM_LatheThreadPitch", Variant(-1.5),
       "the lathe thread pitch is missing or not above zero"},
      {"deeper than the radius", "CAM_LatheThreadDepth", Variant(25.0),
       "the thread depth 25 is not above zero or is larger than the thread's radius 20"},
      // A value no word can hold is refused by its key before the cycle is planned.
      {"depth not a number", "CAM_LatheThreadDepth", Variant(std::nan("")),
       "the operation's CAM_LatheThreadDepth = nan does not fit the control's word format: it "
       "must be a finite number of at most 9 digits before the decimal point"},
      {"first cut at the full depth", "CAM_LatheDepthFirstPass", Variant(0.92),
       "the G76 cycle needs a first cut below the thread depth: the first cut 0.92 reaches the "
       "depth 0.92"},
      {"one pass from the pass count", "CAM_LatheDepthFirstPass", Variant(0.0),
       "the G76 cycle needs a first cut below the thread depth: the first cut 0.92 reaches the "
       "depth 0.92"},
      {"end at infinity", "EndPosZ", Variant(-std::numeric_limits<double>::infinity()),
       "the operation's EndPosZ = -inf does not fit the control's word format: it must be a "
       "finite number of at most 9 digits before the decimal point"},
      {"start inside an external thread", "CAM_TurningStartPointX", Variant(36.0),
       "the threading start point lies on the material's side of the thread for the G76 "
       "cycle"},
  };
  BuildJob({{-50, 0}, {0, 0}, {0, 20}, {-50, 20}});
  std::shared_ptr<LatheThread> e;
  auto op = Thread({{"CAM_LatheThreadCycle", Variant("G76")}}, e);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Variant before = op->GetPropertyByName(c.key);
    op->SetPropertyByName(c.key, c.value);
    int added = -1;
    const std::string program = Program(op, "LINUXCNC-LATHE", &added);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(LastError(), std::string("Operation Thread (1) was not written: ") + c.reason);
    EXPECT_EQ(program.find("G76"), std::string::npos) << program;
    op->SetPropertyByName(c.key, before);
  }
}

}  // namespace
}  // namespace lathethread
