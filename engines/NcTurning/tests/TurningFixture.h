#pragma once
// A millimetre lathe job: the store, a lathe tool set with tool 1 (a 55° insert of nose
// radius 0.8), the part "Shaft" with the blank (0,0)–(100,25), and helpers that draw a
// work contour and compute it into a turning operation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Application.h"
#include "HostBuilders.h"
#include "JobFixture.h"
#include "LatheJobFixture.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "Turning.h"

namespace turning::testing {

using Points = std::vector<std::pair<double, double>>;

class TurningTest : public testsupport::JobFixture {
 protected:
  TurningTest();

  std::shared_ptr<Turning> NewEngine();
  host::GraphicPtr WorkContour(const Points& pts);
  // A turning operation of the contour, inserted in the store and computed by DoTurning.
  jobstore::CAMBlockSetPtr Operation(Turning& engine, const Points& pts, bool* computed = nullptr);
  // The same with a work contour graphic already drawn.
  jobstore::CAMBlockSetPtr Operation(Turning& engine, const host::GraphicPtr& contour,
                                     bool* computed = nullptr);

  jobstore::CAMToolPtr tool_;
};

// The moves the operation's "Trajectory" graphic holds.
using lathekit::testing::WrittenMoves;

// The side an operation cut from, as the tool orientation it decided says it: 1 from outside
// or the front ("TurnExternal", "Face"), -1 from inside or the back ("TurnInternal",
// "BackFace"), 0 for any other orientation.
inline int CutSideOfOrientation(const com::Variant& orientation) {
  const std::string o = orientation.ToString();
  if (o == "TurnExternal" || o == "Face") return 1;
  if (o == "TurnInternal" || o == "BackFace") return -1;
  return 0;
}

// The area a polyline graphic encloses (its straight edges).
double Area(const host::Graphic& g);
// The area a closed contour of lines and arcs encloses.
double ContourArea(const geometry::Contour& c);

}  // namespace turning::testing
