// Helpers over the host application's drawing model.
#include "HostHelpers.h"

#include <cctype>

#include "Application.h"
#include "ComError.h"

namespace common {

std::string GetCurrentDrawingUnits(unsigned short* system) {
  std::string name = "in";
  if (system) *system = 1;
  const auto drawing = host::Application::Instance()->ActiveDrawing();
  if (!drawing) return name;
  // A property of another kind reads as missing: the defaults stay.
  try {
    const com::Variant unitName = drawing->Properties().Get("LinearUnitName");
    if (!unitName.IsEmpty()) {
      name = unitName.ToString();
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  } catch (const com::ComError&) {
  }
  if (system) {
    try {
      const com::Variant unitSystem = drawing->Properties().Get("LinearUnitSystem");
      if (!unitSystem.IsEmpty()) *system = unitSystem.ToUI2();
    } catch (const com::ComError&) {
    }
  }
  return name;
}

}  // namespace common
