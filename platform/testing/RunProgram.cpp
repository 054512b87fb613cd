/*
 * Starts a child with posix_spawnp, waits for it to end and hands back its exit status and what it
 * wrote. RunLine and RunLocked end in Run, and RunRs274 goes through RunLocked, so redirection,
 * folder and environment are set up in one place. Captured output goes to temporary files rather
 * than pipes: a child that writes a lot cannot block on a full pipe while the parent sits in
 * waitpid, and the files are read after it has ended. Words splits a text line into arguments, and
 * Quote writes a word so that Words gives it back.
 */
#include "RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// POSIX leaves this declaration to the program; no header has to provide it.
extern char** environ;

namespace testrun {

namespace fs = std::filesystem;

namespace {

// A file descriptor closed when it goes.
struct Fd {
  // -1 means nothing to close, which is also what a failed open leaves here.
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  // A copy would close the same descriptor number twice, perhaps after it was reused.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// An empty file the child writes into, removed when it goes.
struct Capture {
  fs::path path;
  Fd file;
  Capture() {
    std::string pattern = (fs::temp_directory_path() / "kcam-run-XXXXXX").string();
    // mkostemp writes the chosen name over the X's, so pattern is the real path only after this
    // call; on failure path stays empty and the destructor removes nothing.
    file.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (file.fd >= 0) path = pattern;
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture() {
    std::error_code ec;
    if (!path.empty()) fs::remove(path, ec);
  }
  std::string Text() const {
    // Opened anew by name, so reading starts at the first byte wherever the child's writes left
    // the shared offset.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// The caller's environment with `changes` (NAME=value) in place of the variables they name.
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::vector<std::string> out;
  auto named = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    // Whole names are compared: a change PATH=/bin drops the inherited PATH entry but keeps
    // PATHEXT.
    for (const std::string& c : changes) replaced |= named(c) == named(entry);
    if (!replaced) out.push_back(entry);
  }
  out.insert(out.end(), changes.begin(), changes.end());
  return out;
}

// The pointers lead into the strings of `words`, which must outlive the result and stay unchanged;
// the closing null marks the end of the list for the spawn.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> out;
  for (std::string& w : words) out.push_back(w.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

Result Run(const std::vector<std::string>& argv, const Options& options) {
  Result result;
  if (argv.empty()) {
    result.err = "no program to run";
    return result;
  }
  Capture out, err;
  // Close-on-exec keeps these descriptors out of the program; the copies dup2 makes as 0, 1 and 2
  // lack the flag and survive.
  const Fd input(::open(options.input.c_str(), O_RDONLY | O_CLOEXEC));
  const Fd output(options.output.empty() ? -1
                                         : ::open(options.output.c_str(),
                                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (input.fd < 0 || out.file.fd < 0 || err.file.fd < 0 ||
      (!options.output.empty() && output.fd < 0)) {
    result.err = std::string("cannot open the program's input or output: ") + std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.fd >= 0 ? output.fd : out.file.fd,
                                   STDOUT_FILENO);
  // Actions run in the order added, so descriptor 1 already leads to its final target here, and
  // both streams then share one file offset and keep their order.
  if (options.errorsToOutput)
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  else
    posix_spawn_file_actions_adddup2(&actions, err.file.fd, STDERR_FILENO);
  // Changes the child's folder only. Relative input and output paths were opened above, against
  // the caller's folder.
  if (!options.workingDir.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());
  std::vector<std::string> args = argv, env = Environment(options.env);
  std::vector<char*> argp = Pointers(args), envp = Pointers(env);
  pid_t pid = -1;
  // The error comes back as the return value, not in errno.
  const int failed = ::posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    result.err = "cannot start " + argv[0] + ": " + std::strerror(failed);
    return result;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = out.Text();
  result.err = err.Text();
  return result;
}

Result RunLine(const std::string& program, const std::string& args, const Options& options) {
  std::vector<std::string> argv{program};
  for (std::string& word : Words(args)) argv.push_back(std::move(word));
  return Run(argv, options);
}

Result RunLocked(const fs::path& lockFile, const std::vector<std::string>& argv,
                 const Options& options) {
  const Fd lock(::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666));
  if (lock.fd < 0) {
    Result result;
    result.err = "cannot open the lock file " + lockFile.string() + ": " + std::strerror(errno);
    return result;
  }
  // Each call opens the file itself, so flock also makes threads of one process take turns.
  while (::flock(lock.fd, LOCK_EX) < 0 && errno == EINTR) {
  }
  return Run(argv, options);  // the lock goes with its descriptor
}

fs::path Rs274LockFile() {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp && *tmp ? tmp : "/tmp") / "kcam-rs274.lock";
}

Result RunRs274(const fs::path& workingDir, const std::vector<std::string>& args, Options options) {
  std::vector<std::string> argv{"rs274"};
  argv.insert(argv.end(), args.begin(), args.end());
  options.workingDir = workingDir;
  // Made absolute because the child starts inside workingDir, where a relative HOME would be
  // looked up a second time.
  options.env.push_back("HOME=" + fs::absolute(workingDir).string());
  return RunLocked(Rs274LockFile(), argv, options);
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
    // X_OK also holds for a folder that may be searched, hence the second test.
    if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) return true;
  }
  return false;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  // Tells an empty quoted word from no word at all: '' yields one empty string, blanks yield
  // nothing.
  bool inWord = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      const size_t end = line.find('\'', i + 1);
      // Quotes do not end a word, so 'a b'c gives "a bc"; an unclosed quote takes the rest of the
      // line.
      word += line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      i = end == std::string::npos ? line.size() : end;
    } else if (c == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
          ++i;
        word += line[i];
      }
    } else if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string Quote(const std::string& word) {
  std::string out = "'";
  // Closes the span, adds an escaped quote and opens a new span: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace testrun
