#pragma once
// The solid of the material that a milling operation removes, built in the operation's
// drawing and handed to the engine, which places it. One object serves one call; its
// tool data, boolean server and text mark come from the engine object that creates it.
//
// Every call leaves the drawing as it found it but for the returned body: its pieces
// are built under a free container graphic and every graphic the call made is deleted
// at the end, on every path.
#include <memory>

#include "Boolean3D.h"
#include "ContourRecords.h"
#include "Drawing.h"
#include "RunCleanup.h"
#include "ToolData.h"

namespace geometry {

class RemovedMaterial {
 public:
  // `server` is the creating engine's boolean server; `textMark` is the 0x1000 mark of
  // the text graphic's "TextStyle" (text-milling form only).
  RemovedMaterial(RemovedMaterialForm form, ToolData tool,
                  std::shared_ptr<solids::Boolean3D> server, bool textMark = false);

  // From a toolpath (chain-offset, milling and text-milling forms).
  host::GraphicPtr RemovedBody(const std::shared_ptr<host::GraphicSet>& gxGrSet,
                               const Contour& ContTraj, double ToolDiameter, double zTop,
                               double zBot);
  // From the pass list (side- and pocket-milling forms).
  host::GraphicPtr RemovedBody(const std::shared_ptr<host::GraphicSet>& gxGrSet,
                               const Contours& Conts, double ToolDiameter, double zTop,
                               double zBot);
  // Both are null when the input makes no body; a geometry or solid routine that fails
  // raises its failure, leaving none of its pieces behind.

  // How long one call may take, in seconds (60 unless set). A shaped tool's body that is
  // not done by then is given up: the trajectory forms answer the flat tool's body instead,
  // the pass forms nothing (their engines then build the flat tool's body). Either way the
  // call leaves nothing of it behind, and TimedOut() tells.
  void SetTimeLimit(double seconds) { timeLimit_ = seconds; }
  double TimeLimit() const { return timeLimit_; }
  // The last call ran out of time and gave up its shaped body.
  bool TimedOut() const { return timedOut_; }
  // The flat tool's body built as it was before the stacked one: its regions found piece by
  // piece, their outlines extruded and united (for comparisons and benchmarks).
  void SetFlatBodyByUnions(bool on) { byUnions_ = on; }

 private:
  struct Call;
  host::GraphicPtr TrajectoryBody(Call& call, const Contour& path, double zTop, double zBot);
  host::GraphicPtr FlatBody(Call& call, const Contours& runs,
                            const std::shared_ptr<solids::Boolean3D>& server, double zTop,
                            double zBot);
  host::GraphicPtr StackedBody(Call& call, const Contours& runs, double zTop, double zBot);
  host::GraphicPtr PassBody(Call& call, const Contours& passes, double zTop, double zBot);

  RemovedMaterialForm form_;
  ToolData tool_;
  std::shared_ptr<solids::Boolean3D> server_;
  bool textMark_;
  double toolDiameter_ = 0;
  double timeLimit_ = 60;
  bool timedOut_ = false;
  bool byUnions_ = false;
};

}  // namespace geometry
