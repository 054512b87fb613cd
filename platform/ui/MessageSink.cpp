#include "MessageSink.h"

#include <unistd.h>

#include <cstdio>

namespace ui {

namespace {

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

}  // namespace

MessageBoxRequest MessageBoxRequest::FromStyle(std::string_view text, std::string_view title,
                                               uint32_t style) {
  MessageBoxRequest r;
  r.text = std::string(text);
  r.title = std::string(title);
  uint32_t b = style & 0xF;
  r.buttons = b <= 0x5 ? static_cast<Buttons>(b) : Buttons::OK;
  uint32_t i = style & 0xF0;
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
  return {IDOK};
}

int DefaultAnswer(const MessageBoxRequest& request) {
  std::vector<int> answers = Answers(request.buttons);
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
  for (const auto& field : request.fields) text += field.second + '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

int StderrSink::ShowMessage(const MessageBoxRequest& request) {
  std::string line = request.title.empty() ? request.text : request.title + ": " + request.text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return DefaultAnswer(request);
}

void StderrSink::Beep(BeepKind) {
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
  boxes_.clear();
  beeps_.clear();
  forms_.clear();
  mismatches_ = 0;
}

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

std::vector<FormRequest> RecordingSink::Forms() const {
  std::lock_guard lock(mutex_);
  return forms_;
}

void RecordingSink::Beep(BeepKind kind) {
  std::lock_guard lock(mutex_);
  beeps_.push_back(kind);
}

std::shared_ptr<MessageSink> CurrentSink() {
  std::lock_guard lock(SinkMutex());
  return Installed();
}

std::shared_ptr<MessageSink> InstallSink(std::shared_ptr<MessageSink> sink) {
  if (!sink) sink = std::make_shared<StderrSink>();
  std::lock_guard lock(SinkMutex());
  std::swap(Installed(), sink);
  return sink;
}

ScopedSink::ScopedSink(std::shared_ptr<MessageSink> sink)
    : previous_(InstallSink(std::move(sink))) {}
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

}  // namespace ui
