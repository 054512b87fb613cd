/*
 * Builds two modal dialogs in code, an options dialog and the syntax colouring dialog it opens,
 * and moves settings between their controls and the profile, g_SysVars and the stored colours. The
 * constructors create the controls and give them numeric ids; later methods find them again by id
 * instead of keeping pointers. OnInitDialog has to run after construction and before the dialog is
 * shown, because it fills the controls. Edits then stay in the controls and in m_colors until OnOK
 * checks and stores them, except the pane font, which goes into the profile as soon as it is
 * picked. The font, colour and modal calls go through one shared set of replaceable functions.
 */
#include "PanelDialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "CommonStrings.h"
#include "Controls.h"
#include "Help.h"
#include "MessageSink.h"
#include "Numbers.h"
#include "PanelTexts.h"
#include "ResizingDialog.h"

namespace ncpanel {

namespace {

constexpr const char* kCustomizingTopic =
    "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_Customizing_the_CAM";
// The largest 32-bit signed int. It bounds both the spin box and the check in OnOK, whose result
// is cast to int.
constexpr int kMaxPrecision = 2147483647;
// The options dialog's size in dialog units.
constexpr int kOptionsWidth = 276, kOptionsHeight = 252;
// The font sample's least width in average characters.
constexpr int kSampleChars = 16;
// Room round a sample's line of text: the frame and the document's margins.
constexpr int kSamplePadding = 12;
// Room round a line edit's text: its frame and margins.
constexpr int kEditPadding = 12;
// The gap, in average characters, between the precision's digits and the full precision switch.
constexpr int kPrecisionGap = 4;
// Stored as the sort order of a criterion that no list shows. It can't equal a level (0 to 2), so
// FillList never preselects such a criterion.
constexpr uint16_t kNoOrder = 65535;
// The syntax table's class of each sample, top to bottom (the error class has none).
constexpr std::array<int, 6> kSampleClass{0, 2, 3, 4, 5, 6};

// Reads the string as UTF-8. Choice turns item texts back with toStdString, so a name that went
// into a list still compares equal in FillList and OnOK.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Creates a widget owned by `parent` and gives it the id by which List, Control and Sample look it
// up, so an id must be unique within its dialog.
template <class W>
W* Make(QWidget* parent, int id) {
  auto* w = new W(parent);
  common::SetControlId(w, id);
  return w;
}

// An empty face name means that no pane font has been chosen; the application's default font then
// stands in.
QFont PaneFont(const CNcPanelProfileInfo& profile) {
  return profile.m_GCodeEdLF.lfFaceName.empty() ? QFont() : LogFontToQFont(profile.m_GCodeEdLF);
}

void ShowHelp(QWidget* owner) {
  common::CHtmlHelpAPI().HtmlHelpShow(nullptr, owner, kCustomizingTopic, 16);
}

// A read-only sample of a font and colour, one line high.
QTextEdit* SampleEdit(QWidget* parent, int id) {
  auto* sample = Make<QTextEdit>(parent, id);
  sample->setReadOnly(true);
  // Being disabled, the sample takes no focus or clicks. It is also drawn in the palette's
  // Disabled group, which is why ShowColour has to set that group too.
  sample->setEnabled(false);
  sample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sample->setFixedHeight(sample->fontMetrics().height() + kSamplePadding);
  return sample;
}

// Shows the sample in `font`, one whole line of it.
void SetSampleFont(QTextEdit* sample, const QFont& font) {
  sample->setFont(font);
  // The height was fixed for the earlier font, so it has to be computed again or a larger font
  // would be cut off.
  sample->setFixedHeight(QFontMetrics(font).height() + kSamplePadding);
}

// A square "..." button, or as wide as its text needs, without the least width the style
// gives a button of words.
QPushButton* EllipsisButton(QWidget* parent, int id) {
  auto* button = Make<QPushButton>(parent, id);
  button->setText("...");
  QStyleOptionButton option;
  option.initFrom(button);
  const QSize text(button->fontMetrics().horizontalAdvance(button->text()),
                   button->fontMetrics().height());
  const QSize needed =
      button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button);
  button->setFixedWidth(std::max(needed.width(), button->sizeHint().height()));
  return button;
}

// The width of a spin box's arrows with its frame, the part of it that shows when it steps
// the number of the box beside it.
int ArrowsWidth(const QSpinBox* spin) {
  // The box is laid out only in this option, not on screen, so the width just has to leave room
  // for the arrows.
  constexpr int kProbeWidth = 100;
  QStyleOptionSpinBox option;
  option.initFrom(spin);
  option.rect = QRect(0, 0, kProbeWidth, spin->sizeHint().height());
  option.subControls = QStyle::SC_All;
  option.buttonSymbols = spin->buttonSymbols();
  option.frame = spin->hasFrame();
  // The arrows run from the left edge of the up button to the right end of the box. If the button
  // starts at 80 and the frame is 2 wide, the result is 100 - 80 + 2 = 22.
  const QRect up =
      spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
  return kProbeWidth - up.left() +
         spin->style()->pixelMetric(QStyle::PM_SpinBoxFrameWidth, &option, spin);
}

// Places the controls of `window` and of every widget in it by their layouts now, before
// the window is first shown, so their places can be read.
void SettleLayouts(QWidget* window) {
  // The window goes first, since its layout sizes the group boxes in which the inner layouts then
  // place their controls.
  if (window->layout()) window->layout()->activate();
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->layout()) w->layout()->activate();
}

// OK and Cancel in a row, with the control ids 1 and 2.
std::pair<QPushButton*, QPushButton*> OkCancel(QDialog* dialog) {
  auto* ok = Make<QPushButton>(dialog, 1);
  ok->setText("OK");
  ok->setDefault(true);
  auto* cancel = Make<QPushButton>(dialog, 2);
  cancel->setText("Cancel");
  // Cancel is wired here because it means the same in both dialogs. OK is left to the caller: the
  // colour dialog accepts at once, while the options dialog has to go through OnOK first.
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return {ok, cancel};
}

}  // namespace

// Returns a reference to one static object shared by both dialogs. A function assigned to it stays
// in force for later dialogs until it is put back.
DialogSeams& PanelDialogSeams() {
  static DialogSeams seams{
      [](const QFont* initial, QWidget* parent) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = initial ? QFontDialog::getFont(&ok, *initial, parent)
                                   : QFontDialog::getFont(&ok, parent);
        // On Cancel getFont still returns a usable font, so `ok` is the only sign that the user
        // really chose one.
        return ok ? std::optional<QFont>(font) : std::nullopt;
      },
      [](const QColor& start, QWidget* parent) -> std::optional<QColor> {
        // A cancelled colour dialog returns an invalid QColor, which becomes an empty result here.
        const QColor chosen = QColorDialog::getColor(start, parent);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
      },
      [](QDialog& dialog) { return dialog.exec(); },
  };
  return seams;
}

// Keeps each class at its index in SyntaxColourDefaults but drops its key. OnInitDialog and OnOK
// take the keys from that table again by index, so the order must stay the same throughout.
GCColorTable DefaultColours() {
  GCColorTable table;
  const auto& defaults = SyntaxColourDefaults();
  for (size_t i = 0; i < table.size(); ++i)
    table[i] = {defaults[i].red, defaults[i].green, defaults[i].blue};
  return table;
}

// ---- syntax colouring ----------------------------------------------------------------------

CSyntaxColoringSetupDlg::CSyntaxColoringSetupDlg(QWidget* parent)
    : QDialog(parent), m_colors(DefaultColours()) {
  setWindowTitle("Syntax Coloring Setup");
  auto* grid = new QGridLayout(this);
  // Row i gets sample id 1176 + i and button id 1182 + i. The six sample ids end at 1181, right
  // before the first button, so neither range can grow without moving the other.
  for (int i = 0; i < 6; ++i) {
    QTextEdit* sample = SampleEdit(this, 1176 + i);
    QPushButton* button = EllipsisButton(this, 1182 + i);
    // `i` is captured by value because the click comes long after the loop has ended.
    QObject::connect(button, &QPushButton::clicked, this, [this, i] { OnColorButton(i); });
    grid->addWidget(sample, i, 0);
    grid->addWidget(button, i, 1);
  }
  auto [ok, cancel] = OkCancel(this);
  QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  grid->addWidget(ok, 6, 0);
  grid->addWidget(cancel, 6, 1);
}

// `sample` must be 0 to 5, as callers use the result without a null check. For 6 the id would be
// 1182, a push button, and the cast would give null.
QTextEdit* CSyntaxColoringSetupDlg::Sample(int sample) const {
  return qobject_cast<QTextEdit*>(common::FindControl(this, 1176 + sample));
}

// Draws the samples from m_colors as it stands and loads nothing itself, so the caller has to fill
// the table first, as OnSyntaxColors does.
void CSyntaxColoringSetupDlg::OnInitDialog(const CNcPanelProfileInfo& profile) {
  const QFont font = PaneFont(profile);
  for (int i = 0; i < 6; ++i) {
    QTextEdit* sample = Sample(i);
    SetSampleFont(sample, font);
    // Relies on six consecutive text ids from kColourUnknown on, in the same order as the classes
    // in kSampleClass.
    sample->setPlainText(Q(PanelText(text::kColourUnknown + i)));
    ShowColour(i);
  }
}

// Maps the row to its class before reading the table: row 1 shows class 2, since class 1 has no
// sample. Call it again after each change of that colour, as the palette holds a copy.
void CSyntaxColoringSetupDlg::ShowColour(int sample) {
  const GCColor& c = m_colors[static_cast<size_t>(kSampleClass[static_cast<size_t>(sample)])];
  QTextEdit* edit = Sample(sample);
  QPalette palette = edit->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Text, QColor(c.Red, c.Green, c.Blue));
  edit->setPalette(palette);
}

// Returns `start` unchanged on Cancel, so the caller can assign the result without asking whether
// anything was chosen. The components lie in 0 to 255 and fit the casts; any alpha is dropped.
GCColor CSyntaxColoringSetupDlg::PickColor(const GCColor& start) {
  const auto chosen =
      PanelDialogSeams().askColour(QColor(start.Red, start.Green, start.Blue), this);
  if (!chosen) return start;
  return {static_cast<uint8_t>(chosen->red()), static_cast<uint8_t>(chosen->green()),
          static_cast<uint8_t>(chosen->blue())};
}

// Changes only this dialog's own table. For sample 3 the class is kSampleClass[3] = 4, so
// m_colors[4] is replaced and row 3 redrawn. Rows out of range are ignored before they can index
// the array.
void CSyntaxColoringSetupDlg::OnColorButton(int sample) {
  if (sample < 0 || sample >= 6) return;
  GCColor& colour = m_colors[static_cast<size_t>(kSampleClass[static_cast<size_t>(sample)])];
  colour = PickColor(colour);
  ShowColour(sample);
}

// Other keys must reach QDialog, which handles Escape and Enter.
void CSyntaxColoringSetupDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp(this);
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- options -------------------------------------------------------------------------------

CNcPanelSetupDlg::CNcPanelSetupDlg(CNcPanelProfileInfo& profile, QWidget* parent)
    : QDialog(parent), m_colors(DefaultColours()), profile_(profile) {
  setWindowTitle("ROR Avarava Options");
  // Four framed groups top to bottom, each holding its own controls, the splash switch
  // under them and OK and Cancel at the bottom right. The controls are made in tab order.
  auto* column = new QVBoxLayout(this);
  // Boxes appear in the column in the order of these calls, so moving a call moves the group on
  // screen and in the tab order.
  auto group = [&](const char* text) {
    auto* box = new QGroupBox(text, this);
    column->addWidget(box);
    return box;
  };
  auto check = [](QWidget* parent, int id, const char* text) {
    auto* box = Make<QCheckBox>(parent, id);
    box->setText(text);
    return box;
  };

  QGroupBox* grouping = group("Tree Items &Grouping");
  auto* levels = new QGridLayout(grouping);
  const char* by[] = {"First By", "Then By", "Then By"};
  for (int level = 0; level < 3; ++level) {
    auto* label = new QLabel(by[level], grouping);
    // Level 0, 1 or 2 gets list 1129 + level and switch 1132 + level. List, OnInitDialog and OnOK
    // compute the same ids.
    auto* list = Make<QComboBox>(grouping, 1129 + level);
    label->setBuddy(list);
    levels->addWidget(label, level, 0);
    levels->addWidget(list, level, 1);
    levels->addWidget(check(grouping, 1132 + level, "Auto Expand"), level, 2);
  }
  levels->setColumnStretch(1, 1);
  // `activated` fires for a choice by the user, not when code sets the index, so FillList can
  // refill lists without calling these handlers again. The third list needs no handler because no
  // other list depends on it.
  QObject::connect(List(0), &QComboBox::activated, this, [this] { OnSelchangeFirst(); });
  QObject::connect(List(1), &QComboBox::activated, this, [this] { OnSelchangeSecond(); });

  QGroupBox* view = group("G-Code View Options");
  auto* viewRow = new QHBoxLayout(view);
  auto* fontLabel = new QLabel("&Font :", view);
  QTextEdit* sample = SampleEdit(view, 1066);
  sample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Room for a font's name; the sample takes whatever the row leaves.
  sample->setMinimumWidth(sample->fontMetrics().averageCharWidth() * kSampleChars);
  QPushButton* fontButton = EllipsisButton(view, 1063);
  QObject::connect(fontButton, &QPushButton::clicked, this, [this] { OnFontButton(); });
  fontLabel->setBuddy(fontButton);
  auto* colours = Make<QPushButton>(view, 1175);
  colours->setText("Syntax Colors");
  QObject::connect(colours, &QPushButton::clicked, this, [this] { OnSyntaxColors(); });
  viewRow->addWidget(fontLabel);
  viewRow->addWidget(sample, 1);
  viewRow->addWidget(fontButton);
  viewRow->addWidget(colours);

  QGroupBox* numbers = group("Numeric Precision");
  auto* numbersRow = new QHBoxLayout(numbers);
  auto* precision = Make<QLineEdit>(numbers, 1169);
  // Wide enough for the largest precision it takes, ten digits.
  precision->setFixedWidth(precision->fontMetrics().horizontalAdvance(QString(11, '0')) +
                           kEditPadding);
  auto* spin = Make<QSpinBox>(numbers, 1113);
  spin->setRange(0, kMaxPrecision);
  spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  // Only its arrows show: they step the number in the box beside them.
  spin->setFixedWidth(ArrowsWidth(spin));
  QObject::connect(spin, &QSpinBox::valueChanged, precision,
                   [precision](int value) { precision->setText(QString::number(value)); });
  auto* digits = Make<QLabel>(numbers, 1171);
  digits->setText("digits");
  numbersRow->addWidget(precision);
  numbersRow->addWidget(spin);
  numbersRow->addWidget(digits);
  numbersRow->addSpacing(precision->fontMetrics().averageCharWidth() * kPrecisionGap);
  QCheckBox* full = check(numbers, 1170, "Full Precision");
  // `clicked` is not sent by setChecked, so OnInitDialog has to call the handler itself after it
  // sets the switch. The fly-out switches below work the same way.
  QObject::connect(full, &QCheckBox::clicked, this, [this] { OnCheckFullPrecision(); });
  numbersRow->addWidget(full);
  numbersRow->addStretch(1);

  // Two columns, each a switch with the two it enables under it, indented to its text.
  QGroupBox* flyOut = group("Fly-Out Tool Information");
  auto* sides = new QGridLayout(flyOut);
  const int indent = style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                     style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  // The ids follow no pattern, so this table ties each main switch to its two dependents;
  // OnCheckFlyOut repeats the same pairing.
  const struct {
    int show, params, geometry;
    const char* text;
  } side[] = {{1166, 1163, 1164, "Show Fly-Out in the Pa&lette"},
              {1165, 1167, 1168, "Show Fly-Out in the &Drawing"}};
  for (int s = 0; s < 2; ++s) {
    // Side 0 takes grid columns 0 and 1, side 1 takes 2 and 3. The main switch spans both; its
    // dependents sit in the second, and the first, empty beside them, makes the indent.
    const int at = 2 * s;
    QCheckBox* show = check(flyOut, side[s].show, side[s].text);
    QObject::connect(show, &QCheckBox::clicked, this, [this] { OnCheckFlyOut(); });
    sides->addWidget(show, 0, at, 1, 2);
    sides->addWidget(check(flyOut, side[s].params, "Tool &Parameters"), 1, at + 1);
    sides->addWidget(check(flyOut, side[s].geometry, "Tool &Geometry Scheme"), 2, at + 1);
    sides->setColumnMinimumWidth(at, indent);
    sides->setColumnStretch(at + 1, 1);
  }

  column->addWidget(check(this, 1172, "Show Splash Screen"));
  // Kept for the G-code view's two switches; never shown, so in no layout.
  for (int id : {1135, 1136}) {
    // These carry two profile values from OnInitDialog to OnOK. Both methods use the controls
    // without a null check, so the switches must exist even though the user can't reach them.
    QCheckBox* hidden = check(this, id, id == 1135 ? "Show Comments" : "Check for Redundancy");
    hidden->hide();
    hidden->setEnabled(false);
  }
  column->addStretch(1);
  auto [ok, cancel] = OkCancel(this);
  QObject::connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  // Opens at the size it was drawn at, or larger when its texts need more.
  resize(common::DluToPixels(QSize(kOptionsWidth, kOptionsHeight), font())
             .expandedTo(minimumSizeHint()));
}

// Gives null when the id belongs to something other than a combo box; index 3 would reach 1132, an
// Auto Expand switch.
QComboBox* CNcPanelSetupDlg::List(int index) const {
  return qobject_cast<QComboBox*>(common::FindControl(this, 1129 + index));
}

// Callers static_cast the result to the type they expect, with no check at run time. An id must
// therefore keep the widget type the constructor gave it.
QWidget* CNcPanelSetupDlg::Control(int id) const {
  return common::FindControl(this, id);
}

void CNcPanelSetupDlg::OnInitDialog() {
  auto setCheck = [this](int id, bool on) { static_cast<QCheckBox*>(Control(id))->setChecked(on); };
  setCheck(1135, profile_.m_bGCodeView_ShowComments != 0);
  // The switch is the opposite of the stored flag: m_bGCodeView_ShowFull == 0 shows as checked.
  // OnOK turns it round again when storing.
  setCheck(1136, profile_.m_bGCodeView_ShowFull == 0);
  for (int i = 0; i < 3; ++i) setCheck(1132 + i, profile_.m_arrExpandLevel[static_cast<size_t>(i)]);
  setCheck(1166, profile_.m_bTTip_ShowInPal != 0);
  setCheck(1163, profile_.m_bTTip_ShowParams != 0);
  setCheck(1164, profile_.m_bTTip_ShowGeometry != 0);
  setCheck(1165, profile_.m_bTTip_ShowInDrawing != 0);
  setCheck(1167, profile_.m_bTTip_ShowParams2 != 0);
  setCheck(1168, profile_.m_bTTip_ShowGeometry2 != 0);
  setCheck(1172, profile_.m_bShowNcSplash != 0);
  setCheck(1170, common::g_SysVars.bDblUIFullPrecision != 0);
  static_cast<QLineEdit*>(Control(1169))
      ->setText(QString::number(common::g_SysVars.nDblUIPrecision));
  // Ascending order matters, because filling a list reads the choices already made in the lists
  // above it.
  for (int level = 0; level < 3; ++level) FillList(level);
  // With no stored face name the sample stays empty and keeps the dialog's font.
  if (!profile_.m_GCodeEdLF.lfFaceName.empty()) {
    auto* sample = static_cast<QTextEdit*>(Control(1066));
    SetSampleFont(sample, LogFontToQFont(profile_.m_GCodeEdLF));
    sample->setPlainText(Q(profile_.m_GCodeEdLF.lfFaceName));
  }
  // Setting the switches above ran no click handlers, so the dependent controls are enabled or
  // disabled here.
  OnCheckFlyOut();
  OnCheckFullPrecision();
  // LoadSyntaxColours gets the class keys together with the colours now in m_colors, and what the
  // array holds afterwards is copied back. Both loops rely on the two tables sharing one index
  // order.
  std::array<SyntaxColour, 7> stored = SyntaxColourDefaults();
  for (size_t i = 0; i < stored.size(); ++i)
    stored[i] = {stored[i].key, m_colors[i].Red, m_colors[i].Green, m_colors[i].Blue};
  LoadSyntaxColours(stored);
  for (size_t i = 0; i < stored.size(); ++i)
    m_colors[i] = {stored[i].red, stored[i].green, stored[i].blue};
  // The controls take their places for what they now show.
  SettleLayouts(this);
}

// A list without a current item counts as "none". This matters on opening: if the first list shows
// none, the second is disabled while still empty, yet reads as none here and so disables the third
// as well.
std::string CNcPanelSetupDlg::Choice(int level) const {
  const QComboBox* list = List(level);
  return list && list->currentIndex() >= 0 ? list->currentText().toStdString()
                                           : PanelText(text::kNone);
}

// Offers "none" and the criteria not taken by the lists above, and preselects the one whose stored
// order is this level. Say A, B and C have orders 0, 1 and 2. With A in the first list, the second
// offers none, B and C and selects B. If the user puts B first, the second offers none, A and C;
// neither has order 1, so it falls back to none and the third list is disabled.
void CNcPanelSetupDlg::FillList(int level) {
  const std::string none = PanelText(text::kNone);
  // An unnamed criterion goes by its built-in text. OnOK has to derive the same names, as it finds
  // the chosen criterion by comparing text.
  const std::array<std::string, 3> names{
      profile_.m_arrSortCriteria[0].empty() ? PanelText(text::kCriterionPart)
                                            : profile_.m_arrSortCriteria[0],
      profile_.m_arrSortCriteria[1].empty() ? PanelText(text::kCriterionTool)
                                            : profile_.m_arrSortCriteria[1],
      profile_.m_arrSortCriteria[2].empty() ? PanelText(text::kCriterionOperation)
                                            : profile_.m_arrSortCriteria[2]};
  QComboBox* list = List(level);
  std::vector<std::string> taken;
  for (int before = 0; before < level; ++before) taken.push_back(Choice(before));
  // Grouping ends at the first "none", so a list below one is disabled. Its items are left alone,
  // and item 0, if there is one, is the "none" entry added first whenever a list is filled.
  for (const std::string& t : taken)
    if (t == none) {
      list->setEnabled(false);
      list->setCurrentIndex(list->count() > 0 ? 0 : -1);
      return;
    }
  list->setEnabled(true);
  list->clear();
  list->addItem(Q(none));
  // Item 0 is "none", which stays selected unless a remaining criterion is stored at this level.
  int selected = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (std::find(taken.begin(), taken.end(), names[i]) != taken.end()) continue;
    list->addItem(Q(names[i]));
    // With several criteria at this order, the last of them shows.
    if (profile_.m_arrSortOrder[i] == level) selected = list->count() - 1;
  }
  list->setCurrentIndex(selected);
}

// The second list has to be refilled before the third, which reads the second's new choice.
void CNcPanelSetupDlg::OnSelchangeFirst() {
  FillList(1);
  FillList(2);
}

void CNcPanelSetupDlg::OnSelchangeSecond() {
  FillList(2);
}

// Only enables or disables the dependent switches. Their check marks stay, and OnOK stores them
// even while they are disabled.
void CNcPanelSetupDlg::OnCheckFlyOut() {
  const bool pal = static_cast<QCheckBox*>(Control(1166))->isChecked();
  const bool drawing = static_cast<QCheckBox*>(Control(1165))->isChecked();
  for (int id : {1163, 1164}) Control(id)->setEnabled(pal);
  for (int id : {1167, 1168}) Control(id)->setEnabled(drawing);
}

// The number box, its arrows and the word beside them go grey together, since a digit count has no
// use at full precision. The number itself stays in the box.
void CNcPanelSetupDlg::OnCheckFullPrecision() {
  const bool full = static_cast<QCheckBox*>(Control(1170))->isChecked();
  for (int id : {1169, 1113, 1171}) Control(id)->setEnabled(!full);
}

void CNcPanelSetupDlg::OnFontButton() {
  const QFont current = PaneFont(profile_);
  const auto chosen = PanelDialogSeams().askFont(
      profile_.m_GCodeEdLF.lfFaceName.empty() ? nullptr : &current, this);
  if (!chosen) return;
  // Stored at once: a later Cancel of this dialog keeps the font.
  profile_.m_GCodeEdLF = QFontToLogFont(*chosen);
  auto* sample = static_cast<QTextEdit*>(Control(1066));
  SetSampleFont(sample, *chosen);
  sample->setPlainText(Q(profile_.m_GCodeEdLF.lfFaceName));
}

// The colour dialog works on a copy, so its Cancel leaves this table as it was. Its OK only
// updates m_colors here; the settings are written when this dialog's own OK succeeds.
void CNcPanelSetupDlg::OnSyntaxColors() {
  CSyntaxColoringSetupDlg dialog(this);
  dialog.m_colors = m_colors;
  dialog.OnInitDialog(profile_);
  if (PanelDialogSeams().runModal(dialog) == QDialog::Accepted) m_colors = dialog.m_colors;
}

void CNcPanelSetupDlg::OnOK() {
  // The precision is checked before anything is stored, so a refused OK changes nothing.
  auto* precisionEdit = static_cast<QLineEdit*>(Control(1169));
  const std::string typed = precisionEdit->text().trimmed().toStdString();
  long precision = -1;
  // Checks the characters before any conversion, so signs, inner blanks and letters are refused,
  // while " 12 " passes thanks to the trim. The test for empty text is needed because all_of is
  // true for an empty range. The length counts leading zeros: "0012" passes, but eleven zeros do
  // not.
  const bool digitsOnly =
      !typed.empty() && typed.size() <= 10 &&
      std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digitsOnly) precision = std::stol(typed);
  if (!digitsOnly || precision > kMaxPrecision) {
    std::string message;
    common::FormatCommonString(message, 57428, std::string("0"), std::to_string(kMaxPrecision));
    ui::MessageBox(message, windowTitle().toStdString(), ui::Buttons::OK, ui::Icon::Warning);
    // Puts the user back in the box to correct the number; returning without accept() keeps the
    // dialog open.
    precisionEdit->setFocus();
    return;
  }
  auto checked = [this](int id) {
    return static_cast<QCheckBox*>(Control(id))->isChecked() ? 1 : 0;
  };
  profile_.m_bGCodeView_ShowComments = checked(1135);
  profile_.m_bGCodeView_ShowFull = checked(1136) ? 0 : 1;
  for (int i = 0; i < 3; ++i)
    profile_.m_arrExpandLevel[static_cast<size_t>(i)] = static_cast<uint16_t>(checked(1132 + i));
  profile_.m_bTTip_ShowInPal = checked(1166);
  profile_.m_bTTip_ShowParams = checked(1163);
  profile_.m_bTTip_ShowGeometry = checked(1164);
  profile_.m_bTTip_ShowInDrawing = checked(1165);
  profile_.m_bTTip_ShowParams2 = checked(1167);
  profile_.m_bTTip_ShowGeometry2 = checked(1168);
  const std::array<std::string, 3> chosen{Choice(0), Choice(1), Choice(2)};
  const std::string none = PanelText(text::kNone);
  // Turns "which criterion is at each level" into "which level each criterion has", the form
  // FillList reads back. With the lists showing C, A and none, the orders become A = 1, B = 65535
  // and C = 0.
  for (size_t i = 0; i < 3; ++i) {
    // Adding i to kCriterionPart must give the ids of the tool and operation texts FillList uses;
    // otherwise an unnamed criterion would never match the list and would lose its place.
    const std::string name = profile_.m_arrSortCriteria[i].empty()
                                 ? PanelText(text::kCriterionPart + static_cast<int32_t>(i))
                                 : profile_.m_arrSortCriteria[i];
    uint16_t order = kNoOrder;
    for (uint16_t level = 0; level < 3; ++level)
      if (chosen[level] != none && List(level)->isEnabled() && chosen[level] == name) {
        order = level;
        break;
      }
    profile_.m_arrSortOrder[i] = order;
  }
  // The precision settings go into the shared g_SysVars, not into the profile like the other
  // switches.
  common::g_SysVars.nDblUIPrecision = static_cast<int>(precision);
  common::g_SysVars.bDblUIFullPrecision = checked(1170);
  profile_.m_bShowNcSplash = checked(1172);
  // Starts from the defaults just to get each class's key, then puts the edited colours in by
  // index for saving.
  std::array<SyntaxColour, 7> colours = SyntaxColourDefaults();
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = {colours[i].key, m_colors[i].Red, m_colors[i].Green, m_colors[i].Blue};
  SaveSyntaxColours(colours);
  accept();
}

void CNcPanelSetupDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp(this);
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace ncpanel
