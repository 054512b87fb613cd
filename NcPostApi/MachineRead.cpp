// G programs read back: text parsed into the words of the main program, executed into the
// machine, and the tools and work offsets a program uses.
#include <algorithm>
#include <cmath>
#include <map>

#include "CodeSystem.h"
#include "DeclaredItems.h"
#include "Files.h"
#include "Machine.h"
#include "NcPostApi.h"
#include "Text.h"

using Known = CGPropertyMap;

namespace {

// Longest piece of a program line, in bytes, that is quoted in an error message.
constexpr size_t kQuotedLine = 200;
// GetToolSet reports tools numbered 1 to this value and passes over the others.
constexpr int32_t kMaxToolNumber = 199;
// Nested subprogram calls multiply: a program that calls itself ten times per run would
// run 10^8 times at the depth limit. Execution stops (and fails) past this many lines, plus
// a number of runs of every line of the programs.
constexpr int64_t kMaxExecutedLines = 200'000;
// Added to the fixed limit for each line: programs of 1000 lines together may execute 200,000 +
// 16,000 = 216,000 lines.
constexpr int64_t kRunsPerLine = 16;

std::string Quoted(std::string_view line) {
  return std::string(line.substr(0, kQuotedLine));
}

// Blanks go from inside the line too, so "G 01 X 10" becomes "G01X10". The symbol search in Parse
// compares line beginnings and relies on this.
std::string WithoutBlanks(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

// An empty prefix matches nothing. Without that rule a code system with no line end text would
// match everywhere, and Parse would loop forever erasing zero characters.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return !prefix.empty() && text.size() >= prefix.size() &&
         EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// The raw pointers are reset together with the list because they point into the programs it owns.
void CGMachine::ClearPrograms() {
  programs_.clear();
  subprogramEnds_.clear();
  current_ = nullptr;
  executingProgram_ = nullptr;
  executingLine_ = nullptr;
}

// The old programs are gone before the file is opened, so a file that cannot be read leaves the
// machine with an empty main program, not with the previous one.
bool CGMachine::LoadProgram(const std::string& path) {
  ClearPrograms();
  OpenProgram(kMainProgram);
  std::string text;
  try {
    text = files::ReadFile(path);
  } catch (const std::exception&) {
    gcode::ReportLibraryError(7, path);
    return false;
  }
  return Parse(text);
}

bool CGMachine::ReadProgram(std::string_view text) {
  ClearPrograms();
  OpenProgram(kMainProgram);
  return Parse(text);
}

// Builds the word for a symbol as it reads in the given mode. The name behind the symbol is looked
// up first as an action, then as a property; null comes back if it is neither or if the mode does
// not map the symbol. The caller owns the word.
CGCommand* CGMachine::MakeCommand(std::string_view symbol, const std::string& mode) {
  const CGCodeMapEntry* entry = codeSystem_->FindCodeEntry(symbol, mode, true);
  if (!entry) return nullptr;
  const std::string& name = entry->Name;
  if (const CGActionItem* action = codeSystem_->FindAction(name)) {
    auto* word = new CGCommand(name);
    word->Mode = mode;
    word->Flags = static_cast<uint32_t>(entry->TypeBits) | CGCommand::FlagCode;
    word->Priority = static_cast<int8_t>(codeSystem_->GetPriority(name));
    word->ColorClass = action->ColorType;
    return word;
  }
  if (const CGProperty* base = codeSystem_->BaseProperty(name)) {
    auto* word = new CGCommand(name);
    // The whole property is copied, not just its number, so that the word knows whether it takes
    // an integer or a real and whether it is scaled or incremental. Parse and ExecuteCommand
    // decide by these fields.
    word->Value = *base;
    word->Value.Name = name;
    word->Value.Changed = false;
    word->Mode = mode;
    // The code bit is cleared even if the code map entry brings it along. The rest of the code
    // tells actions from values by these two flags, so a value word must not carry both.
    word->Flags = (static_cast<uint32_t>(entry->TypeBits) | CGCommand::FlagValue) &
                  ~uint32_t{CGCommand::FlagCode};
    word->Priority = static_cast<int8_t>(codeSystem_->GetPriority(name));
    word->ColorClass = base->ColorType;
    return word;
  }
  return nullptr;
}

// Splits text into lines and lines into words. The meaning of a symbol depends on the mode set by
// the codes before it, so the actions of each code are applied to a working map while reading. Bad
// lines are reported and make the result false, but reading goes on with the next line, so a false
// result can still leave a partly filled program.
bool CGMachine::Parse(std::string_view input) {
  if (!codeSystem_) return false;
  if (codeSystem_->GetMachineKind() == 1) {
    gcode::ReportLibraryError(170, gcMachineGetCodeSystem(this));
    return false;
  }
  CGProgram* program = MainProgram();
  if (!program) return false;
  // The number is put aside and set again after Clear, since it belongs to the program's options
  // and not to the text read.
  const int32_t number = program->GetNumber();
  program->Clear();
  program->SetName(kMainProgram);
  program->SetNumber(number);
  program->SetNew(false);
  program->SetCodeSystem(codeSystem_);
  // This map is the modal state of the parse. The codes read below change it and not the machine's
  // own properties, which change only when the program is executed.
  CGPropertyMap& map = program->OwnPropertyMap();
  map.RemoveAll();
  program->SetPropertyMap(nullptr);
  // Gives words that stand before any motion code a mode in which to be looked up.
  map.Get("@MachineMode")->SetString("FC_Rapid");
  // The units chosen for the program decide how numbers without a decimal point read.
  map.Get("@ProgramCoordFactor")->Assign(*P(Known::kProgramCoordFactor));

  const std::string lineEnd = codeSystem_->GetLineEnd();
  // Each character in this string ends a line by itself. With ";" as line end, "G1X5;" and a
  // newline split into "G1X5" and an empty piece, which adds no program line because a line is
  // made only at its first word.
  const std::string delimiters = lineEnd.empty() ? std::string("\n") : lineEnd + "\n";
  const std::string commentStart = codeSystem_->GetCommentStart();
  const std::string commentEnd = codeSystem_->GetCommentEnd();
  bool result = true;
  // A program file holds the main program and, after its end code, its subprograms, each
  // beginning at the line of its program number; the calls of the main program find them.
  bool mainEnded = false;
  std::vector<CGProgram*> parsed{program};
  size_t pos = 0;
  while (pos < input.size()) {
    size_t end = input.find_first_of(delimiters, pos);
    if (end == std::string_view::npos) end = input.size();
    // Kept with its blanks for the messages; the words are taken from the copy without blanks.
    const std::string asRead = gcode::Trim(input.substr(pos, end - pos));
    pos = end + 1;
    std::string line = WithoutBlanks(asRead);
    std::string unknown, warnings;
    bool first = true;
    bool worded = false;  // a word other than the line number is on the line
    while (!line.empty()) {
      if (StartsWithNoCase(line, lineEnd)) {
        line.erase(0, lineEnd.size());
        continue;
      }
      if (StartsWithNoCase(line, commentStart)) {
        // A comment without its end mark, or in a code system that has none, takes the rest of the
        // line. Otherwise reading continues behind it: "(ABC)X5" leaves "X5".
        size_t close =
            commentEnd.empty() ? std::string::npos : line.find(commentEnd, commentStart.size());
        line.erase(0, close == std::string::npos ? line.size() : close + commentEnd.size());
        continue;
      }
      // Read again for each word, because a code earlier on the same line may have changed the
      // mode.
      const std::string mode = map.Get("@MachineMode")->StringValue;
      std::string symbol;
      // The loop keeps the last match and so the longest symbol, up to 7 characters. If both G1
      // and G17 are mapped, "G17X5" gives G17 and not G1 followed by a stray 7.
      for (size_t n = 1; n <= std::min<size_t>(line.size(), 7); ++n)
        if (codeSystem_->IsCodeMapped(std::string_view(line).substr(0, n), mode, true))
          symbol = line.substr(0, n);
      CGCommand* word = symbol.empty() ? nullptr : MakeCommand(symbol, mode);
      // Text that makes no word is collected for one message per line, one character at a time
      // when no symbol matched. Erasing what was taken is also what moves the loop forward.
      if (!word) {
        std::string taken = symbol.empty() ? line.substr(0, 1) : symbol;
        unknown += taken;
        line.erase(0, taken.size());
        continue;
      }
      line.erase(0, symbol.size());
      if (!unknown.empty() && unknown.back() != ' ') unknown += ", ";
      // Holds the word while its value is read, so that leaving the loop on a bad number deletes
      // it.
      std::unique_ptr<CGCommand> owned(word);
      if (word->HasFlags(CGCommand::FlagValue)) {
        const std::string moving = map.Get("@Moving")->StringValue;
        // Inside a cycle, a value that the code system's move sequence for that cycle does not
        // mention gets a warning. In mode "FC_DC" the sequence looked up is "$MOV_DC". The word is
        // still added, and the warning does not make the result false.
        if (gcode::IsCycleMove(moving) && !gcode::IsLineNumber(word->Code)) {
          size_t underscore = mode.find('_');
          std::string sequence =
              "$MOV_" + (underscore == std::string::npos ? mode : mode.substr(underscore + 1));
          std::string codes;
          if (codeSystem_->GetSequenceText(sequence, codes) &&
              gcode::ToUpperAscii(codes).find(gcode::ToUpperAscii(word->Code)) == std::string::npos)
            warnings += (warnings.empty() ? "" : ", ") + symbol;
        }
        bool ok = true;
        if (word->Value.Kind == CGProperty::KindInt) {
          int32_t v = 0;
          ok = gcode::ParseIntegerPrefix(line, v);
          if (ok) word->Value.IntValue = v;
          if (!ok)
            gcode::ReportLibraryError(13, symbol + gcode::LibraryString(31) + Quoted(asRead));
        } else {
          double v = 0;
          bool point = false;
          ok = gcode::ParseDoublePrefix(line, v, point);
          // Without a decimal point the number counts in the smallest unit of the word: with a
          // precision of 3, X1500 reads as 1.5, while "X1500." stays 1500. The precision is looked
          // up separately for metric and inch programs.
          if (ok && !point && codeSystem_->CanOmitDecimalPoint()) {
            const CGCodeMapEntry* entry = codeSystem_->FindCodeEntry(symbol, mode, true);
            bool metric = map.Get("@ProgramCoordFactor")->EqualsReal(1.0);
            v /= std::pow(10.0, entry ? entry->PrecisionFor(metric ? "M" : "In") : 0);
          }
          if (ok) {
            word->Value.Kind = CGProperty::KindReal;
            word->Value.RealValue = v;
          } else {
            gcode::ReportLibraryError(14, symbol + gcode::LibraryString(31) + Quoted(asRead));
          }
        }
        // After an unreadable number it is unclear where the next word begins, so the rest of the
        // line is dropped. Words already added stay in the program.
        if (!ok) {
          result = false;
          line.clear();
          break;
        }
      } else {
        // Brings the mode and the kind of move up to date for the words that follow.
        codeSystem_->ApplyCodeActions(word->Code, map);
      }
      // From here the word is either deleted by hand, if it is a line number, or handed to the
      // program.
      owned.release();
      // A program number starts a subprogram only after the main program's end code and only as
      // the first word of its line, leaving aside a line number. The number at the head of the
      // main program comes before any end code and so stays an ordinary word.
      if (!worded && mainEnded && EqualsNoCase(word->Code, "@ProgramNumber") &&
          word->Value.IntValue >= 1) {
        programs_.push_back(std::make_unique<CGProgram>());
        // The raw pointer stays valid when the list grows, since the list holds pointers and the
        // programs themselves do not move.
        program = programs_.back().get();
        // The count of programs read so far keeps the names apart even when two subprograms share
        // a number: the first gets #1, the next #2.
        program->SetName("^_^ Subprogram O" + std::to_string(word->Value.IntValue) + " #" +
                         std::to_string(parsed.size()) + " @_@");
        program->SetNumber(word->Value.IntValue);
        program->SetNew(false);
        program->SetCodeSystem(codeSystem_);
        // The subprogram shares the map of the parse, so modes and moves run on into it from the
        // text before.
        program->SetPropertyMap(&map);
        parsed.push_back(program);
      }
      if (word->HasFlags(CGCommand::FlagCode) && (EqualsNoCase(word->Code, "#EndProgram") ||
                                                  EqualsNoCase(word->Code, "#EndProgramNoRewind")))
        mainEnded = true;
      // A program line is begun at the first word, so empty lines and pure comments leave no
      // trace, while a line holding only its number becomes an empty line. This comes after the
      // subprogram check so that the line goes into the new program.
      if (first) {
        program->NewLine();
        first = false;
        if (gcode::IsLineNumber(word->Code)) {
          delete word;
          continue;
        }
      } else if (gcode::IsLineNumber(word->Code)) {
        delete word;
        continue;
      }
      program->AddCommand(word);
      worded = true;
    }
    // The known words of the line have been kept; only the result and the message show that
    // something was left out.
    if (!unknown.empty()) {
      while (!unknown.empty() && (unknown.back() == ' ' || unknown.back() == ','))
        unknown.pop_back();
      gcode::ReportLibraryError(
          12, gcode::LibraryString(31) + Quoted(asRead) + gcode::LibraryString(32) + unknown);
      result = false;
    }
    if (!warnings.empty())
      gcode::ReportLibraryError(
          15, gcode::LibraryString(31) + Quoted(asRead) + gcode::LibraryString(32) + warnings);
  }
  // The map used for reading has done its work. From now on all the programs read use the
  // machine's own properties.
  for (CGProgram* p : parsed) p->SetPropertyMap(&props_);
  return result;
}

// ---- execution ----

namespace {

// The words of a line in the order of their priorities; equal priorities in line order.
std::vector<CGCommand*> ExecutionOrder(CGLine& line) {
  std::vector<CGCommand*> words;
  for (auto* n = line.GetWords().GetHead(); n; n = n->GetNext()) words.push_back(n->Value());
  // The sort has to be stable: words of equal priority must keep the order of the line. Priorities
  // 2, 1, 1 for words A, B, C give B, C, A.
  std::stable_sort(words.begin(), words.end(), [](const CGCommand* a, const CGCommand* b) {
    return a->Priority < b->Priority;
  });
  return words;
}

}  // namespace

std::string CGMachine::ExecutingLineText() const {
  if (!executingProgram_ || !executingLine_) return {};
  return gcode::Trim(executingProgram_->LineText(*executingLine_, nullptr, false));
}

// Runs the main program and then closes the move still open at its end, even if the run stopped at
// the line limit. False means that there is no main program or the limit was passed; a failed
// closing step is only reported.
bool CGMachine::ExecuteMainProgram() {
  CGProgram* main = MainProgram();
  if (!main) return false;
  executedLines_ = 0;
  lineLimit_ = kMaxExecutedLines;
  for (const auto& p : programs_) lineLimit_ += kRunsPerLine * p->LineCount();
  ExecuteProgram(*main);
  try {
    EndMoves(true);
  } catch (const std::exception& e) {
    gcSetError(gcode::FormatText(168, {e.what()}).c_str());
  }
  return executedLines_ <= lineLimit_;
}

// The end code stops only the program it stands in; after a subprogram the caller goes on with its
// next line. The line count is shared by all levels, so once it passes the limit each caller stops
// at its next line too.
void CGMachine::ExecuteProgram(CGProgram& program) {
  ++callDepth_;
  for (CGLine* line = program.FirstLine(); line; line = line->GetNext()) {
    if (++executedLines_ > lineLimit_) break;
    if (!ExecuteLine(program, *line)) break;  // the program ends at its end code
  }
  --callDepth_;
}

// Applies the words of a line by priority and then moves once, so that X, Y and Z of one line make
// a single move. False means the end code was reached; the move is then skipped.
bool CGMachine::ExecuteLine(CGProgram& program, CGLine& line) {
  std::vector<CGCommand*> words = ExecutionOrder(line);
  // The marks of an earlier run have to go, since the same line is executed again when its
  // subprogram is called again.
  for (CGCommand* w : words) w->Handled = false;
  executingProgram_ = &program;
  executingLine_ = &line;
  lineExecutedText_.clear();
  for (size_t i = 0; i < words.size(); ++i) {
    CGCommand* word = words[i];
    if (word->Handled) continue;
    if (word->HasFlags(CGCommand::FlagCode) && EqualsNoCase(word->Code, "#ReturnHome")) {
      executedText_ += word->DisplayText();
      lineExecutedText_ += word->DisplayText();
      double factor = P(Known::kDrawingCoordFactor)->NumericValueOr(1);
      if (std::fabs(factor) < 1e-12) factor = 1;
      // Each axis word that follows in execution order names an axis to send home. Its own number
      // is ignored, and the mark keeps the main loop from applying it afterwards.
      for (size_t j = i + 1; j < words.size(); ++j) {
        const char* home = gcode::IsCurrentX(words[j]->Code)   ? "@HomePositionX"
                           : gcode::IsCurrentY(words[j]->Code) ? "@HomePositionY"
                           : gcode::IsCurrentZ(words[j]->Code) ? "@HomePositionZ"
                                                               : nullptr;
        if (!home) continue;
        // The home position is divided by the drawing factor: a home of 254 with a factor of 25.4
        // gives 10. A factor near zero was replaced by 1 above.
        P(words[j]->Code)->SetReal(P(home)->NumericValueOr(0) / factor);
        words[j]->Handled = true;
      }
      continue;
    }
    try {
      if (!ExecuteCommand(*word)) return false;
    } catch (const std::exception& e) {
      // A failing host, collection, engine or store call ends this step; the next goes on.
      gcSetError(gcode::FormatText(168, {e.what()}).c_str());
    }
  }
  try {
    Move();
  } catch (const std::exception& e) {
    gcSetError(gcode::FormatText(168, {e.what()}).c_str());
  }
  return true;
}

// Carries out one word. A code is taken apart into the words of its action, which come back
// through here; a call runs a subprogram; any other value is scaled, shifted by the offsets and
// stored in its property.
bool CGMachine::ExecuteCommand(const CGCommand& word) {
  executedText_ += word.DisplayText();
  lineExecutedText_ += word.DisplayText();
  // Done before the word itself acts, so the rapid plane takes the Z the tool had until now.
  if (word.Flags & CGCommand::FlagExecuted) P("@RapidZPlane")->Assign(*P(Known::kCurrentZ));
  if (word.HasFlags(CGCommand::FlagCode)) {
    if (EqualsNoCase(word.Code, "#EndProgram") || EqualsNoCase(word.Code, "#EndProgramNoRewind"))
      return false;
    // A code without an action has no effect and does not stop the program.
    CGActionItem* action = codeSystem_->Actions.FindValue(word.Code);
    if (!action) return true;
    action->Owner = codeSystem_;
    for (const CGCodeListEntry* e : action->AllEntries()) {
      std::unique_ptr<CGCommand> sub(e->ToCommand(*codeSystem_, props_));
      if (sub) ExecuteCommand(*sub);
    }
    return true;
  }
  if (EqualsNoCase(word.Code, "@SubpogramCallNumber")) {
    const int32_t number = word.Value.IntValue;
    // A subprogram of a read file may share its number with the main program, whose number
    // comes from the options and not from the file: the subprogram is meant.
    CGProgram* called = nullptr;
    const CGProgram* main = MainProgram();
    // The first subprogram with the number wins. The main program is taken only if it is the sole
    // match, as a later match may replace it but not another subprogram.
    for (const auto& p : programs_)
      if (p->GetNumber() == number && (!called || called == main)) called = p.get();
    if (!called) {
      gcode::ReportLibraryError(
          171, std::to_string(number) + gcode::LibraryString(31) + Quoted(ExecutingLineText()));
      return true;
    }
    // A call at the depth limit, 8 unless the property says otherwise, is skipped without a
    // message, and the calling program goes on.
    if (callDepth_ < P("@MaxCallDepth")->NumericValueOr(8)) {
      // The called program overwrites both pointers. They are put back so that later messages
      // quote the calling line.
      const CGProgram* program = executingProgram_;
      CGLine* line = executingLine_;
      ExecuteProgram(*called);
      executingProgram_ = program;
      executingLine_ = line;
    }
    return true;
  }
  // Executing never changes the stored word: a subprogram runs the same each time.
  CGProperty q = word.Value;
  q.Name = word.Code;
  // Brings program units into drawing units: with a program factor of 25.4 and a drawing factor of
  // 1, a value of 1 becomes 25.4. A drawing factor near zero leaves the value unscaled.
  if (q.Scaled) {
    double drawing = P(Known::kDrawingCoordFactor)->NumericValueOr(1);
    if (std::fabs(drawing) > 1e-12)
      q.MultiplyReal(P(Known::kProgramCoordFactor)->NumericValueOr(1) / drawing);
  }
  // The new value is worked out on a copy with a cleared Changed flag. The flag then tells whether
  // this word changed anything, while the machine still holds the old value for the closing steps
  // below.
  CGProperty p = *P(word.Code);
  p.Changed = false;
  auto value = [this](const char* n) { return P(n)->NumericValueOr(0); };
  const std::string& name = word.Code;
  // An incremental word adds to the present value, which already contains the offsets, so they
  // must not be added again. An absolute X of 10 with an offset of 100 and a reference point of 5
  // becomes 115.
  if (q.Incremental && IsIncremental()) {
    p.Add(q);
  } else if (gcode::IsCurrentX(name) || gcode::IsArcCenterX(name)) {
    p.SetReal(q.NumericValueOr(0) + value("@CoordOffset_X") + value("@ReferencePoint_X"));
  } else if (gcode::IsCurrentY(name) || gcode::IsArcCenterY(name)) {
    p.SetReal(q.NumericValueOr(0) + value("@CoordOffset_Y") + value("@ReferencePoint_Y"));
  } else if (gcode::IsCurrentZ(name) || EqualsNoCase(name, "@FinalZBottom") ||
             EqualsNoCase(name, "@ClearZPlane") || EqualsNoCase(name, "@RapidZPlane") ||
             EqualsNoCase(name, "@MaterialZTop")) {
    // Absolute Z levels of the cycles move with the part zero like the tool does.
    p.SetReal(q.NumericValueOr(0) + value("@CoordOffset_Z") + value("@ReferencePoint_Z"));
  } else {
    p.Assign(q);
  }
  if (p.Changed) {
    CGProperty* target = P(name);
    bool feedToFeed = EqualsNoCase(name, "@Moving") && gcode::IsFeedMove(target->StringValue) &&
                      gcode::IsFeedMove(p.StringValue);
    // The open move is closed before the new value is stored, so that its operation is made with
    // the values it ran under. A change from one feed move to another, such as line to arc, does
    // not close it.
    if (target->NewBlockSet && !feedToFeed) CloseMoveKind();
    // The old tool's rapid run ends where it is changed, with the old tool's number.
    if (blockSetOutput_ && rapidRun_ && EqualsNoCase(name, "@CurToolNumber")) CloseToolMove();
    target->Assign(p);
    if (programOutput_ && current_) current_->AddCommandCopy(word);
    if (blockSetOutput_ && EqualsNoCase(name, "@CurToolNumber")) {
      try {
        LoadTool();
      } catch (const MachineFailure&) {
        // A program read back may name a tool the job does not hold: read on without it. A
        // job that cannot be read fails the reading with its cause.
        P("@ToolPresent")->SetInt(0);
      }
      toolApproach_ = true;
    }
  }
  return true;
}

// ---- what a program uses ----

bool CGMachine::GetToolSet(std::vector<long>& tools, std::vector<long>& masks) {
  CGPropertyMap map;
  codeSystem_->CopySystemProperties(map);
  std::map<int32_t, int32_t> mask;
  int32_t currentTool = -1;
  bool plunge = false;
  int32_t pending = 0;
  for (const auto& program : programs_) {
    for (CGLine* line = program->FirstLine(); line; line = line->GetNext()) {
      for (auto* n = line->GetWords().GetHead(); n; n = n->GetNext()) {
        const CGCommand& word = *n->Value();
        if (word.HasFlags(CGCommand::FlagCode)) {
          codeSystem_->ApplyCodeActions(word.Code, map);
          int32_t tool = map.Get("@CurToolNumber")->IntValue;
          // A new tool starts without a plunge, so a feed upwards is not paired with the downward
          // feed of the tool before.
          if (map.Get("@CurToolNumber")->Kind == CGProperty::KindInt && tool != currentTool) {
            currentTool = tool;
            plunge = false;
          }
          CGProperty* moving = map.Get("@Moving");
          if (moving->Changed) {
            if (gcode::IsDrillCycle(moving->StringValue)) pending |= 1;
            if (gcode::IsBoreCycle(moving->StringValue)) pending |= 2;
            if (gcode::IsTapCycle(moving->StringValue)) pending |= 4;
          }
          continue;
        }
        if (EqualsNoCase(word.Code, "@PrepToolNumber")) {
          map.Get("@PrepToolNumber")->Assign(word.Value);
          continue;
        }
        // Coordinates before the first tool belong to no tool and are passed over.
        if (currentTool < 0 || !gcode::IsGeometryWord(word.Code)) continue;
        CGProperty* target = map.Get(word.Code);
        const double oldZ = map.Get("@Current_Z")->NumericValueOr(1e40);
        const double old = target->NumericValueOr(0);
        if (map.Get("@Dimensioning")->EqualsString("Incremental") && word.Value.Incremental)
          target->Add(word.Value);
        else
          target->Assign(word.Value);
        const double now = target->NumericValueOr(0);
        const bool changed = std::fabs(now - old) > 1e-6;
        pending = 0;
        const std::string kind = map.Get("@Moving")->StringValue;
        if (gcode::IsRapidMove(kind)) pending |= 128;
        if (gcode::IsDrillCycle(kind)) pending |= 1 | 64;
        if (gcode::IsBoreCycle(kind)) pending |= 2 | 64;
        if (gcode::IsTapCycle(kind)) pending |= 4 | 64;
        if (gcode::IsFeedMove(kind)) {
          pending |= 8;
          if (gcode::IsArcMove(kind)) {
            pending |= 64;
            double z = map.Get("@Current_Z")->NumericValueOr(0);
            // An arc that also changes Z replaces all other bits of this word with 16.
            if (oldZ < 1e30 && std::fabs(z - oldZ) > 1e-6) pending = 16;
          } else if (changed && (gcode::IsCurrentX(word.Code) || gcode::IsCurrentY(word.Code))) {
            pending |= 64;
          } else if (changed && gcode::IsCurrentZ(word.Code)) {
            // Pairs feeds down and up in Z. A first feed down is only remembered; the next feed up
            // then sets 32. A second feed down, or a feed up with no plunge before it, sets 64. Z
            // going 5, -10, 5 at feed therefore gives 8 and then 8 + 32.
            if (now > old) {
              pending |= plunge ? 32 : 64;
              plunge = false;
            } else if (plunge) {
              pending |= 64;
            } else {
              plunge = true;
            }
          }
        }
        if (pending != 0 && currentTool >= 1 && currentTool <= kMaxToolNumber) {
          int32_t& m = mask[currentTool];
          // The value 16 is final for a tool: it replaces what was gathered and is not added to
          // later.
          if (pending == 16)
            m = 16;
          else if (m != 16)
            m |= pending;
        }
        for (const char* c : {"@Moving", "@Current_X", "@Current_Y", "@Current_Z"})
          map.Get(c)->Changed = false;
      }
    }
  }
  tools.clear();
  masks.clear();
  // The map is ordered, so the tools come out by rising number.
  for (auto [tool, m] : mask) {
    if (m == 0) continue;
    // A tool that only made rapid moves is reported as 8, like a feeding one. Beside any other use
    // the rapid bit is dropped.
    if (m == 128)
      m = 8;
    else
      m &= ~128;
    // 64 is a helper bit that cancels 32 and is then removed itself: 8 + 32 + 64 comes out as 8,
    // and 128 + 64 + 1 as 1. Without 64 the pair 8 + 32 stays as 40.
    if (m & 64) m &= ~(64 | 32);
    if (m == 0) continue;
    tools.push_back(tool);
    masks.push_back(m);
  }
  return true;
}

// Applies the actions of all codes to a separate map and then looks at which of the six offset
// flags they raised. Value words play no part, and the numbers come out in rising order, each once
// however often the program selects it.
bool CGMachine::GetOffsets(std::vector<long>& offsets) {
  CGPropertyMap map;
  for (int i = 1; i <= 6; ++i) map.Get("@CoordOffset" + std::to_string(i) + "WasUsed")->SetInt(0);
  for (const auto& program : programs_)
    for (CGLine* line = program->FirstLine(); line; line = line->GetNext())
      for (auto* n = line->GetWords().GetHead(); n; n = n->GetNext())
        if (n->Value()->HasFlags(CGCommand::FlagCode))
          codeSystem_->ApplyCodeActions(n->Value()->Code, map);
  offsets.clear();
  for (int i = 1; i <= 6; ++i)
    if (map.Get("@CoordOffset" + std::to_string(i) + "WasUsed")->NumericValueOr(0) != 0)
      offsets.push_back(i);
  return true;
}
