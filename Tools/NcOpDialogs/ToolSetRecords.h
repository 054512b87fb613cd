#pragma once
// The Tools Setup page never edits the job's tool set in place: it works on a tool-set
// record that holds one tool record per tool. These functions move tools between the job
// store and the records, copy a record, and show records in a list with their tool numbers.
//
// List convention: row i shows tool i of the set (item data i), column 0 its name and
// column 1 its tool number.
#include <cstdint>

#include "StoreAccess.h"
#include "ToolInfo.h"
#include "ToolSetFile.h"
#include "ToolSetFiles.h"

class QTreeWidget;

namespace common {
class CEditListCtrl;
}

namespace opdialogs {

using nctooldbui::CCAMToolInfo;
using nctooldbui::CCAMToolSetInfo;

// Reads name, properties, tool number, ID and sequences; a tool that cannot be read raises
// its cause.
bool ToolInfoFromStoreTool(CCAMToolInfo* info, const ToolPtr& tool);
// Writes name, properties, tool number, ID and sequences. A record without an ID (-1) is
// written with 0 and holds 0 afterwards.
bool ToolInfoToStoreTool(const ToolPtr& tool, CCAMToolInfo* info);
// Reads the set and every tool of it; a set or tool that cannot be read raises its cause, so
// no record lacks a tool of the job.
bool ToolSetInfoFromStore(CCAMToolSetInfo* info, const ToolSetPtr& set);
// Every tool is made and filled first; only then is the set emptied and filled again, so
// a tool that cannot be made leaves the set as it was (false).
bool ToolSetInfoToStore(const ToolSetPtr& set, CCAMToolSetInfo* info);
// A deep copy; the destination's current tool ID stays. The destination's tool count.
int CopyToolSetInfo(CCAMToolSetInfo* dst, const CCAMToolSetInfo* src);
// Appends the tool's row; `number` >= 0 becomes its tool number, and a tool still without
// one (-1) gets the row index + 1. The row index (0 for a null list or tool).
int AddToolRow(QTreeWidget* list, CCAMToolInfo* tool, int number);
void FillToolsList(common::CEditListCtrl* list, CCAMToolSetInfo* set);
int GetMaxToolNumber(const CCAMToolSetInfo* set);
bool IsToolNumberFree(int number, const CCAMToolSetInfo* set);

// A value as text ("" when empty or not convertible), and as a finite number (else the
// fallback).
std::string ValueAsText(const com::Variant& v);
double ValueAsDouble(const com::Variant& v, double fallback);

// The item data of a row (the index of its tool in the set), -1 for none.
int RowData(const QTreeWidget* list, int row);
void SetRowData(QTreeWidget* list, int row, int data);

}  // namespace opdialogs
