/*
 * Starts the sender as a detached process, holds the launcher in use and works out where the
 * sender program lies. The launcher is shared state behind a mutex, so it can be replaced while
 * other threads fetch it.
 */
#include "ProcessLauncher.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace nclink {

namespace fs = std::filesystem;

std::optional<std::string> ProcessLauncher::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::string& folder) {
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  QStringList args;
  // Each argument stays a separate list element, so a path with spaces needs no quoting.
  for (const auto& a : arguments) args << QString::fromStdString(a);
  process.setArguments(args);
  process.setWorkingDirectory(QString::fromStdString(folder));
  // The sender gets no input from us and writes nowhere we read.
  process.setStandardInputFile(QProcess::nullDevice());
  if (process.startDetached()) return std::nullopt;
  std::string reason = process.errorString().toStdString();
  return reason.empty() ? std::string("the program could not be started") : reason;
}

namespace {
std::mutex gMutex;
std::shared_ptr<ProcessLauncher> gLauncher = std::make_shared<ProcessLauncher>();
}  // namespace

std::shared_ptr<ProcessLauncher> CurrentLauncher() {
  std::lock_guard lock(gMutex);
  // The caller gets its own shared pointer, which keeps the launcher alive if SetLauncher replaces
  // it during a start.
  return gLauncher;
}

void SetLauncher(std::shared_ptr<ProcessLauncher> launcher) {
  std::lock_guard lock(gMutex);
  // Null brings back the default launcher, so CurrentLauncher never returns null.
  gLauncher = launcher ? std::move(launcher) : std::make_shared<ProcessLauncher>();
}

std::string FindSender() {
  // A variable set to an empty string counts as not set.
  if (const char* env = std::getenv("KCAM_FEEDLINK"); env && *env) return env;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path beside = self.parent_path() / "Feedlink_lite";
    if (fs::is_regular_file(beside, ec)) return beside.string();
  }
  return KCAM_FEEDLINK_BUILD;
}

}  // namespace nclink
