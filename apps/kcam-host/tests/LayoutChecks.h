#pragma once
// What a user sees wrong in a laid-out window, found by walking its widgets: a visible
// child that lies outside its parent, two visible sibling controls that overlap, a label,
// button, combo box, group box, text field or list header whose text is wider than the
// control (the text is cut; a field a path is typed into scrolls it), a list too short for the rows
// it holds or of a few columns too narrow for them, and a mnemonic marker shown as a literal '&'.
// A speed or feed field is also asked to show the largest values a user types there.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QValidator>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <string>
#include <vector>

#include "Controls.h"
#include "Forms.h"
#include "Mnemonics.h"

namespace layoutchecks {

inline std::string Describe(const QWidget* w) {
  std::string text = w->metaObject()->className();
  if (!w->objectName().isEmpty()) text += " #" + w->objectName().toStdString();
  const QString shown = common::ControlText(w);
  if (!shown.isEmpty()) text += " \"" + shown.left(40).toStdString() + "\"";
  const QRect g = w->geometry();
  text += " at " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
          std::to_string(g.width()) + "x" + std::to_string(g.height());
  return text;
}

// Widgets a window keeps out of sight on purpose (the focus redirectors: 1 x 1 pixel).
inline bool OutOfSightByDesign(const QWidget* w) {
  return w->width() <= 1 && w->height() <= 1;
}

// The parts Qt builds inside its own composite widgets ("qt_scrollarea_viewport" …), and
// the contents of a scrolled area, which lie outside it by design.
inline bool QtInternal(const QWidget* w) {
  return w->objectName().startsWith("qt_");
}
inline bool ScrolledContent(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  if (!parent) return false;
  // A property panel in its scroller, and the fields a list header carries over its
  // sections, which scroll with them.
  if (parent->inherits("common::CPanelScroller") || qobject_cast<const QHeaderView*>(parent)) return true;
  const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
  return area && area->viewport() == parent;
}

// A frame of a form drawn in twips, around a sibling control that lies wholly inside it:
// the frame groups the control, the two do not cover each other. Such a form keeps every
// box at the place it was drawn, in the form's own coordinates, with its frames laid under
// the boxes rather than holding them. Every other window holds the controls a group frames
// as children of the group.
// A drawn form's line shapes lie under its controls the same way and take no click.
inline bool Framed(const QWidget* control, const QWidget* frame) {
  const auto* box = qobject_cast<const QFrame*>(frame);
  const bool drawnForm = dynamic_cast<const hostwin::FormDialog*>(frame->parentWidget()) != nullptr;
  const bool lines = frame->testAttribute(Qt::WA_TransparentForMouseEvents);
  return drawnForm && ((box && box->frameShape() == QFrame::Box) || lines) &&
         frame->geometry().contains(control->geometry());
}

// The children a user sees as controls of `parent`.
inline std::vector<QWidget*> VisibleChildren(const QWidget* parent) {
  std::vector<QWidget*> out;
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow() && w->isVisible() && !OutOfSightByDesign(w)) out.push_back(w);
  }
  return out;
}

// The width the text (and picture) of a push button needs, without the style's least
// width of a text button.
inline int PushButtonTextWidth(const QPushButton* b) {
  QStyleOptionButton option;
  option.initFrom(b);
  option.features = b->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
  int width = b->fontMetrics().horizontalAdvance(hostwin::WithoutMnemonic(b->text()));
  if (!b->icon().isNull()) width += b->iconSize().width() + 4;
  const QSize contents(width, b->fontMetrics().height());
  return b->style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, b).width();
}

// A field the user types a file or folder path into: it scrolls a long path by design, and
// how long the path is depends on where the user's files lie (the print dialog's output
// file in the working folder), not on the window. A field that only shows a path, read-only,
// has to show it whole.
inline bool EditsAPath(const QLineEdit* edit) {
  return !edit->isReadOnly() && edit->text().contains(QLatin1Char('/'));
}

// The text fields whose whole text is checked: not those a combo box or spin box carries,
// nor the file name of Qt's file dialog or any other field a path is typed into.
inline bool ChecksItsText(const QLineEdit* edit) {
  const QWidget* parent = edit->parentWidget();
  return !edit->text().isEmpty() && edit->echoMode() == QLineEdit::Normal &&
         !qobject_cast<const QComboBox*>(parent) &&
         !qobject_cast<const QAbstractSpinBox*>(parent) &&
         !qobject_cast<const QFileDialog*>(edit->window()) && !EditsAPath(edit);
}

// The width a control's own text needs; 0 for a control whose text is not checked.
inline int TextWidthNeeded(const QWidget* w) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return ChecksItsText(edit) ? common::LineEditWidthShowing(edit, edit->text()) : 0;
  if (const auto* label = qobject_cast<const QLabel*>(w))
    return label->wordWrap() || label->text().isEmpty() ? 0 : label->sizeHint().width();
  if (const auto* push = qobject_cast<const QPushButton*>(w))
    return push->text().isEmpty() ? 0 : PushButtonTextWidth(push);
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
      qobject_cast<const QToolButton*>(w))
    return static_cast<const QAbstractButton*>(w)->text().isEmpty() ? 0 : w->sizeHint().width();
  if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
    // Qt's file dialog draws the folder it looks in elided in the middle, whatever its length.
    const bool elides = combo->objectName() == "lookInCombo" && qobject_cast<const QFileDialog*>(combo->window());
    return elides || combo->isEditable() || combo->currentText().isEmpty() ? 0 : common::ComboWidthOfCurrent(combo);
  }
  if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
    // The title with the frame's indent on both sides.
    constexpr int kTitleIndent = 16;
    return box->title().isEmpty() ? 0 : box->fontMetrics().horizontalAdvance(hostwin::WithoutMnemonic(box->title())) + kTitleIndent;
  }
  return 0;
}

// The texts of a control that Qt shows as written, where a marker would be a literal '&'.
inline std::vector<QString> LiteralTexts(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w))
    return label->buddy() || label->textFormat() == Qt::RichText ? std::vector<QString>{}
                                                                  : std::vector<QString>{label->text()};
  if (const auto* box = qobject_cast<const QGroupBox*>(w)) return {box->title()};
  if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
    std::vector<QString> texts;
    for (int i = 0; header->model() && i < header->count(); ++i)
      texts.push_back(header->model()->headerData(i, header->orientation()).toString());
    return texts;
  }
  return {};
}

// A list of at most this many columns has no reason to scroll sideways.
constexpr int kFewColumns = 6;

// The header sections whose titles are cut, and in a list of a few columns a title that
// the list's edge cuts (read as "Arc Shar").
inline void CheckHeader(const QHeaderView* header, std::vector<std::string>& faults) {
  if (!header->isVisible() || !header->model()) return;
  const bool few = header->orientation() == Qt::Horizontal && header->count() <= kFewColumns &&
                   !qobject_cast<const QFileDialog*>(header->window());
  for (int i = 0; few && i < header->count(); ++i) {
    if (header->isSectionHidden(i)) continue;
    const int start = header->sectionViewportPosition(i);
    const int seen = std::min(header->sectionSize(i), header->width() - start);
    if (start < header->width() && seen < header->sectionSizeHint(i))
      faults.push_back("columns wider than the list: the title of column " + std::to_string(i) + " shows " +
                       std::to_string(seen) + " of " + std::to_string(header->sectionSizeHint(i)) + " px in " +
                       Describe(header->parentWidget()));
  }
  for (int i = 0; i < header->count(); ++i) {
    if (header->isSectionHidden(i)) continue;
    const QString title = header->model()->headerData(i, header->orientation()).toString();
    if (title.isEmpty()) continue;
    if (header->sectionSize(i) < header->sectionSizeHint(i))
      faults.push_back("header section \"" + title.toStdString() + "\" " +
                       std::to_string(header->sectionSize(i)) + " px wide, its title needs " +
                       std::to_string(header->sectionSizeHint(i)) + " in " + Describe(header->parentWidget()));
  }
}

// The fewest whole rows a list that holds more rows than it shows must show.
constexpr int kFewestRows = 5;

// A list too short for what it holds: it scrolls, yet shows fewer than kFewestRows whole rows
// (a list of a few rows that shows a row and a half hides what a user came to choose).
inline void CheckRows(const QAbstractItemView* view, std::vector<std::string>& faults) {
  if (!view->model() || qobject_cast<const QHeaderView*>(view)) return;
  if (qobject_cast<const QFileDialog*>(view->window())) return;
  const int rows = view->model()->rowCount(view->rootIndex());
  if (rows == 0) return;
  const int rowHeight = view->sizeHintForRow(0);
  if (rowHeight <= 0) return;
  const int whole = view->viewport()->height() / rowHeight;
  if (whole < rows && whole < kFewestRows)
    faults.push_back("list too short: " + Describe(view) + " shows " + std::to_string(whole) +
                     " whole rows of " + std::to_string(rows));
}

inline void CheckWidget(const QWidget* w, std::vector<std::string>& faults) {
  if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) CheckRows(view, faults);
  const int needed = TextWidthNeeded(w);
  if (needed > w->width())
    faults.push_back("text cut: " + Describe(w) + " needs " + std::to_string(needed) + " px");
  for (const QString& text : LiteralTexts(w))
    if (hostwin::HasMnemonicMarker(text)) faults.push_back("visible '&' in \"" + text.toStdString() + "\": " + Describe(w));
  if (const auto* header = qobject_cast<const QHeaderView*>(w)) CheckHeader(header, faults);
  const std::vector<QWidget*> children = VisibleChildren(w);
  const QRect inside(QPoint(0, 0), w->size());
  for (size_t i = 0; i < children.size(); ++i) {
    const QWidget* child = children[i];
    if (!QtInternal(child) && !ScrolledContent(child) && !inside.contains(child->geometry()))
      faults.push_back("outside its parent " + Describe(w) + ": " + Describe(child));
    // The size grip is drawn over the window's corner by design.
    if (qobject_cast<const QSizeGrip*>(child) || QtInternal(child) || ScrolledContent(child)) continue;
    for (size_t j = i + 1; j < children.size(); ++j) {
      const QWidget* other = children[j];
      if (qobject_cast<const QSizeGrip*>(other) || QtInternal(other) || ScrolledContent(other)) continue;
      if (child->geometry().intersects(other->geometry()) && !Framed(child, other) && !Framed(other, child))
        faults.push_back("overlap in " + Describe(w) + ": " + Describe(child) + " and " + Describe(other));
    }
  }
  for (const QWidget* child : children) CheckWidget(child, faults);
}

// Every fault of the window as it stands now.
inline std::vector<std::string> LayoutFaults(const QWidget* window) {
  std::vector<std::string> faults;
  CheckWidget(window, faults);
  return faults;
}

// The largest spindle speed and feeds a user types into a speed or feed field: 24000 rpm,
// 12500.5 mm/min, and an inch feed with four decimals.
inline const std::vector<QString>& LargeSpeedsAndFeeds() {
  static const std::vector<QString> values{"24000", "12500.5", "492.1457"};
  return values;
}

// Whether the label names a spindle speed or a feed, or its unit ("Speed :", "XY Feed :", "RPM").
inline bool NamesSpeedOrFeed(const QLabel* label) {
  static const QRegularExpression words("speed|feed|rpm|mmpm|ipm", QRegularExpression::CaseInsensitiveOption);
  return label->text().contains(words);
}

// The visible text fields of `window` that a label beside them on their row names as a
// speed or a feed (the label before the field, or its unit after it).
inline std::vector<QLineEdit*> SpeedAndFeedFields(const QWidget* window) {
  std::vector<QLineEdit*> fields;
  const auto labels = window->findChildren<QLabel*>();
  for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
    if (!edit->isVisible() || qobject_cast<const QComboBox*>(edit->parentWidget()) ||
        qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()) || edit->echoMode() != QLineEdit::Normal)
      continue;
    const QRect e(edit->mapTo(window, QPoint(0, 0)), edit->size());
    const QLabel* nearest = nullptr;
    int gap = 0;
    for (const QLabel* label : labels) {
      if (!label->isVisible() || label->text().isEmpty()) continue;
      const QRect l(label->mapTo(window, QPoint(0, 0)), label->size());
      if (l.top() > e.center().y() || l.bottom() < e.center().y()) continue;
      const int apart = l.right() < e.left() ? e.left() - l.right() : l.left() > e.right() ? l.left() - e.right() : -1;
      if (apart < 0) continue;
      if (!nearest || apart < gap) {
        nearest = label;
        gap = apart;
      }
    }
    if (nearest && NamesSpeedOrFeed(nearest)) fields.push_back(edit);
  }
  return fields;
}

// The speed and feed fields too narrow to show one of the large values whole (a value the
// field's own checks would refuse to take is not asked of it).
inline std::vector<std::string> CutSpeedAndFeedFields(const QWidget* window) {
  std::vector<std::string> faults;
  for (QLineEdit* edit : SpeedAndFeedFields(window)) {
    for (const QString& value : LargeSpeedsAndFeeds()) {
      QString probe = value;
      int at = 0;
      if (value.size() > edit->maxLength() ||
          (edit->validator() && edit->validator()->validate(probe, at) == QValidator::Invalid))
        continue;
      const int needed = common::LineEditWidthShowing(edit, value);
      if (needed > edit->width())
        faults.push_back("speed or feed field cuts " + value.toStdString() + ": " + Describe(edit) + " needs " +
                         std::to_string(needed) + " px");
    }
  }
  return faults;
}

inline std::string Text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// Whether the window lies wholly on the screen that shows it.
inline bool OnScreen(const QWidget* window) {
  const QScreen* screen = window->screen();
  return screen && screen->availableGeometry().contains(window->frameGeometry());
}

// Whether the window is placed on its screen as far as its size allows: wholly on it, and a
// window larger than the screen in one direction starts at that edge of it.
inline bool PlacedOnScreen(const QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) return false;
  const QRect room = screen->availableGeometry(), frame = window->frameGeometry();
  auto placed = [](int start, int extent, int roomStart, int roomExtent) {
    return extent > roomExtent ? start == roomStart : start >= roomStart && start + extent <= roomStart + roomExtent;
  };
  return placed(frame.left(), frame.width(), room.left(), room.width()) &&
         placed(frame.top(), frame.height(), room.top(), room.height());
}

// A window whose size the program fixes is checked at that size only.
inline bool FixedSize(const QWidget* window) {
  return window->minimumSize() == window->maximumSize();
}

}  // namespace layoutchecks
