// The engraving as a machine runs it: texts of hand-made letters engraved with both entries
// on one to three levels, written as a LINUXCNC program and read back by rs274. Every
// feed move lies on a letter stroke in plan, the tool reaches the engraving depth along
// every stroke, and no rapid move goes below the clear plane.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "GCGenerator.h"
#include "MachiningOracle.h"
#include "ObjectFactory.h"
#include "TextFixture.h"

namespace textmill::testing::textprogram {
namespace {

using com::Variant;
namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979;

// Distance in plan from (x, y) to the segment.
double ToSegment(double x, double y, const geometry::Segment& s) {
  const double ax = s.xyBeg[0], ay = s.xyBeg[1], bx = s.xyEnd[0], by = s.xyEnd[1];
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  // The projection of the point on the line, as a fraction of the segment's length. Clamping makes
  // a point beyond an end measure to that end: for (5, 1) and the segment (0, 0)-(2, 0) it goes
  // from 2.5 to 1, and the distance is hypot(3, 1). A segment without length counts as its start
  // point.
  double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// Whether the whole move lies on one drawn stroke in plan.
bool OnAStroke(const machining::Move& m, const std::vector<geometry::Contour>& strokes, double tol) {
  for (const auto& c : strokes)
    for (int32_t i = 0; i < c.NumSegm; ++i) {
      const auto& s = c.Segm[i];
      if (s.UpDown != 1) continue;
      // Both ends must be near the same stroke, and then everything between them is too. A move
      // that cuts a corner from one stroke to the next is not accepted, although each end lies on
      // a stroke.
      if (ToSegment(m.x0, m.y0, s) <= tol && ToSegment(m.x1, m.y1, s) <= tol) return true;
    }
  return false;
}

// A closed ring letter: an outer polygon and, after a pen-up move, an inner one.
Letter Ring(double cx, double cy, double r, int sides, std::mt19937& rng) {
  std::uniform_real_distribution<double> jitter(0.85, 1.1);
  Letter l;
  // The inner polygon has half the radius. With 5 sides each one takes 6 vertices, which gives 5 +
  // 5 strokes and one jump.
  for (double scale : {1.0, 0.5}) {
    const size_t start = l.size();
    for (int k = 0; k <= sides; ++k) {
      const int kk = k % sides;
      const double a = 2 * kPi * kk / sides;
      const double rr = r * scale * (kk == 0 ? 1.0 : jitter(rng));
      if (k == sides) {
        // The closing vertex copies the stored first one, so the ring closes exactly, without
        // rounding.
        l.push_back({std::get<0>(l[start]), std::get<1>(l[start]), true});
      } else {
        // The first vertex of each polygon is pen-up, which turns the way from the outer to the
        // inner polygon into a jump.
        l.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a), k != 0});
      }
    }
  }
  return l;
}

class TextProgramTest : public TextTest {};

TEST_F(TextProgramTest, ProgramsReadBackByRs274StayOnTheStrokes) {
  // The generator is created by its program id further down, so its class has to be registered
  // first.
  ncpostgen::RegisterNcPostGen();
  d_->Properties().Set("$LUNITSYS", int16_t{2});
  toolSet_->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC"));
  auto tool = toolSet_->GetToolByPosition(1);
  tool->SetPropByName("CAM_ToolType", Variant("Mill"));
  tool->SetPropByName("Speed", Variant(int32_t{12000}));
  tool->SetPropByName("Feed", Variant(300.0));
  // These sizes agree with the fixture's blank, which spans -10 to 30 in plan and reaches 10 below
  // zero.
  part_->SetPropertyByName("CAM_PartBlankBodyLength", Variant(40.0));
  part_->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(40.0));
  part_->SetPropertyByName("CAM_PartBlankBodyHeight", Variant(-10.0));
  part_->SetPropertyByName("MaterialZTop", Variant(0.0));
  store_->GetGCodeUnit()->SetPropertyByName("CAM_GCodeUnitsSystem", Variant(int32_t{1}));

  std::mt19937 rng(2027);
  std::uniform_real_distribution<double> unit(0, 1);
  // The process id keeps test runs that go on at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("kcam-text-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (int i = 0; i < 4; ++i) {
    // The four rounds are plunge on 1 level, zig-zag on 2, plunge on 3 and zig-zag on 1.
    const bool zigZag = i % 2 == 1;
    const int levels = 1 + i % 3;
    // Each level is 0.25 deep, the same as the depth per pass set below, so 3 levels end at -0.75.
    const double finalZ = -0.25 * levels, clearZ = 1;
    std::vector<host::GraphicPtr> texts{
        Text("IH", {LetterI(), LetterH(6.04)}),
        Text("O", {Ring(0, 0, 3 + 2 * unit(rng), 5 + static_cast<int>(unit(rng) * 4), rng)},
             25, 5)};
    // One round engraves the O first, so the travel between the texts is also run the other way.
    if (i % 3 == 2) std::swap(texts[0], texts[1]);
    auto e = ExampleEngine();
    e->SetParameter("RapidZPlane", Variant(5.0));
    e->SetParameter("ClearPlaneHeight", Variant(clearZ));
    e->SetParameter("FinalZDepth", Variant(finalZ));
    e->SetParameter("CAM_MillDepthOnPass", Variant(0.25));
    e->SetParameter("CAM_MillEntryMethod", Variant(zigZag ? "Zig-Zag" : "Plunge"));
    auto bs = MakeBlockSet(*e, texts);
    ASSERT_TRUE(e->DoMillText(*bs)) << i;
    // The reference strokes are read from the texts, not from the toolpath, and all moves of the
    // program are measured against them.
    std::vector<geometry::Contour> strokes(texts.size());
    for (size_t t = 0; t < texts.size(); ++t) ReadTextContour(*texts[t], strokes[t]);

    // Clears the store, the block set of the round before included, so that the program holds this
    // operation alone. Index 0 is read anew after each removal.
    while (store_->GetBlockSetsCount() > 0)
      store_->RemoveBlockSetByID(store_->GetBlockSetByInd(0)->ID());
    ASSERT_TRUE(store_->InsertBlockSet(bs));
    store_->SetPropertyByName("CAM_OperationsCount", Variant(int32_t{1}));
    bs->SetPropertyByName("OperationNumber", Variant(int32_t{1}));
    auto generator =
        com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    generator->SetGSystem("LINUXCNC");
    const auto program = ncpostgen::BuildJobGCode(store_, generator);
    ASSERT_TRUE(program.ok) << program.error;
    const fs::path file = dir / ("text-" + std::to_string(i) + ".ngc");
    std::ofstream(file) << program.text;
    // The interpreter gets tool 1 with diameter 0.5, the tool that the fixture has put into the
    // tool set.
    const machining::Rs274Run run = machining::RunRs274(file, {{1, 0.5}});
    if (!run.available) {
      // On a build server the test may not be skipped unnoticed, so there an absent interpreter is
      // a failure.
      if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
      GTEST_SKIP() << "rs274 is not installed";
    }
    ASSERT_EQ(run.status, 0) << run.messages;
    const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
    ASSERT_FALSE(moves.empty()) << run.canon;
    // The program's coordinates have three decimals.
    const double tol = 2e-3;
    const std::string label = "program " + std::to_string(i) + (zigZag ? " zig-zag" : " plunge") +
                              ", " + std::to_string(levels) + " levels";
    // Starts at the material's top: a program that never cuts leaves it at 0 and fails against the
    // final depth.
    double deepest = 0;
    std::vector<machining::Move> atDepth;
    // The program's preamble brings the tool from the machine's start to the rapid plane.
    bool started = false;
    for (const auto& m : moves) {
      if (!started) {
        // The rapid that ends at R is itself skipped, since it may start anywhere; checking begins
        // with the next move.
        started = m.rapid && std::abs(m.z1 - 5.0) < tol;
        continue;
      }
      if (m.rapid) {
        EXPECT_GE(std::min(m.z0, m.z1), clearZ - tol) << label;
        continue;
      }
      deepest = std::min({deepest, m.z0, m.z1});
      EXPECT_GE(std::min(m.z0, m.z1), finalZ - 1e-4) << label;
      // The lower end decides, so a ramp line that enters the material from above counts too.
      // Moves without travel in plan, such as plunges, are left out of the stroke check.
      const bool inMaterial = std::min(m.z0, m.z1) < -1e-4;
      const bool moving = std::hypot(m.x1 - m.x0, m.y1 - m.y0) > tol;
      if (inMaterial && moving) {
        EXPECT_TRUE(OnAStroke(m, strokes, tol))
            << label << ": (" << m.x0 << ", " << m.y0 << ", " << m.z0 << ") -> (" << m.x1
            << ", " << m.y1 << ", " << m.z1 << ")";
      }
      // Both ends must be at the final depth. Ramp legs and plunges, which merely touch it, prove
      // nothing about an engraved stroke.
      if (std::abs(m.z0 - finalZ) < 1e-4 && std::abs(m.z1 - finalZ) < 1e-4) atDepth.push_back(m);
    }
    EXPECT_NEAR(deepest, finalZ, 1e-4) << label;
    // Every stroke is engraved at the final depth along its whole length.
    for (const auto& c : strokes)
      for (int32_t k = 0; k < c.NumSegm; ++k) {
        const auto& s = c.Segm[k];
        if (s.UpDown != 1 || s.L < 1e-3) continue;
        geometry::Segment probe = s;
        bool covered = false;
        for (const auto& m : atDepth) {
          // The roles are swapped here: the machine's move becomes the segment and the stroke's
          // ends are the points. One single move has to reach both ends, so a stroke cut halfway
          // is not taken as covered.
          probe.xyBeg = {m.x0, m.y0, 0};
          probe.xyEnd = {m.x1, m.y1, 0};
          covered = covered || (ToSegment(s.xyBeg[0], s.xyBeg[1], probe) <= tol &&
                                ToSegment(s.xyEnd[0], s.xyEnd[1], probe) <= tol);
        }
        EXPECT_TRUE(covered) << label << ": stroke (" << s.xyBeg[0] << ", " << s.xyBeg[1]
                             << ") -> (" << s.xyEnd[0] << ", " << s.xyEnd[1] << ")";
      }
    // The body is added while the operation's graphic still exists. After that the graphic and the
    // texts are deleted, so the next round does not find them in the drawing.
    ASSERT_TRUE(e->AddBodyToPart(*bs));
    bs->GetGraphic()->Delete();
    for (auto& t : texts) t->Delete();
  }
  // After a failure the programs stay on disk, where they can be run again by hand.
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace textmill::testing::textprogram
