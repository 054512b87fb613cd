#pragma once
// The files of the tool database: where the shipped and the user's databases lie, how the
// user's copy is made on first use, and how a file is checked, opened and brought up to
// this program's schema. The shipped file is only ever opened read-only.
#include <filesystem>
#include <string>

#include "Sqlite.h"

namespace nctooldb {

struct ToolDbPaths {
  fs::path camTools;    // the CAM folder's TOOLS: tools.db when built, and the sources
  fs::path dataDir;     // the user's data folder, holding the user's tools.db
  fs::path migrations;  // <n>.sql: the step from schema n-1 to n
  int schemaVersion = 0;

  fs::path ShippedFile() const { return camTools / "tools.db"; }
  fs::path UserFile() const { return dataDir / "tools.db"; }
};

// The paths of this installation: $KCAM_HOME/TOOLS and the user's data folder.
ToolDbPaths DefaultToolDbPaths();

// The user's database, made when it does not exist yet: a copy of the shipped file made
// with SQLite's backup interface or, without a built file, built from the sources. The
// folder gets mode 0700, the file 0600.
fs::path EnsureUserDatabase(const ToolDbPaths& paths);

struct OpenedDatabase {
  Connection db;
  bool readOnly = false;    // made by a newer program, or its file or folder cannot be written
  std::string whyReadOnly;  // what a refused write says after the file's name
  int schemaVersion = 0;
};

// A tool database file opened read-only, also where its folder cannot be written.
Connection OpenForReading(const fs::path& file);

// Checks and opens a tool database file for use: the SQLite header, PRAGMA quick_check and
// KCAM_META; a file of an older schema is migrated (after a backup tools.db.v<old>.bak),
// one of a newer schema, or one whose file or folder cannot be written, is opened read-only
// (an older one that cannot be written fails, as it cannot be upgraded). A damaged, foreign
// or unreadable file fails with its path and the reason, and is left as it was.
OpenedDatabase OpenToolDatabase(const fs::path& file, const ToolDbPaths& paths);

// The checks of OpenToolDatabase without opening for use or changing anything: "ok" or
// the reason.
std::string CheckToolDatabase(const fs::path& file);

}  // namespace nctooldb
