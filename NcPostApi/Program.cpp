#include "Program.h"

#include <atomic>
#include <cmath>

#include "CodeSystem.h"
#include "Text.h"

namespace {
constexpr double kTolerance = 1e-6;
constexpr int kMaxActionDepth = 32;

bool IsCoordinateWord(std::string_view name) {
  return gcode::IsGeometryWord(name);
}

void DeleteWords(CLIST<CGCommand*>& words) {
  for (auto* n = words.GetHead(); n; n = n->GetNext()) delete n->Value();
  words.RemoveAll(true);
}
}  // namespace

CGLine::~CGLine() {
  Clear();
  while (CGLine* next = Next) {
    Next = next->Next;
    next->Next = nullptr;
    delete next;
  }
}

void CGLine::AddWord(CGCommand* word) {
  Words.AddNew(word);
  if (word->Silent) return;
  if (gcode::IsLineNumber(word->Code)) {
    Numbered = true;
    LineNumber = word->Value.IntValue;
  } else {
    Empty = false;
  }
}

void CGLine::Clear() {
  DeleteWords(Words);
  Empty = true;
  Numbered = false;
}

void CGLine::TrimWords(int32_t count) {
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

uint64_t CGProgram::NextSerial() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

CGProgram::CGProgram() { Clear(); }

CGProgram::State CGProgram::SaveState() const {
  State s;
  s.lastLine = lastLine;
  s.words = lastLine ? lastLine->GetWords().GetCount() : 0;
  s.lineCount = lineCount;
  s.lastLineNumber = lastLineNumber;
  s.isNew = isNew;
  s.units = units;
  return s;
}

void CGProgram::RestoreState(const State& s) {
  ++removals;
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
  currentWord = nullptr;
}

CGProgram::~CGProgram() { delete firstLine; }

void CGProgram::Clear() {
  ++removals;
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
}

bool CGProgram::SetNumber(int32_t n) {
  if (n < 1) return false;
  number = n;
  return true;
}

bool CGProgram::SetOptions(bool spacingOn, bool modalCoords, bool modalGCodes, bool commentsOn,
                           int32_t step) {
  spacing = spacingOn;
  modalCoordinates = modalCoords;
  comments = commentsOn;
  increment = step;
  Map().Get("@GCOOModalGCodes")->SetInt(modalGCodes ? 1 : 0);
  return true;
}

void CGProgram::NewLine() {
  if (lastLine && lastLine->IsEmpty()) {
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

void CGProgram::AddCommand(CGCommand* word) {
  if (word->Silent && gcode::IsLineFeed(word->Code)) {
    NewLine();
    delete word;
    return;
  }
  if (!lastLine) NewLine();
  if (!word->Silent) {
    if (EqualsNoCase(word->Code, "#Input_Inch")) units = "In";
    else if (EqualsNoCase(word->Code, "#Input_Metric")) units = "M";
    word->UnitSystem = units;
  }
  lastLine->AddWord(word);
  currentWord = word;
}

void CGProgram::AddCommandCopy(const CGCommand& word) {
  auto* copy = new CGCommand;
  copy->Assign(word);
  AddCommand(copy);
}

bool CGProgram::AddCode(std::string_view codeName) {
  auto* word = new CGCommand(codeName);
  word->Mode = Map().Get("@MachineMode")->StringValue;
  word->Flags |= CGCommand::FlagCode;
  // Rendering only reads the code system: a code without an action has no colour.
  if (codeSystem)
    if (const CGActionItem* action = codeSystem->FindAction(codeName)) word->ColorClass = action->ColorType;
  AddCommand(word);
  return true;
}

CGCommand* CGProgram::MakePropertyWord(const CGProperty& property) {
  auto* word = new CGCommand(property.Name);
  word->Value.Name = property.Name;
  word->Value.Assign(property);
  CGPropertyMap& map = Map();
  word->Mode = map.Get("@MachineMode")->StringValue;
  word->MachineKind = map.Get("@MachineKind")->IntValue;
  if (codeSystem)
    if (const CGCodeMapEntry* e = codeSystem->FindCodeEntry(*word)) word->Flags = static_cast<uint32_t>(e->TypeBits);
  if (property.Scaled) {
    double program = map.Get("@ProgramCoordFactor")->NumericValueOr(1);
    double drawing = map.Get("@DrawingCoordFactor")->NumericValueOr(1);
    if (std::fabs(program) > kTolerance) word->Value.MultiplyReal(drawing / program);
  }
  word->Silent = gcode::IsSilentWord(property.Name);
  word->ColorClass = property.ColorType;
  return word;
}

void CGProgram::AddPropertyWord(CGProperty& p) {
  bool incremental = Map().Get("@Dimensioning")->EqualsString("Incremental") && p.Incremental;
  if (incremental) p.ToIncrement();
  if (IsCoordinateWord(p.Name) && !modalCoordinates) p.Changed = true;
  if (p.Changed) {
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
  CGCommand* before = currentWord;
  AddPropertyWord(property);
  if (currentWord && currentWord != before) currentWord->Silent = true;
}

void CGProgram::AddRawText(std::string_view text) {
  auto* word = new CGCommand(text);
  word->Flags = CGCommand::FlagLiteral;
  word->ColorClass = 0;
  AddCommand(word);
}

void CGProgram::AddCommentText(std::string_view input) {
  if (!comments) return;
  std::string text = gcode::ToUpperAscii(input);
  std::string start = codeSystem ? codeSystem->GetCommentStart() : "(";
  std::string end = codeSystem ? codeSystem->GetCommentEnd() : ")";
  // A comment text is user input: nothing in it may end the comment early.
  auto blankOut = [](std::string& s, const std::string& symbol) {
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
    currentWord->Flags |= CGCommand::FlagComment;
    currentWord->ColorClass = CC_Comment;
    NewLine();
  }
}

void CGProgram::AddLineNumber(int32_t n) {
  if (increment < 1 || (lastLine && lastLine->IsNumbered())) return;
  int32_t value = n == -1 ? lastLineNumber + increment : n;
  lastLineNumber = value;
  CGProperty number;
  number.Name = "@LineNumber";
  number.SetInt(value);
  AddPropertyWord(number);
}

void CGProgram::NewNumberedLine(int32_t n) {
  NewLine();
  AddLineNumber(n);
}

bool CGProgram::RenderSequence(std::string_view sequence, CGPropertyMap& map) {
  return codeSystem && codeSystem->RenderSequence(sequence, *this, map);
}

std::string CGProgram::LineText(CGLine& line, std::vector<int32_t>* colours, bool withIndex) const {
  std::string text;
  for (auto* n = line.GetWords().GetHead(); n; n = n->GetNext()) {
    std::string word;
    if (codeSystem) n->Value()->Format(*codeSystem, word);
    if (word.empty()) continue;
    if (spacing) word += ' ';
    text += word;
    if (colours) colours->insert(colours->end(), word.size(), n->Value()->ColorClass);
  }
  if (text.empty() || !withIndex) return text;
  return std::to_string(line.GetIndex()) + ":" + text;
}

void CGProgram::TextOfLines(CGLine* first, CGLine* last, std::string& text, std::vector<int32_t>* colours,
                            bool withIndex) const {
  text.clear();
  if (colours) colours->clear();
  std::string lineEnd = codeSystem ? codeSystem->GetLineEnd() : "\n";
  for (CGLine* line = first ? first : firstLine; line; line = line->GetNext()) {
    std::vector<int32_t> lineColours;
    std::string lineText = LineText(*line, colours ? &lineColours : nullptr, withIndex);
    if (withIndex && colours && lineText.size() > lineColours.size())
      lineColours.insert(lineColours.begin(), lineText.size() - lineColours.size(), 0);
    while (!lineText.empty() && (lineText.back() == ' ' || lineText.back() == '\t' ||
                                 lineText.back() == '\r' || lineText.back() == '\n')) {
      lineText.pop_back();
      if (!lineColours.empty()) lineColours.pop_back();
    }
    if (!lineText.empty()) {
      text += lineText + lineEnd;
      if (colours) {
        colours->insert(colours->end(), lineColours.begin(), lineColours.end());
        colours->insert(colours->end(), lineEnd.size(), 0);
      }
    }
    if (line == last) break;
  }
}

// ---- the output side of the code system ----

const CGCodeMapEntry* CGCodeSystemEx::FindCodeEntry(const CGCommand& word) const {
  return CGCodeSystem::FindCodeEntry(word.Code, word.Mode, true);
}

bool CGCodeSystemEx::FindCodeName(const CGCommand& word, std::string& name, int32_t& typeBits) const {
  return CGCodeSystem::FindCodeName(word.Code, word.Mode, name, typeBits, true);
}

bool CGCodeSystemEx::SetPropertyFromItem(const CGCodeListEntry& entry, CGPropertyMap& properties) {
  CGProperty* target = properties.Get(entry.PropertyName);
  if (entry.ValueIsProperty) {
    CGProperty source = *properties.Get(entry.ValueProperty);
    target->Assign(source);
  } else {
    target->SetFromVariant(entry.Value);
  }
  return true;
}

bool CGCodeSystemEx::ApplyCodeActions(std::string_view code, CGPropertyMap& properties, int depth) {
  CGActionItem* action = Actions.FindValue(code);
  if (!action) return false;
  if (depth > kMaxActionDepth) return true;  // an action list that names itself ends here
  action->Owner = this;
  for (const CGCodeListEntry* e : action->AllEntries()) {
    if (e->EntryKind == CGCodeListEntry::KindCode)
      ApplyCodeActions(e->CodeName, properties, depth + 1);
    else if (e->EntryKind == CGCodeListEntry::KindProperty && e->HasValue)
      SetPropertyFromItem(*e, properties);
  }
  return true;
}

bool CGCodeSystemEx::ReturnHomeItems(CGSequenceItem& sequence, CGPropertyMap& properties) {
  const CGCodeListEntry* current = sequence.CurrentEntry();
  if (!current || current->EntryKind != CGCodeListEntry::KindCode ||
      !EqualsNoCase(current->CodeName, "#ReturnHome"))
    return false;
  sequence.SaveCursor();
  double drawing = properties.Get("@DrawingCoordFactor")->NumericValueOr(1);
  if (std::fabs(drawing) <= kTolerance) drawing = 1;
  for (const CGCodeListEntry* e = sequence.NextEntry(); e; e = sequence.NextEntry()) {
    if (e->EntryKind == CGCodeListEntry::KindCode && gcode::IsLineFeed(e->CodeName)) break;
    if (e->EntryKind != CGCodeListEntry::KindProperty) continue;
    const char* home = gcode::IsCurrentX(e->PropertyName)   ? "@HomePositionX"
                       : gcode::IsCurrentY(e->PropertyName) ? "@HomePositionY"
                       : gcode::IsCurrentZ(e->PropertyName) ? "@HomePositionZ"
                                                            : nullptr;
    if (!home) continue;
    CGProperty* p = properties.Get(e->PropertyName);
    p->SetReal(properties.Get(home)->NumericValueOr(0) / drawing);
    p->Remember();
    p->Changed = true;
  }
  sequence.RestoreCursor();
  return true;
}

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

bool CGCodeSystemEx::SequenceHasChangedWord(std::string_view name, CGPropertyMap& properties,
                                            bool coordinatesOnly) {
  CGSequenceItem* s = Sequences.FindValue(name);
  if (!s) return false;
  s->Owner = this;
  for (const CGCodeListEntry* e : s->AllEntries()) {
    if (e->EntryKind != CGCodeListEntry::KindProperty) continue;
    if (coordinatesOnly && !IsCoordinateWord(e->PropertyName)) continue;
    if (const CGProperty* p = properties.FindValue(e->PropertyName); p && p->Changed) return true;
  }
  return false;
}

void CGCodeSystemEx::ClearSequenceFlags(std::string_view name, CGPropertyMap& properties) {
  CGSequenceItem* s = Sequences.FindValue(name);
  if (!s) return;
  s->Owner = this;
  for (const CGCodeListEntry* e : s->AllEntries())
    if (e->EntryKind == CGCodeListEntry::KindProperty)
      if (CGProperty* p = properties.FindValue(e->PropertyName)) p->Changed = false;
}

bool CGCodeSystemEx::RenderSequence(std::string_view name, CGProgram& program, CGPropertyMap& map) {
  CGSequenceItem* sequence = Sequences.FindValue(name);
  if (!sequence) return false;
  sequence->Owner = this;
  map.Get("@MachineMode")->SetString(sequence->Mode);
  sequence->BeginEntries();
  for (CGCodeListEntry* entry = sequence->NextEntry(); entry; entry = sequence->NextEntry()) {
    if (entry->EntryKind == CGCodeListEntry::KindComment) {
      program.AddCommentText(map.Get(entry->CommentProperty)->StringValue);
    } else if (entry->EntryKind == CGCodeListEntry::KindCode) {
      const std::string& code = entry->CodeName;
      if (gcode::IsLineFeed(code)) {
        program.NewLine();
        continue;
      }
      if (EqualsNoCase(code, "#ReturnHome"))
        ReturnHomeItems(*sequence, map);
      else
        ApplyCodeActions(code, map);
      const CGActionItem* action = Actions.FindValue(code);
      std::string control = action ? action->ControlProperty : std::string();
      if (map.Get("@GCOOModalGCodes")->EqualsInt(0) && gcode::IsMoveCode(code) && !control.empty())
        map.Get(control)->Changed = true;
      if (entry->Forced || control.empty() || map.Get(control)->Changed) {
        program.AddCode(code);
        if (!control.empty() && action && action->ChangeControlProperty) map.Get(control)->Changed = false;
      }
    } else if (entry->EntryKind == CGCodeListEntry::KindProperty) {
      std::string property = entry->PropertyName;
      if (gcode::IsLineNumber(property)) {
        program.AddLineNumber(-1);
        continue;
      }
      if (entry->HasValue) {
        SetPropertyFromItem(*entry, map);
        map.Get(property)->Changed = true;
      }
      static const char* const firstPoint[][2] = {{"@FirstToolpathPoint_X", "@Current_X"},
                                                  {"@FirstToolpathPoint_Y", "@Current_Y"},
                                                  {"@FirstToolpathPoint_Z", "@Current_Z"}};
      for (const auto& fp : firstPoint) {
        if (EqualsNoCase(property, fp[0])) {
          CGProperty value = *map.Get(fp[0]);
          map.Get(fp[1])->Assign(value);
          property = fp[1];
          map.Get(property)->Changed = true;
        }
      }
      double offset = 0;
      if (map.Get("@Dimensioning")->EqualsString("Absolute")) {
        auto value = [&map](const char* n) { return map.Get(n)->NumericValueOr(0); };
        if (gcode::IsCurrentX(property) || gcode::IsArcCenterX(property))
          offset = value("@CoordOffset_X") + value("@ReferencePoint_X") - value("@ToolReferencePoint_X");
        else if (gcode::IsCurrentY(property) || gcode::IsArcCenterY(property))
          offset = value("@CoordOffset_Y") + value("@ReferencePoint_Y") - value("@ToolReferencePoint_Y");
        else if (gcode::IsCurrentZ(property) || EqualsNoCase(property, "@FinalZBottom") ||
                 EqualsNoCase(property, "@ClearZPlane") || EqualsNoCase(property, "@RapidZPlane") ||
                 EqualsNoCase(property, "@MaterialZTop"))
          // Absolute Z levels of the cycles move with the part zero like the tool does.
          offset = value("@CoordOffset_Z") + value("@ReferencePoint_Z");
      }
      CGProperty* p = map.Get(property);
      if (entry->Forced) p->Changed = true;
      bool shift = std::fabs(offset) > kTolerance;
      if (shift) {
        bool changed = p->Changed;
        p->SubtractReal(offset);
        p->Changed = changed;
      }
      program.AddPropertyWord(*p);
      if (shift) {
        p->AddReal(offset);
        p->Changed = false;
      }
    }
  }
  return true;
}
