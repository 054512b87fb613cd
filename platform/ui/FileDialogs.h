#pragma once
// The file dialogs of commands and wizards, as a seam: the window installs dialogs that
// ask the user, tests install a recording one that answers as told. Without a window
// every dialog is cancelled.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

struct FileDialogRequest {
  bool save = false;  // a save dialog (else an open dialog)
  std::string title;
  // Filters as "label|pattern" pairs ("G-Code text files(*.txt)", "*.txt").
  std::vector<std::pair<std::string, std::string>> filters;
  std::string defaultExtension;  // without the dot
  std::string folder;            // the start folder
  std::string initialName;       // the proposed file, or ""
  bool confirmOverwrite = false;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen path, or nothing when the user cancels.
  virtual std::optional<std::string> Ask(const FileDialogRequest& request) = 0;
};

// Installs `dialogs` until the object goes (the previous ones come back).
class ScopedFileDialogs {
 public:
  explicit ScopedFileDialogs(std::shared_ptr<FileDialogs> dialogs);
  ~ScopedFileDialogs();
  ScopedFileDialogs(const ScopedFileDialogs&) = delete;
  ScopedFileDialogs& operator=(const ScopedFileDialogs&) = delete;

 private:
  std::shared_ptr<FileDialogs> previous_;
};

std::optional<std::string> AskOpenFile(FileDialogRequest request);
std::optional<std::string> AskSaveFile(FileDialogRequest request);

// Records each request and gives the queued answers in turn (nothing once they run out).
class RecordingFileDialogs : public FileDialogs {
 public:
  void QueueAnswer(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }
  const std::vector<FileDialogRequest>& Requests() const { return requests_; }
  std::optional<std::string> Ask(const FileDialogRequest& request) override;

 private:
  std::vector<FileDialogRequest> requests_;
  std::vector<std::optional<std::string>> answers_;
};

}  // namespace ui
