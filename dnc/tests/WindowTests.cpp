// The main window driven in-process under the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <future>
#include <optional>

#include "Device.h"
#include "EventWait.h"
#include "MainWindow.h"
#include "MessageSink.h"
#include "Printing.h"
#include "Pty.h"
#include "QtApp.h"
#include "ResequenceWindow.h"
#include "RunProgram.h"
#include "SettingsWindows.h"
#include "TempDir.h"

namespace dnc {
namespace {

using testing::Read;
using testing::TempDir;
using testing::Write;

QApplication& App() { return testing::WidgetApp(); }

// What a program writes to its standard output.
std::string Output(const std::vector<std::string>& argv) {
  // Only standard output is kept, so a tool that fails shows up as an expected string not being
  // found. The PDF and barcode tools are run this way.
  return ::testrun::Run(argv).out;
}

// Each test gets its own settings folder inside a fresh TempDir, and a recording sink that it can
// ask for message boxes and beeps. folder is built from dir and scoped from sink, so the members
// have to keep this order.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    // Qt needs its application object before the first widget, so this comes before a test body
    // can build a window.
    App();
    std::filesystem::create_directory(folder);
  }
  // Parses args as a command line but starts no job; the test calls Dispatch() itself. The signal
  // is connected before that, so a job that finishes inside Dispatch() still leaves its status in
  // ended.
  std::unique_ptr<Feedlink_lite_form> Window(const std::vector<std::string>& args) {
    auto w = std::make_unique<Feedlink_lite_form>(folder, ParseCommandLine(args));
    QObject::connect(w.get(), &Feedlink_lite_form::ended, [this](int s) { ended = s; });
    return w;
  }
  // Prints file as a job and returns the path of the PDF. The old PDF is removed first, so one
  // found afterwards comes from this run. The printer choice is saved before the window is built,
  // and layout replaces the window's own before Dispatch() prints.
  std::string PrintTo(const std::string& file, PageLayout layout = {}) {
    std::string pdf = (dir / "out.pdf").string();
    std::filesystem::remove(pdf);
    SavePrinterChoice(folder, {pdf, ""});
    auto w = Window({"3|" + file});
    w->layout = layout;
    w->Dispatch();
    return pdf;
  }

  TempDir dir;
  std::filesystem::path folder = dir / "user";
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped{sink};
  // Stays -1 until a window emits ended; tests read -1 as the window still being open.
  int ended = -1;
};

// Picks `file` in the next file dialog, then runs `then`.
void ChooseInNextDialog(const std::string& file, std::function<void()> then = {}) {
  // Looks again every 100 ms until a file dialog is the active modal widget. It is armed before
  // the dialog opens, because the call that opens a modal dialog does not return until it closes.
  QTimer::singleShot(100, [file, then] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* name = d ? d->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (!name) return ChooseInNextDialog(file, then);
    name->setText(QString::fromStdString(file));
    // accept is protected in QFileDialog, hence the call by name. The direct connection runs it at
    // once, so then starts after the dialog has accepted but before control is back in the code
    // that opened it.
    QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    if (then) then();
  });
}

QAction* MenuItem(QWidget& w, const QString& text) {
  // The text is compared whole, mnemonic included: "&Send" matches and "Send" does not.
  for (QAction* a : w.findChildren<QAction*>())
    if (a->text() == text) return a;
  return nullptr;
}

// The user picks File > Send while a send waits for the machine: the running send ends
// and the new one goes out.
TEST_F(WindowTest, NewSendFromTheMenuEndsTheRunningOne) {
  testing::PtyPair pty(dir.path());
  pty.MapTo(folder);
  DeviceConfig config;
  config.baudCode = 3;
  // No leader, no trailer and the ASCII none code, so the four bytes compared at the end are the
  // program's own.
  config.leader = config.trailer = "";
  config.tapeCode = 2;
  Write(folder / "Editor COM port settings", FormatDeviceConfig(config));
  Write(dir / "first.nc", "N1\r\n");
  Write(dir / "second.nc", "N2\r\n");
  auto w = Window({});
  QAction* send = MenuItem(*w, "&Send");
  ASSERT_NE(send, nullptr);
  // A window that waits for ever here is the fault; end the run rather than hang.
  QTimer watchdog;
  // The timer also fires in an event loop nested inside trigger(), where the deadline of the loop
  // below is not yet reached. Output is flushed by hand because _Exit does not flush stdio.
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    ADD_FAILURE() << "the second send never started";
    pty.Hangup();
    std::fflush(nullptr);
    std::_Exit(1);
  });
  watchdog.start(20000);
  ChooseInNextDialog((dir / "first.nc").string(), [&] {
    // The 300 ms let the first dialog unwind and its send begin to wait. The chooser for the
    // second dialog is armed before trigger(), which blocks while that dialog is open.
    QTimer::singleShot(300, [&] {
      ChooseInNextDialog((dir / "second.nc").string());
      send->trigger();
    });
  });
  auto peer = std::async(std::launch::async, [&] {
    // Two seconds leave time for both dialogs to be answered, so the second send should be the one
    // that the XON byte releases. Had the first survived, the peer would read "N1" instead of
    // "N2".
    std::this_thread::sleep_for(std::chrono::seconds(2));
    pty.Write("\x11");
    return pty.Read(4, std::chrono::seconds(10));
  });
  send->trigger();
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // This thread keeps handling events while the peer blocks on its own thread, so the send can go
  // on.
  while (peer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < end)
    testing::WaitForEvents();
  watchdog.stop();
  EXPECT_EQ(peer.get(), "N2\r\n");
}

// Closing the window with its X ends the program: the program's loop returns, though a
// send waits for the machine and a configuration window is still open, so no process is
// left holding the sender's lock.
TEST_F(WindowTest, ClosingTheWindowEndsTheProgram) {
  testing::PtyPair pty(dir.path());
  pty.MapTo(folder);
  DeviceConfig config;
  config.baudCode = 3;
  Write(folder / "Editor COM port settings", FormatDeviceConfig(config));
  Write(dir / "first.nc", "N1\r\n");
  auto w = Window({});
  QuitWithWindow(*w);
  w->show();
  QAction* port = MenuItem(*w, "&Serial port");
  QAction* send = MenuItem(*w, "&Send");
  ASSERT_NE(port, nullptr);
  ASSERT_NE(send, nullptr);
  port->trigger();
  // Opening the port window does not block, so it can be counted here as a visible top-level
  // widget other than the main window.
  const QWidgetList windows = QApplication::topLevelWidgets();
  const auto open =
      std::count_if(windows.begin(), windows.end(), [&](QWidget* t) { return t != w.get() && t->isVisible(); });
  EXPECT_GE(open, 1);
  ChooseInNextDialog((dir / "first.nc").string());
  // Queued so that the send begins inside exec() below. Triggered directly, it would block here
  // before the close timer and the guard were set up.
  QTimer::singleShot(0, send, [send] { send->trigger(); });
  bool waiting = false;
  QTimer::singleShot(1500, w.get(), [&] {
    // Send_button is disabled while the window is idle, as ControlsCarryTheirNames checks, so
    // enabled here means a send is under way when the window closes.
    waiting = w->Send_button->isEnabled();
    w->close();
  });
  QTimer guard;
  guard.setSingleShot(true);
  // Exit code 99 tells a loop stopped by the guard from one that ended by itself with 0.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(15000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  guard.stop();
  EXPECT_TRUE(waiting);
  // Windows still open, such as the port window, would otherwise be there for the next test in
  // this process.
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t != w.get()) t->close();
}

TEST_F(WindowTest, ControlsCarryTheirNames) {
  auto w = Window({});
  EXPECT_TRUE(w->findChild<QTextEdit*>("Text1"));
  EXPECT_TRUE(w->findChild<QProgressBar*>("ProgressBar1"));
  auto* send = w->findChild<QPushButton*>("Send_button");
  auto* stop = w->findChild<QPushButton*>("Stop_button");
  ASSERT_TRUE(send && stop);
  EXPECT_FALSE(send->isEnabled());
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_TRUE(w->windowTitle().startsWith("Feedlink Lite"));
}

// ended is not reset between rounds, so a command line that ends the window also fails the rounds
// after it. The last argument has 100000 characters, which is why the failure text is cut to ten.
TEST_F(WindowTest, CommandLinesWithoutAJobLeaveTheWindowOpen) {
  for (const std::string& arg : {std::string("0|x"), std::string("7|x"), std::string("abc"),
                                 std::string(""), std::string(100000, 'x')}) {
    auto w = Window({arg});
    w->Dispatch();
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, -1) << arg.substr(0, 10);
  }
  EXPECT_TRUE(sink->Boxes().empty());
}

// Index 0 is the default machine, so the second name in the list has index 2. The lookup ignores
// case and takes the list's spelling: "Mill 2" selects "MILL 2".
TEST_F(WindowTest, MachineFromTheCommandLine) {
  Write(folder / "Editor IO device list", "Lathe 1\r\nMILL 2\r\n");
  Write(folder / "Editor COM port settings", "COM1\r\n");
  auto w = Window({"7|x|Mill 2"});
  w->Dispatch();
  EXPECT_EQ(w->sender().IO_device, 2);
  EXPECT_EQ(w->sender().IO_device_name, "MILL 2");

  // An unknown name is added with a copy of the default machine's settings, here "COM1".
  auto added = Window({"7|x|Lathe 9"});
  added->Dispatch();
  EXPECT_EQ(added->sender().IO_device_name, "Lathe 9");
  EXPECT_EQ(Read(folder / "Editor COM port settings for Lathe 9"), "COM1\r\n");

  // A name with a path separator is refused: the machine stays the default one and no file appears
  // for it.
  auto refused = Window({"7|x|../x"});
  refused->Dispatch();
  EXPECT_EQ(refused->sender().IO_device_name, "(default)");
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
  EXPECT_FALSE(std::filesystem::exists(folder / "Editor COM port settings for ../x"));

  // Closing stores the machine.
  w->close();
  // The index comes first, with a leading space, and the name follows on its own line.
  EXPECT_EQ(Read(folder / "Feedlink Lite settings"), " 2\r\nMILL 2\r\n");
}

TEST_F(WindowTest, PrintsToPdf) {
  std::string program;
  // Sixty blocks, N10 to N600, are more than one page of the default layout holds and fit on two.
  for (int i = 1; i <= 60; ++i) program += "N" + std::to_string(i * 10) + " G01 X" + std::to_string(i) + "\r\n";
  Write(dir / "prog1.nc", program);
  std::string pdf = PrintTo((dir / "prog1.nc").string());
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(ended, -1);  // the window stays open
  std::string info = Output({"pdfinfo", pdf});
  // The newline closes the number, so a count such as 20 does not match.
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  std::string text = Output({"pdftotext", pdf, "-"});
  EXPECT_NE(text.find("File:"), std::string::npos) << text;
  EXPECT_NE(text.find("Page 1"), std::string::npos);
  EXPECT_NE(text.find("Page 2"), std::string::npos);
}

// Chooses `font` in the next font dialog, or cancels it without one.
void ChooseFontInNextDialog(std::optional<QFont> font) {
  // Tries again every 50 ms, so like the file chooser it is armed before the click that opens the
  // dialog.
  QTimer::singleShot(50, [font] {
    auto* d = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
    if (!d) return ChooseFontInNextDialog(font);
    if (font) d->setCurrentFont(*font);
    QMetaObject::invokeMethod(d, font ? "accept" : "reject", Qt::DirectConnection);
  });
}

// The font chosen under "Printer fonts" is the font of the printed page, and Apply keeps it
// for the next start of the sender.
TEST_F(WindowTest, ThePrinterFontReachesThePageAndSurvivesARestart) {
  Write(dir / "prog1.nc", "O1(PART)\r\nN10 G01 X1\r\nM30\r\n");
  {
    // page is declared after w and so is destroyed first, which matters because it works on
    // w->layout. The scope ends both, so the next window has to get the font from the settings
    // files.
    auto w = Window({});
    Page_layout_form_lite page(folder, w->layout);
    QFont chosen("DejaVu Serif", 14);
    chosen.setBold(true);
    chosen.setItalic(true);
    ChooseFontInNextDialog(chosen);
    page.findChild<QPushButton*>("Command3")->click();
    // In effect at once, before Apply.
    EXPECT_EQ(w->layout.Printer_font, "DejaVu Serif");
    EXPECT_EQ(w->layout.Printer_fontsize, 14);
    EXPECT_TRUE(w->layout.Printer_fontbold);
    EXPECT_TRUE(w->layout.Printer_fontitalic);
    // A cancelled dialog beeps and changes nothing.
    ChooseFontInNextDialog(std::nullopt);
    page.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(sink->Beeps().size(), 1u);
    EXPECT_EQ(w->layout.Printer_font, "DejaVu Serif");
    page.findChild<QPushButton*>("Command1")->click();
    w->close();
  }
  auto restarted = Window({});
  EXPECT_EQ(restarted->layout.Printer_font, "DejaVu Serif");
  EXPECT_EQ(restarted->layout.Printer_fontsize, 14);
  EXPECT_TRUE(restarted->layout.Printer_fontbold);
  EXPECT_TRUE(restarted->layout.Printer_fontitalic);
  const std::string pdf = PrintTo((dir / "prog1.nc").string(), restarted->layout);
  const std::string fonts = Output({"pdffonts", pdf});
  // The font's name in the PDF carries weight and slant, so one search checks family, bold and
  // italic together.
  EXPECT_NE(fonts.find("DejaVuSerif-BoldItalic"), std::string::npos) << fonts;
  EXPECT_TRUE(sink->Boxes().empty());
}

// A font the system does not have prints in the default font, without a message.
TEST_F(WindowTest, AMissingPrinterFontFallsBackQuietly) {
  Write(dir / "prog1.nc", "O1(PART)\r\nM30\r\n");
  PageLayout layout;
  layout.Printer_font = "No Such Font Kelvor";
  const std::string pdf = PrintTo((dir / "prog1.nc").string(), layout);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_NE(Output({"pdftotext", pdf, "-"}).find("O1(PART)"), std::string::npos);
  EXPECT_TRUE(sink->Boxes().empty());
}

// Code 39 has capital letters but no small ones, so prog1.nc is encoded as PROG1.NC, behind GET-
// and PUT-.
TEST_F(WindowTest, BarcodesDecode) {
  Write(dir / "prog1.nc", "O1(PART)\r\nM30\r\n");
  PageLayout layout;
  layout.Barcode_file = 1;
  std::string pdf = PrintTo((dir / "prog1.nc").string(), layout);
  // Renders page 1 alone at 150 dpi. pdftoppm appends the page number to the given prefix, which
  // gives page-1.png.
  Output({"pdftoppm", "-r", "150", "-f", "1", "-l", "1", "-png", pdf, (dir / "page").string()});
  std::string codes = Output({"zbarimg", "-q", (dir / "page-1.png").string()});
  EXPECT_NE(codes.find("GET-PROG1.NC"), std::string::npos) << codes;
  EXPECT_NE(codes.find("PUT-PROG1.NC"), std::string::npos) << codes;
  EXPECT_TRUE(sink->Boxes().empty());

  // The underscore has no Code 39 symbol. The PDF is still written, and one message names the
  // character.
  Write(dir / "prog_2.nc", "M30\r\n");
  pdf = PrintTo((dir / "prog_2.nc").string(), layout);
  EXPECT_TRUE(std::filesystem::exists(pdf));
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(sink->Boxes()[0].request.text, "Can't print barcode\n_ cannot be encoded in Code 39");
}

// A job whose file is missing ends with status 1, unlike a finished print, which leaves ended at
// -1.
TEST_F(WindowTest, MissingFileEndsTheJob) {
  auto w = Window({"3|" + (dir / "none").string()});
  w->Dispatch();
  EXPECT_EQ(ended, 1);
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(sink->Boxes()[0].request.text, "File " + (dir / "none").string() + " does not exist");
}

}  // namespace
}  // namespace dnc

namespace dnc {
namespace {

// N100, N110 and N120 become N010, N020 and N030, and GOTO 100 follows its target to 010. The %
// and O1000 lines keep their text, and the old content is kept in PART.bak.
TEST_F(WindowTest, ResequenceFromTheCommandLine) {
  Write(dir / "PART.NC", "%\r\nO1000\r\nN100 G00 X0\r\nN110 IF [#1 EQ 1] GOTO 100\r\nN120 M30\r\n%\r\n");
  std::string old = Read(dir / "PART.NC");
  auto w = Window({"4|" + (dir / "PART.NC").string()});
  w->Dispatch();
  auto* window = w->findChild<resequence_form_lite*>("resequence_form_lite");
  ASSERT_TRUE(window);
  window->findChild<QPushButton*>("Resequence_button")->click();
  EXPECT_EQ(Read(dir / "PART.NC"),
            "%\r\nO1000\r\nN010 G00 X0\r\nN020 IF [#1 EQ 1] GOTO 010 \r\nN030 M30\r\n%\r\n");
  EXPECT_EQ(Read(dir / "PART.bak"), old);
  std::string text = w->Text1->toPlainText().toStdString();
  std::string report = "File " + (dir / "PART.NC").string() + " has been resequenced.\nThe original file in now named '" +
                       (dir / "PART.bak").string() + "'.\n" + std::string(50, '-');
  // rfind with position 0 matches at the very start alone, so further text after the report is
  // allowed.
  EXPECT_EQ(text.rfind(report, 0), 0u) << text;
  EXPECT_TRUE(std::filesystem::exists(folder / "Reseqence data"));
}

TEST_F(WindowTest, UnresolvedGotoLeavesTheFile) {
  Write(dir / "P.NC", "N1 GOTO 999\r\n");
  auto w = Window({"4|" + (dir / "P.NC").string()});
  w->Dispatch();
  auto* window = w->findChild<resequence_form_lite*>("resequence_form_lite");
  ASSERT_TRUE(window);
  window->findChild<QPushButton*>("Resequence_button")->click();
  EXPECT_EQ(Read(dir / "P.NC"), "N1 GOTO 999\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "P.bak"));
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(sink->Boxes()[0].request.text, "Cannot resolve GOTO 999\nwith an existing N-number.");
}

// The extension is compared whole and without case: .BAK is refused while .bak1 is accepted.
TEST_F(WindowTest, BakFilesAreNotResequenced) {
  Write(dir / "prog.BAK", "N1\r\n");
  Write(dir / "prog.bak1", "N1\r\n");
  auto w = Window({"4|" + (dir / "prog.BAK").string()});
  w->Dispatch();
  EXPECT_FALSE(w->findChild<resequence_form_lite*>("resequence_form_lite"));
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(sink->Boxes()[0].request.title, "Can't resequence");
  auto ok = Window({"4|" + (dir / "prog.bak1").string()});
  ok->Dispatch();
  EXPECT_TRUE(ok->findChild<resequence_form_lite*>("resequence_form_lite"));
}

TEST_F(WindowTest, ResequenceSettingsSurviveCancel) {
  Write(dir / "P.NC", "N1\r\n");
  auto w = Window({"4|" + (dir / "P.NC").string()});
  w->Dispatch();
  auto* window = w->findChild<resequence_form_lite*>("resequence_form_lite");
  ASSERT_TRUE(window);
  ResequenceOptions o = window->Options();
  o.increment = "5";
  o.tCodes = true;
  o.addTo = true;
  o.addText = ";";
  window->SetOptions(o);
  // Cancel saves the options too. Both sides are compared as formatted text, so the check covers
  // what the file holds.
  window->findChild<QPushButton*>("Cancel_button")->click();
  ResequenceOptions back;
  ReadResequenceData(folder / "Reseqence data", back);
  EXPECT_EQ(FormatResequenceData(back), FormatResequenceData(o));
}

}  // namespace
}  // namespace dnc

#include <random>

#include "ConfigureWindows.h"
#include "Resequence.h"
#include "SettingsWindows.h"

namespace dnc {
namespace {

// Every settings file, filled with bad content, lets start-up, the dialogs and a
// transfer set-up finish, with numbers inside their fields.
TEST_F(WindowTest, SettingsFilesSurviveBadContent) {
  const char* names[] = {"Feedlink Lite settings", "Editor COM port settings", "Editor IO device list",
                         "Switchbox codes", "!delay", "Reseqence data", "Editor page layout settings",
                         "default directories", "default file types"};
  std::mt19937 rng(11);
  std::string random(64 * 1024, '\0');
  for (char& c : random) c = static_cast<char>(rng());
  DeviceConfig defaults;
  const std::string full = FormatDeviceConfig(defaults);
  // Empty, cut short, full settings followed by 10 MiB of line ends, one number of 1048576 digits,
  // and 64 KiB of noise. The generator's fixed seed gives the same noise in each run.
  std::vector<std::string> contents = {"", "COM1\r\nBAUD 3\r\n 2\r\n", full + std::string(10 << 20, '\n'),
                                       std::string(1 << 20, '7'), random};
  for (const char* name : names) {
    for (const auto& content : contents) {
      // The folder is emptied each round, so one bad file is tested at a time and nothing saved by
      // close() carries over.
      std::filesystem::remove_all(folder);
      std::filesystem::create_directory(folder);
      Write(folder / name, content);
      auto w = Window({"7|x"});
      EXPECT_GE(w->layout.Lines_per_page, 1);
      EXPECT_LE(w->layout.Lines_per_page, 32767);
      EXPECT_GE(w->layout.line_length, 1);
      EXPECT_LE(w->layout.margin, 32767);
      configure_IO_lite configure(folder, w->sender().IO_device_name);
      // Values() reads the widgets, so the range check covers the way from the file to a list row
      // and back.
      DeviceConfig shown = configure.Values();
      EXPECT_GE(shown.port, 1);
      EXPECT_LE(shown.port, 128);
      Page_layout_form_lite page(folder, w->layout);
      directories_form_lite dirs(folder, w->fileDialog);
      ResequenceOptions o;
      ReadResequenceData(folder / "Reseqence data", o);
      auto t = ReadTransferSettings(DeviceSettingsFile(folder, kDefaultDevice)).settings;
      EXPECT_GE(t.HS_loop, 1);
      EXPECT_LE(t.timeoutSeconds, 65);
      w->close();
    }
  }
}

}  // namespace
}  // namespace dnc
