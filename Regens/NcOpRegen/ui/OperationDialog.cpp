// The operation dialog: its controls laid out as designed, in twips at 15 to a pixel.
#include "OperationDialog.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QTimer>

namespace opregenui {

namespace {

// Design units (twips) to logical pixels.
constexpr int Px(int twips) { return twips / 15; }
// Left edges of the caption and value columns, and the values' fonts.
constexpr int kCaptionLeft = 3480;
constexpr int kValueLeft = 5040;
constexpr double kValuePoints = 9.75;
constexpr double kGCodePoints = 6.75;

QFont Arial(double points) {
  QFont f("Arial");
  f.setStyleHint(QFont::SansSerif);  // the system's sans font where Arial is missing
  f.setPointSizeF(points);
  return f;
}

// One row of the read-out: caption label, value label and the value's design-time text.
struct Row {
  const char* caption;
  const char* captionText;
  const char* value;
  const char* valueText;
  int top;
};

constexpr Row kRows[] = {
    {"Label8", "Part Name", "PartName", "Part_1", 120},
    {"Label1", "Operation Type", "OperationType", "Milling", 480},
    {"Label2", "Operation Number", "OperationNumber", "1", 840},
    {"Label4", "Tool Number", "ToolNumber", "1", 1200},
    {"Label5", "Tool Diameter", "ToolDiameter", "1.0", 1560},
    {"Label6", "Feed", "Feed", "3.0", 1920},
    {"Label7", "Speed", "Speed", "200.0", 2280},
    {"Label10", "Material Z Top", "MaterialZTop", "0.0", 2640},
    {"Label11", "Rapid Z Plane", "RapidZPlane", "1.0", 3000},
    {"Label12", "Clear Plane Height", "ClearPlaneHeight", "0.1", 3360},
    {"Label13", "Final Z Depth", "FinalZDepth", "-1.0", 3720},
    {"Label9", "Executing Time", "OperationTime", "0.0 min", 4200},
};

Form1::ShowHook& HookSlot() {
  static Form1::ShowHook hook;
  return hook;
}

}  // namespace

Form1::Form1() {
  setObjectName("Form1");
  setWindowTitle("CAM Operation");
  setFixedSize(Px(5805), Px(5310));

  AddLabel("Label3", "G-Code", 1080, 120, true);
  gcode_ = new QPlainTextEdit(this);
  gcode_->setObjectName("GCode");
  gcode_->setGeometry(Px(120), Px(360), Px(3252), Px(4212));
  gcode_->setFont(Arial(kGCodePoints));
  gcode_->setPlainText("A\r\nB\r\nC\r\n");

  auto button = [this](const char* name, const char* text, int left) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setGeometry(Px(left), Px(4800), Px(972), Px(372));
    // Neither button answers Enter or Escape.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
  };
  ok_ = button("CmdOk", "Ok", 480);
  cancel_ = button("CmdCancel", "Cancel", 1920);
  connect(ok_, &QPushButton::clicked, this, [this] {
    canceled_ = false;
    hide();
    done(Accepted);
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    canceled_ = true;
    hide();
    done(Rejected);
  });

  for (const Row& r : kRows) {
    AddLabel(r.caption, r.captionText, kCaptionLeft, r.top, r.caption == std::string("Label8"));
    values_[r.value] = AddLabel(r.value, r.valueText, kValueLeft, r.top, true);
  }

  auto check = [this](const char* name, const char* text, int top, int width) {
    auto* c = new QCheckBox(text, this);
    c->setObjectName(name);
    c->setGeometry(Px(3480), Px(top), Px(width), Px(252));
    c->setChecked(true);
    return c;
  };
  showBody_ = check("ShowBody", "Show Removed Body", 4560, 1932);
  showTrajectory_ = check("ShowTrajectory", "Show Trajectory", 4920, 1572);

  setTabOrder(gcode_, ok_);
  setTabOrder(ok_, cancel_);
  setTabOrder(cancel_, showBody_);
  setTabOrder(showBody_, showTrajectory_);
}

QLabel* Form1::AddLabel(const char* name, const QString& text, int left, int top, bool valueFont) {
  auto* l = new QLabel(text, this);
  l->setObjectName(name);
  if (valueFont) l->setFont(Arial(kValuePoints));
  l->move(Px(left), Px(top));
  l->adjustSize();
  return l;
}

QLabel* Form1::Value(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : it->second;
}

int Form1::exec() {
  closeRequested_ = false;
  if (HookSlot())
    QTimer::singleShot(0, this, [this] {
      if (auto hook = HookSlot()) hook(*this);
    });
  return QDialog::exec();
}

void Form1::SetShowHook(ShowHook hook) { HookSlot() = std::move(hook); }

void Form1::closeEvent(QCloseEvent* event) {
  // The close box ends the showing and unloads the dialog; the answer stays what the
  // buttons last made it.
  closeRequested_ = true;
  event->accept();
  done(Rejected);
}

void Form1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace opregenui
