// Side milling cuts no lap in vain. The reported cases, round a 100 x 80 plate with a 6 mm
// end mill over four levels of 2.5, measured before the lap check and after it; then a
// table of generated jobs whose LINUXCNC programs, read back by rs274, the machining check
// judges: no gouge, nothing left beyond the cusp, the final depth, and no lap that could go
// without leaving material at its level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <random>

#include "DrawingDefects.h"
#include "EngineFixture.h"
#include "GCGenerator.h"
#include "HostBuilders.h"
#include "LapOracle.h"
#include "MachiningOracle.h"
#include "OperationProgram.h"
#include "PickedShapes.h"
#include "Rs274Test.h"
#include "Trajectory.h"

namespace sidemill::testing {
namespace {

namespace fs = std::filesystem;
using com::Variant;
using geometry::Contour;

// A closed outline: a rectangle, one with round corners of radius `round`, or a circle.
struct Shape {
  enum Kind { Square, Rounded, Circle, Drawn } kind = Square;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, round = 0;
  double cx = 0, cy = 0, r = 0;
  geometry::testing::DrawnPolyline drawn;  // a polyline as drawn, defects and all
  geometry::testing::DrawnPolyline sound;  // the outline it stands for
};

Shape DrawnShape(geometry::testing::DrawnPolyline drawn, geometry::testing::DrawnPolyline sound) {
  Shape s;
  s.kind = Shape::Drawn;
  s.drawn = std::move(drawn);
  s.sound = std::move(sound);
  return s;
}

Shape RoundedBox(double x0, double y0, double x1, double y1, double round) {
  Shape s;
  s.kind = round > 0 ? Shape::Rounded : Shape::Square;
  s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1, s.round = round;
  return s;
}
Shape Box(double x0, double y0, double x1, double y1) {
  return RoundedBox(x0, y0, x1, y1, 0);
}
Shape Round(double cx, double cy, double r) {
  Shape s;
  s.kind = Shape::Circle;
  s.cx = cx, s.cy = cy, s.r = r;
  return s;
}
// The outline `band` outside a shape, as the stock round it.
Shape Around(const Shape& s, double band) {
  if (s.kind == Shape::Circle) return Round(s.cx, s.cy, s.r + band);
  return RoundedBox(s.x0 - band, s.y0 - band, s.x1 + band, s.y1 + band, s.round + band);
}

machining::Ring RingOf(const Shape& s) {
  if (s.kind == Shape::Circle) return machining::CircleRing(s.cx, s.cy, s.r);
  if (s.kind == Shape::Drawn) {
    machining::Ring ring;
    for (size_t i = 0; i + 1 < s.sound.size(); ++i) ring.push_back({s.sound[i].x, s.sound[i].y});
    return ring;
  }
  if (s.kind == Shape::Square) return machining::RectRing(s.x0, s.y0, s.x1, s.y1);
  machining::Ring ring;
  const double q = s.round;
  const std::array<std::array<double, 3>, 4> corners{{{s.x1 - q, s.y0 + q, -geometry::kHalfPi},
                                                      {s.x1 - q, s.y1 - q, 0},
                                                      {s.x0 + q, s.y1 - q, geometry::kHalfPi},
                                                      {s.x0 + q, s.y0 + q, geometry::kPi}}};
  for (const auto& [cx, cy, a] : corners)
    for (int k = 0; k <= 64; ++k)
      ring.push_back({cx + q * std::cos(a + geometry::kHalfPi * k / 64),
                      cy + q * std::sin(a + geometry::kHalfPi * k / 64)});
  return ring;
}

// The cut of a job.
struct Setting {
  double D = 6, step = 4, levels = 4, depth = 2.5, thick = 0;
  bool finishPass = false, conventional = false, zigzag = false;
};

class LapTest : public EngineTest {
 protected:
  LapTest() {
    d_->Properties().Set("$LUNITSYS", int16_t{2});
    toolSet_->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC"));
    part_->SetPropertyByName("MaterialZTop", Variant(0.0));
    part_->SetPropertyByName("CAM_PartBlankBodyLength", Variant(200.0));
    part_->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(200.0));
    part_->SetPropertyByName("CAM_PartBlankBodyHeight", Variant(-20.0));
    store_->GetGCodeUnit()->SetPropertyByName("CAM_GCodeUnitsSystem", Variant(int32_t{1}));
  }

  host::GraphicPtr Graphic(const Shape& s) {
    if (s.kind == Shape::Circle) return host::testing::AddCircle(d_->Graphics(), s.cx, s.cy, s.r);
    if (s.kind == Shape::Drawn) {
      host::testing::PolylineBuilder b(d_->Graphics());
      b.MoveTo(s.drawn[0].x, s.drawn[0].y);
      for (size_t i = 1; i < s.drawn.size(); ++i) b.LineTo(s.drawn[i].x, s.drawn[i].y);
      return b.Graphic();
    }
    if (s.kind == Shape::Square)
      return host::testing::AddRectangle(d_->Graphics(), s.x0, s.y0, s.x1, s.y1);
    return host::testing::AddRoundedRectangle(d_->Graphics(), s.x0, s.y0, s.x1, s.y1, s.round);
  }

  // An engine set up for the stock outline and bosses, its block set made and checked.
  std::shared_ptr<MillSide> Engine(const Shape& stock, const std::vector<Shape>& bosses,
                                   const Setting& s, jobstore::CAMBlockSetPtr& bs) {
    toolSet_->GetToolByPosition(1)->SetPropByName("Diameter", Variant(s.D));
    auto tool = toolSet_->GetToolByPosition(1);
    tool->SetPropByName("CAM_ToolType", Variant("Mill"));
    tool->SetPropByName("Speed", Variant(int32_t{8000}));
    tool->SetPropByName("Feed", Variant(400.0));
    auto e = NewEngine();
    const std::pair<const char*, Variant> parameters[] = {
        {"Diameter", Variant(s.D)},
        {"RapidZPlane", Variant(10.0)},
        {"ClearPlaneHeight", Variant(2.0)},
        {"MaterialZTop", Variant(0.0)},
        {"FinalZDepth", Variant(-s.levels * s.depth)},
        {"CAM_MillDepthOnPass", Variant(s.depth)},
        {"CAM_MillTrajectoryType", Variant("Spiral")},
        {"CAM_MillEntryMethod", Variant(s.zigzag ? "Zig-Zag" : "Plunge")},
        {"CAM_MillCutDirection", Variant(s.conventional ? "Conventional" : "Climb Milling")},
        {"CAM_MillFinishThickness", Variant(s.thick)},
        {"CAM_MillFinishFinishPassCut", Variant(static_cast<int16_t>(s.finishPass ? 1 : 0))}};
    for (const auto& [name, value] : parameters) EXPECT_TRUE(e->SetParameter(name, value)) << name;
    std::vector<host::GraphicPtr> g{Graphic(stock)};
    for (const Shape& b : bosses) g.push_back(Graphic(b));
    bs = MakeBlockSet(*e, g);
    e->SetParameter("CAM_MillOffsetAmount", Variant(s.step));
    bs->SetPropertyByName("CAM_MillOffsetAmount", Variant(s.step));
    e->SetParameters(*bs);
    EXPECT_TRUE(e->ReadJob(*bs));
    return e;
  }

  // The toolpath of the job's passes, with or without the lap check, and its length at
  // the cutting feed.
  static double CuttingLength(const SideJob& job, bool check, int32_t* laps) {
    PlanSteps e(job);
    EXPECT_TRUE(e.ReadContours(job.contours));
    e.PrepareBossOutline();
    EXPECT_TRUE(e.BuildOffsetPasses());
    if (check) e.DropRedundantLaps();
    *laps = 0;
    const auto& dropped = e.lists.DroppedLaps;
    for (int32_t i = 0; i < e.lists.PartContours.NumCont; ++i) {
      const Contour& c = e.lists.PartContours.Cont[i];
      if (c.ParentIndex >= 0 && !(static_cast<size_t>(i) < dropped.size() && dropped[i])) ++*laps;
    }
    Contour path;
    EXPECT_TRUE(e.MakeTrajectory(path));
    Contour cutting;
    for (int32_t i = 0; i < path.NumSegm; ++i)
      if (path.Segm[i].UpDown == movekind::kFeed) cutting.AddSegment(path.Segm[i]);
    return SegmentListLength(cutting);
  }
};

// The picked shape a drawn outline reads as; a drawn polyline has no value of its own.
PickedShape ValueOf(const Shape& s) {
  if (s.kind == Shape::Circle) return sidemill::testing::Circle(s.cx, s.cy, s.r);
  if (s.kind == Shape::Rounded) return RoundedRectangle(s.x0, s.y0, s.x1, s.y1, s.round);
  EXPECT_EQ(s.kind, Shape::Square) << "a drawn polyline is planned from its drawing";
  return Rectangle(s.x0, s.y0, s.x1, s.y1);
}

// The job LapTest::Engine's block set holds, as values: the stock outline and bosses, the
// metric planes 10 and 2 over a top at 0, and the cut of `s`.
SideJob LapJob(const Shape& stock, const std::vector<Shape>& bosses, const Setting& s) {
  std::vector<PickedShape> shapes{ValueOf(stock)};
  for (const Shape& b : bosses) shapes.push_back(ValueOf(b));
  SideJob job = JobFor(s.D, s.step, Picked(std::move(shapes)));
  AreaParams& a = job.area;
  a.rapidZ = 10;
  a.clearZ = 2;
  a.topZ = 0;
  a.finalZ = -s.levels * s.depth;
  a.totalDepth = s.levels * s.depth;
  a.depthPerPass = s.depth;
  a.finishThickness = s.thick;
  a.finishPass = s.finishPass && s.thick > 0;
  a.entry = s.zigzag ? EntryKind::ZigZag : EntryKind::Plunge;
  a.direction = s.conventional ? CutDirection::Conventional : CutDirection::Climb;
  return job;
}

// The plate of the report and the length of a lap `d` from it.
const Shape kPlate = Box(0, 0, 100, 80);
double LapAround(double d) {
  return 2 * (100 + 80) + 2 * geometry::kPi * d;
}

// The plunges of a path round the plate, each checked to come down clear of the stock
// `band` round it.
int PlungesBesideThePlate(const Contour& path, double band) {
  int plunges = 0;
  for (const geometry::Segment& s : path.Segm) {
    if (s.UpDown != movekind::kPlunge || s.xyEnd[2] >= s.xyBeg[2]) continue;
    const double dx = std::max({0.0, -s.xyEnd[0], s.xyEnd[0] - 100});
    const double dy = std::max({0.0, -s.xyEnd[1], s.xyEnd[1] - 80});
    EXPECT_GT(std::hypot(dx, dy), band + 3) << s.xyEnd[0] << ", " << s.xyEnd[1];
    ++plunges;
  }
  return plunges;
}

// The jobs the planner tests below build as values are those the engine reads from the
// block sets of the same drawn outlines and parameters.
TEST_F(LapTest, TheEngineReadsTheLapJobsAsTheirValues) {
  Setting finished;
  finished.D = 10;
  finished.step = 6;
  finished.thick = 1;
  finished.finishPass = true;
  finished.zigzag = true;
  finished.conventional = true;
  finished.levels = 2;
  Setting fine;
  fine.step = 2.4;
  const struct {
    const char* what;
    Shape stock;
    std::vector<Shape> bosses;
    Setting setting;
  } cases[] = {
      {"plate in a band of 1", Around(kPlate, 1), {kPlate}, {}},
      {"plate in a band of 12, fine step", Around(kPlate, 12), {kPlate}, fine},
      {"rounded boss round a circle, finished",
       Round(50, 40, 40),
       {RoundedBox(30, 25, 70, 55, 6)},
       finished},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    jobstore::CAMBlockSetPtr bs;
    auto e = Engine(c.stock, c.bosses, c.setting, bs);
    std::optional<SideJob> read = e->ReadJob(*bs);
    ASSERT_TRUE(read);
    read->contours = ReadSideContours(*bs->ContourGraphics());
    const SideJob value = LapJob(c.stock, c.bosses, c.setting);
    EXPECT_EQ(DumpJob(*read), DumpJob(value));
  }
}

struct Reported {
  double band;
  int32_t lapsBefore, lapsAfter;
  double lapLengths;  // of the laps a level needs
};

// The band stands for the case in test listings, which stay the same run to run.
void PrintTo(const Reported& r, std::ostream* os) { *os << "band " << r.band; }

class ReportedBands : public LapTest, public ::testing::WithParamInterface<Reported> {};

TEST_P(ReportedBands, EachLevelCutsOnlyTheLapsTheBandNeeds) {
  const Reported& c = GetParam();
  const SideJob plate = LapJob(Around(kPlate, c.band), {kPlate}, {});
  int32_t before = 0, after = 0;
  const double lengthBefore = CuttingLength(plate, false, &before);
  const double lengthAfter = CuttingLength(plate, true, &after);
  std::cout << "[ lengths  ] band " << c.band << ": cutting " << lengthBefore << " mm in " << before
            << " laps a level before the check, " << lengthAfter << " mm in " << after
            << " after\n";
  EXPECT_EQ(before, c.lapsBefore);
  EXPECT_EQ(after, c.lapsAfter);
  // Four levels of the laps needed, each with its lead and exit arcs.
  EXPECT_GT(lengthAfter, 4 * c.lapLengths);
  EXPECT_LT(lengthAfter, 1.05 * 4 * c.lapLengths) << "before " << lengthBefore;
  EXPECT_LT(lengthAfter, lengthBefore - 4 * (c.lapsBefore - c.lapsAfter) * LapAround(0) * 0.9);

  // The path still cuts all the band and nothing of the plate, and the tool comes down
  // beside the stock at every level.
  Contour path;
  ASSERT_TRUE(PlanSteps(plate).ComputePath(plate.contours, path));
  EXPECT_EQ(PlungesBesideThePlate(path, c.band), 4);
  machining::Job job;
  job.toolRadius = 3;
  job.finalZ = -10;
  machining::SetArea(job, RingOf(Around(kPlate, c.band)), {RingOf(kPlate)}, true);
  const auto moves = machining::MovesOfToolpath(path);
  EXPECT_TRUE(machining::Judge(moves, job).Clean()) << machining::Judge(moves, job).Describe();
  const auto laps = machining::RedundantLaps(moves, job);
  EXPECT_TRUE(laps.empty()) << machining::DescribeLaps(laps);
}

// A band no wider than the tool radius had its lap at the radius cut twice, one no wider
// than the tool an outer lap on the stock edge besides, and 12 mm four laps for three.
INSTANTIATE_TEST_SUITE_P(
    Plate, ReportedBands,
    ::testing::Values(Reported{1, 2, 1, LapAround(3)}, Reported{2, 2, 1, LapAround(3)},
                      Reported{6, 2, 1, LapAround(3)},
                      Reported{12, 4, 3, LapAround(3) + LapAround(7) + LapAround(12)}),
    [](const ::testing::TestParamInfo<Reported>& info) {
      return "band" + std::to_string(static_cast<int>(info.param.band));
    });

// A stepover below the tool radius lets the lap on the stock edge go: the lead-in that ran
// onto it comes to the next lap from as far outside.
TEST_F(LapTest, AnOuterLapThatWentLeavesTheEntryBesideTheStock) {
  Setting s;
  s.step = 2.4;
  const SideJob plate = LapJob(Around(kPlate, 12), {kPlate}, s);
  auto e = std::make_unique<PlanSteps>(plate);
  Contour path;
  ASSERT_TRUE(e->ComputePath(plate.contours, path));
  const auto& dropped = e->lists.DroppedLaps;
  ASSERT_FALSE(dropped.empty());
  // The first outer lap, the outline put in the place of the first pass.
  int32_t edge = -1;
  for (int32_t i = 0; i < e->lists.PartContours.NumCont && edge < 0; ++i)
    if (e->lists.PartContours.Cont[i].ParentIndex == 0) edge = i;
  ASSERT_GE(edge, 0);
  EXPECT_TRUE(dropped[static_cast<size_t>(edge)]);
  EXPECT_EQ(PlungesBesideThePlate(path, 12), 4);
  machining::Job job;
  job.toolRadius = 3;
  job.finalZ = -10;
  machining::SetArea(job, RingOf(Around(kPlate, 12)), {RingOf(kPlate)}, true);
  const auto moves = machining::MovesOfToolpath(path);
  EXPECT_TRUE(machining::Judge(moves, job).Clean()) << machining::Judge(moves, job).Describe();
  const auto laps = machining::RedundantLaps(moves, job);
  EXPECT_TRUE(laps.empty()) << machining::DescribeLaps(laps);
}

// The length of a move as the control runs it: an arc by its sweep about its centre.
double PathLength(const machining::Move& m) {
  if (!m.arc) return std::hypot(std::hypot(m.x1 - m.x0, m.y1 - m.y0), m.z1 - m.z0);
  const double r = std::hypot(m.x0 - m.cx, m.y0 - m.cy);
  double sweep = m.rot * (std::atan2(m.y1 - m.cy, m.x1 - m.cx) - std::atan2(m.y0 - m.cy, m.x0 - m.cx));
  while (sweep <= 1e-9) sweep += 2 * geometry::kPi;
  return std::hypot(r * sweep, m.z1 - m.z0);
}

// The peer part of the report: the plate's outside profile in a 6 mm band, four levels of
// 2.5 with a 6 mm end mill, as LinuxCNC runs the program. The tool climbs out of every level
// at rapid, and its moves at a feed come to four laps at the tool radius with their lead
// arcs and plunges, within 4 %.
TEST_F(LapTest, ThePeerPlateProfileClimbsOutAtRapid) {
  ncpostgen::RegisterNcPostGen();
  jobstore::CAMBlockSetPtr bs;
  auto e = Engine(Around(kPlate, 6), {kPlate}, {}, bs);
  ASSERT_TRUE(e->DoMillSide(*bs));
  const fs::path dir = fs::temp_directory_path() / ("kcam-peer-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto program = machining::RunOperationProgram(store_, bs, "LINUXCNC", dir / "plate.ngc", {{1, 6}});
  ASSERT_TRUE(program.error.empty()) << program.error;
  KCAM_REQUIRE_RS274(program.run);
  ASSERT_EQ(program.run.status, 0) << program.run.messages;
  const auto moves = machining::MovesOfTool(machining::MovesOfCanon(program.run.canon), 1);
  double atFeed = 0, leads = 0;
  int climbsAtFeed = 0;
  for (const machining::Move& m : moves) {
    if (m.rapid) continue;
    atFeed += PathLength(m);
    if (machining::IsStraightClimb(m)) ++climbsAtFeed;
    // The lap's corner arcs turn about the plate's corners; every other arc leads in or out.
    const bool corner = (std::fabs(m.cx) < 1e-3 || std::fabs(m.cx - 100) < 1e-3) &&
                        (std::fabs(m.cy) < 1e-3 || std::fabs(m.cy - 80) < 1e-3);
    if (m.arc && !corner) leads += PathLength(m);
  }
  std::cout << "[ lengths  ] peer plate: " << atFeed << " mm at a feed, " << leads
            << " mm of it lead arcs\n";
  EXPECT_EQ(climbsAtFeed, 0);
  EXPECT_GT(atFeed, 4 * LapAround(3));
  EXPECT_LE(atFeed, 1.04 * (4 * LapAround(3) + leads));
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// ---- Drawn outlines with defects below the drawing's accuracy -----------------------------

namespace defects = geometry::testing;

// The reported boss: 266 vertices, one 1.5e-4 behind its predecessor. It was refused as
// self-intersecting; healed, its program cuts the band round it whole.
TEST_F(LapTest, TheReportedBackStepBossIsMilledRound) {
  ncpostgen::RegisterNcPostGen();
  const auto sound = defects::Oval(266, 50, 45, 20);
  const Shape boss = DrawnShape(defects::WithDefect(sound, defects::Defect::BackStep, 100, 1.5e-4), sound);
  const Shape stock = Round(50, 45, 28);
  jobstore::CAMBlockSetPtr bs;
  auto e = Engine(stock, {boss}, {}, bs);
  ASSERT_TRUE(e->DoMillSide(*bs)) << ::testing::PrintToString(Texts());
  const fs::path dir = fs::temp_directory_path() / ("kcam-healed-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto program = machining::RunOperationProgram(store_, bs, "LINUXCNC", dir / "boss.ngc", {{1, 6}});
  ASSERT_TRUE(program.error.empty()) << program.error;
  KCAM_REQUIRE_RS274(program.run);
  ASSERT_EQ(program.run.status, 0) << program.run.messages;
  machining::Job job;
  job.toolRadius = 3;
  job.finalZ = -10;
  job.gougeTolerance = 1e-3;
  job.depthTolerance = 1e-4;
  machining::SetArea(job, RingOf(stock), {RingOf(boss)}, true);
  const machining::Verdict v =
      machining::Judge(machining::MovesOfTool(machining::MovesOfCanon(program.run.canon), 1), job);
  EXPECT_TRUE(v.Clean()) << v.Describe();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// Every defect at random vertices, at sizes from 1e-9 to half the accuracy, in a boss of
// convex and concave stretches: the program cuts the band round the boss as drawn without
// the defect, clean, and goes where the sound boss's program goes, within the accuracy and
// the program's three decimals.
TEST_F(LapTest, DefectsBelowTheAccuracyCutWhatTheSoundBossCuts) {
  ncpostgen::RegisterNcPostGen();
  const auto sound = defects::Flower(200, 50, 45, 18, 3, 5);
  const Shape stock = Round(50, 45, 32);
  const fs::path dir = fs::temp_directory_path() / ("kcam-healed-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Setting s;
  s.levels = 2;
  auto programMoves = [&](const Shape& boss, const std::string& name, bool& ran) {
    jobstore::CAMBlockSetPtr bs;
    auto e = Engine(stock, {boss}, s, bs);
    EXPECT_TRUE(e->DoMillSide(*bs)) << name << ::testing::PrintToString(Texts());
    const auto program =
        machining::RunOperationProgram(store_, bs, "LINUXCNC", dir / name, {{1, s.D}});
    EXPECT_TRUE(program.error.empty()) << program.error;
    ran = program.run.available;
    EXPECT_TRUE(!ran || program.run.status == 0) << program.run.messages;
    return machining::MovesOfTool(machining::MovesOfCanon(program.run.canon), 1);
  };
  bool ran = false;
  const Shape soundBoss = DrawnShape(sound, sound);
  const auto reference = programMoves(soundBoss, "sound.ngc", ran);
  if (!ran) {
    KCAM_REQUIRE_RS274(machining::Rs274Run{});
  }
  machining::Job job;
  job.toolRadius = s.D / 2;
  job.finalZ = -s.levels * s.depth;
  job.gougeTolerance = 1e-3;
  job.depthTolerance = 1e-4;
  machining::SetArea(job, RingOf(stock), {RingOf(soundBoss)}, true);
  std::mt19937 rng(1161);
  std::uniform_int_distribution<size_t> at(2, sound.size() - 3);
  std::uniform_real_distribution<double> exponent(-9, std::log10(0.0005));
  for (int round = 0; round < 2; ++round)
    for (defects::Defect defect : defects::kAllDefects) {
      const size_t k = at(rng);
      const double size = std::pow(10.0, exponent(rng));
      const std::string label = std::string(defects::DefectName(defect)) + " of " +
                                std::to_string(size) + " at vertex " + std::to_string(k);
      const auto moves = programMoves(
          DrawnShape(defects::WithDefect(sound, defect, k, size), sound), "defect.ngc", ran);
      const machining::Verdict v = machining::Judge(moves, job);
      EXPECT_TRUE(v.Clean()) << label << ": " << v.Describe();
      EXPECT_LT(machining::PathGap(moves, reference), 3e-3) << label;
    }
  std::error_code ec;
  if (!::testing::Test::HasFailure()) fs::remove_all(dir, ec);
}

// How near a point comes to the sides of a ring.
double DistanceToRing(const machining::Ring& ring, double x, double y) {
  double best = 1e300;
  for (size_t i = 0; i < ring.size(); ++i) {
    const auto& a = ring[i];
    const auto& b = ring[(i + 1) % ring.size()];
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
  }
  return best;
}

// Round an L-shaped plate with a 10 mm end mill, climb asked, a finish allowance of 1 with
// its pass and a zig-zag ramp: the ramp's legs run forward and back, so a ramp on the lap
// along the wall would cut the wall against the asked direction on every leg back (it did,
// at the corners of the plate and in its notch). The ramps lie a stepover off the wall's
// lap, and the program is clean.
TEST_F(LapTest, AZigZagRampKeepsOffTheFinishedWall) {
  ncpostgen::RegisterNcPostGen();
  const defects::DrawnPolyline plate = {{20, 20}, {80, 20}, {80, 45}, {45, 45},
                                        {45, 70}, {20, 70}, {20, 20}};
  const Shape boss = DrawnShape(plate, plate);
  const Shape stock = Box(8, 8, 92, 82);
  Setting s;
  s.D = 10;
  s.step = 6;
  s.thick = 1;  // the lap at 6 from the wall cuts it to its finish allowance
  s.finishPass = true;
  s.zigzag = true;
  jobstore::CAMBlockSetPtr bs;
  auto e = Engine(stock, {boss}, s, bs);
  ASSERT_TRUE(e->DoMillSide(*bs)) << ::testing::PrintToString(Texts());
  const fs::path dir = fs::temp_directory_path() / ("kcam-ramp-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto program =
      machining::RunOperationProgram(store_, bs, "LINUXCNC", dir / "ramp.ngc", {{1, s.D}});
  ASSERT_TRUE(program.error.empty()) << program.error;
  KCAM_REQUIRE_RS274(program.run);
  ASSERT_EQ(program.run.status, 0) << program.run.messages;
  const auto moves = machining::MovesOfTool(machining::MovesOfCanon(program.run.canon), 1);
  const machining::Ring wall = RingOf(boss);
  int legs = 0;
  for (const machining::Move& m : moves) {
    if (m.rapid || m.arc || !(m.z1 < m.z0 - 1e-6) || !(m.z1 < 0)) continue;
    if (std::hypot(m.x1 - m.x0, m.y1 - m.y0) < 1e-6) continue;  // a plunge
    ++legs;
    for (int k = 0; k <= 20; ++k) {
      const double x = m.x0 + (m.x1 - m.x0) * k / 20, y = m.y0 + (m.y1 - m.y0) * k / 20;
      EXPECT_GT(DistanceToRing(wall, x, y), s.D / 2 + s.thick + 1e-3)
          << "ramp leg at " << x << ", " << y;
    }
  }
  EXPECT_GT(legs, 0);
  machining::Job job;
  job.toolRadius = s.D / 2;
  job.finalZ = -s.levels * s.depth;
  job.gougeTolerance = 1e-3;
  job.depthTolerance = 1e-4;
  machining::SetArea(job, RingOf(stock), {wall}, true);
  const machining::Verdict v = machining::Judge(moves, job);
  EXPECT_TRUE(v.Clean()) << v.Describe();
  std::error_code ec;
  if (!::testing::Test::HasFailure()) fs::remove_all(dir, ec);
}

// What lies above the accuracy is still refused, with the message the user reads.
TEST_F(LapTest, OutlinesBeyondTheAccuracyAreStillRefused) {
  const auto sound = defects::Oval(64, 50, 45, 20);
  const defects::DrawnPolyline eight = {{30, 30}, {70, 60}, {70, 30}, {30, 60}, {30, 30}};
  const struct {
    const char* name;
    defects::DrawnPolyline drawn;
    const char* message;
  } cases[] = {
      {"figure eight", eight, "One of the Side Contours has SelfIntersections"},
      {"gap of ten accuracies", defects::WithDefect(sound, defects::Defect::ClosingGap, 0, 0.01),
       "One of the Side Contours is Unclosed"},
  };
  for (const auto& c : cases) {
    sink_->Clear();
    jobstore::CAMBlockSetPtr bs;
    auto e = Engine(Round(50, 45, 40), {DrawnShape(c.drawn, c.drawn)}, {}, bs);
    EXPECT_FALSE(e->DoMillSide(*bs)) << c.name;
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message}) << c.name;
  }
}

// ---- Generated jobs, judged through rs274 -------------------------------------------------

struct Generated {
  int id;
  Shape stock;
  std::vector<Shape> bosses;
  Setting setting;
};

std::ostream& operator<<(std::ostream& os, const Generated& g) {
  const auto& s = g.setting;
  return os << "job " << g.id << " [D" << s.D << " step " << s.step << ", " << s.levels
            << " levels, " << (s.conventional ? "conventional" : "climb") << ", finish " << s.thick
            << (s.finishPass ? " with pass" : "") << "]";
}

// Bands from a fifth of the tool radius to six diameters round a square, a rounded and a
// round boss and round two bosses, the other settings taking turns.
std::vector<Generated> Jobs() {
  const double D = 6, R = D / 2;
  const double bands[] = {0.2 * R, 0.7 * R, R, 1.6 * R, D, 1.4 * D, 2 * D, 3.5 * D, 6 * D};
  const Shape square = Box(30, 30, 70, 60), rounded = RoundedBox(30, 30, 70, 60, 6),
              round = Round(50, 45, 15);
  const std::vector<Shape> pair = {Box(20, 30, 40, 50), Box(55, 30, 75, 50)};
  std::vector<Generated> jobs;
  int id = 0;
  for (const double width : bands)
    for (int shape = 0; shape < 4; ++shape) {
      double band = width;
      Generated g;
      g.id = id;
      Setting& s = g.setting;
      s.D = D;
      s.step = D * (0.4 + 0.2 * (id % 4));
      s.levels = 1 + id % 4;
      s.conventional = id % 2 == 1;
      s.thick = id % 3 == 0 ? 0 : 0.5;
      s.finishPass = id % 3 == 2;
      switch (shape) {
        case 0:
          g.bosses = {square};
          break;
        case 1:
          g.bosses = {rounded};
          break;
        case 2:
          g.bosses = {round};
          break;
        default:
          g.bosses = pair;
          break;
      }
      // The circle builder refuses a first circle that leaves the tool no room round the
      // boss and its stock.
      if (shape == 2) band = std::max(band, R + s.thick);
      g.stock =
          shape == 3 ? Box(20 - band, 30 - band, 75 + band, 50 + band) : Around(g.bosses[0], band);
      jobs.push_back(g);
      ++id;
    }
  return jobs;
}

class GeneratedJobs : public LapTest, public ::testing::WithParamInterface<Generated> {};

TEST_P(GeneratedJobs, TheProgramCutsTheBandWithNoLapInVain) {
  const Generated& g = GetParam();
  const auto& s = g.setting;
  ncpostgen::RegisterNcPostGen();
  jobstore::CAMBlockSetPtr bs;
  auto e = Engine(g.stock, g.bosses, s, bs);
  ASSERT_TRUE(e->DoMillSide(*bs)) << g;
  const fs::path dir = fs::temp_directory_path() / ("kcam-laps-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto program = machining::RunOperationProgram(
      store_, bs, "LINUXCNC", dir / ("job-" + std::to_string(g.id) + ".ngc"), {{1, s.D}});
  ASSERT_TRUE(program.error.empty()) << program.error;
  const machining::Rs274Run& run = program.run;
  KCAM_REQUIRE_RS274(run);
  ASSERT_EQ(run.status, 0) << run.messages;
  machining::Job job;
  job.toolRadius = s.D / 2;
  job.finalZ = -s.levels * s.depth;
  // Without a finish pass the finish thickness stays on the bosses; the circle builder
  // leaves it only for a finish pass.
  const bool circles = g.bosses[0].kind == Shape::Circle;
  job.allowance = s.finishPass || circles ? 0 : s.thick;
  // The program's coordinates have three decimals.
  job.gougeTolerance = 1e-3;
  job.depthTolerance = 1e-4;
  std::vector<machining::Ring> islands;
  for (const Shape& b : g.bosses) islands.push_back(RingOf(b));
  machining::SetArea(job, RingOf(g.stock), islands, true);
  const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
  ASSERT_FALSE(moves.empty()) << run.canon;
  const machining::Verdict v = machining::Judge(moves, job);
  EXPECT_TRUE(v.Clean()) << g << ": " << v.Describe();
  const auto laps = machining::RedundantLaps(moves, job, {s.finishPass ? s.thick : 0});
  EXPECT_TRUE(laps.empty()) << g << ": " << machining::DescribeLaps(laps);
  if (!::testing::Test::HasFailure()) {
    std::error_code ec;
    fs::remove(dir / ("job-" + std::to_string(g.id) + ".ngc"), ec);
    fs::remove(dir, ec);  // only once it is empty
  }
}

INSTANTIATE_TEST_SUITE_P(Table, GeneratedJobs, ::testing::ValuesIn(Jobs()),
                         [](const ::testing::TestParamInfo<Generated>& info) {
                           return "job" + std::to_string(info.param.id);
                         });

}  // namespace
}  // namespace sidemill::testing
