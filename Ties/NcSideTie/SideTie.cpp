#include "SideTie.h"

#include <cmath>
#include <vector>

#include "BorderStretch.h"
#include "ComError.h"
#include "ObjectFactory.h"

namespace sidetie {

using com::Variant;
using geometry::Contour;
using host::Drawing;

namespace {

// A contour shorter than this has no places along it.
constexpr double kLeastContourLength = 1e-6;

[[noreturn]] void Refuse(const std::string& why) { throw com::ComError(com::E_INVALIDARG, why, kProgId); }

// The middle of a border read as one segment: a line's midpoint, an arc's middle point.
void OneSegmentMiddle(const geometry::Segment& s, double& x, double& y) {
  if (s.IsLine()) {
    x = (s.xyBeg[0] + s.xyEnd[0]) / 2;
    y = (s.xyBeg[1] + s.xyEnd[1]) / 2;
  } else {
    x = s.xyMid[0];
    y = s.xyMid[1];
  }
}

}  // namespace

ties::SideRecord MeasureBorder(host::Graphic& contour, host::Graphic& border) {
  // In the border's own coordinates, the plane its contour is read in.
  const std::vector<host::Point3> points = ties::VertexPoints(border, false);
  if (points.empty()) Refuse("the side border has no vertex");
  const Contour borderContour = ties::ReadSideContour(border);
  if (borderContour.NumSegm < 1) Refuse("the side border has no length");
  Contour side = ties::ReadSideContour(contour);
  ties::SideRecord r;
  r.xBeg = points.front().x;
  r.yBeg = points.front().y;
  r.xEnd = points.back().x;
  r.yEnd = points.back().y;
  // The middle vertex counts every vertex, an arc's centre and direction vertices too.
  const host::Point3& middle = points[(points.size() - 1) / 2];
  r.xMid = middle.x;
  r.yMid = middle.y;
  if (borderContour.NumSegm == 1) OneSegmentMiddle(borderContour.Segm[0], r.xMid, r.yMid);
  const double total = side.NumSegm > 0 ? geometry::ContourLength(side) : 0;
  // On a contour of no length nothing has a place; elsewhere a point not found measures
  // -1, a negative fraction as well.
  auto fraction = [&](double x, double y) {
    if (!(total >= kLeastContourLength)) return geometry::kNotOnContour;
    return geometry::ContourLengthAtPoint(side, x, y) / total;
  };
  r.LBeg = fraction(r.xBeg, r.yBeg);
  r.LEnd = fraction(r.xEnd, r.yEnd);
  r.LMid = fraction(r.xMid, r.yMid);
  // A middle vertex off the contour (an arc's centre, say) would turn a rebuilt border
  // onto the contour's other side: the border's own halfway point, which lies on the
  // contour wherever the border does, is taken instead.
  if (r.LMid < 0) {
    Contour along = borderContour;
    double x = r.xMid, y = r.yMid;
    geometry::PointAtLength(along, geometry::ContourLength(along) / 2, x, y);
    if (const double f = fraction(x, y); f >= 0) {
      r.xMid = x;
      r.yMid = y;
      r.LMid = f;
    }
  }
  return r;
}

bool clsSideTie::AddTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd, int32_t) {
  if (!pIDispDwg) throw com::ComError(com::E_POINTER, "the tie has no drawing", kProgId);
  Drawing& d = *pIDispDwg;
  if (!d.TieSets().Item(idSbj, idSbd)) Refuse("the graphics are not tied");
  const ties::SidePair pair = ties::ContourAndBorder(d, idSbj, idSbd);
  StoreOnBothOrders(d, ties::SideTieRecord(MeasureBorder(*pair.contour, *pair.border)), idSbj, idSbd);
  return true;
}

bool clsSideTie::UpdateTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd) {
  if (!pIDispDwg) throw com::ComError(com::E_POINTER, "the tie has no drawing", kProgId);
  Drawing& d = *pIDispDwg;
  auto set = d.TieSets().Item(idSbj, idSbd);
  if (!set) Refuse("the graphics are not tied");
  const ties::SidePair pair = ties::ContourAndBorder(d, idSbj, idSbd);
  ties::SideRecord record;
  if (set->Count() < 1 || !ties::ReadSideRecord(set->Item(0)->Data(), record))
    Refuse("the side tie holds no side record");
  const Contour contour = ties::ReadSideContour(*pair.contour);
  // An edit of the border alone is undone; after an edit of the contour a border whose
  // ends still lie on it stays as it is.
  if (!pair.borderChanged && ties::BorderEndsOnContour(d, *pair.border, *pair.contour)) return false;
  ties::RedrawSideBorder(*pair.border, contour, record, ties::BorderForm::SideTie, duringTransfer);
  return false;
}

void RegisterNcSideTie() {
  com::ObjectFactory::Instance().Register(kProgId, "", [] { return std::make_shared<clsSideTie>(); });
}

}  // namespace sidetie
