#pragma once
// The drawing a command's tests start from: a new drawing of the scripted host in
// millimetres, in model space, as the CAM commands expect to find it.
#include <cstdint>
#include <memory>

#include "Drawing.h"
#include "ScriptedHost.h"

namespace host::testing {

inline std::shared_ptr<host::Drawing> NewMillimetreDrawing(ScriptedHost& host) {
  auto d = host.NewDrawing();
  d->Properties().Set("LinearUnitName", "mm");
  d->Properties().Set("PaperLinearUnitName3", "mm");
  d->Properties().Set("TileMode", int16_t{1});
  return d;
}

}  // namespace host::testing
