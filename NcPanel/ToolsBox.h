#pragma once
// The tools box: a drop-down list of the job's tools, each entry with a small picture of
// its tool kind, and the owner of the fly-out that shows the chosen tool's data.
#include <QComboBox>
#include <QPixmap>
#include <functional>
#include <vector>

#include "AdvancedToolTip.h"

namespace ncpanel {

// The width and height of a tool-kind picture.
inline constexpr int kToolImageSize = 11;

class CToolsComboBox : public QComboBox, public common::AdvancedToolTipOwner {
 public:
  explicit CToolsComboBox(QWidget* parent = nullptr);

  // Empties the box and the picture indexes.
  void ResetContent();
  // Adds an entry with its item data and tool-kind picture (0: none).
  void AddEntry(const QString& text, const QVariant& data, int image);
  // The tool-kind picture of each entry, by entry position.
  const std::vector<int>& ToolImageIndex() const { return m_toolImageIndex; }
  // One picture per tool kind (0 stands for none and is empty).
  static const std::vector<QPixmap>& ToolImages();
  // The picture of a tool kind; none for 0 or a kind without one.
  static QIcon KindIcon(int kind);
  // Gives a choice whose entries are this box's tool entries, in order, their pictures.
  void ShowPicturesIn(QComboBox* choice) const;
  // The height of an entry: the text "T1_pqj" in the box's font, plus 2 pixels.
  int MeasureItem() const;
  // Whether the list is dropped down.
  bool IsDroppedDown() const;

  // What the palette does when the list is about to drop down and when the box loses the
  // focus, and how it sizes and draws the fly-out.
  std::function<void()> onDropDown;
  std::function<void()> onFocusLost;
  std::function<bool(QPainter*, QSize&)> tipSize;
  std::function<bool(QPainter*, const QSize&)> tipDraw;

  bool GetSize(QPainter* painter, QSize& size) override {
    return tipSize && tipSize(painter, size);
  }
  bool Draw(QPainter* painter, const QSize& size) override {
    return tipDraw && tipDraw(painter, size);
  }

 protected:
  void showPopup() override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::vector<int> m_toolImageIndex;
};

}  // namespace ncpanel
