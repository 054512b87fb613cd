/*
 * Builds the pages and the frame of the CNC setup dialog as views over one shared
 * CodeSystemWorkspace. A page loads its lists when it is shown, passes edits on to the workspace
 * and then refills its controls from it, so the workspace decides what an edit became. The
 * filling_ flag marks such refills, so that signals caused by the code are not taken for edits. A
 * page with an invalid sequence refuses to be left, and the sheet finally saves or discards the
 * whole workspace when it closes.
 */
#include "CncSetupPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Controls.h"
#include "Help.h"
#include "MessageSink.h"
#include "Numbers.h"
#include "ResizingDialog.h"
#include "SplitBar.h"

namespace ncsetup {

namespace {

// Loading and saving the numeric fields use the same count, so a value that is shown and left
// untouched is read back by the same rule.
constexpr int kNumberDecimals = 10;

// Workspace texts are UTF-8 std::strings, and this is the way they reach the controls.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// A text of this component, in the language the CAM folder's language file gives.
QString T(int id) {
  // Text ids and control ids are separate numbers: 1016 is a page caption as a text and the list
  // of systems as a control.
  return Q(Text(id));
}

// Tags a widget with its control id and returns it with its own type, so it can be used inside an
// initializer list. Ids repeat between pages: 1068 is the Delete button on the codes page and the
// type field on the program page, so a search by id has to stay within one page.
template <class W>
W* Make(QWidget* parent, int id, W* widget) {
  common::SetControlId(widget, id);
  (void)parent;
  return widget;
}

QPushButton* Button(QWidget* parent, int id, const char* text) {
  return Make(parent, id, new QPushButton(QString::fromUtf8(text), parent));
}

// The in-place editor of the codes list hands the finished text to the page, which
// decides what the row shows; the list never takes the text by itself.
class GCodeDelegate : public QStyledItemDelegate {
 public:
  // The page is kept as a plain pointer. It owns the list, and the list owns this delegate, so the
  // page is there for as long as the delegate can be called.
  GCodeDelegate(CCNCCodesPage* page, QObject* parent) : QStyledItemDelegate(parent), page_(page) {}
  // The model argument is left unused on purpose. Writing to it would show the typed text even
  // when the workspace refuses it.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
      page_->ApplyGCodeText(index.row(), edit->text());
  }

 private:
  CCNCCodesPage* page_;
};

}  // namespace

// Asks for one line of text and returns nothing when the dialog is cancelled.
std::optional<std::string> AskWithStringDialog(QWidget* parent, const QString& caption,
                                               const QString& initial) {
  common::CStringDialog dialog(1003, caption, 1021, initial, parent);
  QPushButton* ok = nullptr;
  // The dialog is searched for its OK button by control id 1; without such a button the dialog
  // simply runs with its own behaviour.
  for (auto* b : dialog.findChildren<QPushButton*>())
    if (common::GetControlId(b) == 1) ok = b;
  if (ok) {
    ok->setEnabled(false);
    // textEdited comes from typing and not from setText, so the initial text does not enable OK.
    // The user has to change something before the button can be pressed.
    QObject::connect(dialog.Edit(), &QLineEdit::textEdited, ok, [ok] { ok->setEnabled(true); });
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.GetUserString().toStdString();
}

// ---- the page base ------------------------------------------------------------------------

CncPage::CncPage(const QString& caption, CodeSystemWorkspace& ws, QWidget* parent)
    : common::CNewPropPage(caption, parent), ws_(ws), reset_(Button(this, 1011, "&Reset")) {
  // There is nothing to take back until an edit has been made, so the button starts disabled; the
  // edit handlers enable it.
  reset_->setEnabled(false);
}

// Returning 1 lets the page be left. Pages that check their data override this and call it only
// after the check has passed, so a refused change of page keeps Reset as it was.
common::BOOL CncPage::OnKillActive() {
  reset_->setEnabled(false);
  return 1;
}

// A show event refills the page, which is how edits made on another page become visible here.
void CncPage::showEvent(QShowEvent* event) {
  common::CNewPropPage::showEvent(event);
  OnSetActive();
}

// A function set in asker_ answers instead of the dialog, so the naming steps can run without a
// modal window.
std::optional<std::string> CncPage::AskName(const QString& caption, const QString& initial) {
  if (asker_) return asker_(caption, initial);
  return AskWithStringDialog(this, caption, initial);
}

// A read-only workspace wins over the wish of the caller. Controls that change data should be
// enabled through here and not with setEnabled(true).
void CncPage::EnableEditing(QWidget* control, bool enabled) {
  control->setEnabled(enabled && !ws_.IsReadOnly());
}

void CncPage::FillAvailableList(QListWidget* list) {
  // Clearing and selecting would emit currentRowChanged, and the pages answer that by storing the
  // row as the current choice. With the signals blocked, the choice in the workspace survives the
  // refill.
  QSignalBlocker block(list);
  list->clear();
  // Rows follow the order of Available(), so a row number is also the index into that list.
  // Sorting or skipping entries here would make the handlers pick the wrong code.
  for (const auto& code : ws_.Available())
    list->addItem(Q(ws_.GCodeText(code) + " - " + ws_.Description(code)));
  list->setCurrentRow(ws_.CurrentAvailable());
}

// Shows the number format of a code and reports whether it has one. A code that is empty or not a
// float shows 0, 0 and no plus sign, with the three controls disabled.
bool CncPage::ShowFormat(const std::string& code, QSpinBox* metric, QSpinBox* imperial,
                         QCheckBox* plus) {
  bool isFloat = !code.empty() && ws_.IsFloat(CodeSystemWorkspace::LookupName(code));
  long m = 0, i = 0;
  if (isFloat) ws_.GetDecimals(code, m, i);
  // setValue emits valueChanged, so the caller must have set filling_; otherwise showing a code
  // would store its decimals again as an edit.
  metric->setValue(static_cast<int>(m));
  imperial->setValue(static_cast<int>(i));
  plus->setChecked(isFloat && ws_.IsAlwaysPlus(code));
  for (QWidget* w : std::initializer_list<QWidget*>{metric, imperial, plus})
    EnableEditing(w, isFloat);
  return isFloat;
}

void CncPage::StoreDecimals(const std::string& code, QSpinBox* spin, bool metric) {
  // Decimal edits keep to 0..16: more is shown again as 16.
  int value = std::clamp(spin->value(), 0, 16);
  if (value != spin->value()) {
    // Without the blocker, setting the corrected value would re-enter this method through
    // valueChanged. Typing 20 shows 16 and stores 16 once.
    QSignalBlocker block(spin);
    spin->setValue(value);
  }
  bool changed = metric ? ws_.SetMetricDecimals(code, value) : ws_.SetImperialDecimals(code, value);
  // Reset becomes available only when the workspace reports a change, so entering the same number
  // leaves it as it was.
  if (changed) EnableEditing(reset_, true);
}

// ---- CNC system -----------------------------------------------------------------------------

CCNCSystemPage::CCNCSystemPage(CodeSystemWorkspace& ws, QWidget* parent)
    : CncPage(T(1113), ws, parent),
      systems_(Make(this, 1016, new QComboBox(this))),
      decimalPoint_(
          Make(this, 1062, new QCheckBox(QStringLiteral("Always use decimal point"), this))),
      delete_(Button(this, 1019, "&Delete")),
      add_(Button(this, 1004, "&Add...")),
      rename_(Button(this, 1018, "R&ename...")) {
  auto* grid = new QGridLayout(this);
  grid->addWidget(Make(this, 1015, new QLabel(QStringLiteral("CNC System"), this)), 0, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("&NC program system"), this), 1, 0);
  grid->addWidget(systems_, 1, 1, 1, 2);
  const char* labels[6] = {
      "&Max XY feed :", "Max Z &feed :", "Max &speed :", "&X0 :", "&Y0 :", "&Z0 :"};
  // The unit is read once, when the page is built. The feed labels therefore show the unit the
  // workspace had at that moment, and the speed is in RPM either way.
  const bool inch = ws.IsInch();
  const QString feedUnit = inch ? QStringLiteral("IPM") : T(1030);
  const QString units[3] = {feedUnit, feedUnit, QStringLiteral("RPM")};
  for (int i = 0; i < 6; ++i) {
    NumberEdit& n = numbers_[i];
    n.edit = Make(this, n.id, new QLineEdit(this));
    grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), 2 + i, 0);
    grid->addWidget(n.edit, 2 + i, 1);
    if (i < 3) grid->addWidget(Make(this, 1056 + i, new QLabel(units[i], this)), 2 + i, 2);
    // The handler keeps a reference to the array element, which is valid because numbers_ is a
    // member and lives as long as the page. The value is taken when the edit is finished and not
    // while typing.
    connect(n.edit, &QLineEdit::editingFinished, this, [this, &n] { NumberLeft(n); });
  }
  grid->addWidget(decimalPoint_, 8, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  for (auto* b : {delete_, add_, rename_, reset_}) buttons->addWidget(b);
  grid->addLayout(buttons, 9, 0, 1, 3);

  connect(systems_, &QComboBox::activated, this,
          [this](int index) { Choose(systems_->itemText(index)); });
  connect(decimalPoint_, &QCheckBox::clicked, this, [this](bool ticked) {
    // The stored flag has the opposite sense of the box: ticked writes 0, unticked writes 1, and
    // Fill ticks the box for 0. Both places must use the same key, letter for letter.
    ws_.SetInteger("@CanOmitDacimalPoint", ticked ? 0 : 1);
    EnableEditing(reset_, true);
  });
  connect(add_, &QPushButton::clicked, this, [this] {
    // A cancelled dialog gives no name, and a refused SaveAs returns false. The page is refilled
    // only after the new system exists.
    if (auto name = AskName(T(1031), QString()); name && ws_.SaveAs(*name, false)) Fill();
  });
  connect(rename_, &QPushButton::clicked, this, [this] {
    auto name = AskName(T(1031), Q(ws_.OpenName()));
    // An unchanged name is dropped here, before SaveAs is asked to rename a system to itself. The
    // flag true is what sets a rename apart from Add.
    if (name && *name != ws_.OpenName() && ws_.SaveAs(*name, true)) Fill();
  });
  connect(delete_, &QPushButton::clicked, this, [this] {
    if (ws_.Delete()) Fill();
  });
  connect(reset_, &QPushButton::clicked, this, [this] {
    // Fill comes after the workspace has gone back, so the controls show the restored values; the
    // button is then disabled because nothing is left to undo.
    ws_.Reset();
    Fill();
    reset_->setEnabled(false);
  });
}

// The reference is taken before anything can be edited on this visit, so that Reset returns to the
// state the page was entered with.
void CCNCSystemPage::OnSetActive() {
  ws_.TakeReference();
  Fill();
}

void CCNCSystemPage::Fill() {
  // Disabling a field that has the focus moves the focus away, which can emit editingFinished. The
  // flag keeps NumberLeft from taking that for an edit.
  filling_ = true;
  bool open = ws_.Working() != nullptr;
  // Built-in systems can be neither deleted nor renamed, but a new one can still be added from
  // them.
  EnableEditing(delete_, open && !ws_.IsOpenBuiltIn());
  EnableEditing(rename_, open && !ws_.IsOpenBuiltIn());
  EnableEditing(add_, open);
  systems_->clear();
  for (const auto& name : ws_.Names()) systems_->addItem(Q(name));
  int index = systems_->findText(Q(ws_.OpenName()), Qt::MatchExactly);
  // When the open name is not in the list, the first entry is shown. This only sets the display
  // and opens no system, because activated is not emitted for changes made by code.
  systems_->setCurrentIndex(index < 0 ? 0 : index);
  for (auto& n : numbers_) {
    n.value = ws_.GetNumber(n.property, n.converted);
    n.edit->setText(Q(common::DDX_FormatNumericLoad("", n.value, kNumberDecimals, 0)));
    EnableEditing(n.edit, open);
  }
  decimalPoint_->setChecked(ws_.GetInteger("@CanOmitDacimalPoint") == 0);
  EnableEditing(decimalPoint_, open);
  filling_ = false;
}

// Takes over a number once its field is left. number.value holds the last accepted value, so it
// serves as the way back when the text cannot be read.
void CCNCSystemPage::NumberLeft(NumberEdit& number) {
  if (filling_ || !ws_.Working()) return;
  double value = number.value;
  if (!common::DDX_FormatNumericSave(number.edit->text().toStdString(), value, kNumberDecimals,
                                     1)) {
    // The user is warned first, and then the last accepted value replaces the text, so the field
    // never keeps something the workspace does not have.
    ui::MessageBox(Text(1112), Text(1023), ui::Buttons::OK, ui::Icon::Warning);
    number.edit->setText(Q(common::DDX_FormatNumericLoad("", number.value, kNumberDecimals, 0)));
    return;
  }
  number.value = value;
  if (ws_.SetNumber(number.property, value, number.converted)) EnableEditing(reset_, true);
}

// Refills only when the system could be opened.
void CCNCSystemPage::Choose(const QString& name) {
  if (ws_.Open(name.toStdString())) Fill();
}

// ---- NC codes -----------------------------------------------------------------------------

CCNCCodesPage::CCNCCodesPage(CodeSystemWorkspace& ws, QWidget* parent)
    : CncPage(T(1017), ws, parent),
      list_(Make(this, 1033, new QTreeWidget(this))),
      imperial_(Make(this, 1038, new QSpinBox(this))),
      metric_(Make(this, 1039, new QSpinBox(this))),
      plus_(Make(this, 1034, new QCheckBox(QStringLiteral("&Plus sign"), this))),
      add_(Button(this, 1067, "&Add")),
      delete_(Button(this, 1068, "&Delete")) {
  list_->setColumnCount(2);
  list_->setHeaderLabels({T(1028), T(1029)});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The editor opens on a double click only. Fill decides through the item flags whether a row can
  // be edited at all.
  list_->setEditTriggers(QAbstractItemView::DoubleClicked);
  // Only column 0, the G-code text, gets the delegate that reports to the page.
  list_->setItemDelegateForColumn(0, new GCodeDelegate(this, list_));
  // Above 16 is brought back to 16 by the page, so the spins take what is typed.
  for (auto* spin : {imperial_, metric_}) {
    spin->setRange(0, 99);
    spin->setEnabled(false);
  }
  plus_->setEnabled(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Make(this, 1015, new QLabel(QStringLiteral("CNC Codes"), this)));
  layout->addWidget(new QLabel(QStringLiteral("&NC codes"), this));
  layout->addWidget(list_);
  auto* format = new QHBoxLayout;
  format->addWidget(new QLabel(QStringLiteral("&Imperial"), this));
  format->addWidget(imperial_);
  format->addWidget(new QLabel(QStringLiteral("&Metric"), this));
  format->addWidget(metric_);
  format->addWidget(plus_);
  layout->addLayout(format);
  auto* buttons = new QHBoxLayout;
  for (auto* b : {add_, delete_, reset_}) buttons->addWidget(b);
  layout->addLayout(buttons);

  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // While the list is being filled, its current item changes several times. Storing those rows
    // would overwrite the selection that Fill is about to restore.
    if (filling_ || !item) return;
    ws_.SetCurrentAvailable(list_->indexOfTopLevelItem(item));
    RefreshFormat();
  });
  // clicked comes from the user and not from setChecked, so this handler needs no check of
  // filling_, unlike the valueChanged handlers of the spin boxes.
  connect(plus_, &QCheckBox::clicked, this, [this](bool ticked) {
    ws_.SetAlwaysPlus(ws_.Available()[ws_.CurrentAvailable()], ticked);
    EnableEditing(reset_, true);
  });
  connect(imperial_, &QSpinBox::valueChanged, this, [this] { DecimalsChanged(false); });
  connect(metric_, &QSpinBox::valueChanged, this, [this] { DecimalsChanged(true); });
  connect(add_, &QPushButton::clicked, this, [this] {
    if (auto text = AskName(T(1032), QString())) {
      ws_.AddCustomCommand(*text);
      Fill();
      EnableEditing(reset_, true);
    }
  });
  connect(delete_, &QPushButton::clicked, this, [this] {
    if (ws_.DeleteCustomCommand(ws_.CurrentAvailable())) {
      Fill();
      EnableEditing(reset_, true);
    }
  });
  connect(reset_, &QPushButton::clicked, this, [this] {
    ws_.Reset();
    // The restored system may hold fewer codes than the edited one, so the selection goes back to
    // the first before the list is built again.
    ws_.SetCurrentAvailable(0);
    ws_.BuildCodesPageList();
    Fill();
    reset_->setEnabled(false);
  });
  // Set last, so that a value change during construction is not stored.
  ready_ = true;
}

void CCNCCodesPage::OnSetActive() {
  ws_.TakeReference();
  ws_.BuildCodesPageList();
  Fill();
}

// Rebuilds the list and restores the workspace's current row. The format controls are refreshed
// separately, because the selection handler does nothing while filling_ is set.
void CCNCCodesPage::Fill() {
  filling_ = true;
  list_->clear();
  for (const auto& code : ws_.Available())
    new QTreeWidgetItem(list_, {Q(ws_.GCodeText(code)), Q(ws_.Description(code))});
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    auto* item = list_->topLevelItem(i);
    // Rows can be edited only while a system is open and the workspace is writable. Otherwise the
    // flag is removed, and a double click opens no editor.
    item->setFlags(ws_.Working() && !ws_.IsReadOnly() ? item->flags() | Qt::ItemIsEditable
                                                      : item->flags() & ~Qt::ItemIsEditable);
  }
  if (auto* item = list_->topLevelItem(ws_.CurrentAvailable())) list_->setCurrentItem(item);
  EnableEditing(add_, ws_.Working() != nullptr);
  // filling_ is a plain flag and not a counter, and RefreshFormat leaves it false. It must
  // therefore be called after the fill, never in the middle of it.
  filling_ = false;
  RefreshFormat();
}

void CCNCCodesPage::RefreshFormat() {
  filling_ = true;
  int current = ws_.CurrentAvailable();
  // An index outside the list gives an empty code, which ShowFormat turns into disabled controls.
  std::string code = current >= 0 && current < static_cast<int>(ws_.Available().size())
                         ? ws_.Available()[current]
                         : "";
  ShowFormat(code, metric_, imperial_, plus_);
  // Only custom commands can be deleted. They start with "##" and need at least one more
  // character, so "##A" enables the button and a bare "##" does not.
  EnableEditing(delete_, code.size() >= 3 && code.rfind("##", 0) == 0);
  filling_ = false;
}

// valueChanged also fires when the code sets a spin box, so changes during construction or a
// refill are ignored here.
void CCNCCodesPage::DecimalsChanged(bool metric) {
  if (!ready_ || filling_) return;
  StoreDecimals(ws_.Available()[ws_.CurrentAvailable()], metric ? metric_ : imperial_, metric);
}

// Called by the delegate with the finished text of a row. The row becomes the current one, spaces
// around the text are dropped, and the workspace may refuse what is left.
void CCNCCodesPage::ApplyGCodeText(int row, const QString& text) {
  if (row < 0 || row >= static_cast<int>(ws_.Available().size())) return;
  ws_.SetCurrentAvailable(row);
  const std::string code = ws_.Available()[row];
  if (!ws_.SetGCodeText(code, text.trimmed().toStdString())) {
    // The row needs no repair after a refusal, because the typed text was never written to it.
    ui::MessageBox(Text(1111), Text(1023), ui::Buttons::OK, ui::Icon::Warning);
    return;
  }
  filling_ = true;
  // The text is read back from the workspace, so the row shows what was stored and not what was
  // typed.
  if (auto* item = list_->topLevelItem(row)) item->setText(0, Q(ws_.GCodeText(code)));
  filling_ = false;
  EnableEditing(reset_, true);
}

// ---- the sheet ----------------------------------------------------------------------------

QImage CncSetupPicture() {
  // A milling machine in outline: base, column, head with spindle and tool over a table
  // with a part, and the word "CNC" below, on a steel-blue ground.
  QImage picture(126, 250, QImage::Format_RGB32);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient ground(0, 0, 0, 250);
  ground.setColorAt(0, QColor(58, 86, 122));
  ground.setColorAt(1, QColor(18, 30, 48));
  p.fillRect(picture.rect(), ground);
  const QColor metal(196, 204, 214), dark(120, 132, 148);
  p.setPen(QPen(QColor(20, 24, 30), 1));
  p.setBrush(dark);
  // The parts are placed to touch: the column runs from 40 to 178, where the base begins, and the
  // spindle starts at 82, the lower edge of the head. Moving one part means moving its neighbours
  // too.
  p.drawRect(14, 178, 98, 16);  // base
  p.setBrush(metal);
  p.drawRect(78, 40, 24, 138);  // column
  // Drawn after the column, so that it covers the strip from 78 to 90 where the two overlap.
  p.drawRect(34, 52, 56, 30);   // head
  p.setBrush(dark);
  p.drawRect(52, 82, 14, 22);  // spindle
  p.setBrush(QColor(230, 190, 60));
  p.drawRect(56, 104, 6, 22);  // tool
  p.setBrush(metal);
  p.drawRect(22, 160, 70, 10);  // table
  p.setBrush(QColor(150, 170, 120));
  // The part is 20 high and ends at 160, the top of the table, which leaves 14 pixels between it
  // and the tip of the tool.
  p.drawRect(40, 140, 38, 20);  // part
  p.setPen(QColor(230, 236, 244));
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(26);
  p.setFont(font);
  p.drawText(QRect(0, 204, 126, 36), Qt::AlignCenter, QStringLiteral("CNC"));
  return picture;
}

CncSetupSheet::CncSetupSheet(CodeSystemWorkspace& ws, QWidget* parent)
    : common::CNewPropSheet(QString::fromStdString(Text(1023)), parent), ws_(ws) {
  // One picture beside each of the five pages.
  const std::vector<QImage> pictures(5, CncSetupPicture());
  SetSplashList(&pictures);
  connect(HelpButton(), &QPushButton::clicked, this, &CncSetupSheet::ShowHelp);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  // F1 works while the focus is in any control of this window, and it opens the same topic as the
  // Help button.
  f1->setContext(Qt::WindowShortcut);
  connect(f1, &QShortcut::activated, this, &CncSetupSheet::ShowHelp);
}

void CncSetupSheet::ShowHelp() {
  // The help folder comes from the one CAM-folder resolver, as every other help does.
  common::CHtmlHelpAPI().HtmlHelpShow(nullptr, this, kCncSetupHelpTopic, 0);
}

void CncSetupSheet::accept() {
  // The save comes first: when it fails the library has said why, and the sheet stays
  // open with every backup in place, so the user may retry or cancel.
  std::string name = ws_.OpenName();
  if (!ws_.FinishSaving()) return;
  // Set only after a successful save and before the base class closes the dialog, because
  // cncCreate reads the chosen name when the dialog finishes. After a cancel it stays empty and
  // the tool's entry is not changed.
  chosen_ = name;
  common::CNewPropSheet::accept();
}

// QDialog also sends Escape and the window's close button through here, so those discard the edits
// as Cancel does.
void CncSetupSheet::reject() {
  ws_.FinishDiscarding();
  common::CNewPropSheet::reject();
}

}  // namespace ncsetup

// ---- moving codes and fixed cycles ---------------------------------------------------------

namespace ncsetup {

namespace {

// Codes in a sequence may carry one leading '+' that is not part of the name: "+X" gives "X", and
// "X" stays as it is. Lookups by name need the form without it.
std::string WithoutMark(const std::string& code) {
  return !code.empty() && code[0] == '+' ? code.substr(1) : code;
}

// These three codes, compared without regard to case, can be neither marked mandatory nor given
// another text on these pages.
bool IsBlockCode(const std::string& code) {
  return EqualNoCase(code, "@LineNumber") || EqualNoCase(code, "Line_End") ||
         EqualNoCase(code, "#LineFeed");
}

}  // namespace

CDialogConfig::CDialogConfig(long type, CodeSystemWorkspace& ws, QWidget* parent)
    : CncPage(T(type == 2 ? 1015 : 1016), ws, parent),
      type_(type),
      sequences_(Make(this, 1001, new QComboBox(this))),
      available_(Make(this, 1002, new QListWidget(this))),
      codes_(Make(this, 1003, new QListWidget(this))),
      index_(Make(this, 1008, new QLineEdit(this))),
      mandatory_(Make(this, 1041, new QCheckBox(QStringLiteral("Man&datory:"), this))),
      imperial_(Make(this, 1009, new QSpinBox(this))),
      metric_(Make(this, 1012, new QSpinBox(this))),
      plus_(Make(this, 1034, new QCheckBox(QStringLiteral("&Plus sign:"), this))),
      example_(Make(this, 1010, new QPlainTextEdit(this))) {
  // The example is rendered by the workspace and only shown here.
  example_->setReadOnly(true);
  for (auto* spin : {imperial_, metric_}) spin->setRange(0, 99);
  auto* insert = Button(this, 1004, "&>");
  auto* remove = Button(this, 1005, "&<");
  auto* up = Button(this, 1006, "&Up");
  auto* down = Button(this, 1007, "&Down");
  auto* grid = new QGridLayout(this);
  grid->addWidget(Make(this, 1015, new QLabel(QStringLiteral("CNC Setup"), this)), 0, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("&G-code"), this), 1, 0);
  grid->addWidget(sequences_, 1, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("&CAM parameters"), this), 2, 0);
  grid->addWidget(new QLabel(QStringLiteral("G-Code para&meters"), this), 2, 2);
  grid->addWidget(available_, 3, 0);
  auto* middle = new QVBoxLayout;
  middle->addWidget(insert);
  middle->addWidget(remove);
  middle->addWidget(up);
  middle->addWidget(down);
  grid->addLayout(middle, 3, 1);
  grid->addWidget(codes_, 3, 2);
  auto* format = new QHBoxLayout;
  format->addWidget(new QLabel(QStringLiteral("&Index"), this));
  format->addWidget(index_);
  format->addWidget(mandatory_);
  format->addWidget(new QLabel(QStringLiteral("Decimal digits : Impe&rial"), this));
  format->addWidget(imperial_);
  format->addWidget(new QLabel(QStringLiteral("Me&tric"), this));
  format->addWidget(metric_);
  format->addWidget(plus_);
  grid->addLayout(format, 4, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Example:"), this), 5, 0);
  grid->addWidget(example_, 6, 0, 1, 3);
  grid->addWidget(reset_, 7, 2);

  connect(sequences_, &QComboBox::activated, this, [this](int index) { ChooseSequence(index); });
  connect(available_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The row is the index into Available(), as FillAvailableList writes it. A row of -1 means
    // nothing is selected, and the last choice is kept.
    if (!filling_ && row >= 0) ws_.SetCurrentAvailable(row);
  });
  connect(codes_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    ws_.SetCurrentCode(row);
    RefreshFormat();
  });
  // Shared by the button and the double click. The controls are refreshed only when the workspace
  // has really changed the sequence.
  auto doInsert = [this] {
    if (ws_.InsertAvailable()) Changed();
  };
  auto doRemove = [this] {
    if (ws_.RemoveCurrent()) Changed();
  };
  connect(insert, &QPushButton::clicked, this, doInsert);
  connect(available_, &QListWidget::itemDoubleClicked, this, doInsert);
  connect(remove, &QPushButton::clicked, this, doRemove);
  connect(codes_, &QListWidget::itemDoubleClicked, this, doRemove);
  connect(up, &QPushButton::clicked, this, [this] {
    if (ws_.MoveLeft()) Changed();
  });
  connect(down, &QPushButton::clicked, this, [this] {
    if (ws_.MoveRight()) Changed();
  });
  // The text is applied when the edit is finished, not at every keystroke, so the steps
  // on the way ("G", "G0") never reach the code.
  connect(index_, &QLineEdit::editingFinished, this, [this] { ApplyIndexText(); });
  connect(plus_, &QCheckBox::clicked, this, [this](bool ticked) {
    ws_.SetAlwaysPlus(CurrentCodeName(), ticked);
    // The sign is part of the rendered output, so the example has to be built again.
    FillSequence();
    EnableEditing(reset_, true);
  });
  connect(mandatory_, &QCheckBox::clicked, this, [this](bool ticked) {
    ws_.SetMandatory(ticked);
    FillSequence();
    EnableEditing(reset_, true);
  });
  connect(imperial_, &QSpinBox::valueChanged, this, [this] { DecimalsChanged(false); });
  connect(metric_, &QSpinBox::valueChanged, this, [this] { DecimalsChanged(true); });
  connect(reset_, &QPushButton::clicked, this, [this] {
    // The order matters: the sequences are loaded again for this page's type, the first is
    // selected, and its list of parameters is built before the fills read them. The combo box is
    // set by hand because Reset does not touch it.
    ws_.Reset();
    ws_.LoadSequences(type_);
    ws_.SelectSequence(0);
    ws_.BuildSequenceList();
    sequences_->setCurrentIndex(0);
    FillAvailable();
    FillSequence();
    RefreshFormat();
    reset_->setEnabled(false);
  });
  ready_ = true;
}

// Loads the sequences of this page's type and starts on the first one. The selection is made in
// the workspace before the lists are filled, since they show the codes of the current sequence.
void CDialogConfig::OnSetActive() {
  filling_ = true;
  ws_.LoadSequences(type_);
  sequences_->clear();
  for (int i = 0; i < static_cast<int>(ws_.SequenceNames().size()); ++i)
    sequences_->addItem(Q(ws_.SequenceDescription(i)));
  sequences_->setCurrentIndex(0);
  filling_ = false;
  ws_.SelectSequence(0);
  ws_.BuildSequenceList();
  FillAvailable();
  FillSequence();
  RefreshFormat();
}

// The name of the selected code without its mark, or an empty string when nothing valid is
// selected. Callers use the empty string as the sign to disable their controls.
std::string CDialogConfig::CurrentCodeName() const {
  int current = ws_.CurrentCode();
  if (current < 0 || current >= static_cast<int>(ws_.Codes().size())) return {};
  return WithoutMark(ws_.Codes()[current]);
}

void CDialogConfig::FillAvailable() {
  FillAvailableList(available_);
}

void CDialogConfig::FillSequence() {
  filling_ = true;
  codes_->clear();
  // Row i shows code i of the workspace, and the selection handler depends on that. The mark is
  // left out of the shown text only; the workspace keeps it.
  for (const auto& code : ws_.Codes()) codes_->addItem(Q(WithoutMark(code)));
  codes_->setCurrentRow(ws_.CurrentCode());
  // No positions are asked for, because this page does not highlight codes inside the example.
  example_->setPlainText(Q(ws_.RenderSequence(true, nullptr)));
  filling_ = false;
}

// Shows the settings of the selected code. Index and Mandatory are closed for block codes,
// although the text of such a code is still displayed.
void CDialogConfig::RefreshFormat() {
  filling_ = true;
  std::string code = CurrentCodeName();
  ShowFormat(code, metric_, imperial_, plus_);
  bool block = code.empty() || IsBlockCode(code);
  mandatory_->setChecked(!block && ws_.IsMandatory());
  EnableEditing(mandatory_, !block);
  index_->setText(code.empty() ? QString() : Q(ws_.GCodeText(code)));
  EnableEditing(index_, !block);
  filling_ = false;
}

// The common end of a successful edit: lists and example first, then the format of the code that
// is current now, and at last Reset.
void CDialogConfig::Changed() {
  FillSequence();
  RefreshFormat();
  EnableEditing(reset_, true);
}

// Asks the workspace whether the current sequence may be left, and shows its message when not.
// Both changing the sequence and leaving the page depend on this.
bool CDialogConfig::CheckValid() {
  std::string message;
  if (ws_.Validate(message)) return true;
  ui::MessageBox(message, Text(1023), ui::Buttons::OK, ui::Icon::Warning);
  FillSequence();
  return false;
}

bool CDialogConfig::ChooseSequence(int index) {
  if (!CheckValid()) {
    // The combo box already shows the new entry when this handler runs, so a refusal has to set it
    // back to the sequence that is still being edited.
    sequences_->setCurrentIndex(ws_.CurrentSequence());
    return false;
  }
  ws_.SelectSequence(index);
  ws_.BuildSequenceList();
  FillAvailable();
  FillSequence();
  RefreshFormat();
  return true;
}

common::BOOL CDialogConfig::OnKillActive() {
  // Returning 0 keeps the page active until the sequence is valid.
  if (!CheckValid()) return 0;
  return CncPage::OnKillActive();
}

void CDialogConfig::ApplyIndexText() {
  if (filling_) return;
  std::string code = CurrentCodeName();
  if (code.empty() || IsBlockCode(code)) return;
  std::string text = index_->text().trimmed().toStdString();
  std::string now = ws_.GCodeText(code);
  // An empty text, or one that differs only in case, such as "g01" for "G01", is no edit. Without
  // this check, merely leaving the field would enable Reset.
  if (text.empty() || EqualNoCase(text, now)) return;
  if (!ws_.SetGCodeText(code, text)) {
    ui::MessageBox(Text(1111), Text(1023), ui::Buttons::OK, ui::Icon::Warning);
    // The old text returns after the warning, so the field matches the workspace again.
    index_->setText(Q(now));
    return;
  }
  // The text of a code also appears in the list of available parameters, so both lists are filled
  // again.
  FillAvailable();
  FillSequence();
  EnableEditing(reset_, true);
}

void CDialogConfig::DecimalsChanged(bool metric) {
  if (!ready_ || filling_) return;
  StoreDecimals(CurrentCodeName(), metric ? metric_ : imperial_, metric);
}

}  // namespace ncsetup

// ---- program blocks -------------------------------------------------------------------------

namespace ncsetup {

namespace {

// The index of the first character of a line of the text (lines from 0, split at LF).
int LineStart(const QString& text, int line) {
  int at = 0;
  for (int i = 0; i < line; ++i) {
    int next = text.indexOf('\n', at);
    if (next < 0) return static_cast<int>(text.size());
    at = next + 1;
  }
  return at;
}

// The edits show the text without CR, so a line's columns count as in the rendered text.
QString Shown(const std::string& text) {
  return QString::fromStdString(text).remove('\r');
}

// Marks one code in a text. A code index with no position, such as -1, leaves the cursor where it
// is.
void Select(QPlainTextEdit* edit, const std::vector<CodePosition>& positions, int code) {
  if (code < 0 || code >= static_cast<int>(positions.size())) return;
  const CodePosition& p = positions[code];
  int start = LineStart(edit->toPlainText(), p.line) + p.first;
  QTextCursor cursor = edit->textCursor();
  // The first call also moves the anchor and the second keeps it, which makes the selection. The
  // last column is inclusive, hence the + 1: columns 0 to 1 on a line that starts at 3 select from
  // 3 to 5. The end is capped at the text length because Qt rejects a position beyond it.
  cursor.setPosition(start);
  cursor.setPosition(
      std::min(start + p.last - p.first + 1, static_cast<int>(edit->toPlainText().size())),
      QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
  edit->ensureCursorVisible();
}

}  // namespace

CCNCProgramPage::CCNCProgramPage(CodeSystemWorkspace& ws, QWidget* parent)
    : CncPage(T(1018), ws, parent),
      sequences_(Make(this, 1032, new QComboBox(this))),
      type_(Make(this, 1068, new QLineEdit(this))),
      add_(Button(this, 1065, "&Add")),
      delete_(Button(this, 1066, "De&lete")),
      available_(Make(this, 1033, new QListWidget(this))),
      pane_(new QWidget(this)),
      blocks_(Make(this, 1027, new QPlainTextEdit(pane_))),
      bar_(Make(this, 1044, new QFrame(pane_))),
      example_(Make(this, 1010, new QPlainTextEdit(pane_))),
      mandatory_(Make(this, 1041, new QCheckBox(QStringLiteral("Man&datory"), this))),
      left_(Button(this, 1045, "&<")),
      right_(Button(this, 1046, "&>")),
      insert_(Button(this, 1004, ">")),
      remove_(Button(this, 1005, "<")) {
  // The edit part of the combo box renames the current sequence. NoInsert keeps the Enter key from
  // adding the typed text as a new entry.
  sequences_->setEditable(true);
  sequences_->setInsertPolicy(QComboBox::NoInsert);
  type_->setEnabled(false);
  for (auto* edit : {blocks_, example_}) {
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The mouse events of a text edit arrive at its viewport, so that is where the filter has to
    // sit.
    edit->viewport()->installEventFilter(this);
  }
  bar_->setFrameShape(QFrame::NoFrame);
  pane_->installEventFilter(this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Make(this, 1015, new QLabel(QStringLiteral("CNC program"), this)), 0, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Program &block name"), this), 1, 0);
  grid->addWidget(sequences_, 1, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("&Type"), this), 2, 0);
  grid->addWidget(type_, 2, 1);
  grid->addWidget(add_, 2, 2);
  grid->addWidget(delete_, 2, 3);
  grid->addWidget(new QLabel(QStringLiteral("&G-Codes"), this), 3, 0);
  grid->addWidget(available_, 4, 0, 3, 1);
  auto* middle = new QVBoxLayout;
  middle->addWidget(insert_);
  middle->addWidget(remove_);
  grid->addLayout(middle, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("&Program block"), this), 3, 2);
  grid->addWidget(pane_, 4, 2, 3, 2);
  auto* bottom = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{mandatory_, left_, right_, reset_})
    bottom->addWidget(w);
  grid->addLayout(bottom, 7, 0, 1, 4);

  connect(sequences_, &QComboBox::activated, this, [this](int index) { ChooseSequence(index); });
  // Neither setText nor the refill emits textEdited, so this handler does not call itself.
  connect(sequences_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    // The description follows the typing; the edit keeps its text, caret and selection.
    QLineEdit* edit = sequences_->lineEdit();
    int caret = edit->cursorPosition();
    ws_.SetSequenceDescription(text.toStdString());
    FillCombo();
    edit->setText(text);
    edit->setCursorPosition(caret);
    EnableEditing(reset_, true);
  });
  connect(available_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!filling_ && row >= 0) ws_.SetCurrentAvailable(row);
  });
  // The edit handlers pass the workspace's answer straight to Changed, which ignores a refused
  // step.
  connect(insert_, &QPushButton::clicked, this, [this] { Changed(ws_.InsertAvailable()); });
  connect(available_, &QListWidget::itemDoubleClicked, this,
          [this] { Changed(ws_.InsertAvailable()); });
  connect(remove_, &QPushButton::clicked, this, [this] { Changed(ws_.RemoveCurrent()); });
  connect(left_, &QPushButton::clicked, this, [this] { Changed(ws_.MoveLeft()); });
  connect(right_, &QPushButton::clicked, this, [this] { Changed(ws_.MoveRight()); });
  connect(mandatory_, &QCheckBox::clicked, this, [this](bool ticked) {
    ws_.SetMandatory(ticked);
    Changed(true);
  });
  connect(add_, &QPushButton::clicked, this, [this] {
    // The combo box is filled before the texts are refreshed, so that it already shows the
    // sequence the workspace has made current.
    ws_.NewSequence();
    FillCombo();
    Changed(true);
  });
  connect(delete_, &QPushButton::clicked, this, [this] {
    ws_.DeleteSequence();
    FillCombo();
    Changed(true);
  });
  connect(reset_, &QPushButton::clicked, this, [this] {
    ws_.Reset();
    ws_.LoadSequences(1);
    ws_.SelectSequence(0);
    ws_.BuildProgramList();
    FillCombo();
    RefreshTexts();
    reset_->setEnabled(false);
  });
}

void CCNCProgramPage::OnSetActive() {
  ws_.TakeReference();
  ws_.LoadSequences(1);
  ws_.SelectSequence(0);
  FillCombo();
  ws_.BuildProgramList();
  FillAvailableList(available_);
  RefreshTexts();
  // Places the two views again with the stored factor, so the user's division survives a change of
  // page.
  SetSplitFactor(split_);
}

void CCNCProgramPage::FillCombo() {
  filling_ = true;
  sequences_->clear();
  for (int i = 0; i < static_cast<int>(ws_.SequenceNames().size()); ++i)
    sequences_->addItem(Q(ws_.SequenceDescription(i)));
  sequences_->setCurrentIndex(ws_.CurrentSequence());
  filling_ = false;
}

// Renders the sequence twice, once as blocks and once as an example, and keeps where each code
// landed. Texts and positions belong together: one replaced without the other would make
// highlights and clicks hit the wrong code.
void CCNCProgramPage::RefreshTexts() {
  blocks_->setPlainText(Shown(ws_.RenderSequence(false, &blockPositions_)));
  example_->setPlainText(Shown(ws_.RenderSequence(true, &examplePositions_)));
  Highlight();
}

// Marks the current code in both views and sets the buttons to what is possible for it. It is also
// the refresh after a click, so it must not render the texts again.
void CCNCProgramPage::Highlight() {
  int current = ws_.CurrentCode();
  Select(blocks_, blockPositions_, current);
  Select(example_, examplePositions_, current);
  std::string code =
      current >= 0 && current < static_cast<int>(ws_.Codes().size()) ? ws_.Codes()[current] : "";
  code = WithoutMark(code);
  bool block = code.empty() || IsBlockCode(code);
  mandatory_->setChecked(!block && ws_.IsMandatory());
  EnableEditing(mandatory_, !block);
  int count = static_cast<int>(ws_.Codes().size());
  // With three codes, Left is open for indexes 1 and 2, while Right and Remove are open for 0 and
  // 1. The last code can therefore not be removed with the button.
  EnableEditing(left_, current > 0);
  EnableEditing(right_, current >= 0 && current + 1 < count);
  EnableEditing(remove_, current >= 0 && current + 1 < count);
  EnableEditing(insert_, ws_.Working() != nullptr);
  type_->setText(Q(ws_.SequenceType()));
  EnableEditing(delete_, ws_.IsSequenceCustom());
  EnableEditing(add_, ws_.Working() != nullptr);
}

void CCNCProgramPage::Changed(bool ok) {
  if (!ok) return;
  RefreshTexts();
  EnableEditing(reset_, true);
}

void CCNCProgramPage::ClickAt(bool example, int position) {
  QPlainTextEdit* edit = example ? example_ : blocks_;
  const auto& positions = example ? examplePositions_ : blockPositions_;
  QString text = edit->toPlainText();
  if (text.isEmpty()) return;
  int line = static_cast<int>(text.left(position).count('\n'));
  int column = position - LineStart(text, line);
  for (size_t i = 0; i < positions.size(); ++i)
    if (positions[i].line == line && positions[i].first <= column && positions[i].last >= column) {
      ws_.SetCurrentCode(static_cast<int>(i));
      break;
    }
  // Also runs when no code was hit, because the click has moved the cursor and the current code
  // must be marked again.
  Highlight();
}

bool CCNCProgramPage::ChooseSequence(int index) {
  std::string message;
  if (!ws_.Validate(message)) {
    ui::MessageBox(message, Text(1023), ui::Buttons::OK, ui::Icon::Warning);
    // Brings the combo box back to the current sequence, since it already shows the refused one.
    FillCombo();
    RefreshTexts();
    return false;
  }
  ws_.SelectSequence(index);
  RefreshTexts();
  return true;
}

common::BOOL CCNCProgramPage::OnKillActive() {
  std::string message;
  if (!ws_.Validate(message)) {
    ui::MessageBox(message, Text(1023), ui::Buttons::OK, ui::Icon::Warning);
    return 0;
  }
  return CncPage::OnKillActive();
}

void CCNCProgramPage::SetSplitFactor(float factor) {
  // Keeps at least a twentieth of the pane for either view, so neither can be dragged out of
  // reach: a factor of 1.2 becomes 0.95.
  split_ = std::clamp(factor, 0.05f, 0.95f);
  PlaceSplit();
}

void CCNCProgramPage::PlaceSplit() {
  // The edits first take the pane's top and bottom, so the factor divides all of it.
  const int width = pane_->width(), height = pane_->height();
  // The bar is 4 pixels thick. A pane 204 high gives two views of 100 with the bar from 100 to
  // 104, and a pane lower than the bar gives 0 and not a negative height.
  const int half = std::max(0, (height - 4) / 2);
  blocks_->setGeometry(0, 0, width, half);
  bar_->setGeometry(0, half, width, 4);
  example_->setGeometry(0, half + 4, width, std::max(0, height - half - 4));
  common::ApplySplitFactor(pane_, blocks_, example_, bar_, split_, -1);
  // The cursor follows the shape of the bar: a wide one moves up and down, a tall one sideways.
  bar_->setCursor(bar_->width() >= bar_->height() ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

// Handles the split of the pane and the clicks in the two text views; whatever it does not use
// goes to the base class.
bool CCNCProgramPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pane_) {
    // The views have no layout of their own, so they must be placed again whenever the pane
    // changes its size.
    if (event->type() == QEvent::Resize) PlaceSplit();
    if (event->type() == QEvent::MouseButtonPress) {
      // A press on the bar drags it; the factor it leaves is kept within the ends.
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        float factor = common::SplitConnectedWindows(pane_, blocks_, example_, bar_,
                                                     mouse->position().toPoint(), -1);
        // A factor of 0 is taken as no drag, and the press continues on its normal way.
        if (factor != 0) {
          SetSplitFactor(factor);
          return true;
        }
      }
    }
    return CncPage::eventFilter(watched, event);
  }
  for (QPlainTextEdit* edit : {blocks_, example_}) {
    if (watched != edit->viewport()) continue;
    if (event->type() == QEvent::MouseButtonDblClick) {
      // The release of the first click has already made the code under the mouse current, so this
      // removes the code that was double-clicked. Returning true keeps the edit from selecting a
      // word.
      Changed(ws_.RemoveCurrent());
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) {
      // The base class sees the event before the cursor is read and the selection replaced, and
      // its answer is passed on unchanged.
      bool handled = CncPage::eventFilter(watched, event);
      ClickAt(edit == example_, edit->textCursor().position());
      return handled;
    }
  }
  return CncPage::eventFilter(watched, event);
}

}  // namespace ncsetup
