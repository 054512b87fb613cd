#pragma once
// What the chain command asks the host while it walks: the graphics under a point of the
// chain's plane, which of them may continue a chain, the two walkers (by geometric
// crossings, or along the coincidences the host's constraint store holds) and the two
// searches for continuations at the chain end. Nothing here writes to the drawing: a
// candidate in the default plane is compared as if it lay in the drawing's UCS, in memory.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ByChainGeometry.h"
#include "Drawing.h"
#include "HitTest.h"
#include "Picking.h"

namespace chaincmd {

// At most this many picks sample one segment; a longer segment gets a wider spacing.
inline constexpr int32_t kMaxSamplesPerSegment = 100000;
// A segment is sampled every ViewSize / 50.
inline constexpr double kSamplesPerViewSize = 50;
// The aperture of the constrained walker's pick at the chain end.
inline constexpr double kCoincidentPickAperture = 1e-5;
// The constrained search picks within ViewSize / 1000.
inline constexpr double kCoincidentSearchFraction = 1000;

// The host side of one click: the drawing and view it came from and the chain's plane.
struct ChainHost {
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<host::View> view;
  host::Matrix4 chainMatrix;       // plane points to world
  host::Matrix4 sourceMatrix;      // the first graphic's own matrix
  cmdkit::WorkPlane plane;
};

// The graphics drawn within `aperture` drawing units (nothing: the host's default) of the
// plane point (x, y), nearest first.
std::vector<host::PickEntry> PickAtPlanePoint(const ChainHost& h, double x, double y,
                                              std::optional<double> aperture);

// The graphic's contour as the chain command reads it, with its GrID.
Contour ReadContour(const host::Graphic& g);

// A kind the geometric chain follows, flat, with only "DATA" children, not excluded.
bool IsChainKind(const host::Graphic& g);

// What a walker reports.
struct WalkAnswer {
  bool canContinue = false;
  int32_t stopIndex = 0;  // written only when canContinue
};

// Walks `c` (the contour of `g`) from segment `start`, appending to `chain`, and stops at
// the first crossing with another graphic (True) or at the chain start (False).
WalkAnswer WalkChain(const ChainHost& h, const host::Graphic& g, const Contour& c, int32_t start,
                     geometry::Point chainStart, Contour& chain);
// Appends the whole of `c` and answers whether a graphic bound coincident to its end
// vertex continues there.
WalkAnswer WalkChainConstrained(const ChainHost& h, const host::Graphic& g, const Contour& c,
                                geometry::Point chainStart, Contour& chain);

// The graphics that may continue the chain at its end (xEnd, yEnd).
struct Candidates {
  bool nothingElse = true;                // the pick found only one graphic
  std::vector<host::GraphicPtr> graphics;  // in pick order
  Contours contours;                       // their contours, with GrID
};
Candidates FindContinuations(const ChainHost& h, double xEnd, double yEnd, const host::Graphic& current);
Candidates FindCoincidentContinuations(const ChainHost& h, double xEnd, double yEnd, const host::Graphic& current);

// The end vertices of a graphic, as every chain reads them.
using cmdkit::EndVertices;
// Of the two end vertices the one at (x, y), the second when both are; nothing when none.
std::optional<int32_t> EndVertexAt(const host::Graphic& g, double x, double y);

}  // namespace chaincmd
