/*
 * Builds the sender's main window, wires its controls to a Sender and starts jobs from the command
 * line or the File menu. The Sender runs the transfers and reports through signals, which fill the
 * text, mark the current line, move the bar and switch the buttons. A command-line job starts from
 * a timer in Dispatch; a menu job starts after a file dialog and waits for the port to close. Both
 * paths set the Sender's filename and binary flag before StartTransfer. Closing the window cancels
 * the transfer, saves the current machine and emits closed, on which QuitWithWindow ends the event
 * loop.
 */
#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iostream>

#include "Device.h"
#include "MessageSink.h"
#include "ConfigureWindows.h"
#include "Printing.h"
#include "SettingsWindows.h"
#include <QPrintDialog>
#include <QPrinter>
#include "ResequenceWindow.h"
#include "SendPlan.h"
#include "Text.h"

namespace dnc {

namespace {

class ProgramSink : public ui::MessageSink {
 public:
  int ShowMessage(const ui::MessageBoxRequest& r) override {
    std::cerr << (r.title.empty() ? "" : r.title + ": ") << r.text << std::endl;
    // Returns before any QMessageBox is built: a widget needs an application object, and on the
    // offscreen platform nobody could press a button, so exec would wait forever.
    if (QGuiApplication::platformName() == "offscreen" || !qApp) return ui::DefaultAnswer(r);
    // In front of the sender's window, not a window of its own behind it.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(r.title));
    box.setText(QString::fromStdString(r.text));
    switch (r.icon) {
      case ui::Icon::Error: box.setIcon(QMessageBox::Critical); break;
      case ui::Icon::Warning: box.setIcon(QMessageBox::Warning); break;
      case ui::Icon::Question: box.setIcon(QMessageBox::Question); break;
      case ui::Icon::Information: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    QMessageBox::StandardButtons buttons;
    for (int a : ui::Answers(r.buttons)) {
      switch (a) {
        case ui::IDOK: buttons |= QMessageBox::Ok; break;
        case ui::IDCANCEL: buttons |= QMessageBox::Cancel; break;
        case ui::IDYES: buttons |= QMessageBox::Yes; break;
        case ui::IDNO: buttons |= QMessageBox::No; break;
        default: break;
      }
    }
    box.setStandardButtons(buttons);
    // exec runs an event loop of its own, so timers and signals of the window behind still fire
    // until a button is pressed. Whatever is not Yes, No or Cancel counts as IDOK.
    switch (box.exec()) {
      case QMessageBox::Yes: return ui::IDYES;
      case QMessageBox::No: return ui::IDNO;
      case QMessageBox::Cancel: return ui::IDCANCEL;
      default: return ui::IDOK;
    }
  }
  void Beep(ui::BeepKind) override {
    if (qApp && QGuiApplication::platformName() != "offscreen") QApplication::beep();
  }
};

// Shorthand for boxes with a single OK button, where the answer carries no information and callers
// drop it.
int Message(const std::string& text, const std::string& title, ui::Icon icon = ui::Icon::Error) {
  return ui::MessageBox(text, title, ui::Buttons::OK, icon);
}

}  // namespace

void InstallProgramMessageSink() { ui::InstallSink(std::make_shared<ProgramSink>()); }

// The order matters: the Sender exists before the menus and connections that use it, and the
// settings are read before the timer starts, so Dispatch finds everything ready. The body uses
// folder_ and commandLine_ because the parameters have been moved from.
Feedlink_lite_form::Feedlink_lite_form(std::filesystem::path folder, CommandLine commandLine,
                                       std::function<std::unique_ptr<SerialPort>(const fs::path&)> makePort)
    : folder_(std::move(folder)), commandLine_(std::move(commandLine)) {
  setObjectName("Feedlink_lite_form");
  setWindowTitle("Feedlink Lite - DNC sender");
  sender_ = std::make_unique<Sender>(folder_, std::move(makePort));

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  Text1 = new QTextEdit(central);
  Text1->setObjectName("Text1");
  Text1->setReadOnly(true);
  column->addWidget(Text1, 1);
  auto* row = new QHBoxLayout();
  Send_button = new QPushButton("Send", central);
  Send_button->setObjectName("Send_button");
  ProgressBar1 = new QProgressBar(central);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  Stop_button = new QPushButton("Stop", central);
  Stop_button->setObjectName("Stop_button");
  row->addWidget(Send_button);
  row->addWidget(ProgressBar1, 1);
  row->addWidget(Stop_button);
  column->addLayout(row);
  setCentralWidget(central);
  Send_button->setEnabled(false);
  Stop_button->setEnabled(false);

  auto* file = menuBar()->addMenu("&File     ");
  // The position in this list is the item number that StartFileMenuJob switches on, so both must
  // change together. Command-line events are one higher: "&Print" is item 2 here and event 3 in
  // Dispatch.
  const char* items[] = {"&Send", "&Receive", "&Print", "R&esequence", "&Binary send", "&Binary receive"};
  for (int i = 0; i < 6; ++i) {
    file->addAction(items[i], this, [this, i] { FileMenuJob(i); });
  }

  auto* configure = menuBar()->addMenu("&Configure     ");
  configure->addAction("&Serial port", this, [this] {
    // Shown without blocking, so the dialog has to live on the heap; WA_DeleteOnClose frees it
    // when the user closes it.
    auto* d = new configure_IO_lite(folder_, sender_->IO_device_name, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
  });
  configure->addAction("Select &Machine", this, [this] {
    auto* d = new select_device_form_lite(folder_, *sender_, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
  });

  configure->addAction("&Select printer", this, [this] { Select_printer(); });
  // These two dialogs can be temporaries because exec returns only after the dialog has closed.
  configure->addAction("&Page layout", this, [this] { Page_layout_form_lite(folder_, layout, this).exec(); });
  configure->addAction("&Files && directories", this,
                       [this] { directories_form_lite(folder_, fileDialog, this).exec(); });
  auto* about = menuBar()->addMenu("&About");
  struct AboutItem {
    const char* item;
    const char* caption;
    const char* text;
  };
  // Static because the menu handlers below keep references to these entries and run long after the
  // constructor has returned.
  static const AboutItem kAbout[] = {
      {"&Feedlink Lite", "About Feedlink Lite",
       "Feedlink Lite version 1.0\nMade by Kelvor as part of Kelvor CAM.\n\n"
       "The latest release comes with each Kelvor CAM update."},
      {"&Service and Support", "About our policy",
       "Updates of Feedlink Lite are free.\nQuestions are answered by e-mail, and technical "
       "bulletins are sent on request."},
      {"&Kelvor", "About Kelvor",
       "Kelvor makes Kelvor CAM: drawing, toolpaths, simulation, G-code and the DNC link "
       "to the machine."},
      {"The &author", "About the author", "Feedlink Lite is written and kept by the Kelvor CAM team."},
  };
  for (const AboutItem& a : kAbout)
    about->addAction(a.item, this, [this, &a] { QMessageBox::about(this, a.caption, a.text); });

  Sender* s = sender_.get();
  connect(Send_button, &QPushButton::clicked, s, &Sender::SendButton);
  connect(Stop_button, &QPushButton::clicked, s, &Sender::StopButton);
  connect(s, &Sender::textChanged, Text1, [this](const QString& t) { Text1->setPlainText(t); });
  // The line being sent is marked; a long program sends thousands of lines a second,
  // so the mark moves at most every 40 ms.
  connect(s, &Sender::textMarked, Text1, [this](int start, int length) {
    // The clock is invalid until its first start, so the first mark is always shown. After a mark
    // at 0 ms, one at 39 ms is dropped and one at 40 ms is shown.
    if (markClock_.isValid() && markClock_.elapsed() < 40) return;
    markClock_.start();
    // characterCount includes the final paragraph separator, hence the minus one. Both ends are
    // clamped to the text: with 10 characters, start 8 and length 5 select positions 8 to 10.
    const int size = Text1->document()->characterCount() - 1;
    QTextCursor c(Text1->document());
    c.setPosition(std::min(start, size));
    c.setPosition(std::min(start + length, size), QTextCursor::KeepAnchor);
    Text1->setTextCursor(c);
  });
  connect(s, &Sender::progressChanged, ProgressBar1, &QProgressBar::setValue);
  connect(s, &Sender::buttonsEnabled, this, [this](bool on) {
    Send_button->setEnabled(on);
    Stop_button->setEnabled(on);
  });
  connect(s, &Sender::stopCaptionChanged, Stop_button, &QPushButton::setText);
  // jobEnded sets the exit status and closes the window, while jobResult only records the status
  // and leaves the window open.
  connect(s, &Sender::jobEnded, this, [this](int status) { EndProgram(status); });
  connect(s, &Sender::jobResult, this, [this](bool ok) { exitStatus_ = ok ? 0 : 1; });

  // Start-up: the machine, the file dialog and the page layout.
  machine = ReadFeedlinkSettings(folder_ / "Feedlink Lite settings");
  ReadFileDialogSettings(folder_, fileDialog);
  ReadPageLayout(folder_ / "Editor page layout settings", layout);
  // The Sender works on its own copy of the machine from here on; closeEvent copies it back before
  // saving.
  sender_->IO_device = machine.IO_device;
  sender_->IO_device_name = machine.IO_device_name;
  sender_->Command_line = commandLine_.present;

  // The timer can fire only once the event loop runs, so the job never starts inside the
  // constructor. Without a command-line job it is not started and the window waits for the user.
  Timer1_.setSingleShot(true);
  Timer1_.setInterval(100);
  connect(&Timer1_, &QTimer::timeout, this, &Feedlink_lite_form::Dispatch);
  if (commandLine_.present) Timer1_.start();
}

Feedlink_lite_form::~Feedlink_lite_form() = default;

// May be called more than once: the latest status is kept, but ended is emitted and the close
// requested only the first time.
void Feedlink_lite_form::EndProgram(int status) {
  exitStatus_ = status;
  if (ending_) return;
  ending_ = true;
  emit ended(status);
  // Queued, because the call can come from a signal of the Sender; closing at once would run
  // closeEvent, and its Cancel, in the middle of that call.
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void Feedlink_lite_form::closeEvent(QCloseEvent* event) {
  sender_->Cancel();
  // The machine may have changed since start-up, for instance in ChooseMachine, so a machine named
  // on the command line is also the one saved for the next start.
  machine.IO_device = sender_->IO_device;
  machine.IO_device_name = sender_->IO_device_name;
  // The window closes in any case; settings it could not keep are told.
  std::string cause;
  if (!WriteAtomic(folder_ / "Feedlink Lite settings", FormatFeedlinkSettings(machine), &cause))
    ui::MessageBox(CannotWrite(folder_ / "Feedlink Lite settings", cause), "File write error");
  event->accept();
  emit closed();
}

void QuitWithWindow(Feedlink_lite_form& window) {
  // Exiting ends every loop of the program, a transfer's waits included, so its lock is
  // freed with it. Once the close has run: asked from inside it, Qt's own quit would
  // try to close the closing window again and give up.
  QObject::connect(
      &window, &Feedlink_lite_form::closed, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// More than a test: a failure shows a message and ends the program with status 1. It therefore
// suits only command-line jobs; StartFileMenuJob checks its file itself and keeps the window open.
// The error code keeps is_regular_file from throwing, and a directory counts as missing.
bool Feedlink_lite_form::Check_file_exist(const std::string& name) {
  std::error_code ec;
  if (name.empty()) Message("No file name has been given", "Feedlink Lite");
  else if (!fs::is_regular_file(name, ec)) Message("File " + name + " does not exist", "Feedlink Lite");
  else return true;
  EndProgram(1);
  return false;
}

// No name selects the default device with index 0. If a named machine can be neither found nor
// added, the Sender keeps the one loaded from the settings.
void Feedlink_lite_form::ChooseMachine() {
  Sender& s = *sender_;
  const std::string& name = commandLine_.machine;
  if (name.empty()) {
    s.IO_device_name = kDefaultDevice;
    s.IO_device = 0;
    return;
  }
  if (auto found = FindMachine(folder_, name)) {
    s.IO_device = found->first;
    s.IO_device_name = found->second;
    return;
  }
  // A machine the starter named but the list lacks is registered and used.
  if (AddMachineName(folder_, name)) {
    // Looked up again because AddMachineName gives no index, and index and name must be set as a
    // pair.
    if (auto added = FindMachine(folder_, name)) {
      s.IO_device = added->first;
      s.IO_device_name = added->second;
    }
  }
}

void Feedlink_lite_form::Dispatch() {
  // Dispatch is public, so a direct call stops the pending tick and the job does not run a second
  // time.
  Timer1_.stop();
  ChooseMachine();
  Sender& s = *sender_;
  s.filename = commandLine_.filename;
  switch (commandLine_.event) {
    case 1:
      if (Check_file_exist(s.filename)) {
        s.TX_binary = false;
        s.StartTransfer(0);
      }
      break;
    case 2:
      // Receiving skips Check_file_exist, since the target file need not exist yet; Check_receive
      // decides whether to go on. Stop is enabled first so that it is ready while the job runs.
      Stop_button->setEnabled(true);
      s.RX_binary = false;
      if (s.Check_receive()) s.StartTransfer(1);
      break;
    case 3:
      // Printing finishes within this call and only records the exit status; the window stays
      // open.
      if (Check_file_exist(s.filename)) exitStatus_ = Print_file() ? 0 : 1;
      break;
    case 4:
      if (Check_file_exist(s.filename)) Resequence_file();
      break;
    case 5:
      if (Check_file_exist(s.filename)) {
        s.binaryfilename = s.filename;
        s.TX_binary = true;
        s.StartTransfer(0);
      }
      break;
    case 6:
      Stop_button->setEnabled(true);
      s.RX_binary = true;
      if (s.Check_receive()) s.StartTransfer(1);
      break;
    default:
      break;
  }
}

void Feedlink_lite_form::FileMenuJob(int item) {
  Sender& s = *sender_;
  Text1->clear();
  // The stored filter text holds label and pattern pairs, each ended by "|".
  QStringList filters;
  // Pattern i belongs to the label at 2 * i in the split text: "NC|*.nc|All|*.*|" gives "NC
  // (*.nc)" from part 0 and "All (*.*)" from part 2.
  std::vector<std::string> patterns = FilterPatterns(fileDialog.file_types);
  QStringList parts = QString::fromStdString(fileDialog.file_types).split('|');
  for (size_t i = 0; i < patterns.size(); ++i)
    filters << parts[static_cast<qsizetype>(2 * i)] + " (" + QString::fromStdString(patterns[i]) + ")";
  QString selected;
  // filterIndex counts from 1, so 2 picks filters[1]. A value out of range leaves the selection
  // empty and the dialog uses its first filter.
  if (fileDialog.filterSet && fileDialog.filterIndex >= 1 && fileDialog.filterIndex <= filters.size())
    selected = filters[fileDialog.filterIndex - 1];
  QString chosen = QFileDialog::getOpenFileName(this, {}, QString::fromStdString(fileDialog.default_path),
                                                filters.join(";;"), &selected);
  if (chosen.isEmpty()) return;
  s.filename = chosen.toStdString();
  s.NewJob();
  FileMenuJobWhenClosed(item);
}

// A send runs inside the call that started it, further down this very stack when the
// menu is used during one: it can only end once this handler has returned. So the new
// job waits for the port to close on a timer, not in a loop here.
void Feedlink_lite_form::FileMenuJobWhenClosed(int item) {
  // Checks again every 50 ms. The timer is bound to this window, so a pending check is dropped if
  // the window is destroyed.
  if (sender_->PortOpen()) {
    QTimer::singleShot(50, this, [this, item] { FileMenuJobWhenClosed(item); });
    return;
  }
  // A declined overwrite opens the file dialog again for the same menu item.
  if (!StartFileMenuJob(item)) FileMenuJob(item);
}

// False when the user declined to overwrite the chosen file and is asked for another.
bool Feedlink_lite_form::StartFileMenuJob(int item) {
  Sender& s = *sender_;
  Send_button->setEnabled(false);
  Stop_button->setEnabled(false);
  std::error_code ec;
  bool exists = fs::is_regular_file(s.filename, ec);
  bool receive = item == 1 || item == 5;
  // Returns true although nothing was started: the user has been told, and false would bring the
  // file dialog back.
  if (!receive && !exists) {
    Message("File " + s.filename + " does not exist", "Feedlink Lite");
    return true;
  }
  if (receive && exists &&
      ui::MessageBox("Warning ... File " + s.filename + "\nalready exists. Overwrite existing file?",
                     "Overwrite?", ui::Buttons::YesNo, ui::Icon::Warning) != ui::IDYES)
    return false;
  // Each transfer case sets its binary flag before StartTransfer, so the mode of an earlier job
  // does not carry over. Receives turn Stop back on after it was disabled above.
  switch (item) {
    case 0: s.TX_binary = false; s.StartTransfer(0); break;
    case 1: s.RX_binary = false; Stop_button->setEnabled(true); s.StartTransfer(1); break;
    case 2: Print_file(); break;
    case 3: Resequence_file(); break;
    case 4: s.TX_binary = true; s.binaryfilename = s.filename; s.StartTransfer(0); break;
    case 5: s.RX_binary = true; Stop_button->setEnabled(true); s.StartTransfer(1); break;
  }
  return true;
}

resequence_form_lite* Feedlink_lite_form::Resequence_file() {
  Sender& s = *sender_;
  std::string name = s.filename;
  // The length test comes first because size() - 4 would wrap around for shorter names. "PART.BAK"
  // is refused whatever its case.
  if (name.size() >= 4 && ToLower(name.substr(name.size() - 4)) == ".bak") {
    Message("Can't resequence files with a .BAK extension\nbecause a .BAK file is automatically created",
            "Can't resequence");
    return nullptr;
  }
  s.NewJob();
  Stop_button->setEnabled(true);
  std::string cause;
  auto file = ReadAll(name, size_t{1} << 30, &cause);
  // The working copy is made only if the read succeeded, and cause then holds the reason of
  // whichever step failed. The limit passed to ReadAll is 1 GiB.
  if (!file || !WriteAtomic(folder_ / "scratchpad data 5", MakeWorkingCopy(*file), &cause)) {
    Message("Cannot access file\n" + (folder_ / "scratchpad data 5").string() + "\n" + cause,
            "Disk write error");
    return nullptr;
  }
  // show returns at once even for a modal window, so the caller gets the pointer while the window
  // is open; it dangles once the window has closed and deleted itself.
  auto* window = new resequence_form_lite(folder_, name, Text1, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setModal(true);
  window->show();
  return window;
}

void Feedlink_lite_form::Select_printer() {
  QPrinter printer;
  PrintOptions current = PrinterChoice(folder_);
  if (!current.pdfPath.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(current.pdfPath));
  } else if (!current.printer.empty()) {
    printer.setPrinterName(QString::fromStdString(current.printer));
  }
  QPrintDialog dialog(&printer, this);
  // The printer list as wide as the longest printer's name, which Qt's own dialog may cut;
  // the dialog fills the list as it shows.
  QTimer::singleShot(0, &dialog, [&dialog] {
    auto* printers = dialog.findChild<QComboBox*>("printers");
    if (!printers) return;
    int widest = 0;
    for (int i = 0; i < printers->count(); ++i) {
      QStyleOptionComboBox option;
      option.initFrom(printers);
      // The style adds the frame and arrow to the bare text size, so the width fits the whole box
      // and not just the name.
      const QSize text(printers->fontMetrics().horizontalAdvance(printers->itemText(i)),
                       printers->fontMetrics().height());
      const QSize box = printers->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, printers);
      widest = std::max(widest, box.width());
    }
    printers->setMinimumWidth(widest);
  });
  if (dialog.exec() != QDialog::Accepted) return;
  // Only one of the two fields is filled, because the choice is stored as a single line.
  PrintOptions chosen;
  if (printer.outputFormat() == QPrinter::PdfFormat) chosen.pdfPath = printer.outputFileName().toStdString();
  else chosen.printer = printer.printerName().toStdString();
  SavePrinterChoice(folder_, chosen);
}

// Prints the Sender's current filename, so that must be set first. Each status text replaces the
// content of Text1, and the empty one at the end clears it.
bool Feedlink_lite_form::Print_file() {
  return PrintProgram(sender_->filename, layout, PrinterChoice(folder_), [this](const std::string& status) {
    Text1->setPlainText(QString::fromStdString(status));
  });
}

}  // namespace dnc
