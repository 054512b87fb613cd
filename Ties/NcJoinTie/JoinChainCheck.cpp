#include "JoinChainCheck.h"

#include <array>

#include "ContourGeometry.h"
#include "InitializeContour.h"

namespace jointie {

namespace {

using geometry::Contour;

using End3 = std::array<double, 3>;

bool Meet(const End3& a, const End3& b) { return geometry::PointsEqual(a[0], a[1], b[0], b[1], kChainMeeting); }

const End3& Start(const Contour& c) { return c.Segm[0].xyBeg; }
const End3& End(const Contour& c) { return c.Segm[static_cast<size_t>(c.NumSegm) - 1].xyEnd; }

// Links piece i + 1 to the end of piece i, turning it when its end meets there; false
// when it does not meet the chain's end either way.
bool LinkNext(std::vector<Contour>& pieces, size_t i) {
  Contour& next = pieces[i + 1];
  const End3 end = End(pieces[i]);
  if (Meet(end, End(next))) geometry::ReverseContour(next);
  if (!Meet(end, Start(next))) return false;
  next.Deleted = false;
  return true;
}

}  // namespace

bool IsChainComplete(std::vector<Contour> pieces, bool polylineClosed, int32_t expected) {
  std::erase_if(pieces, [](const Contour& c) { return c.NumSegm < 1; });
  if (pieces.size() < 2) return false;
  for (size_t i = 0; i < pieces.size(); ++i) pieces[i].Deleted = i != 0;
  // The first piece is turned when its start meets the second piece.
  if (Meet(Start(pieces[0]), Start(pieces[1])) || Meet(Start(pieces[0]), End(pieces[1])))
    geometry::ReverseContour(pieces[0]);
  for (size_t i = 0; i + 1 < pieces.size(); ++i)
    if (!LinkNext(pieces, i)) break;
  int32_t linked = 0;
  for (const auto& p : pieces) linked += p.Deleted ? 0 : 1;
  if (linked != expected) return false;
  const bool chainClosed = Meet(Start(pieces.front()), End(pieces.back()));
  return chainClosed || !polylineClosed;
}

bool IsJoinChainComplete(host::GraphicSet& sources, host::Graphic& joined, int32_t expected) {
  auto& v = joined.Vertices();
  bool closed = false;
  if (v.Count() > 0) {
    const host::Point3 first = v.Point(0), last = v.Point(v.Count() - 1);
    closed = Meet({first.x, first.y, 0}, {last.x, last.y, 0});
  }
  geometry::InitializeContour reader(geometry::InitializeOptions::ForJoinTie());
  std::vector<Contour> pieces;
  for (const auto& g : sources.Live()) {
    Contour c;
    reader.RunInitialize(*g, c, 0, 0);
    if (c.NumSegm > 0) pieces.push_back(std::move(c));
  }
  return IsChainComplete(std::move(pieces), closed, expected);
}

}  // namespace jointie
