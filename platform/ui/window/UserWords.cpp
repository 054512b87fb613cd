#include "UserWords.h"

#include <QRegularExpression>

#include "Palette.h"

namespace hostwin {

namespace {

// A word a key or an internal name may be: letters, digits and underscores, with one dotted
// part for a ProgID ("NcChainMill.MillChain").
const QRegularExpression kWord("[A-Za-z][A-Za-z0-9_]*(?:\\.[A-Za-z][A-Za-z0-9_]*)?");

// Whether a word is written as a key: a "CAM_" prefix, or a small letter followed by a
// capital ("OffsetValue").
bool KeyLike(const QString& word) {
  static const QRegularExpression key("^CAM_|[a-z][A-Z]");
  return word.contains(key);
}

// The palettes' name for a component, or an empty text.
QString ComponentShownName(const QString& word) {
  for (const auto& palette : Palettes())
    if (std::string name = palette->ComponentName(word.toStdString()); !name.empty())
      return QString::fromStdString(name);
  return {};
}

// Whether the word at [start, end) of `text` belongs to a path or a file name: a slash or a
// backslash beside it, or a dot that joins it to more of a name.
bool InPath(const QString& text, qsizetype start, qsizetype end) {
  auto at = [&](qsizetype i) { return i >= 0 && i < text.size() ? text[i] : QChar(); };
  for (const QChar c : {at(start - 1), at(end)})
    if (c == '/' || c == '\\') return true;
  // "plate.kcd": a dot with a letter or digit after it ends no sentence.
  if (at(start - 1) == '.' && at(start - 2).isLetterOrNumber()) return true;
  return at(end) == '.' && at(end + 1).isLetterOrNumber();
}

}  // namespace

QString Readable(const std::string& key) {
  QString k = QString::fromStdString(key);
  if (k.startsWith("CAM_")) k.remove(0, 4);
  k.replace('_', ' ');
  QString words;
  for (int i = 0; i < k.size(); ++i) {
    const QChar c = k[i];
    const bool upper = c.isUpper() || c.isDigit();
    const bool afterLower = i > 0 && k[i - 1].isLower();
    const bool beforeLower = i > 0 && k[i - 1].isUpper() && i + 1 < k.size() && k[i + 1].isLower();
    if (upper && (afterLower || beforeLower) && !words.endsWith(' ')) words += ' ';
    words += c;
  }
  return words.simplified();
}

QString ShownName(const std::string& key) {
  for (const auto& palette : Palettes())
    if (std::string name = palette->PropertyName(key); !name.empty()) return QString::fromStdString(name);
  return Readable(key);
}

QString ShownValue(const std::string& key, const QString& value) {
  for (const auto& palette : Palettes())
    if (std::string shown = palette->ValueText(key, value.toStdString()); !shown.empty())
      return QString::fromStdString(shown);
  // The job's unit system by the names the operation setup sheets give it; another code
  // is shown as it is rather than guessed at.
  if (key == "CAM_UnitsSystem") {
    if (value == "1") return QStringLiteral("English");
    if (value == "2") return QStringLiteral("Metric");
  }
  return value;
}

QString InUserWords(const QString& text) {
  QString out;
  qsizetype done = 0;
  bool quoted = false;  // inside a pair of double quotes
  auto copyTo = [&](qsizetype end) {
    for (qsizetype i = done; i < end; ++i)
      if (text[i] == '"') quoted = !quoted;
    out += text.mid(done, end - done);
    done = end;
  };
  for (auto it = kWord.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    copyTo(m.capturedStart());
    const QString word = m.captured();
    done = m.capturedEnd();
    // A key quoted alone ("CAM_CNCControl" in a failure text) is the system's, never a
    // name the user gave: the "CAM_" prefix is the system's own.
    const bool quotedKey = quoted && word.startsWith("CAM_") && !word.contains('.') &&
                           m.capturedStart() > 0 && text[m.capturedStart() - 1] == '"' &&
                           m.capturedEnd() < text.size() && text[m.capturedEnd()] == '"';
    if (quotedKey) {
      out += ShownName(word.toStdString());
      continue;
    }
    if (quoted || InPath(text, m.capturedStart(), m.capturedEnd())) {
      out += word;
      continue;
    }
    if (const QString shown = ComponentShownName(word); !shown.isEmpty()) {
      out += shown;
    } else if (!word.contains('.') && KeyLike(word)) {
      out += ShownName(word.toStdString());
    } else {
      out += word;
    }
  }
  copyTo(text.size());
  return out;
}

}  // namespace hostwin
