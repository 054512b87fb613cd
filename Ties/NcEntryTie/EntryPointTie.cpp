#include "EntryPointTie.h"

#include <array>
#include <cmath>

#include "ComError.h"
#include "ContourGeometry.h"
#include "ContourPolyline.h"
#include "ContourSplit.h"
#include "HitTest.h"
#include "InitializeContour.h"
#include "LoopRestart.h"
#include "ObjectFactory.h"
#include "OperationKindTable.h"
#include "TieRecord.h"

namespace entrytie {

using com::Variant;
using geometry::Contour;
using geometry::Segment;
using host::Drawing;
using host::Graphic;
using host::GraphicPtr;

namespace {

// A point this close to a segment end (x and y each) is that end.
constexpr double kSamePoint = 1e-6;
// A loop whose ends meet this closely is closed, and its orientation places the tip.
constexpr double kClosedLoop = 1e-5;
// The pick aperture is this share of the view's height.
constexpr double kApertureShare = 40;
// The probe for the loop under the picked place: from this half-length, ten times longer
// each round, up to this one.
constexpr double kFirstProbe = 100 * kSamePoint;
constexpr double kLastProbe = 1.0;
// The picked place when the contour is not among the picked graphics: no loop is there.
constexpr double kNothingPicked = -1e7;
constexpr const char* kPolylineType = "WFW50Polyline";
constexpr double kQuarterTurn = geometry::kPi / 2;
// The record's fields, in their stored order.
constexpr const char* kCoordinateFields[] = {"xEntry", "yEntry", "xEntry1", "yEntry1"};
constexpr const char* kSegmentField = "iSeg";

class AttachGuard {
 public:
  explicit AttachGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~AttachGuard() { flag_ = false; }
  AttachGuard(const AttachGuard&) = delete;
  AttachGuard& operator=(const AttachGuard&) = delete;

 private:
  bool& flag_;
};

bool Near(double x0, double y0, double x1, double y1) {
  return geometry::PointsEqual(x0, y0, x1, y1, kSamePoint);
}

struct Pair {
  GraphicPtr marker, contour;
};

// Of the two tied graphics, the marker is the one of the marker type; only the subject is
// tested.
Pair MarkerAndContour(Drawing& d, int32_t idSbj, int32_t idSbd) {
  GraphicPtr subject = d.GraphicByID(idSbj);
  GraphicPtr subordinate = d.GraphicByID(idSbd);
  if (!subject || !subordinate)
    throw com::ComError(com::E_INVALIDARG, "the tied graphics " + std::to_string(idSbj) + " and " +
                                               std::to_string(idSbd) + " are not in the drawing", kProgId);
  if (subject->TypeName() == kMarkerType) return {subject, subordinate};
  return {subordinate, subject};
}

// The marker's entry point and tip, in drawing coordinates; a marker without a tip has
// its tip on its entry point.
void ReadMarker(Graphic& marker, host::Point3& entry, host::Point3& tip) {
  auto& v = marker.Vertices();
  ties::CoordinateMode world(v, true);
  if (v.Count() < 1) throw com::ComError(com::E_INVALIDARG, "the entry marker has no vertex", kProgId);
  entry = v.Point(0);
  tip = v.Count() > 1 ? v.Point(1) : entry;
  if (!std::isfinite(entry.x) || !std::isfinite(entry.y) || !std::isfinite(tip.x) || !std::isfinite(tip.y))
    throw com::ComError(com::E_INVALIDARG, "the entry marker has a coordinate that is not a number", kProgId);
}

// Moves the marker's entry point and tip (z kept); a marker made with one vertex gets its
// tip.
void PlaceMarker(Graphic& marker, double x0, double y0, double x1, double y1) {
  auto& v = marker.Vertices();
  {
    ties::CoordinateMode world(v, true);
    const host::Point3 entry = v.Point(0);
    if (v.Count() < 2) v.Add(x1, y1, entry.z);
    v.SetPoint(0, {x0, y0, entry.z});
    v.SetPoint(1, {x1, y1, v.Point(1).z});
  }
  marker.Update();
}

EntryRecord RecordOfMarker(Graphic& marker, int32_t iSeg) {
  host::Point3 entry, tip;
  ReadMarker(marker, entry, tip);
  return {entry.x, entry.y, tip.x, tip.y, iSeg};
}

Contour ReadContour(const Graphic& g) {
  Contour c;
  geometry::InitializeContour().RunInitialize(g, c, 0, 0);
  return c;
}

const Segment& Seg(const Contour& c, int32_t i) { return c.Segm[static_cast<size_t>(i)]; }

// The lowest segment index from `from` on whose start (or end) lies on the point; -1.
int32_t FirstStartAt(const Contour& c, double x, double y) {
  for (int32_t i = 0; i < c.NumSegm; ++i)
    if (Near(Seg(c, i).xyBeg[0], Seg(c, i).xyBeg[1], x, y)) return i;
  return -1;
}

int32_t FirstEndAt(const Contour& c, int32_t from, double x, double y) {
  for (int32_t i = from; i < c.NumSegm; ++i)
    if (Near(Seg(c, i).xyEnd[0], Seg(c, i).xyEnd[1], x, y)) return i;
  return -1;
}

Contour Run(const Contour& c, int32_t first, int32_t last) {
  Contour run;
  for (int32_t i = first; i <= last; ++i) run.AddSegment(Seg(c, i));
  return run;
}

void Append(Contour& to, const Contour& run) {
  for (int32_t i = 0; i < run.NumSegm; ++i) to.AddSegment(Seg(run, i));
}

bool HasCircle(const Contour& c) {
  for (int32_t i = 0; i < c.NumSegm; ++i)
    if (Seg(c, i).IsCircle()) return true;
  return false;
}

// The direction in which a segment arrives at its end.
double EndDirection(const Segment& s) { return s.IsLine() ? s.Alp[0] : s.Alp[1]; }

void TurnAndShift(std::array<double, 3>& p, const host::Point3& pivot, double turn, double dx, double dy) {
  const double rx = p[0] - pivot.x, ry = p[1] - pivot.y;
  const double r = std::hypot(rx, ry);
  if (r > kSamePoint) {
    const double a = geometry::AngleFromSinCos(ry / r, rx / r) + turn;
    p[0] = pivot.x + r * std::cos(a);
    p[1] = pivot.y + r * std::sin(a);
  }
  p[0] += dx;
  p[1] += dy;
}

// Turns a lead path about its pivot and shifts the pivot onto the entry point; each
// segment keeps its kind, radius, sense, length and stored directions.
void MoveRun(Contour& run, const host::Point3& pivot, double turn, double nx, double ny) {
  const double dx = nx - pivot.x, dy = ny - pivot.y;
  for (int32_t i = 0; i < run.NumSegm; ++i) {
    Segment& s = run.Segm[static_cast<size_t>(i)];
    for (auto* p : {&s.xyBeg, &s.xyEnd, &s.xyCent, &s.xyMid}) TurnAndShift(*p, pivot, turn, dx, dy);
  }
}

// Where on the loop the dragged marker lies: the contour's place under the marker in the
// active view, crossed by the probe. False when the marker lies over no part of the loop.
bool DropPoint(Drawing& d, const Graphic& contour, const host::Point3& at, const Contour& loop, double& nx,
               double& ny) {
  auto view = d.ActiveView();
  if (!view) return false;
  Variant aperture(view->ViewSize() / kApertureShare);
  double px = 0, py = 0;
  view->ViewToWindow(view->WorldToView(at), px, py);
  auto picked = view->Pick(px, py, aperture);
  if (!picked || picked->Count() < 1) return false;
  double hx = kNothingPicked, hy = kNothingPicked;
  for (const auto& e : picked->entries)
    if (e.graphic && e.graphic->ID() == contour.ID()) {
      hx = e.point.x;
      hy = e.point.y;
    }
  int32_t segment = 0;
  return geometry::ProbeNearest(loop, hx, hy, 0, kFirstProbe, kLastProbe, segment, nx, ny);
}

}  // namespace

bool ReadEntryRecord(const Variant& tieData, EntryRecord& out) {
  auto record = host::RecordOfTieData(tieData);
  if (!record || record->Name() != kRecordName) return false;
  double values[4] = {};
  for (size_t i = 0; i < 4; ++i) {
    Variant v = record->Value(kCoordinateFields[i]);
    if (!v.IsNumeric()) return false;
    values[i] = v.ToDouble();
    if (!std::isfinite(values[i])) return false;
  }
  Variant seg = record->Value(kSegmentField);
  if (!seg.IsNumeric()) return false;
  out = {values[0], values[1], values[2], values[3], seg.ToI4()};
  return true;
}

std::shared_ptr<host::TieRecord> EntryTieRecord(const EntryRecord& r) {
  using Type = host::TieRecord::FieldType;
  auto record = std::make_shared<host::TieRecord>(kRecordName);
  const double values[4] = {r.xEntry, r.yEntry, r.xEntry1, r.yEntry1};
  for (size_t i = 0; i < 4; ++i) record->Declare(kCoordinateFields[i], Type::R8, Variant(values[i]));
  record->Declare(kSegmentField, Type::I4, Variant(r.iSeg));
  return record;
}

bool clsEntryPointTie::AddTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd, int32_t) {
  if (!pIDispDwg) throw com::ComError(com::E_POINTER, "the tie has no drawing", kProgId);
  Drawing& d = *pIDispDwg;
  if (!d.TieSets().Item(idSbj, idSbd))
    throw com::ComError(com::E_INVALIDARG, "the graphics are not tied", kProgId);
  const Pair pair = MarkerAndContour(d, idSbj, idSbd);
  host::Point3 entry, tip;
  ReadMarker(*pair.marker, entry, tip);
  const Contour c = ReadContour(*pair.contour);
  if (c.NumSegm < 1) throw com::ComError(com::E_INVALIDARG, "the entry point's contour has no segment", kProgId);
  const int32_t iSeg = std::max(0, FirstStartAt(c, entry.x, entry.y));
  const Segment& s = Seg(c, iSeg);
  const double length = std::hypot(tip.x - entry.x, tip.y - entry.y);
  const double right = s.Alp[0] - kQuarterTurn;
  AttachGuard guard(attaching_);
  PlaceMarker(*pair.marker, s.xyBeg[0], s.xyBeg[1], s.xyBeg[0] + length * std::cos(right),
              s.xyBeg[1] + length * std::sin(right));
  StoreOnBothOrders(d, EntryTieRecord(RecordOfMarker(*pair.marker, iSeg)), idSbj, idSbd);
  return true;
}

bool clsEntryPointTie::UpdateTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd) {
  if (!pIDispDwg) throw com::ComError(com::E_POINTER, "the tie has no drawing", kProgId);
  if (attaching_) return false;
  Drawing& d = *pIDispDwg;
  auto set = d.TieSets().Item(idSbj, idSbd);
  if (!set) throw com::ComError(com::E_INVALIDARG, "the graphics are not tied", kProgId);
  EntryRecord record;
  if (set->Count() < 1 || !ReadEntryRecord(set->Item(0)->Data(), record))
    throw com::ComError(com::E_INVALIDARG, "the entry tie holds no entry record", kProgId);
  const Pair pair = MarkerAndContour(d, idSbj, idSbd);
  if (pair.marker->ID() == idSbj)
    MarkerMoved(d, *pair.marker, *pair.contour, record, idSbj, idSbd);
  else
    ContourChanged(d, *pair.marker, *pair.contour, record, idSbj, idSbd);
  return false;
}

void clsEntryPointTie::ContourChanged(Drawing& d, Graphic& marker, Graphic& contour, EntryRecord record,
                                      int32_t idSbj, int32_t idSbd) {
  const Contour c = ReadContour(contour);
  if (c.NumSegm < 1) throw com::ComError(com::E_INVALIDARG, "the entry point's contour has no segment", kProgId);
  // An edit that left fewer segments puts the marker on the first one.
  const int32_t k = record.iSeg >= 0 && record.iSeg < c.NumSegm ? record.iSeg : 0;
  const Segment& s = Seg(c, k);
  const double right = s.Alp[0] - kQuarterTurn;
  host::Point3 entry, tip;
  ReadMarker(marker, entry, tip);
  PlaceMarker(marker, s.xyBeg[0], s.xyBeg[1], s.xyBeg[0] + std::cos(right), s.xyBeg[1] + std::sin(right));
  StoreOnBothOrders(d, EntryTieRecord(RecordOfMarker(marker, record.iSeg)), idSbj, idSbd);
}

void clsEntryPointTie::MarkerMoved(Drawing& d, Graphic& marker, Graphic& contour, EntryRecord record,
                                   int32_t idSbj, int32_t idSbd) {
  const Contour c = ReadContour(contour);
  const int32_t iBeg = FirstStartAt(c, record.xEntry, record.yEntry);
  const int32_t iEnd = iBeg < 0 ? -1 : FirstEndAt(c, iBeg, record.xEntry, record.yEntry);
  if (iEnd < 0) return;  // no loop closes at the entry point
  host::Point3 dropped, droppedTip;
  ReadMarker(marker, dropped, droppedTip);
  if (Near(dropped.x, dropped.y, record.xEntry, record.yEntry)) return;
  Contour loop = Run(c, iBeg, iEnd);
  Contour leadIn = Run(c, 0, iBeg - 1);
  Contour leadOut = Run(c, iEnd + 1, c.NumSegm - 1);
  double nx = 0, ny = 0;
  // A whole circle, or a contour that is no polyline, has no vertex to start at: its
  // graphic cannot be re-cut without losing it.
  if (contour.TypeName() != kPolylineType || HasCircle(c) || !DropPoint(d, contour, dropped, loop, nx, ny)) {
    PlaceMarker(marker, record.xEntry, record.yEntry, record.xEntry1, record.yEntry1);
    return;
  }
  SplitSegmentAtPoint(loop, nx, ny, CircleSplit::Restart);
  StartLoopAtPoint(loop, nx, ny);
  const Segment& first = Seg(loop, 0);
  const Segment& last = Seg(loop, loop.NumSegm - 1);
  const bool closed = geometry::PointsEqual(first.xyBeg[0], first.xyBeg[1], last.xyEnd[0], last.xyEnd[1], kClosedLoop);
  const int16_t orientation = closed ? LoopOrientation(c) : 1;
  const double a0 = first.Alp[0];
  const double out = orientation == 1 ? a0 - kQuarterTurn : a0 + kQuarterTurn;
  PlaceMarker(marker, nx, ny, nx + std::cos(out), ny + std::sin(out));
  if (leadIn.NumSegm > 0) {
    const Segment& end = Seg(leadIn, leadIn.NumSegm - 1);
    MoveRun(leadIn, {end.xyEnd[0], end.xyEnd[1], 0}, a0 - EndDirection(end), nx, ny);
  }
  if (leadOut.NumSegm > 0) {
    const Segment& start = Seg(leadOut, 0);
    MoveRun(leadOut, {start.xyBeg[0], start.xyBeg[1], 0}, EndDirection(last) - start.Alp[0], nx, ny);
  }
  // Each run is tidied on its own: a lead line turned onto the loop's direction would
  // otherwise merge into the loop, and the entry point would be lost.
  Contour whole;
  for (Contour* run : {&leadIn, &loop, &leadOut}) {
    if (run->NumSegm > 1) geometry::MergeContinuingSegments(*run);
    Append(whole, *run);
  }
  // The record names the loop's new first segment before the contour changes: the
  // rewrite reaches this tie again from the contour's side, which then keeps the marker
  // where it was dropped instead of moving it to the segment it was first attached at.
  StoreOnBothOrders(d, EntryTieRecord(RecordOfMarker(marker, leadIn.NumSegm)), idSbj, idSbd);
  ties::WriteQuarterPointVertices(contour, whole);
  contour.Draw();
  RegenerateTiedOperations(d, contour);
}

void clsEntryPointTie::RegenerateTiedOperations(Drawing& d, const Graphic& contour) {
  auto operations = d.Graphics().Query(ties::kOperationQuery);
  if (!operations) return;
  std::vector<int32_t> tied;
  for (const auto& g : operations->Live())
    if (d.TieSets().Item(g->ID(), contour.ID())) tied.push_back(g->ID());
  operations->Clear();
  auto store = ties::Store();
  auto toolSet = store ? store->GetToolSet() : nullptr;
  const bool lathe = toolSet && ties::IsLatheJob(*toolSet);
  for (int32_t id : tied) {
    auto op = store ? store->GetBlockSetByID(id) : nullptr;
    if (!op) continue;
    Variant type = op->GetPropertyByName("OperationType");
    const std::string kind = type.IsString() ? type.StringRef() : std::string();
    if (kind == camprops::OperationWord(camprops::OpKind::Milling) ||
        kind == camprops::OperationWord(camprops::OpKind::ChainOffsetMilling))
      ties::RegenerateWithStock(d, *op, lathe, writing_);
  }
}

void RegisterNcEntryTie() {
  com::ObjectFactory::Instance().Register(kProgId, "", [] { return std::make_shared<clsEntryPointTie>(); });
}

}  // namespace entrytie
