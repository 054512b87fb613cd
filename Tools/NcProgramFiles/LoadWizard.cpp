/*
 * Runs the load wizard: a general sheet that stacks pages and owns the buttons, the base class of
 * the pages, the painted list of steps, and the five-step sheet built from them. A button press
 * first asks the active page's handler, and a false answer keeps the sheet where it is. A page
 * that becomes active is told through OnSetActive and answers with EnableButtons, which the sheet
 * turns into button states. The pages share one LoadState, filled before they are built. Finish
 * stores the chosen control and the offsets page's parameters before the dialog closes.
 */
#include "LoadWizard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Controls.h"
#include "GCGenerator.h"
#include "Help.h"
#include "LoadPages.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "ProgramFilesText.h"
#include "PropEditors.h"

namespace progfiles {

namespace {

// In pixels. Titles start at 25, which leaves 105 for the text; paintEvent neither wraps nor
// shortens a longer one.
constexpr int kPanelWidth = 130;

}  // namespace

// Null when the generator cannot be created, after the failure has been reported, so a page must
// test its pointer before each use.
std::shared_ptr<ncpostgen::IGCGenerator> NewPageGenerator() {
  try {
    return com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
  } catch (const std::exception& e) {
    ReportPageFailure("The G-code generator could not be made", e);
    return nullptr;
  }
}

// ---------------------------------------------------------------- page

CLoadPage::CLoadPage(CSetupSheet* sheet, std::shared_ptr<LoadState> state, QString caption)
    : QWidget(nullptr), sheet_(sheet), state_(std::move(state)), caption_(std::move(caption)) {}

// Does nothing unless this page is the active one. A page that calls it while it is being built,
// before the sheet has an active page, therefore cannot change the buttons.
void CLoadPage::EnableButtons(bool back, bool nextOrFinish) {
  if (sheet_ && sheet_->ActivePage() == this) sheet_->EnableWizardButtons(back, nextOrFinish);
}

// Call it after the page has its layout and its controls: the pane goes in at the top of an
// existing box layout, and the controls are looked up by id.
void CLoadPage::AddDescriptionPane(const QString& heading,
                                   std::vector<std::pair<int, int>> descriptions) {
  auto* pane = new common::CDescriptionWnd(this);
  common::SetControlId(pane, 205);
  pane->setMinimumHeight(40);
  // The pane asks for its texts by number, so the map filled below holds string numbers and not
  // the words.
  pane->m_hResModule = [](int id, std::string& out) {
    out = Text(id);
    return true;
  };
  pane->m_strDefault = heading.toStdString();
  for (const auto& [control, text] : descriptions) pane->AddToMap(control, text);
  // Shows the heading at once: the pane shows its default when it leaves a description.
  pane->m_nCurrentID = -1;
  pane->SetPromptFor(0);
  pane_ = pane;
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(0, pane);
  // An id with no control on the page is passed over here; its description merely stays in the
  // map.
  for (const auto& [control, text] : descriptions)
    if (QWidget* w = common::FindControl(this, control)) w->installEventFilter(this);
}

// The pane follows the mouse and the keyboard focus alike, and control id 0 brings the heading
// back when the mouse leaves. The event is only observed: the base class's answer goes back, so
// the control still receives it.
bool CLoadPage::eventFilter(QObject* watched, QEvent* e) {
  if (pane_ && (e->type() == QEvent::Enter || e->type() == QEvent::FocusIn))
    pane_->SetPromptFor(common::GetControlId(qobject_cast<QWidget*>(watched)));
  else if (pane_ && e->type() == QEvent::Leave)
    pane_->SetPromptFor(0);
  return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------- side panel

CWizardStepsPanel::CWizardStepsPanel(QWidget* parent) : QWidget(parent) {
  common::SetControlId(this, 1111);
  setFixedWidth(kPanelWidth);
}

void CWizardStepsPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Button));
  // Light along the top and left and dark along the bottom and right give the panel a raised edge.
  p.setPen(pal.color(QPalette::Light));
  p.drawLine(rect().topLeft(), rect().topRight());
  p.drawLine(rect().topLeft(), rect().bottomLeft());
  p.setPen(pal.color(QPalette::Dark));
  p.drawLine(rect().bottomLeft(), rect().bottomRight());
  p.drawLine(rect().topRight(), rect().bottomRight());
  const QFontMetrics fm(font());
  int y = 10;
  for (int i = 0; i < titles_.size(); ++i) {
    const bool active = i == active_;
    // The bullet: a filled dot for the active step, a ring for the others.
    const QRectF bullet(13, y + (fm.height() - 7) / 2.0, 7, 7);
    p.setPen(pal.color(QPalette::Text));
    p.setBrush(active ? pal.color(QPalette::Highlight) : Qt::NoBrush);
    p.drawEllipse(bullet);
    // The active title is painted twice, first in the dark colour one pixel to the right and then
    // in the text colour, so it stands out without a second font.
    if (active) {
      p.setPen(pal.color(QPalette::Dark));
      p.drawText(26, y + fm.ascent(), titles_[i]);
    }
    p.setPen(pal.color(QPalette::Text));
    p.drawText(25, y + fm.ascent(), titles_[i]);
    // Rows lie one and a half font heights apart: with a height of 16 they start at 10, 34 and 58.
    y += fm.height() * 3 / 2;
  }
  // The active step's picture: a program sheet with the step's number of code lines,
  // centred in the space below the titles.
  const int size = 56;
  // The sheet is 42 by 56 pixels. In a panel 130 wide its left edge is at (130 - 42) / 2 = 44, and
  // 16 pixels stay free below it.
  const QRect sheet((width() - size * 3 / 4) / 2, height() - size - 16, size * 3 / 4, size);
  // y is now below the last title, so in a low window the picture is left out and does not cover
  // the titles.
  if (sheet.top() <= y) return;
  p.setPen(pal.color(QPalette::Dark));
  p.setBrush(pal.color(QPalette::Base));
  p.drawRect(sheet);
  p.setPen(QPen(pal.color(QPalette::Highlight), 2));
  // Step index 2 gives three lines. The cap of five keeps them on the sheet: the fifth lies at 10
  // + 4 * 9 = 46 of 56. Odd lines end 8 pixels earlier, like uneven program text.
  for (int line = 0; line <= active_ && line < 5; ++line) {
    const int ly = sheet.top() + 10 + line * 9;
    p.drawLine(sheet.left() + 6, ly, sheet.right() - 6 - (line % 2) * 8, ly);
  }
}

// ---------------------------------------------------------------- sheet

CSetupSheet::CSetupSheet(const QString& caption, QWidget* parent)
    : QDialog(parent), caption_(caption) {
  // No page is active until SetActivePage is called. Until then ActivePage() is null, and Next,
  // Back and Finish do nothing.
  setObjectName("CSetupSheet");
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  panel_ = new CWizardStepsPanel(this);
  stack_ = new QStackedWidget(this);
  body->addWidget(panel_);
  body->addWidget(stack_, 1);
  outer->addLayout(body, 1);
  auto* buttons = new QHBoxLayout;
  auto make = [&](const QString& text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // With auto-default off, a button that gets the focus does not take the Enter key away from
    // the default button set below.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  buttons->addStretch(1);
  back_ = make("< &Back", "back");
  next_ = make("&Next >", "next");
  finish_ = make("Finish", "finish");
  cancel_ = make("Cancel", "cancel");
  help_ = make(Q(Text(241)), "help");
  outer->addLayout(buttons);
  // The Help button reads "&Help" once the sheet is built.
  help_->setText(Q(Text(242)));
  next_->setDefault(true);
  connect(back_, &QPushButton::clicked, this, &CSetupSheet::PressBack);
  connect(next_, &QPushButton::clicked, this, &CSetupSheet::PressNext);
  connect(finish_, &QPushButton::clicked, this, &CSetupSheet::PressFinish);
  connect(cancel_, &QPushButton::clicked, this, &CSetupSheet::PressCancel);
  connect(help_, &QPushButton::clicked, this, &CSetupSheet::ShowHelp);
  resize(720, 480);
}

// Add pages in step order, since pages_ and the panel's titles share one index. The page must
// already have its controls, because the F1 filter goes only on the children found now. The stack
// becomes the page's parent and deletes it; pages_ holds plain pointers.
void CSetupSheet::AddPage(CLoadPage* page, const QString& stepTitle) {
  pages_.push_back(page);
  stack_->addWidget(page);
  QStringList titles = panel_->Titles();
  titles << stepTitle;
  panel_->SetSteps(titles);
  // F1 anywhere on the page asks for help.
  page->installEventFilter(this);
  for (QWidget* w : page->findChildren<QWidget*>()) w->installEventFilter(this);
}

void CSetupSheet::SetActivePage(int index) {
  if (index < 0 || index >= PageCount()) return;
  // Set before OnSetActive runs, because EnableButtons compares the calling page with
  // ActivePage(). Only the visibility of Next and Finish is decided here; whether they are enabled
  // stays as the previous page left it until the new page speaks.
  active_ = index;
  stack_->setCurrentWidget(Page(index));
  panel_->SetActiveStep(index);
  const bool last = index == PageCount() - 1;
  next_->setVisible(!last);
  finish_->setVisible(last);
  UpdateTitle();
  Page(index)->OnSetActive();
}

void CSetupSheet::UpdateTitle() {
  const CLoadPage* page = ActivePage();
  setWindowTitle(page && !page->Caption().isEmpty() ? caption_ + " " + page->Caption() : caption_);
}

// On the last of five pages (true, true) enables Back and Finish and disables Next; on the first
// page Back stays disabled whatever the page asks. A sheet with a single page keeps its buttons as
// they are.
void CSetupSheet::EnableWizardButtons(bool back, bool nextOrFinish) {
  if (PageCount() <= 1) return;
  const bool last = active_ == PageCount() - 1;
  back_->setEnabled(back && active_ > 0);
  next_->setEnabled(!last && nextOrFinish);
  finish_->setEnabled(last && nextOrFinish);
}

void CSetupSheet::SetCancelText(const QString& text) {
  cancel_->setText(text);
}

// The range is checked before the page is asked, so OnWizardNext does not run when there is no
// page to go to.
void CSetupSheet::PressNext() {
  CLoadPage* page = ActivePage();
  if (!page || active_ + 1 >= PageCount()) return;
  if (page->OnWizardNext()) SetActivePage(active_ + 1);
}

void CSetupSheet::PressBack() {
  CLoadPage* page = ActivePage();
  if (!page || active_ == 0) return;
  if (page->OnWizardBack()) SetActivePage(active_ - 1);
}

// OnFinished runs before accept(), so the results are stored by the time exec() returns to the
// caller. The page can still refuse, and then nothing is stored.
void CSetupSheet::PressFinish() {
  CLoadPage* page = ActivePage();
  if (!page || !page->OnWizardFinish()) return;
  OnFinished();
  accept();
}

// The base class is named on purpose: reject() is overridden to call PressCancel, so a plain
// reject() here would recurse without end. Through that override Esc and the window's close button
// ask the page too.
void CSetupSheet::PressCancel() {
  CLoadPage* page = ActivePage();
  if (page && !page->OnQueryCancel()) return;
  QDialog::reject();
}

void CSetupSheet::ShowHelp() {
  common::CHtmlHelpAPI().HtmlHelpShow(nullptr, this, kHelpTopic, 0);
}

void CSetupSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Returning true ends the key press here. Passed on, an F1 the control ignores would travel up to
// keyPressEvent and open the help again.
bool CSetupSheet::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    ShowHelp();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the load wizard

CLoadSetupSheet::CLoadSetupSheet(std::shared_ptr<host::Application> app, QWidget* parent)
    : CSetupSheet(Q(Text(211)), parent), state_(std::make_shared<LoadState>()) {
  state_->app = std::move(app);
  state_->store = ncpostgen::JobStoreRoot();
  if (state_->store) {
    try {
      // Without a job store, or when the read fails, machine stays empty and the machine page
      // takes the first code system in its list.
      state_->machine = state_->store->GetPropertyByName("CAM_CNCControl").ToString();
    } catch (const std::exception& e) {
      // The machine page offers the default, as for a new job.
      ReportPageFailure("The job's \"CAM_CNCControl\" could not be read", e);
    }
  }
  // Built only now because the machine page reads state_->machine in its constructor.
  file_ = new COpenFilePage(this, state_);
  machine_ = new CNcMachineSetupPage(this, state_);
  tools_ = new CToolSetupPage(this, state_);
  offsets_ = new COffsetsPage(this, state_);
  finish_ = new CFinishPage(this, state_);
  AddPage(file_, Q(Text(235)));
  AddPage(machine_, Q(Text(236)));
  AddPage(tools_, Q(Text(237)));
  AddPage(offsets_, Q(Text(238)));
  AddPage(finish_, Q(Text(239)));
  // Called after all five pages are added: SetActivePage compares the index with the page count,
  // and with one page present it would show Finish in place of Next.
  SetActivePage(0);
}

CLoadSetupSheet::~CLoadSetupSheet() = default;

// A cancelled wizard never gets here. The control goes to the job's tool set and is skipped when
// there is no store or no tool set; the offsets page is asked to write in either case.
void CLoadSetupSheet::OnFinished() {
  if (state_->store) {
    if (auto toolSet = state_->store->GetToolSet())
      toolSet->SetPropertyByName("CAM_CNCControl", com::Variant(state_->machine));
  }
  offsets_->WriteInitialParameters();
}

// The sheet lives on the stack and is gone when this returns. Refusing to finish or to cancel
// keeps exec() running.
bool RunLoadWizard(const std::shared_ptr<host::Application>& app) {
  CLoadSetupSheet sheet(app, QApplication::activeWindow());
  return sheet.exec() == QDialog::Accepted;
}

}  // namespace progfiles
