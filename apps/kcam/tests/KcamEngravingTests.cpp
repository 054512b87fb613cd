// The engraving example end to end: the drawing its builder writes from the shipped font,
// the golden FANUC and LINUXCNC programs, and the LINUXCNC program through LinuxCNC's
// RS-274/NGC interpreter, every rapid above the clear plane and every cut between it and
// the final depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Files.h"
#include "KcamRun.h"
#include "MachiningOracle.h"

namespace {

using namespace kcamtest;

constexpr double kClear = 1, kFinal = -0.5;

TEST(KcamEngraving, ShippedExampleIsWhatItsGeneratorWrites) {
  fs::path made = Scratch() / "engraving.kcd";
  Result r = Execute(KCAM_MAKE_ENGRAVING, Quote(made));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(files::ReadFile(made) == files::ReadFile(Source("examples/engraving.kcd")))
      << "run make-example-engraving examples/engraving.kcd and commit the file";
}

TEST(KcamEngraving, FanucProgramIsTheGoldenOne) {
  fs::path drawing = Source("examples/engraving.kcd");
  const std::string before = files::ReadFile(drawing);
  Result r = Kcam("gcode " + Quote(drawing) + " --control FANUC");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, files::ReadFile(Source("apps/kcam/tests/golden/engraving-FANUC.nc")))
      << "rewrite the golden file with kcam gcode examples/engraving.kcd when the change is meant";
  EXPECT_EQ(files::ReadFile(drawing), before);
}

TEST(KcamEngraving, LinuxCncProgramIsTheGoldenOneAndCutsOnlyBetweenTheLevels) {
  fs::path drawing = Source("examples/engraving.kcd");
  const std::string before = files::ReadFile(drawing);
  fs::path out = Scratch() / "engraving.ngc";
  Result r = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC -o " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files::ReadFile(out), files::ReadFile(Source("apps/kcam/tests/golden/engraving-LINUXCNC.ngc")));
  EXPECT_EQ(files::ReadFile(drawing), before);
  const machining::Rs274Run run = machining::RunRs274(out, {{1, 1.0}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  EXPECT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
  const auto moves = machining::MovesOfCanon(run.canon);
  // Until the tool has reached the rapid plane it moves where the machine stood.
  auto first = std::find_if(moves.begin(), moves.end(), [](const auto& m) { return m.z1 >= kClear; });
  ASSERT_NE(first, moves.end());
  ++first;
  double deepest = 0;
  int feeds = 0;
  for (auto m = first; m != moves.end(); ++m) {
    if (m->rapid) {
      EXPECT_GE(std::min(m->z0, m->z1), kClear - 1e-9) << "rapid to " << m->x1 << " " << m->y1;
    } else {
      ++feeds;
      EXPECT_LE(std::max(m->z0, m->z1), kClear + 1e-9);
      EXPECT_GE(std::min(m->z0, m->z1), kFinal - 1e-9);
      deepest = std::min({deepest, m->z0, m->z1});
    }
  }
  EXPECT_GT(feeds, 100);
  EXPECT_NEAR(deepest, kFinal, 1e-9);
}

}  // namespace
