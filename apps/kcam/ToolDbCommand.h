#pragma once
// "kcam tooldb ...": the tool-database tasks of the command line.
#include <iosfwd>
#include <string>
#include <vector>

namespace kcamtooldb {

// Runs one tooldb subcommand (the words after "tooldb"). 0 on success; 2, with one line
// on `err`, for bad input or a file that cannot be used.
int RunToolDb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kcamtooldb
