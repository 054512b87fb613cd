/*
 * Replays the canonical calls line by line, carrying position, feed rate and tool forward, since a
 * motion call gives only its end point. Vertical feeds at one place gather into one row. The row
 * stays open for dwells and retracts until a sideways move, an arc or a tool change closes it.
 */
#include "HoleTable.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace machining {

namespace {

// The numbers inside the parentheses of a canonical call such as "DWELL(0.5000)".
std::vector<double> Arguments(const std::string& line, size_t open) {
  std::vector<double> out;
  std::stringstream s(line.substr(open + 1));
  std::string piece;
  while (std::getline(s, piece, ',')) {
    double v = 0;
    // A piece that does not start with a number is dropped, which moves the later arguments down
    // one place.
    if (std::sscanf(piece.c_str(), "%lf", &v) == 1) out.push_back(v);
    if (piece.find(')') != std::string::npos) break;
  }
  return out;
}

}  // namespace

std::vector<HoleRow> HoleTableOfCanon(const std::string& canon, double tolerance) {
  std::vector<HoleRow> out;
  double x = 0, y = 0, z = 0, feed = 0;
  int tool = 0, selected = 0;
  bool open = false, wentUp = false;
  std::stringstream lines(canon);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t paren = line.find('(');
    if (paren == std::string::npos) continue;
    // The name starts after the last space before the parenthesis, which cuts off any columns
    // printed in front of the call.
    const size_t start = line.find_last_of(' ', paren);
    const std::string call = line.substr(start == std::string::npos ? 0 : start + 1,
                                         paren - (start == std::string::npos ? 0 : start + 1));
    const auto args = Arguments(line, paren);
    // The change names the tool table's slot; the selection before it names the tool.
    if (call == "SELECT_TOOL" && !args.empty()) {
      selected = static_cast<int>(args[0]);
    } else if (call == "CHANGE_TOOL") {
      tool = selected;
      open = false;
    } else if (call == "SET_FEED_RATE" && !args.empty()) {
      feed = args[0];
    } else if (call == "DWELL" && !args.empty()) {
      // `open` also guarantees that a row exists; a dwell outside a visit is not counted.
      if (open) out.back().dwell += args[0];
    } else if ((call == "STRAIGHT_TRAVERSE" || call == "STRAIGHT_FEED") && args.size() >= 3) {
      const bool rapid = call == "STRAIGHT_TRAVERSE";
      const double nx = args[0], ny = args[1], nz = args[2];
      if (std::fabs(nx - x) > tolerance || std::fabs(ny - y) > tolerance) {
        open = false;
      } else if (!rapid && nz < z - tolerance) {
        if (!open) {
          out.push_back({x, y, nz, 0, feed, 0, tool});
          open = true;
          wentUp = false;
        }
        // At equal depth the later feed rate wins, so a second pass to the same bottom replaces
        // `feedIn`.
        if (nz <= out.back().deepest) {
          out.back().deepest = nz;
          out.back().feedIn = feed;
        }
      } else if (open && nz > z + tolerance && !wentUp) {
        // Only the first rise of a visit sets `feedOut`: if the first peck retracts at rapid it
        // stays 0, even when a later rise is a feed.
        wentUp = true;
        out.back().feedOut = rapid ? 0 : feed;
      }
      x = nx;
      y = ny;
      z = nz;
    } else if (call == "ARC_FEED" && args.size() >= 6) {
      // In the XY plane: the two first numbers are the end, the sixth its z.
      open = false;
      x = args[0];
      y = args[1];
      z = args[5];
    }
  }
  return out;
}

}  // namespace machining
