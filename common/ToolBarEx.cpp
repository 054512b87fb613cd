/*
 * Lets one tool-bar button stand for a group of commands, with a popup to pick another. A press
 * starts a hold timer; when it fires, OpenFlyOut builds the popup from the registered group table.
 * Highlighting an item stores its id and picture in two process-wide variables and starts the
 * tip's timer. Choosing an item emits Command; the receiver then calls UpdateFlyOutButtons on its
 * bars, which copies the stored pair onto the fly-outs whose group holds that command. The popup's
 * destructor reports back through FlyOutDone, which ends the tip and raises the buttons.
 */
#include "ToolBarEx.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>
#include <map>

namespace common {

// Forms a pair with SharedIcon(): Highlighted and ActivateFlyOutButton write both together, and
// UpdateFlyOutButtons trusts that the picture belongs to this id.
UINT g_nIDLastFlyOutItem = 0;

namespace {
struct Group {
  std::vector<UINT> commands;
  QPixmap strip;
};
// Built on the first call, so registration does not depend on the order in which source files
// initialise their globals. The map has no lock.
std::map<UINT, Group>& Groups() {
  static std::map<UINT, Group> groups;
  return groups;
}
std::map<UINT, QString>& Texts() {
  static std::map<UINT, QString> texts;
  return texts;
}
// The picture of the popup item last highlighted.
QIcon& SharedIcon() {
  static QIcon icon;
  return icon;
}
// Zero is refused first because separators are stored as 0 and would otherwise match.
bool GroupHolds(UINT groupId, UINT command) {
  const std::vector<UINT> commands = ToolBarGroupCommands(groupId);
  return command != 0 && std::find(commands.begin(), commands.end(), command) != commands.end();
}
// Pictures are drawn on a light grey that is their transparent colour.
const QColor kMaskColour(0xC0, 0xC0, 0xC0);
}  // namespace

void RegisterToolBarGroup(UINT groupId, std::vector<UINT> commands, const QPixmap& strip) {
  Groups()[groupId] = Group{std::move(commands), strip};
}

void RegisterCommandText(UINT command, const QString& text) {
  Texts()[command] = text;
}

QString CommandText(UINT command) {
  auto it = Texts().find(command);
  return it == Texts().end() ? QString() : it->second;
}

std::vector<UINT> ToolBarGroupCommands(UINT groupId) {
  auto it = Groups().find(groupId);
  return it == Groups().end() ? std::vector<UINT>() : it->second.commands;
}

// With commands {10, 0, 11} and a 16 px width, command 11 has index 1, as the 0 is not counted,
// and its picture starts at x = 16. At a pixel ratio of 2 the cell is 32 device pixels wide and
// starts at 32.
QIcon CToolBarEx::GetToolBarButtonIcon(UINT groupId, UINT command, int imageWidth) {
  auto it = Groups().find(groupId);
  if (groupId == 0 || command == 0 || imageWidth <= 0 || it == Groups().end()) return {};
  // The picture's index counts the commands before it, not the separators.
  int index = 0;
  for (UINT id : it->second.commands) {
    if (id == command) {
      // A strip drawn for a high-density screen holds its cells at that density.
      const QPixmap& strip = it->second.strip;
      const int width = qRound(imageWidth * strip.devicePixelRatio());
      // A strip too short for this cell gives a null icon instead of a partly empty picture;
      // SetFlyOut tests for that and keeps the old picture.
      if ((index + 1) * width > strip.width()) return {};
      QPixmap image = strip.copy(index * width, 0, width, strip.height());
      image.setDevicePixelRatio(strip.devicePixelRatio());
      image.setMask(image.createMaskFromColor(kMaskColour));
      return QIcon(image);
    }
    if (id != 0) ++index;
  }
  return {};
}

// ---- bar buttons ---------------------------------------------------------------------------

CToolBarButton::CToolBarButton(CToolBarEx* bar, UINT command)
    : QToolButton(bar), m_nCommand(command), bar_(bar) {
  setAutoRaise(true);
  // A mouse click does not take the focus from the window being worked in; Tab still reaches the
  // button, which Alt+Down needs.
  setFocusPolicy(Qt::TabFocus);
  setToolTip(CommandText(command));
  // The command is read at click time, so a button whose command was replaced by a fly-out choice
  // sends the new one.
  connect(this, &QToolButton::clicked, bar, [this] { emit bar_->Command(m_nCommand); });
}

QRect CToolBarButton::MarkerRect() const {
  return QRect(width() - 6, height() - 6, 6, 6);
}

void CToolBarButton::paintEvent(QPaintEvent* event) {
  QToolButton::paintEvent(event);
  if (!m_nGroup) return;
  // A small corner triangle says that the button opens a group.
  const QRect r = MarkerRect();
  QPainter painter(this);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette().color(QPalette::ButtonText));
  // QRect::right() and bottom() lie one pixel inside the edge, hence the + 1. On a 23 x 22 button
  // the corners are (23, 16), (23, 22) and (17, 22).
  const QPoint points[] = {QPoint(r.right() + 1, r.top()), QPoint(r.right() + 1, r.bottom() + 1),
                           QPoint(r.left(), r.bottom() + 1)};
  painter.drawPolygon(points, 3);
}

void CToolBarButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) bar_->PressFlyOut(this);
  QToolButton::mousePressEvent(event);
}

void CToolBarButton::mouseReleaseEvent(QMouseEvent* event) {
  // Skipping the base class's release handling is what keeps clicked, and so Command, from being
  // emitted after a hold.
  const bool opened = bar_->popup_ && bar_->GetButton(bar_->m_iPressedFlyOut) == this;
  bar_->ReleaseFlyOut();
  if (opened) {
    // The popup took this press: the button's own command does not run.
    setDown(false);
    return;
  }
  QToolButton::mouseReleaseEvent(event);
}

void CToolBarButton::keyPressEvent(QKeyEvent* event) {
  if (m_nGroup && event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
    const auto& buttons = bar_->buttons_;
    bar_->OpenFlyOut(
        static_cast<int>(std::find(buttons.begin(), buttons.end(), this) - buttons.begin()));
    return;
  }
  QToolButton::keyPressEvent(event);
}

// ---- the bar -------------------------------------------------------------------------------

CToolBarEx::CToolBarEx(QWidget* parent) : QToolBar(parent) {
  setIconSize(QSize(16, 16));
  // The id is captured by an initialiser because a structured binding cannot be captured by name
  // before C++20. Each timer fires once per start.
  for (auto [timer, id, ms] : {std::tuple{&openTimer_, kOpenTimer, kFlyOutDelayMs},
                               {&tipTimer_, kTipTimer, kTipDelayMs},
                               {&tipHideTimer_, kTipHideTimer, kTipShowMs}}) {
    timer->setSingleShot(true);
    timer->setInterval(ms);
    connect(timer, &QTimer::timeout, this, [this, id = id] { OnTimer(id); });
  }
}

// The popup goes while the bar's members still exist, since its destructor calls FlyOutDone, which
// uses the timers and buttons_.
CToolBarEx::~CToolBarEx() {
  delete popup_.data();
}

CToolBarButton* CToolBarEx::AddButton(UINT command, const QIcon& icon) {
  if (command == 0) {
    addSeparator();
    // A null entry holds the separator's place, so code that walks buttons_ must test each
    // pointer.
    buttons_.push_back(nullptr);
    return nullptr;
  }
  auto* button = new CToolBarButton(this, command);
  button->setIcon(icon);
  button->setIconSize(iconSize());
  addWidget(button);
  buttons_.push_back(button);
  return button;
}

CToolBarButton* CToolBarEx::GetButton(int index) const {
  return index >= 0 && index < GetButtonCount() ? buttons_[index] : nullptr;
}

// Group 0 turns the button back into an ordinary one. Command 0 changes the group but leaves the
// command, picture and tip as they were.
BOOL CToolBarEx::SetFlyOut(int index, UINT groupId, UINT command) {
  CToolBarButton* button = GetButton(index);
  if (!button) return 0;
  button->m_nGroup = groupId;
  if (command) {
    const QIcon icon = GetToolBarButtonIcon(groupId, command);
    if (!icon.isNull()) button->setIcon(icon);
    button->m_nCommand = command;
    button->setToolTip(CommandText(command));
  }
  button->update();
  return 1;
}

BOOL CToolBarEx::IsFlyOut(int index) const {
  const CToolBarButton* button = GetButton(index);
  return button && button->m_nGroup != 0 ? 1 : 0;
}

// A command other than the last highlighted one changes no button, because SharedIcon() would show
// the wrong picture for it. The pressed index is cleared either way.
void CToolBarEx::UpdateFlyOutButtons(UINT command) {
  if (command != 0 && command == g_nIDLastFlyOutItem) {
    for (CToolBarButton* button : buttons_)
      if (button && button->m_nGroup && GroupHolds(button->m_nGroup, command)) {
        button->m_nCommand = command;
        button->setIcon(SharedIcon());
        button->setToolTip(CommandText(command));
      }
  }
  m_iPressedFlyOut = -1;
}

BOOL CToolBarEx::ActivateFlyOutButton(UINT command) {
  BOOL changed = 0;
  // Command 0 walks an empty list, so nothing changes and the result is 0.
  for (CToolBarButton* button : command ? buttons_ : std::vector<CToolBarButton*>()) {
    if (!button || !button->m_nGroup || !GroupHolds(button->m_nGroup, command)) continue;
    SharedIcon() = GetToolBarButtonIcon(button->m_nGroup, command);
    // Recording the id with its picture lets a later UpdateFlyOutButtons call for the same command
    // bring other bars into line.
    g_nIDLastFlyOutItem = command;
    button->m_nCommand = command;
    button->setIcon(SharedIcon());
    button->setToolTip(CommandText(command));
    changed = 1;
  }
  m_iPressedFlyOut = -1;
  return changed;
}

// The index is recorded for ordinary buttons too, but the hold timer starts just for a fly-out.
void CToolBarEx::PressFlyOut(CToolBarButton* button) {
  const auto it = std::find(buttons_.begin(), buttons_.end(), button);
  m_iPressedFlyOut = static_cast<int>(it - buttons_.begin());
  if (button->m_nGroup) openTimer_.start();
}

// A release before the 300 ms are over stops the popup from opening. The pressed index stays set
// until a command is handled.
void CToolBarEx::ReleaseFlyOut() {
  openTimer_.stop();
}

QTimer* CToolBarEx::TimerOf(int id) {
  return id == kOpenTimer ? &openTimer_ : id == kTipTimer ? &tipTimer_ : &tipHideTimer_;
}

bool CToolBarEx::IsTimerActive(int id) const {
  return const_cast<CToolBarEx*>(this)->TimerOf(id)->isActive();
}

QMenu* CToolBarEx::FlyOutMenu() const {
  return popup_.data();
}

// Does nothing for a separator, an index out of range, an ordinary button or while a popup is
// still alive.
void CToolBarEx::OpenFlyOut(int index) {
  openTimer_.stop();
  CToolBarButton* button = GetButton(index);
  if (!button || !button->m_nGroup || popup_) return;
  // Must come before the menu is constructed: its constructor reads this index to take its item
  // size from the pressed button.
  m_iPressedFlyOut = index;
  auto* menu = new CButtonPopupMenu(this);
  if (!menu->AppendFromToolBar(button->m_nGroup, iconSize().width())) {
    // The destructor still runs FlyOutDone, which raises the bar's fly-out buttons.
    delete menu;
    return;
  }
  popup_ = menu;
  button->setDown(true);
  connect(menu, &QMenu::triggered, this,
          [this](QAction* action) { emit Command(action->data().toUInt()); });
  connect(menu, &QMenu::hovered, this, [this, menu](QAction* action) {
    // Separators carry no command, so passing over one keeps the last highlighted id and picture.
    if (!action->isSeparator())
      Highlighted(action->data().toUInt(), action->icon(), menu->actionGeometry(action).width());
  });
  // QMenu hides before it emits triggered, so deletion waits for the event loop. Once the menu is
  // gone popup_ becomes null and another popup can open.
  connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
  menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void CToolBarEx::FlyOutDone() {
  tipTimer_.stop();
  tipHideTimer_.stop();
  if (tip_) tip_->hide();
  for (CToolBarButton* button : buttons_)
    if (button && button->m_nGroup) button->setDown(false);
}

// Each new highlight restarts the 50 ms delay, so moving quickly across items shows no tip until
// the highlight rests.
void CToolBarEx::Highlighted(UINT command, const QIcon& icon, int itemWidth) {
  SharedIcon() = icon;
  g_nIDLastFlyOutItem = command;
  tipTimer_.stop();
  if (tip_) tip_->hide();
  tipCommand_ = command;
  tipPoint_ = QCursor::pos() + QPoint(itemWidth, 0);
  tipTimer_.start();
}

void CToolBarEx::OnTimer(int id) {
  // Needed when OnTimer is called directly, as the timer may then still be running.
  TimerOf(id)->stop();
  if (id == kOpenTimer) {
    if (m_iPressedFlyOut >= 0) OpenFlyOut(m_iPressedFlyOut);
  } else if (id == kTipTimer) {
    if (!tipCommand_) return;
    // One tip window is created on first use and reused for later items.
    if (!tip_) tip_ = new AFX_TOOLTIP(this);
    tip_->m_nCommand = tipCommand_;
    tip_->m_ptAnchor = tipPoint_;
    tip_->SetText(CommandText(tipCommand_));
    tip_->show();
    tipHideTimer_.start();
  } else {
    tipTimer_.stop();
    if (tip_) tip_->hide();
  }
}

// ---- the popup -----------------------------------------------------------------------------

namespace {
// Sizes and draws the popup's items through the popup itself.
class PopupStyle : public QProxyStyle {
 public:
  explicit PopupStyle(CButtonPopupMenu* menu) : menu_(menu) {}
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    // Other widgets and other elements fall through to the base style.
    if (type == CT_MenuItem && widget == menu_)
      if (auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
        return menu_->MeasureItem(item->menuItemType == QStyleOptionMenuItem::Separator);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_MenuItem && widget == menu_)
      if (auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        menu_->DrawItem(painter, *item);
        return;
      }
    QProxyStyle::drawControl(element, option, painter, widget);
  }

 private:
  CButtonPopupMenu* menu_;
};
}  // namespace

CButtonPopupMenu::CButtonPopupMenu(CToolBarEx* bar) : QMenu(bar), m_pToolBar(bar) {
  auto* style = new PopupStyle(this);
  // setStyle does not take ownership, so the menu is made the style's parent and deletes it.
  style->setParent(this);
  setStyle(style);
  const CToolBarButton* pressed = bar ? bar->GetButton(bar->m_iPressedFlyOut) : nullptr;
  // Without a pressed button, 16 x 16 icons give 23 x 22, the same as the fixed size used without
  // a bar.
  m_sizeButton = pressed ? pressed->size() : bar ? bar->iconSize() + QSize(7, 6) : QSize(23, 22);
}

CButtonPopupMenu::~CButtonPopupMenu() {
  if (m_pToolBar) m_pToolBar->FlyOutDone();
}

QSize CButtonPopupMenu::MeasureItem(bool separator) const {
  // Every item keeps its width, whether or not the group has separators.
  const int check = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
  const int imageWidth = m_pToolBar ? m_pToolBar->iconSize().width() : 16;
  // With a 23 px button, a 13 px check mark and 16 px pictures, 23 - 13 + 7 = 17 is less than 16 +
  // 2, so the item is 18 px wide.
  const int width = std::max(m_sizeButton.width() - check + 7, imageWidth + 2);
  return QSize(width, separator ? 4 : m_sizeButton.height());
}

BOOL CButtonPopupMenu::AppendFromToolBar(UINT groupId, int imageWidth) {
  const std::vector<UINT> commands = ToolBarGroupCommands(groupId);
  if (groupId == 0 || commands.empty()) return 0;
  for (UINT id : commands) {
    if (id == 0) {
      addSeparator();
      m_bSeparator = 1;
      continue;
    }
    QAction* action =
        addAction(CToolBarEx::GetToolBarButtonIcon(groupId, id, imageWidth), QString());
    // The hovered and triggered handlers read the command back from here.
    action->setData(id);
    action->setCheckable(true);
    action->setToolTip(CommandText(id));
    // These values stand when UpdateCommandUI is unset or leaves them alone. The popup is refilled
    // at each opening, so the states are asked for anew.
    bool enabled = true, checked = false;
    if (m_pToolBar && m_pToolBar->UpdateCommandUI)
      m_pToolBar->UpdateCommandUI(id, &enabled, &checked);
    action->setEnabled(enabled);
    action->setChecked(checked);
  }
  return 1;
}

void CButtonPopupMenu::DrawItem(QPainter* painter, const QStyleOptionMenuItem& option) const {
  const QRect item = option.rect;
  painter->fillRect(item, option.palette.color(QPalette::Button));
  if (option.menuItemType == QStyleOptionMenuItem::Separator) return;
  const QRect button(item.x() + (item.width() - m_sizeButton.width() - 1) / 2,
                     item.y() + (item.height() - m_sizeButton.height()) / 2, m_sizeButton.width(),
                     m_sizeButton.height());
  const bool highlighted = option.state & QStyle::State_Selected;
  const bool enabled = option.state & QStyle::State_Enabled;
  const bool checked = option.checked;
  const QSize icon = m_pToolBar ? m_pToolBar->iconSize() : QSize(16, 16);
  // A 24 x 22 item with a 16 px picture puts it at (3, 3) from the item's corner. Highlighting
  // lifts it to (2, 2), a check presses it to (4, 4), and highlighting wins when both apply.
  QPoint at(item.x() + (item.width() - icon.width() - 1) / 2,
            item.y() + (item.height() - icon.height()) / 2);
  if (highlighted)
    at -= QPoint(1, 1);
  else if (checked)
    at += QPoint(1, 1);
  painter->drawPixmap(at, option.icon.pixmap(icon, enabled ? QIcon::Normal : QIcon::Disabled));
  if (highlighted) {
    // A raised frame around the button.
    const QRect r = button.adjusted(0, 0, -1, -1);
    painter->setPen(option.palette.color(QPalette::Light));
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.topLeft(), r.bottomLeft());
    painter->setPen(option.palette.color(QPalette::Dark));
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
  }
}

}  // namespace common
