/*
 * Lets the user edit a column of numbers, where a slider and a text field show the same value,
 * inside a scrolled dialog. A change enters through OnSlider or OnTextEdited, which store the
 * value, update the other control and pass it to UpdateAllItemDlg, which walks the m_pPrev and
 * m_pNext links. CScrolledDlg::OnInitDialog makes and links the rows, so m_nItems and the widget's
 * size must be set before it runs. CDepthesDlg::OnInitDialog only swaps the placeholder for an
 * empty scroller; the rows need a further call to the scroller's own OnInitDialog.
 */
#include "PanelDialogs.h"

#include <QPushButton>
#include <charconv>
#include <cstdio>

#include "Controls.h"
#include "ResizingDialog.h"

namespace common {

namespace {
// The row template: 148 by 13 dialog units.
constexpr int kRowTemplate = 131;
void RegisterRowTemplate() {
  static const bool registered = [] {
    RegisterDialogTemplate(
        {kRowTemplate,
         QSize(148, 13),
         {{1001, QRect(29, 0, 52, 12)}, {1003, QRect(4, 2, 21, 8)}, {1012, QRect(82, 0, 66, 13)}}});
    return true;
  }();
  (void)registered;
}

// The number at the start of the text, read with '.' whatever the locale; 0 when none.
double LeadingNumber(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  // std::from_chars rejects a leading plus sign, so it is skipped: " +2.5 mm" gives 2.5, while
  // "abc" gives 0.
  if (text[start] == '+') ++start;
  double value = 0;
  const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
  return result.ec == std::errc() ? value : 0;
}
}  // namespace

// ---- CItemDlg -----------------------------------------------------------------------------------

CItemDlg::CItemDlg(QWidget* parent)
    : QWidget(parent),
      m_Slider(new QSlider(Qt::Horizontal, this)),
      m_Label(new QLabel(this)),
      m_Edit(new QLineEdit(this)) {
  // Must come before FindDialogTemplate, whose result is used at once; the ids set next are how
  // the template's items find their controls.
  RegisterRowTemplate();
  SetControlId(m_Edit, 1001);
  SetControlId(m_Label, 1003);
  SetControlId(m_Slider, 1012);
  const DialogTemplate* t = FindDialogTemplate(kRowTemplate);
  resize(DluToPixels(t->size, font()));
  for (const DialogItem& item : t->items)
    FindControl(this, item.id)->setGeometry(DluToPixels(item.rect, font()));
  // PositionOf scales to 1000, so the two must change together.
  m_Slider->setRange(0, 1000);
  connect(m_Slider, &QSlider::valueChanged, this, &CItemDlg::OnSlider);
  connect(m_Edit, &QLineEdit::textEdited, this, &CItemDlg::OnTextEdited);
}

QString CItemDlg::Formatted(double value) const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, m_strFormat.c_str(), value);
  return QString::fromLatin1(buffer);
}

// With a maximum of 50, 12.34 gives 246.8 and so position 246. A maximum of 0, as in a new row,
// gives 0 instead of a division by zero.
int CItemDlg::PositionOf(double value) const {
  return m_dMax != 0 ? static_cast<int>(1000 * value / m_dMax) : 0;
}

void CItemDlg::SetValue(double value) {
  m_dValue = value;
  m_Edit->setText(Formatted(value));
  // Unblocked, the truncated position would come back through OnSlider and replace 12.34 by 246 *
  // 50 / 1000 = 12.3.
  const QSignalBlocker block(m_Slider);
  m_Slider->setValue(PositionOf(value));
}

// The maximum, value and format are public fields that may be set after construction, so the
// controls catch up with them here.
void CItemDlg::showEvent(QShowEvent* event) {
  SetValue(m_dValue);
  QWidget::showEvent(event);
}

void CItemDlg::OnSlider(int position) {
  m_dValue = position * m_dMax / m_Slider->maximum();
  m_Edit->setText(Formatted(m_dValue));
  UpdateAllItemDlg(position, m_dValue);
}

void CItemDlg::OnTextEdited(const QString& text) {
  const double typed = LeadingNumber(text.toStdString());
  if (typed == 0) {
    m_Edit->setText(Formatted(m_dValue));
    return;
  }
  m_dValue = typed;
  // A value within the maximum leaves the text as typed, since this runs at each keystroke; a
  // capped one rewrites it. setText does not emit textEdited, so there is no recursion.
  if (m_dValue > m_dMax) {
    m_dValue = m_dMax;
    m_Edit->setText(Formatted(m_dValue));
  }
  const QSignalBlocker block(m_Slider);
  m_Slider->setValue(PositionOf(m_dValue));
  UpdateAllItemDlg(PositionOf(m_dValue), m_dValue);
}

// With rows at 1, 5 and 9, setting the middle one to 10 lifts the last to 10, and setting it to
// 0.5 lowers the first to 0.5. SetValue blocks the slider's signal, so a changed row does not
// start a walk of its own.
void CItemDlg::UpdateAllItemDlg(int, double value) {
  for (CItemDlg* row = m_pNext; row; row = row->m_pNext)
    if (row->m_dValue <= value) row->SetValue(value);
  for (CItemDlg* row = m_pPrev; row; row = row->m_pPrev)
    if (row->m_dValue >= value) row->SetValue(value);
}

// ---- CScrolledDlg -------------------------------------------------------------------------------

CScrolledDlg::CScrolledDlg(QWidget* parent)
    : QWidget(parent), m_pFrame(new QWidget(this)), bar_(new QScrollBar(Qt::Vertical, this)) {
  SetControlId(m_pFrame, 1004);
  bar_->setEnabled(false);
  connect(bar_, &QScrollBar::valueChanged, this, &CScrolledDlg::ScrollMoveWnd);
}

void CScrolledDlg::OnInitDialog() {
  const int barWidth = bar_->sizeHint().width();
  bar_->setGeometry(width() - barWidth, 0, barWidth, height());
  const int clientWidth = width() - barWidth, clientHeight = height();
  for (CItemDlg* row : m_pItems) delete row;
  m_pItems.clear();
  for (int i = 0; i < m_nItems; ++i) {
    auto* row = new CItemDlg(m_pFrame);
    if (i == 0) {
      // The first row's height sizes the frame: 5 rows of 20 pixels give 20 * 7 + 3 = 143, two
      // rows of spare space included.
      m_nItemHeight = row->height();
      m_pFrame->setGeometry(m_pFrame->x(), m_pFrame->y(), clientWidth,
                            m_nItemHeight * (m_nItems + 2) + 3);
      m_pFrame->show();
      m_nPage = clientHeight;
    }
    row->m_pPrev = i > 0 ? m_pItems.back() : nullptr;
    if (i > 0) m_pItems.back()->m_pNext = row;
    row->setGeometry(0, i * m_nItemHeight, m_pFrame->width(), m_nItemHeight);
    row->show();
    m_pItems.push_back(row);
  }
  // The content that does not fit is the scroll range.
  const int overflow = m_pFrame->height() - clientHeight;
  // A smaller range pulls the bar's value in, and valueChanged then moves the frame through
  // ScrollMoveWnd.
  bar_->setRange(0, overflow > 0 ? overflow : 0);
  bar_->setEnabled(overflow > 0);
  bar_->setSingleStep(std::max(1, m_nItemHeight));
  bar_->setPageStep(std::max(1, m_nPage));
}

void CScrolledDlg::ScrollMoveWnd(int position) {
  m_nPos = position;
  m_pFrame->move(m_pFrame->x(), -position);
}

// ---- CDepthesDlg --------------------------------------------------------------------------------

CDepthesDlg::CDepthesDlg(QWidget* parent) : QDialog(parent) {
  resize(300, 230);
  auto* placeholder = new QWidget(this);
  SetControlId(placeholder, 1016);
  placeholder->setGeometry(7, 7, 286, 180);
  auto* ok = new QPushButton(tr("OK"), this);
  SetControlId(ok, 1);
  ok->setGeometry(132, 196, 75, 24);
  ok->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  SetControlId(cancel, 2);
  cancel->setGeometry(218, 196, 75, 24);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDepthesDlg::OnInitDialog() {
  QWidget* placeholder = FindControl(this, 1016);
  // After the first call id 1016 belongs to the scroller itself, so a repeated call stops here.
  if (!placeholder || placeholder == m_ScrolledDlg) return;
  const QRect rect = placeholder->geometry();
  delete placeholder;
  m_ScrolledDlg = new CScrolledDlg(this);
  SetControlId(m_ScrolledDlg, 1016);
  m_ScrolledDlg->setGeometry(rect);
  m_ScrolledDlg->show();
}

}  // namespace common
