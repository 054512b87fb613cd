#pragma once
// What ties an engine to the rest of the system: its registration under its
// operation-type row, its by-name calls, the hole centres of its contour list, the
// palette's notice of a deleted block set, and the bound on the work of one operation.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ContourRecords.h"
#include "Drawing.h"
#include "ObjectFactory.h"
#include "OperationEngine.h"

namespace enginekit {

// The row of the operation word; ComError (DISP_E_UNKNOWNNAME) naming the word when the
// operation-type table has none.
const engines::EngineRow& EngineRowOf(std::string_view operationWord);

// Registers the engine under the ProgID and class id of its operation-type row, together
// with the host objects every engine creates. ComError naming the word without a row.
// Answers the row, which the engine keeps for its by-name calls.
const engines::EngineRow& RegisterEngine(
    com::ObjectFactory& factory, std::string_view operationWord,
    std::function<std::shared_ptr<com::Object>()> make);
// The same for a row the caller holds (an engine of the tests).
void RegisterEngine(com::ObjectFactory& factory, const engines::EngineRow& row,
                    std::function<std::shared_ptr<com::Object>()> make);

// One hole centre: the first vertex of a graphic, in drawing coordinates.
struct CircleParam {
  double xc = 0, yc = 0;
};
// Exactly one centre per graphic of the set, in set order. A graphic without a vertex
// raises ComError naming its ID, and `centres` stays as it was.
void ReadCircleParams(const host::GraphicSet& set, std::vector<CircleParam>& centres);

// Tells the palette (an "NcPanel.DataStoreEventsSite") that the block set is gone; does
// nothing when no such object can be made. A palette that fails to hear it is reported
// once, until it hears again; nothing is raised.
void NotifyBlockSetDeleted(const std::shared_ptr<com::Object>& application, int32_t blockSetId);
// Tells the palette to show the block set as the store now holds it; the same without a site.
void NotifyBlockSetChanged(const std::shared_ptr<com::Object>& application, int32_t blockSetId);

class Messages;

// The block set's operation graphic and its drawing (DrawingOf). An error reading them
// becomes the engine's last failure, named by `progId`; false then, and when either is
// missing.
bool ReadOperationGraphic(engines::OperationEngine& engine, std::string_view progId, jobstore::CAMBlockSet& blockSet,
                          host::GraphicPtr& graphic, std::shared_ptr<host::Drawing>& drawing);
// The block set's contour graphics, an error reading them kept the same way; false then,
// and when there are none.
bool ReadContourGraphics(engines::OperationEngine& engine, std::string_view progId, jobstore::CAMBlockSet& blockSet,
                         std::shared_ptr<host::GraphicSet>& contours);

// The operation's part; when its stored CAM_PartID names none, a message naming the
// operation and the key, and null.
std::shared_ptr<jobstore::CAMPart> OperationPartOrShow(jobstore::CAMBlockSet& blockSet,
                                                       std::string_view operation,
                                                       Messages& messages);

// ---- Bounded work ---------------------------------------------------------------------

// The largest number of moves one operation may make.
inline constexpr double kMaxMovesPerOperation = 1e6;

struct WorkEstimate {
  double levels = 1;         // depth levels
  double passes = 1;         // passes on one level
  double movesPerPass = 1;   // moves of one pass
  double Moves() const { return levels * passes * movesPerPass; }
};
// The refusal of work beyond kMaxMovesPerOperation, naming the estimate and the
// parameter to change (`levelKey` when the levels weigh more, else `passKey`); nothing
// for work within the bound.
std::optional<std::string> WorkRefusal(std::string_view operation, const WorkEstimate& estimate,
                                       const char* levelKey, const char* passKey);
// Depth levels of a depth cut in steps of `perPass` (the whole depth for a step below
// 1e-6), at least 1.
double DepthLevels(double totalDepth, double perPass);
// The work of clearing round `contours` in steps of `stepover` across their common box,
// at DepthLevels(totalDepth, depthPerPass): each pass about twice as many moves as the
// contours have segments (at least 4).
WorkEstimate EstimateAreaWork(std::span<const geometry::Contours* const> contours,
                              double totalDepth, double depthPerPass, double stepover);

}  // namespace enginekit
