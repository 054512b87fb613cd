// The operation dialog: the G-code on the left with the buttons under it, the read-out of
// the operation's values and the display switches on the right, laid out to their texts.
#include "OperationDialog.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <iterator>

#include "OperationKindTable.h"

namespace opregenui {

namespace {

// Design units (twips) to logical pixels.
constexpr int Px(int twips) { return twips / 15; }
// The dialog's designed size and the G-code box's, in twips: the least they take.
constexpr int kDesignWidth = 5805, kDesignHeight = 5310;
constexpr int kGCodeWidth = 3252, kGCodeHeight = 4212;
// The values' fonts.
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
};

constexpr Row kRows[] = {
    {"Label8", "Part Name", "PartName", "Part_1"},
    {"Label1", "Operation Type", "OperationType",
     camprops::OperationWord(camprops::OpKind::Milling)},
    {"Label2", "Operation Number", "OperationNumber", "1"},
    {"Label4", "Tool Number", "ToolNumber", "1"},
    {"Label5", "Tool Diameter", "ToolDiameter", "1.0"},
    {"Label6", "Feed", "Feed", "3.0"},
    {"Label7", "Speed", "Speed", "200.0"},
    {"Label10", "Material Z Top", "MaterialZTop", "0.0"},
    {"Label11", "Rapid Z Plane", "RapidZPlane", "1.0"},
    {"Label12", "Clear Plane Height", "ClearPlaneHeight", "0.1"},
    {"Label13", "Final Z Depth", "FinalZDepth", "-1.0"},
    {"Label9", "Executing Time", "OperationTime", "0.0 min"},
};
// The read-out's row after which the executing time stands apart.
constexpr int kTimeRow = 11;

Form1::ShowHook& HookSlot() {
  static Form1::ShowHook hook;
  return hook;
}

}  // namespace

Form1::Form1() {
  setObjectName("Form1");
  setWindowTitle("CAM Operation");

  auto* gcodeColumn = new QVBoxLayout();
  gcodeColumn->addWidget(AddLabel("Label3", "G-Code", true));
  gcode_ = new QPlainTextEdit(this);
  gcode_->setObjectName("GCode");
  gcode_->setMinimumSize(Px(kGCodeWidth), Px(kGCodeHeight));
  gcode_->setFont(Arial(kGCodePoints));
  gcode_->setPlainText("A\r\nB\r\nC\r\n");
  gcodeColumn->addWidget(gcode_, 1);

  auto button = [this](const char* name, const char* text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Neither button answers Enter or Escape.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
  };
  ok_ = button("CmdOk", "Ok");
  cancel_ = button("CmdCancel", "Cancel");
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  gcodeColumn->addLayout(buttons);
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

  auto* readOut = new QGridLayout();
  readOut->setColumnStretch(1, 1);
  int gridRow = 0;
  for (int i = 0; i < static_cast<int>(std::size(kRows)); ++i) {
    const Row& r = kRows[i];
    // The executing time stands a little apart from the values of the operation.
    if (i == kTimeRow) readOut->setRowMinimumHeight(gridRow++, fontMetrics().height() / 2);
    readOut->addWidget(AddLabel(r.caption, r.captionText, r.caption == std::string("Label8")), gridRow, 0);
    values_[r.value] = AddLabel(r.value, r.valueText, true);
    readOut->addWidget(values_[r.value], gridRow++, 1);
  }

  auto check = [this](const char* name, const char* text) {
    auto* c = new QCheckBox(text, this);
    c->setObjectName(name);
    c->setChecked(true);
    return c;
  };
  showBody_ = check("ShowBody", "Show Removed Body");
  showTrajectory_ = check("ShowTrajectory", "Show Trajectory");
  auto* valuesColumn = new QVBoxLayout();
  valuesColumn->addLayout(readOut);
  valuesColumn->addStretch(1);
  valuesColumn->addWidget(showBody_);
  valuesColumn->addWidget(showTrajectory_);

  auto* columns = new QHBoxLayout(this);
  columns->addLayout(gcodeColumn, 1);
  columns->addLayout(valuesColumn);

  setTabOrder(gcode_, ok_);
  setTabOrder(ok_, cancel_);
  setTabOrder(cancel_, showBody_);
  setTabOrder(showBody_, showTrajectory_);
  FitToContents();
}

void Form1::FitToContents() {
  // The dialog keeps one size while it shows: the designed one, or what its texts need. A
  // text set while the dialog is hidden leaves the layout's remembered sizes as they were.
  layout()->invalidate();
  layout()->activate();
  setFixedSize(sizeHint().expandedTo(QSize(Px(kDesignWidth), Px(kDesignHeight))));
}

QLabel* Form1::AddLabel(const char* name, const QString& text, bool valueFont) {
  auto* l = new QLabel(text, this);
  l->setObjectName(name);
  if (valueFont) l->setFont(Arial(kValuePoints));
  return l;
}

QLabel* Form1::Value(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : it->second;
}

int Form1::exec() {
  closeRequested_ = false;
  // The values filled in since it was made may need more room than the design texts.
  FitToContents();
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
