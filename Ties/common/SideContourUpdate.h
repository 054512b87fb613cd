#pragma once
// A side border ("OutBorder") kept on its external contour. The side-contour tie records
// where the border's begin, middle and end lie along the contour, as fractions of its
// length; when the contour (or the border) changes, the border is drawn again between the
// recorded places on the current contour, keeping the border graphic itself (its ID, name,
// properties and ties) and replacing its vertices in one step. The side-contour tie and the
// join-contour tie's side update share what is here.
#include <cstdint>
#include <functional>
#include <memory>

#include "ContourRecords.h"
#include "ContourRoles.h"
#include "Drawing.h"
#include "TieRecord.h"

namespace ties {

// The side-contour tie's server, and the name of the graphics it keeps on their contours.
inline constexpr const char* kSideTieProgId = "CAMContoursTie.clsSideTie";
inline constexpr const char* kOutBorderName = geometry::RoleText(geometry::ContourRole::OutBorder);
// The side layout of the record: the same record name as the block-set tie's, other fields.
inline constexpr const char* kSideRecord = "NcBlockSetTieData";

// Where a border lies: its first, last and middle points, and their places along the
// external contour as fractions of its length (negative: not placed on it).
struct SideRecord {
  double xBeg = 0, yBeg = 0, xEnd = 0, yEnd = 0, xMid = 0, yMid = 0;
  double LBeg = 0, LEnd = 0, LMid = 0;
};

// The side record a tie's data holds; false for data of another layout (the block-set
// tie's record of the same name among them) or with a field that is no finite number.
bool ReadSideRecord(const com::Variant& tieData, SideRecord& out);
// The record in its stored layout: xBeg, yBeg, xEnd, yEnd, xMid, yMid, LBeg, LEnd, LMid.
std::shared_ptr<host::TieRecord> SideTieRecord(const SideRecord& r);

// The two graphics of a tied pair: the border is the subject when the subject is named
// "OutBorder" (the border changed), else the subordinate (the contour changed).
struct SidePair {
  host::GraphicPtr contour, border;
  bool borderChanged = false;
};
// Raises ComError (E_INVALIDARG) when either graphic is not in the drawing.
SidePair ContourAndBorder(host::Drawing& d, int32_t idSbj, int32_t idSbd);

// The external contour (or a border) as the side ties and the side-milling engine read it:
// a closed contour counter-clockwise, a circle as two half arcs from angle 0. A graphic
// whose vertices all lie on one point gives no segment: a contour of no length. Raises
// ComError for any other graphic that gives no segment.
geometry::Contour ReadSideContour(host::Graphic& g);

// Whether the border's first and last vertex both still lie on the contour: a pick of
// aperture 1e-5 in the drawing's active view at each finds the contour's graphic. Raises
// ComError (E_FAIL) when the drawing has no view, and for a border without vertices.
bool BorderEndsOnContour(host::Drawing& d, host::Graphic& border, const host::Graphic& contour);

// How a redrawn border writes its arcs: as the join-contour tie draws a border (centre,
// middle point; arcs of a chord up to 1e-3 as their end; ends within 1e-4 closed) or as
// the side-contour tie does (centre, the point a quarter turn on; up to 1e-5 as the end).
enum class BorderForm { JoinTie, SideTie };

// What a redraw did.
enum class Redraw {
  Redrawn,
  NotPlaced,     // a recorded fraction is negative, or the contour has no length
  NotFound,      // the stretch between the new ends cannot be found on the contour
};

// Draws the border again between the recorded places on the contour, from the border's
// old ends where a place lies beyond the contour. `contour` is the external contour as
// ReadSideContour gives it. The new vertex list is complete before the border changes;
// when writing it fails, the border gets its old list back and the error goes on to the
// caller. No graphic is left in the drawing. `duringTransfer`, when set, runs after the
// old vertices are gone (tests fail the transfer there). Then the border is updated.
Redraw RedrawSideBorder(host::Graphic& border, geometry::Contour contour, const SideRecord& r, BorderForm form,
                        const std::function<void()>& duringTransfer = {});

// The join-contour tie's side update: the border of the tied pair (idSbj, idSbd), whichever
// of the two it is, is brought back onto its external contour after the contour was
// rebuilt. Nothing changes when the border is the subject, when both its ends still lie
// on the contour, or when the record cannot place it. Always false. Raises ComError, with
// nothing changed, for a pair that is not tied, a tie set without a tie or a side record,
// or a contour that gives no segment.
bool UpdateSideContour(host::Drawing& drawing, long idSbj, long idSbd);

}  // namespace ties
