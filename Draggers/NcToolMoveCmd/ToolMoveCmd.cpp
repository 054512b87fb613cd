// The tool-move command: its table, rows, menu, preview, check and next chain.
#include "ToolMoveCmd.h"

#include <cmath>

#include "AreaParameters.h"
#include "CAMProps.h"
#include "CheckMessages.h"
#include "ComError.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "ToolMoveTexts.h"
#include "Tools.h"

namespace toolmovecmd {

namespace {

// Adapts the hole-family command to chains of tool positions. The row table, engine order and
// traits go to the base class in the constructor; the overridden hooks then keep the preview line
// in step with the picked centres and its colour in step with the Z planes. Levels are read from
// the host tool's properties at each use, not cached, so edits take effect at once. After a
// commit, a copy of the last position opens the next chain, and clean-up deletes that copy if no
// operation took it.
constexpr int32_t kUnitsTag = -246;


// Goes from window to view to world coordinates. It dereferences event.view, so callers must test
// that first, as AfterPick and OnMove do.
host::Point3 WorldPoint(const cmdkit::MouseEvent& event) {
  return event.view->ViewToWorld(event.view->WindowToView(event.x, event.y));
}

}  // namespace

std::optional<int32_t> FirstFailedMoveCheck(const MoveValues& v) {
  // Speed and feeds must reach this tolerance, so zero and negative values both fail. The planes
  // are compared exactly: with top 0, a rapid plane of 0 passes and -0.001 is refused.
  constexpr double kLeast = cmdkit::kHoleValueTolerance;
  if (v.speed < kLeast) return text::kSpeedZero;
  if (v.feed < kLeast) return text::kFeedZero;
  if (v.zFeed < kLeast) return text::kZFeedZero;
  if (v.rapid < v.top) return text::kRapidBelowTop;
  if (v.clear < v.top) return text::kClearBelowTop;
  return std::nullopt;
}

namespace {

const cmdkit::ToolProperties& ToolMoveRows() {
  using com::Variant;
  using com::VarType;
  using namespace camprops;
  static const cmdkit::ToolProperties rows = [] {
    // Rows with displayName hold the naming function, not a string, so other code finds them by
    // calling the same function. The fallback levels agree with the check: rapid 2 and clear 1 lie
    // above top 0, and the move at -1 is in the material.
    std::vector<cmdkit::ParameterRow> r = {
        {.displayName = RapidZPlaneName, .tag = 5, .engineKey = "RapidZPlane", .fallback = Variant(int16_t{2}),
         .unitRefresh = true},
        {.displayName = ClearZPlaneName, .tag = 6, .engineKey = "ClearPlaneHeight", .fallback = Variant(int16_t{1}),
         .unitRefresh = true},
        {.displayName = TopOfMaterialName, .tag = 7, .engineKey = "MaterialZTop", .fallback = Variant(int16_t{0}),
         .unitRefresh = true},
        {.displayName = MoveZPlaneName, .tag = 8, .engineKey = "FinalZDepth", .fallback = Variant(int16_t{-1}),
         .unitRefresh = true},
        {.name = "CAM_MillEntryMethod", .tag = -238, .type = VarType::String, .engineKey = "CAM_MillEntryMethod",
         .fallback = Variant("Plunge"), .unitRefresh = true},
        {.name = "Feed", .tag = -10, .engineKey = "Feed", .fallback = Variant(4.5), .unitRefresh = true},
        {.name = "CAM_ToolSecondFeed", .tag = -234, .engineKey = "CAM_ToolSecondFeed", .fallback = Variant(2.1)},
        {.displayName = SpeedName, .tag = -9, .engineKey = "Speed", .fallback = Variant(int16_t{1300}),
         .unitRefresh = true},
        {.name = "CAM_SpeedFactor", .tag = -14, .engineKey = "CAM_SpeedFactor", .fallback = Variant(int16_t{1}),
         .unitRefresh = true},
        {.name = "CAM_FeedFactor", .tag = -15, .engineKey = "CAM_FeedFactor", .fallback = Variant(int16_t{1}),
         .unitRefresh = true},
        {.name = "CAM_MillZFeedFactor", .tag = -244, .engineKey = "CAM_MillZFeedFactor",
         .fallback = Variant(int16_t{1}), .unitRefresh = true},
        {.name = cmdkit::kUnitsSystemProperty, .tag = kUnitsTag, .type = VarType::I4, .fallback = Variant(int32_t{0})},
    };
    cmdkit::AppendOperationRows(r);
    return cmdkit::ToolProperties(std::move(r));
  }();
  return rows;
}

std::vector<cmdkit::EngineParameter> ToolMoveEngineOrder() {
  using namespace camprops;
  using cmdkit::ValueSource;
  // Pairs each engine parameter with the row that supplies it; the moving plane, for one, arrives
  // as FinalZDepth. ToolNumber has no row, because its value source supplies it.
  return {{"ToolNumber", "", ValueSource::ToolNumber},
          {"ClearPlaneHeight", ClearZPlaneName()},
          {"RapidZPlane", RapidZPlaneName()},
          {"MaterialZTop", TopOfMaterialName()},
          {"FinalZDepth", MoveZPlaneName()},
          {"CAM_MillEntryMethod", "CAM_MillEntryMethod"},
          {"Speed", SpeedName()},
          {"Feed", "Feed"},
          {"CAM_ToolSecondFeed", "CAM_ToolSecondFeed"},
          {"CAM_SpeedFactor", "CAM_SpeedFactor"},
          {"CAM_FeedFactor", "CAM_FeedFactor"},
          {"CAM_MillZFeedFactor", "CAM_MillZFeedFactor"}};
}

cmdkit::HoleTraits ToolMoveTraits() {
  // The tool is not checked at start because the need for a milling tool depends on the moving
  // plane, which can still change; ToolKindApplies decides from the current levels. The finish and
  // cancel indices must match the positions in MenuEntries.
  return cmdkit::WithHoleTexts({.component = kComponent, .order = 200, .helpId = 1053,
                                .connectFailureTitle = "NcToolMoveCmd.Run", .engineProgId = kEngineProgId,
                                .operationWord = camprops::OperationWord(camprops::OpKind::Milling),
                                .setupKind = "Moving", .toolValueRows = {"CAM_ToolSecondFeed"},
                                .toolCheckAtStart = false, .ucsToWorld = false, .finishIndex = kMoveFinishItem,
                                .cancelIndex = kMoveCancelItem, .engineOrder = ToolMoveEngineOrder},
                               kHoleTexts, Text);
}

}  // namespace

WFToolMoveTool::WFToolMoveTool() : HoleCommand(ToolMoveTraits(), ToolMoveRows()) {}

// A move above the material top only positions the tool: any tool may do it.
bool WFToolMoveTool::ToolKindApplies(const host::ToolProperties& props) const {
  // A move exactly at the top still needs a milling tool: with top 0, a move at 0 returns true and
  // one at 0.5 returns false.
  return !(cmdkit::ReadNumber(props, camprops::MoveZPlaneName()) > cmdkit::ReadNumber(props, camprops::TopOfMaterialName()));
}

bool WFToolMoveTool::CheckValues(const host::ToolProperties& props, jobstore::CAMTool&, cmdkit::ParameterCheck& check) {
  using namespace camprops;
  // The moving plane is not among the checked values, so its level alone never refuses a move
  // here.
  const MoveValues v{.rapid = cmdkit::ReadNumber(props, RapidZPlaneName()),
                     .clear = cmdkit::ReadNumber(props, ClearZPlaneName()),
                     .top = cmdkit::ReadNumber(props, TopOfMaterialName()),
                     .speed = cmdkit::ReadNumber(props, SpeedName()),
                     .feed = cmdkit::ReadNumber(props, "Feed"),
                     .zFeed = cmdkit::ReadNumber(props, "CAM_ToolSecondFeed")};
  const auto failed = FirstFailedMoveCheck(v);
  return failed ? check.Fail(Text(*failed)) : true;
}

std::vector<cmdkit::MenuEntry> WFToolMoveTool::MenuEntries() const {
  const int32_t count = CentreCount();
  // While a preview exists the chain needs a second position: after one click the count is 1 and
  // Finish stays disabled. Without a preview one centre is enough.
  const bool finish = preview_.Exists() ? count > 1 : count > 0;
  const std::string plane = Text(offerClearPlane_ ? text::kClearPlane : text::kRapidPlane);
  const std::string planePrompt = Text(offerClearPlane_ ? text::kClearPlanePrompt : text::kRapidPlanePrompt);
  // The order must follow MoveMenuItem, since OnMenuCommand and the traits identify entries by
  // index.
  return {{Traits().menu.setup, "", "", true},
          {plane, planePrompt, "", true, offerClearPlane_},
          {Traits().menu.stepBack, "", "", count > 0},
          {Traits().menu.finish, "", "", finish},
          {Traits().menu.cancel, "", "", true}};
}

int32_t WFToolMoveTool::CurrentColour() {
  const host::ToolProperties& props = HostTool()->Properties();
  using namespace camprops;
  // With the fallback levels, a move at -1 gives light red, at the rapid plane 2 yellow, and at
  // the clear plane 1 light cyan.
  return PreviewColour(cmdkit::ReadNumber(props, MoveZPlaneName()), cmdkit::ReadNumber(props, RapidZPlaneName()),
                       cmdkit::ReadNumber(props, TopOfMaterialName()));
}

// The moving plane takes the plane the entry offers; the entry then offers the other.
void WFToolMoveTool::SwitchMovingPlane() {
  host::ToolProperties& props = HostTool()->Properties();
  const std::string from = offerClearPlane_ ? camprops::ClearZPlaneName() : camprops::RapidZPlaneName();
  auto move = props.Item(camprops::MoveZPlaneName());
  // Converts to the type the moving-plane row already holds, so switching changes its value but
  // not its type.
  move->SetValue(props.Item(from)->Value().ChangeType(move->Value().Type()));
  // The flag flips before RefreshMenu because MenuEntries reads it to choose the entry's text.
  offerClearPlane_ = !offerClearPlane_;
  RefreshMenu();
  preview_.Recolour(CurrentColour());
}

void WFToolMoveTool::OnMenuCommand(int32_t index) {
  if (index == kMoveSetupItem) {
    // The setup dialog can change the levels, so the colour is worked out again once it closes.
    Setup().DoModal(Traits().setupKind, HostTool());
    preview_.Recolour(CurrentColour());
  }
  if (index == kMovePlaneItem) SwitchMovingPlane();
  if (index == kMoveStepBackItem) StepBack();
}

void WFToolMoveTool::AfterPick(const cmdkit::MouseEvent& event) {
  auto d = Drawing();
  if (!d || !event.view) return;
  // The line keeps one vertex more than the picks, the extra one following the pointer: three
  // picks give four vertices. StepBack relies on this when it takes one vertex off.
  preview_.AddPoint(*d, WorldPoint(event), CurrentColour());
}

void WFToolMoveTool::OnMove(const cmdkit::MouseEvent& event) {
  if (!preview_.Exists() || !event.view) return;
  preview_.Follow(WorldPoint(event));
  // Picks up levels edited since the last event; Recolour returns at once when the pen is
  // unchanged, so this costs no extra redraw.
  preview_.Recolour(CurrentColour());
}

void WFToolMoveTool::OnCleanUp() {
  preview_.Remove();
  HoleCommand::OnCleanUp();
  // Evaluated after the base clean-up and in this order, so the properties are read only if the
  // copy is still in the drawing. An empty CAM_BlockSets means no operation uses it.
  const bool unused = chainStart_ && chainStart_->InDrawing() && !chainStart_->Deleted() &&
                      chainStart_->Properties().Get("CAM_BlockSets").IsEmpty();
  if (unused) chainStart_->Delete();
  chainStart_.reset();
}

// The next chain starts where this one ended: at a copy of the last position.
void WFToolMoveTool::AfterCommit() {
  // The last centre is held before the base AfterCommit runs, so the next chain does not depend on
  // what that call leaves in the collection.
  const auto centres = Centres();
  const host::GraphicPtr last = centres.empty() ? nullptr : centres.back();
  HoleCommand::AfterCommit();
  auto d = Drawing();
  if (!last || !d || !CentreCollection()) return;
  auto copy = last->Duplicate();
  if (!copy) return;
  // The copy starts the next chain: it belongs to no operation yet.
  copy->Properties().Remove("CAM_BlockSets");
  // A copy the collection refuses is deleted at once, so no stray graphic stays in the drawing;
  // only an accepted one is remembered in chainStart_.
  if (!CentreCollection()->AddContourGraphic(copy)) return copy->Delete();
  chainStart_ = copy;
  auto v = copy->Vertices().Item(0);
  // Once BeforeValues has removed the old line, AddPoint makes a new one here with both vertices
  // at the start position. Its existence also makes MenuEntries ask for a second position before
  // Finish.
  preview_.AddPoint(*d, {v->X(), v->Y(), v->Z()}, CurrentColour());
  RefreshMenu();
}

void RegisterNcToolMoveCmd() {
  // The texts are registered first, so lingo can already answer them when the command is
  // registered.
  RegisterTexts();
  cmdkit::RegisterCommand<WFToolMoveTool>(kProgId, kClsid);
}

}  // namespace toolmovecmd
