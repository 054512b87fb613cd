// The contour-by-pick command: its table, the probe to the left of a click, the walk
// around the point, the store of the boundary and One Step Back.
#include "ByPickPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "ComError.h"
#include "ContourCommandParts.h"
#include "ContourGeometry.h"
#include "ContourGraphic.h"
#include "DefineIntersections.h"
#include "HostApi.h"
#include "InitializeContour.h"
#include "Lingo.h"
#include "ObjectFactory.h"
#include "PointIntoContour.h"
#include "Texts.h"
#include "UndoScope.h"
#include "Tools.h"

namespace pickcmd {

namespace {

using cmdkit::Picking;

// The numbers of the command's texts: the plain family's table texts, and the others.
constexpr cmdkit::TableTextIds kTableTexts{
    .description = 101, .path = 104, .caption = 105, .tip = 106, .firstPrompt = 103, .modelSpace = 102};
struct text {
  static constexpr int32_t kOneStepBack = 107, kCancel = 108, kUndoName = 109, kNotLast = 111;
};

constexpr lingo::Entry kStrings[] = {
    {101, "NcContourPickCmdPoint"},
    {102, "Kelvor CAM works only in the Model space"},
    {103, "Pick point into contour"},
    {104, "&CAM|&Contours|By &Pick"},
    {105, "By &Pick"},
    {106, "Create CAM Contour By Pick Into Contour"},
    {107, "One Step Back"},
    {108, "Cancel"},
    {109, "Contour By Pick"},
    {110, "CAMContours"},
    {111, "The last change is not this command's contour: nothing was undone"},
};

inline constexpr int32_t kHelpId = 1008;
inline constexpr const char* kContourLayer = "CAMContours";
inline constexpr int32_t kRed = 255;
inline constexpr double kPenWidth = 0.02;
// The probe: its step (and the pick's aperture) is this share of the view's size; it
// starts 1.1 steps left of the click and, past a rejected boundary, 1.1 steps beyond it.
inline constexpr double kStepShare = 100;
inline constexpr double kFirstStep = 1.1;
// The ray from the click to the left that finds the far side of a rejected boundary.
inline constexpr double kFarLeft = 1000000;
// The probe runs to the view's left edge and a third of its diagonal beyond.
inline constexpr double kBeyondEdgeShare = 3;
// The mode word while a pick runs and after it.
inline constexpr int32_t kPickModeWord = 256, kIdleModeWord = 1;

cmdkit::Texts PickTexts() { return cmdkit::Texts(kByPickComponent, kStrings); }

cmdkit::CommandTable ByPickTable() {
  cmdkit::CommandTable table = cmdkit::ContourFamilyTable(PickTexts(), kTableTexts, kHelpId, kCancel);
  table.undoName = PickTexts().Text(text::kUndoName);
  return table;
}

// The graphics a boundary may run along: plain curves without thickness, not compound,
// not rejected.
bool IsUsable(const host::Graphic& g) {
  if (!Picking::IsOfType(g, {"GRAPHIC", "CIRCLE", "ARC", "WFW50Polyline", "WFW30CURVE"})) return false;
  if (!Picking::HasNoThickness(g)) return false;
  if (Picking::IsOfType(g, {"GRAPHIC", "CIRCLE", "ARC"}) && !Picking::HasOnlyDataChildren(g)) return false;
  return Picking::IsNotExcluded(g);
}

host::Point3 ToPlane(const host::Graphic& g, const host::Point3& world) {
  return g.HasIdentityMatrix() ? world : g.Matrix().Inverse().Apply(world);
}
host::Point3 ToWorld(const host::Graphic& g, const host::Point3& p) {
  return g.HasIdentityMatrix() ? p : g.Matrix().Apply(p);
}

double Distance(const host::Point3& a, const host::Point3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

// The state of one pick: the view, the click and the boundaries already passed.
struct ByPickPoint::Probe {
  host::View& view;
  host::Drawing& drawing;
  double step = 0, xPick = 0, yPick = 0, xEnd = 0, probeStart = 0, foundX = 0;
  double clickTime = 0;
  host::Point3 clickWorld = {};
  std::vector<Contour> passed = {};  // closed boundaries that do not hold the click
  host::GraphicPtr hit = {};
};

ByPickPoint::ByPickPoint() : cmdkit::CommandBase(ByPickTable()), clock_(SteadyClock()) {}

bool ByPickPoint::Run(const std::shared_ptr<host::Tool>& tool) {
  // While the host adds constraints by itself, a contour would be tied behind the user's back.
  if (hostapi::HostIsAutoAddConstraint() > 0) return false;
  const bool wasRunning = Running();
  cmdkit::CommandBase::Run(tool);
  if (!wasRunning && Running()) created_.clear();
  return false;
}

bool ByPickPoint::UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled, bool& Checked) {
  cmdkit::CommandBase::UpdateToolStatus(tool, Enabled, Checked);
  if (Enabled && hostapi::HostIsAutoAddConstraint() > 0) Enabled = false;
  return true;
}

std::vector<cmdkit::MenuEntry> ByPickPoint::MenuEntries() const {
  const cmdkit::Texts t = PickTexts();
  return {{t.Text(text::kOneStepBack), "", "", NumCreated() > 0}, {t.Text(text::kCancel), "", "", true}};
}

void ByPickPoint::OnCleanUp() { created_.clear(); }

void ByPickPoint::OnMenuCommand(int32_t index) {
  if (index == kOneStepBack) OneStepBack();
}

void ByPickPoint::OneStepBack() {
  auto d = RunDrawing();
  if (!d || created_.empty()) return;
  if (!d->UndoRecordIfLast(created_.back())) {
    // Something else was recorded since: undoing "one step" would take back the user's work.
    Prompt(PickTexts().Text(text::kNotLast));
    return;
  }
  created_.pop_back();
  RefreshMenu();
}

void ByPickPoint::OnClick(const cmdkit::MouseEvent& event) {
  auto d = RunDrawing();
  if (!d || !event.view || event.drawing != d || event.button != host::kButtonLeft) return;
  const host::Point3 v = event.view->WindowToView(event.x, event.y);
  SetModeWord(kPickModeWord);
  try {
    PickPointNew(*event.view, v.x, v.y);
  } catch (const std::exception&) {
    SetModeWord(kIdleModeWord);
    throw;
  }
  SetModeWord(kIdleModeWord);
}

void ByPickPoint::PickPointNew(host::View& view, double xPick, double yPick) {
  auto d = RunDrawing();
  Probe probe{view, *d};
  probe.step = view.ViewSize() / kStepShare;
  probe.xPick = xPick;
  probe.yPick = yPick;
  probe.xEnd = -view.ViewWidth() / 2 - view.ViewDiagonal() / kBeyondEdgeShare;
  probe.probeStart = xPick - kFirstStep * probe.step;
  probe.clickWorld = view.ViewToWorld({xPick, yPick, 0});
  probe.clickTime = clock_();
  auto boundary = FindBoundary(probe);
  if (boundary && StoreContour(std::move(*boundary), *probe.hit)) RefreshMenu();
}

namespace {

// The first probe position, going left from `start`, at which the view's pick finds
// anything; its entries and the position.
struct ProbeHit {
  double x = 0;
  std::vector<host::PickEntry> entries;
};
std::optional<ProbeHit> ProbeLeft(const host::View& view, double start, double end, double step, double y) {
  for (double x = start; x >= end; x -= step) {
    double px = 0, py = 0;
    view.ViewToWindow({x, y, 0}, px, py);
    com::Variant aperture(step);
    auto found = view.Pick(px, py, aperture);
    if (found && !found->entries.empty()) return ProbeHit{x, found->entries};
  }
  return std::nullopt;
}

// Of the usable entries, the one whose hit lies nearest the click and within a step of
// the probe position.
std::optional<host::PickEntry> NearestUsable(const std::vector<host::PickEntry>& entries, const host::Point3& click,
                                             const host::Point3& probe, double step) {
  std::optional<host::PickEntry> best;
  double bestDistance = 1e14;
  for (const auto& e : entries) {
    if (!e.graphic || !IsUsable(*e.graphic)) continue;
    const double d1 = Distance(e.point, click), d2 = Distance(e.point, probe);
    if (d1 < bestDistance && d2 < step) {
      bestDistance = d1;
      best = e;
    }
  }
  return best;
}

// The usable graphics in the hit graphic's plane, read as contours; `hitIndex` is the
// hit graphic's place among them.
std::vector<Contour> BoundingGraphics(const host::Drawing& d, const host::Graphic& hit, size_t& hitIndex) {
  const Picking picking(d);
  const cmdkit::WorkPlane plane = picking.PlaneOf(hit);
  geometry::InitializeContour reader(geometry::InitializeOptions::ForContourPickCmd());
  std::vector<Contour> out;
  for (const auto& g : d.Graphics().Live()) {
    if (!g->Visible() || !IsUsable(*g) || !picking.InPlane(*g, plane)) continue;
    Contour c;
    try {
      reader.RunInitialize(*g, c, 0, 0);
    } catch (const com::ComError& e) {
      // A graphic the reader refuses (its argument: a point on a circle's centre, a kind it
      // does not read) bounds nothing; the others still do. Any other failure is raised.
      if (e.Hr() != com::E_INVALIDARG) throw;
      continue;
    }
    if (c.NumSegm <= 0) continue;
    c.GrID = g->ID();
    if (g->ID() == hit.ID()) hitIndex = out.size();
    out.push_back(std::move(c));
  }
  return out;
}

// The crossing of the boundary with the ray from (x, y) to the left that lies farthest
// from (x, y); nothing when the ray misses or meets it only at (x, y).
std::optional<geometry::Point> FarthestCrossing(const Contour& boundary, double x, double y) {
  Contour ray;
  geometry::Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x, y, 0};
  s.xyEnd = {x - kFarLeft, y, 0};
  geometry::LineLengthAngle(x, y, x - kFarLeft, y, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  ray.AddSegment(s);
  geometry::IntersTwoCont found;
  if (!geometry::DefineIntersections().RunIntersect(boundary, ray, found)) return std::nullopt;
  std::optional<geometry::Point> far;
  double farthest = 0;
  for (int32_t k = 0; k < found.NumInt; ++k) {
    const double px = found.xInt[static_cast<size_t>(k)], py = found.yInt[static_cast<size_t>(k)];
    const double d = std::hypot(px - x, py - y);
    if (d > farthest) {
      farthest = d;
      far = geometry::Point{px, py};
    }
  }
  return far;
}

}  // namespace

std::optional<Contour> ByPickPoint::FindBoundary(Probe& probe) {
  const geometry::PointIntoContour inside;
  for (;;) {
    const auto found = ProbeLeft(probe.view, probe.probeStart, probe.xEnd, probe.step, probe.yPick);
    if (!found) return std::nullopt;
    probe.foundX = found->x;
    const host::Point3 at = probe.view.ViewToWorld({found->x, probe.yPick, 0});
    const auto entry = NearestUsable(found->entries, probe.clickWorld, at, probe.step);
    if (!entry) {
      probe.probeStart = found->x - probe.step;
      continue;
    }
    const host::Point3 hitPoint = ToPlane(*entry->graphic, entry->point);
    const bool inPassed = std::any_of(probe.passed.begin(), probe.passed.end(), [&](const Contour& c) {
      return inside.PointInsideContour(c, hitPoint.x, hitPoint.y) != -1;
    });
    if (inPassed) {
      probe.probeStart -= probe.step;
      continue;
    }
    size_t hitIndex = 0;
    const std::vector<Contour> graphics = BoundingGraphics(probe.drawing, *entry->graphic, hitIndex);
    const WalkResult walk = WalkAroundPoint(graphics, {hitIndex, hitPoint.x, hitPoint.y, probe.clickTime}, clock_);
    if (walk.end != WalkEnd::Closed) return std::nullopt;
    Contour boundary = walk.boundary;
    RemoveBacktrackPairs(boundary);
    MergeContourSegments(boundary);
    const host::Point3 click = ToPlane(*entry->graphic, probe.clickWorld);
    if (boundary.NumSegm > 0 && inside.PointInsideContour(boundary, click.x, click.y) == 1) {
      probe.hit = entry->graphic;
      return boundary;
    }
    // An open graphic, or an island: go on to the left, past its far side.
    const double beyond = found->x - kFirstStep * probe.step;
    if (boundary.NumSegm == 0) {
      probe.probeStart = beyond;
      continue;
    }
    boundary.GrID = entry->graphic->ID();
    probe.passed.push_back(boundary);
    const auto far = FarthestCrossing(boundary, click.x, click.y);
    if (!far) {
      probe.probeStart = beyond;
      continue;
    }
    const host::Point3 farView = probe.view.WorldToView(ToWorld(*entry->graphic, {far->x, far->y, 0}));
    probe.probeStart = std::min(farView.x - kFirstStep * probe.step, found->x - probe.step);
  }
}

bool ByPickPoint::StoreContour(Contour contour, const host::Graphic& hit) {
  auto d = RunDrawing();
  if (!d->Layers().Item(kContourLayer)) d->Layers().Add(kContourLayer);
  std::shared_ptr<host::UndoRecord> record;
  const bool kept = cmdkit::RunInUndoScope(d, PickTexts().Text(text::kUndoName), [&](cmdkit::UndoScope& scope) {
    auto g = cmdkit::WriteContourGraphic(contour, d->Graphics(), cmdkit::ContourGraphicPreset::ForContourPickCmd());
    scope.Enter(g, host::UndoAction::Added);
    g->SetPenColor(kRed);
    g->SetPenWidth(kPenWidth);
    if (!hit.HasIdentityMatrix()) g->SetMatrix(hit.Matrix());
    g->SetLayer(kContourLayer);
    g->Draw();
    record = scope.RecordPtr();
    return true;
  });
  // Counted only once its record closed, so One Step Back never takes back anything else.
  if (kept && record) created_.push_back(record);
  return kept;
}

void RegisterNcContourPickCmd() {
  com::ObjectFactory::Instance().Register(kByPickProgId, "", [] { return std::make_shared<ByPickPoint>(); });
  host::RegisterToolClass(kByPickProgId);
}

}  // namespace pickcmd
