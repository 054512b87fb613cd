// Locating, making, checking, opening and migrating tool database files (see ToolDatabase.h).
#include "ToolDatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

#include "Builder.h"
#include "CamFolders.h"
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

// Why the file cannot be written, or empty when it can: a database is written only where
// the file and its folder (for the journal, the WAL file and the backups) can be.
std::string WriteProblem(const fs::path& file) {
  if (::access(file.c_str(), W_OK) != 0)
    return errno == EROFS ? "it lies on a read-only file system" : "the file is read-only";
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  if (::access(folder.c_str(), W_OK) != 0)
    return errno == EROFS ? "it lies on a read-only file system" : "its folder is read-only";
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
  auto n =
      c.Scalar("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'KCAM_META'");
  if (std::get<int64_t>(n) == 0)
    DbFail(c.File().string() + " is not a tool database (it has no KCAM_META)");
  int v = MetaInt(c, "schema_version");
  if (v <= 0)
    DbFail(c.File().string() + " is not a tool database (KCAM_META has no schema_version)");
  return v;
}

void QuickCheck(Connection& c) {
  auto s = c.Prepare("PRAGMA quick_check");
  if (s.Step() && s.Text(0) != "ok")
    DbFail("the tool database " + c.File().string() + " is damaged (" + s.Text(0) + ")");
}

void RequireObjects(Connection& c) {
  std::vector<std::string> needed{"TOOL_TYPES", "Q_STOCK_MATERIAL", "KCAM_FIELDS"};
  for (const char* t : kDataTables) needed.push_back(std::string("Q_") + t);
  auto s = c.Prepare("SELECT count(*) FROM sqlite_schema WHERE name = ?");
  for (const auto& n : needed) {
    s.Reset();
    s.Bind(1, n);
    s.Step();
    if (s.Int(0) == 0)
      DbFail("the table " + n + " is missing from the tool database " + c.File().string());
  }
}

// Recreates every tool table's view from KCAM_FIELDS, so that columns a migration added
// appear in the views.
void RebuildViews(Connection& c) {
  std::map<std::string, std::vector<FieldDef>> tables;
  auto s = c.Prepare(
      "SELECT TableName, Position, ColumnName, DaoType, DefaultValue, SourceTable, SourceField "
      "FROM KCAM_FIELDS "
      "ORDER BY TableName, Position");
  while (s.Step()) {
    FieldDef f{s.Text(0),
               static_cast<int>(s.Int(1)),
               s.Text(2),
               s.Text(3),
               s.IsNull(4) ? std::nullopt : std::optional<std::string>(s.Text(4)),
               s.Text(5),
               s.Text(6)};
    if (!IsPlainName(f.table) || !IsPlainName(f.column) || !FindDaoType(f.daoType))
      DbFail("KCAM_FIELDS of " + c.File().string() +
             " holds a column that is not valid: " + f.table + "." + f.column);
    tables[f.table].push_back(std::move(f));
  }
  for (const auto& [t, fields] : tables) {
    c.Exec("DROP VIEW IF EXISTS main." + QuoteId("Q_" + t));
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
    RequireObjects(c);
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

// ---- Reference data -----------------------------------------------------------------------
// When the shipped data are newer than the user's, the reference tables are refreshed from
// them in one transaction. The user's tool rows are never touched: lookups are upserted by
// ID (so a tool keeps pointing at the same row), new tool tables arrive with their shipped
// rows, and new columns of existing tool tables are added with their defaults.

const char* const kLookupTables[] = {"TOOL_MATERIAL", "COATING", "HAND", "INSERT_TYPE"};

std::vector<std::string> Columns(Connection& c, const std::string& schema,
                                 const std::string& table) {
  std::vector<std::string> out;
  auto s = c.Prepare("SELECT name FROM pragma_table_info(?, ?) ORDER BY cid");
  s.BindAll({table, schema});
  while (s.Step()) out.push_back(s.Text(0));
  return out;
}

std::string ColumnList(const std::vector<std::string>& cols, const std::string& prefix = {}) {
  std::string out;
  for (const auto& c : cols) out += (out.empty() ? "" : ", ") + prefix + QuoteId(c);
  return out;
}

// The columns both copies of a table have.
std::vector<std::string> SharedColumns(Connection& c, const std::string& table) {
  std::vector<std::string> mine = Columns(c, "main", table), out;
  for (const auto& col : Columns(c, "ref", table))
    if (std::find(mine.begin(), mine.end(), col) != mine.end()) out.push_back(col);
  return out;
}

void CopyTable(Connection& c, const std::string& table) {
  auto cols = SharedColumns(c, table);
  if (cols.empty()) return;
  c.Exec("DELETE FROM main." + QuoteId(table));
  c.Exec("INSERT INTO main." + QuoteId(table) + " (" + ColumnList(cols) + ") SELECT " +
         ColumnList(cols) + " FROM ref." + QuoteId(table));
}

void UpsertById(Connection& c, const std::string& table) {
  auto cols = SharedColumns(c, table);
  if (cols.empty()) return;
  std::string set;
  for (const auto& col : cols)
    if (col != "ID")
      set += (set.empty() ? "" : ", ") + QuoteId(col) + " = excluded." + QuoteId(col);
  c.Exec("INSERT INTO main." + QuoteId(table) + " (" + ColumnList(cols) + ") SELECT " +
         ColumnList(cols) + " FROM ref." + QuoteId(table) +
         " WHERE true ON CONFLICT(\"ID\") DO UPDATE SET " + set);
}

void AddNewToolTables(Connection& c) {
  auto s = c.Prepare(
      "SELECT DISTINCT TableName FROM ref.KCAM_FIELDS WHERE TableName NOT IN (SELECT TableName "
      "FROM main.KCAM_FIELDS)");
  std::vector<std::string> added;
  while (s.Step()) added.push_back(s.Text(0));
  for (const auto& t : added) {
    if (!IsPlainName(t)) DbFail("the shipped data name a tool table that is not valid: " + t);
    auto objects = c.Prepare(
        "SELECT sql FROM ref.sqlite_schema WHERE tbl_name = ? AND type IN ('table', 'index') AND "
        "sql IS NOT NULL ORDER BY type DESC");
    objects.Bind(1, t);
    while (objects.Step()) c.Exec(objects.Text(0));
    auto cols = Columns(c, "main", t);
    c.Exec("INSERT INTO main." + QuoteId(t) + " (" + ColumnList(cols) + ") SELECT " +
           ColumnList(cols) + " FROM ref." + QuoteId(t));
    auto f =
        c.Prepare("INSERT INTO main.KCAM_FIELDS SELECT * FROM ref.KCAM_FIELDS WHERE TableName = ?");
    f.Bind(1, t);
    f.Step();
  }
}

void AddNewColumns(Connection& c) {
  auto s = c.Prepare(
      "SELECT r.TableName, r.Position, r.ColumnName, r.DaoType, r.DefaultValue, r.SourceTable, "
      "r.SourceField "
      "FROM ref.KCAM_FIELDS r WHERE r.TableName IN (SELECT TableName FROM main.KCAM_FIELDS) AND "
      "NOT EXISTS "
      "(SELECT 1 FROM main.KCAM_FIELDS m WHERE m.TableName = r.TableName AND m.ColumnName = "
      "r.ColumnName) "
      "ORDER BY r.TableName, r.Position");
  std::vector<FieldDef> added;
  while (s.Step())
    added.push_back({s.Text(0), static_cast<int>(s.Int(1)), s.Text(2), s.Text(3),
                     s.IsNull(4) ? std::nullopt : std::optional<std::string>(s.Text(4)), s.Text(5),
                     s.Text(6)});
  for (auto& f : added) {
    if (!IsPlainName(f.table) || !IsPlainName(f.column) || !FindDaoType(f.daoType))
      DbFail("the shipped data name a column that is not valid: " + f.table + "." + f.column);
    std::optional<int64_t> lookupDefault;
    if (f.IsLookup()) {
      auto d = c.Scalar("SELECT dflt_value FROM pragma_table_info(?, 'ref') WHERE name = ?",
                        {f.table, f.column});
      if (auto* text = std::get_if<std::string>(&d)) lookupDefault = std::atoll(text->c_str());
    }
    c.Exec("ALTER TABLE main." + QuoteId(f.table) + " ADD COLUMN " + ColumnDdl(f, lookupDefault));
    auto pos =
        c.Scalar("SELECT max(Position) + 1 FROM main.KCAM_FIELDS WHERE TableName = ?", {f.table});
    auto ins = c.Prepare("INSERT INTO main.KCAM_FIELDS VALUES (?, ?, ?, ?, ?, ?, ?)");
    ins.BindAll({f.table, pos, f.column, f.daoType, f.def ? SqlValue(*f.def) : SqlValue(),
                 f.IsLookup() ? SqlValue(f.sourceTable) : SqlValue(),
                 f.IsLookup() ? SqlValue(f.sourceField) : SqlValue()});
    ins.Step();
  }
}

// The newest reference data there are: the built shipped file, else the sources. The
// version and, when it is newer than `than`, a file holding them (a temporary one built
// from the sources when there is no built file).
struct Reference {
  int version = 0;
  fs::path file;
  bool temporary = false;
};

Reference FindReference(const ToolDbPaths& paths, const fs::path& tmpDir, int than) {
  Reference r;
  if (FileProblem(paths.ShippedFile()).empty()) {
    Connection shipped = OpenForReading(paths.ShippedFile());
    r.version = MetaInt(shipped, "data_version");
    r.file = paths.ShippedFile();
    return r;
  }
  if (!fs::exists(paths.camTools / "schema.sql")) return r;
  r.version = SourceDataVersion(paths.camTools);
  if (r.version <= than) return r;
  r.file = tmpDir / ("tools.db.reference" + std::to_string(::getpid()));
  r.temporary = true;
  BuildToolDatabase(paths.camTools, r.file);
  return r;
}

void RefreshReferenceData(Connection& c, const ToolDbPaths& paths) {
  int mine = MetaInt(c, "data_version");
  Reference ref = FindReference(paths, c.File().parent_path(), mine);
  if (ref.version <= mine || ref.file.empty()) return;
  struct Cleanup {
    Reference& r;
    ~Cleanup() {
      std::error_code ec;
      if (r.temporary) fs::remove(r.file, ec);
    }
  } cleanup{ref};
  fs::path backup = c.File();
  backup += ".v" + std::to_string(SchemaVersionOf(c)) + "-data" + std::to_string(mine) + ".bak";
  c.BackupTo(backup);
  auto attach = c.Prepare("ATTACH DATABASE ? AS ref");
  attach.Bind(1, ReadOnlyUri(ref.file));
  attach.Step();
  try {
    WriteTransaction tx(c);
    for (const char* t : kLookupTables) UpsertById(c, t);
    c.Exec(
        "DELETE FROM main.TOOL_TYPES_BASE WHERE TOOLTABLE_NAME IN (SELECT TOOLTABLE_NAME FROM "
        "ref.TOOL_TYPES_BASE)");
    {
      auto cols = SharedColumns(c, "TOOL_TYPES_BASE");
      c.Exec("INSERT INTO main.TOOL_TYPES_BASE (" + ColumnList(cols) + ") SELECT " +
             ColumnList(cols) + " FROM ref.TOOL_TYPES_BASE");
    }
    CopyTable(c, "T_FEM_TEMPL");
    CopyTable(c, "STOCK_MATERIAL");
    for (const char* t : kDataTables) CopyTable(c, t);
    AddNewToolTables(c);
    AddNewColumns(c);
    RebuildViews(c);
    auto up = c.Prepare("UPDATE KCAM_META SET Value = ? WHERE Key = 'data_version'");
    up.Bind(1, std::to_string(ref.version));
    up.Step();
    tx.Commit();
  } catch (const com::ComError& e) {
    c.Exec("DETACH DATABASE ref");
    DbFail("the refresh of the reference data of " + c.File().string() +
           " failed and was undone; " + e.Description().substr(std::strlen("WFC DB Error: ")));
  }
  c.Exec("DETACH DATABASE ref");
}

}  // namespace

ToolDbPaths DefaultToolDbPaths() {
  ToolDbPaths p;
  p.camTools = files::ShippedCamFile("TOOLS");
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
        Connection shipped = OpenForReading(paths.ShippedFile());
        out.RestoreFrom(shipped);
      } else {
        BuildInto(out, paths.camTools);
      }
      out.Exec("PRAGMA journal_mode = WAL");
    }
    ::chmod(tmp.c_str(), 0600);
    fs::rename(tmp, user, ec);
    if (ec)
      DbFail("cannot make the user's tool database " + user.string() + " (" + ec.message() + ")");
  } catch (const std::exception&) {
    fs::remove(tmp, ec);
    throw;
  }
  return user;
}

Connection OpenForReading(const fs::path& file) {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  fs::path wal = file;
  wal += "-wal";
  std::error_code ec;
  // Where the folder cannot be written, nothing can change the file (a writer needs its
  // journal or WAL file there), and a WAL file could not be read with locks (they live in
  // a -shm file made beside it). A WAL file left there holds rows the file lacks: it is read
  // with the locks it already has.
  if (::access(folder.c_str(), W_OK) != 0 && !fs::exists(wal, ec))
    return Connection(file, OpenMode::Unchanging);
  return Connection(file, OpenMode::ReadOnly);
}

OpenedDatabase OpenToolDatabase(const fs::path& file, const ToolDbPaths& paths) {
  if (std::string why = FileProblem(file); !why.empty())
    DbFail("the tool database " + file.string() + " " + why);
  OpenedDatabase out;
  const std::string cannotWrite = WriteProblem(file);
  out.db = cannotWrite.empty() ? Connection(file, OpenMode::ReadWrite) : OpenForReading(file);
  SetConnectionPragmas(out.db);
  QuickCheck(out.db);
  int version = SchemaVersionOf(out.db);
  out.schemaVersion = version;
  // A file of this version or a newer one must hold every table before anything is written
  // to it (the journal mode, the reference data): a refused file stays as it was. An older
  // one is checked inside its upgrade, which is undone when the tables are not there.
  if (version >= paths.schemaVersion) RequireObjects(out.db);
  if (version > paths.schemaVersion) {
    if (cannotWrite.empty()) {
      out.db = OpenForReading(file);
      SetConnectionPragmas(out.db);
    }
    out.readOnly = true;
    out.whyReadOnly = "was made by a newer Kelvor CAM; opened read-only";
  } else if (!cannotWrite.empty()) {
    // An older file is upgraded before use, and this one cannot be: its tables may lack what
    // this program reads.
    if (version < paths.schemaVersion)
      DbFail("the tool database " + file.string() + " is of an older version (" +
             std::to_string(version) + ") and cannot be upgraded: " + cannotWrite);
    out.readOnly = true;
    out.whyReadOnly = "cannot be written: " + cannotWrite;
  } else if (version < paths.schemaVersion) {
    Migrate(out.db, version, paths);
    out.schemaVersion = paths.schemaVersion;
  }
  if (!out.readOnly) {
    auto mode = out.db.Scalar("PRAGMA journal_mode");
    if (auto* m = std::get_if<std::string>(&mode); m && *m != "wal")
      out.db.Exec("PRAGMA journal_mode = WAL");
  }
  if (!out.readOnly) RefreshReferenceData(out.db, paths);
  RequireObjects(out.db);
  return out;
}

std::string CheckToolDatabase(const fs::path& file) {
  try {
    if (std::string why = FileProblem(file); !why.empty()) return file.string() + " " + why;
    Connection c = OpenForReading(file);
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
