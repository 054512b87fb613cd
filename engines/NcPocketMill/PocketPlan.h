#pragma once
// The pocket planner: a typed job in, a toolpath and its first passes out.
//
// The job is read once from the block set by the engine object (MillPocket), which then
// calls PlanPocket, shows what the plan asks it to tell and commits the toolpath. The
// planner reads no store, drawing or message sink and keeps nothing between calls: each
// step below takes its inputs and answers its result. A step that fails answers a
// com::Failure whose messageId is the component's text the engine shows (0: nothing is
// shown) and whose text, when not empty, is the cause the operation answers.
#include <cstdint>
#include <optional>
#include <vector>

#include "AreaJob.h"
#include "AreaPaths.h"
#include "CircleBuilders.h"
#include "ContourRecords.h"
#include "Failure.h"
#include "Drawing.h"
#include "ToolReading.h"

namespace pocketmill {

// The area values are those both area engines plan with.
using PocketArea = areamill::AreaParams;
using PocketTrajectory = areamill::TrajectoryKind;
using PocketEntry = areamill::EntryKind;
using CutDirection = areamill::CutDirection;
using areamill::TrajectoryOf;

// The contours of a pocket: the boundary first ("ExternalBase"), then its islands and the
// outlines of letters inside it ("InternalBase"); the holes of those letters are pockets
// of their own ("ExternalBase").
struct PocketContours {
  geometry::Contours boundary;
  geometry::Contours letterHoles;
  int32_t numLetter = 0;  // letters of the texts read
};

// Everything one pocket computation works with.
struct PocketJob {
  PocketArea area;
  enginekit::MillTool tool;  // read and scaled to the drawing once
  // A set whose first graphic is a text mills its letters, each outline a pocket with the
  // letter's holes inside it as islands; any other set is one pocket.
  bool text = false;
  std::vector<geometry::Contours> letters;
  PocketContours contours;
  // The set's circles when it is one or two drawn circles and the trajectory a spiral.
  std::vector<sidemill::CircleData> circles;
};

// What the engine gets back.
struct PocketPlan {
  geometry::Contour path;         // the toolpath, a move list
  geometry::Contours firstPasses;  // the tool-centre limits: the removed-material footprint
  // Texts the engine shows after committing the toolpath (messageId as above).
  std::vector<com::Failure> notices;
};

// The failure whose message is `messageId` of the component's table, with no cause.
com::Failure Shown(int32_t messageId);
// `cause` shown as the component's text `messageId`.
com::Failure Shown(com::Failure cause, int32_t messageId);

// ---- The intake (the contour graphics read as contours) ---------------------------------

// The boundary, its islands and the letters of a set that is no text; fails with text
// 113, 114 or 115 when a contour intersects itself, is open or crosses another.
com::Expected<PocketContours> ReadPocketContours(host::GraphicSet& set);
// The letters of a set whose only graphic is a text; fails, with nothing shown, for any
// other set or a text whose letters cannot be read.
com::Expected<std::vector<geometry::Contours>> ReadPocketLetters(host::GraphicSet& set);
// The centres and radii of a set of one or two drawn circles that are no ellipses; empty
// for any other set.
std::vector<sidemill::CircleData> ReadPocketCircles(host::GraphicSet& set);
// The job of `set` for the area and tool (the arc limit is the area's as given).
com::Expected<PocketJob> ReadPocketJob(const PocketArea& area, const enginekit::MillTool& tool,
                                       host::GraphicSet& set);

// ---- The steps ---------------------------------------------------------------------------

// Work without a sensible end for the contours: fails with text 105 (the check box) and
// the refusal as its text.
com::Expected<void> CheckWork(const PocketArea& area, const PocketContours& contours);

// A toolpath with its first passes.
struct PocketCut {
  geometry::Contour path;
  geometry::Contours firstPasses;
};
// The spiral of one circle or of a circle with a concentric round island. Nothing for
// any other set or trajectory, or for a circle the tool does not fit: the general passes
// then run.
std::optional<PocketCut> MillCircles(const PocketArea& area,
                                      const std::vector<sidemill::CircleData>& circles);

// The offset passes of the base contours, generation by generation.
struct PocketPasses {
  geometry::Contours work;           // the base contours, then the passes
  geometry::Contours firstPasses;    // the first generation
  geometry::Contours islandOffsets;  // those given, then the first offsets of the islands
  int32_t maxGenerations = 0;        // the spiral's generation limit
};
enum class PassGenerations { All, FirstOnly };
// Fails with text 116 (no room for the tool) or 117.
com::Expected<PocketPasses> BuildPocketPasses(const PocketArea& area, geometry::Contours base,
                                              PassGenerations generations = PassGenerations::All,
                                              geometry::Contours islandOffsets = {});

// The passes linked into a toolpath at every depth level; empty when nothing is cut.
// Fails with text 117 naming the contour when a pass could not be cut round.
com::Expected<geometry::Contour> MakeTrajectory(const PocketArea& area, PocketPasses passes);

// Every letter hole milled as a pocket of its own, in order, each with its first passes
// (as "IntExt"); `leftOut` when a hole the tool does not fit was left out. Fails with text
// 117 when a hole's pass cannot be cut round.
struct HoleCuts {
  std::vector<geometry::Contour> paths;
  geometry::Contours firstPasses;
  bool leftOut = false;
};
com::Expected<HoleCuts> MillLetterHoles(const PocketArea& area, const geometry::Contours& holes,
                                        const geometry::Contours& islandOffsets);

// Every outline of the letters milled as a pocket with the letter's holes inside it as
// islands, joined by rapid lines. Fails with nothing shown when no letter is milled.
com::Expected<PocketCut> PocketTextLetters(const PocketArea& area,
                                            std::vector<geometry::Contours> letters);

// The whole pocket. Fails with the failing step's text; a step's error is text 117 with
// its cause.
com::Expected<PocketPlan> PlanPocket(const PocketJob& job);
// The first passes alone, from the job's contours: the removed-material footprint of an
// operation whose toolpath is not computed again.
com::Expected<geometry::Contours> PlanFirstPasses(const PocketJob& job);

}  // namespace pocketmill
