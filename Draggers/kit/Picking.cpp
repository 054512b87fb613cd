// The pick choosers and graphic tests of the commands.
#include "Picking.h"

#include <algorithm>
#include <cmath>

#include "ComError.h"
#include "Curves.h"
#include "JoinTies.h"
#include "TryConvert.h"

namespace cmdkit {

namespace {

// The regeneration method of operation graphics.
constexpr std::string_view kOperationMethod = "CAM.Operation";
// The child marker of a polyline drawn with width.
constexpr std::string_view kWidthMarker = "Line_Width_Cosmetic";
constexpr std::string_view kThickness = "Thickness";

double Distance(const host::Point3& a, const host::Point3& b) {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

bool IsOperation(const host::GraphicPtr& g) {
  return g && g->RegenMethod() == kOperationMethod;
}

}  // namespace

WorkPlane PlaneOfMatrix(const host::Matrix4& m) {
  // The frame's z axis is the matrix's third column, its origin the fourth.
  const double zx = m.At(0, 2), zy = m.At(1, 2), zz = m.At(2, 2);
  return {-zx, -zy, -zz, zx * m.At(0, 3) + zy * m.At(1, 3) + zz * m.At(2, 3)};
}

bool SamePlane(const WorkPlane& a, const WorkPlane& b) {
  return std::fabs(a.A - b.A) <= kPlaneTolerance && std::fabs(a.B - b.B) <= kPlaneTolerance &&
         std::fabs(a.C - b.C) <= kPlaneTolerance && std::fabs(a.D - b.D) <= kPlaneTolerance;
}

// ---------------------------------------------------------------- choosers

std::optional<size_t> Picking::NearestReported(const std::vector<host::PickEntry>& entries,
                                               const host::Point3& at, double limit,
                                               const EntryTest& qualifies) {
  std::optional<size_t> nearest;
  double best = limit;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!qualifies(entries[i])) continue;
    const double d = Distance(at, entries[i].point);
    // Strictly nearer: of equal distances the earlier entry stays.
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  return nearest;
}

std::optional<size_t> Picking::LastQualifying(const std::vector<host::PickEntry>& entries,
                                              const EntryTest& qualifies) {
  for (size_t i = entries.size(); i-- > 0;)
    if (qualifies(entries[i])) return i;
  return std::nullopt;
}

std::vector<size_t> Picking::QualifyingFromHighest(const std::vector<host::PickEntry>& entries,
                                                   const EntryTest& qualifies) {
  std::vector<size_t> out;
  for (size_t i = entries.size(); i-- > 0;)
    if (qualifies(entries[i])) out.push_back(i);
  return out;
}

std::vector<host::PickEntry> Picking::InPickKeyOrder(std::vector<host::PickEntry> entries) {
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const host::PickEntry& a, const host::PickEntry& b) { return a.distance < b.distance; });
  return entries;
}

// ---------------------------------------------------------------- graphic tests

bool Picking::IsOfType(const host::Graphic& g, std::initializer_list<std::string_view> kinds) {
  return std::find(kinds.begin(), kinds.end(), g.TypeName()) != kinds.end();
}

bool Picking::HasNoThickness(const host::Graphic& g) {
  const com::Variant t = g.GetProperty(kThickness);
  if (t.IsEmpty()) return true;
  try {
    return t.ToDouble() == 0;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return false;  // a thickness that is no number is not known to be 0
  }
}

bool Picking::HasOnlyDataChildren(const host::Graphic& g) {
  for (const auto& child : g.Graphics().Live())
    if (child->TypeName() != "DATA") return false;
  return true;
}

bool Picking::HasNoJoinIds(const host::Graphic& g) {
  return JoinIdsText(g).empty();
}

bool Picking::IsWidthPolyline(const host::Graphic& g) {
  for (const auto& child : g.Graphics().Live()) {
    if (child->Name() == kWidthMarker) return true;
    const com::Variant info = child->GetProperty(host::kInfoProperty);
    if (info.IsString() && info.ToString() == kWidthMarker) return true;
  }
  return false;
}

bool Picking::IsSimple(const host::Graphic& g) {
  if (IsOfType(g, {"CIRCLE", "ARC"})) return true;
  return g.TypeName() == "GRAPHIC" && g.Vertices().Count() == 2;
}

bool Picking::IsElliptic(const host::Graphic& g) {
  return host::IsElliptic(g);
}

bool Picking::IsConstrained(const host::Graphic& g) const {
  return drawing_.Constraints().CountFor(g.ID(), host::kCoincidenceKind) > 0;
}

bool Picking::AnyConstrained(const std::vector<host::PickEntry>& entries) const {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const host::PickEntry& e) { return e.graphic && IsConstrained(*e.graphic); });
}

WorkPlane Picking::PlaneOf(const host::Graphic& g) const {
  const WorkPlane own = PlaneOfMatrix(g.Matrix());
  // A graphic in the default plane works in the user coordinate system. It is compared as
  // such, never given the UCS as its matrix: that would change the user's drawing outside
  // any undo record.
  return SamePlane(own, WorkPlane{}) ? PlaneOfMatrix(drawing_.Ucs()) : own;
}

bool Picking::InPlane(const host::Graphic& g, const WorkPlane& plane) const {
  return SamePlane(PlaneOf(g), plane);
}

bool Picking::IsUsedByOperation(const host::Graphic& g) const {
  // A tie whose other end is gone answers no graphic, which is no operation.
  const auto& ties = drawing_.TieSets();
  for (const auto& set : ties.WithSubject(g.ID()))
    if (IsOperation(drawing_.GraphicByID(set->SubordinateID()))) return true;
  for (const auto& set : ties.WithSubordinate(g.ID()))
    if (IsOperation(drawing_.GraphicByID(set->SubjectID()))) return true;
  return false;
}

}  // namespace cmdkit
