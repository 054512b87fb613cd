// The side milling command: its table, texts and parameter rows for the kit's area command.
#include "SideMillCmd.h"

#include "ObjectFactory.h"
#include "SideChecks.h"
#include "SideTexts.h"
#include "Tools.h"

namespace sidemillcmd {

namespace {

// What the current tool must be able to do; it names the setup sheet too.
constexpr const char* kWord = camprops::OperationWord(camprops::OpKind::SideMilling);
// Side milling shows the pocket's panel.
constexpr const char* kPanelKind = camprops::OperationWord(camprops::OpKind::PocketMilling);

// The texts in the order of cmdkit::MillText.
constexpr cmdkit::MillTextIds kTextIds = {
    text::kTitle,         text::kCheckTitle,    text::kCheckFooter,        text::kToolPrefix,
    text::kToolSuffix,    text::kOtherPlane,    text::kNotClosed,          text::kClickExternal,
    text::kClickInternalOrOut, text::kClickInternal, text::kClickInternal, text::kCannotPerform,
    text::kSetup,         text::kOneStepBack,   text::kFinish,             text::kCancel};

}  // namespace

// The text fields take numbers such as kMenuPath, and Text turns a number into its words.
// finishIndex and cancelIndex are entry positions, 2 and 3, in the local menu. They match the
// order in which kTextIds ends: setup, one step back, finish, cancel. Moving an entry means
// changing both the MenuItem enum and that list.
cmdkit::CommandTable SideToolTable() {
  using namespace text;
  return cmdkit::MillFamilyTable({.component = kComponent, .text = Text, .description = kDescription,
                                  .menuPath = kMenuPath, .caption = kCaption, .tip = kTip,
                                  .firstPrompt = kDefineExternal, .title = kTitle, .connectFailure = kConnectFailure,
                                  .helpId = 1007, .panelKind = kPanelKind, .finishIndex = kFinishItem,
                                  .cancelIndex = kCancelItem, .familyMask = false});
}

// The designated initializers must stay in the order in which the kit's structs declare their
// fields, or this does not compile. The factor 2 and "Boss" passed to AreaParameterRows are also
// the fallbacks of those rows in SideParameterRows, so change them together.
cmdkit::AreaTraits SideTraits() {
  return {.family = {.component = kComponent,
                     .engineProgId = kEngineProgId,
                     .operationWord = kWord,
                     .operationName = "Side Milling",
                     .rows = cmdkit::AreaParameterRows({.zFeedFactor = 2,
                                                        .boundaryType = "Boss",
                                                        .depthPass = cmdkit::DepthPassRow::AfterSpeed,
                                                        .feedFollowsUnits = true}),
                     .copy = {.stepover = false},
                     .text = Text,
                     .textIds = kTextIds},
          .sheetKind = kWord,
          .initializeOptions = geometry::InitializeOptions::ForSideMillCmd,
          .roleAdd = cmdkit::RoleAdd::Side,
          .hideJoinedContours = true,
          .checkTextIds = kCheckTextIds,
          .outBorderTie = kSideTieProgId,
          .directionPromptId = text::kDirectionalPoint,
          .endPromptId = text::kEndPoint};
}

void RegisterNcSideMillCmd() {
  RegisterTexts();
  // Registered after the texts, so lingo already knows the component's strings once a tool can be
  // created. A WFSideTool built without arguments calls SideToolTable and SideTraits anew.
  cmdkit::RegisterCommand<WFSideTool>(kProgId, kClsid);
}

}  // namespace sidemillcmd
