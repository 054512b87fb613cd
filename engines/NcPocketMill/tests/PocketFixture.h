#pragma once
// The side engine's test drawing (metric, store and engines registered, a recording
// message sink, a selected part and a flat end mill of diameter 10 at position 1) with
// the pocket engine registered, and helpers for pocket contours and block sets.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "MillPocket.h"
#include "PocketPlan.h"

namespace pocketmill::testing {

class PocketTest : public sidemill::testing::EngineTest {
 protected:
  PocketTest();

  std::shared_ptr<MillPocket> NewEngine();
  // A closed polyline through the points (closed back to the first unless told).
  host::GraphicPtr Poly(const std::vector<std::pair<double, double>>& pts, bool close = true);
  host::GraphicPtr Circle(double x, double y, double r);
  // A text as the host gives it: each letter its pen-down runs.
  host::GraphicPtr Text(
      const std::vector<std::vector<std::vector<std::pair<double, double>>>>& letters);
  // The main fixture's contours: the 100 x 60 rectangle and circles of radius 8 at
  // (30, 30) and (70, 30).
  std::vector<host::GraphicPtr> MainContours();
  // A block set made by the engine with the main fixture's parameters.
  jobstore::CAMBlockSetPtr MakeBlockSet(MillPocket& engine, const std::vector<host::GraphicPtr>& g);
  // The main fixture's area values: a flat end mill of diameter 10, planes 20, 2.5 and 0,
  // the final depth -5 in one pass, stepover 4, spiral, plunge, climb milling; then `edit`.
  static PocketArea Area(const std::function<void(PocketArea&)>& edit = {});
  // The job of the graphics for the area, read as the engine reads a block set's.
  PocketJob JobOf(const PocketArea& area, const std::vector<host::GraphicPtr>& g);
};

// A check's box text: the message, a blank line and "Please, check parameters.".
using sidemill::testing::CheckText;
inline const char* kCheckTitle = "CAMPocketMilling function cannot be performed.";

}  // namespace pocketmill::testing
