#pragma once
// What the commands ask of the graphics under a click: which pick entry to take (four
// choosers over the host's pick list) and whether a graphic may take part (the graphic
// tests). Nothing here writes to the drawing: a graphic in the default plane is compared
// as if it lay in the drawing's user coordinate system, in memory only, so a pick that is
// cancelled leaves the user's graphics exactly as they were.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "Drawing.h"
#include "HitTest.h"

namespace cmdkit {

// The plane a graphic's matrix puts it in: (A, B, C) its z axis negated, D that axis
// dotted with its origin, as the host's plane query answers. The identity matrix gives
// the default plane (0, 0, -1, 0).
struct WorkPlane {
  double A = 0, B = 0, C = -1, D = 0;
};

// Two plane values are the same when they differ by at most this.
inline constexpr double kPlaneTolerance = 1e-6;

WorkPlane PlaneOfMatrix(const host::Matrix4& m);
// Each of the four values within kPlaneTolerance.
bool SamePlane(const WorkPlane& a, const WorkPlane& b);

// One graphic test over a pick entry.
using EntryTest = std::function<bool(const host::PickEntry&)>;

// The graphic tests and choosers of one drawing.
class Picking {
 public:
  explicit Picking(const host::Drawing& drawing) : drawing_(drawing) {}

  // ---- choosers: each answers the index of the chosen entry in `entries`, or nothing.

  // The qualifying entry whose reported point lies nearest to `at` (distance in space),
  // and nearer than `limit` (the commands pass the view's ViewSize); of equal distances
  // the earlier entry is kept.
  static std::optional<size_t> NearestReported(const std::vector<host::PickEntry>& entries,
                                               const host::Point3& at, double limit,
                                               const EntryTest& qualifies);
  // The last entry of the list that qualifies.
  static std::optional<size_t> LastQualifying(const std::vector<host::PickEntry>& entries,
                                              const EntryTest& qualifies);
  // The qualifying entries from the highest index down: the candidate set whose first
  // member is the pick.
  static std::vector<size_t> QualifyingFromHighest(const std::vector<host::PickEntry>& entries,
                                                   const EntryTest& qualifies);
  // The entries in ascending PickKey order; equal keys keep the host's order. The host's
  // pick list is in that order already, so this is the list as it came.
  static std::vector<host::PickEntry> InPickKeyOrder(std::vector<host::PickEntry> entries);

  // ---- graphic tests

  // The graphic's kind is one of `kinds`.
  static bool IsOfType(const host::Graphic& g, std::initializer_list<std::string_view> kinds);
  // "Thickness" is 0; a graphic without it counts as 0, one whose value is no number as
  // thick.
  static bool HasNoThickness(const host::Graphic& g);
  // Every child graphic (if any) is a "DATA" graphic.
  static bool HasOnlyDataChildren(const host::Graphic& g);
  static bool IsNotExcluded(const host::Graphic& g) { return !g.Excluded(); }
  // "IDsJoinContour" is empty or missing: no joined contour.
  static bool HasNoJoinIds(const host::Graphic& g);
  // A polyline drawn with width: a child graphic with the "Info" (or name)
  // "Line_Width_Cosmetic".
  static bool IsWidthPolyline(const host::Graphic& g);
  // "CIRCLE", "ARC", or a "GRAPHIC" of exactly two vertices.
  static bool IsSimple(const host::Graphic& g);
  // An ellipse or elliptic arc.
  static bool IsElliptic(const host::Graphic& g);

  // Coincidences (constraint kind 1) of the drawing's constraint store bind the graphic.
  bool IsConstrained(const host::Graphic& g) const;
  // Whether a graphic of the picked entries is constrained.
  bool AnyConstrained(const std::vector<host::PickEntry>& entries) const;
  // The plane the graphic works in: its own, or, when that is the default plane, the
  // plane of the drawing's user coordinate system (the graphic is not changed).
  WorkPlane PlaneOf(const host::Graphic& g) const;
  bool InPlane(const host::Graphic& g, const WorkPlane& plane) const;
  // A tie set, in either order, binds the graphic to an operation graphic (regeneration
  // method "CAM.Operation"). A look-up that fails counts as no tie.
  bool IsUsedByOperation(const host::Graphic& g) const;
  bool IsTiedToOperation(const host::Graphic& g) const { return IsUsedByOperation(g); }

 private:
  const host::Drawing& drawing_;
};

}  // namespace cmdkit
