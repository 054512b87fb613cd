// Properties over generated chains: star polygons with or without filleted corners and open
// chains, offset to either side by 0.5 to 1 tool diameter, with every entry, with and
// without a finish pass, on one to three levels. The toolpath keeps its distance from the
// chain on the chosen side, reaches the final depth along the whole pass, joins up, starts
// and ends at the rapid plane and never rapids through the material. The same holds for the
// "Trajectory" the engine writes and for the LINUXCNC program read back by rs274.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "ChainBand.h"
#include "ChainFixture.h"
#include "ContourGeometry.h"
#include "GCGenerator.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "OperationProgram.h"

namespace chainmill::testing {
namespace {

using com::Variant;
using geometry::Contour;
using geometry::Segment;
namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979;

// Lines through the points, each corner rounded by `fillet` where the sides allow it.
Contour Filleted(const Points& pts, double fillet, bool closed) {
  if (fillet <= 0) return Chain(pts);
  const size_t n = pts.size() - (closed ? 1 : 0);  // distinct vertices
  struct Corner {
    double ax, ay, bx, by, cx, cy;
    int rot;
    bool round = false;
  };
  std::vector<Corner> corners(n);
  for (size_t i = 0; i < n; ++i) {
    if (!closed && (i == 0 || i == n - 1)) continue;
    const auto& p = pts[(i + n - 1) % n];
    const auto& v = pts[i];
    const auto& q = pts[(i + 1) % n];
    const double l1 = std::hypot(v.first - p.first, v.second - p.second);
    const double l2 = std::hypot(q.first - v.first, q.second - v.second);
    const double u1x = (v.first - p.first) / l1, u1y = (v.second - p.second) / l1;
    const double u2x = (q.first - v.first) / l2, u2y = (q.second - v.second) / l2;
    const double cross = u1x * u2y - u1y * u2x, dot = u1x * u2x + u1y * u2y;
    const double turn = std::atan2(cross, dot);
    if (std::abs(turn) < 1e-3 || std::abs(turn) > kPi - 0.2) continue;
    const double t = fillet * std::tan(std::abs(turn) / 2);
    if (t > 0.45 * std::min(l1, l2)) continue;
    Corner& c = corners[i];
    c.round = true;
    c.ax = v.first - t * u1x;
    c.ay = v.second - t * u1y;
    c.bx = v.first + t * u2x;
    c.by = v.second + t * u2y;
    c.rot = turn > 0 ? 1 : -1;
    c.cx = c.ax - c.rot * fillet * u1y;
    c.cy = c.ay + c.rot * fillet * u1x;
  }
  Contour out;
  auto line = [&](double x0, double y0, double x1, double y1) {
    const Contour l = Chain({{x0, y0}, {x1, y1}});
    out.AddSegment(l.Segm[0]);
  };
  auto startOf = [&](size_t i) {
    return corners[i].round ? std::make_pair(corners[i].bx, corners[i].by) : pts[i];
  };
  auto endAt = [&](size_t i) {
    return corners[i].round ? std::make_pair(corners[i].ax, corners[i].ay) : pts[i];
  };
  const size_t sides = closed ? n : n - 1;
  for (size_t k = 0; k < sides; ++k) {
    const size_t i = k, j = (k + 1) % n;
    const auto a = startOf(i), b = endAt(j);
    line(a.first, a.second, b.first, b.second);
    if (corners[j].round && (closed || j != 0)) {
      const Corner& c = corners[j];
      Segment s;
      s.SegType = geometry::segtype::kArc;
      s.xyBeg = {c.ax, c.ay, 0};
      s.xyEnd = {c.bx, c.by, 0};
      s.xyCent = {c.cx, c.cy, 0};
      s.R = fillet;
      s.Rot = static_cast<int16_t>(c.rot);
      geometry::ArcMidPoint(c.cx, c.cy, c.ax, c.ay, c.bx, c.by, fillet, s.Rot, s.xyMid[0],
                            s.xyMid[1]);
      geometry::ArcEndTangents(c.ax, c.ay, c.bx, c.by, c.cx, c.cy, fillet, s.Rot, s.Alp[0],
                               s.Alp[1]);
      out.AddSegment(s);
    }
  }
  return out;
}

struct Generated {
  Contour chain;
  bool closed = false;
};

Generated Star(std::mt19937& rng) {
  std::uniform_int_distribution<int> points(4, 8);
  std::uniform_real_distribution<double> outer(30, 45), inner(16, 26), jitter(-0.15, 0.15),
      fillet(0.5, 3), coin(0, 1);
  const int k = points(rng);
  Points pts;
  for (int i = 0; i < 2 * k; ++i) {
    const double a = (i + jitter(rng)) * kPi / k;
    const double r = i % 2 == 0 ? outer(rng) : inner(rng);
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  pts.push_back(pts.front());
  Generated g;
  g.closed = true;
  g.chain = Filleted(pts, coin(rng) < 0.5 ? fillet(rng) : 0, true);
  if (coin(rng) < 0.3) geometry::ReverseContour(g.chain);
  return g;
}

Generated Open(std::mt19937& rng) {
  std::uniform_int_distribution<int> sides(1, 5);
  std::uniform_real_distribution<double> heading(-1.0, 1.0), length(15, 40), fillet(0.5, 3),
      coin(0, 1);
  Points pts{{0, 0}};
  const int n = sides(rng);
  for (int i = 0; i < n; ++i) {
    const double a = heading(rng), l = length(rng);
    pts.push_back({pts.back().first + l * std::cos(a), pts.back().second + l * std::sin(a)});
  }
  Generated g;
  g.chain = Filleted(pts, coin(rng) < 0.5 ? fillet(rng) : 0, false);
  return g;
}

// The side of the chain the passes lie on, in the chain's own direction.
int SideOf(const Generated& g, const std::string& direction) {
  if (!g.closed) return direction == "External" ? -1 : 1;
  const int left = geometry::ContourOrientation(g.chain) == 1 ? 1 : -1;  // inside
  return direction == "Internal" ? left : -left;
}

struct Setting {
  std::string direction, entry;
  double offset = 0, thickness = 0, D = 10;
  int levels = 1;
  bool finish = false;
};

// A random setting; a tool of diameter `D` when given.
Setting RandomSetting(std::mt19937& rng, double D = 0) {
  std::uniform_real_distribution<double> unit(0, 1);
  static const char* entries[] = {"Plunge", "ZigZag", "Arc"};
  Setting s;
  s.D = 4 + 6 * unit(rng);
  if (D > 0) s.D = D;
  s.direction = unit(rng) < 0.5 ? "Internal" : "External";
  s.entry = entries[static_cast<int>(unit(rng) * 3) % 3];
  s.offset = s.D * (0.5 + 0.5 * unit(rng));
  s.finish = unit(rng) < 0.5;
  s.thickness = s.finish ? 0.2 + 0.8 * unit(rng) : 0;
  s.levels = 1 + static_cast<int>(unit(rng) * 3) % 3;
  return s;
}

ChainMillState StateOf(const Setting& s) {
  std::vector<double> levels;
  for (int l = 1; l <= s.levels; ++l) levels.push_back(-2.0 * l);
  ChainMillState st = State(levels, s.direction, s.offset, s.entry);
  st.ToolDiameter = s.D;
  st.FinishThickness = s.thickness;
  st.FinishPass = s.finish;
  return st;
}

// The checks of one toolpath as the builder or the engine made it.
void CheckToolpath(const Contour& traj, const Generated& g, const Setting& s,
                   const ChainMillState& st, const geometry::Contours* passes,
                   const std::string& label) {
  ASSERT_GT(traj.NumSegm, 0) << label;
  for (int32_t i = 1; i < traj.NumSegm; ++i)
    for (int k = 0; k < 3; ++k)
      ASSERT_NEAR(traj.Segm[i].xyBeg[k], traj.Segm[i - 1].xyEnd[k], 1e-5) << label << " move " << i;
  EXPECT_NEAR(traj.Segm[0].xyBeg[2], st.RapidZPlane, 1e-9) << label;
  EXPECT_NEAR(traj.Segm[traj.NumSegm - 1].xyEnd[2], st.RapidZPlane, 1e-9) << label;
  const auto moves = machining::MovesOfToolpath(traj);
  for (int32_t i = 0; i < traj.NumSegm; ++i) {
    // Below the clear plane a rapid only climbs straight out of the cut.
    if (traj.Segm[i].UpDown != 0 || machining::IsStraightClimb(moves[static_cast<size_t>(i)])) continue;
    EXPECT_GE(std::min(traj.Segm[i].xyBeg[2], traj.Segm[i].xyEnd[2]), st.ClearPlaneHeight - 1e-9)
        << label << " rapid " << i;
  }
  machining::BandJob job;
  job.chain = g.chain;
  job.side = SideOf(g, s.direction);
  job.distance = s.offset;
  job.finalZ = st.ZLevels.back();
  const auto v = machining::JudgeBand(machining::MovesOfToolpath(traj), job);
  EXPECT_TRUE(v.Clean()) << label << ": " << v.Describe();
  if (!passes) return;
  // At the final depth the cutting moves follow the whole of every pass.
  for (int32_t p = 0; p < passes->NumCont; ++p) {
    const Contour& pass = passes->Cont[p];
    for (int32_t i = 0; i < pass.NumSegm; ++i) {
      bool found = false;
      for (int32_t m = 0; m < traj.NumSegm && !found; ++m) {
        const Segment& t = traj.Segm[m];
        found = t.UpDown == 1 && std::abs(t.xyBeg[2] - job.finalZ) < 1e-9 &&
                std::hypot(t.xyEnd[0] - pass.Segm[i].xyEnd[0], t.xyEnd[1] - pass.Segm[i].xyEnd[1]) <
                    1e-6;
      }
      EXPECT_TRUE(found) << label << " pass " << p << " segment " << i;
    }
  }
}

TEST(ChainProperties, GeneratedChainsKeepTheirBand) {
  std::mt19937 rng(20261217);
  int built = 0;
  for (int i = 0; i < 100; ++i) {
    const Generated g = i < 50 ? Star(rng) : Open(rng);
    const Setting s = RandomSetting(rng);
    const std::string label = std::string(g.closed ? "closed " : "open ") + std::to_string(i) +
                              " " + s.direction + " " + s.entry + " D " + std::to_string(s.D) +
                              " offset " + std::to_string(s.offset) + " finish " +
                              std::to_string(s.thickness) + " levels " + std::to_string(s.levels);
    const Built b = Build(g.chain, StateOf(s));
    if (!b.ok) continue;
    ++built;
    CheckToolpath(b.traj, g, s, b.state, &b.passes, label);
  }
  // An inside offset of a narrow star may leave nothing; nearly every case builds.
  EXPECT_GE(built, 90);
}

// A millimetre drawing with a LinuxCNC tool set (T1, a flat end mill), the part, and one
// chain operation made through the store; the engine's toolpath and the LINUXCNC program
// read back by rs274 are both judged.
class ChainProgramTest : public ChainEngineTest {};

TEST_F(ChainProgramTest, ProgramsReadBackByRs274KeepTheBand) {
  UseLinuxCnc();
  auto tool = toolSet_->GetToolByPosition(1);

  std::mt19937 rng(1217);
  const fs::path dir = fs::temp_directory_path() / ("kcam-chain-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (int i = 0; i < 8; ++i) {
    Generated g = i % 2 == 0 ? Star(rng) : Open(rng);
    // The drawn chain is a polyline of lines: drop the fillets for the drawing.
    Points pts;
    pts.push_back({g.chain.Segm[0].xyBeg[0], g.chain.Segm[0].xyBeg[1]});
    for (int32_t k = 0; k < g.chain.NumSegm; ++k)
      pts.push_back({g.chain.Segm[k].xyEnd[0], g.chain.Segm[k].xyEnd[1]});
    g.chain = Chain(pts);
    const Setting s = RandomSetting(rng, 10);
    tool->SetPropByName("Diameter", Variant(s.D));
    auto e = NewEngine();
    e->SetParameter("RapidZPlane", Variant(5.0));
    e->SetParameter("ClearPlaneHeight", Variant(1.0));
    e->SetParameter("FinalZDepth", Variant(-2.0 * s.levels));
    e->SetParameter("CAM_MillDepthOnPass", Variant(2.0));
    e->SetParameter("CAM_MillOffsetDirection", Variant(s.direction));
    e->SetParameter("CAM_MillOffsetAmount", Variant(s.offset));
    e->SetParameter("CAM_MillFinishThickness", Variant(s.thickness));
    e->SetParameter("CAM_MillEntryMethod",
                    Variant(s.entry == "ZigZag" ? std::string("Zig-Zag") : s.entry));
    auto bs = MakeBlockSet(*e, Polyline(pts));
    if (!e->DoMillChainOffset(*bs)) continue;
    const std::string label = "program " + std::to_string(i) + " " + s.direction + " " + s.entry +
                              " offset " + std::to_string(s.offset);
    const Contour traj = Toolpath(*bs);
    ChainMillState st = StateOf(s);
    CheckToolpath(traj, g, s, st, nullptr, label + " (Trajectory)");

    const auto program = machining::RunOperationProgram(
        store_, bs, "LINUXCNC", dir / ("chain-" + std::to_string(i) + ".ngc"), {{1, s.D}});
    ASSERT_TRUE(program.error.empty()) << program.error;
    const machining::Rs274Run& run = program.run;
    if (!run.available) {
      if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
      GTEST_SKIP() << "rs274 is not installed";
    }
    ASSERT_EQ(run.status, 0) << run.messages;
    machining::BandJob job;
    job.chain = g.chain;
    job.side = SideOf(g, s.direction);
    job.distance = s.offset;
    job.finalZ = -2.0 * s.levels;
    // The program's coordinates and arc centres have three decimals each.
    job.tolerance = 3e-3;
    job.depthTolerance = 1e-4;
    const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
    ASSERT_FALSE(moves.empty()) << run.canon;
    const auto v = machining::JudgeBand(moves, job);
    EXPECT_TRUE(v.Clean()) << label << " (rs274): " << v.Describe();
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace chainmill::testing
