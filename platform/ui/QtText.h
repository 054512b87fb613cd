// Our UTF-8 strings as Qt text, and the keys that end an edit: one definition for every
// window source (a source's own copy would clash with its neighbour's in a unity batch).
#pragma once

#include <QString>
#include <Qt>
#include <string>

namespace ui {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

inline bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace ui
