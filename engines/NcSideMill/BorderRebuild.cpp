// Rebuilding a loose border from its tie.
#include "BorderRebuild.h"

#include <cmath>

#include "ComError.h"
#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "Drawing.h"
#include "InitializeContour.h"
#include "MillSide.h"
#include "PointIntoContour.h"
#include "RunCleanup.h"
#include "SideBorders.h"
#include "TryConvert.h"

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
    if (!subject || subject->Name() == RoleText(ContourRole::OutBorder)) continue;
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
  } catch (const com::ComError& e) {
    // Tie data without a position or with one that is no number is unusable: the border
    // is not rebuilt and keeps its place. Any other failure to read the tie is the
    // rebuild's, raised with its cause.
    if (!com::IsConversionFailure(e) && e.Hr() != com::DISP_E_UNKNOWNNAME) throw;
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
  auto drawing = border.Drawing();
  if (!drawing) return false;
  host::GraphicPtr owner = drawing->AddFreeGraphic("GRAPHIC", 7);
  try {
    host::GraphicPtr line = geometry::ContourToPolyline(stretch, owner->Graphics());
    if (line && line->TypeName() == "WFW50Polyline") fresh = line->Vertices().Data();
    if (line && line->InDrawing()) line->Delete();
  } catch (const std::exception&) {
    // The scratch graphic leaves the drawing with the failure, which the plan fails with.
    owner->Delete();
    throw;
  }
  owner->Delete();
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
  } catch (const std::exception& failed) {
    // A border whose old list cannot be put back either is no longer the user's: that
    // failure is raised with both causes, never answered as a border merely not rebuilt.
    try {
      put(old, false);
    } catch (const std::exception& e) {
      com::Raise(com::FailureOf(e).In("the border's vertices could not be put back after its rebuild failed (" +
                                      std::string(failed.what()) + "): "));
    }
    return false;
  }
}

}  // namespace sidemill
