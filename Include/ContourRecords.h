#pragma once
// The contour records every subsystem passes around: a segment (line, arc or full circle),
// a contour (an ordered chain of segments with its role and flags), a set of contours and
// the intersection table of two contours.
//
// They are plain value types: copying one copies its strings and arrays. Each count field
// (`NumSegm`, `NumCont`, `NumInt`) sits beside its array and says how many elements are in
// use; readers go by the count, never by the array size, because producers may size an
// array larger than its count. The Add... functions append and keep both in step.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "NcGeometryIds.h"

namespace geometry {

namespace detail {
// Writes `value` at `index`, growing the array when it is too short; elements past the
// index are left as they were (readers go by the count).
template <class T>
void PutAt(std::vector<T>& v, size_t index, const T& value) {
  if (index < v.size()) {
    v[index] = value;
  } else {
    v.resize(index);
    v.push_back(value);
  }
}

inline size_t UsedCount(int32_t count) {
  return static_cast<size_t>(count < 0 ? 0 : count);
}
}  // namespace detail

// Role texts of `Contour::ConType`.
namespace contype {
inline constexpr const char* kExternal = "External";
inline constexpr const char* kInternal = "Internal";
inline constexpr const char* kExternalBase = "ExternalBase";
inline constexpr const char* kInternalBase = "InternalBase";
inline constexpr const char* kOutBorder = "OutBorder";
inline constexpr const char* kInBorder = "InBorder";
inline constexpr const char* kInBorderOffset = "InBorderOffset";
inline constexpr const char* kExternalBaseDivided = "ExternalBaseDivided";
inline constexpr const char* kInternalDivided = "InternalDivided";
inline constexpr const char* kDivided = "Divided";
inline constexpr const char* kExternalFinish = "ExternalFinish";
inline constexpr const char* kInternalFinish = "InternalFinish";
inline constexpr const char* kIntExt = "IntExt";
inline constexpr const char* kIntExtFinish = "IntExtFinish";
inline constexpr const char* kLast = "Last";
inline constexpr const char* kLastInt = "LastInt";
}  // namespace contype

// Kinds of `Segment::SegType`.
namespace segtype {
inline constexpr const char* kLine = "Line";
inline constexpr const char* kArc = "Arc";
inline constexpr const char* kCircle = "Circle";
}  // namespace segtype

struct Segment {
  std::string SegType;                // "Line", "Arc" or "Circle"
  std::array<double, 3> xyBeg{};      // start x, y, z
  std::array<double, 3> xyEnd{};      // end x, y, z
  std::array<double, 3> xyCent{};     // centre of an Arc or Circle
  std::array<double, 3> xyMid{};      // point half-way along an Arc
  std::array<double, 3> Alp{};        // direction of travel at start and end, radians
  double L = 0;                       // length of a Line (0 below 1e-6)
  double R = 0;                       // radius of an Arc or Circle
  int16_t Rot = 0;                    // 1 counter-clockwise, -1 clockwise
  int16_t Distinct = 0;               // 1 when `xyMid` lies on the side the arc runs
  int32_t iSegmInit = 0;              // source segment of an offset segment, -1 corner arc
  bool Deleted = false;               // dropped by a clean-up step
  std::string Type;                   // carried along only
  int32_t Parent = 0;                 // piece number within a segment list
  bool TakePart = false;              // working mark of loop-assembling walks
  int16_t UpDown = 0;                 // 0 rapid, 1 cutting, 2 feed down
  bool Divided = false;               // carried along only
  std::array<int32_t, 3> IndexInt{};  // carried along only
  std::string GCodeStr;               // carried along only
  int32_t SegID = 0;                  // carried along only

  // Kind tests run in every inner loop: a length test first, then the few characters.
  bool IsLine() const { return Is(segtype::kLine, 4); }
  bool IsArc() const { return Is(segtype::kArc, 3); }
  bool IsCircle() const { return Is(segtype::kCircle, 6); }

  bool operator==(const Segment&) const = default;

 private:
  bool Is(const char* kind, size_t length) const {
    return SegType.size() == length && SegType.compare(0, length, kind, length) == 0;
  }
};

// A defect below the drawing's accuracy that the contour reader mended, where the drawing
// program and the machinist see one sound outline: what it was, its size and where.
struct ContourHeal {
  enum class Kind {
    DoubledVertex,  // two vertices on one place: the zero-length piece between them dropped
    ShortPiece,     // a piece shorter than the accuracy (a back-step, a spike) taken out
    Overlap,        // a piece running back along the one before it, merged with it
    Gap,            // ends that missed each other by less than the accuracy, joined
    SplitArc        // arcs of one circle meeting end to end, made the one arc they stand for
  };
  Kind kind = Kind::ShortPiece;
  // The piece's length, the overlap's length, the gap's width or the split arc's radius.
  double size = 0;
  double x = 0, y = 0;
  int32_t pieces = 0;  // how many arcs a split arc was in
  bool operator==(const ContourHeal&) const = default;
};

struct Contour {
  int32_t NumSegm = 0;
  std::vector<Segment> Segm;  // elements 0 .. NumSegm - 1 are in use
  int16_t ClockWise = 0;      // carried along only; orientation is computed
  bool TakePart = false;
  int32_t ParentIndex = -1;  // contour of the same set this one was made from
  bool Deleted = false;
  std::string ConType;  // role, see namespace contype
  int32_t OffsetID = 0;
  int16_t ClickDirection = 0;  // side the user picked on, 1 or -1
  bool Closed = false;
  int32_t GrID = 0;    // host graphic the contour stands for
  double xMax = -1e8;  // bounding box, filled by the steps that need it
  double xMin = 1e8;
  double yMax = -1e8;
  double yMin = 1e8;
  // What the reader mended as it made the contour from its graphic (empty for a sound one).
  std::vector<ContourHeal> Heals;

  // Appends a segment after the NumSegm used ones (reusing a spare element when the array
  // is larger than the count) and counts it.
  void AddSegment(const Segment& s) {
    const size_t used = detail::UsedCount(NumSegm);
    detail::PutAt(Segm, used, s);
    NumSegm = static_cast<int32_t>(used + 1);
  }

  // Drops every segment.
  void ClearSegments() {
    NumSegm = 0;
    Segm.clear();
  }

  bool operator==(const Contour&) const = default;
};

struct Contours {
  int32_t NumCont = 0;
  std::vector<Contour> Cont;  // elements 0 .. NumCont - 1 are in use

  void AddContour(const Contour& c) {
    const size_t used = detail::UsedCount(NumCont);
    detail::PutAt(Cont, used, c);
    NumCont = static_cast<int32_t>(used + 1);
  }

  void Clear() {
    NumCont = 0;
    Cont.clear();
  }

  bool operator==(const Contours&) const = default;
};

// The intersections of a first and a second contour. The six arrays are parallel and
// indexed 0 .. NumInt - 1. `NumInt` is a 32-bit count: two long contours may cross more
// often than a 16-bit count could hold.
struct IntersTwoCont {
  int32_t NumInt = 0;
  std::vector<double> xInt;
  std::vector<double> yInt;
  std::vector<int32_t> IndInt1;  // segment of the first contour
  std::vector<int32_t> IndInt2;  // segment of the second contour
  std::vector<bool> TakePart;    // working flags of the boolean walk
  std::vector<bool> Deleted;

  // Appends one meeting point to the four position arrays; the working flags are left to
  // the walks that use them.
  void AddEntry(double x, double y, int32_t ind1, int32_t ind2) {
    const size_t used = detail::UsedCount(NumInt);
    detail::PutAt(xInt, used, x);
    detail::PutAt(yInt, used, y);
    detail::PutAt(IndInt1, used, ind1);
    detail::PutAt(IndInt2, used, ind2);
    NumInt = static_cast<int32_t>(used + 1);
  }

  // Empties the table (count 0, the four position arrays empty); the working flags stay.
  void ClearEntries() {
    NumInt = 0;
    xInt.clear();
    yInt.clear();
    IndInt1.clear();
    IndInt2.clear();
  }

  bool operator==(const IntersTwoCont&) const = default;
};

}  // namespace geometry
