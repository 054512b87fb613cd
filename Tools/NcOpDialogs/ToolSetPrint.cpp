// Printing the tool list of the Tools Setup page: a summary (one header, then a row per
// tool) or details (each tool with its header and its properties), in printer pixels.
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "Controls.h"
#include "EditListCtrl.h"
#include "Numbers.h"
#include "OpDialogsTexts.h"
#include "ToolSetPage.h"

namespace opdialogs {

namespace {

constexpr int kPageMargin = 50;
constexpr int kIndent = 50;
const QColor kHeaderFill(220, 220, 220);
constexpr int kTextFlags =
    Qt::TextSingleLine | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignVCenter;

PrintDialogSeam& Seam() {
  static PrintDialogSeam seam;
  return seam;
}

bool AskPrinter(QPrinter& printer, QWidget* parent) {
  if (Seam()) return Seam()(printer, parent);
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
  // The printer list as wide as the longest printer's name, which Qt's own dialog may cut;
  // the dialog fills the list as it shows.
  QTimer::singleShot(0, &dialog, [&dialog] {
    if (auto* printers = dialog.findChild<QComboBox*>("printers"))
      printers->setMinimumWidth(common::ComboWidthOfWidest(printers));
  });
  return dialog.exec() == QDialog::Accepted;
}

std::string WithoutCamPrefix(std::string name) {
  for (size_t at; (at = name.find("CAM_")) != std::string::npos;) name.erase(at, 4);
  const size_t first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

// Draws the list onto one printer.
class ListPrinter {
 public:
  ListPrinter(QPainter& painter, QPrinter& printer, QTreeWidget* list, const CCAMToolSetInfo& set,
              bool details)
      : p_(painter), printer_(printer), list_(list), set_(set), details_(details) {
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    w_ = static_cast<int>(std::lround(area.width() * 0.99));
    h_ = static_cast<int>(std::lround(area.height() * 0.99));
    n_ = list->columnCount();
    QFont font = list->font();
    // Shrunk until the titles fit the columns (and always a little).
    p_.setFont(font);
    const QSize title = Titles(10);
    const double fit = static_cast<double>(w_ - kPageMargin) / (n_ + 2);
    const double factor =
        title.width() + title.height() > fit ? (title.width() + title.height()) / fit : 1.1;
    font.setPointSizeF(std::max(1.0, font.pointSizeF() / factor));
    p_.setFont(font);
    p_.setPen(Qt::black);
  }

  void Run(bool selectionOnly) {
    Reset();
    if (selectionOnly) {
      const int row = common::ListCtrl_GetFirstSelectedItem(list_);
      if (row >= 0) {
        rect_.setTop(rect_.top() + Header());
        Row(row);
      }
      return;
    }
    const int rows = list_->topLevelItemCount();
    for (int r = 0; r < rows; ++r) {
      int used = 0;
      if (details_ || r == 0) {
        used = Header();
        rect_.setTop(rect_.top() + used);
      }
      const int height = Row(r);
      rect_.setTop(rect_.top() + height);
      used += height;
      if (r + 1 < rows && rect_.top() + used > h_) {
        printer_.newPage();
        Reset();
      }
    }
  }

 private:
  void Reset() { rect_ = QRect(QPoint(kPageMargin, kPageMargin), QPoint(w_, h_)); }

  // The widest and tallest title of columns 1 on.
  QSize Titles(int least) const {
    int w = 0, h = least;
    for (int c = 1; c < n_; ++c) {
      const QRect r = p_.fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), kTextFlags,
                                                    list_->headerItem()->text(c));
      w = std::max(w, r.width());
      h = std::max(h, r.height());
    }
    return {w, h};
  }

  void Cell(const QRect& cell, const QString& text, bool header) {
    p_.fillRect(cell, header ? kHeaderFill : QColor(Qt::white));
    p_.setPen(Qt::black);
    p_.drawRect(cell);
    const int dx = cell.height() / 5 - 1, dy = cell.height() / 4 - 1;
    p_.drawText(cell.adjusted(dx, dy, -dx, -dy), kTextFlags, text);
  }

  // The header block; its height.
  int Header() {
    const int width = rect_.width();
    const int c = width / n_;
    const QSize title = Titles(10);
    const int t = std::min(title.width() + title.height(), c);
    const int height = 2 * title.height();
    edges_.assign(1, rect_.left());
    edges_.push_back(edges_.back() + width + t / 2 - (n_ - 1) * t);
    if (n_ > 1) edges_.push_back(edges_.back() + t / 2);
    for (int k = 2; k < n_; ++k) edges_.push_back(edges_.back() + t);
    for (int k = 0; k < n_; ++k)
      Cell(QRect(QPoint(edges_[k], rect_.top()), QPoint(edges_[k + 1], rect_.top() + height)),
           list_->headerItem()->text(k), true);
    return height;
  }

  // A row (with its details); its height.
  int Row(int row) {
    auto* item = list_->topLevelItem(row);
    const int l = p_.fontMetrics().boundingRect(item->text(0)).height();
    const int top = rect_.top();
    for (int k = 0; k < n_ && k + 1 < static_cast<int>(edges_.size()); ++k)
      Cell(QRect(QPoint(edges_[k], top), QPoint(edges_[k + 1], top + 2 * l)), item->text(k), false);
    int bottom = top + 2 * l;
    if (!details_) return bottom - top;
    const int index = RowData(list_, row);
    if (index < 0 || index >= static_cast<int>(set_.tools.size())) return bottom - top;
    int y = bottom + l;
    p_.drawText(QPoint(rect_.left() + kIndent, y), QString::fromStdString(Text(57528)));
    for (const auto& prop : set_.tools[index]->m_Props) {
      if (!prop) continue;
      y += l;
      std::string value;
      common::VariantToString(prop->m_varValue, value, -1);
      const std::string line = WithoutCamPrefix(prop->strUIName()) + " = " + value;
      p_.drawText(QPoint(rect_.left() + 2 * kIndent, y), QString::fromStdString(line));
    }
    bottom = y + l;
    return bottom - top;
  }

  QPainter& p_;
  QPrinter& printer_;
  QTreeWidget* list_;
  const CCAMToolSetInfo& set_;
  bool details_;
  int w_ = 0, h_ = 0, n_ = 0;
  QRect rect_;
  std::vector<int> edges_;
};

}  // namespace

PrintDialogSeam SetPrintDialogSeam(PrintDialogSeam seam) {
  std::swap(Seam(), seam);
  return seam;
}

void CToolSetPage::Print(bool details) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(Text(57529)));
  if (!AskPrinter(printer, this)) return;
  QPainter painter;
  if (!painter.begin(&printer)) {
    ShowMessage(Text(58406));
    return;
  }
  ListPrinter(painter, printer, List(), m_ToolSet, details)
      .Run(printer.printRange() == QPrinter::Selection);
  painter.end();
}

}  // namespace opdialogs
