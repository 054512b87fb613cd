#pragma once
// The leads of a contour as plain values: the vertex lists of a lead-in before the
// contour's start and a lead-out after its end, in a line or an arc style, on the side the
// user clicked. The preview draws these lists and the stored contour is built from the same
// lists, so what the user saw at the click is what is stored.
#include <optional>
#include <vector>

#include "ContourRecords.h"

namespace leadcmd {

enum class LeadKind { Line, Arc };

// The lead style of the "In/Out Lead Style" form.
struct LeadStyle {
  LeadKind kind = LeadKind::Line;
  double lineLength = 1.0;
  double lineAngle = 0.785398163397448;  // radians
  double arcDistance = 1.0;              // of the free end from the contour's tangent
  double arcRadius = 0.5;
  double toolDiameter = 0.5;
  bool leadIn = true;
  bool leadOut = true;
  bool mirror = false;  // the lead-out on the other side
};

// A point of the plane, with the direction of travel there (radians).
struct DirectedPoint {
  double x = 0, y = 0, angle = 0;
};

// The ends of a contour: where it starts and where it ends, with their directions.
struct ContourEnds {
  DirectedPoint start, end;
};

// One vertex of a lead polyline; `arc` marks the centre and the sense point of an arc
// group (the host's arc vertices).
struct LeadVertex {
  double x = 0, y = 0;
  bool arc = false;
};

// The two lead polylines; an empty list is a lead that is not added.
struct LeadPolylines {
  std::vector<LeadVertex> in, out;
};

// A cursor closer than this to the tangent at the picked point shows no side.
inline constexpr double kLeastSideDistance = 1e-6;

// The side of `cursor` from the line through `picked` in direction `picked.angle`: +1 left,
// -1 right, nothing when it lies within kLeastSideDistance of the line.
std::optional<int> SideOf(const DirectedPoint& picked, double cursorX, double cursorY);

// The lead polylines for side `side` (+1 or -1). With t the direction and n the normal
// turned left at an end, s the side and sOut = -s when mirrored, else s:
// - line lead-in: S = Ps - |L cos A| t + s |L sin A| n, then Ps;
//   line lead-out: Pe, then E = Pe + |L cos A| t + sOut |L sin A| n;
// - arc lead-in: S = Ps - R t + s H n; Pa = Ps - R t + s R n; C = Ps + s R n (arc vertex);
//   Ps (arc vertex); Ps;
//   arc lead-out: Pe; C = Pe + sOut R n (arc vertex); Pb = Pe + R t + sOut R n (arc
//   vertex); Pb; E = Pe + R t + sOut H n.
LeadPolylines ComputeLeads(const ContourEnds& ends, const LeadStyle& style, int side);

// The free end of a lead (where the tool circle sits): the first vertex of a lead-in, the
// last of a lead-out. The list must not be empty.
LeadVertex FreeEnd(const std::vector<LeadVertex>& lead, bool leadIn);

// The contour with its leads: the lead-in's segments, the contour's own (a "Circle" as two
// counter-clockwise halves from its start), the lead-out's; pieces of 1e-7 or less are
// left out; lines within 1e-7 of one direction and arcs of one circle are joined.
// E_INVALIDARG for a contour without segments.
geometry::Contour ContourWithLeads(geometry::Contour contour, const LeadPolylines& leads, LeadKind kind);

// The ends of a contour read from a graphic. E_INVALIDARG for a contour without segments.
ContourEnds EndsOf(const geometry::Contour& contour);

}  // namespace leadcmd

namespace host {
class Graphic;
}

namespace leadcmd {

// The direction of travel at (x, y) on the contour read from `picked`: the first segment
// that holds the point decides (a line its direction, an arc or circle its tangent in its
// sense); nothing when no segment holds it. Tolerances come from the picked graphic.
std::optional<double> DirectionAt(const geometry::Contour& contour, const host::Graphic& picked, double x, double y);

}  // namespace leadcmd
