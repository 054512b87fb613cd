// The values behind the tap editors and the tool readers of the hole and lathe families,
// on a job with the family's tools.
#include "FamilyRules.h"
#include "Fixture.h"
#include "TapCoupling.h"

namespace opdialogs::test {
namespace {

using com::Variant;
using namespace opdialogs::taps;

// Checks the tap panel, the tapping head, the hole feed and speed page and the pitch and lathe
// feed rules against numbers worked out by hand. A test first calls Job, which makes the drawing,
// the job store and the tool set, and fills the set with the tools. Read and Limits then work on
// that same set, so they need Job to have run. The models receive a tool, the set's factors and
// the drawing's unit name, are edited through calls that stand for typing, and have their public
// values compared.
class FamilyToolsTest : public DialogsTest {
 protected:
  // A job in a drawing of the unit with the family's tools:
  // 3 an inch tap of 20 TPI, 4 a metric tap of 1.25 mm, 5 a tapping head of ratio 2 and
  // 20 TPI, 6 a metric thread mill of 0.5–2 mm, 7 a lathe-thread tool of 1–2 mm, 8 a
  // tool without pitch.
  void Job(bool metric) {
    // The drawing comes first because CreateJobStore is given none to work in, and the unit chosen
    // here decides the threads per unit the tests expect.
    NewDrawing(metric);
    store_ = CreateJobStore();
    ASSERT_NE(JobStoreAddToolSet(store_, CreateToolSetObject()), 0);
    set_ = JobStoreGetToolSet(store_);
    // This tool's feed and speed fit its pitch: 12 × 20 = 240. Tool 5 fits in the same way, with 3
    // × 20 = 60.
    AddTool(3, "in",
            {{"CAM_ToolPitch", Variant(20.0)}, {"Feed", Variant(12.0)}, {"Speed", Variant(240.0)}});
    AddTool(4, "mm",
            {{"CAM_ToolPitch", Variant(1.25)}, {"Feed", Variant(5.0)}, {"Speed", Variant(400.0)}});
    AddTool(5, "in",
            {{"CAM_ToolPitch", Variant(20.0)},
             {"CAM_ToolTHRetractionRatio", Variant(2.0)},
             {"CAM_ToolTapHeadExtraDepth", Variant(0.1)},
             {"Feed", Variant(3.0)},
             {"Speed", Variant(60.0)}});
    AddTool(6, "mm", {{"CAM_ToolPitchMin", Variant(0.5)}, {"CAM_ToolPitchMax", Variant(2.0)}});
    AddTool(7, "mm", {{"CAM_ToolPitchMin", Variant(1.0)}, {"CAM_ToolPitchMax", Variant(2.0)}});
    AddTool(8, "in", {{"Feed", Variant(7.0)}, {"Speed", Variant(700.0)}});
  }
  void AddTool(int32_t number, const char* measure,
               std::vector<std::pair<const char*, Variant>> props) {
    auto tool = CreateToolObject();
    SetToolProperty(tool, "ToolNumber", Variant(number));
    SetToolProperty(tool, "Measure", Variant(measure));
    for (auto& [k, v] : props) SetToolProperty(tool, k, v);
    // A failed ASSERT leaves only this helper, not the test, so a tool that was not added shows up
    // again when it is read.
    ASSERT_TRUE(ToolSetAddTool(set_, tool));
  }
  TapTool Read(int32_t n) {
    auto t = ReadTapTool(n);
    EXPECT_TRUE(t) << n;
    // A missing tool counts as a failure, but the test goes on with a default TapTool instead of
    // reading an empty optional.
    return t.value_or(TapTool{});
  }
  void Limits(double speed, double feedXY, double feedZ) {
    SetToolSetProperty(set_, "CAM_MaxSpeed", Variant(speed), false);
    SetToolSetProperty(set_, "CAM_MaxFeed_XY", Variant(feedXY), false);
    SetToolSetProperty(set_, "CAM_MaxFeed_Z", Variant(feedZ), false);
  }

  StorePtr store_;
  ToolSetPtr set_;
};

TEST_F(FamilyToolsTest, TheTappingPanelCouplesOnlyWhatTheUserDoes) {
  Job(false);
  ASSERT_EQ(DrawingUnitName(), "in");
  TapPanelModel m;
  // The pair disagrees with 20 TPI, since 10 × 20 would be 200, so a load that coupled the values
  // would show.
  m.Load(10, 150, 1);
  m.LoadTool(Read(3), ReadToolSetFactors(), DrawingUnitName());
  // A load shows the stored pair, not feed × 20.
  EXPECT_EQ(m.feed, 10);
  EXPECT_EQ(m.speed, 150);
  EXPECT_EQ(m.mask, kMaskAll);
  // Typing the value already shown still counts as an edit and brings the speed to 10 × 20 = 200.
  // The other way round, 300 / 20 gives a feed of 15.
  m.FeedTyped(10);
  EXPECT_EQ(m.speed, 200);
  m.SpeedTyped(300);
  EXPECT_EQ(m.feed, 15);
  // Typed values stay through a change of tool; the speed follows the new pitch.
  m.ToolChanged(Read(4), ReadToolSetFactors(), DrawingUnitName());
  EXPECT_EQ(m.feed, 15);
  // A pitch of 1.25 mm is 25.4 / 1.25 = 20.32 threads per inch, so the kept feed of 15 gives a
  // speed of 304.8.
  EXPECT_NEAR(m.speed, 15 * 20.32, 1e-9);
  // After Recalculate the tool's values come in.
  m.Recalculated(12, 0);
  EXPECT_EQ(m.speed, 12 * 20.32);
  m.ToolChanged(Read(3), ReadToolSetFactors(), DrawingUnitName());
  EXPECT_EQ(m.feed, 12);
  EXPECT_EQ(m.speed, 240);
}

TEST_F(FamilyToolsTest, WithoutAPitchFeedAndSpeedAreIndependent) {
  Job(false);
  TapPanelModel m;
  m.LoadTool(Read(3), ReadToolSetFactors(), DrawingUnitName());
  // The pitch must be there first, otherwise its absence after the change to tool 8 would prove
  // nothing.
  ASSERT_TRUE(m.threadsPerUnit);
  m.ToolChanged(Read(8), ReadToolSetFactors(), DrawingUnitName());
  EXPECT_FALSE(m.threadsPerUnit) << "the previous tool's pitch is not kept";
  m.FeedTyped(10);
  m.SpeedTyped(123);
  EXPECT_EQ(m.feed, 10);
  EXPECT_EQ(m.speed, 123);
  // No threads per unit are set on this page, so the typed speed leaves the feed at 4.
  HoleFeedSpeedModel page;
  page.feed = 4;
  page.SpeedTyped(50);
  EXPECT_EQ(page.feed, 4);
}

TEST_F(FamilyToolsTest, ThreadsPerUnitOfTheMetricTapFollowTheDrawing) {
  for (bool metric : {false, true}) {
    Job(metric);
    TapPanelModel m;
    m.LoadTool(Read(4), ReadToolSetFactors(), DrawingUnitName());
    ASSERT_TRUE(m.threadsPerUnit) << metric;
    // Threads are counted per drawing unit: 1 / 1.25 = 0.8 per millimetre and 25.4 / 1.25 = 20.32
    // per inch.
    EXPECT_NEAR(*m.threadsPerUnit, metric ? 0.8 : 20.32, 1e-12);
    // The loop runs over a copy of the list, because closing a drawing changes the original. The
    // next pass then starts with only its own drawing.
    for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
  }
}

TEST_F(FamilyToolsTest, TheTapHeadRetractsAtTheRatio) {
  Job(false);
  TapHeadModel m;
  // A stored retraction feed that disagrees is replaced by insertion × ratio at load.
  m.LoadTool(Read(5), ReadToolSetFactors(), DrawingUnitName());
  // Speed comes before feed here, the reverse of TapPanelModel::Load. The insertion feed of 10 at
  // ratio 2 gives the retraction of 20, while the speed stays 150 although 10 × 20 is 200.
  m.Load(150, 10, 1);
  EXPECT_EQ(m.speed, 150) << "the stored speed is shown";
  EXPECT_EQ(m.retraction, 20);
  m.FeedTyped(4);
  EXPECT_EQ(m.retraction, 8);
  EXPECT_EQ(m.speed, 80);
  m.SpeedTyped(100);
  EXPECT_EQ(m.feed, 5);
  EXPECT_EQ(m.retraction, 10);
  // Property: after any edit the retraction is insertion × ratio and, with a pitch, the
  // speed is insertion × threads per unit.
  for (double v : {0.0, 0.3, 7.0, 12.5}) {
    m.FeedTyped(v);
    EXPECT_DOUBLE_EQ(m.retraction, m.feed * 2);
    EXPECT_DOUBLE_EQ(m.speed, m.feed * 20);
    // For v = 7 the speed of 280 gives a feed of 280 / 20 = 14 and a retraction of 28. Zero is
    // among the values, so both couplings must hold there too.
    m.SpeedTyped(v * 40);
    EXPECT_DOUBLE_EQ(m.retraction, m.feed * 2);
    EXPECT_DOUBLE_EQ(m.speed, m.feed * 20);
  }
}

TEST_F(FamilyToolsTest, TheTapHeadKeepsBothFeedsUnderTheZLimit) {
  Job(false);
  Limits(8000, 2000, 6);
  TapHeadModel m;
  m.LoadTool(Read(5), ReadToolSetFactors(), DrawingUnitName());
  // The insertion feed of 4 is under the limit of 6, but its retraction of 8 is not. The
  // retraction is held to 6 and the insertion follows as 6 / 2 = 3, with one message for both.
  m.FeedTyped(4);
  sink_->Clear();
  EXPECT_FALSE(m.CheckLimits());
  EXPECT_EQ(m.retraction, 6);
  EXPECT_EQ(m.feed, 3);
  EXPECT_EQ(BoxTexts().size(), 1u);
  sink_->Clear();
  EXPECT_TRUE(m.CheckLimits()) << "within the limits now";
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(FamilyToolsTest, TheHoleFeedSpeedPageFollowsTheToolUntilTyped) {
  Job(false);
  HoleFeedSpeedModel page;
  auto tap = Read(3);
  page.threadsPerUnit = rules::ThreadsPerUnit(tap.pitch, tap.measure, DrawingUnitName());
  page.ToolChanged(tap.feed, tap.speed);
  EXPECT_EQ(page.feed, 12);
  ASSERT_TRUE(page.FeedTyped(10));
  EXPECT_EQ(page.speed, 200);
  ASSERT_TRUE(page.SpeedTyped(300));
  EXPECT_EQ(page.feed, 15);
  EXPECT_FALSE(page.FeedTyped(-1));
  EXPECT_EQ(page.feed, 15) << "a negative value is refused";
  page.ToolChanged(6, 600);
  EXPECT_EQ(page.feed, 15) << "typed values stay";
  // A factor is the new tool's value over the one kept on the page: 6 / 15 = 0.4 for the feed and
  // 600 / 300 = 2 for the speed.
  EXPECT_EQ(page.feedFactor, 6.0 / 15);
  EXPECT_EQ(page.speedFactor, 2);
  HoleFeedSpeedModel fresh;
  fresh.ToolChanged(6, 600);
  EXPECT_EQ(fresh.feed, 6);
  EXPECT_EQ(fresh.speed, 600);
  // 600 / 0 has no finite result, so a speed of zero gives the neutral factor 1.
  fresh.SpeedTyped(0);
  EXPECT_EQ(fresh.speedFactor, 1.0) << "no infinite factor";
}

TEST_F(FamilyToolsTest, PitchRangesOfTheTools) {
  Job(false);
  auto mill = rules::ReadToolPitchRange(6);
  ASSERT_TRUE(mill);
  EXPECT_TRUE(mill->has);
  EXPECT_EQ(mill->measure, "mm");
  EXPECT_EQ(mill->min, 0.5);
  EXPECT_EQ(mill->max, 2);
  // With a unit given the range is converted, so 1 to 2 mm becomes about 0.039 to 0.079 inch.
  // Without one it stays in the tool's own measure.
  auto lathe = rules::ReadToolPitchRange(7, "in");
  ASSERT_TRUE(lathe);
  EXPECT_NEAR(lathe->min, 1 / 25.4, 1e-12);
  EXPECT_NEAR(lathe->max, 2 / 25.4, 1e-12);
  // A tool without a pitch range still gives a result, with has false, and ClampPitch then passes
  // the pitch through. An empty result means that the set has no tool of that number.
  auto none = rules::ReadToolPitchRange(3);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has);
  EXPECT_EQ(rules::ClampPitch(1.5, *none), 1.5);
  EXPECT_FALSE(rules::ReadToolPitchRange(99)) << "no such tool";
  EXPECT_FALSE(ReadTapTool(99));
}

TEST_F(FamilyToolsTest, LatheFeedsAreHeldToTheMachinePerVisiblePair) {
  Job(true);
  Limits(8000, 2000, 500);
  struct Case {
    const char* name;
    bool semiHidden, finishHidden;
    // The values run feed, speed, semi-finish feed and speed, finish feed and speed.
    rules::LatheFeeds in, out;
    size_t boxes;
  };
  // Feeds are held to 2000 and speeds to 8000, with one message for each pair that was changed. A
  // hidden pair keeps its values even when they are over: 3000 and 9000 come back as they went in.
  const Case cases[] = {
      {"finish speed",
       false,
       false,
       {100, 1000, 100, 1000, 100, 9000},
       {100, 1000, 100, 1000, 100, 8000},
       1},
      {"two pairs",
       false,
       false,
       {2500, 1000, 100, 9000, 100, 1000},
       {2000, 1000, 100, 8000, 100, 1000},
       2},
      {"hidden semi-finish",
       true,
       false,
       {100, 1000, 3000, 9000, 100, 1000},
       {100, 1000, 3000, 9000, 100, 1000},
       0},
      {"part-off",
       true,
       true,
       {100, 9000, 3000, 9000, 3000, 9000},
       {100, 8000, 3000, 9000, 3000, 9000},
       1},
  };
  for (const auto& c : cases) {
    sink_->Clear();
    // The check corrects the feeds in place, so it works on a copy of the case.
    auto f = c.in;
    EXPECT_EQ(rules::CheckLatheFeeds(f, c.semiHidden, c.finishHidden), c.boxes == 0) << c.name;
    EXPECT_EQ(f.feed, c.out.feed) << c.name;
    EXPECT_EQ(f.speed, c.out.speed) << c.name;
    EXPECT_EQ(f.semiFeed, c.out.semiFeed) << c.name;
    EXPECT_EQ(f.semiSpeed, c.out.semiSpeed) << c.name;
    EXPECT_EQ(f.finishFeed, c.out.finishFeed) << c.name;
    EXPECT_EQ(f.finishSpeed, c.out.finishSpeed) << c.name;
    EXPECT_EQ(BoxTexts().size(), c.boxes) << c.name;
  }
}

}  // namespace
}  // namespace opdialogs::test
