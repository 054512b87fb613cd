#pragma once
// What the contour reader mended in an operation's contours below the drawing's accuracy,
// told where the operation is made or computed again: the lines `kcam info` lists under
// the operation, and the one report the window shows on its status line.
#include <string>
#include <vector>

#include "NcJobStore.h"

namespace enginekit {

// One line per mended contour of the operation, in its contour order ("contour 12: healed
// below the drawing's accuracy: a piece of 0.00015 at (100, 0)"); none for sound contours.
// A contour the reader cannot read is passed over: the operation's computation says why.
std::vector<std::string> HealLines(jobstore::CAMBlockSet& blockSet);

// The operation's heal lines as one report ("operation 2 (PocketMilling, ID 14): contour
// 12: healed ...; contour 13: healed ..."), empty when nothing was mended.
std::string HealReport(jobstore::CAMBlockSet& blockSet);

// Shows HealReport, when there is one, as a report that needs no answer: the window's
// status line, or a box without a window. Raises nothing.
void ShowHeals(jobstore::CAMBlockSet& blockSet);

}  // namespace enginekit
