#pragma once
// The serial-port configuration dialog with its transmit/receive options window, and
// the machine selection dialog.
#include <QDialog>
#include <QTimer>
#include <filesystem>

#include "Device.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace dnc {

class Sender;

// "Serial transmit/receive options": the values of lines 7 to 24 and the switchbox codes.
class Configure_IO_advanced_lite : public QDialog {
  Q_OBJECT
 public:
  explicit Configure_IO_advanced_lite(QWidget* parent);
  void Load(const DeviceConfig& c);
  void Store(DeviceConfig& c) const;
  // The receive-mode pair acts as two option buttons.
  void ClickUntilAborted();
  void ClickUntilTimeout();

  QLineEdit *leader_txt, *Trailer_txt, *HS_loop_txt, *skipit_txt, *Skip_lines_txt, *Mask_txt,
      *skip_upto_txt, *Switchbox_txt, *Character_delay_txt, *Block_delay_txt, *Timeout_txt, *Input_mask_txt;
  QCheckBox *chk_manreads, *Chk_delete_blank_lines, *chk_TV_parity, *chk_ignore_before, *chk_ignore_after,
      *chk_auto_code_recognition, *Chk_Separate_files, *Chk_RX_until_aborted, *Chk_RX_until_timeout;
};

class configure_IO_lite : public QDialog {
  Q_OBJECT
 public:
  configure_IO_lite(std::filesystem::path folder, std::string currentDevice, QWidget* parent = nullptr);

  DeviceConfig Values() const;
  void SetValues(const DeviceConfig& c);
  // Buttons.
  void Apply();
  void Add();
  void Delete();
  // The dialog's timer: restores a choice in every group.
  void RestoreChoices();

  QListWidget *IO_device_lst, *COM_lst, *BAUD_lst, *stopbits_lst;
  QLineEdit *New_name_txt, *Custom_EOB_txt;
  QRadioButton *Opt_7_bits, *Opt_8_bits;
  QCheckBox *chk_Xon, *chk_RTS, *chk_both, *chk_none, *chk_even, *chk_odd, *chk_no, *chk_EIA, *chk_LF, *chk_CR,
      *chk_LFCR, *chk_CRLF, *Chk_custom_EOB;
  Configure_IO_advanced_lite* advanced;

 private:
  void LoadMachine(const std::string& name);
  void TapeRule(QCheckBox* box, bool checked);
  void EobRule(QCheckBox* box, bool checked);
  std::string SelectedName() const;
  void SaveList();

  std::filesystem::path folder_;
  QTimer Timer1_;
};

class select_device_form_lite : public QDialog {
  Q_OBJECT
 public:
  select_device_form_lite(std::filesystem::path folder, Sender& sender, QWidget* parent = nullptr);
  void Select();
  QListWidget* IO_device_lst;

 private:
  Sender& sender_;
};

}  // namespace dnc
