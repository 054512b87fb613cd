#pragma once
// What the lathe commands (grooving, turning, the lathe cycles) share on top of the lathe
// engines' geometry: the selected part's blank outline, contour records drawn as host
// polylines, the picked work contour fitted against the blank, the portion around the
// click when it crosses more than twice, the two regions of the blank and their side.
#include <string>

#include "ContourRecords.h"
#include "Drawing.h"
#include "Graphic.h"
#include "LatheContours.h"
#include "NcJobStore.h"

namespace lathecmd {

using geometry::Contour;

// The lathe geometry state every lathe command holds, under the names its steps use.
struct LatheRegion {
  Contour BlankCont;                // the selected part's blank outline
  host::GraphicPtr BlankOutlineGr;  // its thin blue polyline
  Contour WorkCont;                 // the picked work contour, fitted and trimmed
  Contour RegionWorkCont;           // the work contour the regions were built from (untrimmed)
  Contour RegionCont1;              // blank from the first crossing to the second, closed
  Contour RegionCont2;              // blank from the second crossing back to the first, closed
  host::GraphicPtr RegionGr1;
  host::GraphicPtr RegionGr2;
};

// Pen of the blank outline (blue) and of a picked portion (red).
inline constexpr double kBlankPenWidth = 0.02;
inline constexpr int32_t kBlankPenColor = 16711680;
inline constexpr double kPortionPenWidth = 0.02;
inline constexpr int32_t kPortionPenColor = 255;
inline constexpr const char* kPortionName = "New";

// The contour as a polyline (a one-"Circle" contour as a host circle) in the drawing's
// graphics, left black with pen width 0 and drawn. Ends closer than 1e-5 close it, and the
// record's last end is moved onto its start. A record without segments draws nothing and
// gives null.
host::GraphicPtr DrawContourPolyline(Contour& cont, host::Drawing& drawing);

// Reads the selected part's blank outline as the lathe engines read it into BlankCont and
// draws it into BlankOutlineGr ("PenWidth" 0.02, "PenColor" 16711680). No part, part
// graphic or blank body: both stay as they were. A blank found but unreadable, open or
// crossing itself: BlankCont is emptied and nothing is drawn.
void ShowBlankOutline(LatheRegion& region, jobstore::NcJobStore& store, host::Drawing& drawing);

enum class FitOutcome {
  Accepted,         // regions built and drawn
  TooFewCrossings,  // the work contour does not cross the blank twice
  NoPortion,        // more than two crossings and no stretch around the click
};

struct FitResult {
  FitOutcome outcome = FitOutcome::TooFewCrossings;
  host::GraphicPtr portion;  // the red "New" polyline, when a portion was picked
};

// The routine that cuts the blank at the work contour (TrimWorkContourToBlank); tests put
// a stand-in here.
using TrimRoutine = bool (*)(const Contour& work, const Contour& blank,
                             geometry::lathe::BlankSplit& out, double a0);

// Fits WorkCont against BlankCont, counts its crossings, picks the portion around the
// click (x, y) with the view size `viewSize` when it crosses more than twice, and builds
// and draws the two regions. `a0` is the base angle of the contour splits. Only Accepted
// changes RegionWorkCont and the regions; WorkCont keeps the fitting's adjustments in
// every case. A contour a geometry routine refuses is refused as TooFewCrossings; a drawing
// or routine that fails otherwise raises its cause, leaving nothing drawn.
FitResult FitRegion(LatheRegion& region, double x, double y, double viewSize, double a0,
                    host::Drawing& drawing,
                    TrimRoutine trim = &geometry::lathe::TrimWorkContourToBlank);

// "External" or "Internal": the side of RegionWorkCont on which the chosen region lies.
std::string RegionSideText(const LatheRegion& region, const Contour& chosen);
// The same after trimming RegionWorkCont in place to its stretch through the blank when
// `trim` asks for it (splits at base angle `a0`), as the turning command decides its side.
std::string RegionSideText(LatheRegion& region, const Contour& chosen, geometry::lathe::SideTrim trim, double a0);
// "External" or "Internal" as the user picked it: the chosen region outside or inside
// RegionWorkCont, whichever way that runs (what the panel shows; the engine reads
// RegionSideText).
std::string RegionPickedSideText(const LatheRegion& region, const Contour& chosen);

}  // namespace lathecmd
