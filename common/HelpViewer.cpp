// The program's own help window.
#include "HelpViewer.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace common {

namespace fs = std::filesystem;

// File-local helpers, named apart from the other files of the library's unity batches.
namespace helpview {

// Title of the viewer window. The pages' own titles do not replace it.
constexpr const char* kTitle = "Kelvor CAM Help";
// The page the contents are read from.
constexpr const char* kIndexPage = "index.html";
// The share of the screen a new viewer takes, and the contents' share of its width.
constexpr double kScreenShare = 0.6;
// In pixels. It is also the unit of the first split, where the page gets three times as much: 240
// for the contents and 720 for the page.
constexpr int kContentsWidth = 240;
// A help page is small; more than this is not read for its contents.
constexpr qint64 kMaxIndexBytes = qint64{1} << 20;

// Holds the one viewer of the process. The pointer is guarded, so it turns null by itself when the
// window deletes itself on closing or goes down with its owner, and the next Show then makes a new
// viewer.
QPointer<CHelpViewer>& TheViewer() {
  static QPointer<CHelpViewer> viewer;
  return viewer;
}

QString PathText(const fs::path& p) { return QString::fromStdString(p.string()); }

// A link's text without its inner markup and entities, as the index page shows it.
QString PlainText(QString html) {
  // The tags must go before the entities are decoded. Otherwise a decoded "&lt;" in the text would
  // look like the start of a tag and be cut out with what follows it.
  html.remove(QRegularExpression("<[^>]*>"));
  html.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&nbsp;", " ");
  return html.simplified();
}

// The window a request came from, else the program's main window.
QWidget* RequestWindow(QWidget* parent) {
  // The order matters: the caller's own window first, then a modal dialog, since it blocks input
  // to the windows behind it, then the active window, and last the first visible main window. Null
  // when none of these exists.
  if (parent) return parent->window();
  if (QWidget* active = QApplication::activeModalWidget()) return active;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

}  // namespace helpview

using namespace helpview;

// Made on first use and never deleted, so listeners can connect before a viewer exists and stay
// connected when viewers come and go.
CHelpAnnouncer& HelpAnnouncer() {
  static CHelpAnnouncer* announcer = new CHelpAnnouncer;
  return *announcer;
}

CHelpViewer* CHelpViewer::Current() { return TheViewer().data(); }

// Reuses the open viewer or makes one, and puts it in front of the window that asked. It loads no
// page itself; the caller follows up with ShowPage.
CHelpViewer* CHelpViewer::Show(QWidget* parent) {
  // With a null parent and the viewer itself active, this yields the viewer. The test below
  // against the viewer keeps it from being made its own parent.
  QWidget* owner = RequestWindow(parent);
  // A popup such as a menu closes soon after the request and would take a child viewer with it, so
  // the window behind the popup becomes the owner, or none if the popup has no parent.
  if (owner && owner->windowType() == Qt::Popup) owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
  CHelpViewer* viewer = TheViewer().data();
  if (!viewer) {
    viewer = new CHelpViewer(owner);
    TheViewer() = viewer;
  } else if (viewer->parentWidget() != owner && owner != viewer) {
    // A window in front of the one that asked: a modal dialog lets its own windows take
    // input, and the viewer stays above it.
    const QRect at = viewer->geometry();
    // Changing the parent hides a widget and may move it. The geometry saved above is therefore
    // put back, and the show below is needed for an existing viewer too.
    viewer->setParent(owner, Qt::Window);
    viewer->setGeometry(at);
  }
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return viewer;
}

CHelpViewer::CHelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("HelpViewer");
  setWindowTitle(kTitle);
  // Closing destroys the viewer along with its history. TheViewer and Current then give null, so
  // callers must not keep the pointer past a close.
  setAttribute(Qt::WA_DeleteOnClose);

  back_ = new QToolButton(this);
  back_->setText("Back");
  back_->setToolTip("Back to the page shown before");
  forward_ = new QToolButton(this);
  forward_->setText("Forward");
  forward_->setToolTip("Forward to the next page");
  home_ = new QToolButton(this);
  home_->setText("Contents");
  home_->setToolTip("The contents page of the help");
  external_ = new QPushButton("Open in Browser", this);
  external_->setToolTip("Opens the page shown in the desktop's web browser");
  auto* bar = new QHBoxLayout;
  bar->addWidget(back_);
  bar->addWidget(forward_);
  bar->addWidget(home_);
  bar->addStretch(1);
  bar->addWidget(external_);

  contents_ = new QTreeWidget(this);
  contents_->setObjectName("HelpContents");
  contents_->setHeaderLabel("Contents");
  contents_->setRootIsDecorated(false);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName("HelpPage");
  // Every link goes through FollowLink, which keeps the reader inside the help folder.
  browser_->setOpenLinks(false);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(contents_);
  split->addWidget(browser_);
  // Only the page grows when the window is widened; the contents keep their width.
  split->setStretchFactor(1, 1);
  split->setSizes({kContentsWidth, kContentsWidth * 3});

  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(split, 1);
  layout->addWidget(status_);

  connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  // Goes through FollowLink rather than straight to the browser, so a help folder without an index
  // page gives a status line instead of an empty page.
  connect(home_, &QToolButton::clicked, this, [this] { FollowLink(QUrl::fromLocalFile(PathText(folder_ / kIndexPage))); });
  connect(external_, &QPushButton::clicked, this, &CHelpViewer::OpenInBrowser);
  connect(browser_, &QTextBrowser::anchorClicked, this, &CHelpViewer::FollowLink);
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] { SyncButtons(); });
  connect(browser_, &QTextBrowser::historyChanged, this, [this] { SyncButtons(); });
  connect(contents_, &QTreeWidget::itemActivated, this, &CHelpViewer::ContentsChosen);
  connect(contents_, &QTreeWidget::itemClicked, this, &CHelpViewer::ContentsChosen);

  // A new viewer takes a share of the screen of the window that asked, centred on it.
  QScreen* screen = parent ? parent->screen() : QApplication::primaryScreen();
  // Without a screen the geometry is left to the window system.
  if (screen) {
    const QRect room = screen->availableGeometry();
    const QSize size(static_cast<int>(room.width() * kScreenShare), static_cast<int>(room.height() * kScreenShare));
    // On a free area of 1000 by 800 the viewer becomes 600 by 480. It is centred on the parent,
    // and the left edge is then held between 0 and 399, so a parent near the screen's edge does
    // not push the viewer outside. The clamps need a share below 1, or their upper bound would
    // fall under the lower one.
    QRect at(QPoint(0, 0), size);
    at.moveCenter(parent ? parent->frameGeometry().center() : room.center());
    at.moveLeft(std::clamp(at.left(), room.left(), room.right() - size.width()));
    at.moveTop(std::clamp(at.top(), room.top(), room.bottom() - size.height()));
    setGeometry(at);
  }
  // No page is loaded yet, so this greys out Back, Forward and Open in Browser until ShowPage
  // runs.
  SyncButtons();
}

QUrl CHelpViewer::Source() const { return browser_->source(); }

// Visibility counts the whole window, so the text is also empty while the viewer itself is hidden.
QString CHelpViewer::StatusText() const { return status_->isVisible() ? status_->text() : QString(); }

// The single way a page gets into the browser: links, contents entries and outside callers all end
// here. It does not check that the page lies in the folder; FollowLink and ContentsChosen do that
// first with InsideFolder.
void CHelpViewer::ShowPage(const fs::path& folder, const fs::path& page, const std::string& anchor) {
  // Must be set before FillContents, which reads the index from folder_. The contents are read
  // again only when the folder changes, not for each page.
  folder_ = folder;
  if (contentsOf_ != folder_) FillContents();
  QUrl url = QUrl::fromLocalFile(PathText(page));
  if (!anchor.empty()) url.setFragment(QString::fromStdString(anchor));
  // A message about an earlier link would be out of date beside the new page.
  status_->hide();
  browser_->setSource(url);
  if (!anchor.empty()) browser_->scrollToAnchor(QString::fromStdString(anchor));
  SyncButtons();
  emit HelpAnnouncer().pageShown(url);
}

fs::path CHelpViewer::InsideFolder(const QUrl& url) const {
  if (!url.isLocalFile() || folder_.empty()) return {};
  std::error_code ec;
  // Both paths are resolved first, so ".." parts and symbolic links cannot hide where a file
  // really lies. With the root /cam/Help, the file /cam/other.html becomes "../other.html" and is
  // refused because of its first part.
  const fs::path file = fs::weakly_canonical(fs::path(url.toLocalFile().toStdString()), ec);
  const fs::path root = fs::weakly_canonical(folder_, ec);
  const fs::path rel = file.lexically_relative(root);
  if (ec || rel.empty() || *rel.begin() == ".." || !fs::is_regular_file(file, ec)) return {};
  return file;
}

void CHelpViewer::FollowLink(const QUrl& link) {
  // Relative links count from the page shown: on /h/a.html, "b.html#x" becomes /h/b.html#x and
  // "#x" stays on a.html. Before the first page there is no base, and the link is taken as it is.
  const QUrl url = browser_->source().isValid() ? browser_->source().resolved(link) : link;
  const QString scheme = url.scheme().toLower();
  if (scheme == "http" || scheme == "https" || scheme == "mailto") {
    if (!QDesktopServices::openUrl(url)) {
      status_->setText("No web browser could be started for " + url.toString());
      status_->show();
    }
    return;
  }
  const fs::path file = InsideFolder(url);
  if (file.empty()) {
    status_->setText("The link " + link.toString() + " leads to no page of the help folder " + PathText(folder_));
    status_->show();
    return;
  }
  ShowPage(folder_, file, url.fragment().toStdString());
}

void CHelpViewer::FillContents() {
  contents_->clear();
  // Noted before the index is opened, so a folder without an index is not tried again for each of
  // its pages. Its contents list simply stays empty.
  contentsOf_ = folder_;
  QFile index(PathText(folder_ / kIndexPage));
  if (!index.open(QIODevice::ReadOnly)) return;
  const QString html = QString::fromUtf8(index.read(kMaxIndexBytes));
  // Group 1 is the link's target and group 2 its inner markup, up to the first closing tag. The
  // options let a link span several lines and its tags be in capitals.
  static const QRegularExpression link(R"(<a\s[^>]*href\s*=\s*["']([^"']+)["'][^>]*>(.*?)</a>)",
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
  auto* top = new QTreeWidgetItem(contents_, {"Kelvor CAM"});
  top->setData(0, Qt::UserRole, QString(kIndexPage));
  for (auto it = link.globalMatch(html); it.hasNext();) {
    const auto match = it.next();
    const QString text = PlainText(match.captured(2));
    // A link around nothing but an image has no text left and would give a blank row.
    if (text.isEmpty()) continue;
    auto* item = new QTreeWidgetItem(contents_, {text});
    item->setData(0, Qt::UserRole, match.captured(1));
  }
}

void CHelpViewer::ContentsChosen(QTreeWidgetItem* item) {
  if (!item) return;
  // The targets were read from the index page, so they are resolved against it and not against the
  // page shown. With sub/a.html on screen, the entry "b.html" still means b.html beside the index.
  const QUrl index = QUrl::fromLocalFile(PathText(folder_ / kIndexPage));
  const QUrl url = index.resolved(QUrl(item->data(0, Qt::UserRole).toString()));
  const fs::path file = InsideFolder(url);
  if (file.empty()) {
    status_->setText("The contents entry " + item->text(0) + " leads to no page of the help folder");
    status_->show();
    return;
  }
  ShowPage(folder_, file, url.fragment().toStdString());
}

void CHelpViewer::OpenInBrowser() {
  const QUrl url = browser_->source();
  if (!url.isValid()) return;
  if (QDesktopServices::openUrl(url)) return;
  status_->setText("No web browser could be started; the page is " + url.toLocalFile() +
                   (url.hasFragment() ? "#" + url.fragment() : QString()));
  status_->show();
}

// Runs after each change of source or history, since the browser's own Back and Forward do not
// pass through ShowPage.
void CHelpViewer::SyncButtons() {
  back_->setEnabled(browser_->isBackwardAvailable());
  forward_->setEnabled(browser_->isForwardAvailable());
  external_->setEnabled(browser_->source().isValid());
}

}  // namespace common
