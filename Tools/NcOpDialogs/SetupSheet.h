#pragma once
// The CAM setup sheet: a wizard with a page list at its left (the CAM Setup Wizard), or a
// single page whose Finish button reads "OK".
#include <QDialog>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QStackedWidget;

namespace opdialogs {

class CSetupPage;

// Results of a sheet.
inline constexpr int kSheetFinish = 12325;
inline constexpr int kSheetCancel = 2;
inline constexpr int kSheetUnits = 12336;

// Control ids of the sheet.
inline constexpr int kIdBack = 12323, kIdNext = 12324, kIdFinish = 12325, kIdCancel = 2,
                     kIdApply = 12321, kIdTab = 12320, kIdPanel = 1111;
// The width the page list adds to the sheet.
inline constexpr int kPanelWidth = 135;

// The picture of a page (126 x 250) and the two markers of the page list (7 x 7, the mask
// colour transparent), from the library's resources; null when there is none.
QImage PagePicture(int id);
QImage PanelMarker(bool active);

class CSetupPagesPanel : public QWidget {
  Q_OBJECT
 public:
  CSetupPagesPanel(const std::vector<std::string>* titles, const std::vector<int>* pictures,
                   QWidget* parent);
  int ActiveIndex() const { return active_; }
  void SetActiveIndex(int index);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const std::vector<std::string>* titles_;
  const std::vector<int>* pictures_;
  int active_ = -1;
};

class CSetupSheet : public QDialog {
  Q_OBJECT
 public:
  CSetupSheet(int captionId, QWidget* parent, int firstPage = 0);
  CSetupSheet(const std::string& caption, QWidget* parent, int firstPage = 0);
  ~CSetupSheet() override;

  // Pages stay owned by their caller: the sheet hands them back when it closes.
  void AddPage(CSetupPage* page);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  CSetupPage* Page(int i) const { return pages_.at(i); }
  int ActiveIndex() const { return active_; }
  CSetupPage* ActivePage() const { return active_ >= 0 ? pages_[active_] : nullptr; }
  template <class T>
  T* FindPage() const {
    for (auto* p : pages_)
      if (auto* t = dynamic_cast<T*>(p)) return t;
    return nullptr;
  }
  bool SetPageTitles(const std::vector<std::string>& titles);
  bool SetPagePictures(const std::vector<int>& ids);
  const std::vector<std::string>& PageTitles() const { return titles_; }
  CSetupPagesPanel* Panel() const { return panel_; }

  // Ends the sheet with a result (12325, 2, 12336).
  void EndSheet(int result);
  // Shows the sheet modally; answers its result.
  int DoModal();
  // The buttons, as a click on them.
  void PressBack();
  void PressNext();
  void PressFinish();
  void PressCancel();
  // Makes page i the active one (the page's OnSetActive runs).
  void SetActivePage(int i);
  // While set, Finish, Cancel, Back and Next do nothing (a dialog of a page is open).
  void SetLocked(bool locked) { locked_ = locked; }
  bool Locked() const { return locked_; }

  // Code run on every sheet once it shows (tests drive the modal sheet with it); answers
  // the hook it replaced.
  using ShowHook = std::function<void(CSetupSheet&)>;
  static ShowHook SetShowHook(ShowHook hook);

 signals:
  // The sheet moved or changed size: windows docked at its right edge follow it.
  void Placed();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void reject() override;
  void closeEvent(QCloseEvent*) override;

 private:
  void Build(QWidget* parent);
  void UpdateTitleAndButtons();
  void PlaceChildren();
  // Widens and heightens the sheet to the largest least size of its pages.
  void FitPages();
  QPushButton* Button(int id, const char* text);

  int captionId_ = 0;
  std::string caption_;
  int firstPage_ = 0;
  std::vector<CSetupPage*> pages_;
  std::vector<std::string> titles_;
  std::vector<int> pictures_;
  int active_ = -1;
  bool locked_ = false;
  QStackedWidget* stack_ = nullptr;
  CSetupPagesPanel* panel_ = nullptr;
  QPushButton *back_ = nullptr, *next_ = nullptr, *finish_ = nullptr, *cancel_ = nullptr,
              *apply_ = nullptr;
};

}  // namespace opdialogs
