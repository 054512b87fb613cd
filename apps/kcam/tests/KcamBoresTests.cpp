// The bores example end to end: the shipped drawing is what its builder writes, `kcam gcode`
// writes its FANUC and LINUXCNC programs, and LinuxCNC runs the LINUXCNC one to its end with
// every hole where the job put it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "HoleTable.h"
#include "KcamRun.h"
#include "MachiningOracle.h"

namespace {

using namespace kcamtest;

TEST(KcamBores, ShippedExampleIsWhatItsGeneratorWrites) {
  const fs::path made = Scratch() / "bores.kcd";
  const Result r = Execute(KCAM_MAKE_BORES, Quote(made));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(files::ReadFile(made) == files::ReadFile(Source("examples/bores.kcd")))
      << "run make-example-bores examples/bores.kcd and commit the file";
}

TEST(KcamBores, ExampleProgramsOnFanucAndLinuxCnc) {
  const fs::path example = Source("examples/bores.kcd");
  const std::string before = files::ReadFile(example);
  const Result fanuc = Kcam("gcode " + Quote(example));
  ASSERT_EQ(fanuc.status, 0) << fanuc.err;
  EXPECT_EQ(fanuc.out, files::ReadFile(Source("apps/kcam/tests/golden/bores-FANUC.nc")));
  const fs::path program = Scratch() / "bores.ngc";
  const Result linux = Kcam("gcode " + Quote(example) + " --control LINUXCNC -o " + Quote(program));
  ASSERT_EQ(linux.status, 0) << linux.err;
  const std::string text = files::ReadFile(program);
  EXPECT_EQ(text, files::ReadFile(Source("apps/kcam/tests/golden/bores-LINUXCNC.ngc")));
  EXPECT_EQ(files::ReadFile(example), before);
  const machining::Rs274Run run = machining::RunRs274(program, {{1, 10}, {4, 10}, {5, 10}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
  // The bores dwell half a second at Z -12; the tapping head goes in to Z -20 and comes back
  // out at its retraction feed.
  struct Row {
    int tool;
    double x, y, deepest, dwell, feedOut;
  };
  const Row want[] = {{4, 20, 10, -12, 0.5, 0}, {4, 40, 10, -12, 0.5, 0}, {5, 10, 20, -20, 0, 900}};
  const auto holes = machining::HoleTableOfCanon(run.canon);
  ASSERT_EQ(holes.size(), std::size(want)) << text;
  for (size_t k = 0; k < holes.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(holes[k].tool, want[k].tool);
    EXPECT_NEAR(holes[k].x, want[k].x, 1e-4);
    EXPECT_NEAR(holes[k].y, want[k].y, 1e-4);
    EXPECT_NEAR(holes[k].deepest, want[k].deepest, 1e-4);
    EXPECT_NEAR(holes[k].dwell, want[k].dwell, 1e-6);
    EXPECT_NEAR(holes[k].feedOut, want[k].feedOut, 1e-6);
  }
  // The positioning move's traverses lie at Z 30, from the tool's arrival at its plane on:
  // the new tool rises there before it crosses to the first point, then makes its two moves.
  const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
  const auto at = std::find_if(moves.begin(), moves.end(),
                               [](const machining::Move& m) { return m.z1 >= 30 - 1e-4; });
  int across = 0;
  for (const auto& m : std::vector(at, moves.end()))
    if (std::hypot(m.x1 - m.x0, m.y1 - m.y0) > 1e-6) {
      ++across;
      EXPECT_NEAR(m.z0, 30, 1e-4);
      EXPECT_NEAR(m.z1, 30, 1e-4);
    }
  EXPECT_EQ(across, 3);
}

}  // namespace
