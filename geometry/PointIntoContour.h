#pragma once
// Point containment. The object is stateless; creating one per call costs nothing.
#include <memory>
#include <string>

#include "ContourRecords.h"
#include "Object.h"

namespace geometry {

class PointIntoContour : public com::Object {
 public:
  std::string ClassName() const override { return ids::kPointIntoContour.progId; }

  // 1 inside the closed contour, 0 on its outline (within 1e-10), -1 outside. The answer
  // is the parity of crossings and does not depend on the running direction; an open
  // contour is read as closed by a chord from its last end to its first start.
  int16_t PointInsideContour(const Contour& Cont, double xP, double yP) const;
};

// PointInsideContour as a free function, for the routines that ask it of their own
// contours: 1 inside, 0 on the outline, -1 outside (-1 for a contour without segments).
// Raises as PointInsideContour does for a malformed contour or a point not finite.
int16_t PointInside(const Contour& Cont, double xP, double yP);
// PointInside of the first start point of `probe`, the usual test of whether one contour
// lies in another that it does not cross; -1 when the probe has no segments.
int16_t FirstPointInside(const Contour& Cont, const Contour& probe);

// A contour prepared once for several containment probes. Every answer is the one
// PointInsideContour gives. With bands, for walks that probe the same contour again and
// again, a probe only visits the pieces that share its horizontal band and reach to the
// right of it; without, each probe looks at every piece but the outline is built only
// once. The contour must stay alive and unchanged while the index is used.
class ContainmentIndex {
 public:
  enum class Banding { Bands, None };
  // Raises as PointInsideContour does for a malformed contour.
  explicit ContainmentIndex(const Contour& Cont, Banding banding = Banding::Bands);
  ~ContainmentIndex();
  ContainmentIndex(const ContainmentIndex&) = delete;
  ContainmentIndex& operator=(const ContainmentIndex&) = delete;

  int16_t PointInside(double xP, double yP) const;
  // Sorts the pieces into bands now, for an index made without them that is going to be
  // probed many more times; the outline already built is kept. Nothing when it has them.
  void AddBands();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace geometry
