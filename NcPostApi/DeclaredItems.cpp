#include "DeclaredItems.h"

#include "CodeSystem.h"
#include "DeclTokenizer.h"
#include "Command.h"
#include "Text.h"

using gcode::Trim;

bool CGCodeListEntry::Parse(std::string_view input, const CGCodeSystem& system) {
  std::string text = Trim(input);
  if (text.empty()) return false;
  if (text[0] == '+') {
    Forced = true;
    text = Trim(text.substr(1));
  }
  if (text.size() < 2) return false;
  if (text[0] == '#') {
    if (!system.HasAction(text)) return false;
    EntryKind = KindCode;
    CodeName = text;
    FindRoles();
    return true;
  }
  if (text[0] != '@') return false;
  std::string name = text, valueText;
  size_t eq = text.find('=');
  if (eq != std::string::npos) {
    name = Trim(text.substr(0, eq));
    valueText = Trim(text.substr(eq + 1));
  }
  const CGProperty* base = system.BaseProperty(name);
  if (!base) return false;
  if (eq != std::string::npos) {
    HasValue = true;
    if (!valueText.empty() && valueText[0] == '@') {
      ValueIsProperty = true;
      ValueProperty = valueText;
    } else if (base->Kind == CGProperty::KindInt) {
      int32_t n = 0;
      if (!gcode::TextToInteger(valueText, n)) return false;
      Value = com::Variant(n);
    } else if (base->Kind == CGProperty::KindReal) {
      double x = 0;
      if (!gcode::TextToDouble(valueText, x)) return false;
      Value = com::Variant(x);
    } else if (base->Kind == CGProperty::KindString) {
      Value = com::Variant(valueText);
    }
  }
  if (gcode::IsCommentProperty(name)) {
    EntryKind = KindComment;
    CommentProperty = name;
  } else {
    EntryKind = KindProperty;
    PropertyName = name;
  }
  FindRoles();
  return true;
}

void CGCodeListEntry::FindRoles() {
  if (EntryKind == KindCode) {
    LineFeed = gcode::IsLineFeed(CodeName);
    ReturnHome = EqualsNoCase(CodeName, "#ReturnHome");
    MoveCode = gcode::IsMoveCode(CodeName);
    return;
  }
  if (EntryKind != KindProperty) return;
  LineNumber = gcode::IsLineNumber(PropertyName);
  GeometryWord = gcode::IsGeometryWord(PropertyName);
  static const char* const firstPoint[] = {"@FirstToolpathPoint_X", "@FirstToolpathPoint_Y",
                                           "@FirstToolpathPoint_Z"};
  static const char* const current[] = {"@Current_X", "@Current_Y", "@Current_Z"};
  std::string_view written = PropertyName;
  for (int8_t axis = 0; axis < 3; ++axis)
    if (EqualsNoCase(PropertyName, firstPoint[axis])) {
      FirstPointAxis = axis;
      written = current[axis];
    }
  if (gcode::IsCurrentX(written) || gcode::IsArcCenterX(written))
    OffsetAxis = 0;
  else if (gcode::IsCurrentY(written) || gcode::IsArcCenterY(written))
    OffsetAxis = 1;
  else if (gcode::IsCurrentZ(written) || EqualsNoCase(written, "@FinalZBottom") ||
           EqualsNoCase(written, "@ClearZPlane") || EqualsNoCase(written, "@RapidZPlane") ||
           EqualsNoCase(written, "@MaterialZTop"))
    // Absolute Z levels of the cycles move with the part zero like the tool does.
    OffsetAxis = 2;
}

std::string CGCodeListEntry::DisplayName() const {
  switch (EntryKind) {
    case KindCode: return CodeName;
    case KindProperty: return PropertyName;
    case KindComment: return CommentProperty;
    default: return {};
  }
}

CGCommand* CGCodeListEntry::ToCommand(const CGCodeSystem& system, CGPropertyMap& properties) const {
  if (EntryKind == KindCode) {
    auto* word = new CGCommand(CodeName);
    word->Flags = CGCommand::FlagCode;
    return word;
  }
  if (EntryKind != KindProperty) return nullptr;
  auto* word = new CGCommand(PropertyName);
  word->Value.Name = PropertyName;
  if (const CGProperty* base = system.BaseProperty(PropertyName)) word->Value.Assign(*base);
  if (ValueIsProperty)
    word->Value.Assign(*properties.Get(ValueProperty));
  else
    word->Value.SetFromVariant(Value);
  word->Flags = CGCommand::FlagValue;
  return word;
}

void CGCodeList::SetText(std::string_view text) {
  Text = text;
  Entries.RemoveAll(true);
  Cursor.Reset();
  SavedCursor.Reset();
  Cursor.before = SavedCursor.before = false;
}

void CGCodeList::SetCodes(const std::vector<std::string>& codes) {
  std::string text;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i) text += ", ";
    text += EqualsNoCase(codes[i], "Line_End") ? std::string("#LineFeed") : codes[i];
  }
  SetText(text);
}

void CGCodeList::Parse() {
  if (Entries.IsEmpty() && !Text.empty() && Owner) {
    std::string rest = Text + ",";
    std::string entryText;
    while (!rest.empty() && gcode::NextToken(rest, entryText, ",", true)) {
      CGCodeListEntry entry;
      if (entry.Parse(entryText, *Owner)) Entries.AddNew(entry);
    }
  }
}

void CGCodeList::BeginEntries() {
  Parse();
  Cursor.Reset();
  Cursor.before = true;
}

std::vector<const CGCodeListEntry*> CGCodeList::AllEntries() {
  BeginEntries();
  std::vector<const CGCodeListEntry*> out;
  for (auto* e = NextEntry(); e; e = NextEntry()) out.push_back(e);
  return out;
}

void CGSequenceItem::CopyFrom(const CGSequenceItem& source) {
  if (this == &source) return;
  SetText(source.Text);
  Name = source.Name;
  Mode = source.Mode;
  Description = source.Description;
  Type = source.Type;
}

bool CGSequenceItem::ReadAttribute(std::string_view attribute, const std::string& text) {
  if (EqualsNoCase(attribute, "Name")) {
    Name = text;
    if (Description.empty()) Description = gcode::BuiltInDescription(text);
  } else if (EqualsNoCase(attribute, "Mode")) {
    Mode = text;
  } else if (EqualsNoCase(attribute, "Description")) {
    Description = text;
  } else if (EqualsNoCase(attribute, "Type")) {
    Type = text;
  } else if (EqualsNoCase(attribute, "Sequence")) {
    SetText(text);
  } else {
    return false;
  }
  return true;
}

bool CGSequenceItem::FormatAttribute(std::string_view attribute, std::string& text) const {
  if (EqualsNoCase(attribute, "Name")) text = Name;
  else if (EqualsNoCase(attribute, "Mode")) text = Mode;
  else if (EqualsNoCase(attribute, "Description")) text = Description;
  else if (EqualsNoCase(attribute, "Type")) text = Type;
  else if (EqualsNoCase(attribute, "Sequence")) text = Text;
  else return false;
  return true;
}

void CGSequenceItem::WriteBlock(std::string& text) const {
  WriteBlockOf(text, {"Type", "Description", "Mode", "Sequence"});
}

void CGActionItem::CopyFrom(const CGActionItem& source) {
  if (this == &source) return;
  SetText(source.Text);
  Name = source.Name;
  ControlProperty = source.ControlProperty;
  ChangeControlProperty = source.ChangeControlProperty;
}

bool CGActionItem::ReadAttribute(std::string_view attribute, const std::string& text) {
  if (EqualsNoCase(attribute, "Name")) {
    Name = text;
    if (Description.empty()) Description = gcode::BuiltInDescription(text);
  } else if (EqualsNoCase(attribute, "ColorType")) {
    ColorType = gcode::ColorClassFromName(text);
  } else if (EqualsNoCase(attribute, "ControlProperty")) {
    ControlProperty = text;
  } else if (EqualsNoCase(attribute, "Description")) {
    Description = text;
  } else if (EqualsNoCase(attribute, "Actions")) {
    SetText(text);
  } else if (EqualsNoCase(attribute, "ChangeControlProperty")) {
    ChangeControlProperty = EqualsNoCase(text, "true");
  } else {
    return false;
  }
  return true;
}

bool CGActionItem::FormatAttribute(std::string_view attribute, std::string& text) const {
  if (EqualsNoCase(attribute, "Name")) text = Name;
  else if (EqualsNoCase(attribute, "ColorType")) text = gcode::ColorClassName(ColorType);
  else if (EqualsNoCase(attribute, "ControlProperty")) text = ControlProperty;
  else if (EqualsNoCase(attribute, "Description")) text = Description;
  else if (EqualsNoCase(attribute, "Actions")) text = Text;
  else if (EqualsNoCase(attribute, "ChangeControlProperty")) text = ChangeControlProperty ? "true" : "false";
  else return false;
  return true;
}

void CGActionItem::WriteBlock(std::string& text) const {
  WriteBlockOf(text, {"Description", "ControlProperty", "ChangeControlProperty", "Actions", "ColorType"});
}

bool CGOperationPropertiesItem::ReadAttribute(std::string_view attribute, const std::string& text) {
  if (EqualsNoCase(attribute, "Name")) {
    Name = text;
    return true;
  }
  std::string key = "@" + std::string(attribute);
  for (auto& pair : Pairs) {
    if (EqualsNoCase(pair.first, key)) {
      pair.second = text;
      return true;
    }
  }
  Pairs.emplace_back(key, text);
  return true;
}

bool CGOperationPropertiesItem::FormatAttribute(std::string_view attribute, std::string& text) const {
  if (EqualsNoCase(attribute, "Name")) {
    text = Name;
    return true;
  }
  for (const auto& pair : Pairs) {
    if (EqualsNoCase(pair.first, attribute)) {
      text = pair.second;
      return true;
    }
  }
  return false;
}

void CGOperationPropertiesItem::WriteBlock(std::string& text) const {
  text += "OperationProperties ";
  // The type is written as it was read: one token, or else a quoted string.
  DeclTokenizer tokens;
  tokens.SetSource(&OperationType);
  DeclToken first, second;
  bool plain = tokens.ReadToken(first) && first.text == OperationType &&
               (first.kind == DeclToken::Word || first.kind == DeclToken::Name) && !tokens.ReadToken(second);
  text += plain ? OperationType : "\"" + WithoutDoubleQuotes(OperationType) + "\"";
  text += "\n{\n";
  for (const auto& pair : Pairs) {
    std::string_view key = pair.first;
    if (!key.empty() && key[0] == '@') key.remove_prefix(1);
    text += "\t.";
    text += key;
    text += "\t= \"";
    text += WithoutDoubleQuotes(pair.second);
    text += "\";\n";
  }
  text += "}\n";
}
