#pragma once
// A property sheet whose pages are chosen in a tree at its left instead of by tabs. A
// page may have sub-pages (modes of one page), shown as child items; a picture per page
// may be shown below the tree; a title band above the pages names the page and sub-page.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QStackedWidget>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "CommonTypes.h"

class QPushButton;

namespace common {

class CNewPropPage : public QWidget {
  Q_OBJECT
 public:
  explicit CNewPropPage(const QString& caption, QWidget* parent = nullptr);
  QString Caption() const { return windowTitle(); }
  // The title of sub-page n (from 0) while n is valid, of the current one for -1; false
  // for a page without sub-pages and past the last one.
  virtual BOOL GetSubModeTitle(int subMode, std::string& title) const;
  virtual int GetSubMode() const { return m_nSubMode; }
  virtual int SetSubMode(int subMode) { return m_nSubMode = subMode; }
  // False keeps the sheet on this page.
  virtual BOOL OnKillActive() { return 1; }
  // The page's data exchange: save (non-zero) from the controls, else to them.
  virtual BOOL UpdateData(BOOL save) { return 1; }

  int m_nSubMode = -1;
};

class CNewPropSheet;

// The title band above the pages, mirroring the pages into the sheet's tree. Clicks on it
// change nothing.
class CNewTabCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CNewTabCtrl(CNewPropSheet* sheet);
  BOOL AttachTreeCtrl(QTreeWidget* tree);
  void UpdatePageTree();
  BOOL UpdatePageTreeSelection();
  // "Page" or "Page - SubPage".
  QString BandText() const;
  static constexpr int kBandHeight = 22;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CNewPropSheet* sheet_;
  QPointer<QTreeWidget> tree_;
};

// The picture of the active page below the tree.
class CPageSplashWnd : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  int m_nCurrent = -1;
  std::vector<QImage> m_arrPictures;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CNewPropSheet : public QDialog {
  Q_OBJECT
 public:
  explicit CNewPropSheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);

  void AddPage(CNewPropPage* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CNewPropPage* GetPage(int index) const;
  int GetActiveIndex() const { return active_; }
  CNewPropPage* GetActivePage() const { return GetPage(active_); }
  // False when the active page refuses to be left.
  bool SetActivePage(int index);
  // Keeps copies of the pictures (one per page); an empty or null list keeps the earlier
  // ones. True when there is at least one picture.
  BOOL SetSplashList(const std::vector<QImage>* pictures);
  // Builds the sheet; runs once, before it is first shown.
  virtual BOOL OnInitDialog();
  void setVisible(bool visible) override;

  // What the title band and the tree ask of the sheet.
  virtual BOOL OnGetSubPageTitle(int page, int subPage, std::string& title) const;
  virtual int OnGetSubPage(int page) const;

  QTreeWidget* Tree() const { return m_pTree; }
  CNewTabCtrl* TabCtrl() const { return m_pTabCtrl; }
  CPageSplashWnd* Splash() const { return m_wndPageSplash; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* HelpButton() const { return help_; }
  // The sheet's width before the tree was added.
  int BaseWidth() const { return baseWidth_; }

  BOOL m_bInitialized = 0;
  BOOL m_bShowApply = 0;
  static constexpr int kTreeWidth = 130;
  static constexpr int kPageShift = 134;

 private:
  void OnSelchangedTree();
  int PictureHeight() const;

  std::vector<CNewPropPage*> pages_;
  int active_ = 0;
  QStackedWidget* stack_;
  QPointer<QTreeWidget> m_pTree;
  QPointer<CNewTabCtrl> m_pTabCtrl;
  QPointer<CPageSplashWnd> m_wndPageSplash;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* apply_;
  QPushButton* help_;
  int baseWidth_ = 0;
  bool selecting_ = false;
};

// Runs the data exchange of every page once, in page order; nothing without a sheet.
void PropPagesUpdateData(CNewPropSheet* sheet, BOOL save);

}  // namespace common
