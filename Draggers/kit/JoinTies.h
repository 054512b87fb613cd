#pragma once
// Joined contours: the list of source IDs a joined contour carries in "IDsJoinContour",
// the join-contour ties that keep it in step with its sources, and the join graphic of a
// single source (a red copy on the contour layer, tied to it).
//
// The list is written as each ID followed by one space ("12 15 17 "), so the tie server,
// which takes only runs of digits ended by another character, reads every ID; the kit
// reads it with geometry::ParseIdList, which also counts a final run.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Drawing.h"

namespace cmdkit {

inline constexpr const char* kJoinIdsProperty = "IDsJoinContour";
inline constexpr const char* kJoinTieProgId = "NcJoinTie.JoinContourTie";
// The pen of a join graphic: red, and the width the commands draw contours with.
inline constexpr int32_t kJoinPenColor = 255;
inline constexpr double kJoinPenWidth = 0.02;

// "12 15 17 " for 12, 15, 17; "" for none.
std::string FormatJoinIds(std::span<const int32_t> ids);
// The graphic's "IDsJoinContour" as text (a bare number as its digits); "" when it has
// none or it holds no text.
std::string JoinIdsText(const host::Graphic& g);
// Writes the list into "IDsJoinContour" (adding the property when missing).
void WriteJoinIds(host::Graphic& contour, std::span<const int32_t> ids);
// The IDs of the graphic's list; none when it has none or the list is unusable.
std::vector<int32_t> ReadJoinIds(const host::Graphic& g);

// Ties each source to the contour through "NcJoinTie.JoinContourTie" (source first,
// contour second, 0 and 0), in the order given. A tie the host refuses (no server, a
// graphic outside the drawing) raises its ComError; the ties made before it stay, for the
// caller's undo scope to take back.
void AddJoinTies(host::Drawing& drawing, std::span<const host::GraphicPtr> sources,
                 const host::GraphicPtr& contour);

// The join graphic of one source: a copy of it (an ellipse or elliptic arc traced as a
// polyline), red with pen width 0.02 on the contour layer, whose "IDsJoinContour" names
// the source, tied to it and drawn; entered as added into the drawing's open undo record,
// when one is open. The source is not changed. A source that cannot be
// copied or traced, or a refused tie, raises ComError; the caller's undo scope takes back
// what was made.
host::GraphicPtr MakeJoinGraphic(host::Drawing& drawing, const host::GraphicPtr& source);

}  // namespace cmdkit
