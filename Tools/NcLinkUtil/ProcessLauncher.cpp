#include "ProcessLauncher.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace nclink {

namespace fs = std::filesystem;

namespace {

// Closes every descriptor from `from` up, except `keep`. Runs between fork and exec, so it
// uses the system call alone: the sender must not hold our serial ports, sockets or files.
void CloseDescriptorsFrom(int from, int keep) {
  if (keep > from) ::syscall(SYS_close_range, from, keep - 1, 0);
  if (::syscall(SYS_close_range, std::max(from, keep + 1), ~0U, 0) == 0) return;
  // Kernels before 5.9: close one by one up to the descriptor limit.
  long limit = ::sysconf(_SC_OPEN_MAX);
  for (long fd = from; fd < (limit > 0 ? limit : 1024); ++fd)
    if (fd != keep) ::close(static_cast<int>(fd));
}

}  // namespace

std::optional<std::string> ProcessLauncher::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::string& folder) {
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  // A relative path means the same file after the change of folder.
  std::string path = program;
  if (path.find('/') != std::string::npos) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (!ec) path = absolute.string();
  }
  std::vector<std::string> words;
  words.push_back(path);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // The grandchild reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::string(std::strerror(errno));

  pid_t child = ::fork();
  if (child < 0) {
    int e = errno;
    ::close(report[0]);
    ::close(report[1]);
    return std::string(std::strerror(e));
  }
  if (child == 0) {
    // The sender lives in its own session and outlives us; the middle process exits at once,
    // so the sender is never our child and never a zombie of ours.
    ::close(report[0]);
    ::setsid();
    pid_t sender = ::fork();
    if (sender != 0) ::_exit(sender < 0 ? 127 : 0);
    int e = 0;
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) e = errno;
    if (e == 0) {
      // The sender gets no input from us; its output goes where ours goes.
      int null = ::open("/dev/null", O_RDONLY);
      if (null >= 0 && null != 0) {
        ::dup2(null, 0);
        ::close(null);
      }
      CloseDescriptorsFrom(3, report[1]);
      // A bare name is looked up on the search path, as a shell would.
      ::execvp(argv[0], argv.data());
      e = errno;
    }
    ssize_t ignored = ::write(report[1], &e, sizeof e);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int e = 0;
  ssize_t got;
  while ((got = ::read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof e)) return std::string(std::strerror(e));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::string("the program could not be started");
  return std::nullopt;
}

namespace {
std::mutex gMutex;
std::shared_ptr<ProcessLauncher> gLauncher = std::make_shared<ProcessLauncher>();
}  // namespace

std::shared_ptr<ProcessLauncher> CurrentLauncher() {
  std::lock_guard lock(gMutex);
  return gLauncher;
}

void SetLauncher(std::shared_ptr<ProcessLauncher> launcher) {
  std::lock_guard lock(gMutex);
  gLauncher = launcher ? std::move(launcher) : std::make_shared<ProcessLauncher>();
}

std::string FindSender() {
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
