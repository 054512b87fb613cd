#pragma once
// Storing what a receive or a resequence produced: backup names, one file per program,
// and replacing a user's file so that it is never lost.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dnc {

namespace fs = std::filesystem;

// The file's name with its extension (from the last "." of the name) replaced by
// ".bak", or ".bak" appended; always in the file's own folder.
fs::path BackupName(const fs::path& file);

// Replaces `target` by `data`: an existing target is first copied to its backup, then
// the new content takes its place through a temporary file and a rename. Throws
// com::ComError when a step fails; the target is unchanged then.
void ReplaceWithBackup(const fs::path& target, std::string_view data, bool keepBackup);

struct ProgramFile {
  fs::path path;
  std::string text;
};

// Splits received text into one file per program: a line beginning "O" or ":" starts a
// program; the file is `target` + " O" + its number (a repeated number gets " (2)",
// " (3)" ...). Without any program start the whole text goes to `target`.
std::vector<ProgramFile> SplitPrograms(std::string_view text, const fs::path& target);

// Whether a file can be created in `folder` (a uniquely named temporary file is made
// and removed).
bool FolderWritable(const fs::path& folder);

}  // namespace dnc
