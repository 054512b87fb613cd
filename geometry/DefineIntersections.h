#pragma once
// The intersection table of two contours. The object is stateless; creating one per call
// costs nothing.
#include <string>

#include "ContourRecords.h"
#include "Object.h"

namespace geometry {

enum class IntersectMode {
  // Crossings: a point counts for a segment at its end but not at its begin, so a hit at a
  // shared vertex is listed once; when both contours are closed a single point is dropped.
  Crossings,
  // Contacts: every point where the contours meet, segment ends included, and a single
  // contact between two closed contours is kept. Two lines of one direction, or two arcs
  // of one circle, meet where an end of one lies on an end of the other (within 1e-6), when
  // they share no stretch of positive length; when they do, that pair gives no point.
  Contacts,
};

class DefineIntersections : public com::Object {
 public:
  std::string ClassName() const override { return ids::kDefineIntersections.progId; }

  // Empties the table and lists every meeting point, sorted by IndInt1, IndInt2 and the
  // position along the Cont1 segment. True when at least one entry remains. TakePart and
  // Deleted of Inter are left as the caller set them.
  bool RunIntersect(const Contour& Cont1, const Contour& Cont2, IntersTwoCont& Inter) const;
  bool RunIntersect(const Contour& Cont1, const Contour& Cont2, IntersTwoCont& Inter,
                    IntersectMode mode) const;
};

// The same table by testing every pair of segments, without the bounding-box index; the
// reference the indexed search is checked and measured against.
bool RunIntersectAllPairs(const Contour& Cont1, const Contour& Cont2, IntersTwoCont& Inter,
                          IntersectMode mode = IntersectMode::Crossings);

}  // namespace geometry
