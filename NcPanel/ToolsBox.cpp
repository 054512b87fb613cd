/*
 * Keeps a list of tool-kind numbers in step with the combo box's entries, so the same pictures can
 * be put on another choice later. Entries must be added and emptied through this class, since an
 * entry's position is the only link between the two. Opening the list and losing the focus are
 * passed on to callbacks that may be unset.
 */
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
    // The picture needs 11 + 2 = 13 pixels, so a small font cannot make an entry lower than that.
    size.setHeight(std::max(box_->MeasureItem(), kToolImageSize + 2));
    return size;
  }

 private:
  CToolsComboBox* box_;
};

}  // namespace

CToolsComboBox::CToolsComboBox(QWidget* parent) : QComboBox(parent) {
  setIconSize(QSize(kToolImageSize, kToolImageSize));
  // The box is also the delegate's parent, which ties the delegate's life to the box it measures
  // with.
  setItemDelegate(new EntryDelegate(this));
}

const std::vector<QPixmap>& CToolsComboBox::ToolImages() {
  // Cut on the first call and then shared by all boxes; pixmaps need the application object to
  // exist by then.
  static const std::vector<QPixmap> images =
      PictureCells(picture::kToolKinds, QSize(kToolImageSize, kToolImageSize));
  return images;
}

void CToolsComboBox::ResetContent() {
  clear();
  m_toolImageIndex.clear();
}

QIcon CToolsComboBox::KindIcon(int kind) {
  const auto& images = ToolImages();
  return kind > 0 && kind < static_cast<int>(images.size())
             ? QIcon(images[static_cast<size_t>(kind)])
             : QIcon();
}

void CToolsComboBox::AddEntry(const QString& text, const QVariant& data, int image) {
  addItem(KindIcon(image), text, data);
  m_toolImageIndex.push_back(image);
}

void CToolsComboBox::ShowPicturesIn(QComboBox* choice) const {
  if (!choice) return;
  choice->setIconSize(iconSize());
  // With lists of different length, the surplus entries of the longer one are left alone.
  const int n = std::min(choice->count(), static_cast<int>(m_toolImageIndex.size()));
  for (int i = 0; i < n; ++i)
    choice->setItemIcon(i, KindIcon(m_toolImageIndex[static_cast<size_t>(i)]));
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
  // Called before the list opens, so entries the callback changes are already in it when it shows.
  if (onDropDown) onDropDown();
  QComboBox::showPopup();
}

void CToolsComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  if (onFocusLost) onFocusLost();
}

}  // namespace ncpanel
