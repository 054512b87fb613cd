// The text milling command: its table, text pick and Finish on the milling family.
#include "TextMillCmd.h"

#include <cmath>

#include "AreaChecks.h"
#include "CAMProps.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "Picking.h"
#include "TextMillTexts.h"
#include "Tools.h"

namespace textmillcmd {

namespace {

// What the current tool must be able to do; it names the setup sheet and panel too.
constexpr const char* kWord = camprops::OperationWord(camprops::OpKind::TextMilling);

using cmdkit::MillText;
using cmdkit::Picking;

// The values are positional and must follow the field order of MillTextIds. The English table has
// no entry numbered 0, so a 0 marks a place with no text of this command.
constexpr cmdkit::MillTextIds kTextIds = {
    text::kTitle, text::kCheckTitle, text::kCheckFooter, text::kToolPrefix, text::kToolSuffix, 0, 0,
    text::kClickText, text::kSelectFinish, 0, 0, text::kCannotPerform,
    text::kSetup, text::kOneStepBack, text::kFinish, text::kCancel};

// The checks' texts in the order of TextCheck.
constexpr std::array<int32_t, 5> kCheckTextIds = {text::kSpeedZero, text::kFeedZero, text::kRapidBelowTop,
                                                  text::kClearBelowTop, text::kTopBelowDepth};
// Speed and feed below this count as not above zero, negative values included; exactly 1e-6
// passes. The heights are compared without it.
inline constexpr double kZero = 1e-6;
// The engine parameters written before the checks: the tool number and diameter.
inline constexpr size_t kRowsBeforeChecks = 2;


// A text that is not extruded.
bool IsFlatText(const host::PickEntry& e) {
  // The null test must stay first, since the other two dereference the graphic.
  return e.graphic && Picking::IsOfType(*e.graphic, {"TEXT"}) && Picking::HasNoThickness(*e.graphic);
}

}  // namespace

// The result doubles as an index into kCheckTextIds, so enumerators and texts must keep one order.
// Equality is treated differently per height: with the top at 0, a rapid plane of 0 fails, a clear
// plane of 0 passes and a depth of 0 fails.
std::optional<TextCheck> FirstFailedTextCheck(const TextValues& v) {
  using enum TextCheck;
  if (cmdkit::CheckFails(v.speed < kZero, {v.speed})) return SpeedZero;
  if (cmdkit::CheckFails(v.feed < kZero, {v.feed})) return FeedZero;
  if (cmdkit::CheckFails(v.rapidZ <= v.materialTop, {v.rapidZ, v.materialTop})) return RapidBelowTop;
  if (cmdkit::CheckFails(v.materialTop > v.clearZ, {v.clearZ})) return ClearBelowTop;
  if (cmdkit::CheckFails(v.finalDepth >= v.materialTop, {v.finalDepth})) return TopBelowDepth;
  return std::nullopt;
}

// The Finish and Cancel indices must be the positions these entries have in MenuEntries. With
// modeWord off, a run leaves the application's mode word as it was.
cmdkit::CommandTable TextToolTable() {
  using namespace text;
  return cmdkit::MillFamilyTable({.component = kComponent, .text = Text, .description = kDescription,
                                  .menuPath = kMenuPath, .caption = kCaption, .group = kGroup, .tip = kTip,
                                  .firstPrompt = kClickText, .title = kTitle, .connectFailure = kConnectFailure,
                                  .helpId = 1049, .order = 700, .connectFailureTitle = "NcTextMillCmd.Run",
                                  .panelKind = kWord, .finishIndex = kFinishItem, .cancelIndex = kCancelItem,
                                  .modeWord = false});
}

cmdkit::MillFamilyTraits TextTraits() {
  // With an engine the feed and the speed stand before the rapid plane; without one the
  // rapid plane keeps its place after the depth.
  auto rows = [](bool feedBeforeRapid) {
    return cmdkit::AreaParameterRows({.zFeedFactor = 2,
                                      .boundaryType = "Pocket",
                                      .depthPass = cmdkit::DepthPassRow::AfterFactors,
                                      .feedFollowsUnits = true,
                                      .feedBeforeRapid = feedBeforeRapid});
  };
  return {.component = kComponent,
          .engineProgId = kEngineProgId,
          .operationWord = kWord,
          .operationName = "Text Milling",
          .rows = rows(true),
          .rowsWithoutEngine = rows(false),
          .copy = {.secondFeed = false, .stepover = false, .finishThickness = false},
          .text = Text,
          .textIds = kTextIds};
}

// Each run starts with its own empty collection and no pick, so nothing from an earlier run can be
// removed or engraved.
void WFMillTextTool::OnStartRun() {
  contours_ = std::make_shared<geometry::CAMContours>();
  picked_ = nullptr;
}

// The null test covers a clean-up without a started run. Afterwards contours_ is null, which makes
// OnClick ignore further clicks.
void WFMillTextTool::OnCleanUp() {
  if (contours_) contours_->Clear(false);
  contours_.reset();
  picked_ = nullptr;
  DropEngine();
}

// The position of an entry is its MenuItem value, so a new entry has to change the enum too. One
// Step Back and Finish are enabled only while a text is picked.
std::vector<cmdkit::MenuEntry> WFMillTextTool::MenuEntries() const {
  const bool any = picked_ != nullptr;
  return {{textmillcmd::Text(text::kSetup), "", "", true},
          {textmillcmd::Text(text::kOneStepBack), "", "", any},
          {textmillcmd::Text(text::kFinish), "", "", any},
          {textmillcmd::Text(text::kCancel), "", "", true}};
}

// The last flat text under the click is taken.
void WFMillTextTool::OnClick(const cmdkit::MouseEvent& event) {
  // One operation takes one text: while a pick stands, further clicks are dropped without a beep,
  // and One Step Back must free it first.
  if (!event.view || !contours_ || picked_) return;
  com::Variant aperture;
  const auto entries = event.view->Pick(event.x, event.y, aperture)->entries;
  const auto chosen = Picking::LastQualifying(entries, IsFlatText);
  if (!chosen) return ui::Beep();
  const auto& g = entries[*chosen].graphic;
  // The pick is recorded only once the collection has accepted the text, so picked_ and the
  // collection's content stay in step.
  if (!contours_->AddTextGraphic(g)) return ui::Beep();
  picked_ = g;
  Prompt(textmillcmd::Text(text::kSelectFinish));
  RefreshMenu();
}

// Finish and Cancel are not handled here; their indices went to the base class through
// TextToolTable.
void WFMillTextTool::OnMenuCommand(int32_t index) {
  if (index == kSetupItem) Setup().DoModal(kWord, HostTool());
  if (index == kOneStepBackItem) StepBack();
}

// The collection holds at most the one picked text, so removing its last graphic removes exactly
// the pick. picked_ is set only while contours_ exists, which is why contours_ needs no test of
// its own here.
void WFMillTextTool::StepBack() {
  if (picked_) {
    contours_->RemoveLastContourGraphic();
    picked_ = nullptr;
    Prompt(textmillcmd::Text(text::kClickText));
  }
  RefreshMenu();
}

// The values come from the host tool's properties, so edits made after the pick count. On a
// failure the matching text is shown here, and the caller only has to stop.
bool WFMillTextTool::ValuesPass() {
  using namespace camprops;
  const host::ToolProperties& props = HostTool()->Properties();
  const TextValues v{.speed = cmdkit::RowNumber(props, SpeedName()),
                     .feed = cmdkit::RowNumber(props, "Feed"),
                     .rapidZ = cmdkit::RowNumber(props, RapidZPlaneName()),
                     .clearZ = cmdkit::RowNumber(props, ClearZPlaneName()),
                     .materialTop = cmdkit::RowNumber(props, TopOfMaterialName()),
                     .finalDepth = cmdkit::RowNumber(props, DepthName())};
  const auto failed = FirstFailedTextCheck(v);
  if (!failed) return true;
  // The enumerator's position selects the text: FeedZero is 1 and gives kCheckTextIds[1], the feed
  // message.
  cmdkit::ParameterCheck(Checks()).Fail(textmillcmd::Text(kCheckTextIds[static_cast<size_t>(*failed)]));
  return false;
}

// Runs only after a committed operation and brings the command back to its state before the first
// click, ready for the next text.
void WFMillTextTool::AfterCommit() {
  contours_->Clear(false);
  picked_ = nullptr;
  Prompt(textmillcmd::Text(text::kClickText));
  RefreshMenu();
}

// Each path returns false, the successful one too, so Finish does not end the command. The order
// is tool, first two parameters, value checks, then the change to the drawing; a refused check
// therefore leaves drawing and pick untouched.
bool WFMillTextTool::OnFinish() {
  auto store = Store();
  if (!store || !picked_) return false;
  try {
    auto tool = FinishTool(*store);
    if (!tool) return false;
    // Tool number and diameter reach the engine even if a check then refuses. NewRequest gets the
    // same count, so the two calls must agree on how many rows are already written.
    PassFirstParameters(*tool, kRowsBeforeChecks);
    if (!ValuesPass()) return false;
    cmdkit::OperationRequest r = NewRequest(*tool, kRowsBeforeChecks);
    // The text leaves the collection (its own pen again); its copy is engraved.
    contours_->RemoveLastContourGraphic();
    const bool made = CommitInOneStep(*store, r, [&](cmdkit::UndoScope& scope, cmdkit::OperationRequest& request) {
      // The duplicate is made after the text has its own pen back, so it does not carry the
      // highlight. Taking the text's index puts the copy directly before it: a text at index 4
      // moves to 5 and the copy stands at 4.
      auto copy = picked_->Duplicate();
      copy->SetIndex(picked_->Index());
      copy->SetLayer(camprops::ContoursLayer());
      // Entering the copy in the scope ties it to the operation's undo step, so one undo removes
      // both.
      scope.Enter(copy, host::UndoAction::Added);
      request.contours = {copy};
    });
    if (!made) {
      contours_->AddTextGraphic(picked_);  // the pick stays for another try
      return false;
    }
  } catch (const com::ComError& e) {
    ShowCannotPerform(e.Description());
    return false;
  }
  AfterCommit();
  return false;  // the command goes on with the next text
}

void RegisterNcTextMillCmd() {
  RegisterTexts();
  cmdkit::RegisterCommand<WFMillTextTool>(kProgId, kClsid);
}

}  // namespace textmillcmd
