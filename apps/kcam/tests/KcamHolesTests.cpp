// Drilling and tapping jobs over random hole sets, written by `kcam gcode --control
// LINUXCNC`, read back by LinuxCNC's interpreter: every hole is visited once at its centre,
// down to its final depth, with the pecks its cycle makes, and no rapid crosses the part
// below the clear plane.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Application.h"
#include "Drill.h"
#include "HoleOracle.h"
#include "KcamRun.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "Tap.h"

// Named: the program compiles this source in one unit with others that have helpers of
// the same names.
namespace kcamholes {

using com::Variant;
using namespace kcamtest;

// Checks hole programs by what a machine would do with them, and by exact text. The random test
// turns HoleOp records into a saved drawing with SaveJob, has kcam write the program, runs it
// through the LinuxCNC interpreter and compares the holes found in its moves with ExpectedBottoms.
// The other tests take the example job, change its cycles with SaveHolesAndTaps and compare the
// output with golden programs or expect a refusal. Visits are matched in the order of the
// operations and their holes, so that order must survive from the record to the program.
template <class T>
std::shared_ptr<T> Make(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

// Job values are rounded to thousandths before use, since the interpreter's positions are compared
// to 1e-6: 12.34567 becomes 12.346. An unrounded value could miss by up to 0.0005 in a program
// with three decimals.
double Round3(double v) {
  return std::round(v * 1000) / 1000;
}

// The heights are absolute Z values with rapid > clear > top > final, while peck is a positive
// distance. The cycle name also picks the engine in SaveJob, and tool is a position in its tool
// set.
struct HoleOp {
  const char* cycle;
  int tool;
  std::vector<std::pair<double, double>> holes;
  double rapid, clear, top, final, peck;
};

void AddTool(jobstore::CAMToolSet& tools, int position, const char* kind, const char* subType,
             double diameter, const char* rotation) {
  auto tool = Make<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(position);
  tool->SetPropByName("CAM_ToolType", Variant(kind));
  tool->SetPropByName("CAM_ToolSubType", Variant(subType));
  tool->SetPropByName("Diameter", Variant(diameter));
  tool->SetPropByName("Measure", Variant("mm"));
  tool->SetPropByName("Angle", Variant(118.0));
  // The pitch agrees with the speed and feed below: 400 turns of 1.25 mm make the 500 mm per
  // minute a tap needs to follow its thread. The drill gets the same values.
  tool->SetPropByName("CAM_ToolPitch", Variant(1.25));
  tool->SetPropByName("Speed", Variant(400.0));
  tool->SetPropByName("Feed", Variant(500.0));
  // A null rotation, as for the drill, leaves the property unset.
  if (rotation) tool->SetPropByName("CAM_ToolRotation", Variant(rotation));
  tools.AddTool(tool);
}

// A millimetre drawing with a LinuxCNC tool set (T1 a Ø6.8 drill, T2 a right-hand M8 tap,
// T3 a left-hand one) and the operations, saved to `path`.
void SaveJob(const std::vector<HoleOp>& ops, const fs::path& path) {
  // SaveJob runs once per random job, so these registrations are repeated within one process.
  jobstore::RegisterNcJobStore();
  drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
  tapping::RegisterNcTapping(com::ObjectFactory::Instance());
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  d->Properties().Set("$LUNITSYS", int16_t{2});
  d->Properties().Set("LinearUnitName", "mm");
  auto store = Make<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto part = Make<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  part->SetPropertyByName("CAM_PartName", Variant("Holes"));
  part = store->InsertPart(part);
  store->SelectPartByID(part->ID(), true);
  auto tools = Make<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  tools->Init();
  tools->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC"));
  AddTool(*tools, 1, "Drill", "Twist Drill", 6.8, nullptr);
  AddTool(*tools, 2, "Tap", "Tap", 8, "CW");
  AddTool(*tools, 3, "Tap", "Tap", 8, "CCW");
  store->AddToolSet(tools);
  int number = 0;
  for (const auto& op : ops) {
    // The cycle decides the engine, the name of the cycle parameter and whether pecks are set, so
    // a new tapping cycle has to be added here and in the visit check of the test.
    const bool tapping = std::string(op.cycle) == "G84" || std::string(op.cycle) == "G74";
    std::shared_ptr<engines::OperationEngine> engine;
    if (tapping)
      engine = Make<tapping::Tap>(tapping::kProgId);
    else
      engine = Make<drilling::Drill>(drilling::kProgId);
    const std::pair<const char*, Variant> values[] = {
        {"ToolNumber", Variant(int32_t{op.tool})},
        {"RapidZPlane", Variant(op.rapid)},
        {"ClearPlaneHeight", Variant(op.clear)},
        {"MaterialZTop", Variant(op.top)},
        {"FinalZDepth", Variant(op.final)},
        {"Speed", Variant(400.0)},
        {"Feed", Variant(500.0)},
        {tapping ? "CAM_TapCicle" : "CAM_DrillCicle", Variant(op.cycle)}};
    // Each value is checked on its own, so a parameter that the engine refuses is reported by
    // name.
    for (const auto& [name, value] : values) EXPECT_TRUE(engine->SetParameter(name, value)) << name;
    if (!tapping) {
      engine->SetParameter("CAM_DrillFirstPeck", Variant(0.0));
      // Set for G81 as well, where ExpectedBottoms allows a single feed: the peck must have no
      // effect there.
      engine->SetParameter("CAM_DrillSecondPeck", Variant(op.peck));
      engine->SetParameter("CAM_DrillLastPeck", Variant(0.0));
    }
    auto set = d->CreateGraphicSet();
    // The points lie at Z 0 whatever the top of the material is; the depths come from the
    // parameters alone.
    for (const auto& [x, y] : op.holes) set->AddGraphic(d->Graphics().AddPoint(x, y, 0));
    auto bs = engine->CreateBlockSet(*set);
    // The ASSERT macros return from a void function only, so SaveJob takes the path as an argument
    // and returns nothing.
    ASSERT_TRUE(bs);
    ASSERT_TRUE(engine->Do(*bs)) << op.cycle;
    ASSERT_TRUE(store->InsertBlockSet(bs));
    // Operations are numbered from 1 in the order of ops, and the last number also serves as the
    // count stored below.
    bs->SetPropertyByName("OperationNumber", Variant(int32_t{++number}));
  }
  store->SetPropertyByName("CAM_OperationsCount", Variant(int32_t{number}));
  d->Save(path);
  app->CloseDrawing(d);
}

// The downward feeds LinuxCNC makes for the cycle: G73 and G83 peck by Q from the R plane.
std::vector<double> ExpectedBottoms(const HoleOp& op) {
  // With clear 2.5, final -20 and peck 8 the feeds end at -5.5 and -13.5; the third would reach
  // -21.5 and is cut to -20. Pecks count from the clear plane, not from the top of the material.
  // The peck must be positive, or the loop would not end.
  const std::string c = op.cycle;
  if (c != "G73" && c != "G83") return {op.final};
  std::vector<double> out;
  for (int k = 1;; ++k) {
    const double d = op.clear - k * op.peck;
    // The tolerance keeps a peck that lands on the final depth from being listed twice: clear 2,
    // peck 4 and final -10 give -2, -6 and one -10, even with a rounding error in the product.
    if (d <= op.final + 1e-9) {
      out.push_back(op.final);
      return out;
    }
    out.push_back(d);
  }
}

TEST(KcamHoles, EveryHoleIsReachedAtItsCentreToItsDepth) {
  std::mt19937_64 rng(2029);
  std::uniform_real_distribution<double> u(0, 1);
  const char* cycles[] = {"G81", "G83", "G73", "G84", "G74"};
  // Pairs with cycles by index: the drill for the first three, the right-hand tap for G84 and the
  // left-hand one for G74.
  const int tools[] = {1, 1, 1, 2, 3};
  for (int job = 0; job < 12; ++job) {
    SCOPED_TRACE("job " + std::to_string(job));
    std::vector<HoleOp> ops;
    for (int c = 0; c < 5; ++c) {
      HoleOp op{cycles[c], tools[c], {}, 0, 0, 0, 0, 0};
      // u stays below 1, so n runs from 1 to 6.
      const int n = 1 + static_cast<int>(u(rng) * 6);
      // Holes on a 5 mm grid, so no two share a place.
      std::vector<std::pair<double, double>> grid;
      // 200 places, X from 5 to 100 and Y from 5 to 50; shuffling and taking the first n picks n
      // different ones.
      for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 10; ++j) grid.push_back({5.0 + 5 * i, 5.0 + 5 * j});
      std::shuffle(grid.begin(), grid.end(), rng);
      // The offset of up to 1 mm moves holes off the grid but keeps those of one operation at
      // least 4 mm apart on an axis where their places differ.
      for (int k = 0; k < n; ++k)
        op.holes.push_back({Round3(grid[k].first + u(rng)), Round3(grid[k].second + u(rng))});
      // Each height builds on an earlier one, so their order holds for any draw. With every draw
      // at 0.5: top 1, final -12.5, clear 3, rapid 14 and peck 8.25, which gives feeds to -5.25
      // and -12.5.
      op.top = Round3(u(rng) * 2);
      op.final = Round3(op.top - 1 - u(rng) * 25);
      op.clear = Round3(op.top + 0.5 + u(rng) * 3);
      op.rapid = Round3(op.clear + 1 + u(rng) * 20);
      // clear - final is at least 1.5, so the range is never negative and the peck stays between 1
      // and the whole depth.
      op.peck = Round3(1 + u(rng) * (op.clear - op.final - 1));
      ops.push_back(op);
    }
    const fs::path drawing = Scratch() / ("holes-" + std::to_string(job) + ".kcd");
    const fs::path program = Scratch() / ("holes-" + std::to_string(job) + ".ngc");
    SaveJob(ops, drawing);
    const Result r = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC -o " + Quote(program));
    ASSERT_EQ(r.status, 0) << r.err;
    const machining::Rs274Run run = machining::RunRs274(program, {{1, 6.8}, {2, 8}, {3, 8}});
    if (!run.available) {
      // FAIL returns from the test, so on a build server a missing interpreter is an error, while
      // elsewhere the test is skipped.
      if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
      GTEST_SKIP() << "rs274 is not installed";
    }
    ASSERT_EQ(run.status, 0) << run.messages;
    // The messages are searched as well, so an error the interpreter only prints also fails the
    // test.
    ASSERT_EQ(run.messages.find("error"), std::string::npos) << run.messages;
    const auto moves = machining::MovesOfCanon(run.canon);
    const auto visits = machining::HolesOfMoves(moves, 1e-6);
    // Runs on across all operations, which ties the visits to the order of the operations and of
    // the holes within each.
    size_t v = 0;
    for (const auto& op : ops) {
      SCOPED_TRACE(op.cycle);
      const auto bottoms = ExpectedBottoms(op);
      for (const auto& [x, y] : op.holes) {
        // Stops the test before an index past the end when holes are missing.
        ASSERT_LT(v, visits.size()) << run.canon;
        const auto& visit = visits[v++];
        EXPECT_NEAR(visit.x, x, 1e-6);
        EXPECT_NEAR(visit.y, y, 1e-6);
        ASSERT_EQ(visit.feedBottoms.size(), bottoms.size());
        for (size_t k = 0; k < bottoms.size(); ++k)
          EXPECT_NEAR(visit.feedBottoms[k], bottoms[k], 1e-6) << "feed " << k;
        // The full depth must be reached once, so a second feed to the bottom fails here.
        EXPECT_EQ(std::count_if(visit.feedBottoms.begin(), visit.feedBottoms.end(),
                                [&](double z) { return std::fabs(z - op.final) < 1e-6; }),
                  1);
        const bool tapping = std::string(op.cycle) == "G84" || std::string(op.cycle) == "G74";
        // A tap has to be fed back out along its thread, while a drill leaves at rapid.
        EXPECT_EQ(visit.feedsUp, tapping ? 1 : 0);
      }
    }
    // Catches visits beyond the planned holes.
    EXPECT_EQ(v, visits.size());
    // One limit serves the whole program, so it has to be the lowest clear plane of the five
    // operations; a higher one would flag legitimate links between the holes of another operation.
    double lowestClear = 1e9;
    for (const auto& op : ops) lowestClear = std::min(lowestClear, op.clear);
    // The program starts where the interpreter starts, at Z 0: the moves up to the first
    // one in Z are the machine's, before the tool is over the part.
    size_t first = 0;
    while (first < moves.size() && moves[first].z0 == moves[first].z1) ++first;
    const auto low = machining::LowRapidAcross(
        std::vector<machining::Move>(moves.begin() + static_cast<long>(first), moves.end()),
        lowestClear, 1e-6);
    EXPECT_FALSE(low) << "rapid " << low.value_or(0);
  }
}

// The example job (examples/holes.kcd, written by make-example-holes) with its cycles
// changed as a user could: the drilling cycle, the tapping cycle, and a left-hand tap for G74.
void SaveHolesAndTaps(const fs::path& path, const char* cycle = "G83",
                      const char* tapCycle = "G84") {
  const Result made = Execute(KCAM_MAKE_HOLES, Quote(path));
  ASSERT_EQ(made.status, 0) << made.err;
  jobstore::RegisterNcJobStore();
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(path);
  for (const auto& g : d->Graphics().Live()) {
    // Graphics of other kinds may lack this property, so the type is checked before the text is
    // read.
    const auto type = g->GetProperty("OperationType");
    if (type.IsString() && type.StringRef() == "Drilling")
      g->SetProperty("CAM_DrillCicle", Variant(cycle));
    if (type.IsString() && type.StringRef() == "Tapping")
      g->SetProperty("CAM_TapCicle", Variant(tapCycle));
  }
  // The example's tap turns the other way, and G74 with it would be refused, so the tool at
  // position 3 is changed together with the cycle. The store is not given the drawing, so this has
  // to happen while d is open.
  if (std::string(tapCycle) == "G74")
    Make<jobstore::NcJobStore>(jobstore::progid::kNcJobStore)
        ->GetToolSet()
        ->GetToolByPosition(3)
        ->SetPropByName("CAM_ToolRotation", Variant("CCW"));
  d->Save(path);
  app->CloseDrawing(d);
}

std::string Golden(const char* name) {
  return files::ReadFile(Source(std::string("engines/NcTapping/tests/golden/") + name));
}

TEST(KcamHoles, ShippedExampleIsWhatItsGeneratorWrites) {
  const fs::path made = Scratch() / "holes.kcd";
  const Result r = Execute(KCAM_MAKE_HOLES, Quote(made));
  ASSERT_EQ(r.status, 0) << r.err;
  // Compared byte for byte, so the generator has to write the same file on each run.
  EXPECT_TRUE(files::ReadFile(made) == files::ReadFile(Source("examples/holes.kcd")))
      << "run make-example-holes examples/holes.kcd and commit the file";
}

TEST(KcamHoles, ExampleProgramsOnFanucAndLinuxCnc) {
  const fs::path example = Source("examples/holes.kcd");
  const std::string before = files::ReadFile(example);
  // Without --control the program is for the control that the drawing names.
  const Result fanuc = Kcam("gcode " + Quote(example));
  ASSERT_EQ(fanuc.status, 0) << fanuc.err;
  EXPECT_EQ(fanuc.out, files::ReadFile(Source("apps/kcam/tests/golden/holes-FANUC.nc")));
  // The same output is held against two golden files, one here and one with the tapping engine, so
  // a change of format has to update both.
  EXPECT_EQ(fanuc.out, Golden("holes-and-taps.FANUC.nc"));
  const fs::path program = Scratch() / "holes.ngc";
  const Result linux = Kcam("gcode " + Quote(example) + " --control LINUXCNC -o " + Quote(program));
  ASSERT_EQ(linux.status, 0) << linux.err;
  const std::string text = files::ReadFile(program);
  EXPECT_EQ(text, files::ReadFile(Source("apps/kcam/tests/golden/holes-LINUXCNC.ngc")));
  EXPECT_EQ(text, Golden("holes-and-taps.LINUXCNC.ngc"));
  EXPECT_EQ(files::ReadFile(example), before);
  // LinuxCNC runs it to its end: two tool changes, the G83 holes pecked by Q 8 from R 2.5,
  // the G84 holes tapped to Z -15 and fed back out, every traverse between holes at Z 20.
  const machining::Rs274Run run = machining::RunRs274(program, {{2, 6.8}, {3, 8}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(run.messages.find("error"), std::string::npos) << run.messages;
  size_t changes = 0;
  for (size_t at = run.canon.find("CHANGE_TOOL("); at != std::string::npos;
       at = run.canon.find("CHANGE_TOOL(", at + 1))
    ++changes;
  EXPECT_EQ(changes, 2u);
  const auto moves = machining::MovesOfCanon(run.canon);
  const auto visits = machining::HolesOfMoves(moves);
  struct Want {
    double x, y;
    std::vector<double> bottoms;
    int up;
  };
  // The drill feeds follow from R 2.5 and Q 8: -5.5, -13.5, then the final -20. The taps come in
  // reverse order, starting at (35, 40) where the drilling ended, with one feed down and one up.
  const Want want[] = {{15, 25, {-5.5, -13.5, -20}, 0},
                       {35, 40, {-5.5, -13.5, -20}, 0},
                       {35, 40, {-15}, 1},
                       {15, 25, {-15}, 1}};
  ASSERT_EQ(visits.size(), std::size(want));
  for (size_t i = 0; i < visits.size(); ++i) {
    EXPECT_NEAR(visits[i].x, want[i].x, 1e-9);
    EXPECT_NEAR(visits[i].y, want[i].y, 1e-9);
    ASSERT_EQ(visits[i].feedBottoms.size(), want[i].bottoms.size()) << i;
    for (size_t k = 0; k < want[i].bottoms.size(); ++k)
      EXPECT_NEAR(visits[i].feedBottoms[k], want[i].bottoms[k], 1e-9);
    EXPECT_EQ(visits[i].feedsUp, want[i].up);
  }
  // The tool crosses at the rapid plane, and between the holes of one cycle at its R plane,
  // where the toolpath links them.
  for (const auto& m : moves)
    if (m.rapid && (m.x0 != m.x1 || m.y0 != m.y1) && m.z0 != 0) {
      // Moves that start at Z 0 are left out by the condition above, as the interpreter starts
      // there.
      EXPECT_TRUE(std::fabs(m.z0 - 20) < 1e-9 || std::fabs(m.z0 - 2.5) < 1e-9) << m.z0;
    }
}

TEST(KcamHoles, CycleVariantsChangeOneLine) {
  struct Case {
    const char* cycle;
    const char* tapCycle;
    std::string from, to;
  };
  // The lower-case g83 has nothing to replace: it must give the same program as G83. The G81 line
  // loses its Q word as well.
  const Case cases[] = {
      {"G73", "G84", "N60 G99 G83 X15. Y25. Z-20. R2.5 Q8.",
       "N60 G99 G73 X15. Y25. Z-20. R2.5 Q8."},
      {"G81", "G84", "N60 G99 G83 X15. Y25. Z-20. R2.5 Q8.", "N60 G99 G81 X15. Y25. Z-20. R2.5"},
      {"g83", "G84", "", ""},
      {"G83", "G74", "N150 G99 G84 X35. Y40. Z-15. R2.5", "N150 G99 G74 X35. Y40. Z-15. R2.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cycle) + " " + c.tapCycle);
    const fs::path drawing = Scratch() / "variant.kcd";
    SaveHolesAndTaps(drawing, c.cycle, c.tapCycle);
    const Result r = Kcam("gcode " + Quote(drawing));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string want = Golden("holes-and-taps.FANUC.nc");
    // The old text must occur in the golden program; otherwise find gives npos and replace throws.
    // When the golden file changes, these lines change with it.
    if (!c.from.empty()) want.replace(want.find(c.from), c.from.size(), c.to);
    // A left-hand tap turns counter-clockwise from its tool change on.
    if (std::string(c.tapCycle) == "G74") {
      const std::string spindle = "N120 G00 G43 Z20. H3 S400 M03";
      want.replace(want.find(spindle), spindle.size(), "N120 G00 G43 Z20. H3 S400 M04");
    }
    EXPECT_EQ(r.out, want);
  }
}

// A tap turned against its thread breaks: the program is refused, and no file is left.
TEST(KcamHoles, ATapAgainstItsThreadWritesNoProgram) {
  struct Case {
    const char* tapCycle;
    const char* rotation;
    bool written;
  };
  const Case cases[] = {
      {"G84", "CCW", false}, {"G74", "CW", false}, {"G84", "CW", true}, {"G74", "CCW", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tapCycle) + " " + c.rotation);
    const fs::path drawing = Scratch() / "against.kcd";
    // The engine refuses such an operation itself; the drawing is edited as a user could.
    SaveHolesAndTaps(drawing, "G83", c.rotation == std::string("CCW") ? "G74" : "G84");
    {
      // SaveHolesAndTaps has just written a cycle that suits the wanted rotation; only the cycle
      // is overwritten now. For G84 with CCW the file is first made as G74 with a CCW tap, then
      // its cycle becomes G84.
      auto app = host::Application::Instance();
      auto d = app->OpenDrawing(drawing);
      for (const auto& g : d->Graphics().Live()) {
        const auto type = g->GetProperty("OperationType");
        if (type.IsString() && type.StringRef() == "Tapping")
          g->SetProperty("CAM_TapCicle", Variant(c.tapCycle));
      }
      d->Save(drawing);
      app->CloseDrawing(d);
    }
    const fs::path program = Scratch() / "against.ngc";
    std::error_code ec;
    // All four cases share this name, so a program from an earlier case or run must not be taken
    // for output of this one.
    fs::remove(program, ec);
    const Result r = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC -o " + Quote(program));
    EXPECT_EQ(r.status == 0, c.written) << r.err;
    EXPECT_EQ(fs::exists(program), c.written);
    if (!c.written) {
      // The message has to name the cycle and the rotation too, so a refusal for some other reason
      // does not pass.
      EXPECT_NE(r.err.find("against its own thread"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.tapCycle), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.rotation), std::string::npos) << r.err;
    }
  }
}

}  // namespace
