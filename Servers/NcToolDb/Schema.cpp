// Field types, dictionary rows and value conversions of the tool database (see Schema.h).
#include "Schema.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "ComError.h"

namespace nctooldb {

namespace {

// Builds the SQL that creates tool tables and converts values, with both halves driven by one list
// of field types: a row's storage name picks the branch, its DAO number the integer range and the
// automation type. ToolTableDdl calls ColumnDdl for each field and ToolViewDdl once, and ColumnDdl
// sends a default's text through ParseTypedText so that it meets the same limits as other values.
// FromVariant hands strings meant for numeric fields to that parser too, and ToVariant falls back
// to ToVariantPlain when the stored value does not fit its type. The functions share no changing
// state.
constexpr DaoTypeInfo kTypes[] = {
    {"BOOLEAN", 1, 11, true, "INTEGER"}, {"BYTE", 2, 17, true, "INTEGER"},
    {"SHORT", 3, 2, true, "INTEGER"},    {"LONG", 4, 3, true, "INTEGER"},
    {"SINGLE", 6, 4, true, "REAL"},      {"DOUBLE", 7, 5, true, "REAL"},
    {"TEXT", 10, 8, true, "TEXT"},       {"LONGTEXT", 12, 8, false, "TEXT"},
};

// Succeeds only when the number runs to the end of the text, so "12mm" and "3.5" fail, as does a
// value beyond 64 bits. from_chars does not accept a leading plus, hence the strip.
bool ParseInt(std::string_view t, int64_t& out) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && p == t.data() + t.size() && !t.empty();
}

// from_chars reads "." whatever the locale and takes exponents, so "1e3" is 1000. It also takes
// "inf" and "nan", which the isfinite test turns away.
bool ParseReal(std::string_view t, double& out) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out, std::chars_format::general);
  return ec == std::errc() && p == t.data() + t.size() && std::isfinite(out);
}

// The bounds of an integer field type.
void IntRange(const DaoTypeInfo& t, int64_t& lo, int64_t& hi) {
  switch (t.dao) {
    case 1:
      lo = 0, hi = 1;
      break;
    case 2:
      lo = 0, hi = 255;
      break;
    case 3:
      lo = -32768, hi = 32767;
      break;
    // Reached by LONG: the callers deal with text and real types before they ask for a range.
    default:
      lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  }
}

// Needed because a DEFAULT clause cannot take bound parameters. Quotes are doubled, so the text
// 3/8' is written as '3/8'''.
std::string SqlLiteral(const SqlValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return ShortestDecimal(*d);
  if (auto* s = std::get_if<std::string>(&v)) {
    std::string out = "'";
    for (char c : *s) {
      if (c == '\'') out += '\'';
      out += c;
    }
    return out + "'";
  }
  return "NULL";
}

}  // namespace

// The match is case-sensitive. The result points into the static list, so it stays valid and must
// not be freed.
const DaoTypeInfo* FindDaoType(std::string_view name) {
  for (const auto& t : kTypes)
    if (name == t.name) return &t;
  return nullptr;
}

// Compares against ASCII ranges instead of using isalnum, so the answer does not change with the
// locale.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 64 || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '#'))
      return false;
  return true;
}

// Fixed notation keeps exponents out of the text: 0.1 gives "0.1", and 10.0 gives "10" without a
// decimal point.
std::string ShortestDecimal(double v) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, p);
}

std::string ColumnDdl(const FieldDef& f, std::optional<int64_t> lookupDefaultId) {
  // Null for an unknown type name. The key and lookup branches return before it is used, so any
  // other field must carry a known type.
  const DaoTypeInfo* t = FindDaoType(f.daoType);
  std::string col = QuoteId(f.column);
  // AUTOINCREMENT keeps the ID of a deleted row from being given to a later one, so an ID held
  // elsewhere does not come to mean another tool.
  if (f.IsKey()) return col + " INTEGER PRIMARY KEY AUTOINCREMENT";
  std::string out = col;
  // A lookup column stores the ID of a row in the source table, so the field's own type has no
  // part in its storage, and its default is the resolved ID rather than the text in f.def.
  if (f.IsLookup()) {
    out += " INTEGER REFERENCES " + QuoteId(f.sourceTable) + "(\"ID\") ON DELETE SET NULL";
    if (lookupDefaultId) out += " DEFAULT " + std::to_string(*lookupDefaultId);
    return out;
  }
  out += std::string(" ") + t->storage;
  // Makes comparisons, sorting and the indexes on this column ignore ASCII case.
  if (std::strcmp(t->storage, "TEXT") == 0) out += " COLLATE NOCASE";
  if (f.def) {
    SqlValue v;
    std::string why;
    // An empty default, or one that does not parse as the field's type, leaves the column without
    // a DEFAULT clause and raises no error.
    if (ParseTypedText(*f.def, *t, v, why) && !std::holds_alternative<std::monostate>(v))
      out += " DEFAULT " + SqlLiteral(v);
  }
  // A BYTE column gets BETWEEN 0 AND 255. Null still passes, since SQLite rejects a row only when
  // the check is false, not when it is null.
  if (std::strcmp(t->storage, "INTEGER") == 0) {
    int64_t lo, hi;
    IntRange(*t, lo, hi);
    out += " CHECK (" + col + " BETWEEN " + std::to_string(lo) + " AND " + std::to_string(hi) + ")";
  }
  return out;
}

// For a table T with ID, Name and a lookup Unit into UNITS.Label, this selects t."ID" AS "T.ID",
// t."Name", l1."Label" AS "Unit" and joins UNITS as l1. Readers of the view thus see display text
// where the table holds an ID.
std::string ToolViewDdl(const std::string& table, const std::vector<FieldDef>& fields) {
  std::string sel, joins;
  int n = 0;
  for (const auto& f : fields) {
    if (!sel.empty()) sel += ", ";
    if (f.IsKey()) {
      sel += "t." + QuoteId(f.column) + " AS " + QuoteId(table + "." + f.column);
    } else if (f.IsLookup()) {
      // Numbering the aliases lets two lookups into the same source table be joined side by side.
      std::string alias = "l" + std::to_string(++n);
      sel += alias + "." + QuoteId(f.sourceField) + " AS " + QuoteId(f.column);
      // A left join keeps tools whose lookup is null; an inner join would drop them from the view.
      joins += " LEFT JOIN " + QuoteId(f.sourceTable) + " " + alias + " ON " + alias +
               ".\"ID\" = t." + QuoteId(f.column);
    } else {
      sel += "t." + QuoteId(f.column);
    }
  }
  return "CREATE VIEW " + QuoteId("Q_" + table) + " AS SELECT " + sel + " FROM " + QuoteId(table) +
         " t" + joins;
}

// The statements must run in the order returned, because the indexes need the table.
// lookupDefaultIds must have an entry for each field, as it is read by the same position.
std::vector<std::string> ToolTableDdl(const std::string& table, const std::vector<FieldDef>& fields,
                                      const std::vector<std::optional<int64_t>>& lookupDefaultIds,
                                      const std::vector<std::string>& indexed) {
  std::vector<std::string> out;
  std::string create = "CREATE TABLE " + QuoteId(table) + " (";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) create += ", ";
    create += ColumnDdl(fields[i], lookupDefaultIds[i]);
  }
  out.push_back(create + ") STRICT");
  out.push_back(ToolViewDdl(table, fields));
  auto index = [&](const std::string& col, bool unique) {
    out.push_back(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                  QuoteId("IX_" + table + "_" + col) + " ON " + QuoteId(table) + " (" +
                  QuoteId(col) + ")");
  };
  // Created without asking has(), so each tool table needs a Name column. Only tapping heads must
  // have unique names.
  index("Name", table == "TAPPING_HEAD");
  std::vector<std::string> done{"Name"};
  // The key is left out because the primary key needs no further index.
  auto has = [&](const std::string& c) {
    for (const auto& f : fields)
      if (f.column == c && !f.IsKey()) return true;
    return false;
  };
  std::vector<std::string> wanted = indexed;
  wanted.push_back("IsFavorite");
  for (const auto& c : wanted) {
    // Skips names the table lacks and repeats, so a caller may list Name, IsFavorite or a column
    // twice without a clash of index names.
    if (!has(c) || std::find(done.begin(), done.end(), c) != done.end()) continue;
    index(c, false);
    done.push_back(c);
  }
  return out;
}

bool ParseTypedText(std::string_view text, const DaoTypeInfo& type, SqlValue& out,
                    std::string& why) {
  if (text.empty()) {
    out = std::monostate{};
    return true;
  }
  if (std::strcmp(type.storage, "TEXT") == 0) {
    out = std::string(text);
    return true;
  }
  // Three spellings of each word are known. Other text goes on to the integer parser, where "5"
  // becomes 1 and "yes" fails.
  if (type.dao == 1) {
    // The comma operator assigns first and then returns true; int64_t{1} makes the variant hold
    // its integer form.
    if (text == "TRUE" || text == "True" || text == "true") return out = int64_t{1}, true;
    if (text == "FALSE" || text == "False" || text == "false") return out = int64_t{0}, true;
  }
  if (std::strcmp(type.storage, "REAL") == 0) {
    double d;
    if (!ParseReal(text, d)) return why = "\"" + std::string(text) + "\" is not a number", false;
    out = d;
    return true;
  }
  int64_t i;
  if (!ParseInt(text, i)) return why = "\"" + std::string(text) + "\" is not a whole number", false;
  if (type.dao == 1) i = i != 0 ? 1 : 0;
  int64_t lo, hi;
  IntRange(type, lo, hi);
  if (i < lo || i > hi) return why = std::string(text) + " is out of range for " + type.name, false;
  out = i;
  return true;
}

// Checks the form of the text but no range, unlike ParseTypedText: 300 is accepted for INTEGER. An
// unknown storage name is treated as TEXT.
bool ParseStorageText(std::string_view text, std::string_view storage, SqlValue& out,
                      std::string& why) {
  if (text.empty()) return out = std::monostate{}, true;
  if (storage == "INTEGER") {
    int64_t i;
    if (!ParseInt(text, i))
      return why = "\"" + std::string(text) + "\" is not a whole number", false;
    return out = i, true;
  }
  if (storage == "REAL") {
    double d;
    if (!ParseReal(text, d)) return why = "\"" + std::string(text) + "\" is not a number", false;
    return out = d, true;
  }
  if (storage == "BLOB") {
    if (text.size() % 2) return why = "a picture must be written in hexadecimal", false;
    Blob b;
    // Two digits make one byte, so "0AFF" gives 10 and 255. The end pointer is checked because
    // from_chars would accept "1G" after reading just the 1.
    for (size_t i = 0; i < text.size(); i += 2) {
      unsigned v = 0;
      auto [p, ec] = std::from_chars(text.data() + i, text.data() + i + 2, v, 16);
      if (ec != std::errc() || p != text.data() + i + 2)
        return why = "a picture must be written in hexadecimal", false;
      b.push_back(static_cast<uint8_t>(v));
    }
    return out = std::move(b), true;
  }
  out = std::string(text);
  return true;
}

com::Variant ToVariant(const SqlValue& v, const DaoTypeInfo* type) {
  if (std::holds_alternative<std::monostate>(v)) return com::Variant::Null();
  if (!type) return ToVariantPlain(v);
  if (std::strcmp(type->storage, "TEXT") == 0) {
    if (auto* s = std::get_if<std::string>(&v)) return com::Variant(*s);
    return ToVariantPlain(v);
  }
  // A double holds each 32-bit integer exactly, so integer and real storage can share the casts
  // below. These rely on the value being in range, which ColumnDdl's CHECK enforces for integer
  // columns.
  double d = 0;
  if (auto* i = std::get_if<int64_t>(&v))
    d = static_cast<double>(*i);
  else if (auto* r = std::get_if<double>(&v))
    d = *r;
  else
    return ToVariantPlain(v);
  switch (type->dao) {
    case 1:
      return com::Variant(d != 0);
    case 2:
      return com::Variant(static_cast<uint8_t>(d));
    case 3:
      return com::Variant(static_cast<int16_t>(d));
    case 4:
      return com::Variant(static_cast<int32_t>(d));
    default:
      return com::Variant(d);
  }
}

com::Variant ToVariantPlain(const SqlValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) {
    // A larger integer becomes a double instead of being cut off: 3000000000 is returned as
    // 3000000000.0.
    if (*i >= std::numeric_limits<int32_t>::min() && *i <= std::numeric_limits<int32_t>::max())
      return com::Variant(static_cast<int32_t>(*i));
    return com::Variant(static_cast<double>(*i));
  }
  if (auto* d = std::get_if<double>(&v)) return com::Variant(*d);
  if (auto* s = std::get_if<std::string>(&v)) return com::Variant(*s);
  if (auto* b = std::get_if<Blob>(&v)) {
    // A blob becomes an array with one byte value per element; an empty blob gives an empty array,
    // not null.
    std::vector<com::Variant> bytes;
    bytes.reserve(b->size());
    for (uint8_t c : *b) bytes.emplace_back(c);
    return com::Variant(std::move(bytes));
  }
  return com::Variant::Null();
}

bool FromVariant(const com::Variant& v, const DaoTypeInfo& type, SqlValue& out, std::string& why) {
  if (v.IsEmpty() || v.IsNull()) return out = std::monostate{}, true;
  // Text for a numeric field follows the parser's rules, so the string "2.5" is refused for a LONG
  // field and an empty string becomes null.
  if (v.IsString() && std::strcmp(type.storage, "TEXT") != 0)
    return ParseTypedText(v.StringRef(), type, out, why);
  try {
    if (std::strcmp(type.storage, "TEXT") == 0) return out = v.ToString(), true;
    if (std::strcmp(type.storage, "REAL") == 0) return out = v.ToDouble(), true;
    if (type.dao == 1) return out = int64_t{v.ToBool() ? 1 : 0}, true;
    int64_t i = v.ToI4();
    int64_t lo, hi;
    IntRange(type, lo, hi);
    if (i < lo || i > hi)
      return why = std::to_string(i) + " is out of range for " + type.name, false;
    // Conversion errors from the calls above are caught here and turned into a reason, so a caller
    // can add the field's name before it fails.
    return out = i, true;
  } catch (const com::ComError&) {
    why = std::string("a value of type ") + com::Variant::TypeName(v.Type()) +
          " does not convert to " + type.name;
    return false;
  }
}

}  // namespace nctooldb
