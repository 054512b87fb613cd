/*
 * Turns clicks and menu choices into an in-place edit of one lathe polyline. A click stores the ID
 * of the nearest graphic if it is editable, and that ID is the state the later steps share.
 * Polyline Setup then turns the vertices into rows, lets the setup object's grid change them, and
 * turns the confirmed rows back into vertices. The write goes through an undo scope, moving the
 * points where the layout is unchanged and rebuilding the vertex list otherwise. Clean-up drops
 * the highlight and the stored ID.
 */
#include "LatheProfileEdit.h"

#include "ComError.h"
#include "EditTexts.h"
#include "HitTest.h"
#include "HostObjects.h"
#include "MessageSink.h"
#include "SetupLink.h"
#include "Tools.h"
#include "UndoScope.h"

namespace latheedit {

namespace {

inline constexpr int32_t kHelpId = 1061;
// The event mask of the lathe commands: the drawing events, the mouse, double click,
// selection change, window deactivation and RunTool.
inline constexpr int32_t kLatheEventMask = 0x3004B610;
// Kind code of an outline graphic.
inline constexpr int32_t kPolylineKindCode = 11;
inline constexpr const char* kGridMethod = "DoLathePolylineSetup";
inline constexpr const char* kMessageTitle = "Kelvor CAM";

// The grid's answer: the rows the user confirmed, or nothing when the grid was cancelled or
// could not be shown.
struct GridAnswer {
  bool confirmed = false;
  com::Variant coords, arcParams;
};

// The grid answers through its arguments: Invoke takes the vector by reference, and elements 0, 1
// and 3 are read back after the call. Element 3 goes in as false, so a grid that leaves it alone
// counts as cancelled. A com::ComError passes through to PolylineSetup.
GridAnswer AskGrid(const std::shared_ptr<com::Object>& application, const std::vector<lathecmd::LatheRow>& rows,
                   bool fixPointCount) {
  GridAnswer answer;
  auto setup = host::CreateHostObject(application, cmdkit::kSetupProgId);
  if (!setup) return answer;
  lathecmd::RowsToArrays(rows, answer.coords, answer.arcParams);
  std::vector<com::Variant> args{answer.coords, answer.arcParams, com::Variant(fixPointCount), com::Variant(false)};
  setup->Invoke(kGridMethod, com::InvokeKind::Method, args);
  answer.confirmed = args[3].ToBool();
  answer.coords = args[0];
  answer.arcParams = args[1];
  return answer;
}

}  // namespace

cmdkit::CommandTable EditTable() {
  cmdkit::CommandTable t = cmdkit::MenuTable(
      kComponent, {.description = Text(text::kDescription), .path = Text(text::kMenuPath),
                   .caption = Text(text::kCaption), .tip = Text(text::kTip)}, kHelpId);
  t.wantsUpdates = true;
  t.mask = com::Variant(kLatheEventMask);
  t.firstPrompt = Text(text::kSelectContour);
  t.menuPicture = cmdkit::kMenuPictureSmall;
  t.connectFailureTitle = "NcBoringCmd.Run";
  t.undoName = Text(text::kUndoName);
  t.start.paperUnitInch = false;
  t.status = cmdkit::StatusForm::Lathe;
  // The setup entry takes the finish place, so choosing it ends up in OnFinish, which keeps the
  // run alive.
  t.finishIndex = kPolylineSetupItem;
  t.cancelIndex = kCancelItem;
  return t;
}

// The type name or the kind code is enough to make it a polyline, but the regeneration method must
// match as well.
bool IsEditableContour(const host::Graphic& g) {
  const bool polyline = g.TypeName() == "WFW50Polyline" || g.KindCode() == kPolylineKindCode;
  return polyline && (g.RegenMethod() == "Internal" || g.RegenMethod() == "WFW50Polyline");
}

// Only the ID is kept between events, 0 standing for no pick, and the graphic is looked up again
// at each use. Callers must therefore expect null.
host::GraphicPtr WFTool::Picked() const {
  auto d = RunDrawing();
  return d && pickedId_ != 0 ? d->GraphicByID(pickedId_) : nullptr;
}

// The order must follow MenuItem: setup at index 0, cancel at index 1. Setup is enabled only while
// there is a pick.
std::vector<cmdkit::MenuEntry> WFTool::MenuEntries() const {
  return {{Text(text::kPolylineSetup), Text(text::kPolylineSetupPrompt), "", Picked() != nullptr},
          {Text(text::kCancel), Text(text::kCancel), "", true}};
}

void WFTool::OnClick(const cmdkit::MouseEvent& event) {
  auto d = RunDrawing();
  if (!d || !event.view || event.drawing != d) return;
  com::Variant aperture;
  const auto picks = event.view->Pick(event.x, event.y, aperture);
  if (picks->entries.empty()) return;
  // The host lists the nearest first.
  const host::GraphicPtr g = picks->entries.front().graphic;
  // Only the nearest graphic counts: an editable contour lying behind another graphic is not
  // tried. A refused click leaves an earlier pick as it was.
  if (!g || !IsEditableContour(*g)) {
    ui::MessageBox(Text(text::kCannotEdit), kMessageTitle);
    return;
  }
  pickedId_ = g->ID();
  d->SetHighlight(g);
  g->Draw();
  // Must come after pickedId_ is set, because MenuEntries asks Picked() whether setup is enabled.
  RefreshMenu();
  Prompt(Text(text::kSelectContour));
}

bool WFTool::OnFinish() {
  PolylineSetup();
  Prompt(Text(text::kSelectContour));
  return false;
}

void WFTool::PolylineSetup() {
  auto d = RunDrawing();
  const host::GraphicPtr g = Picked();
  if (!d || !g || g->Vertices().Count() == 0) return;
  const std::vector<lathecmd::LatheRow> rows = lathecmd::ReadLatheRows(g->Vertices());
  // The first vertex's ID decides for the whole polyline: nonzero asks the grid to keep the number
  // of points.
  const bool fixPointCount = g->Vertices().ID(0) != 0;
  GridAnswer answer;
  try {
    answer = AskGrid(App(), rows, fixPointCount);
  } catch (const com::ComError&) {
    // The grid refused what it was given or gave back: nothing is written.
    ui::MessageBox(Text(text::kGridRefused), kMessageTitle);
    return;
  }
  if (!answer.confirmed) return;
  // A confirmed answer can still be unusable. No rows and an empty list are both turned away here,
  // before an undo scope exists.
  const auto edited = lathecmd::RowsFromArrays(answer.coords, answer.arcParams);
  if (!edited || edited->empty()) {
    ui::MessageBox(Text(text::kGridRefused), kMessageTitle);
    return;
  }
  Rewrite(d, g, *edited);
}

namespace {

// Whether the new vertices have the old ones' layout (the same count, arc vertices in the
// same places): then the points move in place and every vertex keeps its ID.
bool SameLayout(const host::Vertices& v, const std::vector<lathecmd::LatheVertex>& vertices) {
  // Five vertices with an arc against three plain points already differ in count. With equal
  // counts, one arc flag in another place is enough for false.
  if (static_cast<size_t>(v.Count()) != vertices.size()) return false;
  for (int32_t i = 0; i < v.Count(); ++i)
    if (((v.Flags(i) & host::VertexArcControl) != 0) != vertices[static_cast<size_t>(i)].arc) return false;
  return true;
}

}  // namespace

void WFTool::Rewrite(const std::shared_ptr<host::Drawing>& d, const host::GraphicPtr& g,
                     const std::vector<lathecmd::LatheRow>& rows) {
  const std::vector<lathecmd::LatheVertex> vertices = lathecmd::LatheVertices(rows);
  host::Vertices& v = g->Vertices();
  cmdkit::UndoScope scope(d, Table().undoName);
  // The graphic enters the scope before its first change, so that the record covers its state
  // before the edit.
  scope.Enter(g);
  if (SameLayout(v, vertices))
    MovePoints(v, vertices);
  else
    Relayout(v, vertices);
  g->Update();
  g->Draw();
  // Reached only when every write went through; an exception on the way skips the Close.
  scope.Close();
}

void WFTool::MovePoints(host::Vertices& v, const std::vector<lathecmd::LatheVertex>& vertices) {
  for (size_t i = 0; i < vertices.size(); ++i) {
    const auto index = static_cast<int32_t>(i);
    // Rows carry no z, so the vertex's own z is read first and written back with the new x and y.
    const host::Point3 p = v.Point(index);
    v.SetPoint(index, {vertices[i].x, vertices[i].y, p.z});
  }
}

void WFTool::Relayout(host::Vertices& v, const std::vector<lathecmd::LatheVertex>& vertices) {
  // The IDs of the point vertices, row by row: a point row keeps its vertex's ID.
  std::vector<int32_t> pointIds;
  for (int32_t i = 0; i < v.Count(); ++i)
    if (!(v.Flags(i) & host::VertexArcControl)) pointIds.push_back(v.ID(i));
  // The IDs have to be collected before this, since clearing removes the vertices they are read
  // from.
  v.Clear();
  for (const lathecmd::LatheVertex& lv : vertices) {
    AppendVertex(v, lv);
    // With points at vertices 0, 1 and 4, row 2 gets the ID of old vertex 4. Arc vertices and rows
    // beyond the old points keep the ID they got when added.
    if (!lv.arc && lv.row >= 0 && static_cast<size_t>(lv.row) < pointIds.size())
      v.SetID(v.Count() - 1, pointIds[static_cast<size_t>(lv.row)]);
  }
}

// An override must append exactly one vertex, because Relayout sets the ID on the last one
// straight after the call.
void WFTool::AppendVertex(host::Vertices& vertices, const lathecmd::LatheVertex& v) {
  vertices.Add(v.x, v.y, 0, true, true, v.arc);
}

void WFTool::OnCleanUp() {
  auto d = RunDrawing();
  // The highlight is cleared only if it is still on the picked graphic, so the comparison must
  // come before the ID is reset.
  if (d && d->Highlight() && d->Highlight()->ID() == pickedId_) d->SetHighlight(nullptr);
  pickedId_ = 0;
}

void RegisterNcLatheProfileEditCmd() {
  cmdkit::RegisterCommand<WFTool>(kProgId, kClsid);
}

}  // namespace latheedit
