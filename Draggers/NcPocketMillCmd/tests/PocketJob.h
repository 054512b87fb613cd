#pragma once
// The pocket milling command's test job: the kit's area-command job with the pocket engine
// and command registered, viewed around the external rectangle (0, 0)-(100, 50).
#include "AreaDriver.h"
#include "MillPocket.h"
#include "PocketMillCmd.h"

namespace pocketmillcmd::testing {

inline constexpr const char* kPath = "&CAM|&Functions|&Pocket Milling";

class PocketDriver : public cmdkit::testing::AreaDriver {
 public:
  explicit PocketDriver(cmdkit::testing::AreaJobOptions o = {})
      : AreaDriver({kPath, kProgId, pocketmill::RegisterNcPocketMill, RegisterNcPocketMillCmd}, std::move(o)) {
    host.SetView(800, 600, 0.2, {50, 25, 0});
  }
};

}  // namespace pocketmillcmd::testing
