#pragma once
// Form1, the operation's property page: a read-out of one operation (part, type, tool,
// feed, speed, Z levels, executing time), its G-code text, and the two switches that show
// its toolpath and removed body. Ok and Cancel only hide it; the page fills and reads it.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <map>
#include <string>

namespace opregenui {

class Form1 : public QDialog {
 public:
  Form1();

  // True from loading, false after Ok, true again after Cancel; the close box leaves it.
  bool DialogCanceled() const { return canceled_; }
  // Whether the close box asked for the dialog to go (the page then unloads it).
  bool CloseRequested() const { return closeRequested_; }

  // A value label by its control name ("PartName", "Feed" ...), or null.
  QLabel* Value(const std::string& name) const;
  QPlainTextEdit* GCode() const { return gcode_; }
  QCheckBox* ShowBody() const { return showBody_; }
  QCheckBox* ShowTrajectory() const { return showTrajectory_; }
  QPushButton* CmdOk() const { return ok_; }
  QPushButton* CmdCancel() const { return cancel_; }

  // Shows the dialog modally. With a show hook set the hook runs inside the modal loop
  // (tests click the buttons or the close box there).
  int exec() override;
  using ShowHook = std::function<void(Form1&)>;
  static void SetShowHook(ShowHook hook);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* AddLabel(const char* name, const QString& text, bool valueFont);
  void FitToContents();

  bool canceled_ = true;
  bool closeRequested_ = false;
  std::map<std::string, QLabel*> values_;
  QPlainTextEdit* gcode_ = nullptr;
  QCheckBox* showBody_ = nullptr;
  QCheckBox* showTrajectory_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Registers "CAM.Operation" with this dialog as its property page.
void RegisterNcOpRegenUi();

}  // namespace opregenui
