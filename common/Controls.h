#pragma once
// The window vocabulary shared by the library's controls: control ids on Qt widgets, the
// owner interface through which panels and lists ask how a cell is edited and report
// changes, and the small helpers that dialogs use on their child controls.
//
// A control carries its dialog control id as its object name (the decimal id) and in the
// property "controlId"; FindControl looks it up among a window's descendants.
#include <QString>
#include <string>
#include <vector>

#include "CommonTypes.h"

class QComboBox;
class QLineEdit;
class QFont;
class QPainter;
class QStyleOptionViewItem;
class QTreeView;
class QWidget;

namespace common {

void SetControlId(QWidget* control, int id);
// The control id, or 0 for a widget without one (or null).
int GetControlId(const QWidget* control);
// The first descendant with the id, or null.
QWidget* FindControl(const QWidget* parent, int id);
// The widget itself or its nearest ancestor below `top` that has a control id; null when
// none has.
QWidget* ControlOf(QWidget* widget, const QWidget* top);

// ---- the owner of editable cells ----------------------------------------------------------
// Which list or panel asks (its control id) and which cell: the row in the low 16 bits
// of the key, the column (the panel's sub-item) in the high 16 bits.
struct EditListRecord {
  int senderId = 0;
  DWORD cellKey = 0;
};

inline constexpr int kMaxCellPart = 0xFFFF;  // rows and columns stay below 65,536
// The key of a cell; row -1 gives (column << 16) | 0xFFFF. A row or column outside
// [-1, 65535) is refused: `ok` becomes false and the key is 0.
DWORD MakeCellKey(int row, int column, bool* ok = nullptr);
inline int CellKeyRow(DWORD key) {
  const int row = static_cast<int>(key & 0xFFFF);
  return row == 0xFFFF ? -1 : row;
}
inline int CellKeyColumn(DWORD key) {
  return static_cast<int>(key >> 16);
}

// What a panel or an editable list asks of the window that owns its items. Every method
// has the answer of an owner that does not care: plain edits, no lists, nothing taken.
class IEditListOwner {
 public:
  virtual ~IEditListOwner() = default;
  // Low 16 bits: the cell's sub-item type; high 16 bits: flags for the caller.
  virtual DWORD GetSubItemType(const EditListRecord&) { return 0; }
  // Sub-item 0: the value list, every value followed by "|" ("a|b|", or "a|b|\nuiA|uiB|"
  // with display texts); sub-item 1 of a panel row: its current value text.
  virtual std::string GetSubItemList(const EditListRecord&) { return {}; }
  // The cell's new text (null when the edit was dropped); the result goes back to the list.
  virtual long EndEditItem(const EditListRecord&, const std::string*) { return 0; }
  // Applied changes: keys with the list's id first, then one key per text.
  virtual void EndEditItemSet(const std::vector<DWORD>&, const std::vector<std::string>&) {}
  // Draws the cell itself; false leaves it to the list.
  virtual bool DrawSubItem(const EditListRecord&, QPainter*, const QStyleOptionViewItem&) {
    return false;
  }
};

// ---- helpers on a dialog's child controls ------------------------------------------------
// Swaps the texts A and B on the window's direct children (Qt labels, buttons, edits and
// group boxes): whole texts, or with `substring` every occurrence; `bothWays` also turns
// B into A where no A was found.
void ReplaceChildsText(QWidget* window, const QString& a, const QString& b, BOOL substring,
                       BOOL bothWays);
// The number in the control with the id (at most 255 characters of its text, read in the
// user's locale); *control becomes the control or null. TRUE when it reads.
BOOL GetDoubleFromCtl(const QWidget* dialog, int id, QWidget** control, double* value);
BOOL GetLongFromCtl(const QWidget* dialog, int id, QWidget** control, long* value);
// The text shown by a control: a label's, a button's, an edit's or a combo box's.
QString ControlText(const QWidget* control);
bool SetControlText(QWidget* control, const QString& text);

// The width a combo box's drop-down list needs for its longest entry in the font: never
// below the combo's own width and never past the right edge of the screen that holds it.
int ComboCalcDroppedWidth(QComboBox* combo, const QFont& font);

// Widens every column of a list to its header text and its widest cell, so that neither
// is cut; a column already wider (a width the user dragged or that was saved) keeps it.
void FitColumnsToContents(QTreeView* list);

// The width a combo box needs to show its current entry (picture and text) whole.
int ComboWidthOfCurrent(const QComboBox* combo);
// The width a combo box needs to show whichever of its entries is chosen whole.
int ComboWidthOfWidest(const QComboBox* combo);
// The width a text field needs to show `text` whole: the text, the field's inner margins
// (2 px a side), its text margins, the caret and the frame its style draws.
int LineEditWidthShowing(const QLineEdit* edit, const QString& text);

// Puts `replacement` where `control` stands: in its parent and its place in the parent's
// layout, else at its geometry. The caller deletes `control`.
void TakePlaceOf(QWidget* control, QWidget* replacement);

}  // namespace common
