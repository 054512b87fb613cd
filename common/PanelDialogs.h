#pragma once
// A stack of linked value sliders: each row holds a value between 0 and its maximum, and
// the chain keeps the values ascending from top to bottom (a row set above its
// neighbour below pushes it along). The rows live in a scrolled dialog.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QWidget>
#include <string>
#include <vector>

namespace common {

class CItemDlg : public QWidget {
  Q_OBJECT
 public:
  explicit CItemDlg(QWidget* parent = nullptr);
  // Spreads a value along the chain: rows below not above it and rows above not below it
  // take it.
  void UpdateAllItemDlg(int position, double value);
  // Shows the value in the text and the slider.
  void SetValue(double value);
  // The slider position of a value: 1000 × value / maximum, truncated.
  int PositionOf(double value) const;

  CItemDlg* m_pPrev = nullptr;
  CItemDlg* m_pNext = nullptr;
  double m_dMax = 0;
  double m_dValue = 0;
  std::string m_strFormat = "%.4f";
  QSlider* m_Slider;
  QLabel* m_Label;
  QLineEdit* m_Edit;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnSlider(int position);
  void OnTextEdited(const QString& text);
  QString Formatted(double value) const;
};

// Rows of CItemDlg in a frame (control 1004) that scrolls one row per line step.
class CScrolledDlg : public QWidget {
  Q_OBJECT
 public:
  explicit CScrolledDlg(QWidget* parent = nullptr);
  // Makes m_nItems rows, chained, in the frame, and sets the scroll range.
  void OnInitDialog();
  void ScrollMoveWnd(int position);
  QScrollBar* VerticalBar() const { return bar_; }

  std::vector<CItemDlg*> m_pItems;
  QWidget* m_pFrame;
  int m_nItems = 0;
  int m_nItemHeight = 0;
  int m_nPage = 0;
  int m_nPos = 0;

 private:
  QScrollBar* bar_;
};

// A dialog of depths: the scrolled rows of linked sliders take the place of its
// placeholder control 1016, with its id and rectangle.
class CDepthesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CDepthesDlg(QWidget* parent = nullptr);
  void OnInitDialog();

  CScrolledDlg* m_ScrolledDlg = nullptr;
  std::vector<double> m_arrDepths;
};

}  // namespace common
