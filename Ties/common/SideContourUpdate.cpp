// A side border drawn again on its external contour at the places its tie recorded.
#include "SideContourUpdate.h"

#include <cmath>
#include <string>
#include <vector>

#include "BorderStretch.h"
#include "ComError.h"
#include "ContourGraphic.h"
#include "HitTest.h"
#include "InitializeContour.h"
#include "TieCommon.h"

namespace ties {

using com::Variant;
using geometry::Contour;

namespace {

// The pick aperture of the test whether a border end still lies on its contour, in
// drawing units.
constexpr double kEndPickAperture = 10 * 1e-6;
// A contour shorter than this has no places along it.
constexpr double kLeastContourLength = 1e-6;
constexpr const char* kPolylineType = "WFW50Polyline";
// The record's fields, in their stored order.
constexpr const char* kSideFields[] = {"xBeg", "yBeg", "xEnd", "yEnd", "xMid", "yMid", "LBeg", "LEnd", "LMid"};

double* SideField(SideRecord& r, size_t i) {
  double* fields[] = {&r.xBeg, &r.yBeg, &r.xEnd, &r.yEnd, &r.xMid, &r.yMid, &r.LBeg, &r.LEnd, &r.LMid};
  return fields[i];
}

[[noreturn]] void Refuse(const std::string& why) { throw com::ComError(com::E_INVALIDARG, why, kSideTieProgId); }

// Deletes a free graphic on every way out.
class FreeGraphic {
 public:
  explicit FreeGraphic(host::GraphicPtr g) : g_(std::move(g)) {}
  ~FreeGraphic() {
    if (g_) g_->Delete();
  }
  FreeGraphic(const FreeGraphic&) = delete;
  FreeGraphic& operator=(const FreeGraphic&) = delete;
  host::Graphic& operator*() const { return *g_; }

 private:
  host::GraphicPtr g_;
};

// The vertices of the stretch drawn as a polyline in the form, in the contour's plane. Empty
// when the writer makes no polyline of it.
std::vector<host::VertexData> PolylineVertices(host::Drawing& d, Contour stretch, BorderForm form) {
  const cmdkit::ContourGraphicPreset preset = form == BorderForm::JoinTie
                                                  ? cmdkit::ContourGraphicPreset::ForSideTie()
                                                  : cmdkit::ContourGraphicPreset::ForSideContourTie();
  FreeGraphic line(cmdkit::WriteFreeContourGraphic(stretch, d, preset));
  if ((*line).TypeName() != kPolylineType) return {};
  std::vector<host::VertexData> out;
  auto& v = (*line).Vertices();
  CoordinateMode own(v, false);
  for (int32_t i = 0; i < v.Count(); ++i) {
    const host::Point3 p = v.Point(i);
    out.push_back({p.x, p.y, p.z, v.Flags(i)});
  }
  return out;
}

void PutVertices(host::Vertices& v, const std::vector<host::VertexData>& list, bool world) {
  CoordinateMode mode(v, world);
  for (const auto& p : list) {
    auto added = v.Add(p.x, p.y, p.z);
    v.SetFlags(added->Index(), p.flags);
  }
}

// The border's vertices replaced by the list; a failure puts the old ones back.
void ReplaceVertices(host::Graphic& border, const std::vector<host::VertexData>& fresh,
                     const std::function<void()>& duringTransfer) {
  auto& v = border.Vertices();
  const std::vector<host::VertexData> old = v.Data();
  try {
    v.Clear();
    if (duringTransfer) duringTransfer();
    PutVertices(v, fresh, false);
  } catch (const std::exception&) {
    v.Clear();
    PutVertices(v, old, false);
    throw;
  }
}

// Whether the graphic has vertices, all finite and within 1e-6 of its first one: a
// contour of no length, which gives no segment.
bool AllOnOnePoint(host::Graphic& g) {
  const std::vector<host::Point3> points = VertexPoints(g, true);
  if (points.empty()) return false;
  for (const host::Point3& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !(std::fabs(p.x - points[0].x) < kLeastContourLength) ||
        !(std::fabs(p.y - points[0].y) < kLeastContourLength))
      return false;
  return true;
}

}  // namespace

bool ReadSideRecord(const Variant& tieData, SideRecord& out) {
  auto record = host::RecordOfTieData(tieData);
  if (!record || record->Name() != kSideRecord) return false;
  SideRecord r;
  for (size_t i = 0; i < std::size(kSideFields); ++i) {
    const Variant v = record->Value(kSideFields[i]);
    if (!v.IsNumeric()) return false;
    *SideField(r, i) = v.ToDouble();
    if (!std::isfinite(*SideField(r, i))) return false;
  }
  out = r;
  return true;
}

std::shared_ptr<host::TieRecord> SideTieRecord(const SideRecord& r) {
  auto record = std::make_shared<host::TieRecord>(kSideRecord);
  SideRecord copy = r;
  for (size_t i = 0; i < std::size(kSideFields); ++i)
    record->Declare(kSideFields[i], host::TieRecord::FieldType::R8, Variant(*SideField(copy, i)));
  return record;
}

SidePair ContourAndBorder(host::Drawing& d, int32_t idSbj, int32_t idSbd) {
  host::GraphicPtr subject = d.GraphicByID(idSbj);
  host::GraphicPtr subordinate = d.GraphicByID(idSbd);
  if (!subject || !subordinate)
    Refuse("the tied graphics " + std::to_string(idSbj) + " and " + std::to_string(idSbd) + " are not in the drawing");
  if (subject->Name() == kOutBorderName) return {subordinate, subject, true};
  return {subject, subordinate, false};
}

Contour ReadSideContour(host::Graphic& g) {
  Contour c;
  if (AllOnOnePoint(g)) return c;  // a contour of no length
  geometry::InitializeContour(geometry::InitializeOptions::ForSideTie()).RunInitialize(g, c, 0, 0);
  return c;
}

bool BorderEndsOnContour(host::Drawing& d, host::Graphic& border, const host::Graphic& contour) {
  auto view = d.ActiveView();
  if (!view) throw com::ComError(com::E_FAIL, "the drawing has no view to test the side border in", kSideTieProgId);
  const std::vector<host::Point3> points = VertexPoints(border, true);
  if (points.empty()) Refuse("the side border has no vertex");
  for (const host::Point3& p : {points.front(), points.back()}) {
    double px = 0, py = 0;
    view->ViewToWindow(view->WorldToView(p), px, py);
    Variant aperture(kEndPickAperture);
    auto picked = view->Pick(px, py, aperture);
    bool on = false;
    for (const auto& e : picked ? picked->entries : std::vector<host::PickEntry>{})
      if (e.graphic && e.graphic->ID() == contour.ID()) on = true;
    if (!on) return false;
  }
  return true;
}

Redraw RedrawSideBorder(host::Graphic& border, Contour contour, const SideRecord& r, BorderForm form,
                        const std::function<void()>& duringTransfer) {
  // A place that was never found on the contour puts no border end anywhere.
  if (r.LBeg < 0 || r.LEnd < 0) return Redraw::NotPlaced;
  const double total = geometry::ContourLength(contour);
  if (!(total >= kLeastContourLength)) return Redraw::NotPlaced;
  const double sB = r.LBeg * total, sM = r.LMid * total, sE = r.LEnd * total;
  // The border lies in the plane of its contour: both are read in their own coordinates.
  const std::vector<host::Point3> old = VertexPoints(border, false);
  if (old.empty()) Refuse("the side border has no vertex");
  // A place beyond the contour leaves that end where the border had it.
  double xB = old.front().x, yB = old.front().y, xE = old.back().x, yE = old.back().y;
  geometry::PointAtLength(contour, sB, xB, yB);
  geometry::PointAtLength(contour, sE, xE, yE);
  Contour stretch;
  if (!geometry::ExtractBorderStretch(contour, xB, yB, xE, yE, sB, sM, sE, stretch)) return Redraw::NotFound;
  // The whole of a lone circle stays a polyline of arcs, as a border is.
  geometry::SplitCircleIntoHalves(stretch);
  auto drawing = border.Drawing();
  if (!drawing) Refuse("the side border is in no drawing");
  const std::vector<host::VertexData> fresh = PolylineVertices(*drawing, stretch, form);
  if (fresh.size() < 2) return Redraw::NotFound;
  ReplaceVertices(border, fresh, duringTransfer);
  border.Update();
  return Redraw::Redrawn;
}

bool UpdateSideContour(host::Drawing& drawing, long idSbj, long idSbd) {
  const auto sbj = static_cast<int32_t>(idSbj), sbd = static_cast<int32_t>(idSbd);
  auto set = drawing.TieSets().Item(sbj, sbd);
  if (!set) Refuse("the graphics " + std::to_string(idSbj) + " and " + std::to_string(idSbd) + " are not tied");
  const SidePair pair = ContourAndBorder(drawing, sbj, sbd);
  SideRecord record;
  if (set->Count() < 1 || !ReadSideRecord(set->Item(0)->Data(), record)) Refuse("the side tie holds no side record");
  const Contour contour = ReadSideContour(*pair.contour);
  // The border alone changed: the join tie leaves it to the border's own tie.
  if (pair.borderChanged) return false;
  if (BorderEndsOnContour(drawing, *pair.border, *pair.contour)) return false;
  RedrawSideBorder(*pair.border, contour, record, BorderForm::JoinTie);
  return false;
}

}  // namespace ties
