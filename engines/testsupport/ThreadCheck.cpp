/*
 * Judges the feed moves of a milled thread in two steps. The first loop sorts arcs by their
 * centre: one centred within the tolerance of a hole centre is a helix of that hole, any other is
 * a lead arc. It checks each arc alone and widens the hole's Z span with each helix. The second
 * loop judges the finished spans, so the order of the helices does not matter.
 */
#include "ThreadCheck.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace machining {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The sweep of an arc from its start to its end in its sense, in (0, 2pi].
double Sweep(const Move& m) {
  const double a0 = std::atan2(m.y0 - m.cy, m.x0 - m.cx);
  const double a1 = std::atan2(m.y1 - m.cy, m.x1 - m.cx);
  // The difference of two atan2 values lies within 2pi of zero, so adding 4pi keeps the operand of
  // fmod positive. A clockwise arc from angle 0 to -pi/2 has rot -1 and gives pi/2.
  double s = std::fmod((a1 - a0) * m.rot + 4 * kPi, 2 * kPi);
  // Ends that meet leave about 0, which stands for a full turn.
  if (s < 1e-9) s = 2 * kPi;
  return s;
}

}  // namespace

std::string ThreadVerdict::Describe() const {
  std::ostringstream out;
  out << helixArcs << " helix arcs, " << leadArcs << " lead arcs";
  for (const auto& f : faults) out << "\n  " << f;
  return out.str();
}

ThreadVerdict JudgeThread(const std::vector<Move>& moves, const ThreadJob& job) {
  ThreadVerdict v;
  const double tol = job.tolerance;
  auto fault = [&](size_t i, const std::string& what) {
    std::ostringstream out;
    out << "move " << i << ": " << what;
    v.faults.push_back(out.str());
  };
  struct Span {
    // Starts inverted, so a hole without a helix still has low above high in the second loop.
    double low = 1e300, high = -1e300;
  };
  std::vector<Span> spans(job.centres.size());
  for (size_t i = 0; i < moves.size(); ++i) {
    const Move& m = moves[i];
    if (m.rapid) continue;
    // A lead arc may dip a quarter pitch below the end of the thread.
    if (std::min(m.z0, m.z1) < job.finalZ - job.pitch / 4 - tol) fault(i, "below the thread's end");
    if (!m.arc) continue;
    const double sweep = Sweep(m), rise = m.z1 - m.z0;
    size_t hole = job.centres.size();
    for (size_t k = 0; k < job.centres.size(); ++k)
      if (std::hypot(m.cx - job.centres[k].x, m.cy - job.centres[k].y) < tol) hole = k;
    if (hole < job.centres.size()) {
      ++v.helixArcs;
      const Point& c = job.centres[hole];
      for (const double d :
           {std::hypot(m.x0 - c.x, m.y0 - c.y), std::hypot(m.x1 - c.x, m.y1 - c.y)})
        if (std::fabs(d - job.pathRadius) > tol)
          fault(i, "helix off the thread's circle by " + std::to_string(d - job.pathRadius));
      // At a pitch of 1.5 a half turn must climb or fall 0.75.
      if (std::fabs(std::fabs(rise) - job.pitch * sweep / (2 * kPi)) > tol)
        fault(i, "helix rises " + std::to_string(rise) + " over " + std::to_string(sweep) + " rad");
      spans[hole].low = std::min({spans[hole].low, m.z0, m.z1});
      spans[hole].high = std::max({spans[hole].high, m.z0, m.z1});
    } else {
      ++v.leadArcs;
      if (std::fabs(sweep - kPi / 2) > 1e-3)
        fault(i, "lead arc of " + std::to_string(sweep) + " rad");
      if (std::fabs(std::fabs(rise) - job.pitch / 4) > tol)
        fault(i, "lead arc rises " + std::to_string(rise));
    }
  }
  for (size_t k = 0; k < spans.size(); ++k) {
    const std::string hole = "hole " + std::to_string(k) + ": ";
    if (spans[k].low > spans[k].high) {
      v.faults.push_back(hole + "no helix");
      continue;
    }
    if (std::fabs(spans[k].low - job.finalZ) > tol)
      v.faults.push_back(hole + "the helix ends at " + std::to_string(spans[k].low));
    const double turns = (spans[k].high - spans[k].low) / job.pitch;
    if (std::fabs(turns - std::round(turns)) > tol)
      v.faults.push_back(hole + "no whole number of turns");
    if (spans[k].high < job.topZ - tol)
      v.faults.push_back(hole + "the helix stops short of the top");
    // With the top at 0 and a pitch of 1, a helix reaching 0.9 passes, while one reaching 1.5 has
    // a whole turn above the top.
    if (spans[k].high - job.pitch >= job.topZ - 1e-6 + tol)
      v.faults.push_back(hole + "a turn too many");
  }
  return v;
}

}  // namespace machining
