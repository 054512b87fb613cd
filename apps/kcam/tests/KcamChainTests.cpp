// The chain-offset example end to end: the drawing its builder writes, the golden FANUC
// program read in order against the stored toolpaths with the corner arcs as G03 about the
// corners, the golden LINUXCNC program and its run through LinuxCNC's RS-274/NGC interpreter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>
#include <string>

#include "Files.h"
#include "KcamRun.h"
#include "MachiningOracle.h"
#include "ModalProgram.h"

namespace {

using namespace kcamtest;

TEST(KcamChain, ShippedExampleIsWhatItsGeneratorWrites) {
  fs::path made = Scratch() / "chain.kcd";
  Result r = Execute(KCAM_MAKE_CHAIN, Quote(made));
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

  // Read in order, modally: line numbers unbroken, the motion blocks ending where the stored
  // toolpaths' moves end, and every G03 of the rectangle's passes turning about one of its
  // four corners.
  std::vector<int> numbers;
  const std::vector<Motion> moves = ReadModally(r.out, numbers);
  for (size_t k = 0; k < numbers.size(); ++k) EXPECT_EQ(numbers[k], 10 * static_cast<int>(k + 1));
  ExpectMotionsFollowToolpaths(moves, StoredToolpaths(chain.string()));
  int cornerArcs = 0;
  for (const Motion& m : moves) {
    if (m.g != 3 || m.y > 45) continue;
    EXPECT_TRUE((std::abs(m.cx) < 1e-4 || std::abs(m.cx - 40) < 1e-4) &&
                (std::abs(m.cy) < 1e-4 || std::abs(m.cy - 30) < 1e-4))
        << m.line;
    ++cornerArcs;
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
