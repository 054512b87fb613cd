/*
 * Shows the vertices of a lathe contour in an editable table and hands them back to the caller.
 * DoLathePolylineSetup checks and loads the two arrays, runs the modal dialog and writes new
 * arrays after OK. The vertex list holds the accepted values and the table shows them as text: a
 * cell edit passes CheckCell before StoreCell changes a vertex, while a paste writes its texts
 * first and has CheckBlock store the valid ones. Until a refused pasted text is corrected,
 * pendingCheck_ keeps OK from closing the dialog. While code fills the table, filling_ silences
 * the itemChanged handler.
 */
#include "LathePolylineDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>

#include "Numbers.h"
#include "OpDialogsTexts.h"

namespace opdialogs {

namespace {

constexpr int kColumns = 5;
// Cell positions count from 1 here and in CheckCell, StoreCell, CellText and SetCellText, while
// QTableWidget counts from 0. Each call that crosses over adds or subtracts 1, so mixing the two
// shifts an edit to a neighbouring cell.
constexpr int kColumnX = 1, kColumnZ = 2, kColumnRadius = 3, kColumnCw = 4, kColumnSharp = 5;

namespace txt {
constexpr int32_t kInvalidDouble = 57400, kInvalidArcCw = 57401, kInvalidArcSharp = 57402,
                  kWrongValue = 57403, kRadius = 57505, kArcCw = 57506, kArcSharp = 57507,
                  kYes = 57530, kNo = 57531, kCw = 57532, kCcw = 57533, kCaption = 58070;
}

// clang-format off
const lingo::Entry kPolylineTexts[] = {
    {57400, "Invalid double value"},
    {57401, "Invalid Arc CW value. Could be :\"\"Y\"\", \"\"N\"\", \"\"CW\"\", \"\"CCW\"\""},
    {57402, "Invalid Arc Sharp value. Could be :\"\"Y\"\", \"\"N\"\""},
    {57403, "Wrong value"},
    {57505, "Radius"}, {57506, "Arc CW"}, {57507, "Arc Sharp"},
    {57530, "Y"}, {57531, "N"}, {57532, "CW"}, {57533, "CCW"},
    {58070, "Edit Lathe Polyline"},
};
// clang-format on

void RegisterPolylineTexts() {
  RegisterTexts();
  static std::once_flag once;
  std::call_once(
      once, [] { lingo::RegisterStrings(kComponent, kPolylineTexts, std::size(kPolylineTexts)); });
}

// The detour through unsigned char matters because toupper is undefined for a negative char, which
// a non-ASCII byte can be. Typed "cw" becomes "CW" before it is compared.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

CLathePolylineDlg::ShowHook& ShowHookSlot() {
  static CLathePolylineDlg::ShowHook hook;
  return hook;
}

// Every element of the array has the type.
bool ElementsAre(const com::Variant& v, com::VarType type) {
  return std::all_of(v.ArrayRef().begin(), v.ArrayRef().end(),
                     [type](const com::Variant& e) { return e.Type() == type; });
}

// The IsArray test comes first so that ArrayRef is only reached for an array. An array without
// elements passes, because all_of holds for an empty range.
bool IsArrayOf(const com::Variant& v, com::VarType type) {
  return v.IsArray() && ElementsAre(v, type);
}

}  // namespace

// The cell editor: a text that the dialog refuses keeps the edit open, so the grid never
// holds a value that OK would not hand back.
class PolylineCellDelegate : public QStyledItemDelegate {
 public:
  explicit PolylineCellDelegate(CLathePolylineDlg* dlg) : QStyledItemDelegate(dlg), dlg_(dlg) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // Remembers the open editor and its cell, since the event filter gets only the widget and
    // Finish gets nothing at all. The members are mutable because Qt declares this method const,
    // and the persistent index follows its cell if the model's rows shift.
    editor_ = QStyledItemDelegate::createEditor(parent, option, index);
    index_ = index;
    return editor_;
  }
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    if (editor == editor_) editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    const std::string text = Text(editor);
    if (!dlg_ || !dlg_->CheckCell(index.row() + 1, index.column() + 1, text, true)) return;
    dlg_->StoreCell(index.row() + 1, index.column() + 1, text);
    QStyledItemDelegate::setModelData(editor, model, index);
  }

  // Ends the open edit, if any; false when its text was refused (the edit stays open).
  bool Finish() {
    if (!editor_) return true;
    // Kept in a local because closeEditor leads the view to destroyEditor, which clears editor_.
    // The commit has to come first, as it makes the view call setModelData with the editor's text.
    QWidget* editor = editor_;
    if (!Accept(editor, false)) return false;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
  }
  QWidget* OpenEditor() const { return editor_; }
  // The dialog is going: an editor that loses its focus while the children die checks nothing.
  void Detach() { dlg_ = nullptr; }

 protected:
  // Stands between the editor and Qt's own handling of keys and focus. Returning true swallows the
  // event, so the base filter does not commit or close a refused edit; an accepted text goes on to
  // it and is committed as usual. Escape is not among the ending keys and so cancels without a
  // check.
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && editor == editor_) {
      if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool ends = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                          key == Qt::Key_Backtab;
        if (ends && !Accept(editor, false)) return true;
      } else if (event->type() == QEvent::FocusOut) {
        // Focus leaving a refused text keeps the edit; its message comes with the key or
        // button that ends the edit.
        if (!Accept(editor, true)) return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  static std::string Text(QWidget* editor) {
    auto* line = qobject_cast<QLineEdit*>(editor);
    return line ? line->text().toStdString() : std::string();
  }
  bool Accept(QWidget* editor, bool quiet) {
    // A message box that takes the focus sends the editor a FocusOut, which comes back here
    // through the event filter; checking_ keeps that nested call from checking the same text
    // again.
    if (checking_ || !dlg_) return true;
    checking_ = true;
    const bool ok = dlg_->CheckCell(index_.row() + 1, index_.column() + 1, Text(editor), quiet);
    checking_ = false;
    if (!ok && !quiet) editor->setFocus();
    return ok;
  }

  CLathePolylineDlg* dlg_;
  mutable QWidget* editor_ = nullptr;
  mutable QPersistentModelIndex index_;
  bool checking_ = false;
};

CLathePolylineDlg::CLathePolylineDlg(bool fixPointCount, QWidget* parent)
    : QDialog(parent), fixPointCount_(fixPointCount) {
  RegisterPolylineTexts();
  setObjectName("230");
  setWindowTitle(QString::fromStdString(Text(txt::kCaption)));
  grid_ = new QTableWidget(this);
  grid_->setObjectName(QString::number(kIdPolylineGrid));
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  delegate_ = new PolylineCellDelegate(this);
  grid_->setItemDelegate(delegate_);
  grid_->installEventFilter(this);
  // Once a paste has left refused texts, each later cell change checks the whole block again
  // without a message. Correcting the last bad cell thereby clears pendingCheck_.
  connect(grid_, &QTableWidget::itemChanged, this, [this] {
    if (!filling_ && pendingCheck_) CheckBlock(false);
  });
  add_ = new QPushButton("Add", this);
  add_->setObjectName(QString::number(kIdPolylineAdd));
  delete_ = new QPushButton("Delete", this);
  delete_->setObjectName(QString::number(kIdPolylineDelete));
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("1");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("2");
  // With autoDefault on, a focused Add or Delete would take over Enter from OK. OK keeps the
  // explicit default set above.
  for (auto* b : {add_, delete_, ok, cancel}) b->setAutoDefault(false);
  connect(add_, &QPushButton::clicked, this, &CLathePolylineDlg::AddVertex);
  connect(delete_, &QPushButton::clicked, this, &CLathePolylineDlg::DeleteVertex);
  connect(ok, &QPushButton::clicked, this, &CLathePolylineDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CLathePolylineDlg::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add_);
  buttons->addWidget(delete_);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addLayout(buttons);
  resize(520, 320);
}

CLathePolylineDlg::~CLathePolylineDlg() {
  // The delegate is a child object and is deleted only in the base destructors, when this part of
  // the dialog no longer exists, so its pointer back is cut here.
  if (delegate_) delegate_->Detach();
}

bool CLathePolylineDlg::LoadVertices(const com::Variant& coords, const com::Variant& arcParams) {
  if (!IsArrayOf(coords, com::VarType::R8) || !IsArrayOf(arcParams, com::VarType::Bool))
    return false;
  const auto c = coords.Shape(), a = arcParams.Shape();
  // Both arrays must share lower bound and count in the first dimension, since one index i reads
  // them together. The tests all come before the first push_back, so a refusal leaves the list as
  // it was.
  if (c.size() != 2 || a.size() != 2 || c[0] != a[0] || c[1].count != 3 || a[1].count != 2)
    return false;
  const int lb = c[0].lowerBound;
  // Bounds may start anywhere: with lower bound 1 and 4 rows, i runs from 1 to 4. The second
  // dimension of each array is offset by its own lower bound in the same way.
  for (int i = lb; i < lb + c[0].count; ++i) {
    LathePolylineVertex v;
    v.first = coords.At(i, c[1].lowerBound).ToDouble();
    v.second = coords.At(i, c[1].lowerBound + 1).ToDouble();
    v.radius = coords.At(i, c[1].lowerBound + 2).ToDouble();
    v.arcClockwise = arcParams.At(i, a[1].lowerBound).ToBool();
    v.sharpCorner = arcParams.At(i, a[1].lowerBound + 1).ToBool();
    vertices_.push_back(v);
  }
  return true;
}

bool CLathePolylineDlg::StoreVertices(com::Variant& coords, com::Variant& arcParams) const {
  if (!IsArrayOf(coords, com::VarType::R8) || !IsArrayOf(arcParams, com::VarType::Bool))
    return false;
  const auto n = static_cast<int32_t>(vertices_.size());
  com::Variant c = com::Variant::Array2(n, 3), a = com::Variant::Array2(n, 2);
  for (int32_t i = 0; i < n; ++i) {
    const auto& v = vertices_[i];
    c.At(i, 0) = com::Variant(v.first);
    c.At(i, 1) = com::Variant(v.second);
    c.At(i, 2) = com::Variant(v.radius);
    a.At(i, 0) = com::Variant(v.arcClockwise);
    a.At(i, 1) = com::Variant(v.sharpCorner);
  }
  coords = std::move(c);
  arcParams = std::move(a);
  return true;
}

int CLathePolylineDlg::exec() {
  if (vertices_.empty()) return QDialog::Rejected;
  FillGrid();
  grid_->setFocus();
  if (fixPointCount_) {
    add_->setEnabled(false);
    delete_->setEnabled(false);
  } else if (vertices_.size() == 1) {
    delete_->setEnabled(false);
  }
  // The zero timer fires from the event loop that QDialog::exec starts below, so the hook meets a
  // dialog that is already running. It is copied before the call, which lets it replace itself
  // through SetShowHook while it runs.
  if (ShowHookSlot())
    QTimer::singleShot(0, this, [this] {
      if (auto hook = ShowHookSlot()) hook(*this);
    });
  return QDialog::exec();
}

CLathePolylineDlg::ShowHook CLathePolylineDlg::SetShowHook(ShowHook hook) {
  ShowHook before = std::move(ShowHookSlot());
  ShowHookSlot() = std::move(hook);
  return before;
}

bool CLathePolylineDlg::Editable(int row, int column) const {
  if (row < 1 || row > static_cast<int>(vertices_.size()) || column < 1 || column > kColumns)
    return false;
  return !(row == 1 && column >= kColumnRadius);  // the first vertex ends no arc
}

bool CLathePolylineDlg::CheckCell(int row, int column, const std::string& text, bool quiet) const {
  if (!Editable(row, column)) return false;
  auto refuse = [quiet](int32_t message) {
    if (!quiet) ui::MessageBoxStyle(Text(message), Text(txt::kCaption), ui::MB_OK);
    return false;
  };
  const std::string u = Upper(text);
  if (column == kColumnCw) {
    // These literals match the strings FillGrid shows for 57530 to 57533. If only one side
    // changed, the dialog would refuse its own text when the cell is edited.
    if (u == "Y" || u == "N" || u == "CW" || u == "CCW") return true;
    return refuse(txt::kInvalidArcCw);
  }
  if (column == kColumnSharp) {
    if (u == "Y" || u == "N") return true;
    return refuse(txt::kInvalidArcSharp);
  }
  double value = 0;
  if (common::StringToDouble(text, value)) return true;
  return refuse(txt::kInvalidDouble);
}

void CLathePolylineDlg::StoreCell(int row, int column, const std::string& text) {
  // Expects a text that CheckCell has accepted. Rows outside the list make at() throw, and a
  // number that does not parse leaves the vertex unchanged.
  auto& v = vertices_.at(row - 1);
  const std::string u = Upper(text);
  double value = 0;
  switch (column) {
    case kColumnX:
      // The table puts X first, while the vertex and the caller's array keep Z first, hence second
      // for this column.
      if (common::StringToDouble(text, value)) v.second = value;
      break;
    case kColumnZ:
      if (common::StringToDouble(text, value)) v.first = value;
      break;
    case kColumnRadius:
      if (common::StringToDouble(text, value)) v.radius = value;
      break;
    case kColumnCw:
      // "Y" and "CW" both mean clockwise; what remains after CheckCell is "N" or "CCW", so false
      // needs no test of its own.
      v.arcClockwise = u == "Y" || u == "CW";
      break;
    case kColumnSharp:
      v.sharpCorner = u == "Y";
      break;
    default:
      break;
  }
}

std::string CLathePolylineDlg::CellText(int row, int column) const {
  const QTableWidgetItem* item = grid_->item(row - 1, column - 1);
  return item ? item->text().toStdString() : std::string();
}

void CLathePolylineDlg::SetCellText(int row, int column, const std::string& text) {
  QTableWidgetItem* item = grid_->item(row - 1, column - 1);
  if (!item) {
    item = new QTableWidgetItem;
    grid_->setItem(row - 1, column - 1, item);
  }
  item->setText(QString::fromStdString(text));
}

// Rebuilds the table from the vertex list, so texts that were refused and never stored disappear.
// filling_ covers the whole run because setText and setFlags emit itemChanged.
void CLathePolylineDlg::FillGrid() {
  filling_ = true;
  pendingCheck_ = false;  // every cell shows a stored value again
  const int n = static_cast<int>(vertices_.size());
  grid_->clear();
  grid_->setColumnCount(kColumns);
  grid_->setRowCount(n);
  grid_->setHorizontalHeaderLabels({"X", "Z", QString::fromStdString(Text(txt::kRadius)),
                                    QString::fromStdString(Text(txt::kArcCw)),
                                    QString::fromStdString(Text(txt::kArcSharp))});
  QStringList rows;
  for (int r = 0; r < n; ++r) rows << QString::number(r);
  grid_->setVerticalHeaderLabels(rows);
  auto number = [](double v) {
    std::string s;
    common::DoubleToString(v, s, -1);
    return s;
  };
  for (int r = 1; r <= n; ++r) {
    const auto& v = vertices_[r - 1];
    SetCellText(r, kColumnX, number(v.second));
    SetCellText(r, kColumnZ, number(v.first));
    SetCellText(r, kColumnRadius, number(v.radius));
    // A radius of 0 or less is shown as no arc, so direction and corner stay blank whatever the
    // vertex holds. With radius 5 and clockwise set, the direction reads "CW" and the corner "Y"
    // or "N".
    const bool arc = v.radius > 0;
    SetCellText(r, kColumnCw, arc ? Text(v.arcClockwise ? txt::kCw : txt::kCcw) : "");
    SetCellText(r, kColumnSharp, arc ? Text(v.sharpCorner ? txt::kYes : txt::kNo) : "");
    for (int c = 1; c <= kColumns; ++c) {
      QTableWidgetItem* item = grid_->item(r - 1, c - 1);
      if (!Editable(r, c)) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
  }
  if (n > 0) grid_->setCurrentCell(0, 0);
  FitColumns();
  filling_ = false;
}

// Every column as wide as its title and its cells (numbers get room for a few more digits),
// and the grid as wide as all of them: five columns never scroll sideways.
void CLathePolylineDlg::FitColumns() {
  constexpr int kCellMargins = 8;  // the cell's text margins and its grid line
  QHeaderView* header = grid_->horizontalHeader();
  const int least = grid_->fontMetrics().horizontalAdvance(QStringLiteral("-00000.000"));
  int total = 0;
  for (int c = 0; c < grid_->columnCount(); ++c) {
    int cells = 0;
    for (int r = 0; r < grid_->rowCount(); ++r)
      if (const QTableWidgetItem* item = grid_->item(r, c))
        cells = std::max(cells, grid_->fontMetrics().horizontalAdvance(item->text()) + kCellMargins);
    const int width = std::max({header->sectionSizeHint(c), cells, least});
    header->resizeSection(c, width);
    total += width;
  }
  const int rows = grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->sizeHint().width() : 0;
  grid_->setMinimumWidth(total + rows + grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth());
}

bool CLathePolylineDlg::EndEdit() {
  return delegate_->Finish();
}

bool CLathePolylineDlg::Editing() const {
  return delegate_->OpenEditor() != nullptr;
}

bool CLathePolylineDlg::CheckBlock(bool showMessage) {
  int badRow = 0, badColumn = 0;
  // Stores each valid cell and only remembers the first bad one, so a single wrong text does not
  // hold back the others. Columns are walked first: with bad cells at row 2, column 3 and at row
  // 4, column 1, the latter is reported.
  const int lastRow = std::min(blockLastRow_, static_cast<int>(vertices_.size()));
  const int lastColumn = std::min(blockLastColumn_, kColumns);
  for (int c = blockFirstColumn_; c <= lastColumn; ++c) {
    for (int r = blockFirstRow_; r <= lastRow; ++r) {
      if (!Editable(r, c)) continue;
      const std::string text = CellText(r, c);
      if (CheckCell(r, c, text, true)) {
        StoreCell(r, c, text);
      } else if (badRow == 0) {
        badRow = r;
        badColumn = c;
      }
    }
  }
  // The flag outlives this call: it makes accept() ask again and itemChanged check again until no
  // bad cell is left or FillGrid restores the stored values.
  pendingCheck_ = badRow != 0;
  if (!pendingCheck_) return true;
  grid_->setCurrentCell(badRow - 1, badColumn - 1);
  if (showMessage) ui::MessageBoxStyle(Text(txt::kWrongValue), Text(txt::kCaption), ui::MB_OK);
  return false;
}

void CLathePolylineDlg::ColourBlock() {
  // setBackground emits itemChanged as well, which would start another CheckBlock while a bad cell
  // is pending.
  filling_ = true;
  const int lastRow = std::min(blockLastRow_, static_cast<int>(vertices_.size()));
  const int lastColumn = std::min(blockLastColumn_, kColumns);
  for (int r = blockFirstRow_; r <= lastRow; ++r) {
    for (int c = blockFirstColumn_; c <= lastColumn; ++c) {
      QColor colour(255, 255, 128);
      if (r == 1 && c == 1)
        colour = QColor(192, 192, 192);
      else if (c == 1)
        colour = QColor(128, 255, 252);
      else if (r == 1)
        colour = QColor(128, 255, 255);
      if (QTableWidgetItem* item = grid_->item(r - 1, c - 1)) item->setBackground(colour);
    }
  }
  filling_ = false;
}

void CLathePolylineDlg::Copy() {
  const auto ranges = grid_->selectedRanges();
  if (ranges.isEmpty()) return;
  const auto& range = ranges.first();
  QStringList lines;
  for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
    QStringList cells;
    for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
      cells << QString::fromStdString(CellText(r + 1, c + 1));
    lines << cells.join('\t');
  }
  QApplication::clipboard()->setText(lines.join('\n') + '\n');
}

void CLathePolylineDlg::Paste() {
  if (!EndEdit()) return;
  QString text = QApplication::clipboard()->text();
  // Carriage returns and closing newlines go before the split. Copy ends its text with a newline,
  // which would otherwise count as one more row and blank a cell below the block.
  text.remove('\r');
  while (text.endsWith('\n')) text.chop(1);
  if (text.isEmpty() || grid_->currentRow() < 0) return;
  const QStringList lines = text.split('\n');
  int width = 0;
  for (const auto& line : lines) width = std::max(width, static_cast<int>(line.split('\t').size()));
  blockFirstRow_ = grid_->currentRow() + 1;
  blockFirstColumn_ = std::max(grid_->currentColumn(), 0) + 1;
  // The block is cut off at the table's end; no rows are added. Three lines pasted at row 3 of 4
  // vertices give a last row of min(3 + 3 - 1, 4) = 4, and the third line is dropped.
  blockLastRow_ = std::min(blockFirstRow_ + static_cast<int>(lines.size()) - 1,
                           static_cast<int>(vertices_.size()));
  blockLastColumn_ = std::min(blockFirstColumn_ + width - 1, kColumns);
  filling_ = true;
  for (int r = blockFirstRow_; r <= blockLastRow_; ++r) {
    const QStringList cells = lines[r - blockFirstRow_].split('\t');
    for (int c = blockFirstColumn_; c <= blockLastColumn_; ++c) {
      if (!Editable(r, c) || c - blockFirstColumn_ >= cells.size()) continue;
      SetCellText(r, c, cells[c - blockFirstColumn_].trimmed().toStdString());
    }
  }
  filling_ = false;
  const bool valid = CheckBlock(true);
  // Read only now, because CheckBlock moves the current cell to the first bad one. NoUpdate below
  // puts it back there without undoing the selection of the block.
  const int currentRow = grid_->currentRow(), currentColumn = grid_->currentColumn();
  ColourBlock();
  grid_->clearSelection();
  grid_->setRangeSelected(QTableWidgetSelectionRange(blockFirstRow_ - 1, blockFirstColumn_ - 1,
                                                     blockLastRow_ - 1, blockLastColumn_ - 1),
                          true);
  if (!valid)
    grid_->selectionModel()->setCurrentIndex(grid_->model()->index(currentRow, currentColumn),
                                             QItemSelectionModel::NoUpdate);
}

void CLathePolylineDlg::DeleteCellContents() {
  const int r = grid_->currentRow() + 1, c = grid_->currentColumn() + 1;
  if (!Editable(r, c) || CellText(r, c).empty()) return;
  // Clearing is an edit to an empty text: refused by every column, the cell keeps its value.
  if (CheckCell(r, c, "")) {
    StoreCell(r, c, "");
    SetCellText(r, c, "");
  }
}

void CLathePolylineDlg::AddVertex() {
  if (fixPointCount_ || !EndEdit() || vertices_.empty()) return;
  const int r = std::clamp(grid_->currentRow(), 0, static_cast<int>(vertices_.size()) - 1);
  // Inserting an element of the same vector is allowed by the standard library. The copy follows
  // its source: with index 1 of 3 vertices current, it lands at index 2.
  vertices_.insert(vertices_.begin() + r + 1, vertices_[r]);
  FillGrid();
  grid_->setFocus();
  grid_->setCurrentCell(r + 1, 0);
  delete_->setEnabled(true);
}

void CLathePolylineDlg::DeleteVertex() {
  if (fixPointCount_ || !EndEdit() || vertices_.size() < 2) return;
  const int r = std::clamp(grid_->currentRow(), 0, static_cast<int>(vertices_.size()) - 1);
  vertices_.erase(vertices_.begin() + r);
  FillGrid();
  grid_->setFocus();
  grid_->setCurrentCell(std::min(r, static_cast<int>(vertices_.size()) - 1), 0);
  if (vertices_.size() == 1) delete_->setEnabled(false);
}

void CLathePolylineDlg::accept() {
  if (!EndEdit()) return;
  // Refused pasted texts are not in the vertex list, so closing now would drop them silently; the
  // user gets the message and the dialog stays open.
  if (pendingCheck_ && !CheckBlock(true)) {
    grid_->setFocus();
    return;
  }
  QDialog::accept();
}

bool CLathePolylineDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress && !delegate_->OpenEditor()) {
    auto* key = static_cast<QKeyEvent*>(event);
    const auto mods = key->modifiers();
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
    if ((ctrl && key->key() == Qt::Key_C) || (ctrl && key->key() == Qt::Key_Insert)) {
      Copy();
      return true;
    }
    if ((ctrl && key->key() == Qt::Key_V) || (shift && key->key() == Qt::Key_Insert)) {
      Paste();
      return true;
    }
    if (key->key() == Qt::Key_Escape && !shift) {
      reject();
      return true;
    }
    if (key->key() == Qt::Key_Delete) {
      DeleteCellContents();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

com::HRESULT DoLathePolylineSetup(com::Variant& coords, com::Variant& arcParams, bool fixPointCount,
                                  bool& ok) {
  // Stays false on each early return, so a caller tells Cancel from OK by it: both answer S_OK.
  ok = false;
  CLathePolylineDlg dlg(fixPointCount, QApplication::activeWindow());
  if (!dlg.LoadVertices(coords, arcParams)) return com::E_INVALIDARG;
  if (dlg.exec() != QDialog::Accepted) return com::S_OK;
  ok = dlg.StoreVertices(coords, arcParams);
  return com::S_OK;
}

}  // namespace opdialogs
