// Tool tips with pictures over the tree of the tool store (see SelToolDlg.h).
#include <QApplication>
#include <QPainter>
#include <filesystem>

#include "AdvancedToolTip.h"
#include "CamFolders.h"
#include "ToolDbBridge.h"
#include "ComError.h"
#include "SelToolDlg.h"

namespace nctooldbui {

namespace {

// Side of the square kept for each picture. GetSize reserves the room with it and Draw places the
// images by it, so both must go on using the same value.
constexpr int kPictureBox = 120;

// Used for measuring in GetSize and for painting in Draw, so the room reserved matches the text
// drawn; ChildLine serves the same purpose for the child rows.
QString Title(const QTreeWidgetItem* item) {
  return item->text(0) + " :";
}

QString ChildLine(const QTreeWidgetItem* child) {
  return "   - " + child->text(0);
}

// The rectangle is far larger than any tip so that its width does not influence the measured
// height.
int LineHeight(QPainter* p, const QString& text) {
  return p->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, text).height();
}

}  // namespace

// Looks up one of two bitmaps per table: "Drill" gives ToolGeometry/Drill_PHOTO.bmp for the photo
// and ToolGeometry/Drill.bmp for the drawing. A missing or unreadable file leaves the image null,
// which GetSize and Draw take as "no such picture". Nothing is cached, so each call reads the
// disk.
QImage CSelToolDlg::ToolPicture(const std::string& table, bool photo) {
  if (table.empty()) return {};
  std::filesystem::path file;
  try {
    file = files::CamRead("ToolGeometry/" + table + (photo ? "_PHOTO.bmp" : ".bmp"));
  } catch (const com::ComError& e) {
    // Only the tip's picture: a table name from the database that would leave the CAM
    // folder shows none, and the status line says why.
    TellNotShown("The picture of the tool table " + table + " cannot be read", e);
    return {};
  }
  QImage image;
  image.load(QString::fromStdString(file.string()));
  return image;
}

// Finds the tree row under the cursor, or null when the tree is hidden, the cursor is outside it
// or over empty space, or another window lies on top. Positions are converted to viewport
// coordinates because itemAt expects those.
QTreeWidgetItem* CSelToolDlg::HitTestToolTree() const {
  const QPoint global = m_cursorPos ? m_cursorPos() : QPoint(-1, -1);
  const QPoint local = m_Tree->viewport()->mapFromGlobal(global);
  if (!m_Tree->isVisible() || !m_Tree->viewport()->rect().contains(local)) return nullptr;
  // Another window over the tree takes the cursor.
  if (QWidget* top = QApplication::topLevelAt(global); top && top != window()) return nullptr;
  return m_Tree->itemAt(local);
}

// Hides the tip and forgets the row being hovered. GetSize and Draw dereference m_hoverItem, so
// this has to run before that tree item is deleted. m_shownItem is left alone; OnHoverTick clears
// it when the cursor is off the rows.
void CSelToolDlg::ResetToolTip() {
  m_hideTimer.stop();
  common::AdvancedToolTip_Hide(this, 0);
  m_hoverItem = nullptr;
  m_tipPos = QPoint(-1, -1);
}

// Shows the tip once the cursor has rested on a row for two ticks. The first tick stores the row
// and position, the second finds both unchanged and shows the tip. While a tip is visible, moving
// to another row replaces it in the same tick.
void CSelToolDlg::OnHoverTick() {
  QTreeWidgetItem* item = HitTestToolTree();
  const QPoint p = m_cursorPos ? m_cursorPos() : QPoint(-1, -1);
  if (!item) {
    ResetToolTip();
    // Leaving the rows lifts the block on the last shown row, so its tip can appear again on
    // return.
    m_shownItem = nullptr;
    return;
  }
  bool fresh = true;
  if (!common::AdvancedToolTip_IsVisible()) {
    // A tip that went away comes back only after the cursor was elsewhere.
    if (m_shownItem == item) {
      // With m_hoverItem null the test below fails on every tick, so a tip that timed out does not
      // reappear while the cursor stays on its row.
      m_hoverItem = nullptr;
      m_tipPos = QPoint(-1, -1);
    }
  } else if (m_hoverItem != item) {
    m_hideTimer.stop();
    common::AdvancedToolTip_Hide(this, 0);
    // Storing the new row and position here makes the test below succeed at once, so the next
    // row's tip needs no second tick.
    m_hoverItem = item;
    m_tipPos = p;
  } else {
    // Same row as the visible tip: it may be shown again, but its hide timer is not restarted, so
    // resting on a row does not prolong the tip.
    fresh = false;
  }
  if (m_hoverItem == item && m_tipPos == p) {
    const QRect tree = m_Tree->geometry();
    // The tip goes just right of the tree, level with the hovered row, so it does not cover the
    // rows.
    const QPoint topRight = mapToGlobal(QPoint(tree.right() + 1, tree.top()));
    const QRect row = m_Tree->visualItemRect(item);
    common::AdvancedToolTip_Show(this, QPoint(topRight.x(), topRight.y() + row.top()), 0, nullptr,
                                 1);
    m_shownItem = item;
    if (fresh) m_hideTimer.start();
  }
  m_hoverItem = item;
  m_tipPos = p;
}

// Leaves m_shownItem set, unlike the off-row branch of OnHoverTick; that is how the next tick
// knows this row has had its tip.
void CSelToolDlg::OnHideTick() {
  m_hideTimer.stop();
  common::AdvancedToolTip_Hide(this, 0);
  m_hoverItem = nullptr;
  m_tipPos = QPoint(-1, -1);
}

void CSelToolDlg::OnTooltipOption(bool checked) {
  const int32_t option = checked ? 1 : 0;
  // Setting the option to its present value neither touches the timer nor writes the profile.
  if (option == m_bTooltip) return;
  m_bTooltip = option;
  // A tip that shows stays until its time is up.
  if (m_bTooltip)
    m_hoverTimer.start();
  else
    m_hoverTimer.stop();
  m_Profile.SaveTooltipOption(m_bTooltip);
}

// Works out the tip's size with the width of a space, m, as margin. With m = 4 and a 16-pixel
// title line, the base is 200 x 24; a photo alone gives 128 x 152, a drawing alone 140 x 152 and
// both 256 x 152. Without pictures the width stays 200 and each child row adds its line height
// plus 8.
bool CSelToolDlg::GetSize(QPainter* painter, QSize& size) {
  if (!painter || !m_hoverItem) return false;
  const int m = painter->fontMetrics().horizontalAdvance(' ');
  size = QSize(200, LineHeight(painter, Title(m_hoverItem)) + 2 * m);
  const ToolTreeNode* node = NodeOf(m_hoverItem);
  if (!node) return false;
  const bool photo = !ToolPicture(node->table, true).isNull();
  const bool drawing = !ToolPicture(node->table, false).isNull();
  if (photo) {
    size.setWidth(2 * m + kPictureBox);
    size.rheight() += 2 * m + kPictureBox;
  }
  if (drawing) {
    if (photo) {
      size.rwidth() += 2 * m + kPictureBox;
    } else {
      size.setWidth(5 * m + kPictureBox);
      size.rheight() += 2 * m + kPictureBox;
    }
  }
  if (!photo && !drawing)
    for (int i = 0; i < m_hoverItem->childCount(); ++i)
      size.rheight() += LineHeight(painter, ChildLine(m_hoverItem->child(i))) + 2 * m;
  return true;
}

// Paints what GetSize measured, from top to bottom: title, white field, then the pictures or, if
// there are none, the child rows. r is the space still free, and its top moves down as text is
// drawn.
bool CSelToolDlg::Draw(QPainter* painter, const QSize& size) {
  if (!painter || !m_hoverItem) return false;
  const int m = painter->fontMetrics().horizontalAdvance(' ');
  QRect r(m, m, size.width() - 2 * m, size.height() - 2 * m);
  const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
  painter->drawText(r, flags, Title(m_hoverItem));
  r.setTop(r.top() + LineHeight(painter, Title(m_hoverItem)) + m);
  const ToolTreeNode* node = NodeOf(m_hoverItem);
  if (!node) return false;
  const QImage photo = ToolPicture(node->table, true);
  const QImage drawing = ToolPicture(node->table, false);
  // Pulls the right and bottom edges in by a pixel before the field is filled and the frame lines
  // are drawn on its edges.
  r.adjust(0, 0, -1, -1);
  painter->fillRect(r, Qt::white);
  QRect box = r.adjusted(2, 0, -2, 0);
  auto place = [&](const QImage& image) {
    // Each call uses up a slot of the shared box and moves its left edge past it, so the order of
    // calls sets the layout: the photo is left, and the drawing follows it or takes the left slot
    // when there is no photo.
    box.setRight(box.left() + kPictureBox + m);
    // Scaled down to fit (never up) and centred; drawn at its own size from that corner.
    QSize fit = image.size();
    if (fit.width() > box.width() || fit.height() > box.height())
      fit.scale(box.size(), Qt::KeepAspectRatio);
    const QPoint corner(box.left() + (box.width() - fit.width()) / 2,
                        box.top() + (box.height() - fit.height()) / 2);
    painter->drawImage(corner, image);
    box.setLeft(box.right() + m);
  };
  if (!photo.isNull()) place(photo);
  if (!drawing.isNull()) {
    place(drawing);
    // Dark lines at top and left with light ones at bottom and right make the field look sunken.
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.topLeft(), r.bottomLeft());
    painter->setPen(palette().color(QPalette::Light));
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
  }
  if (photo.isNull() && drawing.isNull())
    for (int i = 0; i < m_hoverItem->childCount(); ++i) {
      const QString line = ChildLine(m_hoverItem->child(i));
      painter->drawText(r, flags, line);
      r.setTop(r.top() + LineHeight(painter, line) + m);
    }
  return true;
}

}  // namespace nctooldbui
