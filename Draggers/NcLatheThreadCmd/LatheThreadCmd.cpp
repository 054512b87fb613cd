// The lathe threading command on the lathe cycle command base: the thread line, the start
// and end markers, typed positions, One Step Back and Finish.
#include "LatheThreadCmd.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "CAMProps.h"
#include "CoreNumbers.h"
#include "CreateToolGraphic.h"
#include "HitTest.h"
#include "MessageSink.h"
#include "NumberText.h"
#include "ObjectFactory.h"
#include "Previews.h"
#include "ThreadTexts.h"
#include "TryConvert.h"

namespace lathethreadcmd {

namespace {

using geometry::tol::kPoint;
// PositionText writes this many decimals, and TrackPosition reads its text back, so a position
// tracked with the pointer is rounded to the fourth decimal: 1.23456 becomes 1.2346.
inline constexpr int kPositionDecimals = 4;
// The outline in TakeOverTool is requested under the turning operation word, not under
// kOperationWord.
inline constexpr const char* kToolOutlineOperation =
    camprops::OperationWord(camprops::OpKind::Turning);
inline constexpr double kMillimetresPerInch = 25.4;
// The depth of an external 60 degree thread (ISO metric and unified) per unit of pitch.
inline constexpr double kThreadDepthPerPitch = 0.6134;
inline constexpr double kFirstPassShare = 0.25;

// Takes window pixels to the view's coordinates and from there to world coordinates. In this
// command the world X is the lathe's Z and the world Y is the height above the axis.
host::Point3 WorldPoint(const host::View& view, int32_t x, int32_t y) {
  return view.ViewToWorld(view.WindowToView(x, y));
}

Point2 VertexAt(host::Graphic& g, int32_t index) {
  auto v = g.Vertices().Item(index);
  return {v->X(), v->Y()};
}

// Changes the coordinates only and draws nothing. Callers hide the graphic before and show or draw
// it afterwards.
void SetVertex(host::Graphic& g, int32_t index, Point2 p) {
  auto v = g.Vertices().Item(index);
  v->SetX(p.x);
  v->SetY(p.y);
}

// ReadPosition asks this first, so that an empty text or one with just signs or letters is no
// position, whatever the number reader would make of it.
bool HasDigit(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// std::to_chars ignores the locale, so the separator is a '.' on every system: -2 gives "-2.0000".
std::string PositionText(double z) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, z, std::chars_format::fixed, kPositionDecimals);
  return std::string(buffer, r.ptr);
}

// Texts go through the digit test and the number reader, other values through the variant's own
// conversion. Both paths meet at the final check, where an infinity or NaN also counts as no
// position.
std::optional<double> ReadPosition(const com::Variant& value) {
  double v = 0;
  if (value.Type() == com::VarType::String) {
    const std::string text = value.ToString();
    if (!HasDigit(text) || !cmdkit::ReadNumberText(text, v)) return std::nullopt;
  } else {
    try {
      v = value.ToDouble();
    } catch (const com::ComError& e) {
      // Only a failed conversion means "no number"; any other COM error goes on to the caller.
      if (!com::IsConversionFailure(e)) throw;
      return std::nullopt;  // a value that is no number is no position
    }
  }
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

cmdkit::CommandTable LatheThreadTable() {
  cmdkit::CommandTable t = cmdkit::MenuTable(kComponent, {kDescription, Text(text::kMenuPath), Text(text::kCaption),
                                                          Text(text::kGroup), kMenuOrder, Text(text::kTip)}, kHelpId);
  lathecmd::SetCycleTable<text>(t, &Text, kEventMask, text::kDefineLine, kSetupKind, kFinishItem);
  t.start.modeFamily = cmdkit::ModeFamily::Toggle;
  return t;
}

// The entries the engine's values are kept in, with their fallbacks. Rows with a displayName are
// found under the name that function returns, the others under their fixed name. ThreadParameters
// keeps its own list of the same engine keys, so a row added or renamed here has to be changed
// there too.
const cmdkit::ToolProperties& ThreadEngineRows() {
  using com::Variant;
  using com::VarType;
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid.
  static const cmdkit::ToolProperties rows({
      {.displayName = camprops::StartPointXName, .tag = 280, .engineKey = "CAM_TurningStartPointX",
       .fallback = Variant(5.0), .unitRefresh = true},
      {.displayName = camprops::StartPointZName, .tag = 281, .engineKey = "CAM_TurningStartPointZ",
       .fallback = Variant(1.0), .unitRefresh = true},
      {.displayName = camprops::StartPosZName, .tag = 311, .engineKey = "StartPosZ", .fallback = Variant(0.2),
       .unitRefresh = true},
      {.displayName = camprops::EndPosZName, .tag = 314, .engineKey = "EndPosZ", .fallback = Variant(-2.0),
       .unitRefresh = true},
      {.name = "Speed", .tag = -9, .engineKey = "Speed", .fallback = Variant(1300.0)},
      {.name = "Feed", .tag = -10, .engineKey = "Feed", .fallback = Variant(4.5)},
      {.name = "CAM_SpeedFactor", .tag = -14, .engineKey = "CAM_SpeedFactor", .fallback = Variant(1.0)},
      {.name = "CAM_FeedFactor", .tag = -15, .engineKey = "CAM_FeedFactor", .fallback = Variant(1.0)},
      {.name = "StartPosX", .tag = -310, .engineKey = "StartPosX", .fallback = Variant(3.0), .unitRefresh = true},
      {.name = "CAM_LatheThreadDiameter", .tag = -312, .engineKey = "CAM_LatheThreadDiameter",
       .fallback = Variant(1.0), .unitRefresh = true},
      {.name = "CAM_LatheThreadPitch", .tag = -321, .engineKey = "CAM_LatheThreadPitch", .fallback = Variant(0.1),
       .unitRefresh = true},
      {.name = "CAM_LatheThreadDepth", .tag = -313, .engineKey = "CAM_LatheThreadDepth", .fallback = Variant(0.05),
       .unitRefresh = true},
      {.name = "CAM_LatheDepthFirstPass", .tag = -317, .engineKey = "CAM_LatheDepthFirstPass",
       .fallback = Variant(0.05), .unitRefresh = true},
      {.name = "CAM_LatheThreadPassCount", .tag = -324, .type = VarType::I2, .engineKey = "CAM_LatheThreadPassCount",
       .fallback = Variant(int16_t{1}), .unitRefresh = true},
      {.name = "CAM_LatheThreadPassDepth", .tag = -325, .type = VarType::String,
       .engineKey = "CAM_LatheThreadPassDepth", .fallback = Variant("0.05:")},
      {.name = "CAM_LatheThreadTaper", .tag = -322, .engineKey = "CAM_LatheThreadTaper", .fallback = Variant(0.0)},
      {.name = "CAM_LatheThreadStartNumber", .tag = -323, .type = VarType::I2,
       .engineKey = "CAM_LatheThreadStartNumber", .fallback = Variant(int16_t{1}), .unitRefresh = true},
      {.name = "CAM_LatheThreadInfeed", .tag = -318, .type = VarType::I2, .engineKey = "CAM_LatheThreadInfeed",
       .fallback = Variant(int16_t{1})},
      {.name = "CAM_LatheThreadPullOut", .tag = -315, .type = VarType::String, .engineKey = "CAM_LatheThreadPullOut",
       .fallback = Variant("Straight")},
      {.name = "CAM_LatheThreadCycle", .tag = -316, .type = VarType::String, .engineKey = "CAM_LatheThreadCycle",
       .fallback = Variant("G76"), .unitRefresh = true},
      {.name = "CAM_LatheThreadHand", .tag = -320, .type = VarType::String, .engineKey = "CAM_LatheThreadHand",
       .fallback = Variant("Right Hand")},
      {.name = "CAM_LatheThreadDirection", .tag = -319, .type = VarType::String,
       .engineKey = "CAM_LatheThreadDirection", .fallback = Variant("External")},
      {.name = "CAM_LatheThreadSpindleRotation", .tag = -326, .type = VarType::String,
       .engineKey = "CAM_LatheThreadSpindleRotation", .fallback = Variant("Normal")},
  });
  return rows;
}

const cmdkit::ToolProperties& ThreadCommonRows() {
  static const cmdkit::ToolProperties rows(
      {lathecmd::UnitsRow(-289), lathecmd::GroupRow(), lathecmd::ToolNumberRow(), lathecmd::WorkOffsetRow()});
  return rows;
}

lathecmd::CycleTraits LatheThreadTraits() {
  lathecmd::CycleTraits t = lathecmd::MakeCycleTraits(
      kOperationWord, kEngineProgId, lathecmd::CycleTextsOf<text>(&Text), ThreadEngineRows(), ThreadCommonRows());
  // These two must match the names of the speed and feed rows in ThreadEngineRows.
  t.speedRow = "Speed";
  t.feedRow = "Feed";
  t.direction = lathecmd::ContourDirection::BlankOnLeft;
  return t;
}

// ---------------------------------------------------------------- the start and the end

bool WFLatheThreadTool::OnStart() {
  // The state of an earlier run is cleared before the base class starts, so a start that fails
  // leaves no old graphic, step or window behind.
  step_ = ThreadStep::Line;
  threadLine_ = startMark_ = endMark_ = toolOutline_ = nullptr;
  viewWindow_ = 0;
  if (!CycleCommand::OnStart()) return false;
  // Read after the base start. ToolStillThreads lets this tool number pass without asking again
  // whether the tool can thread.
  startToolNumber_ = curToolNumber_;
  return true;
}

// The base class runs first, because the two positions are then read from the tool's entries.
bool WFLatheThreadTool::OnMakeProperties(host::Tool& tool) {
  CycleCommand::OnMakeProperties(tool);
  MakeThreadLine();
  // These are the values TakeOverPositions compares with to see whether something was typed. An
  // entry that is missing or unreadable counts as 0.
  threadStartZ_ = EntryPosition(camprops::StartPosZName()).value_or(0);
  threadEndZ_ = EntryPosition(camprops::EndPosZName()).value_or(0);
  return false;
}

// Works through millimetres whatever the two units are. An inch tool with 20 threads per inch
// gives 25.4 / 20 = 1.27 mm, returned as 1.27 for a millimetre job and 0.05 for an inch job.
std::optional<double> ToolThreadPitch(const jobstore::CAMTool& tool, bool inch) {
  double pitch = 0;
  std::string measure;
  try {
    const com::Variant v = tool.GetPropByName("CAM_ToolPitch");
    if (!v.IsNumeric()) return std::nullopt;
    pitch = v.ToDouble();
    measure = tool.GetPropByName("Measure").ToString();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;  // a tool whose pitch cannot be read proposes none
  }
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  // This also keeps the division below from dividing by zero.
  if (!(pitch > 0) || !std::isfinite(pitch)) return std::nullopt;
  // An inch tool's pitch is in threads per inch, a millimetre tool's in millimetres.
  double mm = 0;
  if (measure == "mm")
    mm = pitch;
  else if (measure == "in")
    mm = kMillimetresPerInch / pitch;
  else
    return std::nullopt;
  // A measure other than "mm" or "in" has already returned nothing, since the pitch could not be
  // interpreted without its unit.
  return inch ? mm / kMillimetresPerInch : mm;
}

// The result is proportional to the pitch and so keeps its unit: 1.5 mm gives 0.9201 mm.
double ThreadDepthForPitch(double pitch) { return kThreadDepthPerPitch * pitch; }

// The tool's pitch, the depth of a 60 degree external thread of that pitch, and a first
// pass of a quarter of it, so the cycle spreads the cut over several passes.
void WFLatheThreadTool::TakeToolCuttingData(jobstore::CAMTool& tool, bool inch) {
  const auto pitch = ToolThreadPitch(tool, inch);
  // Without a usable pitch all three entries keep their values, so pitch, depth and first pass
  // change together or not at all.
  if (!pitch) return;
  const double depth = ThreadDepthForPitch(*pitch);
  SetEntry("CAM_LatheThreadPitch", com::Variant(*pitch));
  SetEntry("CAM_LatheThreadDepth", com::Variant(depth));
  // For a pitch of 1.5 the depth is 0.9201 and the first pass 0.230025.
  SetEntry("CAM_LatheDepthFirstPass", com::Variant(depth * kFirstPassShare));
}

// Two vertices at the origin, the second without pen: the line shows nothing yet.
void WFLatheThreadTool::MakeThreadLine() {
  auto d = RunDrawing();
  // Without a drawing threadLine_ stays null. Moves and clicks then do nothing, and Finish stops
  // because Highlighted is false.
  if (!d) return;
  threadLine_ = d->Graphics().Add(lathecmd::kPreviewKind);
  threadLine_->Vertices().Add(0, 0, 0);
  // The pen flag of this second vertex doubles as the "something is highlighted" state that
  // Highlighted reads. Vertex 0 is the start end of the thread and vertex 1 the finish end,
  // throughout the command.
  threadLine_->Vertices().Add(0, 0, 0, false);
  threadLine_->SetProperty("PenColor", com::Variant(lathecmd::kRed));
  threadLine_->SetProperty("PenWidth", com::Variant(kThreadLineWidth));
}

// A marker is a line from the axis at (x, 0) up to (x, y). UpdatePosition relies on that vertex
// order. Null without a drawing, which UpdatePosition takes as "no marker yet".
host::GraphicPtr WFLatheThreadTool::MakeMark(double x, double y, int32_t color) {
  auto d = RunDrawing();
  if (!d) return nullptr;
  auto mark = d->Graphics().Add(lathecmd::kPreviewKind);
  mark->Vertices().Add(x, 0, 0);
  mark->Vertices().Add(x, y, 0);
  mark->SetProperty("PenColor", com::Variant(color));
  mark->SetProperty("PenWidth", com::Variant(int16_t{0}));
  return mark;
}

void WFLatheThreadTool::OnCleanUp() {
  step_ = ThreadStep::Line;
  // The graphics of a drawing closed meanwhile went with it.
  if (RunDrawing()) {
    lathecmd::DeletePreview(threadLine_);
    lathecmd::DeletePreview(startMark_);
    lathecmd::DeletePreview(endMark_);
    lathecmd::DeletePreview(toolOutline_);
  }
  // The pointers are dropped even when the drawing is gone, so nothing here refers to its graphics
  // afterwards.
  threadLine_ = startMark_ = endMark_ = toolOutline_ = nullptr;
  CycleCommand::OnCleanUp();
}

// The order must follow the MenuItem enum, because OnMenuCommand receives the index. One Step Back
// and Finish depend on an accepted line, so their flag changes with the step.
std::vector<cmdkit::MenuEntry> WFLatheThreadTool::MenuEntries() const {
  const bool picked = step_ != ThreadStep::Line;
  return {{Text(text::kSetup), "", "", true},
          {Text(text::kOneStepBack), "", "", picked},
          {Text(text::kFinish), "", "", picked},
          {Text(text::kCancel), "", "", true}};
}

// Only Setup and One Step Back are handled here. The index of Finish is handed over in the command
// table, and its work is done in OnFinish.
void WFLatheThreadTool::OnMenuCommand(int32_t index) {
  if (index == kSetupItem) Setup().DoModal(kSetupKind, HostTool());
  if (index == kOneStepBackItem) StepBack();
}

void WFLatheThreadTool::EnterStep(ThreadStep step, int32_t prompt) {
  // Set before the menu is refreshed, since MenuEntries reads the step.
  step_ = step;
  Prompt(Text(prompt));
  RefreshMenu();
}

// ---------------------------------------------------------------- the pointer

// False (after the box of a tool that cannot thread) when the command must end.
bool WFLatheThreadTool::ToolStillThreads() {
  auto store = Store();
  auto tools = store ? store->GetToolSet() : nullptr;
  // With no store or tool set there is nothing to check against, and the command goes on.
  if (!tools) return true;
  auto tool = tools->ToolCount() > 0 ? tools->GetSelectedTool() : nullptr;
  // An empty tool set, or one with no selected tool, ends the command without a box.
  if (!tool) return false;
  curToolNumber_ = tool->GetPropByName("ToolNumber").ToI4();
  // The tool the command started with passes at once; a tool selected since then has to be able to
  // do the threading operation.
  if (curToolNumber_ == startToolNumber_ || tool->CanDo(kOperationWord)) return true;
  cmdkit::ParameterCheck(Traits().toolTexts).RefuseTool(*tool);
  return false;
}

void WFLatheThreadTool::MouseMove(const host::ObjectPtr& drawing, const host::ObjectPtr& view,
                                  const host::ObjectPtr& window, int32_t Shift, int32_t x, int32_t y, bool& Cancel) {
  // The command ends before the move is passed on, so no preview follows a tool that cannot
  // thread.
  if (Running() && !ToolStillThreads()) return EndCommand();
  CommandBase::MouseMove(drawing, view, window, Shift, x, y, Cancel);
}

void WFLatheThreadTool::OnMove(const cmdkit::MouseEvent& event) {
  if (!event.view || !threadLine_) return;
  // Remembered so that UpdatePropertiesStatus can tell an Enter pressed in this view from one
  // pressed elsewhere.
  viewWindow_ = event.view->WindowHandle();
  if (step_ == ThreadStep::Line) return HighlightAt(*event.view, event.x, event.y);
  // While an end is being placed, only the pointer's world X counts; the height comes from the
  // thread line. In the Parameters step the pointer moves nothing.
  const double x = WorldPoint(*event.view, event.x, event.y).x;
  if (step_ == ThreadStep::Start) TrackPosition(End::Start, x);
  if (step_ == ThreadStep::End) TrackPosition(End::Finish, x);
}

bool WFLatheThreadTool::Highlighted() const {
  return threadLine_ && threadLine_->Vertices().Item(1)->PenDown();
}

void WFLatheThreadTool::HighlightAt(const host::View& view, int32_t x, int32_t y) {
  if (!threadLine_) return;
  std::optional<ThreadEnds> found;
  if (auto work = WorkContourGraphic()) {
    com::Variant aperture;
    const auto picked = view.Pick(x, y, aperture)->entries;
    // The geometric search runs only if the pick under the pointer includes the work contour's
    // graphic, compared by its ID.
    const bool onWork = std::any_of(picked.begin(), picked.end(),
                                    [&](const host::PickEntry& e) { return e.graphic && e.graphic->ID() == work->ID(); });
    if (onWork) {
      const host::Point3 p = WorldPoint(view, x, y);
      // The search tolerance follows the zoom: a view extent of 100 gives 100 / 50 = 2 world
      // units.
      found = FindThreadLine(WorkContour(), view.ViewSize() / kApertureDivisor, p.x, p.y);
    }
  }
  auto& line = *threadLine_;
  if (!found) {
    // Nothing was shown before either, so there is nothing to redraw.
    if (!Highlighted()) return;
    line.Vertices().Item(1)->SetPenDown(false);
    line.Draw();
    return;
  }
  const Point2 a = VertexAt(line, 0), b = VertexAt(line, 1);
  const auto differs = [](Point2 p, Point2 q) {
    return std::abs(p.x - q.x) > kPoint || std::abs(p.y - q.y) > kPoint;
  };
  // Without this test every pointer move along the same stretch would redraw the line.
  if (Highlighted() && !differs(a, found->a) && !differs(b, found->b)) return;  // drawn already
  // The old stretch is drawn with its pen up before the vertices move, and the new one with the
  // pen down after.
  line.Vertices().Item(1)->SetPenDown(false);
  line.Draw();
  SetVertex(line, 0, found->a);
  SetVertex(line, 1, found->b);
  line.Vertices().Item(1)->SetPenDown(true);
  line.Draw();
}

// Nothing both for an entry that does not exist and for one that holds no finite number, so
// callers need a single test.
std::optional<double> WFLatheThreadTool::EntryPosition(const std::string& name) {
  auto entry = HostTool()->Properties().Find(name);
  return entry ? ReadPosition(entry->Value()) : std::nullopt;
}

void WFLatheThreadTool::TrackPosition(End end, double x) {
  const std::string name = end == End::Start ? camprops::StartPosZName() : camprops::EndPosZName();
  // The position goes through the entry and is read back from it, so the preview stands exactly
  // where the displayed four decimals say.
  HostTool()->Properties().Item(name)->SetValue(com::Variant(PositionText(x)));
  if (const auto z = EntryPosition(name)) UpdatePosition(end, *z);
  // Taking the entries over here keeps a later Enter from seeing a position tracked with the
  // pointer as a typed one. An unreadable entry leaves the last value.
  threadStartZ_ = EntryPosition(camprops::StartPosZName()).value_or(threadStartZ_);
  threadEndZ_ = EntryPosition(camprops::EndPosZName()).value_or(threadEndZ_);
}

// Moves one end of the thread line and its marker to where the line through the accepted
// thread line meets `z`; false, with nothing moved, when that is not above the axis.
bool WFLatheThreadTool::UpdatePosition(End end, double z) {
  host::GraphicPtr mark = end == End::Start ? startMark_ : endMark_;
  // The start marker exists from the accepted line on, the end marker only from the accepted start
  // on. Until then that end cannot be moved.
  if (!threadLine_ || !mark) return false;
  // Computed from lineA_ and lineB_, not from the vertices on screen, so repeated moves keep the
  // slope and add up no rounding. With a level line at height 10, z = 2 puts the vertex at (2, 10)
  // and the marker from (2, 0) to (2, 10).
  const auto y = CrossingAt(lineA_, lineB_, z);
  if (!y) return false;
  lathecmd::HidePreview(*threadLine_);
  lathecmd::HidePreview(*mark);
  SetVertex(*threadLine_, end == End::Start ? 0 : 1, {z, *y});
  SetVertex(*mark, 0, {z, 0});
  SetVertex(*mark, 1, {z, *y});
  lathecmd::ShowPreview(*threadLine_);
  lathecmd::ShowPreview(*mark);
  return true;
}

// ---------------------------------------------------------------- clicks

void WFLatheThreadTool::OnClick(const cmdkit::MouseEvent&) { AcceptClick(); }

// A click accepts what the preview shows, wherever it lands.
void WFLatheThreadTool::AcceptClick() {
  if (!threadLine_) return;
  auto& line = *threadLine_;
  switch (step_) {
    case ThreadStep::Line:
      // A click with no stretch highlighted is ignored, and the command keeps waiting for a line.
      if (!Highlighted()) return;
      // The pick keeps the stretch as it was found, for DeriveThread in OnFinish. The line copy is
      // the one replaced when the start is accepted.
      pickA_ = lineA_ = VertexAt(line, 0);
      pickB_ = lineB_ = VertexAt(line, 1);
      startMark_ = MakeMark(lineA_.x, lineA_.y, lathecmd::kRed);
      return EnterStep(ThreadStep::Start, text::kDefineStart);
    case ThreadStep::Start:
      // The line with its moved start becomes the reference for placing the end.
      lineA_ = VertexAt(line, 0);
      lineB_ = VertexAt(line, 1);
      endMark_ = MakeMark(lineB_.x, lineB_.y, lathecmd::kGreen);
      return EnterStep(ThreadStep::End, text::kDefineEnd);
    case ThreadStep::End:
      // The end is already where the last move put it, so only the step changes.
      return EnterStep(ThreadStep::Parameters, text::kFinishOrCancel);
    case ThreadStep::Parameters:
      return;
  }
}

// ---------------------------------------------------------------- back and reset

void WFLatheThreadTool::ClearPicks() {
  if (threadLine_) {
    // Only the data is reset here; nothing is redrawn. The line graphic itself stays, to be used
    // again for the next pick.
    SetVertex(*threadLine_, 0, {});
    SetVertex(*threadLine_, 1, {});
    threadLine_->Vertices().Item(1)->SetPenDown(false);
  }
  pickA_ = pickB_ = lineA_ = lineB_ = {};
  lathecmd::DeletePreview(startMark_);
  lathecmd::DeletePreview(endMark_);
}

// Goes back to picking the line from whichever step is current. The position entries keep their
// values.
void WFLatheThreadTool::StepBack() {
  ClearPicks();
  EnterStep(ThreadStep::Line, text::kDefineLine);
}

// After a made (or refused) thread: the picks gone, the outline read again from the blank
// as the operation left it, and the thread line drawn after it.
void WFLatheThreadTool::Reset() {
  // The line is hidden while its old vertices are still in place, because ClearPicks moves them
  // without drawing.
  if (threadLine_) lathecmd::HidePreview(*threadLine_);
  ClearPicks();
  if (threadLine_) lathecmd::ShowPreview(*threadLine_);
  RemoveWorkContourGraphic();
  BuildWorkContour(false);
  auto d = RunDrawing();
  if (d && threadLine_ && WorkContourGraphic()) d->Graphics().AddGraphic(threadLine_);
  EnterStep(ThreadStep::Line, text::kDefineLine);
}

// ---------------------------------------------------------------- typed values

void WFLatheThreadTool::UpdatePropertiesStatus(int32_t wParam, int32_t) {
  if (!Running() || wParam != kEnterKey) return;
  auto app = App();
  // Enter in the drawing's own view is the view's; typed values come from the display.
  if (app && viewWindow_ != 0 && app->Windows().FocusWindow() == viewWindow_) return;
  // The tool comes before the positions, and each does nothing if its own value has not changed.
  TakeOverTool();
  TakeOverPositions();
}

void WFLatheThreadTool::TakeOverTool() {
  auto store = Store();
  auto tools = store ? store->GetToolSet() : nullptr;
  auto tool = tools && tools->ToolCount() > 0 ? tools->GetSelectedTool() : nullptr;
  if (!tool) return;
  const int32_t number = tool->GetPropByName("ToolNumber").ToI4();
  // The same tool number keeps the present outline and leaves the entry alone.
  if (number == curToolNumber_) return;
  curToolNumber_ = number;
  SetEntry("ToolNumber", com::Variant(number));
  lathecmd::DeletePreview(toolOutline_);
  auto d = RunDrawing();
  toolOutline_ = lathecmd::CreateToolGraphic().CreateToolContour(kToolOutlineOperation, tools.get(), d.get());
  // Without an outline, or with an empty contour that has no box to place it by, the move and draw
  // are skipped.
  if (!toolOutline_ || WorkContour().NumSegm == 0) return;
  // Its first vertex on the top right corner of the outline's box.
  const Point2 origin = VertexAt(*toolOutline_, 0);
  // Move takes an offset, not a target. With the box corner at (0, 25) and the first vertex at (3,
  // 4) the outline shifts by (-3, 21).
  toolOutline_->Move(WorkContour().xMax - origin.x, WorkContour().yMax - origin.y, 0);
  toolOutline_->Draw();
}

void WFLatheThreadTool::TakeOverPositions() {
  // An unreadable entry is never a change. With a last value of 0.2, typing 0.20005 is none, while
  // 0.201 is one.
  const auto changed = [](double was, const std::optional<double>& now) {
    return now && std::abs(was - *now) > kPositionTolerance;
  };
  if (step_ == ThreadStep::Start) {
    const auto s = EntryPosition(camprops::StartPosZName());
    // The last value is replaced only when the preview could move. A position the line cannot
    // reach therefore still counts as changed at the next Enter.
    if (changed(threadStartZ_, s) && UpdatePosition(End::Start, *s)) {
      threadStartZ_ = *s;
      const Point2 end = VertexAt(*threadLine_, 1);
      // A typed start stands in for the click that accepts it, so the end marker has to be made
      // here as well; without it the end could not be moved below.
      endMark_ = MakeMark(end.x, end.y, lathecmd::kGreen);
      EnterStep(ThreadStep::End, text::kDefineEnd);
    }
  }
  // The step is read again on purpose: after a typed start it is End already, so one Enter can
  // take over both positions. In the Line step nothing is taken over.
  if (step_ != ThreadStep::End && step_ != ThreadStep::Parameters) return;
  const auto s = EntryPosition(camprops::StartPosZName());
  if (changed(threadStartZ_, s) && UpdatePosition(End::Start, *s)) {
    threadStartZ_ = *s;
    // A corrected start keeps the step the user had reached.
    EnterStep(step_, step_ == ThreadStep::End ? text::kDefineEnd : text::kFinishOrCancel);
  }
  const auto e = EntryPosition(camprops::EndPosZName());
  if (changed(threadEndZ_, e) && UpdatePosition(End::Finish, *e)) {
    threadEndZ_ = *e;
    // A typed end leads to the same step as the click that accepts the end.
    EnterStep(ThreadStep::Parameters, text::kFinishOrCancel);
  }
}

// ---------------------------------------------------------------- Finish

void WFLatheThreadTool::RefuseThread(ThreadRefusal refusal) {
  // Callers pass an actual refusal; whatever is neither too short nor too steep gets the text for
  // a start on the stock.
  const int32_t message = refusal == ThreadRefusal::TooShort   ? text::kTooShort
                          : refusal == ThreadRefusal::TooSteep ? text::kTooSteep
                                                               : text::kStartOnStock;
  ui::MessageBox(Text(message), Text(text::kCheckTitle));
  Reset();
}

// Collects what Commit receives, reading the entries as they stand. OnFinish must have written the
// derived values into them first.
std::optional<cmdkit::NamedValues> WFLatheThreadTool::ThreadParameters() {
  using namespace camprops;
  // The entry name is kept apart from the engine key because the four start point and position
  // entries are found under names returned by functions.
  struct Key {
    const char* engineKey;
    std::string entry;
    bool number;
  };
  const Key keys[] = {{"Speed", "Speed", true},
                      {"Feed", "Feed", true},
                      {"CAM_SpeedFactor", "CAM_SpeedFactor", true},
                      {"CAM_FeedFactor", "CAM_FeedFactor", true},
                      {"CAM_TurningStartPointX", StartPointXName(), true},
                      {"CAM_TurningStartPointZ", StartPointZName(), true},
                      {"StartPosX", "StartPosX", true},
                      {"StartPosZ", StartPosZName(), true},
                      {"EndPosZ", EndPosZName(), true},
                      {"CAM_LatheThreadDiameter", "CAM_LatheThreadDiameter", true},
                      {"CAM_LatheThreadPitch", "CAM_LatheThreadPitch", true},
                      {"CAM_LatheThreadDepth", "CAM_LatheThreadDepth", true},
                      {"CAM_LatheDepthFirstPass", "CAM_LatheDepthFirstPass", true},
                      {"CAM_LatheThreadPassCount", "CAM_LatheThreadPassCount", true},
                      {"CAM_LatheThreadPassDepth", "CAM_LatheThreadPassDepth", false},
                      {"CAM_LatheThreadTaper", "CAM_LatheThreadTaper", true},
                      {"CAM_LatheThreadStartNumber", "CAM_LatheThreadStartNumber", true},
                      {"CAM_LatheThreadInfeed", "CAM_LatheThreadInfeed", true},
                      {"CAM_LatheThreadPullOut", "CAM_LatheThreadPullOut", false},
                      {"CAM_LatheThreadCycle", "CAM_LatheThreadCycle", false},
                      {"CAM_LatheThreadHand", "CAM_LatheThreadHand", false},
                      {"CAM_LatheThreadDirection", "CAM_LatheThreadDirection", false},
                      {"CAM_LatheThreadSpindleRotation", "CAM_LatheThreadSpindleRotation", false}};
  // The tool number comes from the command's own state, not from the entry.
  cmdkit::NamedValues values{{"ToolNumber", com::Variant(curToolNumber_)}};
  for (const auto& k : keys) {
    // One numeric entry that cannot be read gives up the whole set, so a partly filled operation
    // is never committed. Text entries are passed on without this test.
    if (k.number && !ReadEntry(k.entry)) return std::nullopt;
    values.emplace_back(k.engineKey, Entry(k.entry));
  }
  return values;
}

// Returns false on every path. The thread is derived and checked first, then written to the
// entries, then checked against the tool, and committed last.
bool WFLatheThreadTool::OnFinish() {
  if (step_ == ThreadStep::Line || !Highlighted()) return false;
  // Uses the line as shown, not the position entries, together with the stretch originally picked.
  const ThreadGeometry t =
      DeriveThread(WorkContour(), VertexAt(*threadLine_, 0), VertexAt(*threadLine_, 1), pickA_, pickB_);
  if (t.refusal != ThreadRefusal::None) {
    // A refused thread loses its picks through Reset, unlike a failed tool check or an unreadable
    // entry below, which leave them in place.
    RefuseThread(t.refusal);
    return false;
  }
  // The derived diameter goes into both the start X and the thread diameter, and all of these
  // entries are written before ThreadParameters reads them.
  SetEntry("StartPosX", com::Variant(t.diameter));
  // Stored as a number, so the engine gets the full value and not the four decimals shown while
  // tracking.
  HostTool()->Properties().Item(camprops::StartPosZName())->SetValue(com::Variant(t.start.x));
  HostTool()->Properties().Item(camprops::EndPosZName())->SetValue(com::Variant(t.end.x));
  SetEntry("CAM_LatheThreadDiameter", com::Variant(t.diameter));
  SetEntry("CAM_LatheThreadTaper", com::Variant(t.taper));
  SetEntry("CAM_LatheThreadDirection", com::Variant(t.internal ? "Internal" : "External"));
  if (!FinishToolCheck()) return false;  // the picks stay for another tool
  auto parameters = ThreadParameters();
  // The picks stay, so the entry can be corrected and Finish chosen again.
  if (!parameters) return false;
  // Without an engine nothing is committed, but the command is still reset for the next pick.
  if (Engine()) Commit(std::move(*parameters), Text(text::kTitle));
  Reset();
  return false;  // the command waits for the next thread
}

void RegisterNcLatheThreadCmd() {
  // The texts go first, because LatheThreadTable takes its menu words from them.
  RegisterTexts();
  cmdkit::RegisterCommand<WFLatheThreadTool>(kProgId, kClsid);
}

}  // namespace lathethreadcmd
