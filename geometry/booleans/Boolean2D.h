#pragma once
// Union, subtraction and intersection of two closed contours of lines and arcs (or one
// full circle each), with true arcs.
//
// A caller first runs RunIntersect on the same two contours in the same order and calls a
// boolean only when that found crossings; to combine them the other way round it exchanges
// the table's IndInt1 and IndInt2 columns. All three methods walk the outlines from
// crossing to crossing; a rule at each crossing picks the direction of travel.
//
// Results: True when every result contour closed. `Conts` then holds the result contours
// in the order they closed, each counter-clockwise, with its segments' derived fields
// recomputed and every other field zero or empty (the caller sets role, flags and box).
// False when the walk could not come back to its start within its guard: `Conts` is then
// empty. Either way the table `Inter` is used up; run RunIntersect again to reuse it.
//
// Bad input raises com::ComError(E_INVALIDARG) before anything is changed: an empty or
// malformed table, a table index outside its contour, an open contour, a contour without
// segments, a segment kind other than Line and Arc in a chain or a Circle alone, an arc or
// circle of radius below 1e-6, a non-finite coordinate.
#include <string>

#include "ContourRecords.h"
#include "Object.h"

namespace geometry {

class Boolean2D : public com::Object {
 public:
  std::string ClassName() const override { return ids::kBoolean2D.progId; }

  // The union: keeps the parts of each outline that lie outside the other.
  bool BoolAdd(const Contour& Cont1, const Contour& Cont2, IntersTwoCont& Inter,
               Contours& Conts) const;
  // Cont1 less Cont2: the parts of Cont1 outside Cont2 and of Cont2 inside Cont1.
  bool BoolSubtract(const Contour& Cont1, const Contour& Cont2, IntersTwoCont& Inter,
                    Contours& Conts) const;
  // The common part: the parts of each outline that lie inside the other.
  bool BoolIntersect(const Contour& Cont1, const Contour& Cont2, IntersTwoCont& Inter,
                     Contours& Conts) const;
};

}  // namespace geometry
