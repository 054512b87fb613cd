#pragma once
// A thin layer over SQLite: a connection, prepared statements with bound values, and the
// translation of SQLite's failures into the server's errors ("WFC DB Error: ..." naming the
// file). Every value from outside enters a statement as a bound parameter; identifiers go
// through QuoteId, and only identifiers the schema already holds are passed to it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace nctooldb {

namespace fs = std::filesystem;

// A value as SQLite stores it.
using Blob = std::vector<uint8_t>;
using SqlValue = std::variant<std::monostate, int64_t, double, std::string, Blob>;

// Throws com::ComError(E_FAIL, "WFC DB Error: " + what, kToolDbProgId).
[[noreturn]] void DbFail(const std::string& what);

// "name" with inner quotes doubled: an identifier as SQL text.
std::string QuoteId(std::string_view name);

// Prepared statements of a connection kept for reuse, by their SQL text. A statement in
// use is taken out and put back when its Statement ends, so two live uses of one text
// never share a statement.
struct StatementCache {
  // Enough for every statement the server repeats; texts beyond it are not kept.
  static constexpr size_t kMaxIdle = 128;
  std::unordered_map<std::string, sqlite3_stmt*> idle;
  bool open = true;
};

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3_stmt* stmt, sqlite3* db, std::string file,
            std::shared_ptr<StatementCache> cache = nullptr, std::string sql = {})
      : stmt_(stmt),
        db_(db),
        file_(std::move(file)),
        cache_(std::move(cache)),
        sql_(std::move(sql)) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  Statement& Bind(int index, const SqlValue& value);  // 1-based
  Statement& BindAll(const std::vector<SqlValue>& values);
  // Moves to the next row: false at the end. Failures throw (busy, damaged ...).
  bool Step();
  void Reset();

  int ColumnCount() const;
  std::string ColumnName(int i) const;
  SqlValue Column(int i) const;
  bool IsNull(int i) const;
  int64_t Int(int i) const;
  double Real(int i) const;
  std::string Text(int i) const;

 private:
  void Release();

  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
  std::string file_;
  std::shared_ptr<StatementCache> cache_;  // where the statement goes back to, if anywhere
  std::string sql_;
};

// Unchanging: read-only on a file nothing can change, because its folder cannot be written
// (a read-only file system or folder): no locks are taken and no -shm file is made, which a
// WAL file in such a folder could not be read without.
enum class OpenMode { ReadWrite, ReadOnly, Create, Unchanging };

// A path as an SQLite URI ("file:" with every byte but letters, digits and "/.-_" escaped)
// that opens the file read-only, taking no locks when `unchanging`.
std::string ReadOnlyUri(const fs::path& file, bool unchanging = false);

class Connection {
 public:
  Connection() = default;
  // Opens the file (never creating it unless asked). Failures name the file.
  Connection(const fs::path& file, OpenMode mode);
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  bool IsOpen() const { return db_ != nullptr; }
  const fs::path& File() const { return file_; }
  sqlite3* Handle() const { return db_; }
  bool ReadOnly() const { return readOnly_; }

  // Runs SQL text that carries no outside values (schema, pragmas, our own statements).
  void Exec(std::string_view sql);
  Statement Prepare(std::string_view sql);
  // The first column of the first row, or monostate.
  SqlValue Scalar(std::string_view sql, const std::vector<SqlValue>& params = {});
  int64_t Changes() const;
  int64_t LastInsertId() const;

  // Copies the whole database into another file (SQLite's backup interface).
  void BackupTo(const fs::path& target);
  // Copies another database file into this one.
  void RestoreFrom(Connection& source);

  void Close();

  // Describes a SQLite result code for this file: "is busy (another program is writing)",
  // "is damaged", ... Throws it.
  [[noreturn]] void Throw(int rc, std::string_view during = {}) const;

 private:
  sqlite3* db_ = nullptr;
  fs::path file_;
  bool readOnly_ = false;
  std::shared_ptr<StatementCache> cache_ = std::make_shared<StatementCache>();
};

// The text of a failure for a file, as the server reports it.
[[noreturn]] void ThrowSqlite(sqlite3* db, const std::string& file, int rc,
                              std::string_view during = {});

// An open write transaction (BEGIN IMMEDIATE) that rolls back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(Connection& c);
  ~WriteTransaction();
  void Commit();

 private:
  Connection& c_;
  bool open_ = false;
};

}  // namespace nctooldb
