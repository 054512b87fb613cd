/*
 * Shows a dialog whose pages lie in a stacked widget and are picked from a tree beside them. Pages
 * are added first; the first show runs OnInitDialog, which lays everything out and fills the tree
 * through the band widget. From then on a selection in the tree is unpacked in OnSelchangedTree
 * and goes to SetActivePage, where the page being left may refuse. Tree items hold no pointer to a
 * page, just its index and sub-page packed into one number, so the order of the pages must match
 * in the tree, in pages_ and in the stack. The band and the tree ask the sheet for titles and the
 * active index instead of keeping their own.
 */
#include "PropertySheet.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "CommonStrings.h"
#include "Controls.h"

namespace common {

namespace {
constexpr int kTreeId = 12319;
constexpr int kTabId = 12320;
constexpr int kApplyId = 12321;
constexpr int kHelpId = 9;
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75, kButtonHeight = 23, kButtonGap = 6;
constexpr int kHelpText = 57359, kHelpMnemonic = 57360;

QString CommonText(int id) {
  std::string text;
  LoadCommonString(text, id);
  return QString::fromStdString(text);
}

// Packs a tree item's target: the page in the low word, the sub-page plus one in the high word, so
// that -1 (the page itself) becomes 0. Page 2 with sub-page 0 gives 0x00010002, page 2 alone
// 0x00000002. OnSelchangedTree undoes this and must change with it.
DWORD ItemData(int page, int subPage) {
  return (static_cast<DWORD>(subPage + 1) << 16) | static_cast<DWORD>(page & 0xFFFF);
}
}  // namespace

// ---- CNewPropPage -------------------------------------------------------------------------------

CNewPropPage::CNewPropPage(const QString& caption, QWidget* parent) : QWidget(parent) {
  setWindowTitle(caption);
}

BOOL CNewPropPage::GetSubModeTitle(int, std::string&) const {
  return 0;
}

// ---- CNewTabCtrl --------------------------------------------------------------------------------

CNewTabCtrl::CNewTabCtrl(CNewPropSheet* sheet) : QWidget(sheet), sheet_(sheet) {
  SetControlId(this, kTabId);
  setFocusPolicy(Qt::NoFocus);
}

BOOL CNewTabCtrl::AttachTreeCtrl(QTreeWidget* tree) {
  // A tree attached earlier is emptied, since its items would no longer follow the pages.
  if (tree_ && tree_ != tree) tree_->clear();
  tree_ = tree;
  UpdatePageTree();
  return 1;
}

void CNewTabCtrl::UpdatePageTree() {
  if (!tree_) return;
  // Clearing and filling can change the current item; without the block OnSelchangedTree would
  // switch pages in the middle of the rebuild.
  const QSignalBlocker block(tree_);
  tree_->clear();
  for (int page = 0; page < sheet_->GetPageCount(); ++page) {
    auto* item = new QTreeWidgetItem(tree_, {sheet_->GetPage(page)->Caption()});
    item->setData(0, Qt::UserRole, ItemData(page, -1));
    std::string title;
    // Counts up until the first false answer, so an override of GetSubModeTitle must return false
    // past its last sub-page or this loop never ends.
    for (int sub = 0; sheet_->OnGetSubPageTitle(page, sub, title); ++sub) {
      auto* child = new QTreeWidgetItem(item, {QString::fromStdString(title)});
      child->setData(0, Qt::UserRole, ItemData(page, sub));
    }
    item->setExpanded(item->childCount() > 0);
  }
  UpdatePageTreeSelection();
}

BOOL CNewTabCtrl::UpdatePageTreeSelection() {
  if (!tree_) return 0;
  const int page = sheet_->GetActiveIndex();
  // With a sub-page of -1 this equals pageOnly, and the page's own item is found in the first
  // pass.
  const DWORD wanted = ItemData(page, sheet_->OnGetSubPage(page));
  const DWORD pageOnly = ItemData(page, -1);
  QTreeWidgetItem* found = nullptr;
  for (QTreeWidgetItemIterator it(tree_); *it && !found; ++it)
    if ((*it)->data(0, Qt::UserRole).toUInt() == wanted) found = *it;
  // Runs if the first pass found nothing, as when the page reports a sub-page that has no child
  // item; the page's own item is then selected.
  for (QTreeWidgetItemIterator it(tree_); *it && !found; ++it)
    if ((*it)->data(0, Qt::UserRole).toUInt() == pageOnly) found = *it;
  if (found) {
    // A selection made from code must not come back to the sheet as a choice by the user.
    const QSignalBlocker block(tree_);
    tree_->setCurrentItem(found);
  }
  update();
  return 1;
}

QString CNewTabCtrl::BandText() const {
  const CNewPropPage* page = sheet_->GetActivePage();
  if (!page) return {};
  QString text = page->Caption();
  std::string sub;
  // Sub-page -1 asks for the title of the current sub-page; a false answer leaves the page's
  // caption alone in the band.
  if (sheet_->OnGetSubPageTitle(sheet_->GetActiveIndex(), -1, sub))
    text = QString("%1 - %2").arg(text, QString::fromStdString(sub));
  return text.left(255);
}

void CNewTabCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  const QRect band(0, 0, width(), kBandHeight);
  painter.fillRect(band, pal.color(QPalette::Button));
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  // Button text rather than a fixed black, so a dark palette stays readable.
  painter.setPen(pal.color(QPalette::ButtonText));
  painter.drawText(band.adjusted(4, 0, -4, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs,
                   BandText());
  painter.fillRect(QRect(0, kBandHeight - 2, width(), 2), pal.color(QPalette::Dark));
  // These two lines fill the bottom two pixels, which OnInitDialog keeps free of pages with the
  // layout's bottom margin of 2.
  painter.fillRect(QRect(0, height() - 2, width(), 1), pal.color(QPalette::Dark));
  painter.fillRect(QRect(0, height() - 1, width(), 1), pal.color(QPalette::Light));
}

void CNewTabCtrl::mousePressEvent(QMouseEvent* event) {
  // Accepting the event stops Qt from passing the click on to the parent sheet.
  event->accept();
}
void CNewTabCtrl::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
}

// ---- CPageSplashWnd -----------------------------------------------------------------------------

void CPageSplashWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  painter.fillRect(rect(), pal.color(QPalette::Button));
  painter.setPen(pal.color(QPalette::Dark));
  painter.drawLine(0, 0, width() - 1, 0);
  painter.drawLine(0, 0, 0, height() - 1);
  painter.setPen(pal.color(QPalette::Light));
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
  // An index without a picture is allowed, as when there are fewer pictures than pages; the frame
  // is then drawn around an empty area.
  if (m_nCurrent < 0 || m_nCurrent >= static_cast<int>(m_arrPictures.size())) return;
  const QImage& picture = m_arrPictures[m_nCurrent];
  // Centred in the area.
  painter.drawImage(QPoint((width() - picture.width()) / 2, (height() - picture.height()) / 2),
                    picture);
}

// ---- CNewPropSheet ------------------------------------------------------------------------------

CNewPropSheet::CNewPropSheet(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent), active_(firstPage), stack_(new QStackedWidget(this)) {
  setWindowTitle(caption);
  m_pTabCtrl = new CNewTabCtrl(this);
  ok_ = new QPushButton(tr("OK"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  apply_ = new QPushButton(tr("&Apply"), this);
  help_ = new QPushButton(CommonText(kHelpText), this);
  SetControlId(ok_, 1);
  SetControlId(cancel_, 2);
  SetControlId(apply_, kApplyId);
  SetControlId(help_, kHelpId);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] {
    // OK asks the active page as a page change does, and a refusal keeps the dialog open. Cancel
    // below asks no page.
    if (!GetActivePage() || GetActivePage()->OnKillActive()) accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns null for an index out of range; SetActivePage, OnInitDialog and the title queries use
// that as their test for a valid page.
CNewPropPage* CNewPropSheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[index] : nullptr;
}

void CNewPropSheet::AddPage(CNewPropPage* page) {
  if (!page) return;
  // The page goes to the end of both pages_ and the stack, so one index serves both; SetActivePage
  // depends on that.
  pages_.push_back(page);
  stack_->addWidget(page);
  // Before the sheet is built there is no tree to refresh; OnInitDialog fills it with the pages
  // added so far.
  if (m_bInitialized && m_pTabCtrl) m_pTabCtrl->UpdatePageTree();
}

bool CNewPropSheet::SetActivePage(int index) {
  if (!GetPage(index)) return false;
  // Comparing with active_ alone is not enough: the constructor sets it to the first page wanted
  // while the stack may still show another.
  if (index == active_ && stack_->currentIndex() == index) return true;
  // The old page is asked only if it is the one on show. With active_ 2 from the constructor and
  // the stack still at 0, page 2 was never shown and has nothing to refuse.
  if (CNewPropPage* old = GetActivePage();
      old && stack_->currentIndex() == active_ && !old->OnKillActive())
    return false;
  active_ = index;
  stack_->setCurrentIndex(index);
  return true;
}

BOOL CNewPropSheet::SetSplashList(const std::vector<QImage>* pictures) {
  // The window is made on the first call, even for an empty list, and stays hidden until
  // OnInitDialog finds a usable picture height.
  if (!m_wndPageSplash) {
    m_wndPageSplash = new CPageSplashWnd(this);
    m_wndPageSplash->setObjectName("PageSplashes");
    m_wndPageSplash->hide();
  }
  if (pictures && !pictures->empty()) m_wndPageSplash->m_arrPictures = *pictures;
  return m_wndPageSplash->m_arrPictures.empty() ? 0 : 1;
}

// The first picture sets the height for all of them. The width it leaves free is added to its
// height, so the gaps above and below match those at the sides: 120 by 90 gives 90 + (130 - 120) =
// 100. A picture of 130 or wider gives 0, and the picture area is left out.
int CNewPropSheet::PictureHeight() const {
  if (!m_wndPageSplash || m_wndPageSplash->m_arrPictures.empty()) return 0;
  const QImage& first = m_wndPageSplash->m_arrPictures.front();
  return first.width() >= kTreeWidth ? 0 : first.height() + (kTreeWidth - first.width());
}

BOOL CNewPropSheet::OnGetSubPageTitle(int page, int subPage, std::string& title) const {
  const CNewPropPage* p = GetPage(page);
  return p ? p->GetSubModeTitle(subPage, title) : 0;
}

int CNewPropSheet::OnGetSubPage(int page) const {
  const CNewPropPage* p = GetPage(page);
  return p ? p->GetSubMode() : 0;
}

BOOL CNewPropSheet::OnInitDialog() {
  // Stays 0 until the end, so that AddPage does not touch a half-built tree. setVisible also tests
  // it, so an override that never reaches this method would be run again at each show.
  m_bInitialized = 0;
  // The tree (with the page's picture below it) on the left; on the right the title band
  // with the pages inside it, and the buttons below. The pages never shrink below the
  // largest one; a larger sheet gives the pages the room.
  QSize pageSize(200, 150);
  for (CNewPropPage* page : pages_) pageSize = pageSize.expandedTo(page->sizeHint());
  const int band = CNewTabCtrl::kBandHeight;
  auto* inBand = new QVBoxLayout(m_pTabCtrl);
  inBand->setContentsMargins(0, band, 0, 2);
  inBand->addWidget(stack_);
  m_pTabCtrl->setMinimumSize(pageSize.width(), band + pageSize.height());
  // A 200 wide page gives 7 + 200 + 7 = 214; resize below adds kPageShift for the tree column,
  // making 348.
  baseWidth_ = kMargin + pageSize.width() + kMargin;

  const int pictureHeight = PictureHeight();
  m_pTree = new QTreeWidget(this);
  SetControlId(m_pTree, kTreeId);
  m_pTree->setHeaderHidden(true);
  m_pTree->setRootIsDecorated(true);
  m_pTree->setFrameShape(QFrame::StyledPanel);
  m_pTree->setFixedWidth(kTreeWidth);
  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  left->addWidget(m_pTree, 1);
  if (pictureHeight > 0) {
    SetControlId(m_wndPageSplash, kTabId);
    // The 2 taken off is the layout's spacing between tree and picture, so both together use
    // pictureHeight.
    m_wndPageSplash->setFixedSize(kTreeWidth, pictureHeight - 2);
    left->addWidget(m_wndPageSplash);
    m_wndPageSplash->show();
  }

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(kButtonGap);
  buttons->addStretch(1);
  for (QPushButton* b : {ok_, cancel_, apply_, help_}) {
    b->setMinimumSize(kButtonWidth, kButtonHeight);
    buttons->addWidget(b);
  }

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  grid->setHorizontalSpacing(kPageShift - kTreeWidth);
  grid->setVerticalSpacing(kMargin);
  grid->addLayout(left, 0, 0);
  grid->addWidget(m_pTabCtrl, 0, 1);
  grid->addLayout(buttons, 1, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);
  connect(m_pTree, &QTreeWidget::currentItemChanged, this, &CNewPropSheet::OnSelchangedTree);
  resize(baseWidth_ + kPageShift, kMargin + band + pageSize.height() + kMargin + kButtonHeight + kMargin);
  // Tab goes from the tree into the page, then to the buttons.
  setTabOrder(m_pTree, stack_);
  // A first page that does not exist falls back to page 0. This must be settled before
  // AttachTreeCtrl, which selects the item of the active page.
  stack_->setCurrentIndex(GetPage(active_) ? active_ : 0);
  if (!GetPage(active_)) active_ = 0;
  if (m_wndPageSplash) m_wndPageSplash->m_nCurrent = active_;
  m_pTabCtrl->AttachTreeCtrl(m_pTree);
  // m_bShowApply is read here, so it has to be set before the sheet is first shown.
  apply_->setVisible(m_bShowApply != 0);
  apply_->setEnabled(m_bShowApply != 0);
  // The text is replaced only if it is still the constructor's; a caption set in between is kept.
  if (help_->text() == CommonText(kHelpText)) help_->setText(CommonText(kHelpMnemonic));
  m_bInitialized = 1;
  return 1;
}

// Built before it first shows, so that the sheet is placed at its final size.
void CNewPropSheet::setVisible(bool visible) {
  if (visible && !m_bInitialized) OnInitDialog();
  QDialog::setVisible(visible);
}

void CNewPropSheet::OnSelchangedTree() {
  // Page code and focus changes below may move the tree's current item; selecting_ keeps that from
  // starting a second page change inside this one.
  if (selecting_ || !m_pTree || !m_pTree->currentItem()) return;
  selecting_ = true;
  const DWORD data = m_pTree->currentItem()->data(0, Qt::UserRole).toUInt();
  const int page = static_cast<int>(data & 0xFFFF);
  const int subPage = static_cast<int>(data >> 16) - 1;
  // 0x00010002 arrives here as page 2, sub-page 0. A page's own item unpacks to -1 and leaves the
  // page in its present sub-page.
  if (subPage >= 0)
    if (CNewPropPage* p = GetPage(page)) p->SetSubMode(subPage);
  QWidget* focus = nullptr;
  if (page != active_) {
    if (!SetActivePage(page)) {
      // The page refused, but the tree has already moved, so its selection is put back. The focus
      // is read after the refusal, which lets a control that OnKillActive focused get it back at
      // the end.
      focus = QApplication::focusWidget();
      m_pTabCtrl->UpdatePageTreeSelection();
    } else {
      // Keeps the keyboard in the tree, so that the arrow keys can go on to the next item after a
      // page change.
      m_pTree->setFocus();
    }
  }
  m_pTabCtrl->update();
  if (m_wndPageSplash && !m_wndPageSplash->m_arrPictures.empty()) {
    // Uses active_ and not page, so a refused change keeps the old page's picture.
    m_wndPageSplash->m_nCurrent = active_;
    m_wndPageSplash->update();
  }
  if (focus) focus->setFocus();
  selecting_ = false;
}

void PropPagesUpdateData(CNewPropSheet* sheet, BOOL save) {
  if (!sheet) return;
  // The result of UpdateData is not looked at: a page that returns false does not stop the pages
  // after it.
  for (int i = 0; i < sheet->GetPageCount(); ++i) sheet->GetPage(i)->UpdateData(save);
}

}  // namespace common
