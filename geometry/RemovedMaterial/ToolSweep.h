#pragma once
// Tool sections and the solid a tool removes along one run: the tool itself (its half
// section revolved) at the run's corners and ends, its full section swept along every
// line and revolved about the centre of every arc and circle, all united into one solid.
#include <memory>

#include "Boolean3D.h"
#include "ContourRecords.h"
#include "Graphic.h"
#include "RunCleanup.h"
#include "ToolData.h"

namespace geometry {

// DegToRad of the removed-material code: degrees · 3.14159265358979 / 180.
double DegToRad(double degrees);

// The tool's sweep dimensions for material from zBot up to zTop: radii enlarged by 0.001.
struct ToolDims {
  std::string kind;  // the section kind: a sub-type outside the known ones is a flat end mill
  double R = 0, Rt = 0, Rb = 0, rc = 0, angle = 0, H = 0;
  double Largest() const;
};
ToolDims SweepDimensions(const ToolData& tool, double zTop, double zBot);

// The section of the tool in the (a, r) plane (a along the axis from the tip, r from the
// axis), cut at r = -c when its largest radius exceeds c by more than 1e-6. A countersink
// may raise dims.H, for every later section of the same sweep.
Contour SectionContour(ToolDims& dims, double c);
// Cuts a section in place along r = h: the part below is removed and a chord closes it.
void CutProfileAtHeight(Contour& profile, double H, double h);

// What the sweep uses of its removed-material object.
struct SweepSetting {
  ToolData tool;
  RemovedMaterialForm form = RemovedMaterialForm::NcChainMill;
  std::shared_ptr<solids::Boolean3D> server;  // the engine's boolean server
};

// The section as a free polyline made through `scratch` (the ball section of the
// chain-offset, milling and text forms moved so that its tip lies at a = 0).
host::GraphicPtr SectionGraphic(ToolDims& dims, double c, host::Graphics& scratch,
                                const SweepSetting& setting);

// A solid box over `b`, 1 wider on every side, from zTop up by the box's height + 1: what
// is cut away above the material top.
host::GraphicPtr TopBox(host::Graphics& scratch, const host::Box3& b, double zTop);

// The solid the tool removes along the run, or null. Writes Rot, Alp and L of every
// segment back into the run. Deletes every graphic it made but the result.
host::GraphicPtr ToolSweepSolid(Contour& run, double zTop, double zBot, host::Graphics& scratch,
                                const SweepSetting& setting);

}  // namespace geometry
