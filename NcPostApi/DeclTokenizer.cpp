/*
 * Splits the text of a declarations section into punctuation, quoted strings, words and names, one
 * token per call. ReadToken skips blanks and moves past the token it returns; on failure it stops
 * at the offending character, which NextTokenPosition lets a caller tell from the end of the text.
 * Expect and ExpectText are built on it.
 */
#include "DeclTokenizer.h"

namespace {
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

bool DeclTokenizer::IsBlankAt(size_t pos) const {
  if (!source || pos >= length) return false;
  char c = (*source)[pos];
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool DeclTokenizer::IsNameCharAt(size_t pos) const {
  if (!source || pos >= length) return false;
  char c = (*source)[pos];
  return c == '_' || IsLetter(c) || (c >= '0' && c <= '9');
}

// Looks past blanks without moving the reading position.
size_t DeclTokenizer::NextTokenPosition() const {
  size_t pos = position;
  while (pos < length && IsBlankAt(pos)) ++pos;
  return pos;
}

bool DeclTokenizer::ReadToken(DeclToken& token) {
  token.Reset();
  if (!source) return false;
  while (position < length && IsBlankAt(position)) ++position;
  if (position >= length) return false;
  const std::string& s = *source;
  char c = s[position];
  switch (c) {
    case '.': token.kind = DeclToken::Dot; ++position; return true;
    case '{': token.kind = DeclToken::Open; ++position; return true;
    case '}': token.kind = DeclToken::Close; ++position; return true;
    case '=': token.kind = DeclToken::Equals; ++position; return true;
    case ';': token.kind = DeclToken::Semicolon; ++position; return true;
    case '"': {
      size_t close = s.find('"', position + 1);
      if (close == std::string::npos || close >= length) return false;
      token.kind = DeclToken::String;
      // Quotes are stripped and everything between them is kept, line breaks included. There is no
      // escape, so a value cannot contain a quote.
      token.text = s.substr(position + 1, close - position - 1);
      position = close + 1;
      return true;
    }
    default: break;
  }
  if (c == '@' || c == '#' || c == '$' || IsLetter(c)) {
    token.kind = IsLetter(c) ? DeclToken::Word : DeclToken::Name;
    size_t end = position + 1;
    // It is taken whatever it is, so "#-1" is one name.
    if (end < length) ++end;  // the character after the first belongs to the token
    while (end < length && IsNameCharAt(end)) ++end;
    token.text = s.substr(position, end - position);
    position = end;
    return true;
  }
  return false;
}

// A token of the wrong kind is consumed all the same.
bool DeclTokenizer::Expect(int kind) {
  DeclToken t;
  return ReadToken(t) && t.kind == kind;
}

bool DeclTokenizer::ExpectText(int kind, std::string& text) {
  DeclToken t;
  // On failure `text` keeps what it held.
  if (!ReadToken(t) || t.kind != kind) return false;
  text = t.text;
  return true;
}
