#include "LatheRegion.h"

#include <cmath>
#include <exception>
#include <vector>

#include "ComError.h"
#include "ContourGeometry.h"
#include "ContourGraphic.h"
#include "DefineIntersections.h"
#include "LatheKit.h"
#include "Variant.h"

namespace lathecmd {

using geometry::lathe::BlankSplit;

namespace {

// The crossings the intersection finder lists between the blank and a work contour.
int32_t CrossingCount(const Contour& blank, const Contour& work) {
  geometry::IntersTwoCont inter;
  geometry::DefineIntersections().RunIntersect(blank, work, inter);
  return inter.NumInt;
}

bool ClickUsable(double x, double y, double viewSize) {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(viewSize) && viewSize > 0;
}

// Removes graphics drawn by a step that did not finish.
void DeleteAll(std::vector<host::GraphicPtr>& drawn) {
  for (auto& g : drawn)
    if (g) g->Delete();
  drawn.clear();
}

host::GraphicPtr DrawPortion(Contour& portion, host::Drawing& drawing) {
  auto g = DrawContourPolyline(portion, drawing);
  if (!g) return g;
  g->SetPenColor(kPortionPenColor);
  g->SetPenWidth(kPortionPenWidth);
  g->SetName(kPortionName);
  g->Draw();
  return g;
}

// The fitting, the crossing counts and the portion pick; what the regions are built from.
struct WorkPick {
  FitOutcome outcome = FitOutcome::TooFewCrossings;
  bool portionPicked = false;
  Contour portion;
};

WorkPick PickWork(LatheRegion& r, double x, double y, double viewSize, double a0) {
  WorkPick pick;
  if (r.BlankCont.NumSegm <= 0 || r.WorkCont.NumSegm <= 0) return pick;
  geometry::lathe::FitWorkContourToBlank(r.WorkCont, r.BlankCont);
  Contour reversed = r.WorkCont;
  geometry::ReverseContour(reversed);
  const int32_t n = CrossingCount(r.BlankCont, r.WorkCont);
  const int32_t nReversed = CrossingCount(r.BlankCont, reversed);
  if (n < 2) return pick;
  if (n == 2 && nReversed <= 2) {
    pick.outcome = FitOutcome::Accepted;
    return pick;
  }
  pick.outcome = FitOutcome::NoPortion;
  if (!ClickUsable(x, y, viewSize)) return pick;
  if (!geometry::lathe::FindWorkContourPortion(r.WorkCont, r.BlankCont, x, y, viewSize, a0,
                                               pick.portion))
    return pick;
  geometry::lathe::ExtendWorkContourEnds(pick.portion, r.BlankCont);
  pick.outcome = FitOutcome::Accepted;
  pick.portionPicked = true;
  return pick;
}

FitResult BuildRegions(LatheRegion& r, WorkPick& pick, double a0, host::Drawing& drawing,
                       TrimRoutine trim) {
  FitResult result;
  if (pick.portionPicked) r.WorkCont = pick.portion;
  BlankSplit split;
  // No stretch between the crossings can be cut out: the regions would be made of a
  // wrong stretch, so the pick is refused as one that does not cross.
  if (!trim(r.WorkCont, r.BlankCont, split, a0) || split.work.NumSegm <= 0) return result;
  std::vector<host::GraphicPtr> drawn;
  try {
    if (pick.portionPicked) drawn.push_back(result.portion = DrawPortion(pick.portion, drawing));
    host::GraphicPtr gr1 = DrawContourPolyline(split.pieceA, drawing);
    drawn.push_back(gr1);
    host::GraphicPtr gr2 = DrawContourPolyline(split.pieceB, drawing);
    drawn.push_back(gr2);
    r.RegionWorkCont = r.WorkCont;
    r.WorkCont = split.work;
    r.RegionCont1 = std::move(split.pieceA);
    r.RegionCont2 = std::move(split.pieceB);
    r.RegionGr1 = gr1;
    r.RegionGr2 = gr2;
  } catch (const com::ComError& e) {
    DeleteAll(drawn);  // no half-drawn region stays
    // A contour a geometry routine refuses (its argument) is refused as the pick; any other
    // failure ends the command with its cause.
    if (e.Hr() != com::E_INVALIDARG) throw;
    return FitResult{};
  } catch (const std::exception&) {
    DeleteAll(drawn);
    throw;
  }
  result.outcome = FitOutcome::Accepted;
  return result;
}

}  // namespace

host::GraphicPtr DrawContourPolyline(Contour& cont, host::Drawing& drawing) {
  if (cont.NumSegm <= 0) return nullptr;
  return cmdkit::WriteContourGraphic(cont, drawing.Graphics(),
                                     cmdkit::ContourGraphicPreset::ForGroovingCmd());
}

void ShowBlankOutline(LatheRegion& region, jobstore::NcJobStore& store, host::Drawing& drawing) {
  try {
    auto part = store.GetSelectedPart();
    if (!part) return;
    auto body = lathekit::FindBlankBody(part->GetGraphic());
    if (!body) return;
    region.BlankCont = Contour{};
    auto profile = lathekit::BlankProfile(body);
    Contour outline;
    if (!profile || !lathekit::ReadBlankOutline(*profile, outline)) return;
    if (lathekit::OutlineClosed(outline)) lathekit::CloseOutline(outline);
    // The engines refuse a blank that is open or crosses itself: it reads as none here too.
    if (!lathekit::OutlineUsable(outline)) return;
    region.BlankCont = std::move(outline);
    auto g = DrawContourPolyline(region.BlankCont, drawing);
    if (!g) return;
    g->SetProperty("PenWidth", com::Variant(kBlankPenWidth));
    g->SetProperty("PenColor", com::Variant(kBlankPenColor));
    g->Draw();
    region.BlankOutlineGr = g;
  } catch (const com::ComError& e) {
    region.BlankCont = Contour{};
    // A blank the reader refuses (its argument: a text, a vertex that is no number) is no
    // outline, and the pick then finds no crossing. A drawing or store that cannot be read
    // ends the command with its cause instead.
    if (e.Hr() != com::E_INVALIDARG) throw;
  }
}

FitResult FitRegion(LatheRegion& region, double x, double y, double viewSize, double a0,
                    host::Drawing& drawing, TrimRoutine trim) {
  try {
    WorkPick pick = PickWork(region, x, y, viewSize, a0);
    if (pick.outcome != FitOutcome::Accepted) return FitResult{pick.outcome, nullptr};
    return BuildRegions(region, pick, a0, drawing, trim);
  } catch (const com::ComError& e) {
    // A geometry routine that refuses the contour (its argument: a zero chord, say) refuses
    // the pick; any other failure ends the command with its cause.
    if (e.Hr() != com::E_INVALIDARG) throw;
    return FitResult{};
  }
}

std::string RegionSideText(LatheRegion& region, const Contour& chosen, geometry::lathe::SideTrim trim, double a0) {
  return geometry::lathe::RegionSide(region.RegionWorkCont, region.BlankCont, chosen, trim, a0);
}

std::string RegionSideText(const LatheRegion& region, const Contour& chosen) {
  return geometry::lathe::RegionSide(region.RegionWorkCont, region.BlankCont, chosen);
}

std::string RegionPickedSideText(const LatheRegion& region, const Contour& chosen) {
  return geometry::lathe::RegionRadialSide(region.RegionWorkCont, region.BlankCont, chosen);
}

}  // namespace lathecmd
