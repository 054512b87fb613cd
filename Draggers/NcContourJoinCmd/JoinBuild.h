#pragma once
// The contour builders of the join-polyline command: which graphics of a join set may take
// part, how they chain end to end, and the red CAM contours made from the chains. Every
// builder makes its contours, properties, ties and deletions in one undo step, or, when
// anything fails, takes them all back and raises to its caller.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "Drawing.h"

namespace joincmd {

// Two ends coincide when each coordinate differs by less than this.
inline constexpr double kPointTolerance = 1e-6;
// Added to a closed graphic's position to give its ends, so that they meet no other end.
inline constexpr double kClosedFarOffset = 99999.9;
// The highlight of a graphic picked in sequence (magenta) and of the followed chain (green).
inline constexpr int32_t kPickColor = 16711935;
inline constexpr int32_t kFollowColor = 65280;
inline constexpr const char* kContourLayer = "CAMContours";
inline constexpr const char* kContourName = "CAMContour";
// The source ID a highlight copy of a constrained chain carries.
inline constexpr const char* kBaseIdProperty = "BaseGrID";
// Kinds of the drawing graphics that can be joined.
inline constexpr const char* kGraphicKind = "GRAPHIC";
inline constexpr const char* kArcKind = "ARC";
inline constexpr const char* kCircleKind = "CIRCLE";
inline constexpr const char* kPolylineKind = "WFW50Polyline";
inline constexpr const char* kCurveKind = "WFW30CURVE";
// The host kind of a graphic that holds child graphics.
inline constexpr int32_t kGroupKind = 11;

// How graphics join: by touching ends, or by the host's coincident vertices as well.
enum class JoinRule { Plain, Constrained };

// One usable graphic of a join set with the two ends it joins at (in its own coordinates)
// and the host vertex IDs of those ends.
struct JoinPiece {
  host::GraphicPtr graphic;
  std::array<host::Point3, 2> ends{};
  std::array<int32_t, 2> vertexIds{};
};

// The graphics of `set` that may take part under `rule`, in set order, each once.
std::vector<JoinPiece> UsablePieces(const host::Drawing& d, std::span<const host::GraphicPtr> set,
                                    JoinRule rule);
// Chains of pieces (indices in chain order), the first starting at the lowest piece; a
// chain grows at its end while exactly one piece continues it, then once at its start.
// At most `maxChains` chains.
std::vector<std::vector<size_t>> ChainPieces(const host::Drawing& d, const std::vector<JoinPiece>& pieces,
                                             JoinRule rule, size_t maxChains);

// Reverses the order of the group's child graphics in place.
void ReverseGroupOrder(host::Graphic& group);

// One contour from pieces in chain order: a red "CAMContour" polyline (or host circle) on
// "CAMContours" with matrix `m`, added to the drawing's graphics. Raises when a piece
// cannot be read or written.
host::GraphicPtr JoinGroupToContour(host::Drawing& d, std::span<const host::GraphicPtr> pieces,
                                    const host::Matrix4& m);

struct BuildResult {
  std::vector<host::GraphicPtr> contours;
  std::vector<int32_t> joinIds;  // the graphics taken into the contours, in the order taken
};

// One contour per chain of the set, in one undo record `undoName`; with `deleteOriginals`
// the sources that no operation uses (on a selectable layer) are deleted in that record.
// Nothing usable: nothing is made and no record is opened.
BuildResult BuildJoinContours(const std::shared_ptr<host::Drawing>& d, std::span<const host::GraphicPtr> set,
                              bool deleteOriginals, std::string_view undoName);
// One contour from the chain through the set's first usable graphic, joined where the host
// holds the ends coincident; it carries "IDsJoinContour" and one join tie per source, in
// one undo record. The sources are never deleted: the ties rebuild the contour from them.
BuildResult FinishConstrainedJoin(const std::shared_ptr<host::Drawing>& d, std::span<const host::GraphicPtr> set,
                                  std::string_view undoName);

// The drawing's "TileMode" is 1 (model space).
bool InModelSpace(const host::Drawing& d);
// The distance in space.
double Distance(const host::Point3& a, const host::Point3& b);
// Whether the two points coincide in x and y (z left out), or in x, y and z.
bool Coincide2d(const host::Point3& a, const host::Point3& b);
bool Coincide3d(const host::Point3& a, const host::Point3& b);
// A "GRAPHIC" whose vertex after the first starts a new piece (its pen is up).
bool IsBrokenGraphic(const host::Graphic& g);

}  // namespace joincmd
