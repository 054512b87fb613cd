// Tool record files ("*.tdb"): the export of one tool table and the import of such a file.
//
//   WFC_tool_table_version=1.0
//   WFC_tool_table_name=FLAT_END_MILL
//   WFC_table_export_type=WFC_exported_by_table
//   "Name"<TAB>"ToolUnit"<TAB>...<TAB>
//   "D10_F4"<TAB>"mm"<TAB>...<TAB>
//
// Files are written in UTF-8 through a temporary file; a file that is not valid UTF-8 is
// read as a file in Windows-1252. A file imports in one transaction.
#include <cstdio>
#include <cstring>

#include "Files.h"
#include "NcToolDbObj.h"

namespace nctooldb {

namespace {

constexpr const char* kVersionKey = "WFC_tool_table_version";
constexpr const char* kNameKey = "WFC_tool_table_name";
constexpr const char* kTypeKey = "WFC_table_export_type";
constexpr const char* kExportType = "WFC_exported_by_table";
// 16 << 20 is 16,777,216 bytes. The column line and the record lines are both held to it, but with
// different results: a longer column line refuses the file, a longer record line is skipped and
// reported.
constexpr size_t kMaxLine = size_t{16} << 20;  // a sane bound for one record line
constexpr size_t kMaxFile = size_t{1} << 30;

// The parts are looked for anywhere in the name and with exact case. "TAP.ID" is left out because
// it contains "ID", while a name like "Width" stays because its "id" is in small letters. A new
// column whose name happens to contain one of the parts drops out of the export without notice.
bool IsExportedField(const std::string& table, const std::string& name) {
  for (const char* part : {"ID", "AUX_", "Feed", "Speed", "IsFavorite"})
    if (name.find(part) != std::string::npos) return false;
  // These four are compared as whole names and for the two tap tables alone; another table that
  // has such a column exports it.
  if (table == "TAP" || table == "PIPE_TAP")
    for (const char* f :
         {"Approach_Height", "Retraction_Height", "Retraction_Ratio", "Extra_Depth"})
      if (name == f) return false;
  return true;
}

// Escaping keeps a value inside its token and its record on one line, which import depends on
// because it cuts the file at line feeds before it looks at quotes. The value a"b becomes "a\"b"
// with its outer quotes.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

// The inverse of Quote for the text between the quotes. It reads left to right and consumes
// escapes in pairs, so two backslashes followed by n give one backslash and the letter n, not a
// line feed.
std::string Unquote(std::string_view t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\\' || i + 1 == t.size()) {
      out += t[i];
      continue;
    }
    char n = t[++i];
    switch (n) {
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'v':
        out += '\v';
        break;
      default:
        break;  // an unknown escape is dropped with its character
    }
  }
  return out;
}

// The tokens of a line: each from a quote to the next quote that no backslash escapes.
std::vector<std::string> SplitLine(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  // Whatever stands between two tokens is ignored, so the tab after each value, the last one
  // included, adds no token. The line "a"<TAB>""<TAB> gives two tokens, the second one empty.
  for (;;) {
    size_t open = line.find('"', i);
    if (open == std::string_view::npos) break;
    size_t j = open + 1;
    bool closed = false;
    while (j < line.size()) {
      if (line[j] == '\\') {
        // Stepping over the escaped character keeps \" from closing the token. With a backslash at
        // the very end, j passes the line's size, the loop ends and the token counts as unclosed.
        j += 2;
        continue;
      }
      if (line[j] == '"') {
        closed = true;
        break;
      }
      ++j;
    }
    // An unclosed token is dropped. For a record line the count then falls short of the column
    // count, and import reports the line instead of storing a cut value.
    if (!closed) break;
    out.push_back(Unquote(line.substr(open + 1, j - open - 1)));
    i = j + 1;
  }
  return out;
}

// A double as "%f" writes it, unless six decimals would change it: then the shortest
// plain decimal that reads back exactly.
std::string DoubleText(double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%f", v);
  // 10.0 is written "10.000000" and reads back equal. 0.0234375 would become "0.023438", which
  // reads back as another number, so it takes the second way.
  if (std::strtod(buf, nullptr) == v) return buf;
  return ShortestDecimal(v);
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // n is the number of bytes that must follow the lead byte, and 99 marks a byte that cannot
    // lead. 0xE4 shifted right by four is 14, so n is 2 and two continuation bytes are expected.
    size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 99;
    // For a single byte the added 1 makes the bound impossible to reach; for a longer sequence the
    // test catches one that the end of the text cuts off, before s[i + k] is read.
    if (n == 99 || i + n >= s.size() + (n == 0)) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n + 1;
  }
  return true;
}

// Bytes from 0x80 to 0x9F go through the table; the others are their own code point. The result is
// then encoded in one to three bytes, which is enough because no table entry exceeds 0xFFFF. 0xE4
// becomes 0xC3 0xA4. No byte is refused, so this conversion cannot fail on its input.
std::string Windows1252ToUtf8(std::string_view s) {
  static const char16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                   0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
  std::string out;
  for (char ch : s) {
    unsigned c = static_cast<unsigned char>(ch);
    if (c >= 0x80 && c < 0xA0) c = k80[c - 0x80];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Both public methods call this first, so an empty or relative name fails before a table is looked
// up or a file is touched.
fs::path FullPath(const std::string& name) {
  if (name.empty()) DbFail("no file was named");
  fs::path p(name);
  if (!p.is_absolute()) DbFail("\"" + name + "\" is not a full path");
  return p;
}

std::string Trim(std::string s) {
  const char* blank = " \t\r\n";
  // For a text of blanks alone the first erase removes everything; the second search then gives
  // npos, and npos + 1 wraps to 0, which erases nothing more from the empty string.
  s.erase(0, s.find_first_not_of(blank));
  s.erase(s.find_last_not_of(blank) + 1);
  return s;
}

}  // namespace

// The whole file is built in memory and written in one call at the end, so an error while rows are
// read leaves an existing file of that name as it was.
void NcToolDbObj::ExportToolRecordsToFile(Text table, Text fileName, int32_t) {
  fs::path file = FullPath(fileName);
  ToolTable& t = Table(table);
  std::vector<size_t> cols;
  std::string text = std::string(kVersionKey) + "=1.0\r\n" + kNameKey + "=" + t.name + "\r\n" +
                     kTypeKey + "=" + kExportType + "\r\n";
  for (size_t i = 0; i < t.fields.size(); ++i) {
    if (!IsExportedField(t.name, t.columns.names[i])) continue;
    // The kept positions drive both the column line and every row, so the two cannot disagree in
    // number or order.
    cols.push_back(i);
    text += Quote(t.columns.names[i]) + "\t";
  }
  text += "\r\n";
  // Without ORDER BY, SQLite promises no row order; sorting by the first column keeps the records
  // of repeated exports in the same sequence.
  auto s = Db().Prepare("SELECT * FROM " + QuoteId("Q_" + t.name) + " ORDER BY " +
                        QuoteId(t.columns.names[0]));
  while (s.Step()) {
    for (size_t i : cols) {
      // The same index picks the field and the result column, so the view has to list its columns
      // in the order of t.fields.
      Variant v = ToVariant(s.Column(static_cast<int>(i)), FindDaoType(t.fields[i].daoType));
      // Doubles go through DoubleText so that import gets the same number back. NULL becomes an
      // empty token, which import turns into NULL again.
      text += Quote(v.Type() == com::VarType::R8
                        ? DoubleText(v.ToDouble())
                        : (v.IsNull() ? std::string() : VariantToSQLString(v))) +
              "\t";
    }
    text += "\r\n";
  }
  try {
    files::WriteFileAtomic(file, text);
  } catch (const com::ComError& e) {
    DbFail("cannot write " + file.string() + ": " + e.Description());
  }
}

// Faults in the header or the column line refuse the file before the transaction starts. From then
// on a bad record line is noted in the report and the import goes on, while an error that leaves
// the loop never reaches Commit.
ImportReport NcToolDbObj::ImportToolRecordsFromFile(Text fileName, int32_t) {
  fs::path file = FullPath(fileName);
  RequireWritable();
  std::string data;
  try {
    data = files::ReadFile(file, kMaxFile);
  } catch (const com::ComError& e) {
    DbFail("cannot read " + file.string() + ": " + e.Description());
  }
  // The choice is made for the whole file: one byte sequence that is not UTF-8 has all of it
  // converted. It must come before the split, because the lines are views into data and would
  // dangle if data were replaced later.
  if (!IsValidUtf8(data)) data = Windows1252ToUtf8(data);
  std::vector<std::string_view> lines;
  // Blank lines are kept here so that an index plus one is the line's number in the file. A line
  // end at the very end of the file adds no further empty line.
  for (size_t start = 0; start < data.size();) {
    size_t lf = data.find('\n', start);
    size_t end = lf == std::string::npos ? data.size() : lf;
    std::string_view line(data.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  // The header: a missing or unusable version line counts as 1.0.
  int major = 1, minor = 0;
  std::string tableName, exportType;
  const char* keys[3] = {kVersionKey, kNameKey, kTypeKey};
  for (size_t i = 0; i < 3 && i < lines.size(); ++i) {
    std::string_view l = lines[i];
    size_t eq = l.find('=');
    if (eq == std::string_view::npos || l.substr(0, eq) != keys[i]) continue;
    std::string value = Trim(std::string(l.substr(eq + 1)));
    if (i == 0) {
      int a = 0, b = 0;
      char sep = 0;
      // All three parts must be read: "1.0" gives 1, '.' and 0, whereas "2" gives one part and
      // leaves the default in place.
      if (std::sscanf(value.c_str(), "%d%c%d", &a, &sep, &b) == 3) major = a, minor = b;
    } else if (i == 1) {
      tableName = value;
    } else {
      exportType = value;
    }
  }
  if (major != 1 || minor != 0)
    DbFail(file.string() + " is a tool record file of version " + std::to_string(major) + "." +
           std::to_string(minor) + ", which this program does not read");
  // A file whose third line is missing or has another key ends here too, since exportType is then
  // still empty.
  if (exportType != kExportType)
    DbFail(file.string() + " is not a tool record file exported by table");
  ToolTable* t = FindTable(tableName);
  if (!t)
    DbFail(file.string() + " names the tool table \"" + tableName +
           "\", which the database does not have");
  // The count is tested first, so lines[3] is not read in a file of three lines or fewer.
  if (lines.size() < 4 || lines[3].size() > kMaxLine) DbFail(file.string() + " has no column line");
  std::vector<std::string> columns = SplitLine(lines[3]);
  if (columns.empty()) DbFail(file.string() + " has no column line");
  std::vector<const FieldDef*> fields;
  for (const auto& c : columns) {
    // An unknown column or a key column refuses the whole file, as it would affect every record.
    // The columns may come in any order: columns[i], fields[i] and tokens[i] belong together by
    // index throughout the import.
    const FieldDef* f = FindField(*t, c);
    if (!f || f->IsKey()) DbFail(file.string() + ": " + t->name + " has no column \"" + c + "\"");
    fields.push_back(f);
  }
  ImportReport report;
  report.table = t->name;
  Variant names(std::vector<Variant>(columns.begin(), columns.end()));
  WriteTransaction tx(*db_);
  // The comparable columns of the rows there are and of those added, in a temporary table
  // indexed over them: a line is looked for there, not in every row of the table, so an
  // import of n lines takes about n log n steps, not n * n. Made from the table's own view,
  // its columns compare as the view's do.
  std::string seenColumns;
  // The order of this list matters later: the values in row are gathered in the same order and
  // bound against it. If no column is comparable the list stays empty, no temporary table is made
  // and no line counts as a duplicate.
  for (const auto* field : fields)
    if (FindDaoType(field->daoType)->comparable)
      seenColumns += (seenColumns.empty() ? "" : ", ") + QuoteId(field->column);
  // A table left by an import that failed goes first; this one goes before the commit.
  if (!seenColumns.empty()) {
    db_->Exec("DROP TABLE IF EXISTS temp.kcam_import_seen");
    db_->Exec("CREATE TEMP TABLE kcam_import_seen AS SELECT " + seenColumns + " FROM " +
              QuoteId("Q_" + t->name));
    // In SQLite the schema name goes before the index name; the table after ON is named without
    // one.
    db_->Exec("CREATE INDEX temp.kcam_import_seen_columns ON kcam_import_seen (" + seenColumns +
              ")");
  }
  for (size_t li = 4; li < lines.size(); ++li) {
    int lineNo = static_cast<int>(li + 1);
    // An empty line is neither counted nor reported. A line of empty tokens is different: it is a
    // record of NULLs.
    if (lines[li].empty()) continue;
    if (lines[li].size() > kMaxLine) {
      report.skipped.emplace_back(lineNo, "the line is longer than 16 MB");
      continue;
    }
    std::vector<std::string> tokens = SplitLine(lines[li]);
    if (tokens.size() != columns.size()) {
      report.skipped.emplace_back(lineNo, std::to_string(columns.size()) + " values expected, " +
                                              std::to_string(tokens.size()) + " found");
      continue;
    }
    // Each token as its column's value; an unreadable number skips the line.
    std::vector<Variant> values;
    std::string why;
    for (size_t i = 0; i < tokens.size() && why.empty(); ++i) {
      const DaoTypeInfo* type = FindDaoType(fields[i]->daoType);
      // This test comes before the ones for the type, so an empty token is NULL in a text, boolean
      // or number column alike.
      if (tokens[i].empty()) {
        values.push_back(Variant::Null());
      } else if (type->dao == 1) {
        values.emplace_back(tokens[i] == "TRUE");
      } else if (std::strcmp(type->storage, "TEXT") == 0) {
        values.emplace_back(tokens[i]);
      } else {
        SqlValue v;
        std::string e;
        if (!ParseTypedText(tokens[i], *type, v, e)) why = "column " + columns[i] + ": " + e;
        values.push_back(ToVariant(v, type));
      }
    }
    if (!why.empty()) {
      report.skipped.emplace_back(lineNo, why);
      continue;
    }
    // The duplicate condition, over the comparable columns, every value bound.
    std::string cond;
    // params holds a value for each "?" in the condition; row holds one for every comparable
    // column, empty ones included, for the later INSERT. With two comparable columns and the
    // tokens "" and "5", params has one entry and row has two.
    std::vector<SqlValue> params, row;
    for (size_t i = 0; i < fields.size(); ++i) {
      const DaoTypeInfo* type = FindDaoType(fields[i]->daoType);
      if (!type->comparable) continue;
      std::string col = QuoteId(fields[i]->column);
      std::string term;
      bool text = std::strcmp(type->storage, "TEXT") == 0;
      if (tokens[i].empty()) {
        // In SQL a comparison with NULL is never true, so an empty token needs IS NULL. Text also
        // accepts '', because export writes NULL and an empty text as the same token.
        term = text ? "(" + col + " IS NULL OR " + col + " = '')" : col + " IS NULL";
        row.emplace_back();
      } else {
        term = col + " = ?";
        SqlValue v;
        std::string e;
        if (text)
          v = tokens[i];
        else if (type->dao == 1)
          v = int64_t{tokens[i] == "TRUE" ? 1 : 0};
        else
          ParseTypedText(tokens[i], *type, v, e);
        params.push_back(v);
        row.push_back(v);
      }
      cond += (cond.empty() ? "" : " AND ") + term;
    }
    if (!cond.empty()) {
      auto dup = db_->Scalar("SELECT count(*) FROM temp.kcam_import_seen WHERE " + cond, params);
      // A duplicate is counted but not listed among the skipped lines. It may match a row that was
      // in the table before or an earlier line of this file.
      if (std::get<int64_t>(dup) > 0) {
        ++report.duplicates;
        continue;
      }
    }
    try {
      InsertRow(*t, PrepareWrite(*t, names, Variant(std::move(values))));
      ++report.added;
      // The row is noted after InsertRow has succeeded, so a line the table refused does not make
      // a later equal line a duplicate.
      if (!row.empty()) {
        std::string marks;
        for (size_t i = 0; i < row.size(); ++i) marks += i ? ", ?" : "?";
        db_->Scalar(
            "INSERT INTO temp.kcam_import_seen (" + seenColumns + ") VALUES (" + marks + ")", row);
      }
    } catch (const com::ComError& e) {
      // A value the table refuses skips its line; a failure of the database undoes the file.
      bool lineFault = e.Hr() == kTappingHeadNameTaken ||
                       e.Description().find("the tool database") == std::string::npos;
      // Leaving here passes over Commit. The decision rests on the wording of the message: any
      // text with "the tool database" counts as a failure of the database, so rewording such
      // messages changes what import does.
      if (!lineFault) throw;
      std::string d = e.Description();
      const std::string prefix = "WFC DB Error: ";
      report.skipped.emplace_back(lineNo, d.rfind(prefix, 0) == 0 ? d.substr(prefix.size()) : d);
    }
  }
  if (!seenColumns.empty()) db_->Exec("DROP TABLE temp.kcam_import_seen");
  tx.Commit();
  return report;
}

}  // namespace nctooldb
