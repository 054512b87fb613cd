#pragma once
// CreateOffset: the exact offset of a contour of lines, arcs and circles.
#include <cstdint>
#include <optional>
#include <string>

#include "ContourRecords.h"
#include "Failure.h"
#include "NcGeometryIds.h"
#include "Object.h"

namespace geometry {

class CreateOffset : public com::Object {
 public:
  std::string ClassName() const override { return ids::kCreateOffset.progId; }

  // Offsets Cont0 by abs(OffsetValue). A closed contour goes to the side Direction names
  // ("External": away from the region it encloses; any other text: into it), an open one
  // to the left of its travel when its ClickDirection is not -1 and to the right when it
  // is. Corners between two offset lines are rounded when LineLineInt is 1, 2 or 20 and
  // kept sharp otherwise (up to twice the distance from the vertex); every other corner
  // is rounded. Conts receives the resulting contours, outer loops first. The result is
  // False, with Conts empty, when nothing results or the input is unusable; Cont0 is
  // never changed and nothing is thrown.
  bool RunOffset(const Contour& Cont0, const std::string& Direction, double OffsetValue,
                 const std::string& Sing_Seq, int16_t LineLineInt, Contours& Conts);
  // Why the last RunOffset answered false when its input cannot be offset (a coordinate,
  // radius or distance that is not a finite number, a gap between segments, a kind that is
  // no line, arc or circle: the segment is named) or a routine inside refused its input;
  // nothing when it succeeded or when nothing resulted from a usable input (no room at
  // that distance).
  const std::optional<com::Failure>& LastFailure() const { return lastFailure_; }

 private:
  std::optional<com::Failure> lastFailure_;
};

// The first contour of Cont0's offset (RunOffset) into `out`; false when nothing results at
// that distance. An offset that fails (LastFailure) raises its failure: a caller that reads
// "no room" would otherwise cut short what it makes without a word.
bool FirstOffsetContour(const Contour& Cont0, const std::string& Direction, double OffsetValue,
                        int16_t LineLineInt, Contour& out);

}  // namespace geometry
