#pragma once
// Tokens of the [Declares] text of a code-system file.
#include <string>

class DeclToken {
 public:
  enum : int { None = 0, Dot = 1, Open = 2, Close = 3, Equals = 4, Word = 5, String = 6, Name = 7, Semicolon = 8 };
  virtual ~DeclToken() = default;
  void Reset() {
    kind = None;
    text.clear();
  }
  int kind = None;
  std::string text;
};

class DeclTokenizer {
 public:
  virtual ~DeclTokenizer() = default;
  void SetSource(const std::string* text) {
    source = text;
    position = 0;
    length = text ? text->size() : 0;
  }
  bool ReadToken(DeclToken& token);
  bool Expect(int kind);
  bool ExpectText(int kind, std::string& text);
  bool IsBlankAt(size_t pos) const;
  bool IsNameCharAt(size_t pos) const;
  // Where the next token would start (blanks skipped), for error messages.
  size_t NextTokenPosition() const;
  size_t Position() const { return position; }

 private:
  const std::string* source = nullptr;
  size_t position = 0;
  size_t length = 0;
};
