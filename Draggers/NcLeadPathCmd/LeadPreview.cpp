/*
 * Turns the points of a pick into temporary graphics in the collection that PreviewPlace names.
 * Coordinates are worked out in the contour's plane, and Fit applies the plane's matrix after the
 * vertices are in and before the graphic is drawn. The side arrow and the lead polyline are kept
 * between moves: hidden, emptied, refilled and shown again through the caller's reference. The
 * tool circle is instead erased and made anew.
 */
#include "LeadPreview.h"

#include <cmath>

#include "ContourGeometry.h"
#include "EraseGraphic.h"
#include "Texts.h"

namespace leadcmd {

namespace {

// Kind code of an outline graphic.
constexpr int32_t kOutlineKind = 11;
constexpr int32_t kBrushStyleText = 146;
constexpr double kArrowPenWidth = 0.01, kCrossPenWidth = 0.02;
// A point given in marker units, before scale, turn and move.
struct UnitPoint {
  double x, y;
  bool penDown = true;
};

// The tip is at x = 1 and the tail at 0, so the arrow leaves its point: at (10, 0), angle 0 and
// unit 2 the tip lands on (12, 0).
constexpr UnitPoint kStartArrow[] = {{1, 0}, {0.5, 0.4}, {0.5, 0.2}, {0, 0.2}, {0, -0.2}, {0.5, -0.2}, {0.5, -0.4}};
// Here the tip is the origin. At (10, 0) with direction 0 and unit 1, the half turn puts (1, 0.2)
// on (9, -0.2), behind the end.
constexpr UnitPoint kEndArrow[] = {{0, 0}, {0.5, 0.4}, {0.5, 0.2}, {1, 0.2}, {1, -0.2}, {0.5, -0.2}, {0.5, -0.4}};
// A pen-up vertex starts a new stroke, which gives two separate diagonals.
constexpr UnitPoint kCross[] = {{-0.2, 0.2, false}, {0.2, -0.2}, {-0.2, -0.2, false}, {0.2, 0.2}};

void Place(const PreviewPlace& place, host::Graphic& g) {
  if (!place.layer.empty()) g.SetLayer(place.layer);
}

void Fit(const PreviewPlace& place, host::Graphic& g) {
  if (place.matrix && !place.matrix->IsIdentity()) g.Transform(*place.matrix);
}

template <size_t N>
void AddMarkerChild(host::Graphic& group, const UnitPoint (&points)[N], const DirectedPoint& at, double angle,
                    double unit) {
  const double c = std::cos(angle) * unit, s = std::sin(angle) * unit;
  auto child = group.Graphics().Add(kOutlineKind);
  for (const UnitPoint& p : points) child->Vertices().Add(at.x + c * p.x - s * p.y, at.y + s * p.x + c * p.y, 0, p.penDown);
}

void ShowAgain(host::Graphic& g) {
  g.SetVisible(true);
  g.Draw();
}

}  // namespace

host::GraphicPtr DrawEndMarker(const PreviewPlace& place, const DirectedPoint& at, double unit, bool start) {
  auto group = place.graphics->Add(kOutlineKind);
  Place(place, *group);
  // The end arrow is drawn turned half a turn, so its tip rests on the end.
  const double angle = start ? at.angle : at.angle + geometry::kPi;
  if (start)
    AddMarkerChild(*group, kStartArrow, at, angle, unit);
  else
    AddMarkerChild(*group, kEndArrow, at, angle, unit);
  // Items are fetched by the order of adding: the arrow is 0, the cross 1.
  auto arrow = group->Graphics().Item(0);
  arrow->SetClosed(true);
  arrow->SetPenWidth(kArrowPenWidth);
  arrow->SetProperty("BrushStyle", com::Variant(cmdkit::BoringCmdText(kBrushStyleText)));
  arrow->SetProperty("BrushColor", com::Variant(start ? kLightCyan : kLightMagenta));
  AddMarkerChild(*group, kCross, at, 0, unit);
  auto cross = group->Graphics().Item(1);
  cross->SetPenColor(kRed);
  cross->SetPenWidth(kCrossPenWidth);
  Fit(place, *group);
  group->Draw();
  return group;
}

void DrawSideArrow(const PreviewPlace& place, host::GraphicPtr& arrow, const DirectedPoint& from, double qx,
                   double qy, double head) {
  // The two points must differ, since d is a divisor. From (0, 0) to (3, 4) with head 1: d = 5 and
  // the head's base is at (2.4, 3.2).
  const double d = std::hypot(qx - from.x, qy - from.y);
  const double ux = (qx - from.x) / d, uy = (qy - from.y) / d;
  const double bx = from.x + (d - head) * ux, by = from.y + (d - head) * uy;
  const double mx = -uy * head / 3, my = ux * head / 3;
  if (!arrow) {
    arrow = place.graphics->Add(kOutlineKind);
    Place(place, *arrow);
    arrow->SetPenColor(kLightCyan);
    arrow->SetPenWidth(0);
  } else {
    // The old picture is taken off the view while its vertices still exist; only then is the list
    // cleared.
    arrow->SetVisible(false);
    arrow->Draw();
    arrow->Vertices().Clear();
  }
  auto& v = arrow->Vertices();
  v.Add(from.x, from.y, 0);
  v.Add(qx, qy, 0);
  v.Add(bx + mx, by + my, 0);
  // Pen up here leaves the base of the head undrawn, so it consists of two barbs meeting at the
  // tip.
  v.Add(bx - mx, by - my, 0, false);
  v.Add(qx, qy, 0);
  Fit(place, *arrow);
  ShowAgain(*arrow);
}

void DrawLead(const PreviewPlace& place, host::GraphicPtr& lead, host::GraphicPtr& tool,
              const std::vector<LeadVertex>& vertices, bool leadIn, double diameter) {
  if (vertices.empty()) {
    Erase(lead);
    Erase(tool);
    return;
  }
  if (!lead) {
    lead = place.graphics->Add("WFW50Polyline");
    lead->SetPenWidth(0);
    Place(place, *lead);
  } else {
    lead->SetVisible(false);
    lead->Draw();
    lead->Vertices().Clear();
  }
  for (const LeadVertex& p : vertices) lead->Vertices().Add(p.x, p.y, 0, true, true, p.arc);
  Fit(place, *lead);
  ShowAgain(*lead);
  Erase(tool);
  const LeadVertex end = FreeEnd(vertices, leadIn);
  tool = place.graphics->AddCircle(end.x, end.y, 0, end.x + diameter / 2, end.y, 0);
  Fit(place, *tool);
  tool->Draw();
}

void Erase(host::GraphicPtr& g) { cmdkit::EraseGraphic(g); }

}  // namespace leadcmd
