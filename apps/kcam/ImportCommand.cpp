// kcam import: a DXF file into a new drawing file, with the importer's report.
#include "ImportCommand.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "ComError.h"
#include "DxfImport.h"

namespace kcamimport {

namespace {

// One line for standard error: control characters become blanks.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

// Whether two paths name the same file (the output may not exist yet).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  auto ca = std::filesystem::weakly_canonical(a, ec);
  if (ec) return false;
  auto cb = std::filesystem::weakly_canonical(b, ec);
  return !ec && ca == cb;
}

}  // namespace

int RunImport(const std::string& input, const std::string& output, const std::string& units,
              bool coincidences, std::ostream& err) {
  if (SameFile(input, output)) {
    err << "kcam: " << OneLine(output)
        << ": the drawing would overwrite the DXF file it is made from\n";
    return 2;
  }
  host::DxfImport imported;
  try {
    host::DxfImportOptions options;
    options.units = units;
    options.recordCoincidences = coincidences;
    imported = host::ImportDxf(input, options);
  } catch (const com::ComError& e) {
    err << "kcam: " << OneLine(e.Description()) << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "kcam: " << OneLine(input) << ": " << OneLine(e.what()) << "\n";
    return 2;
  }
  for (const auto& line : host::FormatDxfReport(imported.report))
    err << "kcam: " << OneLine(line) << "\n";
  try {
    imported.drawing->Save(output);
  } catch (const std::exception& e) {
    const auto* ce = dynamic_cast<const com::ComError*>(&e);
    err << "kcam: " << OneLine(output)
        << ": cannot write the drawing: " << OneLine(ce ? ce->Description() : e.what()) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace kcamimport
