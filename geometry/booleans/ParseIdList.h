#pragma once
// The graphic IDs of an ID list such as a joined contour's "IDsJoinContour" text.
#include <cstdint>
#include <string_view>
#include <vector>

namespace geometry {

// Longest text an ID list may have.
inline constexpr size_t kMaxIdListLength = 32767;

// Reads every run of the digits 0 to 9 as one ID, in text order; any other character only
// separates, and a run at the very end of the text counts too. On success `IDs` holds
// exactly the `Count` IDs found; when none is found `Count` is 0 and `IDs` stays as it was.
// False, with `Count` 0 and `IDs` unchanged, for an unusable list: a text longer than
// kMaxIdListLength characters or a run beyond the 32-bit range. Never throws.
bool ParseIdList(std::string_view Text, std::vector<int32_t>& IDs, int32_t& Count) noexcept;

// Whether a run of digits at the very end of a list, with nothing behind it, is an ID.
enum class FinalRun { Read, Skipped };
// The same, with the rule for the final run. The join-contour tie reads with Skipped: each
// ID of its lists is written followed by one blank, which is part of the format.
bool ParseIdList(std::string_view Text, std::vector<int32_t>& IDs, int32_t& Count, FinalRun finalRun) noexcept;

}  // namespace geometry
