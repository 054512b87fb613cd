// An operation made by a command and taken back by Undo leaves the job and the saved
// drawing as they were before the command: no operation graphic, no removed material, no
// scratch body of the engines, no set or ID the step made, the operation count as before;
// Redo brings back the drawing as the command left it, byte for byte. An island of a pocket
// deleted changes what the pocket cuts: its contours, removed material and toolpath follow
// in the same step, and the user is told which operation lost which contour.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "Application.h"
#include "CommandTestApp.h"
#include "Components.h"
#include "GCGenerator.h"
#include "HostBuilders.h"
#include "JobConsistency.h"
#include "KcamRun.h"
#include "NoGhostChecks.h"
#include "OperationJob.h"
#include "ScopedConfigDir.h"
#include "ScriptedHost.h"
#include "Solids.h"
#include "TextPicks.h"
#include "TrajectoryGraphic.h"

namespace {

using namespace kcamtest;
using com::Variant;
using host::Point3;

inline constexpr double kPixel = 0.2;
inline constexpr Point3 kOnRectangle{0, 25, 0}, kOnIsland{48, 25, 0}, kInside{10, 25, 0}, kMenuAt{60, 40, 0};

struct CommandCase;
void AddHoleTools(jobstore::CAMToolSet& tools);

class NoGhost : public ::testing::Test {
 protected:
  void Make(const CommandCase& c);
  // The tool the command takes, selected before the drawing is saved as it was before it.
  void UseTool(const CommandCase& c);
  void SetUp() override {
    commandtest::App("kcamHostNoGhostTests");
    kcamhost::RegisterComponents();
    app = host::Application::Instance();
    drawing = app->NewDrawing();
    store = cmdkit::testing::BuildOperationJob(*drawing, {});
    store->SetPropertyByName("CAM_Create3DModel", Variant(true));
    host.RecordPaletteEvents();
    host.AdoptDrawing(drawing);
    host.SetView(800, 600, kPixel, {50, 25, 0});
    auto& g = drawing->Graphics();
    host::testing::AddRectangle(g, 0, 0, 80, 50);
    host::testing::AddCircle(g, 40, 25, 8);
    text = host::testing::AddText(g, "KC", 4, 36, 8);
    // The text shows its letters from the start: the pick on a letter changes nothing.
    onLetter = cmdkit::testing::OnLetter(text, kPixel);
    AddHoleTools(*store->GetToolSet());
    // The blank's solid as the shaded view has it once shown: a cache written with the
    // drawing, the same before and after the command.
    for (const auto& c : store->GetSelectedPart()->GetGraphic()->Graphics().Live())
      if (c->Name() == "PartBlank") solids::Volume(*c);
  }
  void TearDown() override { app->CloseDrawing(drawing); }
  bool Menu(const std::string& caption) {
    return host.RightClick(kMenuAt).has_value() && host.ChooseLocalMenu(caption);
  }
  void Set(const std::string& path, const std::string& name, const Variant& v) {
    // A command without the row keeps its own value.
    auto p = host.App().Tools().Find(path)->Properties().Find(name);
    if (p) p->SetValue(v.ChangeType(p->Value().Type()));
  }
  std::string Saved(const std::string& name) { return noghost::Saved(*drawing, Scratch() / name); }
  void ExpectNoOrphans(const char* when) { noghost::ExpectNoOrphans(*drawing, Scratch(), when); }

  settings::ScopedConfigDir config;
  // The letters of the text from the shipped font.
  cmdkit::testing::TextLayout layout;
  host::testing::ScriptedHost host;
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
  host::GraphicPtr text;
  Point3 onLetter;
};

// Beside the job's 10 mm end mill (T1): a 6 mm twist drill, an M6 x 1 tap, an 8 mm thread
// mill of pitch 1.5 and a tapping head with an M12 x 1.5 tap, each with its cutting data.
inline constexpr int32_t kDrill = 2, kTap = 3, kThreadMill = 4, kTapHead = 5;
void AddHoleTools(jobstore::CAMToolSet& tools) {
  struct Tool {
    int32_t position;
    const char* subType;
    double diameter, speed, feed;
    examples::Values extra;
  };
  const Tool added[] = {
      {kDrill, "Twist Drill", 6, 1000, 100, {}},
      {kTap, "Tap", 6, 300, 300, {{"CAM_ToolPitch", Variant(1.0)}}},
      {kThreadMill, "Thread Mill", 8, 1000, 100,
       {{"CAM_ToolPitchMax", Variant(1.5)}, {"CAM_ToolPitchMin", Variant(1.5)}}},
      {kTapHead, "Tapping Head", 12, 100, 150,
       {{"CAM_ToolPitch", Variant(1.5)}, {"CAM_ToolTapHeadExtraDepth", Variant(6.5)}, {"CAM_ToolTHName", Variant("TH-12")}}},
  };
  for (const auto& t : added) {
    examples::Values values = {{"Name", Variant("T" + std::to_string(t.position))},
                               {"ToolNumber", Variant(t.position)},
                               {"CAM_ToolSubType", Variant(t.subType)},
                               {"Diameter", Variant(t.diameter)},
                               {"Measure", Variant("mm")},
                               {"Speed", Variant(t.speed)},
                               {"Feed", Variant(t.feed)},
                               {"CAM_SpeedFactor", Variant(1.0)},
                               {"CAM_FeedFactor", Variant(1.0)}};
    values.insert(values.end(), t.extra.begin(), t.extra.end());
    examples::AddTool(tools, t.position, values);
  }
}

struct CommandCase {
  const char* name;
  const char* path;
  const char* progId;
  std::vector<Point3> clicks;
  int32_t tool = 1;  // the tool set's position the command takes
  std::vector<std::pair<const char*, Variant>> settings = {};  // beside the depth, pass and step-over
  bool onText = false;  // the pick is a click on the text's first letter
};

const CommandCase kCommands[] = {
    {"pocket", "&CAM|&Functions|&Pocket Milling", "NcPocketMillCmd.WFPocketTool", {kOnRectangle, kOnIsland}},
    {"side milling", "&CAM|&Functions|&Side Milling", "NcSideMillCmd.WFSideTool", {kOnRectangle, kOnIsland}},
    {"path milling", "&CAM|&Functions|Path &Milling", "NcMillingCmd.WFMillingTool", {kOnRectangle}},
    {"chain-offset milling", "&CAM|&Functions|&Chain-Offset Milling", "NcChainMillCmd.WFOffsetTool",
     {kOnRectangle, kInside}},
    {"drilling", "&CAM|&Functions|&Drilling", "NcDrillingCmd.WFDrillingTool", {{10, 10, 0}, {30, 10, 0}}, kDrill,
     {{"Depth", Variant(-12.0)}, {"CAM_DrillCicle", Variant("G81")}}},
    {"tapping", "&CAM|&Functions|&Tapping", "NcTappingCmd.WFTappingTool", {{20, 40, 0}}, kTap,
     {{"CAM_TapCicle", Variant("G84")}}},
    {"thread milling", "&CAM|&Functions|Th&read Milling", "NcThreadMillCmd.WFThreadTool", {{60, 12, 0}}, kThreadMill,
     {{"Clear Z Plane", Variant(0.0)},
      {"CAM_MillThreadDiameter", Variant(20.0)},
      {"CAM_MillThreadPitch", Variant(1.5)},
      {"CAM_MillThreadDirection", Variant("Internal")}}},
    {"tapping head", "&CAM|&Functions|Tapping &Head", "NcTapHeadCmd.WFTappingHeadTool", {{70, 40, 0}}, kTapHead,
     {{"CAM_TapHeadInsertionFeed", Variant(150.0)}}},
    {"tool moving", "&CAM|&Functions|Tool Mo&ving", "NcToolMoveCmd.WFToolMoveTool",
     {{60, 45, 0}, {90, 45, 0}, {90, 5, 0}}, 1, {{"Move Z Plane", Variant(5.0)}}},
    {"text milling", "&CAM|&Functions|Te&xt Milling", "NcTextMillCmd.WFMillTextTool", {}, 1, {}, true},
};

void NoGhost::UseTool(const CommandCase& c) {
  store->GetToolSet()->SelectToolByPosition(c.tool);
}

// Runs the command to its Finish on the job's rectangle (and island), its holes, stops or
// text, with a depth, a pass and a step-over every command takes and the case's own values.
void NoGhost::Make(const CommandCase& c) {
  UseTool(c);
  ASSERT_TRUE(host.Run(c.path));
  Set(c.path, "Depth", Variant(-4.0));
  Set(c.path, "Depth/Pass", Variant(2.0));
  Set(c.path, "CAM_MillOffsetAmount", Variant(4.0));
  for (const auto& [name, value] : c.settings) Set(c.path, name, value);
  for (const auto& p : c.clicks) host.Click(p);
  if (c.onText) host.Click(onLetter);
  Menu("Finish");
  host.Escape();
}

TEST_F(NoGhost, AnOperationUndoneLeavesTheJobAndTheSavedFileAsBeforeTheCommandAndRedoBringsItBack) {
  for (const auto& c : kCommands) host.Register(c.progId);
  for (const auto& c : kCommands) {
    SCOPED_TRACE(c.name);
    UseTool(c);
    noghost::ExpectUndoneAndRedoneWithoutGhost(*drawing, *store, Scratch(), [&] { Make(c); },
                                               [&] { return ::testing::PrintToString(host.Entries("box")); });
    if (HasFatalFailure()) return;
  }
}

// Computing an operation again inside an undo record that is then reverted (as the window's
// G-code Save does) puts back its toolpath and removed material under the numbers they had:
// the drawing saves byte for byte as before, and a later Undo and Redo of the command still
// find every graphic they name.
TEST_F(NoGhost, AnOperationComputedInARevertedRecordComesBackUnderItsOwnNumbers) {
  for (const auto& c : kCommands) host.Register(c.progId);
  for (const auto& c : kCommands) {
    SCOPED_TRACE(c.name);
    UseTool(c);
    const std::string before = Saved("before.kcd");
    Make(c);
    if (HasFatalFailure()) return;
    const std::string made = Saved("made.kcd");
    auto op = store->GetBlockSetByInd(store->GetBlockSetsCount() - 1);
    ASSERT_TRUE(op);
    auto record = drawing->StartUndoRecord("computing");
    ASSERT_TRUE(op->Update(true, false));
    record->Revert();
    EXPECT_EQ(Saved("reverted.kcd"), made) << "the reverted computation left new numbers";
    ExpectNoOrphans("reverted");
    ASSERT_TRUE(drawing->Undo());
    EXPECT_EQ(Saved("undone.kcd"), before);
    ASSERT_TRUE(drawing->Redo());
    EXPECT_EQ(Saved("redone.kcd"), made);
  }
}

double RemovedVolume(const jobstore::CAMBlockSetPtr& op) {
  auto body = op->GetGraphic()->Graphics().Find("RemovedMaterial");
  return body ? solids::Volume(*body).value_or(0) : 0;
}

geometry::Contour Toolpath(const jobstore::CAMBlockSetPtr& op) {
  geometry::Contour path;
  auto trajectory = op->GetGraphic()->Graphics().Find("Trajectory");
  EXPECT_TRUE(trajectory && enginekit::ReadTrajectoryGraphic(*trajectory, path));
  return path;
}

TEST_F(NoGhost, IslandDeletedThePocketsContoursMaterialAndToolpathFollowAndTheUserIsTold) {
  const CommandCase& pocket = kCommands[0];
  host.Register(pocket.progId);
  Make(pocket);
  if (HasFatalFailure()) return;
  auto op = store->GetBlockSetByInd(0);
  ASSERT_TRUE(op);
  ASSERT_EQ(op->ContourIDs().ArrayRef().size(), 2u);
  const double withIsland = RemovedVolume(op);
  ASSERT_GT(withIsland, 0);
  const std::string before = Saved("island.kcd");

  // The drawing's circle, then the pocket's own copy of it.
  host::GraphicPtr circle, copy;
  for (const auto& g : drawing->Graphics().Live()) {
    if (g->TypeName() == "CIRCLE" && g->Name().empty()) circle = g;
    if (g->Name() == "InternalPocketContour") copy = g;
  }
  ASSERT_TRUE(circle && copy);
  const int32_t copyId = copy->ID();
  host.ClearLog();
  for (const auto& g : {circle, copy}) {
    drawing->Selection().Clear();
    drawing->Selection().AddGraphic(g);
    ASSERT_TRUE(host.Host().DeleteSelection());
    ExpectNoOrphans("island deleted");
  }
  ASSERT_EQ(store->GetBlockSetsCount(), 1);
  EXPECT_EQ(op->ContourIDs().ArrayRef().size(), 1u) << "the operation still lists the deleted island";
  const double without = RemovedVolume(op);
  EXPECT_GT(without, withIsland) << "the removed material still leaves the island standing";
  const geometry::Contour left = Toolpath(op);
  const auto boxes = host.Entries("box");
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_NE(boxes[0].find("no longer machines contour " + std::to_string(copyId)), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("ID " + std::to_string(op->ID())), std::string::npos) << boxes[0];

  ASSERT_TRUE(drawing->Undo());
  ASSERT_TRUE(drawing->Undo());
  EXPECT_EQ(Saved("island-back.kcd"), before) << "Undo does not bring the island back as it was";
  EXPECT_EQ(op->ContourIDs().ArrayRef().size(), 2u);
  EXPECT_NEAR(RemovedVolume(op), withIsland, 1e-6 * withIsland);

  // Redone, and then computed afresh: the pocket cuts and removes what the edit left it.
  ASSERT_TRUE(drawing->Redo());
  ASSERT_TRUE(drawing->Redo());
  EXPECT_NEAR(RemovedVolume(op), without, 1e-6 * without);
  ASSERT_TRUE(op->Update(true, false));
  EXPECT_NEAR(RemovedVolume(op), without, 1e-6 * without);
  EXPECT_EQ(Toolpath(op).NumSegm, left.NumSegm);
}

// The palette's Delete of an operation marks it for the undo record; the file holds
// neither it nor its ties, and Undo and Redo of the removal leave no orphan either.
TEST_F(NoGhost, NoOrphanAfterAnOperationIsRemovedAndTheRemovalUndoneAndRedone) {
  const CommandCase& pocket = kCommands[0];
  host.Register(pocket.progId);
  Make(pocket);
  if (HasFatalFailure()) return;
  ASSERT_EQ(store->GetBlockSetsCount(), 1);
  const std::string made = Saved("made.kcd");
  store->RemoveBlockSetByID(store->GetBlockSetByInd(0)->ID());
  ASSERT_EQ(store->GetBlockSetsCount(), 0);
  ExpectNoOrphans("removed");
  auto reopened = host::OpenDrawing(Scratch() / "orphans.kcd");
  EXPECT_TRUE(reopened->Graphics().Query("RegenMethod=CAM.Operation")->Live().empty());
  ASSERT_TRUE(drawing->Undo());
  EXPECT_EQ(store->GetBlockSetsCount(), 1);
  EXPECT_EQ(Saved("back.kcd"), made) << "the removal undone is not the drawing before it";
  ExpectNoOrphans("removal undone");
  ASSERT_TRUE(drawing->Redo());
  EXPECT_EQ(store->GetBlockSetsCount(), 0);
  ExpectNoOrphans("removal redone");
}

}  // namespace

namespace {

// Random runs of commands, Undo, Redo, a move of the pocket's outline and the removal of an
// operation: after every step the drawing and its file hold only what the job holds, and
// the program the window's G-code Save builds is the program `kcam gcode` writes of the
// saved drawing.
TEST_F(NoGhost, NoOrphanAfterRandomRunsOfCommandsUndoRedoMoveAndDelete) {
  for (const auto& c : kCommands) host.Register(c.progId);
  host::GraphicPtr outline;
  for (const auto& g : drawing->Graphics().Live())
    if (g->TypeName() == "WFW50Polyline") outline = g;
  ASSERT_TRUE(outline);
  constexpr int kSteps = 12;
  int compared = 0;
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    for (int step = 0; step < kSteps; ++step) {
      const int choice = static_cast<int>(random() % 6);
      std::string what;
      if (choice <= 1) {
        const CommandCase& c = kCommands[random() % std::size(kCommands)];
        what = c.name;
        Make(c);
        if (HasFatalFailure()) return;
      } else if (choice == 2) {
        what = "undo";
        drawing->Undo();
      } else if (choice == 3) {
        what = "redo";
        drawing->Redo();
      } else if (choice == 4) {
        what = "move";
        drawing->Selection().Clear();
        drawing->Selection().AddGraphic(outline);
        host.Host().MoveSelection(random() % 2 ? 1.0 : -1.0, 0);
      } else if (store->GetBlockSetsCount() > 0) {
        what = "delete";
        store->RemoveBlockSetByID(store->GetBlockSetByInd(static_cast<int32_t>(random() % store->GetBlockSetsCount()))->ID());
      }
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + what);
      ExpectNoOrphans("after the step");
    }
    if (store->GetBlockSetsCount() == 0) continue;
    auto generator = com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    const auto window = ncpostgen::BuildRegeneratedJobGCode(store, generator, false);
    ASSERT_TRUE(window.ok) << window.error;
    const fs::path saved = Scratch() / "random.kcd";
    drawing->Save(saved);
    const Result cli = Kcam("gcode " + Quote(saved));
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(cli.out, window.text) << "seed " << seed;
    ++compared;
  }
  EXPECT_GT(compared, 0) << "no run ended with an operation";
}

}  // namespace
