// The entry point graphic and its tie.
#include "EntryPoint.h"

#include "ComError.h"

namespace cmdkit {

host::GraphicPtr AddEntryPoint(host::Drawing& drawing, const host::GraphicPtr& contour, double x, double y) {
  auto entry = drawing.Graphics().Add(kEntryPointKind);
  entry->Vertices().Add(x, y, 0);
  if (contour && !contour->HasIdentityMatrix()) entry->SetMatrix(contour->Matrix());
  try {
    // A false answer throws inside the try, so it takes the same deletion as a ComError raised by
    // Add itself.
    if (!drawing.TieSets().Add(kEntryTieProgId, contour, entry, 0, 0))
      throw com::ComError(com::E_FAIL, "the entry point could not be tied to its contour", "cmdkit.AddEntryPoint");
  } catch (const com::ComError&) {
    entry->Delete();
    throw;
  }
  // Drawn only once the tie holds, so a refused point is never drawn here.
  entry->Draw();
  return entry;
}

}  // namespace cmdkit
