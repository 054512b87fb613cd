// Tool entries (see ToolInfo.h).
#include "ToolInfo.h"

#include <array>
#include <cctype>

#include "ComError.h"
#include "Failure.h"
#include "MessageSink.h"
#include "NameMap.h"
#include "NcToolDbUiObj.h"
#include "ToolDbBridge.h"
#include "TryConvert.h"

namespace nctooldbui {

namespace {

using com::Variant;

// Matched as parts of a name by IsAuxiliaryName, so a short entry here hides many fields: "Feed"
// also covers "Max_Feed".
constexpr std::array<const char*, 8> kAuxiliaryNames = {
    "ID", "AUX_", "Overall_Len", "Exposed_Len", "IsFavorite", "Fit", "Feed", "Speed"};

// Candidates MakeUniqueToolName tries before it gives up on a database that never answers
// "unique".
constexpr int kMaxNameCandidates = 100000;

bool IsBlank(const Variant& v) {
  return IsBlankValue(v);
}

std::unique_ptr<common::CCommonProperty> CopyOf(const common::CCommonProperty& p) {
  return std::make_unique<common::CCommonProperty>(p);
}

const std::vector<Variant>* Elements(const Variant& v) {
  return ArrayElements(v);
}

}  // namespace

// Only Empty and Null are blank; a zero or an empty string counts as a value.
bool IsBlankValue(const com::Variant& v) {
  return v.IsEmpty() || v.IsNull();
}

// Gives null for anything but a one-dimensional array. The result is borrowed from the variant, so
// the variant has to outlive it and stay unchanged meanwhile.
const std::vector<com::Variant>* ArrayElements(const com::Variant& v) {
  if (!v.IsArray() || v.Shape().size() != 1) return nullptr;
  return &v.ArrayRef();
}

// Resets identity and cutting data, with -1 standing for "not set", which SetCamToolProps relies
// on. m_Props, LengthUnit, ToolID and the two sequence members keep their values.
void CCAMToolInfo::Clear() {
  Name.clear();
  DBTableName.clear();
  DBToolType.clear();
  DBToolSubType.clear();
  DBToolID = ToolPlace = -1;
  Speed = Feed = RoughOffset = FinishOffset = StepoverOffset = SecondFeed = CuttingSpeed =
      IPR_CLPT = BlankSize = -1;
  EditState = 0;
}

void CCAMToolInfo::CopyFrom(const CCAMToolInfo& o) {
  // The copy is finished before m_Props is replaced, so copying a record onto itself does not lose
  // its entries. Each entry is duplicated, since the two records own theirs separately; null
  // entries are dropped.
  common::CPropertyArray props;
  for (const auto& p : o.m_Props)
    if (p) props.push_back(CopyOf(*p));
  m_Props = std::move(props);
  Name = o.Name;
  DBTableName = o.DBTableName;
  DBToolType = o.DBToolType;
  DBToolSubType = o.DBToolSubType;
  DBToolID = o.DBToolID;
  ToolPlace = o.ToolPlace;
  Speed = o.Speed;
  Feed = o.Feed;
  RoughOffset = o.RoughOffset;
  FinishOffset = o.FinishOffset;
  StepoverOffset = o.StepoverOffset;
  SecondFeed = o.SecondFeed;
  CuttingSpeed = o.CuttingSpeed;
  IPR_CLPT = o.IPR_CLPT;
  LengthUnit = o.LengthUnit;
  EditState = o.EditState;
  BlankSize = o.BlankSize;
  ToolID = o.ToolID;
  SeqToolLoad = o.SeqToolLoad;
  SeqToolUnload = o.SeqToolUnload;
}

// Compares table, types, unit, ID and the entries of m_Props, in order: the same entries in
// another order make a different tool. Place, speeds, feeds and offsets are not compared.
bool CCAMToolInfo::IsSameTool(const CCAMToolInfo& o) const {
  if (DBTableName != o.DBTableName || DBToolType != o.DBToolType ||
      DBToolSubType != o.DBToolSubType || LengthUnit != o.LengthUnit || DBToolID != o.DBToolID ||
      m_Props.size() != o.m_Props.size())
    return false;
  for (size_t i = 0; i < m_Props.size(); ++i) {
    const auto& a = m_Props[i];
    const auto& b = o.m_Props[i];
    if (!a || !b) {
      // Two nulls at the same index are equal; a null against an entry is a difference.
      if (a || b) return false;
      continue;
    }
    if (a->m_strName != b->m_strName || !(a->m_varValue == b->m_varValue)) return false;
  }
  return true;
}

// Looks for the parts anywhere in the name and is case-sensitive: "Drill.ID" is auxiliary because
// of "ID", while "Width" is not.
bool CCAMToolInfo::IsAuxiliaryName(std::string_view name) {
  for (const char* part : kAuxiliaryNames)
    if (name.find(part) != std::string_view::npos) return true;
  return false;
}

namespace {

// Tells the user that the database could not give what a record asked of it, and why.
void TellUnread(const std::string& what, const com::ComError& e) {
  ui::MessageBox(what + ": " + com::FailureOf(e).Text(), ToolDbUiString(kStrApplicationTitle),
                 ui::Buttons::OK, ui::Icon::Error);
}

}  // namespace

// Starts a new record from the table's defaults. It returns false only when no table is named;
// without a database, or when the defaults cannot be read, it still returns true, with an empty
// m_Props. A null type or subtype leaves the present one in place.
bool CCAMToolInfo::InitFromDefaults(nctooldb::INcToolDbObj* db, const char* table, const char* type,
                                    const char* subType) {
  if (!table || !*table) return false;
  // A new record has no row in the database yet.
  DBToolID = -1;
  DBTableName = table;
  if (type) DBToolType = type;
  if (subType) DBToolSubType = subType;
  Variant names, values;
  try {
    if (db) db->GetDefPropsValues(table, names, values);
  } catch (const com::ComError& e) {
    // The record starts without defaults, and the user is told why.
    TellUnread("The default values of the table " + std::string(table) + " cannot be read", e);
    // Both are reset together, so names from a call that failed halfway are not used without their
    // values.
    names = values = Variant();
  }
  m_Props.clear();
  const auto* n = Elements(names);
  const auto* v = Elements(values);
  if (!n) return true;
  for (size_t i = 0; i < n->size(); ++i) {
    const std::string name = (*n)[i].IsString() ? (*n)[i].StringRef() : std::string();
    if (IsAuxiliaryName(name)) continue;
    auto p = std::make_unique<common::CCommonProperty>();
    p->m_strName = name;
    p->m_strUIName = common::g_NameMap.ConvertName(name.c_str());
    // The arrays are paired by index; a name beyond the end of the values gets an empty value and
    // is treated as blank.
    const Variant value = v && i < v->size() ? (*v)[i] : Variant();
    if (!IsBlank(value)) {
      p->m_vtType = static_cast<common::VARTYPE>(value.Type());
      // The "Name" entry gets its type but no value, so a default name is not passed on as this
      // tool's own.
      if (name != "Name") p->m_varValue = value;
    } else {
      uint16_t vt = common::VT_EMPTY;
      try {
        if (db) db->GetFieldType(table, name, vt);
      } catch (const com::ComError& e) {
        // Only how the blank field is edited: as typed text, checked when it is stored; the
        // status line says why.
        TellNotShown("The type of the field " + name + " cannot be read", e);
        // Set again because the call takes vt by reference and could have changed it before
        // throwing.
        vt = common::VT_EMPTY;
      }
      p->m_vtType = vt;
    }
    m_Props.push_back(std::move(p));
  }
  return true;
}

// Loads the row given by DBTableName and DBToolID, so both must be set first. Entries are appended
// to m_Props, which is not cleared here. False is returned only when the read throws; a null
// database leaves the record as it is and gives true.
bool CCAMToolInfo::FillFromRecord(nctooldb::INcToolDbObj* db) {
  if (!db) return true;
  Variant names, values;
  try {
    db->GetToolProps(DBTableName, DBToolID, names, values);
  } catch (const com::ComError& e) {
    // A record left unfilled is no tool to take over: told, and answered as not filled.
    TellUnread("The values of tool " + std::to_string(DBToolID) + " of the table " + DBTableName +
                   " cannot be read",
               e);
    return false;
  }
  const auto* n = Elements(names);
  const auto* v = Elements(values);
  if (!n) return true;
  const std::string idColumn = DBTableName + ".ID";
  for (size_t i = 0; i < n->size(); ++i) {
    const std::string name = (*n)[i].IsString() ? (*n)[i].StringRef() : std::string();
    const Variant value = v && i < v->size() ? (*v)[i] : Variant();
    // Name and ID are read before the auxiliary test: the ID column contains "ID" and would be
    // skipped otherwise. Name passes the test, so it ends up both in the member and in m_Props.
    if (name == "Name") {
      Name = IsBlank(value) ? std::string() : value.ToString();
    } else if (name == idColumn) {
      // An ID that is no number leaves the record's ID as it was.
      if (auto id = com::TryChangeType(value, com::VarType::I4)) DBToolID = id->ToI4();
    }
    if (IsAuxiliaryName(name)) continue;
    auto p = std::make_unique<common::CCommonProperty>();
    p->m_strName = name;
    p->m_varValue = value;
    p->m_vtType = static_cast<common::VARTYPE>(value.Type());
    m_Props.push_back(std::move(p));
  }
  return true;
}

// Returns the unit in lower case, so "IN" and "in" compare equal, or "" when there is none. If
// several entries carry the name, the last one decides.
std::string CCAMToolInfo::GetToolUnit() const {
  std::string unit;
  for (const auto& p : m_Props)
    if (p && p->m_strName == "ToolUnit")
      unit = IsBlank(p->m_varValue) ? std::string() : p->m_varValue.ToString();
  for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return unit;
}

bool CCAMToolInfo::ConvertTapHeadHeights(const char* unit) {
  if (!unit || !*unit) return false;
  const std::string u = GetToolUnit();
  if (u == LengthUnit) return true;
  common::CCommonProperty* heights[] = {FindProp("Approach_Height"), FindProp("Retraction_Height"),
                                        FindProp("Extra_Depth")};
  bool ok = true;
  // All three heights must be present and hold doubles, or none is converted; that way they cannot
  // end up in different units.
  for (auto* h : heights)
    if (!h || h->m_varValue.Type() != com::VarType::R8) ok = false;
  if (ok) {
    for (auto* h : heights) {
      const double d = h->m_varValue.ToDouble();
      // For a tool in "in", 25.4 becomes 1; for any other unit, 1 becomes 25.4.
      h->m_varValue = Variant(u == "in" ? d / common::kMmPerInch : d * common::kMmPerInch);
    }
  }
  LengthUnit = u;
  return ok;
}

// Fills two arrays paired by index, in which a null entry appears as an empty name with an empty
// value. Nothing is written unless both outputs are given.
void CCAMToolInfo::GetPropArrays(Variant* names, Variant* values) const {
  if (!names || !values) return;
  std::vector<Variant> n, v;
  for (const auto& p : m_Props) {
    n.emplace_back(p ? p->m_strName : std::string());
    v.push_back(p ? p->m_varValue : Variant());
  }
  *names = Variant(std::move(n));
  *values = Variant(std::move(v));
}

void CCAMToolInfo::SetProps(const common::CPropertyArray& props) {
  // Built apart and moved in at the end, so passing the record's own m_Props works too. Null
  // entries are dropped.
  common::CPropertyArray copy;
  for (const auto& p : props)
    if (p) copy.push_back(CopyOf(*p));
  m_Props = std::move(copy);
}

bool IsToolNameUniqueInDb(nctooldb::INcToolDbObj* db, const std::string& table,
                          const std::string& name) {
  if (!db) return false;
  // A database that cannot answer raises its cause: read as "taken", a busy or broken
  // database would have the user asked for another name over and over.
  return db->IsToolNameUnique(table, name);
}

// Returns the proposal if it is free, otherwise the first free name with a number appended:
// "Drill" leads to "Drill1", then "Drill2", and an empty proposal to "Tool_1". An empty result
// means no database or no free name within the limit. Errors from the database pass through to the
// caller.
std::string MakeUniqueToolName(nctooldb::INcToolDbObj* db, const std::string& table,
                               const std::string& proposal) {
  if (!db) return {};
  if (!proposal.empty() && IsToolNameUniqueInDb(db, table, proposal)) return proposal;
  const std::string stem = proposal.empty() ? "Tool_" : proposal;
  for (int n = 1; n <= kMaxNameCandidates; ++n) {
    std::string candidate = stem + std::to_string(n);
    if (IsToolNameUniqueInDb(db, table, candidate)) return candidate;
  }
  return {};
}

}  // namespace nctooldbui
