#pragma once
// The side-contour tie: keeps a side border ("OutBorder"), the stretch of an external
// contour that a side-milling operation mills along, on that contour. When it is attached
// it records where the border's begin, middle and end lie along the contour as fractions
// of its length; when the contour changes so that a border end leaves it, or when the
// border alone is edited, the border is drawn again at those fractions of the current
// contour.
#include <functional>
#include <memory>
#include <string>

#include "Drawing.h"
#include "SideContourUpdate.h"
#include "TieCommon.h"

namespace sidetie {

inline constexpr const char* kProgId = ties::kSideTieProgId;

// Where the border lies along the external contour: its first and last vertex, its middle
// (vertex floor((n - 1) / 2), or the middle of a border of one segment; the border's
// halfway point when that one is off the contour), and their lengths along the contour over
// its total. A point no probe places on the contour, and every point
// on a contour shorter than 1e-6, gets a negative fraction. Raises ComError for a border
// without a segment or a contour that cannot be read.
ties::SideRecord MeasureBorder(host::Graphic& contour, host::Graphic& border);

class clsSideTie : public ties::RecordTieServer {
 public:
  std::string ClassName() const override { return kProgId; }
  std::string Description() override { return "NcSide tie"; }
  // Records the border's place along its contour on both orders of the pair. True.
  bool AddTie(const std::shared_ptr<host::Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd,
              int32_t lType) override;
  // Draws the border again at its recorded place when it no longer lies on its contour.
  // False.
  bool UpdateTie(const std::shared_ptr<host::Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd) override;

  // Runs inside a redraw's vertex transfer, after the old vertices are gone (tests fail
  // the transfer there).
  std::function<void()> duringTransfer;
};

void RegisterNcSideTie();

}  // namespace sidetie
