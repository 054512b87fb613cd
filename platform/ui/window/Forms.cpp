#include "Forms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <map>
#include <mutex>

namespace hostwin {

namespace {

struct Entry {
  FormBuilder builder;
  QPointer<QDialog> dialog;
};

std::map<std::pair<std::string, std::string>, Entry>& Registry() {
  static std::map<std::pair<std::string, std::string>, Entry> registry;
  return registry;
}

constexpr int kTwipsPerPixel = 15;

int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

}  // namespace

void RegisterForm(const std::string& component, const std::string& form, FormBuilder builder) {
  Entry& e = Registry()[{component, form}];
  if (e.dialog) e.dialog->deleteLater();
  e = Entry{std::move(builder), nullptr};
}

QDialog* BuiltForm(const std::string& component, const std::string& form) {
  auto it = Registry().find({component, form});
  return it == Registry().end() ? nullptr : it->second.dialog.data();
}

bool ShowRegisteredForm(const ui::FormRequest& request, QWidget* parent) {
  auto it = Registry().find({request.component, request.form});
  if (it == Registry().end() || !it->second.builder) return false;
  Entry& e = it->second;
  if (!e.dialog) e.dialog = e.builder(parent);
  if (!e.dialog) return false;
  if (!request.caption.empty()) e.dialog->setWindowTitle(QString::fromStdString(request.caption));
  for (const auto& [name, text] : request.fields) {
    QWidget* w = e.dialog->findChild<QWidget*>(QString::fromStdString(name));
    const QString t = QString::fromStdString(text);
    if (auto* label = qobject_cast<QLabel*>(w)) label->setText(t);
    else if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(t);
    else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) box->setPlainText(t);
    else if (auto* button = qobject_cast<QPushButton*>(w)) button->setText(t);
  }
  e.dialog->exec();
  return true;
}

QDialog* BuildTwipsForm(QWidget* parent, const std::string& caption, int clientWidth,
                        int clientHeight, const std::vector<TwipsControl>& controls) {
  auto* dialog = new QDialog(parent);
  dialog->setWindowTitle(QString::fromStdString(caption));
  dialog->setFixedSize(Px(clientWidth), Px(clientHeight));
  QWidget* previous = nullptr;
  for (const auto& c : controls) {
    QWidget* w = nullptr;
    const QString text = QString::fromStdString(c.text);
    switch (c.kind) {
      case TwipsControl::Label: {
        auto* label = new QLabel(text, dialog);
        label->setWordWrap(false);
        w = label;
        break;
      }
      case TwipsControl::TextBox: {
        auto* box = new QPlainTextEdit(text, dialog);
        box->setReadOnly(true);
        w = box;
        break;
      }
      case TwipsControl::Button: {
        auto* button = new QPushButton(text, dialog);
        if (c.closes) {
          button->setDefault(true);
          QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
        }
        w = button;
        break;
      }
    }
    w->setObjectName(QString::fromStdString(c.name));
    w->setGeometry(Px(c.left), Px(c.top), Px(c.width), Px(c.height));
    if (previous && c.kind != TwipsControl::Label) QWidget::setTabOrder(previous, w);
    if (c.kind != TwipsControl::Label) previous = w;
  }
  return dialog;
}

}  // namespace hostwin
