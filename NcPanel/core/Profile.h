#pragma once
// The palette's settings: one CNcPanelProfileInfo per process, loaded from and saved to
// the user's profile "Software\Kelvor\CAM\NcPanel\NcPanelProfileInfo" (the font fields
// one key below it, m_bShowNcSplash in the common profile).
//
// Every value of that profile, including the first-run flag, the syntax colours and
// g_SysVars' precision, is named by a member expression ("m_GCodeEdLF.lfHeight",
// "m_arrSortOrder[1]") that ProfileKey turns into a section and a value name, and is
// stored as the text EncodeValue gives and read back by DecodeValue. Doubles are written
// with '.' whatever the user's locale and read with '.' or ',', so a profile moves
// between locales unharmed.
#include <QFont>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ncpanel {

// The module profile name and the base sections.
inline constexpr const char* kPanelProfile = "NcPanel";
inline constexpr const char* kProfileSection = "NcPanelProfileInfo";
inline constexpr const char* kCommonSection = ".\\Common";

// The section and value name of a member expression below a base section:
// "m_GCodeEdLF.lfHeight" -> ("<base>\m_GCodeEdLF", "lfHeight"); "p->x" -> ("<base>\p", "x");
// "m_arrSortOrder[1]" -> ("<base>", "m_arrSortOrder[1]").
struct ProfileKeyParts {
  std::string section;
  std::string name;
  bool operator==(const ProfileKeyParts&) const = default;
};
ProfileKeyParts ProfileKey(std::string_view expression,
                           std::string_view baseSection = kProfileSection);

// Stored texts: blanks become carets. Doubles use '.' and the shortest exact form.
std::string EncodeValue(int32_t value);
std::string EncodeValue(uint8_t value);
std::string EncodeValue(uint16_t value);
std::string EncodeValue(double value);
std::string EncodeValue(std::string_view value);

// Stored text to member: carets become blanks first. False, with the member left as it
// was, for an empty text, a text that does not convert, a number that is not finite, or
// one outside the member's range.
bool DecodeValue(std::string_view stored, int32_t& out);
bool DecodeValue(std::string_view stored, uint8_t& out);
bool DecodeValue(std::string_view stored, uint16_t& out);
bool DecodeValue(std::string_view stored, double& out);
bool DecodeValue(std::string_view stored, std::string& out);

// One value of the palette's profile by member expression (NcPanel's module profile;
// a base section beginning with '.' is the common profile). Reading answers false and
// leaves the value alone when nothing usable is stored; writing answers false when the
// settings file cannot be written.
template <class T>
bool ReadProfileValue(std::string_view expression, T& value,
                      std::string_view baseSection = kProfileSection);
template <class T>
bool WriteProfileValue(std::string_view expression, const T& value,
                       std::string_view baseSection = kProfileSection);

// The font of the G-code pane, field by field as the profile keeps it: size, angles,
// weight, style flags, character set, quality and face name. The face name is kept whole
// (no length limit).
struct LogFont {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  std::string lfFaceName;
  bool operator==(const LogFont&) const = default;
};

// lfFaceName is the family; lfHeight < 0 the pixel height, > 0 the cell height, 0 the
// default size; lfWeight 700 and above is bold; italic, underline and strike-out are
// flags. The other fields have no QFont counterpart.
QFont LogFontToQFont(const LogFont& lf);
LogFont QFontToLogFont(const QFont& font);

// The seven syntax classes of the G-code pane and their default colours.
struct SyntaxColour {
  const char* key;  // "m_clrGCError"
  uint8_t red, green, blue;
};
const std::array<SyntaxColour, 7>& SyntaxColourDefaults();
// Reads the stored colours over `colours` (a missing value keeps the entry) and writes them.
void LoadSyntaxColours(std::array<SyntaxColour, 7>& colours);
void SaveSyntaxColours(const std::array<SyntaxColour, 7>& colours);

// The first-run flag "bNotFirstRun" and g_SysVars' two precision values.
bool IsNotFirstRun();
void SetNotFirstRun();
void LoadPrecision();
void SavePrecision();

class CNcPanelProfileInfo {
 public:
  CNcPanelProfileInfo() = default;
  virtual ~CNcPanelProfileInfo() = default;

  void EnsureDefaults();
  // Always true: a missing or unusable value leaves its member alone, a failed write
  // is passed over.
  bool Load();
  bool Save();

  LogFont* GetGCodeEdLF() { return &m_GCodeEdLF; }
  double GetPaletteSplitFactor() const { return m_fPaletteSplitFactor; }
  double GetPaletteSplitFactor2() const { return m_fPaletteSplitFactor2; }
  double GetPaletteSplitFactor3() const { return m_fPaletteSplitFactor3; }
  void SetPaletteSplitFactor(double f) { m_fPaletteSplitFactor = f; }
  void SetPaletteSplitFactor2(double f) { m_fPaletteSplitFactor2 = f; }
  void SetPaletteSplitFactor3(double f) { m_fPaletteSplitFactor3 = f; }
  bool IsFlyOutShownInPalette() const {
    return m_bTTip_ShowInPal && (m_bTTip_ShowParams || m_bTTip_ShowGeometry);
  }
  bool IsFlyOutShownInDrawing() const {
    return m_bTTip_ShowInDrawing && (m_bTTip_ShowParams2 || m_bTTip_ShowGeometry2);
  }

  // Every stored setting in the order of loading and saving: f(expression, member, base).
  template <class F>
  void VisitSettings(F&& f);

  int32_t m_bDefaultsSet = 0;
  LogFont m_GCodeEdLF;
  double m_fPaletteSplitFactor = 0.5;
  double m_fPaletteSplitFactor2 = 0.25;
  double m_fPaletteSplitFactor3 = 0.55;
  int32_t m_bGCodeView = 1;
  int32_t m_bPalOpGroupedByTool = 1;
  int32_t m_bAutoApply = 1;
  int32_t m_iPalPropListWidth1 = 100;
  int32_t m_iPalPropListWidth2 = 100;
  int32_t m_bGCodeView_ShowComments = 1;
  int32_t m_bGCodeView_ShowFull = 1;
  std::array<std::string, 3> m_arrSortCriteria;
  std::array<uint16_t, 3> m_arrSortOrder{0, 1, 2};
  std::array<uint16_t, 3> m_arrExpandLevel{1, 1, 0};
  int32_t m_bTTip_ShowParams = 1;
  int32_t m_bTTip_ShowGeometry = 1;
  int32_t m_bTTip_ShowParams2 = 1;
  int32_t m_bTTip_ShowGeometry2 = 1;
  int32_t m_bTTip_ShowInPal = 1;
  int32_t m_bTTip_ShowInDrawing = 1;
  int32_t m_bShowNcSplash = 1;
  int32_t m_iTSPropListWidth1 = 90;
  int32_t m_iTSPropListWidth2 = 90;
  int32_t m_bImperialUnits = 1;
  double m_fAddToolDlgSplitFactor = 0.45;
  int32_t m_iAddToolDlgSearchParamWidth1 = 45;
  int32_t m_iAddToolDlgSearchParamWidth2 = 75;
  int32_t m_iAddToolDlgSearchParamWidth3 = 150;
  int32_t m_iAddToolDlgPropListWidth1 = 165;
  int32_t m_iAddToolDlgPropListWidth2 = 165;
};

// The palette's one instance.
CNcPanelProfileInfo& PanelProfile();

template <class F>
void CNcPanelProfileInfo::VisitSettings(F&& f) {
  const std::string_view base = kProfileSection;
  f("m_GCodeEdLF.lfHeight", m_GCodeEdLF.lfHeight, base);
  f("m_GCodeEdLF.lfWidth", m_GCodeEdLF.lfWidth, base);
  f("m_GCodeEdLF.lfEscapement", m_GCodeEdLF.lfEscapement, base);
  f("m_GCodeEdLF.lfOrientation", m_GCodeEdLF.lfOrientation, base);
  f("m_GCodeEdLF.lfWeight", m_GCodeEdLF.lfWeight, base);
  f("m_GCodeEdLF.lfItalic", m_GCodeEdLF.lfItalic, base);
  f("m_GCodeEdLF.lfUnderline", m_GCodeEdLF.lfUnderline, base);
  f("m_GCodeEdLF.lfStrikeOut", m_GCodeEdLF.lfStrikeOut, base);
  f("m_GCodeEdLF.lfCharSet", m_GCodeEdLF.lfCharSet, base);
  f("m_GCodeEdLF.lfOutPrecision", m_GCodeEdLF.lfOutPrecision, base);
  f("m_GCodeEdLF.lfClipPrecision", m_GCodeEdLF.lfClipPrecision, base);
  f("m_GCodeEdLF.lfQuality", m_GCodeEdLF.lfQuality, base);
  f("m_GCodeEdLF.lfPitchAndFamily", m_GCodeEdLF.lfPitchAndFamily, base);
  f("m_GCodeEdLF.lfFaceName", m_GCodeEdLF.lfFaceName, base);
  f("m_fPaletteSplitFactor", m_fPaletteSplitFactor, base);
  f("m_fPaletteSplitFactor2", m_fPaletteSplitFactor2, base);
  f("m_fPaletteSplitFactor3", m_fPaletteSplitFactor3, base);
  f("m_bGCodeView", m_bGCodeView, base);
  f("m_bAutoApply", m_bAutoApply, base);
  f("m_bPalOpGroupedByTool", m_bPalOpGroupedByTool, base);
  f("m_iPalPropListWidth1", m_iPalPropListWidth1, base);
  f("m_iPalPropListWidth2", m_iPalPropListWidth2, base);
  f("m_bGCodeView_ShowComments", m_bGCodeView_ShowComments, base);
  f("m_bGCodeView_ShowFull", m_bGCodeView_ShowFull, base);
  static constexpr const char* kCriteria[] = {"m_arrSortCriteria[0]", "m_arrSortCriteria[1]",
                                              "m_arrSortCriteria[2]"};
  static constexpr const char* kOrder[] = {"m_arrSortOrder[0]", "m_arrSortOrder[1]",
                                           "m_arrSortOrder[2]"};
  static constexpr const char* kExpand[] = {"m_arrExpandLevel[0]", "m_arrExpandLevel[1]",
                                            "m_arrExpandLevel[2]"};
  for (int i = 0; i < 3; ++i) f(kCriteria[i], m_arrSortCriteria[i], base);
  for (int i = 0; i < 3; ++i) f(kOrder[i], m_arrSortOrder[i], base);
  for (int i = 0; i < 3; ++i) f(kExpand[i], m_arrExpandLevel[i], base);
  f("m_bTTip_ShowParams", m_bTTip_ShowParams, base);
  f("m_bTTip_ShowGeometry", m_bTTip_ShowGeometry, base);
  f("m_bTTip_ShowParams2", m_bTTip_ShowParams2, base);
  f("m_bTTip_ShowGeometry2", m_bTTip_ShowGeometry2, base);
  f("m_bTTip_ShowInPal", m_bTTip_ShowInPal, base);
  f("m_bTTip_ShowInDrawing", m_bTTip_ShowInDrawing, base);
  f("m_bShowNcSplash", m_bShowNcSplash, std::string_view(kCommonSection));
  f("m_iTSPropListWidth1", m_iTSPropListWidth1, base);
  f("m_iTSPropListWidth2", m_iTSPropListWidth2, base);
  f("m_fAddToolDlgSplitFactor", m_fAddToolDlgSplitFactor, base);
  f("m_iAddToolDlgSearchParamWidth1", m_iAddToolDlgSearchParamWidth1, base);
  f("m_iAddToolDlgSearchParamWidth2", m_iAddToolDlgSearchParamWidth2, base);
  f("m_iAddToolDlgSearchParamWidth3", m_iAddToolDlgSearchParamWidth3, base);
  f("m_iAddToolDlgPropListWidth1", m_iAddToolDlgPropListWidth1, base);
  f("m_iAddToolDlgPropListWidth2", m_iAddToolDlgPropListWidth2, base);
  f("m_bImperialUnits", m_bImperialUnits, base);
}

}  // namespace ncpanel
