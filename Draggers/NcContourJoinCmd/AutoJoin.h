#pragma once
// The one-click joins: the graphic under the click, checked, and the chain of graphics that
// continue it end to end, found by small picks at the chain end (never by scanning the
// drawing). The chain is shown by green copies in a temporary group while it is followed.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Drawing.h"
#include "JoinBuild.h"

namespace joincmd {

// Why a click joins nothing; the message text is the command's string of that number.
enum class ClickRejection : int32_t { NothingClicked = 119, CannotTakePart = 107, IsGroup = 120 };

// What a click chose: the graphics to join (the clicked one first), or the rejection.
struct ClickChain {
  std::vector<host::GraphicPtr> graphics;
  std::optional<ClickRejection> rejection;
};

// The pick radius of a click and the reach within which a hit is taken.
struct ClickReach {
  double aperture = 0;    // the pick's aperture, in drawing units
  double reachFactor = 0;  // a hit is taken within reachFactor x aperture
  bool reachInclusive = false;
};

// The plain auto join: aperture = view width / 50, hits nearer than 2 x aperture.
ClickReach PlainReach(const host::View& view);
// The constrained join: r = view diagonal / 50, hits within 3 r.
ClickReach ConstrainedReach(const host::View& view);

// The world point of a window pixel in the view.
host::Point3 WorldOfPixel(const host::View& view, double px, double py);

// Chooses the clicked graphic and follows its chain under `rule` (the window pixel px, py
// of `view`). Temporary highlight graphics are gone when it returns, whatever happens.
ClickChain FollowFromClick(host::Drawing& d, const host::View& view, double px, double py, JoinRule rule);

// The world ends of a graphic that can continue a chain under `rule`, with their vertex IDs.
struct ChainEnds {
  host::Point3 a, b;
  int32_t va = 0, vb = 0;
};
std::optional<ChainEnds> NeighbourEnds(const host::Drawing& d, const host::Graphic& g, JoinRule rule);

}  // namespace joincmd
