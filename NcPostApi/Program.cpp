/*
 * Builds a G program as a chain of lines made of words, and runs the sequences of a code system
 * that produce those words. RenderSequence walks a sequence's entries, updates the property map
 * and hands codes and property words to the program, where AddCommand puts them on the last line.
 * The map is the shared state: its mode, dimensioning, factors and Changed flags, set by one
 * entry, decide what later entries write. Text is formatted on demand and cached per line with its
 * colour runs. One silent word may wait in pending_, so Settle must run before another word is
 * added or the state is saved.
 */
#include "Program.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CodeSystem.h"
#include "PostTolerance.h"
#include "Text.h"

namespace {
// ApplyActionEntries starts at depth 0 and turns back above this value, so depths 0 to 32 still
// apply their entries.
constexpr int kMaxActionDepth = 32;

bool IsCoordinateWord(std::string_view name) {
  return gcode::IsGeometryWord(name);
}

// The list holds bare pointers, so the words are deleted first and the list is emptied after them.
void DeleteWords(CLIST<CGCommand*>& words) {
  for (auto* n = words.GetHead(); n; n = n->GetNext()) delete n->Value();
  words.RemoveAll(true);
}
}  // namespace

// Successors are unlinked and deleted one by one. Left linked, each line's destructor would delete
// the next from inside itself, and a long program could exhaust the stack.
CGLine::~CGLine() {
  Clear();
  while (CGLine* next = Next) {
    Next = next->Next;
    next->Next = nullptr;
    delete next;
  }
}

// The line takes ownership of the word and brings its flags up to date. Silent words and line
// numbers leave Empty as it is, so a line holding nothing but its number still counts as empty and
// NewLine reuses it.
void CGLine::AddWord(CGCommand* word) {
  textValid = false;
  Words.AddNew(word);
  const bool code = !word->Code.empty() && word->Code[0] == '#';
  // Tested before the return for silent words, so a silent end code marks the line too.
  if (code && (EqualsNoCase(word->Code, "#EndProgram") ||
               EqualsNoCase(word->Code, "#EndProgramNoRewind")))
    endsProgram = true;
  if (word->Silent) return;
  if (gcode::IsLineNumber(word->Code)) {
    Numbered = true;
    LineNumber = word->Value.IntValue;
  } else {
    Empty = false;
  }
}

// Colours from 0 to 255 are kept as byte pairs of length and colour: 600 characters of colour 3
// become runs of 255, 255 and 90. The first colour outside that range moves the line to the wide
// form, which it keeps until its runs are cleared for a new formatting.
void CGLine::AddRun(size_t length, int32_t colour) const {
  if (wideRuns.empty() && colour >= 0 && colour <= 255) {
    for (; length > 0;) {
      size_t n = std::min<size_t>(length, 255);
      const char run[2] = {static_cast<char>(n), static_cast<char>(colour)};
      runs.append(run, 2);
      length -= n;
    }
    return;
  }
  if (wideRuns.empty())  // move what is kept so far to the wide form
    ForEachRun([this](size_t n, int32_t c) { wideRuns.push_back({static_cast<uint32_t>(n), c}); });
  runs.clear();
  wideRuns.push_back({static_cast<uint32_t>(length), colour});
}

// Short texts stay in a buffer inside the line and need no allocation. Their length is kept in one
// byte, so kShortText must not exceed 255.
void CGLine::SetText(std::string_view text) const {
  if (text.size() <= kShortText) {
    std::memcpy(shortText, text.data(), text.size());
    shortSize = static_cast<uint8_t>(text.size());
    longText = false;
    longTextStore.clear();
  } else {
    longTextStore.assign(text);
    longText = true;
  }
}

// The line keeps its place in the chain and its index. LineNumber is not reset, so it means
// something only while Numbered is true.
void CGLine::Clear() {
  textValid = false;
  endsProgram = false;
  DeleteWords(Words);
  Empty = true;
  Numbered = false;
}

// Keeps the first `count` words and deletes the rest: with 5 words and a count of 2, the last
// three go. The kept words pass through AddWord again, so that Empty, Numbered and endsProgram are
// worked out from what is left.
void CGLine::TrimWords(int32_t count) {
  textValid = false;
  endsProgram = false;
  CLIST<CGCommand*> kept;
  int32_t index = 0;
  while (auto* n = Words.GetHead()) {
    CGCommand* word = n->Value();
    Words.RemoveAndDelete(n);
    if (index++ < count)
      kept.AddNew(word);
    else
      delete word;
  }
  Empty = true;
  Numbered = false;
  while (auto* n = kept.GetHead()) {
    CGCommand* word = n->Value();
    kept.RemoveAndDelete(n);
    AddWord(word);
  }
}

// Starts at 1 and is atomic, so programs created on several threads get different serials.
uint64_t CGProgram::NextSerial() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

CGProgram::CGProgram() { Clear(); }

// A state is a mark, not a copy: it holds the last line's address and its word count. It can be
// restored only while that line still belongs to the program. Settle runs first so that a waiting
// silent word is included in the count.
CGProgram::State CGProgram::SaveState() {
  Settle();
  State s;
  s.lastLine = lastLine;
  s.words = lastLine ? lastLine->GetWords().GetCount() : 0;
  s.lineCount = lineCount;
  s.lastLineNumber = lastLineNumber;
  s.isNew = isNew;
  s.units = units;
  s.fault = fault_;
  return s;
}

// Cuts the program back to a saved state: later lines are deleted, the saved last line loses the
// words added after the save, and units, numbering and fault go back with them. A state saved
// without any line empties the chain. Options such as spacing and increment are not part of a
// state.
void CGProgram::RestoreState(const State& s) {
  ++removals;
  DropPendingSilent();
  if (!s.lastLine) {
    delete firstLine;
    firstLine = nullptr;
  } else {
    delete s.lastLine->SetNext(nullptr);
    s.lastLine->TrimWords(s.words);
  }
  lastLine = s.lastLine;
  lineCount = s.lineCount;
  lastLineNumber = s.lastLineNumber;
  isNew = s.isNew;
  units = s.units;
  fault_ = s.fault;
  // The word written last may be among those just deleted, so the pointer is dropped.
  currentWord = nullptr;
}

// Frees all lines but the last, on which writing goes on. `leaving` sees each line in order before
// anything is deleted, so it can still read the words. lineCount is not lowered and goes on
// counting the freed lines. With no line or a single one nothing happens.
void CGProgram::ReleaseWrittenLines(const std::function<void(const CGLine&)>& leaving) {
  if (!lastLine || firstLine == lastLine) return;
  ++removals;
  CGLine* gone = firstLine;
  for (CGLine* line = gone; line != lastLine; line = line->GetNext()) leaving(*line);
  // The line before the last one ends the chain that goes, so deleting its head stops there.
  CGLine* beforeLast = gone;
  while (beforeLast->GetNext() != lastLine) beforeLast = beforeLast->GetNext();
  beforeLast->SetNext(nullptr);
  firstLine = lastLine;
  delete gone;
  // A word of a deleted line must not be taken for the word written last: its memory may
  // come back as the next word.
  bool kept = false;
  for (auto* n = lastLine->GetWords().GetHead(); n && !kept; n = n->GetNext())
    kept = n->Value() == currentWord;
  if (!kept) currentWord = nullptr;
}

CGProgram::~CGProgram() { delete firstLine; }

// Also gives a new program its starting values. With lastLineNumber 0 and an increment of 5, the
// first automatic line number is 5. The code system stays set, and the modal G-code option is
// untouched because it is kept in the property map.
void CGProgram::Clear() {
  ++removals;
  DropPendingSilent();
  delete firstLine;
  firstLine = lastLine = nullptr;
  lineCount = 0;
  currentWord = nullptr;
  units = "M";
  isNew = true;
  name = gcode::LibraryString(30);
  number = 1;
  spacing = modalCoordinates = comments = true;
  increment = 5;
  lastLineNumber = 0;
  fault_.clear();
}

// A number below 1 is refused and the earlier one stays.
bool CGProgram::SetNumber(int32_t n) {
  if (n < 1) return false;
  number = n;
  return true;
}

// Three options are fields of the program, but the modal G-code switch goes into the property map,
// where RenderSequence reads it. A step below 1 turns line numbering off.
bool CGProgram::SetOptions(bool spacingOn, bool modalCoords, bool modalGCodes, bool commentsOn,
                           int32_t step) {
  spacing = spacingOn;
  modalCoordinates = modalCoords;
  comments = commentsOn;
  increment = step;
  Map().Known(CGPropertyMap::kGCOOModalGCodes)->SetInt(modalGCodes ? 1 : 0);
  return true;
}

// Starts a line, or reuses the last one when it is still empty, so repeated calls leave no blank
// lines in the chain. A waiting silent word must reach a filled line before the new one is linked,
// or it would land on the wrong line.
void CGProgram::NewLine() {
  if (!lastLine || lastLine->IsEmpty())
    DropPendingSilent();  // an empty line is reused with none of its words
  else
    Settle();
  if (lastLine && lastLine->IsEmpty()) {
    // The number of the dropped line is given back: with step 5 and an empty line numbered 15, the
    // counter returns to 10 and the next line gets 15 again. This must come before Clear, which
    // resets the numbered flag.
    if (lastLine->IsNumbered()) lastLineNumber -= increment;
    lastLine->Clear();
    currentWord = nullptr;
    return;
  }
  auto* line = new CGLine;
  if (lastLine) {
    lastLine->SetNext(line);
    line->SetIndex(lastLine->GetIndex() + 1);
  } else {
    firstLine = line;
  }
  lastLine = line;
  ++lineCount;
}

// Takes ownership of the word, which may be deleted before the call returns. Earlier silent words
// are settled first to keep the order of writing.
void CGProgram::AddCommand(CGCommand* word) {
  Settle();
  // A silent line feed is not stored as a word; it only starts a new line.
  if (word->Silent && gcode::IsLineFeed(word->Code)) {
    NewLine();
    delete word;
    return;
  }
  if (!lastLine) NewLine();
  if (!word->Silent) {
    if (!word->Code.empty() && word->Code[0] == '#') {  // only codes switch the units
      if (EqualsNoCase(word->Code, "#Input_Inch")) units = "In";
      else if (EqualsNoCase(word->Code, "#Input_Metric")) units = "M";
    }
    // Stamped after the unit codes are handled, so the code that switches the units already
    // carries the new ones.
    word->UnitSystem = units;
    // Only the first fault is kept; later words are still added but no longer checked. Silent
    // words are not checked either.
    if (fault_.empty()) CheckWord(*word);
  }
  lastLine->AddWord(word);
  currentWord = word;
}

void CGProgram::AddCommandCopy(const CGCommand& word) {
  auto* copy = new CGCommand;
  copy->Assign(word);
  AddCommand(copy);
}

// The mode comes from the map, so it is the one RenderSequence last set for its sequence.
bool CGProgram::AddCode(std::string_view codeName) {
  auto* word = new CGCommand(codeName);
  word->Mode = Map().Known(CGPropertyMap::kMachineMode)->StringValue;
  word->Flags |= CGCommand::FlagCode;
  // Rendering only reads the code system: a code without an action has no colour.
  if (codeSystem)
    if (const CGActionItem* action = codeSystem->FindAction(codeName)) word->ColorClass = action->ColorType;
  AddCommand(word);
  return true;
}

CGCommand* CGProgram::MakePropertyWord(const CGProperty& property) {
  CGPropertyMap& map = Map();
  return MakePropertyWord(property, map.Known(CGPropertyMap::kMachineMode)->StringValue,
                          map.Known(CGPropertyMap::kMachineKind)->IntValue);
}

// Returns a new word that the caller owns until it passes it to AddCommand. Mode and machine kind
// are parameters because Settle writes a word with the values that held when it was put aside.
CGCommand* CGProgram::MakePropertyWord(const CGProperty& property, const std::string& mode,
                                       int32_t machineKind) {
  auto* word = new CGCommand(property.Name);
  // A fresh word takes the property's value as Assign would give it, without comparing.
  CGProperty& value = word->Value;
  value.Name = property.Name;
  value.Scaled = property.Scaled;
  value.Incremental = property.Incremental;
  value.NewBlockSet = property.NewBlockSet;
  value.ColorType = property.ColorType;
  if (property.Kind != CGProperty::KindNone) {
    value.IntValue = property.IntValue;
    value.RealValue = property.RealValue;
    if (!property.StringValue.empty()) value.StringValue = property.StringValue;
    value.Kind = property.Kind;
    value.Changed = true;
  }
  CGPropertyMap& map = Map();
  word->Mode = mode;
  word->MachineKind = machineKind;
  bool silent = false;
  if (codeSystem) {
    // The same few properties are written over and over in the same mode: their code
    // entry is remembered per property.
    WordMemo& memo = wordMemo_[(reinterpret_cast<uintptr_t>(&property) >> 4) % kWordMemoSize];
    // Slots are picked by address, so two properties can share one and simply replace each other.
    // The name is compared too, since another property may later sit at the same address, and a
    // changed generation means the remembered entry pointer can no longer be relied on.
    if (memo.property != &property || memo.system != codeSystem ||
        memo.generation != codeSystem->CodeMap.Generation() ||
        !SameText(memo.name, property.Name) || !SameText(memo.mode, word->Mode)) {
      memo.property = &property;
      memo.system = codeSystem;
      memo.generation = codeSystem->CodeMap.Generation();
      memo.name = property.Name;
      memo.mode = word->Mode;
      memo.entry = word->CodeEntry(*codeSystem);
      memo.silent = gcode::IsSilentWord(property.Name);
    } else {
      word->RememberEntry(*codeSystem, memo.entry);
    }
    if (memo.entry) word->Flags = static_cast<uint32_t>(memo.entry->TypeBits);
    silent = memo.silent;
  } else {
    silent = gcode::IsSilentWord(property.Name);
  }
  // The value is multiplied by drawing factor / program factor: 50.8 with factors 1 and 25.4 is
  // written as 2. A missing factor counts as 1, and a program factor within the tolerance of zero
  // leaves the value unscaled. Only the word is scaled, not the property.
  if (property.Scaled) {
    double program = map.Known(CGPropertyMap::kProgramCoordFactor)->NumericValueOr(1);
    double drawing = map.Known(CGPropertyMap::kDrawingCoordFactor)->NumericValueOr(1);
    if (std::fabs(program) > kPostTolerance) word->Value.MultiplyReal(drawing / program);
  }
  word->Silent = silent;
  word->ColorClass = property.ColorType;
  return word;
}

// Writes the property if it is marked as changed, then clears the mark so that the same value is
// not repeated on the next call. Under incremental dimensioning the property is turned into an
// increment just for the writing and restored afterwards.
void CGProgram::AddPropertyWord(CGProperty& p) {
  bool incremental = p.Incremental && Map().Known(CGPropertyMap::kDimensioning)->EqualsString("Incremental");
  if (incremental) p.ToIncrement();
  // With modal coordinates off, geometry words are written each time, changed or not.
  if (!modalCoordinates && IsCoordinateWord(p.Name)) p.Changed = true;
  if (p.Changed) {
    // A string value is written only when it starts with '#', as the code of that name; other
    // strings write nothing.
    if (p.Kind == CGProperty::KindString) {
      if (!p.StringValue.empty() && p.StringValue[0] == '#') AddCode(p.StringValue);
    } else if (p.IsNumeric()) {
      AddCommand(MakePropertyWord(p));
    }
  }
  if (incremental)
    p.Restore();
  else
    p.Remember();
  p.Changed = false;
}

void CGProgram::AddPropertyWordSilent(CGProperty& property) {
  // A word that is silent by its name and written as it is (no scaling, no increment) is
  // kept aside: most often the next line reuses the empty line and would drop it.
  if (!property.Scaled && !property.Incremental && property.IsNumeric() &&
      gcode::IsSilentWord(property.Name)) {
    if (property.Changed) {
      // There is room for one waiting word, so an earlier one is written before it is overwritten.
      Settle();
      if (!SameText(pending_.value.Name, property.Name)) pending_.value.Name = property.Name;
      pending_.value.Assign(property);
      // Mode and machine kind are copied now because the map may hold other values by the time
      // Settle writes the word.
      const std::string& mode = Map().Known(CGPropertyMap::kMachineMode)->StringValue;
      if (!SameText(pending_.mode, mode)) pending_.mode = mode;
      pending_.machineKind = Map().Known(CGPropertyMap::kMachineKind)->IntValue;
      pending_.active = true;
    }
    property.Remember();
    property.Changed = false;
    return;
  }
  CGCommand* before = currentWord;
  CGLine* line = lastLine;
  const bool formatted = line && line->textValid;
  AddPropertyWord(property);
  // An unchanged property writes no word, and currentWord is then still the earlier one, which
  // must not be silenced.
  if (currentWord && currentWord != before) {
    currentWord->Silent = true;
    // A silent word adds nothing to the text: a line formatted before keeps its text.
    if (lastLine == line && formatted)
      line->textValid = true;
    else
      lastLine->TextChanged();
  }
}

void CGProgram::Settle() {
  if (!pending_.active) return;
  // Cleared before AddCommand, which calls Settle itself; otherwise the two would call each other
  // without end.
  pending_.active = false;
  CGLine* line = lastLine;
  const bool formatted = line && line->textValid;
  AddCommand(MakePropertyWord(pending_.value, pending_.mode, pending_.machineKind));
  // A silent word adds nothing to the text: a line formatted before keeps its text.
  if (lastLine == line && formatted) line->textValid = true;
}

void CGProgram::AddRawText(std::string_view text) {
  auto* word = new CGCommand(text);
  word->Flags = CGCommand::FlagLiteral;
  word->ColorClass = 0;
  AddCommand(word);
}

// Each line of the input becomes a comment on a program line of its own, the first one joining
// whatever the current line already holds. Without a code system the symbols are parentheses:
// "a(b)" is written as "A B " between them, each symbol replaced by as many spaces.
void CGProgram::AddCommentText(std::string_view input) {
  if (!comments) return;
  std::string text = gcode::ToUpperAscii(input);
  std::string start = codeSystem ? codeSystem->GetCommentStart() : "(";
  std::string end = codeSystem ? codeSystem->GetCommentEnd() : ")";
  // A comment text is user input: nothing in it may end the comment early.
  auto blankOut = [](std::string& s, const std::string& symbol) {
    // An empty symbol would be found at the same position again and again, and the loop would not
    // end.
    if (symbol.empty()) return;
    for (size_t pos = 0; (pos = s.find(symbol, pos)) != std::string::npos; pos += symbol.size())
      s.replace(pos, symbol.size(), std::string(symbol.size(), ' '));
  };
  while (!text.empty()) {
    size_t lf = text.find('\n');
    std::string commentLine = gcode::Trim(text.substr(0, lf));
    text = lf == std::string::npos ? std::string() : gcode::Trim(text.substr(lf + 1));
    blankOut(commentLine, start);
    blankOut(commentLine, end);
    for (char& c : commentLine)
      if (c == '\r') c = ' ';
    AddRawText(commentLine);
    // AddRawText has just made this word the current one. Its flags change after it joined the
    // line, hence the call that marks the text as changed.
    currentWord->Flags |= CGCommand::FlagComment;
    currentWord->ColorClass = CC_Comment;
    lastLine->TextChanged();
    NewLine();
  }
}

// Records why a word cannot go to a control; the word itself is still written. The letter is taken
// from the code system's entry, so a property under another name that is written as F is still
// held to the rule for feeds. A feed of -100 gives message 174, and 12345678901, with more than
// nine whole digits, gives 173.
void CGProgram::CheckWord(const CGCommand& word) {
  if (!(word.Flags & CGCommand::FlagValue) || !word.Value.IsNumeric()) return;
  if (word.HasFlags(CGCommand::FlagLiteral) || word.HasFlags(CGCommand::FlagComment)) return;
  const CGCodeMapEntry* entry = codeSystem ? word.CodeEntry(*codeSystem) : nullptr;
  // Read on every word written; a copy is made only for a message.
  const std::string_view letter = entry && !entry->Name.empty() ? std::string_view(entry->Name)
                                                                 : std::string_view(word.Value.Name);
  const bool real = word.Value.Kind == CGProperty::KindReal;
  const double x = real ? word.Value.RealValue : static_cast<double>(word.Value.IntValue);
  auto number = [&] {
    char buf[64];
    // to_chars gives the shortest text that reads back as the same number, whatever the locale.
    if (real) return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
    return std::to_string(word.Value.IntValue);
  };
  static_assert(kMaxWholeDigits == 9, "the bound is 10 to the number of digits");
  if (!WordFits(x)) {
    fault_ = gcode::FormatText(173, {std::string(letter), number(), kMaxWholeDigits});
    return;
  }
  // Feeds and spindle speeds are the F and S words on every control.
  if (x < 0 && (EqualsNoCase(letter, "F") || EqualsNoCase(letter, "S")))
    fault_ = gcode::FormatText(174, {std::string(letter), number()});
}

// Numbers the current line: -1 asks for the last number plus the step (10 and 5 give 15), any
// other n is taken as it is. A line that has a number keeps it. Past the largest number the line
// stays unnumbered and the fault is set, unless there already is one.
void CGProgram::AddLineNumber(int32_t n) {
  if (increment < 1 || (lastLine && lastLine->IsNumbered())) return;
  // Summed in 64 bits: a large step must stop the numbering, never wrap it.
  const int64_t next = n == -1 ? int64_t{lastLineNumber} + increment : int64_t{n};
  if (next > kMaxLineNumber) {
    if (fault_.empty())
      fault_ = gcode::FormatText(172, {std::to_string(next), std::to_string(kMaxLineNumber)});
    return;
  }
  const int32_t value = static_cast<int32_t>(next);
  lastLineNumber = value;
  if (lineNumber_.Name.empty()) lineNumber_.Name = "@LineNumber";
  lineNumber_.SetInt(value);
  lineNumber_.Changed = true;  // written even when it repeats the number before
  // The number takes the same path as other properties, but from the program's own lineNumber_
  // rather than one in the map.
  AddPropertyWord(lineNumber_);
}

void CGProgram::NewNumberedLine(int32_t n) {
  NewLine();
  AddLineNumber(n);
}

bool CGProgram::RenderSequence(std::string_view sequence, CGPropertyMap& map) {
  return codeSystem && codeSystem->RenderSequence(sequence, *this, map);
}

// Returns a view into the line's cached text, which holds only until the line is changed. Though
// const, it fills that cache and uses the program's one formatting buffer, so two threads must not
// format lines of the same program at once.
std::string_view CGProgram::FormattedText(const CGLine& line) const {
  if (line.textValid) return line.Text();
  std::string& text = formatting_;
  text.clear();
  line.runs.clear();
  line.wideRuns.clear();
  auto* head = const_cast<CGLine&>(line).GetWords().GetHead();
  CGCommand::SystemTraits traits;
  // Every move leaves an empty line behind it for the next to reuse: it reads nothing.
  if (codeSystem && head) traits = CGCommand::TraitsOf(*codeSystem);
  for (auto* n = head; n; n = n->GetNext()) {
    const size_t start = text.size();
    if (codeSystem) n->Value()->AppendFormatted(*codeSystem, traits, text);
    // A word that gives no text gets neither a space nor a colour run.
    if (text.size() == start) continue;
    if (spacing) text += ' ';
    // The run includes the space after the word, so the runs of a line add up to the length of its
    // text: "G1 " is a run of 3.
    line.AddRun(text.size() - start, n->Value()->ColorClass);
  }
  line.SetText(text);
  line.textValid = true;
  return line.Text();
}

// Colours are added to what the vector already holds, one per character of the text without the
// index prefix.
std::string CGProgram::LineText(CGLine& line, std::vector<int32_t>* colours, bool withIndex) const {
  const std::string_view text = FormattedText(line);
  if (colours)
    line.ForEachRun([&](size_t length, int32_t colour) { colours->insert(colours->end(), length, colour); });
  if (text.empty() || !withIndex) return std::string(text);
  return std::to_string(line.GetIndex()) + ":" + std::string(text);
}

void CGProgram::TextOfLines(CGLine* first, CGLine* last, std::string& text, std::vector<int32_t>* colours,
                            bool withIndex) const {
  text.clear();
  if (colours) colours->clear();
  AppendTextOfLines(first, last, text, colours, withIndex);
}

// Appends the lines from `first` to `last`, both included; a null `first` starts at the program's
// first line and a null `last` runs to the end. Lines without text are left out, so the result can
// have fewer lines than the chain.
template <class Colour>
void CGProgram::AppendTextOfLines(CGLine* first, CGLine* last, std::string& text,
                                  std::vector<Colour>* colours, bool withIndex) const {
  static const std::string kNewLine = "\n";
  const std::string& lineEnd = codeSystem ? codeSystem->GetLineEnd() : kNewLine;
  if (withIndex && text.empty()) {  // a few lines for a graphic's "Info": one allocation
    size_t size = 0;
    for (CGLine* line = first ? first : firstLine; line; line = line->GetNext()) {
      // Formatting here costs nothing extra, because the second loop finds the texts cached.
      size += FormattedText(*line).size() + 12 + lineEnd.size();
      if (line == last) break;
    }
    text.reserve(size);
  }
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  char index[16];
  for (CGLine* line = first ? first : firstLine; line; line = line->GetNext()) {
    const std::string_view words = FormattedText(*line);
    if (!words.empty()) {
      // Trailing blanks, such as the space after the last word, are not copied: "G1 X5 " keeps 5
      // characters.
      size_t keep = words.size();
      while (keep > 0 && isBlank(words[keep - 1])) --keep;
      size_t prefix = 0;
      if (withIndex) {
        // One byte of the buffer is held back for the colon.
        char* end = std::to_chars(index, index + sizeof index - 1, line->GetIndex()).ptr;
        *end++ = ':';
        prefix = static_cast<size_t>(end - index);
      }
      if (keep > 0 || prefix > 0) {
        text.append(index, prefix);
        text.append(words.data(), keep);
        text += lineEnd;
        if (colours) {
          // The line's characters in one step: the prefix and the line end have no class.
          const size_t at = colours->size();
          colours->resize(at + prefix + keep + lineEnd.size());
          Colour* out = colours->data() + at + prefix;
          size_t left = keep;
          line->ForEachRun([&](size_t length, int32_t colour) {
            // The runs still cover the trimmed blanks, so they are cut to what was kept: runs of 3
            // and 3 with 5 characters kept fill 3 and then 2.
            size_t n = std::min<size_t>(length, left);
            std::fill_n(out, n, static_cast<Colour>(colour));
            out += n;
            left -= n;
          });
        }
      }
    }
    if (line == last) break;
  }
}

// The template's body is in this source file alone, so the two colour types in use are
// instantiated here for callers elsewhere to link to.
template void CGProgram::AppendTextOfLines<int32_t>(CGLine*, CGLine*, std::string&,
                                                   std::vector<int32_t>*, bool) const;
template void CGProgram::AppendTextOfLines<ENGCOLOR>(CGLine*, CGLine*, std::string&,
                                                    std::vector<ENGCOLOR>*, bool) const;

// ---- the output side of the code system ----

const CGCodeMapEntry* CGCodeSystemEx::FindCodeEntry(const CGCommand& word) const {
  return CGCodeSystem::FindCodeEntry(word.Code, word.Mode, true);
}

bool CGCodeSystemEx::FindCodeName(const CGCommand& word, std::string& name, int32_t& typeBits) const {
  return CGCodeSystem::FindCodeName(word.Code, word.Mode, name, typeBits, true);
}

bool CGCodeSystemEx::SetPropertyFromItem(const CGCodeListEntry& entry, CGPropertyMap& properties) {
  CGProperty* target = properties.GetCached(entry.PropertyName, entry.PropertyRef);
  if (entry.ValueIsProperty) {
    // Read in place: entries sit in nodes of their own, so making the source's entry leaves
    // the target where it is, and a property given its own value is left as it is.
    const CGProperty& source = *properties.GetCached(entry.ValueProperty, entry.ValueRef);
    target->Assign(source);
  } else {
    target->SetFromVariant(entry.Value);
  }
  return true;
}

CGActionItem* CGCodeSystemEx::EntryAction(const CGCodeListEntry& entry) {
  return Actions.FindCached(entry.CodeName, entry.ActionRef);
}

CGProperty* CGCodeSystemEx::ControlOf(const CGCodeListEntry& entry, const CGActionItem& action,
                                      CGPropertyMap& properties) {
  // The action's control name can be edited: the remembered entry must still carry it.
  CGProperty* p = properties.GetCached(action.ControlProperty, entry.ControlRef);
  if (!EqualsNoCase(p->Name, action.ControlProperty)) {
    entry.ControlRef = {};
    p = properties.GetCached(action.ControlProperty, entry.ControlRef);
  }
  return p;
}

// Remembers the last name looked up, a failed search included, until the generation of the
// sequences changes. The owner is set on each call, remembered or not.
CGSequenceItem* CGCodeSystemEx::SequenceNamed(std::string_view name) {
  // The same letters name the same sequence: an exact comparison is enough here.
  if (sequenceMemo_.generation != Sequences.Generation() || !SameText(sequenceMemo_.name, name)) {
    sequenceMemo_.name.assign(name);
    sequenceMemo_.generation = Sequences.Generation();
    sequenceMemo_.item = Sequences.FindValue(name);
  }
  if (sequenceMemo_.item) sequenceMemo_.item->Owner = this;
  return sequenceMemo_.item;
}

bool CGCodeSystemEx::ApplyCodeActions(std::string_view code, CGPropertyMap& properties, int depth) {
  CGActionItem* action = Actions.FindValue(code);
  return action && ApplyActionEntries(*action, properties, depth);
}

// Applies the entries in order, so a later one overrides an earlier one for the same property. A
// code among them applies its own action one level deeper. Nothing is written to a program here.
bool CGCodeSystemEx::ApplyActionEntries(CGActionItem& action, CGPropertyMap& properties, int depth) {
  if (depth > kMaxActionDepth) return true;  // an action list that names itself ends here
  action.Owner = this;
  action.ForEachEntry([&](const CGCodeListEntry& e) {
    if (e.EntryKind == CGCodeListEntry::KindCode) {
      if (CGActionItem* inner = EntryAction(e)) ApplyActionEntries(*inner, properties, depth + 1);
    } else if (e.EntryKind == CGCodeListEntry::KindProperty && e.HasValue) {
      SetPropertyFromItem(e, properties);
    }
  });
  return true;
}

// Looks ahead from a return-home code to the end of its line and gives the current-position
// properties found there their home values. The cursor is put back afterwards, so RenderSequence
// then meets the same entries and writes them.
bool CGCodeSystemEx::ReturnHomeItems(CGSequenceItem& sequence, CGPropertyMap& properties) {
  const CGCodeListEntry* current = sequence.CurrentEntry();
  if (!current || current->EntryKind != CGCodeListEntry::KindCode || !current->ReturnHome)
    return false;
  sequence.SaveCursor();
  double drawing = properties.Known(CGPropertyMap::kDrawingCoordFactor)->NumericValueOr(1);
  if (std::fabs(drawing) <= kPostTolerance) drawing = 1;
  for (const CGCodeListEntry* e = sequence.NextEntry(); e; e = sequence.NextEntry()) {
    if (e->EntryKind == CGCodeListEntry::KindCode && e->LineFeed) break;
    if (e->EntryKind != CGCodeListEntry::KindProperty) continue;
    const char* home = gcode::IsCurrentX(e->PropertyName)   ? "@HomePositionX"
                       : gcode::IsCurrentY(e->PropertyName) ? "@HomePositionY"
                       : gcode::IsCurrentZ(e->PropertyName) ? "@HomePositionZ"
                                                            : nullptr;
    if (!home) continue;
    CGProperty* p = properties.Get(e->PropertyName);
    // Divided by the drawing factor because MakePropertyWord multiplies a scaled property by it:
    // home 100 with factor 2 is stored as 50 and written as 100 when the program factor is 1.
    p->SetReal(properties.Get(home)->NumericValueOr(0) / drawing);
    p->Remember();
    // Set last, so the axis word is written even when the position was already home.
    p->Changed = true;
  }
  sequence.RestoreCursor();
  return true;
}

// The base properties are copied first, so where both maps have a name, the value from Properties
// wins.
void CGCodeSystemEx::CopySystemProperties(CGPropertyMap& properties) {
  for (CGPropertyMap* source : {&BaseProperties, &Properties}) {
    CGPropertyMapIterator it(source);
    for (CGProperty* p = it.FirstValue(); p; p = it.NextValue()) {
      CGProperty* target = properties.Get(p->Name);
      target->Assign(*p);
      target->Description = p->Description;
    }
  }
}

// Tells whether a sequence has anything new to write, without writing it. A missing sequence, or a
// property not in the map, counts as unchanged.
bool CGCodeSystemEx::SequenceHasChangedWord(std::string_view name, CGPropertyMap& properties,
                                            bool coordinatesOnly) {
  CGSequenceItem* s = SequenceNamed(name);
  if (!s) return false;
  bool changed = false;
  s->ForEachEntry([&](const CGCodeListEntry& e) {
    if (changed || e.EntryKind != CGCodeListEntry::KindProperty) return;
    if (coordinatesOnly && !e.GeometryWord) return;
    if (const CGProperty* p = properties.FindCached(e.PropertyName, e.PropertyRef); p && p->Changed)
      changed = true;
  });
  return changed;
}

// The values stay and only the marks go, so a later rendering leaves these words out until they
// change again or an entry forces them.
void CGCodeSystemEx::ClearSequenceFlags(std::string_view name, CGPropertyMap& properties) {
  CGSequenceItem* s = SequenceNamed(name);
  if (!s) return;
  s->ForEachEntry([&](const CGCodeListEntry& e) {
    if (e.EntryKind == CGCodeListEntry::KindProperty)
      if (CGProperty* p = properties.FindCached(e.PropertyName, e.PropertyRef)) p->Changed = false;
  });
}

// Writes a sequence to the program entry by entry. The result is false only when there is no such
// sequence; true does not mean that any word was written.
bool CGCodeSystemEx::RenderSequence(std::string_view name, CGProgram& program, CGPropertyMap& map) {
  CGSequenceItem* sequence = SequenceNamed(name);
  if (!sequence) return false;
  using K = CGPropertyMap;
  // Must come before the entries, because codes and property words read their mode from the map.
  map.Known(K::kMachineMode)->SetString(sequence->Mode);
  sequence->BeginEntries();
  for (CGCodeListEntry* entry = sequence->NextEntry(); entry; entry = sequence->NextEntry()) {
    if (entry->EntryKind == CGCodeListEntry::KindComment) {
      program.AddCommentText(map.GetCached(entry->CommentProperty, entry->CommentRef)->StringValue);
    } else if (entry->EntryKind == CGCodeListEntry::KindCode) {
      const std::string& code = entry->CodeName;
      if (entry->LineFeed) {
        program.NewLine();
        continue;
      }
      CGActionItem* action = EntryAction(*entry);
      // The actions run before the control property is tested, as they may be what changes it. A
      // return-home code sets the home positions instead of its actions.
      if (entry->ReturnHome)
        ReturnHomeItems(*sequence, map);
      else if (action)
        ApplyActionEntries(*action, map, 0);
      CGProperty* control =
          action && !action->ControlProperty.empty() ? ControlOf(*entry, *action, map) : nullptr;
      // With modal G-codes off, a move code is repeated on each line even if the kind of move
      // stays the same.
      if (control && map.Known(K::kGCOOModalGCodes)->EqualsInt(0) && entry->MoveCode)
        control->Changed = true;
      // A code with a control property is written only when that property changed, which keeps a
      // repeated move code out of the program. Forced codes and codes without a control are
      // written each time.
      if (entry->Forced || !control || control->Changed) {
        program.AddCode(code);
        if (control && action->ChangeControlProperty) control->Changed = false;
      }
    } else if (entry->EntryKind == CGCodeListEntry::KindProperty) {
      if (entry->LineNumber) {
        program.AddLineNumber(-1);
        continue;
      }
      // A value fixed in the sequence is marked as changed, so it is written even when the
      // property already had it.
      if (entry->HasValue) {
        SetPropertyFromItem(*entry, map);
        map.GetCached(entry->PropertyName, entry->PropertyRef)->Changed = true;
      }
      CGProperty* p;
      // Such an entry writes the first toolpath point: the current position on that axis takes its
      // value and is marked as changed.
      if (entry->FirstPointAxis >= 0) {
        static const K::KnownName first[] = {K::kFirstToolpathPointX, K::kFirstToolpathPointY,
                                             K::kFirstToolpathPointZ};
        static const K::KnownName current[] = {K::kCurrentX, K::kCurrentY, K::kCurrentZ};
        CGProperty value = *map.Known(first[entry->FirstPointAxis]);
        p = map.Known(current[entry->FirstPointAxis]);
        p->Assign(value);
        p->Changed = true;
      } else {
        p = map.GetCached(entry->PropertyName, entry->PropertyRef);
      }
      double offset = 0;
      // Absolute coordinates are written relative to the offsets. For X, 10 + 5 - 2 gives 13, so a
      // position of 50 is written as 37. Z has no tool reference point in its sum.
      if (entry->OffsetAxis >= 0 && map.Known(K::kDimensioning)->EqualsString("Absolute")) {
        auto value = [&map](K::KnownName n) { return map.Known(n)->NumericValueOr(0); };
        if (entry->OffsetAxis == 0)
          offset = value(K::kCoordOffsetX) + value(K::kReferencePointX) - value(K::kToolReferencePointX);
        else if (entry->OffsetAxis == 1)
          offset = value(K::kCoordOffsetY) + value(K::kReferencePointY) - value(K::kToolReferencePointY);
        else
          offset = value(K::kCoordOffsetZ) + value(K::kReferencePointZ);
      }
      if (entry->Forced) p->Changed = true;
      bool shift = std::fabs(offset) > kPostTolerance;
      if (shift) {
        // The shift is no change of position, so the mark from before it decides whether the word
        // is written.
        bool changed = p->Changed;
        p->SubtractReal(offset);
        p->Changed = changed;
      }
      program.AddPropertyWord(*p);
      if (shift) {
        // The map must keep the unshifted position for later entries. The mark is cleared again
        // because adding the offset back is not a new value to write.
        p->AddReal(offset);
        p->Changed = false;
      }
    }
  }
  return true;
}
