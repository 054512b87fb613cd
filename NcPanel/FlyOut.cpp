// The tools box's fly-out: the chosen tool's number and name, its dimensions and a picture
// of its geometry, shown while the pointer rests on the box or its open list, or on the
// drawing for a while when the pointer comes onto it while a command with a setup panel
// runs. Timer 990 watches, timer 991 ends it.
#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "CamFolders.h"
#include "ComError.h"
#include "Controls.h"
#include "Glossary.h"
#include "HostWindow.h"
#include "NcPanelDlg.h"
#include "PaletteFailures.h"
#include "Pictures.h"
#include "StoreAccess.h"
#include "ToolInfo.h"
#include "ToolsBox.h"
#include "ViewWidget.h"

namespace ncpanel {

namespace {
constexpr int kFlyOutHideMs = 2500;
constexpr int kDefaultTip = 130;

// The geometry picture of a tool table; none for a table name that would leave the folder.
std::filesystem::path ToolGeometryFile(const std::string& table) {
  try {
    return files::CamRead("ToolGeometry/" + table + ".bmp");
  } catch (const com::ComError& e) {
    // No picture: the fly-out's drawing of the cutter shows the tool, and the status line
    // why its table's picture is not read.
    DisplayReadFailed(e);
    return {};
  }
}
}  // namespace

CToolsComboBox* CNcPanelDlg::ToolsCombo() const {
  return dynamic_cast<CToolsComboBox*>(toolsBox_.data());
}

void CNcPanelDlg::StartFlyOut(QWidget* w) {
  common::AdvancedToolTip_SetTimeOut(8);
  if (auto* box = ToolsCombo()) {
    box->onDropDown = [box] {
      box->view()->setMinimumWidth(common::ComboCalcDroppedWidth(box, box->font()));
    };
    box->onFocusLost = [this, box] {
      if (flyOutHide_) flyOutHide_->stop();
      common::AdvancedToolTip_Hide(box, 0);
    };
    box->tipSize = [this](QPainter* p, QSize& size) { return FlyOutSize(p, size); };
    box->tipDraw = [this](QPainter* p, const QSize& size) { return FlyOutDraw(p, size); };
  }
  flyOutHide_ = new QTimer(w);
  flyOutHide_->setSingleShot(true);
  flyOutHide_->setInterval(kFlyOutHideMs);
  QObject::connect(flyOutHide_, &QTimer::timeout, w, [this] { OnFlyOutTimeOut(); });
  auto* watch = new QTimer(w);
  QObject::connect(watch, &QTimer::timeout, w, [this] { OnFlyOutWatch(); });
  watch->start(100);
}

QWidget* CNcPanelDlg::ActiveViewWidget() const {
  for (QWidget* w = Window(); w; w = w->parentWidget())
    if (auto* host = qobject_cast<hostwin::HostWindow*>(w)) return host->ActiveView();
  return nullptr;
}

bool CNcPanelDlg::PointerOverView(QPoint global) const {
  if (pointerOverView) return pointerOverView();
  QWidget* view = ActiveViewWidget();
  return view && view->isVisible() && view->rect().contains(view->mapFromGlobal(global));
}

void CNcPanelDlg::OnFlyOutWatch() {
  CToolsComboBox* box = ToolsCombo();
  if (!box || !IsPaletteVisible()) return;
  const bool visible = common::AdvancedToolTip_IsVisible();
  bool hide = true;
  const QPoint pos = pointerPos ? pointerPos() : QCursor::pos();
  if (profile_.IsFlyOutShownInPalette() && box->isEnabled()) {
    // Over the box: inside its rectangle less 2 pixels, the drop-down button cut off.
    QRect inner = box->rect().adjusted(2, 2, -2, -2);
    inner.setRight(inner.right() - box->height());
    const bool over = inner.contains(box->mapFromGlobal(pos));
    const bool dropped = box->IsDroppedDown();
    const int entry = dropped && box->view()->currentIndex().isValid()
                          ? box->view()->currentIndex().row()
                          : box->currentIndex();
    if ((over || dropped) && entry >= 0 && entry < box->count() - 1 &&
        (common::AdvancedToolTip_IsActivate(pos, static_cast<DWORD>(entry), !dropped) || visible)) {
      QPoint at = box->mapToGlobal(QPoint(0, box->height()));
      unsigned flags = 0;
      QRect keep(box->mapToGlobal(QPoint(0, 0)), box->size());
      if (dropped) {
        QWidget* list = box->view()->window();
        keep = QRect(list->mapToGlobal(QPoint(0, 0)), list->size());
        const QScreen* screen = box->screen();
        const int half = screen ? screen->availableGeometry().right() / 2 : 0;
        at.setY(box->mapToGlobal(QPoint(0, 0)).y());
        if (box->mapToGlobal(QPoint(0, 0)).x() < half) {
          at.setX(keep.right() + 1);
        } else {
          at.setX(keep.left() - 1);
          flags |= common::ATT_RIGHT;
        }
      }
      showingEntry_ = entry;
      if (common::AdvancedToolTip_Show(box, at, flags, &keep, entry != tipItem_))
        flyOutHide_->start();
      hide = false;
    }
  }
  if (profile_.IsFlyOutShownInDrawing() && panel_) {
    const bool overView = PointerOverView(pos);
    // Put away, the fly-out comes back only once the pointer has left the drawing, so that
    // it never stands over the geometry the running command is picking.
    if (!overView) drawingTipDismissed_ = false;
    if (drawingTipShown_) {
      QRect tip;
      common::AdvancedToolTip_GetCurrentRect(tip);
      const bool pressed = pointerPressed ? pointerPressed() : QApplication::mouseButtons() != Qt::NoButton;
      if (tip.contains(pos) || (overView && pressed)) {
        common::AdvancedToolTip_Hide(box, 0);
        flyOutHide_->stop();
        drawingTipShown_ = false;
        drawingTipDismissed_ = true;
      }
    }
    QWidget* view = ActiveViewWidget();
    if (!drawingTipDismissed_ && overView &&
        (pointerOverView || (view && view->hasFocus()))) {
      showingEntry_ = box->currentIndex();
      if (ShowFlyOutBesideDrawing(box, view)) {
        drawingTipShown_ = true;
        hide = false;
      }
    }
  }
  if (hide) {
    if (common::AdvancedToolTip_IsVisible()) common::AdvancedToolTip_Hide(box, 0);
    drawingTipShown_ = false;
    tipItem_ = -1;
  }
}

// The running command asks for a pick in the drawing, so the fly-out stands beside the view
// on the palette's side, its top level with the view's, and never over it: where the screen
// leaves no room beside the view it is not shown. A tip drawn for another entry (one the
// pointer rested on in the open list) is drawn again for the chosen tool.
bool CNcPanelDlg::ShowFlyOutBesideDrawing(CToolsComboBox* box, QWidget* view) {
  if (!view) return false;
  const QRect onScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
  const QWidget* palette = Window();
  const bool paletteLeft = !palette || palette->mapToGlobal(palette->rect().center()).x() < onScreen.center().x();
  const QPoint at = paletteLeft ? QPoint(onScreen.left() - 1, onScreen.top() + 1)
                                : QPoint(onScreen.right() + 2, onScreen.top() + 1);
  const bool shown = common::AdvancedToolTip_Show(box, at, paletteLeft ? common::ATT_RIGHT : 0u, &onScreen,
                                                  showingEntry_ != tipItem_);
  QRect tip;
  common::AdvancedToolTip_GetCurrentRect(tip);
  if (!common::AdvancedToolTip_IsVisible() || tip.intersects(onScreen)) {
    common::AdvancedToolTip_Hide(box, 0);
    return false;
  }
  if (shown) flyOutHide_->start();
  return true;
}

void CNcPanelDlg::OnFlyOutTimeOut() {
  CToolsComboBox* box = ToolsCombo();
  if (!box || box->IsDroppedDown()) return;
  common::AdvancedToolTip_Hide(box, 0);
  tipItem_ = -1;
  // Shown over the drawing, it has had its time there.
  if (drawingTipShown_) drawingTipDismissed_ = true;
  drawingTipShown_ = false;
}

bool CNcPanelDlg::FlyOutVisible() const {
  return common::AdvancedToolTip_IsVisible() && ToolsCombo() &&
         common::g_AdvancedToolTip.m_hOwner == ToolsCombo();
}

jobstore::CAMToolPtr CNcPanelDlg::FlyOutTool() const {
  const CToolsComboBox* box = ToolsCombo();
  const int entry = showingEntry_ >= 0 ? showingEntry_ : (box ? box->currentIndex() : -1);
  if (!box || entry < 0 || entry >= box->count() - 1) return nullptr;
  try {
    const auto store = CreateJobStore();
    const auto toolSet = store ? store->GetToolSet() : nullptr;
    return toolSet ? toolSet->GetToolByPosition(box->itemData(entry).toInt()) : nullptr;
  } catch (const com::ComError& e) {
    DisplayReadFailed(e);  // the fly-out shows no tool, and the status line why
    return nullptr;
  }
}

// Which parts the fly-out shows: the drawing's settings over the view, else the palette's.
std::pair<bool, bool> CNcPanelDlg::FlyOutParts() const {
  const QPoint pos = pointerPos ? pointerPos() : QCursor::pos();
  if (PointerOverView(pos))
    return {profile_.m_bTTip_ShowParams2 != 0, profile_.m_bTTip_ShowGeometry2 != 0};
  return {profile_.m_bTTip_ShowParams != 0, profile_.m_bTTip_ShowGeometry != 0};
}

bool CNcPanelDlg::FlyOutSize(QPainter* painter, QSize& size) {
  size = QSize(kDefaultTip, kDefaultTip);
  const auto tool = FlyOutTool();
  if (!tool || !painter) return false;
  const auto [params, picture] = FlyOutParts();
  common::CGlossary glossary;
  const ToolFacts facts = FactsOf(tool, glossary.GetTable(tool->TableName()));
  const QFontMetrics m(painter->font());
  const int w = std::max(m.horizontalAdvance(' '), 1);
  const QRect bound(0, 0, 1000, 1000);
  QRect text = m.boundingRect(bound, Qt::AlignLeft,
                              QString::fromStdString(ToolInfoText(facts, true, false)));
  if (params)
    text = text.united(m.boundingRect(bound, Qt::AlignLeft,
                                      QString::fromStdString(ToolInfoText(facts, true, true))));
  size = QSize(text.width() + 4 * w, text.height() + 6 * w);
  if (picture) {
    size.setWidth(std::max(size.width(), kDefaultTip + 2 * w));
    size.setHeight(size.height() + kDefaultTip);
  }
  return params || picture;
}

bool CNcPanelDlg::FlyOutDraw(QPainter* painter, const QSize& size) {
  const auto tool = FlyOutTool();
  if (!tool || !painter) return false;
  tipItem_ = showingEntry_;
  const auto [params, picture] = FlyOutParts();
  common::CGlossary glossary;
  const ToolFacts facts = FactsOf(tool, glossary.GetTable(tool->TableName()));
  const QFontMetrics m(painter->font());
  const int w = std::max(m.horizontalAdvance(' '), 1);
  QRect area(w, w, size.width() - 2 * w, size.height() - 2 * w);
  const QString title = QString::fromStdString(ToolInfoText(facts, true, false)).trimmed();
  QRect used;
  painter->drawText(area, Qt::AlignLeft | Qt::AlignTop, title, &used);
  area.setTop(used.bottom() + w / 2);
  painter->drawLine(0, area.top(), size.width(), area.top());
  area.setTop(area.top() + w / 2);
  if (params) {
    std::string body = ToolInfoText(facts, false, true);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(body), &used);
    area.setTop(used.bottom() + w);
  }
  if (picture) {
    const QRect frame = area.adjusted(0, 0, -1, -1);
    painter->fillRect(frame, Qt::white);
    painter->setPen(QApplication::palette().color(QPalette::Dark));
    painter->drawLine(frame.topLeft(), frame.topRight());
    painter->drawLine(frame.topLeft(), frame.bottomLeft());
    painter->setPen(QApplication::palette().color(QPalette::Light));
    painter->drawLine(frame.bottomLeft(), frame.bottomRight());
    painter->drawLine(frame.topRight(), frame.bottomRight());
    const QRect inside = frame.adjusted(2, 2, -2, -2);
    QPixmap geometry(QString::fromStdString(ToolGeometryFile(facts.table).string()));
    if (geometry.isNull()) {
      auto text = [&](std::string_view key) {
        try {
          const com::Variant v = facts.property ? facts.property(key) : com::Variant();
          return v.IsString() ? v.StringRef() : std::string();
        } catch (const com::ComError& e) {
          DisplayReadFailed(e);
          return std::string();  // a tool that cannot answer shows the plain cutter
        }
      };
      // A line drawing is drawn at the size it is shown, not blown up from its own.
      const int id = GeometryStandIn(text("CAM_ToolType"), text("CAM_ToolSubType"));
      const QSize own = LoadPicture(id, 1).size();
      const qreal fit = own.isEmpty() ? 1 : std::min(qreal(inside.width()) / own.width(), qreal(inside.height()) / own.height());
      geometry = LoadPicture(id, std::max<qreal>(fit, 1));
      geometry.setDevicePixelRatio(1);
    }
    if (!geometry.isNull() && !inside.isEmpty()) {
      const QPixmap shown =
          geometry.scaled(inside.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
      painter->drawPixmap(inside.center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
    }
  }
  return true;
}

}  // namespace ncpanel
