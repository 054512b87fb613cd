// The tapping-head command: its table, its two row tables, engine order and check.
#include "TapHeadCmd.h"

#include "AreaParameters.h"
#include "CAMProps.h"
#include "CheckMessages.h"
#include "HoleLevels.h"
#include "NumberText.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "TapHeadTexts.h"
#include "ToolReading.h"
#include "Tools.h"

namespace tapheadcmd {

namespace {

// Describes the tapping-head command to the shared hole command through data: the parameter rows,
// the order in which the engine gets its values, and the traits that name texts, engine and
// tool-fed rows. The constructor hands these to HoleCommand, which drives the run and calls back
// into RowsFor and CheckValues. CheckValues gathers planes, tool data and drawing unit into one
// TapInput, asks FirstTapFault about it, and turns a fault into box text. Both row tables live as
// function statics, so all instances of the command share them.
constexpr int32_t kUnitsTag = -256;

// The first four rows carry their tag with an engine and its negative without one.
int32_t Tag(int32_t tag, bool withEngine) { return withEngine ? tag : -tag; }

// Only the first four tags depend on withEngine: Depth is 8 with an engine and -8 without, while
// Feed is -10 in both tables. The tests read rows by position (0 to 3, 13 and 14), so a row
// inserted in the middle shifts what they check.
cmdkit::ToolProperties MakeRows(bool withEngine) {
  using com::Variant;
  using com::VarType;
  using namespace camprops;
  // The displayName rows take the naming function itself, not its result, unlike the engine order
  // below, which calls it. The units row is the one in this list with no engineKey, so it starts
  // from its own fallback of 0.
  std::vector<cmdkit::ParameterRow> rows = {
      {.displayName = ApproachZPlaneName, .tag = Tag(250, withEngine), .engineKey = "ClearPlaneHeight",
       .fallback = Variant(int16_t{1}), .unitRefresh = true},
      {.displayName = RetractZPlaneName, .tag = Tag(251, withEngine), .engineKey = "CAM_TapHeadRetractZPlane",
       .fallback = Variant(int16_t{1}), .unitRefresh = true},
      {.displayName = TopOfMaterialName, .tag = Tag(7, withEngine), .engineKey = "MaterialZTop",
       .fallback = Variant(int16_t{0}), .unitRefresh = true},
      {.displayName = DepthName, .tag = Tag(8, withEngine), .engineKey = "FinalZDepth",
       .fallback = Variant(int16_t{-1}), .unitRefresh = true},
      {.displayName = RapidZPlaneName, .tag = -5, .engineKey = "RapidZPlane", .fallback = Variant(int16_t{2}),
       .unitRefresh = true},
      {.name = "Feed", .tag = -10, .engineKey = "Feed", .fallback = Variant(4.5), .unitRefresh = true},
      {.displayName = SpeedName, .tag = -9, .engineKey = "Speed", .fallback = Variant(int16_t{1300})},
      {.name = "CAM_SpeedFactor", .tag = -14, .engineKey = "CAM_SpeedFactor", .fallback = Variant(int16_t{1})},
      {.name = "CAM_FeedFactor", .tag = -15, .engineKey = "CAM_FeedFactor", .fallback = Variant(int16_t{1})},
      {.name = "CAM_TapHeadInsertionFeed", .tag = -252, .engineKey = "CAM_TapHeadInsertionFeed",
       .fallback = Variant(2.1)},
      {.name = "CAM_TapHeadRetractionFeed", .tag = -253, .engineKey = "CAM_TapHeadRetractionFeed",
       .fallback = Variant(2.1)},
      {.name = "CAM_TapHeadDirection", .tag = -255, .type = VarType::I4, .engineKey = "CAM_TapHeadDirection",
       .fallback = Variant(int16_t{1})},
      {.name = "CAM_ToolTapHeadExtraDepth", .tag = -254, .engineKey = "CAM_ToolTapHeadExtraDepth",
       .fallback = Variant(0.25)},
      {.name = cmdkit::kUnitsSystemProperty, .tag = kUnitsTag, .type = VarType::I4, .fallback = Variant(int32_t{0})},
      {.name = "CAM_ToolTHName", .tag = -257, .type = VarType::String, .engineKey = "CAM_ToolTHName",
       .fallback = Variant("")},
  };
  // Comes last so that the shared rows follow these fifteen; the tests count eighteen in the
  // finished table.
  cmdkit::AppendOperationRows(rows);
  return cmdkit::ToolProperties(std::move(rows));
}

// The "Tool Diameter 0value must be more than 0.000001." line: the words and numbers run
// together as the component has always shown them.
std::string DiameterText(double diameter) {
  // Both numbers go through LocaleNumberText, so under a locale with a decimal comma the limit
  // reads 0,000001.
  return Text(text::kToolDiameter) + cmdkit::LocaleNumberText(diameter) + Text(text::kMustBeMoreThan) +
         cmdkit::LocaleNumberText(cmdkit::kHoleValueTolerance) + ".";
}

// Covers the faults whose message is one fixed line. TapHeadFaultText deals with the zero
// diameter, the feed off the pitch and the unknown unit before it gets here, because those need
// values or leave out the footer.
int32_t FaultTextId(cmdkit::TapFault fault) {
  using cmdkit::TapFault;
  switch (fault) {
    case TapFault::SpeedZero: return text::kSpeedZero;
    case TapFault::FeedZero: return text::kFeedZero;
    case TapFault::PitchZero: return text::kPitchZero;
    case TapFault::RapidNotAboveTop: return text::kRapidBelowTop;
    case TapFault::ClearBelowTop: return text::kClearBelowTop;
    case TapFault::DepthNotBelowTop: return text::kTopBelowDepth;
    // The table has no text 0, so Text answers "" and the box would hold the footer alone.
    default: return 0;
  }
}

}  // namespace

// Pass the same TapInput that produced the fault: the diameter and unit messages quote values from
// it.
std::string TapHeadFaultText(cmdkit::TapFault fault, const cmdkit::TapInput& in) {
  using cmdkit::TapFault;
  // Two line breaks leave an empty line between the message and "Please, check parameters."
  const std::string footer = std::string(cmdkit::kMessageLineBreak) + cmdkit::kMessageLineBreak + Text(text::kCheckFooter);
  if (fault == TapFault::ToolDiameterZero) return DiameterText(in.toolDiameter) + footer;
  // This message already tells the user what to correct, so it goes out without the footer.
  if (fault == TapFault::FeedOffPitch) return Text(text::kCorrectFeed);
  if (fault == TapFault::UnknownUnit) return cmdkit::UnknownUnitText(in.toolMeasure, in.drawingUnit);
  return Text(FaultTextId(fault)) + footer;
}

namespace {

// Both tables are built on the first call and kept until the program ends, so the returned
// reference stays valid for the base class and for RowsFor.
const cmdkit::ToolProperties& TapHeadRows(bool withEngine) {
  static const cmdkit::ToolProperties engineRows = MakeRows(true), fixedRows = MakeRows(false);
  return withEngine ? engineRows : fixedRows;
}

// The sequence is what the engine receives: eight entries here, six from AppendDepthSpeedFeed
// (material top, depth, speed, feed and the two factors), then three of the head's own, seventeen
// in all. Entries marked ValueSource::Tool come from the selected tool, so text typed into the
// CAM_ToolTHName row does not reach the engine.
std::vector<cmdkit::EngineParameter> TapHeadEngineOrder() {
  using namespace camprops;
  using cmdkit::ValueSource;
  std::vector<cmdkit::EngineParameter> order = {
      {"ToolNumber", "", ValueSource::ToolNumber},
      {"Diameter", "Diameter", ValueSource::Tool},
      {"CAM_ToolPitch", "CAM_ToolPitch", ValueSource::Tool},
      {"CAM_ToolTapHeadExtraDepth", "CAM_ToolTapHeadExtraDepth", ValueSource::Tool},
      {"CAM_ToolTHName", "CAM_ToolTHName", ValueSource::Tool},
      {"ClearPlaneHeight", ApproachZPlaneName()},
      {"CAM_TapHeadRetractZPlane", RetractZPlaneName()},
      {"RapidZPlane", RapidZPlaneName()}};
  cmdkit::AppendDepthSpeedFeed(order);
  order.insert(order.end(), {{"CAM_TapHeadInsertionFeed", "CAM_TapHeadInsertionFeed"},
                             {"CAM_TapHeadRetractionFeed", "CAM_TapHeadRetractionFeed"},
                             {"CAM_TapHeadDirection", "CAM_TapHeadDirection"}});
  return order;
}

cmdkit::HoleTraits TapHeadTraits() {
  // The toolValueRows are the rows refilled from the selected tool. With depthWithinToolAndStock
  // the proposed depth stays inside the blank: a plate 10 thick gets -5. The engine order is
  // passed as a function, not as a finished list.
  return cmdkit::WithHoleTexts({.component = kComponent, .order = 400, .helpId = 1048,
                                .connectFailureTitle = "NcTapHeadCmd.Run", .engineProgId = kEngineProgId,
                                .operationWord = camprops::OperationWord(camprops::OpKind::TappingHead),
                                .setupKind = "TapHeading",
                                .toolValueRows = {"CAM_ToolTapHeadExtraDepth", "CAM_ToolTHName"},
                                .depthWithinToolAndStock = true, .engineOrder = TapHeadEngineOrder},
                               kHoleTexts, Text);
}

}  // namespace

WFTappingHeadTool::WFTappingHeadTool() : HoleCommand(TapHeadTraits(), TapHeadRows(true)) {}

const cmdkit::ToolProperties& WFTappingHeadTool::RowsFor(bool withEngine) const { return TapHeadRows(withEngine); }

// Returns true when no fault is found, otherwise whatever FailAs answers after taking the text and
// title. One fault is reported at a time, so a user with two wrong values sees the second after
// correcting the first.
bool WFTappingHeadTool::CheckValues(const host::ToolProperties& props, jobstore::CAMTool& tool,
                                    cmdkit::ParameterCheck& check) {
  auto d = Drawing();
  // The clear level is read under the approach plane's name because that is what this command
  // calls its row. Without a drawing the unit is taken as "mm", so the feed can still be compared
  // with the pitch.
  const cmdkit::TapInput in{.levels = cmdkit::ReadHoleLevels(props, camprops::ApproachZPlaneName()),
                            .toolDiameter = enginekit::ToolNumber(tool, "Diameter"),
                            .toolPitch = enginekit::ToolNumber(tool, "CAM_ToolPitch"),
                            .toolMeasure = enginekit::ToolText(tool, "Measure"),
                            .drawingUnit = d ? cmdkit::LinearUnit(*d) : "mm"};
  const auto fault = cmdkit::FirstTapFault(in);
  return fault ? check.FailAs(TapHeadFaultText(*fault, in), Text(text::kCheckTitle)) : true;
}

void RegisterNcTapHeadCmd() {
  RegisterTexts();
  cmdkit::RegisterCommand<WFTappingHeadTool>(kProgId, kClsid);
}

}  // namespace tapheadcmd
