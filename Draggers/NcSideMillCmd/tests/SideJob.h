#pragma once
// The side milling command's test job: the kit's area-command job (a millimetre drawing
// with a part and a selected 10 mm flat end mill, the palette recorded) with the side
// milling engine and command registered.
#include "AreaDriver.h"
#include "MillSide.h"
#include "SideMillCmd.h"

namespace sidemillcmd::testing {

inline constexpr double kToolDiameter = cmdkit::testing::kOperationToolDiameter;
inline constexpr const char* kPath = "&CAM|&Functions|&Side Milling";

using SideJobOptions = cmdkit::testing::AreaJobOptions;

class SideDriver : public cmdkit::testing::AreaDriver {
 public:
  explicit SideDriver(SideJobOptions o = {})
      : AreaDriver({kPath, kProgId, sidemill::RegisterNcSideMill, RegisterNcSideMillCmd}, std::move(o)) {}
};

}  // namespace sidemillcmd::testing
