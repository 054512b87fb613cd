// Outlines as drawing programs leave them, cut whole: a 266-vertex outline with one vertex
// 1.5e-4 behind its predecessor is profiled outside along all of it, an outline whose
// inside offset comes out in two pieces is cut in both, and a piece that cannot be cut
// makes the whole refused. Programs are judged as LinuxCNC runs them.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "ChainBand.h"
#include "ChainFixture.h"
#include "DrawingDefects.h"
#include "MachiningOracle.h"
#include "OperationProgram.h"
#include "Rs274Test.h"

namespace chainmill::testing {
namespace {

namespace fs = std::filesystem;
using com::Variant;
using geometry::Contour;

machining::Ring RingOfPoints(const Points& pts) {
  machining::Ring ring;
  for (size_t i = 0; i + 1 < pts.size(); ++i) ring.push_back({pts[i].first, pts[i].second});
  return ring;
}

// A rectangle whose corners are rounded by r: what a tool of radius r reaches inside it.
machining::Ring RoundedRing(double x0, double y0, double x1, double y1, double r) {
  machining::Ring ring;
  const double corners[4][3] = {{x1 - r, y0 + r, -kPi / 2}, {x1 - r, y1 - r, 0},
                                {x0 + r, y1 - r, kPi / 2}, {x0 + r, y0 + r, kPi}};
  for (const auto& c : corners)
    for (int k = 0; k <= 32; ++k)
      ring.push_back({c[0] + r * std::cos(c[2] + kPi / 2 * k / 32), c[1] + r * std::sin(c[2] + kPi / 2 * k / 32)});
  return ring;
}

class ChainHealTest : public ChainEngineTest {
 protected:
  ChainHealTest() { UseLinuxCnc(); }
  ~ChainHealTest() override {
    std::error_code ec;
    if (!::testing::Test::HasFailure()) fs::remove_all(dir_, ec);
  }

  // An engine cutting one level of 2 with a tool of diameter D, offset to `side` by
  // `offset`.
  std::shared_ptr<MillChain> Engine(double D, const std::string& side, double offset) {
    toolSet_->GetToolByPosition(1)->SetPropByName("Diameter", Variant(D));
    auto e = NewEngine();
    e->SetParameter("RapidZPlane", Variant(5.0));
    e->SetParameter("ClearPlaneHeight", Variant(1.0));
    e->SetParameter("FinalZDepth", Variant(-2.0));
    e->SetParameter("CAM_MillDepthOnPass", Variant(2.0));
    e->SetParameter("CAM_MillOffsetDirection", Variant(side));
    e->SetParameter("CAM_MillOffsetAmount", Variant(offset));
    return e;
  }

  // The moves of T1 in the operation's LINUXCNC program read back by rs274; none, with
  // skipped_ set, without the interpreter.
  std::vector<machining::Move> ProgramMoves(const jobstore::CAMBlockSetPtr& bs, double D,
                                            const std::string& name) {
    fs::create_directories(dir_);
    const auto program = machining::RunOperationProgram(store_, bs, "LINUXCNC", dir_ / name, {{1, D}});
    EXPECT_TRUE(program.error.empty()) << program.error;
    if (!program.run.available) {
      skipped_ = true;
      return {};
    }
    EXPECT_EQ(program.run.status, 0) << program.run.messages;
    return machining::MovesOfTool(machining::MovesOfCanon(program.run.canon), 1);
  }

  // The program judged against the job.
  machining::Verdict Judged(const jobstore::CAMBlockSetPtr& bs, double D, machining::Job job,
                            const std::string& name) {
    const auto moves = ProgramMoves(bs, D, name);
    job.toolRadius = D / 2;
    job.finalZ = -2;
    // The program's coordinates have three decimals.
    job.gougeTolerance = 1e-3;
    job.depthTolerance = 1e-4;
    return machining::Judge(moves, job);
  }

  fs::path dir_ = fs::temp_directory_path() / ("kcam-chainheal-" + std::to_string(::getpid()));
  bool skipped_ = false;
};

// The reported outline: before, the back-step made the outline touch itself, the chain was
// opened and only the first piece of its offset was cut, a fifth of the profile.
TEST_F(ChainHealTest, TheReportedBackStepOutlineIsCutWhole) {
  const auto clean = geometry::testing::Oval(266, 0, 0, 40);
  Points drawn, outline;
  for (const auto& v : geometry::testing::WithDefect(clean, geometry::testing::Defect::BackStep, 100, 1.5e-4))
    drawn.push_back({v.x, v.y});
  for (const auto& v : clean) outline.push_back({v.x, v.y});
  ASSERT_EQ(drawn.size(), 267u);  // 266 vertices and the one that steps back

  auto e = Engine(10, "External", 5);
  auto bs = MakeBlockSet(*e, Polyline(drawn));
  ASSERT_TRUE(e->DoMillChainOffset(*bs)) << ::testing::PrintToString(Texts());
  // The healed outline is one closed chain, offset in one closed pass.
  ASSERT_EQ(e->PassContours.NumCont, 1);
  const Contour& pass = e->PassContours.Cont[0];
  EXPECT_EQ(pass.Segm[0].xyBeg, pass.Segm[static_cast<size_t>(pass.NumSegm - 1)].xyEnd);
  machining::Job job;
  machining::SetArea(job, machining::RectRing(-100, -100, 100, 100), {RingOfPoints(outline)}, true);
  // The stock is a ring 7.4 wide round the part, all of which the tool's 10 must reach.
  job.material = machining::Region{{machining::CircleRing(0, 0, 47.4), RingOfPoints(outline)}};
  const auto v = Judged(bs, 10, job, "backstep.ngc");
  if (skipped_) {
    KCAM_REQUIRE_RS274(machining::Rs274Run{});
  }
  EXPECT_TRUE(v.Clean()) << v.Describe();
}

// A plate of two squares joined by a neck narrower than the tool: the inside offset comes
// out in two pieces, and both squares are cut round their walls.
TEST_F(ChainHealTest, AnInsideOffsetInTwoPiecesCutsBoth) {
  const Points dumbbell = {{0, 0},   {30, 0},  {30, 13}, {40, 13}, {40, 0},  {70, 0}, {70, 30},
                           {40, 30}, {40, 17}, {30, 17}, {30, 30}, {0, 30},  {0, 0}};
  auto e = Engine(6, "Internal", 3);
  auto bs = MakeBlockSet(*e, Polyline(dumbbell));
  ASSERT_TRUE(e->DoMillChainOffset(*bs)) << ::testing::PrintToString(Texts());
  EXPECT_EQ(e->PassContours.NumCont, 2);
  machining::Job job;
  machining::SetArea(job, RingOfPoints(dumbbell), {}, false);
  // A band 4.5 wide inside each square's walls, less the corners no round tool reaches.
  job.material = machining::Region{{RoundedRing(0, 0, 30, 30, 3), machining::RectRing(4.5, 4.5, 25.5, 25.5),
                                    RoundedRing(40, 0, 70, 30, 3), machining::RectRing(44.5, 4.5, 65.5, 25.5)}};
  const auto v = Judged(bs, 6, job, "dumbbell.ngc");
  if (skipped_) {
    KCAM_REQUIRE_RS274(machining::Rs274Run{});
  }
  EXPECT_TRUE(v.Clean()) << v.Describe();
}

// Every defect at random vertices, at sizes from 1e-9 to half the accuracy, in an outline
// of convex and concave stretches, profiled outside and inside: the program keeps its band
// round the outline as drawn without the defect and goes where the sound outline's
// program goes, within the accuracy and the program's three decimals.
TEST_F(ChainHealTest, DefectsBelowTheAccuracyCutWhatTheSoundOutlineCuts) {
  namespace defects = geometry::testing;
  const auto sound = defects::Flower(200, 0, 0, 35, 6, 5);
  Points soundPoints;
  for (const auto& v : sound) soundPoints.push_back({v.x, v.y});
  auto draw = [&](const defects::DrawnPolyline& p) {
    Points pts;
    for (const auto& v : p) pts.push_back({v.x, v.y});
    return Polyline(pts);
  };
  std::mt19937 rng(116);
  std::uniform_int_distribution<size_t> at(2, sound.size() - 3);
  std::uniform_real_distribution<double> exponent(-9, std::log10(0.0005));
  for (const char* side : {"External", "Internal"}) {
    auto clean = Engine(6, side, 3);
    auto cleanBs = MakeBlockSet(*clean, draw(sound));
    ASSERT_TRUE(clean->DoMillChainOffset(*cleanBs)) << side;
    const auto reference = ProgramMoves(cleanBs, 6, std::string(side) + "-sound.ngc");
    if (skipped_) {
      KCAM_REQUIRE_RS274(machining::Rs274Run{});
    }
    for (defects::Defect defect : defects::kAllDefects) {
      const size_t k = at(rng);
      const double size = std::pow(10.0, exponent(rng));
      const std::string label = std::string(side) + " " + defects::DefectName(defect) + " of " +
                                std::to_string(size) + " at vertex " + std::to_string(k);
      auto e = Engine(6, side, 3);
      auto bs = MakeBlockSet(*e, draw(defects::WithDefect(sound, defect, k, size)));
      ASSERT_TRUE(e->DoMillChainOffset(*bs)) << label << ::testing::PrintToString(Texts());
      const auto moves = ProgramMoves(bs, 6, "defect.ngc");
      machining::BandJob job;
      job.chain = Chain(soundPoints);
      job.side = std::string(side) == "External" ? -1 : 1;  // the outline runs counter-clockwise
      job.distance = 3;
      job.finalZ = -2;
      job.tolerance = 3e-3;
      job.depthTolerance = 1e-4;
      const auto v = machining::JudgeBand(moves, job);
      EXPECT_TRUE(v.Clean()) << label << ": " << v.Describe();
      EXPECT_LT(machining::PathGap(moves, reference), 3e-3) << label;
    }
  }
}

// A piece that cannot be machined refuses the whole path, naming the piece, and leaves no
// toolpath behind.
TEST(ChainPieces, APieceThatCannotBeCutRefusesTheWhole) {
  ChainMillState st = State({-2.0}, "Internal", 3);
  geometry::Contours passes;
  MakeCAMOperation builder(st, passes);
  Contour traj;
  traj.AddSegment(Rect().Segm[0]);
  EXPECT_FALSE(builder.AssemblePieces({Rect(), Contour()}, {}, traj));
  EXPECT_EQ(builder.LostPiece(), "piece 2 of the 2 the offset comes out in cannot be machined");
  EXPECT_EQ(traj.NumSegm, 0);
  Contour both;
  EXPECT_TRUE(builder.AssemblePieces({Rect(), Rect(50, 0, 80, 30)}, {}, both));
  // Two whole passes, joined at the rapid plane.
  int cutting = 0;
  for (int32_t i = 0; i < both.NumSegm; ++i) {
    if (both.Segm[i].UpDown == 1) ++cutting;
    for (int k = 0; k < 3 && i > 0; ++k) {
      EXPECT_NEAR(both.Segm[i].xyBeg[k], both.Segm[i - 1].xyEnd[k], 1e-9);
    }
  }
  EXPECT_EQ(cutting, 8);
}

}  // namespace
}  // namespace chainmill::testing
