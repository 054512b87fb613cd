// The bridge from a database tool to a job tool, on a real job tool of the store.
#include <gtest/gtest.h>

#include <set>

#include "Application.h"
#include "MessageSink.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "ToolDbBridge.h"

namespace nctooldbui {
namespace {

using com::Variant;

// Sends database tool records through SetCamToolProps and ApplyDbToolToCamTool onto a job tool
// made by the object factory, then reads the outcome back from the tool's properties. The fixture
// opens a drawing in inches, because some values are converted between the tool's unit and the
// drawing's, and each test fills a CCAMToolInfo through Add. The window double takes the place of
// the tool list and keeps the commands it is sent. Loops reuse one tool for all their rows, so a
// row also shows what becomes of the values the row before it wrote.
class RecordingWindow : public IToolSetListWindow {
 public:
  bool IsWindow() const override { return alive; }
  void SendCommand(int32_t command, const std::shared_ptr<jobstore::CAMTool>& tool) override {
    commands.emplace_back(command, tool);
  }
  bool alive = true;
  std::vector<std::pair<int32_t, std::shared_ptr<jobstore::CAMTool>>> commands;
};

class BridgeTest : public ::testing::Test {
 protected:
  // The job store is registered first, because CreateAs looks the tool's class up in the factory.
  // The drawing gets its unit here, and a test that needs millimetres sets it again.
  BridgeTest() {
    jobstore::RegisterNcJobStore();
    app_ = host::Application::Instance();
    drawing_ = app_->NewDrawing();
    drawing_->Properties().Set("LinearUnitName", Variant("in"));
    tool_ = com::ObjectFactory::Instance().CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  }
  ~BridgeTest() override {
    // The list is copied before the loop so that closing a drawing cannot disturb the iteration.
    // The application is shared, so a drawing left open would still be there for the next test.
    for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
  }

  // Appends and never replaces: two calls with one name leave two properties, in call order. The
  // test of the later field winning rests on that order. The record owns the property from here
  // on.
  static void Add(CCAMToolInfo& info, const char* name, Variant value) {
    auto p = std::make_unique<common::CCommonProperty>();
    p->m_strName = name;
    p->m_varValue = std::move(value);
    info.m_Props.push_back(std::move(p));
  }
  // An empty Variant from here is how the tests tell that a property was not written.
  Variant Prop(const char* name) const { return tool_->GetPropByName(name); }

  std::shared_ptr<host::Application> app_;
  std::shared_ptr<host::Drawing> drawing_;
  std::shared_ptr<jobstore::CAMTool> tool_;
};

TEST_F(BridgeTest, AllFortyNineNamesMapToThirtySevenPropertiesInOrder) {
  const char* names[] = {"ToolUnit",
                         "Material",
                         "Coating",
                         "Finish",
                         "Diameter",
                         "Cut_Diameter",
                         "Cutter_Diameter",
                         "Flute_Length",
                         "Cut_Width",
                         "Cutter_Width",
                         "Cutter_Len",
                         "Angle",
                         "Point",
                         "TipAngle",
                         "Degree_Of_Taper",
                         "Flutes_#",
                         "Teeth_#",
                         "Comment",
                         "Pitch",
                         "Rotation",
                         "Pilot_Diameter",
                         "Pilot_Length",
                         "Corner_Radius",
                         "TipRadius",
                         "Radius",
                         "Large_Diameter",
                         "Small_Diameter",
                         "Small_End_Diameter",
                         "Center_Cutting",
                         "Max_Pitch",
                         "Min_Pitch",
                         "Approach_Height",
                         "Retraction_Height",
                         "Extra_Depth",
                         "Retraction_Ratio",
                         "TappingHead",
                         "FrontAngle",
                         "InscribedCircle",
                         "Length",
                         "HeadLength",
                         "Height",
                         "Width",
                         "Touch_X_Offset",
                         "Touch_Z_Offset",
                         "InsertType",
                         "Hand",
                         "IsSide",
                         "IsCutoff",
                         "TipToBack"};
  // A set, so that field names sharing a property count once: Cutter_Len and Flute_Length both
  // give Flute_Length, which is how 49 names come down to 37 properties.
  std::set<std::string> props;
  for (const char* n : names) {
    const char* p = CamPropertyOfDbField(n);
    // Has to stop the test on null, since the next line would build a std::string from that
    // pointer.
    ASSERT_NE(p, nullptr) << n;
    props.insert(p);
  }
  // Guards the list above, so that a name dropped from it by mistake does not go unnoticed.
  EXPECT_EQ(std::size(names), 49u);
  EXPECT_EQ(props.size(), 37u);
  EXPECT_STREQ(CamPropertyOfDbField("Cutter_Len"), "Flute_Length");
  EXPECT_STREQ(CamPropertyOfDbField("Small_End_Diameter"), "CAM_ToolBottomDiameter");
  // Names compare exactly.
  EXPECT_EQ(CamPropertyOfDbField("diameter"), nullptr);
  // A field name without a property gives null, just as a wrongly cased one does.
  EXPECT_EQ(CamPropertyOfDbField("Overall_Length"), nullptr);
}

// A negative offset means that it does not apply, and it is not written. Zero is a real value for
// the rough and finish offsets and is written, while a stepover of zero is left out.
TEST_F(BridgeTest, CuttingDataIsWrittenOnlyWhereItApplies) {
  struct Case {
    const char* name;
    double rough, finish, stepover;
    bool roughWritten, finishWritten, stepoverWritten;
  } cases[] = {
      {"zero offsets", 0.0, 0.0, 0.0, true, true, false},
      {"offsets do not apply", -1.0, -1.0, -1.0, false, false, false},
      {"all set", 0.1, 0.02, 0.25, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCAMToolInfo info;
    info.RoughOffset = c.rough;
    info.FinishOffset = c.finish;
    info.StepoverOffset = c.stepover;
    // The second row runs on the tool that the first row gave offsets of 0, and it expects them
    // empty. Writing a record therefore also has to remove offsets left by an earlier one.
    ASSERT_EQ(SetCamToolProps(&info, tool_.get()), 1);
    EXPECT_EQ(!Prop("CAM_ToolRoughOffset").IsEmpty(), c.roughWritten);
    EXPECT_EQ(!Prop("CAM_ToolFinishOffset").IsEmpty(), c.finishWritten);
    EXPECT_EQ(!Prop("CAM_ToolStepoverOffset").IsEmpty(), c.stepoverWritten);
    // Zero speeds and feeds are not written.
    for (const char* n :
         {"Speed", "Feed", "CAM_ToolSecondFeed", "CAM_ToolCuttingSpeed", "CAM_ToolIPR_CLPT"})
      EXPECT_TRUE(Prop(n).IsEmpty()) << n;
  }
  CCAMToolInfo info;
  info.Speed = 1000;
  info.Feed = 20;
  info.SecondFeed = 10;
  info.CuttingSpeed = 300;
  info.IPR_CLPT = 0.004;
  info.ToolPlace = 7;
  info.DBToolID = 42;
  info.DBTableName = "FLAT_END_MILL";
  info.Name = "EM 1/2";
  ASSERT_EQ(SetCamToolProps(&info, tool_.get()), 1);
  EXPECT_EQ(Prop("Speed").ToDouble(), 1000);
  EXPECT_EQ(Prop("CAM_ToolSecondFeed").ToDouble(), 10);
  EXPECT_EQ(Prop("CAM_ToolIPR_CLPT").ToDouble(), 0.004);
  EXPECT_EQ(Prop("CAM_ToolDBID").ToI4(), 42);
  EXPECT_EQ(Prop("CAM_ToolDBTable").ToString(), "FLAT_END_MILL");
  EXPECT_EQ(Prop("Name").ToString(), "EM 1/2");
  // The place in the record ends up as the tool's position, so it is read from there and not by a
  // property name.
  EXPECT_EQ(tool_->Position(), 7);
}

// "Absent" and a blank text both mean that there is no head, and the tool stays a TAP. Any other
// text here, such as "TH-20", turns both the type and the subtype into "Tapping Head", although
// the record says TAP for both.
TEST_F(BridgeTest, TappingHeadTextDecidesTheToolType) {
  struct Case {
    Variant head;
    const char* type;
  } cases[] = {
      {Variant("Absent"), "TAP"}, {Variant(""), "TAP"}, {Variant("TH-20"), "Tapping Head"}};
  for (const auto& c : cases) {
    CCAMToolInfo info;
    info.DBToolType = "TAP";
    info.DBToolSubType = "TAP";
    Add(info, "TappingHead", c.head);
    SetCamToolProps(&info, tool_.get());
    EXPECT_EQ(Prop("CAM_ToolType").ToString(), c.type) << c.head.ToString();
    EXPECT_EQ(Prop("CAM_ToolSubType").ToString(), c.type) << c.head.ToString();
  }
  // Looks at what the last row left on the tool, so a row added after TH-20 would change what is
  // checked here.
  EXPECT_EQ(Prop("CAM_ToolTHName").ToString(), "TH-20");
}

// Two rules meet here. A numeric Extra_Depth goes from the tool's unit to the drawing's: 10 mm
// becomes 10 / 25.4, about 0.3937, in an inch drawing, and 0.5 in becomes 12.7 in a millimetre
// one. A diameter or length given as text ends in the tool's unit: "1/2" is 0.5 for an inch tool
// and 12.7 for a millimetre tool.
TEST_F(BridgeTest, ValuesAreConvertedByTheToolsUnit) {
  struct Case {
    const char* drawingUnit;
    const char* toolUnit;
    const char* field;
    Variant value;
    const char* prop;
    double want;
  } cases[] = {
      {"in", "mm", "Extra_Depth", Variant(10.0), "CAM_ToolTapHeadExtraDepth", 10 / 25.4},
      {"mm", "mm", "Extra_Depth", Variant(10.0), "CAM_ToolTapHeadExtraDepth", 10},
      {"mm", "in", "Extra_Depth", Variant(0.5), "CAM_ToolTapHeadExtraDepth", 12.7},
      // A text size is read as a length and written in the tool's own unit.
      {"in", "in", "Cut_Diameter", Variant("1/2"), "Diameter", 0.5},
      {"in", "mm", "Cut_Diameter", Variant("1/2"), "Diameter", 12.7},
      {"in", "mm", "Cutter_Len", Variant("1/2"), "Flute_Length", 12.7},
      // Numbers of lengths stay as they are.
      {"mm", "in", "Diameter", Variant(0.25), "Diameter", 0.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.drawingUnit) + " " + c.toolUnit + " " + c.field);
    // Set before the record is written, because the conversion of Extra_Depth depends on it.
    drawing_->Properties().Set("LinearUnitName", Variant(c.drawingUnit));
    CCAMToolInfo info;
    Add(info, "ToolUnit", Variant(c.toolUnit));
    Add(info, c.field, c.value);
    ASSERT_EQ(SetCamToolProps(&info, tool_.get()), 1);
    EXPECT_NEAR(Prop(c.prop).ToDouble(), c.want, 1e-7);
    // Measure takes the tool's unit even where the drawing uses the other one.
    EXPECT_EQ(Prop("Measure").ToString(), c.toolUnit);
  }
}

// The bad size comes first in the record on purpose: the comment after it must still arrive, so a
// failed field lowers the answer to 0 without ending the loop over the fields.
TEST_F(BridgeTest, UnreadableTextSizeIsNotWrittenAndReported) {
  CCAMToolInfo info;
  Add(info, "Diameter", Variant("??"));
  Add(info, "Comment", Variant("kept"));
  EXPECT_EQ(SetCamToolProps(&info, tool_.get()), 0);
  EXPECT_TRUE(Prop("Diameter").IsEmpty());
  EXPECT_EQ(Prop("Comment").ToString(), "kept");
}

// Radius and Corner_Radius share the property CAM_ToolCornerRadius, so 0.1 is written first and
// 0.2 replaces it. The lower-case "diameter" matches no field and leaves Diameter empty.
TEST_F(BridgeTest, NamesCompareExactlyAndTheLaterFieldWins) {
  CCAMToolInfo info;
  Add(info, "diameter", Variant(3.0));
  Add(info, "Radius", Variant(0.1));
  Add(info, "Corner_Radius", Variant(0.2));
  Add(info, "Comment", Variant());  // blank values are skipped
  SetCamToolProps(&info, tool_.get());
  EXPECT_TRUE(Prop("Diameter").IsEmpty());
  EXPECT_EQ(Prop("CAM_ToolCornerRadius").ToDouble(), 0.2);
  EXPECT_TRUE(Prop("Comment").IsEmpty());
}

TEST_F(BridgeTest, ApplyNotifiesTheListWindowOrOnlyBeeps) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  RecordingWindow window;
  CCAMToolInfo info;
  info.Name = "Mine";
  Add(info, "Name", Variant("Mine"));
  Add(info, "Diameter", Variant(0.5));
  EXPECT_EQ(ApplyDbToolToCamTool("FLAT_END_MILL", "END_MILL", "FLAT_END_MILL", tool_, &info,
                                 &window, true, nullptr),
            1);
  ASSERT_EQ(window.commands.size(), 1u);
  EXPECT_EQ(window.commands[0].first, kCmdToolApplied);
  // Compares pointers: the window must be handed the very tool that was changed, not a copy.
  EXPECT_EQ(window.commands[0].second, tool_);
  // The call writes into the caller's record as well as into the tool. The checks further down use
  // this to show whether a later call got as far as changing the record.
  EXPECT_EQ(info.DBTableName, "FLAT_END_MILL");
  EXPECT_EQ(Prop("CAM_ToolType").ToString(), "END_MILL");
  EXPECT_EQ(Prop("Diameter").ToDouble(), 0.5);
  EXPECT_TRUE(sink->Beeps().empty());

  // A null record or a dead window: a beep and nothing else.
  window.alive = false;
  // The answer is 1 although nothing is applied, so 1 says that no step failed and not that the
  // tool was changed.
  EXPECT_EQ(ApplyDbToolToCamTool("T", "X", "Y", tool_, &info, &window, true, nullptr), 1);
  window.alive = true;
  EXPECT_EQ(ApplyDbToolToCamTool("T", "X", "Y", tool_, nullptr, &window, true, nullptr), 1);
  EXPECT_EQ(sink->Beeps().size(), 2u);
  EXPECT_EQ(window.commands.size(), 1u);
  // Still the table of the first call and not "T", so the check of the window comes before the
  // record is touched.
  EXPECT_EQ(info.DBTableName, "FLAT_END_MILL");

  // Without a name and without a database the record is still applied, and the call says
  // that a step failed.
  CCAMToolInfo unnamed;
  EXPECT_EQ(ApplyDbToolToCamTool("T", "X", "Y", tool_, &unnamed, &window, true, nullptr), 0);
  // The window is told even though the answer is 0, because the tool has changed all the same.
  EXPECT_EQ(window.commands.size(), 2u);
  EXPECT_EQ(Prop("CAM_ToolType").ToString(), "X");
}

// A tool taken over in part is told with what it lacks, once per take-over; a whole one is
// not.
TEST_F(BridgeTest, APartialTakeOverIsToldWithEachCause) {
  const struct {
    const char* what;
    const char* diameter;  // the record's diameter, as a text
    bool named;            // the record has a name of its own
    std::vector<std::string> told;
  } cases[] = {
      {"whole", "1/2", true, {}},
      {"a size that is no length", "??", true, {"\"Diameter\" = \"??\" is no length"}},
      {"no name and no database to make one", "1/2", false,
       {"the tool's name cannot be made: no tool database"}},
      {"both", "??", false,
       {"the tool's name cannot be made: no tool database", "\"Diameter\" = \"??\" is no length"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new sink and a new window for each row, so that the boxes counted below belong to this row
    // alone.
    auto sink = std::make_shared<ui::RecordingSink>();
    ui::ScopedSink scoped(sink);
    RecordingWindow window;
    CCAMToolInfo info;
    if (c.named) {
      // The name goes in twice, as the record's own field and as a property, the same way as in
      // the test above. Rows without it make the call look for a database, and the null last
      // argument gives it none.
      info.Name = "Mine";
      Add(info, "Name", Variant("Mine"));
    }
    Add(info, "Diameter", Variant(c.diameter));
    const int answer = ApplyDbToolToCamTool("FLAT_END_MILL", "END_MILL", "FLAT_END_MILL", tool_,
                                            &info, &window, true, nullptr);
    EXPECT_EQ(answer, c.told.empty() ? 1 : 0);
    if (c.told.empty()) {
      EXPECT_TRUE(sink->Boxes().empty());
      continue;
    }
    // One box for the whole take-over: the row "both" has two causes, and both must stand in the
    // same text.
    ASSERT_EQ(sink->Boxes().size(), 1u);
    const std::string text = sink->Boxes()[0].request.text;
    // Each cause is searched for in the text, so the words around the causes and their order may
    // change freely.
    for (const auto& cause : c.told) EXPECT_NE(text.find(cause), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace nctooldbui
