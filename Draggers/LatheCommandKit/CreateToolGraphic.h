#pragma once
// The lathe tool outline object: the lathe commands ask it for the tool's outline in the
// drawing, and it has none to give, so every caller takes its path for a missing outline.
#include <string>

#include "Drawing.h"
#include "Graphic.h"
#include "NcJobStore.h"

namespace lathecmd {

class CreateToolGraphic {
 public:
  // Always null; reads and writes nothing.
  host::GraphicPtr CreateToolContour(const std::string& operationName,
                                     const jobstore::CAMToolSet* toolSet,
                                     const host::Drawing* drawing) const;
};

}  // namespace lathecmd
