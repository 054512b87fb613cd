#include "OffsetForm.h"

#include "NumberText.h"
#include "OffsetTexts.h"

namespace offsetcmd {

ui::FormRefusal CheckOffsetFields(const std::vector<ui::FormField>& fields) {
  const ui::FormField* box = ui::FindField(fields, kValueBox);
  double value = 0;
  if (box && cmdkit::ReadNumberText(box->text, value) && value >= kLeastOffset) return {};
  return {Text(text::kValueTooSmall), Text(text::kOffsetTitle)};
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
  double value = 0;
  // The sink ran the check; a sink that answers OK without it is refused here as well.
  if (!box || !cmdkit::ReadNumberText(box->text, value) || value < kLeastOffset) return std::nullopt;
  OffsetParameters p;
  p.value = value;
  p.corner = group && group->chosen == kStraightOption ? CornerMode::Straight : CornerMode::Rounded;
  return p;
}

}  // namespace offsetcmd
