// Reading and writing code-system files: "base.gcb" and the ".gcs" file of a control.
#include <algorithm>
#include <cstdio>

#include "CamFolders.h"
#include "CodeSystem.h"
#include "ComError.h"
#include "DeclTokenizer.h"
#include "Failure.h"
#include "Files.h"
#include "NcPostApi.h"
#include "Text.h"

namespace {

using gcode::NextToken;
using gcode::Trim;

constexpr size_t kMaxLine = CGCodeSystem::kMaxLineLength;
constexpr size_t kMaxDeclarations = CGCodeSystem::kMaxDeclarationsLength;
// Upper limit that Load hands to files::ReadFile: 2^30 bytes, 1 GiB.
constexpr size_t kMaxFile = size_t{1} << 30;

// None stands for "no header seen yet" as well as "this line is not a header". Unknown is a
// bracketed line that names no section of the table; Read skips the lines below it instead of
// failing.
enum class Section { None, MachineProperties, CodeMap, Actions, Sequences, Symbols, Priorities, LoadReplaces, Declares, Unknown };

// Compares exactly, so the caller must pass the line trimmed and upper-cased: "[CodeMap]" arrives
// as "[CODEMAP]" and gives CodeMap, "[OTHER]" gives Unknown, and "G1,X" gives None.
Section HeaderOf(const std::string& upper) {
  static const struct {
    const char* text;
    Section section;
  } headers[] = {{"[MACHINEPROPERTIES]", Section::MachineProperties}, {"[CODEMAP]", Section::CodeMap},
                 {"[ACTIONS]", Section::Actions},     {"[SEQUENCES]", Section::Sequences},
                 {"[SYMBOLS]", Section::Symbols},     {"[PRIORITIES]", Section::Priorities},
                 {"[LOADREPLACES]", Section::LoadReplaces}, {"[DECLARES]", Section::Declares}};
  for (const auto& h : headers)
    if (upper == h.text) return h.section;
  // The size test comes first because front() and back() may not be called on an empty string.
  if (upper.size() >= 2 && upper.front() == '[' && upper.back() == ']') return Section::Unknown;
  return Section::None;
}

// Only the file name counts, not the folder. The answer decides which property map a load fills,
// which origin items get and which sections SaveText writes.
bool IsBaseFilePath(const std::filesystem::path& path) { return path.filename() == "base.gcb"; }

// The base file a system builds on: the one beside it; for a user's copy in the user's CAM
// folder that has none beside it, the CAM folders' own.
std::filesystem::path BaseFileFor(const std::filesystem::path& path) {
  const std::filesystem::path beside = path.parent_path() / "base.gcb";
  std::error_code ec;
  // A path outside the user's CAM folder gets the neighbouring file even when it does not exist;
  // the nested Load then fails and reports that path.
  if (std::filesystem::exists(beside, ec) || !files::IsUserCamFile(path)) return beside;
  return files::CamRead("CodeSystems/base.gcb");
}

// Whether a load takes a written text back whole: no line before the declarations longer
// than a line piece, and declarations within their limit.
bool Readable(const std::string& text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (end - pos > kMaxLine) return false;
    // The header is matched in the exact spelling SaveText writes. When it is the last line and
    // has no newline, end + 1 lies one past the text; the min keeps the unsigned subtraction from
    // wrapping, so a text of just these 10 characters counts 10 - 10 = 0 bytes of declarations.
    if (text.compare(pos, end - pos, "[Declares]") == 0) return text.size() - std::min(end + 1, text.size()) <= kMaxDeclarations;
    pos = end + 1;
  }
  return true;
}

}  // namespace

// Reads one file into a code system; keeps the state of one read (file title, section,
// line number, problems met).
class CodeSystemReader {
 public:
  // Members are initialised in the order they are declared, and origin is computed from isBase, so
  // isBase must stay declared before origin.
  CodeSystemReader(CGCodeSystem& system, const std::filesystem::path& path, LoadOptions options)
      : cs(system), path(path), options(options), isBase(IsBaseFilePath(path)),
        origin(isBase ? ItemOrigin::Base : ItemOrigin::File), title(path.filename().string()) {}

  // False on an error; `warned` tells whether a warning was reported.
  bool Read(const std::string& text);
  // Load checks this before it upgrades a file: lines under an unknown section are not kept in
  // memory, so writing the file back would lose them.
  bool warned = false;

 private:
  // With reporting off the message is dropped, but callers still return false or set `warned`, so
  // a quiet load has the same outcome as a reporting one.
  void Error(int id, const std::vector<lingo::Arg>& args) {
    if (options.report) gcSetError(gcode::FormatText(id, args).c_str());
  }
  void ParseLine(Section section, const std::string& line);
  // The line handlers take their line by value because NextToken cuts tokens off its front; what
  // is left in the string is the last field.
  void MachinePropertyLine(std::string line);
  void CodeMapLine(std::string line);
  void ActionLine(std::string line);
  void SequenceLine(std::string line);
  void SymbolLine(std::string line);
  void PriorityLine(std::string line);
  void LoadReplaceLine(std::string line);
  bool Declarations(const std::string& text, int firstLine);

  CGCodeSystem& cs;
  std::filesystem::path path;
  LoadOptions options;
  bool isBase;
  ItemOrigin origin;
  std::string title;
};

// Applies each line to the code system as soon as it is read, so lines before an error stay in
// effect when this returns false. An empty text, or one without a declarations section, is a
// success.
bool CodeSystemReader::Read(const std::string& text) {
  Section current = Section::None;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(pos, (end == std::string::npos ? text.size() : end) - pos);
    pos = next;
    ++lineNo;
    // Drops the carriage return of a CRLF file before the length check, so it does not count
    // towards the limit.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLine) {
      Error(152, {title, lineNo});
      return false;
    }
    std::string trimmed = Trim(line);
    if (trimmed.empty()) continue;
    Section header = HeaderOf(gcode::ToUpperAscii(trimmed));
    // Declarations are free-form text, not lines, so this header ends the line loop: everything
    // after it goes to the tokenizer, and no later section header is recognised. The text starts
    // on the line after the header, hence lineNo + 1 for error messages.
    if (header == Section::Declares) {
      std::string rest = text.substr(pos);
      if (rest.size() > kMaxDeclarations) {
        Error(154, {title});
        return false;
      }
      return Declarations(rest, lineNo + 1);
    }
    // An unknown section is only a warning. Its lines are skipped until the next known header, and
    // the load can still succeed.
    if (header == Section::Unknown) {
      Error(153, {title, lineNo, trimmed});
      warned = true;
      current = Section::Unknown;
      continue;
    }
    if (header != Section::None) {
      current = header;
      continue;
    }
    // Text ahead of the first header belongs to no section and fails the load; blank lines there
    // were already passed over.
    if (current == Section::None) {
      Error(150, {title, lineNo});
      return false;
    }
    if (current != Section::Unknown) ParseLine(current, line);
  }
  return true;
}

void CodeSystemReader::ParseLine(Section section, const std::string& line) {
  switch (section) {
    case Section::MachineProperties: MachinePropertyLine(line); break;
    case Section::CodeMap: CodeMapLine(line); break;
    case Section::Actions: ActionLine(line); break;
    case Section::Sequences: SequenceLine(line); break;
    case Section::Symbols: SymbolLine(line); break;
    case Section::Priorities: PriorityLine(line); break;
    case Section::LoadReplaces: LoadReplaceLine(line); break;
    default: break;
  }
}

// Takes "name,flags,value". Flags are found as substrings, so "_FLT_ _SCL_" and "_SCL__FLT_" mean
// the same. A line with a missing field or an undeclarable name is ignored without a message.
void CodeSystemReader::MachinePropertyLine(std::string rest) {
  std::string name, flags;
  if (!NextToken(rest, name, ",", true) || !NextToken(rest, flags, ",", true)) return;
  if (name.empty() || flags.empty() || !CGCodeSystem::IsDeclarableName(name)) return;
  CGProperty* p = (isBase ? cs.BaseProperties : cs.Properties).Get(name);
  if (!p) return;
  p->ReadAttribute("Name", name);
  std::string upper = gcode::ToUpperAscii(flags);
  if (upper.find("_INT_") != std::string::npos) {
    int32_t n = 0;
    gcode::TextToInteger(rest, n);
    p->SetInt(n);
  }
  if (upper.find("_FLT_") != std::string::npos) {
    double x = 0;
    gcode::TextToDouble(rest, x);
    p->SetReal(x);
  }
  if (upper.find("_STR_") != std::string::npos) p->SetString(rest);
  // These three are assigned on every line, so a marker that is absent clears a setting left from
  // before.
  p->Scaled = upper.find("_SCL_") != std::string::npos;
  p->Incremental = upper.find("_INC_") != std::string::npos;
  p->NewBlockSet = upper.find("_NEWBS_") != std::string::npos;
  // The version is compared as a number while loading, so a version property of any other kind
  // becomes integer 0, the value for which SequenceLine adds the comment words.
  if (EqualsNoCase(name, "@GCSFileVersion") && p->Kind != CGProperty::KindInt) p->SetInt(0);
}

// Takes "code,name,mode,precision" and stores it in both directions: from the code text to the
// name and from the name to the code text.
void CodeSystemReader::CodeMapLine(std::string rest) {
  std::string code, name, mode, precision;
  if (!NextToken(rest, code, ",", true) || !NextToken(rest, name, ",", true) ||
      !NextToken(rest, mode, ",", true) || !NextToken(rest, precision, ",", true))
    return;
  // A code text is what the control reads, never a name of the code system.
  if (code.empty() || name.empty() || code[0] == '@' || code[0] == '#' || code[0] == '$') return;
  // These are the bits of CGCommand: 64 is FlagCode, a code alone, and 8 is FlagValue, a code
  // followed by a value. A name that is both an action and a base property ends up with 8; a name
  // that is neither drops the line.
  int32_t bits = 0;
  if (cs.HasAction(name) || CGCodeSystem::IsCustomName(name)) bits = 64;
  if (cs.HasBaseProperty(name)) bits = 8;
  if (!bits) return;
  bool alwaysPlus = precision.find('+') != std::string::npos;
  // Precision is "imperial|metric", and one without a bar serves both. "3.4|4.3" gives 4 decimals
  // for imperial and 3 for metric.
  std::string imperial = precision, metric = precision;
  size_t bar = precision.find('|');
  if (bar != std::string::npos) {
    imperial = precision.substr(0, bar);
    metric = precision.substr(bar + 1);
  }
  // Counts the decimals from the digits behind the point, or from the whole text if there is no
  // point: "4.3" and "3" both give 3. Anything unreadable, negative or above kMaxDecimals becomes
  // 0 rather than being clamped.
  auto decimals = [](const std::string& t) {
    size_t dot = t.find('.');
    std::string digits = dot == std::string::npos ? t : t.substr(dot + 1);
    int32_t n = 0;
    if (!gcode::TextToInteger(digits, n) || n < 0 || n > gcode::kMaxDecimals) n = 0;
    return n;
  };
  int32_t m = decimals(metric), in = decimals(imperial);
  // A code text with two meanings in one mode (the blocks of a two-block cycle) keeps both in
  // its names' entries; its own entry stands for the first name in sorted order, whatever
  // the order of the lines, so a saved file loads back as it was.
  const bool modeless = gcode::IsCurrentCoordinate(code) || gcode::IsCurrentCoordinate(name) ||
                        gcode::IsMoveCode(code) || gcode::IsMoveCode(name);
  const CGCodeMapEntry* text = cs.FindCodeEntry(code, modeless ? std::string() : mode, false);
  // With code text "Z" given to "#B" and then to "#A" in one mode, "#A" sorts first and takes over
  // the entry. In the opposite order "#B" does not sort before "#A", so the entry stays with "#A".
  if (!text || text->Alias || EqualsNoCase(text->Name, name) ||
      gcode::ToUpperAscii(name) < gcode::ToUpperAscii(text->Name))
    cs.AddCodeEntry(code, mode, name, bits, alwaysPlus, m, in, false);
  // This direction is what output uses: a CGCommand looks up its name and writes the entry's Name,
  // here the code text. It is added without a condition, so the last line for a name and mode
  // counts.
  cs.AddCodeEntry(name, mode, code, bits, alwaysPlus, m, in, false);
  cs.AddShortForm(code, mode, name, bits, alwaysPlus, m, in);
}

// Takes "name:control:text". A minus before the control property clears ChangeControlProperty and
// is not part of the name: "-@A" stores "@A" and false.
void CodeSystemReader::ActionLine(std::string rest) {
  std::string name, control;
  if (!NextToken(rest, name, ":", true) || !NextToken(rest, control, ":", true)) return;
  if (!CGCodeSystem::IsDeclarableName(name)) return;
  CGActionItem* a = cs.GetAction(name);
  if (!a) return;
  a->ReadAttribute("Name", name);
  a->ChangeControlProperty = true;
  if (!control.empty() && control[0] == '-') {
    control.erase(0, 1);
    a->ChangeControlProperty = false;
  }
  a->ControlProperty = control;
  a->SetName(name);
  a->SetText(rest);
  // An action the base file already defined now belongs to the file being read, so SaveText writes
  // it into a control's file.
  a->Origin = origin;
}

void CodeSystemReader::SequenceLine(std::string line) {
  // Replacements work on the whole line before it is split, so they can also change the name and
  // the mode. Only those already read apply: the base file's, and those of a [LoadReplaces]
  // section above this one.
  std::string rest = cs.ApplyLoadReplaces(line);
  std::string name, mode;
  if (!NextToken(rest, name, ":", true) || !NextToken(rest, mode, ":", true)) return;
  if (!CGCodeSystem::IsDeclarableName(name)) return;
  std::string codes = rest;
  // Files of version 0 have no comment words in these two sequences, so they are put in here:
  // "+#ProgramStartSym,#A" becomes "+#ProgramStartSym, @MainProgramComment, #A". The find tests
  // keep a sequence that already has the word as it is.
  if (cs.GetFileVersion() == 0) {
    if (EqualsNoCase(name, "$ProgramBegin") && codes.find("@MainProgramComment") == std::string::npos) {
      size_t start = codes.find("#ProgramStartSym");
      if (start != std::string::npos) {
        codes.erase(0, start);
        size_t comma = codes.find(',');
        codes = comma == std::string::npos ? std::string() : codes.substr(comma + 1);
        codes = "+#ProgramStartSym, @MainProgramComment, " + codes;
      } else {
        codes = "@MainProgramComment, " + codes;
      }
    } else if (EqualsNoCase(name, "$ToolLoad") && codes.find("@ToolComment") == std::string::npos) {
      codes = "@ToolComment, " + codes;
    }
  }
  CGSequenceItem* s = cs.GetSequence(name);
  if (!s) return;
  s->Mode = mode;
  s->SetName(name);
  s->SetText(codes);
  s->ReadAttribute("Name", name);
  s->Origin = origin;
  // The name alone gives these four sequences their type, such as "ProgramEnd" for "$ProgramEnd".
  for (const char* special : {"ProgramBegin", "ProgramEnd", "ToolLoad", "ToolUnload"})
    if (EqualsNoCase(name, std::string("$") + special)) s->Type = special;
  if (!s->Type.empty()) {
    // The first sequence of a type becomes its default and later ones do not displace it. A
    // sequence without a type becomes "Moving", which is never registered as a default here.
    if (cs.GetDefaultSequence(s->Type).empty()) cs.SetDefaultSequence(s->Type, name);
  } else {
    s->Type = "Moving";
  }
}

void CodeSystemReader::SymbolLine(std::string rest) {
  std::string symbol;
  if (!NextToken(rest, symbol, ":", true)) return;
  if (EqualsNoCase(symbol, "Comment_Start")) cs.CommentStart = rest;
  else if (EqualsNoCase(symbol, "Comment_End")) cs.CommentEnd = rest;
  else if (EqualsNoCase(symbol, "Line_End")) cs.LineEnd = rest;
}

void CodeSystemReader::PriorityLine(std::string rest) {
  std::string name;
  int32_t n = 0;
  // The number is parsed before the table is touched, so a line with a bad number adds no
  // priority.
  if (!NextToken(rest, name, ":", true) || name.empty() || !gcode::TextToInteger(rest, n)) return;
  CGPriority* p = cs.Priorities.Get(name);
  if (!p) return;
  p->Value = n;
  p->Origin = origin;
}

void CodeSystemReader::LoadReplaceLine(std::string rest) {
  std::string pattern;
  // An empty pattern is refused, but an empty replacement is kept.
  if (!NextToken(rest, pattern, ">", true) || pattern.empty()) return;
  CGLoadReplace r;
  r.Pattern = pattern;
  r.Replacement = rest;
  r.Origin = origin;
  cs.LoadReplaces.AddNew(r);
}

// Reads blocks of the form: name { .Attribute = "value"; ... }. Getters may return an item the
// base file already made, in which case the block's attributes are applied on top of it.
bool CodeSystemReader::Declarations(const std::string& text, int firstLine) {
  DeclTokenizer tokens;
  tokens.SetSource(&text);
  auto fail = [&](const char* expected) {
    size_t pos = tokens.NextTokenPosition();
    if (pos >= text.size()) {  // ran off the end: name the last line that holds text
      pos = text.size();
      while (pos > 0 && (text[pos - 1] == ' ' || text[pos - 1] == '\t' || text[pos - 1] == '\n' ||
                         text[pos - 1] == '\r'))
        --pos;
      if (pos > 0) --pos;
    }
    int line = firstLine;
    for (size_t i = 0; i < pos && i < text.size(); ++i)
      if (text[i] == '\n') ++line;
    Error(151, {title, line, expected});
    return false;
  };
  DeclToken token;
  for (;;) {
    if (!tokens.ReadToken(token)) {
      // ReadToken also returns false on a character it does not know and on an unclosed quote, and
      // leaves its position there. Only when nothing but blanks remain is this the normal end.
      if (tokens.NextTokenPosition() >= text.size()) return true;
      return fail("a declaration");
    }
    CGDeclaredItem* item = nullptr;
    CGSequenceItem* sequence = nullptr;
    std::string name = token.text;
    if (token.kind == DeclToken::Name) {
      // A Name token starts with '@', '#' or '$', so the last branch gets the '@' names, the
      // properties.
      if (name[0] == '#') {
        CGActionItem* a = cs.GetAction(name);
        if (a) a->Origin = origin;
        item = a;
      } else if (name[0] == '$') {
        sequence = cs.GetSequence(name);
        if (sequence) sequence->Origin = origin;
        item = sequence;
      } else {
        item = (isBase ? cs.BaseProperties : cs.Properties).Get(name);
      }
    } else if (token.kind == DeclToken::Word && EqualsNoCase(name, "OperationProperties")) {
      DeclToken type;
      size_t before = tokens.NextTokenPosition();
      // The type may be a word, a name or a quoted string; punctuation and "" carry no text and
      // fail.
      if (!tokens.ReadToken(type) || type.text.empty()) {
        (void)before;
        return fail("operation type");
      }
      CGOperationPropertiesItem* op = cs.GetOperationProperties(type.text);
      if (op) op->Origin = origin;
      item = op;
    } else {
      // Any other token between blocks is passed over without a message.
      continue;
    }
    if (!item) return fail("memory");
    item->ReadAttribute("Name", name);
    if (!tokens.Expect(DeclToken::Open)) return fail("{");
    for (;;) {
      size_t at = tokens.NextTokenPosition();
      DeclToken t;
      if (!tokens.ReadToken(t)) return fail("}");
      if (t.kind == DeclToken::Close) break;
      if (t.kind != DeclToken::Dot) {
        (void)at;
        return fail(".");
      }
      std::string attribute, value;
      if (!tokens.ExpectText(DeclToken::Word, attribute)) return fail("attribute name");
      if (!tokens.Expect(DeclToken::Equals)) return fail("=");
      if (!tokens.ExpectText(DeclToken::String, value)) return fail("quoted value");
      // Attributes take effect one by one, so those before a syntax error stay set although the
      // load fails.
      item->ReadAttribute(attribute, value);
      if (!tokens.Expect(DeclToken::Semicolon)) return fail(";");
    }
    // Done after the block because the Type that decides it may be one of the attributes just
    // read.
    if (sequence && !EqualsNoCase(sequence->Type, "Moving") &&
        cs.GetDefaultSequence(sequence->Type).empty())
      cs.SetDefaultSequence(sequence->Type, name);
  }
}

bool CGCodeSystem::IsBaseFile() const { return IsBaseFilePath(FileName); }

// Loading a control's file clears the system, loads the base file into this same object by one
// nested call, and then reads the control's file over it. The nested call must not clear, and a
// base file that fails to load fails the whole load.
bool CGCodeSystem::Load(const std::filesystem::path& path, LoadOptions options) {
  bool isBase = IsBaseFilePath(path);
  if (!isBase) {
    Clear();
    if (!Load(BaseFileFor(path), options)) return false;
  }
  Properties.Get("@MachineKind")->SetInt(0);
  // Set after the nested load, which leaves the base file's path here, and before reading, so it
  // names the requested file even if that fails.
  FileName = path;
  std::string text;
  bool opened = true;
  std::string cause;
  try {
    text = files::ReadFile(path, kMaxFile);
  } catch (const std::exception& e) {
    // Reported below with the library's message and the file; a file that is there and
    // cannot be read (no permission, too large) adds why.
    opened = false;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) cause = com::FailureOf(e).Text();
  }
  if (!opened) {
    if (options.report) {
      std::string message = gcode::LibraryString(3) + " : " + path.string();
      if (message.size() > 1024 + 32) message.resize(1024 + 32);
      if (!cause.empty()) message += "\n" + cause.substr(0, 1024);
      gcode::ShowLibraryMessage(message);
      gcSetError(message.c_str());
    }
    return false;
  }
  CodeSystemReader reader(*this, path, options);
  bool ok = reader.Read(text);
  // Both passes of a load run this on the same LineEnd, so the find keeps the ending from being
  // added twice.
  if (GetFileVersion() < 2 && LineEnd.find("<13><10>") == std::string::npos) LineEnd += "<13><10>";
  if (!ok) return false;
  // A shipped file is upgraded in memory only: nothing writes into the shipped folder.
  if (!isBase && GetFileVersion() < 3 && options.upgrade && !reader.warned &&
      !files::IsShippedCamFile(FileName)) {
    // Set before SaveText so that the new file carries version 3 and is not upgraded again on the
    // next load. If writing fails, the load still succeeds with the system in memory.
    Properties.Get("@GCSFileVersion")->SetInt(3);
    try {
      // An old file is replaced only by one that a load reads back whole.
      std::string upgraded = SaveText();
      if (Readable(upgraded)) files::WriteFileAtomic(FileName, upgraded);
    } catch (const std::exception& e) {
      if (options.report)
        gcSetError(gcode::FormatText(156, {path.filename().string(), e.what()}).c_str());
    }
  }
  return true;
}

// Builds the whole file text in memory. The base form leaves out symbols and code map; a control's
// form leaves out priorities, replacements and operation properties that still have base origin,
// and base actions that are not custom.
std::string CGCodeSystem::SaveText() const {
  bool isBase = IsBaseFile();
  std::string out;
  if (!isBase) {
    out += "[Symbols]\n";
    for (auto [symbol, value] : {std::pair<const char*, const std::string*>{"Comment_Start", &CommentStart},
                                 {"Comment_End", &CommentEnd}, {"Line_End", &LineEnd}}) {
      out += symbol;
      out += "\t\t: ";
      out += *value;
      out += "\n";
    }
    out += "\n[CodeMap]\n";
    // A name given two code texts in one mode writes the one of the line read last, so the
    // lines that name another code text come first and a saved file loads back as it was,
    // whatever order the table lists them in.
    std::string first, last;
    // If "#A" was given "X" and then "Y", its table entry holds "Y". The line with "X" goes to
    // `first` and the one with "Y" to `last`, so a load reads "Y" last again.
    auto add = [&](const CGCodeMapEntry& line) {
      const CGCodeMapEntry* written = FindCodeEntry(line.Name, line.Mode, false);
      std::string& to = written && EqualsNoCase(written->Name, line.Code) ? last : first;
      to += line.FileLine() + "\n";
    };
    HashMapIterator<StringHashMap<CGCodeMapEntry>> it(const_cast<StringHashMap<CGCodeMapEntry>*>(&CodeMap));
    for (auto* e = it.FirstValue(); e; e = it.NextValue()) {
      // Each mapping sits in the table under its code text and under its name. Entries under a
      // code text are written directly; those under a name only if the code text's own entry
      // stands for another name, so no line appears twice.
      if (e->Code.empty() || e->Alias) continue;
      if (e->Code[0] != '@' && e->Code[0] != '#') {
        add(*e);
        continue;
      }
      // A code text may stand for several names in one mode (the two blocks of a cycle give
      // its letters two meanings); its own entry keeps one, the others live in their names'.
      const CGCodeMapEntry* text = FindCodeEntry(e->Name, e->Mode, false);
      if (text && EqualsNoCase(text->Name, e->Code)) continue;
      CGCodeMapEntry line = *e;
      // An entry under a name has the two sides reversed: Code "#A", Name "X" is swapped back to
      // the file's order, "X" and then "#A".
      std::swap(line.Code, line.Name);
      add(line);
    }
    out += first + last;
    out += "\n\n";
  }
  std::string priorities;
  HashMapIterator<StringHashMap<CGPriority>> pit(const_cast<StringHashMap<CGPriority>*>(&Priorities));
  for (auto* e = pit.First(); e; e = pit.Next())
    if (isBase || e->Value().Origin != ItemOrigin::Base)
      priorities += e->Key() + "\t\t: " + std::to_string(e->Value().Value) + "\n";
  if (!priorities.empty()) out += "[Priorities]\n" + priorities + "\n";
  std::string replaces;
  for (auto* n = LoadReplaces.GetHead(); n; n = n->GetNext())
    if (isBase || n->Value().Origin != ItemOrigin::Base)
      replaces += n->Value().Pattern + " > " + n->Value().Replacement + "\n";
  if (!replaces.empty()) out += "[LoadReplaces]\n" + replaces + "\n";
  // This section must come last, since Read takes everything below the header as declarations.
  out += "[Declares]\n";
  auto writeBlock = [&out](const CGDeclaredItem& item) {
    item.WriteBlock(out);
    out += "\n\n";
  };
  // Base and control properties live in separate maps, so choosing the map replaces the origin
  // test used for the other items.
  CGPropertyMapIterator prop(const_cast<CGPropertyMap*>(isBase ? &BaseProperties : &Properties));
  for (auto* p = prop.FirstValue(); p; p = prop.NextValue())
    if (!p->Name.empty()) writeBlock(*p);
  HashMapIterator<StringHashMap<CGActionItem>> act(const_cast<StringHashMap<CGActionItem>*>(&Actions));
  for (auto* a = act.FirstValue(); a; a = act.NextValue())
    if (!a->Name.empty() && (isBase || IsCustomName(a->Name) || a->Origin != ItemOrigin::Base))
      writeBlock(*a);
  // Unlike actions, every named sequence is written, whatever its origin.
  HashMapIterator<StringHashMap<CGSequenceItem>> seq(const_cast<StringHashMap<CGSequenceItem>*>(&Sequences));
  for (auto* s = seq.FirstValue(); s; s = seq.NextValue())
    if (!s->Name.empty()) writeBlock(*s);
  HashMapIterator<StringHashMap<CGOperationPropertiesItem>> ops(
      const_cast<StringHashMap<CGOperationPropertiesItem>*>(&OperationProperties));
  for (auto* o = ops.FirstValue(); o; o = ops.NextValue())
    if (isBase || o->Origin != ItemOrigin::Base) writeBlock(*o);
  return out;
}

// Returns false, after showing a message, both when the write throws and when Readable refuses the
// text; in the second case there is no cause to add.
bool CGCodeSystem::Save() {
  std::string cause;
  try {
    // A text that a load would refuse is not written: the file keeps what it held.
    std::string text = SaveText();
    if (Readable(text)) {
      files::WriteFileAtomic(FileName, text);
      return true;
    }
  } catch (const std::exception& e) {
    // The file keeps what it held; the library's message says it was not saved, and why.
    cause = com::CauseText(e);
  }
  gcode::ShowLibraryMessage(gcode::LibraryString(11) +
                            (cause.empty() ? std::string() : ": " + cause));
  return false;
}

bool CGCodeSystem::SaveAs(const std::filesystem::path& path) {
  // A control's code system written as the base file would put the control's codes and
  // sequences in place of those every control shares.
  if (IsBaseFilePath(path) && !IsBaseFile()) {
    gcode::ShowLibraryMessage(gcode::LibraryString(11));
    return false;
  }
  std::filesystem::path previous = FileName;
  // Changed before saving because Save writes to FileName and SaveText picks the base or control
  // form from it. A failed save puts the old path back.
  FileName = path;
  if (Save()) return true;
  FileName = previous;
  return false;
}
