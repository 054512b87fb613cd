#pragma once
// The travel check of a mill program: how the tool gets from one cut to the next. It
// judges the moves that are not cuts, as a control runs them: a rapid that moves across
// and in Z at once is run axis by axis in the worse order (across at its lower end), and
// a canned cycle read from the program text positions in X and Y at the height where it
// finds the tool before it goes down to its R plane, as a FANUC control does (LinuxCNC
// climbs to R first and so hides a low start). It knows nothing of how the engines or the
// G-code machine build their moves.
#include <map>
#include <string>
#include <vector>

#include "MachiningOracle.h"

namespace machining {

// A part's material: everything inside the outline and under the top.
struct Block {
  Ring outline;
  double top = 0;
};

// What the check knows of one operation of the program, in program order.
struct TravelOperation {
  double rapidZ = 0;  // the tool reaches and leaves the operation at or above this plane
  double clearZ = 0;  // its R plane: no rapid moves across below it
  int block = -1;     // the block its cuts are in (its own part); -1 for none
};

// A hole the part has before the program (made by an earlier job): the tool may go
// straight down into it at rapid, as far as its bottom.
struct Opening {
  Ring outline;
  double bottom = 0;
};

struct TravelJob {
  std::vector<Block> blocks;
  std::vector<Opening> openings;
  std::vector<TravelOperation> operations;
  std::map<int, double> toolRadius;  // by tool number
  double tolerance = 1e-4;
};

// A program's moves with the index of the first move of every operation. An operation
// starts at the comment naming its kind ("DRILLING", "MILLING POCKET" …) that the program
// writes before its moves.
struct TravelProgram {
  std::vector<Move> moves;
  std::vector<size_t> starts;
};

// From `rs274`'s canonical output; a move carries the tool selected at the last change.
TravelProgram TravelOfCanon(const std::string& canon);
// From the text of a mill program (absolute, G17), canned cycles expanded as a FANUC
// control runs them: across at the current height, a rapid to R, the feed to Z, and back
// to R (G99) or to the level where the cycle started (G98). The tool starts at the origin.
TravelProgram TravelOfProgram(const std::string& text);

struct TravelVerdict {
  std::vector<std::string> faults;  // the first few, one line each
  int count = 0;                    // all faults found
  bool Clean() const { return count == 0; }
  std::string Describe() const;
};

// The rules:
// - no move across (rapid or feed) while the tool is below the top of a block under it,
//   except the feeds of an operation inside its own block (its cuts);
// - no rapid across below the operation's R plane, and no rapid down below it except
//   straight down into a hole a feed has already cut that deep at that place, or into an
//   opening the tool fits;
// - from the last feed of one operation to the first feed of the next (and from the start
//   of the program to the first feed) every move across stays at or above the rapid planes
//   of both operations.
TravelVerdict JudgeTravel(const TravelProgram& program, const TravelJob& job);

}  // namespace machining
