#pragma once
// The small fixed forms of components (a check's recommendation, a command's parameters),
// shown by the window's message sink when a component asks for one. A component that has
// a form registers how to build it; the sink builds it on first use, keeps it, fills its
// fields by name and shows it modally. Closing hides it: the next request shows the same
// form again with new texts.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "MessageSink.h"

namespace hostwin {

using FormBuilder = std::function<QDialog*(QWidget* parent)>;

// Registers (or replaces) the builder of a component's form.
void RegisterForm(const std::string& component, const std::string& form, FormBuilder builder);

// Shows the registered form of the request, modal to `parent`, with each field's text put
// into the child of that object name (a label, a line or a text box). False when no form
// is registered for it; nothing is shown then.
bool ShowRegisteredForm(const ui::FormRequest& request, QWidget* parent);

// The form object of a component once built (for tests); null before its first showing.
QDialog* BuiltForm(const std::string& component, const std::string& form);

// A control of a fixed form, placed in twips as the form was drawn.
struct TwipsControl {
  enum Kind { Label, TextBox, Button } kind = Label;
  std::string name;
  int left = 0, top = 0, width = 0, height = 0;
  std::string text;
  bool closes = false;  // a button that hides the form
};

// A dialog of the given client size in twips (15 to a pixel at the usual 96 dots per inch)
// holding the controls in tab order as listed. Text boxes are read-only: these forms tell.
QDialog* BuildTwipsForm(QWidget* parent, const std::string& caption, int clientWidth,
                        int clientHeight, const std::vector<TwipsControl>& controls);

}  // namespace hostwin
