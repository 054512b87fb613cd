// One simulation run: the removed material hidden while the window is open, the
// references the window reads, and everything put back on every way out.
#include <stdexcept>
#include <string>
#include <vector>

#include "HostUi.h"
#include "SimFixture.h"
#include "Simulator.h"

namespace cutsim {
namespace {

// Runs SimulateOperationGraphic on the base fixture's operation with a callback in place of the
// window. The callback notes the shared SimulatorState and the layer of the removed material while
// the run is under way, because the run clears the references before it returns. Tests then
// compare those notes with the drawing and call ExpectCleared for the state left behind. The
// fixture's trajectory starts empty, so a test that wants the window to open must add a move
// first.
class SimulatorTest : public testing::SimFixture {
 protected:
  struct Seen {
    int calls = 0;
    std::string removedLayer;
    host::GraphicPtr operation;
    host::Graphics* graphics = nullptr;
    std::shared_ptr<host::View> view;
    std::shared_ptr<host::Camera> camera;
  };
  // The callback keeps a reference to seen, which must outlive it. It throws only after everything
  // is noted, so a failing window still leaves its call count and references to check.
  ShowWindow Recorder(Seen& seen, bool fail = false) {
    return [&seen, fail, this](SimulatorState& s) {
      ++seen.calls;
      seen.removedLayer = removed->Layer();
      seen.operation = s.SimOperationGraphic;
      seen.graphics = s.SimDrawingGraphics;
      seen.view = s.SimView;
      seen.camera = s.SimCamera;
      if (fail) throw std::runtime_error("the window failed");
    };
  }
  // Expects the body on its usual layer, so this does not suit a test that hides the body
  // beforehand. SimMoves is not looked at, since the moves outlast the run.
  void ExpectCleared() {
    EXPECT_EQ(removed->Layer(), "CAMOperations");
    EXPECT_EQ(state.SimOperationGraphic, nullptr);
    EXPECT_EQ(state.SimDrawingGraphics, nullptr);
    EXPECT_EQ(state.SimView, nullptr);
    EXPECT_EQ(state.SimCamera, nullptr);
  }
  void AddMove() {
    auto g = trajectory->Graphics().Add(11);
    g->Vertices().Add(0, 0, 0);
    g->Vertices().Add(1, 0, 0);
    g->SetPenColor(255);
  }
};

TEST_F(SimulatorTest, TheWindowSeesTheHiddenBodyAndTheReferences) {
  AddMove();
  Seen seen;
  SimulateOperationGraphic(state, operation, Recorder(seen));
  ASSERT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.removedLayer, kHideLayer);
  EXPECT_EQ(seen.operation, operation);
  EXPECT_EQ(seen.graphics, &drawing->Graphics());
  ASSERT_NE(seen.view, nullptr);
  EXPECT_EQ(seen.view, drawing->ActiveView());
  EXPECT_EQ(seen.camera, drawing->ActiveView()->Camera());
  ExpectCleared();
  // Only the references are cleared; the one line added above is still there as one segment.
  EXPECT_EQ(state.SimMoves.NumSegm, 1);
}

TEST_F(SimulatorTest, AFailingWindowStillPutsEverythingBack) {
  AddMove();
  Seen seen;
  // The window's exception must not leave the run, and the layer and references must be restored
  // all the same.
  EXPECT_NO_THROW(SimulateOperationGraphic(state, operation, Recorder(seen, true)));
  EXPECT_EQ(seen.calls, 1);
  ExpectCleared();
}

// The error lines the host shows, as a window's error pane does.
class ErrorLines : public host::IHostUi {
 public:
  void OnError(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// A run that a failing window ends tells why, once until a run succeeds.
TEST_F(SimulatorTest, AFailingWindowIsReportedWithItsCauseOnce) {
  AddMove();
  ErrorLines ui;
  app->SetHostUi(&ui);
  // A shared_ptr calls its deleter even for a null pointer, so this detaches the host from ui at
  // the end of the scope. It is declared after ui and so destroyed before it, even when an
  // assertion returns early.
  const std::shared_ptr<void> detach(nullptr, [this](void*) { app->SetHostUi(nullptr); });
  Seen seen;
  SimulateOperationGraphic(state, operation, Recorder(seen, true));
  // The same failure again opens the window a second time but adds no second line.
  SimulateOperationGraphic(state, operation, Recorder(seen, true));
  EXPECT_EQ(seen.calls, 2);
  ASSERT_EQ(ui.lines.size(), 1u);
  EXPECT_NE(ui.lines[0].find("the simulation cannot run: the window failed"), std::string::npos) << ui.lines[0];
  // A good run, then a failing one again: told again.
  SimulateOperationGraphic(state, operation, Recorder(seen));
  // The good run in between resets the report, so this failure brings the total to 2 lines.
  SimulateOperationGraphic(state, operation, Recorder(seen, true));
  EXPECT_EQ(ui.lines.size(), 2u);
}

// A child whose vertices cannot be read, as a host call that fails.
class BrokenChild final : public MoveChild {
 public:
  std::string TypeName() const override { return "GRAPHIC"; }
  std::string Name() const override { return {}; }
  int32_t ID() const override { return 0; }
  // Two vertices are promised so that the reader goes on to ask for one, and that call throws.
  int32_t VertexCount() const override { return 2; }
  host::Point3 Vertex(int32_t) const override { throw std::runtime_error("vertex read"); }
  com::Variant Property(std::string_view) const override { return {}; }
};

// A toolpath with a move that cannot be read opens no window, and the user reads why.
TEST_F(SimulatorTest, AFailedReadOpensNoWindow) {
  AddMove();
  AddMove();
  // The ID picks out one of the two moves, so that the other still reads normally and a partly
  // read toolpath is shown to be refused as a whole.
  const int32_t broken = trajectory->Graphics().Item(1)->ID();
  ErrorLines ui;
  app->SetHostUi(&ui);
  const std::shared_ptr<void> detach(nullptr, [this](void*) { app->SetHostUi(nullptr); });
  Seen seen;
  SimulateOperationGraphic(state, operation, Recorder(seen),
                           [broken](const host::GraphicPtr& g) -> std::unique_ptr<MoveChild> {
                             // The last argument makes the object each move is read through; only
                             // the chosen move gets the failing one.
                             if (g->ID() == broken) return std::make_unique<BrokenChild>();
                             return HostMoveChild(g);
                           });
  EXPECT_EQ(seen.calls, 0);
  ExpectCleared();
  ASSERT_EQ(ui.lines.size(), 1u);
  EXPECT_NE(ui.lines[0].find("the simulation cannot run: the toolpath cannot be read: vertex read"), std::string::npos)
      << ui.lines[0];
}

TEST_F(SimulatorTest, NoMovesOpenNoWindowAndLeaveTheBody) {
  Seen seen;
  SimulateOperationGraphic(state, operation, Recorder(seen));  // an empty trajectory
  EXPECT_EQ(seen.calls, 0);
  ExpectCleared();
  // The move added next does exist, but under a child no longer named "Trajectory", so the run
  // finds no toolpath.
  trajectory->SetName("Other");
  AddMove();
  SimulateOperationGraphic(state, operation, Recorder(seen));
  EXPECT_EQ(seen.calls, 0);
  ExpectCleared();
  // A null operation is accepted and simply opens no window.
  SimulateOperationGraphic(state, nullptr, Recorder(seen));
  EXPECT_EQ(seen.calls, 0);
}

TEST_F(SimulatorTest, ABodyTheUserHidStaysHidden) {
  AddMove();
  // The run must put back the layer the body had before, here the hide layer, and not a fixed
  // "CAMOperations".
  removed->SetLayer(kHideLayer);
  Seen seen;
  SimulateOperationGraphic(state, operation, Recorder(seen));
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(removed->Layer(), kHideLayer);
}

TEST_F(SimulatorTest, AWindowInAnotherDrawingIsNotUsed) {
  AddMove();
  // The operation's own drawing is no longer the active one, so graphics taken from the active
  // drawing would fail the comparison below.
  auto other = app->NewDrawing();  // now the active drawing
  ASSERT_NE(app->ActiveDrawing(), drawing);
  Seen seen;
  SimulateOperationGraphic(state, operation, Recorder(seen));
  EXPECT_EQ(seen.graphics, &drawing->Graphics());
}

// The stop request stays set until BeginPlay clears it; left in place, it would tell the next play
// to stop as well.
TEST(SimulatorStop, StopFlagIsClearedByThePlayStart) {
  SimulatorState state;
  StopbtnClick(state);
  EXPECT_TRUE(PlayShouldStop(state));
  BeginPlay(state);
  EXPECT_FALSE(PlayShouldStop(state));
}

}  // namespace
}  // namespace cutsim
