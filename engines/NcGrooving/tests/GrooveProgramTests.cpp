// Grooving operations judged as the blade sweeps them: the computed toolpath, and the
// LINUXCNC-LATHE program written by the G-code generator and read back by rs274.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BladeOracle.h"
#include "ContourGeometry.h"
#include "GCGenerator.h"
#include "GrooveFixture.h"
#include "LatheContours.h"
#include "MachiningOracle.h"
#include "PointIntoContour.h"

namespace grooving::testing {
namespace {

using com::Variant;
using geometry::Contour;
namespace fs = std::filesystem;

oracle::LatheMove MoveOf(const geometry::Segment& s) {
  oracle::LatheMove m;
  m.rapid = s.UpDown == 0;
  m.x0 = s.xyBeg[0];
  m.y0 = s.xyBeg[1];
  m.x1 = s.xyEnd[0];
  m.y1 = s.xyEnd[1];
  if (s.IsArc()) {
    m.arc = true;
    m.cx = s.xyCent[0];
    m.cy = s.xyCent[1];
    m.rot = s.Rot < 0 ? -1 : 1;
  }
  return m;
}

// A contour as a polygon, its arcs in steps of 0.01.
oracle::Ring RingOf(const Contour& c) {
  oracle::Ring ring;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    if (!c.Segm[i].IsArc()) {
      ring.emplace_back(c.Segm[i].xyBeg[0], c.Segm[i].xyBeg[1]);
      continue;
    }
    const auto pts = oracle::SampleMove(MoveOf(c.Segm[i]), 0.01);
    ring.insert(ring.end(), pts.begin(), pts.end() - 1);
  }
  return ring;
}

struct Fixture {
  const char* name;
  const char* type;
  const char* side;
  bool tube;
  Points contour;
  double radius = 0.4, finish = 0.2;
};

const Fixture kFixtures[] = {
    {"G1", "Turn", "External", false, kG1},
    {"G2", "Turn", "Internal", true, {{40, 2}, {40, 9}, {50, 9}, {50, 2}}},
    {"G3", "Face", "External", false, {{105, 18}, {94, 18}, {94, 10}, {105, 10}}},
    {"G4", "Face", "External", false, {{-5, 10}, {6, 10}, {6, 18}, {-5, 18}}},
    {"G5", "Turn", "External", false, {{38, 30}, {45, 18}, {52, 30}}},
    {"G6", "Turn", "External", false, {{40, 32}, {40, 24}, {38, 20}, {52, 20}, {50, 24}, {50, 32}}},
    {"G1 r 0.8", "Turn", "External", false, kG1, 0.8},
    {"stepped",
     "Turn",
     "External",
     false,
     {{40, 32}, {40, 20}, {48, 20}, {48, 17}, {56, 17}, {56, 32}}},
    {"stepped face",
     "Face",
     "External",
     false,
     {{105, 20}, {92, 20}, {92, 14}, {96, 14}, {96, 8}, {105, 8}}},
    {"G2 finish 0", "Turn", "Internal", true, {{40, 2}, {40, 9}, {50, 9}, {50, 2}}, 0.4, 0},
};

class GrooveProgramTest : public GrooveTest {
 protected:
  std::shared_ptr<Groove> RunFixture(const Fixture& f, jobstore::CAMBlockSetPtr& op) {
    // Every fixture starts from the full blank, not from the stock the last one left.
    if (f.tube)
      FlatBlank({{0, 5}, {100, 5}, {100, 25}, {0, 25}});
    else
      FlatBlank({{0, 0}, {100, 0}, {100, 25}, {0, 25}});
    tool_->SetPropByName("CAM_ToolCornerRadius", Variant(f.radius));
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    auto e = NewEngine();
    e->SetParameter("CAM_TurningFinishThickness", Variant(f.finish));
    e->SetParameter("CAM_TurningTrajectoryType", Variant(f.type));
    e->SetParameter("CAM_TurningDirection", Variant(f.side));
    op = Operation(*e, f.contour);
    if (!op || !e->DoGroove(*op)) return nullptr;
    return e;
  }

  static oracle::Blade BladeOf(const Groove& e) {
    oracle::Blade b;
    b.width = e.tool.dblToolWidth;
    b.radius = e.tool.dblCornerRadiusEff;
    b.turn = e.Builder() == PathCase::TurnExternal || e.Builder() == PathCase::TurnInternal;
    b.body = (e.Builder() == PathCase::TurnExternal || e.Builder() == PathCase::Face) ? 1 : -1;
    return b;
  }

  // The points of the work area the blade must cover: a 0.1 grid, less the band along the
  // reached profile that the corner radius leaves.
  static std::vector<std::pair<double, double>> ReachPoints(const Groove& e) {
    Contour box = e.ContWorkArea;
    geometry::ContourBoundingBox(box);
    std::vector<std::pair<double, double>> out;
    geometry::PointIntoContour pic;
    const double keep = e.tool.dblCornerRadiusEff + 0.05;
    for (double x = std::ceil(box.xMin * 10) / 10; x <= box.xMax; x += 0.1)
      for (double y = std::ceil(box.yMin * 10) / 10; y <= box.yMax; y += 0.1)
        if (pic.PointInsideContour(e.ContWorkArea, x, y) == 1 &&
            geometry::lathe::DistanceToContour(e.ContWorkFull, x, y) > keep)
          out.emplace_back(x, y);
    return out;
  }

  static void Judge(const Groove& e, const std::vector<oracle::LatheMove>& moves,
                    double feedTolerance, double rapidTolerance, const std::string& label) {
    ASSERT_FALSE(moves.empty()) << label;
    const auto blade = BladeOf(e);
    const auto v = oracle::JudgeBlade(moves, blade, RingOf(e.ContNewBlank), ReachPoints(e),
                                      feedTolerance, rapidTolerance);
    EXPECT_FALSE(v.gouge || v.rapidInside || v.unreached || v.nonFinite)
        << label << ": " << v.Describe();
    // The approach keeps the blade out of the stock the operation starts from.
    std::vector<oracle::LatheMove> approach;
    for (const auto& m : moves) {
      if (!m.rapid) break;
      approach.push_back(m);
    }
    const auto a =
        oracle::JudgeBlade(approach, blade, RingOf(e.ContBlank), {}, feedTolerance, rapidTolerance);
    EXPECT_FALSE(a.rapidInside) << label << " approach: " << a.Describe();
  }
};

TEST_F(GrooveProgramTest, ToolpathsKeepTheBladeOutOfTheFinishedStockAndReachTheProfile) {
  for (const auto& f : kFixtures) {
    SCOPED_TRACE(f.name);
    jobstore::CAMBlockSetPtr op;
    auto e = RunFixture(f, op);
    ASSERT_TRUE(e) << (Texts().empty() ? "" : Texts().back());
    const Contour& path = e->ToolPath;
    ASSERT_GT(path.NumSegm, 0);
    const double sx = e->params.Number("CAM_TurningStartPointZ");
    const double sy = e->params.Number("CAM_TurningStartPointX") / 2;
    EXPECT_NEAR(path.Segm[0].xyBeg[0], sx, 1e-9);
    EXPECT_NEAR(path.Segm[0].xyBeg[1], sy, 1e-9);
    EXPECT_NEAR(path.Segm[path.NumSegm - 1].xyEnd[0], sx, 1e-9);
    EXPECT_NEAR(path.Segm[path.NumSegm - 1].xyEnd[1], sy, 1e-9);
    std::vector<oracle::LatheMove> moves;
    for (int32_t i = 0; i < path.NumSegm; ++i) {
      if (i > 0) {
        EXPECT_NEAR(path.Segm[i].xyBeg[0], path.Segm[i - 1].xyEnd[0], 1e-9) << i;
        EXPECT_NEAR(path.Segm[i].xyBeg[1], path.Segm[i - 1].xyEnd[1], 1e-9) << i;
      }
      moves.push_back(MoveOf(path.Segm[i]));
    }
    Judge(*e, moves, 1e-3, 1e-6, f.name);
    store_->RemoveBlockSetByID(op->ID());
  }
}

TEST_F(GrooveProgramTest, LinuxCncLatheProgramsReadBackByRs274KeepTheBladeInTheGroove) {
  ncpostgen::RegisterNcPostGen();
  toolSet_->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC-LATHE"));
  const fs::path dir = fs::temp_directory_path() / ("kcam-groove-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const auto& f : kFixtures) {
    SCOPED_TRACE(f.name);
    jobstore::CAMBlockSetPtr op;
    auto e = RunFixture(f, op);
    ASSERT_TRUE(e) << (Texts().empty() ? "" : Texts().back());
    store_->SetPropertyByName("CAM_OperationsCount", Variant(int32_t{1}));
    op->SetPropertyByName("OperationNumber", Variant(int32_t{1}));
    auto generator =
        com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    generator->SetGSystem("LINUXCNC-LATHE");
    const auto program = ncpostgen::BuildJobGCode(store_, generator);
    ASSERT_TRUE(program.ok) << program.error;
    const fs::path file = dir / (std::string("groove-") + std::to_string(&f - kFixtures) + ".ngc");
    std::ofstream(file) << program.text;
    const auto run = machining::RunRs274(file, {{1, 1.6}});
    if (!run.available) {
      if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
      GTEST_SKIP() << "rs274 is not installed";
    }
    ASSERT_EQ(run.status, 0) << run.messages;
    EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
    const double sx = e->params.Number("CAM_TurningStartPointZ");
    const double sy = e->params.Number("CAM_TurningStartPointX") / 2;
    // The program's coordinates have three decimals.
    Judge(*e, oracle::ReadLatheCanon(run.canon, sx, sy), 3e-3, 1e-3, f.name);
    store_->RemoveBlockSetByID(op->ID());
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace grooving::testing
