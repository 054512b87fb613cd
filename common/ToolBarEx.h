#pragma once
// Tool bars with fly-out buttons. A fly-out button stands for a group of commands; holding
// it down for 300 ms (or Alt+Down while it has the focus) opens a popup of the group's
// pictures, and the command last chosen there becomes the button's command and picture,
// on every bar that holds the group. A short click runs the button's current command.
//
// A group is a small table registered once per process: its command ids in order (0 for a
// separator), one picture per command in a strip of equal-width images, and the commands'
// texts for the popup's tip.
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <vector>

#include "AdvancedToolTip.h"
#include "CommonTypes.h"

namespace common {

using UINT = unsigned;

// Registers the group `groupId`: its command ids (0 for a separator) and a strip of
// pictures, one per command (16 px wide in the bars); replaces an earlier table of the id.
void RegisterToolBarGroup(UINT groupId, std::vector<UINT> commands, const QPixmap& strip);
// The text of a command, as its tip shows it.
void RegisterCommandText(UINT command, const QString& text);
QString CommandText(UINT command);
// The group's command ids (0 for separators); empty for an unknown group.
std::vector<UINT> ToolBarGroupCommands(UINT groupId);

// The command last highlighted in a fly-out popup; 0 when none.
extern UINT g_nIDLastFlyOutItem;

class CToolBarEx;

// A bar button that knows its command and, for a fly-out, its group.
class CToolBarButton : public QToolButton {
  Q_OBJECT
 public:
  CToolBarButton(CToolBarEx* bar, UINT command);
  UINT m_nCommand;
  UINT m_nGroup = 0;  // the fly-out group; 0 for an ordinary button
  // Where the fly-out marker sits: 6 px up and left of the bottom-right corner.
  QRect MarkerRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CToolBarEx* bar_;
};

class CToolBarEx : public QToolBar {
  Q_OBJECT
 public:
  static constexpr int kFlyOutDelayMs = 300;  // timer 1111
  static constexpr int kTipDelayMs = 50;      // timer 990
  static constexpr int kTipShowMs = 3000;     // timer 991
  enum Timer { kOpenTimer = 1111, kTipTimer = 990, kTipHideTimer = 991 };

  explicit CToolBarEx(QWidget* parent = nullptr);
  ~CToolBarEx() override;

  // Appends a button of the command with its picture; 0 appends a separator. The index
  // counts separators, as the bar's button indexes do.
  CToolBarButton* AddButton(UINT command, const QIcon& icon = {});
  int GetButtonCount() const { return static_cast<int>(buttons_.size()); }
  CToolBarButton* GetButton(int index) const;

  // Makes the button a fly-out of the group; a given command becomes its command and picture.
  BOOL SetFlyOut(int index, UINT groupId, UINT command);
  BOOL IsFlyOut(int index) const;
  // The owner's call for every command it receives: the command last highlighted in a
  // popup becomes the command of every fly-out whose group holds it.
  void UpdateFlyOutButtons(UINT command);
  // Selecting a command by other means; TRUE when a button changed.
  BOOL ActivateFlyOutButton(UINT command);
  // The picture of a group's command, or a null icon.
  static QIcon GetToolBarButtonIcon(UINT groupId, UINT command, int imageWidth = 16);

  // Opens the popup of the fly-out button at the index (the 300 ms hold ends here).
  void OpenFlyOut(int index);
  // One tick of the bar's timers (the hold, the tip's delay and its end).
  void OnTimer(int id);
  // The fly-out's popup while it is open; its tip.
  QMenu* FlyOutMenu() const;
  AFX_TOOLTIP* FlyOutTip() const { return tip_; }
  bool IsTimerActive(int id) const;

  int m_iPressedFlyOut = -1;
  // The enabled and checked state of a command in a popup; all enabled when not set.
  std::function<void(UINT command, bool* enabled, bool* checked)> UpdateCommandUI;

 signals:
  // A command was chosen (a button click or a popup item).
  void Command(UINT command);

 private:
  friend class CToolBarButton;
  friend class CButtonPopupMenu;
  void PressFlyOut(CToolBarButton* button);
  void ReleaseFlyOut();
  void FlyOutDone();
  void Highlighted(UINT command, const QIcon& icon, int itemWidth);
  QTimer* TimerOf(int id);

  std::vector<CToolBarButton*> buttons_;
  QTimer openTimer_, tipTimer_, tipHideTimer_;
  QPointer<QMenu> popup_;
  QPointer<AFX_TOOLTIP> tip_;
  UINT tipCommand_ = 0;
  QPoint tipPoint_;
};

// The popup of a fly-out group: one picture per command, separators as thin gaps.
class CButtonPopupMenu : public QMenu {
  Q_OBJECT
 public:
  explicit CButtonPopupMenu(CToolBarEx* bar);
  ~CButtonPopupMenu() override;
  // Fills the popup from the group; FALSE for an unknown or empty group.
  BOOL AppendFromToolBar(UINT groupId, int imageWidth);
  // An item's size: the bar's button width less the check-mark width plus 7, the button
  // height; a separator is a thin gap.
  QSize MeasureItem(bool separator) const;
  // Draws a command item: its picture centred on the button face, raised when highlighted.
  void DrawItem(QPainter* painter, const QStyleOptionMenuItem& option) const;

  QPointer<CToolBarEx> m_pToolBar;
  BOOL m_bSeparator = 0;
  QSize m_sizeButton;
};

}  // namespace common
