// The SQLite layer of the tool database (see Sqlite.h).
#include "Sqlite.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "ComError.h"
#include "NcToolDb.h"

namespace nctooldb {

// Wraps SQLite connections, statements and write transactions in owning objects and turns SQLite
// failures into COM errors with a readable text. Connection::Prepare hands out a Statement, taken
// from a cache of idle ones if the same SQL is there; when the Statement ends, Release puts it
// back or finalizes it. The cache is shared by the connection and its statements, and its open
// flag tells late statements that the connection has closed. WriteTransaction rolls back on
// destruction unless Commit succeeded.
void DbFail(const std::string& what) {
  throw com::ComError(com::E_FAIL, "WFC DB Error: " + what, kToolDbProgId);
}

std::string QuoteId(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void ThrowSqlite(sqlite3* db, const std::string& file, int rc, std::string_view during) {
  // Copied first, since later calls on the handle may replace the message. Without a handle, only
  // the result code can supply a text.
  std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  std::string what = "the tool database " + file;
  // The low byte is the primary code, so extended codes share its case: 778, a failed write, gives
  // 10, which is SQLITE_IOERR.
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      what += " is busy (another program is writing)";
      break;
    case SQLITE_CORRUPT:
      what += " is damaged (" + detail + ")";
      break;
    case SQLITE_NOTADB:
      what += " is not a database (" + detail + ")";
      break;
    case SQLITE_FULL:
      what += " cannot be written: no space is left on the disk (" + detail + ")";
      break;
    case SQLITE_IOERR:
      // A write the disk had no room for comes back as an I/O error: said as what it is.
      if (db && sqlite3_system_errno(db) == ENOSPC)
        what += " cannot be written: no space is left on the disk";
      else
        what += ": " + detail;
      break;
    case SQLITE_READONLY:
      what += " cannot be written (" + detail + ")";
      break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      what += " cannot be opened (" + detail + ")";
      break;
    default:
      what += ": " + detail;
  }
  if (!during.empty()) what += " while " + std::string(during);
  DbFail(what);
}

// Escapes bytes that a URI would read as syntax, such as "?", "#" and "%": "a b" becomes "a%20b".
// With immutable=1 SQLite takes no locks and does not look for changes, so that form suits only a
// file nobody writes meanwhile.
std::string ReadOnlyUri(const fs::path& file, bool unchanging) {
  std::string out = "file:";
  // unsigned char keeps bytes above 127 valid for isalnum and two digits long in "%02X"; a
  // negative char would be neither.
  for (unsigned char ch : file.string()) {
    if (std::isalnum(ch) || ch == '/' || ch == '.' || ch == '-' || ch == '_') {
      out += static_cast<char>(ch);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", ch);
      out += buf;
    }
  }
  return out + (unchanging ? "?mode=ro&immutable=1" : "?mode=ro");
}

// ---- Statement ---------------------------------------------------------------------------

Statement::Statement(Statement&& o) noexcept
    : stmt_(o.stmt_),
      db_(o.db_),
      file_(std::move(o.file_)),
      cache_(std::move(o.cache_)),
      sql_(std::move(o.sql_)) {
  // Leaves the source with nothing to release, so the handle is not given back twice.
  o.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    // The statement held so far goes back to its own cache before the members that Release needs
    // are overwritten.
    Release();
    stmt_ = o.stmt_;
    db_ = o.db_;
    file_ = std::move(o.file_);
    cache_ = std::move(o.cache_);
    sql_ = std::move(o.sql_);
    o.stmt_ = nullptr;
  }
  return *this;
}

Statement::~Statement() {
  Release();
}

// Puts the statement back for reuse (reset, so it holds no read transaction), or
// finalizes it when its connection has closed or another copy is already idle.
void Statement::Release() {
  if (!stmt_) return;
  // Two statements with the same SQL can be in use at once. The first to end is kept and the
  // second is finalized, as the cache holds one per text.
  if (cache_ && cache_->open && !sql_.empty() && cache_->idle.size() < StatementCache::kMaxIdle &&
      !cache_->idle.count(sql_)) {
    sqlite3_reset(stmt_);
    // Clears the old values so that the next user of this SQL does not inherit a parameter it
    // fails to bind.
    sqlite3_clear_bindings(stmt_);
    cache_->idle.emplace(std::move(sql_), stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
}

// Indexes start at 1. SQLITE_TRANSIENT makes SQLite copy text and blobs, so the value may go away
// before Step runs.
Statement& Statement::Bind(int index, const SqlValue& v) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::monostate>(v))
    rc = sqlite3_bind_null(stmt_, index);
  else if (auto* i = std::get_if<int64_t>(&v))
    rc = sqlite3_bind_int64(stmt_, index, *i);
  else if (auto* d = std::get_if<double>(&v))
    rc = sqlite3_bind_double(stmt_, index, *d);
  else if (auto* s = std::get_if<std::string>(&v))
    rc = sqlite3_bind_text(stmt_, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
  else if (auto* b = std::get_if<Blob>(&v))
    rc = sqlite3_bind_blob(stmt_, index, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) ThrowSqlite(db_, file_, rc, "binding a value");
  return *this;
}

Statement& Statement::BindAll(const std::vector<SqlValue>& values) {
  for (size_t i = 0; i < values.size(); ++i) Bind(static_cast<int>(i + 1), values[i]);
  return *this;
}

bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The extended code is read before the reset that ends the failed run, because that call may
  // change the handle's error state.
  int ext = sqlite3_extended_errcode(db_);
  sqlite3_reset(stmt_);
  ThrowSqlite(db_, file_, ext ? ext : rc);
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnCount() const {
  return sqlite3_column_count(stmt_);
}

std::string Statement::ColumnName(int i) const {
  const char* n = sqlite3_column_name(stmt_, i);
  return n ? n : "";
}

// Follows the type of the stored value, not the column's declared type, and returns a copy that
// outlives the next Step.
SqlValue Statement::Column(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_column_int64(stmt_, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt_, i);
    case SQLITE_TEXT:
      return Text(i);
    case SQLITE_BLOB: {
      auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, i));
      return Blob(p, p + sqlite3_column_bytes(stmt_, i));
    }
    default:
      return std::monostate{};
  }
}

bool Statement::IsNull(int i) const {
  return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}

// A null reads as 0 here and in Real, and as an empty string in Text; call IsNull first where the
// difference matters.
int64_t Statement::Int(int i) const {
  return sqlite3_column_int64(stmt_, i);
}

double Statement::Real(int i) const {
  return sqlite3_column_double(stmt_, i);
}

std::string Statement::Text(int i) const {
  // The text is fetched before its length, because fetching may convert the value and change its
  // byte count. Using the length keeps embedded zero bytes.
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))) : std::string();
}

// ---- Connection --------------------------------------------------------------------------

Connection::Connection(const fs::path& file, OpenMode mode) : file_(file) {
  // URIs stay on for every mode: ATTACH opens the reference data by one.
  int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  std::string name = file.string();
  if (mode == OpenMode::Unchanging) {
    flags |= SQLITE_OPEN_READONLY;
    // The immutable option can be given only in a URI, so this mode replaces the plain path.
    name = ReadOnlyUri(file, true);
  } else if (mode == OpenMode::ReadOnly) {
    flags |= SQLITE_OPEN_READONLY;
  } else {
    flags |= SQLITE_OPEN_READWRITE;
  }
  // Without this flag, opening a missing file for writing fails instead of making an empty
  // database.
  if (mode == OpenMode::Create) flags |= SQLITE_OPEN_CREATE;
  // Records the mode asked for, not what the operating system allows on the file.
  readOnly_ = mode == OpenMode::ReadOnly || mode == OpenMode::Unchanging;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string f = file.string();
    // SQLite usually returns a handle even when opening fails. It is needed for the message and
    // must then be closed here, since the destructor does not run for a constructor that throws.
    try {
      ThrowSqlite(db, f, rc, "opening it");
    } catch (const com::ComError&) {
      sqlite3_close(db);
      throw;
    }
  }
  db_ = db;
  sqlite3_extended_result_codes(db_, 1);
}

// Statements hold the SQLite handle and the cache, not this object, so those in use stay valid
// after the move.
Connection::Connection(Connection&& o) noexcept
    : db_(o.db_), file_(std::move(o.file_)), readOnly_(o.readOnly_), cache_(std::move(o.cache_)) {
  o.db_ = nullptr;
}

Connection& Connection::operator=(Connection&& o) noexcept {
  if (this != &o) {
    Close();
    db_ = o.db_;
    file_ = std::move(o.file_);
    readOnly_ = o.readOnly_;
    cache_ = std::move(o.cache_);
    o.db_ = nullptr;
  }
  return *this;
}

Connection::~Connection() {
  Close();
}

void Connection::Close() {
  if (cache_) {
    for (auto& [sql, stmt] : cache_->idle) sqlite3_finalize(stmt);
    cache_->idle.clear();
    // From here on, a statement still in use is finalized by Release instead of being put into a
    // cache that nobody empties.
    cache_->open = false;
  }
  // Statements still in use are finalized when they end; close_v2 waits for them.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Connection::Throw(int rc, std::string_view during) const {
  ThrowSqlite(db_, file_.string(), rc, during);
}

void Connection::Exec(std::string_view sql) {
  // sqlite3_exec needs a terminated string, which a string_view does not promise. It runs several
  // statements in turn and stops at the first that fails.
  std::string text(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  sqlite3_free(err);
  if (rc != SQLITE_OK) Throw(sqlite3_extended_errcode(db_));
}

Statement Connection::Prepare(std::string_view sql) {
  std::string text(sql);
  if (cache_) {
    if (auto it = cache_->idle.find(text); it != cache_->idle.end()) {
      sqlite3_stmt* stmt = it->second;
      // Taken out while in use, so a nested query with the same SQL gets a statement of its own
      // and does not reset this one.
      cache_->idle.erase(it);
      return Statement(stmt, db_, file_.string(), cache_, std::move(text));
    }
  }
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) Throw(sqlite3_extended_errcode(db_));
  return Statement(stmt, db_, file_.string(), cache_, std::move(text));
}

// Gives null both when no row matches and when the value itself is null. Further rows are not
// read, and the statement is released on return.
SqlValue Connection::Scalar(std::string_view sql, const std::vector<SqlValue>& params) {
  Statement s = Prepare(sql);
  s.BindAll(params);
  if (!s.Step()) return std::monostate{};
  return s.Column(0);
}

// Counts rows changed directly by the last insert, update or delete, not lookups set to null by a
// foreign key.
int64_t Connection::Changes() const {
  return sqlite3_changes64(db_);
}

// Read it before the next insert on this connection, which replaces it.
int64_t Connection::LastInsertId() const {
  return sqlite3_last_insert_rowid(db_);
}

// Replaces whatever database the target already holds. The target's connection closes on return,
// also when the copy throws.
void Connection::BackupTo(const fs::path& target) {
  Connection out(target, OpenMode::Create);
  out.RestoreFrom(*this);
}

void Connection::RestoreFrom(Connection& source) {
  sqlite3_backup* b = sqlite3_backup_init(db_, "main", source.db_, "main");
  if (!b) Throw(sqlite3_extended_errcode(db_), "copying the database");
  // -1 copies all pages in one call, so anything but SQLITE_DONE means the copy is incomplete.
  int rc = sqlite3_backup_step(b, -1);
  // Finishes before the result is tested, so the backup object is freed on failure as well.
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) Throw(rc, "copying the database");
}

// ---- WriteTransaction --------------------------------------------------------------------

WriteTransaction::WriteTransaction(Connection& c) : c_(c) {
  // IMMEDIATE takes the write lock at once, so a busy database fails here and not halfway through
  // the changes. SQLite refuses a BEGIN inside an open transaction, so these objects cannot be
  // nested on one connection.
  c_.Exec("BEGIN IMMEDIATE");
  open_ = true;
}

WriteTransaction::~WriteTransaction() {
  // Calls SQLite directly and ignores the result, because Exec could throw from a destructor
  // during unwinding.
  if (open_) sqlite3_exec(c_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::Commit() {
  c_.Exec("COMMIT");
  // Cleared only after COMMIT succeeds; if it throws, the destructor still rolls back.
  open_ = false;
}

}  // namespace nctooldb
