#include "ToolsBox.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

#include "Pictures.h"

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

}  // namespace

CToolsComboBox::CToolsComboBox(QWidget* parent) : QComboBox(parent) {
  setIconSize(QSize(kToolImageSize, kToolImageSize));
  setItemDelegate(new EntryDelegate(this));
}

const std::vector<QPixmap>& CToolsComboBox::ToolImages() {
  static const std::vector<QPixmap> images =
      PictureCells(picture::kToolKinds, QSize(kToolImageSize, kToolImageSize));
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
