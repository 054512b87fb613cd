#pragma once
// Split bars: thin separators between two (or three) windows that the user drags; the
// split is kept as a factor (the first window's share of the span) that a dialog saves
// and applies again when it is resized or reopened.
//
// The drag is a modal loop: the moving separator is shown as a rubber band, the mouse is
// followed until the left button is released; a right click or Escape cancels it.
#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QMainWindow;
class QRubberBand;

namespace common {

// The modal mouse-tracking loop of a split drag.
class CWinDrag {
 public:
  CWinDrag() = default;
  virtual ~CWinDrag();
  CWinDrag(const CWinDrag&) = delete;
  CWinDrag& operator=(const CWinDrag&) = delete;

  // Drags the separator `separator` (in `window`'s coordinates) along x (vertical) or y
  // within the limits (minimum, maximum) measured from the window's nearer edge. True
  // when ended by releasing the left button, false when cancelled.
  virtual bool DragHV(QWidget* window, const QRect& separator, bool vertical, QPoint limits,
                      QPoint startGlobal);
  // Drags the window's outline from the start point (global); the window of the drop class
  // under the last point, or null when cancelled or over none. The status prompt set by
  // SetStartDragPrompt shows in the frame's status bar meanwhile.
  virtual QWidget* Drag(QWidget* window, const QMetaObject* dropClass, QPoint startGlobal);
  // Widens or narrows the window's outline by its right edge; true when ended by the left
  // button.
  virtual bool DragRightSide(QWidget* window, QPoint startGlobal);
  // The window of the class at the global point: the one under it, a child under it (hidden
  // and disabled ones included), or its nearest parent of the class; null without a class.
  virtual QWidget* GetDropWindow(const QMetaObject* dropClass, QPoint globalPoint) const;
  // Shows a 2-pixel frame just inside the window's client area; a second call removes it.
  virtual void DrawFocusFrame(QWidget* window);
  virtual void SetStartDragPrompt(QMainWindow* frame, int stringId);
  // One mouse point, in global coordinates: the outline follows within the limits.
  void Move(QPoint globalPoint);
  bool Track();
  void EndDrag() { CancelLoop(); }
  void CancelLoop();

  QRect m_rcOutline;  // global coordinates
  QPoint m_ptLast;
  QRect m_rcLimits;  // x from left to right, y from top to bottom
  bool m_bVertical = false;
  bool m_bSplitMode = false;
  bool m_bRightSideMode = false;
  const QMetaObject* m_pDropClass = nullptr;
  QString m_strSavedPrompt;
  int m_nPromptID = 0;
  QPointer<QMainWindow> m_pPromptFrame;

 private:
  void SaveOldPrompt();
  void RestoreOldPrompt();
  void SendPrompt(int stringId);
  QPointer<QRubberBand> band_;
};

// 1 vertical separators (windows side by side), 0 horizontal, -1 from the separator's shape.
float SplitConnectedWindows(QWidget* parent, QWidget* first, QWidget* second, QWidget* separator,
                            QPoint point, int orientation);
void ApplySplitFactor(QWidget* parent, QWidget* first, QWidget* second, QWidget* separator,
                      float factor, int orientation);
void ApplySplitFactor3(QWidget* parent, QWidget* first, QWidget* second, QWidget* third,
                       QWidget* separator1, QWidget* separator2, float factor1, float factor2,
                       int orientation);

// The plain splitter window of dialogs: a static frame with no cursor of its own, so that
// the cursor its owner sets while over it is the one shown.
class CSplitter : public QFrame {
  Q_OBJECT
 public:
  explicit CSplitter(QWidget* parent = nullptr) : QFrame(parent) {}
};

// A separator that runs the drag itself. Connected to two windows and a factor, it splits
// them and stores the factor; unconnected, it reports the move through EndSplit.
class CSplitBar : public QWidget {
  Q_OBJECT
 public:
  explicit CSplitBar(QWidget* parent = nullptr);
  // A visible child of the parent at the rectangle, control id 100.
  bool Create(QWidget* parent, const QRect& rect, int verticalAlways);
  void SetLimits(int minimum, int maximum) {
    m_nMin = minimum;
    m_nMax = maximum;
  }
  // All three are kept only when none is null.
  void SetConnectedWindows(QWidget* first, QWidget* second, float* factor);

  int m_nVerticalAlways = 0;
  int m_nMin = -400;
  int m_nMax = 400;
  QPointer<QWidget> m_pFirst;
  QPointer<QWidget> m_pSecond;
  float* m_pFactor = nullptr;
  int m_nLastMoveH = 0;
  int m_nLastMoveV = 0;

 signals:
  void EndSplit(CSplitBar* bar);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace common
