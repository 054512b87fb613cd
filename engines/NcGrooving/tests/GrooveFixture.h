#pragma once
// A millimetre lathe job: the store, a lathe tool set with tool 1 (a grooving blade of
// width 4 and corner radius 0.4), the part "Shaft" with the blank (0,0)–(100,25), and
// helpers that draw a work contour and make it a grooving operation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Application.h"
#include "Groove.h"
#include "HostBuilders.h"
#include "JobFixture.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"

namespace grooving::testing {

using Points = std::vector<std::pair<double, double>>;

class GrooveTest : public testsupport::JobFixture {
 protected:
  GrooveTest();

  // An engine with depth per pass 2 and finish 0.2.
  std::shared_ptr<Groove> NewEngine();
  host::GraphicPtr WorkContour(const Points& pts);
  // A grooving operation of the contour, inserted in the store, not yet computed.
  jobstore::CAMBlockSetPtr Operation(Groove& engine, const Points& pts);
  // Reads the blade and prepares the work area of the contour: 0, -1 (message shown) or
  // the message number; -2 when the blade cannot be read.
  int32_t Prepare(Groove& e, const Points& pts);
  // The part's blank replaced by a flat outline, closed unless `close` is false.
  void FlatBlank(const Points& pts, bool close = true);

  jobstore::CAMToolPtr tool_;
};

// The vertices of a chain of segments, its start first.
Points Vertices(const geometry::Contour& c);
// The chain runs through `want`, vertex by vertex.
void ExpectPath(const geometry::Contour& c, const Points& want, double tol = 1e-6);

// G1, the external groove of the examples.
inline const Points kG1{{40, 32}, {40, 20}, {50, 20}, {50, 32}};

}  // namespace grooving::testing
