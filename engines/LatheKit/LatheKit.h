#pragma once
// What the lathe engines (turning, grooving, lathe cycles) share: the blank finder and the
// operation's starting stock, the tool-orientation binding, the lathe "Trajectory" with
// its per-pass feeds, the written stock graphics and the hand-over of the remaining stock
// to the next lathe operation of the same part.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ContourRecords.h"
#include "Drawing.h"
#include "Failure.h"
#include "LatheContours.h"
#include "Messages.h"
#include "NcJobStore.h"
#include "Object.h"

namespace lathekit {

using geometry::lathe::BlankSplit;
using geometry::lathe::FindSelfIntersections;
using geometry::lathe::FitWorkContourToBlank;
using geometry::lathe::RecenterArcSegment;
using geometry::lathe::StartPointClear;
using geometry::lathe::TrimWorkContourToBlank;

// Pens and names of the stock graphics.
inline constexpr int32_t kRemovedPen = 65280, kLastBlankPen = 16711680;
inline constexpr const char* kRemovedMaterial = "RemovedMaterial";
inline constexpr const char* kLastPartBlank = "LastPartBlank";
// Lathe moves lie just above the profile plane.
inline constexpr double kTrajectoryZ = 0.0001;

// ---- Blank ----------------------------------------------------------------------------

// The part's blank body: the last child of the part graphic whose Name is not "DATA".
host::GraphicPtr FindBlankBody(const host::GraphicPtr& partGraphic);
// The graphic holding the body's outline: the body itself when flat, else its first child
// whose TypeName is neither "DATA" nor "WFW60ACISSOLID" (null when it has none).
host::GraphicPtr BlankProfile(const host::GraphicPtr& body);
// The outline a blank graphic holds, as the contour reader gives it. False, with `out`
// unchanged, when it gives no segment or a coordinate or radius that is not finite;
// `cause` (when given) then says which.
bool ReadBlankOutline(const host::Graphic& g, geometry::Contour& out, std::string* cause = nullptr);
// Whether the body is a solid (z extent of 1e-6 or more, or a solid kind).
bool IsSolidBody(const host::Graphic& body);
// The operation's child of that name, or null.
host::GraphicPtr OperationChild(jobstore::CAMBlockSet& op, const char* name);
// The stock the operation starts from: its own "LastPartBlank", else the part's blank
// profile. False when there is none or it reads as no closed contour; for a blank that is
// there but cannot be read, `cause` (when given) says why, and stays empty for no blank.
bool ReadOperationBlank(jobstore::CAMBlockSet& op, geometry::Contour& blank, std::string* cause = nullptr);
// The selected part's blank as the engine's default start point needs it; false without,
// `cause` as for ReadOperationBlank.
bool ReadSelectedPartBlank(geometry::Contour& blank, std::string* cause = nullptr);
// The failure of a blank that cannot be read, for the operation's refusal `messageId`.
com::Failure BlankFailure(const std::string& cause, int32_t messageId, std::string_view where);
// A "Turning" or "Groove" operation's stored "CAM_TurningDirection" (the side of its work
// contour's run its region lies on) as the user picked it, outside or inside the profile;
// the same call turns a side picked back into the side of the run. Only "External" and
// "Internal" turn: any other text, or another operation, or one without a work contour or
// stock, keeps its text. A contour or stock that is there but cannot be read raises, naming
// the operation and the cause: the side cannot be known then.
std::string DirectionAsPicked(jobstore::CAMBlockSet& op, const std::string& side);

// ---- Tool orientation -----------------------------------------------------------------

struct OrientationDecision {
  bool refused = false;
  std::string bound;                 // the tool's recorded orientation as read ("" when unbound)
  std::string required;              // what this operation needs
  std::optional<std::string> write;  // the value to record on the tool, when any
};
// Decides the tool's "CAM_ToolOrientation" for an operation that needs `required`. With
// `turnFacePair` the pair "TurnExternal"/"Face" is compatible. Nothing is written here.
OrientationDecision DecideToolOrientation(jobstore::CAMBlockSet& op, const std::string& required,
                                          bool turnFacePair);
void WriteToolOrientation(jobstore::CAMBlockSet& op, const std::string& value);

// The numbers of a refusal's text: used-for, the tool's bound orientation, can't-be-used-for,
// the required one, then the operation text.
struct OrientationRefusalTexts {
  int32_t usedFor = 0, cantBeUsedFor = 0, operation = 0;
};
// The orientation a turning (`turn`) or facing cut on `side` (1: external or face, -1:
// internal or back face) needs, decided as DecideToolOrientation does. A refusal is shown
// through `messages` and answers nothing; otherwise the value to record ("" for none).
std::optional<std::string> DecideCutOrientation(jobstore::CAMBlockSet& op, bool turn, int32_t side,
                                                bool turnFacePair, enginekit::Messages& messages,
                                                const OrientationRefusalTexts& texts);

// ---- Trajectory -----------------------------------------------------------------------

// The toolpath as a free "Trajectory" graphic: one child per move at z 0.0001 (a circle as
// two half circles). `feeds` (parallel to the moves, 0 for none) become each child's
// "Feed". Null, with nothing left behind, when it cannot be made whole.
host::GraphicPtr WriteLatheTrajectory(const geometry::Contour& moves,
                                      const std::vector<double>& feeds, host::Drawing& drawing);

// ---- Stock graphics -------------------------------------------------------------------

// The polylines of one lathe run, built before anything is written.
struct StockGraphics {
  host::GraphicPtr newBlank;   // the part's new blank outline
  host::GraphicPtr removed;    // "RemovedMaterial"
  host::GraphicPtr lastBlank;  // "LastPartBlank"
};
// Builds the three polylines as free graphics. False (nothing left behind) when one
// cannot be made.
bool BuildStockGraphics(jobstore::CAMBlockSet& op, const geometry::Contour& newBlank,
                        const geometry::Contour& removed, const geometry::Contour& startBlank,
                        double hatchScale, StockGraphics& out);
// The same with the removed material in pieces: none gives no "RemovedMaterial", one a
// hatched polyline, several a container holding one hatched polyline per piece.
bool BuildStockGraphics(jobstore::CAMBlockSet& op, const geometry::Contour& newBlank,
                        const geometry::Contours& removed, const geometry::Contour& startBlank,
                        double hatchScale, StockGraphics& out);
// Whether the outline's last end meets its first start within 15e-6 in x and in y.
bool OutlineClosed(const geometry::Contour& outline);
// OutlineClosed, and the outline does not cross itself: a boolean on a crossing outline
// gives garbage that must never become a part's blank.
bool OutlineUsable(const geometry::Contour& outline);
// Moves the last end of an outline that OutlineClosed accepts onto its first start, so the
// booleans take it as closed.
void CloseOutline(geometry::Contour& outline);
// Replaces the part's blank (the flat body, or the profile child of a solid body) and the
// operation's "RemovedMaterial" and "LastPartBlank" by the graphics built (an old
// "RemovedMaterial" is only deleted when none was built).
void CommitStockGraphics(jobstore::CAMBlockSet& op, StockGraphics& g);
// Deletes graphics built but not committed.
void DiscardStockGraphics(StockGraphics& g);

// ---- Stock hand-over ------------------------------------------------------------------

// The next lathe operation of the same part after `op` in store order that keeps a
// "LastPartBlank" (null when the chain stops: no next operation of the part, or one
// without that child). Null for an operation the store does not hold.
jobstore::CAMBlockSetPtr NextStockOperation(jobstore::CAMBlockSet& op);
// Gives `next` the remaining stock as its "LastPartBlank" and rebuilds it. When the
// rebuild fails, `onFailed` is called (the engine shows its message, with the cause when the
// rebuild raised one or the stock could not be drawn) and the palette is told to refresh the
// operation's node (OnChange 8); the operation stays in the job.
void HandStockOver(jobstore::CAMBlockSet& op, const geometry::Contour& remaining,
                   const std::function<void(jobstore::CAMBlockSet& next, const std::string& cause)>&
                       onFailed);

// The hatch scale of removed material: 1.0 when the store's units are inch, else 25.0
// (`fallback` when the units system is no number); a store that cannot be read raises.
double HatchScale(double fallback);
// The stock of one run of a lathe cycle.
struct RunStock {
  const geometry::Contour& next;      // the part's new blank
  const geometry::Contours& removed;  // "RemovedMaterial", in pieces (none: no graphic)
  const geometry::Contour& start;     // "LastPartBlank"
  double hatchScale;
};
// Writes one run: the "Trajectory" of `moves` when `writeToolpath`, and the stock graphics
// when `stock` is given. Everything is built before the drawing changes; false, with the
// drawing unchanged, when something cannot be built.
bool WriteRun(jobstore::CAMBlockSet& op, const geometry::Contour& moves, bool writeToolpath,
              const RunStock* stock);

// The text with "%1" and "%2" filled in (a missing place is left out).
std::string FillTwo(std::string text, const std::string& first, const std::string& second);
// HandStockOver whose failure shows text `textId` (the next operation's group name and
// number as %1 and %2) titled `titleId`.
void HandStockOverNaming(jobstore::CAMBlockSet& op, const geometry::Contour& remaining,
                         enginekit::Messages& messages, int32_t textId, int32_t titleId);

}  // namespace lathekit
