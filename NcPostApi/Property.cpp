/*
 * Holds typed values (integer, real or string) under a name, notes when they change, and reads and
 * writes them as text blocks. The setters and Assign store a value only when it differs from the
 * held one, moving the old number into the Previous fields and raising Changed, which stays up
 * until ClearChanged or other code lowers it. ToIncrement and Restore work as a pair on those
 * Previous fields, turning an absolute number into a step and back. ReadAttribute and
 * FormatAttribute are the two directions of the text form, and WriteBlock lays out a whole
 * property with them. The map at the end keeps properties by key and keeps each one's name in step
 * with its key.
 */
#include "Property.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "PostTolerance.h"
#include "Text.h"

namespace {
constexpr const char* kModule = "GCodeSystem";
}  // namespace

// The written value stands between double quotes, so one inside it would end it early: a "b" c
// goes out as a 'b' c. Reading the text back does not restore the double quotes.
std::string WithoutDoubleQuotes(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '"') c = '\'';
  return out;
}

// Appends one line such as .Value = "5"; with tabs before the dot and the equals sign. An
// attribute that FormatAttribute does not know throws before anything of that line is added.
void CGDeclaredItem::WriteAttribute(std::string& out, std::string_view attribute) const {
  std::string value;
  if (!FormatAttribute(attribute, value)) {
    ReportAssertion(kModule, 1002, "Attempt to get non-existing member.");
    throw std::logic_error("Attempt to get non-existing member.");
  }
  out += "\t.";
  out += attribute;
  out += "\t= \"";
  out += WithoutDoubleQuotes(value);
  out += "\";";
}

// The name is the heading of the block, outside the braces, and so is not in the attribute list.
// If an attribute throws, the part already written stays in the text.
void CGDeclaredItem::WriteBlockOf(std::string& out, std::initializer_list<const char*> attributes) const {
  out += Name;
  out += "\n{\n";
  for (const char* a : attributes) {
    WriteAttribute(out, a);
    out += "\n";
  }
  out += "}\n";
}

// A change of kind counts as a change even when the number is the same. Setting the held value
// again leaves PreviousInt alone.
void CGProperty::SetInt(int32_t n) {
  if (Kind != KindInt || IntValue != n) {
    PreviousInt = IntValue;
    Kind = KindInt;
    IntValue = n;
    Changed = true;
  }
}

// A difference below the tolerance is dropped and the held value stays. Later values are compared
// with that held one, so a slow drift is taken up once its sum reaches the tolerance.
void CGProperty::SetReal(double x) {
  if (Kind != KindReal || std::fabs(RealValue - x) >= kPostTolerance) {
    PreviousReal = RealValue;
    Kind = KindReal;
    RealValue = x;
    Changed = true;
  }
}

// Case is ignored: setting "abc" over "ABC" keeps the old spelling and does not raise Changed.
void CGProperty::SetString(std::string_view s) {
  if (Kind != KindString || !EqualsNoCase(StringValue, s)) {
    Kind = KindString;
    StringValue = s;
    Changed = true;
  }
}

// Unlike the plain setters, this moves the Previous fields even when the value is the same. With
// 10 held and 4 as previous, SetInt(10) leaves 4, while a variant of 10 makes the previous value
// 10, so a following ToIncrement gives 0. A variant of another type changes only the Previous
// fields.
void CGProperty::SetFromVariant(const com::Variant& v) {
  PreviousInt = IntValue;
  PreviousReal = RealValue;
  switch (v.Type()) {
    case com::VarType::I2:
    case com::VarType::I4:
      SetInt(v.ToI4());
      break;
    case com::VarType::R8:
      SetReal(v.ToDouble());
      break;
    case com::VarType::String:
      SetString(v.StringRef());
      break;
    default:
      break;
  }
}

bool CGProperty::ToVariant(com::Variant& v) const {
  switch (Kind) {
    case KindInt: v = com::Variant(IntValue); return true;
    case KindReal: v = com::Variant(RealValue); return true;
    case KindString: v = com::Variant(StringValue); return true;
    default: return false;
  }
}

// Name and Description are not copied. The flags and colour class are taken over without raising
// Changed, which only a different kind or value does.
void CGProperty::Assign(const CGProperty& other) {
  Scaled = other.Scaled;
  Incremental = other.Incremental;
  NewBlockSet = other.NewBlockSet;
  ColorType = other.ColorType;
  bool differ = Kind != other.Kind;
  if (!differ) {
    switch (Kind) {
      case KindInt: differ = IntValue != other.IntValue; break;
      case KindReal: differ = std::fabs(RealValue - other.RealValue) > kPostTolerance; break;
      case KindString:
        differ = !EqualsNoCase(StringValue, other.StringValue);
        break;
      default: break;
    }
  }
  if (differ) {
    PreviousInt = IntValue;
    PreviousReal = RealValue;
    IntValue = other.IntValue;
    RealValue = other.RealValue;
    StringValue = other.StringValue;
    Kind = other.Kind;
    Changed = true;
  }
}

// Kinds must match, so integer 5 and real 5.0 are unequal, and two properties without a value are
// unequal too.
bool CGProperty::Equals(const CGProperty& other) const {
  if (Kind != other.Kind) return false;
  switch (Kind) {
    case KindInt: return IntValue == other.IntValue;
    case KindReal: return std::fabs(RealValue - other.RealValue) < kPostTolerance;
    case KindString: return EqualsNoCase(StringValue, other.StringValue);
    default: return false;
  }
}

bool CGProperty::EqualsReal(double x) const {
  return Kind == KindReal && std::fabs(RealValue - x) < kPostTolerance;
}

bool CGProperty::EqualsString(std::string_view s) const {
  return Kind == KindString && (StringValue == s || EqualsNoCase(StringValue, s));
}

double CGProperty::NumericValue() const {
  if (Kind == KindInt) return IntValue;
  if (Kind == KindReal) return RealValue;
  ReportAssertion(kModule, 184, "Attemt to retrieve numeric value from non-numeric property.");
  return 0;
}

// Integers and reals compare with each other as doubles. No tolerance applies, so two reals that
// Equals takes as the same can still be ordered here.
bool CGProperty::Less(const CGProperty& other) const {
  if (!IsNumeric() || !other.IsNumeric()) {
    ReportAssertion(kModule, 272, "Attemt to compare non-numeric properties.");
    return false;
  }
  return NumericValue() < other.NumericValue();
}

void CGProperty::Add(const CGProperty& other) {
  if (Kind != other.Kind) {
    ReportAssertion(kModule, 445, "Attempt to add properties with different types");
    return;
  }
  // Only the field of the current kind decides whether the sum is a change, though all three
  // fields are added below.
  switch (Kind) {
    case KindInt: Changed = Changed || other.IntValue != 0; break;
    case KindReal: Changed = Changed || std::fabs(other.RealValue) > kPostTolerance; break;
    case KindString: Changed = Changed || !other.StringValue.empty(); break;
    default: break;
  }
  PreviousInt = IntValue;
  PreviousReal = RealValue;
  StringValue += other.StringValue;
  // Adding as unsigned makes an overflow wrap round, where signed addition would be undefined
  // behaviour.
  IntValue = static_cast<int32_t>(static_cast<uint32_t>(IntValue) + static_cast<uint32_t>(other.IntValue));
  RealValue += other.RealValue;
}

// The result goes through SetReal, so an integer property becomes a real one: integer 5 plus 1 is
// held as real 6. A step below the tolerance leaves a real value as it was.
void CGProperty::AddReal(double x) {
  if (IsNumeric()) SetReal(NumericValue() + x);
}
void CGProperty::SubtractReal(double x) {
  if (IsNumeric()) SetReal(NumericValue() - x);
}
void CGProperty::MultiplyReal(double x) {
  if (IsNumeric()) SetReal(NumericValue() * x);
}
void CGProperty::DivideReal(double x) {
  // A divisor within the tolerance of zero is ignored and the value stays.
  if (IsNumeric() && std::fabs(x) > kPostTolerance) SetReal(NumericValue() * (1 / x));
}

// Works as a postfix ++: returns the state before the step. Only an integer is stepped, wrapping
// from 2147483647 to -2147483648.
CGProperty CGProperty::Increment() {
  CGProperty before;
  before.Name = Name;
  before.Assign(*this);
  // Assign has just set these three fields on the copy as for a fresh change, so they are put back
  // to the source's own.
  before.Changed = Changed;
  before.PreviousInt = PreviousInt;
  before.PreviousReal = PreviousReal;
  if (Kind == KindInt)
    IntValue = static_cast<int32_t>(static_cast<uint32_t>(IntValue) + 1u);
  else
    ReportAssertion(kModule, 495, "Ivalid property for ++ operation");
  return before;
}

std::string CGProperty::ToText() const {
  // Room for the longest %f text of a double, a little over 300 characters.
  char buf[512];
  switch (Kind) {
    case KindInt: return Name + " = " + std::to_string(IntValue);
    case KindReal: std::snprintf(buf, sizeof buf, "%f", RealValue); return Name + " = " + buf;
    case KindString: return Name + " = " + StringValue;
    default: return Name + " = NULL";
  }
}

void CGProperty::Remember() {
  PreviousInt = IntValue;
  PreviousReal = RealValue;
}

// Replaces the absolute number with its distance from the previous one, keeping the absolute in
// the snapshot. With 25 held and 10 as previous, the value becomes 15 and the snapshot 25. Call
// Restore before calling this again, or the snapshot will hold the step instead of the absolute.
void CGProperty::ToIncrement() {
  if (Kind == KindInt) {
    SnapshotKind = KindInt;
    SnapshotInt = IntValue;
  } else if (Kind == KindReal) {
    SnapshotKind = KindReal;
    SnapshotReal = RealValue;
  } else if (Kind == KindString) {
    SnapshotKind = KindString;
  }
  if (Kind == KindInt)
    IntValue = static_cast<int32_t>(static_cast<uint32_t>(IntValue) - static_cast<uint32_t>(PreviousInt));
  else if (Kind == KindReal)
    RealValue -= PreviousReal;
}

// Puts the absolute number back as both value and previous, so the next step is measured from it:
// after the 25 above, setting 40 and calling ToIncrement gives 15. Without a snapshot of the same
// kind the numbers stay as they are.
void CGProperty::Restore() {
  if (Kind == KindInt && SnapshotKind == KindInt) {
    IntValue = PreviousInt = SnapshotInt;
  } else if (Kind == KindReal && SnapshotKind == KindReal) {
    RealValue = PreviousReal = SnapshotReal;
  }
  SnapshotKind = KindNone;
}

// Order matters: Type must be read before Value, because the kind decides how the value's text is
// parsed. WriteBlock writes them in that order.
bool CGProperty::ReadAttribute(std::string_view attribute, const std::string& text) {
  if (EqualsNoCase(attribute, "Name")) {
    Name = text;
    // The built-in description only fills a gap; one read from the text, before or after the name,
    // wins.
    if (Description.empty()) Description = gcode::BuiltInDescription(text);
    return true;
  }
  if (EqualsNoCase(attribute, "Description")) {
    Description = text;
    return true;
  }
  if (EqualsNoCase(attribute, "ColorType")) {
    ColorType = gcode::ColorClassFromName(text);
    return true;
  }
  if (EqualsNoCase(attribute, "Type")) {
    // Only the flags are kept: the text is written again from them.
    const std::string type = gcode::ToUpperAscii(text);
    Scaled = type.find("_SCL_") != std::string::npos;
    Incremental = type.find("_INC_") != std::string::npos;
    NewBlockSet = type.find("_NEWBS_") != std::string::npos;
    // If several kinds are named the last test wins, string over real over integer. If none is,
    // the kind stays as it was.
    if (type.find("_INT_") != std::string::npos) Kind = KindInt;
    if (type.find("_FLT_") != std::string::npos) Kind = KindReal;
    if (type.find("_STR_") != std::string::npos) Kind = KindString;
    return true;
  }
  if (EqualsNoCase(attribute, "Value")) {
    if (Kind == KindNone) return false;
    if (Kind == KindInt) {
      int32_t n = 0;
      gcode::TextToInteger(text, n);
      SetInt(n);
    } else if (Kind == KindReal) {
      double x = 0;
      gcode::TextToDouble(text, x);
      SetReal(x);
    } else {
      SetString(text);
    }
    // This property is kept as an integer whatever type was declared for it; a value of another
    // kind becomes 0.
    if (EqualsNoCase(Name, "@GCSFileVersion") && Kind != KindInt) {
      Kind = KindInt;
      IntValue = 0;
    }
    return true;
  }
  return false;
}

bool CGProperty::FormatAttribute(std::string_view attribute, std::string& text) const {
  if (EqualsNoCase(attribute, "Name")) {
    text = Name;
  } else if (EqualsNoCase(attribute, "Description")) {
    text = Description;
  } else if (EqualsNoCase(attribute, "ColorType")) {
    text = gcode::ColorClassName(ColorType);
  } else if (EqualsNoCase(attribute, "Type")) {
    // Each mark carries its own underscores, so a scaled integer is written as _INT__SCL_, which
    // ReadAttribute finds by searching for each mark.
    text = Kind == KindInt ? "_INT_" : Kind == KindReal ? "_FLT_" : Kind == KindString ? "_STR_" : "";
    if (Scaled) text += "_SCL_";
    if (Incremental) text += "_INC_";
    if (NewBlockSet) text += "_NEWBS_";
  } else if (EqualsNoCase(attribute, "Value")) {
    text = Kind == KindInt    ? std::to_string(IntValue)
           : Kind == KindReal ? gcode::FormatReal4(RealValue)
           : Kind == KindString ? StringValue
                                : std::string();
  } else {
    return false;
  }
  return true;
}

void CGProperty::WriteBlock(std::string& text) const {
  WriteBlockOf(text, {"Description", "Type", "Value", "ColorType"});
}

// The array has kKnownCount places: more names than that do not compile, while fewer leave empty
// names at the end.
const std::string_view CGPropertyMap::kKnownNames[kKnownCount] = {
    "@Current_X",
    "@Current_Y",
    "@Current_Z",
    "@Moving",
    "@CurrentMoveSequence",
    "@Axis_I",
    "@Axis_J",
    "@ArcCenterX",
    "@ArcCenterY",
    "@ArcRadius",
    "@MillEntryType",
    "@Feed",
    "@GraphicID",
    "@Dimensioning",
    "@Current_Dimensioning_Act",
    "@DimensioningCopy",
    "@Current_Dimensioning_ActCopy",
    "@IsToolTappingHead",
    "@WriteGCodeInGraphics",
    "@MachineMode",
    "@MachineKind",
    "@ProgramCoordFactor",
    "@DrawingCoordFactor",
    "@GCOOModalGCodes",
    "@CoordOffset_X",
    "@CoordOffset_Y",
    "@CoordOffset_Z",
    "@ReferencePoint_X",
    "@ReferencePoint_Y",
    "@ReferencePoint_Z",
    "@ToolReferencePoint_X",
    "@ToolReferencePoint_Y",
    "@FirstToolpathPoint_X",
    "@FirstToolpathPoint_Y",
    "@FirstToolpathPoint_Z",
    "@FinalZBottom"};

CGPropertyMap::Entry* CGPropertyMap::GetOrCreate(std::string_view key) {
  Entry* e = StringHashMap<CGProperty>::GetOrCreate(key);
  if (e) e->Value().SetName(key);
  return e;
}

// Assign leaves the name alone, so the entry is named after its key and not after the property the
// value came from.
CGPropertyMap::Entry* CGPropertyMap::Set(std::string_view key, const CGProperty& value) {
  Entry* e = GetOrCreateHere(key);
  if (e) {
    e->Value().Assign(value);
    e->Value().SetName(key);
  }
  return e;
}

void CGPropertyMap::ClearChanged() {
  CGPropertyMapIterator it(this);
  for (CGProperty* p = it.FirstValue(); p; p = it.NextValue()) p->Changed = false;
}
