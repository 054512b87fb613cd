/*
 * Carries settings between typed variables and the text values of an ini-style profile. On the way
 * out, ProfileKey finds the place, EncodeValue makes the text and SaveIniString writes it; on the
 * way in, LoadIniText fetches the text and DecodeValue changes the variable only if the whole text
 * is usable. That is why defaults must be in place before a load. The module profile is shared
 * state, so public entry points select it with PanelProfileScope, while LoadMember and StoreMember
 * rely on a scope that is already open. The settings object walks one member list, VisitSettings,
 * for both directions, which keeps the names read and written the same.
 */
#include "Profile.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "IniStrings.h"
#include "Numbers.h"
#include "PanelTexts.h"

namespace ncpanel {

namespace {

// The longest stored text that is converted; the rest is cut.
constexpr size_t kMaxStoredText = 1024;

// The cut is made on the stored text, before RestoreSpace converts it.
std::string Unstored(std::string_view stored) {
  return common::RestoreSpace(stored.substr(0, std::min(stored.size(), kMaxStoredText)));
}

// The result is a view into the argument, so the text behind it must outlive it. For "  12 " the
// first kept index is 2 and the last 3, giving length 2; a text of blanks and tabs alone gives an
// empty view.
std::string_view Trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// A whole decimal integer (sign allowed) within [lo, hi].
bool ParseInteger(std::string_view stored, int64_t lo, int64_t hi, int64_t& out) {
  const std::string text = Unstored(stored);
  const std::string_view t = Trimmed(text);
  if (t.empty()) return false;
  std::string_view digits = t;
  // from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
  if (digits.front() == '+') digits.remove_prefix(1);
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // The end check refuses trailing characters, as in "12px", and ec reports a number too large for
  // 64 bits. out is assigned only after these tests, so a refused text leaves it untouched.
  if (ec != std::errc() || end != digits.data() + digits.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Parsing in 64 bits and checking against T's limits comes before the cast: "300" for a uint8_t is
// refused instead of wrapping to 44.
template <class T>
bool DecodeInteger(std::string_view stored, T& out) {
  int64_t v = 0;
  if (!ParseInteger(stored, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v))
    return false;
  out = static_cast<T>(v);
  return true;
}

// Writes a member's stored text.
template <class T>
void StoreMember(std::string_view expression, const T& value, std::string_view base) {
  // The result of the write is not passed on; WriteProfileValue makes the same call and reports
  // it.
  const ProfileKeyParts key = ProfileKey(expression, base);
  common::SaveIniString(key.section.c_str(), key.name.c_str(), EncodeValue(value).c_str());
}

// Reads a member from its stored text; false leaves it alone.
template <class T>
bool LoadMember(std::string_view expression, T& value, std::string_view base) {
  const ProfileKeyParts key = ProfileKey(expression, base);
  const std::string stored = common::LoadIniText(key.section.c_str(), key.name.c_str());
  return DecodeValue(stored, value);
}

// The palette's own profile for the length of one access, the previous one restored
// afterwards (the options dialog and the first-run check run in other modules).
class PanelProfileScope {
 public:
  // The previous name is copied before the switch, and the destructor puts it back on early
  // returns and exceptions too.
  PanelProfileScope() : previous_(common::GetModuleProfile()) {
    common::SetModuleProfile(kPanelProfile);
  }
  ~PanelProfileScope() { common::SetModuleProfile(previous_); }
  // A copy would restore the profile a second time, at the end of its own life.
  PanelProfileScope(const PanelProfileScope&) = delete;
  PanelProfileScope& operator=(const PanelProfileScope&) = delete;

 private:
  std::string previous_;
};

}  // namespace

// The last dot decides, and an arrow counts only when there is no dot: "a.b.c" gives the section
// "<base>\a.b" and the name "c". With nothing before the dot, the section stays the base; an arrow
// at the very start is not split, so the whole expression is the name.
ProfileKeyParts ProfileKey(std::string_view expression, std::string_view baseSection) {
  ProfileKeyParts key{std::string(baseSection), std::string(expression)};
  std::string_view sub;
  if (const auto dot = expression.rfind('.'); dot != std::string_view::npos) {
    sub = expression.substr(0, dot);
    key.name = std::string(expression.substr(dot + 1));
  } else if (const auto arrow = expression.find("->");
             arrow != std::string_view::npos && arrow > 0) {
    sub = expression.substr(0, arrow);
    key.name = std::string(expression.substr(arrow + 2));
  }
  if (!sub.empty()) key.section += "\\" + std::string(sub);
  return key;
}

std::string EncodeValue(int32_t value) {
  return std::to_string(value);
}
// to_string promotes the byte to int, so 65 is stored as "65" and not as a letter.
std::string EncodeValue(uint8_t value) {
  return std::to_string(value);
}
std::string EncodeValue(uint16_t value) {
  return std::to_string(value);
}
std::string EncodeValue(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}
std::string EncodeValue(std::string_view value) {
  return common::ReplaceSpace(value);
}

bool DecodeValue(std::string_view stored, int32_t& out) {
  return DecodeInteger(stored, out);
}
bool DecodeValue(std::string_view stored, uint8_t& out) {
  return DecodeInteger(stored, out);
}
bool DecodeValue(std::string_view stored, uint16_t& out) {
  return DecodeInteger(stored, out);
}

bool DecodeValue(std::string_view stored, double& out) {
  // Trimmed looks into the temporary that Unstored returns, so the string is copied within this
  // one statement, while the temporary still exists.
  std::string text(Trimmed(Unstored(stored)));
  if (text.empty()) return false;
  // Either decimal separator: a profile written under a ',' locale reads under '.'.
  if (text.find('.') == std::string::npos)
    for (char& c : text)
      if (c == ',') c = '.';
  const char* first = text.data();
  if (*first == '+') ++first;
  double v = 0;
  const auto [end, ec] =
      std::from_chars(first, text.data() + text.size(), v, std::chars_format::general);
  // from_chars also accepts "inf" and "nan", hence the isfinite test. A text with both separators,
  // such as "1,234.5", keeps its comma, stops the parse there and is refused.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Blanks at the ends are kept, unlike with numbers. An empty text counts as no value, so a string
// saved empty does not clear the member on the next load.
bool DecodeValue(std::string_view stored, std::string& out) {
  std::string text = Unstored(stored);
  if (text.empty()) return false;
  out = std::move(text);
  return true;
}

template <class T>
bool ReadProfileValue(std::string_view expression, T& value, std::string_view baseSection) {
  PanelProfileScope scope;
  return LoadMember(expression, value, baseSection);
}

template <class T>
bool WriteProfileValue(std::string_view expression, const T& value, std::string_view baseSection) {
  PanelProfileScope scope;
  const ProfileKeyParts key = ProfileKey(expression, baseSection);
  return common::SaveIniString(key.section.c_str(), key.name.c_str(), EncodeValue(value).c_str()) !=
         0;
}

// The template bodies are in this file, so other files can link only against the types listed
// here. A further type needs its two lines here as well as an EncodeValue and a DecodeValue
// overload.
template bool ReadProfileValue(std::string_view, int32_t&, std::string_view);
template bool ReadProfileValue(std::string_view, uint8_t&, std::string_view);
template bool ReadProfileValue(std::string_view, uint16_t&, std::string_view);
template bool ReadProfileValue(std::string_view, double&, std::string_view);
template bool ReadProfileValue(std::string_view, std::string&, std::string_view);
template bool WriteProfileValue(std::string_view, const int32_t&, std::string_view);
template bool WriteProfileValue(std::string_view, const uint8_t&, std::string_view);
template bool WriteProfileValue(std::string_view, const uint16_t&, std::string_view);
template bool WriteProfileValue(std::string_view, const double&, std::string_view);
template bool WriteProfileValue(std::string_view, const std::string&, std::string_view);

QFont LogFontToQFont(const LogFont& lf) {
  QFont font;
  if (!lf.lfFaceName.empty()) font.setFamily(QString::fromStdString(lf.lfFaceName));
  // The sign is dropped, so -16 and 16 both give 16 pixels. Zero is skipped because a pixel size
  // must be positive, and the font keeps its default size.
  if (lf.lfHeight != 0) font.setPixelSize(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight);
  font.setBold(lf.lfWeight >= 700);
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  return font;
}

// QFont reports a pixel size of -1 when its size was set in points; the points are then converted
// at 96 dots per inch, so 12 pt becomes -16 and 10 pt, rounded, -13. Weights collapse to 700 or
// 400, and fields not set here stay 0.
LogFont QFontToLogFont(const QFont& font) {
  LogFont lf;
  lf.lfFaceName = font.family().toStdString();
  if (font.pixelSize() > 0)
    lf.lfHeight = -font.pixelSize();
  else if (font.pointSizeF() > 0)
    lf.lfHeight = -static_cast<int32_t>(std::lround(font.pointSizeF() * 96.0 / 72.0));
  lf.lfWeight = font.bold() ? 700 : 400;
  lf.lfItalic = font.italic() ? 1 : 0;
  lf.lfUnderline = font.underline() ? 1 : 0;
  lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
  return lf;
}

const std::array<SyntaxColour, 7>& SyntaxColourDefaults() {
  static const std::array<SyntaxColour, 7> kDefaults{{
      {"m_clrGCUnknown", 0, 0, 0},
      {"m_clrGCError", 255, 0, 0},
      {"m_clrGCGCode", 128, 128, 0},
      {"m_clrGCMCode", 0, 0, 255},
      {"m_clrGCGeometry", 255, 128, 64},
      {"m_clrGCParameter", 0, 64, 128},
      {"m_clrGCComment", 64, 128, 128},
  }};
  return kDefaults;
}

// The three components are read separately, so a colour can end up part stored and part what the
// caller passed in; fill the array first, for instance from SyntaxColourDefaults.
// "m_clrGCError.Red" is the value "Red" in the section "NcPanelProfileInfo\m_clrGCError".
void LoadSyntaxColours(std::array<SyntaxColour, 7>& colours) {
  PanelProfileScope scope;
  for (SyntaxColour& c : colours) {
    const std::string key = c.key;
    LoadMember(key + ".Red", c.red, kProfileSection);
    LoadMember(key + ".Green", c.green, kProfileSection);
    LoadMember(key + ".Blue", c.blue, kProfileSection);
  }
}

void SaveSyntaxColours(const std::array<SyntaxColour, 7>& colours) {
  PanelProfileScope scope;
  for (const SyntaxColour& c : colours) {
    const std::string key = c.key;
    StoreMember(key + ".Red", c.red, kProfileSection);
    StoreMember(key + ".Green", c.green, kProfileSection);
    StoreMember(key + ".Blue", c.blue, kProfileSection);
  }
}

// A missing or unreadable flag leaves the 0, which means that this is the first run.
bool IsNotFirstRun() {
  int32_t flag = 0;
  ReadProfileValue("bNotFirstRun", flag);
  return flag != 0;
}

void SetNotFirstRun() {
  // The braces fix T as int32_t, one of the instantiated types.
  WriteProfileValue("bNotFirstRun", int32_t{1});
}

// The locals start from the current values, so a precision that is not stored stays as it is. The
// first is looked up as "nDblUIPrecision" in the section ".\Common\g_SysVars".
void LoadPrecision() {
  int32_t precision = common::g_SysVars.nDblUIPrecision;
  int32_t full = common::g_SysVars.bDblUIFullPrecision;
  ReadProfileValue("g_SysVars.nDblUIPrecision", precision, kCommonSection);
  ReadProfileValue("g_SysVars.bDblUIFullPrecision", full, kCommonSection);
  common::g_SysVars.nDblUIPrecision = precision;
  common::g_SysVars.bDblUIFullPrecision = full;
}

void SavePrecision() {
  WriteProfileValue("g_SysVars.nDblUIPrecision", int32_t{common::g_SysVars.nDblUIPrecision},
                    kCommonSection);
  WriteProfileValue("g_SysVars.bDblUIFullPrecision", int32_t{common::g_SysVars.bDblUIFullPrecision},
                    kCommonSection);
}

// Works once per object: the first call overwrites members set before it, and later calls leave
// loaded or edited values alone.
void CNcPanelProfileInfo::EnsureDefaults() {
  if (m_bDefaultsSet) return;
  // Without a menu font family, the editor font stays an all-zero LogFont with an empty face name,
  // so hMenuFont has to be set before the first call to be picked up.
  m_GCodeEdLF = LogFont{};
  if (!common::g_SysVars.hMenuFont.family().isEmpty())
    m_GCodeEdLF = QFontToLogFont(common::g_SysVars.hMenuFont);
  m_fPaletteSplitFactor = 0.5;
  m_fPaletteSplitFactor2 = 0.25;
  m_fPaletteSplitFactor3 = 0.55;
  m_bGCodeView = m_bAutoApply = m_bPalOpGroupedByTool = 1;
  m_bGCodeView_ShowComments = m_bGCodeView_ShowFull = 1;
  m_iPalPropListWidth1 = m_iPalPropListWidth2 = 100;
  // The criteria are empty until this point, because their names come from the text table and have
  // no in-class default.
  m_arrSortCriteria = {PanelText(text::kCriterionPart), PanelText(text::kCriterionTool),
                       PanelText(text::kCriterionOperation)};
  m_arrSortOrder = {0, 1, 2};
  m_arrExpandLevel = {1, 1, 0};
  m_bTTip_ShowParams = m_bTTip_ShowGeometry = m_bTTip_ShowParams2 = m_bTTip_ShowGeometry2 = 1;
  m_bTTip_ShowInPal = m_bTTip_ShowInDrawing = m_bShowNcSplash = 1;
  m_iTSPropListWidth1 = m_iTSPropListWidth2 = 90;
  m_bImperialUnits = 1;
  m_fAddToolDlgSplitFactor = 0.45;
  m_iAddToolDlgSearchParamWidth1 = 45;
  m_iAddToolDlgSearchParamWidth2 = 75;
  m_iAddToolDlgSearchParamWidth3 = 150;
  m_iAddToolDlgPropListWidth1 = m_iAddToolDlgPropListWidth2 = 165;
  // Set last, so that if a text lookup throws, the next call starts over.
  m_bDefaultsSet = 1;
}

bool CNcPanelProfileInfo::Load() {
  EnsureDefaults();
  PanelProfileScope scope;
  // A split factor outside the open interval (0.01, 0.99), stored or not, is its default.
  const auto holdSplit = [](double& factor, double def) {
    // Written as a negated range test so that NaN, which fails every comparison, also falls back
    // to the default.
    if (!(factor > 0.01 && factor < 0.99)) factor = def;
  };
  // The lambda is instantiated for several member types, so the split factors are recognised by
  // address through void*. The range check follows the read at once and also covers a value that
  // was not stored.
  VisitSettings([&](std::string_view expression, auto& member, std::string_view base) {
    LoadMember(expression, member, base);
    if (&member == static_cast<void*>(&m_fPaletteSplitFactor))
      holdSplit(m_fPaletteSplitFactor, 0.5);
    if (&member == static_cast<void*>(&m_fPaletteSplitFactor2))
      holdSplit(m_fPaletteSplitFactor2, 0.25);
    if (&member == static_cast<void*>(&m_fPaletteSplitFactor3))
      holdSplit(m_fPaletteSplitFactor3, 0.55);
    if (&member == static_cast<void*>(&m_fAddToolDlgSplitFactor))
      holdSplit(m_fAddToolDlgSplitFactor, 0.45);
  });
  // Any nonzero number becomes 1, so a stored 5 is held as 1.
  m_bImperialUnits = m_bImperialUnits ? 1 : 0;
  return true;
}

// Defaults come first here too: saving an object that was never loaded writes them over the stored
// settings.
bool CNcPanelProfileInfo::Save() {
  EnsureDefaults();
  PanelProfileScope scope;
  VisitSettings([](std::string_view expression, const auto& member, std::string_view base) {
    StoreMember(expression, member, base);
  });
  return true;
}

// Created on the first call; until Load or Save runs, it holds only the in-class values.
CNcPanelProfileInfo& PanelProfile() {
  static CNcPanelProfileInfo instance;
  return instance;
}

}  // namespace ncpanel
