// The calculator dialog (see CalculatorDlg.h).
#include "CalculatorDlg.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Controls.h"
#include "Lingo.h"
#include "NcFeedCalc.h"

namespace ncfeedcalc {

namespace {

// The largest hardness the hardness field takes.
constexpr int kMostHardness = 1000000;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// snprintf cuts a text longer than 63 characters to fit the buffer.
std::string Fmt(const char* format, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// Cuts the fraction off and does not round: 227.9 reads "227". The Brinell and Rockwell handlers
// compare the field with this same form, so both uses must keep one format.
std::string FmtInt(double value) {
  return std::to_string(static_cast<long>(std::trunc(value)));
}

// A typed text as a number: the whole text must be one.
bool WholeNumber(const QString& text, double& value) {
  bool ok = false;
  // Blanks around the number are allowed, but "1.5in" or an empty text fails as a whole.
  value = text.trimmed().toDouble(&ok);
  return ok;
}

// These names are shown in the pages' lists and also handed to the calculation as they stand, so
// changing one changes what the calculation is asked for.
const char* const kToolMaterials[] = {"HSS", "Carbide", "Coated carbide",
                                      "PM",  "Cobalt",  "Ceramic"};

// Puts the label into the string's %s: id 107 with "&Feed" gives "&Feed, IPM". The mnemonic mark
// comes through with the label.
std::string UnitText(int32_t id, const QString& label) {
  return lingo::FormatLangString(kComponent, id, label.toStdString());
}

}  // namespace

// The smaller the speed, the more decimals: none above 100, one above 10, two above 1, otherwise
// three. The bounds are strict, so exactly 100 reads "100.0" and exactly 1 reads "1.000".
std::string FormatSpindleSpeed(double speed) {
  // Halves round up (1234.5 reads 1235), not to the even neighbour.
  auto rounded = [speed](int decimals) {
    // Rounded before printing, as printf would settle an exact half by its own rule. For 2.125
    // with two decimals, floor(212.5 + 0.5) / 100 gives 2.13.
    const double scale = std::pow(10.0, decimals);
    return std::floor(speed * scale + 0.5) / scale;
  };
  if (speed > 100) return Fmt("%2.0lf", rounded(0));
  if (speed > 10) return Fmt("%3.1lf", rounded(1));
  if (speed > 1) return Fmt("%4.2lf", rounded(2));
  return Fmt("%5.3lf", rounded(3));
}

// ---- pages --------------------------------------------------------------------------------

CTabPage::CTabPage(CCalculatorDlg& owner, int templateId)
    : QWidget(nullptr), owner_(owner), templateId_(templateId) {
  setObjectName(QString::number(templateId));
  // Passing the page as parent installs the layout; the derived pages cast layout() back to
  // QGridLayout, so its type must stay the same.
  new QGridLayout(this);
}

// Finds the field or makes it, so the first call in a page's constructor creates it and later
// calls return the same one. The search goes by object name, the id in decimal, and so relies on
// SetControlId naming the field that way. A wrong id yields a new stray field, not null.
QLineEdit* CTabPage::Edit(int id) {
  auto* e = findChild<QLineEdit*>(QString::number(id));
  if (e) return e;
  e = new QLineEdit(this);
  common::SetControlId(e, id);
  e->installEventFilter(this);
  return e;
}

// Id 0 marks a label that never changes. For the others the design text is kept, so that UnitLabel
// builds from it and not from a text that already has a unit.
QLabel* CTabPage::Label(int id, const QString& text) {
  auto* l = new QLabel(text, this);
  if (id) common::SetControlId(l, id);
  if (id) labelTexts_.emplace_back(id, text);
  return l;
}

QComboBox* CTabPage::MaterialList(int id) {
  auto* c = new QComboBox(this);
  common::SetControlId(c, id);
  for (const char* m : kToolMaterials) c->addItem(m);
  // Remembered for OnOpen, which selects the current material; a page therefore has one such list.
  materialId_ = id;
  // activated fires on the user's choice and not on setCurrentIndex, so showing the current
  // material in OnOpen starts no calculation.
  connect(c, &QComboBox::activated, this, [this, c] {
    owner_.m_Calc.SetToolMaterial(c->currentText().toStdString());
    owner_.Recalculate();
  });
  return c;
}

// The buttons of a page share it as parent, which makes them exclude each other without a button
// group.
QRadioButton* CTabPage::Radio(int id, const QString& text) {
  auto* r = new QRadioButton(text, this);
  common::SetControlId(r, id);
  return r;
}

// Leaves the field being typed in alone: otherwise "0.2" would turn into "0.2000" under the caret
// after the first recalculation. The handlers listen to textEdited, which setText does not emit,
// so refreshing cannot call them again.
void CTabPage::SetText(int id, const std::string& text) {
  if (id == focusId_) return;
  if (QLineEdit* e = findChild<QLineEdit*>(QString::number(id))) e->setText(Q(text));
}

// Handles typing in a numeric field. The id is marked first, so that the refresh started by take
// passes this field by. An empty text changes nothing, as the user may be about to type. A
// negative number or no number is not taken: Refresh rewrites the other fields, and this one gets
// its value back when it loses the focus.
void CTabPage::Typed(int id, const std::function<void(double)>& take) {
  focusId_ = id;
  const QString text = findChild<QLineEdit*>(QString::number(id))->text();
  if (text.isEmpty()) return;
  double v = 0;
  if (WholeNumber(text, v) && v >= 0)
    take(v);
  else
    Refresh();
}

// Works from the label's kept design text: in an inch drawing 113 turns "D&iameter" into
// "D&iameter, in". An id that Label did not record is passed over.
void CTabPage::UnitLabel(int id, int32_t inchId, int32_t metricId) {
  for (const auto& [labelId, text] : labelTexts_)
    if (labelId == id)
      if (QWidget* l = common::FindControl(this, id))
        common::SetControlText(l, Q(UnitText(owner_.IsMetric() ? metricId : inchId, text)));
}

// The derived pages set their unit labels and buttons first and call this last, as it ends with
// the refresh of the fields.
void CTabPage::OnOpen() {
  if (auto* list = qobject_cast<QComboBox*>(common::FindControl(this, materialId_))) {
    // The list holds the materials' own names; a glossary whose text for the material is
    // none of them must not leave the first entry showing for another material.
    const std::string material = owner_.m_Calc.ToolMaterial();
    int i = list->findText(Q(owner_.m_Glossary.GetToolMaterial(material)));
    if (i < 0) i = list->findText(Q(material));
    if (i >= 0) list->setCurrentIndex(i);
  }
  Refresh();
}

// Leaving a field ends its protection from SetText, so Refresh replaces the typed text with the
// calculation's value in its fixed format: "0.25" becomes "0.2500". The event still goes on to the
// field.
bool CTabPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(watched)) {
    focusId_ = 0;
    Refresh();
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// The cutting-speed label: its own text, or string 117 in an inch drawing.
void SpeedLabelOf(CTabPage* page, CCalculatorDlg& owner, int id, const QString& text) {
  if (QWidget* l = common::FindControl(page, id))
    common::SetControlText(
        l, owner.IsMetric() ? Q(UnitText(118, text)) : Q(lingo::LoadLangString(kComponent, 117)));
}

// The milling page. A change of diameter, teeth, material or milling type calls Recalculate, which
// drops the feed per tooth and cutting speed and works them out again. Typing one of those two
// calls RecalculateResults, which keeps both and renews just the feed, speed and power. The other
// pages follow the same split.
class CTabMilling : public CTabPage {
 public:
  explicit CTabMilling(CCalculatorDlg& owner) : CTabPage(owner, 202) {
    auto* g = static_cast<QGridLayout*>(layout());
    g->addWidget(Label(248, "D&iameter"), 0, 0);
    g->addWidget(Edit(252), 0, 1);
    g->addWidget(Label(0, "Teeth &Number"), 1, 0);
    g->addWidget(Edit(217), 1, 1);
    // Keeps anything but whole numbers out of the field; it still lets 0 through, which the
    // handler below ignores.
    Edit(217)->setValidator(new QIntValidator(0, 1000000, this));
    g->addWidget(Label(0, "M&aterial"), 2, 0);
    g->addWidget(MaterialList(253), 2, 1);
    g->addWidget(end_ = Radio(219, "End Mi&lling"), 3, 0);
    g->addWidget(face_ = Radio(220, "Fa&ce Milling"), 3, 1);
    g->addWidget(slot_ = Radio(221, "Sl&ot Milling"), 3, 2);
    g->addWidget(Label(222, "F&eed Per Tooth"), 4, 0);
    g->addWidget(Edit(223), 4, 1);
    g->addWidget(Label(250, "C&utting Speed"), 5, 0);
    g->addWidget(Edit(251), 5, 1);
    // Capturing this reference by reference binds the handlers to the dialog's m_Calc itself, not
    // to the local name, so they stay valid after the constructor and see the calculation that is
    // assigned into the dialog later.
    auto& c = owner_.m_Calc;
    connect(Edit(252), &QLineEdit::textEdited, this,
            [this, &c] { Typed(252, [&](double v) { c.SetDiameter(v), owner_.Recalculate(); }); });
    connect(Edit(217), &QLineEdit::textEdited, this, [this, &c] {
      // The count must be a whole number above zero, so this does not go through Typed and has to
      // mark the field itself. Other texts leave the last good count in use.
      focusId_ = 217;
      bool ok = false;
      const int teeth = Edit(217)->text().toInt(&ok);
      if (ok && teeth > 0) c.SetTeeth(teeth), owner_.Recalculate();
    });
    connect(Edit(223), &QLineEdit::textEdited, this, [this, &c] {
      Typed(223, [&](double v) { c.SetFeedPerTooth(v), owner_.RecalculateResults(); });
    });
    connect(Edit(251), &QLineEdit::textEdited, this, [this, &c] {
      Typed(251, [&](double v) { c.SetCuttingSpeed(v), owner_.RecalculateResults(); });
    });
    const std::pair<QRadioButton*, const char*> types[] = {
        {end_, kEndMilling}, {face_, kFaceMilling}, {slot_, kSlitMilling}};
    for (const auto& [radio, type] : types)
      connect(radio, &QRadioButton::clicked, this, [this, type = type] {
        // Set before recalculating, because Recalculate reads the type to decide whether the feed
        // per tooth is kept.
        owner_.SetOperationType(type);
        owner_.Recalculate();
      });
  }
  // The unit texts are set here and not in the constructor, because the caller assigns its
  // calculation to the dialog after the pages are built.
  void OnOpen() override {
    UnitLabel(248, 113, 114);
    UnitLabel(222, 119, 120);
    SpeedLabelOf(this, owner_, 250, "C&utting Speed");
    // An operation of another page falls to end milling, so one button is checked in any case.
    // setChecked does not emit clicked and starts no calculation.
    const std::string& op = owner_.OperationType();
    (op == kSlitMilling ? slot_ : op == kFaceMilling ? face_ : end_)->setChecked(true);
    CTabPage::OnOpen();
  }
  // Coming to the page makes its checked button the dialog's operation, so the results on show
  // belong to the visible page.
  void OnActivate() override {
    owner_.SetOperationType(end_->isChecked()    ? kEndMilling
                            : face_->isChecked() ? kFaceMilling
                                                 : kSlitMilling);
    owner_.Recalculate();
  }
  void Refresh() override {
    const auto& c = owner_.m_Calc;
    SetText(252, Fmt("%6.4lf", c.Diameter()));
    SetText(217, std::to_string(c.Teeth()));
    SetText(223, Fmt("%6.4lf", c.FeedPerTooth()));
    SetText(251, Fmt("%2.0lf", c.CuttingSpeed()));
  }

 private:
  QRadioButton *end_, *face_, *slot_;
};

// The drilling and reaming page. It has no teeth field, and its feed per revolution is kept in the
// calculation's feed per tooth.
class CTabDrilling : public CTabPage {
 public:
  explicit CTabDrilling(CCalculatorDlg& owner) : CTabPage(owner, 204) {
    auto* g = static_cast<QGridLayout*>(layout());
    g->addWidget(Label(229, "D&iameter"), 0, 0);
    g->addWidget(Edit(255), 0, 1);
    g->addWidget(Label(0, "M&aterial"), 1, 0);
    g->addWidget(MaterialList(256), 1, 1);
    g->addWidget(drill_ = Radio(231, "Drilli&ng"), 2, 0);
    g->addWidget(ream_ = Radio(232, "&Reaming"), 2, 1);
    g->addWidget(Label(247, "F&eed Per Rev."), 3, 0);
    g->addWidget(Edit(257), 3, 1);
    g->addWidget(Label(246, "C&utting Speed"), 4, 0);
    g->addWidget(Edit(258), 4, 1);
    auto& c = owner_.m_Calc;
    connect(Edit(255), &QLineEdit::textEdited, this,
            [this, &c] { Typed(255, [&](double v) { c.SetDiameter(v), owner_.Recalculate(); }); });
    connect(Edit(257), &QLineEdit::textEdited, this, [this, &c] {
      // A typed feed per revolution must survive the calculation, hence RecalculateResults;
      // Recalculate would zero it for this operation.
      Typed(257, [&](double v) { c.SetFeedPerTooth(v), owner_.RecalculateResults(); });
    });
    connect(Edit(258), &QLineEdit::textEdited, this, [this, &c] {
      Typed(258, [&](double v) { c.SetCuttingSpeed(v), owner_.RecalculateResults(); });
    });
    connect(drill_, &QRadioButton::clicked, this, [this] {
      owner_.SetOperationType(kDrilling);
      owner_.Recalculate();
    });
    connect(ream_, &QRadioButton::clicked, this, [this] {
      owner_.SetOperationType(kReaming);
      owner_.Recalculate();
    });
  }
  // Reaming is checked for that type alone; any other type opens the page on drilling.
  void OnOpen() override {
    UnitLabel(229, 113, 114);
    UnitLabel(247, 115, 116);
    SpeedLabelOf(this, owner_, 246, "C&utting Speed");
    (owner_.OperationType() == kReaming ? ream_ : drill_)->setChecked(true);
    CTabPage::OnOpen();
  }
  void OnActivate() override {
    owner_.SetOperationType(drill_->isChecked() ? kDrilling : kReaming);
    owner_.Recalculate();
  }
  void Refresh() override {
    const auto& c = owner_.m_Calc;
    SetText(255, Fmt("%6.4lf", c.Diameter()));
    SetText(257, Fmt("%6.4lf", c.FeedPerTooth()));
    SetText(258, Fmt("%2.0lf", c.CuttingSpeed()));
  }

 private:
  QRadioButton *drill_, *ream_;
};

// The tapping page. The thread's pitch travels in the calculation's feed per tooth as a length per
// thread, while an inch drawing shows and takes it as threads per inch, so Refresh and the handler
// must invert it alike.
class CTabTapping : public CTabPage {
 public:
  explicit CTabTapping(CCalculatorDlg& owner) : CTabPage(owner, 206) {
    auto* g = static_cast<QGridLayout*>(layout());
    g->addWidget(Label(259, "D&iameter"), 0, 0);
    g->addWidget(Edit(260), 0, 1);
    g->addWidget(Label(261, "Pit&ch"), 1, 0);
    g->addWidget(Edit(236), 1, 1);
    g->addWidget(Label(0, "M&aterial"), 2, 0);
    g->addWidget(MaterialList(262), 2, 1);
    g->addWidget(Label(263, "C&utting Speed"), 3, 0);
    g->addWidget(Edit(264), 3, 1);
    auto& c = owner_.m_Calc;
    connect(Edit(260), &QLineEdit::textEdited, this,
            [this, &c] { Typed(260, [&](double v) { c.SetDiameter(v), owner_.Recalculate(); }); });
    connect(Edit(236), &QLineEdit::textEdited, this, [this, &c] {
      // In an inch drawing 20 threads per inch are stored as 1 / 20 = 0.05; 0 is stored as it is,
      // without dividing. The full Recalculate does not lose the pitch, since it keeps the feed
      // per tooth for threading.
      Typed(236, [&](double v) {
        // Threads per inch in an inch drawing.
        if (!owner_.IsMetric() && v != 0) v = 1 / v;
        c.SetFeedPerTooth(v);
        owner_.Recalculate();
      });
    });
    connect(Edit(264), &QLineEdit::textEdited, this, [this, &c] {
      Typed(264, [&](double v) { c.SetCuttingSpeed(v), owner_.RecalculateResults(); });
    });
  }
  void OnOpen() override {
    UnitLabel(259, 113, 114);
    // The two ids differ in kind: threads per inch for an inch drawing, a length in mm for a
    // metric one.
    UnitLabel(261, 121, 114);
    SpeedLabelOf(this, owner_, 263, "C&utting Speed");
    CTabPage::OnOpen();
  }
  void OnActivate() override {
    owner_.SetOperationType(kThreading);
    owner_.Recalculate();
  }
  void Refresh() override {
    const auto& c = owner_.m_Calc;
    SetText(260, Fmt("%6.4lf", c.Diameter()));
    // The inverse of the handler: a pitch of 0.05 reads "20" in an inch drawing, and a zero pitch
    // reads "0" instead of being divided by.
    const double p = c.FeedPerTooth();
    if (owner_.IsMetric())
      SetText(236, Fmt("%6.4lf", p));
    else
      SetText(236, p != 0 ? Fmt("%2.0lf", 1 / p) : "0");
    SetText(264, Fmt("%2.0lf", c.CuttingSpeed()));
  }
};

// The turning page. Its feed per revolution lives in the feed per tooth, which Recalculate keeps
// for turning, so a typed feed outlasts a later change of diameter or depth; a typed cutting speed
// does not.
class CTabTurning : public CTabPage {
 public:
  explicit CTabTurning(CCalculatorDlg& owner) : CTabPage(owner, 208) {
    auto* g = static_cast<QGridLayout*>(layout());
    g->addWidget(Label(0, "M&aterial"), 0, 0);
    g->addWidget(MaterialList(265), 0, 1);
    g->addWidget(Label(266, "D&iameter"), 1, 0);
    g->addWidget(Edit(216), 1, 1);
    g->addWidget(Label(267, "Depth Of &Cut"), 2, 0);
    g->addWidget(Edit(242), 2, 1);
    g->addWidget(Label(268, "F&eed Per Rev."), 3, 0);
    g->addWidget(Edit(233), 3, 1);
    g->addWidget(Label(269, "C&utting Speed"), 4, 0);
    g->addWidget(Edit(224), 4, 1);
    auto& c = owner_.m_Calc;
    connect(Edit(216), &QLineEdit::textEdited, this,
            [this, &c] { Typed(216, [&](double v) { c.SetDiameter(v), owner_.Recalculate(); }); });
    connect(Edit(242), &QLineEdit::textEdited, this, [this, &c] {
      Typed(242, [&](double v) {
        // The one depth typed here goes into both depths of the calculation; Refresh reads the
        // radial one back.
        c.SetRadialDepth(v);
        c.SetCutDepth(v);
        owner_.Recalculate();
      });
    });
    connect(Edit(233), &QLineEdit::textEdited, this, [this, &c] {
      Typed(233, [&](double v) { c.SetFeedPerTooth(v), owner_.RecalculateResults(); });
    });
    connect(Edit(224), &QLineEdit::textEdited, this, [this, &c] {
      Typed(224, [&](double v) { c.SetCuttingSpeed(v), owner_.RecalculateResults(); });
    });
  }
  void OnOpen() override {
    UnitLabel(266, 113, 114);
    UnitLabel(267, 113, 114);
    UnitLabel(268, 119, 120);
    SpeedLabelOf(this, owner_, 269, "C&utting Speed");
    CTabPage::OnOpen();
  }
  void OnActivate() override {
    owner_.SetOperationType(kTurning);
    owner_.Recalculate();
  }
  void Refresh() override {
    const auto& c = owner_.m_Calc;
    SetText(216, Fmt("%6.4lf", c.Diameter()));
    SetText(242, Fmt("%6.4lf", c.RadialDepth()));
    SetText(233, Fmt("%6.4lf", c.FeedPerTooth()));
    SetText(224, Fmt("%2.0lf", c.CuttingSpeed()));
  }
};

}  // namespace

// ---- the main dialog ----------------------------------------------------------------------

CCalculatorDlg::CCalculatorDlg(std::shared_ptr<nctooldb::INcToolDbObj> server, QWidget* parent)
    : QDialog(parent), m_Calc(server ? CFeedSpeedCalc(server) : CFeedSpeedCalc()) {
  // The constructor builds and connects the controls but shows no values. The unit, tabs,
  // materials and numbers wait for OnInitDialog, when the caller has set the calculation and the
  // operation types.
  setWindowTitle("Feed & Speed CAM Calculator");
  setObjectName("201");
  auto* main = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* group = new QGroupBox("&Part Material", this);
  auto* gl = new QVBoxLayout(group);
  auto* materials = new QComboBox(group);
  common::SetControlId(materials, 204);
  gl->addWidget(materials);
  top->addWidget(group);
  auto* hardness = new QGroupBox(this);
  auto* hl = new QHBoxLayout(hardness);
  auto* brinell = new QRadioButton("&Brinell", hardness);
  auto* rockwell = new QRadioButton("Rock&well", hardness);
  common::SetControlId(brinell, 206);
  common::SetControlId(rockwell, 207);
  auto* hardEdit = new QLineEdit(hardness);
  common::SetControlId(hardEdit, 208);
  hardEdit->setValidator(new QIntValidator(0, kMostHardness, hardEdit));
  // Room for the largest hardness the field takes.
  hardEdit->setMinimumWidth(common::LineEditWidthShowing(hardEdit, QString::number(kMostHardness)));
  hl->addWidget(brinell);
  hl->addWidget(rockwell);
  hl->addWidget(hardEdit);
  top->addWidget(hardness);
  main->addLayout(top);
  m_Sheet = new QTabWidget(this);
  common::SetControlId(m_Sheet, 214);
  main->addWidget(m_Sheet);
  auto* results = new QGridLayout;
  // Adds one row of the results and returns its field so that the caller can adjust it. Id 0
  // leaves the caption without a control id, for a text that does not depend on the unit. The
  // dialog filters the field's events to learn when the focus leaves it.
  auto addResult = [&](int labelId, const char* text, int editId, int row) {
    auto* l = new QLabel(text, this);
    if (labelId) common::SetControlId(l, labelId);
    auto* e = new QLineEdit(this);
    common::SetControlId(e, editId);
    e->installEventFilter(this);
    results->addWidget(l, row, 0);
    results->addWidget(e, row, 1);
    return e;
  };
  addResult(225, "&Feed", 226, 0);
  addResult(0, "&Speed, RPM", 227, 1);
  // Power is a result alone: it has no typing handler, unlike feed and speed.
  addResult(245, "Power", 228, 2)->setReadOnly(true);
  hardEdit->installEventFilter(this);
  main->addLayout(results);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  common::SetControlId(ok, 1);
  common::SetControlId(cancel, 2);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  main->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(materials, &QComboBox::activated, this, &CCalculatorDlg::OnPartMaterial);
  connect(brinell, &QRadioButton::clicked, this, &CCalculatorDlg::OnBrinell);
  connect(rockwell, &QRadioButton::clicked, this, &CCalculatorDlg::OnRockwell);
  connect(hardEdit, &QLineEdit::textEdited, this, &CCalculatorDlg::OnHardnessTyped);
  // Edit finds existing controls here, so these connections must come after the rows are added.
  connect(Edit(226), &QLineEdit::textEdited, this, &CCalculatorDlg::OnFeedTyped);
  connect(Edit(227), &QLineEdit::textEdited, this, &CCalculatorDlg::OnSpeedTyped);
  // PageOf and the tab captions both go by position in this list, so its order must change
  // together with theirs. The pages get no parent yet; the sheet takes over those that are added
  // to it.
  m_Pages = {new CTabMilling(*this), new CTabDrilling(*this), new CTabTapping(*this),
             new CTabTurning(*this)};
}

// addTab hands a page to the sheet, which deletes it with its other children, so deleting those
// here too would free them twice. The sheet still exists at this point, since child widgets go
// after this body.
CCalculatorDlg::~CCalculatorDlg() {
  // Pages that are not on the sheet belong to the dialog alone.
  for (CTabPage* p : m_Pages)
    if (m_Sheet->indexOf(p) < 0) delete p;
}

// Unlike the pages' Edit this creates nothing: an id that is no line edit gives null.
QLineEdit* CCalculatorDlg::Edit(int id) const {
  return qobject_cast<QLineEdit*>(common::FindControl(this, id));
}

// Null for a type that has no page, such as an empty second operation; callers test for it.
CTabPage* CCalculatorDlg::PageOf(const std::string& type) const {
  if (type == kEndMilling || type == kFaceMilling || type == kSlitMilling) return m_Pages[0];
  if (type == kDrilling || type == kReaming) return m_Pages[1];
  if (type == kThreading) return m_Pages[2];
  if (type == kTurning) return m_Pages[3];
  return nullptr;
}

// Null while the sheet has no tab, which happens when one-only mode is given no operation with a
// page.
CTabPage* CCalculatorDlg::ActivePage() const {
  return qobject_cast<CTabPage*>(m_Sheet->currentWidget());
}

// The type is held twice: the dialog tests its own copy when it decides which values to clear, and
// the calculation works from the other. Both must change together.
void CCalculatorDlg::SetOperationType(const std::string& type) {
  m_strOperationType = type;
  m_Calc.SetOperationType(type);
}

// Built before it first shows, so that the window is placed at its size and its texts'
// mnemonic markers are settled with every page there.
void CCalculatorDlg::setVisible(bool visible) {
  if (visible && !initialised_) OnInitDialog();
  QDialog::setVisible(visible);
}

// Fills the dialog from the calculation, once; later showings keep what is there.
void CCalculatorDlg::OnInitDialog() {
  if (initialised_) return;
  initialised_ = true;
  loading_ = true;
  const bool metric = IsMetric();
  if (QWidget* l = common::FindControl(this, 225))
    common::SetControlText(l, Q(UnitText(metric ? 108 : 107, "&Feed")));
  if (QWidget* l = common::FindControl(this, 245))
    common::SetControlText(l, Q(UnitText(metric ? 110 : 109, "Power")));
  // In the order of m_Pages, whose index picks the caption.
  const QString captions[] = {
      Q(lingo::LoadLangString(kComponent, 102)), Q(lingo::LoadLangString(kComponent, 103)),
      Q(lingo::LoadLangString(kComponent, 104)), Q(lingo::LoadLangString(kComponent, 105))};
  // Passes over a missing page and one already on the sheet, so two operations of one page, such
  // as drilling and reaming, give a single tab.
  auto add = [&](CTabPage* page) {
    if (!page || m_Sheet->indexOf(page) >= 0) return;
    for (size_t i = 0; i < m_Pages.size(); ++i)
      if (m_Pages[i] == page) m_Sheet->addTab(page, captions[i]);
    page->OnOpen();
  };
  // One-only mode offers just the pages of the two given operations, the first of them in front.
  // Otherwise all pages are there and the operation's own is brought to the front.
  if (m_bOneOnly) {
    add(PageOf(m_strOperationType));
    add(PageOf(m_strOperationType2));
  } else {
    for (CTabPage* p : m_Pages) add(p);
    if (CTabPage* p = PageOf(m_strOperationType)) m_Sheet->setCurrentWidget(p);
  }
  // Connected after the tabs are in place. The first tab added becomes current by itself, and with
  // this connection already made, a dialog opened for threading would have its operation changed
  // to a milling type by the milling page's OnActivate.
  connect(m_Sheet, &QTabWidget::currentChanged, this, [this] {
    if (!loading_)
      if (CTabPage* p = ActivePage()) p->OnActivate();
  });
  auto* materials = qobject_cast<QComboBox*>(common::FindControl(this, 204));
  std::vector<std::string> list;
  m_Calc.Tables().StockMaterialList(list);
  // The list shows the glossary's texts, not the keys; OnPartMaterial translates the chosen text
  // back, because after the sort a row no longer tells the key's position.
  for (const auto& key : list) materials->addItem(Q(m_Glossary.GetStockMatDT(key)));
  materials->model()->sort(0);
  // Wide enough for whichever material is chosen.
  materials->setMinimumWidth(common::ComboWidthOfWidest(materials));
  // Chosen after the sort, which moves the rows. A material not in the list gives -1 and leaves
  // the box without a selection.
  materials->setCurrentIndex(
      materials->findText(Q(m_Glossary.GetStockMatDT(m_Calc.PartMaterial()))));
  qobject_cast<QRadioButton*>(common::FindControl(this, m_bBrinell ? 206 : 207))->setChecked(true);
  loading_ = false;
  // Fills the fields, and works the cutting speed, feed, speed and power out anew, so values the
  // caller passed for these do not survive the opening.
  Recalculate();
}

// Writes the calculation's state to the result fields, the hardness and the visible page, except
// for the field being typed in. Hidden pages are not touched; they catch up when activated.
void CCalculatorDlg::MainRefresh() {
  auto set = [&](int id, const std::string& text) {
    if (id != m_nFocusId) Edit(id)->setText(Q(text));
  };
  set(226, Fmt("%6.4lf", m_Calc.Feed()));
  set(227, FormatSpindleSpeed(m_Calc.Speed()));
  set(228, Fmt("%4.2lf", m_Calc.Power()));
  // The calculation holds the hardness in Brinell; Rockwell is converted for showing alone.
  const double h = m_Calc.Hardness();
  set(208, FmtInt(m_bBrinell ? h : m_Calc.BrinellToRockwell(h)));
  if (CTabPage* p = ActivePage()) p->Refresh();
  // Without a hardness the field is disabled and emptied, so that no "0" stands there.
  Edit(208)->setEnabled(h > 0);
  if (h <= 0) Edit(208)->clear();
}

// The full calculation after a change of input: values from the earlier run are zeroed so that
// they do not count as given. For threading and turning the feed per tooth stays, as it holds the
// pitch or the feed per revolution. Example: a cutting speed of 300 typed for milling is dropped
// once the diameter changes.
void CCalculatorDlg::Recalculate() {
  if (m_strOperationType != kThreading && m_strOperationType != kTurning) m_Calc.SetFeedPerTooth(0);
  m_Calc.SetCuttingSpeed(0);
  m_Calc.SetFeed(0);
  m_Calc.SetSpeed(0);
  m_Calc.SetPower(0);
  m_Calc.Calculate();
  MainRefresh();
}

// For a typed feed per tooth or cutting speed: both are kept, and just the values that follow from
// them are cleared.
void CCalculatorDlg::RecalculateResults() {
  m_Calc.SetFeed(0);
  m_Calc.SetSpeed(0);
  m_Calc.SetPower(0);
  m_Calc.Calculate();
  MainRefresh();
}

// The opposite direction, for a typed feed or speed: the cutting speed is cleared, and the feed
// per tooth too except for threading and turning, so that they follow from the typed result.
void CCalculatorDlg::ResultsFromEdits() {
  if (m_strOperationType != kThreading && m_strOperationType != kTurning) m_Calc.SetFeedPerTooth(0);
  m_Calc.SetCuttingSpeed(0);
  m_Calc.RecalculateFromEdits();
  MainRefresh();
}

void CCalculatorDlg::OnPartMaterial(int) {
  auto* materials = qobject_cast<QComboBox*>(common::FindControl(this, 204));
  m_Calc.SetPartMaterial(m_Glossary.GetInternalStockMatDT(materials->currentText().toStdString()));
  Recalculate();
}

// Changes the scale on show, not the stored hardness. If the field already shows that number,
// there is nothing to refresh.
void CCalculatorDlg::OnBrinell() {
  m_bBrinell = true;
  if (Edit(208)->text().toStdString() != FmtInt(m_Calc.Hardness())) MainRefresh();
}

// Unlike the switch to Brinell this runs the full Recalculate when the field's number would
// change, so a typed cutting speed gives way to a calculated one.
void CCalculatorDlg::OnRockwell() {
  m_bBrinell = false;
  if (Edit(208)->text().toStdString() != FmtInt(m_Calc.BrinellToRockwell(m_Calc.Hardness())))
    Recalculate();
}

// Marks the field so that refreshing does not rewrite it during typing. An empty text or 0 keeps
// the last hardness in use.
void CCalculatorDlg::OnHardnessTyped() {
  m_nFocusId = 208;
  bool ok = false;
  const int v = Edit(208)->text().toInt(&ok);
  if (!ok || v <= 0) return;
  // Stored in Brinell whichever scale is chosen, as MainRefresh expects.
  m_Calc.SetHardness(m_bBrinell ? v : m_Calc.RockwellToBrinell(v));
  Recalculate();
}

// The counterpart of the pages' Typed for the result fields: a number of zero or more goes to take
// and then through ResultsFromEdits. Other text is refused, and the field shows the calculation's
// value again once it loses the focus.
void CCalculatorDlg::OnTyped(int id, const std::function<void(double)>& take) {
  m_nFocusId = id;
  const QString text = Edit(id)->text();
  if (text.isEmpty()) return;
  double v = 0;
  if (WholeNumber(text, v) && v >= 0) {
    take(v);
    ResultsFromEdits();
  } else {
    MainRefresh();
  }
}

void CCalculatorDlg::OnFeedTyped() {
  OnTyped(226, [this](double v) {
    m_Calc.SetFeed(v);
    // Threading and turning keep their feed per tooth, so the earlier speed would no longer fit
    // the typed feed; it is cleared to be found again. For the other operations the speed stays
    // and the feed per tooth gives way.
    if (m_strOperationType == kThreading || m_strOperationType == kTurning) m_Calc.SetSpeed(0);
  });
}

void CCalculatorDlg::OnSpeedTyped() {
  OnTyped(227, [this](double v) {
    m_Calc.SetSpeed(v);
    // A tap must advance by its pitch on each turn, so a new speed needs a new feed and the old
    // one is cleared.
    if (m_strOperationType == kThreading) m_Calc.SetFeed(0);
  });
}

// Serves the result fields and the hardness field. The mark is cleared before the refresh; in the
// other order the field just left would keep its typed text.
bool CCalculatorDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(watched)) {
    m_nFocusId = 0;
    MainRefresh();
  }
  return QDialog::eventFilter(watched, event);
}

// Makes this dialog the one that the calculator's Exec opens. The runner returns true on OK and
// false otherwise.
void InstallCalculatorDialog() {
  SetCalculatorDialogRunner([](CFeedSpeedCalc& calc, const std::string& op, const std::string& op2,
                               bool oneOnly, std::string& toolMaterial) {
    CCalculatorDlg dlg;
    // The dialog works on a copy, so a cancel leaves the caller's calculation as it was. All four
    // members must be set before exec, because showing the dialog runs OnInitDialog, which reads
    // them.
    dlg.m_Calc = calc;
    dlg.m_strOperationType = op;
    dlg.m_strOperationType2 = op2;
    dlg.m_bOneOnly = oneOnly;
    if (dlg.exec() != QDialog::Accepted) return false;
    calc = dlg.m_Calc;
    // Handed back apart from calc, in the glossary's wording and not in the name the calculation
    // uses.
    toolMaterial = dlg.m_Glossary.GetToolMaterial(calc.ToolMaterial());
    return true;
  });
}

}  // namespace ncfeedcalc
