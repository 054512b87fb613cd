// The simulator window offscreen: its controls, stepping and playing through its buttons
// and timer, the keys whatever control has the focus, help, and its one close path.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "HelpRouter.h"
#include "MoveReader.h"
#include "SimFixture.h"
#include "SimQtApp.h"
#include "SimWindow.h"
#include "Solids.h"

namespace cutsim {
namespace {


// Keeps a player and its window across a test body, so tests can drive the controls and then look
// at the player, the state and the drawing.
class SimWindowTest : public testing::SimFixture {
 protected:
  // Tests draw their lines before calling this. Load comes before the window, whose constructor
  // already reads the state and fills the G-code line and the bar from the player.
  void Open() {
    testing::SimQtApp();
    solids::Register();
    OpenReferences(1);
    player = std::make_unique<SimPlayer>(state);
    player->Load();
    window = std::make_unique<SimWindow>(*player, state);
    window->SetDelayScale(0);
    window->show();
  }
  void TearDown() override {
    // The window holds a reference to the player and goes first.
    window.reset();
    player.reset();
  }
  std::unique_ptr<SimPlayer> player;
  std::unique_ptr<SimWindow> window;
};

TEST_F(SimWindowTest, ControlsCarryTheirTipsAndTheWindowItsSize) {
  Line({0, 0, 0}, {1, 0, 0});
  Open();
  EXPECT_EQ(window->windowTitle(), "Simulation");
  // 5790 twips at 15 per pixel give 386. The height is only a lower bound: 795 twips give 53, but
  // the lower render image ends at 32 + 23 = 55 and the progress bar lies below it, so the window
  // grows.
  EXPECT_EQ(window->width(), 386);
  EXPECT_GE(window->height(), 53);
  const struct {
    const char* name;
    const char* tip;
  } cases[] = {{"BeginPoint", "Set to Begin Point"}, {"Play1", "Auto Simulation Backward"},
               {"ByStep1", "By Step Backward"},     {"Stopbtn", "Stop simulation"},
               {"ByStep", "By Step Forward"},       {"Play", "Auto Simulation Forward"},
               {"EndPoint", "Set to End Point"},     {"ImageZoomIn", "Zoom In"},   {"ImageZoomOut", "Zoom Out"},
               {"ImageTop", "World Plan"},           {"ImageIsoSE", "Isometric SE"}, {"ImageFront", "Front"},
               {"ImageIsoSW", "Isometric SW"},       {"ImageRenderIn", "Render"},  {"ImageRenderOut", "Cancel Render"}};
  // No two buttons share a tip: each tells what it does, and which way.
  std::set<std::string> tips;
  for (const auto& c : cases) {
    QToolButton* b = window->Button(c.name);
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(b->toolTip().toStdString(), c.tip) << c.name;
    EXPECT_TRUE(tips.insert(b->toolTip().toStdString()).second) << c.name << " shares its tip";
    EXPECT_FALSE(b->icon().isNull()) << c.name;
    EXPECT_TRUE(window->rect().contains(b->geometry())) << c.name;
  }
  EXPECT_EQ(window->Slider()->value(), 10);
}

TEST_F(SimWindowTest, StepsShowTheGCodeAndPlaysRunOnTheTimer) {
  auto rapid = Line({0, 0, 0}, {1, 0, 0}, kRapidPen);
  rapid->SetName("N10 G0 X1");
  Line({1, 0, 0}, {2, 0, 0})->SetName("N20 G1 X2");
  Open();
  // click() runs the handler synchronously, so the label and the pen can be checked on the next
  // lines without an event loop.
  window->Button("ByStep")->click();
  EXPECT_EQ(window->GCodeLabel()->text(), "N10 G0 X1");
  EXPECT_EQ(rapid->PenColor(), kHighlightPen);
  window->Slider()->setValue(2);
  window->Button("Play")->click();
  EXPECT_TRUE(window->TimerActive());
  // Ticks are run by hand. RunTick stops the pending timer first, so no position is played twice,
  // and it returns false once the play has nothing more to draw.
  while (window->RunTick()) {
  }
  // ScheduleNext records each pause before multiplying it by the delay scale, so the zero scale
  // set in Open still leaves 50 and 100 here.
  ASSERT_FALSE(window->Intervals().empty());
  EXPECT_EQ(window->Intervals().front(), 50);  // a rapid line waits half of 0.1 s
  EXPECT_EQ(window->Intervals().back(), 100);
  EXPECT_FALSE(window->TimerActive());
  // A finished play leaves the index at the start again and gives the highlighted line its own pen
  // back.
  EXPECT_EQ(player->MoveIndex(), 0);
  EXPECT_EQ(rapid->PenColor(), kRapidPen);
}

TEST_F(SimWindowTest, TheProgressBarFollowsThePlayedPosition) {
  for (int i = 0; i < 4; ++i) Line({i * 1.0, 0, 0}, {i + 1.0, 0, 0});
  Open();
  QProgressBar* bar = window->Progress();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(window->rect().contains(bar->geometry()));
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(bar->maximum(), 4);
  window->Button("ByStep")->click();
  EXPECT_EQ(bar->value(), 1);
  window->Button("EndPoint")->click();
  // The bar shows the move index, plus one while playing. At the end point the index is 3, the
  // last of four moves counted from 0, so the bar stays one short of full.
  EXPECT_EQ(bar->value(), 3);
  window->Button("BeginPoint")->click();
  EXPECT_EQ(bar->value(), 0);
  // A play fills the bar move by move, never going back.
  window->Button("Play")->click();
  // The click has already started the play, so the bar reads 0 + 1 = 1 here. On the last move it
  // reads 3 + 1 = 4, which is the highest value expected below.
  int last = bar->value(), highest = 0;
  while (window->RunTick()) {
    EXPECT_GE(bar->value(), last);
    last = bar->value();
    highest = std::max(highest, last);
  }
  EXPECT_EQ(highest, 4);
}

TEST_F(SimWindowTest, StopEndsThePlayBeforeTheNextPosition) {
  Line({0, 0, 0}, {10, 0, 0});
  Open();
  window->Button("Play")->click();
  ASSERT_TRUE(window->RunTick());
  const host::Point3 at = player->BodyPosition();
  // The stop button leaves the timer alone and only stops the player; the next tick then draws
  // nothing, returns false and schedules no further one.
  window->Button("Stopbtn")->click();
  EXPECT_FALSE(window->RunTick());
  EXPECT_DOUBLE_EQ(player->BodyPosition().x, at.x);
}

TEST_F(SimWindowTest, KeysWorkWhateverHasTheFocus) {
  Line({0, 0, 0}, {10, 0, 0});
  Open();
  auto view = state.SimView;
  const double scale = view->Scale();
  window->Slider()->setFocus();
  // The window filters the events of its child widgets, so a key the player handles is consumed
  // before the slider sees it.
  QTest::keyClick(window->Slider(), '-');
  EXPECT_NEAR(view->Scale(), scale * kZoomStep, 1e-12);
  EXPECT_EQ(window->Slider()->value(), 10);  // the slider did not take the key
  // Read after the zoom, so that only the pan by one thirtieth of the view size is measured.
  const double y = state.SimCamera->Target().y;
  QTest::keyClick(window->Button("ByStep"), '8');
  EXPECT_NEAR(state.SimCamera->Target().y, y - view->ViewSize() / 30, 1e-9);
}

TEST_F(SimWindowTest, TheZoomImagesZoomLikeTheirKeys) {
  Line({0, 0, 0}, {10, 0, 0});
  Open();
  auto view = state.SimView;
  const double scale = view->Scale();
  // Zooming in multiplies the scale by 1 / kZoomStep, zooming out by kZoomStep. One in and two out
  // leave one step out, which the plus key then takes back.
  window->Button("ImageZoomIn")->click();
  EXPECT_NEAR(view->Scale(), scale / kZoomStep, 1e-12);
  window->Button("ImageZoomOut")->click();
  window->Button("ImageZoomOut")->click();
  EXPECT_NEAR(view->Scale(), scale * kZoomStep, 1e-12);
  QTest::keyClick(window->Button("Play"), '+');
  EXPECT_NEAR(view->Scale(), scale, 1e-12);
}

TEST_F(SimWindowTest, HelpAsksForTheWindowsContext) {
  Line({0, 0, 0}, {10, 0, 0});
  Open();
  int32_t asked = 0;
  // Returning true marks the request as answered, so the window does not go on to the host's own
  // help.
  host::SetHelpRouter(app.get(), [&asked](host::HelpKind kind, int32_t id, host::WindowHandle) {
    if (kind == host::HelpKind::Form) asked = id;
    return true;
  });
  QTest::keyClick(window->Button("Play"), Qt::Key_F1);
  // The router captures a local by reference and must be removed before the test returns.
  host::SetHelpRouter(app.get(), {});
  EXPECT_EQ(asked, 47);
}

TEST_F(SimWindowTest, EscapeInAPlayClosesThroughTheOneClosePath) {
  auto l0 = Line({0, 0, 0}, {10, 0, 0});
  l0->SetPenWidth(0.02);
  Open();
  window->Button("Play")->click();
  ASSERT_TRUE(window->RunTick());
  // The window passes Escape to QDialog instead of the player; the dialog rejects, and done()
  // stops the timer and unloads the player.
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->TimerActive());
  EXPECT_EQ(state.SimToolBody, nullptr);
  EXPECT_EQ(l0->PenColor(), kCutPen);
  EXPECT_DOUBLE_EQ(l0->PenWidth(), 0.02);
  int graphics = 0;
  // Adds one for each live graphic on the simulation layer; zero means the run left nothing behind
  // in the drawing.
  for (const auto& g : drawing->Graphics().Live()) graphics += g->Layer() == "CAMSimulation";
  EXPECT_EQ(graphics, 0);
}

// A host that renders in the background keeps its render for the whole run.
TEST_F(SimWindowTest, ABackgroundRenderDisablesCancelRender) {
  Line({0, 0, 0}, {10, 0, 0});
  for (bool background : {false, true}) {
    std::vector<com::Variant> value{com::Variant(background)};
    // Set before Open, because the window asks for this property once, in its constructor.
    app->Invoke("$BACKGROUNDRENDER", com::InvokeKind::PropertyPut, value);
    Open();
    EXPECT_EQ(window->Button("ImageRenderOut")->isEnabled(), !background) << background;
    EXPECT_TRUE(window->Button("ImageRenderIn")->isEnabled());
    window->Button("ByStep")->click();
    window->Button("Play")->click();
    while (window->RunTick()) {
    }
    EXPECT_EQ(window->Button("ImageRenderOut")->isEnabled(), !background) << background;
    // Unloading happens in done(), not in the window's destructor, so the window is closed before
    // it is destroyed.
    window->reject();
    // Open replaces the player before the window, so without this the second round would free a
    // player the old window still refers to.
    TearDown();
  }
}

TEST_F(SimWindowTest, ASecondClickOnTheChosenViewChangesNothing) {
  Line({0, 0, 0}, {10, 0, 0});
  Open();
  window->Button("ImageFront")->click();
  EXPECT_FALSE(window->Button("ImageFront")->autoRaise());
  // Sends a key between the two clicks, so the second click is compared with the camera as the key
  // left it, not as the view set it.
  QTest::keyClick(window.get(), '4');
  const host::Point3 target = state.SimCamera->Target();
  const double scale = state.SimView->Scale();
  window->Button("ImageFront")->click();
  EXPECT_DOUBLE_EQ(state.SimCamera->Target().x, target.x);
  EXPECT_DOUBLE_EQ(state.SimView->Scale(), scale);
  window->Button("ImageTop")->click();
  // Auto-raise off is the border of the chosen view; choosing another one turns it back on for the
  // rest.
  EXPECT_TRUE(window->Button("ImageFront")->autoRaise());
}

}  // namespace
}  // namespace cutsim
