// Regen of an operation graphic: the display of its toolpath and removed material, and the
// ties of its joined contours, on an operation the store lists.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "CAMProps.h"
#include "HostBuilders.h"
#include "HostInterfaces.h"
#include "Operation.h"
#include "RecordingTieServer.h"
#include "StoreFixture.h"

namespace {

using com::Variant;
using host::GraphicPtr;
using host::testing::RecordingTieServer;

constexpr int32_t kMagenta = 16711935;
constexpr int32_t kGreenPen = 65280;

// Counts the Regen calls of graphics of one kind: the update request a segment receives.
class RegenCounter {
 public:
  // The registration captures this counter's address, so the counter must stay where it is and
  // outlive the calls it counts. It lasts exactly as long as registration_.
  explicit RegenCounter(const char* kind)
      : registration_(kind, "", [this] { return std::make_shared<Method>(this); }) {}
  int calls = 0;

 private:
  struct Method : com::Object, host::IRegenMethod {
    explicit Method(RegenCounter* owner) : owner_(owner) {}
    Variant Regen(const GraphicPtr&) override {
      ++owner_->calls;
      return {};
    }
    RegenCounter* owner_;
  };
  com::ObjectFactory::ScopedRegistration registration_;
};

class RegenTest : public jobstore::testing::StoreTest {
 protected:
  // Registration comes before any operation exists, so that inserting one already runs its Regen.
  RegenTest() {
    opregen::RegisterNcOpRegen();
    AddPart();
  }

  // An operation with a toolpath of `segments` lines at pen width 0 and a removed body.
  GraphicPtr Operation(const std::vector<GraphicPtr>& contours = {}, int segments = 3,
                       bool toolpath = true, bool body = true) {
    // The operation goes through the store, which lists it; the contour ties depend on that. The
    // insertion regenerates it once before the children below are added.
    auto op = AddOperation("Pocket", 1, contours)->GetGraphic();
    if (toolpath) {
      auto path = op->Graphics().Add(7, "GRAPHIC");
      path->SetName("Trajectory");
      path->SetLayer(camprops::ToolPathsLayer());
      // Each segment is one unit long, so with the feed of 5 set below n segments take n / 5: 0.6
      // for the usual three.
      for (int i = 0; i < segments; ++i) {
        auto seg = path->Graphics().Add(11);
        seg->Vertices().Add(i, 0, 0);
        seg->Vertices().Add(i + 1, 0, 0);
        seg->SetPenColor(255);
        seg->SetPenWidth(0);
      }
    }
    if (body) {
      auto b = op->Graphics().Add("WFW40EXTRUDE");
      b->SetName("RemovedMaterial");
      b->SetLayer(camprops::OperationsLayer());
    }
    // Set directly on the graphic, where the time estimate reads it. The show switches are
    // deliberately absent until a test stores them.
    op->SetProperty("Feed", Variant(5.0));
    return op;
  }
  static GraphicPtr Path(const GraphicPtr& op) { return op->Graphics().Find("Trajectory"); }
  static GraphicPtr Body(const GraphicPtr& op) { return op->Graphics().Find("RemovedMaterial"); }
  // Needs an operation built with a toolpath, since the result of Path is used directly.
  static std::vector<double> Widths(const GraphicPtr& op) {
    std::vector<double> out;
    for (const auto& s : Path(op)->Graphics().Live()) out.push_back(s->PenWidth());
    return out;
  }
  // A 5 by 5 square with its left edge at x. The tests space them at least 10 apart, so no two
  // touch.
  GraphicPtr Contour(double x, const char* layer = "Plate") {
    return host::testing::AddRectangle(d_->Graphics(), x, 0, x + 5, 5, layer);
  }
};

TEST_F(RegenTest, AHighlightedOperationGetsWidePensAndAMagentaBody) {
  struct Case {
    Variant active;
    double firstWidth;
    std::vector<double> widths;
    int updates;
    int32_t bodyPen;
  };
  // The first segment's width decides for the whole path. Starting from 0.0200000005 it already
  // counts as wide, so nothing is rewritten and the others stay at 0; starting from 0.02 without a
  // highlight, all three are reset. Of the values tried only 3 highlights: -1 and 1 do not.
  const Case cases[] = {
      {Variant(int16_t{3}), 0, {0.02, 0.02, 0.02}, 3, kMagenta},
      {Variant(int16_t{3}), 0.0200000005, {0.0200000005, 0, 0}, 0, kMagenta},
      {Variant(int16_t{-1}), 0, {0, 0, 0}, 0, kGreenPen},
      {Variant(int16_t{1}), 0, {0, 0, 0}, 0, kGreenPen},
      {Variant(int32_t{1}), 0.02, {0, 0, 0}, 3, kGreenPen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.active.ToString() + " from " + std::to_string(c.firstWidth));
    auto op = Operation();
    Path(op)->Graphics().Item(0)->SetPenWidth(c.firstWidth);
    op->SetProperty("CAM_BlockSetActive", c.active);
    // Made after the operation is built and right before the update, so it sees this update alone:
    // one request per rewritten segment, or none when the widths already fit.
    RegenCounter counter("GRAPHIC");
    op->Update();
    EXPECT_EQ(Widths(op), c.widths);
    EXPECT_EQ(counter.calls, c.updates);
    EXPECT_EQ(Body(op)->PenColor(), c.bodyPen);
    // The highlight shows on the body by colour only; its pen width stays 0 in every case.
    EXPECT_EQ(Body(op)->PenWidth(), 0);
  }
}

TEST_F(RegenTest, TheShowSwitchesDecideVisibilityAndTheBodysLayer) {
  auto op = Operation();
  op->SetProperty("ShowBody", Variant(int16_t{0}));
  op->SetProperty("ShowTrajectory", Variant(int16_t{0}));
  op->Update();
  EXPECT_FALSE(Body(op)->Visible());
  // A hidden body also moves to a layer of its own, whereas the hidden toolpath keeps its layer
  // and changes visibility only.
  EXPECT_EQ(Body(op)->Layer(), "CAMHide3DBodies");
  EXPECT_FALSE(Path(op)->Visible());
  EXPECT_EQ(Path(op)->Layer(), camprops::ToolPathsLayer());

  // Switching back on must undo both effects, including the body's return to the operations layer.
  op->SetProperty("ShowBody", Variant(int16_t{1}));
  op->SetProperty("ShowTrajectory", Variant(int16_t{1}));
  op->Update();
  EXPECT_TRUE(Body(op)->Visible());
  EXPECT_EQ(Body(op)->Layer(), "CAMOperations");
  EXPECT_TRUE(Path(op)->Visible());
}

// Operations written before the switches existed (the shipped examples) carry neither:
// their toolpath and body keep the display their engine gave them, highlighted or not.
TEST_F(RegenTest, WithoutTheShowSwitchesTheDisplayStaysAsTheEngineLeftIt) {
  for (bool bodyShown : {true, false}) {
    auto op = Operation();
    // Makes sure the fixture really built an operation without switches; otherwise the rest would
    // test the wrong thing.
    ASSERT_TRUE(op->GetProperty("ShowTrajectory").IsEmpty());
    ASSERT_TRUE(op->GetProperty("ShowBody").IsEmpty());
    // Visibility and layer are set to both possible states, so a Regen that forced either one
    // would fail in one of the rounds.
    Body(op)->SetVisible(bodyShown);
    Body(op)->SetLayer(bodyShown ? "CAMOperations" : "CAMHide3DBodies");
    for (int16_t active : {int16_t{3}, int16_t{0}}) {
      op->SetProperty("CAM_BlockSetActive", Variant(active));
      op->Update();
      EXPECT_TRUE(Path(op)->Visible()) << active;
      EXPECT_EQ(Body(op)->Visible(), bodyShown) << active;
      EXPECT_EQ(Body(op)->Layer(), bodyShown ? "CAMOperations" : "CAMHide3DBodies") << active;
    }
  }
}

TEST_F(RegenTest, EachChildIsShownOnItsOwnAndTheTimeIsEstimatedEither) {
  struct Case {
    bool toolpath, body;
    double time;
  };
  // With a toolpath the time is 3 / 5 = 0.6. Without one there is nothing to estimate from and the
  // 7 stored below stays, whether or not there is a body.
  for (const Case c : {Case{true, false, 0.6}, Case{false, true, 7}, Case{false, false, 7}}) {
    SCOPED_TRACE(std::to_string(c.toolpath) + std::to_string(c.body));
    auto op = Operation({}, 3, c.toolpath, c.body);
    op->SetProperty("OperationTime", Variant(7.0));
    op->SetProperty("CAM_BlockSetActive", Variant(int16_t{3}));
    op->SetProperty("ShowBody", Variant(int16_t{0}));
    op->Update();
    if (c.toolpath) {
      EXPECT_EQ(Widths(op), (std::vector<double>{0.02, 0.02, 0.02}));
    }
    if (c.body) {
      EXPECT_EQ(Body(op)->Layer(), "CAMHide3DBodies");
    }
    EXPECT_NEAR(op->GetProperty("OperationTime").ToDouble(), c.time, 1e-12);
    // BeginUpdate answers how many brackets were open before it, so 0 means Regen closed its own
    // on every path. The EndUpdate after it balances this probe.
    EXPECT_EQ(op->BeginUpdate(), 0) << "the bracket is closed again";
    op->EndUpdate();
  }
}

TEST_F(RegenTest, AnUpdateUnderWayClosesTheBracketAtOnce) {
  auto op = Operation();
  op->SetProperty("CAM_BlockSetActive", Variant(int16_t{3}));
  op->SetProperty("OperationTime", Variant(7.0));
  // Left open on purpose: Regen finds an update already under way and must leave display and time
  // alone.
  op->BeginUpdate();
  op->Update();
  EXPECT_EQ(Widths(op), (std::vector<double>{0, 0, 0}));
  // Neither the magenta nor the green pen was set, so the body was not touched at all.
  EXPECT_EQ(Body(op)->PenColor(), 0);
  EXPECT_EQ(op->GetProperty("OperationTime").ToDouble(), 7.0);
  // A bracket that Regen had opened and not closed would make this answer 2.
  EXPECT_EQ(op->BeginUpdate(), 1) << "only the bracket opened before is left";
}

TEST_F(RegenTest, HostileValuesChangeNoTypeAndLeaveAFiniteTime) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto op = Operation({}, 3);
  // Texts that are no numbers must not throw, nor be replaced by a converted value. The body ends
  // up hidden, so "yes" does not count as on.
  op->SetProperty("ShowBody", Variant("yes"));
  op->SetProperty("ShowTrajectory", Variant("no"));
  op->SetProperty("CAM_BlockSetActive", Variant("3x"));
  op->SetProperty("OperationTime", Variant(7.0));
  auto seg = Path(op)->Graphics().Item(1);
  // Spoils the end of the middle segment, so that good segments lie on both sides of the NaN.
  seg->Vertices().SetPoint(1, {nan, 0, 0});
  op->Update();
  EXPECT_TRUE(op->GetProperty("ShowBody").IsString());
  EXPECT_TRUE(op->GetProperty("CAM_BlockSetActive").IsString());
  EXPECT_FALSE(Body(op)->Visible());
  // Leaves open whether the old 7 stays or a new time is written; the rule is only that no NaN or
  // infinity gets stored.
  const double t = op->GetProperty("OperationTime").ToDouble();
  EXPECT_TRUE(std::isfinite(t));
}

TEST_F(RegenTest, ShortArcsAndAHundredThousandSegmentsLeaveAFiniteTime) {
  auto op = Operation({}, 100000);
  op->SetProperty("CAM_BlockSetActive", Variant(int16_t{3}));
  op->Update();
  // 100000 unit lengths at feed 5 make 20000. The tolerance is wider than elsewhere because
  // rounding adds up over so many terms.
  EXPECT_NEAR(op->GetProperty("OperationTime").ToDouble(), 100000 / 5.0, 1e-6);
  // The last segment is checked to show that the highlight reaches the end of a long path.
  EXPECT_EQ(Path(op)->Graphics().Item(99999)->PenWidth(), 0.02);

  // An arc with too few vertices: the estimate cannot be made and the old time stays.
  auto arc = Path(op)->Graphics().Add("ARC");
  arc->Vertices().Add(0, 0, 0);
  arc->Vertices().Add(1, 0, 0);
  // Replaces the 20000 just computed, so that a value left alone can be told from one calculated
  // again.
  op->SetProperty("OperationTime", Variant(7.0));
  EXPECT_NO_THROW(op->Update());
  EXPECT_EQ(op->GetProperty("OperationTime"), Variant(7.0));
}

TEST_F(RegenTest, AGoneGraphicReturnsAtOnce) {
  auto op = Operation();
  opregen::Operation method;
  // The pointer still holds the object after the deletion, so Regen has to notice for itself that
  // the graphic is gone. The null pointer below is the other way to have no graphic.
  op->Delete();
  EXPECT_NO_THROW(method.Regen(op));
  EXPECT_NO_THROW(method.Regen(nullptr));
}

// ---------------------------------------------------------------- contour ties

class RetieTest : public RegenTest {
 protected:
  // Stands in under the tie server's program ID and records the calls, so that the tests can read
  // who was tied to whom.
  RecordingTieServer join_{"NcJoinTie.JoinContourTie"};
  // Makes the contour of an operation built already a joined one, back on its own layer,
  // with no tie call logged yet (inserting the operation regenerated it once).
  void Join(const GraphicPtr& c, const std::string& sources) {
    // The list holds the source IDs as text, each followed by a space, the last one included.
    c->SetProperty("IDsJoinContour", Variant(sources));
    c->SetLayer("Plate");
    join_.ClearCalls();
  }
  std::vector<RecordingTieServer::Call> Added() const {
    std::vector<RecordingTieServer::Call> out;
    // Other calls to the server are logged as well; the tests count only the ties being added.
    for (const auto& c : join_.Calls())
      if (c.method == "AddTie") out.push_back(c);
    return out;
  }
};

TEST_F(RetieTest, AContourThatIsNotJoinedGoesToTheContoursLayer) {
  auto c = Contour(0);
  auto op = Operation({c});
  // The Regen at insertion may already have moved the contour, so it is put back to make this
  // update's move visible.
  c->SetLayer("Plate");
  op->Update();
  EXPECT_EQ(c->Layer(), "CAMContours");
  EXPECT_TRUE(Added().empty());
}

TEST_F(RetieTest, AMissingTieToALiveSourceIsAdded) {
  auto a = Contour(20), b = Contour(40), c = Contour(0);
  auto op = Operation({c});
  Join(c, std::to_string(a->ID()) + " " + std::to_string(b->ID()) + " ");
  op->Update();  // ties to both sources; the one to b goes again
  // Ties are stored under an ordered pair of IDs, so both orders are removed to be sure none is
  // left between the two.
  d_->TieSets().Remove(c->ID(), b->ID());
  d_->TieSets().Remove(b->ID(), c->ID());
  join_.ClearCalls();
  op->Update();
  // One call and not two: the tie to a still exists and must not be added again.
  ASSERT_EQ(Added().size(), 1u);
  EXPECT_EQ(Added()[0].subject, c->ID());
  EXPECT_EQ(Added()[0].subordinate, b->ID());
  // With all its sources alive, a joined contour stays on its own layer.
  EXPECT_EQ(c->Layer(), "Plate");
  auto set = d_->TieSets().Item(c->ID(), b->ID());
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Server(), join_.ProgId());
}

TEST_F(RetieTest, AnIdWithNothingAfterItIsNotTaken) {
  auto a = Contour(20), b = Contour(40), c = Contour(0);
  auto op = Operation({c});
  // An ID counts only once the space after it is read, so of "12 15" just 12 would be taken. The
  // dropped ID is not treated as a missing source either, and the layer stays.
  Join(c, std::to_string(a->ID()) + " " + std::to_string(b->ID()));
  op->Update();
  ASSERT_EQ(Added().size(), 1u);
  EXPECT_EQ(Added()[0].subordinate, a->ID());
  EXPECT_EQ(c->Layer(), "Plate");
}

TEST_F(RetieTest, ADeletedSourceSendsTheContourToTheContoursLayer) {
  auto a = Contour(20), b = Contour(40), c = Contour(0);
  auto op = Operation({c});
  // The source to be deleted comes first, so the tie to a proves that the walk goes on past a
  // missing one.
  Join(c, std::to_string(b->ID()) + " " + std::to_string(a->ID()) + " ");
  b->Delete();
  op->Update();
  ASSERT_EQ(Added().size(), 1u);
  EXPECT_EQ(Added()[0].subordinate, a->ID());
  // One missing source is enough to treat the contour as no longer joined, even though the other
  // has just been tied.
  EXPECT_EQ(c->Layer(), "CAMContours");
}

TEST_F(RetieTest, HostileIdListsAddNoTie) {
  auto c = Contour(0);
  auto op = Operation({c});
  // The first text is a number of 10000 digits, far beyond any integer type; the second names the
  // contour itself, which must not be tied to itself.
  for (const std::string& text : {std::string(10000, '7') + " ", std::to_string(c->ID()) + " "}) {
    Join(c, text);
    EXPECT_NO_THROW(op->Update());
    EXPECT_TRUE(Added().empty());
    EXPECT_TRUE(c->GetProperty("IDsJoinContour").IsString());
  }
}

TEST_F(RetieTest, AHiddenContourEndsTheWalk) {
  std::vector<GraphicPtr> five;
  for (int i = 0; i < 5; ++i) five.push_back(Contour(10.0 * i));
  auto op = Operation(five);
  // Puts all five on a neutral layer after insertion, so that a contour moved by this update can
  // be told from one not reached.
  for (const auto& c : five) c->SetLayer("Plate");
  five[2]->SetLayer("CAMHideContours");
  op->Update();
  // The walk goes in the order the contours were given: 0 and 1 are moved, it stops at the hidden
  // 2, and 3 and 4 stay as they were.
  const char* expected[] = {"CAMContours", "CAMContours", "CAMHideContours", "Plate", "Plate"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(five[i]->Layer(), expected[i]) << i;

  for (const auto& c : five) c->SetLayer("Plate");
  // With the hidden contour first, the walk ends before any other is moved.
  five[0]->SetLayer("CAMHideContours");
  op->Update();
  for (int i = 1; i < 5; ++i) EXPECT_EQ(five[i]->Layer(), "Plate") << i;
}

TEST_F(RetieTest, TheTieOfAJoinedContourLeavesItsSourceAsItWas) {
  auto a = Contour(20), c = Contour(0);
  auto op = Operation({c});
  Join(c, std::to_string(a->ID()) + " ");
  // Taken before the update that adds the tie, so a source reshaped by tying would show up as a
  // difference.
  auto before = a->Vertices().Data();
  op->Update();
  ASSERT_EQ(Added().size(), 1u);
  EXPECT_EQ(Added()[0].subject, c->ID()) << "the joined contour is the subject";
  EXPECT_EQ(a->Vertices().Data(), before);
}

TEST_F(RetieTest, AnOperationTheStoreDoesNotListOnlyGetsItsDisplay) {
  // An operation made but never inserted into the job.
  auto a = Contour(20), c = Contour(0);
  auto bs = Create<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
  bs->Init();
  bs->AddContourGraphics(SetOf({c}));
  auto op = bs->GetGraphic();
  auto path = op->Graphics().Add(7, "GRAPHIC");
  path->SetName("Trajectory");
  // One vertex each is enough here, because the test looks at pen widths and not at lengths.
  for (int i = 0; i < 3; ++i) path->Graphics().Add(11)->Vertices().Add(i, 0, 0);
  // The list names a live source in the proper form, so only the store not listing the operation
  // can keep the tie from being added.
  Join(c, std::to_string(a->ID()) + " ");
  op->SetProperty("CAM_BlockSetActive", Variant(int16_t{3}));
  op->Update();
  // The tie step is skipped as a whole, layer change included, while the highlight below is still
  // applied.
  EXPECT_TRUE(Added().empty());
  EXPECT_EQ(c->Layer(), "Plate");
  EXPECT_EQ(Widths(op), (std::vector<double>{0.02, 0.02, 0.02}));
}

TEST_F(RetieTest, AnOperationOfTheInactiveDrawingTiesNothingThere) {
  auto a = Contour(20), c = Contour(0);
  auto op = Operation({c});
  Join(c, std::to_string(a->ID()) + " ");
  auto other = app_->NewDrawing();
  // Regen now runs on a graphic outside the active drawing. Its display is updated all the same,
  // but its contours get no tie and keep their layer.
  app_->SetActiveDrawing(other);
  op->SetProperty("CAM_BlockSetActive", Variant(int16_t{3}));
  op->Update();
  EXPECT_TRUE(Added().empty());
  EXPECT_EQ(c->Layer(), "Plate");
  EXPECT_EQ(Widths(op), (std::vector<double>{0.02, 0.02, 0.02}));
  // Makes the fixture's own drawing active again before the teardown runs.
  app_->SetActiveDrawing(d_);
}

}  // namespace
