// The tool reader, the checks with their messages and the option codes.
#include <cmath>
#include <limits>

#include "EngineFixture.h"

namespace sidemill::testing {
namespace {

using com::Variant;

// Runs the side-milling engine's tool reader, parameter checks and option decoding against tables
// of expected values and message texts. The fixture builds one block set, and its tool number
// decides which tool the engine reads. Tests that go through UpdateBlockSet and DoMillSide change
// that block set first and then take a snapshot of the drawing, so a refusal has to return false,
// show its message and leave the snapshot equal. The option tests need no block set: they put
// parameters straight into an engine and call ReadArea or CheckOptions. Messages collect in a
// shared sink, which has to be cleared before a step whose texts are compared.
class CheckTest : public EngineTest {
 protected:
  // An engine with a block set over one rectangle and tool 1 (diameter 10).
  void SetUp() override {
    engine_ = NewEngine();
    rect_ = host::testing::AddRectangle(d_->Graphics(), 0, 0, 100, 60);
    bs_ = MakeBlockSet(*engine_, {rect_}, 1);
    // Boxes shown while the block set was built must not count in the tests that expect exact
    // texts or none at all.
    sink_->Clear();
  }
  std::shared_ptr<MillSide> engine_;
  host::GraphicPtr rect_;
  // Property edits made by a test stay in this block set, so a test that loops over cases has to
  // put the old values back itself.
  jobstore::CAMBlockSetPtr bs_;
};

// An engine with tool diameter 10, stepover 4 and these parameters.
std::shared_ptr<MillSide> EngineWith(const std::vector<std::pair<const char*, Variant>>& set) {
  auto e = com::ObjectFactory::Instance().CreateAs<MillSide>(kProgId);
  // No tool is read on this path, so the diameter is given by hand; the callers hand it on to
  // ReadArea or let CheckOptions use it.
  e->SetParameter("Diameter", Variant(10.0));
  e->SetParameter("CAM_MillOffsetAmount", Variant(4.0));
  // Applied after the two values above, so a case can override them. The expectation makes a
  // mistyped parameter name fail instead of leaving a default in force.
  for (const auto& [name, value] : set) EXPECT_TRUE(e->SetParameter(name, value));
  return e;
}

// The first box shown, or an empty text.
std::string First(const std::vector<std::string>& texts) {
  // front() on an empty vector is undefined, and a case that shows no box should fail on the
  // comparison instead.
  return texts.empty() ? std::string() : texts.front();
}

// Stops the computation after the checks, so that a case that passes every check shows
// exactly one message of its own.
class EmptyTrajectory : public TrajectoryBuilder {
 public:
  // An empty contour is returned as a success, not as an error, so the engine itself has to notice
  // that there is nothing to draw.
  com::Expected<geometry::Contour> MakeTrajectory(const AreaParams&, const SideWork&) override {
    return geometry::Contour();
  }
};

TEST_F(CheckTest, ChecksShowTheirMessagesInOrder) {
  const std::string k104 = CheckText("Rapid Z Plane must be more than Material Z Top.");
  const std::string k107 = CheckText("Rapid Z Plane must not be below Clear Z Plane.");
  const std::string k109 = CheckText("Material Z Top must be more than Depth.");
  const std::string k110 = CheckText("Stepover Amount must be less than Tool Diameter.");
  const std::string k111 = CheckText("Stepover Amount must be more than Zero.");
  const std::string k112 = CheckText("Final Amount must be less than Tool Diameter.");
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, double>> set;
    std::string message;  // empty: every check passes
  };
  // Each row moves one value to or just past a limit. The rapid plane is at 20: a clear plane 1e-7
  // above it passes and one 1e-5 above it fails, so the comparison has a tolerance between the
  // two. Stepover and finish thickness may equal the diameter of 10; 10.001 is refused.
  const std::vector<Case> cases = {
      {"rapid at top", {{"RapidZPlane", 0.0}}, k104},
      {"clear just above rapid", {{"ClearPlaneHeight", 20.0 + 1e-7}}, ""},
      {"clear above rapid", {{"ClearPlaneHeight", 20.0 + 1e-5}}, k107},
      {"clear at top", {{"ClearPlaneHeight", 0.0}}, ""},
      {"depth at top", {{"FinalZDepth", 0.0}}, k109},
      {"stepover = diameter", {{"CAM_MillOffsetAmount", 10.0}}, ""},
      {"stepover 0", {{"CAM_MillOffsetAmount", 0.0}}, k111},
      {"stepover above diameter", {{"CAM_MillOffsetAmount", 10.001}}, k110},
      {"finish = diameter", {{"CAM_MillFinishThickness", 10.0}}, ""},
      {"finish above diameter", {{"CAM_MillFinishThickness", 10.001}}, k112},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both entry points must give the same single message for the same values.
    for (bool update : {true, false}) {
      // A new engine for each run keeps the values of one case out of the next.
      auto e = NewEngine();
      e->SetTrajectoryBuilder(std::make_shared<EmptyTrajectory>());
      // A stepover of 4 lies between zero and the diameter of 10, so rows that change something
      // else get past both stepover checks.
      e->SetParameter("CAM_MillOffsetAmount", Variant(4.0));
      for (const auto& [name, value] : c.set) {
        // The value goes into the engine and into the block set, so the run sees it whichever of
        // the two it reads.
        e->SetParameter(name, Variant(value));
        bs_->SetPropertyByName(name, Variant(value));
      }
      sink_->Clear();
      // Taken after the property edits above; otherwise the test's own changes would count as
      // changes by the engine.
      const auto before = host::testing::Snapshot(*d_);
      // False is expected even for rows that pass every check, because the empty toolpath then
      // ends the run.
      EXPECT_FALSE(update ? e->UpdateBlockSet(*bs_, true) : e->DoMillSide(*bs_));
      if (c.message.empty()) {
        // Past every check the computation stops at the empty toolpath.
        EXPECT_EQ(First(Texts()), "The function cannot be performed.");
      } else {
        // Comparing the whole list proves that the first failed check ends the checking: a second
        // message would break the equality.
        EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Titles(), std::vector<std::string>{kCheckTitle});
      }
      EXPECT_EQ(host::testing::Snapshot(*d_), before);
      for (const auto& [name, value] : c.set) bs_->SetPropertyByName(name, e->GetParameter(name));
    }
    // Back to the block set's first values for the next case.
    auto baseline = NewEngine();
    // Rows that change the stepover copy it back from this engine. Without this line the finish
    // thickness rows would run with the engine's default stepover instead of 4.
    baseline->SetParameter("CAM_MillOffsetAmount", Variant(4.0));
    for (const auto& [name, value] : c.set)
      bs_->SetPropertyByName(name, baseline->GetParameter(name));
  }
}

// The tool can be read, but its subtype is refused. Each entry point shows the message once, hence
// two equal texts, and the title is the operation's own, not the one used for failed checks.
TEST_F(CheckTest, AToolThatCannotSideMillIsRefusedAndNothingChanges) {
  AddTool(2, "Spot Drill", 6.0);
  bs_->SetPropertyByName("ToolNumber", Variant(int32_t{2}));
  const auto before = host::testing::Snapshot(*d_);
  EXPECT_FALSE(engine_->UpdateBlockSet(*bs_, true));
  EXPECT_FALSE(engine_->DoMillSide(*bs_));
  const std::string text = "Current Tool - \"Spot Drill\" can't perform Side Milling function";
  EXPECT_EQ(Texts(), (std::vector<std::string>{text, text}));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"CAM Side Milling", "CAM Side Milling"}));
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
}

// One message covers two causes: tool number 7 is absent at first, and later it exists with a
// diameter that cannot be used.
TEST_F(CheckTest, AMissingOrUnreadableToolGivesMessage118) {
  const std::string text118 =
      "The tool with Tool Number 7 is missing from the tool set or its data cannot be read."
      "\r\n\r\nPlease, check parameters.";
  bs_->SetPropertyByName("ToolNumber", Variant(int32_t{7}));
  const auto before = host::testing::Snapshot(*d_);
  // The failure must come back as false with a message; an exception leaving the engine fails the
  // test.
  EXPECT_NO_THROW(EXPECT_FALSE(engine_->UpdateBlockSet(*bs_, true)));
  EXPECT_FALSE(engine_->DoMillSide(*bs_));
  EXPECT_EQ(Texts(), (std::vector<std::string>{text118, text118}));
  EXPECT_EQ(Titles().front(), kCheckTitle);
  EXPECT_EQ(host::testing::Snapshot(*d_), before);

  sink_->Clear();
  auto seven = AddTool(7, "Flat End Mill", 6.0);
  // A text that is no number, and a NaN, which has the type of a number but no usable value.
  for (const Variant& bad : {Variant("x"), Variant(std::numeric_limits<double>::quiet_NaN())}) {
    seven->GetGraphic()->SetProperty("Diameter", bad);
    sink_->Clear();
    // Taken after the bad diameter is written, so it covers only what the engine does.
    const auto unchanged = host::testing::Snapshot(*d_);
    EXPECT_NO_THROW(EXPECT_FALSE(engine_->UpdateBlockSet(*bs_, true)));
    EXPECT_EQ(Texts(), std::vector<std::string>{text118});
    EXPECT_EQ(host::testing::Snapshot(*d_), unchanged);
  }
  // Diameter 0 or negative reaches the stepover check.
  for (double d : {0.0, -4.0}) {
    // 0 and -4 are readable numbers, so the tool reader accepts them. A positive stepover is
    // larger than either, which is why the stepover message appears and not the one about
    // unreadable data.
    seven->GetGraphic()->SetProperty("Diameter", Variant(d));
    sink_->Clear();
    EXPECT_FALSE(engine_->UpdateBlockSet(*bs_, true));
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           CheckText("Stepover Amount must be less than Tool Diameter.")});
  }
}

TEST_F(CheckTest, ToolDataTable) {
  struct Case {
    const char* what;
    const char* subType;
    // The tool's own unit. Where it differs from drawingUnit, diameter and corner radius are
    // converted to the drawing's unit: 0.5 in becomes 12.7 mm, and 25.4 mm becomes 1.0 in.
    const char* measure;
    const char* drawingUnit;
    // Written over the new tool's graphic before reading; a property left out shows which default
    // the reader takes.
    std::vector<std::pair<const char*, Variant>> props;
    enginekit::MillTool expected;
  };
  // Arguments follow the order of the assignments below. Flute length is expected as stored: 1.0
  // on an inch tool stays 1.0 in a millimetre drawing.
  auto tool = [](double d, const char* sub, const char* measure, double angle, double pitch,
                 double corner, double flute, double top, double bottom) {
    enginekit::MillTool t;
    t.CurToolDiameter = d;
    t.CurToolSubType = sub;
    t.CurToolMeasure = measure;
    t.CurToolAngle = angle;
    t.CurToolPitch = pitch;
    t.CurToolCornerRadius = corner;
    t.CurToolFluteLength = flute;
    t.CurToolTopDiameter = top;
    t.CurToolBottomDiameter = bottom;
    return t;
  };
  // The angle in radians expected when a tool gives none. A given angle is in degrees, so 30 is
  // read as pi / 6.
  const double right = 3.14159265358979 / 2;
  // A missing corner radius, or one above half the diameter, becomes a quarter of the diameter:
  // 4.5 on a diameter of 8 gives 2. An inch pitch of 20 becomes 25.4 / 20 = 1.27. The tapered row
  // has diameter 0 and gets defaults in the drawing's unit; its top diameter follows from half the
  // angle, 0.5 + 2 * 2.5 * tan(0.2618 / 2) = 1.15826.
  const std::vector<Case> cases = {
      {"tapered defaults",
       "Tapered End Mill",
       "mm",
       "in",
       {{"Diameter", Variant(0.0)}, {"Angle", Variant(0.0)}},
       tool(0.5, "Tapered End Mill", "in", 0.261799387799149, 0, 0.125, 2.5, 1.1582624879, 0.5)},
      {"shell mill",
       "Shell Mill",
       "mm",
       "mm",
       {{"Diameter", Variant(10.0)}},
       tool(10, "Flat End Mill", "mm", right, 0, 2.5, 0, 0, 0)},
      {"inch tool in mm",
       "Flat End Mill",
       "in",
       "mm",
       {{"Diameter", Variant(0.5)}, {"Flute_Length", Variant(1.0)}},
       tool(12.7, "Flat End Mill", "in", right, 0, 3.175, 1.0, 0, 0)},
      {"inch pitch in mm",
       "Flat End Mill",
       "in",
       "mm",
       {{"Diameter", Variant(0.5)}, {"CAM_ToolPitch", Variant(20.0)}},
       tool(12.7, "Flat End Mill", "in", right, 1.27, 3.175, 0, 0, 0)},
      {"mm tool in inch drawing written as a quote",
       "Flat End Mill",
       "mm",
       "\"",
       {{"Diameter", Variant(25.4)}, {"CAM_ToolCornerRadius", Variant(2.54)}},
       tool(1.0, "Flat End Mill", "mm", right, 0, 0.1, 0, 0, 0)},
      {"corner radius above half",
       "Bull Nose End Mill",
       "mm",
       "mm",
       {{"Diameter", Variant(8.0)},
        {"CAM_ToolCornerRadius", Variant(4.5)},
        {"Angle", Variant(30.0)}},
       tool(8, "Bull Nose End Mill", "mm", 3.14159265358979 / 6, 0, 2, 0, 0, 0)},
      {"corner rounding uses its top diameter",
       "Corner Rounding End Mill",
       "mm",
       "mm",
       {{"Diameter", Variant(8.0)},
        {"CAM_ToolTopDiameter", Variant(12.0)},
        {"CAM_ToolCornerRadius", Variant(2.0)}},
       tool(12, "Corner Rounding End Mill", "mm", right, 0, 2, 0, 12, 0)},
  };
  // Starts well above tool 1 of the fixture, and each row takes the next number, so no two tools
  // share one.
  int32_t position = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    d_->Properties().Set("LinearUnitName", Variant(c.drawingUnit));
    // The diameter of 1.0 is only a start value: every row sets its own Diameter in the next step.
    auto t = AddTool(position, c.subType, 1.0, c.measure);
    for (const auto& [name, value] : c.props) t->GetGraphic()->SetProperty(name, value);
    bs_->SetPropertyByName("ToolNumber", Variant(position++));
    const std::optional<enginekit::MillTool> read = engine_->ReadToolData(*bs_);
    // Must stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(read);
    const enginekit::MillTool& got = *read;
    EXPECT_NEAR(got.CurToolDiameter, c.expected.CurToolDiameter, 1e-9);
    EXPECT_EQ(got.CurToolSubType, c.expected.CurToolSubType);
    EXPECT_EQ(got.CurToolMeasure, c.expected.CurToolMeasure);
    EXPECT_NEAR(got.CurToolAngle, c.expected.CurToolAngle, 1e-12);
    EXPECT_NEAR(got.CurToolPitch, c.expected.CurToolPitch, 1e-9);
    EXPECT_NEAR(got.CurToolCornerRadius, c.expected.CurToolCornerRadius, 1e-9);
    EXPECT_NEAR(got.CurToolFluteLength, c.expected.CurToolFluteLength, 1e-9);
    EXPECT_NEAR(got.CurToolTopDiameter, c.expected.CurToolTopDiameter, 1e-9);
    EXPECT_NEAR(got.CurToolBottomDiameter, c.expected.CurToolBottomDiameter, 1e-9);
  }
  // Defaults and corrected values are taken silently; none of the rows may show a box.
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(CheckTest, OptionCodes) {
  struct Case {
    std::vector<std::pair<const char*, Variant>> set;
    std::string trajectory, entry;
    int sign;
    // A depth on pass larger than the total depth is cut down to it: 30 over a total of 20 gives
    // 20, while 3 stays 3.
    double depthPerPass;
    // True only with a finish thickness above zero and without the -1 flag of the last row, which
    // turns the pass off although the thickness is 1.
    bool finishPass;
  };
  const std::vector<Case> cases = {
      {{}, "Spiral", "Plunge", 1, 20, false},
      {{{"CAM_MillTrajectoryType", Variant("Horizontal Zig-Zag")}},
       "HorStraight",
       "Plunge",
       1,
       20,
       false},
      {{{"CAM_MillTrajectoryType", Variant("Vertical Zig-Zag")},
        {"CAM_MillEntryMethod", Variant("Zig-Zag")}},
       "VerStraight",
       "ZigZag",
       1,
       20,
       false},
      {{{"CAM_MillCutDirection", Variant("Conventional")}, {"CAM_MillDepthOnPass", Variant(20.0)}},
       "Spiral",
       "Plunge",
       -1,
       20,
       false},
      {{{"CAM_MillDepthOnPass", Variant(30.0)}}, "Spiral", "Plunge", 1, 20, false},
      {{{"CAM_MillDepthOnPass", Variant(3.0)}, {"CAM_MillFinishThickness", Variant(0.0)}},
       "Spiral",
       "Plunge",
       1,
       3,
       false},
      {{{"CAM_MillFinishThickness", Variant(1.0)}}, "Spiral", "Plunge", 1, 20, true},
      {{{"CAM_MillFinishThickness", Variant(1.0)},
        {"CAM_MillFinishFinishPassCut", Variant(int16_t{-1})}},
       "Spiral",
       "Plunge",
       1,
       20,
       false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    auto e = EngineWith(cases[i].set);
    const auto area = e->ReadArea(e->Number("Diameter"));
    ASSERT_TRUE(area);
    // As the area trajectories read them.
    const TrajectoryParams got = areamill::TrajectoryParamsOf(*area, "Side");
    EXPECT_EQ(got.TrajectoryCode, cases[i].trajectory);
    EXPECT_EQ(got.WorkEntryCode, cases[i].entry);
    EXPECT_EQ(got.CutDirectionSign, cases[i].sign);
    EXPECT_EQ(got.WorkDepthPerPass, cases[i].depthPerPass);
    // No row changes the depth, so the total stays 20 and serves as the limit for the depth per
    // pass.
    EXPECT_EQ(area->totalDepth, 20);
    EXPECT_EQ(area->finishPass, cases[i].finishPass);
    EXPECT_EQ(got.StepoverWork, 4.0);
    EXPECT_EQ(got.WorkToolDiameter, 10.0);
  }
  EXPECT_TRUE(sink_->Boxes().empty());
}

// These values would give no usable work: an unknown trajectory name, a huge number of passes, or
// a depth that is not finite.
TEST_F(CheckTest, WorkWithoutSensibleEndIsRefused) {
  struct Case {
    std::vector<std::pair<const char*, Variant>> set;
    std::string text;
  };
  // A depth of 100 in steps of 0.0001 would take about 1,000,000 passes. In the last row 1e308 -
  // (-1e308) overflows a double to infinity; its two planes are raised as well, so that the plane
  // checks pass and the depth itself is refused.
  const std::vector<Case> cases = {
      {{{"CAM_MillTrajectoryType", Variant("Spiralx")}}, "Please, check parameters."},
      {{{"FinalZDepth", Variant(-100.0)}, {"CAM_MillDepthOnPass", Variant(0.0001)}},
       "The SideMilling operation cannot use CAM_MillDepthOnPass = 0.0001 with its other values.\r\n\r\nPlease, check parameters."},
      {{{"FinalZDepth", Variant(-1e308)},
        {"MaterialZTop", Variant(1e308)},
        {"RapidZPlane", Variant(1.7e308)},
        {"ClearPlaneHeight", Variant(1e308)}},
       "The SideMilling operation cannot use FinalZDepth = -1e+308 with its other values.\r\n\r\nPlease, check parameters."},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    auto e = EngineWith(cases[i].set);
    sink_->Clear();
    EXPECT_FALSE(e->CheckOptions());
    EXPECT_EQ(Texts(), std::vector<std::string>{cases[i].text});
    EXPECT_EQ(Titles(), std::vector<std::string>{kCheckTitle});
  }
}

// With a sink of its own the engine must send the message there and nowhere else, so the shared
// sink stays empty.
TEST_F(CheckTest, EngineMessagesCanGoToTheirOwnSink) {
  auto own = std::make_shared<ui::RecordingSink>();
  engine_->SetMessageSink(own);
  // A rapid plane below the material top fails a check, which is a simple way to get exactly one
  // message.
  engine_->SetParameter("RapidZPlane", Variant(-5.0));
  EXPECT_FALSE(engine_->CheckOptions());
  EXPECT_EQ(own->Boxes().size(), 1u);
  EXPECT_TRUE(sink_->Boxes().empty());
}

}  // namespace
}  // namespace sidemill::testing
