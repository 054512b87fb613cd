#include "LeadForms.h"

#include <QAbstractButton>
#include <QPushButton>

#include "CamFolders.h"
#include "Forms.h"

namespace leadcmd {

namespace {

void SetEnabled(QDialog* dialog, std::initializer_list<const char*> names, bool on) {
  for (const char* name : names)
    if (auto* w = dialog->findChild<QWidget*>(name)) w->setEnabled(on);
}

// The boxes of the chosen style are available, those of the other not; the mirror box is
// available while a lead is added.
void FollowChoices(QDialog* dialog) {
  auto* line = dialog->findChild<QAbstractButton*>("LineInOut");
  const bool lineOn = line && line->isChecked();
  SetEnabled(dialog, {"LLenght", "LAngle", "Label1", "Label2"}, lineOn);
  SetEnabled(dialog, {"RDistance", "RRadius", "Label3", "Label4"}, !lineOn);
  auto* in = dialog->findChild<QAbstractButton*>("AddLeadIn");
  auto* out = dialog->findChild<QAbstractButton*>("AddLeadOut");
  SetEnabled(dialog, {"MirrorLeadInOut"}, (in && in->isChecked()) || (out && out->isChecked()));
}

void Follow(QDialog* dialog, const char* name) {
  if (auto* b = dialog->findChild<QAbstractButton*>(name))
    QObject::connect(b, &QAbstractButton::toggled, dialog, [dialog] { FollowChoices(dialog); });
}

std::string LeadPicture(const std::string& name) {
  return files::CamRead("Pictures/Commands/NcLeadPathCmd/" + name + ".svg").string();
}

QDialog* BuildLeadForm(QWidget* parent) {
  using C = hostwin::TwipsControl;
  // Listed in tab order; boxes inside a frame are placed at the frame's corner plus their
  // own place. The texts are those of the first showing; every request puts the
  // component's texts in.
  auto* dialog = hostwin::BuildTwipsForm(
      parent, "In/Out Lead Style", 3825, 5385,
      {{C::Edit, "ToolDiameter", 2160, 120, 732, 288, "0.5"},
       {C::Label, "Unit4", 3000, 120, 120, 195, "in"},
       {C::Option, "LineInOut", 240, 480, 2175, 252, "&Line in/out", false, false, "LeadStyle", true},
       {C::Edit, "LLenght", 1200, 960, 615, 288, "1.0"},
       {C::Label, "Unit1", 1875, 960, 240, 195, "in"},
       {C::Label, "Label2", 240, 1440, 405, 195, "An&gle"},
       {C::Edit, "LAngle", 1200, 1440, 615, 288, "45.0"},
       {C::Label, "Label5", 1875, 1440, 645, 195, "deg"},
       {C::Option, "RadiusInOut", 240, 2040, 1935, 252, "&Arc in/out", false, false, "LeadStyle"},
       {C::Label, "Label3", 240, 2520, 636, 192, "Di&stance"},
       {C::Edit, "RDistance", 1200, 2520, 615, 288, "1.0"},
       {C::Label, "Unit2", 1875, 2520, 600, 195, "in"},
       {C::Label, "Label4", 240, 3000, 732, 252, "&Radius"},
       {C::Edit, "RRadius", 1200, 3000, 615, 288, "0.5"},
       {C::Label, "Unit3", 1875, 3000, 600, 195, "in"},
       {C::Check, "AddLeadIn", 120, 3720, 1695, 495, "Add Lead &In", false, false, "", true},
       {C::Check, "AddLeadOut", 1920, 3720, 1815, 495, "Add Lead &Out", false, false, "", true},
       {C::Check, "MirrorLeadInOut", 960, 4320, 2415, 495, "&Mirror In-Out Leads"},
       {C::Button, "CmdOk", 1440, 4920, 1092, 372, "Ok", true},
       {C::Button, "CmdCancel", 2640, 4920, 1092, 372, "Cancel", false, true},
       {C::Label, "Label6", 120, 120, 1935, 195, "Tool &Diameter"},
       {C::Label, "Label1", 240, 960, 816, 192, "Line Le&ngth"},
       // The two frames that group the line and the arc boxes.
       {C::Frame, "Frame1", 120, 480, 3615, 1452},
       {C::Frame, "Frame2", 120, 2040, 3615, 1575},
       // The pictures of a line lead and an arc lead, in their frames.
       {C::Picture, "Image1", 120 + 2400, 480 + 360, 1155, 975, LeadPicture("Image1")},
       {C::Picture, "Image2", 120 + 2520, 2040 + 240, 975, 1185, LeadPicture("Image2")}});
  // Enter in a box does not close the form: neither button is the default.
  if (auto* ok = dialog->findChild<QPushButton*>("CmdOk")) {
    ok->setDefault(false);
    ok->setAutoDefault(false);
  }
  for (const char* name : {"LineInOut", "RadiusInOut", "AddLeadIn", "AddLeadOut"}) Follow(dialog, name);
  FollowChoices(dialog);
  return dialog;
}

}  // namespace

void RegisterNcLeadPathForms() { hostwin::RegisterForm("NcLeadPathCmd", "Form1", BuildLeadForm); }

}  // namespace leadcmd
