// Properties over generated operations: one to five contours (open and closed polylines of
// lines and half arcs, circles), one to four levels, the plunge and the zig-zag entry. The
// tool centre runs on the contour itself, so every cut must lie on its contour, each contour
// must be cut whole at every level, the final depth must be reached and no rapid may enter
// the material. The same holds for the "Trajectory" the engine writes and for the LINUXCNC
// program read back by rs274.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

#include "GCGenerator.h"
#include "MathConstants.h"
#include "MillFixture.h"
#include "OperationProgram.h"

namespace profilemill::testing {
namespace {

namespace fs = std::filesystem;
using machining::Move;

// One drawn piece of a contour in the plane: a line, an arc about (cx, cy) in the sense
// `rot`, or a whole circle.
struct Piece {
  enum Kind { Line, Arc, Circle } kind = Line;
  double ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0, r = 0;
  int rot = 1;
};

double Angle(double y, double x) {
  const double a = std::atan2(y, x);
  return a < 0 ? a + 2 * kcam::kPi : a;
}

// The sweep of an arc from its start in its sense, in (0, 2 pi]; a full turn when the ends
// meet.
double Sweep(double ax, double ay, double bx, double by, double cx, double cy, int rot) {
  double s = rot * (Angle(by - cy, bx - cx) - Angle(ay - cy, ax - cx));
  while (s <= 1e-12) s += 2 * kcam::kPi;
  return s;
}

double DistanceToLine(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

double DistanceToArc(double px, double py, double ax, double ay, double bx, double by, double cx,
                     double cy, int rot) {
  const double r = std::hypot(ax - cx, ay - cy);
  const double sweep = Sweep(ax, ay, bx, by, cx, cy, rot);
  double at = rot * (Angle(py - cy, px - cx) - Angle(ay - cy, ax - cx));
  while (at < 0) at += 2 * kcam::kPi;
  while (at > 2 * kcam::kPi) at -= 2 * kcam::kPi;
  if (at <= sweep + 1e-12) return std::abs(std::hypot(px - cx, py - cy) - r);
  return std::min(std::hypot(px - ax, py - ay), std::hypot(px - bx, py - by));
}

double Distance(const Piece& p, double x, double y) {
  switch (p.kind) {
    case Piece::Line:
      return DistanceToLine(x, y, p.ax, p.ay, p.bx, p.by);
    case Piece::Arc:
      return DistanceToArc(x, y, p.ax, p.ay, p.bx, p.by, p.cx, p.cy, p.rot);
    case Piece::Circle:
      return std::abs(std::hypot(x - p.cx, y - p.cy) - p.r);
  }
  return 1e300;
}

double Distance(const Move& m, double x, double y) {
  if (!m.arc) return DistanceToLine(x, y, m.x0, m.y0, m.x1, m.y1);
  return DistanceToArc(x, y, m.x0, m.y0, m.x1, m.y1, m.cx, m.cy, m.rot);
}

// Points every `step` along a piece or a move in the plane.
template <class F>
void Sample(bool arc, double ax, double ay, double bx, double by, double cx, double cy, int rot,
            double step, F&& f) {
  if (!arc) {
    const int n = std::max(1, static_cast<int>(std::hypot(bx - ax, by - ay) / step));
    for (int i = 0; i <= n; ++i) f(ax + (bx - ax) * i / n, ay + (by - ay) * i / n);
    return;
  }
  const double r = std::hypot(ax - cx, ay - cy), a0 = std::atan2(ay - cy, ax - cx);
  const double sweep = Sweep(ax, ay, bx, by, cx, cy, rot);
  const int n = std::max(2, static_cast<int>(r * sweep / step));
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + rot * sweep * i / n;
    f(cx + r * std::cos(a), cy + r * std::sin(a));
  }
}

void SamplePiece(const Piece& p, double step, const std::function<void(double, double)>& f) {
  if (p.kind == Piece::Circle) {
    Sample(true, p.cx + p.r, p.cy, p.cx + p.r, p.cy, p.cx, p.cy, 1, step, f);
    return;
  }
  Sample(p.kind == Piece::Arc, p.ax, p.ay, p.bx, p.by, p.cx, p.cy, p.rot, step, f);
}

struct Generated {
  std::vector<std::vector<Piece>> contours;
  std::vector<host::GraphicPtr> graphics;
  std::string entry;
  double D = 10, pass = 1, finalZ = -1;
  int levels = 1;
};

// A contour in the cell at (ox, oy): an open or closed polyline whose sides are lines or half
// arcs over the side, or a circle.
std::vector<Piece> MakeContour(std::mt19937& rng, host::Graphics& g, double ox, double oy,
                               host::GraphicPtr& graphic) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Piece> pieces;
  const double kind = unit(rng);
  if (kind < 0.2) {
    Piece c;
    c.kind = Piece::Circle;
    c.cx = ox + 40;
    c.cy = oy + 40;
    c.r = 5 + 25 * unit(rng);
    graphic = host::testing::AddCircle(g, c.cx, c.cy, c.r);
    return {c};
  }
  const bool closed = kind < 0.6;
  const int n = 3 + static_cast<int>(unit(rng) * 4);
  std::vector<std::pair<double, double>> pts;
  if (closed) {
    const double r = 15 + 20 * unit(rng), a0 = unit(rng) * 2 * kcam::kPi;
    for (int i = 0; i < n; ++i) {
      const double a = a0 + (i + 0.3 * unit(rng)) * 2 * kcam::kPi / n;
      pts.push_back({ox + 40 + r * std::cos(a), oy + 40 + r * std::sin(a)});
    }
    pts.push_back(pts.front());
  } else {
    pts.push_back({ox + 5, oy + 5 + 70 * unit(rng)});
    for (int i = 0; i < n; ++i)
      pts.push_back({ox + 5 + 70.0 * (i + 1) / n, oy + 5 + 70 * unit(rng)});
  }
  host::testing::PolylineBuilder b(g);
  b.MoveTo(pts[0].first, pts[0].second);
  for (size_t i = 1; i < pts.size(); ++i) {
    Piece p;
    p.ax = pts[i - 1].first;
    p.ay = pts[i - 1].second;
    p.bx = pts[i].first;
    p.by = pts[i].second;
    // Never the first side: the ramp runs along a first line when there is one.
    if (i > 1 && unit(rng) < 0.35) {
      p.kind = Piece::Arc;
      p.cx = (p.ax + p.bx) / 2;
      p.cy = (p.ay + p.by) / 2;
      p.rot = unit(rng) < 0.5 ? 1 : -1;
      b.ArcTo(p.bx, p.by, p.cx, p.cy, p.rot == 1);
    } else {
      b.LineTo(p.bx, p.by);
    }
    pieces.push_back(p);
  }
  graphic = b.Graphic();
  return pieces;
}

Generated Generate(std::mt19937& rng, host::Graphics& g) {
  std::uniform_real_distribution<double> unit(0, 1);
  Generated out;
  const int count = 1 + static_cast<int>(unit(rng) * 5);
  for (int i = 0; i < count; ++i) {
    host::GraphicPtr graphic;
    out.contours.push_back(MakeContour(rng, g, 100.0 * i, 100.0 * (i % 2), graphic));
    out.graphics.push_back(graphic);
  }
  out.entry = unit(rng) < 0.5 ? "Plunge" : "Zig-Zag";
  out.D = 3 + 7 * unit(rng);
  out.levels = 1 + static_cast<int>(unit(rng) * 4);
  // Passes the program writes exactly with its three decimals.
  out.pass = 0.5 + 0.25 * static_cast<int>(unit(rng) * 8);
  out.finalZ = -out.pass * out.levels;
  return out;
}

constexpr double kRapid = 5, kClear = 1;

// The checks of one operation's moves; `tol` the positional tolerance of their source.
void CheckMoves(const std::vector<Move>& moves, const Generated& op, double tol, bool fromEngine,
                const std::string& label) {
  ASSERT_FALSE(moves.empty()) << label;
  if (fromEngine) {
    EXPECT_NEAR(moves.front().z0, kRapid, 1e-9) << label;
    EXPECT_NEAR(moves.back().z1, kRapid, 1e-9) << label;
  } else {
    EXPECT_GE(moves.back().z1, kRapid - tol) << label;
  }
  double lowest = 1e300;
  std::vector<double> levels;
  for (int l = 1; l <= op.levels; ++l) levels.push_back(-op.pass * l);
  for (size_t i = 0; i < moves.size(); ++i) {
    const Move& m = moves[i];
    if (i > 0) {
      const Move& p = moves[i - 1];
      ASSERT_LT(std::hypot(std::hypot(m.x0 - p.x1, m.y0 - p.y1), m.z0 - p.z1),
                fromEngine ? 1e-5 : tol)
          << label << " move " << i;
    }
    lowest = std::min({lowest, m.z0, m.z1});
    if (m.rapid) {
      if (!machining::IsStraightClimb(m, tol)) {
        EXPECT_GE(std::min(m.z0, m.z1), kClear - tol) << label << " rapid " << i;
      }
      continue;
    }
    // A feed move: in the plane it lies on a contour (plunges and ramps too); when it runs
    // level below the top it runs at a level.
    double worst = 0;
    Sample(m.arc, m.x0, m.y0, m.x1, m.y1, m.cx, m.cy, m.rot, 0.5, [&](double x, double y) {
      double best = 1e300;
      for (const auto& c : op.contours)
        for (const Piece& p : c) best = std::min(best, Distance(p, x, y));
      worst = std::max(worst, best);
    });
    EXPECT_LT(worst, tol) << label << " move " << i << " leaves its contour";
    if (std::abs(m.z0 - m.z1) < 1e-9 && m.z0 < 0) {
      const bool atLevel = std::any_of(levels.begin(), levels.end(),
                                       [&](double z) { return std::abs(z - m.z0) < tol; });
      EXPECT_TRUE(atLevel) << label << " move " << i << " at z " << m.z0;
    }
  }
  EXPECT_NEAR(lowest, op.finalZ, fromEngine ? 1e-6 : 1e-4) << label;
  // At every level each contour is cut whole.
  for (double z : levels) {
    std::vector<const Move*> cuts;
    for (const Move& m : moves)
      if (!m.rapid && std::abs(m.z0 - z) < tol && std::abs(m.z1 - z) < tol) cuts.push_back(&m);
    for (size_t c = 0; c < op.contours.size(); ++c) {
      double worst = 0;
      for (const Piece& p : op.contours[c])
        SamplePiece(p, 0.5, [&](double x, double y) {
          double best = 1e300;
          for (const Move* m : cuts) best = std::min(best, Distance(*m, x, y));
          worst = std::max(worst, best);
        });
      EXPECT_LT(worst, tol) << label << " contour " << c << " not cut whole at " << z;
    }
  }
}

class MillPropertyTest : public MillTest {
 protected:
  std::shared_ptr<Mill> Engine(const Generated& op) {
    toolSet_->GetToolByPosition(1)->SetPropByName("Diameter", Variant(op.D));
    auto e = NewEngine(kRapid, kClear);
    e->SetParameter("FinalZDepth", Variant(op.finalZ));
    e->SetParameter("CAM_MillDepthOnPass", Variant(op.pass));
    e->SetParameter("CAM_MillEntryMethod", Variant(op.entry));
    return e;
  }
  static std::string Label(int i, const Generated& op) {
    return "op " + std::to_string(i) + " contours " + std::to_string(op.contours.size()) +
           " levels " + std::to_string(op.levels) + " " + op.entry + " D " + std::to_string(op.D);
  }
};

TEST_F(MillPropertyTest, GeneratedOperationsCutOnTheirContours) {
  std::mt19937 rng(20261217);
  for (int i = 0; i < 100; ++i) {
    const Generated op = Generate(rng, d_->Graphics());
    const std::string label = Label(i, op);
    auto e = Engine(op);
    auto bs = BlockSet(*e, op.graphics);
    ASSERT_TRUE(e->DoMill(*bs)) << label << ::testing::PrintToString(Texts());
    CheckMoves(machining::MovesOfToolpath(Toolpath(*bs)), op, 1e-6, true, label);
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(MillPropertyTest, ProgramsReadBackByRs274CutOnTheirContours) {
  ncpostgen::RegisterNcPostGen();
  d_->Properties().Set("$LUNITSYS", int16_t{2});
  toolSet_->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC"));
  auto tool = toolSet_->GetToolByPosition(1);
  tool->SetPropByName("CAM_ToolType", Variant("Mill"));
  tool->SetPropByName("Speed", Variant(int32_t{8000}));
  tool->SetPropByName("Feed", Variant(400.0));
  store_->GetGCodeUnit()->SetPropertyByName("CAM_GCodeUnitsSystem", Variant(int32_t{1}));

  std::mt19937 rng(1217);
  const fs::path dir = fs::temp_directory_path() / ("kcam-profile-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (int i = 0; i < 10; ++i) {
    const Generated op = Generate(rng, d_->Graphics());
    const std::string label = Label(i, op) + " (rs274)";
    auto e = Engine(op);
    auto bs = BlockSet(*e, op.graphics);
    ASSERT_TRUE(e->DoMill(*bs)) << label;
    const auto program = machining::RunOperationProgram(
        store_, bs, "LINUXCNC", dir / ("profile-" + std::to_string(i) + ".ngc"), {{1, op.D}});
    ASSERT_TRUE(program.error.empty()) << program.error;
    const machining::Rs274Run& run = program.run;
    if (!run.available) {
      if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
      GTEST_SKIP() << "rs274 is not installed";
    }
    ASSERT_EQ(run.status, 0) << run.messages;
    // The program's coordinates and arc centres have three decimals each.
    // The interpreter starts at the machine's origin: the moves up to the first that reaches
    // the rapid plane bring the tool there.
    auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
    const auto up = std::find_if(moves.begin(), moves.end(),
                                 [](const Move& m) { return m.z1 >= kRapid - 1e-3; });
    ASSERT_NE(up, moves.end()) << run.canon;
    moves.erase(moves.begin(), up + 1);
    CheckMoves(moves, op, 3e-3, false, label);
    if (::testing::Test::HasFailure()) break;
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace profilemill::testing
