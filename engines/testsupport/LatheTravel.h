#pragma once
// The travel check of a lathe program: no rapid lets the insert, its nose or its edges,
// into the material there at that moment, which is the blank less everything the insert
// swept on every feed move before it. Testing rapids against the finished profile alone
// misses the stock a roughing pass leaves for the finishing passes.
#include <string>
#include <utility>
#include <vector>

#include "BladeOracle.h"
#include "ContourRecords.h"
#include "LatheOracle.h"

namespace oracle {

// A cutting edge about the nose centre: it starts at (x, y), where it leaves the nose
// circle, and runs `length` along the unit direction (dx, dy).
struct Edge {
  double x = 0, y = 0, dx = 0, dy = 0, length = 0;
};

// The insert in the profile plane, about its nose centre: the nose circle and the edges of
// its outline, and the centres of any further round corners of the same radius (a blade's
// second corner).
struct Insert {
  Insert() = default;
  Insert(double r, std::vector<Edge> e, std::vector<std::pair<double, double>> c = {})
      : noseRadius(r), edges(std::move(e)), corners(std::move(c)) {}
  double noseRadius = 0;
  std::vector<Edge> edges;
  std::vector<std::pair<double, double>> corners;
};

// An insert of nose radius r whose edges leave the nose along the angles a1 and a2 (the
// directions from the edges into the nose, as the tool-shape adaptation gives them), each
// edge `length` long.
Insert InsertOfEdges(double r, double a1, double a2, double length);

// A grooving blade about its low corner centre, shaped as the blade check shapes it: both
// round corners, the cutting edge between them, both flanks up the body and the body's end.
Insert InsertOfBlade(const Blade& blade);

// An engine's toolpath of straight moves as lathe moves (a move of UpDown 0 is a rapid),
// and an outline of straight edges as a ring; arcs count by their chords.
std::vector<LatheMove> LineMovesOf(const geometry::Contour& path);
Ring LineRingOf(const geometry::Contour& outline);

struct LatheTravelVerdict {
  bool intrudes = false;
  size_t move = 0;      // the first rapid that enters the material
  double area = 0;      // how much of the material it sweeps through
  double x = 0, y = 0;  // the middle of what it sweeps through
  std::string Describe() const;
};

// `blank`: the material before the program's first move. Material thinner than the
// tolerance at a swept edge counts as none.
LatheTravelVerdict JudgeLatheRapids(const std::vector<LatheMove>& moves, const Insert& insert,
                                    const Ring& blank, double tolerance = 1e-3);

}  // namespace oracle
