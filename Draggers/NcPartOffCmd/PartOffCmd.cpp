// The part-off command on the lathe cycle command base: the cut line, the side previews,
// the typed position and Finish.
#include "PartOffCmd.h"

#include <cmath>

#include "CAMProps.h"
#include "HitTest.h"
#include "HostReport.h"
#include "ObjectFactory.h"
#include "PartOffFace.h"
#include "PartOffTexts.h"
#include "PointIntoContour.h"
#include "Previews.h"
#include "ToolReading.h"
#include "TryConvert.h"

namespace partoffcmd {

namespace {

inline constexpr int32_t kInchUnits = 1;
inline constexpr const char* kWriteReportKey = "NcPartOffCmd.ZPartOff";

host::Point3 WorldPoint(const cmdkit::MouseEvent& event) {
  return event.view->ViewToWorld(event.view->WindowToView(event.x, event.y));
}

// The Z of the cut under the pointer: where a snap to points takes it (an end, a centre or a
// vertex of the part's drawing within the pick aperture, so that a cut picked at a corner is
// at that corner's Z), else the pointer's own; the cut line itself is never snapped to.
double CutZ(const cmdkit::MouseEvent& event, const host::GraphicPtr& cutLine) {
  const host::Point3 free = WorldPoint(event);
  if (!event.drawing || !event.drawing->Application() ||
      host::SnapKindOf(event.drawing->Application()->SnapMode()) != host::SnapKind::Points)
    return free.x;
  const auto snapped = host::SnapPick(*event.drawing, *event.view, event.x, event.y, cutLine.get());
  return snapped ? snapped->x : free.x;
}

// The drawing's linear unit as the engines read it ("mm" for a drawing without one).
std::string DrawingUnit(const std::shared_ptr<host::Drawing>& d) {
  if (!d) return "mm";
  const com::Variant unit = d->Properties().Get("LinearUnitName");
  const std::string text = unit.IsString() ? unit.StringRef() : std::string();
  if (text.empty()) return "mm";
  return text == "\"" ? "in" : text;
}

}  // namespace


cmdkit::CommandTable PartOffTable() {
  cmdkit::CommandTable t = cmdkit::MenuTable(
      kComponent, {.description = Text(text::kDescription), .path = Text(text::kMenuPath),
                   .caption = Text(text::kCaption), .tip = Text(text::kTip)}, kHelpId);
  lathecmd::SetCycleTable<text>(t, &Text, kEventMask, text::kDefineCutLine, kSetupKind, kFinishItem);
  return t;
}

const cmdkit::ToolProperties& PartOffEngineRows() {
  using com::Variant;
  using com::VarType;
  static const cmdkit::ToolProperties rows({
      {.displayName = camprops::StartPointXName, .tag = 280, .engineKey = "CAM_TurningStartPointX",
       .fallback = Variant(1.0)},
      {.displayName = camprops::StartPointZName, .tag = 281, .engineKey = "CAM_TurningStartPointZ",
       .fallback = Variant(1.0)},
      {.displayName = camprops::DepthPassName, .tag = 288, .engineKey = "CAM_TurningDepthOnPass",
       .fallback = Variant(1.0)},
      {.displayName = camprops::ZPartOffName, .tag = 290, .engineKey = "CAM_ZPartOff", .fallback = Variant(-5.0)},
      {.name = "Feed", .tag = -10, .engineKey = "Feed", .fallback = Variant(4.5)},
      {.displayName = camprops::SpeedName, .tag = -9, .type = VarType::I2, .engineKey = "Speed",
       .fallback = Variant(int16_t{1300})},
      {.name = "CAM_FeedFactor", .tag = -15, .type = VarType::I2, .engineKey = "CAM_FeedFactor",
       .fallback = Variant(int16_t{1})},
      {.name = "CAM_SpeedFactor", .tag = -14, .type = VarType::I2, .engineKey = "CAM_SpeedFactor",
       .fallback = Variant(int16_t{1})},
      lathecmd::UnitsRow(-289),
  });
  return rows;
}

const cmdkit::ToolProperties& PartOffCommonRows() {
  static const cmdkit::ToolProperties rows(
      {lathecmd::GroupRow(), lathecmd::ToolNumberRow(), lathecmd::WorkOffsetRow()});
  return rows;
}

lathecmd::CycleTraits PartOffTraits() {
  lathecmd::CycleTraits t = lathecmd::MakeCycleTraits(
      kOperationWord, kEngineProgId, lathecmd::CycleTextsOf<text>(&Text), PartOffEngineRows(), PartOffCommonRows());
  t.pendingNotice = false;
  t.scaledRows = {camprops::ZPartOffName(), camprops::StartPointXName(), camprops::StartPointZName(),
                  camprops::DepthPassName()};
  t.speedRow = camprops::SpeedName();
  t.feedRow = "Feed";
  return t;
}

// ---------------------------------------------------------------- the start and the end

bool WFPartOffTool::OnStart() {
  step_ = PickStep::CutLine;
  rebuildSides_ = false;
  cutLine_ = leftSide_ = rightSide_ = nullptr;
  pieces_ = CutPieces{};
  return CycleCommand::OnStart();
}

bool WFPartOffTool::OnMakeProperties(host::Tool& tool) {
  CycleCommand::OnMakeProperties(tool);
  auto store = Store();
  const com::Variant units = store ? store->GetPropertyByName(cmdkit::kUnitsSystemProperty) : com::Variant();
  hatchScale_ = units.IsNumeric() && units.ToI4() == kInchUnits ? kInchHatchScale : kMetricHatchScale;
  if (store) ShowSelectedFace(*store);
  zPartOffPos_ = Entry(camprops::ZPartOffName()).ToDouble();
  return false;
}

// A part-off taken over from the selected operation keeps the blade's Z; the entry shows
// the face its finished piece keeps, as a pick puts it there.
void WFPartOffTool::ShowSelectedFace(jobstore::NcJobStore& store) {
  auto selected = store.GetSelectedBlockSet();
  if (!selected) return;
  try {
    if (selected->GetPropertyByName("OperationType").ToString() != kOperationWord) return;
    if (const auto face = lathekit::StoredPartOffFace(*selected))
      SetEntry(camprops::ZPartOffName(), com::Variant(*face));
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    // An operation whose position or tool number is no number keeps the entry as the
    // engine gave it.
  }
}

void WFPartOffTool::OnCleanUp() {
  step_ = PickStep::CutLine;
  // The graphics of a drawing closed meanwhile went with it.
  if (RunDrawing()) {
    lathecmd::DeletePreview(cutLine_);
    DeleteSides();
  }
  cutLine_ = leftSide_ = rightSide_ = nullptr;
  CycleCommand::OnCleanUp();
}

std::vector<cmdkit::MenuEntry> WFPartOffTool::MenuEntries() const {
  return {{Text(text::kSetup), "", "", true},
          {Text(text::kFinish), "", "", step_ == PickStep::Parameters},
          {Text(text::kCancel), "", "", true}};
}

void WFPartOffTool::OnMenuCommand(int32_t index) {
  if (index == kSetupItem) Setup().DoModal(kSetupKind, HostTool());
}

void WFPartOffTool::EnterStep(PickStep step, int32_t prompt) {
  step_ = step;
  RefreshMenu();
  Prompt(Text(prompt));
}

// ---------------------------------------------------------------- the cut line

double WFPartOffTool::Clamp(double x) const {
  const auto& work = WorkContour();
  if (x > work.xMax - kCutTolerance) x = work.xMax - kCutTolerance;
  if (x < work.xMin + kCutTolerance) x = work.xMin + kCutTolerance;
  return x;
}

void WFPartOffTool::MouseMove(const host::ObjectPtr& drawing, const host::ObjectPtr& view,
                              const host::ObjectPtr& window, int32_t Shift, int32_t x, int32_t y, bool& Cancel) {
  CommandBase::MouseMove(drawing, view, window, Shift, x, y, Cancel);
  if (Running()) Cancel = true;
}

void WFPartOffTool::OnMove(const cmdkit::MouseEvent& event) {
  if (!event.view || !HasOutline()) return;
  const host::Point3 p = WorldPoint(event);
  if (step_ == PickStep::CutLine) return TrackCutLine(CutZ(event, cutLine_));
  if (step_ != PickStep::Side) return;
  if (rebuildSides_) return RebuildSides();
  ShowSideUnder(p.x, p.y);
}

void WFPartOffTool::TrackCutLine(double x) {
  rebuildSides_ = false;
  x = Clamp(x);
  if (!cutLine_) {
    // The first move only places the line; the entry keeps its value until the next.
    auto d = RunDrawing();
    if (!d) return;
    const auto& work = WorkContour();
    cutLine_ = d->Graphics().Add(lathecmd::kPreviewKind);
    cutLine_->Vertices().Add(x, work.yMin, 0);
    cutLine_->Vertices().Add(x, work.yMax, 0);
    cutLine_->SetProperty("PenColor", com::Variant(lathecmd::kRed));
    cutLine_->SetProperty("PenWidth", com::Variant(0.0));
    return;
  }
  MoveCutLine(x);
  zPartOffPos_ = WriteCutPosition(x);
}

void WFPartOffTool::MoveCutLine(double x) {
  if (!cutLine_) return;
  lathecmd::HidePreview(*cutLine_);
  cutLine_->Vertices().Item(0)->SetX(x);
  cutLine_->Vertices().Item(1)->SetX(x);
  lathecmd::ShowPreview(*cutLine_);
}

double WFPartOffTool::WriteCutPosition(double x) {
  auto entry = HostTool()->Properties().Item(camprops::ZPartOffName());
  const auto text = Setup().GetStringFromDouble(x);
  com::Variant value = text && !text->empty() ? com::Variant(*text) : com::Variant(x);
  try {
    value = value.ChangeType(entry->Value().Type());
    cmdkit::ClearReport(App(), kWriteReportKey);
  } catch (const com::ComError& e) {
    // A text the entry cannot take: the number itself, unformatted.
    cmdkit::ReportOnce(App(), kWriteReportKey, std::string(kComponent) + ": " + e.Description());
    value = com::Variant(x).ChangeType(entry->Value().Type());
  }
  entry->SetValue(value);
  return entry->Value().ToDouble();
}

// ---------------------------------------------------------------- the sides

host::GraphicPtr WFPartOffTool::MakeSide(geometry::Contours& pieces, bool shown) {
  auto d = RunDrawing();
  if (!d) return nullptr;
  auto side = d->Graphics().Add(lathecmd::kPreviewKind);
  for (int32_t i = 0; i < pieces.NumCont; ++i) {
    geometry::Contour piece = pieces.Cont[i];
    auto poly = lathecmd::DrawContourPolyline(piece, *d);
    if (!poly) continue;
    poly->SetProperty("BrushStyle", com::Variant(kHatchStyle));
    poly->SetProperty("BrushScale", com::Variant(hatchScale_));
    poly->SetProperty("BrushColor", com::Variant(lathecmd::kBlankPenColor));
    side->Graphics().AddGraphic(poly);
  }
  side->Draw();
  if (!shown) lathecmd::HidePreview(*side);
  return side;
}

bool WFPartOffTool::PlaceCut(double x) {
  CutPieces pieces;
  if (!SplitAtCut(WorkContour(), x, pieces)) return false;
  pieces_ = std::move(pieces);
  leftSide_ = MakeSide(pieces_.left, true);
  rightSide_ = MakeSide(pieces_.right, false);
  return true;
}

void WFPartOffTool::DeleteSides() {
  lathecmd::DeletePreview(leftSide_);
  lathecmd::DeletePreview(rightSide_);
}

// Shows the side of the first piece under the point, when it is not shown already.
void WFPartOffTool::ShowSideUnder(double x, double y) {
  if (!leftSide_ || !rightSide_) return;
  const geometry::PointIntoContour inside;
  const auto over = [&](const geometry::Contours& pieces) {
    for (int32_t i = 0; i < pieces.NumCont; ++i)
      if (inside.PointInsideContour(pieces.Cont[i], x, y) == 1) return true;
    return false;
  };
  if (over(pieces_.left)) {
    if (leftSide_->Visible()) return;
    lathecmd::HidePreview(*rightSide_);
    lathecmd::ShowPreview(*leftSide_);
  } else if (over(pieces_.right) && !rightSide_->Visible()) {
    lathecmd::HidePreview(*leftSide_);
    lathecmd::ShowPreview(*rightSide_);
  }
}

// The sides again at the held position after a typed one moved the cut; a split that fails
// there is tried once a little further on.
void WFPartOffTool::RebuildSides() {
  rebuildSides_ = false;
  DeleteSides();
  auto entry = HostTool()->Properties().Item(camprops::ZPartOffName());
  double x = entry->Value().ToDouble();
  zPartOffPos_ = x;
  if (!PlaceCut(x)) {
    x += kRebuildNudge;
    if (!PlaceCut(x)) return;
  }
  entry->SetValue(com::Variant(x).ChangeType(entry->Value().Type()));
  zPartOffPos_ = x;
}

// ---------------------------------------------------------------- clicks

void WFPartOffTool::OnClick(const cmdkit::MouseEvent& event) {
  if (!event.view || !HasOutline()) return;
  if (step_ == PickStep::Side) return EnterStep(PickStep::Parameters, text::kDefineParameters);
  if (step_ != PickStep::CutLine) return;
  const double x = CutZ(event, cutLine_);
  const auto& work = WorkContour();
  if (x < work.xMin + kCutTolerance || x > work.xMax - kCutTolerance) return;
  if (!PlaceCut(x)) return;
  // The operation is cut where the pieces were: the entry takes the click's position.
  MoveCutLine(x);
  zPartOffPos_ = WriteCutPosition(x);
  EnterStep(PickStep::Side, text::kDefineSide);
}

// ---------------------------------------------------------------- typed positions

void WFPartOffTool::Cancel(bool& DoItPlease, bool& CanCancel) {
  if (!DoItPlease && Running()) TakeOverTypedPosition();
  CommandBase::Cancel(DoItPlease, CanCancel);
}

void WFPartOffTool::TakeOverTypedPosition() {
  auto entry = HostTool()->Properties().Find(camprops::ZPartOffName());
  if (!entry) return;
  double v = 0;
  try {
    v = entry->Value().ToDouble();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return;  // a text that is no number is not a position
  }
  if (!std::isfinite(v)) return;
  if (HasOutline()) {
    const auto& work = WorkContour();
    if (v > work.xMax - kCutTolerance) v = WriteCutPosition(work.xMax - kCutTolerance);
    if (v < work.xMin + kCutTolerance) v = WriteCutPosition(work.xMin + kCutTolerance);
  }
  if (std::abs(v - zPartOffPos_) <= kCutTolerance) return;
  zPartOffPos_ = v;
  if (!cutLine_) return;
  MoveCutLine(v);
  rebuildSides_ = true;
  EnterStep(PickStep::Side, text::kDefineSide);
}

// ---------------------------------------------------------------- Finish

std::optional<double> WFPartOffTool::SelectedBladeWidth() const {
  auto store = Store();
  auto tools = store ? store->GetToolSet() : nullptr;
  auto tool = tools ? tools->GetToolByPosition(curToolNumber_) : nullptr;
  if (!tool) return std::nullopt;
  return lathekit::BladeWidthOf(*tool, DrawingUnit(RunDrawing()));
}

std::optional<cmdkit::NamedValues> WFPartOffTool::PartOffParameters() {
  using namespace camprops;
  const std::pair<const char*, std::string> keys[] = {{"CAM_ZPartOff", ZPartOffName()},
                                                      {"CAM_TurningStartPointX", StartPointXName()},
                                                      {"CAM_TurningStartPointZ", StartPointZName()},
                                                      {"CAM_TurningDepthOnPass", DepthPassName()},
                                                      {"ToolNumber", "ToolNumber"},
                                                      {"Speed", SpeedName()},
                                                      {"Feed", "Feed"},
                                                      {"CAM_SpeedFactor", "CAM_SpeedFactor"},
                                                      {"CAM_FeedFactor", "CAM_FeedFactor"}};
  // The side left shown falls off: the right one only when the left preview is hidden.
  const bool right = leftSide_ && !leftSide_->Visible();
  cmdkit::NamedValues values;
  for (const auto& [engineKey, entry] : keys) {
    const auto number = ReadEntry(entry);
    if (!number) return std::nullopt;
    if (entry == ZPartOffName()) {
      // The line is the face the finished piece keeps: the blade cuts on the bar's side.
      const auto width = SelectedBladeWidth();
      values.emplace_back(engineKey,
                          com::Variant(width ? lathekit::BladeZ(*number, right, *width) : *number));
      continue;
    }
    values.emplace_back(engineKey, entry == "ToolNumber" ? com::Variant(curToolNumber_) : Entry(entry));
  }
  values.emplace_back("CAM_TurningDirection", com::Variant(right ? "Right" : "Left"));
  return values;
}

bool WFPartOffTool::OnFinish() {
  if (!FinishToolCheck()) return false;
  auto parameters = PartOffParameters();
  if (!parameters) return false;  // the picks stay for a corrected entry
  if (Engine()) Commit(std::move(*parameters), Text(text::kTitle));
  return true;  // the command ends, with or without an operation
}

void RegisterNcPartOffCmd() {
  RegisterTexts();
  cmdkit::RegisterCommand<WFPartOffTool>(kProgId, kClsid);
}

}  // namespace partoffcmd
