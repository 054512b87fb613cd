#pragma once
// An independent machining check for the area-milling tests: it sweeps a flat end mill
// along every move below the material top, as a machine would cut, and compares what was
// cut with the region the tool may cut. It knows nothing of how the engines build their
// passes; it works on plain moves, taken from an engine's toolpath or from the canonical
// output of LinuxCNC's interpreter `rs274` reading a written program.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ContourRecords.h"

namespace machining {

struct Point {
  double x = 0, y = 0;
};
using Ring = std::vector<Point>;

// A plane region given by closed rings under the even-odd rule: an outline with rings
// inside it for the islands. An open side is a ring far outside the material.
struct Region {
  std::vector<Ring> rings;
};

Ring RectRing(double x0, double y0, double x1, double y1);
Ring CircleRing(double cx, double cy, double r);
// The outline of a closed contour; arcs, and the circles above, are flattened to a chord
// error of 1e-5, well inside the gouge tolerance.
Ring RingOf(const geometry::Contour& c);

struct Move {
  double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
  bool rapid = false;
  // An arc about (cx, cy): rot 1 counter-clockwise, -1 clockwise; a full turn when both
  // ends meet.
  bool arc = false;
  double cx = 0, cy = 0;
  int rot = 0;
  int tool = 0;
  // Whether the spindle turns during the move: set by MovesOfCanon from the interpreter's
  // spindle calls, false in moves made any other way.
  bool spindleTurning = false;
};

// A move that only rises, standing in X and Y: the tool leaves through the column its own
// body stands in, clear of every wall, and may do so at rapid from any depth.
bool IsStraightClimb(const Move& m, double tolerance = 1e-6);

// The moves of an engine toolpath (kind 0 rapid, else feed).
std::vector<Move> MovesOfToolpath(const geometry::Contour& path);
// The moves of the interpreter's canonical output, each with the tool then in the spindle.
std::vector<Move> MovesOfCanon(const std::string& canon);
// The moves of one tool.
std::vector<Move> MovesOfTool(const std::vector<Move>& moves, int tool);

// How far a program's moves stray from a drawn path of the tool, both starting at their
// first moves' starts: the largest distance between the two while the program goes the
// drawn path's way to its end (what it does beyond that is not counted). Each drawn move
// is matched with the program's stretch up to the program's move end nearest to the drawn
// move's end, and both are walked by the same share of their lengths, arcs as arcs and
// helices with their climb. Two paths that go the same way are 0 apart however their moves
// are cut up; whether a move is rapid or feed does not count.
double PathGap(const std::vector<Move>& program, const std::vector<Move>& path);

// Runs `rs274` over a program (one interpreter at a time, under a lock file), with a tool
// table line per tool ("T1 P1 D6"). The canonical output; status and messages on the side.
// Empty when the interpreter is not installed (`available` false).
struct Rs274Run {
  bool available = false;
  int status = -1;
  std::string canon, messages;
};
Rs274Run RunRs274(const std::filesystem::path& program, const std::map<int, double>& diameters);

struct Job {
  Region allowed;                  // where the tool may cut, before the finish allowance
  std::optional<Region> material;  // the stock, when it is smaller than the allowed region
  double toolRadius = 0;
  // The finish thickness left on every wall and island: the allowed region shrinks by it.
  double allowance = 0;
  double materialTop = 0;
  double finalZ = 0;
  double gougeTolerance = 1e-4;
  double depthTolerance = 1e-6;
  // Uncut pieces thinner than this are cusps, chord errors or rounding, not missed material.
  double sliverWidth = 0.05;
};

// The allowed region of an area job: inside the outline less the islands. With an open
// outline (side milling) the tool may run over it, and it only bounds the material.
void SetArea(Job& job, const Ring& outline, const std::vector<Ring>& islands, bool openOutline);

struct Verdict {
  bool gouge = false;
  double gougeDepth = 0;  // how far the tool goes past the allowed region
  Point gougeAt;          // the tool's centre there
  bool missed = false;
  double missedArea = 0;
  Point missedAt;      // the middle of the box of the largest uncut piece
  double missedZ = 0;  // the deepest level: every level above is cut by its moves and more
  bool depthReached = false;
  double deepest = 0;
  int levels = 0;
  bool Clean() const { return !gouge && !missed && depthReached; }
  std::string Describe() const;
};

Verdict Judge(const std::vector<Move>& moves, const Job& job);

}  // namespace machining
