/*
 * Lets the user change a drawing's unit and its layers. The units dialog only holds a choice,
 * which Unit() returns; SetDrawingUnits is what writes a unit, as one undo step. The layers dialog
 * writes each ticked box to the shared drawing at once and then calls its callback. Its table is
 * both display and input, so a flag marks the changes the code makes itself.
 */
#include "Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace hostwin {

void SetDrawingUnits(host::Drawing& d, const std::string& unit) {
  // A name outside kUnitChoices is still written as given and counts as no inch system, so
  // "$LUNITSYS" becomes 2.
  bool inch = false;
  for (const auto& c : kUnitChoices)
    if (unit == c.name) inch = c.inch;
  auto record = d.StartUndoRecord("Drawing Units");
  record->SetDrawingProperty("LinearUnitName", com::Variant(unit));
  record->SetDrawingProperty("$LUNITSYS", com::Variant(int16_t{inch ? int16_t{1} : int16_t{2}}));
  record->Close();
}

UnitsDialog::UnitsDialog(const std::string& current, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Drawing Units");
  setObjectName("DrawingUnits");
  auto* layout = new QVBoxLayout(this);
  units_ = new QComboBox(this);
  for (const auto& c : kUnitChoices) units_->addItem(c.name);
  int at = units_->findText(QString::fromStdString(current));
  // findText gives -1 for a unit that is not in the list; the first choice, mm, is then
  // preselected.
  units_->setCurrentIndex(at < 0 ? 0 : at);
  layout->addWidget(units_);
  layout->addWidget(new QLabel("The numbers of the geometry do not change; only their unit does.", this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

std::string UnitsDialog::Unit() const { return units_->currentText().toStdString(); }

namespace {
enum LayerColumn { kName, kShown, kSelectable, kActive };
}

LayersDialog::LayersDialog(std::shared_ptr<host::Drawing> d, std::function<void()> changed, QWidget* parent)
    : QDialog(parent), drawing_(std::move(d)), changed_(std::move(changed)) {
  setWindowTitle("Layers");
  setObjectName("Layers");
  auto* layout = new QVBoxLayout(this);
  table_ = new QTableWidget(0, 4, this);
  table_->setHorizontalHeaderLabels({"Layer", "Shown", "Selectable", "Active"});
  table_->verticalHeader()->hide();
  filling_ = true;
  for (const auto& layer : drawing_->Layers().All()) {
    int row = table_->rowCount();
    table_->insertRow(row);
    auto* name = new QTableWidgetItem(QString::fromStdString(layer->Name()));
    // Left without the editable flag because Apply finds the layer by this text, which must stay
    // the layer's name.
    name->setFlags(Qt::ItemIsEnabled);
    table_->setItem(row, kName, name);
    auto check = [&](int column, bool on) {
      auto* item = new QTableWidgetItem;
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
      table_->setItem(row, column, item);
    };
    check(kShown, layer->Visible());
    check(kSelectable, layer->Selectable());
    check(kActive, layer->Name() == drawing_->ActiveLayer());
  }
  filling_ = false;
  // Each column as wide as its title and names, and the table as wide as its columns, so
  // that no title is cut at its edge.
  table_->resizeColumnsToContents();
  table_->setMinimumWidth(table_->horizontalHeader()->length() + table_->verticalScrollBar()->sizeHint().width() +
                          2 * table_->frameWidth());
  // Connected only once the rows are filled, so building the table does not reach Apply.
  connect(table_, &QTableWidget::cellChanged, this, &LayersDialog::Apply);
  layout->addWidget(table_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role, so its click arrives as rejected; the dialog still ends as
  // accepted, its changes being already applied.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
  layout->addWidget(buttons);
}

void LayersDialog::Apply(int row, int column) {
  if (filling_) return;
  auto layer = drawing_->Layers().Item(table_->item(row, kName)->text().toStdString());
  // The layer is looked up by name on each change, so a row whose layer is no longer found does
  // nothing.
  if (!layer) return;
  bool on = table_->item(row, column)->checkState() == Qt::Checked;
  if (column == kShown) layer->SetVisible(on);
  if (column == kSelectable) layer->SetSelectable(on);
  if (column == kActive && on) {
    drawing_->SetActiveLayer(layer->Name());
    // Unticking another row's box emits cellChanged, which leads straight back into Apply. The
    // flag makes that nested call return at once, so the callback runs once for a click and not
    // again for the row that lost its tick.
    filling_ = true;
    for (int r = 0; r < table_->rowCount(); ++r)
      if (r != row) table_->item(r, kActive)->setCheckState(Qt::Unchecked);
    filling_ = false;
  }
  // Called last, so that it sees the finished state; an empty callback is allowed.
  if (changed_) changed_();
}

}  // namespace hostwin
