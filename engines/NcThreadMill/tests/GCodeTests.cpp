// The thread through the real G-code machine: the lines FANUC gets for the M20 thread, and
// the program read back into a fresh drawing giving the same thread.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "ContourGeometry.h"
#include "MachineFixture.h"
#include "MachiningOracle.h"
#include "NcGeometry.h"
#include "NcGeometryIds.h"
#include "NcPostApi.h"
#include "Rs274Test.h"
#include "TestSupport.h"
#include "ThreadFixture.h"

namespace threadmill::testing {
namespace {

using com::Variant;

class GCodeTest : public ThreadTest {
 protected:
  GCodeTest() {
    geometry::RegisterNcGeometry();
    gcClearErrInfo();
  }
  ~GCodeTest() override {
    gcMachineDispose(machine_);
    gcGCodeSystemExDispose(system_);
    gcClearErrInfo();
  }
  CGMachine* Machine() {
    system_ = gcGCodeSystemExCreate(control_.c_str());
    EXPECT_NE(system_, nullptr);
    machine_ = gcMachineCreate(system_);
    return machine_;
  }
  // The program of one operation, with the options of the machine's golden job.
  std::string Program(const jobstore::CAMBlockSetPtr& bs) {
    machinetest::Generator gen(Machine());
    gen.Begin();
    results_.push_back(gen.Add(bs));
    gen.End();
    return gen.text;
  }
  // The thread operations the machine makes of a program in this test's drawing.
  std::vector<jobstore::CAMBlockSetPtr> ReadBack(const std::string& program) {
    std::set<int32_t> before;
    for (int32_t i = 0; i < store_->GetBlockSetsCount(); ++i)
      before.insert(store_->GetBlockSetByInd(i)->ID());
    gcMachineReset(machine_);
    EXPECT_TRUE(gcMachineOutputToBS(machine_, d_));
    gcSetPartPropertiesOfMachine(machine_, part_);
    EXPECT_TRUE(gcProgramRead(machine_, program));
    EXPECT_TRUE(gcProgramExecute(machine_, d_));
    // New operations go in front of the job's.
    std::vector<jobstore::CAMBlockSetPtr> out;
    for (int32_t i = 0; i < store_->GetBlockSetsCount(); ++i) {
      auto bs = store_->GetBlockSetByInd(i);
      if (!before.count(bs->ID())) out.push_back(bs);
    }
    return out;
  }

  std::string control_ = "FANUC";
  testsupport::TraceFolder trace_;
  testsupport::CamFolder cam_;
  CGCodeSystem* system_ = nullptr;
  CGMachine* machine_ = nullptr;
  std::vector<int> results_;
};

TEST_F(GCodeTest, TheM20ThreadGoesOutAsHelicalArcs) {
  auto bs = Operation(M20());
  const std::string program = Program(bs);
  EXPECT_EQ(results_, std::vector<int>{1});
  EXPECT_TRUE(testsupport::ErrorEntries().empty());
  // The comment lines aside.
  std::vector<std::string> lines;
  for (const auto& l : machinetest::Lines(program))
    if (l.empty() || l[0] != '(') lines.push_back(l);
  auto at = std::find(lines.begin(), lines.end(), "N30 G00 G54 G43 Z20. H1 S2000 M03");
  ASSERT_NE(at, lines.end()) << program;
  const std::vector<std::string> expected{"N30 G00 G54 G43 Z20. H1 S2000 M03",
                                          "N40 X4. Y-2. M08",
                                          "N50 F150.",
                                          "N60 Z-3.375",
                                          "N70 G03 X6. Y0. Z-3. J2. F50.",
                                          "N80 X-6. Z-2.25 I-6. F90.",
                                          "N90 X6. Z-1.5 I6.",
                                          "N100 X-6. Z-0.75 I-6.",
                                          "N110 X6. Z0. I6.",
                                          "N120 X4. Y2. Z0.375 I-2. F50.",
                                          "N130 G00 Z20."};
  ASSERT_LE(expected.size(), static_cast<size_t>(lines.end() - at));
  EXPECT_EQ(std::vector<std::string>(at, at + expected.size()), expected) << program;
  auto children = Child(*bs, "Trajectory")->Graphics().Live();
  ASSERT_GT(children.size(), 1u);
  EXPECT_NE(children[1]->GetProperty("Info").ToString().find("N70 G03 X6. Y0. Z-3. J2."),
            std::string::npos);
}

// The feed LinuxCNC runs each helical arc at, read back by rs274, puts the tool's feed on
// its cutting edge: on the thread's own circle for the turns (outside the centre's in a
// hole, inside it round a stud) and outside the centre's on the lead arcs.
TEST_F(GCodeTest, TheCuttingEdgeOfEveryHelicalArcRunsAtTheToolsFeed) {
  struct Case {
    const char* side;
    double tool;
  } cases[] = {{"Internal", 8}, {"External", 12}};
  Blank()->Delete();
  control_ = "LINUXCNC";
  const double feed = 150, D = 20, p = 1.5, Dm = D - 2 * p * std::sin(geometry::kPi / 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    const bool external = std::string(c.side) == "External";
    AddTool(1, "Thread Mill", c.tool, 1.5, 1.5);
    auto bs = Operation(With(M20(), "CAM_MillThreadDirection", Variant(c.side)), {{30, -10}});
    const std::string program = Program(bs);
    store_->RemoveBlockSetByID(bs->ID());
    const auto file = std::filesystem::path(::testing::TempDir()) /
                      (std::string("thread-feed-") + c.side + ".ngc");
    std::ofstream(file) << program;
    const machining::Rs274Run run = machining::RunRs274(file, {{1, c.tool}});
    KCAM_REQUIRE_RS274(run);
    ASSERT_EQ(run.status, 0) << run.messages << program;
    static const std::regex call(
        R"(\b(SET_FEED_RATE|ARC_FEED|STRAIGHT_FEED|STRAIGHT_TRAVERSE)\(([^)]*)\))");
    std::istringstream lines(run.canon);
    double programmed = 0, x = 0, y = 0;
    int helixArcs = 0, leadArcs = 0;
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, call)) continue;
      std::string args = m[2].str();
      std::replace(args.begin(), args.end(), ',', ' ');
      std::istringstream in(args);
      std::vector<double> a;
      for (double v; in >> v;) a.push_back(v);
      ASSERT_FALSE(a.empty()) << line;
      if (m[1] == "SET_FEED_RATE") {
        programmed = a[0];
      } else if (m[1] == "ARC_FEED") {
        ASSERT_GE(a.size(), 6u) << line;
        const double R = std::hypot(a[0] - a[2], a[1] - a[3]);
        ASSERT_NEAR(std::hypot(x - a[2], y - a[3]), R, 1e-3) << line;
        const bool turn = std::hypot(a[2] - 30, a[3] + 10) < 1e-6;
        const double r = c.tool / 2;
        const double edge = turn && external ? R - r : R + r;
        if (turn) {
          EXPECT_NEAR(R, external ? Dm / 2 + r : D / 2 - r, 1e-3) << line;
          ++helixArcs;
        } else {
          ++leadArcs;
        }
        // The program's feed is written to a tenth.
        EXPECT_NEAR(programmed * edge / R, feed, 0.05 * edge / R + 1e-3) << line;
      }
      if (m[1] != "SET_FEED_RATE") x = a[0], y = a[1];
    }
    EXPECT_EQ(helixArcs, 4) << run.canon;
    EXPECT_EQ(leadArcs, 2) << run.canon;
    gcMachineDispose(machine_);
    gcGCodeSystemExDispose(system_);
    machine_ = nullptr;
    system_ = nullptr;
    results_.clear();
  }
}

TEST_F(GCodeTest, AProgramReadBackGivesTheSameThread) {
  struct Case {
    const char* side;
    double tool, diameterTolerance;
  } cases[] = {{"Internal", 8, 1e-9}, {"External", 12, 1e-3}};
  // No blank: the removed material has no part here.
  Blank()->Delete();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    AddTool(1, "Thread Mill", c.tool, 1.5, 1.5);
    auto bs = Operation(With(M20(), "CAM_MillThreadDirection", Variant(c.side)));
    const std::string program = Program(bs);
    store_->RemoveBlockSetByID(bs->ID());
    const auto read = ReadBack(program);
    std::vector<jobstore::CAMBlockSetPtr> threads;
    for (const auto& r : read)
      if (r->GetPropertyByName("OperationType").ToString() == "ThreadMilling") threads.push_back(r);
    std::string made;
    for (const auto& r : read) made += r->GetPropertyByName("OperationType").ToString() + " ";
    for (const auto& e : testsupport::ErrorEntries()) made += "\n" + e;
    for (const auto& t : Texts()) made += "\nbox: " + t;
    ASSERT_EQ(threads.size(), 1u) << program << made;
    auto& t = *threads[0];
    // An internal thread's circle is written exactly; an external one's to the program's
    // decimals.
    EXPECT_NEAR(t.GetPropertyByName("CAM_MillThreadDiameter").ToDouble(), 20, c.diameterTolerance);
    // The pitch comes back with the rounding of the arcs it was measured on.
    EXPECT_NEAR(t.GetPropertyByName("CAM_MillThreadPitch").ToDouble(), 1.5, 1e-9);
    EXPECT_EQ(t.GetPropertyByName("CAM_MillThreadHand").ToString(), "Right Hand");
    EXPECT_EQ(t.GetPropertyByName("CAM_MillThreadDirection").ToString(), c.side);
    EXPECT_NEAR(t.GetPropertyByName("FinalZDepth").ToDouble(), -3, 1e-9);
    EXPECT_NEAR(t.GetPropertyByName("MaterialZTop").ToDouble(), 0, 1e-9);
    for (const auto& r : read) store_->RemoveBlockSetByID(r->ID());
    gcMachineDispose(machine_);
    gcGCodeSystemExDispose(system_);
    machine_ = nullptr;
    system_ = nullptr;
    results_.clear();
  }
}

}  // namespace
}  // namespace threadmill::testing
