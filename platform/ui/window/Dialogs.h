#pragma once
// The host's own dialogs: Drawing Units (host command 39254) and Layers.
#include <QDialog>
#include <functional>
#include <memory>

#include "Drawing.h"

class QComboBox;
class QTableWidget;

namespace hostwin {

// The linear units a drawing can have, and whether each is an inch system.
struct UnitChoice {
  const char* name;
  bool inch;
};
inline constexpr UnitChoice kUnitChoices[] = {{"mm", false}, {"cm", false}, {"m", false}, {"in", true}, {"ft", true}};

// Writes "LinearUnitName" and "$LUNITSYS" (1 for inch systems, else 2; 16-bit) in one
// undo step "Drawing Units". The geometry's numbers do not change.
void SetDrawingUnits(host::Drawing& d, const std::string& unit);

class UnitsDialog : public QDialog {
  Q_OBJECT

 public:
  UnitsDialog(const std::string& current, QWidget* parent);
  QComboBox* Units() const { return units_; }
  std::string Unit() const;

 private:
  QComboBox* units_;
};

// Shown and selectable boxes per layer and the active layer; every change is applied at
// once and told through `changed` (the window marks the drawing changed and repaints).
// Not an undo step.
class LayersDialog : public QDialog {
  Q_OBJECT

 public:
  LayersDialog(std::shared_ptr<host::Drawing> d, std::function<void()> changed, QWidget* parent);
  QTableWidget* Table() const { return table_; }

 private:
  void Apply(int row, int column);
  std::shared_ptr<host::Drawing> drawing_;
  std::function<void()> changed_;
  QTableWidget* table_;
  bool filling_ = false;
};

}  // namespace hostwin
