#pragma once
// Runs a program of the build or of the system from a test as a child process, with its
// arguments as a list: no shell reads them, so a path with spaces, quotes, parentheses or
// any other letter reaches the program as it is, wherever the tree was cloned.
#include <filesystem>
#include <string>
#include <vector>

namespace testrun {

struct Result {
  int status = -1;  // the exit status; -1 when the program did not start or did not end by itself
  std::string out, err;
};

struct Options {
  std::filesystem::path workingDir;  // empty: the test's own
  std::vector<std::string> env;      // NAME=value set for the program only
  std::filesystem::path input = "/dev/null";
  std::filesystem::path output;  // standard output into this file instead of `out`
  bool errorsToOutput = false;   // standard error into standard output
};

Result Run(const std::vector<std::string>& argv, const Options& options = {});

// Runs `program` with the words of `args` (Words below).
Result RunLine(const std::string& program, const std::string& args, const Options& options = {});

// Runs the program while holding the lock on `lockFile` (made when missing), so that runs
// of every test program sharing that file take turns.
Result RunLocked(const std::filesystem::path& lockFile, const std::vector<std::string>& argv,
                 const Options& options = {});

// The file every test locks while LinuxCNC's interpreter runs: interpreters running at once
// share memory and can crash. ${TMPDIR:-/tmp}/kcam-rs274.lock.
std::filesystem::path Rs274LockFile();

// rs274 with the arguments in `workingDir`, under its lock. The interpreter keeps its tool
// table in a file of its home folder (.tool.mmap), which two interpreters of one user share
// whatever lock their test programs hold (another TMPDIR, another clone of the tree): each run
// gets `workingDir` as its home. `options` may add to the environment and redirect output.
Result RunRs274(const std::filesystem::path& workingDir, const std::vector<std::string>& args,
                Options options = {});

// Whether a program of that name is on PATH.
bool OnPath(const std::string& program);

// The words of a command line written for the tests' own readability: split at blanks,
// where a quoted span ('…', or "…" with \" and \\) is part of a word as it is written and a
// backslash takes the next letter as it is. Nothing is expanded: there are no variables,
// patterns or redirections.
std::vector<std::string> Words(const std::string& line);

// `word` quoted for Words (and for a POSIX shell).
std::string Quote(const std::string& word);

}  // namespace testrun
