#pragma once
// DXF drawings into the host drawing model. dxflib reads the ASCII DXF; this layer guards
// it against hostile input, places every entity in world coordinates (extrusion
// direction, nested and arrayed block inserts) and makes the host graphics the contour
// reader reads: two-vertex lines, polylines with arc groups, circles, arcs, ellipses, spline curves, points,
// and texts the text commands read.
//
// What the file holds is kept as it is: a rectangle of four LINEs stays four graphics
// (the contour commands join them), a SPLINE stays its NURBS. A drawing is in mm or inch
// ("LinearUnitName"): coordinates in another metric or imperial unit are scaled into it.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Application.h"
#include "Drawing.h"

namespace host {

// Limits on what a file may ask of the importer; beyond them the file is refused.
inline constexpr std::uintmax_t kMaxDxfFileBytes = std::uintmax_t{512} << 20;
inline constexpr int kMaxDxfBlockNesting = 64;
inline constexpr long long kMaxDxfInserts = 1000000;            // block placements in all
inline constexpr long long kMaxDxfPolylineVertices = 20000000;  // polyline vertices in all
// The polyline vertices that the splines of one file may make to keep the drawing's
// accuracy, in all: so many, and so many more for every byte of the file. A spline past
// them is skipped with the reason, so that a small file of huge curves cannot make the
// importer (and all that reads the drawing after it) follow millions of vertices.
inline constexpr long long kMinDxfCurveVertices = 16384;
inline constexpr long long kDxfCurveVerticesPerByte = 1;
// The drawing's accuracy in mm: a contour made from a curve strays no farther from it
// (in an inch drawing the same length in inch).
inline constexpr double kDxfSplineTolerance = 0.001;

struct DxfImportOptions {
  // "mm" or "in" overrides the unit the file declares; empty keeps the file's.
  std::string units;
  // The application the new drawing belongs to (none when null).
  std::shared_ptr<Application> application;
  // Binds coincident the ends of graphics that meet (Coincidences.h), as a host that adds
  // constraints does while drawing.
  bool recordCoincidences = false;
  // How a unit warning tells the reader to choose the other unit: a command line takes
  // --units itself, a window that has no such choice names the command that has.
  std::string unitAdvice = "give --units ";
};

// What an import did.
struct DxfImportReport {
  // Entities of the file's model space, by DXF kind, and how many of each were imported.
  std::map<std::string, int> entities;
  std::map<std::string, int> imported;
  // Host graphics made, by host kind (block contents counted at every placement).
  std::map<std::string, int> graphics;
  // One line for every entity left out for a reason of its own ("line 120: LINE of zero
  // length", "block \"B\" line 88: SPLINE ..."); kinds the importer never reads
  // (HATCH, DIMENSION ...) are only counted (entities minus imported).
  std::vector<std::string> skipped;
  // The unit chosen ("mm", "in", "cm", "m", "ft") and where it came from.
  std::string units;
  std::string unitsSource;
  // The factor that took the file's coordinates into the drawing unit, and the file's
  // unit it came from (empty when nothing was scaled).
  double unitScale = 1;
  std::string scaledFrom;
  // Coincidences recorded where graphics' ends meet.
  int coincidences = 0;
  // Lines a person must read: the unit was guessed or the file contradicts itself.
  std::vector<std::string> warnings;
};

struct DxfImport {
  std::shared_ptr<Drawing> drawing;
  DxfImportReport report;
};

// Reads a DXF file into a new drawing (not saved; its path is unset). A file that cannot
// be read (missing, a directory, empty, larger than kMaxDxfFileBytes, binary DXF, a group
// code or value dxflib cannot read, no EOF marker, a non-finite coordinate, a block that
// inserts itself, nesting deeper than kMaxDxfBlockNesting, more than kMaxDxfInserts
// placements or kMaxDxfPolylineVertices polyline vertices, an unknown --units) raises
// com::ComError whose description is one line naming the file and the line or block.
DxfImport ImportDxf(const std::filesystem::path& path, const DxfImportOptions& options = {});

// The report as lines for a person: counts by kind, what was skipped and why, the units.
std::vector<std::string> FormatDxfReport(const DxfImportReport& report);

// The RGB value (0xRRGGBB) of an AutoCAD colour index 1..255; black for others.
int32_t AciToRgb(int aci);
// The pen of a graphic ("PenColor", red in the low byte) for a colour index. Index 7 is
// the colour that contrasts with the background: the host's pen 0, drawn dark on a light
// background and light on a dark one.
int32_t AciToPen(int aci);

}  // namespace host
