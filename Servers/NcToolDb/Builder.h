#pragma once
// The builder of a tool database from its readable sources: schema.sql (the fixed tables
// and views), fields.csv (the data dictionary of every tool-table column) and
// seed/<TABLE>.csv (the rows). A bad source fails with the file, the line and the reason;
// the same sources always give the same content.
#include <filesystem>
#include <string>

#include "Sqlite.h"

namespace nctooldb {

// Builds into `out` through a temporary file in the same folder, renamed over it at the
// end, so a failed build leaves no half-made file.
void BuildToolDatabase(const fs::path& sources, const fs::path& out);

// Builds into an open, empty database (one transaction).
void BuildInto(Connection& db, const fs::path& sources);

// The whole content as canonical SQL text: every schema object and every row, sorted, so
// that two databases with the same content give the same text.
std::string DumpDatabase(Connection& db);

// The data version that the sources give (seed/KCAM_META.csv), 0 when they give none.
int SourceDataVersion(const fs::path& sources);

}  // namespace nctooldb
