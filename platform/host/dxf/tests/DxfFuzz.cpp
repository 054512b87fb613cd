// Fuzz target of the DXF importer: any input either imports or raises ComError, and every
// outline it makes reads through the contour reader (no graphic the reader chokes on).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ComError.h"
#include "DxfModel.h"
#include "InitializeContour.h"

int KcamFuzzOne(const uint8_t* data, size_t size) {
  host::DxfImport imported;
  try {
    imported = host::dxfimport::ImportText(std::string(reinterpret_cast<const char*>(data), size),
                                           "fuzz.dxf", {});
  } catch (const com::ComError&) {
    return 0;
  }
  geometry::InitializeContour reader;
  for (const auto& g : imported.drawing->Graphics().Live()) {
    // Points and texts are no outlines; the text commands read texts their own way.
    if (g->TypeName() == "WFW30POINT" || g->TypeName() == "TEXT") continue;
    geometry::Contour c;
    try {
      reader.RunInitialize(*g, c, 0, 0);
    } catch (const com::ComError& e) {
      std::fprintf(stderr, "an imported %s does not read: %s\n", g->TypeName().c_str(),
                   e.Description().c_str());
      if (const char* dump = std::getenv("KCAM_FUZZ_DUMP")) {
        if (FILE* f = std::fopen(dump, "wb")) {
          std::fwrite(data, 1, size, f);
          std::fclose(f);
        }
      }
      std::abort();
    }
  }
  return 0;
}
