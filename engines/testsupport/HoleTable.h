#pragma once
// The holes of a program as the interpreter runs it: for every visit of a place by vertical
// feeds, where it is, how deep it goes, how long the tool dwells there and the feeds it goes
// in and out at. Read straight from `rs274`'s canonical output, knowing nothing of the cycles
// that made it, so a table of expected holes can be compared with what the control does.
#include <string>
#include <vector>

namespace machining {

struct HoleRow {
  double x = 0, y = 0;
  double deepest = 0;
  double dwell = 0;    // seconds spent dwelling during the visit
  double feedIn = 0;   // the feed rate of the deepest downward feed
  double feedOut = 0;  // the feed rate of the first upward feed; 0 when it leaves at rapid
  int tool = 0;
};

// The visits in program order. A move that changes x or y, or a tool change, ends the
// current visit; a downward vertical feed opens one where there is none.
std::vector<HoleRow> HoleTableOfCanon(const std::string& canon, double tolerance = 1e-4);

}  // namespace machining
