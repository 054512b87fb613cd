#pragma once
// Message boxes and beeps without a display. Engines, commands and dialogs raise them
// through ui::MessageBox and ui::Beep; whoever owns the process decides how they are
// shown by installing a sink: the default writes "TITLE: TEXT" to standard error and
// answers the default button at once (nothing ever waits for a user), the host window
// shows real boxes, and tests install a RecordingSink that records every box and beep
// and answers as told. All of it is thread-safe.
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

// The program's name as every title and text a user sees gives it.
inline constexpr const char* kProductName = "Kelvor CAM";

// Button sets, icons and default buttons carry the numbers of the platform's
// message-box style flags, so a style word from old code converts directly.
enum class Buttons : uint32_t {
  OK = 0x0,
  OKCancel = 0x1,
  AbortRetryIgnore = 0x2,
  YesNoCancel = 0x3,
  YesNo = 0x4,
  RetryCancel = 0x5,
};

enum class Icon : uint32_t {
  None = 0x00,
  Error = 0x10,  // stop, hand, critical
  Question = 0x20,
  Warning = 0x30,      // exclamation
  Information = 0x40,  // asterisk
};

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Style flags of the platform, for callers that hold a style word.
inline constexpr uint32_t MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2,
                          MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONHAND = 0x10,
                          MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30,
                          MB_ICONINFORMATION = 0x40, MB_ICONASTERISK = 0x40;
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;

struct MessageBoxRequest {
  std::string text;
  std::string title;
  Buttons buttons = Buttons::OK;
  Icon icon = Icon::None;
  int defaultButton = 0;  // 0-based index into the buttons; out of range means 0

  // A request from a platform style word (buttons | icon | default button).
  static MessageBoxRequest FromStyle(std::string_view text, std::string_view title, uint32_t style);
};

// The answers of a button set, in the order the buttons are shown.
std::vector<int> Answers(Buttons buttons);
// The answer of the request's default button.
int DefaultAnswer(const MessageBoxRequest& request);
// Text for traces: "OK", "Cancel", "Yes" ...; "?" for an unknown number.
const char* AnswerName(int answer);

// Kinds of beep; the numbers are those the platform's beep call takes.
enum class BeepKind : uint32_t {
  Simple = 0xFFFFFFFF,  // the plain speaker beep
  Default = 0x00,
  Error = 0x10,
  Question = 0x20,
  Warning = 0x30,
  Information = 0x40,
};

// An editable field of a form, found in the form by object name: a text box, a check box,
// or a group of option buttons of which one is chosen (each button found by its own name
// in `options`; `name` names the group).
enum class FieldKind { Text, Check, Options };

struct FormField {
  FieldKind kind = FieldKind::Text;
  std::string name;
  std::string text;                  // Text
  bool checked = false;              // Check
  std::vector<std::string> options;  // Options: the buttons' names
  std::string chosen;                // Options: the chosen button's name, "" for none

  static FormField TextBox(std::string name, std::string text);
  static FormField CheckBox(std::string name, bool checked);
  static FormField OptionGroup(std::string name, std::vector<std::string> options,
                               std::string chosen);
  bool operator==(const FormField&) const = default;
};

// The field of that name, or null.
const FormField* FindField(const std::vector<FormField>& fields, std::string_view name);

// A component's own small form, shown modally with these texts in its fields (field name,
// text): for the user to read and close (ShowForm), or with editable inputs for the user
// to fill in (AskForm).
struct FormRequest {
  std::string component;
  std::string form;
  std::string caption;
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<FormField> inputs;
  int32_t helpId = 0;  // F1 in the form asks for this help; 0: none
};

// How a form was left: OK with the inputs as the user left them, or Cancel with the
// inputs as they were shown.
struct FormAnswer {
  int answer = IDCANCEL;  // IDOK or IDCANCEL
  std::vector<FormField> fields;
  bool Ok() const { return answer == IDOK; }
  const FormField* Field(std::string_view name) const { return FindField(fields, name); }
};

// A form's check of its inputs at OK: an empty text accepts them; otherwise the text is
// shown in a message box of that title, with a beep, and the form stays open.
struct FormRefusal {
  std::string text;
  std::string title;
};
using FormValidator = std::function<FormRefusal(const std::vector<FormField>& fields)>;

enum class FormCheck { Accepted, Refused, Failed };
// Runs the check of a form (none accepts everything) and puts a refusal in `refusal`. A
// check that throws fails: one line naming the form and the error goes to standard error,
// and the form is to answer Cancel.
FormCheck CheckFormFields(const FormRequest& request, const FormValidator& validate,
                          const std::vector<FormField>& fields, FormRefusal& refusal);

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows the box and gives the answer (one of Answers(request.buttons)).
  virtual int ShowMessage(const MessageBoxRequest& request) = 0;
  virtual void Beep(BeepKind kind) = 0;
  // Shows the form and returns once it is closed. Without a display: the caption and the
  // field texts go to standard error, and it returns at once.
  virtual void ShowForm(const FormRequest& request);
  // Shows the form with its inputs and answers how the user left it; OK runs `validate`,
  // whose refusal keeps the form open. Without a display no one can answer: the caption
  // goes to standard error and the answer is Cancel, never invented values.
  virtual FormAnswer AskForm(const FormRequest& request, const FormValidator& validate);
  // A short report that needs no answer (help that cannot be shown): the window shows it
  // on its status line; without a window it is a message box of that title with an OK
  // button and a warning icon.
  virtual void ShowStatus(const std::string& text, const std::string& title);
};

// Writes "TITLE: TEXT" (or "TEXT" without a title) to standard error and answers the
// default button; a beep rings the terminal bell when standard error is a terminal.
class StderrSink : public MessageSink {
 public:
  int ShowMessage(const MessageBoxRequest& request) override;
  void Beep(BeepKind kind) override;
};

// Records every box and beep. Answers come from a queue given by the test, then the
// default button; a queued answer that the box's buttons cannot give is still returned
// but counted in Mismatches(), so a test can tell that it answered the wrong box.
// Forms asked are answered from a queue of their own: each entry an answer and values of
// inputs by name (a text, "1" or "0" for a check box, the chosen button's name for an
// option group). An OK that the form's check refuses is recorded as a box with a beep,
// and the next entry answers; an empty queue answers Cancel. A value for no input of the
// form, or one the input cannot take, is counted in Mismatches() and left out.
class RecordingSink : public MessageSink {
 public:
  struct Box {
    MessageBoxRequest request;
    int answer = 0;
  };

  void QueueAnswer(int answer);
  void QueueAnswers(std::initializer_list<int> answers);
  void QueueFormAnswer(int answer, std::vector<std::pair<std::string, std::string>> values = {});

  std::vector<Box> Boxes() const;
  std::vector<BeepKind> Beeps() const;
  // Every form shown or asked, with the fields and inputs it was shown with.
  std::vector<FormRequest> Forms() const;
  int Mismatches() const;
  size_t PendingAnswers() const;
  void Clear();

  int ShowMessage(const MessageBoxRequest& request) override;
  void Beep(BeepKind kind) override;
  void ShowForm(const FormRequest& request) override;
  FormAnswer AskForm(const FormRequest& request, const FormValidator& validate) override;

 private:
  struct QueuedForm {
    int answer = IDCANCEL;
    std::vector<std::pair<std::string, std::string>> values;
  };
  // The next queued form answer with its values applied to `fields`; Cancel when none.
  int TakeFormAnswer(std::vector<FormField>& fields);
  void RecordRefusal(const FormRefusal& refusal);

  mutable std::mutex mutex_;
  std::deque<int> answers_;
  std::deque<QueuedForm> formAnswers_;
  std::vector<Box> boxes_;
  std::vector<FormRequest> forms_;
  std::vector<BeepKind> beeps_;
  int mismatches_ = 0;
};

// The sink in force (the StderrSink unless one is installed); Install returns the
// previous one.
std::shared_ptr<MessageSink> CurrentSink();
std::shared_ptr<MessageSink> InstallSink(std::shared_ptr<MessageSink> sink);

// Installs a sink for its lifetime and puts the previous one back.
class ScopedSink {
 public:
  explicit ScopedSink(std::shared_ptr<MessageSink> sink);
  ~ScopedSink();
  ScopedSink(const ScopedSink&) = delete;
  ScopedSink& operator=(const ScopedSink&) = delete;

 private:
  std::shared_ptr<MessageSink> previous_;
};

// Shows a box through the sink in force and returns the answer.
int MessageBox(const MessageBoxRequest& request);
int MessageBox(std::string_view text, std::string_view title = {}, Buttons buttons = Buttons::OK,
               Icon icon = Icon::None, int defaultButton = 0);
// The same with a platform style word (MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 ...).
int MessageBoxStyle(std::string_view text, std::string_view title, uint32_t style);
void Beep(BeepKind kind = BeepKind::Simple);
// A report for the status line, through the sink in force.
void ShowStatus(std::string_view text, std::string_view title = {});

}  // namespace ui
