// The grooving command's description: its texts, entries and hand-over order.
#include "GroovingCmd.h"

#include <array>

#include "CAMProps.h"
#include "HostTool.h"
#include "Lingo.h"
#include "ObjectFactory.h"
#include "Texts.h"
#include "Tools.h"

namespace groovecmd {

namespace {

constexpr std::array<lingo::Entry, 22> kEnglish = {{
    {102, "CAM Groove"},
    {103, "Define Groove Contour"},
    {104, "Current Tool - "},
    {105, " can't perform Groove function"},
    {106, "CAM Groove Tool"},
    {107, "&CAM|&Functions|Lathe &Groove"},
    {108, "&Lathe Groove"},
    {109, "Start Lathe Groove function"},
    {110, "Sorry, Not Implemented yet"},
    {111, "Select Finish or Cancel"},
    {113, "Click side of Groove"},
    {115, "Groove Setup"},
    {116, "One Step Back"},
    {117, "Finish"},
    {118, "Cancel"},
    {122, "Work contour doesn't intersect current blank contour"},
    {123, "NcGrooving function cannot be performed."},
    {124, "Work Contour intersects current Blank contour at more than two points"},
    {127, "Failed to connect Wrenfield events"},
    {128, "The operation cannot be performed for this contour because \"Auto Add Constraints\" button is "
          "active.\nYou can toggle \"Auto Add Constraints\" button off, or add constraints to the selected "
          "graphic, create a CAM contour, and try again."},
    {130, "No tool is selected in the job's tool set."},
    {131, "The value of \"%1\" is not a number this operation can use."},
}};

// The rows' positions, for the unit conversion and the hand-over.
enum Row : int32_t {
  kStartX, kStartZ, kDepthPass, kTrajectory, kFinishThickness, kFinishFeed, kFinishSpeed, kFeed, kSpeed,
  kFeedFactor, kSpeedFactor, kDirection, kUnits, kGroupName, kToolNumber, kWorkOffset
};

std::vector<lathecmd::RegionEntry> Entries() {
  using com::Variant;
  using com::VarType;
  return {
      {{.displayName = camprops::StartPointXName, .tag = 280, .engineKey = "CAM_TurningStartPointX",
        .fallback = Variant(1.0)}},
      {{.displayName = camprops::StartPointZName, .tag = 281, .engineKey = "CAM_TurningStartPointZ",
        .fallback = Variant(1.0)}},
      {{.displayName = camprops::DepthPassName, .tag = 288, .engineKey = "CAM_TurningDepthOnPass",
        .fallback = Variant(1.0)}},
      {{.name = "CAM_TurningTrajectoryType", .tag = -287, .type = VarType::String,
        .engineKey = "CAM_TurningTrajectoryType", .fallback = Variant("Turn")}},
      {{.name = "CAM_TurningFinishThickness", .tag = -286, .engineKey = "CAM_TurningFinishThickness",
        .fallback = Variant(0.0)}},
      {{.name = "CAM_TurningFinishFeed", .tag = -283, .engineKey = "CAM_TurningFinishFeed", .fallback = Variant(4.5)},
       "Feed"},
      {{.name = "CAM_TurningFinishSpeed", .tag = -284, .type = VarType::I2, .engineKey = "CAM_TurningFinishSpeed",
        .fallback = Variant(int16_t{1300})},
       "Speed"},
      {{.name = "Feed", .tag = -10, .engineKey = "Feed", .fallback = Variant(4.5)}, "Feed"},
      {{.displayName = camprops::SpeedName, .tag = -9, .type = VarType::I2, .engineKey = "Speed",
        .fallback = Variant(int16_t{1300})},
       "Speed"},
      {{.name = "CAM_FeedFactor", .tag = -15, .type = VarType::I2, .engineKey = "CAM_FeedFactor",
        .fallback = Variant(int16_t{1})},
       "CAM_FeedFactor"},
      {{.name = "CAM_SpeedFactor", .tag = -14, .type = VarType::I2, .engineKey = "CAM_SpeedFactor",
        .fallback = Variant(int16_t{1})},
       "CAM_SpeedFactor"},
      {{.name = "CAM_TurningDirection", .tag = -289, .type = VarType::String, .engineKey = "CAM_TurningDirection",
        .fallback = Variant("External")}},
      {{.name = cmdkit::kUnitsSystemProperty, .tag = -289, .type = VarType::I4, .fallback = Variant(int32_t{0})}},
      {{.name = "OperationGroupName", .tag = -3, .type = VarType::String, .fallback = Variant("Operation-1")}},
      {{.name = "ToolNumber", .tag = -100, .type = VarType::I4, .fallback = Variant(int32_t{1})}},
      {{.name = "CAM_OperationWorkCoordOffset", .tag = -4, .type = VarType::String,
        .fallback = Variant("#CoordinateOffset1")}},
  };
}

std::vector<lathecmd::HandOver> HandOvers() {
  return {{"CAM_TurningStartPointX", kStartX},
          {"CAM_TurningStartPointZ", kStartZ},
          {"CAM_TurningDepthOnPass", kDepthPass},
          {"CAM_TurningTrajectoryType", kTrajectory},
          {"CAM_TurningFinishThickness", kFinishThickness},
          {"CAM_TurningFinishFeed", kFinishFeed},
          {"CAM_TurningFinishSpeed", kFinishSpeed},
          {"CAM_TurningDirection", kDirection},
          {"ToolNumber", lathecmd::kCurrentToolNumber},
          {"Speed", kSpeed},
          {"Feed", kFeed},
          {"CAM_SpeedFactor", kSpeedFactor},
          {"CAM_FeedFactor", kFeedFactor}};
}

}  // namespace

std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

lathecmd::RegionDescription GrooveDescription() {
  lathecmd::RegionDescription d;
  d.component = kComponent;
  d.text = &Text;
  d.texts = {.title = text::kTitle, .firstPrompt = text::kDefineContour, .toolPrefix = text::kToolPrefix,
             .toolSuffix = text::kToolSuffix, .description = text::kDescription, .path = text::kMenuPath,
             .caption = text::kCaption, .tip = text::kTip, .finishPrompt = text::kSelectFinish,
             .sidePrompt = text::kClickSide, .setup = text::kSetup, .stepBack = text::kOneStepBack,
             .finish = text::kFinish, .cancel = text::kCancel, .regionTitle = text::kRegionTitle,
             .noCrossing = text::kNoCrossing, .manyCrossings = text::kManyCrossings,
             .constrained = text::kConstrained, .connectFailure = text::kConnectFailure, .noTool = text::kNoTool,
             .notNumber = text::kNotNumber};
  d.engineProgId = kEngineProgId;
  d.toolKind = "Groove";
  d.setupKind = "Grooving";
  d.undoName = Text(text::kTitle);
  d.helpId = kHelpId;
  d.renameAtPick = true;
  d.emptyPickWritesMode = false;
  d.splitAngle = 1.0;
  d.entries = Entries();
  d.unitEntries = {kStartX, kStartZ, kDepthPass, kFinishThickness};
  d.handOver = HandOvers();
  return d;
}

void RegisterNcGroovingCmd() {
  lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size());
  com::ObjectFactory::Instance().Register<WFGrooveTool>(kProgId, kClsid);
  host::RegisterToolClass(kProgId);
}

}  // namespace groovecmd
