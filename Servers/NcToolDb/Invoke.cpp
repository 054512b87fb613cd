// Late binding of the tool-database server: every method by name, with the arguments in
// the interface's order and out arguments written back into the argument vector.
#include <functional>
#include <unordered_map>

#include "NcToolDbObj.h"

namespace nctooldb {

namespace {

using com::Variant;
using Args = std::vector<Variant>;

// Turns a method name and a vector of loosely typed arguments into a typed call on the
// tool-database object. A fixed table maps the names to an argument count and a small adapter;
// Invoke looks the name up, checks the count and runs the adapter. Adapters convert plain inputs
// on the way in, with empty and null read as an empty text where a string is wanted. Results
// travel back through the same vector, either because the object gets the element itself or
// because the adapter stores a local value into it, and some adapters also return the result.
std::string S(const Args& a, size_t i) {
  return a[i].IsEmpty() || a[i].IsNull() ? std::string() : a[i].ToString();
}

// The text a report gives the late-bound caller: one line per skipped record line.
std::string ReportText(const ImportReport& r) {
  std::string out = r.table + ": " + std::to_string(r.added) + " added, " +
                    std::to_string(r.duplicates) + " duplicate, " +
                    std::to_string(r.skipped.size()) + " skipped";
  for (const auto& [line, why] : r.skipped) out += "\nline " + std::to_string(line) + ": " + why;
  return out;
}

// args is the least number of arguments, not the exact one. An adapter may index the vector freely
// below that number, but must check the size before it reads further.
struct Method {
  size_t args;
  std::function<Variant(NcToolDbObj&, Args&)> call;
};

const std::unordered_map<std::string, Method>& Methods() {
  // Built once, on the first call, and only read afterwards. In the adapters the comma operator
  // runs the call for its effect and then yields an empty Variant as the return value. An
  // adapter's highest unchecked index must stay below the count given beside it.
  static const std::unordered_map<std::string, Method> m = {
      {"SetMdbFile", {1, [](NcToolDbObj& o, Args& a) { return o.SetMdbFile(S(a, 0)), Variant(); }}},
      {"GetToolTypes",
       {1, [](NcToolDbObj& o, Args& a) { return o.GetToolTypes(a[0]), Variant(); }}},
      {"GetFirstTool",
       {3, [](NcToolDbObj& o, Args& a) { return o.GetFirstTool(S(a, 0), a[1], a[2]), Variant(); }}},
      {"GetNextTool",
       {2, [](NcToolDbObj& o, Args& a) { return o.GetNextTool(S(a, 0), a[1]), Variant(); }}},
      {"SetTabFilter",
       {3, [](NcToolDbObj& o,
              Args& a) { return o.SetTabFilter(S(a, 0), S(a, 1), S(a, 2)), Variant(); }}},
      {"AddNewRecord",
       {4,
        [](NcToolDbObj& o, Args& a) {
          // The fourth argument is output only: what the caller put there is not read, and it is
          // replaced once the call has succeeded. If AddNewRecord throws, it keeps its old value.
          int32_t id = -1;
          o.AddNewRecord(S(a, 0), a[1], a[2], id);
          a[3] = Variant(id);
          return Variant();
        }}},
      {"SetToolProps",
       {4, [](NcToolDbObj& o,
              Args& a) { return o.SetToolProps(S(a, 0), a[1].ToI4(), a[2], a[3]), Variant(); }}},
      {"GetPermissibleValues",
       {4,
        [](NcToolDbObj& o, Args& a) {
          return o.GetPermissibleValues(S(a, 0), S(a, 1), a[2].ToDouble(), a[3]), Variant();
        }}},
      {"VariantToSQLString",
       {2, [](NcToolDbObj& o, Args& a) { return a[1] = Variant(o.VariantToSQLString(a[0])); }}},
      {"VariantToUIString",
       {2,
        [](NcToolDbObj& o, Args& a) {
          // The third argument is optional. The table asks for two, so the size is tested before
          // a[2] is touched; a missing or empty one is passed as -1.
          int32_t p = a.size() > 2 && !a[2].IsEmpty() ? a[2].ToI4() : -1;
          return a[1] = Variant(o.VariantToUIString(a[0], p));
        }}},
      {"GetSearchParamNames",
       {2,
        [](NcToolDbObj& o, Args& a) { return o.GetSearchParamNames(S(a, 0), a[1]), Variant(); }}},
      {"GetFieldType",
       {3,
        [](NcToolDbObj& o, Args& a) {
          // Both input and output: a type the caller supplies is handed to GetFieldType as the
          // starting value, an empty argument starts as 0, and the outcome is written back and
          // also returned.
          uint16_t vt = a[2].IsEmpty() ? 0 : a[2].ToUI2();
          o.GetFieldType(S(a, 0), S(a, 1), vt);
          return a[2] = Variant(vt);
        }}},
      {"DeleteTool",
       {2, [](NcToolDbObj& o, Args& a) { return o.DeleteTool(S(a, 0), a[1].ToI4()), Variant(); }}},
      {"GetToolProps",
       {4, [](NcToolDbObj& o,
              Args& a) { return o.GetToolProps(S(a, 0), a[1].ToI4(), a[2], a[3]), Variant(); }}},
      {"IsToolNameUnique",
       {3, [](NcToolDbObj& o,
              Args& a) { return a[2] = Variant(o.IsToolNameUnique(S(a, 0), S(a, 1))); }}},
      {"GetFirstStockMaterial",
       {2, [](NcToolDbObj& o, Args& a) { return o.GetFirstStockMaterial(a[0], a[1]), Variant(); }}},
      {"GetNextStockMaterial",
       {1, [](NcToolDbObj& o, Args& a) { return o.GetNextStockMaterial(a[0]), Variant(); }}},
      {"GetRowByMaterialHardness",
       {5,
        [](NcToolDbObj& o, Args& a) {
          return o.GetRowByMaterialHardness(S(a, 0), S(a, 1), a[2].ToDouble(), a[3], a[4]),
                 Variant();
        }}},
      {"GetChosenDrillFeed",
       {3, [](NcToolDbObj& o,
              Args& a) { return o.GetChosenDrillFeed(a[0].ToDouble(), a[1], a[2]), Variant(); }}},
      {"GetFactorByTable",
       {5,
        [](NcToolDbObj& o, Args& a) {
          return o.GetFactorByTable(S(a, 0), a[1].ToDouble(), a[2], a[3], a[4]), Variant();
        }}},
      {"OpenDefaultDataBase",
       {0, [](NcToolDbObj& o, Args&) { return o.OpenDefaultDataBase(), Variant(); }}},
      {"GetPropsTypes",
       {3,
        [](NcToolDbObj& o, Args& a) { return o.GetPropsTypes(S(a, 0), a[1], a[2]), Variant(); }}},
      {"FilterStrValueForQuery",
       {2,
        [](NcToolDbObj& o, Args& a) { return a[1] = Variant(o.FilterStrValueForQuery(S(a, 0))); }}},
      {"GetStockMaterialByName",
       {3, [](NcToolDbObj& o,
              Args& a) { return o.GetStockMaterialByName(S(a, 0), a[1], a[2]), Variant(); }}},
      {"GetPrimaryOpByTable",
       {2,
        [](NcToolDbObj& o, Args& a) {
          std::string op = S(a, 1);
          // Remembers whether the caller passed a string, because op alone can't tell an empty
          // string from no value. If the argument was not a string and op is still empty after the
          // call, the element is left as it was, so an Empty stays Empty and doesn't turn into "".
          // In the other cases the text is written back.
          bool had = a[1].IsString();
          o.GetPrimaryOpByTable(S(a, 0), op);
          if (had || !op.empty()) a[1] = Variant(op);
          return a[1];
        }}},
      {"GetDefPropsValues",
       {3, [](NcToolDbObj& o,
              Args& a) { return o.GetDefPropsValues(S(a, 0), a[1], a[2]), Variant(); }}},
      {"ExportToolRecordsToFile",
       {3,
        [](NcToolDbObj& o, Args& a) {
          // An empty third argument counts as 0, but the element itself must be present.
          return o.ExportToolRecordsToFile(S(a, 0), S(a, 1), a[2].IsEmpty() ? 0 : a[2].ToI4()),
                 Variant();
        }}},
      {"ImportToolRecordsFromFile",
       {2,
        [](NcToolDbObj& o, Args& a) {
          // The report goes back only as the return value; neither argument is changed.
          return Variant(
              ReportText(o.ImportToolRecordsFromFile(S(a, 0), a[1].IsEmpty() ? 0 : a[1].ToI4())));
        }}},
      {"GenerateDefToolName",
       {3,
        [](NcToolDbObj& o, Args& a) {
          // The caller's text is the starting value, and whatever the call leaves in n replaces
          // it.
          std::string n = S(a, 2);
          o.GenerateDefToolName(S(a, 0), a[1].ToI4(), n);
          return a[2] = Variant(n);
        }}},
      {"FindPropByNameInArray",
       {5,
        [](NcToolDbObj& o, Args& a) {
          // Starts from the caller's number, or from -1 when the argument is empty. The result
          // comes back only in the fifth argument; the return value is empty.
          int32_t i = a[4].IsEmpty() ? -1 : a[4].ToI4();
          o.FindPropByNameInArray(S(a, 0), a[1], a[2], a[3], i);
          a[4] = Variant(i);
          return Variant();
        }}},
      {"GetToolSubtypePreview",
       {2,
        [](NcToolDbObj& o, Args& a) { return o.GetToolSubtypePreview(S(a, 0), a[1]), Variant(); }}},
      {"GetTappingHeadsForTap",
       {4,
        [](NcToolDbObj& o, Args& a) {
          return o.GetTappingHeadsForTap(S(a, 0), a[1].ToDouble(), a[2], a[3]), Variant();
        }}},
      {"IsHiddenProperty",
       {2, [](NcToolDbObj& o, Args& a) { return a[1] = Variant(o.IsHiddenProperty(S(a, 0))); }}},
      {"GetSelectedRecordCount",
       {2,
        [](NcToolDbObj& o, Args& a) { return a[1] = Variant(o.GetSelectedRecordCount(S(a, 0))); }}},
      {"SetToolTableBookmark",
       {2,
        [](NcToolDbObj& o, Args& a) { return o.SetToolTableBookmark(S(a, 0), a[1]), Variant(); }}},
      {"GetToolTableBookmark",
       {2,
        [](NcToolDbObj& o, Args& a) { return o.GetToolTableBookmark(S(a, 0), a[1]), Variant(); }}},
      {"GetPermissibleValues2",
       {6,
        [](NcToolDbObj& o, Args& a) {
          // Only the first and fourth arguments are turned into text. The others are passed as the
          // vector's own elements, so anything the object assigns to them reaches the caller
          // directly.
          return o.GetPermissibleValues2(S(a, 0), a[1], a[2], S(a, 3), a[4], a[5]), Variant();
        }}},
      {"GenFirstTool",
       {5, [](NcToolDbObj& o,
              Args& a) { return o.GenFirstTool(S(a, 0), a[1], a[2], a[3], a[4]), Variant(); }}},
      {"GenNextTool",
       {2, [](NcToolDbObj& o, Args& a) { return o.GenNextTool(S(a, 0), a[1]), Variant(); }}},
      {"GenerateDefToolName2",
       {4,
        [](NcToolDbObj& o, Args& a) {
          std::string n = S(a, 3);
          o.GenerateDefToolName2(S(a, 0), a[1], a[2], n);
          return a[3] = Variant(n);
        }}},
      {"GetToolTypesByStoredQuery",
       {2, [](NcToolDbObj& o,
              Args& a) { return o.GetToolTypesByStoredQuery(S(a, 0), a[1]), Variant(); }}},
  };
  return m;
}

}  // namespace

// The invoke kind is ignored, so a name runs the same adapter however it is invoked. Names must
// match the table exactly, including case. Results are written into args, so the caller has to
// read them from this same vector after the call.
Variant NcToolDbObj::Invoke(std::string_view name, com::InvokeKind, std::vector<Variant>& args) {
  auto it = Methods().find(std::string(name));
  if (it == Methods().end())
    throw com::ComError(com::DISP_E_UNKNOWNNAME, "unknown name " + std::string(name),
                        kToolDbProgId);
  // Must come before the call, since the adapters index the vector without checking its size.
  // Extra arguments are accepted, which is what lets VariantToUIString take its optional third
  // one.
  if (args.size() < it->second.args)
    throw com::ComError(
        com::DISP_E_BADPARAMCOUNT,
        std::string(name) + " takes " + std::to_string(it->second.args) + " arguments",
        kToolDbProgId);
  return it->second.call(*this, args);
}

}  // namespace nctooldb
