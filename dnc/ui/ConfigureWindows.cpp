/*
 * Edits the serial port settings of machines, kept in one file per machine, and lets the user pick
 * the machine a Sender uses. Settings travel as a DeviceConfig: read from the file, shown by
 * SetValues and Load, taken back by Values and Store, and written by Apply or Add. Switchbox codes
 * go separately, through a file of their own. Row 0 of both machine lists is the default machine,
 * which the saved list leaves out. Groups of check boxes act as single choices through click
 * handlers, and a timer refills a group left empty.
 */
#include "ConfigureWindows.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "MessageSink.h"
#include "Named.h"
#include "Sender.h"
#include "Codes.h"
#include "Text.h"

namespace dnc {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The whole rows the port and baud rate lists show.
constexpr int kListRowsShown = 6;

// Asked by Apply before it saves even or odd parity with 8 data bits.
const char* const kIllegal8 =
    "Caution! The setting of 8 data bits + EVEN pariy or 8 data bits + ODD parity is illegal.\n"
    "In most cases, you should set 7 data bits + even parity (or) 7 data bits + odd parity\n"
    "We recommend that you use 8 data bits only if the tape code setting is NO parity or EIA\n"
    "Continue with this setting non-standard setting anyway?";
// Asked by Apply before it saves ASCII none or EIA with 7 data bits.
const char* const kIllegal7 =
    "Caution! The setting of 7 data bits + NO pariy or 7 data bits + EIA code is illegal.\n"
    "In most cases, you should set 8 data bits + ASCII No parity (or) 8 data bits + EIA tape code\n"
    "We recommend that you use 7 data bits only if the tape code setting is ASCII Even parity or ASCII Odd parity\n"
    "Continue with this setting non-standard setting anyway?";

}  // namespace

// Builds and names the widgets and wires the two receive modes. The fields hold no settings until
// Load fills them. The widgets belong to their Qt parent, so the member pointers need no delete.
Configure_IO_advanced_lite::Configure_IO_advanced_lite(QWidget* parent) : QDialog(parent) {
  setObjectName("Configure_IO_advanced_lite");
  setWindowTitle("Serial transmit/receive options");
  setModal(true);
  auto* sending = new QGroupBox("When sending ...", this);
  auto* s = new QFormLayout(sending);
  // These two create a widget, name it and return it, so that a row below can set the member and
  // add the widget in one expression.
  auto line = [this](const char* name) { return Named(new QLineEdit(this), name); };
  auto box = [this](const char* name, const char* caption) { return Named(new QCheckBox(caption, this), name); };
  s->addRow("Leader:", leader_txt = line("leader_txt"));
  s->addRow("Trailer:", Trailer_txt = line("Trailer_txt"));
  s->addRow(chk_manreads = box("chk_manreads", "Man-readables"));
  s->addRow("Check handshake every", HS_loop_txt = line("HS_loop_txt"));
  s->addRow("Skip data that starts with:", skipit_txt = line("skipit_txt"));
  s->addRow("Skip lines that contain:", Skip_lines_txt = line("Skip_lines_txt"));
  s->addRow("Mask out these characters:", Mask_txt = line("Mask_txt"));
  s->addRow("Skip data up to && including:", skip_upto_txt = line("skip_upto_txt"));
  s->addRow("Switchbox select codes:", Switchbox_txt = line("Switchbox_txt"));
  s->addRow("Delay between characters (ms.):", Character_delay_txt = line("Character_delay_txt"));
  s->addRow("Delay between blocks (ms.):", Block_delay_txt = line("Block_delay_txt"));
  s->addRow(Chk_delete_blank_lines = box("Chk_delete_blank_lines", "Delete blank lines"));
  s->addRow(chk_TV_parity = box("chk_TV_parity", "Add spaces for vertical (TV) parity"));
  auto* receiving = new QGroupBox("When receiving ....", this);
  auto* r = new QFormLayout(receiving);
  r->addRow(chk_ignore_before = box("chk_ignore_before", "Ignore data before first EOB"));
  r->addRow(chk_ignore_after = box("chk_ignore_after", "Ignore data after last EOB"));
  r->addRow(chk_auto_code_recognition = box("chk_auto_code_recognition", "Use auto code recognition"));
  r->addRow(Chk_Separate_files = box("Chk_Separate_files", "Separate files by O-numbers"));
  r->addRow(Chk_RX_until_aborted = box("Chk_RX_until_aborted", "Receive until I/O is aborted"));
  Chk_RX_until_timeout = box("Chk_RX_until_timeout", "Receive until timeout of:");
  // The check box takes the place of the row's label, which puts the time beside it.
  r->addRow(Chk_RX_until_timeout, Timeout_txt = line("Timeout_txt"));
  r->addRow("Mask out these characters:", Input_mask_txt = line("Input_mask_txt"));
  // Digits alone are accepted, but an empty field passes too, so the click handlers still check
  // the value.
  Timeout_txt->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
  auto* ok = Named(new QPushButton("OK", this), "OK_button");
  auto* column = new QVBoxLayout(this);
  column->addWidget(sending);
  column->addWidget(receiving);
  column->addWidget(ok);
  // OK stores nothing. The values stay in the widgets, and configure_IO_lite collects them through
  // Store.
  connect(ok, &QPushButton::clicked, this, &QDialog::hide);
  // clicked comes from the user and not from setChecked, so Load can set both boxes without
  // running these handlers.
  connect(Chk_RX_until_aborted, &QCheckBox::clicked, this, [this] { ClickUntilAborted(); });
  connect(Chk_RX_until_timeout, &QCheckBox::clicked, this, [this] { ClickUntilTimeout(); });
}

// Keeps the two receive modes opposite: clearing "until aborted" turns the timeout on. A time that
// is not above zero then becomes 3, so "0" turns into "3".
void Configure_IO_advanced_lite::ClickUntilAborted() {
  bool aborted = Chk_RX_until_aborted->isChecked();
  Chk_RX_until_timeout->setChecked(!aborted);
  Timeout_txt->setEnabled(!aborted);
  if (!aborted && Val(S(Timeout_txt->text())) <= 0) Timeout_txt->setText("3");
}

// The mirror of ClickUntilAborted: clearing the timeout box turns "until aborted" on and greys the
// time, whose text is kept.
void Configure_IO_advanced_lite::ClickUntilTimeout() {
  if (!Chk_RX_until_timeout->isChecked()) {
    Chk_RX_until_aborted->setChecked(true);
    Timeout_txt->setEnabled(false);
    return;
  }
  Chk_RX_until_aborted->setChecked(false);
  Timeout_txt->setEnabled(true);
  if (Val(S(Timeout_txt->text())) <= 0) Timeout_txt->setText("3");
}

// Shows c in the fields. Switchbox_txt is not touched, since its text does not travel in
// DeviceConfig; configure_IO_lite sets it.
void Configure_IO_advanced_lite::Load(const DeviceConfig& c) {
  leader_txt->setText(Q(c.leader));
  Trailer_txt->setText(Q(c.trailer));
  chk_manreads->setChecked(c.manReadables);
  HS_loop_txt->setText(Q(c.hsLoop));
  skipit_txt->setText(Q(c.skipit));
  Skip_lines_txt->setText(Q(c.skipLines));
  Mask_txt->setText(Q(c.txMask));
  skip_upto_txt->setText(Q(c.skipUpto));
  Character_delay_txt->setText(Q(c.characterDelay));
  Block_delay_txt->setText(Q(c.blockDelay));
  Chk_delete_blank_lines->setChecked(c.deleteBlankLines);
  chk_TV_parity->setChecked(c.tvParity);
  chk_ignore_before->setChecked(c.ignoreBefore);
  chk_ignore_after->setChecked(c.ignoreAfter);
  chk_auto_code_recognition->setChecked(c.autoRecognition);
  // A nonzero value shows as a tick, and Store gives it back as 1.
  Chk_Separate_files->setChecked(c.separateFiles != 0);
  Timeout_txt->setText(Q(c.timeout));
  Chk_RX_until_aborted->setChecked(c.receiveMode == 2);
  Chk_RX_until_timeout->setChecked(c.receiveMode == 1);
  // The time is greyed for mode 2 alone. With mode 0 neither box is ticked and the field stays
  // open.
  Timeout_txt->setEnabled(c.receiveMode != 2);
  Input_mask_txt->setText(Q(c.rxMask));
}

// The reverse of Load. It overwrites the fields edited here and leaves others, such as port and
// baudCode, as the caller set them.
void Configure_IO_advanced_lite::Store(DeviceConfig& c) const {
  c.leader = S(leader_txt->text());
  c.trailer = S(Trailer_txt->text());
  c.manReadables = chk_manreads->isChecked();
  c.hsLoop = S(HS_loop_txt->text());
  c.skipit = S(skipit_txt->text());
  c.skipLines = S(Skip_lines_txt->text());
  c.txMask = S(Mask_txt->text());
  c.skipUpto = S(skip_upto_txt->text());
  c.characterDelay = S(Character_delay_txt->text());
  c.blockDelay = S(Block_delay_txt->text());
  c.deleteBlankLines = Chk_delete_blank_lines->isChecked();
  c.tvParity = chk_TV_parity->isChecked();
  c.ignoreBefore = chk_ignore_before->isChecked();
  c.ignoreAfter = chk_ignore_after->isChecked();
  c.autoRecognition = chk_auto_code_recognition->isChecked();
  c.separateFiles = Chk_Separate_files->isChecked() ? 1 : 0;
  c.timeout = S(Timeout_txt->text());
  // 2 is until aborted, 1 until timeout and 0 neither; until aborted wins if both are ticked.
  c.receiveMode = Chk_RX_until_aborted->isChecked() ? 2 : Chk_RX_until_timeout->isChecked() ? 1 : 0;
  c.rxMask = S(Input_mask_txt->text());
}

// Builds the dialog, then loads currentDevice. A name that is not in the list, or whose settings
// cannot be read, opens on the default machine.
configure_IO_lite::configure_IO_lite(std::filesystem::path folder, std::string currentDevice, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)) {
  setObjectName("configure_IO_lite");
  setWindowTitle("Configure serial port");
  // Has to exist before SetValues and Values run, as both pass through it.
  advanced = new Configure_IO_advanced_lite(this);
  auto box = [this](const char* name, const char* caption) { return Named(new QCheckBox(caption, this), name); };
  IO_device_lst = Named(new QListWidget(this), "IO_device_lst");
  COM_lst = Named(new QListWidget(this), "COM_lst");
  BAUD_lst = Named(new QListWidget(this), "BAUD_lst");
  stopbits_lst = Named(new QListWidget(this), "stopbits_lst");
  New_name_txt = Named(new QLineEdit(this), "New_name_txt");
  Custom_EOB_txt = Named(new QLineEdit(this), "Custom_EOB_txt");
  Opt_7_bits = Named(new QRadioButton("7 bits", this), "Opt_7_bits");
  Opt_8_bits = Named(new QRadioButton("8 bits", this), "Opt_8_bits");
  chk_Xon = box("chk_Xon", "Xon/Xoff");
  chk_RTS = box("chk_RTS", "RTS/CTS");
  chk_both = box("chk_both", "Both");
  chk_none = box("chk_none", "None");
  chk_even = box("chk_even", "ASCII even");
  chk_odd = box("chk_odd", "ASCII odd");
  chk_no = box("chk_no", "ASCII none");
  chk_EIA = box("chk_EIA", "EIA RS244");
  chk_LF = box("chk_LF", "LF");
  chk_CR = box("chk_CR", "CR");
  chk_LFCR = box("chk_LFCR", "LF/CR");
  chk_CRLF = box("chk_CRLF", "CR/LF");
  Chk_custom_EOB = box("Chk_custom_EOB", "Custom:");
  // Ports run downwards, so the row is 128 - port: port 1 sits in row 127. SetValues and Values
  // rely on this order.
  for (int port = 128; port >= 1; --port) COM_lst->addItem(" " + QString::number(port));
  // Row and baudCode differ by two: row 0 is code -2, and code 3 is row 5.
  for (const char* b : kBaudRates) BAUD_lst->addItem(b);
  for (const char* s : kStopBits) stopbits_lst->addItem(s);
  // The long lists show enough whole rows to choose from without scrolling row by row.
  for (QListWidget* list : {COM_lst, BAUD_lst})
    list->setMinimumHeight(kListRowsShown * list->sizeHintForRow(0) + 2 * list->frameWidth());

  auto* grid = new QGridLayout(this);
  auto* add = Named(new QPushButton("Add to list:", this), "Command2");
  auto* del = Named(new QPushButton("Delete", this), "Command3");
  auto* adv = Named(new QPushButton("Advanced", this), "Advanced_button");
  auto* apply = Named(new QPushButton("Apply", this), "apply_button");
  auto* cancel = Named(new QPushButton("Cancel", this), "cancel_button");
  // Stacks the items in a titled box; rows is the number of grid rows the box spans.
  auto group = [&](const char* title, std::initializer_list<QWidget*> items, int row, int col, int rows = 1) {
    auto* g = new QGroupBox(title, this);
    auto* l = new QVBoxLayout(g);
    for (QWidget* w : items) l->addWidget(w);
    grid->addWidget(g, row, col, rows, 1);
  };
  group("I/O device", {IO_device_lst}, 0, 0, 3);
  grid->addWidget(add, 3, 0);
  grid->addWidget(New_name_txt, 4, 0);
  grid->addWidget(del, 5, 0);
  group("COM port", {COM_lst}, 0, 1);
  group("Baud rate", {BAUD_lst}, 0, 2);
  group("Stop bits", {stopbits_lst}, 0, 3);
  group("Data bits", {Opt_7_bits, Opt_8_bits}, 1, 1);
  group("Handshaking", {chk_Xon, chk_RTS, chk_both, chk_none}, 1, 2);
  group("Code", {chk_even, chk_odd, chk_no, chk_EIA}, 1, 3);
  group("EOB", {chk_LF, chk_CR, chk_LFCR, chk_CRLF, Chk_custom_EOB, Custom_EOB_txt}, 2, 1);
  grid->addWidget(adv, 3, 1);
  grid->addWidget(apply, 3, 2);
  grid->addWidget(cancel, 3, 3);

  // These check boxes work as one choice. Clearing the ticked one leaves none, which
  // RestoreChoices repairs. setChecked emits no clicked, so the handlers do not set each other
  // off.
  for (QCheckBox* b : {chk_Xon, chk_RTS, chk_both, chk_none})
    connect(b, &QCheckBox::clicked, this, [this, b](bool on) {
      if (!on) return;
      for (QCheckBox* o : {chk_Xon, chk_RTS, chk_both, chk_none})
        if (o != b) o->setChecked(false);
    });
  for (QCheckBox* b : {chk_even, chk_odd, chk_no, chk_EIA})
    connect(b, &QCheckBox::clicked, this, [this, b](bool on) { TapeRule(b, on); });
  for (QCheckBox* b : {chk_LF, chk_CR, chk_LFCR, chk_CRLF, Chk_custom_EOB})
    connect(b, &QCheckBox::clicked, this, [this, b](bool on) { EobRule(b, on); });
  // Every change of the selection loads that machine, by mouse or by keys.
  connect(IO_device_lst, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) LoadMachine(S(IO_device_lst->item(row)->text()));
  });
  connect(add, &QPushButton::clicked, this, &configure_IO_lite::Add);
  connect(New_name_txt, &QLineEdit::returnPressed, this, &configure_IO_lite::Add);
  connect(del, &QPushButton::clicked, this, &configure_IO_lite::Delete);
  // exec() blocks this dialog until the advanced one is hidden or closed.
  connect(adv, &QPushButton::clicked, advanced, &QDialog::exec);
  connect(apply, &QPushButton::clicked, this, &configure_IO_lite::Apply);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(&Timer1_, &QTimer::timeout, this, &configure_IO_lite::RestoreChoices);
  // Repeats every 750 ms while the dialog exists, so a group the user has emptied soon gets its
  // default back.
  Timer1_.start(750);

  // Opening: the list, the built-in defaults, then the current machine's files.
  DeviceConfig defaults;
  // The built-in defaults go into the widgets first, so that Values() below has a full set to
  // start from before a file is read.
  SetValues(defaults);
  // Held until the constructor returns. Without it, setCurrentRow would run LoadMachine while the
  // dialog is still being filled.
  const QSignalBlocker block(IO_device_lst);
  IO_device_lst->addItem(kDefaultDevice);
  int selected = 0;
  for (const std::string& name : ReadDeviceList(folder_)) {
    IO_device_lst->addItem(Q(name));
    // The match is exact, case included. Without one, selected stays 0, the default machine.
    if (name == currentDevice) selected = IO_device_lst->count() - 1;
  }
  std::string name = S(IO_device_lst->item(selected)->text());
  DeviceConfig c = Values();
  // If the machine's own settings cannot be read, the selection moves to the default machine as
  // well, so that the row and the values shown belong together.
  if (selected != 0 && !ReadDeviceConfig(DeviceSettingsFile(folder_, name), c)) {
    selected = 0;
    ReadDeviceConfig(DeviceSettingsFile(folder_, kDefaultDevice), c);
  } else if (selected == 0) {
    ReadDeviceConfig(DeviceSettingsFile(folder_, kDefaultDevice), c);
  }
  IO_device_lst->setCurrentRow(selected);
  advanced->Switchbox_txt->setText(Q(ReadSwitchboxCodes(folder_, S(IO_device_lst->item(selected)->text()))));
  SetValues(c);
}

// Without a current row this gives the default machine's name.
std::string configure_IO_lite::SelectedName() const {
  auto* item = IO_device_lst->currentItem();
  return item ? S(item->text()) : std::string(kDefaultDevice);
}

// Runs when the selected row changes. It writes nothing, so edits to the previous machine that
// were not applied are not saved. c starts from the widgets, passes through SetChoiceDefaults and
// is then read from the file.
void configure_IO_lite::LoadMachine(const std::string& name) {
  advanced->Switchbox_txt->setText(Q(ReadSwitchboxCodes(folder_, name)));
  DeviceConfig c = Values();
  SetChoiceDefaults(c);
  ReadDeviceConfig(DeviceSettingsFile(folder_, name), c);
  SetValues(c);
}

// Keeps code, data bits and EOB in step. EIA forces 8 bits and greys the EOB group; ASCII even and
// odd force 7 bits, ASCII none forces 8, and the EOB group opens again. Code that ticks a box with
// setChecked has to call this itself.
void configure_IO_lite::TapeRule(QCheckBox* box, bool checked) {
  QCheckBox* eob[] = {chk_LF, chk_CR, chk_LFCR, chk_CRLF, Chk_custom_EOB};
  if (box == chk_EIA) {
    // Clearing EIA leaves the EOB group grey for the moment. RestoreChoices then finds no code
    // ticked, ticks ASCII even and calls this again, which opens the group.
    if (!checked) return;
    // Chk_custom_EOB is not in this list, so its tick survives a change to EIA.
    for (QCheckBox* o : {chk_even, chk_odd, chk_no, chk_LF, chk_CR, chk_LFCR, chk_CRLF}) o->setChecked(false);
    for (QCheckBox* o : eob) o->setEnabled(false);
    Custom_EOB_txt->setEnabled(false);
    Opt_8_bits->setChecked(true);
    return;
  }
  if (checked) {
    for (QCheckBox* o : {chk_even, chk_odd, chk_no, chk_EIA})
      if (o != box) o->setChecked(false);
    (box == chk_no ? Opt_8_bits : Opt_7_bits)->setChecked(true);
  }
  for (QCheckBox* o : eob) o->setEnabled(true);
  Custom_EOB_txt->setEnabled(true);
  // After EIA the four standard EOB boxes are clear. Unless Custom is still ticked, LF/CR is
  // chosen so that the group has a value.
  bool any = false;
  for (QCheckBox* o : eob) any = any || o->isChecked();
  if (!any) chk_LFCR->setChecked(true);
}

// Makes the box just ticked the single EOB choice. Clearing a box does nothing here and is left to
// RestoreChoices.
void configure_IO_lite::EobRule(QCheckBox* box, bool checked) {
  if (!checked) return;
  if (box != chk_LFCR && chk_EIA->isChecked()) return;
  for (QCheckBox* o : {chk_LF, chk_CR, chk_LFCR, chk_CRLF, Chk_custom_EOB})
    if (o != box) o->setChecked(false);
  Custom_EOB_txt->setEnabled(box == Chk_custom_EOB);
}

// Gives groups without a tick their default: LF/CR, Xon/Xoff and ASCII even, the same choices that
// Values assumes for an empty group. With EIA ticked, an empty EOB group is correct and stays
// empty.
void configure_IO_lite::RestoreChoices() {
  if (!chk_EIA->isChecked() && !chk_LF->isChecked() && !chk_CR->isChecked() && !chk_LFCR->isChecked() &&
      !chk_CRLF->isChecked() && !Chk_custom_EOB->isChecked())
    chk_LFCR->setChecked(true);
  if (!chk_Xon->isChecked() && !chk_RTS->isChecked() && !chk_both->isChecked() && !chk_none->isChecked())
    chk_Xon->setChecked(true);
  if (!chk_even->isChecked() && !chk_odd->isChecked() && !chk_no->isChecked() && !chk_EIA->isChecked()) {
    chk_even->setChecked(true);
    // setChecked alone would leave the data bits and the greyed EOB group as they were.
    TapeRule(chk_even, true);
  }
}

// Puts c into the widgets; Values is the way back. tapeCode must be 0 to 3, because it is used as
// an index into tapes.
void configure_IO_lite::SetValues(const DeviceConfig& c) {
  COM_lst->setCurrentRow(128 - c.port);
  BAUD_lst->setCurrentRow(c.baudCode + 2);
  stopbits_lst->setCurrentRow(c.stopIndex);
  QCheckBox* tapes[] = {chk_even, chk_odd, chk_no, chk_EIA};
  for (int i = 0; i < 4; ++i) tapes[i]->setChecked(i == c.tapeCode);
  // The rule sets the data bits that suit the code, and the next line then sets the stored ones.
  // In the other order, a stored pair of even parity and 8 bits would show as 7 bits.
  TapeRule(tapes[c.tapeCode], true);
  (c.eightBits ? Opt_8_bits : Opt_7_bits)->setChecked(true);
  // Ordered by the stored number, from 0 for none to 3 for both, and not as the boxes stand on
  // screen.
  QCheckBox* hs[] = {chk_none, chk_Xon, chk_RTS, chk_both};
  for (int i = 0; i < 4; ++i) hs[i]->setChecked(i == c.handshake);
  QCheckBox* eob[] = {chk_LF, chk_CR, chk_LFCR, chk_CRLF, Chk_custom_EOB};
  if (c.tapeCode != kEia || c.eob == 4)
    for (int i = 0; i < 5; ++i) eob[i]->setChecked(i == c.eob);
  Custom_EOB_txt->setText(Q(c.customEob));
  // Comes after TapeRule, which opens this field for the ASCII codes whatever the EOB is.
  Custom_EOB_txt->setEnabled(c.eob == 4 && c.tapeCode != kEia);
  advanced->Load(c);
}

DeviceConfig configure_IO_lite::Values() const {
  DeviceConfig c;
  // currentRow() is -1 without a selection. max turns that into row 0, which means port 128 here
  // and baud code -2 on the next line.
  c.port = 128 - std::max(0, COM_lst->currentRow());
  c.baudCode = std::max(0, BAUD_lst->currentRow()) - 2;
  c.stopIndex = std::max(0, stopbits_lst->currentRow());
  // 0 is ASCII even and also stands when no code is ticked. Handshake 1 and EOB 2 below work the
  // same way, so a read between a click and the timer gives the choices that RestoreChoices would
  // tick.
  c.tapeCode = 0;
  if (chk_odd->isChecked()) c.tapeCode = 1;
  if (chk_no->isChecked()) c.tapeCode = 2;
  if (chk_EIA->isChecked()) c.tapeCode = 3;
  c.handshake = 1;
  if (chk_none->isChecked()) c.handshake = 0;
  if (chk_RTS->isChecked()) c.handshake = 2;
  if (chk_both->isChecked()) c.handshake = 3;
  c.eob = 2;
  if (chk_LF->isChecked()) c.eob = 0;
  if (chk_CR->isChecked()) c.eob = 1;
  if (chk_LFCR->isChecked()) c.eob = 2;
  if (chk_CRLF->isChecked()) c.eob = 3;
  if (Chk_custom_EOB->isChecked()) c.eob = 4;
  c.customEob = S(Custom_EOB_txt->text());
  c.eightBits = Opt_8_bits->isChecked();
  advanced->Store(c);
  return c;
}

// Starts at row 1, because the dialogs add the default machine themselves. A failed write is
// reported, and the list on screen stays as it is.
void configure_IO_lite::SaveList() {
  std::string list;
  for (int i = 1; i < IO_device_lst->count(); ++i) list += S(IO_device_lst->item(i)->text()) + "\r\n";
  std::string cause;
  if (!WriteAtomic(DeviceListFile(folder_), list, &cause))
    ui::MessageBox("Cannot update I/O Device list file\n" + cause, "File write errror");
}

// Saves the settings, the machine list and the switchbox codes, then closes. An answer other than
// Yes to a warning returns before the first write and leaves the dialog open.
void configure_IO_lite::Apply() {
  bool ascii = chk_even->isChecked() || chk_odd->isChecked();
  bool eight = Opt_8_bits->isChecked();
  if (ascii && eight && ui::MessageBox(kIllegal8, "This setting is illegal!", ui::Buttons::YesNo, ui::Icon::Warning) != ui::IDYES)
    return;
  if ((chk_EIA->isChecked() || chk_no->isChecked()) && !eight &&
      ui::MessageBox(kIllegal7, "This setting is illegal!", ui::Buttons::YesNo, ui::Icon::Warning) != ui::IDYES)
    return;
  // Row 0 and no selection, which is -1, both mean the default machine.
  std::string name = IO_device_lst->currentRow() <= 0 ? std::string(kDefaultDevice) : SelectedName();
  DeviceConfig c = Values();
  std::string text = FormatDeviceConfig(c);
  advanced->Timeout_txt->setText(Q(c.timeout));
  std::string cause;
  // The writes do not depend on each other: after a failure a message is shown, the remaining
  // files are still tried and the dialog closes as accepted.
  if (!WriteAtomic(DeviceSettingsFile(folder_, name), text, &cause))
    ui::MessageBox(CannotWrite(DeviceSettingsFile(folder_, name), cause), "File write error");
  SaveList();
  if (!WriteAtomic(SwitchboxFile(folder_, name), S(advanced->Switchbox_txt->text()) + "\r\n", &cause))
    ui::MessageBox(CannotWrite(SwitchboxFile(folder_, name), cause), "File write error");
  accept();
}

// Adds a machine that starts with the settings now on screen. An empty name does nothing; a taken
// or invalid one brings a message and stays in the field to be corrected.
void configure_IO_lite::Add() {
  std::string name = S(New_name_txt->text());
  if (name.empty()) return;
  for (int i = 0; i < IO_device_lst->count(); ++i) {
    // Case is ignored and row 0 is included: with "MILL 2" in the list "mill 2" is refused, and so
    // is the default machine's name.
    if (EqualsNoCase(S(IO_device_lst->item(i)->text()), name)) {
      ui::MessageBox("I/O device name is already in the list", "List entry error", ui::Buttons::OK, ui::Icon::Warning);
      return;
    }
  }
  // The name becomes part of a settings file's name, so path characters must not get through.
  if (!ValidMachineName(name)) {
    ui::MessageBox("A machine name cannot hold / \\ : * ? \" < > | or control characters", "List entry error",
                   ui::Buttons::OK, ui::Icon::Warning);
    return;
  }
  DeviceConfig c = Values();
  {
    // Selecting the new row would otherwise run LoadMachine before the machine's settings file has
    // been written below.
    const QSignalBlocker block(IO_device_lst);
    IO_device_lst->addItem(Q(name));
    IO_device_lst->setCurrentRow(IO_device_lst->count() - 1);
  }
  New_name_txt->clear();
  std::string cause;
  if (!WriteAtomic(DeviceSettingsFile(folder_, name), FormatDeviceConfig(c), &cause))
    ui::MessageBox(CannotWrite(DeviceSettingsFile(folder_, name), cause), "File write error");
  SaveList();
}

// Removes the selected machine once the user confirms. Row 0, the default machine, cannot be
// deleted, and -1 means that nothing is selected.
void configure_IO_lite::Delete() {
  int row = IO_device_lst->currentRow();
  if (row <= 0) return;
  // Copied now, because the list item is gone by the time the file is removed.
  std::string name = SelectedName();
  if (ui::MessageBox("Warning - You are about to delete\nthe COM port settings for: " + name, "Delete entry?",
                     ui::Buttons::OKCancel, ui::Icon::Warning) != ui::IDOK)
    return;
  // takeItem hands the item over to the caller, hence the delete.
  delete IO_device_lst->takeItem(row);
  IO_device_lst->setCurrentRow(row - 1);  // loads the entry now selected
  SaveList();
  std::error_code ec;
  // The error code is ignored, as the machine has already left the list.
  fs::remove(DeviceSettingsFile(folder_, name), ec);
}

// Lists the machines and preselects the one the sender uses, or the default machine if that name
// is not listed. Closing without Select leaves the sender unchanged.
select_device_form_lite::select_device_form_lite(std::filesystem::path folder, Sender& sender, QWidget* parent)
    : QDialog(parent), sender_(sender) {
  setObjectName("select_device_form_lite");
  setWindowTitle("Select I/O device");
  IO_device_lst = Named(new QListWidget(this), "IO_device_lst");
  IO_device_lst->addItem(kDefaultDevice);
  IO_device_lst->setCurrentRow(0);
  for (const std::string& name : ReadDeviceList(folder)) {
    IO_device_lst->addItem(Q(name));
    if (name == sender.IO_device_name) IO_device_lst->setCurrentRow(IO_device_lst->count() - 1);
  }
  auto* select = Named(new QPushButton("Select", this), "Command1");
  auto* close = Named(new QPushButton("Close", this), "Command2");
  select->setDefault(true);
  auto* column = new QVBoxLayout(this);
  column->addWidget(IO_device_lst);
  column->addWidget(select);
  column->addWidget(close);
  connect(select, &QPushButton::clicked, this, &select_device_form_lite::Select);
  connect(IO_device_lst, &QListWidget::itemDoubleClicked, this, &select_device_form_lite::Select);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// The row doubles as the machine's index, with 0 for the default, so the rows have to keep the
// order of the saved list. Without a current row the default machine is taken.
void select_device_form_lite::Select() {
  int row = std::max(0, IO_device_lst->currentRow());
  sender_.IO_device = row;
  sender_.IO_device_name = S(IO_device_lst->item(row)->text());
  accept();
}

}  // namespace dnc
