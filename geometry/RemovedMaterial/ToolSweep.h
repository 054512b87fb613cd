#pragma once
// Tool sections and the solid a tool removes along one run: the tool itself (its half
// section revolved) at the run's corners and ends, its full section swept along every
// line and revolved about the centre of every arc and circle, all united into one solid.
#include <memory>
#include <vector>

#include "Boolean3D.h"
#include "ContourRecords.h"
#include "Graphic.h"
#include "RunCleanup.h"
#include "ToolData.h"

namespace geometry {

// DegToRad of the removed-material code: degrees · π / 180.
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

// One step of a tool taken as a stack of cylinders: from a0 up to a1 along the axis (from
// the tip) the tool is a cylinder of radius r.
struct Terrace {
  double a0 = 0, a1 = 0, r = 0;
};
// The steps of a section (as SectionContour gives it, uncut): where its outline rises or
// falls along a line, the line is cut into steps no higher or no wider than 2·tolerance
// (whichever of the two needs fewer), each as wide as the outline at its middle height.
// Every point of the stepped outline then lies within `tolerance` of the section's, and
// the steps hold the section's area band by band. Neighbouring steps whose radii differ by
// less than 1e-3 are joined at their mean radius, so that their outlines stay apart; `shift`
// is added to every height.
std::vector<Terrace> SectionTerraces(const Contour& section, double tolerance, double shift = 0);
// How far the stepped tool of the removed-material bodies may stray from its section, for
// a tool of diameter D.
double TerraceTolerance(double D);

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

// Unites the pieces in order into one body through the multi-argument union; pieces
// that cannot be united are deleted.
host::GraphicPtr UniteAll(const std::vector<host::GraphicPtr>& pieces,
                          const std::shared_ptr<solids::Boolean3D>& server);

// Every run's ToolSweepSolid, united through `unions`: the body of the tool's section swept
// exactly, but slow for long runs. The reference of the stacked bodies and their fallback.
host::GraphicPtr UnitedSweeps(const Contours& runs, double zTop, double zBot,
                              host::Graphics& scratch, const SweepSetting& setting,
                              const std::shared_ptr<solids::Boolean3D>& unions);

}  // namespace geometry
