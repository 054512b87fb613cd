#pragma once
// What the hole engines share beyond the kit: their block-set loading, which passes over
// values no machine can reach, the hole centres of a block set, the "Trajectory" writer and
// the commit of a computed path.
#include <optional>
#include <vector>

#include "EngineKit.h"
#include "Failure.h"

namespace drilling {

// Reads the table's parameters from index `first` on from the block set. A missing value,
// one that does not convert, or a number beyond the reach of any machine is skipped.
void LoadHoleParameters(enginekit::ParameterSet& params, jobstore::CAMBlockSet& bs, size_t first);

enum class Centres { Ok, None, Unreadable };
// The centres of the block set's points: None without a point (deleted ones are passed
// over); Unreadable for a point without a vertex or with a coordinate that is no number.
Centres HoleCentres(jobstore::CAMBlockSet& bs, std::vector<enginekit::CircleParam>& out);

// How a hole path is written: Marked, each move drawn in the pen of its move kind and
// marked "Calculated"; Plain, straight lines in the default pen.
enum class HoleTrajectory { Marked, Plain };

// The hole path as a "Trajectory" graphic of straight lines; the tool set's largest arc
// angle repaired on the way. Null when it cannot be made whole.
host::GraphicPtr WriteHoleTrajectory(const geometry::Contour& path, jobstore::CAMBlockSet& bs,
                                     HoleTrajectory style = HoleTrajectory::Marked);

// Test seam: makes the writer fail at the child of that index (-1: never).
void FailHoleTrajectoryAt(int child);

// The commit of a computed hole operation: the old body given back to the blank (the
// store's AddBodyToPart, with `giveBack` run after it), the old "RemovedMaterial" and
// "PartBlank" children deleted, the new "Trajectory" attached when there is one, then the
// display. The failure of a step before the display, with its cause, when one fails; a
// display that cannot be made fails nothing.
com::Expected<void> CommitHoles(jobstore::CAMBlockSet& bs, const host::GraphicPtr& toolpath,
                                const std::function<void()>& giveBack, const std::function<void()>& show);

}  // namespace drilling
