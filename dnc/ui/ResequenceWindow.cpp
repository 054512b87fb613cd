/*
 * Lets the user set numbering options and then replaces a program file with its renumbered text.
 * The options live in the widgets: SetOptions fills them from the stored file at opening, and
 * Options collects them again both for the run and for saving. Run takes its input from the
 * working copy in the folder, not from the program file that it replaces. Closing passes through
 * done, which stores the options whether the run succeeded or the user cancelled. The working_
 * flag keeps a second run, or Cancel, from cutting into one in progress.
 */
#include "ResequenceWindow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include "MessageSink.h"
#include "Named.h"
#include "Store.h"
#include "Text.h"

namespace dnc {

// Builds the widgets first, then the connections, and loads the stored options last, because
// SetOptions writes to every option widget. Text1 is not owned here and may be null; Run then
// skips the report.
resequence_form_lite::resequence_form_lite(std::filesystem::path folder, std::filesystem::path file,
                                           QTextEdit* Text1, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), file_(std::move(file)), Text1_(Text1) {
  setObjectName("resequence_form_lite");
  setWindowTitle("Resequence");
  // One validator serves the three number fields. It admits digits or an empty field, so no sign
  // or decimal point can be typed, but it does not filter what SetOptions puts in.
  auto* digitsOnly = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
  auto* form = new QFormLayout();
  increment_txt = Named(new QLineEdit(this), "increment_txt");
  start_txt = Named(new QLineEdit(this), "start_txt");
  Maximum_txt = Named(new QLineEdit(this), "Maximum_txt");
  for (QLineEdit* e : {increment_txt, start_txt, Maximum_txt}) e->setValidator(digitsOnly);
  digits_txt = Named(new QLineEdit(this), "digits_txt");
  digits_txt->setReadOnly(true);
  VScroll1 = Named(new QScrollBar(Qt::Vertical, this), "VScroll1");
  VScroll1->setRange(1, 6);
  N_character_txt = Named(new QLineEdit(this), "N_character_txt");
  Add_to_txt = Named(new QLineEdit(this), "Add_to_txt");
  form->addRow("Increment:", increment_txt);
  form->addRow("Start with N#", start_txt);
  form->addRow("Maximum N#", Maximum_txt);
  chk_leading_zeros = Named(new QCheckBox("leading zeros - # digits:", this), "chk_leading_zeros");
  auto* digitsRow = new QHBoxLayout();
  digitsRow->addWidget(digits_txt);
  digitsRow->addWidget(VScroll1);
  form->addRow(chk_leading_zeros, digitsRow);
  form->addRow("Character(s) to use as \"N\":", N_character_txt);
  chk_Add_to = Named(new QCheckBox("Add", this), "chk_Add_to");
  form->addRow(chk_Add_to, Add_to_txt);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  // Each row gives the address of a member pointer, so the loop below can create the box and store
  // it in that member. Row order is the order on screen. A new option needs a row here and a line
  // in both Options and SetOptions, or it is not saved or restored.
  struct Box {
    QCheckBox** box;
    const char* name;
    const char* caption;
  } boxes[] = {
      {&chk_t_codes, "chk_t_codes", "Only lines with T-codes"},
      {&Chk_Ns_only, "Chk_Ns_only", "Only lines with N-numbers"},
      {&chk_comments, "chk_comments", "Resequence lines within  (  )"},
      {&chk_comments2, "chk_comments2", "Resequence lines within  [  ]"},
      {&chk_blanks, "chk_blanks", "Resequence blank lines"},
      {&chk_IDline, "chk_IDline", "Skip program ID line(s)"},
      {&chk_gotos, "chk_gotos", "Resequence Fanuc GOTOs"},
      {&chk_add_space, "chk_add_space", "Add space after N number"},
      {&Chk_Dynapath, "Chk_Dynapath", "Decimal N nos.  (Dynapath)"},
      {&Chk_OsameasN, "Chk_OsameasN", "Treat \"O\" blocks like \"N\""},
      {&Chk_HwithW, "Chk_HwithW", "Use \"H\" on lines with \"W\""},
  };
  for (const Box& b : boxes) {
    *b.box = Named(new QCheckBox(b.caption, this), b.name);
    column->addWidget(*b.box);
  }
  auto* buttons = new QHBoxLayout();
  auto* run = Named(new QPushButton("Resequence", this), "Resequence_button");
  auto* cancel = Named(new QPushButton("Cancel", this), "Cancel_button");
  run->setDefault(true);
  buttons->addWidget(run);
  buttons->addWidget(cancel);
  column->addLayout(buttons);

  // The scale is reversed because a vertical bar has its minimum at the top: value 1 shows 6
  // digits and value 6 shows 1, so moving up raises the count.
  connect(VScroll1, &QScrollBar::valueChanged, this,
          [this](int v) { digits_txt->setText(QString::number(7 - std::clamp(v, 1, 6))); });
  // GOTO resequencing and a maximum number exclude each other when set by hand: ticking the box
  // empties the maximum, and typing a nonzero maximum unticks the box. The clicked and textEdited
  // signals come from the user alone, so neither handler sets off the other, and loading stored
  // options triggers neither.
  connect(chk_gotos, &QCheckBox::clicked, this, [this](bool on) {
    if (on) Maximum_txt->clear();
  });
  connect(Maximum_txt, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (Val(t.toStdString()) != 0) chk_gotos->setChecked(false);
  });
  connect(run, &QPushButton::clicked, this, [this] { Run(); });
  // While a run is in progress Cancel just beeps, since closing then would end the dialog under
  // Run.
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (working_) ui::Beep();
    else reject();
  });

  ResequenceOptions o;
  ReadResequenceData(folder_ / "Reseqence data", o);
  SetOptions(o);
}

// Takes the texts as they stand in the fields, with no conversion or range check, so empty fields
// come back as empty strings.
ResequenceOptions resequence_form_lite::Options() const {
  ResequenceOptions o;
  o.increment = increment_txt->text().toStdString();
  o.start = start_txt->text().toStdString();
  o.maximum = Maximum_txt->text().toStdString();
  o.leadingZeros = chk_leading_zeros->isChecked();
  o.digits = digits_txt->text().toStdString();
  o.scroll = VScroll1->value();
  o.nCharacter = N_character_txt->text().toStdString();
  o.addTo = chk_Add_to->isChecked();
  o.addText = Add_to_txt->text().toStdString();
  o.tCodes = chk_t_codes->isChecked();
  o.nsOnly = Chk_Ns_only->isChecked();
  o.comments = chk_comments->isChecked();
  o.comments2 = chk_comments2->isChecked();
  o.blanks = chk_blanks->isChecked();
  o.idLine = chk_IDline->isChecked();
  o.gotos = chk_gotos->isChecked();
  o.addSpace = chk_add_space->isChecked();
  o.dynapath = Chk_Dynapath->isChecked();
  o.oSameAsN = Chk_OsameasN->isChecked();
  o.hWithW = Chk_HwithW->isChecked();
  return o;
}

void resequence_form_lite::SetOptions(const ResequenceOptions& o) {
  auto q = [](const std::string& s) { return QString::fromStdString(s); };
  increment_txt->setText(q(o.increment));
  start_txt->setText(q(o.start));
  Maximum_txt->setText(q(o.maximum));
  chk_leading_zeros->setChecked(o.leadingZeros);
  // With the bar's signals blocked, setValue does not recompute the digits. The stored digits text
  // is shown as it was saved, even if it does not match the bar's position.
  const QSignalBlocker block(VScroll1);
  VScroll1->setValue(o.scroll);
  digits_txt->setText(q(o.digits));
  N_character_txt->setText(q(o.nCharacter));
  chk_Add_to->setChecked(o.addTo);
  Add_to_txt->setText(q(o.addText));
  chk_t_codes->setChecked(o.tCodes);
  Chk_Ns_only->setChecked(o.nsOnly);
  chk_comments->setChecked(o.comments);
  chk_comments2->setChecked(o.comments2);
  chk_blanks->setChecked(o.blanks);
  chk_IDline->setChecked(o.idLine);
  chk_gotos->setChecked(o.gotos);
  chk_add_space->setChecked(o.addSpace);
  Chk_Dynapath->setChecked(o.dynapath);
  Chk_OsameasN->setChecked(o.oSameAsN);
  Chk_HwithW->setChecked(o.hWithW);
}

// Every failure returns false with the window still open and the options untouched, so the user
// can correct them and try again. Each exit must lower working_, or the buttons would only beep
// from then on.
bool resequence_form_lite::Run() {
  if (working_) {
    ui::Beep();
    return false;
  }
  working_ = true;
  auto working = ReadAll(folder_ / "scratchpad data 5");
  if (!working) {
    ui::MessageBox("Error 53 occurred while resequencing", "Space insert error", ui::Buttons::OK, ui::Icon::Warning);
    working_ = false;
    return false;
  }
  auto result = Resequence(*working, Options());
  // An error with an empty text ends the run without a message.
  if (auto* error = std::get_if<ResequenceError>(&result)) {
    working_ = false;
    if (!error->text.empty())
      ui::MessageBox(error->text, error->title, ui::Buttons::OK, ui::Icon::Warning);
    return false;
  }
  const std::string& text = std::get<std::string>(result);
  // The name is taken before the file is replaced and is used afterwards in the report.
  fs::path backup = BackupName(file_);
  try {
    ReplaceWithBackup(file_, text, true);
  } catch (const std::exception& e) {
    working_ = false;
    ui::MessageBox("Error 75 occurred while resequencing", "Space insert error", ui::Buttons::OK,
                   ui::Icon::Warning);
    return false;
  }
  // The working copy goes only after the replacement succeeded, so a failed run can be repeated
  // from it. A failed removal is ignored because the program file is already in place.
  std::error_code ec;
  fs::remove(folder_ / "scratchpad data 5", ec);
  if (Text1_) Text1_->setPlainText(QString::fromStdString(ResequenceReport(file_, backup) + text));
  working_ = false;
  // Ends in done, which saves the options used for this run.
  accept();
  return true;
}

// Both accept and reject arrive here, so a cancelled window keeps its changed options too. A
// failed write is reported but does not stop the window from closing.
void resequence_form_lite::done(int result) {
  std::string cause;
  if (!WriteAtomic(folder_ / "Reseqence data", FormatResequenceData(Options()), &cause))
    ui::MessageBox(CannotWrite(folder_ / "Reseqence data", cause), "File write error");
  QDialog::done(result);
}

}  // namespace dnc
