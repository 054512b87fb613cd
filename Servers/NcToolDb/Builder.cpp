// Builds the tool database from schema.sql, fields.csv and seed/*.csv (see Builder.h).
//   1. The fixed schema, then the tool tables that fields.csv describes (with their views
//      and indexes) and the dictionary KCAM_FIELDS.
//   2. The seed rows, fixed tables first, then tool tables, lookup sources before the
//      tables that refer to them. Each value is checked against its column's type, each
//      lookup text must name a row.
//   3. KCAM_META and PRAGMA user_version.
#include "Builder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

#include "ComError.h"
#include "Csv.h"
#include "Files.h"
#include "Schema.h"

namespace nctooldb {

namespace {

[[noreturn]] void SourceFail(const fs::path& file, int line, const std::string& why) {
  DbFail(file.string() + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + why);
}

std::vector<CsvRecord> ReadCsv(const fs::path& file) {
  std::string text;
  try {
    // The file may have up to 64 MiB; any failure to read it is reported under the file's name.
    text = files::ReadFile(file, size_t{64} << 20);
  } catch (const std::exception& e) {
    SourceFail(file, 0, "cannot be read");
  }
  try {
    return ParseCsv(text);
  } catch (const std::runtime_error& e) {
    // Drops the first five characters of the parser's message and puts the file name and a colon
    // in their place. The message must have at least five characters, or substr itself throws.
    DbFail(file.string() + ":" + std::string(e.what()).substr(5));
  }
}

// The column of a seed table: its storage class, its field type and lookup where the
// table is a tool table.
struct SeedColumn {
  std::string name;
  std::string storage;
  // Null for a fixed table. Otherwise it points into the builder's field list, which must not grow
  // or move while the column is in use.
  const FieldDef* field = nullptr;
};

// Checks the rows in file order and stops at the first bad one, so what it returns has valid
// names, known types and gapless positions. The later steps build on that without checking again.
std::vector<FieldDef> ReadFields(const fs::path& file) {
  auto rows = ReadCsv(file);
  const std::vector<std::string> header{"TABLE",   "POSITION",     "COLUMN",      "TYPE",
                                        "DEFAULT", "SOURCE_TABLE", "SOURCE_FIELD"};
  if (rows.empty() || rows[0].fields != header)
    SourceFail(file, 1,
               "the header must be TABLE,POSITION,COLUMN,TYPE,DEFAULT,SOURCE_TABLE,SOURCE_FIELD");
  std::vector<FieldDef> out;
  std::map<std::string, int> lastPos;
  std::set<std::pair<std::string, std::string>> seen;
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& rec = rows[r];
    if (rec.fields.size() != header.size()) SourceFail(file, rec.line, "7 fields expected");
    FieldDef f;
    f.table = rec.fields[0];
    f.column = rec.fields[2];
    f.daoType = rec.fields[3];
    if (!IsPlainName(f.table))
      SourceFail(file, rec.line, "\"" + f.table + "\" is not a table name");
    if (!IsPlainName(f.column))
      SourceFail(file, rec.line, "\"" + f.column + "\" is not a column name");
    try {
      f.position = std::stoi(rec.fields[1]);
    } catch (const std::exception&) {
      SourceFail(file, rec.line, "the position is not a number");
    }
    // A table not met before starts from the map's 0, so its first row must have position 1. Rows
    // of different tables may be mixed as long as each table counts up by one.
    if (f.position != lastPos[f.table] + 1)
      SourceFail(file, rec.line, "positions of a table must run 1, 2, 3 ...");
    lastPos[f.table] = f.position;
    if (!seen.insert({f.table, f.column}).second)
      SourceFail(file, rec.line, "duplicate column " + f.column + " of " + f.table);
    const DaoTypeInfo* t = FindDaoType(f.daoType);
    if (!t)
      SourceFail(file, rec.line, "the type " + f.daoType + " is not one the tool tables may use");
    if (f.position == 1 && (f.column != "ID" || f.daoType != "LONG"))
      SourceFail(file, rec.line, "the first column of a tool table is ID, LONG");
    // A bare empty field means no default, while a quoted "" is a default of empty text.
    if (!rec.fields[4].empty() || rec.quoted[4]) f.def = rec.fields[4];
    f.sourceTable = rec.fields[5];
    f.sourceField = rec.fields[6];
    // True when just one of the two is given.
    if (f.sourceTable.empty() != f.sourceField.empty())
      SourceFail(file, rec.line, "a lookup needs both its source table and its source field");
    if (f.IsLookup() && (!IsPlainName(f.sourceTable) || !IsPlainName(f.sourceField)))
      SourceFail(file, rec.line, "the lookup source is not a table and column name");
    // The parsed value is thrown away; this is a check alone. A lookup's default is the text of a
    // row in another table, so it can be resolved only once that table has rows, in
    // CreateToolTables.
    if (f.def && !f.IsLookup()) {
      SqlValue v;
      std::string why;
      if (!ParseTypedText(*f.def, *t, v, why)) SourceFail(file, rec.line, "default: " + why);
    }
    out.push_back(std::move(f));
  }
  return out;
}

// For example "D1^a;b\nL2" gives D1 and L2. A line that is empty or starts with a separator gives
// nothing, and because CR is among the separators, CR LF line ends work too.
std::vector<std::string> SearchColumns(const std::string& searchParam) {
  // One parameter per line; the first item of a line is the column.
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= searchParam.size()) {
    size_t end = searchParam.find('\n', start);
    std::string line =
        searchParam.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t stop = line.find_first_of("^;{}\r");
    std::string item = line.substr(0, stop);
    if (!item.empty()) out.push_back(item);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Holds the state of one build. The steps hand their results on through fields_, fixed_ and
// tools_, so an object is meant for a single Run.
class Build {
 public:
  Build(Connection& db, const fs::path& src) : db_(db), src_(src) {}

  void Run() {
    db_.Exec("PRAGMA foreign_keys = ON");
    WriteTransaction tx(db_);
    std::string schema;
    try {
      schema = files::ReadFile(src_ / "schema.sql");
    } catch (const std::exception&) {
      SourceFail(src_ / "schema.sql", 0, "cannot be read");
    }
    try {
      db_.Exec(schema);
    } catch (const com::ComError& e) {
      SourceFail(src_ / "schema.sql", 0, e.Description());
    }
    fields_ = ReadFields(src_ / "fields.csv");
    // Lists the tables that exist at this moment. It must run after the schema and before
    // CreateToolTables, or the tool tables would be taken for fixed ones.
    LoadFixedTables();
    // Comes before the tool tables because their list is read from the seeded TOOL_TYPES_BASE, and
    // lookup defaults are resolved against seeded rows.
    SeedFixed();
    CreateToolTables();
    SeedTools();
    WriteMeta();
    CheckForeignKeys();
    tx.Commit();
    db_.Exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
  }

 private:
  void LoadFixedTables() {
    // Leaves out SQLite's own tables. The rowid order is the order of creation, so schema.sql also
    // decides the order of seeding: with foreign keys on, a table should be created after those it
    // refers to.
    auto s = db_.Prepare(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY "
        "rowid");
    while (s.Step()) fixed_.push_back(s.Text(0));
  }

  std::vector<SeedColumn> FixedColumns(const std::string& table) {
    std::vector<SeedColumn> cols;
    auto s = db_.Prepare("SELECT name, type FROM pragma_table_info(?)");
    s.Bind(1, table);
    while (s.Step()) cols.push_back({s.Text(0), s.Text(1), nullptr});
    return cols;
  }

  void SeedFixed() {
    for (const auto& t : fixed_) {
      // CreateToolTables fills this table from fields.csv.
      if (t == "KCAM_FIELDS") continue;
      fs::path file = src_ / "seed" / (t + ".csv");
      // A fixed table without a seed file just stays empty.
      if (!fs::exists(file)) continue;
      Seed(t, file, FixedColumns(t), true);
    }
  }

  void CreateToolTables() {
    // The tool kinds are the catalogue's rows; fields.csv must describe exactly them.
    auto s =
        db_.Prepare("SELECT TOOLTABLE_NAME, SEARCH_PARAM FROM TOOL_TYPES_BASE ORDER BY ROW_ORDER");
    std::map<std::string, std::string> search;
    while (s.Step()) {
      std::string q = s.Text(0);
      // rfind with position 0 tests the prefix: "Q_ABC" gives the table ABC, while "ABC" or a name
      // unfit for a table after Q_ stops the build.
      if (q.rfind("Q_", 0) != 0 || !IsPlainName(q.substr(2)))
        SourceFail(src_ / "seed" / "TOOL_TYPES_BASE.csv", 0,
                   "\"" + q + "\" is not Q_ and a table name");
      tools_.push_back(q.substr(2));
      search[q.substr(2)] = s.Text(1);
    }
    // The two sets are compared both ways, so neither a tool kind without columns nor columns
    // without a tool kind gets through.
    std::set<std::string> described;
    for (const auto& f : fields_) described.insert(f.table);
    for (const auto& t : tools_)
      if (!described.count(t))
        SourceFail(src_ / "fields.csv", 0, "no columns for the tool table " + t);
    for (const auto& t : described)
      if (std::find(tools_.begin(), tools_.end(), t) == tools_.end())
        SourceFail(src_ / "fields.csv", 0, t + " is not a tool table of TOOL_TYPES_BASE");
    // Lookup sources among the tool tables come first, so their rows exist for the others.
    std::stable_sort(tools_.begin(), tools_.end(), [&](const std::string& a, const std::string& b) {
      // The sort is stable, so within the two groups ROW_ORDER still decides. A lookup source that
      // itself refers to another tool table must therefore come after that one in ROW_ORDER, or
      // CheckLookupSource will not find the table.
      return IsLookupSource(a) && !IsLookupSource(b);
    });
    for (const auto& t : tools_) {
      std::vector<FieldDef> fs = FieldsOf(t);
      // Runs parallel to the fields: the row ID of a lookup's default, or no value for a plain
      // field and a lookup without a default.
      std::vector<std::optional<int64_t>> ids;
      for (const auto& f : fs) {
        CheckLookupSource(f);
        // The tool tables get their rows later, in SeedTools, so the default has to name a row of
        // a fixed table, which is seeded by now.
        ids.push_back(f.IsLookup() && f.def
                          ? std::optional<int64_t>(LookupId(f, *f.def, src_ / "fields.csv", 0))
                          : std::nullopt);
      }
      for (const auto& sql : ToolTableDdl(t, fs, ids, SearchColumns(search[t]))) db_.Exec(sql);
    }
    // Values go in by position, so they must follow the column order of KCAM_FIELDS in schema.sql.
    auto ins = db_.Prepare("INSERT INTO KCAM_FIELDS VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const auto& f : fields_) {
      ins.Reset();
      // A missing default is stored as NULL and an empty one as empty text, which keeps the
      // difference made in ReadFields.
      ins.BindAll({f.table, int64_t{f.position}, f.column, f.daoType,
                   f.def ? SqlValue(*f.def) : SqlValue(),
                   f.IsLookup() ? SqlValue(f.sourceTable) : SqlValue(),
                   f.IsLookup() ? SqlValue(f.sourceField) : SqlValue()});
      ins.Step();
    }
  }

  bool IsLookupSource(const std::string& t) const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [&](const FieldDef& f) { return f.sourceTable == t; });
  }

  std::vector<FieldDef> FieldsOf(const std::string& t) const {
    std::vector<FieldDef> out;
    for (const auto& f : fields_)
      if (f.table == t) out.push_back(f);
    return out;
  }

  void CheckLookupSource(const FieldDef& f) {
    if (!f.IsLookup()) return;
    auto n = db_.Scalar("SELECT count(*) FROM pragma_table_info(?) WHERE name = ?",
                        {f.sourceTable, f.sourceField});
    if (std::get<int64_t>(n) == 0)
      SourceFail(src_ / "fields.csv", 0,
                 f.table + "." + f.column + ": the lookup source " + f.sourceTable + "." +
                     f.sourceField + " does not exist");
  }

  // Turns a lookup text into the ID of the row it names. Case is ignored for ASCII letters; if
  // several rows match, the lowest ID wins, so the result does not depend on storage order. Names
  // cannot be bound and are quoted instead; the text is bound.
  int64_t LookupId(const FieldDef& f, const std::string& text, const fs::path& file, int line) {
    auto s = db_.Prepare("SELECT \"ID\" FROM " + QuoteId(f.sourceTable) + " WHERE " +
                         QuoteId(f.sourceField) + " = ? COLLATE NOCASE ORDER BY \"ID\" LIMIT 1");
    s.Bind(1, text);
    if (!s.Step())
      SourceFail(
          file, line,
          f.column + ": \"" + text + "\" names no row of " + f.sourceTable + "." + f.sourceField);
    return s.Int(0);
  }

  void SeedTools() {
    // tools_ is already sorted with lookup sources first, so the rows that LookupId searches for
    // are there when a referring table is seeded.
    for (const auto& t : tools_) {
      fs::path file = src_ / "seed" / (t + ".csv");
      if (!fs::exists(file)) continue;
      std::vector<SeedColumn> cols;
      for (const auto& f : fields_)
        if (f.table == t) cols.push_back({f.column, FindDaoType(f.daoType)->storage, &f});
      Seed(t, file, cols, false);
    }
    // Every seed file must belong to a table.
    std::error_code ec;
    // With the error code, a missing seed directory gives an empty loop instead of an exception.
    for (const auto& e : fs::directory_iterator(src_ / "seed", ec)) {
      std::string stem = e.path().stem().string();
      if (e.path().extension() != ".csv") continue;
      // Catches a misspelt file name, which the loops above would pass over because they look for
      // files by table name.
      if (std::find(fixed_.begin(), fixed_.end(), stem) == fixed_.end() &&
          std::find(tools_.begin(), tools_.end(), stem) == tools_.end())
        SourceFail(e.path(), 0, "no table is named " + stem);
    }
  }

  // Loads one CSV file into its table. The header may name the columns in any order and leave some
  // out; those take the default of the table. `fixedTable` tells whether the columns carry a
  // FieldDef.
  void Seed(const std::string& table, const fs::path& file, const std::vector<SeedColumn>& cols,
            bool fixedTable) {
    auto rows = ReadCsv(file);
    if (rows.empty()) SourceFail(file, 1, "the header row is missing");
    // Pointers into cols in the order of the header, so field i of a row belongs to order[i].
    std::vector<const SeedColumn*> order;
    for (const auto& name : rows[0].fields) {
      auto it = std::find_if(cols.begin(), cols.end(),
                             [&](const SeedColumn& c) { return c.name == name; });
      if (it == cols.end()) SourceFail(file, rows[0].line, "unknown column \"" + name + "\"");
      // The test of fixedTable must come first, as a fixed table's column has a null field.
      if (!fixedTable && it->field->IsKey())
        SourceFail(file, rows[0].line, "the ID of a tool is given by the database");
      if (std::find(order.begin(), order.end(), &*it) != order.end())
        SourceFail(file, rows[0].line, "column \"" + name + "\" appears twice");
      order.push_back(&*it);
    }
    std::string sql = "INSERT INTO " + QuoteId(table) + " (";
    for (size_t i = 0; i < order.size(); ++i) sql += (i ? ", " : "") + QuoteId(order[i]->name);
    sql += ") VALUES (";
    for (size_t i = 0; i < order.size(); ++i) sql += i ? ", ?" : "?";
    // One statement serves the whole file; it is reset before the values of the next row are
    // bound.
    auto ins = db_.Prepare(sql + ")");
    for (size_t r = 1; r < rows.size(); ++r) {
      const auto& rec = rows[r];
      if (rec.fields.size() != order.size())
        SourceFail(file, rec.line,
                   std::to_string(order.size()) + " fields expected, " +
                       std::to_string(rec.fields.size()) + " found");
      ins.Reset();
      for (size_t i = 0; i < order.size(); ++i) {
        const SeedColumn& c = *order[i];
        const std::string& text = rec.fields[i];
        SqlValue v;
        std::string why;
        // Tells a quoted "" from a field left bare. In a TEXT column the quoted form is stored as
        // an empty string, whatever the parser made of the empty text.
        bool emptyText = text.empty() && rec.quoted[i];
        if (c.field && c.field->IsLookup()) {
          // An empty lookup becomes NULL, quoted or not, and so refers to no row.
          v = text.empty() ? SqlValue() : SqlValue(LookupId(*c.field, text, file, rec.line));
        } else if (c.field) {
          if (!ParseTypedText(text, *FindDaoType(c.field->daoType), v, why))
            SourceFail(file, rec.line, c.name + ": " + why);
          if (emptyText && c.storage == "TEXT") v = std::string();
        } else {
          if (!ParseStorageText(text, c.storage, v, why))
            SourceFail(file, rec.line, c.name + ": " + why);
          if (emptyText && c.storage == "TEXT") v = std::string();
        }
        // SQLite counts parameters from 1.
        ins.Bind(static_cast<int>(i + 1), v);
      }
      try {
        ins.Step();
      } catch (const com::ComError& e) {
        std::string d = e.Description();
        // Keeps what follows the last parenthesis of the message, closing one included, after
        // "duplicate key (". If there is none, npos + 1 wraps to 0 and the whole message is kept.
        if (d.find("UNIQUE") != std::string::npos || d.find("PRIMARY KEY") != std::string::npos)
          SourceFail(file, rec.line, "duplicate key (" + d.substr(d.rfind('(') + 1));
        SourceFail(file, rec.line, d);
      }
    }
  }

  void WriteMeta() {
    auto ins = db_.Prepare("INSERT OR REPLACE INTO KCAM_META (Key, Value) VALUES (?, ?)");
    // Replaces a schema_version that the seed may have brought, so the stored version is the one
    // this code builds.
    ins.BindAll({std::string("schema_version"), std::to_string(kSchemaVersion)});
    ins.Step();
    // Index 0 is the first alternative of SqlValue, taken here as NULL. A data_version from the
    // seed is kept, and "1" is written when there is none.
    if (!db_.Scalar("SELECT Value FROM KCAM_META WHERE Key = 'data_version'").index()) {
      ins.Reset();
      ins.BindAll({std::string("data_version"), std::string("1")});
      ins.Step();
    }
  }

  void CheckForeignKeys() {
    // Gives one row per broken reference, with the referring table in column 0 and the table
    // referred to in column 2. The first one is enough to stop the build before the commit.
    auto s = db_.Prepare("PRAGMA foreign_key_check");
    if (s.Step())
      DbFail("the sources give a row of " + s.Text(0) + " that refers to no row of " + s.Text(2));
  }

  Connection& db_;
  fs::path src_;
  std::vector<FieldDef> fields_;
  std::vector<std::string> fixed_, tools_;
};

// Writes a value as an SQL literal. Quotes in text are doubled, so a'b becomes 'a''b'; 17
// significant digits bring a double back exactly; a blob byte 175 becomes AF, high half first.
std::string Literal(const SqlValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    return buf;
  }
  if (auto* s = std::get_if<std::string>(&v)) {
    std::string out = "'";
    for (char c : *s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  }
  if (auto* b = std::get_if<Blob>(&v)) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "X'";
    for (uint8_t c : *b) out += {hex[c >> 4], hex[c & 15]};
    return out + "'";
  }
  return "NULL";
}

}  // namespace

// Runs the schema on the connection as it is, so the database should be a new one. The sources are
// read while building, and nothing is kept after the call.
void BuildInto(Connection& db, const fs::path& sources) {
  Build(db, sources).Run();
}

// Builds under a temporary name and renames at the end, so a file already at `out` stays as it was
// if the build fails. The temporary file lies in the same directory, as a rename does not work
// across file systems.
void BuildToolDatabase(const fs::path& sources, const fs::path& out) {
  std::error_code ec;
  // An error here is not reported at once; a directory that is still missing shows when the
  // database is opened.
  fs::create_directories(out.parent_path().empty() ? fs::path(".") : out.parent_path(), ec);
  fs::path tmp = out;
  // The process ID keeps two builds running side by side from writing to the same file. A leftover
  // of that name is removed first.
  tmp += ".tmp" + std::to_string(::getpid());
  fs::remove(tmp, ec);
  try {
    {
      // The inner block closes the connection before the rename.
      Connection db(tmp, OpenMode::Create);
      db.Exec("PRAGMA journal_mode = DELETE");
      BuildInto(db, sources);
      // VACUUM cannot run inside a transaction; BuildInto has committed by then.
      db.Exec("VACUUM");
    }
    fs::rename(tmp, out, ec);
    if (ec) DbFail("cannot write " + out.string() + " (" + ec.message() + ")");
  } catch (const std::exception&) {
    fs::remove(tmp, ec);
    throw;
  }
}

// Writes the schema and the rows as text in a fixed order, so the order in which tables were
// created does not show. Entries without SQL, such as the indexes SQLite makes for its own use,
// are left out.
std::string DumpDatabase(Connection& db) {
  std::string out;
  out += "PRAGMA user_version = " +
         std::to_string(std::get<int64_t>(db.Scalar("PRAGMA user_version"))) + ";\n";
  std::vector<std::string> tables;
  auto s = db.Prepare(
      "SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY type, name");
  while (s.Step()) {
    out += s.Text(2) + ";\n";
    if (s.Text(0) == "table") tables.push_back(s.Text(1));
  }
  for (const auto& t : tables) {
    // Sorting by the first two columns needs tables with at least two; SQLite refuses the
    // statement otherwise.
    auto rows = db.Prepare("SELECT * FROM " + QuoteId(t) + " ORDER BY 1, 2");
    while (rows.Step()) {
      std::string line = "INSERT INTO " + QuoteId(t) + " VALUES (";
      for (int i = 0; i < rows.ColumnCount(); ++i)
        line += (i ? ", " : "") + Literal(rows.Column(i));
      out += line + ");\n";
    }
  }
  return out;
}

// Reads the version from the seed file without building anything. It gives 0 if the file or the
// row is missing or the value does not start with a number. The key must be in the first of
// exactly two columns, and the first match counts.
int SourceDataVersion(const fs::path& sources) {
  fs::path file = sources / "seed" / "KCAM_META.csv";
  if (!fs::exists(file)) return 0;
  for (const auto& r : ReadCsv(file))
    if (r.fields.size() == 2 && r.fields[0] == "data_version")
      return std::atoi(r.fields[1].c_str());
  return 0;
}

}  // namespace nctooldb
