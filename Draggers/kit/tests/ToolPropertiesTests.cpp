// The parameter rows of a command's tool properties (types kept whatever the engine
// answers, the engine's values or the defaults, the refresh on a change of units), the
// check boxes, and the empty brush text 147.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Application.h"
#include "CAMProps.h"
#include "CheckMessages.h"
#include "ComError.h"
#include "FakeEngine.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "ToolProperties.h"

namespace cmdkit {
namespace {

using com::Variant;
using com::VarType;

std::vector<ParameterRow> Rows() {
  return {
      {.displayName = camprops::ClearPlaneName,
       .tag = 3,
       .type = VarType::R8,
       .engineKey = "ClearPlaneHeight",
       .fallback = Variant(2.0),
       .unitRefresh = true},
      {.name = "Feed",
       .tag = 8,
       .type = VarType::R8,
       .engineKey = "Feed",
       .fallback = Variant(100.0),
       .unitRefresh = true},
      {.name = "CAM_MillFinishFinishPassCut",
       .tag = 13,
       .type = VarType::I2,
       .engineKey = "CAM_MillFinishFinishPassCut",
       .fallback = Variant(int16_t{0})},
      {.name = "CAM_MillTrajectoryType",
       .tag = 19,
       .type = VarType::String,
       .engineKey = "CAM_MillTrajectoryType",
       .fallback = Variant("Spiral")},
      {.name = "OperationGroupName",
       .tag = 30,
       .type = VarType::String,
       .fallback = Variant("Operation-1")},
  };
}

struct Expected {
  std::string key;
  Variant value;
  int32_t tag;
};

void ExpectProperties(const host::ToolProperties& props, const std::vector<Expected>& expected) {
  ASSERT_EQ(props.Count(), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& p = props.All()[i];
    EXPECT_EQ(p->Name(), expected[i].key);
    EXPECT_EQ(p->Value(), expected[i].value) << expected[i].key;  // same type and value
    EXPECT_EQ(p->Tag(), expected[i].tag) << expected[i].key;
  }
}

TEST(ToolParameterRows, WithoutAnEngineEveryRowTakesItsDefaultInItsType) {
  host::ToolProperties props;
  ToolProperties(Rows()).Fill(props, nullptr);
  ExpectProperties(props, {{"Clear Z Plane", Variant(2.0), 3},
                           {"Feed", Variant(100.0), 8},
                           {"CAM_MillFinishFinishPassCut", Variant(int16_t{0}), 13},
                           {"CAM_MillTrajectoryType", Variant("Spiral"), 19},
                           {"OperationGroupName", Variant("Operation-1"), 30}});
}

TEST(ToolParameterRows, TheEnginesValuesKeepTheRowsTypes) {
  testing::FakeEngine engine;
  engine.parameters = {{"ClearPlaneHeight", Variant(int32_t{5})},
                       {"Feed", Variant("250")},
                       {"CAM_MillFinishFinishPassCut", Variant(1.0)},
                       {"CAM_MillTrajectoryType", Variant("Raster")}};
  host::ToolProperties props;
  ToolProperties(Rows()).Fill(props, &engine);
  ExpectProperties(props, {{"Clear Z Plane", Variant(5.0), 3},
                           {"Feed", Variant(250.0), 8},
                           {"CAM_MillFinishFinishPassCut", Variant(int16_t{1}), 13},
                           {"CAM_MillTrajectoryType", Variant("Raster"), 19},
                           {"OperationGroupName", Variant("Operation-1"), 30}});
}

TEST(ToolParameterRows, AValueThatCannotTakeItsTypeAddsNothing) {
  testing::FakeEngine engine;
  engine.parameters = {{"Feed", Variant("fast")}};
  host::ToolProperties props;
  try {
    ToolProperties(Rows()).Fill(props, &engine);
    ADD_FAILURE() << "an unreadable feed was taken";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.Description().find("\"Feed\""), std::string::npos) << e.Description();
  }
  EXPECT_EQ(props.Count(), 0);
  // A row that is there already: nothing more is added either.
  props.Add("Feed", Variant(80.0));
  EXPECT_THROW(ToolProperties(Rows()).Fill(props, nullptr), com::ComError);
  EXPECT_EQ(props.Count(), 1);
}

TEST(ToolParameterRows, TheKeyOfAGetterRowFollowsTheLanguage) {
  camprops::RegisterDisplayNames();
  lingo::RegisterStrings(camprops::kDisplayNameComponent, {{127, "Plan de retrait"}});
  host::ToolProperties props;
  ToolProperties(Rows()).Fill(props, nullptr);
  lingo::RegisterStrings(camprops::kDisplayNameComponent, {{127, "Clear Z Plane"}});
  EXPECT_TRUE(props.Find("Plan de retrait"));
}

TEST(ToolParameterRows, AttachKeepsTheUsersValuesUntilTheUnitsChange) {
  const ToolProperties table(Rows());
  testing::FakeEngine engine;
  engine.parameters = {{"ClearPlaneHeight", Variant(2.0)},
                       {"Feed", Variant(100.0)},
                       {"CAM_MillTrajectoryType", Variant("Spiral")}};
  host::ToolProperties props;
  table.Attach(props, &engine, Variant(int32_t{1}));
  ASSERT_EQ(props.Count(), 6);
  EXPECT_EQ(props.Item(kUnitsSystemProperty)->Value(), Variant(int32_t{1}));

  // The user edits; the same units: nothing is read again.
  props.Item("Feed")->SetValue(Variant(80.0));
  props.Item("CAM_MillTrajectoryType")->SetValue(Variant("Raster"));
  engine.parameters["Feed"] = Variant(4.0);
  engine.parameters["ClearPlaneHeight"] = Variant(0.08);
  table.Attach(props, &engine, Variant(1.0));
  EXPECT_EQ(props.Item("Feed")->Value(), Variant(80.0));

  // Other units: the unit rows come from the engine again, the others stay the user's.
  table.Attach(props, &engine, Variant(int32_t{0}));
  EXPECT_EQ(props.Item("Feed")->Value(), Variant(4.0));
  EXPECT_EQ(props.Item("Clear Z Plane")->Value(), Variant(0.08));
  EXPECT_EQ(props.Item("CAM_MillTrajectoryType")->Value(), Variant("Raster"));
  EXPECT_EQ(props.Item(kUnitsSystemProperty)->Value(), Variant(int32_t{0}));
  EXPECT_EQ(props.Count(), 6);
}

TEST(ToolParameterRows, AddConvertsToTheTypeAndRefusesAnExistingName) {
  host::ToolProperties props;
  ToolProperties::Add(props, "ToolNumber", Variant(2.0), VarType::I4, 7);
  EXPECT_EQ(props.Item("ToolNumber")->Value(), Variant(int32_t{2}));
  EXPECT_EQ(props.Item("ToolNumber")->Tag(), 7);
  EXPECT_THROW(ToolProperties::Add(props, "toolnumber", Variant(3.0), VarType::I4, 7),
               com::ComError);
  EXPECT_EQ(props.Count(), 1);
}

// ---------------------------------------------------------------- check boxes

const CheckTexts kSideTexts = {"Please, check parameters.",
                               "CAMSideMilling function cannot be performed.", "Current Tool - ",
                               " can't perform Side Milling function", "CAM Side Milling"};

// A tool of the job in a drawing of its own (a store object lives in the active drawing).
jobstore::CAMToolPtr ToolOfKind(const char* subType) {
  jobstore::RegisterNcJobStore();
  host::Application::Instance()->NewDrawing();
  auto tool =
      com::ObjectFactory::Instance().CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPropByName("CAM_ToolSubType", Variant(subType));
  return tool;
}

TEST(CheckBoxes, TheFirstFailureShowsItsTextABlankLineAndTheFooter) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ParameterCheck check(kSideTexts, sink);
  EXPECT_FALSE(check.Fail("Stepover Amount must be less than Tool Diameter."));
  EXPECT_FALSE(check.Fail("Speed value must be more than Zero."));
  EXPECT_FALSE(check.RefuseTool(*ToolOfKind("Drill")));
  EXPECT_TRUE(check.Failed());
  const auto boxes = sink->Boxes();
  ASSERT_EQ(boxes.size(), 1u) << "one check shows at most one box";
  EXPECT_EQ(boxes[0].request.text,
            "Stepover Amount must be less than Tool Diameter.\r\n\r\nPlease, check parameters.");
  EXPECT_EQ(boxes[0].request.title, "CAMSideMilling function cannot be performed.");
  EXPECT_EQ(boxes[0].request.buttons, ui::Buttons::OK);
}

TEST(CheckBoxes, ARefusedToolNamesItsKindInQuotesUnderTheCommandsTitle) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ParameterCheck check(kSideTexts, sink);
  EXPECT_FALSE(check.Failed());
  EXPECT_FALSE(check.RefuseTool(*ToolOfKind("Center Drill")));
  const auto boxes = sink->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.text,
            "Current Tool - \"Center Drill\" can't perform Side Milling function");
  EXPECT_EQ(boxes[0].request.title, "CAM Side Milling");
}

TEST(BrushTexts, Text147IsEmpty) {
  camprops::RegisterDisplayNames();
  EXPECT_EQ(lingo::TryLoadLangString(camprops::kDisplayNameComponent, 147), std::string());
  EXPECT_EQ(lingo::TryLoadLangString(camprops::kDisplayNameComponent, 146), std::string("ANSI31"));
}

}  // namespace
}  // namespace cmdkit
