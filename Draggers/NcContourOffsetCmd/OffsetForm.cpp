/*
 * Asks for the offset distance and corner mode: it composes the form request, checks the typed
 * fields at OK and converts the answer to OffsetParameters. The check and the final conversion
 * both read the number through TypedOffset, so they agree on what a text means. Cancelling and an
 * unusable answer both come back as an empty optional.
 */
#include "OffsetForm.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "Lingo.h"
#include "NumberText.h"
#include "OffsetTexts.h"

namespace offsetcmd {

namespace {

// The typed offset as a number, exponent forms included ("1e300" is a number far beyond
// any drawing, not a text); nothing for a text that is no number.
std::optional<double> TypedOffset(std::string_view text) {
  // A text without a digit ("abc", nothing at all) says no number, not 0.
  if (std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  double value = 0;
  // The usual number reader goes first; the steps below are for texts it refuses.
  if (cmdkit::ReadNumberText(text, value)) return value;
  std::string plain(text);
  plain.erase(0, plain.find_first_not_of(" \t"));
  plain.erase(plain.find_last_not_of(" \t") + 1);
  // `from_chars` knows only the point as decimal separator, whatever the locale, so "1,5e2"
  // becomes "1.5e2" and reads as 150.
  std::replace(plain.begin(), plain.end(), ',', '.');
  const char* end = plain.data() + plain.size();
  const auto [at, error] = std::from_chars(plain.data(), end, value);
  // Characters left over after the number make the whole text invalid.
  if (plain.empty() || at != end) return std::nullopt;
  // A number too large for a double, such as "1e400", becomes infinity, so the range check refuses
  // it as too large and not as a non-number.
  if (error == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
  if (error != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

ui::FormRefusal CheckOffsetFields(const std::vector<ui::FormField>& fields) {
  const ui::FormField* box = ui::FindField(fields, kValueBox);
  const auto value = box ? TypedOffset(box->text) : std::nullopt;
  if (!value) return {Text(text::kNotANumber), Text(text::kOffsetTitle)};
  // Zero and negative values are caught here too. Both limits themselves are accepted.
  if (*value < kLeastOffset) return {Text(text::kValueTooSmall), Text(text::kOffsetTitle)};
  if (*value > kLargestOffset)
    return {lingo::Format(Text(text::kOutOfRange), cmdkit::LocaleNumberText(kLeastOffset),
                          cmdkit::LocaleNumberText(kLargestOffset)),
            Text(text::kOffsetTitle)};
  return {};
}

ui::FormRequest OffsetFormRequest(const std::string& unitName, CornerMode corner) {
  ui::FormRequest r;
  r.component = kComponent;
  r.form = kFormName;
  r.caption = Text(text::kFormCaption);
  r.fields = {{"Unit0", unitName},
              {"Label0", Text(text::kOffsetLabel)},
              {"Label1", Text(text::kCornerLabel)},
              {kStraightOption, Text(text::kStraight)},
              {kRoundedOption, Text(text::kRounded)},
              {"CmdOk", Text(text::kOk)},
              {"CmdCancel", Text(text::kCancel)}};
  // The value box starts from a fixed text at each showing; only the corner choice is carried in
  // from the caller.
  r.inputs = {ui::FormField::TextBox(kValueBox, Text(text::kOffsetShown)),
              ui::FormField::OptionGroup(kCornerGroup, {kStraightOption, kRoundedOption},
                                         corner == CornerMode::Straight ? kStraightOption : kRoundedOption)};
  r.helpId = kFormHelpId;
  return r;
}

std::optional<OffsetParameters> AskOffsetParameters(const std::string& unitName, CornerMode shown) {
  const ui::FormAnswer answer = ui::CurrentSink()->AskForm(OffsetFormRequest(unitName, shown), CheckOffsetFields);
  if (!answer.Ok()) return std::nullopt;
  const ui::FormField* box = answer.Field(kValueBox);
  const ui::FormField* group = answer.Field(kCornerGroup);
  // The sink ran the check; a sink that answers OK without it is refused here as well.
  const auto value = box ? TypedOffset(box->text) : std::nullopt;
  if (!value || *value < kLeastOffset || *value > kLargestOffset) return std::nullopt;
  OffsetParameters p;
  p.value = *value;
  // A missing group or an answer without a choice falls back to Rounded.
  p.corner = group && group->chosen == kStraightOption ? CornerMode::Straight : CornerMode::Rounded;
  return p;
}

}  // namespace offsetcmd
