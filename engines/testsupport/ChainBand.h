#pragma once
// An independent check for the chain-milling tests: a band along a chain of lines and arcs
// (open or closed). Every move that runs below the material top must keep a distance from
// the chain (the tool radius and the allowance on the chosen side, never nearer), on that
// side; the final depth must be reached. Distances are exact to lines and arcs; moves are
// sampled finely along their length.
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "MachiningOracle.h"

namespace machining {

// Where a point lies from a chain: its distance, and its side of the chain at the nearest
// point (+1 left of travel, -1 right; 0 beyond an end of an open chain or where the two
// segments at a vertex disagree).
struct ChainProbe {
  double distance = 0;
  int side = 0;
};
ChainProbe ProbeChain(const geometry::Contour& chain, double x, double y);

struct BandJob {
  geometry::Contour chain;
  int side = 0;          // +1 left of the chain's travel, -1 right, 0 either
  double distance = 0;   // the least distance of the tool centre from the chain
  double materialTop = 0;
  double finalZ = 0;
  double tolerance = 1e-6;
  double depthTolerance = 1e-6;
};

struct BandVerdict {
  bool tooClose = false;
  double nearest = 1e300;
  Point nearestAt;
  bool wrongSide = false;
  Point wrongAt;
  bool rapidInMaterial = false;
  bool depthReached = false;
  double deepest = 1e300;
  bool Clean() const { return !tooClose && !wrongSide && !rapidInMaterial && depthReached; }
  std::string Describe() const;
};

BandVerdict JudgeBand(const std::vector<Move>& moves, const BandJob& job);

}  // namespace machining
