/*
 * Edits property values in place and supports the panel around the editors with scrolling and help
 * text. An editor holds a pointer to its CCommonProperty; Enter or the loss of the focus runs
 * UpdateVal, which converts the text and writes m_varValue, and then the end is signalled. The
 * m_bDone flag joins these paths: whichever ends the edit first sets it, and the others then
 * neither store nor report. CPanelScroller watches wheel and focus changes through the application
 * object, while CDescriptionWnd depends on its owner to pass events to ProcessMessage.
 */
#include "PropEditors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "ComError.h"
#include "CommonStrings.h"
#include "Controls.h"
#include "MessageSink.h"
#include "Numbers.h"
#include "QtText.h"
#include "TryConvert.h"

namespace common {

namespace {
using ui::Q;

}  // namespace

// ---- CPropEdit ----------------------------------------------------------------------------------

CPropEdit::CPropEdit(CCommonProperty* prop, const std::string& text, QWidget* parent)
    : QLineEdit(Q(text), parent), m_pProp(prop), m_strText(text) {}

void CPropEdit::SetCommonProperty(CCommonProperty* prop, const char* text) {
  // Clearing the flag lets an editor that has already ended store and report again.
  m_bDone = false;
  if (prop) m_pProp = prop;
  if (text) {
    m_strText = text;
    setText(Q(m_strText));
  }
}

bool CPropEdit::IsChanged() const {
  return text().toStdString() != m_strText;
}

int CPropEdit::UpdateVal() {
  if (!m_pProp) return 0;
  const std::string typed = text().toStdString();
  // Taken before the property is touched, because this is the text put back when the input does
  // not convert.
  std::string kept = std::string(*m_pProp);
  if (!m_pProp->m_strUnits.empty()) kept += " " + m_pProp->m_strUnits;
  const std::string keptUnits = m_pProp->m_strUnits;
  // The unit belongs to the old value: a plain number, an empty text or a plain string leaves the
  // property without one, and a failure puts it back.
  m_pProp->m_strUnits.clear();

  bool ok = true;
  if (typed.empty()) {
    m_pProp->m_varValue = com::Variant();
  } else {
    const VARTYPE vt = m_pProp->m_vtType;
    double plain = 0;
    // A plain number such as "12.5" skips this branch and is converted by type below; text the
    // simple parse refuses, such as "0.5in", comes here.
    if ((vt == VT_R8 || vt == VT_R4) && !AfxSimpleFloatParse(typed, plain, 1)) {
      // A length with its unit mark or a drill size: kept in the unit it was written in.
      std::string unit;
      const double mm = GetMetricNumValFromString2(typed.c_str(), &unit);
      // A result of 1e100 or more means that the text could not be read as a length.
      if (mm >= 1e100) {
        ok = false;
      } else {
        m_pProp->m_strUnits = unit;
        // The parser answers in millimetres, so a value written in inches is divided back and
        // stored with the unit "in".
        m_pProp->m_varValue = com::Variant(unit == "in" ? mm / kMmPerInch : mm);
      }
    } else if (m_pProp->IsTyped()) {
      try {
        m_pProp->m_varValue = TextToVariant(typed, vt);
      } catch (const com::ComError& e) {
        // A failed conversion is the user's typing error and is answered with the box; other
        // errors go on to the caller.
        if (!com::IsConversionFailure(e)) throw;
        ok = false;
      }
    } else {
      m_pProp->m_varValue = com::Variant(typed);
    }
  }
  if (ok) return 1;
  // Restoring the unit is enough, since the failing paths leave m_varValue unassigned.
  m_pProp->m_strUnits = keptUnits;  // the property stays as it was
  selectAll();
  std::string message;
  LoadCommonString(message, IDS_INPUT_CORRECT_VALUE);
  ui::MessageBox(message);
  setText(Q(kept));
  setFocus();
  return 0;
}

void CPropEdit::Cancel() {
  // The flag set below keeps a later loss of focus from storing the text.
  setText(Q(m_strText));
  m_bDone = true;
}

void CPropEdit::End() {
  if (m_bDone) return;
  // Set before the signal, because a slot that closes or hides the editor can cause a loss of
  // focus, which must not end the edit again.
  m_bDone = true;
  emit EditEnded(this);
}

void CPropEdit::keyPressEvent(QKeyEvent* event) {
  // Returning without the base class leaves the key accepted, so Enter does not travel on to a
  // dialog's default button.
  if (ui::IsEnterKey(event->key())) {
    if (!m_bDone) {
      UpdateVal();
      End();
    }
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // UpdateVal is not called, so the property keeps its value; the flag set by End also stops the
    // coming focus loss from storing.
    End();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CPropEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  emit FocusGained(this);
}

void CPropEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Listeners hear FocusLost before the property is written and EditEnded after it. Once Enter or
  // Escape has ended the edit, only FocusLost is sent.
  emit FocusLost(this);
  if (!m_bDone) {
    UpdateVal();
    End();
  }
}

// ---- CPropEditEx --------------------------------------------------------------------------------

CPropEditEx::~CPropEditEx() {
  // The list is a child of the edit's parent, not of the edit, so it would outlive the edit. If
  // the parent has already destroyed it, the QPointer is null and the delete does nothing.
  DeleteHelperListBox();
}

CPropHelperListBox* CPropEditEx::InitHelperList(int width, int height) {
  DeleteHelperListBox();
  QWidget* host = parentWidget();
  if (!host) return nullptr;
  m_pHelperList = new CPropHelperListBox(host);
  SetControlId(m_pHelperList, 2555);
  const QRect r = geometry();
  // QRect::bottom() is the last row inside the rectangle: an edit at 10 that is 20 high ends at
  // 29, and the list starts at 32, leaving rows 30 and 31 free.
  m_pHelperList->setGeometry(r.left(), r.bottom() + 1 + 2, width > 0 ? width : r.width(),
                             height > 0 ? height : 75);
  // A click on the list must not take the focus from the edit, as that would end the edit.
  m_pHelperList->setFocusPolicy(Qt::NoFocus);
  m_pHelperList->raise();
  m_pHelperList->hide();
  // The connection outlives a deleted list, so Qt::UniqueConnection keeps a second call from
  // connecting twice; OnTextChanged checks for a missing list for the same reason.
  connect(this, &QLineEdit::textChanged, this, &CPropEditEx::OnTextChanged, Qt::UniqueConnection);
  return m_pHelperList;
}

void CPropEditEx::DeleteHelperListBox() {
  delete m_pHelperList.data();
  m_pHelperList = nullptr;
}

// The match is case-sensitive and the first entry wins: with "Drill 5" and "Drill 10", typing "1"
// selects the second. An empty text is contained in every entry, so it selects the first.
void CPropEditEx::OnTextChanged(const QString& text) {
  if (!m_pHelperList) return;
  for (int i = 0; i < m_pHelperList->count(); ++i)
    if (m_pHelperList->item(i)->text().contains(text)) {
      m_pHelperList->setCurrentRow(i);
      m_pHelperList->show();
      return;
    }
  m_pHelperList->setCurrentRow(-1);
  m_pHelperList->clearSelection();
  m_pHelperList->hide();
}

// ---- CPropComboBox ------------------------------------------------------------------------------

CPropComboBox::CPropComboBox(const std::string& text, const std::vector<std::string>& values,
                             CCommonProperty* prop, bool editable, QWidget* parent)
    : QComboBox(parent), m_pProp(prop), m_strText(text), m_arrValues(values) {
  setEditable(editable);
  const std::string name = prop ? prop->m_strName : std::string();
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string shown = m_Glossary.GetUIPropertyValue(name, values[i]);
    // Maps the display text back for GetWindowTextA; when two values share a display text, the
    // later one is kept.
    m_mapUIToValue[shown] = values[i];
    addItem(Q(shown), Q(values[i]));
  }
  if (!editable) {
    for (size_t i = 0; i < values.size(); ++i)
      if (values[i] == text) {
        m_nInitSel = static_cast<int>(i);
        break;
      }
    // With no matching value this sets -1, which clears the first entry that QComboBox selects by
    // itself when filled.
    setCurrentIndex(m_nInitSel);
  } else {
    setEditText(prop ? Q(std::string(*prop)) : QString());
  }
  endTimer_.setSingleShot(true);
  endTimer_.setInterval(150);
  // EditEnded carries a null editor from the combo box, unlike CPropEdit, which passes itself.
  connect(&endTimer_, &QTimer::timeout, this, [this] { emit EditEnded(nullptr); });
  if (editable)
    connect(this, &QComboBox::activated, this, [this](int index) {
      // Picking an entry stores it at once but does not end the edit.
      setEditText(itemText(index));
      UpdateVal();
    });
}

std::string CPropComboBox::GetWindowTextA() const {
  const std::string shown = currentText().toStdString();
  auto it = m_mapUIToValue.find(shown);
  // Text typed freely into an editable box has no entry in the map and is returned as it stands.
  return it == m_mapUIToValue.end() ? shown : it->second;
}

int CPropComboBox::UpdateVal() {
  if (!m_pProp) return 0;
  if (m_pProp->m_vtType == VT_BOOL) {
    const int sel = currentIndex();
    // The choice goes by position, not by text: the first entry means true, any later one false,
    // and no selection an empty value. The list of values must keep that order.
    m_pProp->m_varValue = sel < 0 ? com::Variant() : com::Variant(sel == 0);
    return 1;
  }
  const std::string text = GetWindowTextA();
  if (text.empty()) {
    m_pProp->m_varValue = com::Variant();
    return 1;
  }
  if (!m_pProp->IsTyped()) {
    m_pProp->m_varValue = com::Variant(text);
    return 1;
  }
  try {
    m_pProp->m_varValue = TextToVariant(text, m_pProp->m_vtType);
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    // The property keeps its old value, and unlike CPropEdit no message is shown.
    return 0;
  }
  return 1;
}

void CPropComboBox::Cancel() {
  m_bDone = true;
}

void CPropComboBox::End() {
  if (m_bDone) return;
  m_bDone = true;
  emit EditEnded(nullptr);
}

void CPropComboBox::keyPressEvent(QKeyEvent* event) {
  if (ui::IsEnterKey(event->key())) {
    hidePopup();
    if (!m_bDone) {
      UpdateVal();
      End();
    }
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    hidePopup();
    End();
    return;
  }
  QComboBox::keyPressEvent(event);
}

void CPropComboBox::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  emit FocusGained(this);
}

void CPropComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // The list taking the focus is still this edit.
  if (view() && view()->isVisible()) return;
  emit FocusLost(this);
  if (!m_bDone) {
    UpdateVal();
    // The edit counts as done at once, but its end is reported 150 ms later by the timer. The
    // timer is a member, so a box destroyed in between reports nothing.
    m_bDone = true;
    endTimer_.start();
  }
}

// ---- CPanelScroller -----------------------------------------------------------------------------

namespace {
QFrame* TemplateLine(QWidget* parent, int id, QFrame::Shape shape) {
  auto* frame = new QFrame(parent);
  frame->setFrameStyle(shape | QFrame::Sunken);
  // The lines are decoration laid over the scroller's area, so mouse events must pass through
  // them. resizeEvent finds them by id to place them.
  frame->setAttribute(Qt::WA_TransparentForMouseEvents);
  SetControlId(frame, id);
  return frame;
}
}  // namespace

CPanelScroller::CPanelScroller(QWidget* parent)
    : QWidget(parent), bar_(new QScrollBar(Qt::Vertical, this)) {
  TemplateLine(this, 1015, QFrame::HLine);
  TemplateLine(this, 1016, QFrame::HLine);
  TemplateLine(this, 1004, QFrame::Box);
  bar_->setEnabled(false);
  bar_->setSingleStep(m_nLineStepV);
  bar_->setPageStep(m_nPageStepV);
  connect(bar_, &QScrollBar::valueChanged, this, &CPanelScroller::ScrollTo);
  connect(qApp, &QApplication::focusChanged, this, &CPanelScroller::OnFocusChanged);
  // Wheel events go to the child under the pointer, so the filter sits on the application to see
  // them before that child does.
  qApp->installEventFilter(this);
}

CPanelScroller::~CPanelScroller() {
  // The base destructors run after m_hPanel is gone and may still move the focus, so both hooks
  // are removed first.
  qApp->removeEventFilter(this);
  disconnect(qApp, nullptr, this, nullptr);
}

void CPanelScroller::SetScrollParams(int lineH, int lineV, int pageH, int pageV) {
  m_nLineStepH = lineH;
  m_nLineStepV = lineV;
  m_nPageStepH = pageH;
  m_nPageStepV = pageV;
  // The bar is vertical, so the horizontal steps are merely stored.
  bar_->setSingleStep(lineV);
  bar_->setPageStep(pageV);
}

QRect CPanelScroller::ClientRect() const {
  // The bar's width is taken off even when it is disabled, since it stays visible; the size hint
  // also holds before the first resize.
  return QRect(0, 0, width() - bar_->sizeHint().width(), height());
}

void CPanelScroller::SetPanel(QWidget* panel, int placeholderId) {
  if (!panel) return;
  QWidget* placeholder = FindControl(this, placeholderId);
  panel->setParent(this);
  m_hPanel = panel;
  // Uses the placeholder for the stacking order, so the placeholder is deleted afterwards. It also
  // shows the panel, which setParent has hidden.
  UpdatePanel(placeholder);
  delete placeholder;
}

void CPanelScroller::UpdatePanel(QWidget* after) {
  if (!m_hPanel) return;
  // This is the unscrolled place of the panel; ScrollTo measures from it, so it must not follow
  // the scrolling.
  m_rcPanel = QRect(QPoint(2, 2), m_hPanel->size());
  m_hPanel->move(m_rcPanel.topLeft());
  if (after && after != m_hPanel) m_hPanel->stackUnder(after);
  m_hPanel->show();
  const int overflow = m_hPanel->height() - 2 - ClientRect().height();
  const QSignalBlocker block(bar_);
  if (overflow > 0) {
    // A panel 400 high in a client area of 300 overflows by 98, giving a range of 0 to 106. At 106
    // its top is at -104 and its end at 296, which leaves 4 pixels below it.
    bar_->setRange(0, overflow + 8);
    bar_->setValue(0);
    bar_->setEnabled(true);
  } else {
    bar_->setRange(0, 0);
    bar_->setEnabled(false);
  }
}

void CPanelScroller::ScrollTo(int position) {
  position = std::clamp(position, bar_->minimum(), bar_->maximum());
  if (m_hPanel) m_hPanel->move(m_rcPanel.left(), m_rcPanel.top() - position);
  // ScrollTo is also the slot of the bar's valueChanged, so setting the bar unblocked would call
  // it again.
  const QSignalBlocker block(bar_);
  bar_->setValue(position);
}

bool CPanelScroller::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // The open list of a combo box is a window of its own, which isAncestorOf does not count, so
    // it keeps its own wheel scrolling.
    if (widget && (widget == this || isAncestorOf(widget))) {
      if (auto* combo = qobject_cast<QComboBox*>(ControlOf(QApplication::focusWidget(), this)))
        combo->hidePopup();
      const auto* wheel = static_cast<QWheelEvent*>(event);
      const int delta =
          wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
      ScrollTo(bar_->value() + (delta > 0 ? -m_nLineStepV : m_nLineStepV));
      // Consuming the event keeps the wheel from changing the value of a combo box or other
      // control under the pointer.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CPanelScroller::OnFocusChanged(QWidget* old, QWidget* now) {
  if (!m_hPanel) return;
  // Moving between two controls of the panel reports the old one first, then the new one.
  if (QWidget* control = ControlOf(old, m_hPanel); control && m_hPanel->isAncestorOf(control))
    emit ItemFocusOut(GetControlId(control));
  if (QWidget* control = ControlOf(now, m_hPanel); control && m_hPanel->isAncestorOf(control)) {
    emit ItemFocusIn(GetControlId(control));
    EnsureVisible(control);
  }
}

void CPanelScroller::EnsureVisible(QWidget* control) {
  const QRect client = ClientRect();
  const QRect r(control->mapTo(this, QPoint(0, 0)), control->size());
  if (r.top() >= client.top() && r.bottom() <= client.bottom()) return;
  const int position = bar_->value();
  // Ten pixels are kept free at the edge. In a client area 300 high, a control from 320 to 339
  // scrolls by 340 - 290 = 50 and ends at 289; one with its top at -15 scrolls back by 25, to 10.
  if (r.top() < client.top())
    ScrollTo(position - (client.top() + 10 - r.top()));
  else
    ScrollTo(position + (r.bottom() + 1 - (client.bottom() + 1 - 10)));
}

void CPanelScroller::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int cx = width(), cy = height();
  const int barWidth = bar_->sizeHint().width();
  bar_->setGeometry(cx - barWidth, 0, barWidth, cy);
  if (QWidget* top = FindControl(this, 1015)) top->setGeometry(0, 0, cx - barWidth, 3);
  if (QWidget* bottom = FindControl(this, 1016)) bottom->setGeometry(0, cy - 3, cx - barWidth, 3);
  if (QWidget* frame = FindControl(this, 1004)) frame->setGeometry(2, 2, cx - 4 - barWidth, cy - 4);
  if (m_hPanel) {
    // setRange may pull the value in; the signal is held back because ScrollTo below moves the
    // panel once, with the final value. Unlike UpdatePanel, this keeps the scroll position where
    // the new range allows it.
    const QSignalBlocker block(bar_);
    const int overflow = m_hPanel->height() - 2 - ClientRect().height();
    bar_->setRange(0, overflow > 0 ? overflow + 8 : 0);
    bar_->setEnabled(overflow > 0);
    ScrollTo(bar_->value());
  }
}

// ---- CDescriptionWnd ----------------------------------------------------------------------------

CDescriptionWnd::CDescriptionWnd(QWidget* parent) : QWidget(parent) {
  m_hResModule = [](int id, std::string& out) { return LoadCommonString(out, id) != 0; };
}

BOOL CDescriptionWnd::AddToMap(int controlId, int stringId) {
  m_mapDescriptions[controlId] = stringId;
  return 1;
}

void CDescriptionWnd::SetPromptFor(int controlId) {
  // While no description is showing, the current text is taken as the one to return to for
  // controls without an entry.
  if (m_strDefault.empty() && m_nCurrentID == 0) m_strDefault = text_.toStdString();
  auto it = m_mapDescriptions.find(controlId);
  if (it == m_mapDescriptions.end()) {
    if (m_nCurrentID != 0) {
      m_nCurrentID = 0;
      text_ = Q(m_strDefault);
      update();
    }
    return;
  }
  // String ids are compared, not control ids, so moving between controls that share a description
  // causes no repaint.
  if (it->second == m_nCurrentID) return;
  std::string description;
  if (m_hResModule && m_hResModule(it->second, description)) {
    text_ = Q(description);
    // Set only after a successful load, so a failed one leaves the old text showing and is tried
    // again next time.
    m_nCurrentID = it->second;
    update();
  }
}

void CDescriptionWnd::ProcessMessage(QObject* receiver, QEvent* event) {
  int id = 0;
  if (event->type() == QEvent::MouseMove) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    QWidget* under = widget ? widget->childAt(mouse->position().toPoint()) : nullptr;
    id = GetControlId(ControlOf(under ? under : widget, nullptr));
  } else if (event->type() == QEvent::KeyRelease) {
    // Tab moves the focus on the key press, so by the release the newly focused control is found.
    QWidget* focus = QApplication::focusWidget();
    id = focus ? GetControlId(ControlOf(focus, nullptr)) : -1;
  } else {
    return;
  }
  // A spot without a positive id leaves the present description standing.
  if (id > 0) SetPromptFor(id);
}

void CDescriptionWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  painter.fillRect(rect(), pal.color(QPalette::ToolTipBase));
  const QRect area = rect().adjusted(2, 2, -2, -2);
  const QString text = text_.left(255);
  painter.setPen(pal.color(QPalette::ToolTipText));
  painter.drawText(area, Qt::TextWordWrap, text);
  // The first line stands out: drawn again, a shadow in grey one pixel to the right.
  const QString first = text.section('\n', 0, 0);
  painter.setPen(pal.color(QPalette::Disabled, QPalette::Text));
  painter.drawText(area.translated(1, 0), Qt::TextWordWrap, first);
  painter.setPen(pal.color(QPalette::ToolTipText));
  // The same rectangle and wrapping as for the whole text put this line exactly over its first
  // drawing.
  painter.drawText(area, Qt::TextWordWrap, first);
}

}  // namespace common
