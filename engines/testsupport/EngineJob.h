#pragma once
// The fixture kit of the engines' tests: the pieces every engine test builds its drawing
// from (a millimetre drawing, the job store's part, tool set and tools, a graphic set of
// picked graphics) and the closing of the drawings after a test. A fixture calls them in
// the order its job needs and keeps only what its engine adds.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Application.h"
#include "NcJobStore.h"

namespace testsupport {

using Values = std::vector<std::pair<const char*, com::Variant>>;

// A job's pieces in the order fixtures keep them: the application, a millimetre drawing,
// the job store, its tool set and its selected part.
using Job = std::tuple<std::shared_ptr<host::Application>, std::shared_ptr<host::Drawing>,
                       std::shared_ptr<jobstore::NcJobStore>, jobstore::CAMToolSetPtr,
                       jobstore::CAMPartPtr>;

// The lathe job of the turning and grooving tests: an empty tool set first, then the part
// "Shaft" (see InsertShaftPart).
Job NewLatheJob();

// The milling job of the engines' tests: the part "P1" inserted and selected, then an empty
// tool set.
Job NewMillJob();
// The same with the part's blank replaced (see ReplaceBlock) before the tool set is added.
struct Block {
  double x0, y0, x1, y1;  // the outline, a rectangle
  double depth;           // from Z 0 down
};
Job NewMillJob(const Block& blank);

// The part's "PartBlank" replaced by the solid extrusion of the block.
void ReplaceBlock(jobstore::CAMPart& part, const Block& blank);

// A new drawing whose linear unit is the millimetre.
std::shared_ptr<host::Drawing> NewMillimetreDrawing(host::Application& app);

// The job store of the drawings.
std::shared_ptr<jobstore::NcJobStore> NewStore();

// A part of those values, inserted in the store and selected.
jobstore::CAMPartPtr InsertPart(jobstore::NcJobStore& store, const Values& values);

// The part "Shaft" (a 100 x 50 blank) of a lathe job, inserted and selected after the
// store is set to a lathe control in millimetres.
jobstore::CAMPartPtr InsertShaftPart(jobstore::NcJobStore& store);

// An empty tool set added to the store; the store's own copy.
jobstore::CAMToolSetPtr InsertToolSet(jobstore::NcJobStore& store);

// A tool of those values at the position; the tool set's own copy.
jobstore::CAMToolPtr AddTool(jobstore::CAMToolSet& toolSet, int32_t position, const Values& values);

// A tool "T<position>" of the sub-type and diameter, in the measure.
jobstore::CAMToolPtr AddSizedTool(jobstore::CAMToolSet& toolSet, int32_t position,
                                  const char* subType, double diameter, const char* measure = "mm");

// The graphics as a graphic set of the drawing, in their order.
std::shared_ptr<host::GraphicSet> SetOf(host::Drawing& d,
                                        const std::vector<host::GraphicPtr>& graphics);

// The program options of the golden programs: millimetres, numbered by 10, program 1234
// with the comment.
void SetGoldenProgramOptions(jobstore::NcJobStore& store, const char* comment);

// Every operation of the store removed.
void RemoveOperations(jobstore::NcJobStore& store);

// One child of an operation's "Trajectory": its ends, pen colour and "Calculated" mark.
struct TrajectoryChild {
  std::array<double, 6> ends;
  int32_t pen;
  bool calculated;
  bool operator==(const TrajectoryChild&) const = default;
};
// The children of the operation's "Trajectory" in their order (none without one).
std::vector<TrajectoryChild> TrajectoryChildren(jobstore::CAMBlockSet& bs);

// Closes every drawing of the application.
void CloseDrawings(host::Application& app);

}  // namespace testsupport
