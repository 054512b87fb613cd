/*
 * Passes open and save requests to the dialogs held in one shared slot, guarded by a mutex.
 * ScopedFileDialogs fills the slot and later restores it, so nested scopes must end in reverse
 * order.
 */
#include "FileDialogs.h"

#include <mutex>
#include <utility>

namespace ui {

namespace {
std::mutex gMutex;
std::shared_ptr<FileDialogs> gDialogs;

std::optional<std::string> Ask(FileDialogRequest request, bool save) {
  request.save = save;
  // Holding its own shared_ptr keeps the dialogs alive after the lock is released, so a long Ask
  // doesn't block installs.
  std::shared_ptr<FileDialogs> dialogs;
  {
    std::lock_guard lock(gMutex);
    dialogs = gDialogs;
  }
  if (!dialogs) return std::nullopt;
  return dialogs->Ask(request);
}
}  // namespace

ScopedFileDialogs::ScopedFileDialogs(std::shared_ptr<FileDialogs> dialogs) {
  std::lock_guard lock(gMutex);
  previous_ = std::exchange(gDialogs, std::move(dialogs));
}

ScopedFileDialogs::~ScopedFileDialogs() {
  std::lock_guard lock(gMutex);
  gDialogs = std::move(previous_);
}

std::optional<std::string> AskOpenFile(FileDialogRequest request) {
  return Ask(std::move(request), false);
}
std::optional<std::string> AskSaveFile(FileDialogRequest request) {
  return Ask(std::move(request), true);
}

std::optional<std::string> RecordingFileDialogs::Ask(const FileDialogRequest& request) {
  requests_.push_back(request);
  if (answers_.empty()) return std::nullopt;
  auto answer = std::move(answers_.front());
  // An answer is used once, even a queued cancel.
  answers_.erase(answers_.begin());
  return answer;
}

}  // namespace ui
