/*
 * Lets a derived list decide by row and by cell how it is painted, and lays out a header that
 * hosts controls under its titles. In the list, paintEvent frames the whole pass, drawRow asks the
 * row's hooks and leaves their answers in row_, and the base drawRow then has the delegate paint
 * the cells. The delegate copies row_ to look_, lets the cell's hooks override it and hands the
 * result to Qt through initStyleOption. So row_ must be set before the base drawRow and cleared
 * after it. The header places its controls from one shared control height and repeats that
 * whenever its sections change.
 */
#include "CustomDrawList.h"

#include <QComboBox>
#include <QPainter>
#include <QStyledItemDelegate>

namespace common {

// Draws each cell with what the row's and the cell's hooks answer.
class CustomDrawDelegate : public QStyledItemDelegate {
 public:
  explicit CustomDrawDelegate(CListCtrlWithCustomDraw* list)
      : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // Starts from the row's answers. When the row was not asked about, row_ is still empty,
    // notifyCells is false and the cell is painted with Qt's defaults.
    look_ = list_->row_;
    if (!look_.notifyCells) {
      QStyledItemDelegate::paint(painter, option, index);
      look_ = {};
      return;
    }
    const int row = index.row(), column = index.column();
    const unsigned state = StateOf(option);
    const qintptr data = CListCtrlWithCustomDraw::ItemData(list_->itemFromIndex(index));
    list_->m_nCurSubItem = column;
    // Asked before the colours and font, but a font given below also turns the post-draw step on,
    // whatever this answers.
    bool post = list_->IsNotifySubItemPostPaint(row, column, state, data);
    // An invalid colour leaves the row's colour in look_, so a cell only has to answer where it
    // differs from its row.
    if (QColor c = list_->TextColorForSubItem(row, column, state, data); c.isValid())
      look_.text = c;
    if (QColor c = list_->BkColorForSubItem(row, column, state, data); c.isValid())
      look_.background = c;
    if (const QFont* font = list_->FontForSubItem(row, column, state, data)) {
      look_.font = *font;
      post = true;
    }
    // The save and restore pair keeps whatever pen, font or clip the hook sets out of the default
    // painting that follows when the hook answers false.
    painter->save();
    const bool drawn = list_->IsSubItemDraw(row, column, state, data) &&
                       list_->OnSubItemDraw(painter, row, column, state, data);
    painter->restore();
    if (!drawn) QStyledItemDelegate::paint(painter, option, index);
    // Must come after the default paint, which reads look_ through initStyleOption, and before the
    // next cell, which would otherwise inherit this one's look.
    look_ = {};
    if (post && list_->IsSubItemPostDraw())
      list_->OnSubItemPostDraw(painter, row, column, state, data);
  }

  // Combines the flags, so a selected cell with the focus gives 0x2 | 0x1 = 0x3. drawRow uses it
  // too, which gives row and cell hooks the same encoding.
  static unsigned StateOf(const QStyleOptionViewItem& option) {
    unsigned state = 0;
    if (option.state & QStyle::State_Selected) state |= CListCtrlWithCustomDraw::kStateSelected;
    if (option.state & QStyle::State_HasFocus) state |= CListCtrlWithCustomDraw::kStateFocused;
    return state;
  }

 protected:
  // Called by the base class from within its paint. The base call comes first because it fills the
  // option from the model and would overwrite the hooks' choices.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (look_.text.isValid()) option->palette.setColor(QPalette::Text, look_.text);
    if (look_.background.isValid()) option->backgroundBrush = look_.background;
    if (look_.font) option->font = *look_.font;
  }

 private:
  CListCtrlWithCustomDraw* list_;
  mutable CListCtrlWithCustomDraw::RowLook look_;
};

CListCtrlWithCustomDraw::CListCtrlWithCustomDraw(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  // Qt takes one row's height for all rows, so a larger font from a hook does not make its own row
  // taller.
  setUniformRowHeights(true);
  setItemDelegate(new CustomDrawDelegate(this));
}

CListCtrlWithCustomDraw::~CListCtrlWithCustomDraw() = default;

// A null item and an item without stored data both give 0, so a hook cannot tell them apart from a
// stored 0.
qintptr CListCtrlWithCustomDraw::ItemData(const QTreeWidgetItem* item) {
  return item ? item->data(0, Qt::UserRole).value<qintptr>() : 0;
}

void CListCtrlWithCustomDraw::SetItemData(QTreeWidgetItem* item, qintptr data) {
  if (item) item->setData(0, Qt::UserRole, QVariant::fromValue(data));
}

void CListCtrlWithCustomDraw::paintEvent(QPaintEvent* event) {
  bool skip = false;
  if (IsDraw()) {
    // The painter lives in its own block because it must be finished before the base paintEvent
    // opens another one on the same viewport.
    QPainter painter(viewport());
    skip = OnDraw(&painter);
  }
  // A true answer from OnDraw suppresses the rows and their hooks, but the post-paint step below
  // still runs.
  if (!skip) QTreeWidget::paintEvent(event);
  if (IsNotifyPostPaint() && IsPostDraw()) {
    QPainter painter(viewport());
    OnPostDraw(&painter);
  }
}

void CListCtrlWithCustomDraw::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  // Qt declares drawRow const while the hooks are not, so they are called through a non-const
  // pointer.
  auto* self = const_cast<CListCtrlWithCustomDraw*>(this);
  if (!self->IsNotifyItemDraw()) {
    QTreeWidget::drawRow(painter, option, index);
    return;
  }
  const int row = index.row();
  // This copy serves only to work out the state for the hooks; the base drawRow gets the untouched
  // option and finds its own selection and focus.
  QStyleOptionViewItem rowOption = option;
  if (selectionModel() && selectionModel()->isRowSelected(row, index.parent()))
    rowOption.state |= QStyle::State_Selected;
  if (currentIndex().row() == row) rowOption.state |= QStyle::State_HasFocus;
  const unsigned state = CustomDrawDelegate::StateOf(rowOption);
  const qintptr data = ItemData(itemFromIndex(index));
  m_nCurItem = row;
  m_nCurSubItem = 0;
  RowLook look;
  look.notifyCells = self->IsNotifySubItemDraw(row, state, data);
  bool post = self->IsNotifyItemPostPaint(row, state, data);
  look.text = self->TextColorForItem(row, state, data);
  look.background = self->BkColorForItem(row, state, data);
  if (const QFont* font = self->FontForItem(row, state, data)) {
    look.font = *font;
    post = true;
  }
  painter->save();
  // OnItemDraw is reached only when IsItemDraw agrees. If it then answers true, the base drawRow
  // is skipped and no cell hook runs for this row.
  const bool drawn =
      self->IsItemDraw(row, state, data) && self->OnItemDraw(painter, row, state, data);
  painter->restore();
  if (!drawn) {
    // Cells are drawn by the delegate, which reads the row's look.
    row_ = look;
    QTreeWidget::drawRow(painter, option, index);
  }
  // The row's font and colours end with the row, post-paint or not.
  row_ = {};
  if (post && self->IsItemPostDraw()) self->OnItemPostDraw(painter, row, state, data);
  m_nCurItem = m_nCurSubItem = -1;
}

// ---- the header with hosted controls -------------------------------------------------------

CHeaderCtrlEx::CHeaderCtrlEx(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  connect(this, &QHeaderView::sectionResized, this, &CHeaderCtrlEx::UpdateCustomCtrlPos);
  connect(this, &QHeaderView::sectionMoved, this, &CHeaderCtrlEx::UpdateCustomCtrlPos);
  connect(this, &QHeaderView::geometriesChanged, this, &CHeaderCtrlEx::UpdateCustomCtrlPos);
}

CHeaderCtrlEx::~CHeaderCtrlEx() = default;

// Scales the normal height and drops the fraction: 20 with a factor of 1.2 gives 24.
QSize CHeaderCtrlEx::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  if (m_bHeightChanged) size.setHeight(static_cast<int>(size.height() * factor_));
  return size;
}

BOOL CHeaderCtrlEx::ChangeHeight(float factor) {
  // The title font is taken only while the header has its normal height, so a second change of
  // factor keeps the font from before the first.
  if (!m_bHeightChanged) m_fontText = font();
  factor_ = factor;
  m_bHeightChanged = factor != 1.0f ? 1 : 0;
  updateGeometry();
  // Reaches UpdateCustomCtrlPos through the connection made in the constructor, so hosted controls
  // follow the new height.
  emit geometriesChanged();
  viewport()->update();
  return m_bHeightChanged;
}

// Without a known control height the control gets the lower half, otherwise a band of that height
// ending at the same bottom. For a column at 0, 100 wide and 40 high, the corners are (2, 20) and
// (96, 37); with a control height of 22 the top becomes 38 - 22 = 16. The final - 1 is there
// because QRect counts its bottom right corner as inside.
QRect CHeaderCtrlEx::GetCustomCtrlRect(int column) const {
  if (column < 0 || column >= count()) return {};
  QRect r(sectionViewportPosition(column), 0, sectionSize(column), height());
  if (m_nCtrlHeight == 0) r.setTop(r.top() + r.height() / 2);
  int left = r.left() + 2, top = r.top(), right = r.left() + r.width() - 3,
      bottom = r.top() + r.height() - 2;
  if (m_nCtrlHeight != 0) top = bottom - m_nCtrlHeight;
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QWidget* CHeaderCtrlEx::GetCustomCtrl(int column) const {
  return column >= 0 && column < static_cast<int>(m_arrCtrls.size()) ? m_arrCtrls[column].data()
                                                                     : nullptr;
}

// The header becomes the control's parent and so deletes it with itself. The array holds QPointer
// entries, so a control destroyed elsewhere reads as null.
BOOL CHeaderCtrlEx::SetCustomCtrl(int column, QWidget* control) {
  if (!control || column < 0 || column >= count()) return 0;
  if (static_cast<int>(m_arrCtrls.size()) <= column) m_arrCtrls.resize(column + 1);
  m_arrCtrls[column] = control;
  control->setParent(this);
  if (!m_bHeightChanged) ChangeHeight(1.2f);
  // The hosted controls sit on a tint between the button face and its highlight.
  if (!m_brCtrlBk.isValid()) {
    const QColor face = palette().color(QPalette::Button);
    const QColor light = palette().color(QPalette::Light);
    // Moves each channel 1/2.2 of the way from face to highlight and truncates: 200 and 250 give
    // 222.
    auto mid = [](int f, int l) { return static_cast<int>(f + (l - f) / 2.2); };
    m_brCtrlBk = QColor(mid(face.red(), light.red()), mid(face.green(), light.green()),
                        mid(face.blue(), light.blue()));
  }
  QPalette pal = control->palette();
  pal.setColor(QPalette::Base, m_brCtrlBk);
  pal.setColor(QPalette::Text, palette().color(QPalette::WindowText));
  control->setPalette(pal);
  control->setGeometry(GetCustomCtrlRect(column));
  control->show();
  // A combo box keeps its own height; other controls take their band.
  const int height =
      qobject_cast<QComboBox*>(control) ? control->sizeHint().height() : control->height();
  if (m_nCtrlHeight == 0) {
    m_nCtrlHeight = height;
  } else if (m_nCtrlHeight < height) {
    // The tallest control sets the band for all columns, so the ones placed earlier must be moved
    // as well.
    m_nCtrlHeight = height;
    UpdateCustomCtrlPos();
  }
  return 0;
}

// Indexes are logical columns, so a control travels with its section when the user drags it.
// Columns without a control are skipped.
void CHeaderCtrlEx::UpdateCustomCtrlPos() {
  for (size_t i = 0; i < m_arrCtrls.size(); ++i)
    if (m_arrCtrls[i]) m_arrCtrls[i]->setGeometry(GetCustomCtrlRect(static_cast<int>(i)));
}

void CHeaderCtrlEx::resizeEvent(QResizeEvent* event) {
  QHeaderView::resizeEvent(event);
  UpdateCustomCtrlPos();
}

void CHeaderCtrlEx::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!m_bHeightChanged) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  // The title keeps to the upper part; the hosted control sits below it.
  painter->save();
  painter->fillRect(rect, palette().color(QPalette::Button));
  painter->setPen(palette().color(QPalette::Dark));
  painter->drawLine(rect.topRight(), rect.bottomRight());
  painter->setFont(m_fontText);
  painter->setPen(palette().color(QPalette::WindowText));
  // Without a model the title is empty; a long one is cut to 255 characters below.
  const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : "";
  painter->drawText(rect.adjusted(4, 2, -4, -4),
                    Qt::AlignTop | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextExpandTabs,
                    text.left(255));
  painter->restore();
}

}  // namespace common
