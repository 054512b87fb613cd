#pragma once
// Moving and copying operations by the offsets of the drag outline (DragOutline.h): line i
// of the outline belongs to operation i of the pick list; its base is the operation's
// reference point and its copy markers are the copy positions.
//
// A move shifts the operations' contours (and, for a hidden joined contour, the graphics it
// was joined from); the contours' ties regenerate the operations. A copy duplicates each
// operation and its contours once per copy marker, inserts the copy right after its source
// and computes it again. Each is one undo step that either completes or takes everything
// back: a failure part way leaves the drawing as it was and the error goes on to the caller.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Drawing.h"
#include "NcJobStore.h"

namespace arraycopycmd {

// The keys the command and the routines read and write: an operation's work offset and
// macro flag, and the operations a contour belongs to ("12:34").
inline constexpr const char* kWorkOffsetKey = "CAM_OperationWorkCoordOffset";
inline constexpr const char* kUseMacroKey = "CAM_UseMacro";
inline constexpr const char* kContourOperationsKey = "CAM_BlockSets";

// The IDs of an ID text: runs of decimal digits, each ended by one separator character. A
// run at the very end, with no separator after it, is not an ID.
std::vector<int32_t> GetIDsFromString(std::string_view text);

// What the command hands the routines: the picked operations and the outline's lines.
struct OffsetJob {
  std::vector<int32_t> ids;
  std::vector<host::GraphicPtr> outline;
  std::string workOffset;  // "CAM_OperationWorkCoordOffset"; a move leaves it alone when empty
};

// What a copy applies to its sources (and so to the copies) first.
struct CopyChoices {
  std::string macro;  // "CAM_UseMacro"
  // True: the rapid plane stays the moving plane between copies; false: each source's
  // rapid plane takes its clear plane.
  bool rapidIsMovingPlane = true;
};

// Why the routines refuse before changing anything.
enum class OffsetRefusal { None, OutlineMismatch };

// Whether the outline has a line for every picked operation (and at least one).
OffsetRefusal CheckOutline(const OffsetJob& job);

// Moves every contour of the picked operations once, by the offset of outline line 0, in
// one undo step `undoName` of `drawing`, and writes the work offset. The operations are
// recorded before anything changes, so Undo restores positions, offsets, macro flags and
// what the ties recomputed.
void OffsetBlockSets(const std::shared_ptr<host::Drawing>& drawing, jobstore::NcJobStore& store,
                     const OffsetJob& job, std::string_view undoName);

// Copies each picked operation once per copy marker of its line, in one undo step
// `undoName` of `drawing`. A source whose values change is computed again too.
void CopyBlockSets(const std::shared_ptr<host::Drawing>& drawing, jobstore::NcJobStore& store, const OffsetJob& job,
                   const CopyChoices& choices, std::string_view undoName);

}  // namespace arraycopycmd
