#include "ProgramText.h"

#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextDocument>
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
  } catch (const com::ComError&) {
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
