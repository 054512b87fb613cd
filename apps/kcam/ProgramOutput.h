#pragma once
// Where `kcam gcode -o` puts a program. A regular file (or a new name) is replaced through a
// temporary file and a rename, so a failure leaves the old file whole; a link to a regular
// file replaces the file it names and leaves the link. A character device or a named pipe
// (`/dev/stdout`, a fifo a reader waits on) is written in place: renaming over it would put
// a plain file where the device or pipe was. Folders and other special files are refused.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kcamjob {

struct ProgramOutput {
  enum class Kind { Replace, InPlace };
  Kind kind = Kind::Replace;
  std::filesystem::path path;  // the file replaced or the special file written
};

// Looks at the target before any work is done; on refusal, returns the reason.
std::optional<std::string> ResolveProgramOutput(const std::string& name, ProgramOutput& target);

// Writes the whole program; failures raise com::ComError naming the file.
void WriteProgramOutput(const ProgramOutput& target, std::string_view text);

}  // namespace kcamjob
