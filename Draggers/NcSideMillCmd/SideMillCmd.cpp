// The side milling command: its table, texts and parameter rows for the kit's area command.
#include "SideMillCmd.h"

#include "ObjectFactory.h"
#include "SideChecks.h"
#include "SideTexts.h"
#include "Tools.h"

namespace sidemillcmd {

namespace {

// The texts in the order of cmdkit::MillText.
constexpr cmdkit::MillTextIds kTextIds = {
    text::kTitle,         text::kCheckTitle,    text::kCheckFooter,        text::kToolPrefix,
    text::kToolSuffix,    text::kOtherPlane,    text::kNotClosed,          text::kClickExternal,
    text::kClickInternalOrOut, text::kClickInternal, text::kClickInternal, text::kCannotPerform,
    text::kSetup,         text::kOneStepBack,   text::kFinish,             text::kCancel};

}  // namespace

cmdkit::CommandTable SideToolTable() {
  cmdkit::CommandTable t;
  t.component = kComponent;
  t.description = Text(text::kDescription);
  t.path = Text(text::kMenuPath);
  t.caption = Text(text::kCaption);
  t.prompt = t.tip = Text(text::kTip);
  t.helpId = kHelpId;
  t.shape = cmdkit::ToolInfoShape::PromptColumns;
  t.wantsUpdates = true;
  t.firstPrompt = Text(text::kDefineExternal);
  t.undoName = Text(text::kTitle);
  t.connectFailureText = Text(text::kConnectFailure);
  t.status = cmdkit::StatusForm::Operation;
  t.start.modeFamily = cmdkit::ModeFamily::Toggle;
  t.start.setupPanel = kPanelKind;
  t.start.keyboardHook = true;
  t.finishIndex = kFinishItem;
  t.cancelIndex = kCancelItem;
  return t;
}

cmdkit::AreaSpec SideSpec() {
  return {.family = {.component = kComponent,
                     .engineProgId = kEngineProgId,
                     .operationWord = kOperationWord,
                     .operationName = "Side Milling",
                     .rows = cmdkit::AreaParameterRows({.zFeedFactor = 2,
                                                        .boundaryType = "Boss",
                                                        .depthPass = cmdkit::DepthPassRow::AfterSpeed,
                                                        .feedFollowsUnits = true}),
                     .copy = {.stepover = false},
                     .text = Text,
                     .textIds = kTextIds},
          .sheetKind = kSheetKind,
          .initializeOptions = geometry::InitializeOptions::ForSideMillCmd,
          .roleAdd = cmdkit::RoleAdd::Side,
          .checkTextIds = kCheckTextIds};
}

void RegisterNcSideMillCmd() {
  RegisterTexts();
  com::ObjectFactory::Instance().Register<WFSideTool>(kProgId, kClsid);
  host::RegisterToolClass(kProgId);
}

}  // namespace sidemillcmd
