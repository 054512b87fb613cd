// The hole, tool-move and offset-copy commands end to end with kcam-host's components (the
// real setup object and its sheets, the engines, the palette's site and the tie servers)
// in an offscreen Qt application: on the part "Plate" a scripted run drills three centres
// with the first peck typed on the "Drilling Setup" sheet, taps one of them with G84 at the
// feed of the tap's pitch, mills an M20 x 1.5 thread, moves the tool over three positions,
// copies the drilling once 20 mm further in Y, and saves. `kcam gcode --control LINUXCNC`
// writes the program, LinuxCNC's interpreter reads it back, and the holes, the thread and
// the move are judged where the machine goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "CommandTestApp.h"
#include "Components.h"
#include "Controls.h"
#include "HoleJob.h"
#include "HoleProgram.h"
#include "KcamRun.h"
#include "MachiningOracle.h"
#include "MenuPictureChecks.h"
#include "OffsetCopyCmd.h"
#include "OperationKinds.h"
#include "PropertySheet.h"
#include "ScriptedHost.h"

// Named: the program compiles this source in one unit with others that have helpers of
// the same names.
namespace holecommands {

using namespace kcamtest;
using com::Variant;
using host::Point3;

constexpr const char* kDrillingPath = "&CAM|&Functions|&Drilling";
constexpr const char* kTappingPath = "&CAM|&Functions|&Tapping";
constexpr const char* kTapHeadPath = "&CAM|&Functions|Tapping &Head";
constexpr const char* kThreadPath = "&CAM|&Functions|Th&read Milling";
constexpr const char* kMovePath = "&CAM|&Functions|Tool Mo&ving";
constexpr const char* kCopyPath = "&CAM|&Functions|Offset Co&pying";
constexpr double kDrillDepth = -12, kFirstPeck = 4;
constexpr double kTapDepth = -8, kTapPitch = 1, kTapSpeed = 300;
constexpr double kMovePlane = 5;
constexpr double kThreadDepth = -10, kThreadPitch = 1.5, kThreadDiameter = 20, kThreadMill = 8;
constexpr double kCopyDy = 20;
constexpr Point3 kThreadHole{70, 25, 0};
const Point3 kHoles[] = {{10, 10, 0}, {30, 10, 0}, {50, 25, 0}};
const Point3 kStops[] = {{60, 45, 0}, {90, 45, 0}, {90, 5, 0}};
// The drilling sheet's tool-path page and its first-peck field; the sheet's OK button.
constexpr int kToolPathPage = 2, kFirstPeckField = 272, kOkButton = 1;

// T1 a 6 mm twist drill, T2 an M6 x 1 tap at its feed, T3 an 8 mm thread mill of pitch
// 1.5, T4 a 10 mm flat end mill, T5 an M12 x 1.5 tapping head.
cmdkit::testing::HoleJobOptions Tools() {
  using cmdkit::testing::HoleTool;
  HoleTool tap{.subType = "Tap", .diameter = 6, .speed = kTapSpeed, .feed = kTapPitch * kTapSpeed};
  tap.extra = {{"CAM_ToolPitch", Variant(kTapPitch)}};
  HoleTool mill{.subType = "Thread Mill", .diameter = kThreadMill};
  mill.extra = {{"CAM_ToolPitchMax", Variant(kThreadPitch)}, {"CAM_ToolPitchMin", Variant(kThreadPitch)}};
  HoleTool head{.subType = "Tapping Head", .diameter = 12, .speed = 100, .feed = 150};
  head.extra = {{"CAM_ToolPitch", Variant(1.5)}, {"CAM_ToolTapHeadExtraDepth", Variant(6.5)},
                {"CAM_ToolTHName", Variant("TH-12")}};
  return {.tools = {HoleTool{}, tap, mill, HoleTool{.subType = "Flat End Mill", .diameter = 10}, head}};
}

class HoleCommandsAcceptance : public ::testing::Test {
 protected:
  HoleCommandsAcceptance() : run_(kDrillingPath, "NcDrillingCmd.WFDrillingTool", Register, Tools()) {
    run_.setup_.reset();  // kcam-host's own setup object and its sheets, not the stand-in
    host_.SetView(800, 600, 0.25, {50, 25, 0});
    for (const char* id : {"NcTappingCmd.WFTappingTool", "NcTapHeadCmd.WFTappingHeadTool",
                           "NcThreadMillCmd.WFThreadTool", "NcToolMoveCmd.WFToolMoveTool",
                           "NcArrayCopyCmd.WFOffsetCopyTool"})
      host_.Register(id);
  }
  // The panels are Qt windows: they go before the application does, at the process's end.
  void TearDown() override {
    opdialogs::SetOperationSheetHook({});
    opdialogs::DestroyOperationPanels();
  }
  static void Register() {
    commandtest::App("HoleCommandsTests");
    kcamhost::RegisterComponents();
  }

  host::ToolProperties& Props(const char* path) { return host_.App().Tools().Find(path)->Properties(); }
  void Set(const char* path, const std::string& name, const Variant& v) {
    auto p = Props(path).Item(name);
    p->SetValue(v.ChangeType(p->Value().Type()));
  }
  bool Menu(const std::string& caption) {
    return host_.RightClick(Point3{40, 48, 0}, true).has_value() && host_.ChooseLocalMenu(caption);
  }
  void ClickAt(const Point3& p) { host_.Click(p, host::kButtonLeft, 0, true); }
  int32_t Operations() const { return d_->Graphics().Query("RegenMethod=CAM.Operation")->Count(); }
  void Select(int32_t position) { store_->GetToolSet()->SelectToolByPosition(position); }

  void Drill() {
    Select(1);
    ASSERT_TRUE(host_.Run(kDrillingPath));
    Set(kDrillingPath, "Depth", Variant(kDrillDepth));
    Set(kDrillingPath, "CAM_DrillCicle", Variant("G83"));
    bool typed = false;
    opdialogs::SetOperationSheetHook([&](common::CNewPropSheet& sheet) {
      sheet.SetActivePage(kToolPathPage);
      QApplication::processEvents();
      if (auto* peck = commandtest::ControlOf<QLineEdit>(sheet.GetPage(kToolPathPage), kFirstPeckField)) {
        peck->setText(QString::number(kFirstPeck));
        typed = true;
      }
      commandtest::ControlOf<QPushButton>(&sheet, kOkButton)->click();
    });
    ASSERT_TRUE(Menu("Drilling Setup"));
    ASSERT_TRUE(typed) << "the drilling sheet has no first-peck field";
    EXPECT_DOUBLE_EQ(Props(kDrillingPath).Item("CAM_DrillFirstPeck")->Value().ToDouble(), kFirstPeck);
    for (const auto& at : kHoles) ClickAt(at);
    ASSERT_TRUE(Menu("Finish"));
    host_.Escape();
    ASSERT_EQ(Operations(), 1) << ::testing::PrintToString(host_.Entries("box"));
  }

  void Tap() {
    Select(2);
    ASSERT_TRUE(host_.Run(kTappingPath));
    Set(kTappingPath, "Depth", Variant(kTapDepth));
    Set(kTappingPath, "CAM_TapCicle", Variant("G84"));
    ClickAt(kHoles[1]);
    ASSERT_TRUE(Menu("Finish"));
    host_.Escape();
    ASSERT_EQ(Operations(), 2) << ::testing::PrintToString(host_.Entries("box"));
  }

  void Thread() {
    Select(3);
    ASSERT_TRUE(host_.Run(kThreadPath));
    Set(kThreadPath, "Depth", Variant(kThreadDepth));
    Set(kThreadPath, "Clear Z Plane", Variant(0.0));  // the helices climb to the clear plane
    Set(kThreadPath, "CAM_MillThreadDiameter", Variant(kThreadDiameter));
    Set(kThreadPath, "CAM_MillThreadPitch", Variant(kThreadPitch));
    Set(kThreadPath, "CAM_MillThreadDirection", Variant("Internal"));
    ClickAt(kThreadHole);
    ASSERT_TRUE(Menu("Finish"));
    host_.Escape();
    ASSERT_EQ(Operations(), 3) << ::testing::PrintToString(host_.Entries("box"));
  }

  void MoveTool() {
    Select(4);
    ASSERT_TRUE(host_.Run(kMovePath));
    Set(kMovePath, "Move Z Plane", Variant(kMovePlane));
    for (const auto& at : kStops) ClickAt(at);
    ASSERT_TRUE(Menu("Finish"));
    host_.Escape();
    ASSERT_EQ(Operations(), 4) << ::testing::PrintToString(host_.Entries("box"));
  }

  // The first hole's centre, selected before the start, picks the drilling; the offsets
  // typed in the tool's properties and Enter there place the one copy 20 mm further in Y.
  void CopyDrilling() {
    host::GraphicPtr centre;
    for (const auto& g : d_->Graphics().Live())
      if (g->Name() == "Center" && std::fabs(g->BoundingBox().min.x - kHoles[0].x) < 1e-9 &&
          std::fabs(g->BoundingBox().min.y - kHoles[0].y) < 1e-9)
        centre = g;
    ASSERT_TRUE(centre);
    d_->Selection().AddGraphic(centre);
    ASSERT_TRUE(host_.Run(kCopyPath));
    auto& command =
        dynamic_cast<arraycopycmd::WFOffsetCopyTool&>(*host_.App().Tools().Find(kCopyPath)->Command());
    ASSERT_EQ(command.Picked().size(), 1u);
    Set(kCopyPath, "Columns", Variant(int16_t{2}));
    Set(kCopyPath, "Offset X", Variant("0"));
    Set(kCopyPath, "Offset Y", Variant(std::to_string(static_cast<int>(kCopyDy))));
    host_.App().Windows().SetFocus(0);  // typing in the property display
    command.UpdatePropertiesStatus(arraycopycmd::kEnterKey, 0);
    command.UpdatePropertiesStatus(arraycopycmd::kEnterKey, 0);
    ASSERT_TRUE(Menu("Finish"));
    host_.Escape();
    ASSERT_EQ(Operations(), 5) << ::testing::PrintToString(host_.Entries("box"));
  }

  cmdkit::testing::HoleDriver run_;
  host::testing::ScriptedHost& host_ = run_.host;
  std::shared_ptr<host::Drawing>& d_ = run_.drawing;
  std::shared_ptr<jobstore::NcJobStore>& store_ = run_.store;
};

// Each hole command started with a tool of its kind shows its local menu with a picture that
// has one cell for every entry.
TEST_F(HoleCommandsAcceptance, EachLocalMenuHasAPictureCellForEveryEntry) {
  const struct {
    const char* path;
    int32_t tool;
  } commands[] = {{kDrillingPath, 1}, {kTappingPath, 2}, {kTapHeadPath, 5}, {kThreadPath, 3}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.path);
    Select(c.tool);
    ASSERT_TRUE(host_.Run(c.path)) << ::testing::PrintToString(host_.Entries("box"));
    const auto menu = host_.RightClick(Point3{40, 48, 0}, true);
    menupictures::ExpectAPictureCellForEveryEntry(menu, host_.App().Windows(), 1001);
    if (!menu) FAIL() << ::testing::PrintToString(host_.Entries("box"));
    host_.Escape();
  }
}

TEST_F(HoleCommandsAcceptance, DrilledTappedThreadedMovedAndCopiedAsTheInterpreterRunsThem) {
  Drill();
  Tap();
  Thread();
  MoveTool();
  CopyDrilling();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(host_.Entries("box").empty()) << ::testing::PrintToString(host_.Entries("box"));
  const fs::path drawing = Scratch() / "hole-commands-host.kcd";
  ASSERT_TRUE(host_.SaveDrawing(drawing));

  const fs::path program = Scratch() / "hole-commands-host.ngc";
  const Result r = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC -o " + Quote(program));
  ASSERT_EQ(r.status, 0) << r.err;
  const machining::Rs274Run run = machining::RunRs274(program, {{1, 6}, {2, 6}, {3, kThreadMill}, {4, 10}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  ASSERT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;

  std::vector<WantedHole> holes;
  for (const auto& h : kHoles) {
    holes.push_back({h.x, h.y, kDrillDepth, 1});
    holes.push_back({h.x, h.y + kCopyDy, kDrillDepth, 1});
  }
  holes.push_back({kHoles[1].x, kHoles[1].y, kTapDepth, 2});
  ExpectHoles(run.canon, holes);
  ExpectInternalThread(run.canon, {.tool = 3, .x = kThreadHole.x, .y = kThreadHole.y, .diameter = kThreadDiameter,
                                   .millDiameter = kThreadMill, .pitch = kThreadPitch, .finalZ = kThreadDepth});
  ExpectMoveThrough(run.canon, 4, kStops, kMovePlane);
}

}  // namespace
