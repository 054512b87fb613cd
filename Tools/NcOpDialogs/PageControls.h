#pragma once
// Small builders of the setup pages' controls: each control carries its id as object name,
// and every control is a direct child of its page.
#include <QString>

#include "DataExchange.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace opdialogs {

QLabel* MakeLabel(QWidget* page, int id, const QString& text);
// A label that reads "in" or "mm" (`feed`: "IPM" or "MMPM") by the drawing's unit system.
QLabel* MakeUnitLabel(QWidget* page, int id, bool feed);
QLineEdit* MakeEdit(QWidget* page, int id);
QCheckBox* MakeCheck(QWidget* page, int id, const QString& text);
QRadioButton* MakeRadio(QWidget* page, int id, const QString& text);
QComboBox* MakeCombo(QWidget* page, int id);
QPushButton* MakeButton(QWidget* page, int id, const QString& text);
// A row of a grid: the label, the field and, when given, its unit; `row` moves on.
void AddRow(QGridLayout* grid, int& row, QWidget* parent, const QString& label, QWidget* field,
            const QString& unit = {});

// A number in an edit, with the global precision; an unchanged text keeps the value.
void ExchangeNumber(common::CDataExchange& dx, int id, double& value);
// The largest magnitude of a length or a coordinate typed on a page: no machine goes
// further, and the engines refuse more.
inline constexpr double kLargestLength = 1e6;
// The smallest positive value the pages show: one step of the numbers' precision.
double LeastShownStep();
// The property editor's boxes: a value outside [low, high], a text that is no number.
void ShowRangeMessage(double low, double high);
void ShowNotANumberMessage();
// As ExchangeNumber, held to [low, high]: saving a text that is no number (an empty one
// included) or a value outside fails the exchange after the property editor's box, the
// edit focused.
void ExchangeBoundedNumber(common::CDataExchange& dx, int id, double& value, double low,
                           double high);
// A whole number in an edit; a text that is no whole number fails the exchange.
void ExchangeInteger(common::CDataExchange& dx, int id, int32_t& value);
void ExchangeCheck(common::CDataExchange& dx, int id, int32_t& value);
void ExchangeText(common::CDataExchange& dx, int id, std::string& value);

// The drawing is metric (the store's unit system is not inch).
bool MetricDrawing();

}  // namespace opdialogs
