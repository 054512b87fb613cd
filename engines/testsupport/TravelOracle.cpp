/*
 * Judges how a program travels between its cuts. A list of moves with operation starts is built
 * either from the interpreter's canonical lines or by running FANUC text block by block, and
 * `Judging` walks that list against the job. Both readers record an operation as the number of
 * moves present when its comment appears, so a start is an index into the moves. The walk keeps
 * program order, because the holes cut so far decide where a later rapid may go down. The ways
 * between operations are judged after the walk.
 */
#include "TravelOracle.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "MathConstants.h"

namespace machining {

namespace {

using kcam::kPi;
// Arcs are walked in steps of this angle: far finer than any block the tool passes.
constexpr double kArcStep = kPi / 180;
// The most fault lines a verdict keeps.
constexpr size_t kFaultLines = 8;

// The comments a program writes before each operation's moves, upper case.
bool IsOperationMark(std::string text) {
  static const char* const kMarks[] = {"DRILLING",      "TAPPING",        "BORING",
                                       "MILLING",       "MILLING POCKET", "MILLING SIDE",
                                       "MILLING CHAIN OFFSET", "THREAD MILL", "MILLING TEXT",
                                       "TAPPING HEAD",  "TOOL MOVING"};
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  size_t lead = 0;
  while (lead < text.size() && std::isspace(static_cast<unsigned char>(text[lead]))) ++lead;
  text.erase(0, lead);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* mark : kMarks)
    if (text == mark) return true;
  return false;
}

bool Across(const Move& m) {
  // An arc counts even when its ends share X and Y, as in one full helix turn, where the distance
  // between the ends is 0.
  return m.arc || std::hypot(m.x1 - m.x0, m.y1 - m.y0) > 1e-9;
}

// The points of a move in the plane; an arc walked in small steps.
std::vector<Point> PathOf(const Move& m) {
  std::vector<Point> out{{m.x0, m.y0}};
  if (m.arc) {
    const double r = std::hypot(m.x0 - m.cx, m.y0 - m.cy);
    const double a0 = std::atan2(m.y0 - m.cy, m.x0 - m.cx);
    double sweep = std::atan2(m.y1 - m.cy, m.x1 - m.cx) - a0;
    // Brings the angle into the arc's sense. Counter-clockwise from 170 to -170 degrees the
    // difference is -340, which becomes 20; ends that meet give 0 and so a full turn.
    if (m.rot >= 0)
      while (sweep <= 1e-12) sweep += 2 * kPi;
    else
      while (sweep >= -1e-12) sweep -= 2 * kPi;
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / kArcStep)));
    // Stops before n, because the exact end point is added below instead of a rounded one.
    for (int i = 1; i < n; ++i) {
      const double a = a0 + sweep * i / n;
      out.push_back({m.cx + r * std::cos(a), m.cy + r * std::sin(a)});
    }
  }
  out.push_back({m.x1, m.y1});
  return out;
}

double PointSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  // The projection is clamped to the segment's ends. A segment of no length is taken as the point
  // a.
  const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

bool Cross(Point a, Point b, Point c, Point d) {
  auto side = [](Point p, Point q, Point r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  // Counts proper crossings. Segments on one line give no crossing here, even when they overlap.
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

double SegmentSegment(Point a, Point b, Point c, Point d) {
  if (Cross(a, b, c, d)) return 0;
  // When the segments do not cross, the shortest distance has an endpoint at one side, so four
  // point distances are enough. They also give about 0 for segments that touch or overlap.
  return std::min({PointSegment(a, c, d), PointSegment(b, c, d), PointSegment(c, a, b),
                   PointSegment(d, a, b)});
}

bool InsideRing(const Ring& ring, Point p) {
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Point& a = ring[i];
    const Point& b = ring[j];
    // A ray towards +X changes the state at each edge it meets. Using the same strict comparison
    // for both ends counts a shared vertex once, and it skips horizontal edges before the division
    // could meet a zero height.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

// Whether a tool of radius r moved along the path reaches inside the outline by more than
// the tolerance.
bool Reaches(const std::vector<Point>& path, const Ring& outline, double r, double tolerance) {
  if (outline.size() < 3) return false;
  // A path wholly inside may be far from each edge, so its first point is tested. A path that
  // enters later has to cross an edge, which the distances below find.
  if (InsideRing(outline, path.front())) return true;
  // With a radius of 3 and a tolerance of 0.01, passing at 2.995 is accepted and at 2.98 is not. A
  // radius below the tolerance gives 0, and then a crossing by the centre line itself counts.
  const double need = std::max(0.0, r - tolerance);
  for (size_t k = 0; k + 1 < path.size(); ++k)
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
      const double d = SegmentSegment(path[k], path[k + 1], outline[j], outline[i]);
      if (d == 0 || d < need) return true;
    }
  return false;
}

// Whether a tool of radius r centred at p lies inside the outline.
bool Fits(const Ring& outline, Point p, double r) {
  // The centre must be inside and no edge nearer than the radius; a tool that just touches the
  // wall still fits.
  if (outline.size() < 3 || !InsideRing(outline, p)) return false;
  for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
    if (PointSegment(p, outline[j], outline[i]) < r) return false;
  return true;
}

std::string Fmt(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", v);
  return b;
}

std::string At(const Move& m) {
  return "(" + Fmt(m.x0) + ", " + Fmt(m.y0) + ", " + Fmt(m.z0) + ") to (" + Fmt(m.x1) + ", " +
         Fmt(m.y1) + ", " + Fmt(m.z1) + ")";
}

// Keeps references to the program and the job, so both must outlive it. One object serves one run,
// since the holes and the verdict build up in it.
class Judging {
 public:
  Judging(const TravelProgram& program, const TravelJob& job) : program_(program), job_(job) {}

  TravelVerdict Run() {
    if (program_.starts.size() != job_.operations.size())
      Fault("the program has " + std::to_string(program_.starts.size()) +
            " operations, the job " + std::to_string(job_.operations.size()));
    for (size_t i = 0; i < program_.moves.size(); ++i) {
      const Move& m = program_.moves[i];
      const int op = OperationOf(i);
      if (Across(m)) Material(i, m, op);
      if (m.rapid && op >= 0) RPlane(i, m, job_.operations[static_cast<size_t>(op)]);
      // A straight plunge at feed is what makes a hole for later rapids; feeds across and climbs
      // add none.
      if (!m.rapid && !Across(m) && m.z1 < m.z0) Cut(m);
    }
    // Starts and operations are paired by index, which has a meaning only when their numbers
    // agree.
    if (program_.starts.size() == job_.operations.size())
      for (size_t k = 0; k < program_.starts.size(); ++k) Between(k);
    return verdict_;
  }

 private:
  void Fault(const std::string& line) {
    // The count goes on after the list of lines is full, so the verdict still tells the true
    // number of faults.
    ++verdict_.count;
    if (verdict_.faults.size() < kFaultLines) verdict_.faults.push_back(line);
  }

  int OperationOf(size_t move) const {
    const auto& s = program_.starts;
    // With starts 3 and 10, move 2 gives -1 (before any operation), moves 3 to 9 give 0 and move
    // 10 gives 1.
    return static_cast<int>(std::upper_bound(s.begin(), s.end(), move) - s.begin()) - 1;
  }

  double Radius(const Move& m) const {
    auto it = job_.toolRadius.find(m.tool);
    // A tool without an entry has radius 0 and is judged by its centre line.
    return it == job_.toolRadius.end() ? 0 : it->second;
  }

  // Across below the top of a block under the tool: only an operation's feeds in its own
  // block cut there.
  void Material(size_t i, const Move& m, int op) {
    // A sloping move or helix is judged over its whole path as if at its lowest Z, which may
    // report a move that crosses the block while still higher, but misses none.
    const double z = std::min(m.z0, m.z1);
    const int own = op >= 0 ? job_.operations[static_cast<size_t>(op)].block : -1;
    const auto path = PathOf(m);
    for (size_t b = 0; b < job_.blocks.size(); ++b) {
      const Block& block = job_.blocks[b];
      if (z >= block.top - job_.tolerance) continue;
      // The exemption is for feeds; a rapid below the top of the operation's own block is still a
      // fault.
      if (!m.rapid && static_cast<int>(b) == own) continue;
      if (Reaches(path, block.outline, Radius(m), job_.tolerance))
        Fault(std::string(m.rapid ? "rapid" : "feed") + " " + std::to_string(i) + " " + At(m) +
              " runs across block " + std::to_string(b) + " below its top " + Fmt(block.top));
    }
  }

  void RPlane(size_t i, const Move& m, const TravelOperation& op) {
    const double z = std::min(m.z0, m.z1);
    if (z >= op.clearZ - job_.tolerance) return;
    if (Across(m)) {
      Fault("rapid " + std::to_string(i) + " " + At(m) + " runs across below the R plane " +
            Fmt(op.clearZ));
      return;
    }
    // A rapid that climbs without moving across is accepted from any depth.
    if (m.z1 >= m.z0) return;
    // Straight down: only into a hole cut at least this deep here.
    for (const auto& [x, y, deepest] : holes_)
      if (std::hypot(x - m.x1, y - m.y1) <= job_.tolerance && deepest <= m.z1 + job_.tolerance)
        return;
    // An opening lets the tool go down to its bottom without an earlier cut, provided the full
    // radius clears the outline there.
    for (const Opening& o : job_.openings)
      if (m.z1 >= o.bottom - job_.tolerance && Fits(o.outline, {m.x1, m.y1}, Radius(m))) return;
    Fault("rapid " + std::to_string(i) + " " + At(m) + " goes down below the R plane " +
          Fmt(op.clearZ) + " where nothing was cut");
  }

  void Cut(const Move& m) {
    // One entry per place keeps the deepest feed, so the pecks of one hole merge instead of adding
    // entries.
    for (auto& [x, y, deepest] : holes_)
      if (std::hypot(x - m.x1, y - m.y1) <= job_.tolerance) {
        deepest = std::min(deepest, m.z1);
        return;
      }
    holes_.push_back({m.x1, m.y1, m.z1});
  }

  // From the last feed before operation k to its first feed, every move across stays above
  // the rapid planes of the operations it runs between.
  void Between(size_t k) {
    const auto& moves = program_.moves;
    const size_t start = program_.starts[k];
    // Rapids just before the operation's comment may still be leaving the previous operation, so
    // the stretch is widened back to the last feed, and below it runs forward to the first one.
    size_t begin = start;
    while (begin > 0 && moves[begin - 1].rapid) --begin;
    size_t end = start;
    while (end < moves.size() && moves[end].rapid) ++end;
    double floor = job_.operations[k].rapidZ;
    // Without rapids before the mark, the operation's own plane counts alone. Otherwise the
    // highest plane from the operation where the stretch begins applies: with planes at 50 and
    // then 20, the whole way must stay at 50. An index of -1, before the first operation, is
    // raised to 0.
    const int first = begin == start ? static_cast<int>(k) : OperationOf(begin);
    for (int op = std::max(first, 0); op <= static_cast<int>(k); ++op)
      floor = std::max(floor, job_.operations[static_cast<size_t>(op)].rapidZ);
    for (size_t i = begin; i < end; ++i) {
      const Move& m = moves[i];
      if (!Across(m) || std::min(m.z0, m.z1) >= floor - job_.tolerance) continue;
      Fault("move " + std::to_string(i) + " " + At(m) + " on the way to operation " +
            std::to_string(k) + " runs across below the rapid plane " + Fmt(floor));
    }
  }

  struct Hole {
    double x, y, deepest;
  };
  const TravelProgram& program_;
  const TravelJob& job_;
  std::vector<Hole> holes_;
  TravelVerdict verdict_;
};

// ---- Program text, as a FANUC control runs it ----

struct Words {
  std::map<char, double> values;
  std::vector<int> g;
  std::vector<int> m;
  std::vector<std::string> comments;
  bool Has(char c) const { return values.count(c) > 0; }
  double Get(char c, double fallback) const {
    auto it = values.find(c);
    return it == values.end() ? fallback : it->second;
  }
};

Words ReadWords(const std::string& line) {
  Words w;
  for (size_t i = 0; i < line.size();) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    if (c == '(') {
      const size_t close = line.find(')', i);
      // A comment without a closing parenthesis runs to the end of the line.
      w.comments.push_back(line.substr(i + 1, (close == std::string::npos ? line.size() : close) -
                                                  i - 1));
      i = close == std::string::npos ? line.size() : close + 1;
      continue;
    }
    if (c == ';') break;
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    char* end = nullptr;
    const double v = std::strtod(line.c_str() + i + 1, &end);
    const size_t next = static_cast<size_t>(end - line.c_str());
    // A letter with no number after it is skipped and adds no word.
    if (next == i + 1) {
      ++i;
      continue;
    }
    // G codes are kept times ten, so G98 becomes 980 and a code with one decimal keeps it. G and M
    // words are lists, because a block may hold several; of any other repeated letter the last
    // value stays.
    if (c == 'G')
      w.g.push_back(static_cast<int>(std::lround(v * 10)));
    else if (c == 'M')
      w.m.push_back(static_cast<int>(std::lround(v)));
    else
      w.values[c] = v;
    i = next;
  }
  return w;
}

bool IsCycle(int g10) {
  static const int kCycles[] = {730, 740, 760, 810, 820, 830, 840, 850, 860, 870, 880, 890};
  return std::find(std::begin(kCycles), std::end(kCycles), g10) != std::end(kCycles);
}

// Carries the modal state from block to block: position, motion code, cycle with its R and Z,
// return level and tool. Blocks must therefore be run in program order, and one object serves one
// program.
class FanucRun {
 public:
  TravelProgram Run(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) RunBlock(ReadWords(line));
    return out_;
  }

 private:
  void RunBlock(const Words& w) {
    for (const std::string& c : w.comments)
      if (IsOperationMark(c)) out_.starts.push_back(out_.moves.size());
    bool cycleNamed = false;
    for (int g : w.g) {
      if (g == 0 || g == 10 || g == 20 || g == 30) {
        // A motion code also ends a running cycle, just as G80 does.
        motion_ = g / 10;
        cycle_ = 0;
      } else if (g == 800) {
        cycle_ = 0;
      } else if (g == 980 || g == 990) {
        returnInitial_ = g == 980;
      } else if (IsCycle(g)) {
        // The initial level is taken when a cycle starts from none. Going from G81 straight to G83
        // keeps the old level, since the tool may by then stand at the R level.
        if (cycle_ == 0) initial_ = z_;
        cycle_ = g;
        cycleNamed = true;
      }
    }
    // T is read before M6, so "T2 M6" in one block already changes to tool 2, while T alone leaves
    // the tool in the spindle.
    if (w.Has('T')) selected_ = static_cast<int>(w.Get('T', 0));
    for (int m : w.m)
      if (m == 6) tool_ = selected_;
    if (cycle_ != 0) {
      if (w.Has('R')) r_ = w.Get('R', r_);
      if (w.Has('Z')) bottom_ = w.Get('Z', bottom_);
      // The block naming the cycle makes a hole even without X and Y, at the present position.
      // Later blocks need an X, Y, Z or R word, so one with just a feed makes none. R and Z are
      // stored first, because the hole uses them.
      if (cycleNamed || w.Has('X') || w.Has('Y') || w.Has('Z') || w.Has('R'))
        Hole(w.Get('X', x_), w.Get('Y', y_));
      return;
    }
    if (!(w.Has('X') || w.Has('Y') || w.Has('Z'))) return;
    // An axis that is not named keeps its position; those named are read as absolute.
    const double x = w.Get('X', x_), y = w.Get('Y', y_), z = w.Get('Z', z_);
    if (motion_ == 2 || motion_ == 3) {
      Move m = Next(x, y, z, false);
      m.arc = true;
      m.cx = x_ + w.Get('I', 0);
      m.cy = y_ + w.Get('J', 0);
      m.rot = motion_ == 3 ? 1 : -1;
      Add(m);
      return;
    }
    Add(Next(x, y, z, motion_ == 0));
  }

  // One hole of a canned cycle, as a FANUC control runs it.
  void Hole(double x, double y) {
    // Goes across at the present height, then down to R. After a hole with G99 the tool stands at
    // R, so with R2 it crosses to the next one at Z2; with G98 it first returns to the initial
    // level.
    if (std::hypot(x - x_, y - y_) > 0) Add(Next(x, y, z_, true));
    Add(Next(x, y, r_, true));
    Add(Next(x, y, bottom_, false));
    // G74, G84, G85 and G89 leave the hole at feed; the other cycles are modelled with a rapid
    // out.
    const bool feedsOut = cycle_ == 740 || cycle_ == 840 || cycle_ == 850 || cycle_ == 890;
    Add(Next(x, y, r_, !feedsOut));
    if (returnInitial_ && initial_ > r_) Add(Next(x, y, initial_, true));
  }

  Move Next(double x, double y, double z, bool rapid) const {
    Move m{x_, y_, z_, x, y, z};
    m.rapid = rapid;
    m.tool = tool_;
    return m;
  }

  void Add(const Move& m) {
    // Moves are chained here: the next one starts where this one ends.
    x_ = m.x1, y_ = m.y1, z_ = m.z1;
    out_.moves.push_back(m);
  }

  TravelProgram out_;
  double x_ = 0, y_ = 0, z_ = 0;
  int motion_ = 0;  // 0, 1, 2 or 3 while no cycle runs
  int cycle_ = 0;   // the cycle's G code times ten, 0 for none
  double initial_ = 0, r_ = 0, bottom_ = 0;
  bool returnInitial_ = true;
  int tool_ = 0, selected_ = 0;
};

// The number of the first argument of a canonical call such as "SELECT_TOOL(2)".
std::optional<int> FirstArgument(const std::string& line, const char* call) {
  const size_t at = line.find(call);
  if (at == std::string::npos) return std::nullopt;
  return std::atoi(line.c_str() + at + std::char_traits<char>::length(call));
}

}  // namespace

TravelProgram TravelOfCanon(const std::string& canon) {
  TravelProgram out;
  double x = 0, y = 0, z = 0;
  int tool = 0, selected = 0;
  std::istringstream lines(canon);
  std::string line;
  while (std::getline(lines, line)) {
    if (const size_t c = line.find("COMMENT(\""); c != std::string::npos) {
      const size_t begin = c + 9, close = line.rfind("\")");
      if (close != std::string::npos && close >= begin &&
          IsOperationMark(line.substr(begin, close - begin)))
        out.starts.push_back(out.moves.size());
      // Comment lines are finished here, so a call named inside a comment's text is not read as
      // one.
      continue;
    }
    if (auto t = FirstArgument(line, "SELECT_TOOL(")) {
      selected = *t;
      continue;
    }
    if (line.find("CHANGE_TOOL(") != std::string::npos) {
      // Moves between a selection and the change still belong to the old tool.
      tool = selected;
      continue;
    }
    // One call at a time: its start is where the last one ended.
    for (Move m : MovesOfCanon(line)) {
      m.x0 = x, m.y0 = y, m.z0 = z;
      m.tool = tool;
      x = m.x1, y = m.y1, z = m.z1;
      out.moves.push_back(m);
    }
  }
  return out;
}

TravelProgram TravelOfProgram(const std::string& text) {
  return FanucRun().Run(text);
}

std::string TravelVerdict::Describe() const {
  if (Clean()) return "clean";
  std::string s = std::to_string(count) + " travel faults";
  for (const std::string& f : faults) s += "\n  " + f;
  return s;
}

TravelVerdict JudgeTravel(const TravelProgram& program, const TravelJob& job) {
  return Judging(program, job).Run();
}

}  // namespace machining
