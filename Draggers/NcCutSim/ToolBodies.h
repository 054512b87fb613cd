#pragma once
// The 3D bodies of lathe tools that the simulator moves along the toolpath: the tool's data
// read from its store properties in the drawing's unit, its outline drawn as a profile
// polyline, and the body made of it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ContourRecords.h"
#include "Graphic.h"
#include "SimulatorState.h"
#include "Variant.h"

namespace cutsim {

// The data of the current lathe tool. Lengths are in the drawing's unit after loading,
// angles in degrees.
struct LatheToolData {
  std::string ToolType, ToolSubType, Measure;
  double Angle = 0, FrontAngle = 0, CornerRadius = 0, Width = 0, InscribedCircle = 0;
  std::string Hand;
  double HolderWidth = 0, OverallLength = 0, HeadLength = 0, Height = 0;
  bool IsSide = false;
  double BackAngle = 0, Diameter = 0, FluteLength = 0, TopDiameter = 0, BottomDiameter = 0;
  // The keys of the properties that could not be converted (their fields keep the default).
  std::vector<std::string> Unread;
};

// A tool property by its store key; empty when it cannot be read.
using ToolPropertyReader = std::function<com::Variant(std::string_view key)>;

// Loads the fields from the tool's properties; a property that does not convert leaves its
// field as it was.
LatheToolData LoadLatheToolData(const ToolPropertyReader& read);

// Converts the lengths from the tool's `Measure` into `drawingUnit` through the unit
// table. An empty name on either side converts nothing; false for a name the table does
// not know.
bool ConvertToolLengths(LatheToolData& data, std::string_view drawingUnit);

// Draws a tool outline (lines, arcs, or one circle) as a black polyline in `graphics`;
// ends closer than 1e-5 close it, with the last end set onto the start.
host::GraphicPtr MakeToolProfilePolyline(geometry::Contour& profile, host::Graphics& graphics);

// Whether an outline is sound tool geometry: every coordinate finite and within 1e6.
bool OutlineIsSound(const geometry::Contour& profile);

// The twist drill revolved about +x from its tip at the origin; null for no diameter.
host::GraphicPtr BuildTwistDrillBody(LatheToolData& data, host::Graphics& graphics);

// A turning insert on its shank: the point of included angle `Angle` whose front edge leans by
// `FrontAngle`, drawn beside the shank (or centred on it when the point's bisector runs along
// the shank), rounded by the corner radius, with the nose centre (the sharp tip without a
// radius) on the origin, mirrored for back facing or turned a quarter turn clockwise for
// internal work, and extruded one unit towards -Z. Writes the derived fields back into `data`.
host::GraphicPtr BuildTurningToolBody(LatheToolData& data, const std::string& trajectorySubType,
                                      host::Graphics& graphics);

// A grooving or cut-off blade with its holder, as one outline extruded one unit towards -Z,
// its reference point on the origin and turned towards the side the operation cuts (the
// trajectory sub-type); the two outlines side by side in a group when they do not unite.
// `unite` stands in for the union of holder and blade (tests); by default UniteOutlines.
using Uniter = std::function<bool(const geometry::Contour& holder, const geometry::Contour& blade,
                                  geometry::Contours& united)>;
bool UniteOutlines(const geometry::Contour& holder, const geometry::Contour& blade,
                   geometry::Contours& united);
host::GraphicPtr BuildGroovingToolBody(const LatheToolData& data,
                                       const std::string& trajectorySubType,
                                       host::Graphics& graphics, const Uniter& unite = {});

// A threading tool: a centre or side point with its tip on the origin (a side point sized
// by the operation's pitch, else by the insert), mirrored for a left hand, turned to the
// thread's side and extruded one unit towards -Z. Writes the derived fields back into `data`.
host::GraphicPtr BuildThreadingToolBody(LatheToolData& data, const SimulatorState& sim,
                                        host::Graphics& graphics);

// Makes the body of the state's current tool, once, in the drawing the simulation shows.
class CreateToolGraphic {
 public:
  // `readTool` gives the properties of the tool at a position, or null when there is
  // none; without it the job store's tool set is read.
  using ToolSource = std::function<ToolPropertyReader(int32_t toolNumber)>;
  explicit CreateToolGraphic(SimulatorState& state, ToolSource readTool = {});
  // The body, or null; a null leaves the drawing's graphics exactly as they were.
  host::GraphicPtr CreateToolContour();
  const LatheToolData& Data() const { return data_; }

 private:
  host::GraphicPtr Build(host::Graphics& graphics);
  SimulatorState& state_;
  ToolSource readTool_;
  LatheToolData data_;
};

}  // namespace cutsim
