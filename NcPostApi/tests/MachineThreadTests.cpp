// A thread-milling block set after a milling one: its helical arcs go out as G02/G03 with a
// Z word and carry the thread's own feed, never the plunge feed the milling left behind.
#include <gtest/gtest.h>

#include <cmath>

#include "MachineFixture.h"
#include "NcPostApi.h"
#include "TestSupport.h"

namespace {

using namespace machinetest;
using namespace testsupport;

// The system and machine are created in the test body, so both handles are still null in TearDown
// if the test stops before that point.
class MachineThread : public ::testing::Test {
 protected:
  void SetUp() override { gcClearErrInfo(); }
  void TearDown() override {
    gcMachineDispose(machine);
    gcGCodeSystemExDispose(system);
    gcClearErrInfo();
  }
  TraceFolder trace;
  CamFolder cam;
  CGCodeSystem* system = nullptr;
  CGMachine* machine = nullptr;
};

// The M20x1.5 internal thread from 0 down to -3 with a D8 mill: a plunge, a quarter-turn
// lead-in, four helical half turns, a lead-out and the retract.
CAMBlockSetPtr Thread(Job& job) {
  // Tool number 3 has to match the position given to the mill in the test, which also looks for H3
  // to find the tool change. The feed of 150 is the F150. expected later.
  auto bs = job.AddOperation({{"OperationType", Variant("ThreadMilling")},
                              {"OperationGroupName", Variant("Thread")},
                              {"OperationNumber", Variant(int32_t{2})},
                              {"ToolNumber", Variant(int32_t{3})},
                              {"Speed", Variant(int32_t{2000})},
                              {"Feed", Variant(150.0)},
                              {"ClearPlaneHeight", Variant(0.0)},
                              {"MaterialZTop", Variant(0.0)},
                              {"RapidZPlane", Variant(20.0)},
                              {"FinalZDepth", Variant(-3.0)},
                              {"CAM_MillThreadDiameter", Variant(20.0)},
                              {"CAM_MillThreadPitch", Variant(1.5)},
                              {"CAM_MillThreadHand", Variant("Right Hand")},
                              {"CAM_MillThreadDirection", Variant("Internal")},
                              {"CAM_OperationWorkCoordOffset", Variant("#CoordinateOffset1")}});
  // Offset of the 45 degree point on the lead circle of radius 2 around (4, 0), about 1.414. It
  // gives the quarter arcs their middle point, here (5.414, -1.414).
  const double q = std::sqrt(0.5) * 2;
  Job::Line(bs, kYellow, {4, -2, 20}, {4, -2, -3.375});
  // The arguments are centre, start, end and middle point. A quarter turn climbs a quarter of the
  // pitch, 1.5 / 4 = 0.375, from -3.375 to the thread bottom at -3.
  Job::Arc(bs, {4, 0, -3.375}, {4, -2, -3.375}, {6, 0, -3}, {4 + q, -q, -3.1875});
  for (int i = 0; i < 4; ++i) {
    // Each half turn climbs half a pitch, 0.75, so four of them lead from -3 to 0. The start
    // alternates between x = 6 and x = -6, and the middle point (0, x) keeps the turns
    // counterclockwise. The radius 6 is the thread radius 10 less the mill radius 4.
    const double z = -3 + 0.75 * i, x = i % 2 ? -6 : 6;
    Job::Arc(bs, {0, 0, z}, {x, 0, z}, {-x, 0, z + 0.75}, {0, x, z + 0.375});
  }
  Job::Arc(bs, {4, 0, 0}, {6, 0, 0}, {4, 2, 0.375}, {4 + q, q, 0.1875});
  Job::Line(bs, kYellow, {4, 2, 0.375}, {4, 2, 20});
  return bs;
}

TEST_F(MachineThread, TheThreadCarriesItsOwnFeedAfterAPlungedMilling) {
  Job job;
  job.AddPart();
  auto tools = job.AddToolSet({{1, "D10 flat end mill"}});
  auto mill = Job::Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  mill->Init();
  mill->SetPosition(3);
  mill->SetPropByName("Name", Variant("T3"));
  mill->SetPropByName("Measure", Variant("mm"));
  mill->SetPropByName("Diameter", Variant(8.0));
  mill->SetPropByName("Comment", Variant("M20x1.5 thread mill"));
  mill->SetPropByName("CAM_ToolSubType", Variant("Thread Mill"));
  job.store->GetToolSet()->AddTool(mill);
  // The square is added to the generator first, so its feeds are already in the machine when the
  // thread begins.
  auto square = job.Square(1);
  auto thread = Thread(job);
  system = gcGCodeSystemExCreate("FANUC");
  ASSERT_NE(system, nullptr);
  machine = gcMachineCreate(system);
  Generator gen(machine);
  gen.Begin();
  EXPECT_EQ(gen.Add(square), 1);
  EXPECT_EQ(gen.Add(thread), 1);
  gen.End();
  EXPECT_TRUE(ErrorEntries().empty());
  const auto lines = Lines(gen.text);
  // The last line with H3 wins. Zero stands for not found, which the assertion below rejects.
  size_t change = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("H3") != std::string::npos) change = i;
  ASSERT_GT(change, 0u) << gen.text;
  // The first G03 after the tool change starts the helix, and the first Z20. after that is the
  // retract. Starting at the change keeps arcs of the earlier milling out of the search.
  size_t firstArc = 0, retract = 0;
  for (size_t i = change; i < lines.size(); ++i) {
    if (!firstArc && lines[i].find("G03") != std::string::npos) firstArc = i;
    if (firstArc && lines[i].find("Z20.") != std::string::npos) {
      retract = i;
      break;
    }
  }
  ASSERT_GT(firstArc, change) << gen.text;
  ASSERT_GT(retract, firstArc) << gen.text;
  // The thread feed has to be written before the first arc, since the arcs themselves must not
  // repeat it.
  bool ownFeed = false;
  for (size_t i = change; i < firstArc; ++i) ownFeed |= lines[i].find("F150.") != std::string::npos;
  EXPECT_TRUE(ownFeed) << gen.text;
  // A feed is modal, so any F word from here to the retract would mean that the arcs run with some
  // other feed. Each arc also needs a Z word, or it would be a flat circle.
  for (size_t i = firstArc; i <= retract; ++i) {
    EXPECT_EQ(lines[i].find('F'), std::string::npos) << lines[i];
    if (i < retract) {
      EXPECT_NE(lines[i].find('Z'), std::string::npos) << "no helix: " << lines[i];
    }
  }
}

}  // namespace
