#pragma once
// What the tool database's schema says about its columns: the field types the tool
// tables may use (with their automation types), the data dictionary rows of fields.csv
// and KCAM_FIELDS, the statements that make a tool table with its view and indexes, and
// the conversions of values between text, SQLite and automation form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Sqlite.h"
#include "Variant.h"

namespace nctooldb {

// The schema this program writes and understands; KCAM_META.schema_version and
// PRAGMA user_version hold it.
inline constexpr int kSchemaVersion = 1;

// The 18 cutting-data tables, each read through its view "Q_<name>".
inline constexpr const char* kDataTables[] = {"T24_27_30_31",
                                              "DRILLING_FS",
                                              "END_MILLING_FS",
                                              "FACE_MILLING_FS",
                                              "REAMING_FS",
                                              "RECOMMENDED_FS",
                                              "SLIT_MILLING_FS",
                                              "THREADING_FS",
                                              "DRILL_FEED",
                                              "T15b_15d_22",
                                              "T15c",
                                              "T25",
                                              "T33",
                                              "T34",
                                              "HARDNESS_BRC",
                                              "HARDNESS_RCB",
                                              "T5_DEPTH",
                                              "T5_FEED"};

// A field type of the tool tables, by its DAO name.
struct DaoTypeInfo {
  const char* name;     // "DOUBLE"
  int dao;              // DAO's number (7)
  uint16_t vt;          // the automation type number (VT_R8 = 5)
  bool comparable;      // takes part in the import's duplicate condition
  const char* storage;  // the SQLite column type ("REAL")
};
// Only the types the tool tables may use; nothing for any other name.
const DaoTypeInfo* FindDaoType(std::string_view name);

// One row of the data dictionary.
struct FieldDef {
  std::string table;
  int position = 0;
  std::string column;
  std::string daoType;
  std::optional<std::string> def;  // the default as text (a lookup's display text)
  std::string sourceTable, sourceField;
  bool IsLookup() const { return !sourceTable.empty(); }
  bool IsKey() const { return position == 1; }
};

// Whether a name may be a table or column name of ours: letters, digits, "_" and "#",
// not starting with a digit.
bool IsPlainName(std::string_view name);

// The statements that create one tool table, its view Q_<table> and its indexes.
// `fields` are in position order with the key first; `lookupDefaultIds` holds, for each
// field, the ID a lookup default resolves to (unused for other fields); `indexed` names
// the columns to index besides Name and IsFavorite.
std::vector<std::string> ToolTableDdl(const std::string& table, const std::vector<FieldDef>& fields,
                                      const std::vector<std::optional<int64_t>>& lookupDefaultIds,
                                      const std::vector<std::string>& indexed);
// The statement that (re)creates the view of a tool table.
std::string ToolViewDdl(const std::string& table, const std::vector<FieldDef>& fields);
// The column definition of one field, for CREATE TABLE and ALTER TABLE ADD COLUMN.
std::string ColumnDdl(const FieldDef& f, std::optional<int64_t> lookupDefaultId);

// Reads a text as a value of a field type ("." decimals, whole text). False, with the
// reason, when the text is not such a value. An empty text is NULL.
bool ParseTypedText(std::string_view text, const DaoTypeInfo& type, SqlValue& out,
                    std::string& why);
// Reads a text for an SQLite column type ("INTEGER", "REAL", "TEXT", "BLOB").
bool ParseStorageText(std::string_view text, std::string_view storage, SqlValue& out,
                      std::string& why);

// A stored value as the automation type of its field (DOUBLE 10 gives 10.0, BOOLEAN 1
// gives true ...). A null field gives VT_NULL.
com::Variant ToVariant(const SqlValue& v, const DaoTypeInfo* type);
// A stored value by what SQLite holds (for the fixed tables): INTEGER as I4, REAL as R8.
com::Variant ToVariantPlain(const SqlValue& v);
// An automation value to store in a field of that type; false, with the reason, when it
// does not convert.
bool FromVariant(const com::Variant& v, const DaoTypeInfo& type, SqlValue& out, std::string& why);

// The shortest decimal text of a double that reads back to the same double ("." always).
std::string ShortestDecimal(double v);

}  // namespace nctooldb
