#pragma once
// The resequence window: numbering options, stored in "Reseqence data", and the run
// that replaces the file with its renumbered copy.
#include <QDialog>
#include <filesystem>

#include "Resequence.h"

class QCheckBox;
class QLineEdit;
class QScrollBar;
class QTextEdit;

namespace dnc {

class resequence_form_lite : public QDialog {
  Q_OBJECT
 public:
  // `file`: the program; the working copy is "scratchpad data 5" in `folder`.
  resequence_form_lite(std::filesystem::path folder, std::filesystem::path file, QTextEdit* Text1,
                       QWidget* parent = nullptr);

  ResequenceOptions Options() const;
  void SetOptions(const ResequenceOptions& o);
  // The Resequence button; true when the file was replaced.
  bool Run();

 protected:
  void done(int result) override;

 private:
  std::filesystem::path folder_, file_;
  QTextEdit* Text1_;
  QLineEdit *increment_txt, *start_txt, *Maximum_txt, *digits_txt, *N_character_txt, *Add_to_txt;
  QScrollBar* VScroll1;
  QCheckBox *chk_leading_zeros, *chk_Add_to, *chk_t_codes, *Chk_Ns_only, *chk_comments, *chk_comments2,
      *chk_blanks, *chk_IDline, *chk_gotos, *chk_add_space, *Chk_Dynapath, *Chk_OsameasN, *Chk_HwithW;
  bool working_ = false;
};

}  // namespace dnc
