#include "ThreadPassCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
  return out;
}

}  // namespace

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
      if (a.size() < 3) continue;
      if (feed && synchronised)
        out.passes.push_back({lead, z, r, a[2], a[0]});
      else if (feed)
        ++out.unsynchronisedFeeds;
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
    return std::fabs(z1 - z0) < 1e-12 ? r0 : r0 + (r1 - r0) * (z - z0) / (z1 - z0);
  };
  auto depthAt = [&](double z, double r) { return s * (lineRadius(z) - r); };
  bool reached = false;
  for (size_t i = 0; i < program.passes.size(); ++i) {
    const auto& p = program.passes[i];
    if (std::fabs(p.lead - pitch) > 1e-6) v.wrongLead = true;
    for (const auto& [z, r] : {std::pair{p.z0, p.r0}, std::pair{p.z1, p.r1}}) {
      if (z < zLow || z > zHigh || depthAt(z, r) > depth + tolerance) v.outsideRegion = true;
    }
    const double d0 = depthAt(p.z0, p.r0), d1 = depthAt(p.z1, p.r1);
    // A pass runs parallel to the thread line.
    if (std::fabs(d0 - d1) > tolerance) v.outsideRegion = true;
    if (std::fabs(d1 - depth) <= tolerance) reached = true;
    if (i >= schedule.size() || std::fabs(d0 - schedule[i]) > tolerance) v.wrongInfeed = true;
  }
  if (program.passes.size() != schedule.size()) v.wrongInfeed = true;
  v.depthUnreached = !reached;
  return v;
}

}  // namespace oracle
