// The chain-offset example end to end: the drawing its builder writes, the golden FANUC and
// LINUXCNC programs, the corner arcs as G03 about the corners, and the LINUXCNC program
// through LinuxCNC's RS-274/NGC interpreter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>

#include "Files.h"
#include "KcamRun.h"
#include "MachiningOracle.h"

namespace {

using namespace kcamtest;

TEST(KcamChain, ShippedExampleIsWhatItsGeneratorWrites) {
  fs::path made = Scratch() / "chain.kcd";
  Result r = Execute(KCAM_MAKE_CHAIN, "'" + made.string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(files::ReadFile(made) == files::ReadFile(Source("examples/chain.kcd")))
      << "run make-example-chain examples/chain.kcd and commit the file";
}

TEST(KcamChain, FanucProgramIsTheGoldenOneWithItsCornerArcs) {
  fs::path chain = Source("examples/chain.kcd");
  const std::string before = files::ReadFile(chain);
  Result r = Kcam("gcode " + Quote(chain) + " --control FANUC");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, files::ReadFile(Source("apps/kcam/tests/golden/chain-FANUC.nc")))
      << "rewrite the golden file with kcam gcode examples/chain.kcd when the change is meant";
  EXPECT_EQ(files::ReadFile(chain), before);

  // Read in order, modally: line numbers unbroken, and every G03 of the rectangle's passes
  // turns about one of its four corners.
  static const std::regex word(R"(([GXYZIJN])(-?[0-9.]+))");
  std::istringstream lines(r.out);
  std::string line;
  int expected = 10, motion = -1, cornerArcs = 0;
  double x = 0, y = 0;
  while (std::getline(lines, line)) {
    const double x0 = x, y0 = y;
    double i = 0, j = 0;
    bool hasN = false;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator();
         ++it) {
      const char w = (*it)[1].str()[0];
      const double v = std::stod((*it)[2]);
      if (w == 'N') {
        EXPECT_EQ(static_cast<int>(v), expected) << line;
        hasN = true;
      } else if (w == 'G' && (v == 0 || v == 1 || v == 2 || v == 3)) {
        motion = static_cast<int>(v);
      } else if (w == 'X') {
        x = v;
      } else if (w == 'Y') {
        y = v;
      } else if (w == 'I') {
        i = v;
      } else if (w == 'J') {
        j = v;
      }
    }
    if (hasN) expected += 10;
    if (line.find('I') == std::string::npos || y > 45) continue;
    // The centre is the start (the end of the previous move) plus (I, J).
    const double cx = x0 + i, cy = y0 + j;
    EXPECT_NEAR(std::hypot(x - cx, y - cy), std::hypot(i, j), 1e-4) << line;
    const bool corner = (std::abs(cx) < 1e-4 || std::abs(cx - 40) < 1e-4) &&
                        (std::abs(cy) < 1e-4 || std::abs(cy - 30) < 1e-4);
    if (motion == 3) {
      EXPECT_TRUE(corner) << line;
      ++cornerArcs;
    }
  }
  // Two levels, a main and a finish pass each, four corners each.
  EXPECT_EQ(cornerArcs, 16);
}

TEST(KcamChain, LinuxCncProgramIsTheGoldenOneAndRunsInTheInterpreter) {
  fs::path chain = Source("examples/chain.kcd");
  const std::string before = files::ReadFile(chain);
  fs::path out = Scratch() / "chain.ngc";
  Result r = Kcam("gcode " + Quote(chain) + " --control LINUXCNC -o " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files::ReadFile(out), files::ReadFile(Source("apps/kcam/tests/golden/chain-LINUXCNC.ngc")));
  EXPECT_EQ(files::ReadFile(chain), before);
  const machining::Rs274Run run = machining::RunRs274(out, {{1, 10.0}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  EXPECT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
  // Down to -6 at the rectangle and -3 beside the open chain.
  double deepest = 0;
  for (const auto& m : machining::MovesOfCanon(run.canon)) deepest = std::min({deepest, m.z0, m.z1});
  EXPECT_NEAR(deepest, -6, 1e-4);
}

}  // namespace
