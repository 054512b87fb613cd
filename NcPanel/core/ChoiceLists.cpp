/*
 * Finds the choice list of an operation property and turns stored values into the labels shown for
 * them. A table maps each key to a numbered panel text, a fixed text or the list of work offsets,
 * which is built on each request. Both public functions go through the same lookup, so editing and
 * display agree.
 */
#include "ChoiceLists.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "Numbers.h"
#include "PanelTexts.h"
#include "StoreAccess.h"

namespace ncpanel {

namespace {

struct ChoiceRow {
  const char* key;
  int32_t textId;         // 0: the fixed text
  const char* fixedText;  // when textId is 0
};

// A row with neither a number nor a fixed text stands for the work offsets.
constexpr std::array<ChoiceRow, 20> kChoices = {{
    {"CAM_MillEntryMethod", 57810, nullptr},
    {"CAM_MillTrajectoryType", 57811, nullptr},
    {"CAM_MillFinishPass", 57812, nullptr},
    {"CAM_MillCutDirection", 57813, nullptr},
    {"CAM_BoreCicle", 0, "G82|G85|G86|G87|G88|G89|\nG82|G85|G86|G87|G88|G89|"},
    {"CAM_DrillCicle", 0, "G73|G83|G81|\nG73|G83|G81|"},
    {"CAM_TapCicle", 0, "G74|G84|\nG74|G84|"},
    {"CAM_TapHeadDirection", 57817, nullptr},
    {"CAM_MillLineLineFillet", 57818, nullptr},
    {"CAM_MillFinishFinishPassCut", 57818, nullptr},
    {"CAM_MillThreadDirection", 57819, nullptr},
    {"CAM_LatheThreadDirection", 57819, nullptr},
    {"CAM_MillThreadHand", 57820, nullptr},
    {"CAM_LatheThreadHand", 57820, nullptr},
    {"CAM_MillThreadSpindleRotation", 57821, nullptr},
    {"CAM_LatheThreadSpindleRotation", 57821, nullptr},
    {"CAM_TurningTrajectoryType", 57822, nullptr},
    {"CAM_LatheThreadPullOut", 57823, nullptr},
    {"CAM_LatheThreadInfeed", 0, "P1|P2|P3|P4|\nP1|P2|P3|P4|"},
    {"CAM_OperationWorkCoordOffset", 0, nullptr},
}};

bool SameKey(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: tolower is undefined for a negative char.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Entries read "label:value|", so after the replacement labels and values alternate.
// "G54:1|G55:2|" becomes the tokens G54, 1, G55, 2 and returns "1|2|", a line feed, "G54|G55|".
// Text passed in stays in front of the appended offsets and is split with them.
std::string WorkOffsetList(std::string text) {
  AppendWorkCoordOffsets(text);
  std::replace(text.begin(), text.end(), ':', '|');
  std::vector<std::string> tokens;
  common::FillTokenArray(text, &tokens, "|");
  std::string values, labels;
  for (size_t i = 0; i < tokens.size(); ++i) (i % 2 ? values : labels) += tokens[i] + "|";
  return values + "\n" + labels;
}

}  // namespace

bool GetPropertyChoiceList(std::string_view key, std::string& text) {
  for (const ChoiceRow& row : kChoices) {
    if (!SameKey(key, row.key)) continue;
    if (row.textId)
      text = PanelText(row.textId);
    else if (row.fixedText)
      text = row.fixedText;
    else
      text = WorkOffsetList(text);
    return true;
  }
  return false;
}

std::string ChoiceLabel(std::string_view key, const std::string& value) {
  // Must start empty, since the work-offset row builds on the text it is given.
  std::string list;
  if (!GetPropertyChoiceList(key, list)) return value;
  const auto nl = list.find('\n');
  if (nl == std::string::npos) return value;
  std::vector<std::string> values, labels;
  common::FillTokenArray(list.substr(0, nl), &values, "|");
  common::FillTokenArray(list.substr(nl + 1), &labels, "|");
  // Values and labels pair up by position, and a value without a partner is not matched. Unlike
  // keys, values are compared with regard to case.
  for (size_t i = 0; i < values.size() && i < labels.size(); ++i)
    if (values[i] == value) return labels[i];
  return value;
}

}  // namespace ncpanel
