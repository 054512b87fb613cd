#pragma once
// The contour records of the picked contours and the rules of their roles: the first is
// the external contour; a later one is an island only when it meets no contour taken, lies
// inside the external contour and outside every island, and holds no island.
#include <cstdint>
#include <vector>

#include "ContourRecords.h"

namespace cmdkit {

class ContourRoles {
 public:
  // Makes `external` the only record, as "ExternalBase".
  void TakeExternal(geometry::Contour external);
  // Takes `island` as "InternalBase" when the rules allow it; (x, y) is a point of the
  // picked graphic near the click. Answers whether it was taken.
  bool TakeInternal(geometry::Contour island, double x, double y);
  // Takes each letter outline in turn as an island, each checked against the ones before
  // it too. The engine mills around every letter of the text, so a text with a letter that
  // may not be an island is refused whole: nothing of it stays taken. Answers how many
  // were taken.
  size_t TakeLetters(const std::vector<geometry::Contour>& letters);
  // Forgets the records of the last pick (`count` records).
  void DropLast(size_t count);
  void Clear() { records_.clear(); }
  const std::vector<geometry::Contour>& Records() const { return records_; }

 private:
  bool MeetsAny(const geometry::Contour& c) const;
  bool Allows(const geometry::Contour& island, double x, double y) const;
  std::vector<geometry::Contour> records_;
};

}  // namespace cmdkit
