#pragma once
// The program's own help window: the pages of the help folder in a text browser, the
// contents of the folder's index page beside them, Back, Forward and Contents, and a
// button that opens the page shown in the desktop's browser for those who want one.
//
// Links between pages, and anchors inside a page, are followed in the window; a link that
// leads out of the help folder is not followed (the status line says so), and a web or
// mail link goes to the desktop's handler. One viewer serves the process; each request
// brings it in front of the window that asked.
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <string>

class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class QToolButton;
class QPushButton;

namespace common {

// Announces each page the help viewer shows (its file URL with the anchor as fragment),
// whichever window asked for it.
class CHelpAnnouncer : public QObject {
  Q_OBJECT
 signals:
  void pageShown(const QUrl& url);
};
CHelpAnnouncer& HelpAnnouncer();

class CHelpViewer : public QWidget {
  Q_OBJECT

 public:
  // The viewer of the process, made on first use, as a window in front of `parent` (the
  // window of the request; null for none).
  static CHelpViewer* Show(QWidget* parent);
  // The viewer when one is open, else null.
  static CHelpViewer* Current();

  // Shows `page` (a file inside `folder`) at `anchor` (empty for its top); the page shown
  // before stays in the history.
  void ShowPage(const std::filesystem::path& folder, const std::filesystem::path& page,
                const std::string& anchor);

  QUrl Source() const;
  QTextBrowser* Browser() const { return browser_; }
  QTreeWidget* Contents() const { return contents_; }
  QToolButton* BackButton() const { return back_; }
  QToolButton* ForwardButton() const { return forward_; }
  QPushButton* BrowserButton() const { return external_; }
  // The line under the page: why a link was not followed, or the desktop's answer.
  QString StatusText() const;

  // Follows a link of the page shown (relative, an anchor, or a file URL).
  void FollowLink(const QUrl& link);

 private:
  explicit CHelpViewer(QWidget* parent);
  void FillContents();
  void ContentsChosen(QTreeWidgetItem* item);
  void OpenInBrowser();
  void SyncButtons();
  // The local file of `url` when it lies inside the help folder and exists, else empty.
  std::filesystem::path InsideFolder(const QUrl& url) const;

  std::filesystem::path folder_;
  std::filesystem::path contentsOf_;  // the folder the contents were read from
  QTextBrowser* browser_ = nullptr;
  QTreeWidget* contents_ = nullptr;
  QToolButton* back_ = nullptr;
  QToolButton* forward_ = nullptr;
  QToolButton* home_ = nullptr;
  QPushButton* external_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace common
