// The simulator window's logic: stepping with the move highlighted, playing position by
// position, the pace, begin and end points, views, and a drawing changed by the user meanwhile.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MoveReader.h"
#include "Solids.h"
#include "SimFixture.h"
#include "SimPlayer.h"

namespace cutsim {
namespace {

TEST(SliderPace, NotchesGiveTheirDelays) {
  const struct {
    int value;
    double delay;
  } cases[] = {{0, 1}, {1, 1}, {2, 0.1}, {9, 0.03}, {10, 0.02}, {20, 0.005}};
  for (const auto& c : cases) EXPECT_NEAR(SliderDelay(c.value), c.delay, 1e-12) << c.value;
}

class PlayerTest : public testing::SimFixture {
 protected:
  // Reads the toolpath and sets the references as the simulator does while the window is open.
  SimPlayer& Open(double D = 1) {
    solids::Register();  // the body's box is its solid's
    OpenReferences(D);
    player = std::make_unique<SimPlayer>(state);
    player->Load();
    return *player;
  }
  // Where the body's tip stands, from the body itself.
  host::Point3 Tip() const {
    const host::Box3 b = state.SimToolBody->BoundingBox();
    return {(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, b.min.z};
  }
  std::vector<host::Point3> RunPlay() {
    std::vector<host::Point3> seen;
    while (player->Tick()) seen.push_back(player->BodyPosition());
    return seen;
  }
  void ExpectAt(const host::Point3& p, double x, double y, double z = 0) {
    EXPECT_NEAR(p.x, x, 1e-6);
    EXPECT_NEAR(p.y, y, 1e-6);
    EXPECT_NEAR(p.z, z, 1e-6);
  }
  std::unique_ptr<SimPlayer> player;
};

TEST_F(PlayerTest, ForwardStepsWalkTheLinesAndWrap) {
  auto l0 = Line({0, 0, 0}, {1, 0, 0});
  auto l1 = Line({1, 0, 0}, {1, 1, 0});
  auto l2 = Line({1, 1, 0}, {0, 1, 0}, kRapidPen);
  l0->SetName("N10 G1 X1");
  l0->SetPenWidth(0.02);
  SimPlayer& p = Open();
  ASSERT_NE(state.SimToolBody, nullptr);
  ExpectAt(Tip(), 0, 0);
  const double ends[][2] = {{1, 0}, {1, 1}, {0, 1}, {1, 0}};
  for (const auto& e : ends) {
    p.StepForward();
    ExpectAt(p.BodyPosition(), e[0], e[1]);
    ExpectAt(Tip(), e[0], e[1]);
  }
  EXPECT_EQ(p.GCodeText(), "N10 G1 X1");
  EXPECT_EQ(l0->PenColor(), kHighlightPen);
  EXPECT_DOUBLE_EQ(l0->PenWidth(), kHighlightWidth);
  EXPECT_EQ(l2->PenColor(), kRapidPen);
  EXPECT_EQ(l2->PenWidth(), 0);
  p.Unload();
  EXPECT_EQ(l0->PenColor(), kCutPen);
  EXPECT_DOUBLE_EQ(l0->PenWidth(), 0.02);  // the width it had, not 0
  EXPECT_EQ(state.SimToolBody, nullptr);
  (void)l1;
}

TEST_F(PlayerTest, ABackStepTurnsRoundAndWraps) {
  auto l0 = Line({0, 0, 0}, {1, 0, 0});
  Line({1, 0, 0}, {1, 1, 0});
  auto l2 = Line({1, 1, 0}, {0, 1, 0});
  SimPlayer& p = Open();
  p.StepForward();
  p.StepForward();
  p.StepBackward();
  EXPECT_EQ(p.Highlighted(), l0);
  ExpectAt(p.BodyPosition(), 1, 0);
  p.StepBackward();
  EXPECT_EQ(p.Highlighted(), l2);
  EXPECT_EQ(p.MoveIndex(), 1);
}

TEST_F(PlayerTest, PositionCountsFollowTheToolpathAndDiameter) {
  const struct {
    double D;
    size_t positions;
  } cases[] = {{1, 101}, {0.01, 501}};
  for (const auto& c : cases) {
    SetUp();
    Line({0, 0, 0}, {10, 0, 0});
    SimPlayer& p = Open(c.D);
    p.PlayForward();
    const auto seen = RunPlay();
    EXPECT_EQ(seen.size(), c.positions) << c.D;
    ExpectAt(seen.front(), 0, 0);
    ExpectAt(seen.back(), 10, 0);
    EXPECT_EQ(p.MoveIndex(), 0);
    EXPECT_EQ(p.Highlighted(), nullptr);
    EXPECT_TRUE(PlayShouldStop(state));
  }
}

TEST_F(PlayerTest, ABackwardHelicalArcDescendsInReverse) {
  Line({-1000, 0, 0}, {0, 0, 0});
  // A quarter circle about (0, 1) from (0, 0) to (1, 1), falling from z 0 to -3.
  Curve("ARC", {{0, 1, 0}, {0, 0, 0}, {1, 1, -3}, {std::sqrt(0.5), 1 - std::sqrt(0.5), -1.5}});
  SimPlayer& p = Open(1);
  p.PlayBackward();
  EXPECT_EQ(p.MoveIndex(), 1);
  std::vector<double> z;
  for (int i = 0; i < 3 && p.Tick(); ++i) z.push_back(p.BodyPosition().z);
  ASSERT_EQ(z.size(), 3u);
  EXPECT_NEAR(z[0], -2, 1e-9);
  EXPECT_NEAR(z[1], -1, 1e-9);
  EXPECT_NEAR(z[2], 0, 1e-9);
  ExpectAt(p.BodyPosition(), 0, 0);
  RunPlay();
  EXPECT_EQ(p.MoveIndex(), 1);  // a whole backward play ends at the last move
}

TEST_F(PlayerTest, AZeroDiameterEndsThePlayAtOnce) {
  Line({0, 0, 0}, {10, 0, 0});
  SimPlayer& p = Open(0);
  const host::Point3 before = p.BodyPosition();
  p.PlayForward();
  EXPECT_FALSE(p.Tick());
  EXPECT_EQ(p.Highlighted(), nullptr);
  ExpectAt(p.BodyPosition(), before.x, before.y);
}

TEST_F(PlayerTest, RapidLinesWaitHalfTheDelay) {
  Line({0, 0, 0}, {1, 0, 0}, kRapidPen);
  Line({1, 0, 0}, {2, 0, 0});
  SimPlayer& p = Open();
  p.SetSlider(2);
  p.PlayForward();
  ASSERT_TRUE(p.Tick());
  EXPECT_DOUBLE_EQ(p.PauseAfterTick(), 0.05);
  while (p.Tick() && p.MoveIndex() == 0) {
  }
  EXPECT_EQ(p.MoveIndex(), 1);
  EXPECT_DOUBLE_EQ(p.PauseAfterTick(), 0.1);
}

TEST_F(PlayerTest, StopAndJumpsEndThePlay) {
  Line({0, 0, 0}, {5, 0, 0});
  Line({5, 0, 0}, {5, 5, 0});
  SimPlayer& p = Open();
  p.PlayForward();
  ASSERT_TRUE(p.Tick());
  const host::Point3 at = p.BodyPosition();
  p.Stop();
  EXPECT_FALSE(p.Tick());
  ExpectAt(p.BodyPosition(), at.x, at.y);
  p.PlayForward();
  ASSERT_TRUE(p.Tick());
  p.EndPoint();
  EXPECT_FALSE(p.Tick());
  EXPECT_EQ(p.MoveIndex(), 1);
  ExpectAt(Tip(), 5, 5);
  p.BeginPoint();
  EXPECT_EQ(p.MoveIndex(), 0);
  ExpectAt(Tip(), 0, 0);
}

TEST_F(PlayerTest, EndPointOnOneMove) {
  Line({0, 0, 0}, {3, 4, 0});
  SimPlayer& p = Open();
  p.EndPoint();
  EXPECT_EQ(p.MoveIndex(), 0);
  ExpectAt(p.BodyPosition(), 3, 4);
}

TEST_F(PlayerTest, PlaysAfterStepsPastEitherEnd) {
  Line({0, 0, 0}, {1, 0, 0});
  Line({1, 0, 0}, {2, 0, 0});
  SimPlayer& p = Open();
  p.StepBackward();  // wraps to the last move, then past the first
  p.StepBackward();
  p.PlayForward();
  ASSERT_TRUE(p.Tick());
  EXPECT_EQ(p.MoveIndex(), 0);
  p.StepForward();
  p.StepForward();
  p.PlayBackward();
  ASSERT_TRUE(p.Tick());
  EXPECT_EQ(p.MoveIndex(), 1);
}

TEST_F(PlayerTest, DeletedHighlightAndBodyKeepTheWindowUsable) {
  auto l0 = Line({0, 0, 0}, {1, 0, 0});
  Line({1, 0, 0}, {2, 0, 0});
  SimPlayer& p = Open();
  p.StepForward();
  l0->Delete();
  EXPECT_NO_THROW(p.StepForward());
  state.SimToolBody->Delete();
  p.PlayForward();
  EXPECT_NO_THROW(RunPlay());
  ASSERT_NE(state.SimToolBody, nullptr);
  EXPECT_TRUE(state.SimToolBody->InDrawing());
}

TEST_F(PlayerTest, TopViewLooksDownOnTheBoxCentreAndIgnoresASecondClick) {
  Line({0, 0, 0}, {10, 0, -2});
  Line({10, 0, -2}, {10, 4, -2});
  SimPlayer& p = Open();
  p.SetView(StandardView::Top);
  auto view = state.SimView;
  const host::Point3 target = view->CameraTarget();
  EXPECT_NEAR(target.x, 5, 1e-9);
  EXPECT_NEAR(target.y, 2, 1e-9);
  const host::Point3 dir = view->CameraDirection();
  EXPECT_NEAR(std::fabs(dir.z), 1, 1e-9);
  const double scale = view->Scale();
  EXPECT_TRUE(p.Key('8'));
  const host::Point3 panned = state.SimCamera->Target();
  EXPECT_NEAR(panned.y, target.y - view->ViewSize() / 30, 1e-9);
  p.SetView(StandardView::Top);
  EXPECT_NEAR(state.SimCamera->Target().y, panned.y, 1e-12);
  EXPECT_DOUBLE_EQ(view->Scale(), scale);
  EXPECT_TRUE(p.Key('+'));
  EXPECT_NEAR(view->Scale(), scale / kZoomStep, 1e-12);
  EXPECT_FALSE(p.Key('x'));
}

// Each view image looks at the centre of the operation's box (5, 2, -1) from its side,
// upright: the screen's up lies in the plane of the table's up and the line of sight, on
// the table's up side.
TEST_F(PlayerTest, ViewImagesLookAtTheBoxCentreFromTheirSide) {
  Line({0, 0, 0}, {10, 0, -2});
  Line({10, 0, -2}, {10, 4, -2});
  SimPlayer& p = Open();
  const double u = 0.408, w = 0.8165;
  const struct {
    StandardView view;
    host::Point3 eye, target, up;
  } cases[] = {{StandardView::Front, {5, -1, -1}, {5, 0, -1}, {0, 0, 1}},
               {StandardView::Top, {5, 2, 1}, {5, 2, 0}, {0, 1, 0}},
               {StandardView::IsoSE, {6, 1, 1}, {5, 2, 0}, {-u, u, w}},
               {StandardView::IsoSW, {4, 1, 1}, {5, 2, 0}, {-u, -u, w}}};
  auto view = state.SimView;
  for (const auto& c : cases) {
    p.SetView(c.view);
    const int which = static_cast<int>(c.view);
    ExpectAt(view->CameraTarget(), c.target.x, c.target.y, c.target.z);
    const host::Point3 sight{c.target.x - c.eye.x, c.target.y - c.eye.y, c.target.z - c.eye.z};
    const double length = std::sqrt(sight.x * sight.x + sight.y * sight.y + sight.z * sight.z);
    const host::Point3 dir = view->CameraDirection();
    const double dirLength = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    EXPECT_NEAR((dir.x * sight.x + dir.y * sight.y + dir.z * sight.z) / (dirLength * length), 1, 1e-9) << which;
    const host::Point3 up = state.SimCamera->Up();
    // Up, the table's up and the line of sight lie in one plane; up is on the table's side.
    const host::Point3 n{c.up.y * sight.z - c.up.z * sight.y, c.up.z * sight.x - c.up.x * sight.z,
                         c.up.x * sight.y - c.up.y * sight.x};
    EXPECT_NEAR(up.x * n.x + up.y * n.y + up.z * n.z, 0, 1e-9) << which;
    EXPECT_GT(up.x * c.up.x + up.y * c.up.y + up.z * c.up.z, 0) << which;
    EXPECT_NEAR(up.x * sight.x + up.y * sight.y + up.z * sight.z, 0, 1e-9) << which;
  }
}

// A toolpath of 100,000 moves steps round both ends and plays from the first move to the
// last, two positions a line.
TEST_F(PlayerTest, AHundredThousandMovesStepAndPlay) {
  constexpr int kMoves = 100000;
  for (int i = 0; i < kMoves; ++i) Line({double(i), 0, 0}, {double(i + 1), 0, 0});
  SimPlayer& p = Open();
  ASSERT_EQ(state.SimMoves.NumSegm, kMoves);
  p.StepBackward();
  p.StepBackward();  // round the start to the last move
  EXPECT_EQ(p.MoveIndex(), kMoves - 2);
  ExpectAt(p.BodyPosition(), kMoves, 0);
  p.StepForward();
  p.StepForward();  // round the end to the first move
  EXPECT_EQ(p.MoveIndex(), 1);
  ExpectAt(p.BodyPosition(), 1, 0);
  p.BeginPoint();
  p.PlayForward();
  size_t positions = 0;
  while (p.Tick()) ++positions;
  EXPECT_EQ(positions, 2u * kMoves);
  EXPECT_EQ(p.MoveIndex(), 0);
  EXPECT_EQ(p.Highlighted(), nullptr);
  ExpectAt(Tip(), kMoves, 0);
}

// A view 100 x 50 units wide and high; the toolpath spans 50 by 20 of it once seen from
// the top: the fit zooms by the wider share, 0.5, times 1.3.
TEST_F(PlayerTest, ABoxOfHalfTheWidthAndLessThanHalfTheHeightZoomsBy065) {
  Line({0, 0, 0}, {50, 0, 0});
  Line({50, 0, 0}, {50, 20, 0});
  SimPlayer& p = Open();
  auto view = state.SimView;
  view->SetWindow(1000, 500, 0.1);
  p.SetView(StandardView::Top);
  EXPECT_NEAR(view->Scale(), 0.1 * 0.65, 1e-12);
}

TEST_F(PlayerTest, CirclesStepByOneMoveAndPlayInTheirOwnSense) {
  Line({-5, 0, 0}, {5, 0, 0}, kRapidPen);
  auto c = trajectory->Graphics().AddCircle(0, 0, 0, 5, 0, 0);
  c->Vertices().Add(5, 0, 0);
  c->Vertices().Add(0, -5, 0);  // a clockwise circle
  SimPlayer& p = Open(1);
  p.StepForward();
  p.StepForward();
  EXPECT_EQ(p.MoveIndex(), 2);
  ExpectAt(p.BodyPosition(), 5, 0);
  EXPECT_EQ(state.SimToolBody->PenColor(), kCutPen);  // a circle's colour whatever its pen
  for (bool forward : {true, false}) {
    if (forward)
      p.PlayForward();  // from the first move, which is the last but one
    else
      p.PlayBackward();  // from the last move, the circle
    ASSERT_TRUE(p.Tick());
    while (p.MoveIndex() == 0) ASSERT_TRUE(p.Tick());
    EXPECT_LT(p.BodyPosition().y, 0) << forward;  // the first quarter runs below the x axis
    std::vector<host::Point3> seen{p.BodyPosition()};
    while (p.Tick() && p.MoveIndex() == 1) seen.push_back(p.BodyPosition());
    ExpectAt(seen.back(), 5, 0);
    for (const auto& q : seen) EXPECT_NEAR(std::hypot(q.x, q.y), 5, 1e-9);
    while (p.Tick()) {
    }
  }
}

}  // namespace
}  // namespace cutsim

namespace cutsim {
namespace {

// A run of two operations over the fixture's toolpath of four lines 250 long: moves 0 and
// 1 with a tool of diameter 10, moves 2 and 3 with one of 1; the stock calls the player
// makes are kept.
class RunTest : public PlayerTest {
 protected:
  SimPlayer& OpenRun() {
    solids::Register();
    for (double x : {0.0, 250.0, 500.0, 750.0}) Line({x, 0, 0}, {x + 250, 0, 0});
    OpenReferences(1);
    const double diameters[] = {10, 1};
    for (int k = 0; k < 2; ++k) {
      SimulatorState::Operation op;
      op.graphic = operation;
      op.firstMove = 2 * k;
      op.moveCount = 2;
      op.name = "operation " + std::to_string(k + 1);
      auto values = std::make_shared<SimulatorState>();
      CopyOperationValues(state, *values);
      values->SimToolDiameter = diameters[k];
      values->SimToolNumber = k + 1;
      op.values = values;
      state.SimOperations.push_back(op);
    }
    state.SimShowStock = [this](int32_t done, int32_t moves) {
      if (stock.empty() || stock.back() != std::make_pair(done, moves)) stock.emplace_back(done, moves);
    };
    player = std::make_unique<SimPlayer>(state);
    player->Load();
    return *player;
  }
  double BodyWidth() const {
    const host::Box3 b = state.SimToolBody->BoundingBox();
    return b.max.x - b.min.x;
  }
  std::vector<std::pair<int32_t, int32_t>> stock;
};

TEST_F(RunTest, APlayRunsTheOperationsOneAfterAnotherWithTheirToolsAndPace) {
  SimPlayer& p = OpenRun();
  ASSERT_NE(state.SimToolBody, nullptr);
  EXPECT_EQ(p.OperationIndex(), 0);
  EXPECT_NEAR(BodyWidth(), 10, 1e-6);
  p.PlayForward();
  // Each operation at its own pace: the first's 500 over D 10 plays in hundredths of its
  // length, the second's 500 over D 1 in five-hundredths.
  std::vector<double> widths;
  size_t positions[2] = {0, 0};
  host::GraphicPtr firstBody = state.SimToolBody;
  while (p.Tick()) {
    ++positions[p.OperationIndex()];
    widths.push_back(BodyWidth());
    ExpectAt(p.BodyPosition(), p.BodyPosition().x, 0);
  }
  EXPECT_EQ(positions[0], 2u * 51);
  EXPECT_EQ(positions[1], 2u * 251);
  // The tool changes once, between the operations: the first body is gone.
  EXPECT_NEAR(widths.front(), 10, 1e-6);
  EXPECT_NEAR(widths.back(), 1, 1e-6);
  EXPECT_FALSE(firstBody->InDrawing() && !firstBody->Deleted());
  ExpectAt(p.BodyPosition(), 1000, 0);
  EXPECT_TRUE(p.PlayedToEnd());
  // The stock from the blank, move by move, each operation's material gone at its end.
  const std::vector<std::pair<int32_t, int32_t>> seen{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
  EXPECT_EQ(stock, seen);
}

TEST_F(RunTest, StepsAndEndsShowTheStockTheBodyLeaves) {
  SimPlayer& p = OpenRun();
  stock.clear();
  const struct {
    std::pair<int32_t, int32_t> stock;
    double width;
  } steps[] = {{{0, 1}, 10}, {{1, 0}, 10}, {{1, 1}, 1}, {{2, 0}, 1}};
  for (const auto& s : steps) {
    p.StepForward();
    ASSERT_FALSE(stock.empty());
    EXPECT_EQ(stock.back(), s.stock);
    EXPECT_NEAR(BodyWidth(), s.width, 1e-6);
  }
  p.BeginPoint();
  EXPECT_EQ(stock.back(), std::make_pair(0, 0));
  EXPECT_NEAR(BodyWidth(), 10, 1e-6);
  ExpectAt(Tip(), 0, 0);
  p.EndPoint();
  EXPECT_EQ(stock.back(), std::make_pair(2, 0));
  EXPECT_NEAR(BodyWidth(), 1, 1e-6);
  ExpectAt(Tip(), 1000, 0);
  // A play from the first move starts again from the blank with the first tool.
  p.BeginPoint();
  p.PlayForward();
  ASSERT_TRUE(p.Tick());
  EXPECT_EQ(stock.back(), std::make_pair(0, 0));
  EXPECT_NEAR(BodyWidth(), 10, 1e-6);
}

}  // namespace
}  // namespace cutsim
