// A plate from a DXF file machined as a new user does it with kcam-host's components: the
// outline joined into a CAM contour, the R5-cornered pocket round its island, the outside
// profile of the outline in one Chain-Offset pick, four holes drilled by clicking on their
// circles (the points snap), the drawing saved; `kcam gcode` writes the LINUXCNC program
// and rs274 reads it back: no gouge, no pocket material left, holes at the circle centres.
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <cstdio>
#include <array>
#include <cstdlib>
#include <vector>
#include <fstream>
#include <string>

#include "CommandTestApp.h"
#include "Components.h"
#include "DxfImport.h"
#include "ExampleJob.h"
#include "HandleTable.h"
#include "HostBuilders.h"
#include "InitializeContour.h"
#include "KcamRun.h"
#include "MachiningOracle.h"
#include "NcJobStore.h"
#include "OperationKinds.h"
#include "PlateJob.h"
#include "ScriptedHost.h"
#include "TravelOracle.h"

// Named: the program compiles this source in one unit with others that have helpers of
// the same names.
namespace plateendtoend {

using namespace kcamtest;
using namespace platejob;
using com::Variant;
using host::Point3;

constexpr const char* kJoinPath = "&CAM|&Contours|&Join Polyline";
constexpr const char* kPocketPath = "&CAM|&Functions|&Pocket Milling";
constexpr const char* kChainPath = "&CAM|&Functions|&Chain-Offset Milling";
constexpr const char* kDrillPath = "&CAM|&Functions|&Drilling";
// The same plate with its pocket drawn as four lines, as many CAD drawings have it.
std::string LinePocketPlateDxf() {
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  s += "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n";
  for (const auto& p : std::vector<std::array<double, 2>>{{0, 0}, {120, 0}, {120, 80}, {0, 80}})
    s += "10\n" + Num(p[0]) + "\n20\n" + Num(p[1]) + "\n";
  const std::array<double, 2> corners[] = {{30, 20}, {90, 20}, {90, 60}, {30, 60}};
  for (size_t i = 0; i < 4; ++i) {
    const auto& a = corners[i];
    const auto& b = corners[(i + 1) % 4];
    s += "0\nLINE\n8\nPocket\n10\n" + Num(a[0]) + "\n20\n" + Num(a[1]) + "\n30\n0\n11\n" + Num(b[0]) +
         "\n21\n" + Num(b[1]) + "\n31\n0\n";
  }
  return s + "0\nENDSEC\n0\nEOF\n";
}

class PlateEndToEnd : public ::testing::Test {
 protected:
  virtual std::string Dxf() const { return PlateDxf(digits_); }
  virtual bool BindEnds() const { return false; }
  void SetUp() override {
    commandtest::App("kcamHostPlateEndToEnd");
    kcamhost::RegisterComponents();
    app = host::Application::Instance();
    const fs::path dxf = Scratch() / "plate-end-to-end.dxf";
    std::ofstream(dxf) << Dxf();
    hostapi::SetAutoAddConstraint(BindEnds());
    drawing = host::ImportDxf(dxf, {.units = {}, .application = app, .recordCoincidences = BindEnds()}).drawing;
    ASSERT_TRUE(drawing);
    app->AddOpenedDrawing(drawing);
    app->SetActiveDrawing(drawing);
    drawing->Properties().Set("TileMode", int16_t{1});
    drawing->Properties().Set("$LUNITSYS", int16_t{2});
    drawing->Properties().Set("LinearUnitName", "mm");
    drawing->Properties().Set("PaperLinearUnitName3", "mm");
    jobstore::RegisterNcJobStore();
    store = examples::Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    examples::AddPart(*store);
    platejob::AddPlateTools(*store);
    host.RecordPaletteEvents();
    host.AdoptDrawing(drawing);
    host.SetView(800, 600, 0.25, {60, 40, 0});
    host.App().SetSnapMode(2);  // the window's default: Points
    for (const char* id : {"Joint.Polyline", "NcPocketMillCmd.WFPocketTool", "NcChainMillCmd.WFOffsetTool",
                           "NcDrillingCmd.WFDrillingTool"})
      host.Register(id);
  }
  void TearDown() override {
    opdialogs::DestroyOperationPanels();
    if (drawing) app->CloseDrawing(drawing);
    hostapi::SetAutoAddConstraint(false);
  }
  host::ToolProperties& Props(const char* path) { return host.App().Tools().Find(path)->Properties(); }
  void Set(const char* path, const std::string& name, const Variant& v) {
    auto p = Props(path).Item(name);
    p->SetValue(v.ChangeType(p->Value().Type()));
  }
  bool Menu(const std::string& caption) {
    return host.RightClick(Point3{60, 75, 0}, true).has_value() && host.ChooseLocalMenu(caption);
  }
  void Click(const Point3& p) { host.Click(p, host::kButtonLeft, 0, true); }
  size_t Operations() const { return drawing->Graphics().Query("RegenMethod=CAM.Operation")->Live().size(); }
  std::string Boxes() { return ::testing::PrintToString(host.Entries("box")); }

  void MachineThePlate();

  int digits_ = 17;
  host::testing::ScriptedHost host;
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
};

// The plate's bulges as a DXF writer with six decimals gives them.
class PlateOfSixDecimals : public PlateEndToEnd {
 protected:
  PlateOfSixDecimals() { digits_ = 6; }
};

TEST_F(PlateEndToEnd, PocketOutsideProfileAndHolesPickedOnTheirCirclesAsTheInterpreterRunsThem) {
  MachineThePlate();
}

// The pocket's passes turn a hair more at each corner than its lines: no corner may come
// out as an arc whose written ends are one point, which the control runs as a whole circle
// into the wall.
TEST_F(PlateOfSixDecimals, NoCornerArcTheControlRunsAsAWholeCircle) { MachineThePlate(); }

void PlateEndToEnd::MachineThePlate() {
  // The outline joined: a CAM contour on the drawn outline.
  ASSERT_TRUE(host.Run(kJoinPath));
  Click({60, 0, 0});
  host.Escape();
  ASSERT_EQ(drawing->Graphics().Query("Layer=CAMContours")->Live().size(), 1u) << Boxes();
  // The pocket round its island.
  ASSERT_TRUE(host.Run(kPocketPath));
  Set(kPocketPath, "Depth", Variant(kPocketDepth));
  Set(kPocketPath, "Depth/Pass", Variant(1.5));
  Set(kPocketPath, "CAM_MillOffsetAmount", Variant(3.0));
  Click({60, 20, 0});
  Click({60 + kIslandRadius, 40, 0});
  ASSERT_TRUE(Menu("Finish"));
  host.Escape();
  ASSERT_EQ(Operations(), 1u) << Boxes();
  // The outside profile: one pick on the outline, the side click outside it.
  ASSERT_TRUE(host.Run(kChainPath));
  Set(kChainPath, "Depth", Variant(kProfileDepth));
  Set(kChainPath, "Depth/Pass", Variant(2.5));
  // The profile's own offset: nothing carries over from the pocket, an operation of another kind.
  Set(kChainPath, "CAM_MillOffsetAmount", Variant(3.0));
  Click({60, 0, 0});
  Click({60, -5, 0});
  ASSERT_TRUE(Menu("Finish"));
  host.Escape();
  ASSERT_EQ(Operations(), 2u) << Boxes();
  // The holes, each clicked on its circle's edge.
  store->GetToolSet()->SelectToolByPosition(2);
  ASSERT_TRUE(host.Run(kDrillPath));
  Set(kDrillPath, "Depth", Variant(kDrillDepth));
  Set(kDrillPath, "CAM_DrillCicle", Variant("G81"));
  for (const auto& h : kHoles) Click({h.x + kHoleRadius, h.y, 0});
  ASSERT_TRUE(Menu("Finish"));
  host.Escape();
  ASSERT_EQ(Operations(), 3u) << Boxes();

  const fs::path saved = Scratch() / "plate-end-to-end.kcd";
  ASSERT_TRUE(host.SaveDrawing(saved));
  platejob::JudgePlateProgram(saved, *drawing, "plate-end-to-end");
}

// With "Auto Add Constraints" on, the imported pocket's four lines are bound corner by
// corner: Join Polyline joins them with the join tie, the pocket machines the joined
// contour, and Edit > Move of the four lines moves the contour and the toolpath with them.
class DrawnPocketFollows : public PlateEndToEnd {
 protected:
  std::string Dxf() const override { return LinePocketPlateDxf(); }
  bool BindEnds() const override { return true; }
  std::vector<host::GraphicPtr> PocketLines() const {
    std::vector<host::GraphicPtr> lines;
    for (const auto& g : drawing->Graphics().Live())
      if (g->Layer() == "Pocket") lines.push_back(g);
    return lines;
  }
  // The moves of the first operation as rs274 reads the program of the drawing as it is.
  std::vector<machining::Move> ProgramMoves(const std::string& name, bool& skipped) {
    const fs::path saved = Scratch() / (name + ".kcd");
    const fs::path program = Scratch() / (name + ".ngc");
    EXPECT_TRUE(host.SaveDrawing(saved));
    const Result r = Kcam("gcode " + Quote(saved) + " --control LINUXCNC -o " + Quote(program));
    EXPECT_EQ(r.status, 0) << r.err;
    const machining::Rs274Run run = machining::RunRs274(program, {{1, kMill}});
    skipped = !run.available;
    if (skipped) return {};
    EXPECT_EQ(run.status, 0) << run.messages;
    const machining::TravelProgram travel = machining::TravelOfCanon(run.canon);
    EXPECT_EQ(travel.starts.size(), 1u) << run.canon;
    return travel.starts.empty() ? std::vector<machining::Move>{} : hosttest::MovesOfOperation(travel, 0);
  }
};

TEST_F(DrawnPocketFollows, DrawingMovedContourFollows) {
  const auto lines = PocketLines();
  ASSERT_EQ(lines.size(), 4u);
  ASSERT_EQ(drawing->Constraints().Count(), 4);
  // The join takes its constrained road: one click joins the bound lines, tied to them.
  ASSERT_TRUE(host.Run(kJoinPath));
  Click({60, 20, 0});
  host.Escape();
  const auto contours = drawing->Graphics().Query("Layer=CAMContours")->Live();
  ASSERT_EQ(contours.size(), 1u) << Boxes();
  const host::GraphicPtr contour = contours[0];
  for (const auto& l : lines) EXPECT_TRUE(drawing->TieSets().Item(l->ID(), contour->ID())) << l->ID();
  // The pocket on the joined contour.
  ASSERT_TRUE(host.Run(kPocketPath));
  Set(kPocketPath, "Depth", Variant(kPocketDepth));
  Set(kPocketPath, "Depth/Pass", Variant(1.5));
  Set(kPocketPath, "CAM_MillOffsetAmount", Variant(3.0));
  Click({60, 20, 0});
  ASSERT_TRUE(Menu("Finish"));
  host.Escape();
  ASSERT_EQ(Operations(), 1u) << Boxes();
  bool skipped = false;
  const auto before = ProgramMoves("drawn-pocket-before", skipped);
  if (skipped) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_FALSE(before.empty());
  const std::string drawingBefore = host::testing::Snapshot(*drawing);
  const host::Box3 contourBefore = contour->BoundingBox();

  for (size_t i = 0; i < lines.size(); ++i) host.SelectByUser(lines[i], i > 0);
  ASSERT_TRUE(host.Host().MoveSelection(5, 0));
  EXPECT_TRUE(drawing->LastTieError().empty()) << drawing->LastTieError();
  EXPECT_EQ(drawing->UndoName(), "Move");
  ASSERT_TRUE(contour->InDrawing());
  EXPECT_NEAR(contour->BoundingBox().min.x, contourBefore.min.x + 5, 1e-9);
  EXPECT_NEAR(contour->BoundingBox().max.x, contourBefore.max.x + 5, 1e-9);
  const auto after = ProgramMoves("drawn-pocket-after", skipped);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& a = after[i];
    const auto& b = before[i];
    EXPECT_EQ(a.rapid, b.rapid);
    EXPECT_EQ(a.arc, b.arc);
    EXPECT_NEAR(a.x1, b.x1 + 5, 1e-9);
    EXPECT_NEAR(a.y1, b.y1, 1e-9);
    EXPECT_NEAR(a.z1, b.z1, 1e-9);
    if (a.arc) {
      EXPECT_NEAR(a.cx, b.cx + 5, 1e-9);
    }
  }
  // One Undo takes back the lines, the contour and the toolpath together.
  ASSERT_TRUE(drawing->Undo());
  EXPECT_EQ(host::testing::Snapshot(*drawing), drawingBefore);
}

}  // namespace
