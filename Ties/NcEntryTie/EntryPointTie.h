#pragma once
// The entry-point tie: keeps an entry marker ("CAM.PointEntry", vertex 0 on the contour,
// vertex 1 its tip beside it) on its contour. When the contour changes, the marker goes
// back to the start of the segment it was attached at; when the marker is dragged along
// the contour's loop, the loop is re-cut to start there and its milling operations
// regenerate.
#include <memory>
#include <string>

#include "ContourRecords.h"
#include "Drawing.h"
#include "HostInterfaces.h"
#include "TieCommon.h"

namespace entrytie {

inline constexpr const char* kProgId = "NcEntryTie.clsEntryPointTie";
inline constexpr const char* kRecordName = "NcEntryTieData";
inline constexpr const char* kMarkerType = "CAM.PointEntry";

// What the tie keeps of a marker: its entry point, its tip, and the segment it starts.
struct EntryRecord {
  double xEntry = 0, yEntry = 0, xEntry1 = 0, yEntry1 = 0;
  int32_t iSeg = 0;
};

// The record a tie's data holds; false for data of another layout or with a value that
// is not finite.
bool ReadEntryRecord(const com::Variant& tieData, EntryRecord& out);
std::shared_ptr<host::TieRecord> EntryTieRecord(const EntryRecord& r);

class clsEntryPointTie : public ties::RecordTieServer {
 public:
  std::string ClassName() const override { return kProgId; }
  std::string Description() override { return "NcSide tie"; }
  bool UpdateTie(const std::shared_ptr<host::Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd) override;
  bool AddTie(const std::shared_ptr<host::Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd,
              int32_t lType) override;

 private:
  // The marker was dragged: re-cut the loop under its drop point.
  void MarkerMoved(host::Drawing& d, host::Graphic& marker, host::Graphic& contour, EntryRecord record,
                   int32_t idSbj, int32_t idSbd);
  // The contour changed: the marker back on segment iSeg (segment 0 when there is none).
  void ContourChanged(host::Drawing& d, host::Graphic& marker, host::Graphic& contour, EntryRecord record,
                      int32_t idSbj, int32_t idSbd);
  // Regenerates every milling operation that machines the contour, once each.
  void RegenerateTiedOperations(host::Drawing& d, const host::Graphic& contour);

  // Set while AddTie places the marker: the change that causes is the tie's own.
  bool attaching_ = false;
};

void RegisterNcEntryTie();

}  // namespace entrytie
