// The simulator on a real job: tools read from the job's tool set, the hiding layer the
// store makes, and the G-code text of a move written by the G-code generator for a lathe
// drilling operation its engine computed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "GCGenerator.h"
#include "LatheDrill.h"
#include "LatheJobFixture.h"
#include "SimPlayer.h"
#include "Simulator.h"
#include "Solids.h"
#include "ToolBodies.h"

namespace cutsim {
namespace {

using com::Variant;

class SimStoreTest : public lathekit::testing::LatheJobTest {
 protected:
  SimStoreTest()
      : LatheJobTest([] {
          lathedrill::RegisterNcLatheDrilling(com::ObjectFactory::Instance());
          ncpostgen::RegisterNcPostGen();
        }) {}
  void SetUp() override {
    solids::Register();
    Build(lathekit::testing::kMetricBar);
    AddTool(4, {{"CAM_ToolSubType", Variant("Twist Drill")},
                {"Measure", Variant("mm")},
                {"Diameter", Variant(10.0)}});
    AddTool(5, {{"CAM_ToolSubType", Variant("Turning")},
                {"Measure", Variant("in")},
                {"Angle", Variant(80.0)},
                {"CAM_ToolFrontAngle", Variant(5.0)},
                {"CAM_ToolWidth", Variant(0.5)},
                {"CAM_ToolOverallLength", Variant(6.0)},
                {"CAM_ToolHeadLength", Variant(1.0)}});
    state.SimDrawingGraphics = &d_->Graphics();
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (const auto& g : d_->Graphics().Live()) ids.push_back(g->ID());
    return ids;
  }
  // A drilling operation of tool 4 to 6 mm deep, computed by its engine; null on failure.
  jobstore::CAMBlockSetPtr DrillOperation() {
    auto e = com::ObjectFactory::Instance().CreateAs<lathedrill::LatheDrill>(lathedrill::kProgId);
    e->SetParameter("ToolNumber", Variant(int32_t{4}));
    e->SetParameter("CAM_LatheDrillStartPosZ", Variant(0.0));
    e->SetParameter("CAM_LatheDrillDepth", Variant(-6.0));
    e->SetParameter("CAM_DrillFirstPeck", Variant(0.0));
    bool ok = false;
    auto bs = Operation(
        *e, [&] { return e->DoLatheDrill(*current_); }, &ok);
    EXPECT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
    return ok ? bs : nullptr;
  }
  SimulatorState state;
};

TEST_F(SimStoreTest, ToolBodiesComeFromTheJobsToolSet) {
  state.SimToolNumber = 4;
  CreateToolGraphic drill(state);
  auto spin = drill.CreateToolContour();
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->TypeName(), "WFW40SPIN");

  // An inch tool in a millimetre drawing.
  state.SimToolNumber = 5;
  state.SimTrajectorySubType = "External";
  CreateToolGraphic insert(state);
  auto body = insert.CreateToolContour();
  ASSERT_NE(body, nullptr);
  EXPECT_DOUBLE_EQ(insert.Data().Width, 12.7);
  EXPECT_EQ(insert.Data().Angle, 80);
  EXPECT_NEAR(body->BoundingBox().max.y, 6 * 25.4, 1e-6);

  // No tool at the position: nothing, and nothing added.
  const auto before = Ids();
  state.SimToolNumber = 9;
  EXPECT_EQ(CreateToolGraphic(state).CreateToolContour(), nullptr);
  EXPECT_EQ(Ids(), before);
}

TEST_F(SimStoreTest, AJobWithoutAToolSetGivesNoBody) {
  auto other = app_->NewDrawing();
  app_->SetActiveDrawing(other);
  auto store =
      com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->GetToolSet(), nullptr);
  state.SimDrawingGraphics = &other->Graphics();
  state.SimToolNumber = 4;
  const int32_t count = other->Graphics().Count();
  EXPECT_EQ(CreateToolGraphic(state).CreateToolContour(), nullptr);
  EXPECT_EQ(other->Graphics().Count(), count);
}

TEST_F(SimStoreTest, TheHidingLayerIsTheStores) {
  const int32_t layers = d_->Layers().Count();
  ASSERT_NE(d_->Layers().Item(kHideLayer), nullptr);
  auto g = d_->Graphics().Add("WFW50Polyline");
  g->SetLayer(kHideLayer);
  EXPECT_EQ(g->Layer(), kHideLayer);
  EXPECT_EQ(d_->Layers().Count(), layers);
}

// The G-code text of a move is the program line the generator wrote for it, with its number.
TEST_F(SimStoreTest, AMovesGCodeTextIsItsProgramLine) {
  auto bs = DrillOperation();
  ASSERT_NE(bs, nullptr);
  store_->SetPropertyByName("CAM_OperationsCount", Variant(int32_t{1}));
  bs->SetPropertyByName("OperationNumber", Variant(int32_t{1}));
  auto generator =
      com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
  // A control that drills move by move (FANUC-LATHE writes the whole hole as its G74 cycle).
  generator->SetGSystem("LINUXCNC-LATHE");
  // Written as the G-code window writes it: each toolpath graphic keeps its lines.
  const Variant inGraphics(
      static_cast<int32_t>(ncpostgen::GC_FLAG_WRITE_IN_GRAPHICS | ncpostgen::GC_FLAG_TEXT_ONLY));
  Variant piece, closing;
  generator->Finish(nullptr, nullptr);
  generator->GetGCode(bs, &inGraphics, &piece);
  generator->Finish(&inGraphics, &closing);
  ASSERT_TRUE(piece.IsString());
  const std::string programText = piece.ToString() + (closing.IsString() ? closing.ToString() : "");
  std::vector<std::string> lines;
  std::istringstream in(programText);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }

  std::vector<geometry::Segment> moves;
  SimulateBlockSet(state, bs, [&](SimulatorState& s) {
    moves.assign(s.SimMoves.Segm.begin(), s.SimMoves.Segm.begin() + s.SimMoves.NumSegm);
  });
  const geometry::Segment* feed = nullptr;
  for (const auto& m : moves)
    if (m.UpDown == 1) {
      feed = &m;
      break;
    }
  ASSERT_NE(feed, nullptr);
  const std::string& text = feed->GCodeStr;
  const size_t colon = text.find(':');
  ASSERT_NE(colon, std::string::npos) << "[" << text << "]\n" << programText;
  // The control's own line end (LinuxCNC's a bare line feed) closes the text.
  const std::string end = "\n";
  ASSERT_GE(text.size(), colon + 1 + end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  const int number = std::stoi(text.substr(0, colon));
  // The number is the line's index in the program, its first line ("%") being 0.
  ASSERT_GE(number, 0);
  ASSERT_LT(number, static_cast<int>(lines.size()));
  const std::string line = text.substr(colon + 1, text.size() - colon - 1 - end.size());
  EXPECT_EQ(lines[static_cast<size_t>(number)], line) << "line " << number << " of\n"
                                                      << programText;
  EXPECT_EQ(line, "G01 X0. Z-6.");
}

// On a lathe job the blade leaves its start within the first positions of a play.
TEST_F(SimStoreTest, ALatheBladeMovesSoonAfterPlay) {
  auto bs = DrillOperation();
  ASSERT_NE(bs, nullptr);
  state.SimLatheMachine = true;
  state.SimToolNumber = 4;
  state.SimToolSubType = "Twist Drill";
  state.SimDiameter = 10;
  state.SimToolDiameter = 10;
  int shown = 0;
  SimulateBlockSet(state, bs, [&](SimulatorState& s) {
    ++shown;
    ASSERT_GT(s.SimMoves.NumSegm, 0);
    SimPlayer player(s);
    PlayerSession session(player);
    ASSERT_NE(s.SimToolBody, nullptr);
    const host::Point3 start = player.BodyPosition();
    const host::Box3 box = s.SimToolBody->BoundingBox();
    player.PlayForward();
    ASSERT_TRUE(player.Playing());
    bool moved = false;
    for (int tick = 0; tick < 5 && !moved; ++tick) {
      ASSERT_TRUE(player.Tick());
      const host::Point3 at = player.BodyPosition();
      moved = at.x != start.x || at.y != start.y || at.z != start.z;
    }
    EXPECT_TRUE(moved);
    // The body drawn in the drawing went with it.
    EXPECT_FALSE(s.SimToolBody->BoundingBox().min.x == box.min.x && s.SimToolBody->BoundingBox().min.y == box.min.y &&
                 s.SimToolBody->BoundingBox().min.z == box.min.z);
  });
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace cutsim
