#include "ProgramText.h"

#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextDocument>
#include <algorithm>
#include <filesystem>

#include "ComError.h"
#include "Files.h"
#include "ProgramFilesText.h"

namespace progfiles {

namespace fs = std::filesystem;

std::optional<ProgramText> ReadProgramFile(const std::string& path, std::string& refusal) {
  refusal.clear();
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) return std::nullopt;
  const uint64_t size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  if (size > kMaxProgramBytes) {
    constexpr uint64_t kMB = uint64_t{1} << 20;
    refusal = FormatText(253, static_cast<long long>((size + kMB - 1) / kMB));
    return std::nullopt;
  }
  ProgramText program;
  try {
    program.bytes = files::ReadFile(path, kMaxProgramBytes);
  } catch (const com::ComError& e) {
    refusal = e.Description();  // a program that cannot be read is refused with its cause
    return std::nullopt;
  }
  const size_t lf = program.bytes.find('\n');
  program.crlf = lf != std::string::npos && lf > 0 && program.bytes[lf - 1] == '\r';
  return program;
}

QString DecodeProgram(ProgramText& program) {
  const auto size = static_cast<qsizetype>(program.bytes.size());
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(program.bytes.data(), size));
  program.utf8 = !utf8.hasError();
  if (!program.utf8) text = QString::fromLatin1(program.bytes.data(), size);
  if (program.crlf) text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::string EncodeProgram(const QString& text, const ProgramText& program) {
  QString out = text;
  if (program.crlf) out.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  const QByteArray bytes = program.utf8 ? out.toUtf8() : out.toLatin1();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

namespace {

size_t CommonPrefix(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// The common suffix, not reaching into the first `taken` bytes of either.
size_t CommonSuffix(const std::string& a, const std::string& b, size_t taken) {
  const size_t n = std::min(a.size(), b.size()) - taken;
  size_t i = 0;
  while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i]) ++i;
  return i;
}

}  // namespace

std::string SpliceEdit(const ProgramText& program, const QString& shown, const QString& edited) {
  const std::string& file = program.bytes;
  const std::string before = EncodeProgram(shown, program);
  const std::string after = EncodeProgram(edited, program);
  if (before == file) return after;
  if (before == after) return file;
  // The changed span [p, before.size() - s) of the text as loaded.
  const size_t p = CommonPrefix(before, after);
  const size_t s = CommonSuffix(before, after, p);
  const std::string middle = after.substr(p, after.size() - s - p);
  // Where the loaded text and the file part: the same from the start up to q, and from
  // the end back over r bytes.
  const size_t q = CommonPrefix(file, before);
  const size_t r = CommonSuffix(file, before, q);
  if (before.size() - s <= q)  // the change lies before any difference
    return file.substr(0, p) + middle + file.substr(before.size() - s);
  if (p >= before.size() - r)  // the change lies after every difference
    return file.substr(0, p + file.size() - before.size()) + middle + file.substr(file.size() - s);
  return after;
}

QString EditText(const QPlainTextEdit* edit) {
  QString text = edit->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

std::optional<std::string> WriteProgramFile(const std::string& path, const std::string& bytes) {
  try {
    files::WriteFileAtomic(path, bytes);
    return std::nullopt;
  } catch (const com::ComError& e) {
    return e.Description();
  }
}

}  // namespace progfiles
