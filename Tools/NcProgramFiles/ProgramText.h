#pragma once
// A program file as the wizard shows and edits it. The bytes are decoded as UTF-8 when
// they are valid UTF-8, otherwise as Latin-1 (each byte one character), and the line end
// of the file is noted, so the edited text goes back in the same encoding and with the
// same line ends: a changed character changes only its own bytes.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

class QPlainTextEdit;

namespace progfiles {

// Larger program files are not read into an edit.
inline constexpr uint64_t kMaxProgramBytes = uint64_t{64} << 20;

struct ProgramText {
  std::string bytes;
  bool utf8 = true;   // known once decoded
  bool crlf = false;  // the first line end is CR LF
};

// Reads a program file. `refusal` tells why nothing was read: the text of string 253
// for a file over the limit, the cause for a file that cannot be read, else empty (a
// missing file).
std::optional<ProgramText> ReadProgramFile(const std::string& path, std::string& refusal);

// The text to show: decoded (which notes the encoding), with CR LF shown as a line break
// when the file uses CR LF.
QString DecodeProgram(ProgramText& program);
// The bytes of an edited text in the program's encoding and line end.
std::string EncodeProgram(const QString& text, const ProgramText& program);
// The file's bytes with the user's change in them: `shown` is the edit's text as loaded,
// `edited` its text now. Only the span that changed is written anew; the bytes around it
// come from the file, so what the edit cannot hold as it was (a lone CR) stays as it was.
std::string SpliceEdit(const ProgramText& program, const QString& shown, const QString& edited);
// The edit's text exactly as typed (the edit's own text view turns some characters into
// blanks).
QString EditText(const QPlainTextEdit* edit);

// Writes the bytes through a temporary file and a rename; the system's reason when that
// fails (the file is then unchanged and no temporary file is left).
std::optional<std::string> WriteProgramFile(const std::string& path, const std::string& bytes);

}  // namespace progfiles
