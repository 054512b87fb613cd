#pragma once
// The small fixed forms of components (a check's recommendation, a command's parameters),
// shown by the window's message sink when a component asks for one. A component that has
// a form registers how to build it; the sink builds it on first use, keeps it, fills its
// fields by name and shows it modally. Closing hides it: the next request shows the same
// form again with new texts, while whatever the request does not fill keeps the user's
// last choice.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MessageSink.h"

namespace hostwin {

using FormBuilder = std::function<QDialog*(QWidget* parent)>;

// Registers (or replaces) the builder of a component's form.
void RegisterForm(const std::string& component, const std::string& form, FormBuilder builder);

// Shows the registered form of the request, modal to `parent`, with each field's text put
// into the child of that object name (a label, a line or a text box). False when no form
// is registered for it; nothing is shown then. `place`, when given, moves the form to where
// it opens.
bool ShowRegisteredForm(const ui::FormRequest& request, QWidget* parent,
                        const std::function<void(QWidget* form)>& place = {});

// What the sink lends a form it asks: how a refusal of its check is shown over the form,
// and where F1 in the form goes with the form's help id.
struct FormHooks {
  std::function<void(const ui::FormRefusal& refusal, QWidget* form)> refuse;
  std::function<void(int32_t helpId, QWidget* form)> help;
  // Moves the form to where it opens, each time it is shown.
  std::function<void(QWidget* form)> place;
};

// Shows the registered form of the request modally to `parent`, with the request's texts
// and inputs put into the children of those object names (text boxes, check boxes, option
// buttons). OK runs `validate` on the inputs as the user left them: accepted, the form
// closes and they are answered; refused, `hooks.refuse` shows why and the form stays open;
// a check that throws closes it with Cancel. Cancel, Escape and closing the window answer
// Cancel. F1 asks `hooks.help` for the request's help id. Null when no form is registered
// for the request; nothing is shown then.
std::optional<ui::FormAnswer> AskRegisteredForm(const ui::FormRequest& request, QWidget* parent,
                                                const ui::FormValidator& validate,
                                                const FormHooks& hooks);

// The component and form name of every registered form, in order.
std::vector<std::pair<std::string, std::string>> RegisteredForms();

// The form object of a component once built (for tests); null before its first showing.
QDialog* BuiltForm(const std::string& component, const std::string& form);

// A line shape of a form, from (x1, y1) to (x2, y2) in the form's twips; drawn in the
// window text colour, or in `rgb` (0xRRGGBB) when given.
struct TwipsLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::optional<uint32_t> rgb = {};
};

// A control of a fixed form, placed in twips as the form was drawn.
struct TwipsControl {
  enum Kind {
    Label,
    TextBox,  // read-only: the form tells
    Button,
    Edit,     // a text box the user types into
    Check,    // a check box
    Option,   // an option button; the buttons of one group exclude one another
    Frame,    // a box drawn round other controls, under them
    Sketch,   // the form's line shapes (`lines`) in its place, under the controls
    Picture,  // the drawing or bitmap of the file `text`, fitted into its place
  } kind = Label;
  std::string name;
  int left = 0, top = 0, width = 0, height = 0;
  std::string text = {};
  bool closes = false;     // the default button (Enter): closes the form with OK
  bool cancels = false;    // the cancel button (Escape): closes the form with Cancel
  std::string group = {};  // an option button's group
  bool checked = false;    // a check box's or option button's state when built
  std::string tip = {};    // the tool tip; empty: none
  std::vector<TwipsLine> lines = {};  // a sketch's lines
};

// A form dialog whose OK can be held back: while a check is set, OK closes it only when
// the check answers true.
class FormDialog : public QDialog {
 public:
  using QDialog::QDialog;
  void SetAcceptCheck(std::function<bool()> check) { acceptCheck_ = std::move(check); }
  void accept() override;

 private:
  std::function<bool()> acceptCheck_;
};

// A dialog of the given client size in twips (15 to a pixel at the usual 96 dots per inch)
// holding the controls in tab order as listed. A drawing whose texts do not fit the font
// they show in grows as a whole, in each direction by what its most crowded label or
// button needs (TwipsFormScale), so that every text shows whole and controls that were
// apart stay apart; a frame is laid under the controls.
FormDialog* BuildTwipsForm(QWidget* parent, const std::string& caption, int clientWidth,
                           int clientHeight, const std::vector<TwipsControl>& controls);

// Where a control drawn at `drawn` (pixels) lies in a form grown by `scale`.
QRect ScaledPlace(const QRect& drawn, const QSizeF& scale);
// The factors a form built by BuildTwipsForm grew by; 1 x 1 when its texts fit as drawn.
QSizeF TwipsFormScale(const QDialog* form);
// The room a label's or button's text needs as it shows, its mnemonic marker settled (a
// push button without the style's least width of a text button).
QSize TextSizeNeeded(QWidget* w);

}  // namespace hostwin
