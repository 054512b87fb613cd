#include "ToolsBox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace ncpanel {

namespace {

// Entries as tall as their text plus 2 pixels, the tool picture before the text.
class EntryDelegate : public QStyledItemDelegate {
 public:
  explicit EntryDelegate(CToolsComboBox* box) : QStyledItemDelegate(box), box_(box) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(box_->MeasureItem(), kToolImageSize + 2));
    return size;
  }

 private:
  CToolsComboBox* box_;
};

constexpr int kToolKindCount = 19;  // 18 kinds and "none"

}  // namespace

CToolsComboBox::CToolsComboBox(QWidget* parent) : QComboBox(parent) {
  setIconSize(QSize(kToolImageSize, kToolImageSize));
  setItemDelegate(new EntryDelegate(this));
}

const std::vector<QPixmap>& CToolsComboBox::ToolImages() {
  static const std::vector<QPixmap> images = [] {
    std::vector<QPixmap> out;
    for (int kind = 0; kind < kToolKindCount; ++kind) {
      QPixmap cell(kToolImageSize, kToolImageSize);
      cell.fill(Qt::transparent);
      if (kind > 0) {
        QPainter p(&cell);
        p.setBrush(QColor::fromHsv((kind * 53) % 360, 170, 200));
        p.setPen(QColor(60, 60, 60));
        // A shank and a cutting end, the end's shape told apart by the kind's colour.
        p.drawRect(4, 0, 3, 5);
        p.drawRect(2, 5, 7, 5);
      }
      out.push_back(cell);
    }
    return out;
  }();
  return images;
}

void CToolsComboBox::ResetContent() {
  clear();
  m_toolImageIndex.clear();
}

void CToolsComboBox::AddEntry(const QString& text, const QVariant& data, int image) {
  const auto& images = ToolImages();
  if (image > 0 && image < static_cast<int>(images.size()))
    addItem(QIcon(images[static_cast<size_t>(image)]), text, data);
  else
    addItem(text, data);
  m_toolImageIndex.push_back(image);
}

int CToolsComboBox::MeasureItem() const {
  const QRect text = fontMetrics().boundingRect(QRect(0, 0, std::max(width(), 1), 1000),
                                                Qt::TextSingleLine, "T1_pqj");
  return text.height() + 2;
}

bool CToolsComboBox::IsDroppedDown() const {
  return view() && view()->isVisible();
}

void CToolsComboBox::showPopup() {
  if (onDropDown) onDropDown();
  QComboBox::showPopup();
}

void CToolsComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  if (onFocusLost) onFocusLost();
}

}  // namespace ncpanel
