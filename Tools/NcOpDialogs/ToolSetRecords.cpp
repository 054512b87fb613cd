// Tool-set records and the job store (see ToolSetRecords.h).
#include "ToolSetRecords.h"

#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "AsciiText.h"
#include "ComError.h"
#include "EditListCtrl.h"
#include "NameMap.h"

namespace opdialogs {

namespace {

constexpr const char* kSeqLoad = "CAM_ToolSeqToolLoad";
constexpr const char* kSeqUnload = "CAM_ToolSeqToolUnload";

// A value read from a variant, or `fallback` where it does not convert (a text that is no
// number); any other failure is raised.
template <class F, class T>
T Converted(F&& f, T fallback) {
  try {
    return f();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return fallback;
  }
}

// Gives the tool the ID it had. An ID another graphic holds is refused: the tool keeps the
// one it was given, and the user is told which; any other failure raises.
void KeepToolId(const ToolPtr& tool, int32_t id) {
  try {
    tool->SetID(id);
  } catch (const com::ComError& e) {
    if (e.Hr() != com::E_INVALIDARG) throw;
    ReportFailure("The tool \"" + tool->Name() + "\" keeps the ID " + std::to_string(tool->ID()), e);
  }
}

// Name, properties, number and sequences; the ID only with `withId`.
bool FillStoreTool(const ToolPtr& tool, CCAMToolInfo* info, bool withId) {
  if (!tool || !info) return false;
  try {
    tool->SetName(info->Name);
    std::vector<com::Variant> names, values;
    for (const auto& p : info->m_Props) {
      if (!p) continue;
      names.emplace_back(p->m_strName);
      values.push_back(p->m_varValue);
    }
    const auto count = static_cast<int32_t>(names.size());
    tool->SetProps(count, com::Variant(std::move(names)), com::Variant(std::move(values)));
    tool->SetPosition(info->ToolPlace);
    if (!info->SeqToolLoad.empty()) tool->SetPropByName(kSeqLoad, com::Variant(info->SeqToolLoad));
    if (!info->SeqToolUnload.empty())
      tool->SetPropByName(kSeqUnload, com::Variant(info->SeqToolUnload));
  } catch (const std::exception& e) {
    ReportFailure("The tool \"" + info->Name + "\" could not be written", e);
    return false;
  }
  if (info->ToolID == -1) info->ToolID = 0;
  if (withId) KeepToolId(tool, info->ToolID);
  return true;
}

// A tool made while an undo record is open joins it as new, so undo removes it instead of
// leaving it behind as a loose graphic.
void RecordNewTool(const ToolPtr& tool) {
  try {
    auto g = tool ? tool->GetGraphic() : nullptr;
    auto d = g ? g->Drawing() : nullptr;
    auto record = d ? d->OpenUndoRecord() : nullptr;
    if (record && record->IsOpen()) record->AddGraphic(g, host::UndoAction::Added);
  } catch (const std::exception& e) {
    // An undo of the step leaves the tool behind as a loose graphic, which nothing of the
    // job refers to; the user learns why it is there.
    ReportFailure("A new tool could not join the undo record", e);
  }
}

void DropFreeTool(const ToolPtr& tool) {
  if (tool) DropScratchGraphic(tool->GetGraphic());
}

}  // namespace

std::string ValueAsText(const com::Variant& v) {
  return Converted([&] { return v.IsEmpty() ? std::string() : v.ToString(); }, std::string());
}

double ValueAsDouble(const com::Variant& v, double fallback) {
  return Converted(
      [&] {
        if (v.IsEmpty()) return fallback;
        const double d = v.ToDouble();
        return std::isfinite(d) ? d : fallback;
      },
      fallback);
}

bool ToolInfoFromStoreTool(CCAMToolInfo* info, const ToolPtr& tool) {
  if (!info || !tool) return false;
  // A tool that cannot be read raises: its record, written back, would lose its values.
  info->Name = tool->Name();
  info->ToolPlace = tool->Position();
  info->ToolID = tool->ID();
  com::Variant names, values;
  tool->GetPropNames(names);
  tool->GetProps(values);
  const auto* n = nctooldbui::ArrayElements(names);
  const auto* v = nctooldbui::ArrayElements(values);
  if (!n || !v) return true;
  const size_t count = std::min(n->size(), v->size());
  for (size_t i = 0; i < count; ++i) {
    const std::string name = ValueAsText((*n)[i]);
    const com::Variant& value = (*v)[i];
    if (com::EqualsNoCase(name, kSeqLoad)) {
      info->SeqToolLoad = ValueAsText(value);
      continue;
    }
    if (com::EqualsNoCase(name, kSeqUnload)) {
      info->SeqToolUnload = ValueAsText(value);
      continue;
    }
    auto p = std::make_unique<common::CCommonProperty>(name, &value, nullptr, nullptr);
    p->m_strUIName = common::g_NameMap.ConvertName(name.c_str());
    info->m_Props.push_back(std::move(p));
    if (name == "CAM_ToolDBTable")
      info->DBTableName = ValueAsText(value);
    else if (name == "CAM_ToolDBID")
      info->DBToolID = Converted([&] { return value.ChangeType(com::VarType::I4).ToI4(); }, -1);
    else if (name == "CAM_ToolType")
      info->DBToolType = ValueAsText(value);
    else if (name == "CAM_ToolSubType")
      info->DBToolSubType = ValueAsText(value);
  }
  return true;
}

bool ToolInfoToStoreTool(const ToolPtr& tool, CCAMToolInfo* info) {
  return FillStoreTool(tool, info, true);
}

bool ToolSetInfoFromStore(CCAMToolSetInfo* info, const ToolSetPtr& set) {
  if (!info || !set) return false;
  // A set that cannot be read raises: a record missing a tool, written back or saved as the
  // magazine, would drop it from the job.
  info->PartName = set->Name();
  info->tools.clear();
  info->CurrentToolID = 0;
  if (auto selected = set->GetSelectedTool()) info->CurrentToolID = selected->ID();
  const int32_t count = set->ToolCount();
  for (int32_t i = 0; i < count; ++i) {
    auto tool = set->GetToolByInd(i);
    if (!tool) continue;
    auto record = std::make_unique<CCAMToolInfo>();
    ToolInfoFromStoreTool(record.get(), tool);
    info->tools.push_back(std::move(record));
  }
  return true;
}

bool ToolSetInfoToStore(const ToolSetPtr& set, CCAMToolSetInfo* info) {
  if (!set || !info) return false;
  // Make and fill every tool before the set is touched.
  std::vector<ToolPtr> made;
  bool ok = true;
  for (auto& record : info->tools) {
    ToolPtr tool = record ? CreateToolObject() : nullptr;
    if (!tool || !FillStoreTool(tool, record.get(), false)) {
      if (tool) DropFreeTool(tool);
      ok = false;
      break;
    }
    made.push_back(tool);
  }
  if (ok)
    for (auto& t : made) RecordNewTool(t);
  if (!ok) {
    for (auto& t : made) DropFreeTool(t);
    return false;
  }
  RecordToolSetForUndo(set);
  try {
    set->Clear();
    set->SetName(info->PartName);
    for (size_t i = 0; i < made.size(); ++i) {
      set->AddTool(made[i]);
      // The old tools are gone now, so their IDs are free for the new ones.
      KeepToolId(made[i], info->tools[i]->ToolID);
    }
    if (!made.empty()) {
      const int32_t current = info->CurrentToolID;
      if (current == 0 || !set->GetToolByID(current) || !set->SelectToolByID(current))
        set->SelectToolByInd(0);
    }
  } catch (const std::exception& e) {
    // Told once more with the sheet's other failed writes; the undo step puts the set back.
    ReportFailure("The tool set could not be written", e);
    return false;
  }
  return true;
}

int CopyToolSetInfo(CCAMToolSetInfo* dst, const CCAMToolSetInfo* src) {
  if (!dst || !src) return 0;
  if (dst == src) return static_cast<int>(dst->tools.size());
  dst->tools.clear();
  dst->PartName = src->PartName;
  dst->file = src->file;
  dst->drawingUnits = src->drawingUnits;
  for (const auto& t : src->tools)
    dst->tools.push_back(t ? std::make_unique<CCAMToolInfo>(*t) : std::make_unique<CCAMToolInfo>());
  return static_cast<int>(dst->tools.size());
}

int RowData(const QTreeWidget* list, int row) {
  const auto* item = list ? list->topLevelItem(row) : nullptr;
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void SetRowData(QTreeWidget* list, int row, int data) {
  if (auto* item = list ? list->topLevelItem(row) : nullptr) item->setData(0, Qt::UserRole, data);
}

int AddToolRow(QTreeWidget* list, CCAMToolInfo* tool, int number) {
  if (!list || !tool) return 0;
  auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(tool->Name)});
  list->addTopLevelItem(item);
  const int row = list->indexOfTopLevelItem(item);
  if (number >= 0) tool->ToolPlace = number;
  if (tool->ToolPlace == -1) tool->ToolPlace = row + 1;
  if (auto* p = tool->FindProp("ToolNumber")) *p = static_cast<int>(tool->ToolPlace);
  item->setText(1, QString::number(tool->ToolPlace));
  return row;
}

void FillToolsList(common::CEditListCtrl* list, CCAMToolSetInfo* set) {
  if (!list) return;
  list->clear();
  list->ClearRedItems();
  if (!set) return;
  for (size_t i = 0; i < set->tools.size(); ++i) {
    const int row = AddToolRow(list, set->tools[i].get(), -1);
    SetRowData(list, row, static_cast<int>(i));
  }
}

int GetMaxToolNumber(const CCAMToolSetInfo* set) {
  int most = 0;
  if (!set) return 0;
  for (const auto& t : set->tools)
    if (t) most = std::max(most, static_cast<int>(t->ToolPlace));
  return most;
}

bool IsToolNumberFree(int number, const CCAMToolSetInfo* set) {
  if (!set) return true;
  return std::none_of(set->tools.begin(), set->tools.end(),
                      [&](const auto& t) { return t && t->ToolPlace == number; });
}

}  // namespace opdialogs
