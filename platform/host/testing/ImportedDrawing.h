#pragma once
// A drawing as a user has it: read from DXF text by the importer that File > Open and
// `kcam import` use, with "Auto Add Constraints" on (the touching ends bound coincident),
// in millimetres and model space, adopted by the scripted host. Tests that include this
// link KcamDxf.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "DxfModel.h"
#include "ScriptedHost.h"

namespace host::testing {

// DXF text of LINE entities on layer "0", each (x0, y0, x1, y1), after the entities of
// the DXF text `before` (group-code lines), which the importer thus reads first.
inline std::string LinesDxf(const std::vector<std::array<double, 4>>& lines, const std::string& before = {}) {
  std::string s = "0\nSECTION\n2\nENTITIES\n" + before;
  auto num = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return std::string(text);
  };
  for (const auto& l : lines)
    s += "0\nLINE\n8\n0\n10\n" + num(l[0]) + "\n20\n" + num(l[1]) + "\n30\n0\n11\n" + num(l[2]) + "\n21\n" +
         num(l[3]) + "\n31\n0\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

// DXF entity text (group-code lines, no section) of a rectangle (x0, y0)-(x1, y1) with
// corners of radius r drawn as four LINEs and four ARCs on layer "0", end to end.
inline std::string RoundedRectangleDxfEntities(double x0, double y0, double x1, double y1,
                                               double r) {
  auto num = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return std::string(text);
  };
  std::string s;
  auto line = [&](double ax, double ay, double bx, double by) {
    s += "0\nLINE\n8\n0\n10\n" + num(ax) + "\n20\n" + num(ay) + "\n30\n0\n11\n" + num(bx) +
         "\n21\n" + num(by) + "\n31\n0\n";
  };
  auto arc = [&](double cx, double cy, double from, double to) {
    s += "0\nARC\n8\n0\n10\n" + num(cx) + "\n20\n" + num(cy) + "\n30\n0\n40\n" + num(r) + "\n50\n" +
         num(from) + "\n51\n" + num(to) + "\n";
  };
  line(x0 + r, y0, x1 - r, y0);
  arc(x1 - r, y0 + r, 270, 360);
  line(x1, y0 + r, x1, y1 - r);
  arc(x1 - r, y1 - r, 0, 90);
  line(x1 - r, y1, x0 + r, y1);
  arc(x0 + r, y1 - r, 90, 180);
  line(x0, y1 - r, x0, y0 + r);
  arc(x0 + r, y0 + r, 180, 270);
  return s;
}

// The drawing of the DXF text, of the application, not yet shown.
inline std::shared_ptr<host::Drawing> ImportedMillimetreDrawing(const std::string& dxf) {
  auto d = dxfimport::ImportText(dxf, "imported.dxf",
                                 {.units = "mm", .application = host::Application::Instance(),
                                  .recordCoincidences = true})
               .drawing;
  d->Properties().Set("LinearUnitName", "mm");
  d->Properties().Set("PaperLinearUnitName3", "mm");
  d->Properties().Set("TileMode", int16_t{1});
  return d;
}

// The same, shown by the scripted host as its active drawing.
inline std::shared_ptr<host::Drawing> ImportedMillimetreDrawing(ScriptedHost& host, const std::string& dxf) {
  auto d = ImportedMillimetreDrawing(dxf);
  host.AdoptDrawing(d);
  return d;
}

// The top-level graphic of the drawing whose first and last vertices are (x0, y0) and
// (x1, y1) within 1e-9; null when none is.
inline host::GraphicPtr GraphicFromTo(host::Drawing& d, double x0, double y0, double x1, double y1) {
  for (const auto& g : d.Graphics().Live()) {
    const auto& v = g->Vertices();
    if (v.Count() < 2) continue;
    const auto a = v.Point(0), b = v.Point(v.Count() - 1);
    auto near = [](double p, double q) { return p - q < 1e-9 && q - p < 1e-9; };
    if (near(a.x, x0) && near(a.y, y0) && near(b.x, x1) && near(b.y, y1)) return g;
  }
  return nullptr;
}

}  // namespace host::testing
