/*
 * Scans the text once, building each number digit by digit in a local list that replaces the
 * caller's only after the whole text has passed.
 */
#include "ParseIdList.h"

#include <limits>
#include <new>

namespace geometry {

bool ParseIdList(std::string_view Text, std::vector<int32_t>& IDs, int32_t& Count) noexcept {
  return ParseIdList(Text, IDs, Count, FinalRun::Read);
}

bool ParseIdList(std::string_view Text, std::vector<int32_t>& IDs, int32_t& Count, FinalRun finalRun) noexcept {
  Count = 0;
  if (Text.size() > kMaxIdListLength) return false;
  try {
    std::vector<int32_t> found;
    int64_t value = 0;
    bool inRun = false;
    // Without inRun, the blank after the comma in "7, 8" would add a 0 between the two IDs.
    auto endRun = [&] {
      if (inRun) found.push_back(static_cast<int32_t>(value));
      inRun = false;
      value = 0;
    };
    for (const char ch : Text) {
      if (ch >= '0' && ch <= '9') {
        value = value * 10 + (ch - '0');
        // Tested after each digit, so the next multiplication by ten cannot overflow 64 bits.
        if (value > std::numeric_limits<int32_t>::max()) return false;
        inRun = true;
      } else {
        endRun();
      }
    }
    // "12 34" yields 12 and 34 with Read, but only 12 with Skipped.
    if (finalRun == FinalRun::Read) endRun();
    if (found.empty()) return true;
    IDs = std::move(found);
    Count = static_cast<int32_t>(IDs.size());
    return true;
  } catch (const std::bad_alloc&) {  // only an allocation can fail; the list is then unusable
    Count = 0;
    return false;
  }
}

}  // namespace geometry
