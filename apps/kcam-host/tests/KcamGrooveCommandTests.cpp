// The grooving command end to end with kcam-host's components: a scripted run grooves
// G (40, 30)-(40, 20)-(50, 20)-(50, 30) into the bar (0, 0)-(100, 25) with the blade T2
// (width 3, corner radius 0.2) and saves the drawing; `kcam gcode --control LINUXCNC-LATHE`
// writes the program, LinuxCNC's interpreter reads it back, and the blade check judges the
// moves: no gouge of the stock the groove leaves, the groove reached.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <map>

#include "BladeOracle.h"
#include "Components.h"
#include "GrooveDriver.h"
#include "NcOpDialogs.h"
#include "KcamRun.h"
#include "LatheOracle.h"
#include "MachiningOracle.h"

namespace {

using namespace kcamtest;
using groovecmd::testing::GrooveTest;
using host::Point3;

constexpr double kBladeWidth = 3, kCornerRadius = 0.2;
constexpr double kGrooveX0 = 40, kGrooveX1 = 50, kGrooveBottom = 20, kBarTop = 25;
// Reach points keep this far from the groove's walls and bottom, where the corner radius
// leaves its fillet.
constexpr double kCornerBand = kCornerRadius + 0.1;
constexpr int kToolTableSize = 20;
constexpr double kToolTableDiameter = 1.6;

// The window components' panels need the process's one application object.
void EnsureQtApplication() {
  static int argc = 1;
  static char name[] = "kcam-groove-command";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

class GrooveCommandApp : public GrooveTest {
 public:
  void SetUp() override {
    EnsureQtApplication();
    kcamhost::RegisterComponents();
    GrooveTest::SetUp();
    setup_.reset();  // the real setup object, panel and keyboard hook
  }
};

// The points of the groove the blade must cover.
std::vector<std::pair<double, double>> GrooveReach() {
  std::vector<std::pair<double, double>> out;
  for (double x = kGrooveX0 + kCornerBand; x <= kGrooveX1 - kCornerBand; x += 0.1)
    for (double y = kGrooveBottom + kCornerBand; y < kBarTop; y += 0.1) out.emplace_back(x, y);
  return out;
}

TEST_F(GrooveCommandApp, TheGrooveIsCutAndTheProgramRunsInTheInterpreter) {
  PickGroove();
  ASSERT_EQ(Command().Step(), 2);
  const double sx = Entry("StartPointZ").ToDouble(), sy = Entry("StartPointX").ToDouble() / 2;
  ASSERT_TRUE(Menu("Finish"));
  ASSERT_EQ(Operations(), 1);
  ASSERT_TRUE(Menu("Cancel"));
  const fs::path drawing = Scratch() / "groove-command.kcd";
  ASSERT_TRUE(host.SaveDrawing(drawing));

  const fs::path program = Scratch() / "groove-command.ngc";
  const Result run = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC-LATHE -o " + Quote(program));
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<int, double> tools;
  for (int n = 1; n <= kToolTableSize; ++n) tools[n] = kToolTableDiameter;
  const machining::Rs274Run read = machining::RunRs274(program, tools);
  if (!read.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(read.status, 0) << read.messages;
  EXPECT_EQ(read.messages.find("rror"), std::string::npos) << read.messages;
  EXPECT_NE(read.canon.find("CHANGE_TOOL(2)"), std::string::npos);
  EXPECT_NE(read.canon.find("PROGRAM_END"), std::string::npos);

  const auto moves = oracle::ReadLatheCanon(read.canon, sx, sy);
  ASSERT_FALSE(moves.empty());
  const oracle::Ring left = {{0, 0}, {100, 0}, {100, kBarTop}, {kGrooveX1, kBarTop}, {kGrooveX1, kGrooveBottom},
                             {kGrooveX0, kGrooveBottom}, {kGrooveX0, kBarTop}, {0, kBarTop}};
  const oracle::Blade blade{.width = kBladeWidth, .radius = kCornerRadius, .turn = true, .body = 1};
  const auto v = oracle::JudgeBlade(moves, blade, left, GrooveReach(), 3e-3, 1e-3);
  EXPECT_FALSE(v.gouge || v.rapidInside || v.unreached || v.nonFinite) << v.Describe();
}

// F1 asks the help router for the running command's help by this number.
TEST_F(GrooveCommandApp, WhileItRunsTheSetupObjectsKeyboardHookNamesTheTool) {
  ASSERT_TRUE(host.App().Tools().Find("&CAM|&Functions|Lathe &Groove"));
  ASSERT_TRUE(host.Run("&CAM|&Functions|Lathe &Groove"));
  ASSERT_TRUE(Command().Running());
  EXPECT_EQ(opdialogs::CurrentCamCommandId(), Tool().ID());
  host.Escape();
  EXPECT_EQ(opdialogs::CurrentCamCommandId(), 0);
}

}  // namespace
