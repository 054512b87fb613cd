// The role rules of the area commands (side and pocket milling): the external contour and its islands.
#include "AreaRoles.h"

#include "ContourRoles.h"
#include "DefineIntersections.h"
#include "PointIntoContour.h"

using geometry::ContourRole;
using geometry::HasRole;
using geometry::RoleText;

namespace cmdkit {

namespace {

// Keeps the external contour at index 0 and its islands behind it, and admits an island after
// testing it against the records already taken. Both ways of adding islands pass through Allows,
// so a letter of a text obeys the same rules as a single graphic. A PointInside result equal to
// neither constant passes the tests below.
inline constexpr int16_t kInside = 1, kOutside = -1;

}  // namespace

void ContourRoles::TakeExternal(geometry::Contour external) {
  external.ConType = geometry::RoleText(geometry::ContourRole::ExternalBase);
  records_.assign(1, std::move(external));
}

bool ContourRoles::MeetsAny(const geometry::Contour& c) const {
  geometry::IntersTwoCont table;
  for (const auto& r : records_)
    if (geometry::DefineIntersections().RunIntersect(c, r, table)) return true;
  return false;
}

bool ContourRoles::Allows(const geometry::Contour& island, double x, double y) const {
  if (records_.empty() || island.NumSegm == 0 || MeetsAny(island)) return false;
  // One point can stand for the whole island, because MeetsAny has already ruled out a crossing.
  if (geometry::PointInside(records_.front(), x, y) == kOutside) return false;
  for (size_t i = 1; i < records_.size(); ++i) {
    if (geometry::PointInside(records_[i], x, y) == kInside) return false;
    const auto& start = records_[i].Segm[0].xyBeg;
    // The reverse test catches a new island drawn around one already taken.
    if (geometry::PointInside(island, start[0], start[1]) == kInside) return false;
  }
  return true;
}

bool ContourRoles::TakeInternal(geometry::Contour island, double x, double y) {
  if (!Allows(island, x, y)) return false;
  island.ConType = geometry::RoleText(geometry::ContourRole::InternalBase);
  records_.push_back(std::move(island));
  return true;
}

size_t ContourRoles::TakeLetters(const std::vector<geometry::Contour>& letters) {
  const size_t before = records_.size();
  for (const auto& letter : letters) {
    // An outline without segments ends the list; letters taken before it stay.
    if (letter.NumSegm == 0) break;
    const auto& p = letter.Segm[0].xyBeg;
    if (!TakeInternal(letter, p[0], p[1])) {
      // With one record before, two letters taken and the third refused, the size goes from 3 back
      // to 1.
      records_.resize(before);
      return 0;
    }
  }
  return records_.size() - before;
}

void ContourRoles::DropLast(size_t count) {
  // Clamped at 0, since the unsigned subtraction would wrap if count exceeded the size.
  records_.resize(records_.size() > count ? records_.size() - count : 0);
}

}  // namespace cmdkit
