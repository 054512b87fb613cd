#pragma once
// The sender's main window: the status text, the progress bar, the Send and Stop
// buttons, the File menu jobs and the one-shot dispatch of a command-line job.
#include <QMainWindow>
#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "Pages.h"
#include "Sender.h"
#include "Startup.h"

class QTextEdit;
class QProgressBar;
class QPushButton;

namespace dnc {

class resequence_form_lite;

class Feedlink_lite_form : public QMainWindow {
  Q_OBJECT
 public:
  Feedlink_lite_form(std::filesystem::path folder, CommandLine commandLine,
                     std::function<std::unique_ptr<SerialPort>(const fs::path&)> makePort = {});
  ~Feedlink_lite_form() override;

  Sender& sender() { return *sender_; }
  // The status the program ends with: 0 when the command-line job completed.
  int ExitStatus() const { return exitStatus_; }

  // Runs the command-line job now (the tick of Timer1).
  void Dispatch();
  // Opens the resequence window over a working copy of `filename` (nullptr: refused).
  resequence_form_lite* Resequence_file();
  // Qt's printer dialog; the choice is remembered in the per-user folder.
  void Select_printer();
  // Prints `filename` with the current layout; false when nothing was printed.
  bool Print_file();

  QTextEdit* Text1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* Send_button = nullptr;
  QPushButton* Stop_button = nullptr;

  PageLayout layout;
  FileDialogSettings fileDialog;
  CurrentMachine machine;

 signals:
  void ended(int exitStatus);
  // The window closed (its settings written, a transfer cancelled).
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool Check_file_exist(const std::string& name);
  void ChooseMachine();
  void EndProgram(int status);
  void FileMenuJob(int item);
  void FileMenuJobWhenClosed(int item);
  bool StartFileMenuJob(int item);

  std::filesystem::path folder_;
  CommandLine commandLine_;
  std::unique_ptr<Sender> sender_;
  QTimer Timer1_;
  QElapsedTimer markClock_;
  int exitStatus_ = 0;
  bool ending_ = false;
};

// The program ends when its window closes, though a configuration window may still be
// open or a transfer wait in a loop of its own; main() ties its window so.
void QuitWithWindow(Feedlink_lite_form& window);

// Message boxes of the program: each also writes "TITLE: TEXT" to standard error;
// without a display that a user sees (the offscreen platform) the default button
// answers.
void InstallProgramMessageSink();

}  // namespace dnc
