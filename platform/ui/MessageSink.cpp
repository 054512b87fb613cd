/*
 * Carries message boxes, beeps, status reports and forms from callers to one process-wide sink.
 * The free functions fetch the sink through CurrentSink, which copies the shared pointer under a
 * lock, and call it after the lock is released. InstallSink swaps the sink and hands back the old
 * one, which ScopedSink keeps in order to restore it. StderrSink writes and answers at once, while
 * RecordingSink answers from its queues and guards its records with a mutex of its own.
 */
#include "MessageSink.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace ui {

namespace {

// A function-local static is built at first use, so a box raised while another file's globals are
// being initialised still finds a working mutex; Installed relies on the same.
std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<MessageSink>& Installed() {
  static std::shared_ptr<MessageSink> sink = std::make_shared<StderrSink>();
  return sink;
}

bool CanAnswer(Buttons buttons, int answer) {
  for (int a : Answers(buttons))
    if (a == answer) return true;
  return false;
}

// Text and newline go out in a single fwrite, so that lines from several threads don't mix in the
// middle.
void WriteLine(std::string line) {
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string FormName(const FormRequest& request) {
  return request.component + " " + request.form + (request.caption.empty() ? "" : " \"" + request.caption + "\"");
}

// Puts a queued value into the input of that name; false when the form has no such input
// or the input cannot take the value.
bool ApplyValue(std::vector<FormField>& fields, const std::string& name, const std::string& value) {
  auto it = std::find_if(fields.begin(), fields.end(), [&](const FormField& f) { return f.name == name; });
  if (it == fields.end()) return false;
  switch (it->kind) {
    case FieldKind::Text:
      it->text = value;
      return true;
    case FieldKind::Check:
      // Just "1" and "0" are taken. Anything else, such as "true", leaves the box as it was and
      // makes the caller count a mismatch.
      if (value != "0" && value != "1") return false;
      it->checked = value == "1";
      return true;
    case FieldKind::Options:
      if (std::find(it->options.begin(), it->options.end(), value) == it->options.end()) return false;
      it->chosen = value;
      return true;
  }
  return false;
}

}  // namespace

FormField FormField::TextBox(std::string name, std::string text) {
  FormField f;
  f.kind = FieldKind::Text;
  f.name = std::move(name);
  f.text = std::move(text);
  return f;
}

FormField FormField::CheckBox(std::string name, bool checked) {
  FormField f;
  f.kind = FieldKind::Check;
  f.name = std::move(name);
  f.checked = checked;
  return f;
}

FormField FormField::OptionGroup(std::string name, std::vector<std::string> options,
                                 std::string chosen) {
  FormField f;
  f.kind = FieldKind::Options;
  f.name = std::move(name);
  f.options = std::move(options);
  f.chosen = std::move(chosen);
  return f;
}

const FormField* FindField(const std::vector<FormField>& fields, std::string_view name) {
  for (const FormField& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

FormCheck CheckFormFields(const FormRequest& request, const FormValidator& validate,
                          const std::vector<FormField>& fields, FormRefusal& refusal) {
  // Calling an empty std::function would throw, so a missing check has to be handled before the
  // try block.
  if (!validate) return FormCheck::Accepted;
  try {
    refusal = validate(fields);
  } catch (const std::exception& e) {
    WriteLine(FormName(request) + ": the check of the form failed: " + e.what());
    return FormCheck::Failed;
  } catch (...) {
    WriteLine(FormName(request) + ": the check of the form failed");
    return FormCheck::Failed;
  }
  // The text alone decides: a refusal with a title but no text still accepts the form.
  return refusal.text.empty() ? FormCheck::Accepted : FormCheck::Refused;
}

MessageBoxRequest MessageBoxRequest::FromStyle(std::string_view text, std::string_view title,
                                               uint32_t style) {
  MessageBoxRequest r;
  r.text = std::string(text);
  r.title = std::string(title);
  // Each part of the style word has its own hex digit. For 0x124 the low digit 4 gives YesNo, 0x20
  // gives Question and 0x100 shifted down by 8 gives default button 1, which is No.
  uint32_t b = style & 0xF;
  // Values 0x6 to 0xF name no button set here, so they become a plain OK box.
  r.buttons = b <= 0x5 ? static_cast<Buttons>(b) : Buttons::OK;
  uint32_t i = style & 0xF0;
  // The mask leaves multiples of 0x10, so everything up to 0x40 is a declared Icon and the cast is
  // valid.
  r.icon = i <= 0x40 ? static_cast<Icon>(i) : Icon::None;
  r.defaultButton = static_cast<int>((style & 0xF00) >> 8);
  return r;
}

std::vector<int> Answers(Buttons buttons) {
  switch (buttons) {
    case Buttons::OK:
      return {IDOK};
    case Buttons::OKCancel:
      return {IDOK, IDCANCEL};
    case Buttons::AbortRetryIgnore:
      return {IDABORT, IDRETRY, IDIGNORE};
    case Buttons::YesNoCancel:
      return {IDYES, IDNO, IDCANCEL};
    case Buttons::YesNo:
      return {IDYES, IDNO};
    case Buttons::RetryCancel:
      return {IDRETRY, IDCANCEL};
  }
  // Reached when a number outside the enumerators was cast to Buttons; the list is therefore never
  // empty, which DefaultAnswer needs in order to index it.
  return {IDOK};
}

int DefaultAnswer(const MessageBoxRequest& request) {
  std::vector<int> answers = Answers(request.buttons);
  // A negative index is set to 0 before the cast, which would otherwise turn it into a huge
  // number. Index 2 on a YesNo box is past the end and also gives the first answer, IDYES.
  size_t i = request.defaultButton >= 0 ? static_cast<size_t>(request.defaultButton) : 0;
  return answers[i < answers.size() ? i : 0];
}

const char* AnswerName(int answer) {
  switch (answer) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDABORT:
      return "Abort";
    case IDRETRY:
      return "Retry";
    case IDIGNORE:
      return "Ignore";
    case IDYES:
      return "Yes";
    case IDNO:
      return "No";
  }
  return "?";
}

void MessageSink::ShowForm(const FormRequest& request) {
  std::string text = request.caption + '\n';
  // Just the text of each pair is written; the field names and the editable inputs are left out.
  for (const auto& field : request.fields) text += field.second + '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void MessageSink::ShowStatus(const std::string& text, const std::string& title) {
  // This goes through the virtual ShowMessage, so a RecordingSink records a status report as a
  // box, and the report uses up a queued answer if there is one.
  ShowMessage(MessageBoxRequest{text, title, Buttons::OK, Icon::Warning});
}

FormAnswer MessageSink::AskForm(const FormRequest& request, const FormValidator&) {
  WriteLine(FormName(request) + ": no one can answer the form here, answered Cancel");
  return {IDCANCEL, request.inputs};
}

int StderrSink::ShowMessage(const MessageBoxRequest& request) {
  std::string line = request.title.empty() ? request.text : request.title + ": " + request.text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return DefaultAnswer(request);
}

void StderrSink::Beep(BeepKind) {
  // When standard error goes to a file or pipe, no bell character is written into it.
  if (::isatty(STDERR_FILENO)) {
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }
}

void RecordingSink::QueueAnswer(int answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

void RecordingSink::QueueAnswers(std::initializer_list<int> answers) {
  std::lock_guard lock(mutex_);
  answers_.insert(answers_.end(), answers.begin(), answers.end());
}

void RecordingSink::QueueFormAnswer(int answer,
                                    std::vector<std::pair<std::string, std::string>> values) {
  std::lock_guard lock(mutex_);
  formAnswers_.push_back({answer, std::move(values)});
}

std::vector<RecordingSink::Box> RecordingSink::Boxes() const {
  std::lock_guard lock(mutex_);
  return boxes_;
}

std::vector<BeepKind> RecordingSink::Beeps() const {
  std::lock_guard lock(mutex_);
  return beeps_;
}

int RecordingSink::Mismatches() const {
  std::lock_guard lock(mutex_);
  return mismatches_;
}

size_t RecordingSink::PendingAnswers() const {
  std::lock_guard lock(mutex_);
  return answers_.size();
}

void RecordingSink::Clear() {
  std::lock_guard lock(mutex_);
  answers_.clear();
  formAnswers_.clear();
  boxes_.clear();
  beeps_.clear();
  forms_.clear();
  mismatches_ = 0;
}

// With IDYES queued, an OKCancel box returns IDYES and adds one mismatch. An empty queue gives the
// default button and no mismatch.
int RecordingSink::ShowMessage(const MessageBoxRequest& request) {
  std::lock_guard lock(mutex_);
  int answer = DefaultAnswer(request);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
    if (!CanAnswer(request.buttons, answer)) ++mismatches_;
  }
  boxes_.push_back({request, answer});
  return answer;
}

void RecordingSink::ShowForm(const FormRequest& request) {
  std::lock_guard lock(mutex_);
  forms_.push_back(request);
}

int RecordingSink::TakeFormAnswer(std::vector<FormField>& fields) {
  std::lock_guard lock(mutex_);
  if (formAnswers_.empty()) return IDCANCEL;
  QueuedForm next = std::move(formAnswers_.front());
  formAnswers_.pop_front();
  // A form can only end in OK or Cancel. An entry queued with IDYES, say, is used up, its values
  // are dropped and the form is cancelled.
  if (next.answer != IDOK && next.answer != IDCANCEL) {
    ++mismatches_;
    return IDCANCEL;
  }
  // A value that doesn't fit is counted and skipped, and the rest are still applied. This also
  // happens for a Cancel entry, although AskForm then returns the original inputs.
  for (const auto& [name, value] : next.values)
    if (!ApplyValue(fields, name, value)) ++mismatches_;
  return next.answer;
}

// The box is stored directly rather than through ShowMessage, so a refusal takes nothing from the
// queue of box answers.
void RecordingSink::RecordRefusal(const FormRefusal& refusal) {
  std::lock_guard lock(mutex_);
  boxes_.push_back({MessageBoxRequest{refusal.text, refusal.title}, IDOK});
  beeps_.push_back(BeepKind::Simple);
}

FormAnswer RecordingSink::AskForm(const FormRequest& request, const FormValidator& validate) {
  {
    std::lock_guard lock(mutex_);
    forms_.push_back(request);
  }
  // The check runs outside the lock: it may raise boxes of its own.
  for (;;) {
    // Every round starts again from the inputs as shown. If an entry sets a text to "5" and is
    // refused, the next entry must set it again or the check sees the first text.
    std::vector<FormField> fields = request.inputs;
    if (TakeFormAnswer(fields) != IDOK) return {IDCANCEL, request.inputs};
    FormRefusal refusal;
    switch (CheckFormFields(request, validate, fields, refusal)) {
      case FormCheck::Accepted:
        return {IDOK, std::move(fields)};
      case FormCheck::Failed:
        return {IDCANCEL, request.inputs};
      case FormCheck::Refused:
        RecordRefusal(refusal);
        break;
    }
  }
}

std::vector<FormRequest> RecordingSink::Forms() const {
  std::lock_guard lock(mutex_);
  return forms_;
}

void RecordingSink::Beep(BeepKind kind) {
  std::lock_guard lock(mutex_);
  beeps_.push_back(kind);
}

// The returned copy keeps the sink alive through the caller's use of it, even if another thread
// installs a different one meanwhile.
std::shared_ptr<MessageSink> CurrentSink() {
  std::lock_guard lock(SinkMutex());
  return Installed();
}

std::shared_ptr<MessageSink> InstallSink(std::shared_ptr<MessageSink> sink) {
  // Null stands for the default sink, so the slot is never empty and callers can use CurrentSink
  // without a null test.
  if (!sink) sink = std::make_shared<StderrSink>();
  std::lock_guard lock(SinkMutex());
  std::swap(Installed(), sink);
  return sink;
}

ScopedSink::ScopedSink(std::shared_ptr<MessageSink> sink)
    : previous_(InstallSink(std::move(sink))) {}
// Nested scopes must end in reverse order, or an outer sink's restore is overwritten by a later
// one.
ScopedSink::~ScopedSink() {
  InstallSink(std::move(previous_));
}

int MessageBox(const MessageBoxRequest& request) {
  // The sink is called outside the lock, so a sink may take its time or raise boxes.
  return CurrentSink()->ShowMessage(request);
}

int MessageBox(std::string_view text, std::string_view title, Buttons buttons, Icon icon,
               int defaultButton) {
  return MessageBox(
      MessageBoxRequest{std::string(text), std::string(title), buttons, icon, defaultButton});
}

int MessageBoxStyle(std::string_view text, std::string_view title, uint32_t style) {
  return MessageBox(MessageBoxRequest::FromStyle(text, title, style));
}

void Beep(BeepKind kind) {
  CurrentSink()->Beep(kind);
}

void ShowStatus(std::string_view text, std::string_view title) {
  CurrentSink()->ShowStatus(std::string(text), std::string(title));
}

}  // namespace ui
