#pragma once
// The pages of the CAM setup sheet: General, Machine, Part, G-Code and 3D Modeling.
#include "SetupPage.h"
#include "StoreAccess.h"

namespace opdialogs {

class CGeneralPage : public CSetupPage {
  Q_OBJECT
 public:
  explicit CGeneralPage(QWidget* parent = nullptr);
  std::string Title() const override;
  int PictureId() const override { return 212; }
  // 0 milling, 1 lathe.
  int32_t m_nJobKind = 0;
};

class CMachinePage : public CSetupPage {
  Q_OBJECT
 public:
  explicit CMachinePage(QWidget* parent = nullptr);
  std::string Title() const override;
  int PictureId() const override { return 214; }
};

class CPartPage : public CSetupPage {
  Q_OBJECT
 public:
  explicit CPartPage(QWidget* parent = nullptr);
  std::string Title() const override;
  int PictureId() const override { return 215; }
};

class CGCodePage : public CSetupPage {
  Q_OBJECT
 public:
  explicit CGCodePage(QWidget* parent = nullptr);
  std::string Title() const override;
  int PictureId() const override { return 216; }
};

class C3DModelPage : public CSetupPage {
  Q_OBJECT
 public:
  explicit C3DModelPage(QWidget* parent = nullptr);
  std::string Title() const override;
  int PictureId() const override { return 217; }
};

}  // namespace opdialogs
