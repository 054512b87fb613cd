// Rebuilding a loose border from its tie.
#include "BorderRebuild.h"

#include <cmath>

#include "ComError.h"
#include "ContourGeometry.h"
#include "Drawing.h"
#include "InitializeContour.h"
#include "MillSide.h"
#include "PointIntoContour.h"
#include "RunCleanup.h"
#include "SideBorders.h"

namespace sidemill {

namespace {

using geometry::Contour;
using geometry::Segment;

double* Field(NcBlockSetTieData& d, std::string_view name) {
  if (name == "xBeg") return &d.xBeg;
  if (name == "yBeg") return &d.yBeg;
  if (name == "xMid") return &d.xMid;
  if (name == "yMid") return &d.yMid;
  if (name == "xEnd") return &d.xEnd;
  if (name == "yEnd") return &d.yEnd;
  if (name == "LBeg") return &d.LBeg;
  if (name == "LMid") return &d.LMid;
  if (name == "LEnd") return &d.LEnd;
  return nullptr;
}

// The tie data of the pair, read by name; false when anything is missing or not finite.
bool ReadTie(host::Graphic& border, double v[9]) {
  auto drawing = border.Drawing();
  if (!drawing) return false;
  // The side contour is the one live graphic, not itself a border, tied to this border.
  std::shared_ptr<host::TieSet> set;
  for (const auto& candidate : drawing->TieSets().WithSubordinate(border.ID())) {
    auto subject = drawing->FindGraphic(candidate->SubjectID());
    if (!subject || subject->Name() == "OutBorder") continue;
    if (set) return false;
    set = candidate;
  }
  if (!set || set->Count() < 1) return false;
  auto tie = set->Item(0);
  if (!tie) return false;
  const com::Variant& data = tie->Data();
  const com::Variant record =
      data.IsArray() ? (data.ArrayRef().empty() ? com::Variant() : data.ArrayRef()[0]) : data;
  if (!record.IsObject()) return false;
  auto object = record.ToObject();
  if (!object) return false;
  const char* names[9] = {"xBeg", "yBeg", "xEnd", "yEnd", "LBeg", "LMid", "LEnd", "xMid", "yMid"};
  for (int i = 0; i < 7; ++i) {
    v[i] = object->Get(names[i]).ToDouble();
    if (!std::isfinite(v[i])) return false;
  }
  for (int i = 4; i < 7; ++i)
    if (std::fabs(v[i]) > 1 + 1e-9) return false;
  return true;
}

void Rotate(Contour& c, int32_t k) {
  c.Segm.resize(c.NumSegm);
  if (k > 0 && k < c.NumSegm) std::rotate(c.Segm.begin(), c.Segm.begin() + k, c.Segm.end());
}

}  // namespace

com::Variant NcBlockSetTieData::Invoke(std::string_view name, com::InvokeKind kind,
                                       std::vector<com::Variant>& args) {
  if (double* f = Field(*this, name)) {
    if (kind == com::InvokeKind::PropertyPut && !args.empty()) {
      *f = args[0].ToDouble();
      return {};
    }
    if (kind == com::InvokeKind::PropertyGet) return com::Variant(*f);
  }
  return com::Object::Invoke(name, kind, args);
}

double ContourLength(Contour& cont) {
  double total = 0;
  for (int32_t k = 0; k < cont.NumSegm; ++k) {
    Segment& s = cont.Segm[k];
    const double R = std::fabs(s.R);
    if (s.IsCircle()) {
      s.L = k2Pi * R;
    } else if (s.IsArc() && R > 0) {
      const double bx = s.xyBeg[0] - s.xyCent[0], by = s.xyBeg[1] - s.xyCent[1];
      const double ex = s.xyEnd[0] - s.xyCent[0], ey = s.xyEnd[1] - s.xyCent[1];
      double a = geometry::AngleFromSinCos((bx * ey - by * ex) / (s.R * s.R),
                                           (bx * ex + by * ey) / (s.R * s.R));
      if (s.Rot == -1) a = k2Pi - a;
      s.L = a * R;
    }
    total += s.L;
  }
  return total;
}

void PointAtLength(const Contour& cont, double length, double& x, double& y) {
  double before = 0;
  for (int32_t k = 0; k < cont.NumSegm; ++k) {
    const Segment& s = cont.Segm[k];
    if (std::fabs(before - length) < 1e-4) {
      x = s.xyBeg[0];
      y = s.xyBeg[1];
      return;
    }
    const double after = before + s.L;
    if (std::fabs(after - length) < 1e-4) {
      x = s.xyEnd[0];
      y = s.xyEnd[1];
      return;
    }
    if (before < length && length < after) {
      const double d = length - before, R = std::fabs(s.R);
      if (s.IsLine()) {
        x = s.xyBeg[0] + (s.xyEnd[0] - s.xyBeg[0]) * d / s.L;
        y = s.xyBeg[1] + (s.xyEnd[1] - s.xyBeg[1]) * d / s.L;
      } else if (R > 0) {
        double t = d / R;
        if (s.IsArc()) {
          const double t0 = geometry::AngleFromSinCos((s.xyBeg[1] - s.xyCent[1]) / R,
                                                      (s.xyBeg[0] - s.xyCent[0]) / R);
          t = s.Rot == 1 ? t0 + d / R : t0 - d / R;
        }
        x = s.xyCent[0] + R * std::cos(t);
        y = s.xyCent[1] + R * std::sin(t);
      }
      return;
    }
    before = after;
  }
}

bool ExtractBorderStretch(const Contour& sideIn, double& xB, double& yB, double& xE, double& yE,
                          double LBeg, double LMid, double LEnd, Contour& stretch) {
  Contour side = sideIn;  // the caller's side contour keeps its start and direction
  side.Segm.resize(side.NumSegm);
  if (side.NumSegm < 1) return false;
  if (SamePoint(xB, yB, xE, yE)) {
    stretch = side;
    return true;
  }
  if (side.NumSegm == 1 && side.Segm[0].IsCircle()) SplitCircleIntoHalves(side);
  int32_t k = 0;
  double hx = 0, hy = 0;
  if (!ProbePoint(side, xB, yB, 0, 0.2, k, hx, hy)) return false;
  const bool against =
      (LEnd < LMid && LMid < LBeg) || (LMid < LBeg && LBeg < LEnd) || (LBeg < LEnd && LEnd < LMid);
  if (!against) {
    Rotate(side, k);
  } else {
    Rotate(side, (k + 1) % side.NumSegm);
    geometry::ReverseContour(side);
  }
  xB = hx;
  yB = hy;
  int32_t j = 0;
  if (!ProbePoint(side, xE, yE, 0, 0.2, j, hx, hy)) return false;
  xE = hx;
  yE = hy;
  stretch = side;
  stretch.ClearSegments();
  for (int32_t m = 0; m <= j; ++m) stretch.AddSegment(side.Segm[m]);
  MoveSegmentStart(stretch.Segm[0], xB, yB);
  MoveSegmentEnd(stretch.Segm[stretch.NumSegm - 1], xE, yE);
  if (against) geometry::ReverseContour(stretch);
  return true;
}

bool RebuildLooseBorder(host::Graphic& border, const Contour& sideIn, Contour& borderContour) {
  if (borderContour.NumSegm < 1 || sideIn.NumSegm < 1) return false;
  const auto& b0 = borderContour.Segm[0].xyBeg;
  const auto& b1 = borderContour.Segm[borderContour.NumSegm - 1].xyEnd;
  if (SamePoint(b0[0], b0[1], b1[0], b1[1])) return false;
  geometry::PointIntoContour inside;
  if (inside.PointInsideContour(sideIn, b0[0], b0[1]) == 0 &&
      inside.PointInsideContour(sideIn, b1[0], b1[1]) == 0)
    return false;
  double v[9] = {};
  try {
    if (!ReadTie(border, v)) return false;
  } catch (...) {
    return false;
  }
  Contour side = sideIn;
  const double total = ContourLength(side);
  double LBeg = v[4], LMid = v[5], LEnd = v[6];
  if (LMid < -1e-6) LMid = -LMid;
  LBeg *= total;
  LMid *= total;
  LEnd *= total;
  double xB = v[0], yB = v[1], xE = v[2], yE = v[3];
  PointAtLength(side, LBeg, xB, yB);
  PointAtLength(side, LEnd, xE, yE);
  Contour stretch;
  if (!ExtractBorderStretch(side, xB, yB, xE, yE, LBeg, LMid, LEnd, stretch)) return false;
  // The stretch drawn as a polyline, whose vertices the border takes over.
  std::vector<host::VertexData> fresh;
  try {
    auto drawing = border.Drawing();
    if (!drawing) return false;
    host::GraphicPtr owner = drawing->AddFreeGraphic("GRAPHIC", 7);
    host::GraphicPtr line = geometry::ContourToPolyline(stretch, owner->Graphics());
    if (line && line->TypeName() == "WFW50Polyline") fresh = line->Vertices().Data();
    if (line && line->InDrawing()) line->Delete();
    owner->Delete();
  } catch (...) {
    return false;
  }
  if (fresh.size() < 2) return false;
  // The new list is whole before the graphic changes; a failure puts the old one back.
  auto& vertices = border.Vertices();
  const std::vector<host::VertexData> old = vertices.Data();
  const bool world = vertices.WorldCoordinates();
  auto put = [&](const std::vector<host::VertexData>& list, bool inWorld) {
    vertices.Clear();
    vertices.SetWorldCoordinates(inWorld);
    for (const auto& p : list) {
      auto added = vertices.Add(p.x, p.y, p.z);
      vertices.SetFlags(added->Index(), p.flags);
    }
    vertices.SetWorldCoordinates(world);
  };
  try {
    put(fresh, true);
    geometry::InitializeContour reader(geometry::InitializeOptions::ForSideMill());
    Contour again;
    reader.RunInitialize(border, again, 0, 0);
    borderContour = again;
    return true;
  } catch (...) {
    try {
      put(old, false);
    } catch (...) {
    }
    return false;
  }
}

}  // namespace sidemill
