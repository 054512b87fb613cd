#pragma once
// The entities of a DXF file as the importer holds them between reading and placing:
// plain values in the coordinates the file gives them (the entity's own coordinate system
// for the kinds that have one), with the line each came from.
#include <cctype>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace host::dxfimport {

// Block names and entity kinds compare without regard to case.
inline std::string UpperCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

struct V3 {
  double x = 0, y = 0, z = 0;
};

struct LineE {
  V3 a, b;  // world
};
struct PointE {
  V3 p;  // world
};
struct CircleE {
  V3 c;  // entity coordinates
  double r = 0;
};
struct ArcE {
  V3 c;                          // entity coordinates
  double r = 0, a1 = 0, a2 = 0;  // degrees, counter-clockwise from a1 to a2
};
struct EllipseE {
  V3 c, m;  // world centre and the end of the major axis from it
  double ratio = 1, t0 = 0, t1 = 0;
};
struct PolyVertex {
  double x = 0, y = 0, z = 0, bulge = 0;
};
struct PolylineE {
  std::vector<PolyVertex> v;
  bool closed = false;
  bool world = false;  // a 3D polyline: vertices in world coordinates, no bulges
  double elevation = 0;
};
struct SplineE {
  int degree = 3;
  bool closed = false;
  std::vector<double> knots;
  std::vector<V3> control;
  std::vector<double> weights;
  std::vector<V3> fit;
};
struct InsertE {
  std::string block;
  V3 ip, scale{1, 1, 1};
  double angle = 0;  // degrees
  int cols = 1, rows = 1;
  double colSp = 0, rowSp = 0;
};

// TEXT and MTEXT: the lines of the text without its formatting, where they stand and
// how they are aligned on that point.
struct TextE {
  bool mtext = false;
  std::vector<std::string> lines;  // UTF-8
  V3 ip, ap;                       // TEXT: entity coordinates; MTEXT: world
  bool hasAp = false;
  V3 dir{1, 0, 0};  // MTEXT: its x direction, when given (hasAp)
  double height = 0, angle = 0;  // degrees (TEXT) or radians (MTEXT), counter-clockwise
  int halign = 0, valign = 0;    // TEXT
  int attach = 1;                // MTEXT: 1 top left ... 9 bottom right
  double spacing = 1;            // MTEXT: line spacing factor
};

using Shape =
    std::variant<LineE, PointE, CircleE, ArcE, EllipseE, PolylineE, SplineE, InsertE, TextE>;

struct Entity {
  std::string kind;  // the DXF name: "LINE", "LWPOLYLINE" ...
  int line = 0;      // of its "0" group in the file
  std::string layer = "0";
  int colour = 256;  // colour index: 256 by layer, 0 by block
  V3 extrusion{0, 0, 1};
  // Why the entity cannot be imported, found while reading it (a bulge that is not finite).
  std::string fault;
  Shape shape;
};

struct Block {
  std::string name;
  int line = 0;
  V3 base;
  std::deque<Entity> entities;
};

struct LayerDef {
  std::string name;
  int colour = 7;
  bool hidden = false;  // off or frozen
};

struct Model {
  std::deque<Entity> entities;          // model space, in file order
  std::map<std::string, Block> blocks;  // by upper-case name
  std::vector<LayerDef> layers;
  std::optional<int> insunits, measurement;
  std::map<std::string, int> seen;   // model-space entities by kind
  std::vector<std::string> skipped;  // left out while reading, with the reason
};

// Reads the file text through dxflib. `name` labels the messages; a file that cannot be
// read raises com::ComError naming it and the line.
Model ReadModel(const std::string& text, const std::string& name);

}  // namespace host::dxfimport

#include "DxfImport.h"

namespace host::dxfimport {

// ImportDxf on the text of a file already read (the fuzz target's way in).
DxfImport ImportText(std::string text, const std::string& name, const DxfImportOptions& options);

}  // namespace host::dxfimport
