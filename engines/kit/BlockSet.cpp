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
  // Without an active drawing there is nowhere to make one: the caller refuses the null.
  // Any other failure of the store is raised with its cause.
  if (!host::Application::Instance()->ActiveDrawing()) return nullptr;
  auto bs = com::ObjectFactory::Instance().CreateAs<jobstore::CAMBlockSet>(
      jobstore::progid::kCAMBlockSet);
  if (!bs) return nullptr;
  bs->Init();
  return bs->GetGraphic() ? bs : nullptr;
}

jobstore::CAMBlockSetPtr CreateBlockSet(
    host::GraphicSet& contours, const std::function<void(jobstore::CAMBlockSet&)>& saveParameters,
    BlockSetOrder order) {
  jobstore::CAMBlockSetPtr bs = NewBoundBlockSet();
  if (!bs) return nullptr;
  // A part ID or contour list the store refuses fails the making with its cause: an
  // operation without them would belong to whichever part is selected later, or run on no
  // contours. The block set made so far is free and goes with the failure.
  try {
    auto writePart = [&] {
      auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
          jobstore::progid::kNcJobStore);
      if (auto part = store->GetSelectedPart())
        bs->SetPropertyByName(camprops::key::CAM_PartID, Variant(part->ID()));
    };
    if (order == BlockSetOrder::PartFirst) writePart();
    if (saveParameters) saveParameters(*bs);
    if (order == BlockSetOrder::ParametersFirst) writePart();
    bs->AddContourGraphics(std::static_pointer_cast<host::GraphicSet>(contours.shared_from_this()));
  } catch (const std::exception&) {
    if (auto g = bs->GetGraphic(); g && g->InDrawing() && g->IsFree()) g->Delete();
    throw;
  }
  return bs;
}

}  // namespace enginekit
