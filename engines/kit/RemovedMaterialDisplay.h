#pragma once
// The material an operation removes, as the user sees it: a green solid under the
// operation graphic, cut out of the part's "PartBlank", and given back to the blank before
// the operation is computed again. Also the commit half of a regeneration.
#include <functional>
#include <memory>

#include "Drawing.h"
#include "Messages.h"
#include "NcJobStore.h"
#include "Variant.h"

namespace solids {
class Boolean3D;
}

namespace enginekit {

inline constexpr int32_t kRemovedMaterialPen = 0x00FF00;  // green

// Any non-zero "ShowBody" shows the body; 0, nothing or an unreadable value hides it.
bool ShowBodyVisible(const com::Variant& showBody);

// Shows the removed material of the block set: an existing "RemovedMaterial" is cut from
// the blank again and not rebuilt; otherwise the body `makeBody` gives is intersected with
// the blank (an empty intersection deletes it) and put under the operation graphic, green
// with pen width 0, shown on "CAMOperations" for any non-zero "ShowBody", else hidden on
// "CAMHide3DBodies". The blank minus the body becomes "PartBlank". True when the blank was
// cut. Without a server, a blank or a body, or with a blank that is no solid (a flat outline,
// which gives no intersection), nothing changes and the answer is false. A body that
// `makeBody` cannot build (it throws) changes nothing either: the operation stands, and the
// cause goes to the status line once (ReportBodyNotBuilt).
// What an engine adds to the display: a step after a new body has been attached (the
// tapping engine hangs the hidden thread of its holes there), and a repaint of the
// drawing's views when the new body is hidden rather than when it is shown.
struct DisplayOptions {
  std::function<void(jobstore::CAMBlockSet&, host::Graphic& operationGraphic)> afterNewBody;
  bool repaintWhenHidden = false;
};
bool ShowRemovedMaterial(jobstore::CAMBlockSet& blockSet, solids::Boolean3D* server,
                         const std::function<host::GraphicPtr()>& makeBody,
                         const DisplayOptions& options = {});

// Tells the user, on the status line, why the removed material of the block set's operation
// could not be built; the toolpath stands without it.
void ReportBodyNotBuilt(jobstore::CAMBlockSet& blockSet, const com::Failure& failure);

// Tells the user that the body of a shaped tool (`subType`) could not be built, within
// `limitSeconds` when `timedOut` or for `cause` when given, and that the flat tool's body
// stands in for it.
void ReportFlatBodyInstead(Messages& messages, const std::string& subType, bool timedOut,
                           double limitSeconds, const std::string& cause = {});

// Gives the old body back to the part's blank through the boolean server. False and
// nothing changed without a "RemovedMaterial"; false without a drawing; with the part,
// its graphic or its "PartBlank" missing, the old body is deleted (kept with
// `keepOldBody`) and the answer is false.
bool ReturnBodyToPart(jobstore::CAMBlockSet& blockSet, solids::Boolean3D* server,
                      bool keepOldBody = false);
// The store's road: CAMPart.AddBodyToPart of the block set's part; false without a part.
bool AddBodyToPart(jobstore::CAMBlockSet& blockSet);

struct CommitOptions {
  // Delete the operation graphic's old "RemovedMaterial" and "PartBlank" first.
  bool clearOld = true;
  // Redraw each of them before it is deleted.
  bool redrawBeforeDelete = false;
};

// The commit half of compute-then-commit: gives the old body back (`giveBack`), deletes
// the operation graphic's "RemovedMaterial" and "PartBlank" children (never the part's),
// attaches the new "Trajectory", then shows the removed material (`show`, whose failure
// changes nothing of the answer). Raises the cause when the toolpath cannot be attached.
bool CommitToolpath(jobstore::CAMBlockSet& blockSet, const host::GraphicPtr& toolpath,
                    const std::function<void()>& giveBack, const std::function<void()>& show,
                    const CommitOptions& options = {});

}  // namespace enginekit
