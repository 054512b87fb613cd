// Fuzz target of the DXF importer: any input either imports or raises ComError, every
// outline it makes reads through the contour reader (no graphic the reader chokes on), and
// the drawing it makes saves and opens again to the same drawing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ComError.h"
#include "Drawing.h"
#include "DxfModel.h"
#include "InitializeContour.h"

namespace {

[[noreturn]] void Broken(const uint8_t* data, size_t size, const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  if (const char* dump = std::getenv("KCAM_FUZZ_DUMP")) {
    if (FILE* f = std::fopen(dump, "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
  }
  std::abort();
}

}  // namespace

int KcamFuzzOne(const uint8_t* data, size_t size) {
  host::DxfImport imported;
  try {
    imported = host::dxfimport::ImportText(std::string(reinterpret_cast<const char*>(data), size),
                                           "fuzz.dxf", {.units = {}, .application = {}, .recordCoincidences = true});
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
      Broken(data, size, "an imported " + g->TypeName() + " does not read: " + e.Description());
    }
  }
  // What `kcam import` does next: the drawing is saved, with the coincidences of its
  // touching ends, and the file must open again.
  std::string once = host::WriteDrawing(*imported.drawing);
  std::string twice;
  try {
    twice = host::WriteDrawing(*host::ReadDrawing(once, "imported.kcd"));
  } catch (const com::ComError& e) {
    Broken(data, size, "the imported drawing does not open again: " + e.Description());
  }
  if (once != twice) Broken(data, size, "the imported drawing changed on a round trip");
  return 0;
}
