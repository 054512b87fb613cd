// The thread body: the stock the operation starts from, the check that the thread lies on
// a straight edge of it, and the 60-degree grooves with their flat root cut out of it.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Boolean2D.h"
#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "EnginePlumbing.h"
#include "LatheThread.h"
#include "Lingo.h"
#include "MathConstants.h"

namespace lathethread {

using geometry::Contour;
using geometry::lathe::LineMove;

namespace {

using Point = std::pair<double, double>;

using kcam::kPi;

// The groove profile in the thread's own frame: x along the spindle from the thread start
// towards its end (negative x), y radial. V grooves of pitch `p` and height `h` hang from
// the thread line to the side -s, cut flat at `root` below it and at x = -length, under a
// band 0.1 p thick on the other side.
std::vector<Point> GrooveProfile(double p, double h, double root, double length, double s,
                                 int64_t teeth) {
  std::vector<Point> zigzag;
  zigzag.reserve(static_cast<size_t>(teeth) * 4 + 1);
  zigzag.emplace_back(0, 0);
  // Where a flank meets the root, measured from the crest.
  const double flank = std::min(root / h, 1.0) * p / 2;
  const double depth = -s * std::min(root, h);
  for (int64_t k = 0; k < teeth; ++k) {
    const double x = -static_cast<double>(k) * p;
    zigzag.emplace_back(x - flank, depth);
    if (p - 2 * flank > 1e-12) zigzag.emplace_back(x - p + flank, depth);
    zigzag.emplace_back(x - p, 0);
  }
  std::vector<Point> out;
  out.reserve(zigzag.size() + 3);
  out.push_back(zigzag[0]);
  for (size_t i = 1; i < zigzag.size(); ++i) {
    const auto [xa, ya] = zigzag[i - 1];
    const auto [xb, yb] = zigzag[i];
    if (xb >= -length) {
      out.emplace_back(xb, yb);
      continue;
    }
    // The end trim: the profile stops at the thread's end.
    if (xa > -length) out.emplace_back(-length, ya + (yb - ya) * (-length - xa) / (xb - xa));
    break;
  }
  const double band = s * 0.1 * p;
  out.emplace_back(-length, band);
  out.emplace_back(0, band);
  return out;
}

// Empties a contour for a new run but keeps its segment array: a regeneration then writes
// into memory the last run already touched instead of faulting in fresh pages.
void Restart(Contour& c, size_t segments) {
  std::vector<geometry::Segment> keep = std::move(c.Segm);
  keep.clear();
  keep.reserve(segments);
  c = Contour{};
  c.Segm = std::move(keep);
}

}  // namespace

bool LatheThread::ThreadBody(jobstore::CAMBlockSet& bs) {
  auto noBlank = [&] {
    ShowAlone(text::kNoBlank);
    return false;
  };
  // The thread line's values are named: they are what the user changes.
  auto refused = [&] {
    messages.Show(lingo::FormatArgs(messages.Text(text::kThreadOffStock),
                                    {Num("StartPosZ"), Num("EndPosZ"),
                                     Num("CAM_LatheThreadDiameter"), Num("CAM_LatheThreadTaper")}) +
                      "\r\n\r\n" + messages.Text(text::kCheckParameters),
                  messages.Text(text::kCannotPerform));
    return false;
  };
  auto part = enginekit::OperationPartOrShow(bs, kOperationWord, messages);
  if (!part) return false;
  if (!part->GetGraphic()) return noBlank();
  Contour blank;
  if (std::string cause; !lathekit::ReadOperationBlank(bs, blank, &cause) || blank.NumSegm <= 0 ||
                         !lathekit::OutlineUsable(blank)) {
    if (!cause.empty()) SetLastFailure(lathekit::BlankFailure(cause, text::kNoBlank, kProgId));
    return noBlank();
  }
  lathekit::CloseOutline(blank);
  geometry::ContourBoundingBox(blank);
  BlankContour = blank;

  const Line t = ThreadLine();
  const double s = t.s, p = Num("CAM_LatheThreadPitch"), depth = Num("CAM_LatheThreadDepth");
  const double length = std::hypot(t.z1 - t.z0, t.r1 - t.r0);
  if (!(length > 1e-12) || !std::isfinite(length)) return refused();
  const double cosA = (t.z1 - t.z0) / length, sinA = (t.r1 - t.r0) / length;
  auto along = [&](double x, double y) { return (y - t.r0) * sinA + (x - t.z0) * cosA; };
  auto across = [&](double x, double y) { return (y - t.r0) * cosA - (x - t.z0) * sinA; };

  // The thread lies on a straight edge of the stock that reaches from its start onwards.
  bool onEdge = false;
  for (int32_t i = 0; i < blank.NumSegm && !onEdge; ++i) {
    const auto& e = blank.Segm[i];
    if (!e.IsLine()) continue;
    if (std::fabs(across(e.xyBeg[0], e.xyBeg[1])) >= 1e-5 ||
        std::fabs(across(e.xyEnd[0], e.xyEnd[1])) >= 1e-5)
      continue;
    const bool begIsA = e.xyBeg[0] >= e.xyEnd[0];
    const auto& a = begIsA ? e.xyBeg : e.xyEnd;
    const auto& b = begIsA ? e.xyEnd : e.xyBeg;
    onEdge = along(a[0], a[1]) > -1e-6 && along(b[0], b[1]) > 1e-6;
  }
  if (!onEdge) return refused();

  const double teeth = std::floor(length / p) + 2;
  if (!(teeth <= static_cast<double>(kMaxTeeth))) {
    ShowTooMany(std::isfinite(teeth) && teeth < 9e18 ? static_cast<int64_t>(teeth) : 0, kMaxTeeth);
    return false;
  }
  const double h = p * std::sin(kPi / 3);
  const double root = h - 0.67 * (h - depth);
  const double zLength = std::fabs(t.z1 - t.z0);
  std::vector<Point> profile = GrooveProfile(p, h, root, zLength, s, static_cast<int64_t>(teeth));

  // A thread towards larger Z is the same construction mirrored along the spindle.
  const bool towardsLarger = t.z1 > t.z0;
  const double taper = Num("CAM_LatheThreadTaper");
  double theta = s > 0 ? -std::atan(taper) : std::fabs(std::atan(taper));
  if (towardsLarger) theta = -theta;
  // The root ends at the thread depth: the profile moves away from the material.
  const double sigma = towardsLarger ? -s : s;
  const double shift = sigma * 0.33 * (h - depth);
  std::vector<Point> placed;
  placed.reserve(profile.size());
  for (auto [x, y] : profile) {
    if (towardsLarger) x = -x;
    const double rho = std::hypot(x, y);
    if (std::fabs(theta) > 1e-6 && rho > 1e-6) {
      const double phi = AngleFromSinCos(y / rho, x / rho) + theta;
      x = rho * std::cos(phi);
      y = rho * std::sin(phi);
    }
    x += t.z0;
    y += t.r0;
    const double u = along(x, y), v = across(x, y) - shift;
    const Point q{t.z0 + u * cosA - v * sinA, t.r0 + u * sinA + v * cosA};
    if (!placed.empty() &&
        std::hypot(q.first - placed.back().first, q.second - placed.back().second) < 1e-12)
      continue;
    placed.push_back(q);
  }
  // Ruling out an empty groove profile keeps the part's blank from becoming nothing.
  if (placed.size() < 3) return refused();
  Contour& grooves = RemovedContour;
  Restart(grooves, placed.size());
  for (size_t i = 0; i < placed.size(); ++i) {
    const Point& a = placed[i];
    const Point& b = placed[(i + 1) % placed.size()];
    grooves.AddSegment(LineMove(a.first, a.second, b.first, b.second, 0));
  }
  grooves.Closed = true;

  geometry::IntersTwoCont inter;
  geometry::Contours& next = bodyResult_;
  if (!geometry::DefineIntersections().RunIntersect(BlankContour, grooves, inter) ||
      inter.NumInt <= 0)
    return refused();
  if (!geometry::Boolean2D().BoolSubtract(BlankContour, grooves, inter, next) || next.NumCont != 1)
    return refused();
  // The stock it replaces goes back into the result set, to lend its memory to the next run.
  std::swap(NextBlankContour, next.Cont[0]);
  NextBlankContour.Closed = true;
  return true;
}

}  // namespace lathethread
