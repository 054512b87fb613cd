/*
 * Builds dialogs from templates given in dialog units and keeps their controls anchored while the
 * window is resized. The central state is m_szClient, the size for which the controls currently
 * stand: OnSize applies the difference between it and the new size to the controls in the active
 * anchor list, so it has to change together with their geometry. With a second template the dialog
 * swaps layouts by its shape, and placing the other template resets that reference size. The first
 * show restores a remembered size, and closing or destroying the dialog saves it and forgets the
 * layout. A progress bar with its own text and a one-line text prompt complete the set.
 */
#include "ResizingDialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <map>

#include "Controls.h"
#include "IniStrings.h"
#include "Numbers.h"

namespace common {

// ---- templates ----------------------------------------------------------------------------------

namespace {
// The map is created on first use, so templates can be registered from static initialisers in any
// order. Adding entries to a std::map does not move the others, which keeps pointers from
// FindDialogTemplate valid.
std::map<int, DialogTemplate>& Templates() {
  static std::map<int, DialogTemplate> templates;
  return templates;
}

// The base units of a font: the average width of the Latin letters and the line height.
QSize BaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Dividing the width of 52 letters by 26 gives twice the average, and adding 1 before halving
  // rounds it: 390 pixels give 15, then 16 / 2 = 8 for an average of 7.5.
  const int width = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  return QSize(std::max(1, width), std::max(1, metrics.height()));
}

// Multiplies in 64 bits so the product cannot overflow; adding half of c rounds a non-negative
// result to the nearest: 50 * 7 / 4 gives 352 / 4 = 88.
int MulDiv(int a, int b, int c) {
  return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c);
}

// Saved sizes beyond this are not sizes of a window.
constexpr int kLargestSavedSize = 32767;
}  // namespace

void RegisterDialogTemplate(const DialogTemplate& dialogTemplate) {
  // A known id is overwritten in place, so a pointer already handed out for it sees the new
  // contents.
  Templates()[dialogTemplate.id] = dialogTemplate;
}

const DialogTemplate* FindDialogTemplate(int id) {
  auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : &it->second;
}

QRect DluToPixels(const QRect& dlu, const QFont& font) {
  const QSize base = BaseUnits(font);
  // Edges are converted and the size is taken as their difference, so rectangles that touch in
  // dialog units also touch in pixels. With a base width of 7, three neighbouring one-unit columns
  // have edges 0, 2, 4 and 5 and become 2, 2 and 1 pixels wide.
  const int left = MulDiv(dlu.left(), base.width(), 4), top = MulDiv(dlu.top(), base.height(), 8);
  const int right = MulDiv(dlu.left() + dlu.width(), base.width(), 4);
  const int bottom = MulDiv(dlu.top() + dlu.height(), base.height(), 8);
  return QRect(left, top, right - left, bottom - top);
}

QSize DluToPixels(const QSize& dlu, const QFont& font) {
  return DluToPixels(QRect(QPoint(0, 0), dlu), font).size();
}

// ---- CResizingDialog ----------------------------------------------------------------------------

CResizingDialog::CResizingDialog(QWidget* parent) : CResizingDialog(0, parent) {}

CResizingDialog::CResizingDialog(int templateId, QWidget* parent)
    : QDialog(parent), m_nTemplateHorz(templateId) {
  const QSize size = TemplateSize(templateId);
  if (size.isValid() && !size.isEmpty()) resize(size);
  // An unregistered template leaves a zero minimum, which PlaceTemplateItems or the first OnSize
  // can fill in later.
  m_szMinTrack = size.isValid() ? size : QSize(0, 0);
  m_gripper = new QSizeGrip(this);
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  m_gripper->resize(extent, extent);
}

// Covers a dialog destroyed without done(). In a destructor virtual calls stop at this class, so a
// derived SaveSize or GetDialogProfileEntry takes part only in the save made from done().
CResizingDialog::~CResizingDialog() {
  Finish();
}

QSize CResizingDialog::TemplateSize(int templateId) const {
  const DialogTemplate* t = FindDialogTemplate(templateId);
  return t ? DluToPixels(t->size, font()) : QSize();
}

const std::vector<DWORD>& CResizingDialog::ActiveList() const {
  // The second list counts only while the dialog is tall and has a second template. GetTemplateID
  // tests the same condition, so the list and the template agree.
  return !m_bHorz && m_nTemplateVert ? m_arrInfoVert : m_arrInfoHorz;
}
std::vector<DWORD>& CResizingDialog::ActiveList() {
  return !m_bHorz && m_nTemplateVert ? m_arrInfoVert : m_arrInfoHorz;
}

int CResizingDialog::GetTemplateID() const {
  return !m_bHorz && m_nTemplateVert ? m_nTemplateVert : m_nTemplateHorz;
}

void CResizingDialog::SetTemplates(int first, int second) {
  m_nTemplateHorz = first;
  m_nTemplateVert = second;
}

void CResizingDialog::SetControlInfo(int id, int flags, BOOL firstLayout, BOOL replace) {
  if (flags == 0) return;
  std::vector<DWORD>& list = firstLayout ? m_arrInfoHorz : m_arrInfoVert;
  // The id goes into the low 16 bits and the flags into the high 16: id 1001 with flags 5 becomes
  // 0x000503E9. Only ids from 0 to 65535 come back unchanged.
  const DWORD word = (static_cast<DWORD>(flags & 0xFFFF) << 16) | (static_cast<DWORD>(id) & 0xFFFF);
  if (replace)
    for (DWORD& w : list)
      if ((w & 0xFFFF) == (static_cast<DWORD>(id) & 0xFFFF)) {
        w = word;
        return;
      }
  // Without replace a second word for the same id is kept too, and OnSize applies both, moving the
  // control twice.
  list.push_back(word);
}

QSize CResizingDialog::CalcMinSize() const {
  int width = 0x7FFFFFFF, height = 0x7FFFFFFF;
  for (DWORD word : ActiveList()) {
    const QWidget* control = FindControl(this, static_cast<int>(word & 0xFFFF));
    if (!control) continue;
    const int flags = static_cast<int>(word >> 16);
    // The narrowest and the lowest stretching controls decide, as they are the first to run out of
    // room when the dialog shrinks.
    if (flags & kStretchX) width = std::min(width, control->width());
    if (flags & kStretchY) height = std::min(height, control->height());
  }
  return QSize(width, height);
}

// A square counts as tall when there is a second template; with one template a shape that is not
// wide keeps the present orientation.
BOOL CResizingDialog::IsHorz(int cx, int cy) const {
  if (cx > cy) return 1;
  return m_nTemplateVert ? 0 : m_bHorz;
}

BOOL CResizingDialog::IsNeedToChangeOrientation(int cx, int cy) const {
  return m_nTemplateVert && IsHorz(cx, cy) != m_bHorz;
}

void CResizingDialog::PlaceTemplateItems(int templateId) {
  const DialogTemplate* t = FindDialogTemplate(templateId);
  if (!t) return;
  for (const DialogItem& item : t->items)
    if (QWidget* control = FindControl(this, item.id))
      control->setGeometry(DluToPixels(item.rect, font()));
  // The controls now stand where the template's size puts them: the anchors move them from
  // there, whatever size the window first shows at (a dock gives its child any size).
  m_szClient = DluToPixels(t->size, font());
  // A minimum that is already set, as SetOrientation does before calling here, is left alone.
  if (m_szMinTrack.isEmpty()) {
    m_szMinTrack = m_szClient;
    ApplyTrackSizes();
  }
}

BOOL CResizingDialog::SetOrientation(BOOL horizontal) {
  // Reduced to 0 or 1 because m_bHorz is compared by value here and in IsNeedToChangeOrientation.
  horizontal = horizontal ? 1 : 0;
  if (horizontal == m_bHorz || (!horizontal && !m_nTemplateVert)) return m_bHorz;
  // Has to come before GetTemplateID, which picks the template by this flag.
  m_bHorz = horizontal;
  const QSize size = TemplateSize(GetTemplateID());
  if (size.isValid()) {
    m_szClient = size;
    m_szMinTrack = size;
  }
  PlaceTemplateItems(GetTemplateID());
  // Read after the items are placed, since it measures the controls' current sizes. The minimum
  // then lets the smallest stretching control shrink to one pixel: a 400-pixel template with a
  // 150-pixel control gives 400 + 1 - 150 = 251.
  const QSize stretch = CalcMinSize();
  if (stretch.width() != 0x7FFFFFFF)
    m_szMinTrack.setWidth(m_szMinTrack.width() + 1 - stretch.width());
  if (stretch.height() != 0x7FFFFFFF)
    m_szMinTrack.setHeight(m_szMinTrack.height() + 1 - stretch.height());
  ApplyTrackSizes();
  return m_bHorz;
}

void CResizingDialog::ApplyTrackSizes() {
  // A zero minimum width leaves the widget's present minimum in force, while a zero maximum lifts
  // the limit for that direction.
  if (m_szMinTrack.width() > 0) setMinimumSize(m_szMinTrack.expandedTo(QSize(1, 1)));
  setMaximumSize(m_szMaxTrack.width() > 0 ? m_szMaxTrack.width() : QWIDGETSIZE_MAX,
                 m_szMaxTrack.height() > 0 ? m_szMaxTrack.height() : QWIDGETSIZE_MAX);
}

void CResizingDialog::GetDialogProfileEntry(std::string& section) const {
  char buffer[16];
  // Template 300 gives the section "12c". The first template's id is used in both orientations, so
  // they share one saved size.
  std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(m_nTemplateHorz));
  section = buffer;
}

BOOL CResizingDialog::LoadSize() {
  std::string section;
  GetDialogProfileEntry(section);
  long cx = 0, cy = 0;
  // A missing or unreadable number becomes 0 and is then ignored below; the result is 1 even when
  // nothing was restored.
  if (!StringToLong(LoadIniText(section.c_str(), "CX"), cx)) cx = 0;
  if (!StringToLong(LoadIniText(section.c_str(), "CY"), cy)) cy = 0;
  // A size that no window can have is ignored; a large one is kept on the screen.
  if (cx <= 0 || cy <= 0 || cx > kLargestSavedSize || cy > kLargestSavedSize) return 1;
  QSize size(static_cast<int>(cx), static_cast<int>(cy));
  if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size());
  resize(size);
  return 1;
}

BOOL CResizingDialog::SaveSize() {
  std::string section;
  GetDialogProfileEntry(section);
  // Both writes are made before the results are combined, so a failed first one does not skip the
  // second.
  const BOOL x = SaveIniString(section.c_str(), "CX", std::to_string(width()).c_str());
  const BOOL y = SaveIniString(section.c_str(), "CY", std::to_string(height()).c_str());
  return x && y;
}

void CResizingDialog::OnInitDialog() {
  if (m_bRememberSize) LoadSize();
}

void CResizingDialog::showEvent(QShowEvent* event) {
  if (!initialised_) {
    // Set before the call so that a nested show does not run it again. Finish clears it, and the
    // next show then registers the controls anew.
    initialised_ = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CResizingDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  OnSize(event->size().width(), event->size().height());
}

void CResizingDialog::OnSize(int cx, int cy) {
  if (m_gripper) {
    m_gripper->setVisible(m_bGripper != 0);
    m_gripper->move(cx - m_gripper->width(), cy - m_gripper->height());
    m_gripper->raise();
  }
  if (m_bLockLayout) {
    // The size is still recorded while locked, so unlocking does not apply all the missed changes
    // at once.
    m_szClient = QSize(cx, cy);
    return;
  }
  if (IsNeedToChangeOrientation(cx, cy)) {
    // This resets m_szClient to the new template's size, and the code below then stretches that
    // layout to the actual window.
    SetOrientation(cx > cy);
  } else if (m_szClient.isNull()) {
    const QSize size = TemplateSize(GetTemplateID());
    m_szClient = size.isValid() && !size.isEmpty() ? size : QSize(cx, cy);
    m_szMinTrack = m_szClient;
    ApplyTrackSizes();
  }
  // The reference size is kept while minimised, so the controls do not collapse.
  if (isMinimized()) return;
  // Below the minimum the layout is computed as if at the minimum, so stretching controls are not
  // squeezed further.
  cx = std::max(cx, m_szMinTrack.width());
  cy = std::max(cy, m_szMinTrack.height());
  const int dx = cx - m_szClient.width(), dy = cy - m_szClient.height();
  if (!m_szClient.isNull() && (dx || dy)) {
    for (DWORD word : ActiveList()) {
      QWidget* control = FindControl(this, static_cast<int>(word & 0xFFFF));
      const int flags = static_cast<int>(word >> 16);
      if (!control || !flags) continue;
      QRect r = control->geometry();
      // Stretching wins over moving when both flags are set, and each axis is decided separately:
      // with dx = 30, kStretchX widens a control by 30 and kMoveRight shifts it by 30.
      if (flags & kStretchX)
        r.setRight(r.right() + dx);
      else if (flags & kMoveRight)
        r.translate(dx, 0);
      if (flags & kStretchY)
        r.setBottom(r.bottom() + dy);
      else if (flags & kMoveDown)
        r.translate(0, dy);
      control->setGeometry(r);
    }
    m_bLaidOut = 1;
  }
  m_szClient = QSize(cx, cy);
}

void CResizingDialog::done(int result) {
  Finish();
  QDialog::done(result);
}

void CResizingDialog::Finish() {
  // Saved only after OnSize has really moved the layout, so a dialog that stayed at its template
  // size writes nothing.
  if (m_bRememberSize && m_bLaidOut && m_szClient.width() && m_szClient.height()) SaveSize();
  m_szClient = QSize(0, 0);
  m_szMinTrack = QSize(0, 0);
  m_bLaidOut = 0;
  m_arrInfoHorz.clear();
  m_arrInfoVert.clear();
  initialised_ = false;
}

// ---- CStatusCtrl --------------------------------------------------------------------------------

CStatusCtrl::CStatusCtrl(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
}

void CStatusCtrl::SetText(const QString& text, BOOL remember) {
  if (remember) RememberPrevText();
  m_strText = text;
  // Paints at once instead of queueing an update, so the text shows even while the caller keeps
  // the event loop waiting.
  repaint();
}

void CStatusCtrl::paintEvent(QPaintEvent* event) {
  QProgressBar::paintEvent(event);
  if (m_strText.isEmpty()) return;
  QPainter painter(this);
  const QFontMetrics metrics(font());
  const int textHeight = metrics.height();
  const int y = (height() - textHeight) / 2;
  const int x = std::max(3, y);
  const QRect textRect(x, y, metrics.horizontalAdvance(m_strText), textHeight);
  const QPalette& pal = palette();
  const int span = maximum() - minimum();
  // Also catches an empty range, which would otherwise divide by zero below.
  if (value() <= minimum() || span <= 0) {
    painter.setPen(pal.color(QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_strText);
    return;
  }
  // A bar 200 pixels wide with range 0 to 100 and value 25 is filled to 50. The text is drawn
  // twice, clipped to either side of that point, so a letter across the boundary changes colour
  // within itself.
  const int filled =
      static_cast<int>(static_cast<long long>(width()) * (value() - minimum()) / span);
  painter.save();
  painter.setClipRect(QRect(0, 0, filled, height()));
  painter.setPen(pal.color(QPalette::HighlightedText));
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_strText);
  painter.restore();
  painter.setClipRect(QRect(filled, 0, width() - filled, height()));
  painter.setPen(pal.color(QPalette::WindowText));
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_strText);
}

// ---- CStringDialog ------------------------------------------------------------------------------

CStringDialog::CStringDialog(int templateId, const QString& caption, int editId,
                             const QString& initial, QWidget* parent)
    : QDialog(parent), m_nTemplateID(templateId), m_nEditID(editId), edit_(new QLineEdit(this)) {
  SetControlId(edit_, editId);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addWidget(buttons);
  InitStrings(caption, initial);
}

void CStringDialog::InitStrings(const QString& caption, const QString& initial) {
  m_pszCaption = caption;
  m_pszInitial = initial;
  // Starting from the initial text means a cancelled dialog still answers with it.
  m_strUser = initial;
}

void CStringDialog::showEvent(QShowEvent* event) {
  setWindowTitle(m_pszCaption);
  // Filled at each show, so strings set by InitStrings after construction take effect.
  edit_->setText(m_strUser);
  edit_->selectAll();
  edit_->setFocus();
  QDialog::showEvent(event);
}

void CStringDialog::accept() {
  // Copied before the base call, so whoever handles the accepted signal already finds the new
  // text.
  m_strUser = edit_->text();
  QDialog::accept();
}

}  // namespace common
