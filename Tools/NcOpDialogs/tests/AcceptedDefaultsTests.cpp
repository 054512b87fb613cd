// A new user's plate with every proposed value accepted: a DXF plate imported, the CAM
// wizard gone through page by page with what it proposes and a 6 mm end mill from the tool
// store, the pocket made by the pocket command as it proposes it. The program `kcam gcode`
// writes is read by rs274, the machining oracle passes it, and no pass goes deeper than the
// tool takes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <set>

#include "Drill.h"
#include "DrillingCmd.h"
#include "DxfImport.h"
#include "Files.h"
#include "MachiningOracle.h"
#include "MillPocket.h"
#include "NcToolDbUiObj.h"
#include "OperationSelection.h"
#include "PocketMillCmd.h"
#include "ScriptedHost.h"
#include "SelToolDlg.h"
#include "SetupPages.h"
#include "ToolSetFixture.h"
#include "ToolStoreSteps.h"
#include "TravelOracle.h"
#include "Turning.h"
#include "TurningCmd.h"
#include "LatheOracle.h"

namespace opdialogs::test {
namespace {

namespace fs = std::filesystem;
using com::Variant;

inline constexpr const char* kPocketMilling = "&CAM|&Functions|&Pocket Milling";
inline constexpr const char* kTurning = "&CAM|&Functions|Lathe &Turning";
inline constexpr double kToolDiameter = 6;
// The plate 120 x 80 and its pocket (30, 20)-(90, 60), in millimetres.
inline constexpr double kPocketX0 = 30, kPocketY0 = 20, kPocketX1 = 90, kPocketY1 = 60;

using Points = std::vector<std::pair<double, double>>;

// A circle of the drawing: centre and radius.
struct Circle {
  double x, y, r;
};

// A DXF file of polylines (closed or open) and circles, in millimetres, as a drawing
// program writes it.
void WriteDxf(const fs::path& file, const std::vector<std::pair<Points, bool>>& polylines,
              const std::vector<Circle>& circles = {}) {
  std::ofstream out(file);
  out << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
      << "0\nSECTION\n2\nENTITIES\n";
  for (const auto& [points, closed] : polylines) {
    out << "0\nLWPOLYLINE\n8\n0\n90\n" << points.size() << "\n70\n" << (closed ? 1 : 0) << "\n";
    for (auto [x, y] : points) out << "10\n" << x << "\n20\n" << y << "\n";
  }
  for (const Circle& c : circles) out << "0\nCIRCLE\n8\n0\n10\n" << c.x << "\n20\n" << c.y << "\n40\n" << c.r << "\n";
  out << "0\nENDSEC\n0\nEOF\n";
}

// The insert the wizard takes from the tool store for the shaft, and the allowances the
// turning command is to propose with it.
struct ShaftInsert {
  // Allowances of the job's insert in place of its own (0: its own).
  double semiFinishOffset = 0, finishOffset = 0;
  double semiFinish = 0, finish = 0;
};

class AcceptedDefaults : public ToolSetTest {
 protected:
  AcceptedDefaults() {
    nctooldbui::RegisterNcToolDbUi();
    pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
    pocketmillcmd::RegisterNcPocketMillCmd();
    turning::RegisterNcTurning(com::ObjectFactory::Instance());
    turncmd::RegisterNcTurningCmd();
    drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
    drillingcmd::RegisterNcDrillingCmd();
    previous_ = nctooldbui::InstallToolStoreDialog();
  }
  ~AcceptedDefaults() override { nctooldbui::SetToolSelectionRunner(previous_); }

  // The DXF file imported as a user opens it: a new drawing, made active.
  std::shared_ptr<host::Drawing> Import(const std::vector<std::pair<Points, bool>>& polylines,
                                        const std::vector<Circle>& circles = {}) {
    const fs::path dxf = config_.Dir() / "imported.dxf";
    WriteDxf(dxf, polylines, circles);
    host::DxfImport imported = host::ImportDxf(dxf, {.units = {}, .application = app_});
    auto d = imported.drawing;
    EXPECT_NE(d, nullptr);
    if (!d) return d;
    d->Properties().Set("TileMode", Variant(int16_t{1}));
    app_->AddOpenedDrawing(d);
    EXPECT_EQ(app_->ActiveDrawing(), d);
    return d;
  }

  // The wizard page by page with what it proposes; the user chooses only the job kind, the
  // machine their control reads, and the first tool of a table of the tool store (of that
  // diameter when one is given).
  void RunWizard(bool lathe, const char* machine, const char* table, const char* diameter) {
    bool picked = false;
    RunCommand(Make(), 0, [&](CSetupSheet& s, int) {
      for (int guard = 0; guard < 10; ++guard) {
        CSetupPage* page = s.ActivePage();
        if (lathe && dynamic_cast<CGeneralPage*>(page)) {
          Control<QRadioButton>(page, 366)->setChecked(true);
        } else if (auto* m = dynamic_cast<CMachinePage*>(page)) {
          auto* combo = Control<QComboBox>(m, 201);
          combo->setCurrentIndex(combo->findText(machine));
          emit combo->activated(combo->currentIndex());
        } else if (auto* tools = dynamic_cast<CToolSetPage*>(page)) {
          QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<nctooldbui::CSelToolDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            ASSERT_TRUE(nctooldbui::testing::SelectTable(*dlg, table));
            if (diameter) {
              ASSERT_TRUE(nctooldbui::testing::Search(*dlg, "Diameter", diameter));
            }
            nctooldbui::testing::AddFirstTool(*dlg);
            QTest::mouseClick(dlg->m_Close, Qt::LeftButton);
            picked = true;
          });
          Click(tools, toolset::kAdd);
        }
        if (s.ActiveIndex() == s.PageCount() - 1) break;
        s.PressNext();
      }
      s.PressFinish();
    });
    EXPECT_TRUE(picked);
    EXPECT_TRUE(sink_->Boxes().empty()) << sink_->Boxes()[0].request.text;
  }

  // The program `kcam gcode` writes for the control, as rs274 reads it.
  machining::Rs274Run RunProgram(const std::shared_ptr<host::Drawing>& d, const char* control,
                                 const std::map<int, double>& tools) {
    const fs::path saved = config_.Dir() / "job.kcd";
    d->Save(saved);
    const fs::path program = config_.Dir() / "job.ngc";
    testrun::Options merged;
    merged.errorsToOutput = true;
    const testrun::Result said = testrun::Run({"timeout", "60", KCAM_EXE, "gcode", saved.string(),
                                               "--control", control, "-o", program.string()},
                                              merged);
    EXPECT_EQ(said.status, 0) << said.out;
    return machining::RunRs274(program, tools);
  }

  // The shaft through the wizard and the turning command with what they propose, judged
  // through rs274.
  void TurnTheShaft(const ShaftInsert& insert);

  nctooldbui::ToolSelectionRunner previous_;
};

TEST_F(AcceptedDefaults, AnImportedPlateThroughTheWizardAndThePocketCommand) {
  auto d = Import({{{{0, 0}, {120, 0}, {120, 80}, {0, 80}}, true},
                   {{{kPocketX0, kPocketY0}, {kPocketX1, kPocketY0}, {kPocketX1, kPocketY1}, {kPocketX0, kPocketY1}},
                    true}});
  ASSERT_NE(d, nullptr);
  RunWizard(false, "LINUXCNC", "FLAT_END_MILL", "6");
  if (HasFailure()) return;
  auto store = CreateJobStore();
  auto part = JobStoreGetSelectedPart(store);
  ASSERT_NE(part, nullptr);
  Variant length;
  GetPartProperty(part, "CAM_PartBlankBodyLength", length);
  EXPECT_DOUBLE_EQ(length.ToDouble(), 120);  // the stock covers the plate

  // The pocket command on the pocket's outline, its rows as proposed.
  host::testing::ScriptedHost host;
  host.AdoptDrawing(d);
  host.SetView(800, 600, 0.2, {60, 40, 0});
  host.Register(pocketmillcmd::kProgId);
  ASSERT_TRUE(host.Run(kPocketMilling));
  host.Click(host::Point3{kPocketX0, (kPocketY0 + kPocketY1) / 2, 0});
  ASSERT_TRUE(host.RightClick(host::Point3{60, 70, 0}).has_value() && host.ChooseLocalMenu("Finish"));
  host.Escape();
  ASSERT_TRUE(host.Entries("box").empty()) << ::testing::PrintToString(host.Entries("box"));
  auto pocket = store->GetSelectedBlockSet();
  ASSERT_NE(pocket, nullptr);
  const double depth = pocket->GetPropertyByName("FinalZDepth").ToDouble();
  const double perPass = pocket->GetPropertyByName("CAM_MillDepthOnPass").ToDouble();
  const double finish = pocket->GetPropertyByName("CAM_MillFinishThickness").ToDouble();
  const double rule = cmdkit::DepthPerPassRule(kToolDiameter, false);
  EXPECT_LE(perPass, rule);
  EXPECT_GT(depth, -20);  // within the 20 mm stock, not through it
  EXPECT_LT(depth, 0);

  const machining::Rs274Run run = RunProgram(d, "LINUXCNC", {{1, kToolDiameter}});
  ASSERT_TRUE(run.available) << "rs274 is not installed";
  ASSERT_EQ(run.status, 0) << run.messages;
  const machining::TravelProgram travel = machining::TravelOfCanon(run.canon);

  machining::Job job;
  job.toolRadius = kToolDiameter / 2;
  job.finalZ = depth;
  job.allowance = finish;
  job.gougeTolerance = 1e-3;
  job.depthTolerance = 1e-4;
  machining::SetArea(job, machining::RectRing(kPocketX0, kPocketY0, kPocketX1, kPocketY1), {}, false);
  const machining::Verdict v = machining::Judge(travel.moves, job);
  EXPECT_TRUE(v.Clean()) << v.Describe();

  // Each level the tool cuts at lies no deeper below the one before (or the top) than the
  // tool takes.
  std::set<double> levels{0.0};
  for (const auto& m : travel.moves)
    if (!m.rapid && std::fabs(m.z0 - m.z1) < 1e-9 && m.z1 < 0) levels.insert(m.z1);
  ASSERT_GT(levels.size(), 1u);
  for (auto upper = levels.rbegin(), lower = std::next(upper); lower != levels.rend(); ++upper, ++lower)
    EXPECT_LE(*upper - *lower, rule + 1e-3) << "from " << *upper << " to " << *lower;
  EXPECT_NEAR(*levels.begin(), depth, 1e-3);
}

inline constexpr const char* kDrilling = "&CAM|&Functions|&Drilling";
inline constexpr double kDrillDiameter = 3;

// Two Ø3 holes in the plate drilled as proposed with a 3 mm twist drill of the tool store:
// the pecks no deeper than the drill, the depth within the stock and the drill's flutes,
// each hole reached, and rs274 reads the program.
TEST_F(AcceptedDefaults, AnImportedPlateThroughTheWizardAndTheDrillingCommand) {
  const Circle holes[] = {{15, 15, kDrillDiameter / 2}, {105, 65, kDrillDiameter / 2}};
  auto d = Import({{{{0, 0}, {120, 0}, {120, 80}, {0, 80}}, true}}, {holes[0], holes[1]});
  ASSERT_NE(d, nullptr);
  RunWizard(false, "LINUXCNC", "DRILL", "3");
  if (HasFailure()) return;
  auto store = CreateJobStore();

  host::testing::ScriptedHost host;
  host.AdoptDrawing(d);
  host.SetView(800, 600, 0.2, {60, 40, 0});
  host.Register(drillingcmd::kProgId);
  // The user drills on the drawn circles: the points snap takes a clicked circle's centre.
  const int32_t snap = host.App().SnapMode();
  host.App().SetSnapMode(2);
  ASSERT_TRUE(host.Run(kDrilling));
  for (const Circle& h : holes) host.Click(host::Point3{h.x + h.r, h.y, 0}, host::kButtonLeft, 0, true);
  auto& props = host.App().Tools().Find(kDrilling)->Properties();
  const double depth = props.Item("Depth")->Value().ToDouble();
  const double top = props.Item("Top Of Material")->Value().ToDouble();
  const double clear = props.Item("Clear Z Plane")->Value().ToDouble();
  for (const char* peck : {"CAM_DrillFirstPeck", "CAM_DrillSecondPeck", "CAM_DrillLastPeck"}) {
    EXPECT_GT(props.Item(peck)->Value().ToDouble(), 0) << peck;
    EXPECT_LE(props.Item(peck)->Value().ToDouble(), kDrillDiameter + 1e-9) << peck;
  }
  EXPECT_LT(depth, top);
  EXPECT_GT(depth, -20);  // within the 20 mm stock, not through it
  ASSERT_TRUE(host.RightClick(host::Point3{60, 70, 0}).has_value() && host.ChooseLocalMenu("Finish"));
  host.Escape();
  host.App().SetSnapMode(snap);
  ASSERT_TRUE(host.Entries("box").empty()) << ::testing::PrintToString(host.Entries("box"));
  ASSERT_NE(store->GetSelectedBlockSet(), nullptr);

  const machining::Rs274Run run = RunProgram(d, "LINUXCNC", {{1, kDrillDiameter}});
  ASSERT_TRUE(run.available) << "rs274 is not installed";
  ASSERT_EQ(run.status, 0) << run.messages;
  const machining::TravelProgram travel = machining::TravelOfCanon(run.canon);
  // Every feed into the stock: on a hole's centre, at most a drill's diameter below the
  // deepest point drilled before it in that hole (or the top), and no deeper than the depth.
  std::map<std::pair<long, long>, double> deepest;
  auto key = [](double x, double y) { return std::pair{std::lround(x * 1000), std::lround(y * 1000)}; };
  for (const Circle& h : holes) deepest[key(h.x, h.y)] = top;
  for (const auto& m : travel.moves) {
    if (m.rapid || m.z1 >= m.z0 || m.z1 >= top) continue;
    const auto hole = deepest.find(key(m.x1, m.y1));
    ASSERT_NE(hole, deepest.end()) << "a feed down at (" << m.x1 << ", " << m.y1 << ")";
    EXPECT_LE(hole->second - m.z1, kDrillDiameter + 1e-3) << "to " << m.z1 << " after " << hole->second;
    EXPECT_GE(m.z1, depth - 1e-3);
    hole->second = std::min(hole->second, m.z1);
  }
  for (const auto& [at, z] : deepest) EXPECT_NEAR(z, depth, 1e-3) << at.first << " " << at.second;
  EXPECT_GE(clear, top);
}

// The Ø42 shaft drawn from its face at X 0 towards -X, half its outline above the axis: a
// Ø30 journal 30 long at the face, then the Ø42 body.
const Points kShaft = {{0, 0}, {0, 15}, {-30, 15}, {-30, 21}, {-80, 21}, {-80, 0}};
inline constexpr double kNoseRadius = 0.8;  // the CNMG 120408's

TEST_F(AcceptedDefaults, AnImportedShaftThroughTheWizardAndTheTurningCommand) {
  // The insert's own allowances: from its 12.7 mm edge.
  TurnTheShaft({.semiFinish = 1.27, .finish = 0.635});
}

// An insert whose allowances are more than the proposed bar leaves on the Ø42 body (2.5 mm
// on the radius) gets them held to two thirds and a third of it, down to a thousandth: the
// semi-finish, finish and last passes there each take a cut.
TEST_F(AcceptedDefaults, AnInsertsAllowancesAreHeldWithinTheProposedBar) {
  TurnTheShaft(
      {.semiFinishOffset = 3.2, .finishOffset = 1.6, .semiFinish = 1.666, .finish = 0.833});
}

void AcceptedDefaults::TurnTheShaft(const ShaftInsert& insert) {
  auto d = Import({{kShaft, false}});
  ASSERT_NE(d, nullptr);
  RunWizard(true, "LINUXCNC-LATHE", "LATHE_TURNING", nullptr);
  if (HasFailure()) return;
  auto store = CreateJobStore();
  if (insert.semiFinishOffset > 0) {
    auto tools = store->GetToolSet();
    auto tool = tools ? tools->GetSelectedTool() : nullptr;
    ASSERT_NE(tool, nullptr);
    tool->SetPropByName("CAM_ToolStepoverOffset", Variant(insert.semiFinishOffset));
    tool->SetPropByName("CAM_ToolFinishOffset", Variant(insert.finishOffset));
  }
  auto part = JobStoreGetSelectedPart(store);
  ASSERT_NE(part, nullptr);
  double blank[4] = {};
  const char* keys[] = {"CAM_PartBlankBodyX0", "CAM_PartBlankBodyLength", "CAM_PartBlankBodyWidth",
                        "CAM_PartBlankBodyY0"};
  for (int i = 0; i < 4; ++i) {
    Variant v;
    GetPartProperty(part, keys[i], v);
    blank[i] = v.ToDouble();
  }
  // The bar lies round the shaft: from its far end to past its face, larger than its
  // diameter.
  EXPECT_DOUBLE_EQ(blank[0], -80);
  EXPECT_GT(blank[0] + blank[1], 0);
  EXPECT_GT(blank[2], 42);
  EXPECT_EQ(blank[3], 0);

  // The turning command on the profile, the side above the journal, as proposed.
  host::testing::ScriptedHost host;
  host.AdoptDrawing(d);
  host.SetView(800, 600, 0.2, {-40, 10, 0});
  host.Register(turncmd::kProgId);
  ASSERT_TRUE(host.Run(kTurning));
  host.Click(host::Point3{-55, 21, 0});
  host.Move(host::Point3{-15, 18, 0});
  host.Click(host::Point3{-15, 18, 0});
  auto& props = host.App().Tools().Find(kTurning)->Properties();
  const double perPass = props.Item("Depth/Pass")->Value().ToDouble();
  const double semiFinish = props.Item("CAM_TurningSemiFinishThickness")->Value().ToDouble();
  const double finishThickness = props.Item("CAM_TurningFinishThickness")->Value().ToDouble();
  const double sx = props.Item("StartPointZ")->Value().ToDouble();
  const double sy = props.Item("StartPointX")->Value().ToDouble() / 2;
  ASSERT_TRUE(host.RightClick(host::Point3{-40, 30, 0}).has_value() && host.ChooseLocalMenu("Finish"));
  host.Escape();
  ASSERT_TRUE(host.Entries("box").empty()) << ::testing::PrintToString(host.Entries("box"));
  ASSERT_NE(store->GetSelectedBlockSet(), nullptr);
  // The insert's own depth per pass, from its 12.7 mm edge, and the allowances.
  EXPECT_NEAR(perPass, 1.27, 1e-9);
  EXPECT_NEAR(semiFinish, insert.semiFinish, 1e-9);
  EXPECT_NEAR(finishThickness, insert.finish, 1e-9);

  const machining::Rs274Run run = RunProgram(d, "LINUXCNC-LATHE", {{1, 1.6}});
  ASSERT_TRUE(run.available) << "rs274 is not installed";
  ASSERT_EQ(run.status, 0) << run.messages;
  const auto moves = oracle::ReadLatheCanon(run.canon, sx, sy);
  ASSERT_GT(moves.size(), 10u);
  const oracle::Ring finished = {{-80, 0}, {0, 0}, {0, 15}, {-30, 15}, {-30, 21}, {-80, 21}};
  const oracle::Ring stock = {{blank[0], 0}, {blank[0] + blank[1], 0}, {blank[0] + blank[1], blank[2] / 2},
                              {blank[0], blank[2] / 2}};
  // The turned diameters the nose must come near, clear of the corners' fillets.
  std::vector<std::pair<double, double>> target;
  for (double x = -28; x <= -2; x += 1) target.emplace_back(x, 15);
  for (double x = -78; x <= -32; x += 1) target.emplace_back(x, 21);
  // The bar leaves more on the Ø42 body than the semi-finish allowance: each finishing pass
  // there cuts, none runs in air.
  EXPECT_GT(blank[2] / 2 - 21, semiFinish + 1e-6);
  EXPECT_GT(semiFinish, finishThickness);
  EXPECT_GT(finishThickness, 0);
  // Feed moves keep near the stock: within a rough pass and the two allowances, which the
  // semi-finish and finish passes run above the profile, and the retract after them.
  const double margin = perPass + semiFinish + finishThickness;
  const auto v = oracle::JudgeLathe(moves, kNoseRadius, finished, stock, margin, target, 0.0);
  EXPECT_FALSE(v.gouge || v.outsideStock || v.unreached) << v.Describe();
  // No rough pass cuts deeper than the depth per pass: the levels of the cuts along Z over
  // the shaft step down by no more than it from the bar's radius.
  std::set<double> levels{blank[2] / 2};
  for (const auto& m : moves)
    if (!m.rapid && !m.arc && std::fabs(m.y0 - m.y1) < 1e-9 && std::fabs(m.x0 - m.x1) > 1 && m.x0 <= 0 && m.x1 <= 0)
      levels.insert(m.y1);
  ASSERT_GT(levels.size(), 3u);
  for (auto upper = levels.rbegin(), lower = std::next(upper); lower != levels.rend(); ++upper, ++lower)
    EXPECT_LE(*upper - *lower, perPass + 1e-3) << "from " << *upper << " to " << *lower;
  // Along the body the nose centre runs the semi-finish, finish and last pass, each a cut:
  // the semi-finish pass takes what the bar has above its allowance, no more than a rough
  // pass, and the others what the allowances leave.
  auto cutAlongBody = [&](double radius) {
    for (const auto& m : moves)
      if (!m.rapid && !m.arc && std::fabs(m.y0 - m.y1) < 1e-9 && std::fabs(m.y0 - radius - kNoseRadius) < 1e-6 &&
          std::min(m.x0, m.x1) < -60 && std::max(m.x0, m.x1) > -50)
        return true;
    return false;
  };
  for (double allowance : {semiFinish, finishThickness, 0.0}) EXPECT_TRUE(cutAlongBody(21 + allowance)) << allowance;
  EXPECT_LE(blank[2] / 2 - (21 + semiFinish), perPass + 1e-9);
}

}  // namespace
}  // namespace opdialogs::test
