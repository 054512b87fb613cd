/*
 * Edits the page layout and the file dialog settings in two dialogs built on the same pattern.
 * Each constructor fills its widgets from a settings object held by reference. Apply copies the
 * widgets back into that object, writes it to files in the folder and closes the window. The
 * object is changed before the write, so a failed write brings a message while the new values
 * still hold in memory. Cancel closes without calling Apply.
 */
#include "SettingsWindows.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "MessageSink.h"
#include "Named.h"
#include "Text.h"

namespace dnc {

// Widgets are ticked and filled before any signal is connected, so the starting state has to be
// consistent by itself.
Page_layout_form_lite::Page_layout_form_lite(std::filesystem::path folder, PageLayout& layout, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), layout_(layout) {
  setObjectName("Page_layout_form_lite");
  setWindowTitle("Page Layout");
  auto box = [this](const char* name, const char* caption, bool on) {
    auto* b = Named(new QCheckBox(caption, this), name);
    b->setChecked(on);
    return b;
  };
  chk_file_description = box("chk_file_description", "Print file description", layout.Print_description);
  chk_line_numbers = box("chk_line_numbers", "Print line numbers", layout.Print_line_numbers);
  chk_page_numbers = box("chk_page_numbers", "Print page numbers", layout.Print_page_numbers);
  Chk_reverse_order = box("Chk_reverse_order", "Print in reverse order", layout.Print_reverse_order);
  // The path flag wins when both flags are set: with Barcode_file and Barcode_path true, only the
  // second box starts ticked. This keeps the two boxes exclusive from the start.
  Chk_barcode = box("Chk_barcode", "Print barcodes with filename only", layout.Barcode_file && !layout.Barcode_path);
  Chk_barcode2 = box("Chk_barcode2", "Print barcodes with path + filename", layout.Barcode_path);
  auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
  auto line = [&](const char* name, int value) {
    auto* e = Named(new QLineEdit(Num(value).c_str(), this), name);
    e->setValidator(digits);
    return e;
  };
  Lines_txt = line("Lines_txt", layout.Lines_per_page);
  Ch_per_line = line("Ch_per_line", layout.line_length);
  Left_margin = line("Left_margin", layout.margin);
  auto* form = new QFormLayout(this);
  for (QCheckBox* b : {chk_file_description, chk_line_numbers, chk_page_numbers, Chk_reverse_order, Chk_barcode,
                       Chk_barcode2})
    form->addRow(b);
  form->addRow(" Lines per page:", Lines_txt);
  form->addRow(" Characters/line:", Ch_per_line);
  form->addRow(" Left margin:", Left_margin);
  auto* fonts = Named(new QPushButton("Printer fonts", this), "Command3");
  auto* apply = Named(new QPushButton("Apply", this), "Command1");
  auto* cancel = Named(new QPushButton("Cancel", this), "Command2");
  apply->setDefault(true);
  form->addRow(fonts);
  form->addRow(apply, cancel);
  // Ticking one barcode box unticks the other. The untick fires the other handler with false,
  // which does nothing, so the pair cannot loop, and both may be off.
  connect(Chk_barcode, &QCheckBox::toggled, this, [this](bool on) {
    if (on) Chk_barcode2->setChecked(false);
  });
  connect(Chk_barcode2, &QCheckBox::toggled, this, [this](bool on) {
    if (on) Chk_barcode->setChecked(false);
  });
  // The chosen font goes straight into the shared layout, not into a widget. Apply therefore has
  // no font lines of its own and saves whatever the layout holds by then.
  connect(fonts, &QPushButton::clicked, this, [this] {
    QFont initial(QString::fromStdString(layout_.Printer_font), layout_.Printer_fontsize);
    initial.setBold(layout_.Printer_fontbold);
    initial.setItalic(layout_.Printer_fontitalic);
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, initial, this);
    if (!ok) {
      ui::Beep();
      return;
    }
    layout_.Printer_font = f.family().toStdString();
    // The layout keeps whole point sizes. In the default rounding mode halves go to the even
    // number, so 10.5 becomes 10 and 11.5 becomes 12. A font sized in pixels reports -1 and is
    // raised to 1.
    layout_.Printer_fontsize = std::clamp(static_cast<int>(std::nearbyint(f.pointSizeF())), 1, 32767);
    layout_.Printer_fontbold = f.bold();
    layout_.Printer_fontitalic = f.italic();
  });
  connect(apply, &QPushButton::clicked, this, &Page_layout_form_lite::Apply);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The three number fields are handed over as text; their numeric counterparts are not set here but
// left to ApplyLayoutTexts.
void Page_layout_form_lite::Apply() {
  PageLayout& l = layout_;
  l.linesText = Lines_txt->text().toStdString();
  l.lengthText = Ch_per_line->text().toStdString();
  l.marginText = Left_margin->text().toStdString();
  l.Print_description = chk_file_description->isChecked();
  l.Print_line_numbers = chk_line_numbers->isChecked();
  l.Print_page_numbers = chk_page_numbers->isChecked();
  l.Print_reverse_order = Chk_reverse_order->isChecked();
  l.Barcode_file = Chk_barcode->isChecked();
  l.Barcode_path = Chk_barcode2->isChecked();
  std::string cause;
  if (!WriteAtomic(folder_ / "Editor page layout settings", FormatPageLayout(l), &cause))
    ui::MessageBox(CannotWrite(folder_ / "Editor page layout settings", cause), "File write error");
  // Runs after the file is formatted, so the file holds the layout as it was before this call. It
  // also runs when the write failed, which puts the new layout to use anyway.
  ApplyLayoutTexts(l);
  accept();
}

// The default type box is read-only and follows the list: the current row is the default type, so
// selecting, adding and deleting types all change it.
directories_form_lite::directories_form_lite(std::filesystem::path folder, FileDialogSettings& settings,
                                             QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), settings_(settings) {
  setObjectName("directories_form_lite");
  setWindowTitle("Set directories");
  File_path_txt = Named(new QLineEdit(QString::fromStdString(settings.default_path), this), "File_path_txt");
  File_path_txt->setToolTip("Default path for File/Open and File/Save");
  auto* browse = Named(new QPushButton("...", this), "Browse1");
  File_type_lst = Named(new QListWidget(this), "File_type_lst");
  auto* del = Named(new QPushButton("Delete", this), "Delete_type_button");
  Add_to_type_txt = Named(new QLineEdit(this), "Add_to_type_txt");
  Default_type_txt = Named(new QLineEdit(QString::fromStdString(settings.default_file_type), this), "Default_type_txt");
  Default_type_txt->setReadOnly(true);
  Chk_add_extension = Named(new QCheckBox("Add extension when saving file", this), "Chk_add_extension");
  // Add_extension is a number; any nonzero value ticks the box, and Apply stores 1 or 0.
  Chk_add_extension->setChecked(settings.Add_extension != 0);
  auto* apply = Named(new QPushButton("Apply", this), "Apply_button");
  auto* cancel = Named(new QPushButton("Cancel", this), "Cancel_button");
  auto* form = new QFormLayout(this);
  auto* pathRow = new QHBoxLayout();
  pathRow->addWidget(File_path_txt);
  pathRow->addWidget(browse);
  form->addRow("Default file path:", pathRow);
  form->addRow("File types listed in File/Open dialog:", File_type_lst);
  form->addRow(del);
  form->addRow("Add file type to list:", Add_to_type_txt);
  form->addRow("Default file type:", Default_type_txt);
  form->addRow(Chk_add_extension);
  form->addRow(apply, cancel);

  for (const std::string& p : FilterPatterns(settings.file_types)) File_type_lst->addItem(QString::fromStdString(p));
  // Connected before the row is chosen below, so that choice already fills the default type box.
  connect(File_type_lst, &QListWidget::currentTextChanged, Default_type_txt, &QLineEdit::setText);
  if (File_type_lst->count()) {
    // A stored default type that is not in the list gives way to the first row. With an empty list
    // the stored text stays in the box.
    auto found = File_type_lst->findItems(QString::fromStdString(settings.default_file_type), Qt::MatchExactly);
    File_type_lst->setCurrentRow(found.isEmpty() ? 0 : File_type_lst->row(found.first()));
  }
  connect(Add_to_type_txt, &QLineEdit::textEdited, this, [this](const QString& t) {
    // Replacing the text moves the cursor to its end, so it is done only when a letter really
    // changes. setText does not emit textEdited, so the handler does not call itself.
    if (t != t.toUpper()) Add_to_type_txt->setText(t.toUpper());
  });
  connect(Add_to_type_txt, &QLineEdit::returnPressed, this, &directories_form_lite::AddType);
  connect(del, &QPushButton::clicked, this, &directories_form_lite::DeleteType);
  connect(browse, &QPushButton::clicked, this, [this] {
    QString dir = QFileDialog::getExistingDirectory(this, "Set default file directory", "/");
    // An empty result means the user cancelled, and the path typed so far is kept.
    if (!dir.isEmpty()) File_path_txt->setText(dir);
  });
  connect(apply, &QPushButton::clicked, this, &directories_form_lite::Apply);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The entry field is emptied even when the type is already listed; the list and selection then
// stay as they are. A new type goes to the end and becomes current, and so becomes the default
// type.
void directories_form_lite::AddType() {
  QString text = Add_to_type_txt->text();
  if (text.isEmpty()) return;
  Add_to_type_txt->clear();
  if (!File_type_lst->findItems(text, Qt::MatchExactly).isEmpty()) return;
  File_type_lst->addItem(text);
  File_type_lst->setCurrentRow(File_type_lst->count() - 1);
}

void directories_form_lite::DeleteType() {
  int row = File_type_lst->currentRow();
  // The first three rows are fixed and protected by position, not by text, so the list must keep
  // them at the top. No selection gives row -1, which is refused with the same message.
  if (row < 3) {
    ui::MessageBox("Can't delete file types *.*, *.TXT, and PROG*", "Feedlink Lite");
    return;
  }
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete File_type_lst->takeItem(row);
  // The next type moves up into the freed row. With five types, deleting row 3 selects the former
  // row 4, while deleting row 4 leaves a count of 4 and selects row 0.
  if (row >= File_type_lst->count()) File_type_lst->setCurrentRow(0);
  else File_type_lst->setCurrentRow(row);
  // Set directly because setCurrentRow signals nothing if the row is already current, and the box
  // could otherwise keep a deleted type.
  if (File_type_lst->currentItem()) Default_type_txt->setText(File_type_lst->currentItem()->text());
}

void directories_form_lite::Apply() {
  std::vector<std::string> patterns;
  for (int i = 0; i < File_type_lst->count(); ++i) patterns.push_back(File_type_lst->item(i)->text().toStdString());
  FileDialogSettings& s = settings_;
  s.default_path = File_path_txt->text().toStdString();
  s.file_types = FilterText(patterns);
  s.default_file_type = Default_type_txt->text().toStdString();
  // The filter index counts from 1: row 0 is stored as 1, and no selection as 0.
  s.filterIndex = File_type_lst->currentRow() + 1;
  s.filterSet = true;
  s.Add_extension = Chk_add_extension->isChecked() ? 1 : 0;
  std::string cause;
  // The second file is written only if the first succeeded, so cause belongs to the write that
  // failed. The window closes in either case.
  bool ok = WriteAtomic(folder_ / "default directories", FormatDefaultDirectories(s.default_path), &cause) &&
            WriteAtomic(folder_ / "default file types", FormatDefaultFileTypes(s), &cause);
  if (!ok)
    ui::MessageBox("Cannot write the default directories and file types\n" + cause, "File write error");
  accept();
}

}  // namespace dnc
