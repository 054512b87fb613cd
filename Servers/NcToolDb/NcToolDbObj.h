#pragma once
// The tool-database server object behind "NcToolDb.NcToolDbObj.1". One object per process
// (RegisterNcToolDb registers a creator that always hands out the same one); tests make
// unshared instances over paths of their own.
//
// Per tool table it keeps one filter, one order and one position, because the interface
// has no client handle and the dialogs rely on them. The position is a keyset (the last
// row's order values and ID): GetNextTool is one indexed query, and every other method
// (finds, export, default values) runs its own query and leaves positions and filters as
// they were.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Criteria.h"
#include "NcToolDb.h"
#include "Schema.h"
#include "ToolDatabase.h"

namespace nctooldb {

// Registers the server with the object factory under its ProgID, its version-independent
// ProgID and its class id, all giving the one object of the process. Also registers the
// module's texts.
void RegisterNcToolDb();

class NcToolDbObj : public INcToolDbObj {
 public:
  explicit NcToolDbObj(ToolDbPaths paths);
  NcToolDbObj();  // the paths of this installation

  std::string ClassName() const override { return kToolDbProgId; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

  // The open file (empty before one was opened) and whether it is read-only.
  const fs::path& OpenFile() const { return file_; }
  bool IsReadOnly() const { return readOnly_; }
  // The open connection, for tools that work on the file as a whole (and for tests that
  // set connection limits); fails when no file is open.
  Connection& Database() { return Db(); }

  void SetMdbFile(Text fileName) override;
  void GetToolTypes(Variant& types) override;
  void GetFirstTool(Text table, Variant& propNames, Variant& props) override;
  void GetNextTool(Text table, Variant& props) override;
  void SetTabFilter(Text table, Text where, Text order) override;
  void AddNewRecord(Text table, const Variant& propNames, const Variant& props,
                    int32_t& dbId) override;
  void SetToolProps(Text table, int32_t dbId, const Variant& propNames,
                    const Variant& props) override;
  void GetPermissibleValues(Text table, Text param, double metricTapDiameter,
                            Variant& values) override;
  std::string VariantToSQLString(const Variant& value) override;
  std::string VariantToUIString(const Variant& value, int32_t precision = -1) override;
  void GetSearchParamNames(Text table, Variant& names) override;
  void GetFieldType(Text table, Text param, uint16_t& vtType) override;
  void DeleteTool(Text table, int32_t dbId) override;
  void GetToolProps(Text table, int32_t dbId, Variant& propNames, Variant& props) override;
  bool IsToolNameUnique(Text table, Text toolName) override;
  void GetFirstStockMaterial(Variant& propNames, Variant& props) override;
  void GetNextStockMaterial(Variant& props) override;
  void GetRowByMaterialHardness(Text table, Text material, double hardness, Variant& propNames,
                                Variant& props) override;
  void GetChosenDrillFeed(double diameter, Variant& propNames, Variant& props) override;
  void GetFactorByTable(Text table, double value, Variant& propNames, Variant& props1,
                        Variant& props2) override;
  void OpenDefaultDataBase() override;
  void GetPropsTypes(Text table, Variant& propNames, Variant& types) override;
  std::string FilterStrValueForQuery(Text source) override;
  void GetStockMaterialByName(Text name, Variant& propNames, Variant& props) override;
  void GetPrimaryOpByTable(Text table, std::string& primaryOp) override;
  void GetDefPropsValues(Text table, Variant& propNames, Variant& props) override;
  void ExportToolRecordsToFile(Text table, Text fileName, int32_t flags) override;
  ImportReport ImportToolRecordsFromFile(Text fileName, int32_t flags) override;
  void GenerateDefToolName(Text table, int32_t id, std::string& name) override;
  void FindPropByNameInArray(Text name, const Variant& propNames, const Variant& props,
                             Variant& prop, int32_t& index) override;
  void GetToolSubtypePreview(Text table, Variant& preview) override;
  void GetTappingHeadsForTap(Text unit, double tapDiameter, Variant& names, Variant& ids) override;
  bool IsHiddenProperty(Text name) override;
  int32_t GetSelectedRecordCount(Text table) override;
  void SetToolTableBookmark(Text table, const Variant& bookmark) override;
  void GetToolTableBookmark(Text table, Variant& bookmark) override;
  void GetPermissibleValues2(Text table, const Variant& propNames, const Variant& props, Text param,
                             Variant& values, Variant& displayValues) override;
  void GenFirstTool(Text table, const Variant& names, const Variant& props, Variant& genNames,
                    Variant& genProps) override;
  void GenNextTool(Text table, Variant& genProps) override;
  void GenerateDefToolName2(Text table, const Variant& propNames, Variant& props,
                            std::string& name) override;
  void GetToolTypesByStoredQuery(Text queryName, Variant& types) override;

  // Expands a default-name format with a record's values (the walk from "%" to "%").
  std::string BuildDefToolName(const std::string& format, const std::string& table,
                               const Variant& names, Variant* values, bool fill);

 private:
  enum class Place { None, On, End };
  struct ToolTable {
    std::string name, toolType, subtype, defNameFormat;
    std::vector<std::string> searchParams;
    std::vector<FieldDef> fields;  // position order, the key first
    ColumnSet columns;             // the view's columns ("<T>.ID", "Name", ...)
    SqlFragment filter;
    std::vector<OrderKey> order;
    Place place = Place::None;
    std::vector<SqlValue> placeKeys;  // order values and ID of the current row
  };

  static std::string NameFormat(const ToolTable& t);
  void Load();
  Connection& Db();
  void RequireWritable();
  ToolTable& Table(const std::string& name);
  ToolTable* FindTable(const std::string& name);
  const FieldDef* FindField(const ToolTable& t, const std::string& name) const;

  std::vector<OrderKey> Keys(const ToolTable& t) const;
  std::string OrderSql(const ToolTable& t) const;
  // The first row of the table's view that matches `where` in the table's order.
  bool FetchRow(ToolTable& t, const SqlFragment& where, Variant* names, Variant& values);
  void Remember(ToolTable& t, Statement& row);
  Variant RowValues(const ToolTable& t, Statement& row) const;
  Variant RowNames(const ToolTable& t) const;
  static Variant PlainNames(Statement& row);
  static Variant PlainValues(Statement& row);

  // Checks and converts a record's names and values to the base-table columns and values
  // to write; any bad field fails the whole call, naming it.
  std::vector<std::pair<std::string, SqlValue>> PrepareWrite(ToolTable& t, const Variant& names,
                                                             const Variant& values);
  int64_t LookupId(const FieldDef& f, const std::string& text);
  // Inserts one row inside the caller's transaction; the new ID.
  int64_t InsertRow(ToolTable& t, const std::vector<std::pair<std::string, SqlValue>>& cols);

  bool DataRow(const std::string& table, const std::string& where,
               const std::vector<SqlValue>& params, const std::string& order, Variant& names,
               Variant& values);

  ToolDbPaths paths_;
  std::optional<Connection> db_;
  fs::path file_;
  bool readOnly_ = false;
  std::string whyReadOnly_;  // what a refused write says after the file's name
  std::vector<std::string> typeRows_;  // table names in catalogue order
  std::map<std::string, ToolTable> tables_;
  std::optional<int64_t> stockPlace_;
};

}  // namespace nctooldb
