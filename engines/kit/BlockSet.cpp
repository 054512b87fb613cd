#include "BlockSet.h"

#include "Application.h"
#include "CAMProps.h"
#include "ObjectFactory.h"

namespace enginekit {

using com::Variant;

std::shared_ptr<host::Drawing> DrawingOf(const host::GraphicPtr& graphic) {
  if (!graphic) return nullptr;
  auto d = graphic->Drawing();
  if (!d && graphic->Application()) d = graphic->Application()->ActiveDrawing();
  return d;
}

jobstore::CAMBlockSetPtr NewBoundBlockSet() {
  jobstore::CAMBlockSetPtr bs;
  host::GraphicPtr graphic;
  try {
    bs = com::ObjectFactory::Instance().CreateAs<jobstore::CAMBlockSet>(
        jobstore::progid::kCAMBlockSet);
    bs->Init();
    graphic = bs->GetGraphic();
  } catch (const std::exception&) {
    // No store or no drawing to hold it: no block set, which the caller refuses.
  }
  return bs && graphic ? bs : nullptr;
}

jobstore::CAMBlockSetPtr CreateBlockSet(
    host::GraphicSet& contours, const std::function<void(jobstore::CAMBlockSet&)>& saveParameters,
    BlockSetOrder order) {
  jobstore::CAMBlockSetPtr bs = NewBoundBlockSet();
  if (!bs) return nullptr;
  auto writePart = [&] {
    try {
      auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
          jobstore::progid::kNcJobStore);
      if (auto part = store->GetSelectedPart())
        bs->SetPropertyByName(camprops::key::CAM_PartID, Variant(part->ID()));
    } catch (const std::exception&) {
      // No part written: the operation belongs to the selected part, as one without a
      // part ID does.
    }
  };
  if (order == BlockSetOrder::PartFirst) writePart();
  if (saveParameters) saveParameters(*bs);
  if (order == BlockSetOrder::ParametersFirst) writePart();
  try {
    bs->AddContourGraphics(std::static_pointer_cast<host::GraphicSet>(contours.shared_from_this()));
  } catch (const std::exception&) {
    // Contours the store does not take leave the operation without them: its computation
    // then fails as one without contours, and nothing is reported as made.
  }
  return bs;
}

}  // namespace enginekit
