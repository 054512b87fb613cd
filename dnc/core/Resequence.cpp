/*
 * Gives the lines of a program new N-numbers and carries the change into the GOTOs that point at
 * them. Resequence works in three passes: it collects the GOTO targets, numbers the lines while
 * noting which new number replaces each target, then rewrites the GOTOs in the numbered text. The
 * table and its index by value link the passes, so their order is fixed. The options are stored
 * and read back as 21 fields whose order the writer and the reader share.
 */
#include "Resequence.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "Text.h"

namespace dnc {

namespace {

// The digit must stay at index 1, where FormatResequenceData replaces it with the scroll value.
std::string Flag(bool b) { return b ? " 1 " : " 0 "; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The target after a "GOTO" at `at`: the run of digits and blanks behind the word.
std::string_view TargetAt(std::string_view line, size_t at) {
  // For "GOTO 120 M5" the target is " 120 ", blanks included. The result is a view into `line`, so
  // it must not be used after that line changes.
  size_t b = at + 4, e = b;
  while (e < line.size() && (IsDigit(line[e]) || line[e] == ' ')) ++e;
  return line.substr(b, e - b);
}

bool HasDigit(std::string_view s) {
  for (char c : s)
    if (IsDigit(c)) return true;
  return false;
}

struct GotoEntry {
  // The target keeps its blanks as first written; newNumber stays empty until pass 2 meets a line
  // with that old number.
  std::string target, newNumber;
};

std::string NumberText(double n, const ResequenceOptions& o) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", std::fabs(n));
  std::string t = buf;
  // The point goes before the last three digits: 5 becomes ".005" and 1234 becomes "1.234". Zero
  // padding comes after this and counts the point as one extra place, so with digits at 5 the
  // first becomes "00.005". A number already longer is not cut.
  if (o.dynapath) {
    while (t.size() < 3) t = "0" + t;
    if (t.size() == 3) t = "." + t;
    else if (t[0] != '.') t.insert(t.size() - 3, ".");
  }
  if (o.leadingZeros) {
    long long want = ValClamped(o.digits, 0, 64) + (o.dynapath ? 1 : 0);
    while (static_cast<long long>(t.size()) < want) t = "0" + t;
  }
  if (o.addSpace) t += ' ';
  return t;
}

}  // namespace

std::string FormatResequenceData(const ResequenceOptions& o) {
  // The first two entries only hold their places, as the reader ignores them. The maximum is not
  // stored.
  return JoinCrLf({"0", "0", Flag(o.tCodes), Flag(o.comments), Flag(o.comments2), Flag(o.blanks),
                   Flag(o.idLine), Flag(o.gotos), Flag(o.addSpace), o.increment, o.start,
                   Flag(o.leadingZeros), o.digits, Flag(false).replace(1, 1, std::to_string(o.scroll)),
                   Flag(o.addTo), o.addText, o.nCharacter, Flag(o.oSameAsN), Flag(o.hWithW),
                   Flag(o.nsOnly), Flag(o.dynapath)});
}

void ReadResequenceData(const fs::path& path, ResequenceOptions& o) {
  auto lines = ReadLines(path, 21);
  if (!lines) return;
  // Fields are read in order; a comma ends a field and the rest of the line becomes
  // the next field, as the stored form was always read.
  std::vector<std::string> fields;
  for (const auto& line : *lines) {
    std::string_view rest = line;
    while (true) {
      size_t start = rest.find_first_not_of(' ');
      rest = start == std::string_view::npos ? std::string_view() : rest.substr(start);
      size_t comma = rest.find(',');
      // An empty field is kept too, since fields are known only by their position; an extra comma
      // in a line moves all later fields up by one.
      fields.emplace_back(rest.substr(0, comma));
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
  }
  auto flag = [](const std::string& f) { return Val(f) != 0; };
  for (size_t i = 0; i < fields.size() && i < 21; ++i) {
    const std::string& f = fields[i];
    switch (i + 1) {
      case 3: o.tCodes = flag(f); break;
      case 4: o.comments = flag(f); break;
      case 5: o.comments2 = flag(f); break;
      case 6: o.blanks = flag(f); break;
      case 7: o.idLine = flag(f); break;
      case 8: o.gotos = flag(f); break;
      case 9: o.addSpace = flag(f); break;
      case 10: o.increment = f; break;
      case 11: o.start = f; break;
      case 12: o.leadingZeros = flag(f); break;
      case 13: o.digits = f; break;
      case 14: {
        int v = static_cast<int>(ValClamped(f, 1, 6));
        // A changed scroll overrides the digits just read from field 13: going from 3 to 2 sets
        // digits to 5. An equal scroll leaves field 13 in force.
        if (v != o.scroll) {
          o.scroll = v;
          o.digits = std::to_string(7 - v);
        }
        break;
      }
      case 15: o.addTo = flag(f); break;
      case 16: o.addText = f; break;
      case 17:
        if (f != "1" && f != "0") o.nCharacter = f;
        break;
      case 18: o.oSameAsN = flag(f); break;
      case 19: o.hWithW = flag(f); break;
      case 20: o.nsOnly = flag(f); break;
      case 21: o.dynapath = flag(f); break;
    }
  }
}

std::variant<std::string, ResequenceError> Resequence(std::string_view working,
                                                      const ResequenceOptions& o,
                                                      const std::function<bool(int)>& progress) {
  // With a maximum the numbers start over and repeat, so a GOTO target could match more than one
  // line.
  if (o.gotos && !o.maximum.empty() && Val(o.maximum) != 0)
    return ResequenceError{"Resequence error",
                           "Can't set maximum N# when\nresequencing GOTO statements"};
  const std::string addText = o.addTo ? o.addText : std::string();
  std::vector<std::string> lines = SplitLines(working);

  // Pass 1: the targets of the GOTOs.
  std::vector<GotoEntry> table;
  // Keyed by value, not text, so "GOTO 10" and "GOTO 0010" share one table entry.
  std::map<double, size_t> byValue;
  if (o.gotos) {
    for (const auto& line : lines) {
      for (size_t at = line.find("GOTO"); at != std::string::npos;) {
        std::string_view target = TargetAt(line, at);
        if (HasDigit(target) && !byValue.count(Val(target))) {
          byValue[Val(target)] = table.size();
          table.push_back({std::string(target), {}});
        }
        at = line.find("GOTO", at + 4 + target.size());
      }
    }
  }

  // Pass 2: numbering.
  double n = Val(o.start);
  const double increment = Val(o.increment);
  size_t read = 0;
  const size_t total = working.size();
  bool inBrackets = false;
  std::string out;
  for (const std::string& original : lines) {
    // Taken afresh for each line because an O or H line may replace the letter below.
    std::string nLetter = o.nCharacter;
    read += original.size() + 2;
    int percent = total ? static_cast<int>(std::nearbyint(read * 100.0 / total)) % 100 : 0;
    if (progress && !progress(percent)) return ResequenceError{};
    std::string line = original;
    if (!line.empty()) {
      char first = line[0];
      // Lines passed here keep their old number, use up no new one and cannot become GOTO
      // destinations, but still get the added text. An 'L' line counts only while `read` is below
      // 10, that is, at the very start of the file.
      bool passed = (o.idLine && (first == '%' || first == ':')) || (first == 'L' && read < 10) ||
                    (first == 'O' && !o.oSameAsN) || (o.nsOnly && first != 'N' && first != 'n');
      if (passed) {
        out += line + addText + "\r\n";
        continue;
      }
    }
    std::string prefix, oldNumber;
    bool gotoDestination = false;
    // A leading slash, with one digit if present, is set aside so that it ends up before the new
    // number: "/2N10G1" gives the prefix "/2".
    if (!line.empty() && line[0] == '/') {
      prefix = "/";
      line.erase(0, 1);
      if (!line.empty() && IsDigit(line[0])) {
        prefix += line[0];
        line.erase(0, 1);
      }
    }
    if (!line.empty()) {
      bool nSeen = nLetter.empty();
      char nFirst = nLetter.empty() ? '\0' : nLetter[0];
      // Strips the old number from the front: "N0010 G01 X5" leaves "G01 X5" and the old number
      // "0010". Digits met before a number letter end the loop, so they stay in the line unless
      // nLetter is empty.
      while (!line.empty()) {
        char c = line[0];
        if (c == 'N' || c == 'n' || (nFirst && c == nFirst)) {
          nSeen = true;
        } else if (IsDigit(c) || c == '.') {
          if (!nSeen) break;
          oldNumber += c;
        } else if (c == ' ') {
        } else if ((c == 'O' || c == 'o') && o.oSameAsN && !nSeen) {
          nSeen = true;
          nLetter = std::string(1, c);
        } else if ((c == 'H' || c == 'h') && o.hWithW && !nSeen) {
          nSeen = true;
        } else {
          break;
        }
        line.erase(0, 1);
      }
    }
    const std::string& body = line;
    std::string number = NumberText(n, o);
    if (o.gotos && !oldNumber.empty()) {
      double old = Val(oldNumber);
      auto it = byValue.find(old);
      if (it != byValue.end()) {
        GotoEntry& e = table[it->second];
        // The new number takes over the target's leading blank for pass 3. A destination skips the
        // tests below and is numbered even if it is a comment or blank line, as its GOTO would
        // otherwise have nothing to point at.
        e.newNumber = (!e.target.empty() && e.target[0] == ' ' ? " " : "") + number;
        gotoDestination = true;
      }
    }
    bool unnumbered = false;
    if (!gotoDestination) {
      if (body.empty() && prefix.empty() && !o.blanks) {
        unnumbered = true;
      } else if (!body.empty() && body[0] == '(' && !o.comments) {
        unnumbered = true;
      } else if (!o.comments2 && ((inBrackets && !body.empty() && body.back() == ']') ||
                                  (!body.empty() && body[0] == '[') || inBrackets)) {
        // inBrackets carries a comment over several lines: "[NOTE" sets it, "END]" clears it, and
        // the lines between stay unnumbered. "[NOTE]" on one line leaves it alone.
        if (inBrackets && !body.empty() && body.back() == ']') inBrackets = false;
        else if (!body.empty() && body[0] == '[' && body.back() != ']') inBrackets = true;
        unnumbered = true;
      } else if (o.tCodes && body.find('T') == std::string::npos) {
        unnumbered = true;
      }
    }
    if (unnumbered) {
      // The old number is already gone here, so "N10(SETUP)" comes out as "(SETUP)", and n does
      // not advance.
      out += prefix + body + addText + "\r\n";
      continue;
    }
    if (o.hWithW) {
      size_t w = body.find('W');
      if (w != std::string::npos) {
        size_t open = body.find('('), close = body.find(')');
        // A missing parenthesis counts as the end of the line, so a W in a line without any still
        // gives H. One inside the first pair of parentheses does not.
        if (open == std::string::npos) open = body.size();
        if (close == std::string::npos) close = body.size();
        if (w < open || w > close) nLetter = "H";
      }
    }
    out += prefix + nLetter + number + body + addText + "\r\n";
    n += increment;
    // With start and increment 10 and maximum 50, the line after 50 gets 10 again.
    if (!o.maximum.empty() && n > Val(o.maximum)) n = Val(o.start);
  }

  if (!o.gotos) return out;
  // Pass 3: the GOTO targets get the new numbers.
  std::string result;
  // This needs a pass of its own because a GOTO may point forward to a line not yet numbered when
  // the GOTO was written out.
  for (std::string line : SplitLines(out)) {
    for (size_t at = line.find("GOTO"); at != std::string::npos;) {
      std::string target(TargetAt(line, at));
      size_t after = at + 4 + target.size();
      auto it = HasDigit(target) ? byValue.find(Val(target)) : byValue.end();
      if (it == byValue.end()) {
        at = line.find("GOTO", after);
        continue;
      }
      const std::string& number = table[it->second].newNumber;
      // No numbered line had this old number, so the whole run fails and no partly changed text is
      // returned.
      if (number.empty()) {
        bool textFollows = after < line.size();
        return ResequenceError{"Resequence error",
                               "Cannot resolve GOTO" + target + "\nwith an existing N-number" +
                                   (textFollows ? "" : ".")};
      }
      std::string replacement = number + (!target.empty() && target.back() == ' ' ? " " : "");
      line = line.substr(0, at + 4) + replacement + line.substr(after);
      // The search resumes after the new number, whose length may differ from the old target's.
      at = line.find("GOTO", at + 4 + replacement.size());
    }
    result += line + "\r\n";
  }
  return result;
}

std::string ResequenceReport(const fs::path& file, const fs::path& backup) {
  return "File " + file.string() + " has been resequenced.\nThe original file in now named '" +
         backup.string() + "'.\n" + std::string(50, '-') + "\n";
}

}  // namespace dnc
