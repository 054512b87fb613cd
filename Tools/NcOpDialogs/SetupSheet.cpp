/*
 * Runs a modal dialog that steps through several pages as a wizard or shows a single page with an
 * OK button. Callers add pages, titles and pictures first; DoModal then creates the page list,
 * initialises the pages, sizes and places the controls and enters the event loop. The active page
 * can refuse a button press, which otherwise leads to SetActivePage or ends the dialog. The index
 * in active_ drives the stack, the title, the buttons and the marked row of the list.
 */
#include "SetupSheet.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>

#include "Controls.h"
#include "HelpRouting.h"
#include "OpDialogsTexts.h"
#include "SetupPage.h"

// The pictures live in a static library: nothing else would pull them into a program.
static void InitSheetResources() {
  // The macro declares a function where it is used, so it has to expand outside every namespace;
  // hence this wrapper at global scope.
  Q_INIT_RESOURCE(NcOpDialogs);
}

namespace opdialogs {

namespace {

// The client size of a sheet without the page list.
constexpr int kClientWidth = 500, kClientHeight = 440;
constexpr int kButtonHeight = 25, kButtonWidth = 80, kMargin = 5;
constexpr int kPictureWidth = 126, kPictureHeight = 250;

CSetupSheet::ShowHook& ShowHookSlot() {
  static CSetupSheet::ShowHook hook;
  return hook;
}

QImage ResourceImage(int id) {
  static const bool loaded = (InitSheetResources(), true);
  (void)loaded;
  return QImage(QStringLiteral(":/ncopdialogs/pictures/%1.png").arg(id));
}

// The strip of the two markers: normal and active, on the mask colour.
constexpr int kMarkerStrip = 1045, kMarkerSize = 7;
const QColor kMaskColour(192, 192, 192);

}  // namespace

QImage PagePicture(int id) {
  QImage image = ResourceImage(id);
  // A missing picture loads as a null image of size 0 x 0 and fails this test too.
  if (image.size() != QSize(kPictureWidth, kPictureHeight)) return {};
  return image.convertToFormat(QImage::Format_RGB32);
}

QImage PanelMarker(bool active) {
  const QImage strip = ResourceImage(kMarkerStrip);
  if (strip.width() < 2 * kMarkerSize || strip.height() < kMarkerSize) return {};
  // The normal marker takes columns 0 to 6 of the strip, the active one 7 to 13. ARGB32 gives the
  // cell the alpha channel its transparent pixels need.
  QImage cell = strip.copy(active ? kMarkerSize : 0, 0, kMarkerSize, kMarkerSize)
                    .convertToFormat(QImage::Format_ARGB32);
  // The mask colour shows the panel under the marker.
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x)
      if (cell.pixelColor(x, y) == kMaskColour) cell.setPixelColor(x, y, Qt::transparent);
  return cell;
}

// ---------------------------------------------------------------- the page list

CSetupPagesPanel::CSetupPagesPanel(const std::vector<std::string>* titles,
                                   const std::vector<int>* pictures, QWidget* parent)
    : QWidget(parent), titles_(titles), pictures_(pictures) {
  common::SetControlId(this, kIdPanel);
}

void CSetupPagesPanel::SetActiveIndex(int index) {
  active_ = index;
  update();
}

void CSetupPagesPanel::paintEvent(QPaintEvent*) {
  QImage buffer(size(), QImage::Format_RGB32);
  const QPalette pal = palette();
  buffer.fill(pal.color(QPalette::Button));
  {
    QPainter p(&buffer);
    p.setFont(font());
    const int w = width(), h = height();
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, 0, 0, h - 1);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);
    const QFontMetrics fm(font());
    // With a font height of 16 the rows start at 10, 34 and 58, each marker 4 pixels lower.
    int y = 10;
    for (size_t i = 0; titles_ && i < titles_->size(); ++i) {
      const QString title = QString::fromStdString((*titles_)[i]);
      const int th = fm.height();
      const bool active = static_cast<int>(i) == active_;
      if (active) {
        p.setPen(pal.color(QPalette::Dark));
        p.drawText(26, y + fm.ascent(), title);
      }
      p.setPen(pal.color(QPalette::ButtonText));
      p.drawText(25, y + fm.ascent(), title);
      p.drawImage(13, y + (th - 7) / 2, PanelMarker(active));
      y += th * 3 / 2;
    }
    if (pictures_ && active_ >= 0 && active_ < static_cast<int>(pictures_->size())) {
      const QImage picture = PagePicture((*pictures_)[active_]);
      // The gap under the picture equals the gap at its sides: in a list 130 wide and 430 high, a
      // picture of 126 x 250 lands at x 2, top 178.
      const int x = (w - picture.width()) / 2;
      const int top = h - (picture.height() + (w - picture.width()) / 2);
      p.drawImage(x, top, picture);
    }
  }
  QPainter out(this);
  out.drawImage(0, 0, buffer);
}

// ---------------------------------------------------------------- the sheet

CSetupSheet::CSetupSheet(int captionId, QWidget* parent, int firstPage)
    : QDialog(parent), captionId_(captionId), firstPage_(firstPage) {
  Build(parent);
}

CSetupSheet::CSetupSheet(const std::string& caption, QWidget* parent, int firstPage)
    : QDialog(parent), caption_(caption), firstPage_(firstPage) {
  Build(parent);
}

CSetupSheet::~CSetupSheet() {
  // The pages belong to the setup object: take them out before the stack dies.
  for (auto* page : pages_) {
    // removeWidget leaves the page a child of the stack, which would delete it; clearing the
    // parent prevents that.
    stack_->removeWidget(page);
    page->setParent(nullptr);
    page->SetSheet(nullptr);
  }
}

QPushButton* CSetupSheet::Button(int id, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), this);
  common::SetControlId(b, id);
  // Enter then goes to the dialog's default, which Build sets to Finish, and not to whichever
  // button has the focus.
  b->setAutoDefault(false);
  return b;
}

void CSetupSheet::Build(QWidget*) {
  setObjectName("CSetupSheet");
  setModal(true);
  stack_ = new QStackedWidget(this);
  common::SetControlId(stack_, kIdTab);
  back_ = Button(kIdBack, "< &Back");
  next_ = Button(kIdNext, "&Next >");
  finish_ = Button(kIdFinish, "&Finish");
  cancel_ = Button(kIdCancel, "Cancel");
  apply_ = Button(kIdApply, "&Apply");
  apply_->hide();
  apply_->setEnabled(false);
  apply_->setFocusPolicy(Qt::NoFocus);
  finish_->setDefault(true);
  connect(back_, &QPushButton::clicked, this, &CSetupSheet::PressBack);
  connect(next_, &QPushButton::clicked, this, &CSetupSheet::PressNext);
  connect(finish_, &QPushButton::clicked, this, &CSetupSheet::PressFinish);
  connect(cancel_, &QPushButton::clicked, this, &CSetupSheet::PressCancel);
  // F1 anywhere in the sheet opens the help of the page in front.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  f1->setContext(Qt::WindowShortcut);
  connect(f1, &QShortcut::activated, this, [this] {
    if (CSetupPage* page = ActivePage(); page && page->HelpId() != 0) ShowHelpTopic(page->HelpId());
  });
  setFixedSize(kClientWidth, kClientHeight);
}

// Call it before DoModal, which initialises and measures the pages. The page must outlive the
// sheet, whose destructor still calls into it.
void CSetupSheet::AddPage(CSetupPage* page) {
  pages_.push_back(page);
  page->SetSheet(this);
  stack_->addWidget(page);
}

// An empty list leaves the titles as they were. Set them before DoModal, which creates the page
// list only when there are some.
bool CSetupSheet::SetPageTitles(const std::vector<std::string>& titles) {
  if (!titles.empty()) titles_ = titles;
  return !titles_.empty();
}

bool CSetupSheet::SetPagePictures(const std::vector<int>& ids) {
  if (!ids.empty()) pictures_ = ids;
  return !pictures_.empty();
}

int CSetupSheet::DoModal() {
  if (!titles_.empty() && !panel_) {
    panel_ = new CSetupPagesPanel(&titles_, &pictures_, this);
    setFixedSize(kClientWidth + kPanelWidth, kClientHeight);
  }
  // Pages initialise before they are measured, so that controls they add or change count in
  // FitPages.
  for (auto* page : pages_) page->OnInitDialog();
  FitPages();
  if (pages_.size() > 1) {
    finish_->setText("&Finish");
  } else {
    finish_->setText("OK");
    for (auto* b : {back_, next_}) {
      b->hide();
      b->setEnabled(false);
      b->setFocusPolicy(Qt::NoFocus);
    }
  }
  PlaceChildren();
  // With no pages this -1 stays and ActivePage is null. A first page out of range, such as index 3
  // of 3 pages, falls back to 0.
  active_ = -1;
  SetActivePage(firstPage_ > 0 && firstPage_ < PageCount() ? firstPage_ : 0);
  // The timer fires once exec runs the event loop. The hook is read again then and copied, so it
  // may replace itself while it runs.
  if (ShowHookSlot())
    QTimer::singleShot(0, this, [this] {
      if (auto hook = ShowHookSlot()) hook(*this);
    });
  return exec();
}

CSetupSheet::ShowHook CSetupSheet::SetShowHook(ShowHook hook) {
  ShowHook before = std::move(ShowHookSlot());
  ShowHookSlot() = std::move(hook);
  return before;
}

// Does not ask the page being left: PressBack and PressNext do that first. The title is set after
// OnSetActive, so a caption changed there shows.
void CSetupSheet::SetActivePage(int i) {
  if (i < 0 || i >= PageCount()) return;
  active_ = i;
  stack_->setCurrentWidget(pages_[i]);
  pages_[i]->OnSetActive();
  UpdateTitleAndButtons();
}

void CSetupSheet::UpdateTitleAndButtons() {
  CSetupPage* page = ActivePage();
  const std::string pageCaption = page ? page->Caption() : std::string();
  if (captionId_ != 0)
    setWindowTitle(QString::fromStdString(lingo::Format("%s %s", Text(captionId_), pageCaption)));
  else
    setWindowTitle(QString::fromStdString(caption_.empty() ? pageCaption : caption_));
  // Of three pages, the first has Back disabled, the second has Back and Next, the third has
  // Finish in place of Next.
  if (pages_.size() > 1) {
    const bool first = active_ == 0, last = active_ == PageCount() - 1;
    back_->setVisible(true);
    back_->setEnabled(!first);
    next_->setVisible(!last);
    next_->setEnabled(!last);
    finish_->setVisible(last);
    finish_->setEnabled(last);
  }
  if (panel_) panel_->SetActiveIndex(active_);
}

void CSetupSheet::FitPages() {
  const int left = panel_ ? kPanelWidth : 0;
  QSize page;
  // A page needing 520 x 400 beside the list makes 135 + 520 + 10 = 665 by 400 + 25 + 15 = 440, so
  // a 635 x 440 sheet only widens.
  for (const auto* p : pages_) page = page.expandedTo(p->minimumSizeHint());
  // The sheet keeps its size unless a page needs more to show its controls whole.
  const QSize needed(left + page.width() + 2 * kMargin, page.height() + kButtonHeight + 3 * kMargin);
  setFixedSize(size().expandedTo(needed));
}

void CSetupSheet::PlaceChildren() {
  const int left = panel_ ? kPanelWidth : 0;
  const int w = width() - left, h = height();
  stack_->setGeometry(left + kMargin, kMargin, w - 2 * kMargin, h - kButtonHeight - 3 * kMargin);
  // At 500 x 440 the buttons stand at y 410: Cancel at x 415, Finish and Next at 330, Back at 250,
  // touching Next.
  int x = width() - kMargin - kButtonWidth;
  const int y = h - kMargin - kButtonHeight;
  // Back, Next and Finish share the wizard's slots: Finish stands where Next stood.
  cancel_->setGeometry(x, y, kButtonWidth, kButtonHeight);
  x -= kButtonWidth + kMargin;
  finish_->setGeometry(x, y, kButtonWidth, kButtonHeight);
  next_->setGeometry(x, y, kButtonWidth, kButtonHeight);
  back_->setGeometry(x - kButtonWidth, y, kButtonWidth, kButtonHeight);
  apply_->setGeometry(kMargin, y, kButtonWidth, kButtonHeight);
  if (panel_) {
    const int top = stack_->geometry().top();
    panel_->setGeometry(kMargin, top, kPanelWidth - kMargin, h - kMargin - top);
  }
}

void CSetupSheet::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  PlaceChildren();
  emit Placed();
}

void CSetupSheet::moveEvent(QMoveEvent* e) {
  QDialog::moveEvent(e);
  emit Placed();
}

// Ends the sheet at once, past both the lock and the page's right to refuse.
void CSetupSheet::EndSheet(int result) {
  done(result);
}

void CSetupSheet::PressBack() {
  if (locked_ || active_ <= 0) return;
  if (!ActivePage()->OnKillActive()) return;
  SetActivePage(active_ - 1);
}

void CSetupSheet::PressNext() {
  if (locked_ || active_ < 0 || active_ >= PageCount() - 1) return;
  if (!ActivePage()->OnKillActive()) return;
  SetActivePage(active_ + 1);
}

void CSetupSheet::PressFinish() {
  if (locked_ || !ActivePage()) return;
  // OnWizardFinish alone is asked, not OnKillActive, and a call from code can finish from any
  // page.
  if (!ActivePage()->OnWizardFinish()) return;
  done(kSheetFinish);
}

void CSetupSheet::PressCancel() {
  if (locked_) return;
  if (ActivePage() && !ActivePage()->OnQueryCancel()) return;
  done(kSheetCancel);
}

// QDialog calls this for Escape; going through PressCancel keeps the lock and the page's refusal
// in force and makes the result kSheetCancel.
void CSetupSheet::reject() {
  PressCancel();
}

void CSetupSheet::closeEvent(QCloseEvent* e) {
  // The event is refused so that the window closes only through done, once the page agrees.
  e->ignore();
  PressCancel();
}

}  // namespace opdialogs
