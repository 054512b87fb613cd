// The tapping engine: parameters, checks and the feed/speed form, the tapping path, the
// tap and thread bodies and their display.
#include <clocale>
#include <cmath>

#include "Drill.h"
#include "HoleFixture.h"
#include "HostBuilders.h"
#include "HostUi.h"
#include "Solids.h"
#include "Tap.h"

namespace holetest {
namespace {

using com::Variant;
using tapping::Tap;

// Registers the engine before NewTap looks it up by program id. The shared tool 3 runs at speed
// 500 and feed 750, which suits its pitch of 1.5; a test that changes one of these must keep feed
// close to pitch times speed, or Do refuses.
class TapTest : public HoleTest {
 protected:
  TapTest() { tapping::RegisterNcTapping(com::ObjectFactory::Instance()); }
  std::shared_ptr<Tap> NewTap() {
    return com::ObjectFactory::Instance().CreateAs<Tap>(tapping::kProgId);
  }
  // Tool 3: a Ø12 metric tap of pitch 1.5, feed 750 and speed 500 (it fits).
  jobstore::CAMToolPtr AddTap(int32_t position = 3, double diameter = 12, double pitch = 1.5,
                              const char* rotation = nullptr, const char* measure = "mm") {
    auto t = AddTool(position, "Tap", diameter, measure, 0);
    t->SetPropByName("CAM_ToolPitch", Variant(pitch));
    t->SetPropByName("Feed", Variant(750.0));
    t->SetPropByName("Speed", Variant(500.0));
    if (rotation) t->SetPropByName("CAM_ToolRotation", Variant(rotation));
    return t;
  }
  // Takes one operation through its whole course: parameters, block set, Do, insertion into the
  // store. The insertion happens even when Do is expected to fail, and a null result means that no
  // block set was made.
  jobstore::CAMBlockSetPtr Operation(Tap& e, const std::vector<std::pair<double, double>>& xy,
                                     const char* cycle = "G84", bool expectDone = true) {
    e.SetParameter("ToolNumber", Variant(3));
    e.SetParameter("CAM_TapCicle", Variant(cycle));
    e.SetParameter("Speed", Variant(500.0));
    e.SetParameter("Feed", Variant(750.0));
    auto bs = e.CreateBlockSet(*Points(xy));
    if (!bs) return nullptr;
    // Set before Do because a missing ShowBody hides the removed body, and DisplayAndGivingBack
    // expects it shown.
    bs->GetGraphic()->SetProperty("ShowBody", Variant(int32_t{1}));
    EXPECT_EQ(e.Do(*bs), expectDone);
    EXPECT_TRUE(store_->InsertBlockSet(bs));
    return bs;
  }
};

TEST_F(TapTest, ContractAndDefaults) {
  auto a = com::ObjectFactory::Instance().Create("{7C13656D-5613-48D6-951E-93E19E2E4C96}");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->ClassName(), "NcTapping.Tap");
  auto e = NewTap();
  EXPECT_EQ(e->GetParameter("CAM_ToolPitch").ToDouble(), 0.25);
  EXPECT_EQ(e->GetParameter("CAM_TapCicle").ToString(), "G74");
  EXPECT_EQ(e->GetParameter("Diameter").ToDouble(), 12);
  EXPECT_TRUE(e->SetParameter("CAM_ToolPitch", Variant(12)));
  EXPECT_EQ(e->GetParameter("CAM_ToolPitch").ToDouble(), 12);
}

TEST_F(TapTest, SavedKeysInOrder) {
  AddTap();
  auto e = NewTap();
  e->SetParameter("CAM_ToolPitch", Variant(12));
  auto bs = Operation(*e, {{20, 20}});
  auto& props = bs->GetGraphic()->Properties();
  std::vector<std::string> names;
  for (int32_t i = 0; i < props.Count(); ++i) names.push_back(props.Item(i)->Name());
  const std::vector<std::string> want = {
      "RapidZPlane", "ClearPlaneHeight", "MaterialZTop",           "FinalZDepth",  "Speed",
      "Feed",        "CAM_SpeedFactor",  "CAM_FeedFactor",         "CAM_TapCicle", "Diameter",
      "ToolNumber",  "OperationType",    "CAM_FeedSpeedToolNumber"};
  std::vector<std::string> got;
  for (const auto& n : names)
    if (std::find(want.begin(), want.end(), n) != want.end()) got.push_back(n);
  EXPECT_EQ(got, want);
  // The engine's own pitch of 12 is neither stored nor used: with it, speed 500 would call for a
  // feed of 6000, yet the run passes at 750 because the tool's 1.5 counts.
  EXPECT_TRUE(bs->GetPropertyByName("CAM_ToolPitch").IsEmpty());
  EXPECT_EQ(bs->GetPropertyByName("CAM_FeedSpeedToolNumber").ToI4(), 3);
}

// Each case spoils one value of a setup that would pass. Equality is refused too: a depth of 0
// fails against a material top at 0. The pitch case repeats the feed of 750, so that tool 4's zero
// pitch is all that is wrong.
TEST_F(TapTest, ZChecksFeedAndPitch) {
  AddTap();
  AddTap(4, 12, 0);
  struct Case {
    const char* name;
    int tool;
    const char* key;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"R", 3, "RapidZPlane", 0, "Rapid Z Plane must be more than Material Z Top."},
      {"C", 3, "ClearPlaneHeight", 25, "Rapid Z Plane must not be below Clear Z Plane."},
      {"top", 3, "MaterialZTop", 3, "Clear Z Plane must be more than Material Z Top."},
      {"F", 3, "FinalZDepth", 0, "Material Z Top must be more than Depth."},
      {"feed 0", 3, "Feed", 0, "Feed must be more than zero."},
      {"feed -750", 3, "Feed", -750, "Feed must be more than zero."},
      {"pitch", 4, "Feed", 750, "Tap Pitch must be more than zero."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_->Clear();
    auto e = NewTap();
    e->SetParameter("ToolNumber", Variant(c.tool));
    e->SetParameter("CAM_TapCicle", Variant("G84"));
    e->SetParameter("Speed", Variant(500.0));
    e->SetParameter("Feed", Variant(750.0));
    e->SetParameter(c.key, Variant(c.value));
    auto bs = e->CreateBlockSet(*Points({{20, 20}}));
    // Taken after CreateBlockSet and before Do, so the comparison shows that a refused run leaves
    // the drawing as it was.
    const auto before = host::testing::Snapshot(*d_);
    EXPECT_FALSE(e->Do(*bs));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], CheckText(c.text));
    EXPECT_EQ(Titles()[0], "NcTapping function cannot be performed.");
    EXPECT_EQ(host::testing::Snapshot(*d_), before);
  }
}

// Feed is pitch times speed and speed is feed divided by pitch: 1.5 * 500 = 750 and 800 / 1.5 =
// 533.3. Inches print as IPM, while millimetres and centimetres get PM after their name.
TEST_F(TapTest, FeedSpeedText) {
  EXPECT_EQ(tapping::FeedSpeedText(1.5, 500, 800, "mm"),
            "Feed = 750.0000 mmPM ( for Speed = 500.0 RPM )\r\nor\r\n"
            "Speed = 533.3 RPM ( for Feed = 800.0000 mmPM )\r\n");
  EXPECT_EQ(tapping::FeedSpeedText(0.05, 600, 32, "in"),
            "Feed = 30.0000 IPM ( for Speed = 600.0 RPM )\r\nor\r\n"
            "Speed = 640.0 RPM ( for Feed = 32.0000 IPM )\r\n");
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because a later setlocale call may overwrite the string it points to.
  const std::string saved = old ? old : "C";
  // A locale with a decimal comma must not reach the text: 1234.567 / 0.1 still prints as 12345.7.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const auto text = tapping::FeedSpeedText(0.1, 500, 1234.567, "cm");
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_NE(text.find("Speed = 12345.7 RPM ( for Feed = 1234.5670 cmPM )\r\n"), std::string::npos);
}

// The cases fit a tolerance of 5% of the feed. Pitch 2 at speed 380 calls for 760: a feed of 800
// is 40 away, exactly 5%, and passes, while 801 is 41 away and fails.
TEST_F(TapTest, FeedSpeedCheck) {
  struct Case {
    double pitch, speed, feed;
    bool passes;
  };
  const Case cases[] = {{1.5, 500, 750, true},
                        {1.5, 500, 780, true},
                        {2, 380, 800, true},
                        {2, 380, 801, false},
                        {1.5, 500, 800, false}};
  int position = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feed);
    sink_->Clear();
    AddTap(position, 12, c.pitch);
    auto e = NewTap();
    e->SetParameter("ToolNumber", Variant(position++));
    e->SetParameter("CAM_TapCicle", Variant("G84"));
    e->SetParameter("Speed", Variant(c.speed));
    e->SetParameter("Feed", Variant(c.feed));
    auto bs = e->CreateBlockSet(*Points({{20, 20}}));
    EXPECT_EQ(e->Do(*bs), c.passes);
    EXPECT_TRUE(sink_->Boxes().empty());
    EXPECT_EQ(sink_->Forms().size(), c.passes ? 0u : 1u);
  }
  // The loop clears the sink for each case, so this is the form of the last one.
  const auto forms = sink_->Forms();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].component, "NcTapping");
  EXPECT_EQ(forms[0].form, "Form1");
  EXPECT_EQ(forms[0].caption, "NcTapping function cannot be performed");
  ASSERT_EQ(forms[0].fields.size(), 3u);
  EXPECT_EQ(forms[0].fields[0].second, "Please, correct Feed or Speed for current Tap Pitch.");
  EXPECT_EQ(forms[0].fields[2].second,
            "Feed = 750.0000 mmPM ( for Speed = 500.0 RPM )\r\nor\r\n"
            "Speed = 533.3 RPM ( for Feed = 800.0000 mmPM )\r\n");
}

// An inch tap's pitch is a count of threads per inch, so 20 becomes 1 / 20 in = 1.27 mm, and speed
// 500 then calls for a feed of 500 * 1.27 = 635. The half-inch diameter becomes 12.7.
TEST_F(TapTest, InchTapInAMillimetreDrawing) {
  auto t = AddTap(3, 0.5, 20, nullptr, "in");
  auto e = NewTap();
  e->SetParameter("ToolNumber", Variant(3));
  e->SetParameter("CAM_TapCicle", Variant("G84"));
  e->SetParameter("Speed", Variant(500.0));
  e->SetParameter("Feed", Variant(635.0));
  auto bs = e->CreateBlockSet(*Points({{20, 20}}));
  EXPECT_TRUE(e->Do(*bs));
  EXPECT_NEAR(e->tool.Pitch, 1.27, 1e-12);
  EXPECT_NEAR(e->GetParameter("Diameter").ToDouble(), 12.7, 1e-12);
}

// The stored tool number tells whether the feed belongs to the present tool. When it differs, the
// tool's own 750 replaces the stored 800; when it matches or is missing, 800 stays and fails the
// pitch check.
TEST_F(TapTest, FeedRefreshOnlyWhenTheToolChanged) {
  AddTap();
  struct Case {
    const char* name;
    std::optional<int32_t> key;
    double feed;
    bool passes;
  };
  const Case cases[] = {{"same tool", 3, 800, false},
                        {"new tool", 2, 750, true},
                        {"older drawing", std::nullopt, 800, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = NewTap();
    auto bs = Operation(*e, {{20, 20}});
    bs->SetPropertyByName("Feed", Variant(800.0));
    if (c.key)
      bs->SetPropertyByName("CAM_FeedSpeedToolNumber", Variant(*c.key));
    else
      bs->GetGraphic()->Properties().Remove("CAM_FeedSpeedToolNumber");
    sink_->Clear();
    EXPECT_EQ(NewTap()->UpdateBlockSet(*bs, true), c.passes);
    EXPECT_EQ(bs->GetPropertyByName("Feed").ToDouble(), c.feed);
    if (c.passes) {
      EXPECT_EQ(bs->GetPropertyByName("CAM_FeedSpeedToolNumber").ToI4(), 3);
    }
    // A refused update leaves the missing number missing; once a fitting feed of 750 is stored,
    // the update passes and records tool 3.
    if (!c.key) {
      EXPECT_TRUE(bs->GetPropertyByName("CAM_FeedSpeedToolNumber").IsEmpty());
      bs->SetPropertyByName("Feed", Variant(750.0));
      EXPECT_TRUE(NewTap()->UpdateBlockSet(*bs, true));
      EXPECT_EQ(bs->GetPropertyByName("CAM_FeedSpeedToolNumber").ToI4(), 3);
    }
    store_->RemoveBlockSetByID(bs->ID());
  }
}

// A new tool's feed is taken over in the drawing's unit: 750 mm a minute in an inch drawing.
TEST_F(TapTest, RefreshedFeedIsConvertedToTheDrawingsUnit) {
  AddTap();
  auto e = NewTap();
  auto bs = Operation(*e, {{20, 20}});
  // The unit changes after the operation exists, and the stored number 2 differs from tool 3,
  // which sets off the refresh: 750 / 25.4 = 29.527559. Speed counts revolutions and has no length
  // in it, so it stays 500.
  d_->Properties().Set("LinearUnitName", Variant("in"));
  bs->SetPropertyByName("CAM_FeedSpeedToolNumber", Variant(int32_t{2}));
  NewTap()->UpdateBlockSet(*bs, true);
  EXPECT_NEAR(bs->GetPropertyByName("Feed").ToDouble(), 29.527559, 1e-6);
  EXPECT_EQ(bs->GetPropertyByName("Speed").ToDouble(), 500);
}

// G74 needs the CCW tap and G84 the CW one, or the run would be refused. Given that, the cycle
// does not change the geometry: both paths have four pieces with equal vertices.
TEST_F(TapTest, CyclesGiveOneTappingPathAndG85IsRefused) {
  AddTap(3, 12, 1.5, "CCW");
  AddTap(5, 12, 1.5, "CW");
  auto e74 = NewTap();
  e74->SetParameter("ToolNumber", Variant(3));
  auto a = Operation(*e74, {{10, 20}}, "G74");
  // This run is spelled out because Operation would set the tool number back to 3, the CCW tap.
  auto e84 = NewTap();
  e84->SetParameter("ToolNumber", Variant(5));
  e84->SetParameter("CAM_TapCicle", Variant("G84"));
  e84->SetParameter("Speed", Variant(500.0));
  e84->SetParameter("Feed", Variant(750.0));
  auto b = e84->CreateBlockSet(*Points({{10, 20}}));
  EXPECT_TRUE(e84->Do(*b));
  auto ta = a->GetGraphic()->Graphics().Find("Trajectory");
  auto tb = b->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(ta && tb);
  ASSERT_EQ(ta->Graphics().Count(), 4);
  ASSERT_EQ(tb->Graphics().Count(), 4);
  const int32_t pens[] = {65535, 255, 255, 65535};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ta->Graphics().Item(i)->Vertices().Data(), tb->Graphics().Item(i)->Vertices().Data());
    EXPECT_EQ(ta->Graphics().Item(i)->PenColor(), pens[i]);
  }
  // The unsupported cycle is put straight into the stored operation. The snapshot follows this
  // change, so that it shows whether the refused update itself touched the drawing.
  a->SetPropertyByName("CAM_TapCicle", Variant("G85"));
  const auto before = host::testing::Snapshot(*d_);
  sink_->Clear();
  EXPECT_FALSE(NewTap()->UpdateBlockSet(*a, true));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "Unimplemnted Tap Cycle");
  EXPECT_EQ(Titles()[0], "NcTapping.DoTap");
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
}

// A tap without a rotation counts as CW, so G74 refuses it and G84 takes it. The lower-case g84 is
// accepted like G84. Every case puts its tap at a position of its own, from 20 on.
TEST_F(TapTest, ATapIsNeverTurnedAgainstItsThread) {
  struct Case {
    const char* cycle;
    const char* rotation;
    bool done;
  };
  const Case cases[] = {{"G84", "CCW", false}, {"G74", "CW", false}, {"G74", nullptr, false},
                        {"G84", "CW", true},   {"G74", "CCW", true}, {"g84", nullptr, true}};
  int position = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cycle) + " " + (c.rotation ? c.rotation : "-"));
    AddTap(position, 12, 1.5, c.rotation);
    sink_->Clear();
    auto e = NewTap();
    e->SetParameter("ToolNumber", Variant(position++));
    e->SetParameter("CAM_TapCicle", Variant(c.cycle));
    e->SetParameter("Speed", Variant(500.0));
    e->SetParameter("Feed", Variant(750.0));
    auto bs = e->CreateBlockSet(*Points({{20, 20}}));
    EXPECT_EQ(e->Do(*bs), c.done);
    EXPECT_EQ(sink_->Boxes().size(), c.done ? 0u : 1u);
    if (!c.done) {
      EXPECT_NE(Texts()[0].find("against its own thread"), std::string::npos);
    }
  }
}

// Two cylinders of radius 6 and depth 20 have a volume of 2 * pi * 36 * 20 = 4523.893, and they
// reach from x = 20 - 6 = 14 to 60 + 6 = 66. The thread comes as a separate group with one spin
// body per hole.
TEST_F(TapTest, TapAndThreadBodies) {
  AddTap();
  auto e = NewTap();
  auto bs = Operation(*e, {{20, 20}, {60, 20}});
  auto fresh = NewTap();
  auto body = fresh->RemovedBody(*bs);
  ASSERT_TRUE(body);
  EXPECT_NEAR(solids::Volume(*body).value_or(0), 4523.893421, 4523.893421 * 1e-5);
  const auto box = body->BoundingBox();
  EXPECT_NEAR(box.min.x, 14, 1e-6);
  EXPECT_NEAR(box.max.x, 66, 1e-6);
  EXPECT_NEAR(box.min.z, -20, 1e-6);
  EXPECT_NEAR(box.max.z, 0, 1e-6);
  body->Delete();
  auto group = NewTap()->RemovedBodyTapPart(*bs);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->Name(), "RemovedMaterialTapPart");
  EXPECT_EQ(group->KindCode(), 7);
  ASSERT_EQ(group->Graphics().Count(), 2);
  for (int i = 0; i < 2; ++i) {
    auto spin = group->Graphics().Item(i);
    EXPECT_EQ(spin->TypeName(), "WFW40SPIN");
    EXPECT_NEAR(solids::Volume(*spin).value_or(0), 541.303348, 541.303348 * 1e-5);
    ASSERT_EQ(spin->Graphics().Count(), 1);
    EXPECT_EQ(spin->Graphics().Item(0)->Vertices().Count(), 27);
  }
  group->Delete();
}

// A pitch of 0.01 over a depth of 20 comes to about 2000 teeth, where the engine gives up the
// thread body and returns null. The plain cylinder is still built: pi * 0.025 * 0.025 * 20 =
// 0.03927. Do is not called, as both bodies come from the block set alone.
TEST_F(TapTest, TinyTapGivesNoThreadBody) {
  AddTap(3, 0.05, 0.01);
  auto e = NewTap();
  e->SetParameter("Speed", Variant(500.0));
  e->SetParameter("Feed", Variant(5.0));
  e->SetParameter("ToolNumber", Variant(3));
  e->SetParameter("CAM_TapCicle", Variant("G84"));
  auto bs = e->CreateBlockSet(*Points({{20, 20}}));
  EXPECT_FALSE(NewTap()->RemovedBodyTapPart(*bs));
  auto body = NewTap()->RemovedBody(*bs);
  ASSERT_TRUE(body);
  EXPECT_NEAR(solids::Volume(*body).value_or(0), 0.039270, 1e-5);
}

// The blank loses the plain cylinders and not the thread: 150000 - 4523.893 = 145476.107. The
// counts of 1 after two updates show that a new run replaces the old bodies, blank and path
// instead of adding to them.
TEST_F(TapTest, DisplayAndGivingBack) {
  AddTap();
  auto e = NewTap();
  auto bs = Operation(*e, {{20, 20}, {60, 20}});
  auto op = bs->GetGraphic();
  EXPECT_NEAR(BlankVolume(), 145476.106579, 150000 * 1e-5);
  auto body = op->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  EXPECT_TRUE(body->Visible());
  EXPECT_EQ(body->Layer(), "CAMOperations");
  auto part = op->Graphics().Find("RemovedMaterialTapPart");
  ASSERT_TRUE(part);
  EXPECT_FALSE(part->Visible());
  EXPECT_EQ(part->Layer(), "CAMHide3DBodies");
  op->SetProperty("ShowBody", Variant(int32_t{0}));
  EXPECT_TRUE(NewTap()->UpdateBlockSet(*bs, true));
  EXPECT_TRUE(NewTap()->UpdateBlockSet(*bs, false));
  EXPECT_EQ(Children(op, "RemovedMaterial"), 1);
  EXPECT_EQ(Children(op, "RemovedMaterialTapPart"), 1);
  EXPECT_EQ(Children(part_->GetGraphic(), "PartBlank"), 1);
  EXPECT_EQ(Children(op, "Trajectory"), 1);
  EXPECT_FALSE(op->Graphics().Find("RemovedMaterial")->Visible());
  EXPECT_EQ(op->Graphics().Find("RemovedMaterial")->Layer(), "CAMHide3DBodies");
  EXPECT_NEAR(BlankVolume(), 145476.106579, 150000 * 1e-5);
  // Giving the body back restores the blank's full 150000 and drops the thread bodies along with
  // it.
  EXPECT_TRUE(NewTap()->AddBodyToPart(*bs));
  EXPECT_NEAR(BlankVolume(), 150000, 150000 * 1e-5);
  EXPECT_EQ(Children(op, "RemovedMaterialTapPart"), 0);
}

// A hidden body is taken out of the picture, so the views are painted once more than for a
// shown one, which is drawn with the operation (the store draws the blank and the path in
// both cases).
TEST_F(TapTest, AHiddenBodyRepaintsTheViews) {
  struct Repaints : host::IHostUi {
    int count = 0;
    void OnRepaint(const host::Drawing*) override { ++count; }
  } repaints;
  app_->SetHostUi(&repaints);
  // Declared after the counter, so it is destroyed first and the application lets go of the
  // counter before it disappears, even when the test returns early.
  struct Detach {
    host::Application& app;
    ~Detach() { app.SetHostUi(nullptr); }
  } detach{*app_};
  AddTap();
  auto bs = Operation(*NewTap(), {{20, 20}, {60, 20}});
  auto op = bs->GetGraphic();
  auto regenerate = [&](const Variant& showBody) {
    if (showBody.IsEmpty())
      op->Properties().Remove("ShowBody");
    else
      op->SetProperty("ShowBody", showBody);
    repaints.count = 0;
    EXPECT_TRUE(NewTap()->UpdateBlockSet(*bs, true));
    return repaints.count;
  };
  const int shown = regenerate(Variant(int32_t{1}));
  EXPECT_TRUE(op->Graphics().Find("RemovedMaterial")->Visible());
  for (const Variant& hidden : {Variant(int32_t{0}), Variant()}) {
    SCOPED_TRACE(hidden.IsEmpty() ? "missing" : "0");
    EXPECT_EQ(regenerate(hidden), shown + 1);
    EXPECT_FALSE(op->Graphics().Find("RemovedMaterial")->Visible());
  }
}

// The store regenerates an operation through the engine of its type.
TEST_F(TapTest, TheStoresUpdateReachesTheRightEngine) {
  AddTap();
  AddTool(2, "Twist Drill", 6.8);
  auto drill = com::ObjectFactory::Instance().CreateAs<drilling::Drill>(drilling::kProgId);
  drill->SetParameter("ToolNumber", Variant(2));
  drill->SetParameter("CAM_DrillCicle", Variant("G81"));
  auto holes = drill->CreateBlockSet(*Points({{10, 10}}));
  ASSERT_TRUE(drill->Do(*holes));
  ASSERT_TRUE(store_->InsertBlockSet(holes));
  auto tap = NewTap();
  auto taps = Operation(*tap, {{30, 30}});
  auto deepest = [](const jobstore::CAMBlockSetPtr& bs) {
    double z = 1e9;
    for (const auto& child : bs->GetToolPathGraphics()->Live())
      for (const auto& v : child->Vertices().Data()) z = std::min(z, v.z);
    return z;
  };
  // Both types go through the same call, so a depth of -7 in each path shows that the update found
  // an engine that read the new FinalZDepth.
  for (const auto& bs : {holes, taps}) {
    bs->SetPropertyByName("FinalZDepth", Variant(-7.0));
    EXPECT_TRUE(bs->Update(true, false));
    EXPECT_EQ(deepest(bs), -7);
  }
}

// The run still succeeds and stays in the store. Since the cylinder meets none of the blank, the
// blank keeps its 150000 and neither body is left on the operation.
TEST_F(TapTest, HolesOutsideTheBlankGiveNoBody) {
  AddTap();
  auto e = NewTap();
  auto bs = Operation(*e, {{500, 500}});
  EXPECT_NEAR(BlankVolume(), 150000, 150000 * 1e-6);
  EXPECT_EQ(Children(bs->GetGraphic(), "RemovedMaterial"), 0);
  EXPECT_EQ(Children(bs->GetGraphic(), "RemovedMaterialTapPart"), 0);
}

}  // namespace
}  // namespace holetest
