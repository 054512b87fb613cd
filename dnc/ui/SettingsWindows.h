/*
 * Declares two dialogs that edit a settings object of the caller in place and save it to files in
 * the given folder on Apply.
 */
#pragma once
// The page layout window and the default directories and file types window.
#include <QDialog>
#include <filesystem>

#include "Pages.h"
#include "Startup.h"

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace dnc {

class Page_layout_form_lite : public QDialog {
  Q_OBJECT
 public:
  Page_layout_form_lite(std::filesystem::path folder, PageLayout& layout, QWidget* parent = nullptr);
  void Apply();

  QCheckBox *chk_file_description, *chk_line_numbers, *chk_page_numbers, *Chk_reverse_order, *Chk_barcode,
      *Chk_barcode2;
  QLineEdit *Lines_txt, *Ch_per_line, *Left_margin;

 private:
  std::filesystem::path folder_;
  // A reference, so the caller's layout must outlive the window.
  PageLayout& layout_;
};

class directories_form_lite : public QDialog {
  Q_OBJECT
 public:
  directories_form_lite(std::filesystem::path folder, FileDialogSettings& settings, QWidget* parent = nullptr);
  void AddType();
  void DeleteType();
  void Apply();

  QLineEdit *File_path_txt, *Add_to_type_txt, *Default_type_txt;
  QListWidget* File_type_lst;
  QCheckBox* Chk_add_extension;

 private:
  std::filesystem::path folder_;
  // Also the caller's object; Apply alone writes to it, so Cancel leaves it as it was.
  FileDialogSettings& settings_;
};

}  // namespace dnc
