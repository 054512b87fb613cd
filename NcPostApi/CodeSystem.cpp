/*
 * Holds the tables that describe one control and answers questions about them: which name a code
 * text stands for in a mode, which sequences and actions exist, and how the control writes
 * comments and line ends. Code entries share one map under a key joined from mode and code, so
 * adding, finding and removing must all build that key the same way. The code look-up and the
 * decoded line end keep memos, which are checked against the map's generation or the raw text
 * before use. Symbols stay escaped in storage and are decoded on the way out.
 */
#include "CodeSystem.h"

#include <algorithm>
#include <vector>

#include "Command.h"
#include "Text.h"

namespace {
// Mode "Mill" and code "G01" give "Mill:->G01". An empty mode gives ":->G01", the entry that a
// look-up with fallback tries last.
std::string Key(std::string_view mode, std::string_view code) {
  std::string key(mode);
  key += ":->";
  key += code;
  return key;
}
}  // namespace

// Only the collections are emptied; FileName and the three symbol texts keep their values.
void CGCodeSystem::Clear() {
  BaseProperties.RemoveAll();
  Properties.RemoveAll();
  CodeMap.RemoveAll();
  Sequences.RemoveAll();
  Actions.RemoveAll();
  Priorities.RemoveAll();
  LoadReplaces.RemoveAll();
  OperationProperties.RemoveAll();
}

uint8_t CGCodeSystem::BasePropertyKind(std::string_view name) const {
  const CGProperty* p = BaseProperty(name);
  return p ? p->Kind : 0;
}

CGActionItem* CGCodeSystem::GetAction(std::string_view name) {
  CGActionItem* a = Actions.Get(name);
  // The owner is set on every call because an item the map has just created does not know its code
  // system yet. FindAction leaves it unset.
  if (a) a->Owner = this;
  return a;
}

CGOperationPropertiesItem* CGCodeSystem::GetOperationProperties(std::string_view name) {
  CGOperationPropertiesItem* item = OperationProperties.Get(name);
  // The first spelling asked for stays: a type that is already filled in is not overwritten.
  if (item && item->OperationType.empty()) item->OperationType = name;
  return item;
}

CGSequenceItem* CGCodeSystem::GetSequence(std::string_view name) {
  CGSequenceItem* s = Sequences.Get(name);
  if (s) s->Owner = this;
  return s;
}

bool CGCodeSystem::GetSequenceText(std::string_view name, std::string& text) const {
  const CGSequenceItem* s = Sequences.FindValue(name);
  if (!s) return false;
  // The caller's text changes only when the sequence exists.
  text = s->Text;
  return true;
}

bool CGCodeSystemEx::SequenceHasType(std::string_view name, std::string_view type) {
  const CGSequenceItem* s = SequenceNamed(name);
  return s && EqualsNoCase(s->Type, type);
}

std::string CGCodeSystem::GetSequenceType(std::string_view name) const {
  const CGSequenceItem* s = Sequences.FindValue(name);
  return s ? s->Type : std::string();
}

int32_t CGCodeSystem::GetFileVersion() const {
  const CGProperty* p = Properties.FindValue("@GCSFileVersion");
  return p ? p->IntValue : 0;
}

int32_t CGCodeSystem::GetMachineKind() const {
  // The mutable reference remembers where the property was found, so this const method still
  // writes to the object.
  const CGProperty* p = Properties.FindCached("@MachineKind", machineKindRef_);
  return p ? p->IntValue : 0;
}

int32_t CGCodeSystem::GetPriority(std::string_view name) const {
  const CGPriority* p = Priorities.FindValue(name);
  return p ? p->Value : 0;
}

// A number without a decimal point is read by a Fanuc-style control as a count of least
// increments, so the point is left out only where the code system asks for it.
bool CGCodeSystem::CanOmitDecimalPoint() const {
  const CGProperty* p = Properties.FindCached("@CanOmitDacimalPoint", omitPointRef_);
  // A missing property, or one that is not an integer, counts as no, and the decimal point is
  // kept.
  return p && p->Kind == CGProperty::KindInt && p->IntValue != 0;
}

bool CGCodeSystem::LatheToolNumberWithOffset() const {
  const CGProperty* p = Properties.FindCached("@LatheToolNumberWithOffset", toolOffsetRef_);
  // The default is the reverse of CanOmitDecimalPoint: only an integer 0 switches the offset off,
  // while a missing or differently typed property means yes.
  return !(p && p->Kind == CGProperty::KindInt && p->IntValue == 0);
}

std::string CGCodeSystem::GetDefaultSequence(std::string_view type) const {
  const CGProperty* p = Properties.FindValue("@DefaultSeq_" + std::string(type));
  return p ? p->StringValue : std::string();
}

void CGCodeSystem::SetDefaultSequence(std::string_view type, std::string_view name) {
  // A sequence without a type is the default of nothing.
  if (type.empty() || !IsDeclarableName("@DefaultSeq_" + std::string(type))) return;
  // The type becomes part of a property name, hence the check above: a type with a blank in it
  // would make a name that a declaration cannot carry.
  Properties.Get("@DefaultSeq_" + std::string(type))->SetString(name);
}

bool CGCodeSystem::AddCodeEntry(std::string_view code, std::string_view mode, std::string_view name,
                                int32_t typeBits, bool alwaysPlus, int32_t metricDecimals,
                                int32_t imperialDecimals, bool alias) {
  if (IsReservedName(code) || IsReservedName(name)) return false;
  // Current coordinates and move codes mean the same in every mode, so they are filed under the
  // empty mode. A look-up that names a mode reaches them only with fallback.
  if (gcode::IsCurrentCoordinate(code) || gcode::IsCurrentCoordinate(name) ||
      gcode::IsMoveCode(code) || gcode::IsMoveCode(name))
    mode = {};
  // Get also returns an entry that is already there, so adding the same code and mode again
  // overwrites it.
  CGCodeMapEntry* e = CodeMap.Get(Key(mode, code));
  if (!e) return false;
  e->Code = code;
  e->Mode = mode;
  e->Name = name;
  e->AlwaysPlus = alwaysPlus;
  e->MetricDecimals = metricDecimals;
  e->ImperialDecimals = imperialDecimals;
  e->Alias = alias;
  // -1 means the caller has no type bits to give; an existing entry then keeps the ones it has.
  if (typeBits != -1) e->TypeBits = typeBits;
  return true;
}

bool CGCodeSystem::IsCodeMapped(std::string_view code, std::string_view mode, bool fallback) const {
  return CodeMap.Contains(Key(mode, code)) || (fallback && CodeMap.Contains(Key("", code)));
}

const CGCodeMapEntry* CGCodeSystem::FindCodeEntry(std::string_view text, std::string_view mode,
                                                  bool fallback) const {
  // Every word written is looked up here: build the key on the stack when it fits.
  char small[128];
  auto find = [&](std::string_view m) -> const CGCodeMapEntry* {
    constexpr std::string_view kSeparator = ":->";
    const size_t size = m.size() + kSeparator.size() + text.size();
    // The separator takes 3 of the 128 bytes, so mode and code may have 125 characters together;
    // longer ones use an allocated key.
    if (size > sizeof small) return CodeMap.FindValue(Key(m, text));
    char* out = std::copy(m.begin(), m.end(), small);
    out = std::copy(kSeparator.begin(), kSeparator.end(), out);
    std::copy(text.begin(), text.end(), out);
    return CodeMap.FindValue(std::string_view(small, size));
  };
  // The same few codes in the same modes are asked for every word: remember recent answers
  // while the code map keeps its entries.
  auto& memo = codeMemo_[(text.size() * 31 + (text.empty() ? 0 : static_cast<unsigned char>(text.back() | 0x20)) +
                          mode.size() * 7 + (fallback ? 1 : 0)) % kCodeMemoSize];
  // Different questions can share a slot, so all four parts must match. With no mode and with
  // fallback, "G01" and "M01" both give 3 * 31 + 49 + 0 + 1 = 143, slot 15. The generation check
  // comes first and keeps a stale entry pointer from being returned. A null entry is a valid
  // answer too: it remembers that the code is not mapped.
  if (memo.generation == CodeMap.Generation() && memo.fallback == fallback &&
      memo.code == text && memo.mode == mode)  // the same letters give the same entry
    return memo.entry;
  const CGCodeMapEntry* e = find(mode);
  // An entry of the exact mode wins over the one without a mode.
  if (!e && fallback) e = find({});
  memo.code.assign(text);
  memo.mode.assign(mode);
  memo.fallback = fallback;
  memo.generation = CodeMap.Generation();
  memo.entry = e;
  return e;
}

CGCodeMapEntry* CGCodeSystem::FindCodeEntry(std::string_view text, std::string_view mode, bool fallback) {
  // as_const selects the const overload; without it this method would call itself forever. Casting
  // the const away is allowed because the map belongs to this non-const object.
  return const_cast<CGCodeMapEntry*>(std::as_const(*this).FindCodeEntry(text, mode, fallback));
}

bool CGCodeSystem::FindCodeName(std::string_view code, std::string_view mode, std::string& name,
                                int32_t& typeBits, bool fallback) const {
  const CGCodeMapEntry* e = FindCodeEntry(code, mode, fallback);
  if (!e) return false;
  name = e->Name;
  typeBits = e->TypeBits;
  return true;
}

bool CGCodeSystem::RemoveCodeEntry(std::string_view text, std::string_view mode) {
  // Only the exact mode is removed, without fallback, and a short form of the code stays in the
  // map.
  std::string key = Key(mode, text);
  if (!CodeMap.Contains(key)) return false;
  CodeMap.Remove(key);
  return true;
}

std::string CGCodeSystem::ShortFormOf(std::string_view code) {
  // One zero after the letter is dropped: "G01" gives "G1" and "G00" gives "G0". "G0" is too short
  // and "G10" has no leading zero, so both give nothing, as does a lower-case "g01".
  if (code.size() < 3 || (code[0] != 'G' && code[0] != 'M') || code[1] != '0') return {};
  return std::string(code.substr(0, 1)) + std::string(code.substr(2));
}

void CGCodeSystem::AddShortForm(std::string_view code, std::string_view mode, std::string_view name,
                                int32_t typeBits, bool alwaysPlus, int32_t metricDecimals,
                                int32_t imperialDecimals) {
  std::string shortForm = ShortFormOf(code);
  if (shortForm.empty()) return;
  // A short form never replaces a code text of its own ("G1" of another line), so the
  // order of the lines does not decide what is kept.
  const CGCodeMapEntry* existing = FindCodeEntry(shortForm, mode, false);
  // An earlier alias may be overwritten, so among lines with the same short form the last one
  // counts.
  if (!existing || existing->Alias)
    AddCodeEntry(shortForm, mode, name, typeBits, alwaysPlus, metricDecimals, imperialDecimals, true);
}

CGCodeMapEntry* CGCodeSystem::FindShortForm(std::string_view code, std::string_view mode, std::string_view name) {
  std::string shortForm = ShortFormOf(code);
  if (shortForm.empty()) return nullptr;
  CGCodeMapEntry* e = FindCodeEntry(shortForm, mode, false);
  // The alias test keeps a code text of its own from being taken for a short form, even when it
  // has the same name.
  return e && e->Alias && EqualsNoCase(e->Name, name) ? e : nullptr;
}

void CGCodeSystem::RemoveCodeEntriesOf(std::string_view name) {
  // Keys are collected first and removed after the walk, so no entry disappears under the
  // iterator.
  std::vector<std::string> keys;
  HashMapIterator<StringHashMap<CGCodeMapEntry>> it(&CodeMap);
  for (auto* e = it.First(); e; e = it.Next())
    if (EqualsNoCase(e->Value().Code, name) || EqualsNoCase(e->Value().Name, name)) keys.push_back(e->Key());
  for (const auto& key : keys) CodeMap.Remove(key);
}

// Returns the stored text with its escapes; GetCommentStart, GetCommentEnd and GetLineEnd give the
// decoded form.
std::string CGCodeSystem::GetSymbol(std::string_view symbol) const {
  if (EqualsNoCase(symbol, "Comment_Start")) return CommentStart;
  if (EqualsNoCase(symbol, "Comment_End")) return CommentEnd;
  if (EqualsNoCase(symbol, "Line_End")) return LineEnd;
  return {};
}

bool CGCodeSystem::SetSymbol(std::string_view symbol, std::string_view text) {
  if (!IsSymbolTextValid(text)) return false;
  // Control characters are kept as escapes: the file is read line by line.
  // Blanks at the ends are kept as escapes too: the file line is trimmed on reading.
  std::string plain = WithoutDoubleQuotes(text);
  const size_t first = plain.find_first_not_of(' ');
  const size_t last = plain.find_last_not_of(' ');
  std::string stored;
  for (size_t i = 0; i < plain.size(); ++i) {
    const char c = plain[i];
    // " ; " is stored as "<32>;<32>" and a line feed as "<10>", while inner blanks stay as they
    // are. A text of blanks only has no first visible character, so all of it is escaped.
    if (static_cast<unsigned char>(c) < 32 || (c == ' ' && (i < first || first == std::string::npos || i > last)))
      stored += "<" + std::to_string(static_cast<unsigned char>(c)) + ">";
    else
      stored += c;
  }
  // The symbol's line ("Line_End", two tabs, ": " and the text) must fit a line piece.
  if (symbol.size() + 4 + stored.size() > kMaxLineLength) return false;
  // An unknown symbol name returns false with nothing changed.
  if (EqualsNoCase(symbol, "Comment_Start")) CommentStart = stored;
  else if (EqualsNoCase(symbol, "Comment_End")) CommentEnd = stored;
  else if (EqualsNoCase(symbol, "Line_End")) LineEnd = stored;
  else return false;
  return true;
}

// "<13><10>" decodes to a carriage return and a line feed, and "<<" to a single "<". An escape
// without digits, without its ">" or above 255 fails, and decoded is then left empty.
bool CGCodeSystem::DecodeSymbolText(std::string_view text, std::string& decoded) {
  decoded.clear();
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '<') {
      out += '<';
      ++i;
      continue;
    }
    size_t j = i + 1;
    int value = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      value = value * 10 + (text[j] - '0');
      // Checking after each digit also keeps a long run of digits from overflowing the int.
      if (value > 255) return false;
      ++j;
    }
    if (j == i + 1 || j >= text.size() || text[j] != '>') return false;
    out += static_cast<char>(value);
    // i now stands on the ">", and the loop's own step moves past it.
    i = j;
  }
  decoded = out;
  return true;
}

bool CGCodeSystem::IsSymbolTextValid(std::string_view text) {
  std::string decoded;
  return DecodeSymbolText(text, decoded);
}

std::string CGCodeSystem::GetCommentStart() const {
  std::string d;
  // The parenthesis stands in only for a text that fails to decode.
  return DecodeSymbolText(CommentStart, d) ? d : "(";
}

std::string CGCodeSystem::GetCommentEnd() const {
  std::string d;
  return DecodeSymbolText(CommentEnd, d) ? d : ")";
}

const std::string& CGCodeSystem::GetLineEnd() const {
  // Asked for each piece of program text: decoded again only when the symbol changed.
  if (lineEndMemo_.valid && SameText(lineEndMemo_.raw, LineEnd)) return lineEndMemo_.decoded;
  std::string d;
  lineEndMemo_.decoded = DecodeSymbolText(LineEnd, d) ? d : "\n";
  lineEndMemo_.raw = LineEnd;
  lineEndMemo_.valid = true;
  return lineEndMemo_.decoded;
}

bool CGCodeSystem::IsCustomName(std::string_view name) {
  // "##" alone is not a custom name; at least one character must follow.
  return name.size() > 2 && name.substr(0, 2) == "##";
}

bool CGCodeSystem::IsDeclarableName(std::string_view name) {
  if (name.size() < 2 || (name[0] != '@' && name[0] != '#' && name[0] != '$')) return false;
  // The second character may be anything but a line break, so "##Depth" passes; "#My Value" fails
  // at its blank.
  if (name[1] == '\n' || name[1] == '\r') return false;
  for (size_t i = 2; i < name.size(); ++i) {
    char c = name[i];
    if (!(c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool CGCodeSystem::IsReservedName(std::string_view name) {
  // AddCodeEntry refuses these names both as code and as name.
  return EqualsNoCase(name, "@FirstToolpathPoint_X") || EqualsNoCase(name, "@FirstToolpathPoint_Y") ||
         EqualsNoCase(name, "@FirstToolpathPoint_Z") || gcode::IsLineFeed(name) ||
         gcode::IsBeginLine(name);
}

std::string CGCodeSystem::ApplyLoadReplaces(std::string_view input) const {
  std::string line(input);
  // Rules run in list order, each on the result of the one before, so a later rule can change text
  // that an earlier one put in.
  for (auto* node = LoadReplaces.GetHead(); node; node = node->GetNext()) {
    const CGLoadReplace& r = node->Value();
    if (r.Pattern.empty()) continue;
    size_t pos = 0;
    while ((pos = gcode::FindNoCase(line, r.Pattern, pos)) != std::string::npos) {
      line.replace(pos, r.Pattern.size(), r.Replacement);
      // The search goes on behind the inserted text; otherwise replacing "X" with "XX" would find
      // its own result again and never end.
      pos += r.Replacement.size();
    }
  }
  return line;
}
