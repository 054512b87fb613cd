/*
 * Turns the lead style form into a LeadStyle: it builds the request from remembered texts, has the
 * sink show it, checks the answer and converts the texts to numbers. CheckLeadFields serves twice,
 * as the callback given to the sink and as a second test of the returned fields, so conversion
 * starts only from fields that passed. The form's values live as text in one static object, which
 * is replaced only after a confirmed and accepted answer.
 */
#include "LeadForm.h"

#include <algorithm>
#include <cctype>

#include "LeadTexts.h"
#include "MathConstants.h"
#include "NumberText.h"

namespace leadcmd {

namespace {

inline constexpr int32_t kFormHelpId = 1001;

// The one store behind AskLeadStyle and ForgetLeadForm. It is created with the default texts at
// the first call and returned by reference, so assigning to the result changes what the next form
// shows.
LeadFormValues& Remembered() {
  static LeadFormValues values;
  return values;
}

// A caption without its mnemonic sign.
std::string Plain(std::string caption) {
  std::erase(caption, '&');
  return caption;
}

// A missing field reads as empty text, which ReadTyped refuses, so an incomplete answer cannot
// pass as a number.
std::string FieldText(const std::vector<ui::FormField>& fields, const char* name) {
  const ui::FormField* f = ui::FindField(fields, name);
  return f ? f->text : std::string();
}

bool Ticked(const std::vector<ui::FormField>& fields, const char* name) {
  const ui::FormField* f = ui::FindField(fields, name);
  return f && f->checked;
}

bool LineChosen(const std::vector<ui::FormField>& fields) {
  const ui::FormField* f = ui::FindField(fields, kStyleGroup);
  // The line style is the fallback: a missing group, or any choice other than the arc option,
  // counts as a line.
  return !f || f->chosen != kArcOption;
}

// The reader's value of a text that holds a number as typed: at least one digit, nothing
// the reader would misread.
bool ReadTyped(const std::string& text, double& value) {
  // The digit test runs first, so texts such as "" or "-" are refused without asking the reader,
  // and value then keeps what it had.
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }) &&
         cmdkit::ReadNumberText(text, value);
}

// The refusal of a box whose text is no positive number, or nothing.
std::optional<ui::FormRefusal> PositiveOrRefusal(const std::vector<ui::FormField>& fields, const char* box,
                                                 int32_t label, double& value) {
  // nullopt means that the box passed and value holds its number. A "0" is readable but still
  // refused.
  if (ReadTyped(FieldText(fields, box), value) && value > 0) return std::nullopt;
  std::string message = Text(text::kNotPositive);
  message.replace(message.find("%1"), 2, Plain(Text(label)));
  return ui::FormRefusal{message, Text(text::kFormCaption)};
}

// Takes the boxes of both styles, although only those of the chosen one were checked. The other
// style's texts are thus remembered as typed and are checked once that style is chosen.
LeadFormValues ValuesOf(const std::vector<ui::FormField>& fields) {
  LeadFormValues v;
  v.toolDiameter = FieldText(fields, kToolDiameterBox);
  v.length = FieldText(fields, kLengthBox);
  v.angle = FieldText(fields, kAngleBox);
  v.distance = FieldText(fields, kDistanceBox);
  v.radius = FieldText(fields, kRadiusBox);
  v.line = LineChosen(fields);
  v.leadIn = Ticked(fields, kLeadInCheck);
  v.leadOut = Ticked(fields, kLeadOutCheck);
  v.mirror = Ticked(fields, kMirrorCheck);
  return v;
}

}  // namespace

// A refusal with empty text means that the fields pass; AskLeadStyle tests for exactly that.
ui::FormRefusal CheckLeadFields(const std::vector<ui::FormField>& fields) {
  double tool = 0, a = 0, b = 0;
  if (auto r = PositiveOrRefusal(fields, kToolDiameterBox, text::kToolDiameter, tool)) return *r;
  if (LineChosen(fields)) {
    if (auto r = PositiveOrRefusal(fields, kLengthBox, text::kLineLength, a)) return *r;
    // The angle does not go through PositiveOrRefusal because 0 is allowed here; both limits, 0
    // and 90, pass.
    if (!ReadTyped(FieldText(fields, kAngleBox), b) || b < 0 || b > kMaxAngleDegrees)
      return {Text(text::kAngleRange), Text(text::kFormCaption)};
    return {};
  }
  if (auto r = PositiveOrRefusal(fields, kDistanceBox, text::kDistance, a)) return *r;
  if (auto r = PositiveOrRefusal(fields, kRadiusBox, text::kRadius, b)) return *r;
  // Equal values pass: with distance and radius both 0.5 the arc uses up the whole distance, and
  // AppendLine later leaves out the straight piece of length 0.
  if (b > a) return {Text(text::kDistanceBelowRadius), ""};
  return {};
}

ui::FormRequest LeadFormRequest(const std::string& unitName, const LeadFormValues& shown) {
  ui::FormRequest r;
  r.component = kComponent;
  r.form = kFormName;
  r.caption = Text(text::kFormCaption);
  r.fields = {{"Unit1", unitName},
              {"Unit2", unitName},
              {"Unit3", unitName},
              {"Unit4", unitName},
              {"Label6", Text(text::kToolDiameter)},
              {"Label1", Text(text::kLineLength)},
              {"Label2", Text(text::kAngle)},
              {"Label3", Text(text::kDistance)},
              {"Label4", Text(text::kRadius)},
              {"Label5", Text(text::kDegrees)},
              {kLineOption, Text(text::kLineInOut)},
              {kArcOption, Text(text::kArcInOut)},
              {kLeadInCheck, Text(text::kAddLeadIn)},
              {kLeadOutCheck, Text(text::kAddLeadOut)},
              {kMirrorCheck, Text(text::kMirror)},
              {"CmdOk", Text(text::kOk)},
              {"CmdCancel", Text(text::kCancel)}};
  using F = ui::FormField;
  r.inputs = {F::TextBox(kToolDiameterBox, shown.toolDiameter),
              F::OptionGroup(kStyleGroup, {kLineOption, kArcOption}, shown.line ? kLineOption : kArcOption),
              F::TextBox(kLengthBox, shown.length),
              F::TextBox(kAngleBox, shown.angle),
              F::TextBox(kDistanceBox, shown.distance),
              F::TextBox(kRadiusBox, shown.radius),
              F::CheckBox(kLeadInCheck, shown.leadIn),
              F::CheckBox(kLeadOutCheck, shown.leadOut),
              F::CheckBox(kMirrorCheck, shown.mirror)};
  r.helpId = kFormHelpId;
  return r;
}

bool AskLeadStyle(const std::string& unitName, LeadStyle& style) {
  const ui::FormAnswer answer = ui::CurrentSink()->AskForm(LeadFormRequest(unitName, Remembered()), CheckLeadFields);
  // The sink ran the check; a sink that answers OK without it is refused here as well.
  if (!answer.Ok() || !CheckLeadFields(answer.fields).text.empty()) return false;
  const LeadFormValues v = ValuesOf(answer.fields);
  // Stored only after the check, so neither a cancelled nor a refused form changes what is shown
  // next.
  Remembered() = v;
  style.toolDiameter = cmdkit::TextToNumber(v.toolDiameter);
  if (v.line) {
    style.kind = LeadKind::Line;
    style.lineLength = cmdkit::TextToNumber(v.length);
    // The form speaks degrees and the style holds radians: 45 becomes 45 * pi / 180, about 0.785.
    style.lineAngle = cmdkit::TextToNumber(v.angle) * kcam::kPi / 180;
  } else {
    style.kind = LeadKind::Arc;
    style.arcDistance = cmdkit::TextToNumber(v.distance);
    style.arcRadius = cmdkit::TextToNumber(v.radius);
  }
  style.leadIn = v.leadIn;
  style.leadOut = v.leadOut;
  style.mirror = v.mirror;
  return true;
}

void ForgetLeadForm() { Remembered() = LeadFormValues{}; }

}  // namespace leadcmd
