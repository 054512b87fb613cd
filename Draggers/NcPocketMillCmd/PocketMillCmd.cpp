// The pocket milling command: its table, texts and parameter rows for the kit's area
// command.
#include "PocketMillCmd.h"

#include "ObjectFactory.h"
#include "PocketTexts.h"
#include "Tools.h"

namespace pocketmillcmd {

namespace {

// What the current tool must be able to do; it names the setup sheet and panel too.
constexpr const char* kWord = camprops::OperationWord(camprops::OpKind::PocketMilling);

// The texts in the order of cmdkit::MillText.
constexpr cmdkit::MillTextIds kTextIds = {
    text::kTitle,         text::kCheckTitle,    text::kCheckFooter,   text::kToolPrefix,
    text::kToolSuffix,    text::kOtherPlane,    text::kNotClosed,     text::kClickExternal,
    text::kClickInternal, text::kClickInternal, text::kSelectFinish,  text::kCannotPerform,
    text::kSetup,         text::kOneStepBack,   text::kFinish,        text::kCancel};

// The checks' texts in the order of cmdkit::AreaCheck.
constexpr cmdkit::AreaCheckTextIds kCheckTextIds = {
    text::kStepoverOverDiameter, text::kStepoverZero, text::kFinishOverDiameter, text::kSpeedZero,
    text::kFeedZero,             text::kRapidBelowTop, text::kClearBelowTop,     text::kTopBelowDepth};

}  // namespace

// Looks the text number up by the check's position in kCheckTextIds, so the first check, step-over
// against diameter, gives 128. A check added to or moved within AreaCheck needs the same change in
// that table, or a failed check shows another one's text.
int32_t CheckTextId(cmdkit::AreaCheck check) { return cmdkit::TextIdOf(check, kCheckTextIds); }

// The constructor of WFPocketTool takes this table by default and hands it to the area command
// together with PocketTraits.
cmdkit::CommandTable PocketToolTable() {
  using namespace text;
  // Text is passed as a function, so wording is looked up when it is needed and not when the table
  // is built. The panel kind is kWord, which PocketTraits also gives as sheet kind and operation
  // word; the three have to stay the same.
  return cmdkit::MillFamilyTable({.component = kComponent, .text = Text, .description = kDescription,
                                  .menuPath = kMenuPath, .caption = kCaption, .group = kGroup, .tip = kTip,
                                  .firstPrompt = kClickExternal, .title = kTitle, .connectFailure = kConnectFailure,
                                  .helpId = 1006, .order = 600, .connectFailureTitle = "NcPocketMillCmd.Run",
                                  .panelKind = kWord, .finishIndex = cmdkit::kAreaFinishItem,
                                  .cancelIndex = cmdkit::kAreaCancelItem});
}

// The switches that make the kit's area command a pocket: a text may stand as the external
// contour, contours with thickness are refused, and joined contours are hidden at Finish.
// Designated initializers must stay in the order in which the members are declared.
cmdkit::AreaTraits PocketTraits() {
  return {.family = {.component = kComponent,
                     .engineProgId = kEngineProgId,
                     .operationWord = kWord,
                     .operationName = "Pocket Milling",
                     .rows = cmdkit::AreaParameterRows(
                         {.zFeedFactor = 1, .boundaryType = "Pocket", .finishThicknessFollowsUnits = false}),
                     .copy = {.stepover = true},
                     .text = Text,
                     .textIds = kTextIds},
          .sheetKind = kWord,
          .initializeOptions = geometry::InitializeOptions::ForPocketMillCmd,
          .roleAdd = cmdkit::RoleAdd::Pocket,
          .textAsExternal = true,
          .refuseThick = true,
          .hideJoinedContours = true,
          .checkTextIds = kCheckTextIds};
}

// The texts go in under kComponent, the component that both the table and the traits name.
void RegisterNcPocketMillCmd() {
  RegisterTexts();
  cmdkit::RegisterCommand<WFPocketTool>(kProgId, kClsid);
}

}  // namespace pocketmillcmd
