#pragma once
// What a user does in the tool store, as tests of this and other components do it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <string>

#include "SelToolDlg.h"

namespace nctooldbui::testing {

// The tree's node of a tool table, selected; false when there is none.
inline bool SelectTable(CSelToolDlg& dlg, const std::string& table) {
  for (QTreeWidgetItem* i : dlg.m_Tree->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
    if (dlg.NodeOf(i) && dlg.NodeOf(i)->table == table) {
      dlg.m_Tree->setCurrentItem(i);
      return true;
    }
  return false;
}

// Types a value into a field's search field and presses Enter; false without the field.
inline bool Search(CSelToolDlg& dlg, const std::string& field, const QString& value) {
  auto* edit = qobject_cast<QLineEdit*>(dlg.m_List->SearchFieldOf(field));
  if (!edit) return false;
  edit->setText(value);
  QTest::keyClick(edit, Qt::Key_Return);
  return true;
}

// The first listed tool, handed to the job with "&Add Tool ->".
inline void AddFirstTool(CSelToolDlg& dlg) {
  ASSERT_GE(dlg.m_List->topLevelItemCount(), 1);
  dlg.m_List->SelectRow(0);
  QTest::mouseClick(dlg.m_AddTool, Qt::LeftButton);
}

}  // namespace nctooldbui::testing
