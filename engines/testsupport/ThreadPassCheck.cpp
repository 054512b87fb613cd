/*
 * Obtains lathe thread passes in two ways, from the interpreter's synchronised feeds or by
 * expanding G76 cycles from the program text, and both give the `ThreadProgram` that `JudgeThread`
 * measures against a thread line. G74 drilling cycles are expanded to plain moves by the same
 * block walker. Each cycle takes two blocks, so the expanders keep the first block's values
 * between calls and refuse a second block that comes without its first.
 */
#include "ThreadPassCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace oracle {

namespace {

// The numbers between the parentheses of a canonical call.
std::vector<double> Arguments(const std::string& line) {
  std::vector<double> out;
  const auto open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close <= open) return out;
  std::string inner = line.substr(open + 1, close - open - 1);
  std::replace(inner.begin(), inner.end(), ',', ' ');
  std::istringstream in(inner);
  double v = 0;
  while (in >> v) out.push_back(v);
  // Reading stops at the first token that is not a number, so a result can be shorter than the
  // argument list, and callers check its size before indexing.
  return out;
}

// The value of a word of a program line, if the line has it.
bool Word(const std::string& line, char letter, double& value) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != letter) continue;
    const char* begin = line.c_str() + i + 1;
    char* end = nullptr;
    // A letter with no number after it sets `value` to 0 and the search goes on, so `value` means
    // something only when the result is true.
    value = std::strtod(begin, &end);
    if (end != begin) return true;
  }
  return false;
}

// Walks the blocks of a FANUC lathe program, keeping where the tool stands (X a diameter, Z
// along the spindle) and the least increment of its units, and hands every block that holds
// `word` to `cycle(line, x, z, increment)`, which answers false to stop the walk.
template <class Cycle>
void ForEachCycleBlock(const std::string& program, const char* word, Cycle&& cycle) {
  std::istringstream in(program);
  std::string line;
  double x = 0, z = 0, increment = 0.001;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '(' || line[0] == '%') continue;
    double v = 0;
    if (line.find("G20") != std::string::npos) increment = 0.0001;
    if (line.find("G21") != std::string::npos) increment = 0.001;
    // Cycle blocks do not change the position kept here: their X and Z describe the cycle, and the
    // next cycle is again measured from the last position given outside one.
    if (line.find(word) == std::string::npos) {
      if (Word(line, 'X', v)) x = v;
      if (Word(line, 'Z', v)) z = v;
      continue;
    }
    if (!cycle(line, x, z, increment)) return;
  }
}

}  // namespace

ThreadProgram ExpandFanucThreadCycles(const std::string& program) {
  ThreadProgram out;
  // The first block's values: finishing passes, least cut and finishing allowance.
  int finishing = 0;
  double leastCut = 0, allowance = 0;
  bool first = false;
  ForEachCycleBlock(program, "G76", [&](const std::string& line, double x, double z,
                                        double increment) {
    double ex = 0, ez = 0;
    // The first block of a pair is told by having neither X nor Z.
    if (!Word(line, 'X', ex) && !Word(line, 'Z', ez)) {
      double shape = 0;
      if (!Word(line, 'P', shape) || !Word(line, 'Q', leastCut) || !Word(line, 'R', allowance)) {
        out.fault = "a first G76 block without P, Q and R: " + line;
        return false;
      }
      // P packs three two-digit fields. P020000 gives 2 finishing passes, while P020060 also gives
      // 2 but leaves a remainder of 60, which sets the fault. The walk still goes on to the second
      // block, which stops there before making passes.
      const auto digits = static_cast<long>(std::lround(shape));
      finishing = static_cast<int>(digits / 10000);
      if (digits % 10000 != 0) out.fault = "a chamfer or tool angle in " + line;
      // Q counts least increments, so Q100 in millimetres is 0.1. R is already a length and is not
      // scaled.
      leastCut *= increment;
      first = true;
      return true;
    }
    double height = 0, cut = 0, lead = 0, taper = 0;
    if (!first || !Word(line, 'X', ex) || !Word(line, 'Z', ez) || !Word(line, 'P', height) ||
        !Word(line, 'Q', cut) || !Word(line, 'F', lead) || finishing < 1) {
      out.fault = "a second G76 block without its first, X, Z, P, Q or F: " + line;
      return false;
    }
    if (Word(line, 'R', taper) && taper != 0) out.fault = "a taper in " + line;
    if (!out.fault.empty()) return false;
    height *= increment;
    cut *= increment;
    // The crest at the start point's side of the root, passes measured down from it.
    const double s = ex < x ? 1 : -1, crest = ex / 2 + s * height;
    // With the tool at X22 and a cycle to X17 of height 1.5, the crest radius is 8.5 + 1.5 = 10,
    // and a pass of depth 0.5 runs at radius 9.5.
    auto pass = [&](double depth) { out.passes.push_back({lead, z, crest - s * depth, ez, crest - s * depth}); };
    const double rough = height - allowance;
    double depth = 0;
    // For a first cut of 0.5, a least cut of 0.2 and a rough depth of 1, the depths are 0.5,
    // 0.707, 0.907 (the least cut beats the root law's 0.866) and 1, where the cap applies. The
    // bound on n ends the loop when both cuts are 0 and the depth never grows.
    for (int n = 1; depth < rough - 1e-9 && n < 100000; ++n) {
      depth = std::min(std::max(cut * std::sqrt(n), depth + leastCut), rough);
      pass(depth);
    }
    for (int n = 0; n < finishing; ++n) pass(height);
    // The next cycle must bring its own first block.
    first = false;
    return true;
  });
  return out;
}

DrillCycleMoves ExpandFanucDrillCycles(const std::string& program) {
  DrillCycleMoves out;
  double retract = 0;
  bool first = false;
  ForEachCycleBlock(program, "G74", [&](const std::string& line, double x, double z,
                                        double increment) {
    double end = 0, peck = 0, v = 0;
    if (!Word(line, 'Z', end)) {
      first = Word(line, 'R', retract) && retract >= 0;
      if (!first) out.fault = "a first G74 block without R: " + line;
      return first;
    }
    // `v` is scratch here; what counts is whether the word is present. A peck of at least one
    // increment makes sure the loop below gets deeper, and the negated comparison also refuses a
    // NaN.
    if (!first || !Word(line, 'Q', peck) || Word(line, 'X', v) || Word(line, 'U', v) ||
        Word(line, 'W', v) || Word(line, 'P', v) || std::fabs(x) > 1e-9 || !(peck >= 1)) {
      out.fault = "a second G74 block without its first or Q, off the axis or grooving: " + line;
      return false;
    }
    peck *= increment;
    const double r = x / 2;
    double at = z, bottom = z;
    // From Z2 to Z-7 with a peck of 3 and a retract of 0.5, the tool feeds to -1, backs off to
    // -0.5, feeds to -4, backs off to -3.5, feeds to -7 and returns to 2. The peck is measured
    // from the last bottom, not from the retracted position.
    while (bottom > end + 1e-9) {
      const double next = std::max(bottom - peck, end);
      out.moves.push_back({false, false, at, r, next, r});
      bottom = next;
      at = next == end ? z : next + retract;
      out.moves.push_back({true, false, next, r, at, r});
    }
    first = false;
    return true;
  });
  return out;
}

ThreadProgram ReadThreadPasses(const std::string& canon) {
  ThreadProgram out;
  std::istringstream in(canon);
  std::string line;
  double z = 0, r = 0, lead = 0;
  bool synchronised = false;
  while (std::getline(in, line)) {
    const bool traverse = line.find("STRAIGHT_TRAVERSE(") != std::string::npos;
    const bool feed = line.find("STRAIGHT_FEED(") != std::string::npos;
    if (line.find("START_SPEED_FEED_SYNC") != std::string::npos) {
      const auto a = Arguments(line);
      lead = a.empty() ? 0 : a[0];
      synchronised = true;
    } else if (line.find("STOP_SPEED_FEED_SYNC") != std::string::npos) {
      synchronised = false;
    } else if (traverse || feed) {
      const auto a = Arguments(line);
      // A call with too few numbers is passed over and the position stays as it was.
      if (a.size() < 3) continue;
      if (feed && synchronised)
        out.passes.push_back({lead, z, r, a[2], a[0]});
      else if (feed)
        ++out.unsynchronisedFeeds;
      // Traverses move the position too, because a pass starts wherever the preceding move ended.
      // The update comes after the pass is stored, which still needs the old position.
      r = a[0];
      z = a[2];
    }
  }
  out.unterminated = synchronised;
  return out;
}

std::string ThreadVerdict::Describe() const {
  std::string out;
  if (wrongLead) out += "a pass runs at another lead; ";
  if (outsideRegion) out += "a pass cuts outside the thread; ";
  if (depthUnreached) out += "no pass reaches the thread depth; ";
  if (wrongInfeed) out += "the pass depths do not follow the infeed; ";
  return out;
}

ThreadVerdict JudgeThread(const ThreadProgram& program, double z0, double r0, double z1, double r1,
                          double pitch, double depth, double s, const std::vector<double>& schedule,
                          double tolerance) {
  ThreadVerdict v;
  const double zLow = std::min(z0, z1) - tolerance, zHigh = std::max(z0, z1) + tolerance;
  // The thread line's radius at z, and how deep a point lies below it towards the material.
  auto lineRadius = [&](double z) {
    // A thread without length in Z has no slope to follow, so r0 is used and the division by zero
    // is avoided.
    return std::fabs(z1 - z0) < 1e-12 ? r0 : r0 + (r1 - r0) * (z - z0) / (z1 - z0);
  };
  // On a line of radius 10, an external point at 9.5 (s = 1) and an internal one at 10.5 (s = -1)
  // both lie 0.5 deep.
  auto depthAt = [&](double z, double r) { return s * (lineRadius(z) - r); };
  bool reached = false;
  for (size_t i = 0; i < program.passes.size(); ++i) {
    const auto& p = program.passes[i];
    if (std::fabs(p.lead - pitch) > 1e-6) v.wrongLead = true;
    // A point on the air side of the line has a negative depth and passes this test; the schedule
    // comparison below still sees it.
    for (const auto& [z, r] : {std::pair{p.z0, p.r0}, std::pair{p.z1, p.r1}}) {
      if (z < zLow || z > zHigh || depthAt(z, r) > depth + tolerance) v.outsideRegion = true;
    }
    const double d0 = depthAt(p.z0, p.r0), d1 = depthAt(p.z1, p.r1);
    // A pass runs parallel to the thread line.
    if (std::fabs(d0 - d1) > tolerance) v.outsideRegion = true;
    if (std::fabs(d1 - depth) <= tolerance) reached = true;
    // The index is tested first, so surplus passes count as wrong infeed without reading past the
    // schedule. Missing passes show in the size comparison after the loop.
    if (i >= schedule.size() || std::fabs(d0 - schedule[i]) > tolerance) v.wrongInfeed = true;
  }
  if (program.passes.size() != schedule.size()) v.wrongInfeed = true;
  v.depthUnreached = !reached;
  return v;
}

}  // namespace oracle
