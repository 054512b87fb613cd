#pragma once
// kcam import: a DXF file into a new drawing file.
#include <iosfwd>
#include <string>

namespace kcamimport {

// `kcam import FILE.dxf -o FILE.kcd [--units mm|in] [--no-constraints]`: reads the DXF
// file and saves the drawing atomically, never over the input. With `coincidences` the
// ends of graphics that meet are bound coincident. The report goes to `err`. Returns the exit
// status: 0, 2 with one line for a file it cannot read (or a bad argument), 1 when the
// drawing cannot be written.
int RunImport(const std::string& input, const std::string& output, const std::string& units,
              bool coincidences, std::ostream& err);

}  // namespace kcamimport
