/*
 * Keeps a table of form builders keyed by component and form name, and runs their dialogs modally.
 * PreparedForm builds a dialog on first request, reuses it afterwards and puts in the caption and
 * texts. Asking a form also fills its inputs, then reads them back when OK is pressed and lets the
 * validator decide whether the form closes. Controls are found by object name alone, so the names
 * given when a form is built must match those in the requests. BuildTwipsForm creates such dialogs
 * from control lists drawn in twips, growing the whole drawing until its texts fit.
 */
#include "Forms.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>

#include "Drawings.h"
#include "Mnemonics.h"
#include "QtText.h"

namespace hostwin {

namespace {

// The QPointer turns null by itself when the dialog is deleted, for example along with its parent
// widget, so the next request builds the form again instead of touching a dead object.
struct Entry {
  FormBuilder builder;
  QPointer<QDialog> dialog;
};

// The static inside the function is constructed on the first call, so a form can be registered
// even while other static objects are still being initialised.
std::map<std::pair<std::string, std::string>, Entry>& Registry() {
  static std::map<std::pair<std::string, std::string>, Entry> registry;
  return registry;
}

constexpr int kTwipsPerPixel = 15;
// Where a built form keeps the factors its drawing grew by.
constexpr const char* kScaleProperty = "twipsScale";

// Half a pixel is added before the division, so non-negative twips round to the nearest pixel: 112
// gives 119 / 15 = 7, and 113 gives 120 / 15 = 8.
int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

using ui::Q;

// A text put in after the form was drawn may need more room than the drawing gave it ("mm"
// where the form was drawn with "in"): the label grows to the right, as far as the form
// reaches.
void FitLabel(QLabel* label, const QDialog* form) {
  // The label only ever widens. At x 200 in a form 240 wide, a label 20 wide that needs 60 gets
  // the 40 up to the edge; the outer max keeps the old width where even less room is left.
  const int needed = TextSizeNeeded(label).width();
  if (needed > label->width())
    label->resize(std::max(label->width(), std::min(needed, form->width() - label->x())), label->height());
}

// The registered form of the request, built on first use, with the request's caption and
// texts put in; null when none is registered.
QDialog* PreparedForm(const ui::FormRequest& request, QWidget* parent) {
  // A lookup with find leaves the table alone, where operator[] would add an empty entry for each
  // unknown name asked for.
  auto it = Registry().find({request.component, request.form});
  if (it == Registry().end() || !it->second.builder) return nullptr;
  Entry& e = it->second;
  // The parent is used only when the dialog is built; a later request naming another parent gets
  // the dialog as it stands.
  if (!e.dialog) e.dialog = e.builder(parent);
  if (!e.dialog) return nullptr;
  if (!request.caption.empty()) e.dialog->setWindowTitle(Q(request.caption));
  // A name that matches no child gives a null widget, which fails each cast, so that text is
  // skipped without a report.
  for (const auto& [name, text] : request.fields) {
    QWidget* w = e.dialog->findChild<QWidget*>(Q(name));
    const QString t = Q(text);
    if (auto* label = qobject_cast<QLabel*>(w)) {
      label->setText(t);
      FitLabel(label, e.dialog);
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(t);
    else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) box->setPlainText(t);
    else if (auto* button = qobject_cast<QPushButton*>(w)) button->setText(t);
  }
  return e.dialog;
}

void ReportMissingControl(const QDialog* form, const std::string& name) {
  std::cerr << form->windowTitle().toStdString() << ": the form has no control \"" << name
            << "\"" << std::endl;
}

// Answers null after reporting, so callers must test the result; a missing control does not stop
// the form from being shown.
QAbstractButton* ButtonNamed(QDialog* form, const std::string& name) {
  auto* b = form->findChild<QAbstractButton*>(Q(name));
  if (!b) ReportMissingControl(form, name);
  return b;
}

void FillInput(QDialog* form, const ui::FormField& f) {
  switch (f.kind) {
    case ui::FieldKind::Text: {
      QWidget* w = form->findChild<QWidget*>(Q(f.name));
      if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(Q(f.text));
      else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) box->setPlainText(Q(f.text));
      else ReportMissingControl(form, f.name);
      break;
    }
    case ui::FieldKind::Check:
      if (auto* b = ButtonNamed(form, f.name)) b->setChecked(f.checked);
      break;
    // Each option is looked up, not just the chosen one, so every missing button is reported. When
    // the chosen name matches none of them, the buttons keep their earlier state.
    case ui::FieldKind::Options:
      // Checking the chosen button clears the others of its group.
      for (const std::string& option : f.options)
        if (auto* b = ButtonNamed(form, option); b && option == f.chosen) b->setChecked(true);
      break;
  }
}

// Works on a copy of the field as it was asked, so its name, kind and options come back unchanged,
// and a text or check input whose control is missing keeps the value it was asked with.
ui::FormField ReadInput(QDialog* form, ui::FormField f) {
  switch (f.kind) {
    case ui::FieldKind::Text: {
      QWidget* w = form->findChild<QWidget*>(Q(f.name));
      if (auto* line = qobject_cast<QLineEdit*>(w)) f.text = line->text().toStdString();
      else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) f.text = box->toPlainText().toStdString();
      break;
    }
    case ui::FieldKind::Check:
      if (auto* b = form->findChild<QAbstractButton*>(Q(f.name))) f.checked = b->isChecked();
      break;
    case ui::FieldKind::Options:
      // Cleared first, so that a group with no button checked answers an empty choice rather than
      // the one the form was opened with.
      f.chosen.clear();
      for (const std::string& option : f.options) {
        auto* b = form->findChild<QAbstractButton*>(Q(option));
        if (b && b->isChecked()) {
          f.chosen = option;
          break;
        }
      }
      break;
  }
  return f;
}

std::vector<ui::FormField> ReadInputs(QDialog* form, const std::vector<ui::FormField>& shown) {
  std::vector<ui::FormField> out;
  out.reserve(shown.size());
  for (const ui::FormField& f : shown) out.push_back(ReadInput(form, f));
  return out;
}

// F1 anywhere in the form, while it is asked, goes to the help hook with its help id.
class FormHelpFilter : public QObject {
 public:
  // The filter sits on the dialog itself: a key pressed in a child arrives here once the child has
  // left it unhandled, as Qt then passes it to the parent.
  FormHelpFilter(QDialog* form, int32_t helpId, std::function<void(int32_t, QWidget*)> help)
      : form_(form), helpId_(helpId), help_(std::move(help)) {
    form->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Only the bare key is taken; F1 with a modifier, such as Shift+F1, goes on as usual.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
      return QObject::eventFilter(watched, event);
    help_(helpId_, form_);
    return true;
  }

 private:
  QDialog* form_;
  int32_t helpId_;
  std::function<void(int32_t, QWidget*)> help_;
};

// The line shapes of a form, drawn in the place they were drawn in, grown with the form.
class SketchWidget : public QWidget {
 public:
  // Keeps the place in pixels as drawn, before any growth, so that painting can compare it with
  // the widget's actual size.
  SketchWidget(const TwipsControl& c, QWidget* parent)
      : QWidget(parent), lines_(c.lines), drawn_(Px(c.left), Px(c.top), Px(c.width), Px(c.height)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // A sketch of a single vertical line may have no width; the factor is then 1 instead of a
    // division by zero.
    const double sx = drawn_.width() > 0 ? double(width()) / drawn_.width() : 1;
    const double sy = drawn_.height() > 0 ? double(height()) / drawn_.height() : 1;
    // Line ends are in the form's twips, not relative to the sketch. With the sketch drawn at
    // pixel 10 and grown by 1.5, x = 300 gives (20 - 10) * 1.5 + 0.5 = 15.5; the half moves the
    // end to the middle of a pixel.
    auto at = [&](int x, int y) {
      return QPointF((double(x) / kTwipsPerPixel - drawn_.left()) * sx + 0.5,
                     (double(y) / kTwipsPerPixel - drawn_.top()) * sy + 0.5);
    };
    for (const TwipsLine& l : lines_) {
      painter.setPen(QPen(l.rgb ? QColor::fromRgb(*l.rgb) : palette().color(QPalette::WindowText), 1));
      painter.drawLine(at(l.x1, l.y1), at(l.x2, l.y2));
    }
  }

 private:
  std::vector<TwipsLine> lines_;
  QRect drawn_;
};

// A picture of a form: a drawing is rendered at the size it shows in, so it stays crisp.
class PictureWidget : public QWidget {
 public:
  PictureWidget(std::string file, QWidget* parent) : QWidget(parent), file_(std::move(file)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const qreal scale = devicePixelRatioF();
    QPixmap picture;
    if (IsDrawing(file_)) {
      // The first rendering serves to learn the drawing's own size. One of 100 x 50 in a place of
      // 300 x 100 fits as 200 x 100, so on a screen with pixel ratio 2 it is rendered again at 2 *
      // 200 / 100 = 4.
      picture = RenderDrawing(file_, 1);
      if (!picture.isNull()) {
        const QSize fit = picture.size().scaled(size(), Qt::KeepAspectRatio);
        picture = RenderDrawing(file_, scale * fit.width() / picture.width());
      }
    } else if (!picture.load(QString::fromStdString(file_))) {
      return;
    }
    if (picture.isNull()) return;
    const QSizeF shown = picture.deviceIndependentSize();
    QPainter painter(this);
    // Centred in the place. A bitmap is not scaled, so one larger than its place gets a negative
    // offset and is cut equally on opposite sides.
    painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), picture);
  }

 private:
  std::string file_;
};

// The dialog is the parent of each control and so owns it. The caller passes the same `groups` for
// all controls of a form, which lets option buttons join their group wherever they are listed.
QWidget* MakeControl(const TwipsControl& c, QDialog* dialog,
                     std::map<std::string, QButtonGroup*>& groups) {
  const QString text = Q(c.text);
  switch (c.kind) {
    case TwipsControl::Label: {
      auto* label = new QLabel(text, dialog);
      label->setWordWrap(false);
      return label;
    }
    case TwipsControl::TextBox: {
      auto* box = new QPlainTextEdit(text, dialog);
      box->setReadOnly(true);
      return box;
    }
    case TwipsControl::Edit:
      return new QLineEdit(text, dialog);
    case TwipsControl::Check: {
      auto* box = new QCheckBox(text, dialog);
      box->setChecked(c.checked);
      return box;
    }
    case TwipsControl::Option: {
      auto* button = new QRadioButton(text, dialog);
      // Radio buttons with a common parent exclude one another by default, and here they all share
      // the dialog; a button group per name keeps separate choices independent. A name seen for
      // the first time yields a null slot, filled below.
      QButtonGroup*& group = groups[c.group];
      if (!group) {
        group = new QButtonGroup(dialog);
        group->setObjectName(Q(c.group));
      }
      group->addButton(button);
      button->setChecked(c.checked);
      return button;
    }
    case TwipsControl::Frame: {
      auto* frame = new QFrame(dialog);
      frame->setFrameShape(QFrame::Box);
      return frame;
    }
    case TwipsControl::Sketch:
      return new SketchWidget(c, dialog);
    case TwipsControl::Picture:
      return new PictureWidget(c.text, dialog);
    case TwipsControl::Button: {
      auto* button = new QPushButton(text, dialog);
      if (c.closes) {
        button->setDefault(true);
        // accept is virtual, so this click runs FormDialog::accept and with it the check that may
        // hold the form open.
        QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
      } else if (c.cancels) {
        QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
      }
      return button;
    }
  }
  return nullptr;
}

}  // namespace

// The room a label's or button's text needs as it shows, its mnemonic marker settled (a
// push button without the style's least width of a text button).
QSize TextSizeNeeded(QWidget* w) {
  const QFontMetrics metrics = w->fontMetrics();
  if (auto* label = qobject_cast<QLabel*>(w)) {
    // The hint contains the label's margins as well as its text, so only the text part is
    // exchanged: a hint of 64 with a text of 60, or 54 without the marker, gives 58.
    const QSize hint = label->sizeHint();
    return {hint.width() - metrics.horizontalAdvance(label->text()) +
                metrics.horizontalAdvance(WithoutMnemonic(label->text())),
            hint.height()};
  }
  if (auto* push = qobject_cast<QPushButton*>(w)) {
    QStyleOptionButton option;
    option.initFrom(push);
    const QSize text(metrics.horizontalAdvance(WithoutMnemonic(push->text())), metrics.height());
    return push->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, push);
  }
  // Check boxes and option buttons come here; their own hint includes the indicator beside the
  // text.
  return w->sizeHint();
}

// Returning without the base call leaves the dialog open and its exec running.
void FormDialog::accept() {
  if (acceptCheck_ && !acceptCheck_()) return;
  QDialog::accept();
}

void RegisterForm(const std::string& component, const std::string& form, FormBuilder builder) {
  Entry& e = Registry()[{component, form}];
  // deleteLater leaves the old dialog alive until control returns to the event loop, so it may be
  // replaced from within its own handlers. The entry forgets it at once, and the next request uses
  // the new builder.
  if (e.dialog) e.dialog->deleteLater();
  e = Entry{std::move(builder), nullptr};
}

std::vector<std::pair<std::string, std::string>> RegisteredForms() {
  std::vector<std::pair<std::string, std::string>> keys;
  for (const auto& [key, entry] : Registry())
    if (entry.builder) keys.push_back(key);
  return keys;
}

// Only looks; it never builds. The answer is null again once the dialog has been deleted or its
// form registered anew.
QDialog* BuiltForm(const std::string& component, const std::string& form) {
  auto it = Registry().find({component, form});
  return it == Registry().end() ? nullptr : it->second.dialog.data();
}

bool ShowRegisteredForm(const ui::FormRequest& request, QWidget* parent,
                        const std::function<void(QWidget* form)>& place) {
  // True means that the form was shown, whichever way the user closed it; the result of exec is
  // not passed on.
  QDialog* form = PreparedForm(request, parent);
  if (!form) return false;
  if (place) place(form);
  form->exec();
  return true;
}

std::optional<ui::FormAnswer> AskRegisteredForm(const ui::FormRequest& request, QWidget* parent,
                                                const ui::FormValidator& validate,
                                                const FormHooks& hooks) {
  QDialog* form = PreparedForm(request, parent);
  if (!form) return std::nullopt;
  // Inputs are written at each asking, after the texts, so they replace what the user left in
  // those controls last time.
  for (const ui::FormField& f : request.inputs) FillInput(form, f);
  // Owned by this call: on every return the filter is destroyed, and Qt drops a destroyed filter
  // from the dialog, which lives on.
  std::unique_ptr<FormHelpFilter> help;
  if (request.helpId != 0 && hooks.help)
    help = std::make_unique<FormHelpFilter>(form, request.helpId, hooks.help);

  // Cancel answers the inputs as they were asked, without the user's edits.
  const ui::FormAnswer cancelled{ui::IDCANCEL, request.inputs};
  ui::FormAnswer answer = cancelled;
  bool failed = false;
  // OK's check: true lets the form close with the inputs as answer.
  auto check = [&]() {
    std::vector<ui::FormField> fields = ReadInputs(form, request.inputs);
    ui::FormRefusal refusal;
    switch (ui::CheckFormFields(request, validate, fields, refusal)) {
      case ui::FormCheck::Accepted:
        answer = {ui::IDOK, std::move(fields)};
        return true;
      case ui::FormCheck::Refused:
        if (hooks.refuse) hooks.refuse(refusal, form);
        return false;
      case ui::FormCheck::Failed:
        // Refused and failed both answer false; this flag tells the code below to close the form
        // instead of leaving it open for another try.
        failed = true;
        return false;
    }
    return false;
  };
  if (auto* held = dynamic_cast<FormDialog*>(form)) {
    held->SetAcceptCheck([&] {
      if (check()) return true;
      // Ends exec as rejected. The false returned next keeps FormDialog::accept from going on to
      // accept the dialog after all.
      if (failed) held->reject();
      return false;
    });
    if (hooks.place) hooks.place(held);
    const int result = held->exec();
    // The check refers to local variables of this call, while the dialog is kept for later
    // requests, so it must be removed before returning.
    held->SetAcceptCheck(nullptr);
    return result == QDialog::Accepted ? answer : cancelled;
  }
  // A form of its own making closes on OK before its inputs are checked: shown again
  // until they pass.
  for (;;) {
    if (hooks.place) hooks.place(form);
    // The inputs are not filled again between rounds, so after a refusal the user finds the form
    // as he left it.
    if (form->exec() != QDialog::Accepted) break;
    if (check()) return answer;
    if (failed) break;
  }
  return cancelled;
}

// Works in two passes, because the growth is known only after every text has been measured: the
// first creates the controls and notes their drawn places, the second lays them out.
FormDialog* BuildTwipsForm(QWidget* parent, const std::string& caption, int clientWidth,
                           int clientHeight, const std::vector<TwipsControl>& controls) {
  auto* dialog = new FormDialog(parent);
  dialog->setWindowTitle(Q(caption));
  std::map<std::string, QButtonGroup*> groups;
  std::vector<std::pair<QWidget*, QRect>> placed;
  QWidget* previous = nullptr;
  for (const auto& c : controls) {
    QWidget* w = MakeControl(c, dialog, groups);
    w->setObjectName(Q(c.name));
    if (!c.tip.empty()) w->setToolTip(Q(c.tip));
    placed.emplace_back(w, QRect(Px(c.left), Px(c.top), Px(c.width), Px(c.height)));
    if (c.kind == TwipsControl::Picture) continue;  // takes no focus
    if (c.kind == TwipsControl::Frame || c.kind == TwipsControl::Sketch) {
      // Lowering puts the control beneath all those created so far, so a frame may be listed after
      // the controls it surrounds.
      w->lower();
      continue;
    }
    if (previous && c.kind != TwipsControl::Label) QWidget::setTabOrder(previous, w);
    // Labels are left out of the tab chain: for an edit, a label and another edit, Tab leads from
    // the first edit straight to the second.
    if (c.kind != TwipsControl::Label) previous = w;
  }
  // The form was drawn for a smaller font: the whole drawing grows, in each direction by
  // what its most crowded text needs, so every text shows whole and no two controls that
  // were apart come to cover each other.
  double sx = 1, sy = 1;
  for (const auto& [w, r] : placed) {
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
    const QSize needed = TextSizeNeeded(w);
    // A text that needs 90 pixels in a place 60 wide makes sx 1.5 for the whole form. The factors
    // start at 1, so a drawing never shrinks, and a place without width or height is not divided
    // by.
    if (r.width() > 0) sx = std::max(sx, double(needed.width()) / r.width());

    if (r.height() > 0) sy = std::max(sy, double(needed.height()) / r.height());
  }
  const QSizeF scale(sx, sy);
  for (const auto& [w, r] : placed) w->setGeometry(ScaledPlace(r, scale));
  dialog->setFixedSize(ScaledPlace(QRect(0, 0, Px(clientWidth), Px(clientHeight)), scale).size());
  dialog->setProperty(kScaleProperty, scale);
  return dialog;
}

// Rounds outward so that no control loses part of a pixel: left 10 and width 21 at 1.5 give 15 and
// the edge 46.5, rounded up to 47, so width 32. Controls drawn at least a pixel apart still do not
// overlap, as long as the factor is 1 or more.
QRect ScaledPlace(const QRect& drawn, const QSizeF& scale) {
  const int left = int(std::floor(drawn.left() * scale.width()));
  const int top = int(std::floor(drawn.top() * scale.height()));
  return QRect(left, top, int(std::ceil((drawn.left() + drawn.width()) * scale.width())) - left,
               int(std::ceil((drawn.top() + drawn.height()) * scale.height())) - top);
}

QSizeF TwipsFormScale(const QDialog* form) {
  // A null form, or one that BuildTwipsForm did not make, has no such property and counts as not
  // grown.
  const QVariant scale = form ? form->property(kScaleProperty) : QVariant();
  return scale.isValid() ? scale.toSizeF() : QSizeF(1, 1);
}

}  // namespace hostwin
