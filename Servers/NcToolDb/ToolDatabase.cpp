// Locating, making, checking, opening and migrating tool database files (see ToolDatabase.h).
#include "ToolDatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>

#include "Builder.h"
#include "ComError.h"
#include "Files.h"
#include "Schema.h"

namespace nctooldb {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// The reason a file cannot be a tool database, read from the file system and its header;
// empty when it looks like an SQLite file.
std::string FileProblem(const fs::path& file) {
  std::error_code ec;
  auto st = fs::status(file, ec);
  if (!fs::exists(st)) return "does not exist";
  if (fs::is_directory(st)) return "is a folder, not a tool database";
  if (!fs::is_regular_file(st)) return "is not a regular file";
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::string("cannot be read (") + std::strerror(errno) + ")";
  char header[16] = {};
  in.read(header, sizeof header);
  if (in.gcount() == 0) return "is empty";
  if (in.gcount() < 16 || std::memcmp(header, "SQLite format 3", 16) != 0)
    return "is not a tool database (it is not an SQLite file)";
  return {};
}

void SetConnectionPragmas(Connection& c) {
  c.Exec("PRAGMA busy_timeout = " + std::to_string(kBusyTimeoutMs));
  c.Exec("PRAGMA foreign_keys = ON");
  c.Exec("PRAGMA synchronous = FULL");
}

int MetaInt(Connection& c, const char* key) {
  auto v = c.Scalar("SELECT Value FROM KCAM_META WHERE Key = ?", {std::string(key)});
  if (auto* s = std::get_if<std::string>(&v)) return std::atoi(s->c_str());
  if (auto* i = std::get_if<int64_t>(&v)) return static_cast<int>(*i);
  return 0;
}

// Reads KCAM_META's schema version, or fails naming the file as no tool database.
int SchemaVersionOf(Connection& c) {
  auto n = c.Scalar("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'KCAM_META'");
  if (std::get<int64_t>(n) == 0) DbFail(c.File().string() + " is not a tool database (it has no KCAM_META)");
  int v = MetaInt(c, "schema_version");
  if (v <= 0) DbFail(c.File().string() + " is not a tool database (KCAM_META has no schema_version)");
  return v;
}

void QuickCheck(Connection& c) {
  auto s = c.Prepare("PRAGMA quick_check");
  if (s.Step() && s.Text(0) != "ok") DbFail("the tool database " + c.File().string() + " is damaged (" + s.Text(0) + ")");
}

void RequireObjects(Connection& c) {
  std::vector<std::string> needed{"TOOL_TYPES", "Q_STOCK_MATERIAL", "KCAM_FIELDS"};
  for (const char* t : kDataTables) needed.push_back(std::string("Q_") + t);
  auto s = c.Prepare("SELECT count(*) FROM sqlite_schema WHERE name = ?");
  for (const auto& n : needed) {
    s.Reset();
    s.Bind(1, n);
    s.Step();
    if (s.Int(0) == 0) DbFail("the table " + n + " is missing from the tool database " + c.File().string());
  }
}

// Recreates every tool table's view from KCAM_FIELDS, so that columns a migration added
// appear in the views.
void RebuildViews(Connection& c) {
  std::map<std::string, std::vector<FieldDef>> tables;
  auto s = c.Prepare(
      "SELECT TableName, Position, ColumnName, DaoType, DefaultValue, SourceTable, SourceField FROM KCAM_FIELDS "
      "ORDER BY TableName, Position");
  while (s.Step()) {
    FieldDef f{s.Text(0), static_cast<int>(s.Int(1)), s.Text(2), s.Text(3),
               s.IsNull(4) ? std::nullopt : std::optional<std::string>(s.Text(4)), s.Text(5), s.Text(6)};
    if (!IsPlainName(f.table) || !IsPlainName(f.column) || !FindDaoType(f.daoType))
      DbFail("KCAM_FIELDS of " + c.File().string() + " holds a column that is not valid: " + f.table + "." + f.column);
    tables[f.table].push_back(std::move(f));
  }
  for (const auto& [t, fields] : tables) {
    c.Exec("DROP VIEW IF EXISTS " + QuoteId("Q_" + t));
    c.Exec(ToolViewDdl(t, fields));
  }
}

void Migrate(Connection& c, int from, const ToolDbPaths& paths) {
  fs::path file = c.File();
  fs::path backup = file;
  backup += ".v" + std::to_string(from) + ".bak";
  fs::path tmp = backup;
  tmp += ".tmp";
  std::error_code ec;
  fs::remove(tmp, ec);
  c.BackupTo(tmp);
  fs::rename(tmp, backup, ec);
  if (ec) DbFail("cannot write the backup " + backup.string() + " (" + ec.message() + ")");
  try {
    WriteTransaction tx(c);
    for (int n = from + 1; n <= paths.schemaVersion; ++n) {
      fs::path step = paths.migrations / (std::to_string(n) + ".sql");
      std::string sql;
      try {
        sql = files::ReadFile(step);
      } catch (const std::exception&) {
        DbFail("the migration " + step.string() + " cannot be read");
      }
      try {
        c.Exec(sql);
      } catch (const com::ComError& e) {
        DbFail("the migration " + step.string() + " failed: " + e.Description());
      }
    }
    RebuildViews(c);
    auto up = c.Prepare("UPDATE KCAM_META SET Value = ? WHERE Key = 'schema_version'");
    up.Bind(1, std::to_string(paths.schemaVersion));
    up.Step();
    c.Exec("PRAGMA user_version = " + std::to_string(paths.schemaVersion));
    tx.Commit();
  } catch (const com::ComError& e) {
    DbFail("the upgrade of " + file.string() + " from version " + std::to_string(from) +
           " failed and was undone; " + e.Description().substr(std::strlen("WFC DB Error: ")));
  }
}

}  // namespace

ToolDbPaths DefaultToolDbPaths() {
  ToolDbPaths p;
  p.camTools = files::CamHome() / "TOOLS";
  p.dataDir = files::DataDir();
  p.migrations = p.camTools / "migrations";
  p.schemaVersion = kSchemaVersion;
  return p;
}

fs::path EnsureUserDatabase(const ToolDbPaths& paths) {
  fs::path user = paths.UserFile();
  std::error_code ec;
  if (fs::exists(fs::symlink_status(user, ec))) return user;
  fs::create_directories(paths.dataDir, ec);
  fs::permissions(paths.dataDir, fs::perms::owner_all, fs::perm_options::replace, ec);
  fs::path tmp = user;
  tmp += ".new" + std::to_string(::getpid());
  fs::remove(tmp, ec);
  try {
    {
      Connection out(tmp, OpenMode::Create);
      ::chmod(tmp.c_str(), 0600);
      if (FileProblem(paths.ShippedFile()).empty()) {
        Connection shipped(paths.ShippedFile(), OpenMode::ReadOnly);
        out.RestoreFrom(shipped);
      } else {
        BuildInto(out, paths.camTools);
      }
      out.Exec("PRAGMA journal_mode = WAL");
    }
    ::chmod(tmp.c_str(), 0600);
    fs::rename(tmp, user, ec);
    if (ec) DbFail("cannot make the user's tool database " + user.string() + " (" + ec.message() + ")");
  } catch (...) {
    fs::remove(tmp, ec);
    throw;
  }
  return user;
}

OpenedDatabase OpenToolDatabase(const fs::path& file, const ToolDbPaths& paths) {
  if (std::string why = FileProblem(file); !why.empty()) DbFail("the tool database " + file.string() + " " + why);
  OpenedDatabase out;
  out.db = Connection(file, OpenMode::ReadWrite);
  SetConnectionPragmas(out.db);
  QuickCheck(out.db);
  int version = SchemaVersionOf(out.db);
  out.schemaVersion = version;
  if (version > paths.schemaVersion) {
    out.db = Connection(file, OpenMode::ReadOnly);
    SetConnectionPragmas(out.db);
    out.readOnly = true;
  } else if (version < paths.schemaVersion) {
    Migrate(out.db, version, paths);
    out.schemaVersion = paths.schemaVersion;
  }
  if (!out.readOnly && ::access(file.c_str(), W_OK) == 0) {
    auto mode = out.db.Scalar("PRAGMA journal_mode");
    if (auto* m = std::get_if<std::string>(&mode); m && *m != "wal") out.db.Exec("PRAGMA journal_mode = WAL");
  }
  RequireObjects(out.db);
  return out;
}

std::string CheckToolDatabase(const fs::path& file) {
  try {
    if (std::string why = FileProblem(file); !why.empty()) return file.string() + " " + why;
    Connection c(file, OpenMode::ReadOnly);
    c.Exec("PRAGMA busy_timeout = " + std::to_string(kBusyTimeoutMs));
    QuickCheck(c);
    SchemaVersionOf(c);
    RequireObjects(c);
    return "ok";
  } catch (const com::ComError& e) {
    std::string d = e.Description();
    const std::string prefix = "WFC DB Error: ";
    return d.rfind(prefix, 0) == 0 ? d.substr(prefix.size()) : d;
  }
}

}  // namespace nctooldb
