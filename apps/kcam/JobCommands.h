#pragma once
// kcam's job commands: the job lines of `kcam info` and `kcam gcode`.
#include <iosfwd>
#include <optional>
#include <string>

namespace host {
class Drawing;
}

namespace kcamjob {

// The usage text of kcam, one line per form.
std::string Usage();

// Puts the job store, the G-code generator and every linked engine into the object factory.
void RegisterComponents();

// The job kept in the active drawing: kind, code system, parts, tool set and operations.
void PrintJob(const host::Drawing& d, std::ostream& out);

// `kcam gcode DRAWING [-o FILE] [--control NAME]`: the program goes to `out` when there is
// no output file, messages to `err`. Returns the exit status.
int RunGCode(const std::string& drawing, const std::optional<std::string>& output,
             const std::optional<std::string>& control, std::ostream& out, std::ostream& err);

}  // namespace kcamjob
