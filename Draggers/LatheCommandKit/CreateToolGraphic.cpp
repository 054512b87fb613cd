/*
 * Answers a request for a tool contour with a null graphic, leaving its three unnamed parameters
 * unread.
 */
#include "CreateToolGraphic.h"

namespace lathecmd {

host::GraphicPtr CreateToolGraphic::CreateToolContour(const std::string& /*operationName*/,
                                                      const jobstore::CAMToolSet* /*toolSet*/,
                                                      const host::Drawing* /*drawing*/) const {
  return nullptr;
}

}  // namespace lathecmd
