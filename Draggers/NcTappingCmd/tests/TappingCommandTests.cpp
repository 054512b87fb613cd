// The tapping command under the scripted driver, with the tapping engine behind a
// recording stand-in: the twelve parameters of Finish, the default cycle that a right-hand
// tap refuses and the one it takes, and the checks in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HoleJob.h"
#include "RecordingHoleEngine.h"
#include "Tap.h"
#include "TappingCmd.h"

namespace tappingcmd {
namespace {

using cmdkit::testing::HoleDriver;
using cmdkit::testing::HoleJobOptions;
using cmdkit::testing::HoleTool;
using cmdkit::testing::RecordingHoleEngine;
using com::Variant;

constexpr const char* kTapPath = "&CAM|&Functions|&Tapping";
// The click in the tests lands here at the top level of the drawing, and Finish then works on the
// hole found at this point.
constexpr host::Point3 kTapHole{-10, 5, 0};

// The driver gets this function and not a finished registration, so engine and command are both
// entered for each run. The recording engine is registered afterwards under the same engine id.
void RegisterTapping() {
  tapping::RegisterNcTapping(com::ObjectFactory::Instance());
  RegisterNcTappingCmd();
}

// A right-hand M6 x 1 tap, its speed and feed in step.
HoleTool M6Tap() {
  // With a pitch of 1.0, a speed of 200 calls for a feed of 200 x 1.0 = 200, so this tap passes
  // the pitch check as it stands. A test that wants a mismatch changes the feed alone.
  HoleTool t{.subType = "Tap", .diameter = 6, .speed = 200, .feed = 200};
  t.extra = {{"CAM_ToolPitch", Variant(1.0)}};
  return t;
}

// The member order matters: run is built first and registers the real engine, then engine puts the
// recorder over it. They are destroyed in reverse, so the recorder's registration goes while the
// driver still exists.
struct TapRun {
  explicit TapRun(const HoleJobOptions& o = {.tools = {M6Tap()}})
      : run(kTapPath, kProgId, RegisterTapping, o),
        engine(RecordingHoleEngine::Register(kEngineProgId, [] { return std::make_shared<tapping::Tap>(); })) {}
  HoleDriver run;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> engine;
};

bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
  // A part of a line is enough for a match, so callers can leave out the wording around the phrase
  // they look for.
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// A new tap's cycle turns it the way it cuts, and its depth stays within its flutes and
// the stock.
TEST(TappingCommand, ANewTapsCycleAndDepthAreOnesItTakes) {
  // Each row changes one thing against the first one. Flutes of 10 mm bring the depth from -20 to
  // -10, and a plate with its underside at -10 brings it to -5.
  struct Case {
    const char* what;
    const char* rotation;  // "" gives none
    double fluteLength;    // 0: none given
    double stockHeight;
    const char* cycle;
    double depth;
  } cases[] = {
      {"right-hand tap", "CW", 0, -30, "G84", -20},
      {"tap without a turning", "", 0, -30, "G84", -20},
      {"left-hand tap", "ccw", 0, -30, "G74", -20},
      {"tap with 10 mm of flutes", "CW", 10, -30, "G84", -10},
      {"tap in a 10 mm plate", "CW", 0, -10, "G84", -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HoleTool tap = M6Tap();
    // This looks at the first character, so an empty string adds no rotation property at all,
    // which differs from adding an empty one.
    if (*c.rotation) tap.extra.push_back({"CAM_ToolRotation", Variant(c.rotation)});
    if (c.fluteLength > 0) tap.extra.push_back({"Flute_Length", Variant(c.fluteLength)});
    TapRun t({.tools = {tap}});
    HoleDriver& run = t.run;
    // The stock height has to be on the part before Run, because the depth is read as soon as the
    // command has started, with no edit in between.
    run.store->GetSelectedPart()->SetPropertyByName("CAM_PartBlankBodyHeight", Variant(c.stockHeight));
    ASSERT_TRUE(run.host.Run(kTapPath));
    EXPECT_EQ(run.Properties().Item("CAM_TapCicle")->Value().ToString(), c.cycle);
    EXPECT_NEAR(run.Number("Depth"), c.depth, 1e-9);
    ASSERT_TRUE(run.Choose("Cancel"));
  }
}

// M6Tap names no rotation, and such a tap counts as right-hand here. Both halves use one run, so
// the test also shows that a refused Finish can be corrected and repeated.
TEST(TappingCommand, G74IsRefusedForARightHandTapAndG84IsTaken) {
  TapRun t;
  HoleDriver& run = t.run;
  ASSERT_TRUE(run.host.Run(kTapPath));
  EXPECT_EQ(run.Properties().Item("CAM_TapCicle")->Value().ToString(), "G84");
  EXPECT_EQ(run.Properties().Item("CAM_TapCicle")->Tag(), -220);
  run.Set("CAM_TapCicle", Variant("G74"));
  run.host.Click(kTapHole, host::kButtonLeft, 0, true);
  // Clearing after the click leaves only what Finish itself sends in the record, so the order
  // below can be compared as a whole.
  RecordingHoleEngine::Calls().clear();
  const auto undoBefore = run.drawing->LastUndoRecord();
  ASSERT_TRUE(run.Choose("Finish"));
  EXPECT_TRUE(AnyContains(run.host.Entries("box"), "against its own thread")) << ::testing::PrintToString(run.host.Entries("box"));
  EXPECT_EQ(run.Operations(), 0);
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
  const std::vector<std::string> order = {"ToolNumber", "Diameter", "CAM_ToolPitch", "ClearPlaneHeight",
                                          "RapidZPlane", "MaterialZTop", "FinalZDepth", "Speed", "Feed",
                                          "CAM_SpeedFactor", "CAM_FeedFactor", "CAM_TapCicle"};
  // The cycle is refused only after all twelve parameters have reached the engine, unlike the
  // value checks in the test below, where none arrives.
  EXPECT_EQ(RecordingHoleEngine::ParameterNames(), order);

  // The box text of the refusal has to go, or the check for an empty box log would fail. The hole
  // is not clicked again: the pick outlasts the refusal.
  run.host.ClearLog();
  run.Set("CAM_TapCicle", Variant("G84"));
  ASSERT_TRUE(run.Choose("Finish"));
  // The streamed front() is evaluated only when the expectation fails, which means the list has an
  // entry by then.
  EXPECT_TRUE(run.host.Entries("box").empty()) << run.host.Entries("box").front();
  EXPECT_EQ(run.Operations(), 1);
  EXPECT_EQ(run.drawing->UndoName(), "CAM Tapping");
}

struct TapCheckCase {
  const char* what;
  const char* property;
  Variant value;
  const char* line;
};

// Each case spoils one value of a tap that would otherwise pass. A speed of 0 also puts the feed
// of 200 out of step with the pitch, yet the speed text is the one looked for.
TEST(TappingCommand, ChecksRefuseInTheirOrder) {
  const TapCheckCase cases[] = {
      {"speed", "Speed", Variant(0.0), "Speed value must be more than Zero.\r\n\r\nPlease, check parameters."},
      {"rapid on the top", "RapidZPlane", Variant(0.0), "Rapid Z Plane must be more than Material Z Top."},
      {"clear under the top", "Clear Z Plane", Variant(-1.0), "Clear Z Plane must be more than Material Z Top."},
      {"feed off the pitch", "Feed", Variant(250.0), "Please, correct Feed or Speed for current Tap Pitch"},
  };
  for (const auto& c : cases) {
    TapRun t;
    HoleDriver& run = t.run;
    ASSERT_TRUE(run.host.Run(kTapPath));
    // The cycle is set to one this tap takes, so the refusal can only come from the value under
    // test.
    run.Set("CAM_TapCicle", Variant("G84"));
    run.Set(c.property, c.value);
    run.host.Click(kTapHole, host::kButtonLeft, 0, true);
    RecordingHoleEngine::Calls().clear();
    ASSERT_TRUE(run.Choose("Finish"));
    EXPECT_TRUE(AnyContains(run.host.Entries("box"), std::string("NcTapping function cannot be performed.: ") + c.line))
        << c.what << ": " << ::testing::PrintToString(run.host.Entries("box"));
    // No parameter may have reached the engine, so these checks must come before Finish hands
    // anything over.
    EXPECT_TRUE(RecordingHoleEngine::ParameterNames().empty()) << c.what;
    EXPECT_EQ(run.Operations(), 0) << c.what;
  }
}

}  // namespace
}  // namespace tappingcmd
