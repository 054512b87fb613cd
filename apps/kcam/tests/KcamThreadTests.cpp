// Thread-milling jobs over generated holes and pitches, made through the store, written by
// `kcam gcode --control LINUXCNC` and read back by LinuxCNC's interpreter: every helix
// comes through as helical arcs on the tool-centre circle of its hole, one pitch per turn,
// from the final depth up over the whole thread, with quarter-turn leads beside it.
#include <gtest/gtest.h>

#include <cmath>

#include "Application.h"
#include "KcamRun.h"
#include "MachiningOracle.h"
#include "MillThread.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "ThreadCheck.h"

// Named: the program compiles this source in one unit with others that have helpers of
// the same names.
namespace kcamthread {

using com::Variant;
using namespace kcamtest;

template <class T>
std::shared_ptr<T> Make(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

struct Case {
  std::string name;
  const char* hand;
  const char* side;
  double pitch, D, tool, ratio;  // ratio: thread length over pitch
  std::vector<machining::Point> holes;
};

// Hands, sides, pitches, diameters, lengths and hole layouts, each case a different mix.
std::vector<Case> Generated() {
  const double pitches[] = {1.0, 1.5, 2.0, 1.25};
  const double diameters[] = {12, 16, 20, 24};
  const double ratios[] = {2, 2.5, 3.5, 4};
  std::vector<Case> out;
  for (int i = 0; i < 8; ++i) {
    Case c;
    c.hand = i % 2 ? "Left Hand" : "Right Hand";
    c.side = (i / 2) % 2 ? "External" : "Internal";
    c.pitch = pitches[i % 4];
    c.D = diameters[(i + i / 4) % 4];
    c.ratio = ratios[(3 * i + 1) % 4];
    // An external tool reaches the crests only when it is wide against the pitch.
    c.tool = c.side == std::string("External") ? 8 : 6;
    const int holes = 1 + i % 3;
    for (int k = 0; k < holes; ++k) c.holes.push_back({k * 45.0 - 10 * i, (k % 2) * 35.0 + 3 * i});
    c.name = "thread" + std::to_string(i);
    out.push_back(c);
  }
  return out;
}

fs::path SaveCase(const Case& c) {
  jobstore::RegisterNcJobStore();
  threadmill::RegisterNcThreadMill(com::ObjectFactory::Instance());
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  d->Properties().Set("$LUNITSYS", int16_t{2});
  d->Properties().Set("LinearUnitName", "mm");
  auto store = Make<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto part = Make<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  part->SetPropertyByName("CAM_PartName", Variant("Threads"));
  part->SetPropertyByName("MaterialZTop", Variant(0.0));
  part = store->InsertPart(part);
  store->SelectPartByID(part->ID(), true);

  auto tools = Make<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  tools->Init();
  tools->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC"));
  auto tool = Make<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(1);
  tool->SetPropByName("CAM_ToolType", Variant("Mill"));
  tool->SetPropByName("CAM_ToolSubType", Variant("Thread Mill"));
  tool->SetPropByName("Diameter", Variant(c.tool));
  tool->SetPropByName("Measure", Variant("mm"));
  tool->SetPropByName("CAM_ToolPitchMax", Variant(c.pitch));
  tool->SetPropByName("CAM_ToolPitchMin", Variant(c.pitch));
  tools->AddTool(tool);
  store->AddToolSet(tools);
  store->GetGCodeUnit()->SetPropertyByName("CAM_GCodeUnitsSystem", Variant(int32_t{1}));

  auto engine = Make<threadmill::MillThread>(threadmill::kProgId);
  for (const auto& [name, value] :
       std::vector<std::pair<const char*, Variant>>{{"ToolNumber", Variant(int32_t{1})},
                                                    {"RapidZPlane", Variant(10.0)},
                                                    {"ClearPlaneHeight", Variant(0.0)},
                                                    {"MaterialZTop", Variant(0.0)},
                                                    {"FinalZDepth", Variant(-c.ratio * c.pitch)},
                                                    {"CAM_MillThreadDiameter", Variant(c.D)},
                                                    {"CAM_MillThreadPitch", Variant(c.pitch)},
                                                    {"CAM_MillThreadHand", Variant(c.hand)},
                                                    {"CAM_MillThreadDirection", Variant(c.side)},
                                                    {"Feed", Variant(150.0)},
                                                    {"Speed", Variant(2000.0)}})
    EXPECT_TRUE(engine->SetParameter(name, value)) << name;
  auto set = d->CreateGraphicSet();
  for (const auto& h : c.holes) set->AddGraphic(d->Graphics().AddPoint(h.x, h.y, 0));
  auto bs = engine->CreateBlockSet(*set);
  EXPECT_TRUE(bs);
  EXPECT_TRUE(engine->DoMillThread(*bs)) << c.name;
  EXPECT_TRUE(store->InsertBlockSet(bs));
  store->SetPropertyByName("CAM_OperationsCount", Variant(int32_t{1}));
  bs->SetPropertyByName("OperationNumber", Variant(int32_t{1}));

  fs::path path = Scratch() / (c.name + ".kcd");
  d->Save(path);
  app->CloseDrawing(d);
  return path;
}

// The case's name stands for it in test listings, which stay the same run to run.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class KcamThread : public ::testing::TestWithParam<Case> {};

TEST_P(KcamThread, TheProgramMillsEveryHelixOnItsCircleOnePitchPerTurn) {
  const Case& c = GetParam();
  const fs::path drawing = SaveCase(c);
  const fs::path program = Scratch() / (c.name + ".ngc");
  const Result r = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC -o " + Quote(program));
  ASSERT_EQ(r.status, 0) << r.err;
  const machining::Rs274Run run = machining::RunRs274(program, {{1, c.tool}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(run.messages.find("error"), std::string::npos) << run.messages;
  const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
  ASSERT_FALSE(moves.empty()) << run.canon;

  const double p = c.pitch, r1 = c.tool / 2;
  const double Dm = c.D - 2 * p * std::sin(3.14159265358979 / 3);
  machining::ThreadJob job;
  job.centres = c.holes;
  job.pathRadius = c.side == std::string("Internal") ? c.D / 2 - r1 : Dm / 2 + r1;
  job.pitch = p;
  job.finalZ = -c.ratio * p;
  job.topZ = 0;
  // The program's coordinates have three or four decimals.
  job.tolerance = 2e-3;
  const machining::ThreadVerdict v = machining::JudgeThread(moves, job);
  EXPECT_TRUE(v.Clean()) << c.name << ": " << v.Describe();
  const int turns = static_cast<int>(std::ceil(c.ratio - 1e-9));
  const int holes = static_cast<int>(c.holes.size());
  EXPECT_EQ(v.helixArcs, holes * 2 * turns);
  EXPECT_EQ(v.leadArcs, holes * 2);
}

INSTANTIATE_TEST_SUITE_P(Generated, KcamThread, ::testing::ValuesIn(Generated()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name;
                         });

}  // namespace
