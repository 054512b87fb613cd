// Jet criteria to parameterised SQLite (see Criteria.h). A tokenizer, then a recursive
// descent over or-expression, and-expression, not-expression and comparison.
#include "Criteria.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace nctooldb {

namespace {

// Turns a filter or an order written in Jet's syntax into SQLite text with bound values, or into a
// list of sort keys. The lexer first cuts the whole text into tokens and closes the list with an
// End token; the parser then walks that list with one token of look-ahead, its rule functions
// returning pieces of SQL. Literals go into one shared parameter list in the order they are read,
// which must stay the order of the ? marks in the text. Names pass through the column set, and a
// refusal ends the call with no partial result.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Word covers both keywords and bare column names; the parser tells them apart by position. A
// bracketed name is a Column, so [NOT] or [TRUE] can never be taken for a keyword.
enum class Tok { End, Column, Word, Number, String, Op, LParen, RParen, Comma };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // column name, keyword, operator or string contents
  // Set for Number tokens only; their text keeps the spelling as written, for error messages.
  SqlValue number;
};

class Lexer {
 public:
  Lexer(std::string_view src, const char* what) : s_(src), whole_(src), what_(what) {}

  std::vector<Token> Run() {
    std::vector<Token> out;
    for (;;) {
      while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
      if (i_ >= s_.size()) break;
      out.push_back(Next());
    }
    // A default Token has kind End. The parser relies on this last entry to look ahead without a
    // bounds check.
    out.push_back({});
    return out;
  }

  // Must not return: Next and Operand finish on a call to it without giving a value.
  [[noreturn]] void Refuse(const std::string& why) const {
    DbFail(std::string("the ") + what_ + " \"" + std::string(whole_) + "\" is refused: " + why);
  }

 private:
  Token Next() {
    char c = s_[i_];
    if (c == '[') {
      size_t end = s_.find(']', i_ + 1);
      if (end == std::string_view::npos) Refuse("an unclosed [");
      Token t{Tok::Column, std::string(s_.substr(i_ + 1, end - i_ - 1)), {}};
      i_ = end + 1;
      // [T].[ID] or [T].ID
      if (i_ < s_.size() && s_[i_] == '.') {
        ++i_;
        // Reads what follows the dot as a token of its own and joins the two, so [T].[ID] and
        // [T].ID both become the one Column text "T.ID".
        Token rest = Next();
        if (rest.kind != Tok::Column && rest.kind != Tok::Word) Refuse("a name must follow \".\"");
        t.text += "." + rest.text;
      }
      return t;
    }
    if (c == '\'' || c == '"') return Quoted(c);
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1]))))
      return Number();
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t start = i_;
      // A dot joins the word only when a letter, an underscore or a [ follows. For T.[ID] the loop
      // stops at the bracket with "T." in hand, and the code below reads the bracketed rest and
      // gives the Column "T.ID". A # may stand inside a word but not start one.
      while (i_ < s_.size() &&
             (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' || s_[i_] == '#' ||
              (s_[i_] == '.' && i_ + 1 < s_.size() &&
               (std::isalpha(static_cast<unsigned char>(s_[i_ + 1])) || s_[i_ + 1] == '_' ||
                s_[i_ + 1] == '['))))
        ++i_;
      std::string word(s_.substr(start, i_ - start));
      if (i_ < s_.size() && s_[i_] == '[' && !word.empty() && word.back() == '.') {
        Token rest = Next();
        return {Tok::Column, word + rest.text, {}};
      }
      return {Tok::Word, word, {}};
    }
    if (c == '(') return ++i_, Token{Tok::LParen, "(", {}};
    if (c == ')') return ++i_, Token{Tok::RParen, ")", {}};
    if (c == ',') return ++i_, Token{Tok::Comma, ",", {}};
    // The two-character operators come first; otherwise "<=" would be read as "<" and then "=".
    for (std::string_view op : {"<>", "<=", ">=", "=", "<", ">"}) {
      if (s_.substr(i_, op.size()) == op) {
        i_ += op.size();
        return {Tok::Op, std::string(op), {}};
      }
    }
    Refuse(std::string("the character '") + c + "' is not allowed");
  }

  Token Quoted(char q) {
    std::string text;
    ++i_;
    for (;;) {
      if (i_ >= s_.size()) Refuse("an unterminated text");
      char c = s_[i_++];
      if (c == q) {
        // A doubled quote stands for one quote character and the text goes on: 'it''s' gives it's.
        // The other kind of quote is an ordinary character here, so "it's" gives the same text.
        if (i_ < s_.size() && s_[i_] == q) {
          text += q;
          ++i_;
          continue;
        }
        break;
      }
      text += c;
    }
    return {Tok::String, text, {}};
  }

  Token Number() {
    size_t start = i_;
    // A sign belongs to the number only right after e or E. Looking back one character is within
    // the text, because the first character is a digit or a dot and never reaches that test.
    while (i_ < s_.size() &&
           (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' || s_[i_] == 'e' ||
            s_[i_] == 'E' ||
            ((s_[i_] == '-' || s_[i_] == '+') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E'))))
      ++i_;
    std::string_view text = s_.substr(start, i_ - start);
    Token t{Tok::Number, std::string(text), {}};
    int64_t iv;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), iv);
    // An integer must use up the whole text. "12" stays an int64_t; "1.5" stops at the dot and
    // "99999999999999999999" is out of range, so both go on to the double below. "1.2.3" fails
    // there too and is refused.
    if (ec == std::errc() && p == text.data() + text.size()) {
      t.number = iv;
      return t;
    }
    double d;
    auto [p2, ec2] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec2 != std::errc() || p2 != text.data() + text.size())
      Refuse("\"" + std::string(text) + "\" is not a number");
    t.number = d;
    return t;
  }

  std::string_view s_, whole_;
  const char* what_;
  size_t i_ = 0;
};

bool IsKeyword(const Token& t, std::string_view word) {
  return t.kind == Tok::Word && SameText(t.text, word);
}

class Parser {
 public:
  Parser(std::string_view src, const char* what, const ColumnSet& cols)
      : lex_(src, what), cols_(cols) {
    toks_ = lex_.Run();
  }

  SqlFragment Criteria() {
    SqlFragment f;
    // A blank text gives only the End token, and the result is an empty expression with no
    // parameters.
    if (Peek().kind == Tok::End) return f;
    f.text = Or();
    // Or stops at the first token it can't use, so leftovers such as a stray ) show up only here.
    if (Peek().kind != Tok::End) lex_.Refuse("unexpected \"" + Peek().text + "\"");
    f.params = std::move(params_);
    return f;
  }

  std::vector<OrderKey> Order() {
    std::vector<OrderKey> keys;
    if (Peek().kind == Tok::End) return keys;
    for (;;) {
      OrderKey k;
      // After a comma the loop comes back here, so "a," is refused: End is not a column name. "a
      // DESC, b" gives a descending, then b ascending.
      k.column = ColumnOf(Take());
      if (IsKeyword(Peek(), "ASC")) {
        Take();
      } else if (IsKeyword(Peek(), "DESC")) {
        Take();
        k.descending = true;
      }
      keys.push_back(k);
      if (Peek().kind == Tok::Comma) {
        Take();
        continue;
      }
      if (Peek().kind != Tok::End) lex_.Refuse("unexpected \"" + Peek().text + "\"");
      return keys;
    }
  }

 private:
  const Token& Peek() const { return toks_[pos_]; }
  // Stays on the End token once it is reached, so pos_ never leaves the list however often this is
  // called.
  Token Take() { return toks_[pos_ < toks_.size() - 1 ? pos_++ : pos_]; }

  std::string Or() {
    std::string s = And();
    while (IsKeyword(Peek(), "OR")) {
      Take();
      // The left side is already parsed when And runs, which keeps the parameters in text order.
      // Repeated ORs group to the left: x OR y OR z becomes ((x OR y) OR z). The added parentheses
      // fix the grouping, so it doesn't depend on SQLite's own precedence.
      s = "(" + s + " OR " + And() + ")";
    }
    return s;
  }

  std::string And() {
    std::string s = Not();
    while (IsKeyword(Peek(), "AND")) {
      Take();
      s = "(" + s + " AND " + Not() + ")";
    }
    return s;
  }

  std::string Not() {
    // Each NOT and each ( goes one level deeper in the parser's own stack: a typed filter
    // has a few, a hostile one thousands.
    if (++depth_ > kMaxNesting)
      lex_.Refuse("more than " + std::to_string(kMaxNesting) + " nested NOTs and parentheses");
    // Lowers the depth again on leaving, so only open levels count: a long row of ANDed
    // comparisons side by side never adds up to the limit.
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    if (IsKeyword(Peek(), "NOT")) {
      Take();
      // Recurses into Not and not Or, so NOT binds tighter than AND: NOT x AND y becomes ((NOT x)
      // AND y).
      return "(NOT " + Not() + ")";
    }
    if (Peek().kind == Tok::LParen) {
      Take();
      std::string s = Or();
      if (Peek().kind != Tok::RParen) lex_.Refuse("a ( without its )");
      Take();
      return "(" + s + ")";
    }
    return Comparison();
  }

  std::string Comparison() {
    std::string left = Operand();
    if (IsKeyword(Peek(), "IS")) {
      Take();
      bool negated = false;
      if (IsKeyword(Peek(), "NOT")) {
        Take();
        negated = true;
      }
      if (!IsKeyword(Peek(), "NULL")) lex_.Refuse("IS must be followed by NULL or NOT NULL");
      Take();
      return "(" + left + (negated ? " IS NOT NULL)" : " IS NULL)");
    }
    bool negated = false;
    if (IsKeyword(Peek(), "NOT")) {
      Take();
      negated = true;
      if (!IsKeyword(Peek(), "LIKE")) lex_.Refuse("NOT here must be followed by LIKE");
    }
    if (IsKeyword(Peek(), "LIKE")) {
      Take();
      Token pat = Take();
      if (pat.kind != Tok::String) lex_.Refuse("LIKE needs a quoted pattern");
      // The pattern is bound after any parameter of the left operand, matching the order of the ?
      // marks. The ESCAPE clause names the same backslash that LikePattern puts before literal
      // wildcards.
      params_.push_back(LikePattern(pat.text));
      return "(" + left + (negated ? " NOT LIKE ? ESCAPE '\\')" : " LIKE ? ESCAPE '\\')");
    }
    if (Peek().kind != Tok::Op) lex_.Refuse("a comparison is expected after " + left);
    std::string op = Take().text;
    std::string right = Operand();
    return "(" + left + " " + op + " " + right + ")";
  }

  std::string Operand() {
    Token t = Take();
    switch (t.kind) {
      case Tok::Number:
        params_.push_back(t.number);
        return "?";
      case Tok::String:
        params_.push_back(t.text);
        return "?";
      case Tok::Column:
        return QuoteId(ColumnOf(t));
      case Tok::Word:
        if (SameText(t.text, "TRUE") || SameText(t.text, "FALSE")) {
          // TRUE and FALSE are bound as the integers 1 and 0.
          params_.emplace_back(std::in_place_type<int64_t>, SameText(t.text, "TRUE") ? 1 : 0);
          return "?";
        }
        // NULL stays a keyword in the text and adds no parameter, so the ? marks and the values
        // still match in number.
        if (SameText(t.text, "NULL")) return "NULL";
        return QuoteId(ColumnOf(t));
      default:
        lex_.Refuse(t.kind == Tok::End ? "it ends too early" : "unexpected \"" + t.text + "\"");
    }
  }

  std::string ColumnOf(const Token& t) {
    if (t.kind != Tok::Column && t.kind != Tok::Word) lex_.Refuse("a column name is expected");
    // The written name is compared as a whole, so T.ID matches only a view column that is itself
    // named T.ID. What goes into the SQL is the view's spelling, not the caller's.
    std::string c = cols_.Find(t.text);
    if (c.empty()) lex_.Refuse("no column is named \"" + t.text + "\"");
    return c;
  }

  // Jet's * and ? become SQLite's % and _; SQLite's own wildcards and the escape are
  // literal characters.
  static std::string LikePattern(const std::string& jet) {
    // For example 5_?* becomes 5\__%: a literal underscore, then any one character, then any run
    // of characters.
    std::string out;
    for (char c : jet) {
      if (c == '*')
        out += '%';
      else if (c == '?')
        out += '_';
      else if (c == '%' || c == '_' || c == '\\')
        out += {'\\', c};
      else
        out += c;
    }
    return out;
  }

  Lexer lex_;
  const ColumnSet& cols_;
  // How deep NOTs and parentheses may nest in one criterion.
  static constexpr int kMaxNesting = 200;
  std::vector<Token> toks_;
  size_t pos_ = 0;
  int depth_ = 0;
  std::vector<SqlValue> params_;
};

}  // namespace

std::string ColumnSet::Find(std::string_view written) const {
  // The first match wins when two names differ only in case.
  for (const auto& n : names)
    if (SameText(n, written)) return n;
  return {};
}

SqlFragment TranslateCriteria(std::string_view criteria, const ColumnSet& columns) {
  return Parser(criteria, "criterion", columns).Criteria();
}

std::vector<OrderKey> ParseOrder(std::string_view order, const ColumnSet& columns) {
  return Parser(order, "order", columns).Order();
}

}  // namespace nctooldb
