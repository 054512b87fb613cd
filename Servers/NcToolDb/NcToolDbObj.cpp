// The tool-database server: opening, the catalogue, iteration, records, values, lookups
// and names. The record files are in ToolRecordFile.cpp, late binding in Invoke.cpp.
#include "NcToolDbObj.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Lingo.h"
#include "ObjectFactory.h"

namespace nctooldb {

namespace {

// Serves tool records to callers from one SQLite database. SetMdbFile opens the file and Load
// builds a catalogue in memory; methods that take a table name look it up there. Rows are read
// from the view "Q_" plus the table name, while writes go to the table itself. Each ToolTable
// carries its own filter, sort order and position, so GetFirstTool, GetNextTool, SetTabFilter and
// the bookmark methods depend on the calls made before them. Record writes are checked in full
// before their transaction starts.
constexpr const char* kComponent = "NcToolDb";
constexpr int kStrYes = 101, kStrNo = 102, kStrHeadNameTaken = 57345, kStrAbsent = 57347,
              kStrTapMm = 57348, kStrMm = 57349, kStrIn = 57350;

const lingo::Entry kStrings[] = {
    {100, "NcToolDb"},
    {101, "Yes"},
    {102, "No"},
    {57344, "Kelvor CAM Data Base"},
    {57345, "You should use unique 'Description' for each Tapping Head"},
    {57346, "Unknown error"},
    {57347, "Absent"},
    {57348, "M"},
    {57349, "m"},
    {57350, "i"},
};

std::string Str(int id) {
  return lingo::LoadLangString(kComponent, id);
}

// The name parts that mark a property the dialogs hide.
constexpr const char* kHiddenParts[] = {"ID",         "AUX_", "Overall_Len", "Exposed_Len",
                                        "IsFavorite", "Fit",  "Feed",        "Speed"};

// Fields of the tap tables that come from the tapping head and are never written.
bool IsTapHeadField(const std::string& table, const std::string& field) {
  // Only these two tables are affected, and both names are compared with exact case. PrepareWrite
  // drops a matching field without an error, so a caller may pass it along with the rest of the
  // record.
  if (table != "TAP" && table != "PIPE_TAP") return false;
  return field == "Approach_Height" || field == "Retraction_Height" || field == "Extra_Depth" ||
         field == "Retraction_Ratio";
}

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Guards output arguments: a caller that reuses a filled Variant gets an error instead of having
// its old value replaced.
void RequireEmpty(const com::Variant& v, const char* what) {
  if (!v.IsEmpty()) DbFail(std::string("the output ") + what + " must be empty on entry");
}

// The pointer is borrowed from the Variant, so it is valid only while that Variant lives and keeps
// its array. Null means the value is not an array.
const std::vector<com::Variant>* ArrayOf(const com::Variant& v) {
  return v.IsArray() ? &v.ArrayRef() : nullptr;
}

// Takes one item from each line. "^Diameter^;Length", "{" and "}" on three CR LF lines give the
// items "Diameter", "{" and "}": the leading "^" is skipped, and the second one ends the item, so
// "Length" is not read.
std::vector<std::string> ParseSearchParams(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t start = 0;
  for (;;) {
    size_t lf = text.find('\n', start);
    std::string line;
    if (lf == std::string::npos) {
      line = text.substr(start);
    } else {
      line = text.substr(start, lf - start);
      // The search finds the LF alone, so the CR before it is still at the end of the line and
      // would become part of the item. The last line has no LF and is taken as it stands.
      if (!line.empty()) line.pop_back();  // the CR of the CR LF pair
    }
    // "^" and ";" end an item; "{" and "}" end one and are items of their own.
    std::string item;
    for (char c : line) {
      if (c == '^' || c == ';' || c == '{' || c == '}') {
        // A separator after some text ends the item, and the rest of the line is ignored. Before
        // any text, a brace becomes the item itself, while "^" and ";" are passed over.
        if (!item.empty()) break;
        if (c == '{' || c == '}') {
          item = std::string(1, c);
          break;
        }
        continue;
      }
      item += c;
    }
    // A line that is empty or holds just "^" and ";" adds nothing, so positions in the result need
    // not match line numbers in the text.
    if (!item.empty()) out.push_back(item);
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return out;
}

}  // namespace

void RegisterNcToolDb() {
  lingo::RegisterStrings(kComponent, kStrings, std::size(kStrings));
  com::ObjectFactory::Instance().Register(kToolDbProgId, kToolDbClsid,
                                          [] {
                                            // The object is made at the first request, not at
                                            // registration, and each later request gets the same
                                            // one. Callers therefore share the open database, the
                                            // filters and the positions.
                                            static std::shared_ptr<NcToolDbObj> one =
                                                std::make_shared<NcToolDbObj>();
                                            return one;
                                          },
                                          {kToolDbVersionIndependentProgId});
}

NcToolDbObj::NcToolDbObj(ToolDbPaths paths) : paths_(std::move(paths)) {
  // Repeated here because an object can be built directly from paths, without RegisterNcToolDb
  // having run, and its messages and names need the strings.
  lingo::RegisterStrings(kComponent, kStrings, std::size(kStrings));
}

NcToolDbObj::NcToolDbObj() : NcToolDbObj(DefaultToolDbPaths()) {}

// ---- Opening -----------------------------------------------------------------------------

void NcToolDbObj::SetMdbFile(Text fileName) {
  if (fileName.empty()) DbFail("no tool database file was named");
  std::error_code ec;
  // Both sides of the comparisons below are brought to canonical form, so a relative path or a
  // link to the same file counts as the same database. The error_code overloads report a failure
  // in ec and do not throw for it.
  fs::path p = fs::weakly_canonical(fs::absolute(fileName, ec), ec);
  // The shipped file is never written: a caller naming it works on the user's copy.
  if (p == fs::weakly_canonical(paths_.ShippedFile(), ec))
    p = fs::weakly_canonical(EnsureUserDatabase(paths_), ec);
  // One object holds one database. Naming the open file again does nothing, so the catalogue is
  // not read again and filters and positions stay; naming another file fails.
  if (db_) {
    if (p == file_) return;
    DbFail("the tool database " + file_.string() + " is open; " + p.string() +
           " cannot be opened as well");
  }
  // Opening comes before any member is changed, so a failure here leaves the object closed as it
  // was.
  OpenedDatabase opened = OpenToolDatabase(p, paths_);
  db_.emplace(std::move(opened.db));
  file_ = p;
  readOnly_ = opened.readOnly;
  whyReadOnly_ = std::move(opened.whyReadOnly);
  try {
    Load();
  } catch (const std::exception&) {
    // Load may fail halfway, with some tables already entered. If db_ stayed set, the next call
    // with the same path would return early and the object would work with part of a catalogue.
    db_.reset();
    file_.clear();
    tables_.clear();
    typeRows_.clear();
    throw;
  }
}

void NcToolDbObj::OpenDefaultDataBase() {
  SetMdbFile(EnsureUserDatabase(paths_).string());
}

void NcToolDbObj::Load() {
  // Columns are collected for all tables first, because each TOOL_TYPES row below needs its
  // complete field list. The ORDER BY keeps each list in Position order, which RowValues relies
  // on.
  std::map<std::string, std::vector<FieldDef>> fields;
  auto f = db_->Prepare(
      "SELECT TableName, Position, ColumnName, DaoType, DefaultValue, SourceTable, SourceField "
      "FROM KCAM_FIELDS "
      "ORDER BY TableName, Position");
  while (f.Step()) {
    FieldDef d{f.Text(0),
               static_cast<int>(f.Int(1)),
               f.Text(2),
               f.Text(3),
               f.IsNull(4) ? std::nullopt : std::optional<std::string>(f.Text(4)),
               f.Text(5),
               f.Text(6)};
    // The names must be plain because they are later built into SQL text. The type must be known
    // because later code dereferences FindDaoType without a test.
    if (!IsPlainName(d.table) || !IsPlainName(d.column) || !FindDaoType(d.daoType) ||
        (d.IsLookup() && (!IsPlainName(d.sourceTable) || !IsPlainName(d.sourceField))))
      DbFail("KCAM_FIELDS of " + file_.string() + " holds a column that is not valid: " + d.table +
             "." + d.column);
    fields[d.table].push_back(std::move(d));
  }
  auto s = db_->Prepare(
      "SELECT TOOLTABLE_NAME, TOOL_TYPE, TOOL_SUBTYPE, SEARCH_PARAM, DEF_NAME_FORMAT FROM "
      "TOOL_TYPES");
  auto view = db_->Prepare("SELECT count(*) FROM sqlite_schema WHERE type = 'view' AND name = ?");
  while (s.Step()) {
    std::string q = s.Text(0);
    // Cuts the two-character prefix of the view name: "Q_TAP" becomes "TAP", the name by which
    // callers address the table. A text of two characters or fewer gives an empty name, which then
    // has to be found among the fields like any other.
    std::string name = q.size() > 2 ? q.substr(2) : std::string();
    auto it = fields.find(name);
    if (it == fields.end())
      DbFail("the tool table " + name + " has no columns in KCAM_FIELDS of " + file_.string());
    // The statement is prepared once and reused for each row, so it must be reset before the next
    // name is bound.
    view.Reset();
    view.Bind(1, "Q_" + name);
    view.Step();
    // Finding a missing view now makes opening fail with a clear message, rather than the first
    // read of that table.
    if (view.Int(0) == 0)
      DbFail("the table Q_" + name + " is missing from the tool database " + file_.string());
    ToolTable t;
    t.name = name;
    t.toolType = s.Text(1);
    t.subtype = s.Text(2);
    t.searchParams = ParseSearchParams(s.Text(3));
    t.defNameFormat = s.IsNull(4) ? std::string() : s.Text(4);
    t.fields = it->second;
    // The key goes by its table-qualified name, such as "TAP.ID", and other fields by their column
    // name. The names run parallel to t.fields, so one index serves both.
    for (const auto& fd : t.fields)
      t.columns.names.push_back(fd.IsKey() ? name + "." + fd.column : fd.column);
    // If TOOL_TYPES lists a table twice, it keeps one place in the type list, at its first
    // appearance, while the later row's data replaces the earlier in tables_.
    if (std::find(typeRows_.begin(), typeRows_.end(), name) == typeRows_.end())
      typeRows_.push_back(name);
    tables_[name] = std::move(t);
  }
}

// Gives the open connection or fails, so code that goes through it need not test db_ itself. A
// bare call to Db() serves just as that test.
Connection& NcToolDbObj::Db() {
  if (!db_) DbFail("no tool database is open");
  return *db_;
}

void NcToolDbObj::RequireWritable() {
  // Checked first so that a closed database is reported as closed. whyReadOnly_ continues the
  // sentence begun by the file name.
  Db();
  if (readOnly_) DbFail("the tool database " + file_.string() + " " + whyReadOnly_);
}

// The quiet form of the lookup: null for an unknown name, with no check that a database is open.
// Table() is the form that fails in both cases.
NcToolDbObj::ToolTable* NcToolDbObj::FindTable(const std::string& name) {
  auto it = tables_.find(name);
  return it == tables_.end() ? nullptr : &it->second;
}

NcToolDbObj::ToolTable& NcToolDbObj::Table(const std::string& name) {
  Db();
  ToolTable* t = FindTable(name);
  if (!t) DbFail("no tool table is named \"" + name + "\"");
  return *t;
}

const FieldDef* NcToolDbObj::FindField(const ToolTable& t, const std::string& name) const {
  // The exact pass covers all fields before case is ignored, so a field spelled exactly wins over
  // an earlier one that differs in case. It accepts both the qualified and the bare key name,
  // "TAP.ID" or "ID"; the second pass tries just the names in t.columns.
  for (size_t i = 0; i < t.fields.size(); ++i)
    if (t.columns.names[i] == name || t.fields[i].column == name) return &t.fields[i];
  for (size_t i = 0; i < t.fields.size(); ++i)
    if (SameNoCase(t.columns.names[i], name)) return &t.fields[i];
  return nullptr;
}

// ---- Rows and positions ------------------------------------------------------------------

std::vector<OrderKey> NcToolDbObj::Keys(const ToolTable& t) const {
  std::vector<OrderKey> keys = t.order;
  const std::string& id = t.columns.names[0];
  // The ID is added as the last key unless the order already has it. This makes the order total:
  // two tools of equal diameter still have a first and a second, and GetNextTool can step between
  // them without skipping one.
  if (std::none_of(keys.begin(), keys.end(), [&](const OrderKey& k) { return k.column == id; }))
    keys.push_back({id, false});
  return keys;
}

std::string NcToolDbObj::OrderSql(const ToolTable& t) const {
  // Gives the list without the words ORDER BY. It cannot be empty, since Keys holds at least the
  // ID.
  std::string out;
  for (const auto& k : Keys(t))
    out += (out.empty() ? "" : ", ") + QuoteId(k.column) + (k.descending ? " DESC" : "");
  return out;
}

com::Variant NcToolDbObj::RowNames(const ToolTable& t) const {
  std::vector<Variant> names;
  for (const auto& n : t.columns.names) names.emplace_back(n);
  return Variant(std::move(names));
}

com::Variant NcToolDbObj::RowValues(const ToolTable& t, Statement& row) const {
  // Matches by position: result column i is converted with the type of field i. The row must come
  // from SELECT * on the table's view, with the view's columns in the same order as the field
  // list.
  std::vector<Variant> values;
  for (size_t i = 0; i < t.fields.size(); ++i)
    values.push_back(ToVariant(row.Column(static_cast<int>(i)), FindDaoType(t.fields[i].daoType)));
  return Variant(std::move(values));
}

com::Variant NcToolDbObj::PlainNames(Statement& row) {
  // Takes the names from the statement itself, for rows that are read without a ToolTable, such as
  // stock materials and cutting data.
  std::vector<Variant> names;
  for (int i = 0; i < row.ColumnCount(); ++i) names.emplace_back(row.ColumnName(i));
  return Variant(std::move(names));
}

com::Variant NcToolDbObj::PlainValues(Statement& row) {
  std::vector<Variant> values;
  for (int i = 0; i < row.ColumnCount(); ++i) values.push_back(ToVariantPlain(row.Column(i)));
  return Variant(std::move(values));
}

void NcToolDbObj::Remember(ToolTable& t, Statement& row) {
  // Saves the row's raw sort values, one for each entry of Keys(t) and in the same order.
  // GetNextTool pairs them by index, which is why SetTabFilter drops the position when the order
  // changes.
  t.placeKeys.clear();
  for (const auto& k : Keys(t)) {
    auto it = std::find(t.columns.names.begin(), t.columns.names.end(), k.column);
    t.placeKeys.push_back(row.Column(static_cast<int>(it - t.columns.names.begin())));
  }
  t.place = Place::On;
}

bool NcToolDbObj::FetchRow(ToolTable& t, const SqlFragment& where, Variant* names,
                           Variant& values) {
  // Reads one row: the first in table order that meets both the table's filter and the extra
  // condition. On success the table's position moves to that row; with no match, the outputs and
  // the position stay unchanged.
  std::string sql = "SELECT * FROM " + QuoteId("Q_" + t.name);
  std::vector<SqlValue> params;
  std::string cond;
  // Filter first, then the caller's condition, for the text and the parameters alike. The "?"
  // marks are bound by position, so the two orders must agree.
  for (const SqlFragment* f : std::initializer_list<const SqlFragment*>{&t.filter, &where}) {
    if (f->text.empty()) continue;
    cond += (cond.empty() ? "" : " AND ") + f->text;
    params.insert(params.end(), f->params.begin(), f->params.end());
  }
  if (!cond.empty()) sql += " WHERE " + cond;
  sql += " ORDER BY " + OrderSql(t) + " LIMIT 1";
  auto s = Db().Prepare(sql);
  s.BindAll(params);
  if (!s.Step()) return false;
  // Callers that step on from a known row pass null, as they already have the names.
  if (names) *names = RowNames(t);
  values = RowValues(t, s);
  Remember(t, s);
  return true;
}

// ---- Catalogue and iteration -------------------------------------------------------------

void NcToolDbObj::GetToolTypes(Variant& types) {
  RequireEmpty(types, "Types");
  std::vector<Variant> out;
  // The result is one flat array with three entries per table: type, subtype, table name. Two
  // tables give six entries. With no database open the list is empty, and the result is an array
  // without entries.
  for (const auto& n : typeRows_) {
    const ToolTable& t = tables_.at(n);
    out.emplace_back(t.toolType);
    out.emplace_back(t.subtype);
    out.emplace_back(t.name);
  }
  types = Variant(std::move(out));
}

void NcToolDbObj::GetToolTypesByStoredQuery(Text queryName, Variant& types) {
  Connection& db = Db();
  // The query name goes into the SQL as an identifier, which cannot be a bound parameter. It is
  // first looked up in the schema, and the name found there is quoted.
  auto n = db.Scalar("SELECT name FROM sqlite_schema WHERE type IN ('view', 'table') AND name = ?",
                     {queryName});
  auto* name = std::get_if<std::string>(&n);
  if (!name) DbFail("no stored query is named \"" + queryName + "\"");
  auto s = db.Prepare("SELECT TOOLTABLE_NAME, TOOL_TYPE, TOOL_SUBTYPE FROM " + QuoteId(*name));
  std::vector<Variant> out;
  while (s.Step()) {
    std::string q = s.Text(0);
    out.emplace_back(s.Text(1));
    out.emplace_back(s.Text(2));
    out.emplace_back(q.size() > 2 ? q.substr(2) : std::string());
  }
  // A query without rows leaves the caller's value untouched instead of storing an empty array.
  if (!out.empty()) types = Variant(std::move(out));
}

void NcToolDbObj::GetSearchParamNames(Text table, Variant& names) {
  ToolTable& t = Table(table);
  if (t.searchParams.empty()) return;
  std::vector<Variant> out(t.searchParams.begin(), t.searchParams.end());
  names = Variant(std::move(out));
}

void NcToolDbObj::SetTabFilter(Text table, Text where, Text order) {
  ToolTable& t = Table(table);
  // Both texts are checked before anything changes: a refused text leaves the table as it was.
  SqlFragment filter = TranslateCriteria(where, t.columns);
  std::vector<OrderKey> keys;
  if (!order.empty()) keys = ParseOrder(order, t.columns);
  // The filter is replaced on each call, but an empty order text keeps the present order. The
  // position then stays too, so GetNextTool goes on from the same row under the new filter.
  t.filter = std::move(filter);
  if (!order.empty()) {
    t.order = std::move(keys);
    // The saved sort values belong to the old keys and cannot be compared with the new ones.
    // Iteration has to start again with GetFirstTool or a bookmark.
    t.place = Place::None;
  }
}

void NcToolDbObj::GetFirstTool(Text table, Variant& propNames, Variant& props) {
  RequireEmpty(propNames, "pPropNames");
  RequireEmpty(props, "pProps");
  ToolTable& t = Table(table);
  Variant names, values;
  if (!FetchRow(t, {}, &names, values)) {
    // Without this, a position from an earlier walk would remain and GetNextTool would go on from
    // it.
    t.place = Place::None;
    return;
  }
  // Called for its effect on the values: a record whose Name is empty gets the built name. The
  // returned text is not needed, and the database is not changed.
  BuildDefToolName(t.defNameFormat, t.name, names, &values, true);
  propNames = std::move(names);
  props = std::move(values);
}

void NcToolDbObj::GetNextTool(Text table, Variant& props) {
  RequireEmpty(props, "pProps");
  ToolTable& t = Table(table);
  // Nothing is returned before a first row has been fetched or after the end was reached; props
  // stays empty, which is how the caller sees the end.
  if (t.place != Place::On) return;
  // The rows after the current one in the table's order: (k1 > v1) OR (k1 = v1 AND k2 > v2) ...
  // SQLite puts NULL first in ascending and last in descending order.
  auto keys = Keys(t);
  // Builds the condition from saved values, not from an open cursor, so the walk goes on even if
  // the current row was changed or deleted. Ordered by D and then ID, standing on D = 6 and ID =
  // 12, it gives ("D" > ? OR ("D" IS ? AND "ID" > ?)) with the parameters 6, 6, 12.
  SqlFragment after;
  std::string equalSoFar;
  std::vector<SqlValue> equalParams;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string col = QuoteId(keys[i].column);
    const SqlValue& v = t.placeKeys[i];
    bool null = std::holds_alternative<std::monostate>(v);
    std::string greater;
    std::vector<SqlValue> gp;
    if (!keys[i].descending) {
      // NULL comes first in ascending order, so each non-NULL value lies after it. A plain "> ?"
      // with NULL would match nothing.
      greater = null ? col + " IS NOT NULL" : col + " > ?";
      if (!null) gp.push_back(v);
    } else {
      // In descending order NULL comes last: nothing lies after it in this key, hence the constant
      // 0. After a real value come the smaller ones and also the NULLs, which "<" alone would
      // miss.
      greater = null ? "0" : "(" + col + " < ? OR " + col + " IS NULL)";
      if (!null) gp.push_back(v);
    }
    std::string term = equalSoFar.empty() ? greater : "(" + equalSoFar + " AND " + greater + ")";
    after.text += (after.text.empty() ? "" : " OR ") + term;
    // The equality values come before the value of the greater-than test, as their marks do in the
    // term.
    after.params.insert(after.params.end(), equalParams.begin(), equalParams.end());
    after.params.insert(after.params.end(), gp.begin(), gp.end());
    // IS rather than "=", because two NULLs must count as equal here; otherwise rows that share a
    // NULL key would be lost from the walk.
    equalSoFar += (equalSoFar.empty() ? "" : " AND ") + col + " IS ?";
    equalParams.push_back(v);
  }
  // The outer brackets are needed because FetchRow joins this text to the filter with AND, which
  // binds tighter than OR.
  after.text = "(" + after.text + ")";
  Variant values;
  if (!FetchRow(t, after, nullptr, values)) {
    // Later calls then return at once. GetFirstTool or a bookmark that finds its row starts the
    // walk again.
    t.place = Place::End;
    return;
  }
  props = std::move(values);
}

int32_t NcToolDbObj::GetSelectedRecordCount(Text table) {
  ToolTable* t = db_ ? FindTable(table) : nullptr;
  // Three answers: -1 for a closed database or unknown table, 0 when the table stands on no row,
  // otherwise the count of all rows that pass the filter, wherever the position is among them.
  if (!t) return -1;
  if (t->place != Place::On) return 0;
  std::string sql = "SELECT count(*) FROM " + QuoteId("Q_" + t->name);
  if (!t->filter.text.empty()) sql += " WHERE " + t->filter.text;
  return static_cast<int32_t>(std::get<int64_t>(Db().Scalar(sql, t->filter.params)));
}

void NcToolDbObj::GetToolTableBookmark(Text table, Variant& bookmark) {
  ToolTable& t = Table(table);
  if (t.place != Place::On) return;
  bookmark = ToVariantPlain(t.placeKeys.back());
}

void NcToolDbObj::SetToolTableBookmark(Text table, const Variant& bookmark) {
  ToolTable& t = Table(table);
  // A value that is not a number, such as the empty bookmark of a table without a position, is
  // ignored and the position stays.
  if (!bookmark.IsNumeric()) return;
  SqlFragment byId{"(" + QuoteId(t.columns.names[0]) + " = ?)", {int64_t{bookmark.ToI4()}}};
  SqlFragment filter = std::move(t.filter);  // a bookmark names its row whatever the filter
  Variant values;
  try {
    // Called for the position it sets; the row's values are thrown away. If no row has the ID, the
    // old position remains.
    FetchRow(t, byId, nullptr, values);
  } catch (const std::exception&) {
    // The filter was moved out for the search, so it has to be put back on the failing path as
    // well as on the normal one.
    t.filter = std::move(filter);
    throw;
  }
  t.filter = std::move(filter);
}

// ---- Record editing ----------------------------------------------------------------------

int64_t NcToolDbObj::LookupId(const FieldDef& f, const std::string& text) {
  // Turns the display text of a lookup field into the ID that is stored. NOCASE ignores the case
  // of ASCII letters, and if several rows match, the lowest ID is taken so that the result is
  // stable.
  auto s = Db().Prepare("SELECT \"ID\" FROM " + QuoteId(f.sourceTable) + " WHERE " +
                        QuoteId(f.sourceField) + " = ? COLLATE NOCASE ORDER BY \"ID\" LIMIT 1");
  s.Bind(1, text);
  if (!s.Step())
    DbFail("field " + f.column + ": \"" + text + "\" names no row of " + f.sourceTable + "." +
           f.sourceField);
  return s.Int(0);
}

// Turns the caller's two parallel arrays into column and value pairs for InsertRow or an UPDATE.
// All checks and lookups happen here, before a transaction begins, so a bad field is refused with
// nothing written.
std::vector<std::pair<std::string, SqlValue>> NcToolDbObj::PrepareWrite(ToolTable& t,
                                                                        const Variant& names,
                                                                        const Variant& values) {
  const auto* n = ArrayOf(names);
  const auto* v = ArrayOf(values);
  if (!n || !v) DbFail("the names and values of a " + t.name + " record must be arrays");
  if (n->size() != v->size())
    DbFail("the names and values of a " + t.name + " record differ in length (" +
           std::to_string(n->size()) + " and " + std::to_string(v->size()) + ")");
  std::vector<std::pair<std::string, SqlValue>> out;
  const std::string absent = Str(kStrAbsent);
  for (size_t i = 0; i < n->size(); ++i) {
    if (!(*n)[i].IsString()) DbFail("a field name of a " + t.name + " record is not a text");
    const std::string& name = (*n)[i].StringRef();
    // Tested before FindField, so these names pass even if the table has no such field.
    if (IsTapHeadField(t.name, name)) continue;
    const FieldDef* f = FindField(t, name);
    if (!f) DbFail(t.name + " has no field \"" + name + "\"");
    // A caller can hand back the arrays it got from GetToolProps, key included, without trying to
    // change the ID.
    if (f->IsKey()) continue;  // the database gives the ID
    const Variant& value = (*v)[i];
    SqlValue sv;
    if (f->IsLookup()) {
      // Empty, NULL, an empty text and the "Absent" text of the current language all mean no
      // reference: no lookup is made, and the value stays a default SqlValue.
      if (!value.IsEmpty() && !value.IsNull()) {
        std::string text = value.ToString();
        if (!text.empty() && text != absent) sv = LookupId(*f, text);
      }
    } else {
      std::string why;
      if (!FromVariant(value, *FindDaoType(f->daoType), sv, why))
        DbFail("field " + f->column + " of " + t.name + ": " + why);
    }
    // A field given twice, perhaps once in another case, yields one column holding the last value,
    // so no column is named twice in the statement.
    auto same =
        std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == f->column; });
    if (same != out.end())
      same->second = std::move(sv);
    else
      out.emplace_back(f->column, std::move(sv));
  }
  return out;
}

namespace {

// Runs a write; a tapping head's name that another head has becomes the dialogs' message.
void RunWrite(Statement& s, const std::string& table) {
  try {
    s.Step();
  } catch (const com::ComError& e) {
    // SQLite's message text is the test here, so it depends on that wording. Other errors, and
    // errors of other tables, go on unchanged.
    if (table == "TAPPING_HEAD" &&
        e.Description().find("UNIQUE constraint failed") != std::string::npos)
      throw com::ComError(kTappingHeadNameTaken, Str(kStrHeadNameTaken), kToolDbProgId);
    throw;
  }
}

}  // namespace

// Writes through db_ without a check of its own; the caller must have called RequireWritable and
// opened the transaction.
int64_t NcToolDbObj::InsertRow(ToolTable& t,
                               const std::vector<std::pair<std::string, SqlValue>>& cols) {
  std::string sql = "INSERT INTO " + QuoteId(t.name);
  if (cols.empty()) {
    // SQLite does not accept an empty column list, so a record without values needs this form.
    sql += " DEFAULT VALUES";
  } else {
    std::string names, marks;
    for (const auto& c : cols) {
      names += (names.empty() ? "" : ", ") + QuoteId(c.first);
      marks += marks.empty() ? "?" : ", ?";
    }
    sql += " (" + names + ") VALUES (" + marks + ")";
  }
  auto s = db_->Prepare(sql);
  for (size_t i = 0; i < cols.size(); ++i) s.Bind(static_cast<int>(i + 1), cols[i].second);
  RunWrite(s, t.name);
  // Must be read straight after the insert: another insert on this connection would replace the
  // value.
  return db_->LastInsertId();
}

void NcToolDbObj::AddNewRecord(Text table, const Variant& propNames, const Variant& props,
                               int32_t& dbId) {
  RequireWritable();
  ToolTable& t = Table(table);
  auto cols = PrepareWrite(t, propNames, props);
  WriteTransaction tx(*db_);
  int64_t id = InsertRow(t, cols);
  tx.Commit();
  // Set after the commit, so a failed call leaves the caller's variable as it was.
  dbId = static_cast<int32_t>(id);
}

void NcToolDbObj::SetToolProps(Text table, int32_t dbId, const Variant& propNames,
                               const Variant& props) {
  RequireWritable();
  ToolTable& t = Table(table);
  auto cols = PrepareWrite(t, propNames, props);
  WriteTransaction tx(*db_);
  // An UPDATE that matches no row is not an error in SQLite, so a missing ID has to be looked for.
  // The test also runs when there is no column to write.
  auto exists =
      db_->Scalar("SELECT count(*) FROM " + QuoteId(t.name) + " WHERE \"ID\" = ?", {int64_t{dbId}});
  if (std::get<int64_t>(exists) == 0)
    DbFail("no tool of " + t.name + " has the ID " + std::to_string(dbId));
  if (!cols.empty()) {
    std::string set;
    for (const auto& c : cols) set += (set.empty() ? "" : ", ") + QuoteId(c.first) + " = ?";
    auto s = db_->Prepare("UPDATE " + QuoteId(t.name) + " SET " + set + " WHERE \"ID\" = ?");
    for (size_t i = 0; i < cols.size(); ++i) s.Bind(static_cast<int>(i + 1), cols[i].second);
    // The ID's mark follows those of the columns, and binding counts from 1: with two columns the
    // ID is parameter 3.
    s.Bind(static_cast<int>(cols.size() + 1), int64_t{dbId});
    RunWrite(s, t.name);
  }
  tx.Commit();
}

void NcToolDbObj::GetToolProps(Text table, int32_t dbId, Variant& propNames, Variant& props) {
  RequireEmpty(propNames, "pPropNames");
  RequireEmpty(props, "pProps");
  ToolTable& t = Table(table);
  auto s = Db().Prepare("SELECT * FROM " + QuoteId("Q_" + t.name) + " WHERE " +
                        QuoteId(t.columns.names[0]) + " = ?");
  s.Bind(1, int64_t{dbId});
  // An unknown ID is not an error; both outputs stay empty. The table's filter and position play
  // no part in this read and are not changed.
  if (!s.Step()) return;
  propNames = RowNames(t);
  props = RowValues(t, s);
}

void NcToolDbObj::DeleteTool(Text table, int32_t dbId) {
  RequireWritable();
  ToolTable& t = Table(table);
  WriteTransaction tx(*db_);
  auto s = db_->Prepare("DELETE FROM " + QuoteId(t.name) + " WHERE \"ID\" = ?");
  s.Bind(1, int64_t{dbId});
  // Deleting an ID that does not exist succeeds without effect. A walk standing on the deleted row
  // can go on, since GetNextTool works from saved values.
  s.Step();
  tx.Commit();
}

bool NcToolDbObj::IsToolNameUnique(Text table, Text toolName) {
  ToolTable& t = Table(table);
  // Counts all rows of the table, whatever its filter. A tool already stored under this name
  // counts too, so asking about its own name gives false.
  auto n =
      Db().Scalar("SELECT count(*) FROM " + QuoteId(t.name) + " WHERE \"Name\" = ?", {toolName});
  return std::get<int64_t>(n) == 0;
}

// ---- Values and types --------------------------------------------------------------------

std::string NcToolDbObj::VariantToSQLString(const Variant& v) {
  char buf[64];
  switch (v.Type()) {
    case com::VarType::Empty:
    case com::VarType::Null:
      return "NULL";
    case com::VarType::I1:
    case com::VarType::I2:
    case com::VarType::I4:
    case com::VarType::UI1:
    case com::VarType::UI2:
    case com::VarType::UI4:
      return std::to_string(v.Integer());
    case com::VarType::R8:
      // Writes six decimals: 12.5 becomes "12.500000". This differs from VariantToUIString, which
      // uses FormatDouble.
      std::snprintf(buf, sizeof buf, "%f", v.ToDouble());
      return buf;
    case com::VarType::String:
      return v.StringRef();
    case com::VarType::Bool:
      return v.ToBool() ? "TRUE" : "FALSE";
    default:
      DbFail(std::string("a value of type ") + com::Variant::TypeName(v.Type()) +
             " has no text form");
  }
}

std::string NcToolDbObj::VariantToUIString(const Variant& v, int32_t precision) {
  switch (v.Type()) {
    case com::VarType::Empty:
    case com::VarType::Null:
      return {};
    case com::VarType::R8: {
      double d = v.ToDouble();
      // Outside 1 to 8 the number is not rounded; BuildDefToolName passes -1 for this.
      if (precision >= 1 && precision <= 8) {
        double scale = std::pow(10.0, precision);
        // Halves go up, toward the larger number: 3.14159 with precision 2 becomes floor(314.659)
        // / 100 = 3.14, and -0.25 with precision 1 becomes floor(-2.0) / 10 = -0.2.
        d = std::floor(d * scale + 0.5) / scale;
      }
      return com::FormatDouble(d);
    }
    case com::VarType::I1:
    case com::VarType::I2:
    case com::VarType::I4:
    case com::VarType::UI1:
    case com::VarType::UI2:
    case com::VarType::UI4:
    case com::VarType::String:
      return v.ToString();
    case com::VarType::Bool:
      // Shown in the user's language, unlike the TRUE and FALSE of VariantToSQLString.
      return Str(v.ToBool() ? kStrYes : kStrNo);
    default:
      DbFail(std::string("a value of type ") + com::Variant::TypeName(v.Type()) +
             " has no display text");
  }
}

void NcToolDbObj::GetFieldType(Text table, Text param, uint16_t& vtType) {
  Db();
  ToolTable* t = FindTable(table);
  // A closed database or an unknown field fails, but an unknown table just leaves vtType as it
  // was.
  if (!t) return;
  const FieldDef* f = FindField(*t, param);
  if (!f) DbFail(table + " has no field \"" + param + "\"");
  vtType = FindDaoType(f->daoType)->vt;
}

void NcToolDbObj::GetPropsTypes(Text table, Variant& propNames, Variant& types) {
  ToolTable* t = db_ ? FindTable(table) : nullptr;
  if (!t) return;
  // The types stand in field order, so entry i belongs to entry i of the names.
  std::vector<Variant> vts;
  for (const auto& f : t->fields)
    vts.emplace_back(static_cast<int16_t>(FindDaoType(f.daoType)->vt));
  propNames = RowNames(*t);
  types = Variant(std::move(vts));
}

bool NcToolDbObj::IsHiddenProperty(Text name) {
  // A part may stand anywhere in the name, and case matters: "TAP.ID" is hidden because of "ID",
  // but "Width" is not.
  return std::any_of(std::begin(kHiddenParts), std::end(kHiddenParts),
                     [&](const char* part) { return name.find(part) != std::string::npos; });
}

void NcToolDbObj::FindPropByNameInArray(Text name, const Variant& propNames, const Variant& props,
                                        Variant& prop, int32_t& index) {
  // A filled prop is taken as already found and kept. When nothing matches, index is not touched
  // either, so callers that test it set it to -1 first.
  if (!prop.IsEmpty()) return;
  const auto* n = ArrayOf(propNames);
  const auto* v = ArrayOf(props);
  if (!n || !v) return;
  // Stops at the end of the shorter array. The comparison is exact, and the first match wins.
  for (size_t i = 0; i < n->size() && i < v->size(); ++i) {
    if ((*n)[i].IsString() && (*n)[i].StringRef() == name) {
      prop = (*v)[i];
      index = static_cast<int32_t>(i);
      return;
    }
  }
}

// ---- Permissible values ------------------------------------------------------------------

void NcToolDbObj::GetPermissibleValues(Text table, Text param, double metricTapDiameter,
                                       Variant& values) {
  RequireEmpty(values, "pArrVal");
  ToolTable& t = Table(table);
  const FieldDef* f = FindField(t, param);
  if (!f) DbFail(table + " has no field \"" + param + "\"");
  // Fields without a lookup, lookups into their own table and the four fields taken from the
  // tapping head have no list to offer; values stays empty.
  if (!f->IsLookup() || f->sourceTable == t.name || param == "Approach_Height" ||
      param == "Retraction_Height" || param == "Extra_Depth" || param == "Retraction_Ratio")
    return;
  // The diameter, in millimetres, narrows the list just for the tapping head of these two tables.
  // Zero or less means no narrowing, and all heads are listed.
  bool tapHeads =
      metricTapDiameter > 0 && param == "TappingHead" && (table == "TAP" || table == "PIPE_TAP");
  std::string col = QuoteId(f->sourceField);
  Statement s;
  if (tapHeads) {
    s = Db().Prepare(
        "SELECT " + col + " FROM " + QuoteId("Q_" + f->sourceTable) +
        " WHERE \"AUX_Metric_Min_Diameter\" <= ? AND \"AUX_Metric_Max_Diameter\" >= ? ORDER BY " +
        col);
    s.BindAll({metricTapDiameter, metricTapDiameter});
  } else {
    s = Db().Prepare("SELECT " + col + " FROM " + QuoteId(f->sourceTable) + " ORDER BY " + col);
  }
  std::vector<Variant> out;
  while (s.Step()) out.push_back(ToVariantPlain(s.Column(0)));
  if (out.empty()) return;
  // A NULL entry follows the heads that fit. It comes after the empty test, so with no fitting
  // head the result stays empty rather than holding a lone NULL.
  if (tapHeads) out.push_back(Variant::Null());
  values = Variant(std::move(out));
}

void NcToolDbObj::GetPermissibleValues2(Text table, const Variant&, const Variant&, Text param,
                                        Variant& values, Variant& displayValues) {
  RequireEmpty(values, "pArrVal");
  Db();
  // Any other field or table has no such list and returns without an error. The two record arrays
  // are not used.
  if (param != "Diameter" || (table != "FLAT_END_MILL" && table != "BALL_END_MILL")) return;
  auto s = Db().Prepare(
      "SELECT METRIC, IMP_DECIM, LET_NUM_FRACT FROM T_FEM_TEMPL WHERE CCNO IS NOT NULL OR CCYES IS "
      "NOT NULL "
      "ORDER BY IMP_DECIM");
  std::vector<Variant> vals, texts;
  while (s.Step()) {
    Variant d = ToVariantPlain(s.Column(1));
    std::string text = d.IsNull() ? std::string() : d.ToString();
    // The letter or fraction goes in brackets after the decimal size: 0.25 with "1/4" shows as
    // "0.25(1/4)". The bare number goes to the other array at the same index.
    if (!s.IsNull(2) && !s.Text(2).empty()) text += "(" + s.Text(2) + ")";
    vals.push_back(d);
    texts.emplace_back(text);
  }
  if (vals.empty()) return;
  values = Variant(std::move(vals));
  displayValues = Variant(std::move(texts));
}

// ---- Stock materials and cutting data ----------------------------------------------------

void NcToolDbObj::GetFirstStockMaterial(Variant& propNames, Variant& props) {
  RequireEmpty(propNames, "pPropNames");
  RequireEmpty(props, "pProps");
  auto s = Db().Prepare("SELECT * FROM Q_STOCK_MATERIAL ORDER BY \"ID\" LIMIT 1");
  // Cleared before the row is read, so an empty table leaves no old place for GetNextStockMaterial
  // to go on from.
  stockPlace_.reset();
  if (!s.Step()) return;
  // Column 0 is taken as the ID, so the view must list it first.
  stockPlace_ = s.Int(0);
  propNames = PlainNames(s);
  props = PlainValues(s);
}

void NcToolDbObj::GetNextStockMaterial(Variant& props) {
  RequireEmpty(props, "pProps");
  Db();
  if (!stockPlace_) return;
  // Seeks the next higher ID instead of keeping a cursor, so the walk goes on even if the last
  // material was removed in between.
  auto s = Db().Prepare("SELECT * FROM Q_STOCK_MATERIAL WHERE \"ID\" > ? ORDER BY \"ID\" LIMIT 1");
  s.Bind(1, *stockPlace_);
  if (!s.Step()) {
    // Further calls return nothing until GetFirstStockMaterial is called again.
    stockPlace_.reset();
    return;
  }
  stockPlace_ = s.Int(0);
  props = PlainValues(s);
}

bool NcToolDbObj::DataRow(const std::string& table, const std::string& where,
                          const std::vector<SqlValue>& params, const std::string& order,
                          Variant& names, Variant& values) {
  // The where and order texts go into the SQL unchanged, so callers build them from fixed text and
  // quoted names and pass values through params. The outputs are written only when a row is found.
  auto s = Db().Prepare("SELECT * FROM " + QuoteId("Q_" + table) + " WHERE " + where +
                        " ORDER BY " + order + " LIMIT 1");
  s.BindAll(params);
  if (!s.Step()) return false;
  names = PlainNames(s);
  values = PlainValues(s);
  return true;
}

namespace {

// The table name comes from the caller; this list limits which views the cutting data methods will
// read.
bool IsDataTable(const std::string& name) {
  return std::any_of(std::begin(kDataTables), std::end(kDataTables),
                     [&](const char* t) { return name == t; });
}

}  // namespace

void NcToolDbObj::GetRowByMaterialHardness(Text table, Text material, double hardness,
                                           Variant& propNames, Variant& props) {
  // Whole numbers keep a value from falling between bands: with bands 100 to 150 and 151 to 200, a
  // hardness of 150.6 becomes 150 and finds the first.
  double h = std::floor(hardness);
  if (!db_ || !IsDataTable(table)) return;
  Variant n, v;
  // Three tries, the first hit ending the search: the band that holds the value, the nearest band
  // above, the nearest below. With bands 100 to 150 and 151 to 200, a hardness of 90 gets the
  // first and 250 the second. If the material has no row, the outputs stay unchanged.
  if (DataRow(table, "\"MinHB\" <= ? AND \"MaxHB\" >= ? AND \"Material\" = ?", {h, h, material},
              "\"MinHB\"", n, v) ||
      DataRow(table, "\"MinHB\" > ? AND \"Material\" = ?", {h, material}, "\"MinHB\"", n, v) ||
      DataRow(table, "\"MaxHB\" < ? AND \"Material\" = ?", {h, material}, "\"MinHB\" DESC", n, v)) {
    propNames = std::move(n);
    props = std::move(v);
  }
}

void NcToolDbObj::GetChosenDrillFeed(double d, Variant& propNames, Variant& props) {
  if (!db_) return;
  Variant n, v;
  // The same three tries as for hardness, without rounding down. Where two ranges share a limit,
  // the lower range wins: 3 in ranges 1 to 3 and 3 to 6 gives 1 to 3.
  if (DataRow("DRILL_FEED", "\"MinDiameter\" <= ? AND \"MaxDiameter\" >= ?", {d, d},
              "\"MinDiameter\"", n, v) ||
      DataRow("DRILL_FEED", "\"MinDiameter\" > ?", {d}, "\"MinDiameter\"", n, v) ||
      DataRow("DRILL_FEED", "\"MaxDiameter\" < ?", {d}, "\"MinDiameter\" DESC", n, v)) {
    propNames = std::move(n);
    props = std::move(v);
  }
}

void NcToolDbObj::GetFactorByTable(Text table, double value, Variant& propNames, Variant& props1,
                                   Variant& props2) {
  if (!db_ || !IsDataTable(table)) return;
  // LIMIT 0 reads no row but still gives the column names. The second column is the key that value
  // is compared with.
  auto probe = Db().Prepare("SELECT * FROM " + QuoteId("Q_" + table) + " LIMIT 0");
  if (probe.ColumnCount() < 2) DbFail("the table " + table + " has no key column");
  std::string key = QuoteId(probe.ColumnName(1));
  Variant n, lo, hi;
  // Finds the rows on either side of the value. With keys 10, 20 and 30, the value 20 gives row 20
  // twice, 25 gives 20 and 30, 40 gives 30 twice and 5 gives 10 twice. An empty table leaves the
  // outputs untouched.
  if (DataRow(table, key + " = ?", {value}, key, n, lo)) {
    hi = lo;
  } else if (!DataRow(table, key + " > ?", {value}, key, n, hi)) {
    // Above every row: the last row alone.
    if (!DataRow(table, "1", {}, key + " DESC", n, lo)) return;
    hi = lo;
  } else if (!DataRow(table, key + " < ?", {value}, key + " DESC", n, lo)) {
    // Below every row: the first row alone.
    lo = hi;
  }
  propNames = std::move(n);
  props1 = std::move(lo);
  props2 = std::move(hi);
}

std::string NcToolDbObj::FilterStrValueForQuery(Text source) {
  static const std::string special = ".,\\/|~!@#$%^&()-+='\"<>?;:";
  std::string out = source;
  // Each listed character is replaced one for one, so the length stays the same: "A-36 (hot)"
  // becomes "A?36 ?hot?".
  for (char& c : out)
    if (special.find(c) != std::string::npos) c = '?';
  return out;
}

void NcToolDbObj::GetStockMaterialByName(Text name, Variant& propNames, Variant& props) {
  RequireEmpty(propNames, "pPropNames");
  RequireEmpty(props, "pProps");
  Db();
  // Only the "?" that the filter made is a wildcard; every other character is literal.
  std::string pattern;
  // Builds the LIKE pattern: "ST_37-2" is filtered to "ST_37?2" and becomes "ST\_37_2". The
  // escaped underscore matches itself, and the last one matches any single character.
  for (char c : FilterStrValueForQuery(name)) {
    if (c == '?')
      pattern += '_';
    else if (c == '%' || c == '_' || c == '\\')
      pattern += {'\\', c};
    else
      pattern += c;
  }
  Variant n, v;
  // LIKE ignores the case of ASCII letters by default, and among several matches the lowest ID is
  // taken.
  if (DataRow("STOCK_MATERIAL", "\"DispType\" LIKE ? ESCAPE '\\'", {pattern}, "\"ID\"", n, v)) {
    propNames = std::move(n);
    props = std::move(v);
  }
}

// ---- Catalogue lookups -------------------------------------------------------------------

void NcToolDbObj::GetPrimaryOpByTable(Text table, std::string& primaryOp) {
  if (!db_ || table.empty()) return;
  auto s = db_->Prepare("SELECT PRIMARY_OP FROM TOOL_TYPES WHERE TOOLTABLE_NAME = ?");
  s.Bind(1, "Q_" + table);
  if (!s.Step()) return;
  // A NULL operation gives an empty text, whereas an unknown table leaves the caller's text as it
  // was.
  primaryOp = s.IsNull(0) ? std::string() : s.Text(0);
}

void NcToolDbObj::GetToolSubtypePreview(Text table, Variant& preview) {
  // A preview the caller already holds is kept, not replaced and not reported as an error.
  if (!db_ || table.empty() || !preview.IsEmpty()) return;
  auto s = db_->Prepare("SELECT ICON FROM TOOL_TYPES WHERE TOOLTABLE_NAME = ?");
  s.Bind(1, "Q_" + table);
  if (!s.Step() || s.IsNull(0)) return;
  preview = ToVariantPlain(s.Column(0));
}

void NcToolDbObj::GetTappingHeadsForTap(Text unit, double tapDiameter, Variant& names,
                                        Variant& ids) {
  RequireEmpty(names, "pNames");
  RequireEmpty(ids, "pIDs");
  ToolTable& t = Table("TAPPING_HEAD");
  // Any unit other than exactly "mm" is read as inches: 0.25 becomes 6.35 mm, the unit of the
  // limits compared below.
  double mm = unit == "mm" ? tapDiameter : tapDiameter * 25.4;
  // With no heads at all the outputs stay empty; with heads of which none fits, they become arrays
  // without entries. A caller can tell the two apart.
  if (std::get<int64_t>(Db().Scalar("SELECT count(*) FROM \"TAPPING_HEAD\"")) == 0) return;
  // A query of its own: the table's filter and position stay as the dialogs left them.
  auto s = Db().Prepare("SELECT \"Name\", " + QuoteId(t.columns.names[0]) +
                        " FROM Q_TAPPING_HEAD WHERE \"AUX_Metric_Min_Diameter\" <= ? AND "
                        "\"AUX_Metric_Max_Diameter\" >= ? ORDER BY " +
                        OrderSql(t));
  s.BindAll({mm, mm});
  std::vector<Variant> n, i;
  while (s.Step()) {
    // A NULL name becomes an empty text rather than being skipped, so names and IDs keep the same
    // index.
    n.push_back(s.IsNull(0) ? Variant(std::string()) : Variant(s.Text(0)));
    i.emplace_back(static_cast<int32_t>(s.Int(1)));
  }
  names = Variant(std::move(n));
  ids = Variant(std::move(i));
}

void NcToolDbObj::GenFirstTool(Text, const Variant&, const Variant&, Variant&, Variant&) {}

void NcToolDbObj::GenNextTool(Text, Variant&) {}

// ---- Default values and names ------------------------------------------------------------

void NcToolDbObj::GetDefPropsValues(Text table, Variant& propNames, Variant& props) {
  Db();
  RequireEmpty(propNames, "pPropNames");
  RequireEmpty(props, "pProps");
  ToolTable* t = FindTable(table);
  if (!t) return;
  std::vector<Variant> values;
  for (const auto& f : t->fields) {
    // These get NULL so that the array still has one value for each field, in step with RowNames.
    if (f.IsKey() || f.column == "Name" || !f.def) {
      values.push_back(Variant::Null());
    } else if (f.IsLookup()) {
      // A lookup default stays the display text, not an ID, which is the form PrepareWrite expects
      // when the record is saved.
      values.emplace_back(*f.def);
    } else {
      const DaoTypeInfo* type = FindDaoType(f.daoType);
      SqlValue v;
      std::string why;
      if (!ParseTypedText(*f.def, *type, v, why))
        DbFail("the default of " + t->name + "." + f.column + ": " + why);
      // An empty default of a text column is meant as an empty text, so it is set here whatever
      // the parser made of it.
      if (f.def->empty() && std::strcmp(type->storage, "TEXT") == 0) v = std::string();
      values.push_back(ToVariant(v, type));
    }
  }
  propNames = RowNames(*t);
  props = Variant(std::move(values));
}

std::string NcToolDbObj::BuildDefToolName(const std::string& format, const std::string& table,
                                          const Variant& names, Variant* values, bool fill) {
  // Replaces each %Field% in the format by that field's text. "Drill %Diameter% %Unit%" with the
  // texts "6" and "mm" gives "Drill 6 m" with the strings above, as "mm" is shortened. For the two
  // tap tables the unit becomes "M".
  std::string name;
  if (format.find('%') == std::string::npos) {
    name = format;
  } else {
    const std::string absent = Str(kStrAbsent);
    size_t pos = 0;
    for (;;) {
      size_t open = format.find('%', pos);
      if (open == std::string::npos) break;
      size_t close = format.find('%', open + 1);
      // A "%" without a partner ends the walk; it and the text after it are left out.
      if (close == std::string::npos) break;
      name += format.substr(pos, open - pos);
      pos = close + 1;
      // Without record values the references vanish, but the literal text before each of them has
      // already been added.
      if (names.IsEmpty() || !values || values->IsEmpty()) continue;
      Variant v;
      int32_t index = -1;
      FindPropByNameInArray(format.substr(open + 1, close - open - 1), names, *values, v, index);
      if (v.IsEmpty()) continue;
      // Yes and No are fixed words here, not the language strings that VariantToUIString would
      // give. Numbers are not rounded.
      std::string text =
          v.Type() == com::VarType::Bool ? (v.ToBool() ? "Yes" : "No") : VariantToUIString(v, -1);
      if (text == "in") {
        text = Str(kStrIn);
      } else if (text == "mm") {
        text = Str(table == "TAP" || table == "PIPE_TAP" ? kStrTapMm : kStrMm);
      } else if (text == absent) {
        // Drops the separator copied just before the reference: "Drill_%A%_%B%" with A absent and
        // B "x" goes from "Drill_" to "Drill" and ends as "Drill_x".
        if (!name.empty()) name.pop_back();
        continue;
      }
      // A NULL value adds an empty text, which leaves the separators on both sides next to each
      // other. The loop after the walk shrinks such runs of underscores to one.
      name += text;
    }
  }
  // Literal text after the last reference is not part of the name.
  for (size_t p; (p = name.find("__")) != std::string::npos;) name.erase(p, 1);
  if (fill && values && values->IsArray()) {
    Variant current;
    int32_t index = -1;
    FindPropByNameInArray("Name", names, *values, current, index);
    // A name that is already there is kept. Without a Name field the index stays -1 and nothing is
    // written.
    if (index >= 0 && !(current.IsString() && !current.StringRef().empty()))
      values->ArrayRef()[static_cast<size_t>(index)] = Variant(name);
  }
  return name;
}

// The format the name methods expand: the table's with four blanks, which the walk never
// appends (it copies literal text only before a reference). An empty format stays empty,
// so that no name is made of the blanks alone.
std::string NcToolDbObj::NameFormat(const ToolTable& t) {
  return t.defNameFormat.empty() ? std::string() : t.defNameFormat + "    ";
}

void NcToolDbObj::GenerateDefToolName(Text table, int32_t id, std::string& name) {
  ToolTable* t = db_ ? FindTable(table) : nullptr;
  if (!t) return;
  Variant names, values;
  // If no tool has this ID, both arrays stay empty and the name consists of the format's literal
  // text alone.
  GetToolProps(table, id, names, values);
  name = BuildDefToolName(NameFormat(*t), table, names, &values, true);
}

void NcToolDbObj::GenerateDefToolName2(Text table, const Variant& propNames, Variant& props,
                                       std::string& name) {
  ToolTable* t = db_ ? FindTable(table) : nullptr;
  if (!t) return;
  // This also fills an empty Name in the caller's props, as the values are passed by pointer.
  std::string built = BuildDefToolName(NameFormat(*t), table, propNames, &props, true);
  name = built;
  if (table != "TAPPING_HEAD") return;
  // Tapping heads need unique names, so a number is added until one is free: if "Head" and
  // "Head_1" are taken, the result is "Head_2". The number is joined to the built name each time,
  // not to the last attempt.
  for (int n = 1; !IsToolNameUnique(table, name); ++n) name = built + "_" + std::to_string(n);
}

}  // namespace nctooldb
